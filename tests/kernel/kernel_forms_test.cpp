// The kernel service library's forms driven headless by a scripted user,
// and its database work against the built system and dynamic databases:
// the YAML and system dialogs, the build-up dialog of the material
// calculation, the measurement list in the table "Aufmass".
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/debug_output.h"
#include "common/globals.h"
#include "common/language.h"
#include "common/values_checker.h"
#include "kernel/aufmass.h"
#include "kernel/command_queue.h"
#include "kernel/aufmass_dialog.h"
#include "kernel/library.h"
#include "kernel/material_dialog.h"
#include "kernel/yaml_dialogs.h"
#include "platform/base/files.h"
#include "platform/db/database.h"
#include "platform/ui/application.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/message_box.h"

namespace {

namespace fs = std::filesystem;
using namespace oskel;

const bool kQuietFormsTrace = [] {
    common::TheDebugOutput().SetIsSilent(true);
    return true;
}();

fs::path SystemDb() {
    return fs::path(CORVANE_BINARY_DIR) / "data" / "system.db";
}
fs::path DynamicDb() {
    return fs::path(CORVANE_BINARY_DIR) / "data" / "dynamic.db";
}

std::string DialogResult() {
    std::string text(static_cast<size_t>(YamlDialogGetDataLen()), '\0');
    YamlDialogGetData(text.data(), static_cast<int32_t>(text.size()));
    return text;
}

class Forms : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::current_path() / "forms";
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        platform::WriteFileAtomic(dir_ / "Types.ini",
                                  "[Types]\nFoo.b:=F,8,2,m\nFoo.c:=I\nFoo.k:=X,10\n"
                                  "Hoehe=F,6,2,m\nArt=X,12\nName=S,20\n");
        common::TheValuesChecker() = common::TValuesChecker();
        common::TheValuesChecker().SetResourcePath(dir_.string() + "/");
        platform::GetDataExchangeTexts().decimalSeparator = '.';
    }
    void TearDown() override { platform::GetDataExchangeTexts().decimalSeparator = '.'; }
    platform::HeadlessBackend& Backend() { return platform::Headless(); }

    fs::path dir_;
    platform::Application app_{"KernelForms"};
    platform::ScopedHeadlessMessageBoxes boxes_;
};

TEST_F(Forms, YamlDialogGivesTheEditedValuesBack) {
    Backend().QueueDialogScript([](platform::Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Titel");
        EXPECT_EQ(d.GetDlgItemText(kIdInfo), "Bitte prüfen");
        EXPECT_EQ(d.GetDlgItemText(kIdFirstFieldLabel), "a:");  // no language entry
        EXPECT_EQ(d.GetDlgItemText(kIdFirstFieldLabel + 1), "b:");
        EXPECT_EQ(d.GetDlgItemText(kIdFirstFieldEdit), "1");
        EXPECT_EQ(d.GetDlgItemText(kIdFirstFieldEdit + 1), "2.50");
        EXPECT_EQ(d.GetDlgItemText(kIdFirstFieldUnit + 1), "m");
        EXPECT_EQ(d.GetDlgItem(kIdRawYaml), nullptr);  // not debugging
        d.ClickButton(platform::IDOK);
    });
    EXPECT_EQ(YamlDialogShow("Titel", "Bitte prüfen", "--- !ruby/object:Foo\na: 1\nb: 2.5\n", 0),
              1);
    EXPECT_EQ(DialogResult(), "--- !ruby/object:Foo\na: 1\nb: 2.50\n");

    // Cancel empties the result; another closing code keeps it.
    Backend().QueueDialogScript([](platform::Dialog& d) { d.ClickButton(platform::IDCANCEL); });
    EXPECT_EQ(YamlDialogShow("T", "I", "--- !ruby/object:Foo\na: 1\n", 0), 2);
    EXPECT_EQ(YamlDialogGetDataLen(), 0);
    Backend().QueueDialogScript([](platform::Dialog& d) { d.ClickButton(platform::IDOK); });
    YamlDialogShow("T", "I", "--- !ruby/object:Foo\na: 1\n", 0);
    Backend().QueueDialogScript([](platform::Dialog& d) { d.EndDialog(7); });
    EXPECT_EQ(YamlDialogShow("T", "I", "--- !ruby/object:Foo\na: 2\n", 0), 7);
    EXPECT_EQ(DialogResult(), "--- !ruby/object:Foo\na: 1\n");
    // No member: a dialog without fields, and OK gives an empty text.
    Backend().QueueDialogScript([](platform::Dialog& d) { d.ClickButton(platform::IDOK); });
    EXPECT_EQ(YamlDialogShow("T", "I", "nothing", 0), 1);
    EXPECT_EQ(YamlDialogGetDataLen(), 0);
    // Nobody answers (headless, no script): cancelled.
    EXPECT_EQ(YamlDialogShow("T", "I", "--- !ruby/object:Foo\na: 1\n", 1), 2);
}

TEST_F(Forms, YamlDialogInACommaLocaleWithItsFilters) {
    platform::GetDataExchangeTexts().decimalSeparator = ',';
    Backend().QueueDialogScript([](platform::Dialog& d) {
        platform::Control* b = d.GetDlgItem(kIdFirstFieldEdit + 1);
        EXPECT_EQ(b->GetWindowText(), "2,50");
        b->UserType("3,7");
        b->UserType("3,789");  // a third decimal: refused
        EXPECT_EQ(b->GetWindowText(), "3,7");
        b->UserType("3,7,1");  // a second separator: refused
        // Key by key: each stroke passes the field's key filter.
        const std::pair<const char*, const char*> strokes[] = {
            {"3,71", "3,71"},    // a second decimal
            {"3,712", "3,71"},   // a third: refused
            {"3-,71", "3,71"},   // a minus only in front
            {"-3,71", "-3,71"},  // there it passes
            {"-3,7", "-3,7"},    // backspace
            {"-3,7a", "-3,7"},   // no letters
        };
        for (const auto& [typed, shown] : strokes) {
            b->UserType(typed);
            EXPECT_EQ(b->GetWindowText(), shown) << typed;
        }
        platform::Control* c = d.GetDlgItem(kIdFirstFieldEdit + 2);
        c->UserType("12a");  // digits only
        EXPECT_EQ(c->GetWindowText(), "4");
        c->UserType("12");
        c->UserType("1-2");  // the digit filter refuses the key
        EXPECT_EQ(c->GetWindowText(), "12");
        // The choice box is shown but not written back.
        platform::Control* k = d.GetDlgItem(kIdFirstFieldEdit + 3);
        EXPECT_EQ(k->Kind(), platform::ControlKind::ComboBox);
        EXPECT_EQ(d.GetDlgItem(kIdRawYaml)->GetWindowText(),
                  "--- !ruby/object:Foo\r\na: x\r\nb: 2.5\r\nc: 4\r\nk: eins\r\n");
        // The two pages: "Values" with the fields first, "RAW" with the
        // memo when the planner picks its tab, and back.
        platform::Control* pages = d.GetDlgItem(kIdPages);
        ASSERT_NE(pages, nullptr);
        EXPECT_EQ(pages->Kind(), platform::ControlKind::TabControl);
        EXPECT_EQ(pages->Items(), (std::vector<std::string>{"Values", "RAW"}));
        platform::Control* raw = d.GetDlgItem(kIdRawYaml);
        const auto fieldsShown = [&d] {
            return d.GetDlgItem(kIdFirstFieldLabel)->IsShown() &&
                   d.GetDlgItem(kIdFirstFieldEdit + 1)->IsShown();
        };
        EXPECT_EQ(pages->GetCurSel(), 0);
        EXPECT_TRUE(fieldsShown());
        EXPECT_FALSE(raw->IsShown());
        pages->UserSelect(1);
        EXPECT_TRUE(raw->IsShown());
        EXPECT_FALSE(d.GetDlgItem(kIdFirstFieldLabel)->IsShown());
        EXPECT_FALSE(d.GetDlgItem(kIdFirstFieldEdit + 1)->IsShown());
        pages->UserSelect(0);
        EXPECT_TRUE(fieldsShown());
        EXPECT_FALSE(raw->IsShown());
        d.ClickButton(platform::IDOK);
    });
    EXPECT_EQ(YamlDialogShow("T", "I", "--- !ruby/object:Foo\na: x\nb: 2.5\nc: 4\nk: eins\n", 1),
              1);
    EXPECT_EQ(DialogResult(), "--- !ruby/object:Foo\na: x\nb: -3.70\nc: 12\n");
}

TEST_F(Forms, YamlDialogFitsItsFields) {
    std::string yaml = "--- !ruby/object:Foo\n";
    for (int i = 0; i < 5; ++i) yaml += "m" + std::to_string(i) + ": v\n";
    TFormYAMLDialog small(yaml, false, "", "");
    // 5 rows from 10, 30 apart, and 5 below: 165 of the panel's 231.
    EXPECT_EQ(small.GetTemplate().rect.Height(), 309 + 165 - 231);
    EXPECT_EQ(small.GetTemplate().rect.Width(), 417 + 270 - 417);
    for (int i = 5; i < 60; ++i) yaml += "m" + std::to_string(i) + ": v\n";
    Backend().SetMonitors({{0, 0, 1280, 1024}});
    TFormYAMLDialog tall(yaml, false, "", "");
    EXPECT_EQ(tall.GetTemplate().rect.Height(), 1024);  // the screen's height
    EXPECT_EQ(tall.GetTemplate().rect.Width(), 270 + 30);
}

TEST_F(Forms, SystemDialogKeepsItsFieldsInAScrollBox) {
    // 45 members on a screen of 1100 rows: the form is cut at the screen's
    // height, its fields stand in the scroll box between the info line and
    // the buttons, and the box reaches below the cut.
    std::string yaml = "---\n";
    for (int i = 0; i < 45; ++i)
        yaml += "M" + std::to_string(i) + "\n- " + std::to_string(i) + "\n- 'Feld " +
                std::to_string(i) + "'\n- v\n- \n";
    Backend().SetMonitors({{0, 0, 1600, 1100}});
    for (const int members : {45, 2}) {
        std::string text = yaml;
        if (members == 2) text = "---\nA\n- 1\n- 'A'\n- 1\n- \nB\n- 2\n- 'B'\n- 2\n- \n";
        TSystemDialog d(text, "", "");
        const platform::DialogTemplate& t = d.GetTemplate();
        const platform::Rect box = t.scrollBox;
        EXPECT_EQ(box, (platform::Rect{0, 37, t.rect.right, t.rect.bottom - 41})) << members;
        std::vector<int> inBox;
        int lowest = 0;
        for (const platform::ControlSpec& spec : t.controls) {
            const bool field = spec.id >= kIdFirstFieldLabel && spec.id < kIdFirstFieldUnit + 1000;
            const bool listed = std::find(t.scrollBoxControls.begin(), t.scrollBoxControls.end(),
                                          spec.id) != t.scrollBoxControls.end();
            EXPECT_EQ(field, listed) << members << " control " << spec.id;
            if (field) lowest = std::max(lowest, spec.rect.bottom);
            // The buttons stand below the box, never in it.
            if (spec.id == platform::IDOK || spec.id == platform::IDCANCEL) {
                EXPECT_GE(spec.rect.top, box.bottom) << members;
            }
        }
        EXPECT_EQ(t.scrollBoxControls.size(), size_t(2 * members)) << members;
        if (members == 45) {
            EXPECT_EQ(t.rect.Height(), 1100);
            EXPECT_GT(lowest, box.bottom);  // the last fields are reached by scrolling
        } else {
            EXPECT_LE(lowest, box.bottom);
        }
    }
}

TEST_F(Forms, MeasurementDialogQueuesThePlannersClicksOnly) {
    // Rows: wall 4 (sub 0), wall 4 sub 2, then the total row.
    const std::string yaml =
        "---\n- a\n  :wnum: 4\n  :sub: 0\n  :area: 1550\n  :faceaddr: f\n"
        "- b\n  :wnum: 4\n  :sub: 2\n  :area: 1550\n  :faceaddr: g\n";
    TheCommandQueue().Clear();
    std::vector<TCommand> queued;
    const auto takeAll = [&queued] {
        queued.clear();
        while (auto command = TheCommandQueue().Take()) queued.push_back(*command);
    };
    std::vector<std::string> steps;
    Backend().QueueDialogScript([&](platform::Dialog& d) {
        platform::Control* tree = d.GetDlgItem(kIdAufmassTree);
        ASSERT_NE(tree, nullptr);
        ASSERT_EQ(tree->GetItemCount(), 3);
        // The list selects its first row when it takes the focus, the arrow
        // keys move the selection: nobody clicked.
        tree->UserSelect(0);
        tree->UserSelect(1);
        tree->UserSelect(0);
        takeAll();
        EXPECT_TRUE(queued.empty()) << queued.size();
        // A click on the selected row, the same row again, then the next.
        tree->UserClickItem(0);
        tree->UserClickItem(0);
        tree->UserClickItem(1);
        takeAll();
        ASSERT_EQ(queued.size(), 3u);
        for (const TCommand& c : queued) EXPECT_EQ(c.Msg, 3);
        EXPECT_EQ(queued[0].Value, 4);
        EXPECT_EQ(queued[0].Param, "0");
        EXPECT_EQ(queued[1].Param, "0");
        EXPECT_EQ(queued[2].Param, "2");
        EXPECT_EQ(tree->GetCurSel(), 1);
        // The total row shows the cleared picture and queues nothing.
        tree->UserClickItem(2);
        takeAll();
        EXPECT_TRUE(queued.empty());
        d.ClickButton(kIdAufmassOk);
    });
    EXPECT_EQ(AufmassLoadFormText(yaml), 2);  // "OK"
    takeAll();
    EXPECT_TRUE(queued.empty());
}

TEST_F(Forms, SystemDialogListForm) {
    const std::string yaml =
        "---\nHoehe\n- 1\n- 'Höhe'\n- 2.5\n- \nArt\n- 2\n- Art\n- Rahmen\n- Rahmen|Modul\n"
        "Name\n- 3\n- Name\n- 'Peter's'\n- \n";
    Backend().QueueDialogScript([](platform::Dialog& d) {
        EXPECT_EQ(d.GetTemplate().rect.Width(), 651 + 570 - 651);
        EXPECT_EQ(d.GetDlgItemText(kIdFirstFieldLabel), "Höhe");
        EXPECT_EQ(d.GetDlgItemText(kIdFirstFieldEdit), "2.50");
        platform::Control* art = d.GetDlgItem(kIdFirstFieldEdit + 1);
        EXPECT_EQ(art->Items(), (std::vector<std::string>{"Rahmen", "Modul"}));
        art->UserSelect(1);
        d.GetDlgItem(kIdFirstFieldEdit + 2)->UserType("Paul");
        d.ClickButton(platform::IDOK);
    });
    EXPECT_EQ(SystemDialogShow("System", "Info", yaml), 1);
    EXPECT_EQ(DialogResult(),
              "---\nHoehe\n- 1\n- 'Höhe'\n- '2.50'\n- \nArt\n- 2\n- 'Art'\n- 'Modul'\n- "
              "Rahmen|Modul\nName\n- 3\n- 'Name'\n- 'Paul'\n- \n");
    Backend().QueueDialogScript([](platform::Dialog& d) { d.ClickButton(platform::IDOK); });
    EXPECT_EQ(SystemDialogShow("System", "Info", ""), 1);
    EXPECT_EQ(YamlDialogGetDataLen(), 0);
}

// ---------------------------------------------------------------------------
// The build-up dialog against the built databases.

constexpr const char* kPollingExport = R"(<?xml version="1.0" ?>
<Tekrin>
<Stripe Stripe_No="1" Related_Wall="3" System_ui="Stahl-Rahmengerüst 0,73 / 1,09 m">
<Scaffold><Depth index="0">
<Column index="0">
<Level index="0" Z="0.300">
<Component Service_No="116"><Article name="L.RST200073"/><Article name="L.UNBEKANNT"/></Component>
<Component Service_No="131"><Article name="L.GHA095"/></Component>
</Level>
</Column>
<Column index="1">
<Level index="0" Z="0.300">
<Component Service_No="117"><Article name="L.RST200073"/></Component>
</Level>
</Column>
<Column index="2">
<Level index="0" Z="0.300">
<Component Service_No="116"><Article name="L.RST200073"/></Component>
</Level>
</Column>
</Depth></Scaffold>
</Stripe>
</Tekrin>
)";

constexpr const char* kFields = R"({
  "f1": {"comp": "R", "actiontime": 2459786, "status": 5, "fileid": 1, "ident": [3, 0, 0]},
  "f2": {"comp": "R", "actiontime": 2459786, "status": 5, "fileid": 1, "ident": [3, 1, 0]},
  "f3": {"comp": "R", "actiontime": 2459786, "status": 5, "fileid": 1, "ident": [3, 2, 0]}
})";

class MaterialDialog : public Forms {
protected:
    void SetUp() override {
        Forms::SetUp();
        dynamic_ = dir_ / "dynamic.sqlite";
        fs::copy_file(DynamicDb(), dynamic_);
        ASSERT_EQ(FieldText2Database(kFields, dynamic_.string(), "P-1", "T-1"), "OK");
        ASSERT_EQ(ScaffoldText2Database(kPollingExport, dynamic_.string(), SystemDb().string(),
                                        "P-1", "S-1"),
                  "OK");
        dialog_.DataBaseNameDynamic = dynamic_.string();
        dialog_.DataBaseNameStatic = SystemDb().string();
        dialog_.ProjectID = "P-1";
        dialog_.TaskID = "T-1";
        dialog_.ScaffoldID = "S-1";
    }
    std::string TaskCell(const char* caption) {
        common::TStringGrid& g = dialog_.Grid(TMaterialGrid::Task);
        return g.Cell(1, TDlgAAMaterial::RowOf(g, caption));
    }

    fs::path dynamic_;
    TDlgAAMaterial dialog_;
};

TEST_F(MaterialDialog, TaskTotalsOfTheCalculatedMaterial) {
    dialog_.Prepare();
    // Three steel frames (96.50 EUR, 18.6 kg, 0.06 h each) and a wall tie
    // (9.80 EUR, 3.6 kg, 0.10 h); the unknown part costs nothing.
    const common::TAATask& task = dialog_.Task();
    EXPECT_DOUBLE_EQ(task.PriceArticle, 3 * 96.50 + 9.80);
    EXPECT_DOUBLE_EQ(task.Weight, 3 * 18.6 + 3.6);
    EXPECT_DOUBLE_EQ(task.TimeHandling, 3 * 0.06 * 3600 + 0.10 * 3600);
    EXPECT_EQ(task.Name, "5");
    EXPECT_DOUBLE_EQ(task.PriceRent, task.PriceArticle * 0.45);  // the working rates' rent
    EXPECT_EQ(task.LiftName, "Bauaufzug 60");                    // the second hoist of the list
    EXPECT_EQ(TaskCell("PriceArticle"), "299.30");
    EXPECT_EQ(TaskCell("TimeHandling"), "00:16:48");
    // Depot 30 km at 60 km/h: 1800 s; the working truck's 0.40 per km.
    EXPECT_EQ(TaskCell("TimeTransport"), "00:30:00");
    EXPECT_EQ(TaskCell("PriceTransport"), "12.00");

    common::TStringGrid& material = dialog_.Grid(TMaterialGrid::Material);
    EXPECT_EQ(material.Cell(4, 0), "Articel");
    int frames = -1;
    for (int row = 1; row < material.RowCount(); ++row) {
        if (material.Cell(4, row) == "Stahlrahmen 2,00 x 0,73 m") frames = row;
    }
    ASSERT_GT(frames, 0);
    EXPECT_EQ(material.Cell(5, frames), "3");
    EXPECT_EQ(material.Cell(8, frames), "289.50");
    EXPECT_EQ(material.Cell(9, frames), "55.800");
    EXPECT_EQ(material.Cell(10, frames), "00:10:48");
    EXPECT_EQ(material.Cell(6, frames), "0.30");

    // Another truck counts at once.
    dialog_.Choose(TMaterialGrid::Cars, 1);
    EXPECT_EQ(TaskCell("LKWName"), "Sattelzug");
    EXPECT_EQ(TaskCell("PriceTransport"), "2.40");

    // The spin editor writes the rent and recalculates.
    common::TStringGrid& rates = dialog_.Grid(TMaterialGrid::Calculate);
    dialog_.SelectCell(TMaterialGrid::Calculate, 1, TDlgAAMaterial::RowOf(rates, "Rent_per_week"));
    EXPECT_TRUE(dialog_.SpinVisible());
    dialog_.SpinChange(2000);  // held within 0..1000
    EXPECT_EQ(rates.Cell(1, TDlgAAMaterial::RowOf(rates, "Rent_per_week")), "1000");
    EXPECT_DOUBLE_EQ(dialog_.Task().PriceRent, dialog_.Task().PriceArticle * 1000);
    dialog_.SpinExit();
    EXPECT_FALSE(dialog_.SpinVisible());
}

TEST_F(MaterialDialog, HighlightsFollowTheSelectedCell) {
    dialog_.Prepare();
    const int timeLift = TDlgAAMaterial::RowOf(dialog_.Grid(TMaterialGrid::Task), "TimeLift");
    const int transport = TDlgAAMaterial::RowOf(dialog_.Grid(TMaterialGrid::Task), "TimeTransport");
    const int speed = TDlgAAMaterial::RowOf(dialog_.Grid(TMaterialGrid::Lift), "Speed [m/min]");
    dialog_.SelectCell(TMaterialGrid::Lift, 1, speed);
    EXPECT_EQ(dialog_.Highlight(), TDoHighlight::dhSpeed_in_m_min);
    EXPECT_EQ(dialog_.CellColor(TMaterialGrid::Task, 1, timeLift), clLime);
    EXPECT_EQ(dialog_.CellColor(TMaterialGrid::Material, 11, 1), clLime);
    EXPECT_EQ(dialog_.CellColor(TMaterialGrid::Task, 1, transport), std::nullopt);
    EXPECT_TRUE(dialog_.SpinVisible());
    dialog_.SpinExit();

    dialog_.SelectCell(TMaterialGrid::Personal, 0, 4);  // a crew row clears it
    EXPECT_EQ(dialog_.Highlight(), TDoHighlight::dhNone);
    EXPECT_EQ(dialog_.CellColor(TMaterialGrid::Task, 1, timeLift), std::nullopt);

    const int price =
        TDlgAAMaterial::RowOf(dialog_.Grid(TMaterialGrid::Cars), "transport_price_per_t_km");
    dialog_.SelectCell(TMaterialGrid::Cars, 1, price);
    EXPECT_EQ(dialog_.Highlight(), TDoHighlight::dhCar_transport_price_per_t_km);
    EXPECT_FALSE(dialog_.SpinVisible());  // highlighted, but no spin editor
    EXPECT_EQ(dialog_.CellColor(TMaterialGrid::Task, 1, transport), clLime);
    EXPECT_EQ(dialog_.CellAlignment(TMaterialGrid::Material, 4, 1), common::GridAlignment::Left);
    EXPECT_EQ(dialog_.CellAlignment(TMaterialGrid::Material, 5, 1), common::GridAlignment::Right);
    EXPECT_EQ(dialog_.CellAlignment(TMaterialGrid::Material, 5, 0), common::GridAlignment::Center);
}

TEST_F(MaterialDialog, ShownModallyWithItsChoices) {
    Backend().QueueDialogScript([](platform::Dialog& d) {
        platform::Control* lifts = d.GetDlgItem(kIdLifts);
        EXPECT_EQ(lifts->GetCount(), 4);
        EXPECT_EQ(lifts->GetCurSel(), -1);  // none preselected
        EXPECT_TRUE(d.GetDlgItem(kIdFirstGroupButton + 3 * 3 + 1)->IsWindowEnabled());
        EXPECT_FALSE(
            d.GetDlgItem(kIdFirstGroupButton + 3 * 1 + 1)->IsWindowEnabled());  // one depot
        d.GetDlgItem(kIdCarList)->UserSelect(1);
        d.GetDlgItem(kIdMaterialAbort)->UserClick();
    });
    EXPECT_FALSE(dialog_.Execute());
    EXPECT_EQ(dialog_.Task().LKWName, "Sattelzug");

    // No material for the task: the dialog is not shown, the failure tells.
    TDlgAAMaterial empty;
    empty.DataBaseNameDynamic = dynamic_.string();
    empty.DataBaseNameStatic = SystemDb().string();
    empty.ProjectID = "P-2";
    EXPECT_THROW(empty.Execute(), std::out_of_range);
}

// ---------------------------------------------------------------------------
// The measurement list in its table.

TEST_F(Forms, AufmassTableKeepsEachMeasurementApart) {
    const fs::path db = dir_ / "dynamic.sqlite";
    fs::copy_file(DynamicDb(), db);
    TAAAufmassList first;
    first.SetAsYAML(
        "---\n- a\n  :wnum: 1\n  :area: 1550\n  :pnts:\n  - - x x 1\n    - y y 2\n"
        "    - z z 3\n  :geo: 'EG'\n  :faceaddr: f1\n- b\n  :wnum: 2\n  :faceaddr: f2\n");
    first.SaveToDatabase(db, "P-1", "A-1");
    TAAAufmassList second;
    second.SetAsYAML("---\n- a\n  :wnum: 9\n  :faceaddr: g\n");
    second.SaveToDatabase(db, "P-1", "A-2");
    second.SaveToDatabase(db, "P-2", "A-1");

    TAAAufmassList read;
    read.LoadFromDatabase(db, "P-1", "A-1");
    ASSERT_EQ(read.Count(), 2);  // only this measurement's rows
    EXPECT_EQ(read[0].wnum, 1);
    EXPECT_NEAR(read[0].area, 0.999998, 1e-9);  // stored as it is, not rounded
    EXPECT_EQ(read[0].pnts, (std::vector<TAufmass3DPoint>{{1, 2, 3}}));
    EXPECT_EQ(read[0].geo, "EG");
    EXPECT_EQ(read[1].faceaddr, "f2");

    // Saving again replaces the measurement's rows; creating the table again
    // keeps every row.
    first.SaveToDatabase(db, "P-1", "A-1");
    EXPECT_TRUE(read.CreateTable(db));
    platform::Database connection = platform::Database::Open(db, platform::OpenMode::ReadOnly);
    EXPECT_EQ(connection.QueryValue("select count(*) from Aufmass")->AsInteger(), 4);

    // A table made by the list in a new file is the shipped one.
    const fs::path fresh = dir_ / "fresh.sqlite";
    second.SaveToDatabase(fresh, "P", "A");
    read.LoadFromDatabase(fresh, "P", "A");
    EXPECT_EQ(read.Count(), 1);

    // Reading never makes a database.
    EXPECT_THROW(read.LoadFromDatabase(dir_ / "missing.sqlite", "P", "A"), platform::DbError);
    EXPECT_FALSE(fs::exists(dir_ / "missing.sqlite"));
}

}  // namespace
