// The windows a planner works in all day, driven with the display's own
// input (keys and mouse through the X server's test extension, as the
// keyboard and the mouse give them): tiled editors keep their tiles when
// clicked into, every menu opens by its Alt letter whatever editor is
// active, the right button on the grid button opens the grid settings, and
// keyboard wall entry goes on from the last wall after an undo.  The main
// window is maximised on a screen without window manager, the user works
// in German notation.  Screenshots are kept in the test's output.  Skipped
// without a display.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/doc/document/document.h"
#include "app/doc/number_texts.h"
#include "app/frame/doc_commands.h"
#include "app/frame/main_frame.h"
#include "app/model/gl_settings.h"
#include "app/views/facade/side_frame.h"
#include "app/views/facade/side_view.h"
#include "app/views/plan/coord_form.h"
#include "app/views/plan/top_frame.h"
#include "app/views/plan/top_view.h"
#include "app/views/scene/presentation_view.h"
#include "platform/registry/profile.h"
#include "platform/ui/dialog.h"
#include "platform/ui/qt/qt_test_driver.h"
#include "tests/app/shell/window_program_fixture.h"
#include "tests/platform/ui/gui_test_support.h"
#include "tests/tools/testhost/x_keys.h"

namespace {

namespace drv = platform::qt::testing;
using platform::Point;
using platform::Rect;
using platform::testing::KeepScreenshot;

class PlannersWindows : public WindowProgramTest {
protected:
    void PrepareStart(StartOptions& options) override {
        platform::Profile("Brannholt Software", "TEKRIN").WriteProfileInt("", "maximized", 1);
        WithoutKernel(options);
        savedFormat_ = SetUserNumberFormat({",", ".", 3, 2});
        savedSeparator_ = platform::GetDataExchangeTexts().decimalSeparator;
        platform::GetDataExchangeTexts().decimalSeparator = ',';
    }
    void TearDown() override {
        WindowProgramTest::TearDown();
        SetUserNumberFormat(savedFormat_);
        platform::GetDataExchangeTexts().decimalSeparator = savedSeparator_;
    }

    unsigned MainWindow() const { return static_cast<unsigned>(drv::NativeWindowId(*g_MainFrame)); }
    // A left click into the middle of a window, as the mouse gives it.
    void ClickInto(const platform::Window& window) {
        const Rect client = window.GetClientRect();
        ASSERT_TRUE(user_.Click(window.ClientToScreen({client.Width() / 2, client.Height() / 2})));
    }
    // The planner clicks into the frame's view; the frame becomes active.
    void Activate(platform::Frame& child) {
        ASSERT_NE(child.GetActiveView(), nullptr);
        ClickInto(*child.GetActiveView());
        ASSERT_TRUE(drv::WaitUntil([&] { return g_MainFrame->MDIGetActive() == &child; }))
            << child.GetWindowText();
        drv::ProcessEvents(100);
    }
    void Keys(std::initializer_list<unsigned> keysyms) {
        ASSERT_TRUE(user_.PressKeys(MainWindow(), keysyms));
        drv::ProcessEvents(50);
    }
    // The plan, a 3-D view and the facade editor of the first wall.
    std::vector<platform::Frame*> OpenThreeEditors() {
        EXPECT_TRUE(drv::ChooseMenuItem(cmd::k3DView));
        EXPECT_TRUE(drv::ChooseMenuItem(cmd::kFacadeWallFirst + 1));
        drv::ProcessEvents(300);
        return g_MainFrame->GetChildren();
    }
    static std::vector<Rect> Places(const std::vector<platform::Frame*>& frames) {
        drv::ProcessEvents(100);
        std::vector<Rect> places;
        for (const platform::Frame* f : frames) places.push_back(drv::ReadWidget(*f).geometry);
        return places;
    }

    testhost::XUser user_;
    UserNumberFormat savedFormat_;
    char savedSeparator_ = '.';
};

// The tiles of the editors cover the area the editors share, none
// overlapping another or reaching past the area.
void ExpectTiles(const std::vector<Rect>& tiles, const Rect& area, const std::string& what) {
    std::string shown;
    for (const Rect& r : tiles)
        shown += " (" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
                 std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
    SCOPED_TRACE(shown + " in " + std::to_string(area.Width()) + "x" +
                 std::to_string(area.Height()));
    long long covered = 0;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const Rect& r = tiles[i];
        EXPECT_GE(r.left, 0) << what << " " << i;
        EXPECT_GE(r.top, 0) << what << " " << i;
        EXPECT_LE(r.right, area.Width()) << what << " " << i;
        EXPECT_LE(r.bottom, area.Height()) << what << " " << i;
        covered += static_cast<long long>(r.Width()) * r.Height();
        for (std::size_t j = i + 1; j < tiles.size(); ++j) {
            const Rect& o = tiles[j];
            const bool overlap =
                r.left < o.right && o.left < r.right && r.top < o.bottom && o.top < r.bottom;
            EXPECT_FALSE(overlap) << what << " " << i << " / " << j;
        }
    }
    EXPECT_EQ(covered, static_cast<long long>(area.Width()) * area.Height()) << what;
}

// Three editors, one of them maximised, tiled side by side and one above
// the other: the maximised one is restored, and a click into each editor
// leaves every tile where it is; tiling again gives the same tiles.
TEST_F(PlannersWindows, TiledEditorsKeepTheirTilesWhenClickedInto) {
    CMainFrame& frame = *g_MainFrame;
    const std::vector<platform::Frame*> editors = OpenThreeEditors();
    ASSERT_EQ(editors.size(), 3u);
    const Rect area = frame.GetMdiClientRect();
    for (const bool sideBySide : {true, false}) {
        const std::string what = sideBySide ? "side by side" : "one above the other";
        frame.MDIMaximize(frame.MDIGetActive());
        drv::ProcessEvents(200);
        ASSERT_TRUE(drv::ChooseMenuItem(sideBySide ? platform::ID_WINDOW_TILE_VERT
                                                   : platform::ID_WINDOW_TILE_HORZ));
        const std::vector<Rect> tiles = Places(editors);
        bool maximized = true;
        frame.MDIGetActive(&maximized);
        EXPECT_FALSE(maximized) << what;
        for (const platform::Frame* f : editors) EXPECT_FALSE(f->IsZoomed()) << what;
        ExpectTiles(tiles, area, what);
        for (platform::Frame* editor : editors) {
            ASSERT_NO_FATAL_FAILURE(Activate(*editor));
            EXPECT_EQ(Places(editors), tiles)
                << what << " after a click into " << editor->GetWindowText();
        }
        KeepScreenshot(user_.GrabScreen(), sideBySide
                                               ? "tiled-side-by-side-after-clicks.png"
                                               : "tiled-one-above-the-other-after-clicks.png");
        ASSERT_TRUE(drv::ChooseMenuItem(sideBySide ? platform::ID_WINDOW_TILE_VERT
                                                   : platform::ID_WINDOW_TILE_HORZ));
        EXPECT_EQ(Places(editors), tiles) << what << " tiled again";
    }
    // A new project's plan editor opens inside the area.
    ASSERT_TRUE(drv::ChooseMenuItem(platform::ID_FILE_NEW));
    drv::ProcessEvents(300);
    ASSERT_EQ(frame.GetChildren().size(), 4u);
    const Rect added = drv::ReadWidget(*frame.GetChildren().back()).geometry;
    EXPECT_GE(added.left, 0);
    EXPECT_GE(added.top, 0);
    EXPECT_LE(added.right, area.Width());
    EXPECT_LE(added.bottom, area.Height());
}

// Alt and a menu's letter open that menu with the plan, the 3-D view or a
// facade editor active.
TEST_F(PlannersWindows, EveryMenuOpensByItsAltLetterWhateverEditorIsActive) {
    const std::vector<platform::Frame*> editors = OpenThreeEditors();
    ASSERT_EQ(editors.size(), 3u);
    ASSERT_TRUE(drv::ChooseMenuItem(platform::ID_WINDOW_TILE_VERT));
    struct Menu {
        unsigned letter;
        const char* title;
    };
    const Menu menus[] = {{'d', "&Datei"},
                          {'b', "&Bearbeiten"},
                          {'a', "&Ansicht"},
                          {'p', "&Projekt"},
                          {'f', "&Fenster"}};
    for (platform::Frame* editor : editors) {
        ASSERT_NO_FATAL_FAILURE(Activate(*editor));
        for (const Menu& menu : menus) {
            ASSERT_NO_FATAL_FAILURE(Keys({testhost::kKeyAltLeft, menu.letter}));
            EXPECT_TRUE(drv::WaitUntil([&] { return drv::OpenMenuBarMenu() == menu.title; }, 3000))
                << menu.title << " with " << editor->GetWindowText() << " active, open: \""
                << drv::OpenMenuBarMenu() << "\"";
            ASSERT_NO_FATAL_FAILURE(Keys({testhost::kKeyEscape}));
            ASSERT_TRUE(drv::WaitUntil([] { return drv::OpenMenuBarMenu().empty(); }, 3000));
        }
    }
}

// A right click on the grid button of the main tool bar opens the grid
// settings of the active plan or facade editor at the pointer; the grid
// stays as it was.  (The editors' own tool bars have no grid button.)
TEST_F(PlannersWindows, TheRightButtonOnTheGridButtonOpensTheGridSettings) {
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kFacadeWallFirst + 1));
    ASSERT_TRUE(drv::ChooseMenuItem(platform::ID_WINDOW_TILE_VERT));
    auto* plan = FindView<c_TopView>();
    auto* side = FindView<c_SideView>();
    ASSERT_TRUE(plan && side && side->m_frame);
    struct Case {
        platform::Frame* active;
        const platform::ToolBar* bar;
        const char* shot;
    };
    const Case cases[] = {
        {plan->GetParentFrame(), &g_MainFrame->m_wndToggleBar, "grid-settings-main-bar-plan.png"},
        {side->m_frame, &g_MainFrame->m_wndToggleBar, "grid-settings-main-bar-facade.png"},
    };
    const int gridShown = g_GLSettings.m_grid.modeShowGrid;
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Activate(*c.active));
        const Rect button = drv::ToolButtonOnScreen(*c.bar, kCmdGridButton);
        ASSERT_FALSE(button.IsEmpty()) << c.shot;
        std::string title;
        platform::Image screen;
        drv::WhenModal(
            [&] {
                title = drv::ActiveModalTitle();
                drv::ProcessEvents(200);
                screen = user_.GrabScreen();
                drv::CloseActiveModal();
            },
            10000);
        ASSERT_TRUE(
            user_.Click({(button.left + button.right) / 2, (button.top + button.bottom) / 2}, 3));
        EXPECT_TRUE(drv::WaitUntil([&] { return !title.empty(); }, 10000)) << c.shot;
        EXPECT_EQ(title, "Raster Einstellungen") << c.shot;
        if (!screen.IsEmpty()) KeepScreenshot(screen, c.shot);
        EXPECT_EQ(g_GLSettings.m_grid.modeShowGrid, gridShown) << c.shot;
    }
}

// Keyboard wall entry in a new project (F4, the start point, then dx and
// dy with Return):
// after Ctrl+Z took the second wall away, the start point and the next
// wall continue from the end of the first; after undoing every wall the
// bar shows the origin.  Every coordinate field shows the user's decimal
// separator.
TEST_F(PlannersWindows, KeyboardWallEntryAfterAnUndoGoesOnFromTheLastWall) {
    ASSERT_TRUE(drv::ChooseMenuItem(platform::ID_FILE_NEW));
    drv::ProcessEvents(300);
    auto* doc = dynamic_cast<CVELMDoc*>(app_->GetDocuments().back());
    ASSERT_NE(doc, nullptr);
    c_TopView* plan = nullptr;
    for (platform::View* v : doc->GetViews())
        if (auto* p = dynamic_cast<c_TopView*>(v)) plan = p;
    ASSERT_NE(plan, nullptr);
    auto* frame = dynamic_cast<c_TopFrm*>(plan->GetParentFrame());
    auto* form = dynamic_cast<c_CoordForm*>(frame->m_wndCoordBar.m_form);
    ASSERT_NE(form, nullptr);
    const auto field = [&](int id) { return drv::ReadWidget(*form->GetDlgItem(id)).text; };
    // The typed number into the field that has the focus, then Return.
    const auto enter = [&](const std::string& number) {
        Keys({testhost::kKeyControlLeft, 'a'});
        for (const char c : number) Keys({static_cast<unsigned char>(c)});
        Keys({0xff0d});
    };
    const auto wall = [&](double dx, double dy) {
        enter(FormatLocaleNumberUngrouped(dx));
        enter(FormatLocaleNumberUngrouped(dy));
    };
    const auto number = [](double v) { return FormatLocaleNumberUngrouped(v); };

    ASSERT_NO_FATAL_FAILURE(Activate(*frame));
    Keys({testhost::kKeyF4});
    ASSERT_TRUE(drv::WaitUntil([&] { return form->m_mode == c_CoordForm::kNewWall; }));
    // The start point (the focus is on its x), then two walls.
    wall(0, 0);
    wall(10, 0);
    wall(0, 8);
    ASSERT_TRUE(drv::WaitUntil([&] { return doc->GetWall(2) != nullptr; }));
    Keys({testhost::kKeyControlLeft, 'z'});
    ASSERT_TRUE(drv::WaitUntil([&] { return doc->GetWall(2) == nullptr; }));
    ASSERT_NE(doc->GetWall(1), nullptr);
    drv::ProcessEvents(100);
    EXPECT_EQ(field(c_CoordForm::kStartX), number(10));
    EXPECT_EQ(field(c_CoordForm::kStartY), number(0));
    EXPECT_EQ(field(c_CoordForm::kEndX), number(0));
    EXPECT_EQ(field(c_CoordForm::kEndY), number(0));

    // The next wall starts where the first one ends, joined to it.
    wall(0, 8);
    ASSERT_TRUE(drv::WaitUntil([&] { return doc->GetWall(2) != nullptr; }));
    const c_Wall* first = doc->GetWall(1);
    const c_Wall* second = doc->GetWall(2);
    EXPECT_NEAR(second->m_planStart.x, 10.0, 1e-9);
    EXPECT_NEAR(second->m_planStart.y, 0.0, 1e-9);
    EXPECT_NEAR(second->m_planEnd.x, 10.0, 1e-9);
    EXPECT_NEAR(second->m_planEnd.y, 8.0, 1e-9);
    EXPECT_EQ(first->m_nextWall, second);
    KeepScreenshot(drv::ScreenOf(*frame), "wall-entered-after-an-undo.png");
    // A typed number with the other separator shows in the user's notation
    // once Return took it.
    enter("12.5");
    EXPECT_EQ(field(c_CoordForm::kEndX), number(12.5));
    for (const int id :
         {c_CoordForm::kStartH, c_CoordForm::kStartH0, c_CoordForm::kStartX, c_CoordForm::kStartY,
          c_CoordForm::kEndH, c_CoordForm::kEndH0, c_CoordForm::kEndX, c_CoordForm::kEndY})
        EXPECT_EQ(field(id).find('.'), std::string::npos) << id << " " << field(id);

    // Every wall undone: the bar shows the origin, not the last wall's end.
    Keys({testhost::kKeyControlLeft, 'z'});
    Keys({testhost::kKeyControlLeft, 'z'});
    ASSERT_TRUE(drv::WaitUntil([&] { return doc->GetWall(1) == nullptr; }));
    drv::ProcessEvents(100);
    EXPECT_EQ(field(c_CoordForm::kStartX), number(0));
    EXPECT_EQ(field(c_CoordForm::kStartY), number(0));
    EXPECT_EQ(field(c_CoordForm::kEndX), number(0));
    EXPECT_EQ(field(c_CoordForm::kEndY), number(0));
}

}  // namespace
