// The costing and material list commands of the program, run through the
// document's command map with the services the program installs at
// start-up, their dialogs driven and read back headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <utility>

#include "app/dialogs/costing/costing_dialog.h"
#include "app/dialogs/costing/material_list_dialog.h"
#include "app/dialogs/section_settings_dlg.h"
#include "app/exchange/polling_costing.h"
#include "app/frame/doc_commands.h"
#include "app/frame/frame_services.h"
#include "app/rigging/link/rigging_link.h"
#include "app/shell/program_services.h"
#include "platform/ui/application.h"
#include "platform/ui/beep_count.h"
#include "platform/ui/headless_backend.h"
#include "tests/app/costing/costing_fixture.h"

namespace costing_test {
namespace {

using platform::Control;
using platform::Dialog;
using platform::Headless;
namespace ids = costing_ids;
namespace mids = material_ids;

std::vector<std::string> Row(const Control& list, int row) {
    std::vector<std::string> cells;
    for (int c = 0; c < list.GetColumnCount(); ++c) cells.push_back(list.GetItemText(row, c));
    return cells;
}

class CostingCommands : public CostingTest {
protected:
    void SetUp() override {
        CostingTest::SetUp();
        g_FrameServices = FrameServices{};
        tekrin_shell::InstallProgramServices(TestCatalogue());
        // The measuring pass of the kernel is replaced by what it would
        // measure: its figures must reach the costing.
        g_DocumentServices.rigAllStripes = [this](CVELMDoc& d) {
            passes.push_back(d.GetStripeSettings(1)->DurchWandHoehe);
            d.GetStripeSettings(1)->DurchWandHoehe = 4000;
        };
        settings->DurchWandHoehe = 1;  // stale until the measuring pass
        RigAndLoad();
        Erection().Travelling_time = 1.0f;
        doc->SetModifiedFlag(false);
    }
    void TearDown() override {
        g_FrameServices = FrameServices{};
        g_SectionSettingsDialog = nullptr;
        CostingTest::TearDown();
    }
    std::unique_ptr<CVELMDoc> MakeDocument() override { return std::make_unique<CVELMCmdDoc>(); }

    bool Run(platform::CommandId id) { return platform::ExecuteCommand(*doc, id); }

    platform::Application app{"TEKRIN"};
    std::vector<int32_t> passes;
};

TEST_F(CostingCommands, CostingDialogShowsTheSectionsAndTakesTypedValues) {
    g_SectionSettingsDialog = [](CVELMDoc&, TSection& s) {
        s.Travelling_time = 2.0f;
        return true;
    };
    Headless().QueueDialogScript([this](Dialog& d) {
        Control& selector = *d.GetDlgItem(ids::kSelector);
        Control& list = *d.GetDlgItem(ids::kList);
        // One erection and one dismantlement section: no summaries of a kind.
        EXPECT_EQ(selector.Items(),
                  (std::vector<std::string>{" < alle > ", "Erstaufbau", "Schlussabbau"}));
        EXPECT_EQ(selector.GetCurSel(), 0);
        EXPECT_FALSE(d.GetDlgItem(ids::kSettings)->IsWindowEnabled());
        EXPECT_EQ(d.GetWindowText(), "Kalkulation -  < alle > ");
        EXPECT_EQ(d.GetDlgItemText(ids::kWeight), " 353.25");
        EXPECT_EQ(list.GetColumnHeading(1), "Leistung");

        selector.UserSelect(1);
        EXPECT_TRUE(d.GetDlgItem(ids::kSettings)->IsWindowEnabled());
        EXPECT_EQ(d.GetWindowText(), "Kalkulation - Erstaufbau");
        ASSERT_EQ(list.GetItemCount(), 2);
        EXPECT_EQ(Row(list, 0),
                  (std::vector<std::string>{"  1", "Fassadengerüst W06", "8:37", "785.00", "360.27",
                                            "  20.00", "qm", "0.20", "18.01"}));
        EXPECT_EQ(Row(list, 1),
                  (std::vector<std::string>{"  2", "Seitenschutz", "0:25", "34.00", "17.45",
                                            "   2.50", "m", "0.07", "6.98"}));
        const std::pair<int, const char*> fields[] = {
            {ids::kTotalHours, "9:02"},
            {ids::kTotalPrice, "377.72"},
            {ids::kNewPrice, "819.00"},
            {ids::kRentWeeks, "4"},
            {ids::kLoads, "4"},
            {ids::kTransportUse, "  88.31"},
            {ids::kDays, "1"},
            {ids::kAssemblyUse, "  15.73"},
            {ids::kTransportHours, "4:21"},
            {ids::kLoadingHours, "0:21"},
            {ids::kDrivingHours, "4:00"},
            {ids::kHorizontalHours, "0:10"},
            {ids::kVerticalHours, "1:11"},
            {ids::kLiftMountHours, "1:00"},
            {ids::kLiftHours, "0:11"},
            {ids::kAssemblyHours, "3:20"},
            {ids::kTravellingHours, "2:00"},
            {ids::kMountingHours, "1:20"},
        };
        for (const auto& [id, text] : fields) EXPECT_EQ(d.GetDlgItemText(id), text) << id;

        // A text that is no number of weeks: a box, nothing applied.
        d.GetDlgItem(ids::kRentWeeks)->UserType("vier");
        EXPECT_EQ(boxes->Shown().size(), 1u);
        EXPECT_EQ(doc->BasicAvailabilityWeeks, 4);
        EXPECT_FALSE(doc->IsModified());
        d.GetDlgItem(ids::kRentWeeks)->UserType("6");
        EXPECT_EQ(doc->BasicAvailabilityWeeks, 6);
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(list.GetItemText(0, 4), "368.12");  // 344.568 + 6 x 3.925

        // Unticking the vertical transport: lift hours leave rows and total.
        d.GetDlgItem(ids::kVertical)->UserClick();
        EXPECT_EQ(list.GetItemText(0, 2), "7:30");
        EXPECT_EQ(d.GetDlgItemText(ids::kTotalHours), "7:51");
        EXPECT_EQ(d.GetDlgItemText(ids::kVerticalHours), "1:11");
        d.GetDlgItem(ids::kVertical)->UserClick();

        // Typed truck loads, with a decimal comma; 0 gives them back.
        d.GetDlgItem(ids::kLoads)->UserType("2,5");
        EXPECT_FLOAT_EQ(Erection().Vehicle_loadings, 2.5f);
        EXPECT_EQ(d.GetDlgItemText(ids::kLoads), "3");
        EXPECT_EQ(d.GetDlgItemText(ids::kTransportUse), " 117.75");
        EXPECT_EQ(d.GetDlgItemText(ids::kDrivingHours), "3:00");
        d.GetDlgItem(ids::kLoads)->UserType("0");
        EXPECT_EQ(d.GetDlgItemText(ids::kLoads), "4");
        d.GetDlgItem(ids::kDays)->UserType("1x");
        EXPECT_EQ(boxes->Shown().size(), 2u);
        EXPECT_EQ(d.GetDlgItemText(ids::kDays), "1x");  // left for the planner to mend

        // The section's settings, then the measurement list of the section.
        d.ClickButton(ids::kSettings);
        EXPECT_EQ(d.GetDlgItemText(ids::kTravellingHours), "4:00");  // 2 h x 2 persons x 1 day
        d.ClickButton(ids::kMeasurement);
        EXPECT_EQ(Headless().GetClipboardText(),
                  "Fassadengerüst W06\tSeite  1\t5,00 *((4,00 + 4,00)/2)\t20,00\tqm\t20,00\tqm\t"
                  "20,00\tqm\nSeitenschutz\tSeite  1\t\t\t\t2,50\tm\t2,50\tm\n");

        // Moving into the loads or days edit (as the toolkit reports a
        // control's focus): a section's edits keep the focus without a
        // sound; a summary's sound the warning and give it back to the dialog.
        const auto focus = [&](int id) {
            platform::Control* edit = d.GetDlgItem(id);
            d.GotoDlgCtrl(edit);
            d.OnControlNotify(id, platform::EN_SETFOCUS);
            return d.GetFocusControl() == edit;
        };
        ASSERT_GT(selector.GetCurSel(), 0);
        for (const int id : {ids::kLoads, ids::kDays}) {
            const int beeps = platform::MessageBeepCount();
            EXPECT_TRUE(focus(id)) << id;
            EXPECT_EQ(platform::MessageBeepCount(), beeps) << id;
        }
        selector.UserSelect(0);
        for (const int id : {ids::kLoads, ids::kDays}) {
            const int beeps = platform::MessageBeepCount();
            EXPECT_FALSE(focus(id)) << id;
            EXPECT_EQ(platform::MessageBeepCount(), beeps + 1) << id;
        }

        // Loads cannot be typed into a summary.
        const float before = Erection().Vehicle_loadings;
        d.GetDlgItem(ids::kLoads)->UserType("7");
        EXPECT_EQ(d.GetDlgItemText(ids::kLoads), "8");
        EXPECT_FLOAT_EQ(Erection().Vehicle_loadings, before);
        d.ClickButton(platform::IDOK);
    });
    ASSERT_TRUE(Run(cmd::kCosting));
    EXPECT_EQ(Headless().PendingScripts(), 0u);
    // The measuring pass ran once, before the details took its figures.
    EXPECT_EQ(passes, std::vector<int32_t>{1});
}

// "&Vorgaben ..." with the section settings dialog the program installs: a
// travelling time typed there and taken with OK, or with "Setzen" before OK
// or Abbruch, changes the figures on screen at once.
TEST_F(CostingCommands, SectionSettingsTakenInTheirDialogRecostTheSection) {
    const std::vector<std::vector<int>> buttons = {
        {platform::IDOK},
        {SectionSettingsDlg::kSet, platform::IDOK},
        {SectionSettingsDlg::kSet, platform::IDCANCEL},
    };
    for (const auto& clicks : buttons) {
        SCOPED_TRACE(clicks.size());
        Erection().Travelling_time = 1.0f;
        Headless().QueueDialogScript([&](Dialog& d) {
            d.GetDlgItem(ids::kSelector)->UserSelect(1);
            EXPECT_EQ(d.GetDlgItemText(ids::kTravellingHours), "2:00");  // 1 h x 2 persons
            EXPECT_EQ(d.GetDlgItemText(ids::kTotalHours), "9:02");
            d.ClickButton(ids::kSettings);
            // 1:30 one way: 3 h a day, 3 h x 2 persons x 1 day.
            EXPECT_FLOAT_EQ(Erection().Travelling_time, 3.0f);
            EXPECT_EQ(d.GetDlgItemText(ids::kTravellingHours), "6:00");
            EXPECT_EQ(d.GetDlgItemText(ids::kAssemblyHours), "7:20");
            EXPECT_EQ(d.GetDlgItemText(ids::kDrivingHours), "12:00");  // 4 loads x 3 h
            EXPECT_EQ(d.GetDlgItemText(ids::kTotalHours), "21:02");     // 9:02 + 4:00 + 8:00
            d.ClickButton(platform::IDCANCEL);
        });
        Headless().QueueDialogScript([&](Dialog& d) {
            d.GetDlgItem(SectionSettingsDlg::kTravellingTime)->UserType("1:30");
            for (const int id : clicks) d.ClickButton(id);
        });
        ASSERT_TRUE(Run(cmd::kCosting));
        EXPECT_EQ(Headless().PendingScripts(), 0u);
    }
}

// The hour heading stands right above the total hours with no field after
// it on its row, and the list's columns fill the list without one of them
// spreading over the rest.
TEST_F(CostingCommands, TheHourHeadingAndTheColumnsFitTheirPlaces) {
    CalculationDlg dlg(nullptr, *doc);
    ASSERT_TRUE(dlg.CreateIndirect(nullptr));
    const Control* heading = nullptr;
    for (const Control* c : dlg.GetControls())
        if (c->GetWindowText() == "Zeit : ") heading = c;
    ASSERT_NE(heading, nullptr);
    const platform::Rect h = heading->GetWindowRect();
    const platform::Rect hours = dlg.GetDlgItem(ids::kTotalHours)->GetWindowRect();
    EXPECT_LE(h.bottom, hours.top);
    EXPECT_GT(h.bottom, hours.top - 8);
    EXPECT_EQ(h.right, hours.right);
    for (const Control* c : dlg.GetControls()) {
        const platform::Rect r = c->GetWindowRect();
        if (c != heading && r.top < h.bottom && r.bottom > h.top) {
            EXPECT_LE(r.left, h.left) << c->GetDlgCtrlID() << " stands after the heading";
        }
    }
    const Control& list = *dlg.GetDlgItem(ids::kList);
    int widths = 0;
    for (int k = 0; k < list.GetColumnCount(); ++k) widths += list.GetColumnWidth(k);
    platform::Rect shown = list.GetWindowRect();  // dialog units
    dlg.MapDialogRect(shown);
    EXPECT_LE(widths, shown.Width());
    EXPECT_GE(widths, shown.Width() - 20);
}

TEST_F(CostingCommands, SeveralErectionsGetTheirSummaryInTheSelector) {
    for (int c = 0; c < 3; ++c) Level(c, 2)->Erection_No = Level(c, 3)->Erection_No = 2;
    Headless().QueueDialogScript([this](Dialog& d) {
        const Control& selector = *d.GetDlgItem(ids::kSelector);
        EXPECT_EQ(selector.Items(),
                  (std::vector<std::string>{" < alle > ", "<Aufbauten Summe>", "Erstaufbau",
                                            "Aufbau", "Schlussabbau"}));
        auto& costing = dynamic_cast<CalculationDlg&>(d);
        // With the selector the summary counts both erection sections.
        EXPECT_EQ(costing.ErectionSummary()->ServiceSums.GetAt(0)->Amount, 20000);
        EXPECT_DOUBLE_EQ(costing.AllSummary()->ServiceSums.GetAt(0)->Weight, 338.25);
        d.ClickButton(platform::IDCANCEL);
    });
    ASSERT_TRUE(Run(cmd::kCosting));
}

TEST_F(CostingCommands, MaterialListShowsSectionsServicesAndCopies) {
    Headless().QueueDialogScript([this](Dialog& d) {
        auto& dlg = dynamic_cast<MaterialListDlg&>(d);
        Control& tree = *d.GetDlgItem(mids::kTree);
        Control& combo = *d.GetDlgItem(mids::kServices);
        Control& list = *d.GetDlgItem(mids::kList);
        const platform::TreeItem erections = tree.GetChildItem(platform::TVI_ROOT);
        const platform::TreeItem dismantlements = tree.GetNextSiblingItem(erections);
        EXPECT_EQ(tree.GetTreeItemText(erections), "<Aufbauten Summe>");
        EXPECT_EQ(tree.GetTreeItemText(tree.GetChildItem(erections)), "Erstaufbau");
        EXPECT_EQ(tree.GetTreeItemText(dismantlements), "<Abbauten Summe>");
        EXPECT_EQ(tree.GetTreeItemText(tree.GetChildItem(dismantlements)), "Schlussabbau");
        EXPECT_EQ(tree.GetSelectedItem(), erections);
        EXPECT_EQ(d.GetWindowText(), "Materialliste");

        // The tree's images: bitmap 174 cut into six images 16 pixels wide,
        // its mask colour transparent.  The summaries show the open folder,
        // the sections the arrow; closing a summary shows the closed folder,
        // opening it the open one again.
        const platform::Image strip = MaterialTreeBitmap();
        EXPECT_EQ(strip.width, 96);
        EXPECT_EQ(strip.height, 16);
        EXPECT_EQ(strip.Pixel(0, 0), 0xFF008080u);
        const platform::ImageList& images = tree.GetImageList();
        ASSERT_EQ(images.GetImageCount(), 6);
        EXPECT_EQ(images.GetImageWidth(), 16);
        EXPECT_EQ(images.GetGrow(), 10);
        for (int i = 0; i < 6; ++i) {
            const platform::Image image = images.GetImage(i);
            EXPECT_EQ(image.Pixel(0, 0), 0u) << i;
            EXPECT_EQ(std::count(image.argb.begin(), image.argb.end(), 0xFF008080u), 0) << i;
            EXPECT_GT(std::count(image.argb.begin(), image.argb.end(), 0xFF000000u), 20) << i;
        }
        EXPECT_NE(images.GetImage(0), images.GetImage(1));
        EXPECT_NE(images.GetImage(0), images.GetImage(4));
        const auto imagesOf = [&tree](platform::TreeItem item) {
            std::pair<int, int> shown{-1, -1};
            tree.GetTreeItemImage(item, shown.first, shown.second);
            return shown;
        };
        EXPECT_EQ(imagesOf(erections), std::pair(1, 1));
        EXPECT_EQ(imagesOf(dismantlements), std::pair(1, 1));
        EXPECT_EQ(imagesOf(tree.GetChildItem(erections)), std::pair(2, 2));
        EXPECT_EQ(imagesOf(tree.GetChildItem(dismantlements)), std::pair(2, 2));
        tree.UserExpandTreeItem(dismantlements, false);
        EXPECT_FALSE(tree.IsExpanded(dismantlements));
        EXPECT_EQ(imagesOf(dismantlements), std::pair(0, 0));
        EXPECT_EQ(imagesOf(erections), std::pair(1, 1));
        tree.UserExpandTreeItem(dismantlements, true);
        EXPECT_EQ(imagesOf(dismantlements), std::pair(1, 1));
        EXPECT_EQ(combo.Items(),
                  (std::vector<std::string>{" < alle > ", "Fassadengerüst W06", "Seitenschutz"}));
        EXPECT_EQ(list.GetColumnCount(), 5);
        EXPECT_EQ(list.GetColumnHeading(4), "S. #1");
        EXPECT_DOUBLE_EQ(dlg.Weights()[0], 353.25);

        d.ClickButton(mids::kCopy);
        const auto golden = platform::ReadFile(fs::path(CORVANE_SOURCE_DIR) /
                                               "tests/golden/costing/material_list.txt");
        ASSERT_TRUE(golden.has_value());
        EXPECT_EQ(Headless().GetClipboardText(), *golden);

        // One service: the others' rows stay, with empty amounts.
        combo.UserSelect(2);
        EXPECT_EQ(dlg.SelectedService(), 161);
        EXPECT_EQ(Row(list, 0),
                  (std::vector<std::string>{"    1.", "", "2603.200", "Stiel 2,00 m", ""}));
        EXPECT_EQ(Row(list, 6),
                  (std::vector<std::string>{"    7.", "2", "GEL250", "Geländer 2,50 m", "2"}));
        EXPECT_EQ(Row(list, 8),
                  (std::vector<std::string>{"    9.", "     15", "Gewicht [kg]", "", "     15"}));

        // Sorting by number as text; the weight row stays last; a copy keeps
        // the table's order.
        combo.UserSelect(0);
        list.UserClickColumn(2);
        std::vector<std::string> numbers;
        for (int r = 0; r < list.GetItemCount(); ++r) numbers.push_back(list.GetItemText(r, 2));
        EXPECT_EQ(numbers,
                  (std::vector<std::string>{"2603.150", "2603.200", "BRD250", "BST250", "GEL250",
                                            "GHA095", "KUN019", "RIEGEL073", "Gewicht [kg]"}));
        list.UserClickColumn(1);
        for (int r = 1; r < 8; ++r)
            EXPECT_LE(std::stoi(list.GetItemText(r - 1, 1)), std::stoi(list.GetItemText(r, 1)));
        EXPECT_EQ(list.GetItemText(8, 2), "Gewicht [kg]");
        d.ClickButton(mids::kCopy);
        EXPECT_EQ(Headless().GetClipboardText(), *golden);

        // A section of the tree, and the layout on resizing.
        tree.UserSelectTreeItem(tree.GetChildItem(dismantlements));
        EXPECT_EQ(d.GetWindowText(), "Materialliste     <Schlussabbau>");
        EXPECT_EQ(dlg.CurrentSection(), &Dismantlement());
        const platform::Rect listBefore = list.GetWindowRect();
        const platform::Rect copyBefore = d.GetDlgItem(mids::kCopy)->GetWindowRect();
        const platform::Rect size = d.GetWindowRect();
        d.MoveWindow({size.left, size.top, size.right + 100, size.bottom + 40});
        EXPECT_EQ(list.GetWindowRect().right, listBefore.right + 100);
        EXPECT_EQ(list.GetWindowRect().bottom, listBefore.bottom + 40);
        EXPECT_EQ(d.GetDlgItem(mids::kCopy)->GetWindowRect().left, copyBefore.left + 50);
        EXPECT_EQ(d.GetDlgItem(mids::kCopy)->GetWindowRect().top, copyBefore.top + 40);
        platform::MinMaxInfo limits;
        d.OnGetMinMaxInfo(limits);
        EXPECT_EQ(limits.minTrackSize.x, 600);
        EXPECT_EQ(limits.minTrackSize.y, 400);
        d.ClickButton(platform::IDCANCEL);
    });
    ASSERT_TRUE(Run(cmd::kMaterialList));
    EXPECT_EQ(Headless().PendingScripts(), 0u);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(CostingCommands, ArticleNumbersAreMarkedAsTheLanguageSays) {
    struct Case {
        const char* language;
        const char* first;   // the number of the first row as copied
        const char* second;  // and of the second
    };
    // LANGUAGE.INI: "DE" marks numbers beginning with a digit with "'";
    // "US" marks every number with 0xA0, a no-break space; "FR" has no key.
    const Case cases[] = {{"DE", "'2603.200", "RIEGEL073"},
                          {"US",
                           "\xC2\xA0"
                           "2603.200",
                           "\xC2\xA0RIEGEL073"},
                          {"FR",
                           "\xC2\xA0"
                           "2603.200",
                           "\xC2\xA0RIEGEL073"},
                          {"DE", "'2603.200", "RIEGEL073"}};
    MaterialListDlg dlg(nullptr, *doc);
    ASSERT_TRUE(dlg.CreateIndirect(nullptr));
    for (const Case& c : cases) {
        doc->Project_Country_KZ = c.language;
        const std::string text = dlg.ClipboardText();
        EXPECT_NE(text.find(std::string("\t") + c.first + "\t"), std::string::npos) << c.language;
        EXPECT_NE(text.find(std::string("\t") + c.second + "\t"), std::string::npos) << c.language;
        EXPECT_NE(text.find("\tGewicht [kg]\t"), std::string::npos);  // never marked
    }

    struct Mask {
        const char* value;
        bool digitsOnly;
        const char* marker;
    };
    const Mask masks[] = {{"a;", false, ";"},           {"n'", true, "'"},
                          {"a59", false, ";"},          {"n0x27", true, "'"},
                          {"a0240", false, "\xC2\xA0"}, {"n", false, "\xC2\xA0"},
                          {"", false, "\xC2\xA0"},      {"aX1", false, "\xC2\xA0"},
                          {"a€", false, "€"},           {"a128", false, "€"},
                          {"a256", false, ""}};
    for (const Mask& m : masks) {
        const MaterialListMask mask = ParseMaterialListMask(m.value);
        EXPECT_EQ(mask.digitsOnly, m.digitsOnly) << m.value;
        EXPECT_EQ(mask.marker, m.marker) << m.value;
    }
}

TEST_F(CostingCommands, StripeColumnsComeFromTheStripesPresent) {
    // A detail of a stripe the project no longer has gets no column.
    TArticle* post = doc->m_Articles.Lookup("1.2603.200");
    Erection().MaterialList.AddArticle(post, 3, 116, 9, 'Z');
    MaterialListDlg dlg(nullptr, *doc);
    ASSERT_TRUE(dlg.CreateIndirect(nullptr));
    EXPECT_EQ(dlg.StripeColumns(), std::vector<int>{1});
    EXPECT_EQ(dlg.Table().Cols, 5);
    EXPECT_EQ(dlg.Table().GetText(0, 1), "15");
    EXPECT_EQ(dlg.Table().GetText(0, 4), "12");
}

TEST_F(CostingCommands, CaptionsAreCutAtACharacterBoundary) {
    MaterialListDlg dlg(nullptr, *doc);
    ASSERT_TRUE(dlg.CreateIndirect(nullptr));
    Control& list = *dlg.GetDlgItem(mids::kList);
    list.DeleteColumn(3);
    list.InsertColumn(3, std::string(254, 'x') + "ü", platform::LVCFMT_LEFT, 160);
    const std::string text = dlg.ClipboardText();
    const std::string header = text.substr(0, text.find('\n'));
    EXPECT_NE(header.find("\t" + std::string(254, 'x') + "\t"), std::string::npos);
}

}  // namespace
}  // namespace costing_test

namespace costing_test {
namespace {

// The house sample rigged by the kernel on the shipped catalogue, then
// costed through the program's command with the services the program
// installs.
class RiggedSample : public ::testing::Test {
protected:
    void SetUp() override {
        g_GLSettings = GL_Settings{};
        g_DocumentServices = DocumentServices{};
        g_FrameServices = FrameServices{};
        const fs::path install = fs::path(CORVANE_SOURCE_DIR) / "data/install";
        ASSERT_TRUE(g_CalcDefaults.ReadCalculationIni(install / "CALCULAT.INI"));
        g_DocumentServices.languageIniPath = install / "LANGUAGE.INI";
        g_DocumentServices.liftsIniPath = install / "LIFTS.INI";
        g_DocumentServices.standardPresettingsPath = install / "standard.tks";
        const fs::path catalogue = fs::path(SHIPPED_CATALOGUE_DIR) / "catalogue.db";
        tekrin_shell::InstallProgramServices(catalogue);
        RegisterRiggingCallbacks();
        setMain_Path_Scaf(catalogue.parent_path().string().c_str(), 0);
        ProgramServiceTable().Clear();
        doc = std::make_unique<CVELMCmdDoc>();
        ASSERT_TRUE(
            doc->OnOpenDocument(std::string(CORVANE_SOURCE_DIR) + "/data/samples/house.tkp"));
        g_CurrentDoc = doc.get();
        ASSERT_TRUE(RunRigging(*doc, 0));
        boxes->Clear();
    }
    void TearDown() override {
        doc.reset();
        g_CurrentDoc = nullptr;
        g_DocumentServices = DocumentServices{};
        g_FrameServices = FrameServices{};
        Catalogue() = CatalogueAccess{};
        ProgramServiceTable().Clear();
    }

    platform::Application app{"TEKRIN"};
    platform::ScopedHeadlessMessageBoxes boxes;
    std::unique_ptr<CVELMDoc> doc;
};

TEST_F(RiggedSample, RiggedHouseIsCostedFromTheCatalogue) {
    // Every construction the kernel's components need is in the catalogue.
    ASSERT_GT(doc->m_Constructions.GetSize(), 0);
    for (const auto& c : doc->m_Constructions.Constructions())
        EXPECT_FALSE(c->ArticlePosition.IsEmpty()) << c->Ext_Kind << c->Ext_Typ;

    double areas = 0.0;  // the stripes' wall areas, m^2
    for (const TStripe* stripe : doc->m_Stripes.Elements()) {
        const TStripeSettings* s = doc->GetStripeSettings(stripe->Wall_No);
        areas += s->WandLaenge / 1000.0 * s->DurchWandHoehe / 1000.0;
    }
    EXPECT_DOUBLE_EQ(areas, 240.0);  // 10 x 6 + 8 x 7.5 + 10 x 6 + 8 x 7.5

    Headless().QueueDialogScript([&](Dialog& d) {
        auto& costing = dynamic_cast<CalculationDlg&>(d);
        // Every article was read from the article table.
        for (const auto& a : doc->m_Articles.Articles())
            EXPECT_TRUE(a->ValuesRead || a->Article_ID.starts_with("_")) << a->Article_ID;
        // Both sections hold every level: the same material.
        const TSection& erection = *doc->m_Erections.GetAt(0);
        const TSection& dismantlement = *doc->m_Dismantlements.GetAt(0);
        ASSERT_GT(erection.MaterialList.GetCount(), 0);
        ASSERT_EQ(erection.MaterialList.GetCount(), dismantlement.MaterialList.GetCount());
        double weight = 0.0;
        for (int i = 0; i < erection.MaterialList.GetCount(); ++i) {
            const TMaterialListObject* row = erection.MaterialList.GetObject(i);
            EXPECT_EQ(
                row->Amount,
                dismantlement.MaterialList.FindObject(erection.MaterialList.GetString(i))->Amount);
            weight += row->Amount * row->Article->Weight;
        }
        EXPECT_NEAR(erection.TotalWeight, weight, 1e-6);
        // The stripes' own service is costed by the wall area they share.
        const TSection& all = *costing.AllSummary();
        ASSERT_GT(all.ServiceSums.GetSize(), 0);
        const TServiceSum& main = *all.ServiceSums.GetAt(0);
        EXPECT_EQ(costing.Services().GetObject(main.ServiceIndex)->Service_No, 116);
        EXPECT_NEAR(main.Amount / 1000.0, areas, 0.01);
        // Figures on screen are numbers.
        const PricedSection priced = costing.PriceSection(erection);
        EXPECT_GT(priced.total.Raw(), 0);
        for (const PricedRow& row : priced.rows) EXPECT_TRUE(std::isfinite(row.hours));
        d.ClickButton(platform::IDOK);
    });
    ASSERT_TRUE(platform::ExecuteCommand(*doc, cmd::kCosting));
    EXPECT_EQ(Headless().PendingScripts(), 0u);
    for (const auto& box : boxes->Shown()) ADD_FAILURE() << box.text;
}

// The house's costing as a planner checks it by hand.  The rig holds
// 4018.90 kg whose article times add up to 14.51 h (material list: 54
// frames 2.00 x 0.73 m, 44 base jacks and 44 base collars under the 22 post
// lines, 20 guard-rail posts at the 10 free top ends, 10 end guard frames,
// decks, rails, toe boards, diagonals and 16 anchors); the sample project
// gives 60 % of the times to the erection, 20 minutes of horizontal
// transport per tonne, a crew of 3 and lift 1 (carried by hand: 20 kg a
// trip at 15 m/min, slowing 1 m/min a level); CALCULAT.INI 30 minutes of
// loading per tonne, 4 t a truck, 9 hours a day.
TEST_F(RiggedSample, TheHouseCostsWhatAHandCalculationGives) {
    struct Expected {
        int entry;
        std::vector<std::pair<int, const char*>> fields;
    };
    const Expected sections[] = {
        // Erstaufbau: 14.51 h x 0.6 = 8.706 h, cut to 8:42; 4.0189 t x 1/3 h
        // = 1.340 h, cut to 1:20; loading 4.0189 x 0.5 h = 2.009 h, 2:00.
        // Lift per stripe and level kind: ceil(kg / 20) trips x height /
        // speed x 3 persons, cut to minutes; top and other kinds lifted the
        // mean wall height (6 m or 7.5 m: 3 levels, speed 15 - 1), 'Z' half
        // of it (1 level, speed 15), 'G' not at all.  The ground level 'G'
        // is the first frame level of every column, bays included: its
        // decks (2 x 15.9, 19.2 or 22.6 kg for a 2.07, 2.57 or 3.07 m bay),
        // side protection (2 x 3.9 + 5.0, 2 x 4.8 + 6.2, 2 x 5.6 + 7.4 kg)
        // and diagonals (8.2, 8.9 kg) are not lifted: 44.6, 54.2 and 63.8 kg
        // a bay.  The intermediate levels keep
        //   stripe 1 (one 2.07, three 2.57 m bays, two diagonals):
        //            555.3 - 44.6 - 3 x 54.2 - 2 x 8.9 = 330.3 kg,
        //   stripes 2 and 4 (three 2.07, one 3.07 m bay, one diagonal):
        //            527.5 and 437.7 - 3 x 44.6 - 63.8 - 8.2 = 321.7 and 231.9 kg,
        //   stripe 3 (five 2.07 m bays, one diagonal): 536.3 - 5 x 44.6 - 8.2 = 305.1 kg:
        //   stripe 1: 377.2 kg: 19 x 6 / 14 x 3 = 24.4; 330.3 kg: 17 x 3 / 15 x 3 = 10.2
        //   stripe 2: 299.1 kg: 15 x 7.5 / 14 x 3 = 24.1; 321.7 kg: 17 x 3.75 / 15 x 3 = 12.75
        //   stripe 3: 333.4 kg: 17 x 6 / 14 x 3 = 21.9; 305.1 kg: 16 x 3 / 15 x 3 = 9.6
        //   stripe 4: 310.0 kg: 16 x 7.5 / 14 x 3 = 25.7; 231.9 kg: 12 x 3.75 / 15 x 3 = 9.0
        // 24 + 10 + 24 + 12 + 21 + 9 + 25 + 9 = 134 minutes = 2:14.
        // 8:42 + 2:14 = 10.93 h / 3 / 9 h: 1 day at 40.49 %; 4.0189 t / 4 t:
        // 2 loads at 50.24 %; hours 2:00 + 1:20 + 8:42 + 2:14 = 14:16.
        {1,
         {{ids::kWeight, "4018.90"}, {ids::kMountingHours, "8:42"},
          {ids::kHorizontalHours, "1:20"}, {ids::kLoadingHours, "2:00"},
          {ids::kLiftHours, "2:14"}, {ids::kLiftMountHours, "0:00"}, {ids::kDays, "1"},
          {ids::kAssemblyUse, "  40.49"}, {ids::kLoads, "2"}, {ids::kTransportUse, "  50.24"},
          {ids::kTotalHours, "14:16"}}},
        // Schlussabbau: 14.51 h x 0.4 = 5.804 h, cut to 5:48; 5:48 + 2:14 =
        // 8.03 h / 27: 29.75 %; hours 2:00 + 1:20 + 5:48 + 2:14 = 11:22.
        {2,
         {{ids::kMountingHours, "5:48"}, {ids::kHorizontalHours, "1:20"},
          {ids::kAssemblyUse, "  29.75"}, {ids::kTotalHours, "11:22"}}},
        // Both: 8:42 + 5:48 = 14:30; 2 x 1:20; 4:00 + 2:40 + 14:30 + 4:28.
        {0,
         {{ids::kMountingHours, "14:30"}, {ids::kHorizontalHours, "2:40"},
          {ids::kLoadingHours, "4:00"}, {ids::kLiftHours, "4:28"}, {ids::kDays, "2"},
          {ids::kTotalHours, "25:38"}}},
    };
    Headless().QueueDialogScript([&](Dialog& d) {
        Control& selector = *d.GetDlgItem(ids::kSelector);
        for (const Expected& e : sections) {
            selector.UserSelect(e.entry);
            SCOPED_TRACE(d.GetWindowText());
            for (const auto& [id, text] : e.fields) EXPECT_EQ(d.GetDlgItemText(id), text) << id;
        }
        d.ClickButton(platform::IDOK);
    });
    ASSERT_TRUE(platform::ExecuteCommand(*doc, cmd::kCosting));
    EXPECT_EQ(Headless().PendingScripts(), 0u);
}

// One element of the costing file: its attributes and its text.
struct CalcElement {
    std::map<std::string, std::string> attributes;
    std::string text;
};

// The elements of a costing file in order ("   <name a="v" ... >text\r\n
//   </name>"); the texts with the five entities taken back.
std::vector<std::pair<std::string, CalcElement>> CalcElements(const std::string& file) {
    static const std::regex element(R"re(   <(\w+)((?: \w+="[^"]*")*) >([^\r]*)\r\n  </\1>\r\n)re");
    static const std::regex attribute(R"re( (\w+)="([^"]*)")re");
    const auto plain = [](std::string t) {
        for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
                 {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}}) {
            for (auto at = t.find(from); at != std::string::npos; at = t.find(from, at + 1))
                t.replace(at, from.size(), to);
        }
        return t;
    };
    std::vector<std::pair<std::string, CalcElement>> out;
    for (std::sregex_iterator it(file.begin(), file.end(), element), end; it != end; ++it) {
        CalcElement e;
        const std::string attrs = (*it)[2];
        for (std::sregex_iterator a(attrs.begin(), attrs.end(), attribute); a != end; ++a)
            e.attributes[(*a)[1]] = plain((*a)[2]);
        e.text = plain((*it)[3]);
        out.emplace_back((*it)[1], std::move(e));
    }
    return out;
}

std::string Trimmed(const std::string& t) {
    const auto first = t.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : t.substr(first);
}

// The costing file the polling command leaves for the design host holds the
// house's costing as the costing dialog shows it on "< alle >" (every row:
// hours, rent per week and unit, item total, quantity, unit and unit price)
// and the hand-checked figures of both sections together.
TEST_F(RiggedSample, TheHostsCostingFileHoldsTheHandCheckedCosting) {
    const fs::path dir = fs::current_path() / "polling-calc";
    fs::create_directories(dir);
    std::string error;
    ASSERT_TRUE(exchange::WritePollingCalc(*doc, dir / "house.xml", error)) << error;
    const std::optional<std::string> file = platform::ReadFile(dir / "houseCalc.xml");
    ASSERT_TRUE(file.has_value());
    EXPECT_TRUE(file->starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<Tekrin>\r\n"));
    EXPECT_TRUE(file->ends_with("</Tekrin>\r\n"));
    const auto elements = CalcElements(*file);

    // The dialog's "< alle >", as the planner sees it.
    std::vector<std::vector<std::string>> shown;
    std::string caption;
    std::map<int, std::string> fields;
    Headless().QueueDialogScript([&](Dialog& d) {
        Control& selector = *d.GetDlgItem(ids::kSelector);
        selector.UserSelect(0);
        caption = d.GetWindowText();
        const Control& list = *d.GetDlgItem(ids::kList);
        for (int r = 0; r < list.GetItemCount(); ++r) shown.push_back(Row(list, r));
        for (int id : {ids::kLoadingHours, ids::kDrivingHours, ids::kLoads, ids::kTransportUse,
                       ids::kHorizontalHours, ids::kLiftHours, ids::kLiftMountHours,
                       ids::kMountingHours, ids::kTravellingHours, ids::kDays, ids::kAssemblyUse})
            fields[id] = Trimmed(d.GetDlgItemText(id));
        d.ClickButton(platform::IDOK);
    });
    ASSERT_TRUE(platform::ExecuteCommand(*doc, cmd::kCosting));
    EXPECT_NE(caption.find("< alle >"), std::string::npos) << caption;

    // One tgItem per row of the list, numbered 10, 20, ...; then the four
    // times.
    ASSERT_EQ(elements.size(), shown.size() + 4) << *file;
    ASSERT_FALSE(shown.empty());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto& [name, e] = elements[i];
        const std::vector<std::string>& row = shown[i];
        SCOPED_TRACE(row[1]);
        ASSERT_EQ(name, "tgItem");
        const auto at = [&](const char* a) {
            const auto it = e.attributes.find(a);
            return it == e.attributes.end() ? std::string("(none)") : it->second;
        };
        EXPECT_EQ(at("RNoPart"), std::to_string(10 * (i + 1)));
        EXPECT_EQ(e.text, row[1]);
        EXPECT_EQ(at("Zeit"), row[2]);
        EXPECT_EQ(at("IT"), row[4]);
        EXPECT_EQ(at("Qty"), Trimmed(row[5]));
        EXPECT_EQ(at("QU"), row[6]);
        EXPECT_EQ(at("Miete"), row[7]) << "the summary of all sections carries the rent";
        EXPECT_EQ(at("UP"), row[8]);
    }
    // The stripes' own service: the wall area of the four stripes,
    // 10 x 6 + 8 x 7.5 + 10 x 6 + 8 x 7.5 = 240 m2.
    EXPECT_EQ(elements[0].second.attributes.at("Service_No"), "116");
    EXPECT_EQ(elements[0].second.attributes.at("Qty"), "240.00");
    EXPECT_FALSE(elements[0].second.attributes.at("Miete").empty());

    // Both sections together (the hand calculation above): loading 2 x 2:00,
    // 2 loads a section; horizontal transport 2 x 1:20; the lift 2 x 2:14;
    // mounting 8:42 + 5:48; 2 working days.
    const auto& transport = elements[shown.size()].second;
    const auto& horizontal = elements[shown.size() + 1].second;
    const auto& vertical = elements[shown.size() + 2].second;
    const auto& assembly = elements[shown.size() + 3].second;
    EXPECT_EQ(transport.text, "Transport");
    EXPECT_EQ(transport.attributes.at("laden"), "4:00");
    EXPECT_EQ(transport.attributes.at("laden"), fields[ids::kLoadingHours]);
    EXPECT_EQ(transport.attributes.at("fahren"), fields[ids::kDrivingHours]);
    EXPECT_EQ(transport.attributes.at("Ladungen"), fields[ids::kLoads]);
    EXPECT_EQ(transport.attributes.at("Auslastung"), fields[ids::kTransportUse]);
    EXPECT_EQ(horizontal.text, "Horizontaltransport");
    EXPECT_EQ(horizontal.attributes.at("Summe"), "2:40");
    EXPECT_EQ(horizontal.attributes.at("Summe"), fields[ids::kHorizontalHours]);
    EXPECT_EQ(vertical.text, "Hoehentransport");
    EXPECT_EQ(vertical.attributes.at("bewegen"), "4:28");
    EXPECT_EQ(vertical.attributes.at("installieren"), "0:00");
    EXPECT_EQ(vertical.attributes.at("Summe"), "4:28");
    EXPECT_EQ(assembly.text, "Montage");
    EXPECT_EQ(assembly.attributes.at("montieren"), "14:30");
    EXPECT_EQ(assembly.attributes.at("fahren"), fields[ids::kTravellingHours]);
    EXPECT_EQ(assembly.attributes.at("Tage"), "2");
    EXPECT_EQ(assembly.attributes.at("Tage"), fields[ids::kDays]);
    EXPECT_EQ(assembly.attributes.at("Auslastung"), fields[ids::kAssemblyUse]);
}

}  // namespace
}  // namespace costing_test
