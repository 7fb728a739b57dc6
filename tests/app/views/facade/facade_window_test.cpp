// The facade editor in the program's windows: the sample house rigged, the
// editor of its east gable opened from the menu, its tool bar and panels,
// the scaffold drawn over the wall; screenshots kept in the test's output.
// Skipped without a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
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
#include "app/views/facade/sections_bar.h"
#include "app/views/facade/side_frame.h"
#include "app/views/facade/side_view.h"
#include "app/views/plan/top_view.h"
#include "platform/registry/profile.h"
#include "platform/registry/registry.h"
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
    void PrepareInstall() override {
        for (const char* dir : {"Designer", "Import", "Export"})
            fs::create_directories(install_ / dir);
        catalogue_ = fs::path(SHIPPED_CATALOGUE_DIR) / "catalogue.db";
    }
    c_SideView* Facade() const { return FindView<c_SideView>(); }
};

TEST_F(FacadeWindows, TheRiggedGableShowsInItsEditorWithTheBars) {
    CVELMDoc& doc = Doc();
    g_CurrentDoc = &doc;
    SetRiggingCatalogueFolder(SHIPPED_CATALOGUE_DIR);
    setMain_Path_Scaf(SHIPPED_CATALOGUE_DIR, 0);
    ASSERT_TRUE(RunRigging(doc, 0));
    ASSERT_TRUE(doc.m_bScaffoldExists);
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
    const auto* bar = FindView<c_ExtentionsBar>();
    ASSERT_NE(bar, nullptr);
    EXPECT_GT(bar->GetForm().GetDlgItem(c_ExtentionsBar::kKinds)->GetCount(), 0);
}

// The zoom commands run as many redrawn steps as the measured redraw time
// allows when animated zoom is on; one step otherwise.  The zoom reached
// is the same.
TEST_F(FacadeWindows, AnimatedZoomRedrawsInSteps) {
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kFacadeWallFirst + 2));
    c_SideView* side = Facade();
    ASSERT_NE(side, nullptr);
    ASSERT_TRUE(drv::WaitUntil([&] { return side->Paints() > 0; }));
    drv::ProcessEvents(200);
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

}  // namespace
