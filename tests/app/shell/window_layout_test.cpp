// How the program's windows are laid out for a user, under a display
// without a window manager: the first start fills the screen and the plan
// of the house fills its editor; tiling keeps every editor at its minimum
// size and the window menu lists the editors; the framework's messages and
// file dialogs are German; a damaged project opens with what was read; the
// costing dialogs show their combo boxes closed at their own height, and a
// dialog opened from a dialog paints, as does a box over it, also as a
// capture tool in another process reads the screen (`xwd -root`), and so
// does the costing dialog's open section list.  Screenshots are read back
// from the display and kept in the test's output.  Skipped without a
// display.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>

#include "app/dialogs/costing/costing_dialog.h"
#include "app/dialogs/costing/material_list_dialog.h"
#include "app/dialogs/section_settings_dlg.h"
#include "app/doc/document/document.h"
#include "app/doc/number_texts.h"
#include "app/frame/doc_commands.h"
#include "app/frame/main_frame.h"
#include "app/rigging/link/rigging_link.h"
#include "app/views/facade/coordinate_form.h"
#include "app/views/facade/side_frame.h"
#include "app/views/facade/side_view.h"
#include "app/views/plan/coord_form.h"
#include "app/views/plan/top_frame.h"
#include "app/views/plan/top_view.h"
#include "app/views/scene/presentation_view.h"
#include "platform/base/files.h"
#include "platform/registry/profile.h"
#include "platform/ui/dialog.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/qt/qt_test_driver.h"
#include "platform/ui/qt/qt_ui.h"
#include "tests/app/shell/window_program_fixture.h"
#include "tests/platform/ui/gui_test_support.h"
#include "tests/tools/testhost/x_keys.h"

namespace {

namespace fs = std::filesystem;
namespace drv = platform::qt::testing;
using platform::Rect;
using platform::testing::ColourAt;
using platform::testing::KeepScreenshot;

// The first start as a new user has it: the profile asks for a maximised
// window (nobody has stored anything else).
class FirstStart : public WindowProgramTest {
protected:
    void PrepareStart(StartOptions& options) override {
        platform::Profile("Brannholt Software", "TEKRIN").WriteProfileInt("", "maximized", 1);
        WithoutKernel(options);
    }
};

TEST_F(FirstStart, TheMainWindowTakesTheScreenAndTheHouseFillsItsPlan) {
    CMainFrame& frame = *g_MainFrame;
    const Rect screen = drv::AvailableScreen();
    const Rect main = drv::ReadWidget(frame).geometry;
    EXPECT_EQ(main.Width(), screen.Width());
    EXPECT_EQ(main.Height(), screen.Height());

    c_TopView* plan = FindView<c_TopView>();
    ASSERT_NE(plan, nullptr);
    ASSERT_TRUE(drv::WaitUntil([&] { return plan->Paints() > 0; }));
    drv::ProcessEvents(200);
    // The first plan editor: the left half of the editors' area (or what
    // its bars need), its whole height.
    const Rect area = frame.GetMdiClientRect();
    const Rect editor = drv::ReadWidget(*plan->GetParentFrame()).geometry;
    const platform::Point minimum = plan->GetParentFrame()->GetMinTrackSize();
    EXPECT_NEAR(editor.Width(), std::max(area.Width() / 2, minimum.x), 2);
    EXPECT_NEAR(editor.Height(), area.Height(), 2);

    KeepScreenshot(drv::ScreenOf(frame), "first-start.png");
    // The house (10 m by 8 m) takes most of the view in one direction.
    const Rect view = plan->GetClientRect();
    const auto a = plan->ModelToClient(0, 0);
    const auto b = plan->ModelToClient(10, 8);
    const double across = std::abs(b.x - a.x) / double(view.Width());
    const double down = std::abs(b.y - a.y) / double(view.Height());
    EXPECT_GT(std::max(across, down), 0.6) << across << " x " << down;
    EXPECT_GT(view.Height(), area.Height() / 2);

    // The facade editor's coordinate bar (a template made for a smaller
    // font): every edit line, button and check box shows its whole text.
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kFacadeWallFirst + 1));
    c_SideView* side = FindView<c_SideView>();
    ASSERT_TRUE(side && side->m_frame && side->m_frame->Coord());
    drv::ProcessEvents(200);
    KeepScreenshot(drv::ScreenOf(*side->m_frame), "facade-editor-bars.png");
    // It takes the right half, or more where its coordinates bar needs it,
    // and stays inside the editors' area.
    const Rect facade = drv::ReadWidget(*side->m_frame).geometry;
    EXPECT_NEAR(facade.right, area.Width(), 2);
    EXPECT_GE(facade.Width(), side->m_frame->m_coordBar.GetMinSize().cx + 10);
    EXPECT_GE(facade.Width(), area.Width() / 2 - 2);
    int checked = 0;
    for (platform::Control* c : side->m_frame->Coord()->GetForm().GetControls()) {
        if (!c->IsShown()) continue;
        EXPECT_TRUE(drv::ShowsWholeText(*c)) << c->GetDlgCtrlID() << " " << c->GetWindowText();
        ++checked;
    }
    EXPECT_GT(checked, 10);
    // The bars of both editors are titled in the program's language.
    EXPECT_EQ(drv::ReadWidget(dynamic_cast<c_TopFrm*>(plan->GetParentFrame())->m_wndCoordBar).text,
              "Koordinaten");
    EXPECT_EQ(drv::ReadWidget(side->m_frame->m_coordBar).text, "Koordinaten");
    EXPECT_EQ(drv::ReadWidget(side->m_frame->m_sectionsBar).text, "Bauabschnitte");
    EXPECT_EQ(drv::ReadWidget(side->m_frame->m_extensionsBar).text, "Ausbauten");
    // Its tool bar shows images.
    for (const auto& button : drv::ToolButtons(side->m_frame->m_wndToolBar))
        EXPECT_TRUE(button.hasIcon) << button.id;
}

// The main window on the whole screen, as the first start leaves it.
class WindowArrangement : public FirstStart {
protected:
    std::string title_;
};

TEST_F(WindowArrangement, TilingKeepsTheMinimumSizesAndTheWindowMenuSwitches) {
    CMainFrame& frame = *g_MainFrame;
    // Three editors side by side: the plan and two 3-D views.  Three equal
    // columns would cut the plan editor below what its coordinate bar
    // needs, so they share the width by their minima or take fewer columns.
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::k3DView));
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kNew3DView));
    drv::ProcessEvents(200);
    const std::vector<platform::Frame*> children = frame.GetChildren();
    ASSERT_EQ(children.size(), 3u);
    ASSERT_GT(children[0]->GetMinTrackSize().x, frame.GetMdiClientRect().Width() / 3);
    ASSERT_TRUE(drv::ChooseMenuItem(platform::ID_WINDOW_TILE_VERT));
    drv::ProcessEvents(200);
    KeepScreenshot(drv::ScreenOf(frame), "tiled-editors.png");
    const Rect area = frame.GetMdiClientRect();
    for (platform::Frame* child : children) {
        const Rect r = drv::ReadWidget(*child).geometry;
        const platform::Point minimum = child->GetMinTrackSize();
        EXPECT_GE(r.Width(), minimum.x) << child->GetWindowText();
        EXPECT_GE(r.Height(), minimum.y) << child->GetWindowText();
        EXPECT_LE(r.right, area.Width() + 1) << child->GetWindowText();
        EXPECT_LE(r.bottom, area.Height() + 1) << child->GetWindowText();
        // Tiled editors do not overlap while they fit.
        for (platform::Frame* other : children) {
            if (other == child) continue;
            const Rect o = drv::ReadWidget(*other).geometry;
            const bool overlap = r.left < o.right && o.left < r.right && r.top < o.bottom &&
                                 o.top < r.bottom;
            EXPECT_FALSE(overlap) << child->GetWindowText() << " / " << other->GetWindowText();
        }
    }

    // The window menu lists the editors, the active one checked; choosing
    // one brings it to the front, also while the editors are maximised.
    const auto windowMenu = [] {
        const auto titles = drv::MenuBarTitles();
        const auto at = std::find(titles.begin(), titles.end(), "&Fenster");
        return drv::OpenMenu({static_cast<int>(at - titles.begin())});
    };
    // A 3-D view renames its frame with its frame rate when it draws, which
    // may happen while the menu opens: the title before or after counts.
    std::vector<std::string> titlesBefore;
    for (const platform::Frame* child : children) titlesBefore.push_back(child->GetWindowText());
    std::vector<drv::MenuItemState> listed;
    for (const auto& item : windowMenu())
        if (item.id >= platform::ID_WINDOW_FIRST_CHILD && item.id <= platform::ID_WINDOW_LAST_CHILD)
            listed.push_back(item);
    ASSERT_EQ(listed.size(), children.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
        // (A 3-D view's title ends in its changing frame rate.)
        const auto stem = [&](const std::string& title) {
            return "&" + std::to_string(i + 1) + " " + title.substr(0, title.find('['));
        };
        const std::string now = stem(children[i]->GetWindowText());
        const std::string before = stem(titlesBefore[i]);
        EXPECT_TRUE(listed[i].text.starts_with(now) || listed[i].text.starts_with(before))
            << listed[i].text << " / " << now << " / " << before;
        EXPECT_EQ(listed[i].checked, children[i] == frame.MDIGetActive());
    }
    frame.MDIMaximize(frame.MDIGetActive());
    drv::ProcessEvents(100);
    ASSERT_TRUE(drv::ChooseMenuItem(platform::ID_WINDOW_FIRST_CHILD));
    drv::ProcessEvents(100);
    bool maximized = false;
    EXPECT_EQ(frame.MDIGetActive(&maximized), children[0]);
    EXPECT_TRUE(maximized);
    // Opened again, the list is the same, not doubled.
    int again = 0;
    for (const auto& item : windowMenu())
        if (item.id >= platform::ID_WINDOW_FIRST_CHILD && item.id <= platform::ID_WINDOW_LAST_CHILD)
            ++again;
    EXPECT_EQ(again, static_cast<int>(children.size()));
}

// The quit question and Qt's own dialogs speak the program's language.
TEST_F(WindowArrangement, TheQuitQuestionAndQtsOwnDialogsAreGerman) {
    // The toolkit's own boxes instead of the recording ones.
    platform::qt::InstallQtBackend(*app_);
    Doc().SetModifiedFlag(true);
    std::vector<std::string> texts;
    drv::WhenModal([&] {
        texts = drv::ActiveModalTexts();
        KeepScreenshot(drv::ScreenOfActiveModal(), "quit-question.png");
        EXPECT_TRUE(drv::ClickModalButton("Abbrechen"));
    });
    ASSERT_TRUE(drv::ChooseMenuItem(platform::ID_APP_EXIT));
    const auto has = [&](const std::string& t) {
        return std::find(texts.begin(), texts.end(), t) != texts.end();
    };
    EXPECT_TRUE(has("\xC3\x84nderungen speichern in house.tkp?")) << ::testing::PrintToString(texts);
    EXPECT_TRUE(has("&Ja") && has("&Nein")) << ::testing::PrintToString(texts);
    EXPECT_FALSE(app_->QuitRequested());

    // Qt's file dialog.
    texts.clear();
    drv::WhenModal([&] {
        texts = drv::ActiveModalTexts();
        KeepScreenshot(drv::ScreenOfActiveModal(), "open-file-dialog.png");
        drv::CloseActiveModal();
    });
    ASSERT_TRUE(drv::ChooseMenuItem(platform::ID_FILE_OPEN));
    EXPECT_TRUE(has("Datei&name:") || has("Dateiname:")) << ::testing::PrintToString(texts);
}

// "Nebeneinander" puts the plan editor and a facade editor side by side,
// left to right over the full height without overlapping, each at least its
// minimum where both minima fit, else in two equal halves.
TEST_F(WindowArrangement, SideBySidePutsThePlanAndAFacadeEditorSideBySide) {
    CMainFrame& frame = *g_MainFrame;
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kFacadeWallFirst + 1));
    drv::ProcessEvents(200);
    const std::vector<platform::Frame*> children = frame.GetChildren();
    ASSERT_EQ(children.size(), 2u);
    ASSERT_TRUE(drv::ChooseMenuItem(platform::ID_WINDOW_TILE_VERT));
    drv::ProcessEvents(200);
    KeepScreenshot(drv::ScreenOf(frame), "side-by-side.png");
    const Rect area = frame.GetMdiClientRect();
    const Rect first = drv::ReadWidget(*children[0]).geometry;
    const Rect second = drv::ReadWidget(*children[1]).geometry;
    EXPECT_LT(first.left, second.left);
    EXPECT_LT(first.right, second.right);
    EXPECT_LE(first.right, second.left);
    const bool fit =
        children[0]->GetMinTrackSize().x + children[1]->GetMinTrackSize().x <= area.Width();
    for (std::size_t i = 0; i < children.size(); ++i) {
        const Rect r = drv::ReadWidget(*children[i]).geometry;
        EXPECT_EQ(r.top, 0) << i;
        EXPECT_GE(r.Height(), area.Height() - 1) << i;
        if (fit)
            EXPECT_GE(r.Width(), children[i]->GetMinTrackSize().x) << i;
        else
            EXPECT_NEAR(r.Width(), area.Width() / 2, 1) << i;
        EXPECT_LE(r.right, area.Width() + 1) << i;
    }
}

// The framework's own texts a planner meets are German: the box about a
// typed text that is no number, the titles of the file dialogs; a save
// under another name renames the main window too.
TEST_F(WindowArrangement, TheFrameworksMessagesAndFileDialogsAreGerman) {
    auto* plan = FindView<c_TopView>();
    ASSERT_NE(plan, nullptr);
    auto* form = dynamic_cast<c_CoordForm*>(
        dynamic_cast<c_TopFrm*>(plan->GetParentFrame())->m_wndCoordBar.m_form);
    ASSERT_NE(form, nullptr);
    // F6 chooses the first wall; its start point is typed over.
    plan->SetFocus();
    drv::PressKey(*plan, platform::VK_F6);
    drv::ProcessEvents(100);
    ASSERT_EQ(form->m_currentWall, 1);
    boxes_->Clear();
    // Key by key: 1e9 and 1e99 are too large, 1e999 is no number at all.
    drv::TypeText(*form->GetDlgItem(c_CoordForm::kStartX), "1e999");
    drv::ProcessEvents(100);
    std::vector<std::string> shown;
    for (const auto& box : boxes_->Shown()) shown.push_back(box.text);
    const auto has = [&](const std::string& t) {
        return std::find(shown.begin(), shown.end(), t) != shown.end();
    };
    EXPECT_TRUE(has("Geben Sie eine Zahl ein.")) << ::testing::PrintToString(shown);
    EXPECT_TRUE(has("Zul\xC3\xA4ssig ist eine Zahl von " + FormatLocaleNumberUngrouped(-2147483.0) +
                    " bis " + FormatLocaleNumberUngrouped(2147483.0) + "."))
        << ::testing::PrintToString(shown);
    for (const std::string& t : shown) EXPECT_EQ(t.find("Please"), std::string::npos) << t;
    // The others of their kind, as the program set them.
    const platform::DataExchangeTexts& typed = platform::GetDataExchangeTexts();
    EXPECT_EQ(typed.parseInt, "Geben Sie eine ganze Zahl ein.");
    EXPECT_EQ(typed.parseUInt, "Geben Sie eine positive ganze Zahl ein.");

    // "Speichern unter": the dialog's title, then the main window's title
    // names the new file.
    const fs::path saved = fs::current_path() / "umbenannt.tkp";
    boxes_->Clear();
    std::string title;
    drv::WhenModal([&] {
        title = drv::ActiveModalTitle();
        KeepScreenshot(drv::ScreenOfActiveModal(), "save-as-dialog.png");
        EXPECT_TRUE(drv::AnswerFileDialog(saved.string()));
    });
    ASSERT_TRUE(drv::ChooseMenuItem(platform::ID_FILE_SAVE_AS));
    drv::ProcessEvents(100);
    EXPECT_EQ(title, "Speichern unter");
    for (const auto& box : boxes_->Shown()) ADD_FAILURE() << box.text;
    EXPECT_TRUE(fs::exists(saved));
    EXPECT_EQ(drv::ReadWidget(*g_MainFrame).text, "TEKRIN - umbenannt.tkp");
    EXPECT_EQ(Doc().GetPathName(), platform::NormalizeSeparators(saved.string()));

    // "Öffnen".
    title.clear();
    drv::WhenModal([&] {
        title = drv::ActiveModalTitle();
        KeepScreenshot(drv::ScreenOfActiveModal(), "open-dialog.png");
        drv::CloseActiveModal();
    });
    ASSERT_TRUE(drv::ChooseMenuItem(platform::ID_FILE_OPEN));
    EXPECT_EQ(title, "\xC3\x96" "ffnen");
}

// A hand-edited project with an integer where a real belongs opens with
// what was read before it; its error is shown once (with the one that
// follows from it, where reading stopped), and "Speichern" asks for a name
// instead of writing the partial project over the file.
TEST_F(WindowArrangement, AProjectWithAReadErrorOpensWithWhatWasReadAndASaveAsksForAName) {
    std::string text =
        *platform::ReadFile(fs::path(CORVANE_SOURCE_DIR) / "data/samples/house.tkp");
    const std::string sound = "Erection_Factor = 60.00;";
    text.replace(text.find(sound), sound.size(), "Erection_Factor = 60;");
    const fs::path damaged = fs::current_path() / "beschaedigt.tkp";
    platform::WriteFileAtomic(damaged, text);
    boxes_->Clear();
    drv::WhenModal([&] { EXPECT_TRUE(drv::AnswerFileDialog(damaged.string())); });
    ASSERT_TRUE(drv::ChooseMenuItem(platform::ID_FILE_OPEN));
    drv::ProcessEvents(200);
    CVELMDoc* opened = nullptr;
    for (platform::Document* d : app_->GetDocuments())
        if (auto* doc = dynamic_cast<CVELMDoc*>(d); doc && doc->GetTitle() == "beschaedigt.tkp")
            opened = doc;
    ASSERT_NE(opened, nullptr);
    KeepScreenshot(drv::ScreenOf(*g_MainFrame), "damaged-project-opened.png");
    EXPECT_TRUE(opened->ReadWithErrors());
    EXPECT_TRUE(opened->IsModified());
    EXPECT_TRUE(opened->GetPathName().empty());
    // What stood before the error: the project's name, client, country and
    // weeks; the walls after it are not there.
    EXPECT_EQ(opened->m_Project.Name, "Einfamilienhaus");
    EXPECT_EQ(opened->m_Project.Client, "Familie Berger");
    EXPECT_EQ(opened->BasicAvailabilityWeeks, 4);
    EXPECT_EQ(opened->m_Walls.GetCount(), 0);
    // The reader's boxes: the error at the factor's line once, then where
    // the reading ended; no box twice and no further failure box.
    std::vector<std::string> shown;
    for (const auto& box : boxes_->Shown()) shown.push_back(box.text);
    ASSERT_EQ(shown.size(), 2u) << ::testing::PrintToString(shown);
    const std::string file = platform::NormalizeSeparators(damaged.string());
    EXPECT_EQ(shown[0], "Fehler beim Lesen der Tekrin-Datei '" + file +
                            "':\r\nFehler 10008 in Zeile 9\nExpecting '}'")
        << shown[0];
    EXPECT_NE(shown[1], shown[0]);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), shown[0]), 1);

    // "Speichern" (Strg+S in the editor): the file dialog asks for a name;
    // cancelled, nothing is written.
    const std::optional<std::string> before = platform::ReadFile(damaged);
    title_.clear();
    drv::WhenModal([&] {
        title_ = drv::ActiveModalTitle();
        KeepScreenshot(drv::ScreenOfActiveModal(), "damaged-project-save.png");
        drv::CloseActiveModal();
    });
    platform::View* view = opened->GetViews().front();
    view->SetFocus();
    drv::PressKey(*view, 'S', false, true);
    drv::ProcessEvents(200);
    EXPECT_EQ(title_, "Speichern unter");
    EXPECT_EQ(platform::ReadFile(damaged), before) << "the damaged file is left as it was";
    EXPECT_TRUE(opened->IsModified());
}

// The 3-D settings sheet has its size from the start: opening its tabs one
// after the other does not make it grow.  Its texts are German and shown
// whole on every tab.
TEST_F(WindowArrangement, TheThreeDSettingsSheetKeepsItsSizeAcrossItsTabs) {
    std::vector<Rect> sizes;
    std::vector<std::string> texts;
    drv::WhenModal(
        [&] {
            auto* sheet = dynamic_cast<platform::PropertySheet*>(drv::ActiveModalWindow());
            ASSERT_NE(sheet, nullptr);
            for (int i = 0; i < sheet->GetPageCount(); ++i) {
                sheet->SetActivePage(i);
                drv::ProcessEvents(50);
                sizes.push_back(drv::ReadWidget(*sheet).geometry);
                for (platform::Control* c : sheet->GetPage(i)->GetControls()) {
                    texts.push_back(drv::ReadWidget(*c).text);
                    if (c->IsShown()) {
                        EXPECT_TRUE(drv::ShowsWholeText(*c)) << i << ": " << texts.back();
                    }
                }
                if (i == 0)
                    KeepScreenshot(drv::ScreenOfActiveModal(), "scene-settings-first-tab.png");
            }
            KeepScreenshot(drv::ScreenOfActiveModal(), "scene-settings-last-tab.png");
            drv::CloseActiveModal();
        },
        60000);
    ASSERT_TRUE(app_->SendCommand(32804));  // the 3-D view's settings
    ASSERT_GT(sizes.size(), 1u);
    for (const Rect& r : sizes) {
        EXPECT_EQ(r.Width(), sizes.front().Width());
        EXPECT_EQ(r.Height(), sizes.front().Height());
    }
    const auto has = [&](const std::string& t) {
        return std::find(texts.begin(), texts.end(), t) != texts.end();
    };
    for (const char* german : {"Boden anzeigen", "Farbe Vorderwand :", "Texturzoom Boden :",
                               "L1 - Glanzfarbe :", "W\xC3\xA4hlen ...", "Zufall"})
        EXPECT_TRUE(has(german)) << german << " in " << ::testing::PrintToString(texts);
    for (const std::string& t : texts)
        for (const char* english : {"Color", "Show", "Random", "Set ...", "Zoom", "Wall"})
            EXPECT_EQ(t.find(english), std::string::npos) << t;
}

// The costing dialogs on the rigged house.
class CostingWindows : public WindowProgramTest {
protected:
    void PrepareInstall() override { UseCatalogueIn(SHIPPED_CATALOGUE_DIR); }
    // A closed combo box is about as tall as an edit line, whatever the
    // height of its dropped-down list in the template.
    static void ExpectClosed(const platform::Control& combo, const char* what) {
        const Rect r = drv::ReadWidget(combo).geometry;
        EXPECT_GT(r.Height(), 12) << what;
        EXPECT_LT(r.Height(), 40) << what;
        EXPECT_GE(drv::ComboVisibleItems(combo), 5) << what;
    }
};

TEST_F(CostingWindows, CombosAreClosedAndTheNestedSettingsDialogPaints) {
    ASSERT_NO_FATAL_FAILURE(RigWith(SHIPPED_CATALOGUE_DIR));
    if (HasFatalFailure()) return;
    // The 3-D view turns on idle behind the dialogs.
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::k3DView));
    // The material list: the services' combo leaves the list below it free.
    bool listSeen = false;
    drv::WhenModal([&] {
        auto* d = dynamic_cast<platform::Dialog*>(drv::ActiveModalWindow());
        ASSERT_NE(d, nullptr);
        listSeen = true;
        KeepScreenshot(drv::ScreenOfActiveModal(), "material-list.png");
        const platform::Control* services = d->GetDlgItem(material_ids::kServices);
        const platform::Control* list = d->GetDlgItem(material_ids::kList);
        ASSERT_TRUE(services && list);
        ExpectClosed(*services, "services");
        EXPECT_LE(drv::ReadWidget(*services).geometry.bottom, drv::ReadWidget(*list).geometry.top);
        // The row numbers and amounts show whole; the last stripe's column
        // is as wide as the others, not the rest of the list.
        EXPECT_EQ(drv::ReadListColumn(*list, 0).cut, 0);
        for (int column : {1, 2}) EXPECT_EQ(drv::ReadListColumn(*list, column).cut, 0) << column;
        EXPECT_EQ(drv::ReadListColumn(*list, 7).width, drv::ReadListColumn(*list, 4).width);
        drv::CloseActiveModal();
    });
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kMaterialList));
    EXPECT_TRUE(listSeen);

    // The costing dialog: its section combo is closed; "Vorgaben ..." of a
    // section opens the section's settings over it, painted.
    bool nestedSeen = false;
    platform::Image nested;
    drv::WhenModal([&] {
        auto* d = dynamic_cast<platform::Dialog*>(drv::ActiveModalWindow());
        ASSERT_NE(d, nullptr);
        platform::Control* selector = d->GetDlgItem(costing_ids::kSelector);
        ASSERT_NE(selector, nullptr);
        ExpectClosed(*selector, "sections");
        drv::ChooseIndex(*selector, 1);
        drv::ProcessEvents(100);
        KeepScreenshot(drv::ScreenOfActiveModal(), "costing-dialog.png");
        platform::Control* settings = d->GetDlgItem(costing_ids::kSettings);
        ASSERT_TRUE(settings && settings->IsWindowEnabled());
        drv::WhenModal([&] {
            nestedSeen = true;
            drv::ProcessEvents(300);
            nested = drv::ScreenOfActiveModal();
            // The begin date as a German planner writes it.
            if (auto* settingsDlg = dynamic_cast<platform::Dialog*>(drv::ActiveModalWindow()))
                if (const platform::Control* begin =
                        settingsDlg->GetDlgItem(SectionSettingsDlg::kBeginDate)) {
                    const std::string date = drv::ReadWidget(*begin).text;
                    EXPECT_TRUE(std::regex_match(date, std::regex(R"(\d\d\.\d\d\.\d{4})")))
                        << date;
                    // The house's sections end the day they begin: no
                    // completion date until the costing works one out.
                    const platform::Control* end =
                        settingsDlg->GetDlgItem(SectionSettingsDlg::kEndDate);
                    const std::string shown = drv::ReadWidget(*end).text;
                    EXPECT_EQ(shown.find_first_not_of(' '), std::string::npos) << shown;
                }
            drv::CloseActiveModal();
        });
        // Pressed and released with the mouse, as a user does.
        const Rect button = drv::ReadWidget(*settings).geometry;
        const platform::Point middle{button.Width() / 2, button.Height() / 2};
        drv::Mouse(*settings, drv::MouseAction::Press, middle);
        drv::Mouse(*settings, drv::MouseAction::Release, middle);
        drv::CloseActiveModal();
    });
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kCosting));
    ASSERT_TRUE(nestedSeen);
    KeepScreenshot(nested, "costing-section-settings.png");
    ASSERT_FALSE(nested.IsEmpty());
    // Painted: most of the dialog is its light background, not black.
    int light = 0;
    int dark = 0;
    for (int y = 0; y < nested.height; y += 4)
        for (int x = 0; x < nested.width; x += 4) {
            const auto c = ColourAt(nested, x, y);
            ((c.r + c.g + c.b) / 3 > 150 ? light : dark) += 1;
        }
    EXPECT_GT(light, 3 * dark) << light << " light, " << dark << " dark samples";
}

// The share of light pixels of an image, sampled every 4 pixels.
double LightShare(const platform::Image& image) {
    int light = 0;
    int all = 0;
    for (int y = 0; y < image.height; y += 4)
        for (int x = 0; x < image.width; x += 4) {
            const auto c = ColourAt(image, x, y);
            light += (c.r + c.g + c.b) / 3 > 150 ? 1 : 0;
            ++all;
        }
    return all > 0 ? double(light) / all : 0.0;
}

// The part of a screen image that a window covers (empty outside).
platform::Image Crop(const platform::Image& screen, const Rect& area) {
    platform::Image part;
    if (area.IsEmpty() || area.left < 0 || area.top < 0 || area.right > screen.width ||
        area.bottom > screen.height)
        return part;
    part.width = area.Width();
    part.height = area.Height();
    part.argb.reserve(static_cast<size_t>(part.width) * part.height);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) part.argb.push_back(screen.Pixel(x, y));
    return part;
}

// Painted as a box or a list paints itself: mostly its light background,
// with text on it (a few dozen dark pixels at least).
bool ShowsTextOnLight(const platform::Image& image) {
    int dark = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const auto c = ColourAt(image, x, y);
            dark += (c.r + c.g + c.b) / 3 < 100 ? 1 : 0;
        }
    return LightShare(image) > 0.6 && dark >= 40;
}

// The share of the pixels of what the screen shows that are those the
// window painted (each colour within 24); 0 when the sizes differ.
double PaintedShare(const platform::Image& shown, const platform::Image& painted) {
    if (shown.IsEmpty() || shown.width != painted.width || shown.height != painted.height)
        return 0.0;
    size_t same = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            const auto a = ColourAt(shown, x, y);
            const auto b = ColourAt(painted, x, y);
            same += std::abs(a.r - b.r) <= 24 && std::abs(a.g - b.g) <= 24 &&
                    std::abs(a.b - b.b) <= 24;
        }
    return double(same) / (double(shown.width) * shown.height);
}

// A bad field in the section settings opened from the costing dialog: the
// question about all erection sections, then the warning about the bad
// field, each a painted box over the nested dialog with its text and its
// button, all with real key presses and mouse clicks.
TEST_F(CostingWindows, TheWarningOverTheNestedSettingsDialogPaintsItsTextAndButton) {
    ASSERT_NO_FATAL_FAILURE(RigWith(SHIPPED_CATALOGUE_DIR));
    if (HasFatalFailure()) return;
    // The 3-D view turns on idle behind the dialogs.
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::k3DView));
    // The toolkit's own boxes instead of the recording ones.
    platform::qt::InstallQtBackend(*app_);
    const auto press = [](const platform::Window& button) {
        const Rect r = drv::ReadWidget(button).geometry;
        const platform::Point middle{r.Width() / 2, r.Height() / 2};
        drv::Mouse(button, drv::MouseAction::Press, middle);
        drv::Mouse(button, drv::MouseAction::Release, middle);
    };
    std::string question;
    std::vector<std::string> warningTexts;
    std::string warningTitle;
    platform::Image warning;
    platform::Image warningOwn;
    platform::Image warningAtOnce;
    platform::Image warningById;
    platform::Image screenByTool;
    platform::Image warningByTool;
    std::string distanceAfter;
    bool settingsSeen = false;
    drv::WhenModal([&] {
        auto* costing = dynamic_cast<platform::Dialog*>(drv::ActiveModalWindow());
        ASSERT_NE(costing, nullptr);
        drv::ChooseIndex(*costing->GetDlgItem(costing_ids::kSelector), 1);  // Erstaufbau
        drv::ProcessEvents(100);
        drv::WhenModal([&] {
            auto* settings = dynamic_cast<platform::Dialog*>(drv::ActiveModalWindow());
            ASSERT_NE(settings, nullptr);
            settingsSeen = true;
            platform::Control* distance = settings->GetDlgItem(SectionSettingsDlg::kDistance);
            ASSERT_NE(distance, nullptr);
            drv::TypeText(*distance, "abc");
            // "Ja" to the question, then the warning is read as the screen
            // shows it and closed with its button.
            drv::WhenModal([&] {
                const auto texts = drv::ActiveModalTexts();
                question = texts.empty() ? std::string() : texts.front();
                for (const std::string& t : texts)
                    if (t.find("Erstaufbau") != std::string::npos) question = t;
                drv::WhenModal([&] {
                    // As the display shows it when it comes up, and a moment later.
                    warningAtOnce = drv::ScreenOfActiveModal();
                    drv::ProcessEvents(300);
                    warningTitle = drv::ActiveModalTitle();
                    warningTexts = drv::ActiveModalTexts();
                    warning = drv::ScreenOfActiveModal();
                    warningOwn = drv::GrabActiveModal();
                    // Read back from the X server by the box's own window
                    // id, as a capture tool outside the program does.
                    testhost::XUser user;
                    const unsigned box = user.WaitForWindow("Warnung!", std::chrono::seconds(5));
                    EXPECT_NE(box, 0u);
                    warningById = user.GrabWindow(box);
                    // The whole screen as a capture tool in a process of
                    // its own reads it through the server.
                    const Rect area = user.FrameOf(box);
                    drv::WaitUntil([&] {
                        screenByTool = testhost::GrabScreenWithXwd();
                        warningByTool = Crop(screenByTool, area);
                        return PaintedShare(warningByTool, warningOwn) > 0.95;
                    });
                    EXPECT_TRUE(drv::ClickModalButton("OK"));
                });
                EXPECT_TRUE(drv::ClickModalButton("&Ja"));
            });
            // Return in the edit line: the dialog's default button, OK.
            drv::PressKey(*distance, platform::VK_RETURN);
            // The dialog stays with the typed text; "Abbruch" ends it.
            drv::ProcessEvents(100);
            distanceAfter = drv::ReadWidget(*distance).text;
            press(*settings->GetDlgItem(platform::IDCANCEL));
        });
        press(*costing->GetDlgItem(costing_ids::kSettings));
        drv::ProcessEvents(100);
        drv::CloseActiveModal();
    });
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kCosting));
    ASSERT_TRUE(settingsSeen);
    EXPECT_NE(question.find("Erstaufbau"), std::string::npos) << question;
    ASSERT_FALSE(warning.IsEmpty());
    KeepScreenshot(warning, "section-settings-warning.png");
    KeepScreenshot(warningOwn, "section-settings-warning-own.png");
    KeepScreenshot(warningAtOnce, "section-settings-warning-at-once.png");
    KeepScreenshot(warningById, "section-settings-warning-by-window-id.png");
    KeepScreenshot(screenByTool, "section-settings-warning-xwd-root.png");
    KeepScreenshot(warningByTool, "section-settings-warning-xwd.png");
    ASSERT_FALSE(warningById.IsEmpty());
    ASSERT_FALSE(screenByTool.IsEmpty()) << "xwd -root gave no screen (package x11-apps)";
    EXPECT_GT(PaintedShare(warningByTool, warningOwn), 0.95) << "the box as xwd -root reads it";
    EXPECT_EQ(warningTitle, "Warnung!");
    const auto has = [&](const std::string& t) {
        return std::find(warningTexts.begin(), warningTexts.end(), t) != warningTexts.end();
    };
    EXPECT_TRUE(has("Es gibt unzul\xC3\xA4ssige Feldangaben!"))
        << ::testing::PrintToString(warningTexts);
    EXPECT_TRUE(has("OK")) << ::testing::PrintToString(warningTexts);
    // Painted on the screen: mostly the light box background, its text and
    // button drawn (some dark pixels), not a black rectangle.
    for (const platform::Image* shot : {&warningAtOnce, &warning, &warningOwn, &warningById}) {
        const double light = LightShare(*shot);
        EXPECT_GT(light, 0.6) << "light share " << light;
        EXPECT_LT(light, 1.0) << "nothing drawn on the box";
    }
    EXPECT_EQ(distanceAfter, "abc");
}

// The costing dialog's section list dropped down with the mouse: a capture
// tool in a process of its own reads the list through the server as it is
// painted, its entries on its background.
TEST_F(CostingWindows, TheOpenSectionListReadsBackFromOutsideAsPainted) {
    ASSERT_NO_FATAL_FAILURE(RigWith(SHIPPED_CATALOGUE_DIR));
    if (HasFatalFailure()) return;
    bool dialogSeen = false;
    Rect list;
    platform::Image painted;
    platform::Image screen;
    drv::WhenModal([&] {
        auto* costing = dynamic_cast<platform::Dialog*>(drv::ActiveModalWindow());
        const platform::Control* sections =
            costing != nullptr ? costing->GetDlgItem(costing_ids::kSelector) : nullptr;
        if (sections != nullptr) {
            dialogSeen = true;
            const Rect r = drv::ReadWidget(*sections).geometry;
            const platform::Point middle{r.Width() / 2, r.Height() / 2};
            drv::Mouse(*sections, drv::MouseAction::Press, middle);
            drv::Mouse(*sections, drv::MouseAction::Release, middle);
            drv::WaitUntil([&] {
                list = drv::ActivePopupArea();
                return !list.IsEmpty();
            });
            painted = drv::GrabActivePopup();
            if (!list.IsEmpty())
                drv::WaitUntil([&] {
                    screen = testhost::GrabScreenWithXwd();
                    return PaintedShare(Crop(screen, list), painted) > 0.95;
                });
            EXPECT_TRUE(drv::EscapeActivePopup());
        }
        drv::CloseActiveModal();
    });
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kCosting));
    ASSERT_TRUE(dialogSeen);
    KeepScreenshot(screen, "costing-section-list-xwd-root.png");
    ASSERT_FALSE(list.IsEmpty()) << "the section list did not drop down";
    ASSERT_FALSE(screen.IsEmpty()) << "xwd -root gave no screen (package x11-apps)";
    const platform::Image shown = Crop(screen, list);
    KeepScreenshot(shown, "costing-section-list-xwd.png");
    KeepScreenshot(painted, "costing-section-list-own.png");
    EXPECT_TRUE(ShowsTextOnLight(painted));
    EXPECT_GT(PaintedShare(shown, painted), 0.95);
}

}  // namespace
