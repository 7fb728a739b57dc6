// The plan editor in the program's real windows under a display: the sample
// house drawn where the model has it, a new wall drawn with synthetic mouse
// events on the view, screenshots kept in build/test-artifacts.  Skipped
// without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/doc/number_texts.h"
#include "app/frame/frame_services.h"
#include "app/frame/main_frame.h"
#include "app/frame/velm_app.h"
#include "app/model/stripes/stripe.h"
#include "app/model/stripes/stripe_hooks.h"
#include "app/shell/program_services.h"
#include "app/shell/window_services.h"
#include "app/views/plan/coord_form.h"
#include "app/views/plan/top_frame.h"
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

class PlanWindow : public WindowProgramTest {
protected:
    void PrepareStart(StartOptions& options) override { WithoutKernel(options); }
    c_TopView* Plan() const { return FindView<c_TopView>(); }
};

int DarkestNear(const platform::Image& image, platform::Point p, int r) {
    int darkest = 255;
    for (int y = std::max(0, p.y - r); y <= std::min(image.height - 1, p.y + r); ++y)
        for (int x = std::max(0, p.x - r); x <= std::min(image.width - 1, p.x + r); ++x) {
            const auto c = ColourAt(image, x, y);
            darkest = std::min(darkest, (c.r + c.g + c.b) / 3);
        }
    return darkest;
}

TEST_F(PlanWindow, ThePlanEditorShowsTheHouseAndTakesANewWallFromTheMouse) {
    c_TopView* plan = Plan();
    ASSERT_NE(plan, nullptr);
    auto* frame = dynamic_cast<c_TopFrm*>(plan->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(drv::WaitUntil([&] { return plan->Paints() > 0; }));
    drv::ProcessEvents(100);
    KeepScreenshot(drv::Grab(*g_MainFrame), "plan-editor-house.png");
    platform::Image picture = drv::Grab(*plan);
    KeepScreenshot(picture, "plan-view-house.png");
    for (const t_Point wall :
         {t_Point{5, 0, 0}, t_Point{10, 4, 0}, t_Point{5, 8, 0}, t_Point{0, 4, 0}})
        EXPECT_LT(DarkestNear(picture, plan->ModelToClient(wall.x, wall.y), 3), 160)
            << wall.x << ", " << wall.y;
    EXPECT_GT(DarkestNear(picture, plan->ModelToClient(5.25, 4.25), 2), 200);

    // The wall button of the plan tool bar, then two clicks in the view.
    const int walls = Doc().m_Walls.GetCount();
    ASSERT_TRUE(drv::ClickToolButton(frame->m_wndToolBar, plancmd::kWall));
    EXPECT_EQ(plan->m_mode, kModeWallFirstPoint);
    EXPECT_FALSE(Doc().m_bNewWallKeyboard);
    const platform::Point a = plan->ModelToClient(2, 6);
    const platform::Point b = plan->ModelToClient(8, 6);
    drv::Mouse(*plan, drv::MouseAction::Move, a, 0);
    drv::Mouse(*plan, drv::MouseAction::Press, a);
    drv::Mouse(*plan, drv::MouseAction::Release, a);
    EXPECT_EQ(plan->m_mode, kModeWallRubberBand);
    for (int i = 1; i <= 4; ++i)
        drv::Mouse(*plan, drv::MouseAction::Move, {a.x + (b.x - a.x) * i / 4, a.y}, 0);
    drv::ProcessEvents(50);
    KeepScreenshot(drv::Grab(*plan), "plan-view-rubber-band.png");
    // The status bar shows the cursor and the offset from the first point.
    const auto panes = drv::StatusPaneTexts(g_MainFrame->m_wndStatusBar);
    ASSERT_EQ(panes.size(), 4u);
    EXPECT_EQ(panes[2], FormatPanePoint((b.x - a.x) * plan->m_uppX, 0.0));
    drv::Mouse(*plan, drv::MouseAction::Press, b);
    drv::Mouse(*plan, drv::MouseAction::Release, b);
    drv::ProcessEvents(100);
    ASSERT_EQ(Doc().m_Walls.GetCount(), walls + 1);
    const c_Wall* made = Doc().GetWall(Doc().m_nEditorWall);
    ASSERT_NE(made, nullptr);
    EXPECT_NEAR(made->m_planStart.x, 2.0, 1e-6);
    EXPECT_NEAR(made->m_planStart.y, 6.0, 1e-6);
    EXPECT_NEAR(made->m_planEnd.x, 8.0, 1e-6);
    EXPECT_NEAR(made->m_planEnd.y, 6.0, 1e-6);
    EXPECT_EQ(plan->m_mode, kModeIdle);
    EXPECT_EQ(plan->m_currentWall, made->m_number);

    ASSERT_TRUE(drv::WaitUntil([&] {
        picture = drv::Grab(*plan);
        return DarkestNear(picture, plan->ModelToClient(5, 6), 3) < 160;
    }));
    KeepScreenshot(picture, "plan-view-new-wall.png");
    // The coordinates bar shows the new wall.
    auto* form = dynamic_cast<c_CoordForm*>(frame->m_wndCoordBar.m_form);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->m_currentWall, made->m_number);
    EXPECT_EQ(drv::ReadWidget(*form->GetDlgItem(c_CoordForm::kStartX)).text,
              FormatLocaleNumberUngrouped(2.0));
    KeepScreenshot(drv::Grab(*g_MainFrame), "plan-editor-new-wall.png");
}

// A right press on a stripe's band, off its ends, opens the project menu's
// stripe presettings as a context menu; the item chosen goes to the
// document for the picked stripe (the presettings dialog itself is the
// rigging library's and not shown here).
TEST_F(PlanWindow, ARightPressOnAStripeOpensItsPresettingsMenu) {
    c_TopView* plan = Plan();
    ASSERT_NE(plan, nullptr);
    ASSERT_TRUE(drv::WaitUntil([&] { return plan->Paints() > 0; }));
    plan->IProjectView::m_showStripes = true;
    plan->Invalidate(false);
    drv::ProcessEvents(100);
    const c_Wall* wall = Doc().GetWall(2);
    ASSERT_NE(wall, nullptr);
    const TStripe* stripe = StripeOfWall(*wall);
    ASSERT_NE(stripe, nullptr);
    const t_Point middle =
        (stripe->InnerStart + stripe->InnerEnd + stripe->OuterStart + stripe->OuterEnd) / 4.0;
    const platform::Point at = plan->ModelToClient(middle.x, middle.y);
    KeepScreenshot(drv::Grab(*plan), "plan-view-stripes.png");

    std::vector<std::pair<int, char>> asked;
    g_FrameServices.showPresettingsDialog = [&](CVELMDoc&, int s, char kind) {
        asked.emplace_back(s, kind);
    };
    drv::WhenModal([&] { EXPECT_TRUE(drv::ChooseInContextMenu(32823)); });
    drv::Mouse(*plan, drv::MouseAction::Press, at, 2);
    drv::Mouse(*plan, drv::MouseAction::Release, at, 2);
    drv::ProcessEvents(100);
    EXPECT_EQ(plan->m_pickedStripe, 2);
    EXPECT_EQ(Doc().m_nCurrentStripe, 2);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::make_pair(2, 'S'));
    EXPECT_EQ(plan->m_mode, kModeIdle);
}

}  // namespace
