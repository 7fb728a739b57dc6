/*
 * Draws walls bent round the origin and checks the captured primitives by their distance from the
 * centre, area, height, count and colour. Because the centre is the origin, the plan radius alone
 * tells which circle a face lies on. Each test builds its wall with ArcWall, runs walldraw
 * functions inside Capture and measures the result with Radii, Area or Extent. Settings in
 * g_GLSettings and changes to the wall have to be made before the capture that depends on them.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "app/views/wall_drawing.h"
#include "tests/app/views/wall_gl_support.h"

namespace {

using viewtest::ArcWall;
using viewtest::Area;
using viewtest::Capture;
using viewtest::Drawn;
using viewtest::Extent;
using viewtest::P3;
using viewtest::Points;
using viewtest::Rect;
using walldraw::kRender;

constexpr double kPi = 3.14159265358979323846;

double PlanRadius(const P3& p) {
    return std::hypot(p[0], p[1]);
}

// Smallest and largest distance from the centre (the origin) in the plan.
std::pair<double, double> Radii(const std::vector<Drawn>& drawn) {
    // Without points the result stays {1e300, 0}, which no radius check here accepts.
    double lo = 1e300, hi = 0.0;
    for (const P3& p : Points(drawn)) {
        lo = std::min(lo, PlanRadius(p));
        hi = std::max(hi, PlanRadius(p));
    }
    return {lo, hi};
}

class CircularWallGl : public viewtest::WallGlTest {};

TEST_F(CircularWallGl, FacesLieOnTheirCylinders) {
    // Outward: the other face inside at 4.7; inward: outside at 5.3.
    for (const bool inward : {false, true}) {
        // The outline is 10 by 3 and the opening 2 by 1, which leaves 30 - 2 = 28 of developed
        // area.
        auto w = ArcWall(5.0, inward, {Rect(0, 0, 10, 3), Rect(4, 1, 6, 2)});
        const double rs = inward ? 5.3 : 4.7;
        ASSERT_NEAR(w->m_surfaceRadius, rs, 1e-6);
        const auto front = Capture([&] { walldraw::DrawFrontFace(*w, kRender); });
        const auto back = Capture([&] { walldraw::DrawBackFace(*w, kRender); });
        const auto [f0, f1] = Radii(front);
        const auto [b0, b1] = Radii(back);
        EXPECT_NEAR(f0, 5.0, 1e-3);
        EXPECT_NEAR(f1, 5.0, 1e-3);
        EXPECT_NEAR(b0, rs, 1e-3);
        EXPECT_NEAR(b1, rs, 1e-3);
        // Chords of at most ten degrees: a hair under the developed 28 m2.
        EXPECT_NEAR(Area(front), 28.0 * 0.9987, 0.02) << inward;
        // Only the arc length scales with the radius, not the height: about 27.96 on the front
        // becomes 26.29 at 4.7 and 29.64 at 5.3.
        EXPECT_NEAR(Area(back), 28.0 * 0.9987 * rs / 5.0, 0.02) << inward;
        EXPECT_NEAR(Extent(front).max[2], 3.0, 1e-3);
    }
}

TEST_F(CircularWallGl, OpeningRevealsGoRadially) {
    const struct {
        bool inward;
        double depth;
        double revealRadius;  // 0: no reveals
        bool openingInEdges;
    } cases[] = {
        {false, 0.0, 0, true},
        {false, 0.2, 5.2, true},  // a positive depth keeps its sides in the edge list too
        {false, -0.2, 4.8, false},
        {true, 0.2, 4.8, true},  // the other face outside: recessed inwards
    };
    for (const auto& c : cases) {
        auto w = ArcWall(5.0, c.inward, {Rect(0, 0, 10, 3), Rect(4, 1, 6, 2)});
        // Contour 0 is the outline and contour 1 the opening, in the order passed to ArcWall.
        w->m_contours[1].depth = c.depth;
        const auto reveals = Capture([&] { walldraw::DrawOpeningDepths(*w, kRender); });
        if (c.revealRadius == 0) {
            EXPECT_TRUE(reveals.empty());
        } else {
            const auto [lo, hi] = Radii(reveals);
            // A reveal runs between the front circle and revealRadius. Clamping both sides with
            // 5.0 lets one pair of checks serve both directions: for 4.8 the lower check bites,
            // for 5.2 the upper one.
            EXPECT_NEAR(std::min(lo, 5.0), std::min(c.revealRadius, 5.0), 1e-3) << c.depth;
            EXPECT_NEAR(std::max(hi, 5.0), std::max(c.revealRadius, 5.0), 1e-3) << c.depth;
            // Four sides of 1 m and 2 m (along the arc), 0.2 deep.
            EXPECT_NEAR(Area(reveals), 6 * 0.2, 0.05) << c.depth;
        }
        const auto edges = Capture([&] { walldraw::DrawEdgeFaces(*w, kRender); });
        // Horizontal edges run between the two circles: their mean length
        // is the arc's at the mean radius.
        const double k = (5.0 + w->m_surfaceRadius) / 10.0;
        // Two arcs of 10 and two ends of 3, across the wall's thickness of 0.3. With the other
        // face at 4.7, k is 0.97 and the outline gives (19.4 + 6) * 0.3 = 7.62; the opening adds
        // (3.88 + 2) * 0.3 = 1.764.
        const double outline = (2 * 10 * k + 2 * 3) * 0.3;
        const double opening = (2 * 2 * k + 2 * 1) * 0.3;
        EXPECT_NEAR(Area(edges), outline + (c.openingInEdges ? opening : 0.0), 0.05) << c.depth;
    }
}

TEST_F(CircularWallGl, RoofRingClosesOverTheCentreOnLongWalls) {
    g_GLSettings.m_wall.wallRoofOverstand = 200;
    // The lengths are angle times radius 2: 0.85 pi is a sweep of 153 degrees, where the roof
    // closes to a cone, and 0.7 pi is 126 degrees, where it stays an open ring.
    const struct {
        double length;
        bool cone;
    } cases[] = {{0.85 * kPi * 2.0, true}, {0.7 * kPi * 2.0, false}};
    for (const auto& c : cases) {
        auto w = ArcWall(2.0, false, {Rect(0, 0, c.length, 3)});
        for (auto& o : w->m_roofOutstanding) o = {0.5, 0.1, 0, 0};
        // Called once the overhangs are set, so that corner points depending on them are up to
        // date for the drawing.
        w->CalcCornerPoints();
        const auto roof = Capture([&] { walldraw::DrawRoofOverstand(*w, kRender, 1); });
        ASSERT_FALSE(roof.empty());
        const auto [lo, hi] = Radii(roof);
        EXPECT_NEAR(hi, 2.5, 1e-3) << c.length;  // db outside the wall circle
        // A cone reaches the centre, so its smallest radius is 0; the ring stops at the wall
        // circle of 2.0.
        EXPECT_NEAR(lo, c.cone ? 0.0 : 2.0, 1e-3) << c.length;
        if (c.cone) {
            // The apex rises at the eaves' slope: 0.2 + 2 * 0.1 / 0.5 above the top.
            EXPECT_NEAR(Extent(roof).max[2], 3.0 + 0.2 + 0.4, 1e-3);
        } else {
            EXPECT_NEAR(Extent(roof).max[2], 3.2, 1e-3);
        }
    }
}

TEST_F(CircularWallGl, GroundBandOnTheFrontCircle) {
    g_GLSettings.m_wall.wallGroundOverstand = 1;
    auto w = ArcWall(5.0, false, {Rect(0, 0, 10, 3)}, 1.0);
    const auto band = Capture([&] { walldraw::DrawGroundOverstand(*w, kRender); });
    ASSERT_FALSE(band.empty());
    const auto [lo, hi] = Radii(band);
    EXPECT_NEAR(lo, 5.0, 1e-3);
    EXPECT_NEAR(hi, 7.0, 1e-3);  // the front offset, outwards
    // The band fills the height from 0 up to the 1.0 passed to ArcWall.
    EXPECT_NEAR(Extent(band).min[2], 0.0, 1e-3);
    EXPECT_NEAR(Extent(band).max[2], 1.0, 1e-3);
}

TEST_F(CircularWallGl, OutlinesEdgesAndNormal) {
    auto w = ArcWall(5.0, false, {Rect(0, 0, 10, 3)});
    const auto front = Capture([&] { walldraw::DrawFrontOutline(*w, kRender); });
    // A closed loop has as many segments as points, so the count also shows that the last point
    // joins the first.
    EXPECT_EQ(front.size(), w->m_arcPoints.Count());  // one closed loop
    const auto ends = Capture([&] { walldraw::DrawEndEdges(*w, kRender); });
    ASSERT_EQ(ends.size(), 3u);
    for (const Drawn& d : ends) {
        EXPECT_NEAR(PlanRadius(d.points[0]), 5.0, 1e-3);
        EXPECT_NEAR(PlanRadius(d.points[1]), 4.7, 1e-3);
    }
    // The normal starts on the front circle at the middle of the outline.
    const auto normal = Capture([&] { walldraw::DrawNormal(*w); });
    ASSERT_EQ(normal.size(), 1u);
    // Half the length of 10 on a radius of 5 is an angle of 1 radian, and half the height of 3 is
    // 1.5.
    EXPECT_TRUE(viewtest::Touches(normal, {5 * std::cos(1.0), 5 * std::sin(1.0), 1.5}));

    // Grey outlines: the front in the current colour, the rest in grey.
    const auto grey = Capture([&] {
        glColor3f(1, 0, 0);
        walldraw::DrawOutlinesGrey(*w, kRender);
    });
    // The front and back outlines have the same number of segments, and the three end edges come
    // on top. The front is drawn first, so the first item is red and the last one grey.
    ASSERT_EQ(grey.size(), 2 * front.size() + 3);
    EXPECT_EQ(grey.front().colors[0][0], 1.0f);
    EXPECT_NEAR(grey.back().colors[0][0], 0.6f, 1e-3);
    EXPECT_NEAR(grey.back().colors[0][2], 0.6f, 1e-3);
}

TEST_F(CircularWallGl, BodyDrawsTheEdgeFacesUnlitInWhite) {
    auto w = ArcWall(5.0, false, {Rect(0, 0, 10, 3)});
    // Switched on beforehand, so that finding it off after DrawBody shows that the call itself
    // turned it off and left it so.
    glEnable(GL_LIGHTING);
    const auto faces = Capture([&] {
        glColor3f(0, 0, 1);
        walldraw::DrawFrontFace(*w, kRender);
        walldraw::DrawBackFace(*w, kRender);
    });
    const auto body = Capture([&] { walldraw::DrawBody(*w, kRender); });
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    const auto edges = Capture([&] { walldraw::DrawEdgeFaces(*w, kRender); });
    // The body is both faces plus the edge faces. The edge faces come last, so the last item's
    // colour is theirs.
    ASSERT_EQ(body.size(), faces.size() + edges.size());
    EXPECT_EQ(body.back().colors[0], (std::array<float, 4>{1, 1, 1, 1}));
}

TEST_F(CircularWallGl, AVanishingRadiusDrawsOverhangsAsLaidOut) {
    g_GLSettings.m_wall.wallRoofOverstand = 200;
    // A length of 10 on this radius would wind round the centre thousands of times, so the roof
    // has to be drawn straight instead of bent.
    auto w = ArcWall(0.0005, false, {Rect(0, 0, 10, 3)});
    for (auto& o : w->m_roofOutstanding) o = {0.5, 0.1, 0, 0};
    w->CalcCornerPoints();
    const auto roof = Capture([&] { walldraw::DrawRoofOverstand(*w, kRender, 1); });
    ASSERT_EQ(roof.size(), 10u);  // one straight slab
    for (const P3& p : Points(roof)) {
        for (double v : p) EXPECT_TRUE(std::isfinite(v));
        EXPECT_GE(p[2], 2.9 - 1e-3);
        EXPECT_LE(p[2], 3.2 + 1e-3);
    }
    const auto box = Extent(roof);
    // Points flung far out by a division by the tiny radius would break this bound, even though
    // they are finite.
    EXPECT_LT(box.max[0] - box.min[0], 11.0);
}

}  // namespace
