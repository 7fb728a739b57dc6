// The plan view driven by mouse and key events on offscreen GL: walls drawn
// by clicks with snapping, moved, turned, rescaled, bent, stripe ends
// dragged, each undone; picking in selection mode; the window's projection,
// zoom and scroll limits.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "app/doc/messages.h"
#include "app/model/stripes/stripe.h"
#include "app/model/stripes/stripe_hooks.h"
#include "plan_fixture.h"

namespace plantest {
namespace {

TEST(PlanPickParsing, TheNearestHitWinsAndItsLastNameIsThePart) {
    // Three overlapping hits at depths 3, 5 and 4: the first record wins.
    const uint32_t three[] = {1, 3, 9, 7, 1, 5, 9, 8, 1, 4, 9, 9};
    EXPECT_EQ(ParseSelectHits(3, three, 12).name, 7);
    EXPECT_EQ(ParseSelectHits(3, three, 12).second, -1);
    // Equal depths: the first; the stripe's end record (two names) gives the part.
    const uint32_t ends[] = {1, 2, 9, 4, 2, 2, 9, 4, 1, 2, 2, 9, 5, 2};
    EXPECT_EQ(ParseSelectHits(3, ends, 14).name, 4);
    EXPECT_EQ(ParseSelectHits(3, ends, 14).second, 1);
    EXPECT_EQ(ParseSelectHits(0, ends, 14).name, 0);
    EXPECT_EQ(ParseSelectHits(0, ends, 14).second, -1);
    // An overflowing selection (-1) and a record that claims more names than
    // the buffer holds are read only as far as the buffer goes.
    const uint32_t cut[] = {1, 6, 9, 3, 200, 1, 9};
    EXPECT_EQ(ParseSelectHits(-1, cut, 7).name, 3);
}

TEST(PlanGridStep, FollowsTheScale) {
    const std::pair<double, double> cases[] = {
        {2.0, 10},     {1.0, 5},    {0.31, 5},    {0.3, 2.5},    {0.2, 2.5},   {0.1, 1},  {0.07, 1},
        {0.0625, 0.5}, {0.02, 0.5}, {0.01, 0.25}, {0.006, 0.25}, {0.005, 0.1}, {0.0, 0.1}};
    for (const auto& [u, step] : cases) EXPECT_EQ(GridStepForScale(u), step) << u;
}

TEST_F(PlanViewTest, AHouseDrawnByClicksSnapsToTheGridAndCloses) {
    c_TopView& v = OpenView();
    ASSERT_TRUE(v.m_gridOn);  // the project's default grid of 0.5
    v.OnWallTool(false, false, false);
    EXPECT_EQ(v.m_mode, kModeWallFirstPoint);
    EXPECT_EQ(recorder.hints.front(), hint::kCurrentWall);
    EXPECT_EQ(recorder.hints.back(), hint::kToolStarted);

    // Clicks a little off the grid points; right clicks chain the walls and
    // the left click on the first point closes the house.
    Move(2.1, 1.9);
    EXPECT_EQ(recorder.hints.back(), hint::kStartMoved);
    ExpectPoint(doc->m_NewWallPoints[0], 2.0, 2.0);
    view->OnLButtonDown(MK_LBUTTON, Px(2.1, 1.9));
    view->OnLButtonUp(0, Px(2.1, 1.9));
    EXPECT_EQ(v.m_mode, kModeWallRubberBand);
    Move(12.2, 2.1, 0);
    EXPECT_EQ(recorder.hints.back(), hint::kEndMoved);
    RightClick(12.2, 2.1);
    EXPECT_EQ(v.m_mode, kModeWallRubberBand);
    RightClick(11.9, 10.1);
    RightClick(1.8, 9.9);
    Move(2.1, 2.1);
    view->OnLButtonDown(MK_LBUTTON, Px(2.1, 2.1));
    view->OnLButtonUp(0, Px(2.1, 2.1));
    EXPECT_EQ(v.m_mode, kModeIdle);
    EXPECT_EQ(recorder.hints.back(), hint::kToolEnded);

    ASSERT_EQ(doc->m_Walls.GetCount(), 4);
    const double corners[4][4] = {{2, 2, 12, 2}, {12, 2, 12, 10}, {12, 10, 2, 10}, {2, 10, 2, 2}};
    for (int n = 1; n <= 4; ++n) {
        const c_Wall* w = doc->GetWall(n);
        ASSERT_NE(w, nullptr) << n;
        ExpectPoint(w->m_planStart, corners[n - 1][0], corners[n - 1][1], 1e-3);
        ExpectPoint(w->m_planEnd, corners[n - 1][2], corners[n - 1][3], 1e-3);
    }
    EXPECT_EQ(doc->GetWall(4)->m_nextWall, doc->GetWall(1));
    EXPECT_EQ(v.m_currentWall, 4);

    // Each wall was one undo step.
    Undo();
    EXPECT_EQ(doc->m_Walls.GetCount(), 3);
    EXPECT_EQ(v.m_currentWall, doc->GetCurrentStripe());
}

TEST_F(PlanViewTest, ShiftTurnsGridSnappingOffAndAWallEndWinsOverAFartherGridPoint) {
    c_TopView& v = OpenView();
    ASSERT_NE(AddWall(2, 2, 12.2, 2.2), nullptr);
    v.OnWallTool(false, false, false);
    Move(3.1, 5.1, platform::MK_SHIFT);
    EXPECT_NEAR(doc->m_NewWallPoints[0].x, 3.1, 0.03);
    EXPECT_NEAR(doc->m_NewWallPoints[0].y, 5.1, 0.03);

    g_GLSettings.m_grid.gridSnapToObject = 1;
    g_GLSettings.m_grid.modeShowGrid = 0;  // and without the grid the shift turns it on
    Move(12.1, 2.1);
    ExpectPoint(doc->m_NewWallPoints[0], 12.2, 2.2, 1e-6);
    ASSERT_TRUE(v.SnapTargetPoint().has_value());
    Move(12.15, 2.15, platform::MK_SHIFT);  // the grid point 12, 2 is farther: the end stays
    ExpectPoint(doc->m_NewWallPoints[0], 12.2, 2.2, 1e-6);
    Move(12.07, 2.07, platform::MK_SHIFT);  // now the grid point is nearer than the wall end
    ExpectPoint(doc->m_NewWallPoints[0], 12.0, 2.0, 1e-9);
    EXPECT_FALSE(v.SnapTargetPoint().has_value());
}

TEST_F(PlanViewTest, PicksWallsOnOffscreenGlAndAMissDeselects) {
    BuildHouse();
    c_TopView& v = OpenView();
    EXPECT_TRUE(v.PickWall(Px(7, 2).x, Px(7, 2).y));
    EXPECT_EQ(v.m_currentWall, 1);
    EXPECT_EQ(doc->GetCurrentStripe(), 1);
    EXPECT_EQ(recorder.hints.back(), hint::kCurrentWall);
    EXPECT_TRUE(v.PickWall(Px(12, 6).x, Px(12, 6).y));
    EXPECT_EQ(v.m_currentWall, 2);
    EXPECT_FALSE(v.PickWall(Px(7, 6).x, Px(7, 6).y));
    EXPECT_EQ(v.m_currentWall, 0);
}

TEST_F(PlanViewTest, MovingAWallByDraggingIsOneUndoStep) {
    BuildHouse();
    c_TopView& v = OpenView();
    const int undo = doc->GetUndoCount();
    // Three pixels are no drag yet; four are.
    view->OnLButtonDown(MK_LBUTTON, Px(7, 2));
    EXPECT_EQ(v.m_currentWall, 1);
    view->OnMouseMove(MK_LBUTTON, {Px(7, 2).x + 3, Px(7, 2).y});
    EXPECT_EQ(v.m_mode, kModeIdle);
    view->OnMouseMove(MK_LBUTTON, {Px(7, 2).x + 4, Px(7, 2).y});
    EXPECT_EQ(v.m_mode, kModeMoveWall);
    view->OnMouseMove(MK_LBUTTON, Px(7, 1));
    view->OnLButtonUp(0, Px(7, 1));
    EXPECT_EQ(v.m_mode, kModeIdle);
    // The offset is whole pixels.
    ExpectPoint(doc->GetWall(1)->m_planStart, 2, 1, v.m_uppY);
    ExpectPoint(doc->GetWall(1)->m_planEnd, 12, 1, v.m_uppY);
    EXPECT_EQ(doc->GetUndoCount(), undo + 1);
    Undo();
    ExpectPoint(doc->GetWall(1)->m_planStart, 2, 2, 1e-6);
}

TEST_F(PlanViewTest, ALeftReleaseOutsideTheViewIsCompletedOnTheNextMove) {
    BuildHouse();
    c_TopView& v = OpenView();
    view->OnLButtonDown(MK_LBUTTON, Px(7, 2));
    view->OnMouseMove(MK_LBUTTON, Px(7, 1));
    ASSERT_EQ(v.m_mode, kModeMoveWall);
    view->OnMouseMove(0, Px(7, 1));  // the button came up elsewhere
    EXPECT_EQ(v.m_mode, kModeIdle);
    ExpectPoint(doc->GetWall(1)->m_planStart, 2, 1, v.m_uppY);
}

TEST_F(PlanViewTest, TurningAndRescalingWallsByDragging) {
    BuildHouse();
    c_TopView& v = OpenView();
    // Right drag near the end of wall 1 turns it about its start; with Ctrl
    // in 5-degree steps.
    const int undo = doc->GetUndoCount();
    Drag(2, {11.5, 2, 0}, {8.2, 7.2, 0}, platform::MK_CONTROL);
    EXPECT_EQ(v.m_mode, kModeIdle);
    const c_Wall* w = doc->GetWall(1);
    const double angle = std::atan2(w->m_planEnd.y - 2.0, w->m_planEnd.x - 2.0) * 180.0 / M_PI;
    EXPECT_NEAR(angle, 40.0, 0.01);
    ExpectPoint(w->m_planStart, 2, 2, 1e-6);
    EXPECT_EQ(doc->GetUndoCount(), undo + 1);
    Undo();
    ExpectPoint(doc->GetWall(1)->m_planEnd, 12, 2, 1e-6);

    // Middle drag scales wall 3 about its contour point farthest from the
    // click; heights stay.
    const double height = doc->GetWall(3)->m_boxMax.z;
    Drag(4, {3, 10, 0}, {7, 10, 0});
    EXPECT_EQ(v.m_mode, kModeIdle);
    EXPECT_NEAR(doc->GetWall(3)->m_planStart.PlanDistance(doc->GetWall(3)->m_planEnd),
                10.0 * 5.0 / 9.0, 0.05);
    EXPECT_NEAR(doc->GetWall(3)->m_boxMax.z, height, 1e-9);
    Undo();
    EXPECT_NEAR(doc->GetWall(3)->m_planStart.PlanDistance(doc->GetWall(3)->m_planEnd), 10.0, 1e-6);

    // A straight wall clicked with the right button in its middle arms nothing.
    Drag(2, {7, 2, 0}, {7, 5, 0});
    ExpectPoint(doc->GetWall(1)->m_planEnd, 12, 2, 1e-6);
}

TEST_F(PlanViewTest, TheRadiusOfACircularWallFollowsTheCursorAndCrossingTheChordFlipsIt) {
    doc->m_bNewWallCircular = true;
    doc->m_NewWallPoints = {t_Point{2, 2, 0}, t_Point{2, 2, 6}, t_Point{12, 4, 0},
                            t_Point{12, 4, 6}};
    ASSERT_TRUE(doc->NewWall(nullptr));
    auto* wall = dynamic_cast<c_CircWall*>(doc->GetWall(1));
    ASSERT_NE(wall, nullptr);
    c_TopView& v = OpenView();
    const t_Point s = wall->m_planStart;
    const t_Point e = wall->m_planEnd;
    const double chord = s.PlanDistance(e);
    // The arc's apex: from the centre through the chord's middle.
    const t_Point mid = (s + e) * 0.5;
    const t_Point c{wall->m_centreX, wall->m_centreY, 0};
    double ux = mid.x - c.x, uy = mid.y - c.y;
    const double ul = std::hypot(ux, uy);
    ux /= ul;
    uy /= ul;
    const t_Point apex{c.x + ux * wall->m_radius, c.y + uy * wall->m_radius, 0};
    const double oldRadius = wall->m_radius;

    // Drag the apex to a rise of 1 on the other side of the chord.
    const double nx = (s.y - e.y) / chord, ny = -(s.x - e.x) / chord;
    const double side = (apex.x - mid.x) * nx + (apex.y - mid.y) * ny > 0 ? -1.0 : 1.0;
    const t_Point target{mid.x + side * nx * 1.0, mid.y + side * ny * 1.0, 0};
    const int undo = doc->GetUndoCount();
    Drag(2, apex, target);
    EXPECT_EQ(v.m_mode, kModeIdle);
    wall = dynamic_cast<c_CircWall*>(doc->GetWall(1));
    const double expected = (chord * chord / 4.0 + 1.0) / 2.0;
    EXPECT_NEAR(wall->m_radius, expected, 0.2);  // whole pixels
    // The arc crossed the chord: its centre lies on the other side now.
    const auto sideOf = [&](double x, double y) { return (x - mid.x) * nx + (y - mid.y) * ny; };
    EXPECT_LT(sideOf(c.x, c.y) * sideOf(wall->m_centreX, wall->m_centreY), 0.0);
    EXPECT_EQ(doc->GetUndoCount(), undo + 1);
    Undo();
    EXPECT_NEAR(dynamic_cast<c_CircWall*>(doc->GetWall(1))->m_radius, oldRadius, 1e-6);

    // A release without a valid arc (the cursor came onto the chord) changes
    // nothing and records nothing.
    v.SetCurrentWall(1, false);
    v.m_mode = kModeRadius;
    v.m_rise = v.m_radius = 0.0;
    v.OnRButtonUp(0, Px(mid.x, mid.y));
    EXPECT_EQ(v.m_mode, kModeIdle);
    EXPECT_NEAR(dynamic_cast<c_CircWall*>(doc->GetWall(1))->m_radius, oldRadius, 1e-6);
    EXPECT_EQ(doc->GetUndoCount(), undo);
}

TEST_F(PlanViewTest, AStripeEndIsDraggedAndTheDragIsOneUndoStep) {
    ASSERT_NE(AddWall(2, 2, 12, 2), nullptr);
    c_TopView& v = OpenView();
    doc->m_bShowStripes = true;
    v.IProjectView::m_showStripes = true;
    TStripe* stripe = doc->GetStripe(1);
    ASSERT_NE(stripe, nullptr);
    const t_Point a = stripe->InnerEnd;
    const t_Point b = stripe->OuterEnd;
    const t_Point grip = (a + b) * 0.5;
    const t_IntPoint before = stripe->EndPoint(StripeSide::Right);
    const int undo = doc->GetUndoCount();
    // Pull the end 1 m back along the wall.
    Drag(1, grip, {grip.x - 1.0, grip.y, 0});
    EXPECT_EQ(v.m_pickedStripe, 1);
    EXPECT_EQ(v.m_mode, kModeIdle);
    stripe = doc->GetStripe(1);
    ASSERT_NE(stripe, nullptr);
    EXPECT_NEAR(stripe->EndPoint(StripeSide::Right).x, before.x - 1000, 60);  // whole pixels
    EXPECT_EQ(stripe->EndPoint(StripeSide::Right).y, before.y);
    EXPECT_EQ(doc->GetUndoCount(), undo + 1);
    Undo();
    EXPECT_EQ(doc->GetStripe(1)->EndPoint(StripeSide::Right), before);
}

TEST_F(PlanViewTest, DeleteAndTheNextCurrentWall) {
    BuildHouse();
    c_TopView& v = OpenView();
    v.SetCurrentWall(1, true);
    v.DeleteCurrentWall();
    EXPECT_EQ(doc->GetWall(1), nullptr);
    EXPECT_EQ(v.m_currentWall, 4);  // the lowest went: the highest remaining
    v.DeleteCurrentWall();
    EXPECT_EQ(v.m_currentWall, 3);
    // The snap target and the picked wall are numbers: nothing dangles.
    g_GLSettings.m_grid.gridSnapToObject = 1;
    v.OnWallTool(false, false, false);
    Move(12.1, 10.1);
    ASSERT_TRUE(v.SnapTargetPoint().has_value());
    v.m_mode = kModeIdle;
    v.SetCurrentWall(2, false);
    v.DeleteCurrentWall();
    v.SetCurrentWall(3, false);
    v.DeleteCurrentWall();
    EXPECT_EQ(doc->m_Walls.GetCount(), 0);
    EXPECT_EQ(v.m_currentWall, 0);
    EXPECT_FALSE(v.SnapTargetPoint().has_value());
    ASSERT_TRUE(root->MakeCurrent());
    v.OnDraw();  // nothing left to draw, and nothing to crash on
    platform::ReleaseCurrentGlContext();
}

TEST_F(PlanViewTest, ReversingAChainKeepsTheBulgeOfCircularWalls) {
    BuildLShape();
    c_TopView& v = OpenView();
    auto* arc = dynamic_cast<c_CircWall*>(doc->GetWall(1));
    ASSERT_NE(arc, nullptr);
    const double rise = arc->m_rise;
    const t_Point normal2 = doc->GetWall(2)->m_normal;
    ASSERT_GT(std::fabs(rise), 0.1);
    v.SetCurrentWall(3, false);
    v.ReverseFacade();
    EXPECT_NEAR(dynamic_cast<c_CircWall*>(doc->GetWall(1))->m_rise, -rise, 1e-9);
    EXPECT_NEAR(doc->GetWall(2)->m_normal.x, -normal2.x, 1e-9);
    EXPECT_NEAR(doc->GetWall(2)->m_normal.y, -normal2.y, 1e-9);
    EXPECT_EQ(doc->GetUndoDescription(), GetTranslatedString(343, "Revert wall face"));
}

TEST_F(PlanViewTest, ConvertingAWallKeepsItsStripeSettings) {
    BuildHouse();
    c_TopView& v = OpenView();
    TStripeSettings* settings = doc->GetStripeSettings(2);
    ASSERT_NE(settings, nullptr);
    v.SetCurrentWall(2, false);
    boxes->QueueAnswer(platform::IDNO);
    EXPECT_FALSE(v.ConvertCurrentWall(true));
    EXPECT_EQ(doc->GetWall(2)->m_kind, c_Wall::kStraightKind);
    boxes->QueueAnswer(platform::IDYES);
    const int undo = doc->GetUndoCount();
    EXPECT_TRUE(v.ConvertCurrentWall(true));
    EXPECT_EQ(doc->GetWall(2)->m_kind, c_Wall::kCircularKind);
    EXPECT_EQ(doc->GetStripeSettings(2), settings);
    EXPECT_EQ(doc->GetUndoCount(), undo + 1);
    // A wall that has the tool's kind already: nothing.
    EXPECT_FALSE(v.ConvertCurrentWall(true));
}

TEST_F(PlanViewTest, TheKeyboardToolChainsToTheCurrentWall) {
    c_TopView& v = OpenView();
    // No wall: the tool starts at the origin, hints 1, 2, 3.
    v.OnWallTool(true, false, false);
    EXPECT_EQ(v.m_mode, kModeWallFirstPoint);
    EXPECT_TRUE(doc->m_bNewWallKeyboard);
    ExpectPoint(doc->m_NewWallPoints[0], 0, 0);
    const std::vector<long> tail(recorder.hints.end() - 3, recorder.hints.end());
    EXPECT_EQ(tail, (std::vector<long>{1, 2, 3}));
    // Mouse moves do not move the point, a click does nothing.
    Move(5, 5);
    ExpectPoint(doc->m_NewWallPoints[0], 0, 0);
    LeftClick(5, 5);
    EXPECT_EQ(v.m_mode, kModeWallFirstPoint);
    v.OnWallTool(true, false, false);  // the command again ends the tool
    EXPECT_EQ(v.m_mode, kModeIdle);
    EXPECT_EQ(recorder.hints.back(), hint::kToolEnded);

    ASSERT_NE(AddWall(2, 2, 12, 2), nullptr);
    v.SetCurrentWall(1, false);
    recorder.hints.clear();
    v.OnWallTool(true, false, false);
    EXPECT_EQ(v.m_mode, kModeWallRubberBand);
    EXPECT_EQ(recorder.hints, (std::vector<long>{11, 1, 2, 3, 4}));
    ExpectPoint(doc->m_NewWallPoints[0], 12, 2, 1e-6);
    EXPECT_NEAR(doc->m_NewWallPoints[1].z, 6.0, 1e-6);
}

TEST_F(PlanViewTest, ButtonsFollowTheModeAndTheLock) {
    c_TopView& v = OpenView();
    auto wallUi = [&](int kind) {
        platform::CmdUI ui(plancmd::kWall);
        v.UpdateWallToolButton(ui, kind);
        return std::make_pair(ui.Enabled(), ui.Check());
    };
    EXPECT_EQ(wallUi(0), std::make_pair(true, 0));
    v.OnWallTool(false, false, true);
    EXPECT_EQ(wallUi(1), std::make_pair(true, 1));
    EXPECT_FALSE(wallUi(0).first);
    LeftClick(3, 3);
    platform::CmdUI pan(plancmd::kPan);
    v.UpdatePanButton(pan);
    EXPECT_FALSE(pan.Enabled());
    v.OnWallTool(false, false, true);
    doc->m_bScaffoldExists = true;
    EXPECT_FALSE(wallUi(0).first);
    v.TogglePanMode();
    EXPECT_EQ(v.m_mode, kModeHand);
    v.TogglePanMode();
    EXPECT_EQ(v.m_mode, kModeIdle);
}

TEST_F(PlanViewTest, TheWindowKeepsItsLimitsAndNumbersFinite) {
    c_TopView& v = OpenView();
    // A new view on an empty document: 20 x 20 from (-1, -1), widened to the aspect.
    EXPECT_DOUBLE_EQ(v.m_left, -1.0);
    EXPECT_DOUBLE_EQ(v.m_right, 19.0);
    v.OnSize(0, 800, 400);
    EXPECT_DOUBLE_EQ(v.m_bottom, -1.0);
    EXPECT_DOUBLE_EQ(v.m_left, -11.0);
    // A size of 0 leaves the projection as it was.
    v.OnSize(0, 0, 400);
    v.SetProjection(800, 0);
    EXPECT_EQ(v.m_cx, 800);
    EXPECT_DOUBLE_EQ(v.m_left, -11.0);
    // Width 0 (or not a number) is shown as 1.
    v.m_w = 0.0;
    v.m_h = std::nan("");
    v.SetProjection(400, 400);
    EXPECT_DOUBLE_EQ(v.m_right - v.m_left, 1.0);
    EXPECT_DOUBLE_EQ(v.m_top - v.m_bottom, 1.0);
    // Zooming in stops at 1 x 1, out at the scene range.
    v.ZoomIn(0.5, 3);
    EXPECT_DOUBLE_EQ(v.m_w, 1.0);
    for (int i = 0; i < 40; ++i) v.ZoomOut(0.5, 1);
    EXPECT_DOUBLE_EQ(v.m_w, 200.0);
    // Scrolling stops at the scene's edge.
    for (int i = 0; i < 100; ++i) v.OnHScroll(0, 0);
    EXPECT_DOUBLE_EQ(v.m_x0, -100.0);
    v.OnVScroll(6, 0);  // top: the largest y
    EXPECT_DOUBLE_EQ(v.m_y0 + v.m_h, 100.0);
    // The wheel and the arrow keys zoom by 0.05.
    v.m_w = v.m_h = 10.0;
    v.OnMouseWheel(0, 120, {0, 0});
    EXPECT_NEAR(v.m_w, 9.5, 1e-12);
    v.OnKeyDown(platform::VK_DOWN, 1, 0);
    EXPECT_NEAR(v.m_w, 9.975, 1e-12);
    // A window far wider than its grid draws no millions of grid lines.
    g_GLSettings.m_plan.sceneSizeMin = {-1e7f, -1e7f, 0};
    g_GLSettings.m_plan.sceneSizeMax = {1e7f, 1e7f, 0};
    v.m_w = v.m_h = 1e6;
    v.m_gridX = v.m_gridY = 1e-4;
    v.SetProjection(400, 400);
    ASSERT_TRUE(root->MakeCurrent());
    v.OnDraw();
    platform::ReleaseCurrentGlContext();
    EXPECT_TRUE(std::isfinite(v.m_uppX));
}

// The projection reaches the window's scroll bars, and a scroll code that
// the window gets moves the model window and the bar with it.
TEST_F(PlanViewTest, TheScrollBarsShowTheModelWindowAndScrollIt) {
    c_TopView& v = OpenView();
    EXPECT_TRUE(v.HasScrollBar(platform::SB_HORZ));
    EXPECT_TRUE(v.HasScrollBar(platform::SB_VERT));
    // 20 x 20 from (-1, -1) on 800 x 400: 0.05 m a pixel, shown from
    // x = -11 and y = -1; the scene runs from -100 to 100.
    v.OnSize(0, 800, 400);
    platform::ScrollBarInfo h = v.GetScrollInfo(platform::SB_HORZ);
    EXPECT_NEAR(h.min, -2000, 1);
    EXPECT_NEAR(h.max, 2000, 1);
    EXPECT_EQ(h.page, 800);
    EXPECT_NEAR(h.pos, -220, 1);
    // The vertical thumb counts from the top: y = -1 at the bottom of 400 px.
    const platform::ScrollBarInfo vert = v.GetScrollInfo(platform::SB_VERT);
    EXPECT_EQ(vert.page, 400);
    EXPECT_NEAR(vert.pos, vert.min + vert.max + 20 - 400, 1);

    // The window's hooks reach the view's handlers.
    platform::Window& window = v;
    const double x0 = v.m_x0;
    const double step = 0.04 * (v.m_right - v.m_left);
    window.OnHScroll(platform::SB_LINERIGHT, 0);
    EXPECT_NEAR(v.m_x0, x0 + step, 1e-9);
    EXPECT_NEAR(v.GetScrollPos(platform::SB_HORZ), h.pos + 32, 1);
    // The thumb dropped at a position shows the model window from there.
    window.OnHScroll(platform::SB_THUMBPOSITION, 100);
    EXPECT_NEAR(v.m_left, 5.0, 1e-9);
    EXPECT_NEAR(v.GetScrollPos(platform::SB_HORZ), 100, 1);
    // The vertical thumb at the top of its range shows the largest y.
    window.OnVScroll(platform::SB_THUMBTRACK, vert.min);
    EXPECT_NEAR(v.m_y0 + v.m_h, 100.0, v.m_uppY);
    EXPECT_NEAR(v.GetScrollPos(platform::SB_VERT), v.GetScrollInfo(platform::SB_VERT).min, 1);
    // The end of scrolling changes nothing.
    const int invalidated = v.InvalidateCount();
    window.OnVScroll(platform::SB_ENDSCROLL, 0);
    EXPECT_EQ(v.InvalidateCount(), invalidated);
}

TEST_F(PlanViewTest, TheDrawnPlanShowsTheWallsWhereTheModelHasThem) {
    BuildHouse();
    c_TopView& v = OpenView();
    v.SetCurrentWall(1, false);
    ASSERT_TRUE(v.MakeCurrent());
    v.OnDraw();
    std::vector<unsigned char> pixels(kWidth * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    ReleaseGLContext();
    auto at = [&](double x, double y) {
        const Point p = Px(x, y);
        const int row = kHeight - 1 - p.y;
        int darkest = 255;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int r = std::clamp(row + dy, 0, kHeight - 1);
                const int c = std::clamp(p.x + dx, 0, kWidth - 1);
                const unsigned char* px = &pixels[(r * kWidth + c) * 4];
                darkest = std::min(darkest, (px[0] + px[1] + px[2]) / 3);
            }
        return darkest;
    };
    EXPECT_LT(at(7.25, 10), 200);    // wall 3
    EXPECT_LT(at(12, 6.25), 200);    // wall 2
    EXPECT_GT(at(7.25, 6.25), 200);  // inside the house, between grid points: background
    EXPECT_GT(v.Paints(), 0);
    // The background is the plan's colour setting (0xAABBGGRR), as the
    // renderer's clear colour reads it.
    const uint32_t kept = g_GLSettings.m_tv.background_color;
    g_GLSettings.m_tv.background_color = 0xFF306090u;
    ASSERT_TRUE(v.MakeCurrent());
    v.OnDraw();
    const Point p = Px(7.25, 6.25);
    unsigned char rgba[4] = {};
    glReadPixels(p.x, kHeight - 1 - p.y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    ReleaseGLContext();
    g_GLSettings.m_tv.background_color = kept;
    EXPECT_EQ(rgba[0], 0x90);
    EXPECT_EQ(rgba[1], 0x60);
    EXPECT_EQ(rgba[2], 0x30);
}

// Straight walls are drawn in batches and a circular wall by itself in
// between: the batches must be closed around it (no GL error) and walls of
// both kinds show.
TEST_F(PlanViewTest, ACircularWallAmongStraightOnesIsDrawnBetweenTheBatches) {
    ASSERT_NE(AddWall(2, 2, 12, 2), nullptr);
    ASSERT_NE(AddWall(12, 2, 12, 10), nullptr);
    doc->m_bNewWallCircular = true;
    doc->m_NewWallPoints = {t_Point{4, 5, 0}, t_Point{4, 5, 6}, t_Point{10, 6, 0},
                            t_Point{10, 6, 6}};
    ASSERT_TRUE(doc->NewWall(nullptr));
    doc->m_bNewWallCircular = false;
    ASSERT_NE(AddWall(12, 10, 2, 10), nullptr);
    ASSERT_NE(AddWall(2, 10, 2, 2), nullptr);
    const c_Wall* arc = doc->GetWall(3);
    ASSERT_NE(dynamic_cast<const c_CircWall*>(arc), nullptr);
    c_TopView& v = OpenView();
    v.SetCurrentWall(0, false);
    ASSERT_TRUE(v.MakeCurrent());
    while (glGetError() != GL_NO_ERROR) {
    }
    v.OnDraw();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    std::vector<unsigned char> pixels(kWidth * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    ReleaseGLContext();
    auto darkest = [&](double x, double y) {
        const Point p = Px(x, y);
        const int row = kHeight - 1 - p.y;
        int d = 255;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int r = std::clamp(row + dy, 0, kHeight - 1);
                const int c = std::clamp(p.x + dx, 0, kWidth - 1);
                const unsigned char* px = &pixels[(r * kWidth + c) * 4];
                d = std::min(d, (px[0] + px[1] + px[2]) / 3);
            }
        return d;
    };
    EXPECT_LT(darkest(7.25, 2), 200);   // wall 1, drawn after the arc
    EXPECT_LT(darkest(7.25, 10), 200);  // wall 4, drawn before it
    EXPECT_LT(darkest(arc->m_planStart.x, arc->m_planStart.y), 200);
    EXPECT_LT(darkest(arc->m_planEnd.x, arc->m_planEnd.y), 200);
}

}  // namespace
}  // namespace plantest
