// The facade editor in the program's windows: the sample house rigged, the
// editor of its east gable opened from the menu, its tool bar and panels,
// the scaffold drawn over the wall; the one editor of the single-editor mode
// following the wall chosen in the menu, the plan and by the keys; a double
// click that brings another editor to the front; the measurement switch;
// the views after a rigging run.  Screenshots kept in the test's output.
// Skipped without a display.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/dialogs/length_settings_dlg.h"
#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/doc/messages.h"
#include "app/frame/doc_commands.h"
#include "app/frame/frame_services.h"
#include "app/frame/main_frame.h"
#include "app/frame/velm_app.h"
#include "app/model/scaffold/scaffold_grid.h"
#include "app/model/stripes/stripe.h"
#include "app/rigging/link/rigging_link.h"
#include "app/shell/program_services.h"
#include "app/shell/window_services.h"
#include "app/views/facade/extensions_bar.h"
#include "app/views/facade/coordinate_form.h"
#include "app/views/facade/facade_scaffold_drawing.h"
#include "app/views/facade/sections_bar.h"
#include "app/views/facade/side_frame.h"
#include "platform/ui/application.h"
#include "app/views/facade/side_view.h"
#include "app/views/plan/top_frame.h"
#include "app/views/plan/top_view.h"
#include "platform/registry/profile.h"
#include "platform/registry/registry.h"
#include "platform/ui/beep_count.h"
#include "platform/ui/message_box.h"
#include "platform/ui/qt/qt_test_driver.h"
#include "platform/ui/qt/qt_ui.h"
#include "tests/app/shell/window_program_fixture.h"
#include "tests/platform/ui/gui_test_support.h"

namespace {

namespace fs = std::filesystem;
namespace drv = platform::qt::testing;
using platform::testing::ColourAt;
using platform::testing::KeepScreenshot;

class FacadeWindows : public WindowProgramTest {
protected:
    void PrepareInstall() override { UseCatalogueIn(SHIPPED_CATALOGUE_DIR); }
    c_SideView* Facade() const { return FindView<c_SideView>(); }
    c_TopView* Plan() const { return FindView<c_TopView>(); }
    // The facade editors of the project in the order of its views.
    std::vector<c_SideView*> Facades() const {
        std::vector<c_SideView*> all;
        for (platform::View* v : Doc().GetViews())
            if (auto* side = dynamic_cast<c_SideView*>(v)) all.push_back(side);
        return all;
    }
    // The rigging command as the menu gives it, on the shipped catalogue.
    void Rig() {
        SetRiggingCatalogueFolder(SHIPPED_CATALOGUE_DIR);
        setMain_Path_Scaf(SHIPPED_CATALOGUE_DIR, 0);
        ASSERT_TRUE(drv::ChooseMenuItem(cmd::kRigging));
        ASSERT_TRUE(Doc().m_bScaffoldExists);
    }
    // Waits for a fresh paint of the view and grabs it.
    platform::Image Painted(c_SideView& side) {
        const int before = side.Paints();
        side.Invalidate();
        EXPECT_TRUE(drv::WaitUntil([&] { return side.Paints() > before; }));
        drv::ProcessEvents(100);
        return drv::Grab(side);
    }
    // Where a level cell of the shown wall's scaffold lies in the view.
    platform::Point CellAt(c_SideView& side, int column, int level) {
        t_Point world;
        EXPECT_TRUE(ScaffoldCellCentre(*side.CurrentScaffold(), column, level, world));
        return side.WorldToWindow(world);
    }
    // A left click in the view as the mouse gives it.
    void ClickAt(c_SideView& side, platform::Point p) {
        drv::Mouse(side, drv::MouseAction::Move, p);
        drv::Mouse(side, drv::MouseAction::Press, p);
        drv::Mouse(side, drv::MouseAction::Release, p);
    }
    bool MenuChecked(unsigned id) {
        for (int menu = 0; menu < 6; ++menu)
            for (const auto& item : drv::OpenMenu({menu}))
                if (item.id == id) return item.checked;
        ADD_FAILURE() << "no menu item " << id;
        return false;
    }
};

bool Background(const platform::testing::Rgb8& c) {
    return c.r > 250 && c.g > 250 && c.b > 250;
}

TEST_F(FacadeWindows, TheRiggedGableShowsInItsEditorWithTheBars) {
    ASSERT_NO_FATAL_FAILURE(RigWith(SHIPPED_CATALOGUE_DIR));
    CVELMDoc& doc = Doc();
    ASSERT_NE(doc.GetStripe(2)->Scaffold, nullptr);

    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kFacadeWallFirst + 2));
    c_SideView* side = Facade();
    ASSERT_NE(side, nullptr);
    c_SideFrm* frame = side->m_frame;
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(side->CurrentWall(), 2);
    ASSERT_TRUE(drv::WaitUntil([&] { return side->Paints() > 0; }));
    drv::ProcessEvents(200);
    KeepScreenshot(drv::Grab(*g_MainFrame), "facade-editor-rigged.png");

    // The manual mode swaps the coordinates for the extensions panel.
    ASSERT_TRUE(frame->SendCommand(c_SideView::kCmdManual));
    drv::ProcessEvents(200);
    EXPECT_TRUE(frame->m_extensionsBar.IsShown());
    EXPECT_FALSE(frame->m_coordBar.IsShown());
    const int before = side->Paints();
    side->Invalidate();
    ASSERT_TRUE(drv::WaitUntil([&] { return side->Paints() > before; }));
    drv::ProcessEvents(100);
    const platform::Image editor = drv::Grab(*frame);
    KeepScreenshot(editor, "facade-editor-manual.png");
    KeepScreenshot(drv::Grab(*side), "facade-view-manual.png");

    // The gable is drawn in the edited colour in the middle of the view.
    const platform::Image picture = drv::Grab(*side);
    const platform::Point ridge = side->WorldToWindow({10, 4, 7});
    const auto c = ColourAt(picture, ridge.x, ridge.y);
    EXPECT_FALSE(c.r > 250 && c.g > 250 && c.b > 250) << "something is drawn on the wall";

    // Both scroll bars show the view's window; a line to the right moves it
    // by 4 % of its width, and the thumb with it.
    const auto bar = drv::ReadScrollBar(*side, platform::SB_HORZ);
    ASSERT_TRUE(bar.visible && drv::ReadScrollBar(*side, platform::SB_VERT).visible);
    EXPECT_EQ(bar.value, side->GetScrollPos(platform::SB_HORZ));
    const double x = side->m_originX;
    ASSERT_TRUE(drv::ClickScrollBar(*side, platform::SB_HORZ, drv::ScrollBarPart::LineForward));
    EXPECT_NEAR(side->m_originX, x + 0.04 * side->m_sceneW, 1e-9);
    const auto moved = drv::ReadScrollBar(*side, platform::SB_HORZ);
    EXPECT_EQ(moved.value, side->GetScrollPos(platform::SB_HORZ));
    EXPECT_GT(moved.value, bar.value);
}

// The program as it is installed: the catalogue is the install folder's
// Corvane.sqlite, and every reader finds it there.
class InstalledFacadeEditor : public WindowProgramTest {
protected:
    void PrepareInstall() override {
        fs::copy(fs::path(CORVANE_SOURCE_DIR) / "data/install", install_,
                 fs::copy_options::recursive | fs::copy_options::skip_existing);
        fs::copy_file(fs::path(SHIPPED_CATALOGUE_DIR) / "catalogue.db", catalogue_,
                      fs::copy_options::overwrite_existing);
    }
};

TEST_F(InstalledFacadeEditor, OpensWithItsExtensionKindsAndNoErrorBox) {
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kRigging));
    ASSERT_TRUE(Doc().m_bScaffoldExists);
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kFacadeWallFirst + 1));
    c_SideView* side = FindView<c_SideView>();
    ASSERT_NE(side, nullptr);
    ASSERT_TRUE(side->m_frame->SendCommand(c_SideView::kCmdManual));
    ASSERT_TRUE(drv::WaitUntil([&] { return side->Paints() > 0; }));
    drv::ProcessEvents(200);
    KeepScreenshot(drv::Grab(*g_MainFrame), "facade-editor-installed.png");
    for (const auto& box : boxes_->Shown()) ADD_FAILURE() << box.text;
    // The editor opens inside the editors' area, as wide as its shown bars
    // need (bars it hides do not count).
    const platform::Rect area = g_MainFrame->GetMdiClientRect();
    const platform::Rect frame = drv::ReadWidget(*side->m_frame).geometry;
    EXPECT_GE(frame.left, 0);
    EXPECT_LE(frame.right, area.Width() + 2);
    for (platform::Control* c : side->m_frame->Extensions()->GetForm().GetControls())
        if (c->IsShown()) {
            EXPECT_TRUE(drv::ShowsWholeText(*c)) << c->GetWindowText();
        }
    const auto* bar = FindView<c_ExtentionsBar>();
    ASSERT_NE(bar, nullptr);
    EXPECT_GT(bar->GetForm().GetDlgItem(c_ExtentionsBar::kKinds)->GetCount(), 0);
}

// The zoom commands run as many redrawn steps as the measured redraw time
// allows when animated zoom is on; one step otherwise.  The zoom reached
// is the same.  The program's clock moves 5 ms whenever it is read, so the
// measured redraw is fast whatever the machine's load.
TEST_F(FacadeWindows, AnimatedZoomRedrawsInSteps) {
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kFacadeWallFirst + 2));
    c_SideView* side = Facade();
    ASSERT_NE(side, nullptr);
    ASSERT_TRUE(drv::WaitUntil([&] { return side->Paints() > 0; }));
    drv::ProcessEvents(200);
    platform::Application& app = *platform::Application::Current();
    auto t = std::chrono::steady_clock::now();
    app.SetClock([&t] { return t += std::chrono::milliseconds(5); });
    struct RealClock {
        platform::Application& app;
        ~RealClock() { app.SetClock(nullptr); }
    } realClock{app};
    int paints[2] = {0, 0};
    for (int animated : {0, 1}) {
        g_GLSettings.m_common.modeAnimatedZoom = animated;
        const double width = side->m_sceneW;
        drv::ProcessEvents(100);
        const int before = side->Paints();
        ASSERT_TRUE(side->m_frame->SendCommand(c_SideView::kCmdZoomIn));
        paints[animated] = side->Paints() - before;
        EXPECT_NEAR(side->m_sceneW, width * (1 - 0.333), 1e-9);
        ASSERT_TRUE(side->m_frame->SendCommand(c_SideView::kCmdZoomOut));
        drv::ProcessEvents(100);
    }
    EXPECT_LE(paints[0], 1);
    EXPECT_GE(paints[1], 3) << "one measuring redraw and the steps";
}

// Two editors open on one project: what one deletes (a section in its
// panel) or the plan replaces (a wall converted to the other kind) must not
// stay in the other editor's panels.  Run under the sanitizers, a panel
// that kept a freed section or wall fails here.
TEST_F(FacadeWindows, TwoEditorsKeepNothingAnotherEditorOrThePlanDeleted) {
    g_GLSettings.m_common.modeSingleSideView = 0;
    CVELMDoc& doc = Doc();
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kFacadeWallFirst + 2));
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kFacadeWallFirst + 1));
    std::vector<c_SideFrm*> frames;
    for (platform::View* v : doc.GetViews())
        if (auto* side = dynamic_cast<c_SideView*>(v)) frames.push_back(side->m_frame);
    ASSERT_EQ(frames.size(), 2u);
    c_SideFrm* a = frames[0]->m_wall == 2 ? frames[0] : frames[1];
    c_SideFrm* b = a == frames[0] ? frames[1] : frames[0];
    ASSERT_EQ(b->m_wall, 1);
    a->ShowSectionsBar(true);
    b->ShowSectionsBar(true);
    drv::ProcessEvents(200);
    c_SectionsBar& barA = *a->Sections();
    c_SectionsBar& barB = *b->Sections();
    platform::Control& listB = *barB.GetDlgItem(c_SectionsBar::kList);

    // A makes a second erection section; B lists it and chooses it.
    drv::Click(*barA.GetDlgItem(c_SectionsBar::kNew));
    ASSERT_EQ(doc.m_Erections.GetSize(), 2);
    ASSERT_EQ(listB.GetCount(), 2);
    drv::ChooseIndex(listB, 1);
    ASSERT_EQ(barB.CurrentSection(), doc.m_Erections[1]);
    // A deletes it: B falls back to the first section and lists only it;
    // its list, a change of the current wall and an assignment read only
    // sections that exist.
    ASSERT_EQ(barA.CurrentSection(), doc.m_Erections[1]);
    drv::Click(*barA.GetDlgItem(c_SectionsBar::kDelete));
    ASSERT_EQ(doc.m_Erections.GetSize(), 1);
    EXPECT_EQ(barB.CurrentSection(), doc.m_Erections[0]);
    ASSERT_EQ(listB.GetCount(), 1);
    drv::ChooseIndex(listB, listB.GetCount() - 1);
    doc.UpdateAllViews(nullptr, 11, nullptr);
    EXPECT_FALSE(barB.AssignSelectedLevels());
    EXPECT_EQ(barB.CurrentSection(), doc.m_Erections[0]);
    // Undo brings the section back into both lists.
    ASSERT_TRUE(drv::ChooseMenuItem(platform::ID_EDIT_UNDO));
    EXPECT_EQ(doc.m_Erections.GetSize(), 2);
    EXPECT_EQ(listB.GetCount(), 2);

    // B's coordinate form shows the south wall's first edge; the plan turns
    // the wall round and back (the way back sends only the new-wall hint).
    c_SideCoord& form = *b->Coord();
    c_TopView* plan = FindView<c_TopView>();
    ASSERT_NE(plan, nullptr);
    plan->SetCurrentWall(1);
    boxes_->QueueAnswer(platform::IDYES);
    ASSERT_TRUE(plan->ConvertCurrentWall(true));
    doc.SetCurrentStripe(1);
    doc.m_FacadeSelection = {1, 0, -1};
    doc.UpdateAllViews(nullptr, 12, nullptr);
    ASSERT_EQ(form.FirstPoint(), 1);
    plan->SetCurrentWall(1);
    boxes_->QueueAnswer(platform::IDYES);
    ASSERT_TRUE(plan->ConvertCurrentWall(false));
    drv::ProcessEvents(100);
    // Next point, a typed value and leaving the field use the new wall.
    drv::Click(*form.GetDlgItem(c_SideCoord::kNext));
    EXPECT_EQ(form.SecondPoint(), 2);
    platform::Control& y = *form.GetDlgItem(c_SideCoord::kSelectedY);
    drv::TypeText(y, "6,5");
    drv::Click(*form.GetDlgItem(c_SideCoord::kMouse));
    drv::ProcessEvents(100);
    EXPECT_NE(doc.GetWall(1), nullptr);
    KeepScreenshot(drv::Grab(*g_MainFrame), "facade-two-editors.png");
}

// With "Nur 1 Fassaden-Editor" (the default) one editor shows the wall
// chosen in the window menu, picked in the plan or stepped to with F6 in
// the plan, each time fitted to that wall; an undo gives the editor back
// the wall it showed when the step was taken.
TEST_F(FacadeWindows, TheSingleFacadeEditorFollowsTheWallChosenAnywhere) {
    ASSERT_NE(g_GLSettings.m_common.modeSingleSideView, 0);
    CVELMDoc& doc = Doc();
    ASSERT_NO_FATAL_FAILURE(Rig());
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kFacadeWallFirst + 1));
    c_SideView* side = Facade();
    ASSERT_NE(side, nullptr);
    ASSERT_EQ(side->CurrentWall(), 1);
    platform::Image south = Painted(*side);
    KeepScreenshot(south, "facade-single-south.png");
    // The window of the south wall shows no wall behind it (the other walls
    // are hidden once the house is rigged).
    const platform::Point opening = side->WorldToWindow({5.0, 0.0, 1.9});
    const auto inOpening = ColourAt(south, opening.x, opening.y);
    EXPECT_FALSE(inOpening.r == 127 && inOpening.g == 127 && inOpening.b == 127);

    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kFacadeWallFirst + 2));
    ASSERT_EQ(Facades().size(), 1u);
    EXPECT_EQ(side->CurrentWall(), 2);
    EXPECT_NE(drv::ReadWidget(*side->m_frame).text.find("Ost"), std::string::npos);
    // Fitted to the 8 m gable, 9 m high: 1.6 times its box.
    EXPECT_NEAR(side->m_sceneW, 8.0 * 1.6, 1e-6);
    EXPECT_NEAR(side->m_sceneH, 9.0 * 1.6, 1e-6);
    platform::Image east = Painted(*side);
    KeepScreenshot(east, "facade-single-east.png");
    const platform::Point ridge = side->WorldToWindow({10.0, 4.0, 8.5});
    EXPECT_FALSE(Background(ColourAt(east, ridge.x, ridge.y))) << "the gable is drawn";
    const platform::Point besideGable = side->WorldToWindow({10.0, 1.0, 8.5});
    // (Mostly background: a grid dot may fall on the point itself.)
    int free = 0;
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            free += Background(ColourAt(east, besideGable.x + dx, besideGable.y + dy)) ? 1 : 0;
    EXPECT_GE(free, 20);
    // The free-zoom button of the navigation bar arms the retargeted
    // editor's zoom; a drag upwards in the view zooms in.
    ASSERT_TRUE(drv::ClickToolButton(g_MainFrame->m_wndNavigationBar, cmd::kFreeZoom));
    EXPECT_EQ(side->m_editMode, c_SideView::kZoomArmed);
    const platform::Point from = side->WorldToWindow({10.0, 4.0, 3.0});
    drv::Mouse(*side, drv::MouseAction::Press, from);
    drv::Mouse(*side, drv::MouseAction::Move, {from.x, from.y - 40});
    drv::Mouse(*side, drv::MouseAction::Release, {from.x, from.y - 40});
    drv::ProcessEvents(100);
    EXPECT_NEAR(side->m_sceneW, 8.0 * 1.6 * (1.0 - 40 / 200.0), 1e-6);
    ASSERT_TRUE(drv::ClickToolButton(g_MainFrame->m_wndNavigationBar, cmd::kFreeZoom));
    EXPECT_EQ(side->m_editMode, c_SideView::kSelect);

    // A click on nothing in the plan leaves no stripe current; an undo step
    // taken then, the editor moved on to the north wall, and the undo.
    c_TopView* plan = Plan();
    ASSERT_NE(plan, nullptr);
    plan->GetParentFrame()->ActivateFrame();
    drv::ProcessEvents(100);
    const platform::Point inside = plan->ModelToClient(5.0, 4.0);
    drv::Mouse(*plan, drv::MouseAction::Press, inside);
    drv::Mouse(*plan, drv::MouseAction::Release, inside);
    drv::ProcessEvents(100);
    ASSERT_EQ(doc.GetCurrentStripe(), 0);
    ASSERT_EQ(side->CurrentWall(), 2);
    doc.SaveUndoState("step");
    doc.SaveUndoState("next step");
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kFacadeWallFirst + 3));
    ASSERT_EQ(side->CurrentWall(), 3);
    ASSERT_TRUE(drv::ChooseMenuItem(platform::ID_EDIT_UNDO));
    drv::ProcessEvents(100);
    EXPECT_EQ(doc.GetCurrentStripe(), 2);
    EXPECT_EQ(side->CurrentWall(), 2);

    // The west wall picked in the plan, on its hatched top.
    plan->GetParentFrame()->ActivateFrame();
    drv::ProcessEvents(100);
    const platform::Point west = plan->ModelToClient(0.18, 4.0);
    drv::Mouse(*plan, drv::MouseAction::Press, west);
    drv::Mouse(*plan, drv::MouseAction::Release, west);
    drv::ProcessEvents(100);
    ASSERT_EQ(plan->m_currentWall, 4);
    EXPECT_EQ(side->CurrentWall(), 4);
    EXPECT_NEAR(side->m_sceneW, 8.0 * 1.6, 1e-6);
    // F6 in the plan steps past the last wall to the first.
    drv::PressKey(*plan, platform::VK_F6);
    drv::ProcessEvents(100);
    ASSERT_EQ(plan->m_currentWall, 1);
    EXPECT_EQ(side->CurrentWall(), 1);
    EXPECT_NEAR(side->m_sceneW, 10.0 * 1.6, 1e-6);
    KeepScreenshot(drv::Grab(*g_MainFrame), "facade-single-after-f6.png");
}

// With one editor per wall, a double click on another wall in an editor
// (here the north wall, seen through the south wall's window) brings the
// editor of that wall to the front; the first editor keeps its wall.
TEST_F(FacadeWindows, ADoubleClickOnAWallActivatesTheEditorThatShowsIt) {
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kSingleFacadeEditor));
    ASSERT_EQ(g_GLSettings.m_common.modeSingleSideView, 0);
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kFacadeWallFirst + 3));
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kFacadeWallFirst + 1));
    const auto editors = Facades();
    ASSERT_EQ(editors.size(), 2u);
    c_SideView* north = editors[0]->CurrentWall() == 3 ? editors[0] : editors[1];
    c_SideView* south = north == editors[0] ? editors[1] : editors[0];
    ASSERT_EQ(south->CurrentWall(), 1);
    ASSERT_EQ(ActiveProjectView(), south);
    Painted(*south);
    const platform::Point window = south->WorldToWindow({5.0, 0.0, 1.6});
    drv::Mouse(*south, drv::MouseAction::DoubleClick, window);
    drv::ProcessEvents(200);
    EXPECT_EQ(south->CurrentWall(), 1);
    EXPECT_EQ(north->CurrentWall(), 3);
    EXPECT_EQ(ActiveProjectView(), north);
    KeepScreenshot(drv::Grab(*g_MainFrame), "facade-double-click-activates.png");
}

// The extensions panel follows the facade view's field selection, and the
// grid's levels it follows are freed by the edits of the right button's
// dialogs and by a rigging run.  The toolkit never delivers the release of
// the press that ran the layer dialog, so the view ends the press itself.
// Changing the kind, the field part and typing a kind letter afterwards
// read only levels that exist: under the sanitizers a panel that kept a
// freed level fails here.
TEST_F(FacadeWindows, TheExtensionsPanelReadsNoLevelThatADialogOrARiggingRunFreed) {
    CVELMDoc& doc = Doc();
    ASSERT_NO_FATAL_FAILURE(Rig());
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kFacadeWallFirst + 1));
    c_SideView* side = Facade();
    ASSERT_NE(side, nullptr);
    c_SideFrm* frame = side->m_frame;
    ASSERT_TRUE(frame->SendCommand(c_SideView::kCmdManual));
    Painted(*side);
    c_ExtentionsBar& bar = *frame->Extensions();
    platform::Control& kinds = *bar.GetDlgItem(c_ExtentionsBar::kKinds);
    const auto kindRow = [&](char kind) {
        const std::string tag = std::string("(") + kind + ")";
        for (int i = 0; i < kinds.GetCount(); ++i)
            if (kinds.GetLBText(i).find(tag) != std::string::npos) return i;
        return -1;
    };
    ASSERT_GE(kindRow('G'), 0);
    ASSERT_GE(kindRow('B'), 0);
    // A 'Z' level of the first bay, selected with a click: the panel
    // follows it.
    TScaffold& grid = *side->CurrentScaffold();
    int z = -1;
    for (int l = 0; l < grid.Depths[0]->Columns[1]->Levels.GetSize() && z < 0; ++l) {
        const TLevel& level = *grid.GetLevel(0, 1, l);
        if (level.Level_Kind == 'Z' && level.H_Kind != 'X' && level.Height > 0) z = l;
    }
    ASSERT_GE(z, 0);
    const platform::Point cell = CellAt(*side, 1, z);
    ClickAt(*side, cell);
    ASSERT_TRUE(grid.GetLevel(0, 1, z)->sel);
    EXPECT_EQ(bar.CurrentLevel(), grid.GetLevel(0, 1, z));

    // The right button on it: the layer dialog deletes that layer.  Only
    // the press is sent, as the toolkit delivers it.
    bool answered = false;
    drv::WhenModal([&] {
        auto* dialog = dynamic_cast<platform::Dialog*>(drv::ActiveModalWindow());
        ASSERT_NE(dialog, nullptr);
        KeepScreenshot(drv::GrabActiveModal(), "facade-layer-dialog.png");
        drv::Click(*dialog->GetDlgItem(HeightSettingsDlg::kModeDelete));
        drv::TypeText(*dialog->GetDlgItem(HeightSettingsDlg::kCount), "1");
        drv::Click(*dialog->GetDlgItem(platform::IDOK));
        answered = true;
    });
    drv::Mouse(*side, drv::MouseAction::Press, cell, 2);
    drv::ProcessEvents(100);
    ASSERT_TRUE(answered);
    ASSERT_EQ(doc.GetUndoDescription(), GetTranslatedString(336, "%d layer%s", 1, "") +
                                            GetTranslatedString(314, " Delete"));
    // The level that moved up into the deleted one's row is selected now,
    // and the panel follows it.
    ASSERT_TRUE(grid.GetLevel(0, 1, z)->sel);
    EXPECT_EQ(bar.CurrentLevel(), grid.GetLevel(0, 1, z));
    EXPECT_FALSE(side->m_rButtonDown);

    // Kind, field part and the kind letter after the edit: Shift+B chooses
    // the decks again and puts the chosen deck on the selected field.
    drv::ChooseIndex(kinds, kindRow('G'));
    ASSERT_NE(bar.CurrentKind(), nullptr);
    EXPECT_EQ(bar.CurrentKind()->Kind, 'G');
    drv::Click(*bar.GetDlgItem(c_ExtentionsBar::kOuter));
    EXPECT_EQ(bar.m_fieldPart, 2);
    drv::Click(*bar.GetDlgItem(c_ExtentionsBar::kMain));
    EXPECT_EQ(bar.m_fieldPart, 1);
    drv::PressKey(*side, 'B', true);
    EXPECT_EQ(bar.CurrentKind()->Kind, 'B');
    const platform::Control& extensions = *bar.GetDlgItem(c_ExtentionsBar::kExtensions);
    ASSERT_GE(extensions.GetCurSel(), 0);
    EXPECT_EQ(doc.GetUndoDescription(), "Ausbau: " + extensions.GetLBText(extensions.GetCurSel()));
    KeepScreenshot(drv::Grab(*frame), "facade-extensions-after-layer-delete.png");

    // F2 rigs the house anew and frees every level of the grid; the panel,
    // hidden or not, follows none of them.
    boxes_->QueueAnswer(platform::IDYES);
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kRigging));
    drv::ProcessEvents(100);
    EXPECT_EQ(bar.CurrentLevel(), nullptr);
    drv::ChooseIndex(kinds, kindRow('G'));
    EXPECT_EQ(bar.CurrentKind()->Kind, 'G');
    drv::Click(*bar.GetDlgItem(c_ExtentionsBar::kInner));
    EXPECT_EQ(bar.m_fieldPart, 0);
}

// "Handgriff" and "Freies Zoomen" with the 3-D view active reach the
// document: every plan and facade editor arms its hand or free zoom, and
// leaves it on the next press.  "Wandf&otos" in the facade editor sounds
// the warning twice.
TEST_F(FacadeWindows, HandAndFreeZoomFromThe3DViewSwitchEveryEditor) {
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kFacadeWallFirst + 2));
    c_SideView* side = Facade();
    c_TopView* plan = Plan();
    ASSERT_TRUE(side != nullptr && plan != nullptr);
    Painted(*side);

    const int beeps = platform::MessageBeepCount();
    ASSERT_TRUE(drv::ClickToolButton(g_MainFrame->m_wndToggleBar, cmd::kWallPhotos));
    EXPECT_EQ(platform::MessageBeepCount(), beeps + 2);

    ASSERT_TRUE(drv::ChooseMenuItem(cmd::k3DView));
    drv::ProcessEvents(200);
    ASSERT_TRUE(IsViewKind(ActiveProjectView(), ProjectViewKind::Scene3D));
    ASSERT_EQ(side->m_editMode, c_SideView::kSelect);
    ASSERT_EQ(plan->m_mode, kModeIdle);
    ASSERT_TRUE(drv::ClickToolButton(g_MainFrame->m_wndNavigationBar, cmd::kPan));
    EXPECT_EQ(side->m_editMode, c_SideView::kPanArmed);
    EXPECT_EQ(plan->m_mode, kModeHand);
    ASSERT_TRUE(drv::ClickToolButton(g_MainFrame->m_wndNavigationBar, cmd::kPan));
    EXPECT_EQ(side->m_editMode, c_SideView::kSelect);
    EXPECT_EQ(plan->m_mode, kModeIdle);
    ASSERT_TRUE(drv::ClickToolButton(g_MainFrame->m_wndNavigationBar, cmd::kFreeZoom));
    EXPECT_EQ(side->m_editMode, c_SideView::kZoomArmed);
    EXPECT_EQ(plan->m_mode, kModeFreeZoom);
    // The armed facade editor zooms with a drag upwards.
    side->GetParentFrame()->ActivateFrame();
    drv::ProcessEvents(100);
    const double width = side->m_sceneW;
    const platform::Point from = side->WorldToWindow({10.0, 4.0, 3.0});
    drv::Mouse(*side, drv::MouseAction::Press, from);
    drv::Mouse(*side, drv::MouseAction::Move, {from.x, from.y - 40});
    drv::Mouse(*side, drv::MouseAction::Release, {from.x, from.y - 40});
    drv::ProcessEvents(100);
    EXPECT_LT(side->m_sceneW, width);
    // From the facade editor the button is its own again.
    ASSERT_TRUE(drv::ClickToolButton(g_MainFrame->m_wndNavigationBar, cmd::kFreeZoom));
    EXPECT_EQ(side->m_editMode, c_SideView::kSelect);
    EXPECT_EQ(plan->m_mode, kModeFreeZoom);
}

// "&Aufmaß": the first press shows the measurement (2), the editor's next
// redraw marks it shown (1), so the next press hides it (-1) and the one
// after shows it again (1).  No redraw happens while a message box stands
// over the views, so the mark waits for the next real one.
TEST_F(FacadeWindows, TheMeasurementSwitchRunsItsCycleWithTheEditorsRedraws) {
    CVELMDoc& doc = Doc();
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kFacadeWallFirst + 2));
    c_SideView* side = Facade();
    ASSERT_NE(side, nullptr);
    Painted(*side);
    ASSERT_EQ(doc.m_nMeasurement, -2);
    EXPECT_FALSE(MenuChecked(cmd::kMeasurement));

    g_b3DDrawingAllowed = false;
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kMeasurement));
    side->Invalidate();
    drv::ProcessEvents(200);
    EXPECT_EQ(doc.m_nMeasurement, 2);
    g_b3DDrawingAllowed = true;
    Painted(*side);
    EXPECT_EQ(doc.m_nMeasurement, 1);
    EXPECT_TRUE(MenuChecked(cmd::kMeasurement));
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kMeasurement));
    Painted(*side);
    EXPECT_EQ(doc.m_nMeasurement, -1);
    EXPECT_FALSE(MenuChecked(cmd::kMeasurement));
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kMeasurement));
    EXPECT_EQ(doc.m_nMeasurement, 1);
}

// F2 with the stripe bands shown: the plan drops the bands for the scaffold
// at once and its "Rüst&bahnen" is off; an open facade editor hides the
// other walls.  The busy cursor is up when the run returns and goes when
// the program's loop runs again.
TEST_F(FacadeWindows, AfterARiggingRunTheViewsTakeTheNewSwitches) {
    CVELMDoc& doc = Doc();
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kFacadeWallFirst + 1));
    c_SideView* side = Facade();
    c_TopView* plan = Plan();
    ASSERT_TRUE(side != nullptr && plan != nullptr);
    plan->GetParentFrame()->ActivateFrame();
    drv::ProcessEvents(100);
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kStripes));
    ASSERT_TRUE(plan->IProjectView::m_showStripes);
    ASSERT_FALSE(side->m_showWallsFacade);
    plan->Invalidate();
    drv::ProcessEvents(200);
    const TStripe* stripe = doc.GetStripe(3);
    ASSERT_NE(stripe, nullptr);
    // A point of the band off its handles and off the ruler lines.
    const t_Point mid = stripe->InnerStart + (stripe->OuterEnd - stripe->InnerStart) * 0.3;
    const platform::Point at = plan->ModelToClient(mid.x, mid.y);
    // The band's see-through blue, not the scaffold's own.
    const auto bandColour = [](const platform::testing::Rgb8& c) {
        return c.b > 240 && c.r > 120 && c.r < 220 && c.g > 120 && c.g < 220;
    };
    platform::Image picture = drv::Grab(*plan);
    KeepScreenshot(picture, "plan-stripes-before-rigging.png");
    const auto before = ColourAt(picture, at.x, at.y);
    ASSERT_TRUE(bandColour(before))
        << before.r << "," << before.g << "," << before.b << " at " << at.x << "," << at.y;

    SetRiggingCatalogueFolder(SHIPPED_CATALOGUE_DIR);
    setMain_Path_Scaf(SHIPPED_CATALOGUE_DIR, 0);
    ASSERT_FALSE(app_->WaitCursorShown());
    ASSERT_TRUE(app_->SendCommand(cmd::kRigging));
    EXPECT_TRUE(app_->WaitCursorShown());
    drv::ProcessEvents(100);
    EXPECT_FALSE(app_->WaitCursorShown());
    ASSERT_TRUE(doc.m_bScaffoldExists);

    EXPECT_FALSE(plan->IProjectView::m_showStripes);
    EXPECT_TRUE(side->m_showWallsFacade);
    EXPECT_FALSE(MenuChecked(cmd::kStripes));
    plan->Invalidate();
    drv::ProcessEvents(200);
    picture = drv::Grab(*plan);
    KeepScreenshot(picture, "plan-scaffold-after-rigging.png");
    EXPECT_FALSE(bandColour(ColourAt(picture, at.x, at.y)));
}

// Saving shows the busy cursor while the project and the host's export
// are written.
TEST_F(FacadeWindows, SavingShowsTheBusyCursor) {
    bool shownWhileWriting = false;
    const auto exportForHost = g_DocumentServices.exportForHost;
    g_DocumentServices.exportForHost = [&](CVELMDoc& doc, const std::string& name) {
        shownWhileWriting = app_->WaitCursorShown();
        if (exportForHost) exportForHost(doc, name);
    };
    ASSERT_TRUE(Doc().OnSaveDocument((fs::current_path() / "saved.tkp").string()));
    EXPECT_TRUE(shownWhileWriting);
    drv::ProcessEvents(50);
    EXPECT_FALSE(app_->WaitCursorShown());
}

}  // namespace
