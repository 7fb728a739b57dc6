// The plan editor in the program's real windows under a display: the sample
// house drawn where the model has it, a new wall drawn with synthetic mouse
// events on the view, screenshots kept in build/test-artifacts.  Skipped
// without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/doc/number_texts.h"
#include "app/frame/doc_commands.h"
#include "app/frame/frame_services.h"
#include "app/frame/main_frame.h"
#include "app/frame/velm_app.h"
#include "app/model/stripes/stripe.h"
#include "app/model/stripes/stripe_hooks.h"
#include "app/shell/program_services.h"
#include "app/shell/window_services.h"
#include "app/views/bars/tool_bar.h"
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
    void PrepareInstall() override {
        // The images of open and locked stripe ends.
        for (const char* f : {"piron1.bmp", "piron2.bmp"})
            fs::copy_file(fs::path(CORVANE_SOURCE_DIR) / "data/install" / f, install_ / f,
                          fs::copy_options::skip_existing);
    }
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

// The plan view's scroll bars in the program's window: they sit along the
// right and the bottom edge, outside the drawn area, show the model window,
// and a click on the right arrow moves the plan by one step.
TEST_F(PlanWindow, TheScrollBarsOfThePlanViewScrollThePlan) {
    c_TopView* plan = Plan();
    ASSERT_NE(plan, nullptr);
    // The editor fills the main window, so both bars are on the screen.
    g_MainFrame->MDIMaximize(plan->GetParentFrame());
    ASSERT_TRUE(drv::WaitUntil([&] { return plan->Paints() > 0; }));
    drv::ProcessEvents(200);
    const auto h = drv::ReadScrollBar(*plan, platform::SB_HORZ);
    const auto v = drv::ReadScrollBar(*plan, platform::SB_VERT);
    ASSERT_TRUE(h.visible && h.enabled);
    ASSERT_TRUE(v.visible && v.enabled);
    // The view draws on what the bars leave.
    const platform::Rect whole = plan->GetWindowRect();
    EXPECT_EQ(plan->m_cx, whole.Width() - v.geometry.Width());
    EXPECT_EQ(plan->m_cy, whole.Height() - h.geometry.Height());
    EXPECT_EQ(h.geometry.top, plan->m_cy);
    EXPECT_EQ(v.geometry.left, plan->m_cx);
    // The bars show the view's values: a page of the client size, the
    // thumb's last place max - page + 1.
    EXPECT_EQ(h.pageStep, plan->m_cx);
    EXPECT_EQ(h.minimum, plan->m_hScroll.min);
    EXPECT_EQ(h.maximum, plan->m_hScroll.max - plan->m_cx + 1);
    EXPECT_EQ(h.value, plan->m_hScroll.pos);
    EXPECT_EQ(v.pageStep, plan->m_cy);
    EXPECT_EQ(v.value, plan->m_vScroll.pos);
    const platform::Image before = drv::Grab(*plan);
    KeepScreenshot(drv::Grab(*g_MainFrame), "plan-editor-scroll-bars.png");

    // One line to the right: 4 % of the visible width.
    const double x0 = plan->m_x0;
    const double step = 0.04 * (plan->m_right - plan->m_left);
    const platform::Point west = plan->ModelToClient(0, 4);
    ASSERT_TRUE(drv::ClickScrollBar(*plan, platform::SB_HORZ, drv::ScrollBarPart::LineForward));
    EXPECT_NEAR(plan->m_x0, x0 + step, 1e-9);
    const auto moved = drv::ReadScrollBar(*plan, platform::SB_HORZ);
    EXPECT_EQ(moved.value, plan->m_hScroll.pos);
    EXPECT_NEAR(moved.value - h.value, step / plan->m_uppX, 1.0);
    // The west wall is drawn that much further left.
    const platform::Point westNow = plan->ModelToClient(0, 4);
    EXPECT_NEAR(west.x - westNow.x, step / plan->m_uppX, 1.0);
    platform::Image after;
    ASSERT_TRUE(drv::WaitUntil([&] {
        after = drv::Grab(*plan);
        return DarkestNear(after, westNow, 3) < 160;
    }));
    EXPECT_LT(DarkestNear(before, west, 3), 160);
    KeepScreenshot(after, "plan-view-scrolled-right.png");

    // A page down on the vertical bar moves the plan up on the screen.
    const double y0 = plan->m_y0;
    ASSERT_TRUE(drv::ClickScrollBar(*plan, platform::SB_VERT, drv::ScrollBarPart::PageForward));
    EXPECT_NEAR(plan->m_y0, y0 - (plan->m_h - 0.04 * (plan->m_top - plan->m_bottom)), 1e-9);
    EXPECT_EQ(drv::ReadScrollBar(*plan, platform::SB_VERT).value, plan->m_vScroll.pos);
    EXPECT_GT(plan->m_vScroll.pos, v.value);
    drv::ProcessEvents(100);
    KeepScreenshot(drv::Grab(*g_MainFrame), "plan-editor-scrolled.png");
}

// The coordinates bar shows every control of its form: the frame is never
// narrower than the form's template needs.
TEST_F(PlanWindow, TheCoordinatesBarShowsAllItsControls) {
    c_TopView* plan = Plan();
    ASSERT_NE(plan, nullptr);
    auto* frame = dynamic_cast<c_TopFrm*>(plan->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    auto* form = dynamic_cast<c_CoordForm*>(frame->m_wndCoordBar.m_form);
    ASSERT_NE(form, nullptr);
    drv::ProcessEvents(100);
    const platform::Image picture = drv::Grab(*frame);
    KeepScreenshot(picture, "plan-frame-coordinates-bar.png");
    const platform::Image bar = drv::Grab(frame->m_wndCoordBar);
    KeepScreenshot(bar, "plan-coordinates-bar.png");
    const drv::WidgetState formState = drv::ReadWidget(form->GetForm());
    const int barWidth = drv::ReadWidget(frame->m_wndCoordBar).geometry.Width();
    int shown = 0;
    for (const platform::Control* c : form->GetForm().GetControls()) {
        if (!c->IsShown()) continue;
        const drv::WidgetState control = drv::ReadWidget(*c);
        EXPECT_TRUE(control.visible) << c->GetDlgCtrlID();
        EXPECT_LE(formState.geometry.left + control.geometry.right, barWidth) << c->GetDlgCtrlID();
        ++shown;
    }
    EXPECT_GE(shown, 20);
    // The frame is wide enough for the tool bar at its left edge and the
    // whole bar beside it.
    const int toolBarWidth = drv::ReadWidget(frame->m_wndToolBar).geometry.Width();
    ASSERT_LE(toolBarWidth + barWidth, picture.width);
    EXPECT_EQ(frame->GetWindowRect().Width(), picture.width);
    // The frame's own limit: the form's template width in pixels, plus 10.
    platform::MinMaxInfo info;
    frame->OnGetMinMaxInfo(info);
    EXPECT_EQ(info.minTrackSize.x, frame->m_wndCoordBar.GetMinSize().cx + 10);
    EXPECT_GE(frame->m_wndCoordBar.GetMinSize().cx, formState.geometry.right - 2);
    EXPECT_GE(picture.width, info.minTrackSize.x);
    // The rightmost label, "Ebene:", is drawn in the frame's picture, right
    // of the tool bar, below the frame's title.
    const drv::WidgetState layer = drv::ReadWidget(*form->GetDlgItem(1464));
    const int right = barWidth - formState.geometry.left - layer.geometry.right;
    int darkest = 255;
    for (int y = 24; y < std::min(picture.height, 24 + bar.height); ++y)
        for (int x = std::max(0, picture.width - right - layer.geometry.Width() - 12);
             x < picture.width - right; ++x) {
            const auto c = ColourAt(picture, x, y);
            darkest = std::min(darkest, (c.r + c.g + c.b) / 3);
        }
    EXPECT_LT(darkest, 100);
}

// The plan tool bar, docked at the frame's left edge, draws its own border
// line below its buttons and two lying 3-D gripper bars at its top.
TEST_F(PlanWindow, TheDockedToolBarShowsItsBorderAndDoubleGripper) {
    c_TopView* plan = Plan();
    ASSERT_NE(plan, nullptr);
    auto* frame = dynamic_cast<c_TopFrm*>(plan->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    const c_ToolBar& bar = frame->m_wndToolBar;
    ASSERT_EQ(bar.GetDockSide(), platform::DockSide::Left);
    drv::ProcessEvents(100);
    const platform::Image picture = drv::Grab(bar);
    KeepScreenshot(picture, "plan-tool-bar.png");
    ASSERT_GT(picture.width, 12);
    ASSERT_GT(picture.height, 40);
    const auto colour = [&](int x, int y) {
        const auto c = ColourAt(picture, x, y);
        return static_cast<unsigned>(c.r) | static_cast<unsigned>(c.g) << 8 |
               static_cast<unsigned>(c.b) << 16;
    };
    const unsigned face = drv::ToolBarColour(bar, platform::SysColor::ButtonFace);
    const unsigned light = drv::ToolBarColour(bar, platform::SysColor::ButtonHighlight);
    const unsigned dark = drv::ToolBarColour(bar, platform::SysColor::ButtonShadow);
    ASSERT_NE(light, dark);
    // Down the middle: face, then each bar lit on top, face inside, dark below.
    const int mid = picture.width / 2;
    const std::vector<unsigned> column = {face, light, face, dark, light, face, dark, face};
    for (int y = 0; y < static_cast<int>(column.size()); ++y)
        EXPECT_EQ(colour(mid, y), column[y]) << "row " << y;
    // The bars run between the borders across the bar: lit left ends, dark
    // right ends.
    const int w = picture.width;
    EXPECT_EQ(colour(1, 2), face);
    EXPECT_EQ(colour(2, 2), light);
    EXPECT_EQ(colour(w - 3, 2), dark);
    EXPECT_EQ(colour(w - 2, 2), face);
    // The bottom border: one dark line, the face above it.
    EXPECT_EQ(colour(mid, picture.height - 1), dark);
    EXPECT_EQ(colour(1, picture.height - 3), face);
}

// Pixels of the open end's image (a green arrow) and of the locked end's
// (a red lock) in a square of `r` pixels around a point.
struct HandleColours {
    int green = 0;
    int red = 0;
};
HandleColours HandleColoursNear(const platform::Image& image, platform::Point p, int r) {
    HandleColours n;
    for (int y = std::max(0, p.y - r); y <= std::min(image.height - 1, p.y + r); ++y)
        for (int x = std::max(0, p.x - r); x <= std::min(image.width - 1, p.x + r); ++x) {
            const auto c = ColourAt(image, x, y);
            n.green += c.g > 100 && c.r < 90 && c.b < 90 ? 1 : 0;
            n.red += c.r > 150 && c.g < 90 && c.b < 90 ? 1 : 0;
        }
    return n;
}

// "Rüst&bahnen" shows every stripe with a handle at each end, a square of
// the stripe's width: an arrow where the end is open, a lock where it is
// locked.  A right press on a handle locks that end, and the plan shows it.
TEST_F(PlanWindow, TheStripeEndsShowWhetherTheyAreOpenOrLocked) {
    c_TopView* plan = Plan();
    ASSERT_NE(plan, nullptr);
    ASSERT_TRUE(drv::WaitUntil([&] { return plan->Paints() > 0; }));
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kStripes));
    ASSERT_TRUE(plan->IProjectView::m_showStripes);
    TStripe* stripe = StripeOfWall(*Doc().GetWall(1));
    ASSERT_NE(stripe, nullptr);
    ASSERT_FALSE(stripe->LeftLocked || stripe->RightLocked);
    // The middle of each handle: half the width in from the end edge of
    // the band that runs from end point to end point.
    const double w = stripe->Width / 1000.0;
    const t_Point l = stripe->LeftEndPoint.Metres();
    const t_Point rt = stripe->RightEndPoint.Metres();
    const t_Point along = (rt - l) / (rt - l).Length();
    const t_Point across = stripe->OffsetVector / 2.0;
    const t_Point leftMid = l + across + along * (w / 2);
    const t_Point rightMid = rt + across - along * (w / 2);
    const platform::Point left = plan->ModelToClient(leftMid.x, leftMid.y);
    const platform::Point right = plan->ModelToClient(rightMid.x, rightMid.y);
    const int r = std::max(2, static_cast<int>(w / 2 / plan->m_uppX * 0.8));

    plan->Invalidate(false);
    drv::ProcessEvents(100);
    platform::Image picture = drv::Grab(*plan);
    KeepScreenshot(picture, "plan-stripe-ends-open.png");
    // The translucent bands leave the view's frame opaque: a frame with
    // alpha below one was read back as streaks of wrong colour.
    const platform::Image frame = drv::GrabGlFrame(*plan);
    ASSERT_FALSE(frame.IsEmpty());
    int translucent = 0;
    for (const uint32_t argb : frame.argb) translucent += (argb >> 24) != 0xFF ? 1 : 0;
    EXPECT_EQ(translucent, 0);
    for (const platform::Point p : {left, right}) {
        const HandleColours c = HandleColoursNear(picture, p, r);
        EXPECT_GT(c.green, 0) << "open end at " << p.x << ", " << p.y;
        EXPECT_EQ(c.red, 0);
    }

    drv::Mouse(*plan, drv::MouseAction::Press, left, 2);
    drv::Mouse(*plan, drv::MouseAction::Release, left, 2);
    drv::ProcessEvents(100);
    EXPECT_TRUE(stripe->LeftLocked);
    EXPECT_FALSE(stripe->RightLocked);
    plan->Invalidate(false);
    drv::ProcessEvents(100);
    picture = drv::Grab(*plan);
    KeepScreenshot(picture, "plan-stripe-end-locked.png");
    KeepScreenshot(drv::Grab(*g_MainFrame), "plan-editor-stripe-end-locked.png");
    const HandleColours locked = HandleColoursNear(picture, left, r);
    EXPECT_GT(locked.red, 0);
    EXPECT_EQ(locked.green, 0);
    EXPECT_GT(HandleColoursNear(picture, right, r).green, 0);
}

}  // namespace

namespace {

// The program as installed, with its rigging kernel and catalogue.
class RiggedPlanWindow : public WindowProgramTest {
protected:
    void PrepareInstall() override {
        fs::copy(fs::path(CORVANE_SOURCE_DIR) / "data/install", install_,
                 fs::copy_options::recursive | fs::copy_options::skip_existing);
        fs::copy_file(fs::path(SHIPPED_CATALOGUE_DIR) / "catalogue.db", catalogue_,
                      fs::copy_options::overwrite_existing);
    }
    int Scaffolds() const {
        int n = 0;
        for (const TStripe* s : Doc().m_Stripes.Elements()) n += s->Scaffold != nullptr ? 1 : 0;
        return n;
    }
};

// F2 is a change of the project; taking the scaffold flag off the south
// wall drops the rig, and Undo brings the scaffold back as F2 left it.
TEST_F(RiggedPlanWindow, UndoBringsBackTheScaffoldAWallFlagDropped) {
    auto* plan = FindView<c_TopView>();
    ASSERT_NE(plan, nullptr);
    auto* frame = dynamic_cast<c_TopFrm*>(plan->GetParentFrame());
    auto* form = dynamic_cast<c_CoordForm*>(frame->m_wndCoordBar.m_form);
    ASSERT_NE(form, nullptr);
    ASSERT_FALSE(Doc().IsModified());
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kRigging));
    ASSERT_TRUE(Doc().m_bScaffoldExists);
    ASSERT_EQ(Scaffolds(), 4);
    EXPECT_TRUE(Doc().IsModified());  // quitting now asks to save
    const platform::Point band = plan->ModelToClient(5.0, -0.65);  // the south band
    const auto bandColour = [&] {
        plan->Invalidate();
        drv::ProcessEvents(150);
        const platform::Image picture = drv::Grab(*plan);
        return ColourAt(picture, band.x, band.y);
    };
    const auto rigged = bandColour();
    KeepScreenshot(drv::Grab(*frame), "plan-undo-rigged.png");

    // F6 steps to the next wall, the first one (the south wall).
    plan->SetFocus();
    drv::PressKey(*plan, platform::VK_F6);
    drv::ProcessEvents(100);
    ASSERT_EQ(form->m_currentWall, 1);
    ASSERT_EQ(drv::ReadWidget(*form->GetDlgItem(c_CoordForm::kScaffold)).check, 1);
    drv::Click(*form->GetDlgItem(c_CoordForm::kScaffold));
    drv::ProcessEvents(100);
    EXPECT_EQ(Doc().GetWall(1)->m_scaffold, 0);
    EXPECT_FALSE(Doc().m_bScaffoldExists);
    EXPECT_EQ(Doc().GetStripe(1), nullptr);
    const auto dropped = bandColour();
    KeepScreenshot(drv::Grab(*frame), "plan-undo-flag-off.png");
    EXPECT_FALSE(dropped.r == rigged.r && dropped.g == rigged.g && dropped.b == rigged.b);

    ASSERT_TRUE(drv::ChooseMenuItem(platform::ID_EDIT_UNDO));
    drv::ProcessEvents(100);
    EXPECT_EQ(Doc().GetWall(1)->m_scaffold, 1);
    EXPECT_TRUE(Doc().m_bScaffoldExists);
    EXPECT_EQ(Scaffolds(), 4);
    const auto back = bandColour();
    KeepScreenshot(drv::Grab(*frame), "plan-undo-scaffold-back.png");
    EXPECT_TRUE(back.r == rigged.r && back.g == rigged.g && back.b == rigged.b);
    // The coordinates bar still shows the south wall (the restored state
    // was recorded before F6 chose it): its heights, its start, the flag.
    EXPECT_EQ(form->m_currentWall, 1);
    const auto text = [&](int id) { return drv::ReadWidget(*form->GetDlgItem(id)).text; };
    EXPECT_EQ(text(c_CoordForm::kStartH), FormatLocaleNumberUngrouped(6.0));
    EXPECT_EQ(text(c_CoordForm::kEndH0), FormatLocaleNumberUngrouped(0.0));
    const c_Wall& south = *Doc().GetWall(1);
    EXPECT_EQ(text(c_CoordForm::kStartX), FormatLocaleNumberUngrouped(south.m_planStart.x));
    EXPECT_EQ(text(c_CoordForm::kEndX),
              FormatLocaleNumberUngrouped(south.m_planEnd.x - south.m_planStart.x));
    EXPECT_EQ(drv::ReadWidget(*form->GetDlgItem(c_CoordForm::kScaffold)).check, 1);
    // Redo takes the flag off again; the bar follows.
    ASSERT_TRUE(drv::ChooseMenuItem(platform::ID_EDIT_REDO));
    drv::ProcessEvents(100);
    EXPECT_EQ(Doc().GetWall(1)->m_scaffold, 0);
    EXPECT_EQ(text(c_CoordForm::kStartH), FormatLocaleNumberUngrouped(6.0));
    EXPECT_EQ(drv::ReadWidget(*form->GetDlgItem(c_CoordForm::kScaffold)).check, 0);
}

// The costing of the rigged house in the program's own dialog.
TEST_F(RiggedPlanWindow, TheCostingDialogShowsTheRiggedHouse) {
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kRigging));
    ASSERT_TRUE(Doc().m_bScaffoldExists);
    std::vector<std::string> texts;
    drv::WhenModal([&] {
        drv::ProcessEvents(200);
        KeepScreenshot(drv::GrabActiveModal(), "costing-dialog-house.png");
        texts = drv::ActiveModalTexts();
        EXPECT_TRUE(drv::CloseActiveModal());
    });
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kCosting));
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Zeit : "), texts.end());
    for (const auto& box : boxes_->Shown()) ADD_FAILURE() << box.text;
}

}  // namespace
