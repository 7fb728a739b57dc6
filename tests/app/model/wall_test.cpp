#include "app/model/wall.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/model/gl_settings.h"
#include "tests/app/model/wall_test_support.h"

namespace {

using walltest::Build;
using walltest::Facade;
using walltest::Rect;
using walltest::WorldOf;

const t_Point kWallSouth(0, -1, 0);  // a wall facing the negative y axis
constexpr double kWallPi = 3.14159265358979323846;

void ExpectWallPointNear(const t_Point& a, const t_Point& b, double tol = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Wall, FreshWall) {
    c_FlatWall w(7, nullptr);
    EXPECT_EQ(w.m_kind, c_Wall::kStraightKind);
    EXPECT_EQ(w.m_name, "7");
    EXPECT_EQ(w.m_boxMax, t_Point(-2147483648.0, -2147483648.0, -2147483648.0));
    EXPECT_EQ(w.m_boxMin, t_Point(2147483648.0, 2147483648.0, 2147483648.0));
    EXPECT_EQ(w.m_bottomRightIndex, 0xFFFF);
    EXPECT_FLOAT_EQ(w.m_thickness, 0.365f);
    EXPECT_FLOAT_EQ(w.m_frontOffset, 2.0f);
    EXPECT_FLOAT_EQ(w.GetLength(), 0.0f);
    // Nothing to derive yet: the corner and box operations leave the wall be.
    w.CalcCornerPoints();
    w.CalcBoundingBox();
    w.UpdateContour();
    EXPECT_EQ(w.m_planEnd, t_Point());
    EXPECT_EQ(w.m_bottomRightIndex, 0xFFFF);
    EXPECT_EQ(w.FindSnapPoint({0, 0, 0}), 0);
}

TEST(Wall, PlacementFromNormal) {
    const struct {
        t_Point n;
        t_Point rotate;
    } cases[] = {
        {{0, -1, 0}, {270, 0, 0}},  {{1, 0, 0}, {0, 90, 270}}, {{0, 1, 0}, {90, 0, 180}},
        {{-1, 0, 0}, {0, 270, 90}}, {{0, 0, 1}, {0, 0, 0}},  // horizontal: no turn in the plan
    };
    for (const auto& c : cases) {
        c_FlatWall w(1, nullptr);
        w.m_normal = c.n;
        w.CalcPlacementFromNormal();
        ExpectWallPointNear(w.m_rotate, c.rotate, 1e-4);
        // The normal becomes the facade z axis and, for a vertical wall, the
        // world's up axis the facade y axis.
        const Matrix4d& m = w.m_worldToFacade;
        ExpectWallPointNear(c.n.Transform(m), {0, 0, 1}, 1e-12);
        if (c.n.z == 0.0) ExpectWallPointNear(t_Point(0, 0, 1).Transform(m), {0, 1, 0}, 1e-12);

        // The angles rebuild the same placement.
        c_FlatWall again(2, nullptr);
        again.m_rotate = w.m_rotate;
        again.CalcPlacementFromAngles();
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(again.m_worldToFacade[i], m[i], 1e-6) << i;
    }
    c_FlatWall south(1, nullptr);
    south.m_normal = kWallSouth;
    south.CalcPlacementFromNormal();
    ExpectWallPointNear(t_Point(1, 0, 0).Transform(south.m_worldToFacade), {1, 0, 0}, 1e-12);
    ExpectWallPointNear(t_Point(0, 0, 1).Transform(south.m_worldToFacade), {0, 1, 0}, 1e-12);
}

TEST(Wall, PlacementPutsTheLeftEdgeAtZeroAndThePlaneAtZ0) {
    const t_Point n(0.6, -0.8, 0);
    c_FlatWall w(1, nullptr);
    Build(w, n, {3.25, -1.5, 0.5}, {Rect(0, 0, 6, 2.5), Rect(1, 1, 2, 2)});
    t_Point least;
    w.GetContourMin(least, 0);
    EXPECT_NEAR(least.x, 0.0, 1e-9);
    for (const t_Point& f : w.m_facadePoints) EXPECT_NEAR(f.z, 0.0, 1e-9);
    EXPECT_NEAR(w.m_facadeMax.x, 6.0, 1e-9);
    EXPECT_NEAR(w.m_facadeMax.y, 3.0, 1e-9);  // facade y is the world height
    EXPECT_NEAR(w.m_facadeMin.y, 0.5, 1e-9);
    // Facade and world points stay twins.
    for (uint32_t k = 0; k < w.PointCount(); ++k) {
        ExpectWallPointNear(w.m_facadePoints[k].Transform(w.m_facadeToWorld), w.m_worldPoints[k], 1e-9);
    }
}

TEST(Wall, RoundPointsToMillimetres) {
    c_FlatWall w(1, nullptr);
    w.AppendPoint({1.23449, -0.0005, 2.0006}, 1, 0);
    w.RoundPoints();
    ExpectWallPointNear(w.m_worldPoints[0], {1.234, 0.0, 2.001}, 1e-12);
}

// A 10 x 3 m wall facing south, with a 2 x 1 m opening from x 4 to 6 and
// height 1 to 2, its left edge at world (2, 5).
class WallWithOpening : public ::testing::Test {
protected:
    void SetUp() override {
        Build(w, kWallSouth, {2, 5, 0}, {Rect(0, 0, 10, 3), Rect(4, 1, 6, 2)});
        w.UpdateContour();
    }
    c_FlatWall w{3, nullptr};
};

TEST_F(WallWithOpening, ContoursExtentsAndCorners) {
    ASSERT_EQ(w.ContourCount(), 2u);
    ASSERT_EQ(w.PointCount(), 8u);
    const std::vector<t_Point> outer(w.m_facadePoints.begin(), w.m_facadePoints.begin() + 4);
    EXPECT_EQ(outer, (std::vector<t_Point>{{0, 3, 0}, {10, 3, 0}, {10, 0, 0}, {0, 0, 0}}));
    EXPECT_EQ(w.m_topLeftIndex, 0);
    EXPECT_EQ(w.m_bottomRightIndex, 2);
    EXPECT_EQ(w.FindTopLeft(), 0);
    EXPECT_EQ(w.FindBottomRight(), 2);
    EXPECT_FLOAT_EQ(w.GetLength(), 10.0f);
    ExpectWallPointNear(w.m_move, {-2, 0, 5});
    ExpectWallPointNear(w.m_facadeMin, {0, 0, w.m_facadeMin.z});
    ExpectWallPointNear(w.m_facadeMax, {10, 3, w.m_facadeMax.z});

    t_Point lo, hi;
    EXPECT_EQ(w.GetContourMin(lo, 1), t_Point(2, 5, 0));
    EXPECT_EQ(w.GetContourMax(hi), t_Point(12, 5, 3));
    Matrix4d lift;
    lift[14] = 1.0;
    ASSERT_TRUE(w.GetContourBoxIn(lift, &lo, &hi));
    EXPECT_EQ(lo, t_Point(2, 5, 1));
    EXPECT_EQ(hi, t_Point(12, 5, 4));
    w.CalcBoundingBox();
    EXPECT_EQ(w.m_boxMin, t_Point(2, 5, 0));
    EXPECT_EQ(w.m_boxMax, t_Point(12, 5, 3));

    // Slopes of the outer edges; index 3 closes the contour.
    EXPECT_FLOAT_EQ(w.GetEdgeSlope(0), 0.0f);
    EXPECT_FLOAT_EQ(w.GetEdgeSlope(1), 90.0f);
    EXPECT_FLOAT_EQ(w.GetEdgeSlope(3), 90.0f);
    EXPECT_FLOAT_EQ(w.GetEdgeSlope(7), 90.0f);

    w.m_roofOutstanding[0] = {0.5, 0.1, 0, 0};
    w.CalcCornerPoints();
    EXPECT_EQ(w.m_planStart, t_Point(2, 5, 3));
    EXPECT_EQ(w.m_planEnd, t_Point(12, 5, 0));
    ExpectWallPointNear(w.m_backStart, {2, 5.365, 3}, 1e-6);
    ExpectWallPointNear(w.m_frontStart, {2, 3, 0});
    ExpectWallPointNear(w.m_frontEnd, {12, 3, 0});
    ExpectWallPointNear(w.m_roofStart, {2, 4.5, 2.9});
    ExpectWallPointNear(w.m_roofEnd, {12, 4.5, 2.9});  // the last top edge's overstand

    // Back twins: the corners use the precomputed back corners with their
    // own height, other points move back by the thickness.
    const t_Point topLeftBack = w.GetBackPoint(w.m_worldPoints, 0);
    ExpectWallPointNear(topLeftBack, {w.m_backStart.x, w.m_backStart.y, 3});
    ExpectWallPointNear(w.GetBackPoint(w.m_worldPoints, 5), {6, 5.365, 2}, 1e-6);
    EXPECT_EQ(w.GetBackPoint(w.m_worldPoints, 99), t_Point());

    t_Point a, b;
    const t_Point end = w.GetFrontLine(0, 1.5f, a, b);
    ExpectWallPointNear(a, {2, 3.5, 0});
    ExpectWallPointNear(b, {12, 3.5, 0});
    EXPECT_EQ(end, b);
    EXPECT_NEAR(w.GetNormalAngle(0.0), kTwoPiF - kWallPi / 2, 1e-6);
}

TEST_F(WallWithOpening, ReleaseDataInMillimetres) {
    const auto& top = w.m_release.m_topChain;
    const auto& base = w.m_release.m_baseChain;
    ASSERT_EQ(top.size(), 2u);
    ASSERT_EQ(base.size(), 2u);
    // Right angles come out exact: 9000, 0, 27000, 18000.
    const t_WallPoint expected[] = {
        {0, 3000, 9000, -1}, {10000, 3000, 0, -1}, {10000, 0, 27000, -1}, {0, 0, 18000, -1}};
    const t_WallPoint* got[] = {&top[0], &top[1], &base[0], &base[1]};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(got[k]->x, expected[k].x) << k;
        EXPECT_EQ(got[k]->y, expected[k].y) << k;
        EXPECT_EQ(got[k]->angle, expected[k].angle) << k;
        EXPECT_EQ(got[k]->connect, -1);
    }
    ASSERT_EQ(w.m_release.m_openings.size(), 1u);
    const TWallRectRec& r = w.m_release.m_openings[0];
    EXPECT_EQ(r.Left, 4000);
    EXPECT_EQ(r.Top, 2000);
    EXPECT_EQ(r.Right, 6000);
    EXPECT_EQ(r.Bottom, 1000);
    EXPECT_EQ(r.Depth, 0);
    EXPECT_EQ(r.RightRect, 1);
    EXPECT_EQ(r.Consider_for_Scaffold, 1);

    w.m_contours[1].depth = 0.2;
    w.m_contours[1].tolerantOff = 1;
    w.m_contours[1].scaffoldOff = 1;
    w.UpdateContour();
    const TWallRectRec& deep = w.m_release.m_openings[0];
    EXPECT_EQ(deep.Depth, 200);
    EXPECT_EQ(deep.RightRect, 0);
    EXPECT_EQ(deep.Consider_for_Scaffold, 0);
}

TEST(WallContour, CanonicalOrderWhateverTheEntry) {
    const std::vector<t_Point> canonical = {{0, 3, 0}, {10, 3, 0}, {10, 0, 0}, {0, 0, 0}};
    const t_Point corners[] = {{0, 0, 0}, {0, 3, 0}, {10, 3, 0}, {10, 0, 0}};  // clockwise
    for (int start = 0; start < 4; ++start) {
        for (int dir : {1, -1}) {
            walltest::Contour entered;
            for (int k = 0; k < 4; ++k) entered.push_back(corners[((start + dir * k) % 4 + 4) % 4]);
            c_FlatWall w(1, nullptr);
            Build(w, kWallSouth, {0, 0, 0}, {entered});
            w.UpdateContour();
            EXPECT_EQ(Facade(w), canonical) << "start " << start << " dir " << dir;
            EXPECT_EQ(w.m_bottomRightIndex, 2);
            EXPECT_EQ(w.m_release.m_topChain.size(), 2u);
            EXPECT_EQ(w.m_release.m_baseChain.size(), 2u);
        }
    }
}

TEST(WallContour, OverstandsStayWithTheirEdgesWhenTheContourIsReversed) {
    // Counter-clockwise: the top edge runs from (10,3) to (0,3) and carries
    // its overstand on its first point, (10,3).
    c_FlatWall w(1, nullptr);
    Build(w, kWallSouth, {0, 0, 0}, {{{0, 0, 0}, {10, 0, 0}, {10, 3, 0}, {0, 3, 0}}});
    w.m_roofOutstanding[2] = {0.5, 0.1, 0.2, 0.3};
    w.m_textureVertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    w.UpdateContour();
    ASSERT_EQ(Facade(w)[0], t_Point(0, 3, 0));
    // The top edge now starts at point 0 and still has its overstand.
    EXPECT_DOUBLE_EQ(w.m_roofOutstanding[0].db, 0.5);
    EXPECT_DOUBLE_EQ(w.m_roofOutstanding[0].r, 0.3);
    for (int k = 1; k < 4; ++k) EXPECT_DOUBLE_EQ(w.m_roofOutstanding[k].db, 0.0) << k;
    // Texture vertices follow their points.
    EXPECT_EQ(w.m_textureVertices[0], t_Point(0, 1, 0));
    EXPECT_EQ(w.m_textureVertices[1], t_Point(1, 1, 0));

    // Rotating an already clockwise contour keeps each overstand on its point.
    c_FlatWall cw(2, nullptr);
    Build(cw, kWallSouth, {0, 0, 0}, {{{10, 3, 0}, {10, 0, 0}, {0, 0, 0}, {0, 3, 0}}});
    cw.m_roofOutstanding[3] = {0.5, 0, 0, 0};  // on (0,3), the top edge's start
    cw.UpdateContour();
    EXPECT_DOUBLE_EQ(cw.m_roofOutstanding[0].db, 0.5);
}

TEST(WallContour, ShortEdgesGetAngleMinusOne) {
    // Facade points entered directly (no rounding): the edge from (10, 0.0005)
    // down to (10, 0) is shorter than a millimetre.
    c_FlatWall w(1, nullptr);
    for (const t_Point& p : {t_Point(0, 3, 0), t_Point(10, 3, 0), t_Point(10, 0.0005, 0),
                             t_Point(10, 0, 0), t_Point(0, 0, 0)}) {
        w.AppendPoint(p, 0, 0);
    }
    w.UpdateContour();
    ASSERT_EQ(w.m_bottomRightIndex, 3);
    ASSERT_EQ(w.m_release.m_topChain.size(), 3u);
    EXPECT_EQ(w.m_release.m_topChain[2].angle, 27000);
    EXPECT_EQ(w.m_release.m_baseChain[0].angle, -100);
}

TEST(WallContour, TooFewPointsLeaveTheReleaseEmpty) {
    for (int points = 0; points <= 2; ++points) {
        c_FlatWall w(1, nullptr);
        for (int k = 0; k < points; ++k) w.AppendPoint({double(k), 1.0, 0}, 0, 0);
        w.UpdateContour();
        EXPECT_TRUE(w.m_release.m_topChain.empty());
        EXPECT_TRUE(w.m_release.m_baseChain.empty());
        EXPECT_TRUE(w.m_release.m_openings.empty());
        EXPECT_EQ(w.NormalFromFirstPoints(false), false);
    }
}

TEST(WallContour, TriangleCornersSkipTheMissingRoofEdge) {
    // Top-left (0,3), bottom-right (10,0) at index 1: the top chain has no edge.
    c_FlatWall w(1, nullptr);
    Build(w, kWallSouth, {0, 0, 0}, {{{0, 3, 0}, {10, 0, 0}, {0, 0, 0}}});
    w.UpdateContour();
    ASSERT_EQ(w.m_bottomRightIndex, 1);
    w.m_roofOutstanding[0] = {0.5, 0.1, 0, 0};
    w.m_roofOutstanding[2] = {7.0, 7.0, 0, 0};
    w.CalcCornerPoints();
    ExpectWallPointNear(w.m_roofStart, {0, -0.5, 2.9});
    ExpectWallPointNear(w.m_roofEnd, {10, 0, 3});  // no overstand at the end
}

TEST(WallContour, NormalFromFirstPoints) {
    c_FlatWall w(1, nullptr);
    for (const t_Point& p : {t_Point(0, 0, 0), t_Point(1, 0, 0), t_Point(0, 0, 1)}) {
        w.AppendPoint(p, 1, 0);
    }
    ASSERT_TRUE(w.NormalFromFirstPoints(false));
    ExpectWallPointNear(w.m_normal, {0, -1, 0});
    ASSERT_TRUE(w.NormalFromFirstPoints(true));
    ExpectWallPointNear(w.m_normal, {0, 1, 0});
}

TEST(WallPoints, ContourNavigation) {
    c_FlatWall w(1, nullptr);
    Build(w, kWallSouth, {0, 0, 0},
          {Rect(0, 0, 10, 3), Rect(1, 1, 2, 2), {{4, 1, 0}, {5, 2, 0}, {6, 1, 0}}});
    int first = -1, last = -1;
    EXPECT_EQ(w.GetContourOfPoint(5, &first, &last), 1);
    EXPECT_EQ(first, 4);
    EXPECT_EQ(last, 7);
    EXPECT_EQ(w.GetContourOfPoint(-3), 0);
    EXPECT_EQ(w.GetContourOfPoint(11), -1);
    EXPECT_EQ(w.NextPointInContour(7), 4);  // never a point of contour 2
    EXPECT_EQ(w.PrevPointInContour(4), 7);
    EXPECT_EQ(w.NextPointInContour(8), 9);
    EXPECT_EQ(w.PrevPointInContour(8), 10);
    EXPECT_EQ(w.NextPointInContour(11), -1);
    EXPECT_EQ(w.NextPointInContour(-1), -1);

    c_FlatWall none(2, nullptr);
    EXPECT_EQ(none.GetContourOfPoint(0), -1);
}

TEST(WallPoints, InsertAppendAndSet) {
    c_FlatWall w(1, nullptr);
    // Without contours only AppendPoint can start the wall.
    EXPECT_FALSE(w.InsertPoint({1, 1, 1}, 0, -1, -1));
    EXPECT_EQ(w.PointCount(), 0u);
    ASSERT_TRUE(w.AppendPoint({0, 0, 0}, 0, 7));
    ASSERT_EQ(w.ContourCount(), 1u);
    w.AppendPoint({10, 0, 0}, 0, 0);
    w.AppendPoint({10, 3, 0}, 0, 0);
    w.m_roofOutstanding[1] = {1, 1, 1, 1};
    ASSERT_TRUE(w.InsertPoint({5, 0, 0}, 0, 0, -1));
    EXPECT_EQ(Facade(w), (std::vector<t_Point>{{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 3, 0}}));
    EXPECT_DOUBLE_EQ(w.m_roofOutstanding[1].db, 0.0);  // the new point's overstand
    EXPECT_DOUBLE_EQ(w.m_roofOutstanding[2].db, 1.0);
    EXPECT_EQ(w.m_contours[0].count, 4);

    // A second contour; inserting after an index outside a named contour is
    // refused, appending to a contour beyond the last goes to the last.
    w.m_contours.Append(ContourData{});
    ASSERT_TRUE(w.AppendPoint({2, 1, 0}, 0, 1));
    EXPECT_FALSE(w.InsertPoint({3, 1, 0}, 0, 0, 1));
    ASSERT_TRUE(w.AppendPoint({3, 1, 0}, 0, 9));
    EXPECT_EQ(w.m_contours[1].count, 2);
    EXPECT_EQ(w.PointCount(), 6u);
    EXPECT_EQ(w.m_worldPoints.Count(), w.m_roofOutstanding.Count());

    // A world point whose facade z comes out tiny is snapped onto the plane.
    w.SetPoint({1, 2, 3e-6}, 1, 0);
    EXPECT_EQ(w.m_facadePoints[0], t_Point(1, 2, 0));
    EXPECT_EQ(w.m_worldPoints[0], t_Point(1, 2, 3e-6));
    w.SetPoint({7, 7, 7}, 0, 99);  // ignored
    EXPECT_EQ(w.PointCount(), 6u);
}

TEST(WallPoints, InsertGoesThroughThePlacement) {
    c_FlatWall w(1, nullptr);
    Build(w, kWallSouth, {2, 5, 0}, {Rect(0, 0, 10, 3)});
    w.UpdateContour();
    ASSERT_TRUE(w.InsertPoint({5, 4, 0}, 0, 0, 0));  // facade point after the top-left
    ExpectWallPointNear(w.m_worldPoints[1], {7, 5, 4});
    ASSERT_TRUE(w.InsertPoint(WorldOf(kWallSouth, {2, 5, 0}, 7, 3.5), 1, 1, 0));
    ExpectWallPointNear(w.m_facadePoints[2], {7, 3.5, 0});
}

TEST(WallPoints, DeleteCodes) {
    c_FlatWall tri(1, nullptr);
    Build(tri, kWallSouth, {0, 0, 0}, {{{0, 0, 0}, {5, 3, 0}, {10, 0, 0}}});
    EXPECT_EQ(tri.DeletePoint(1), c_Wall::kDeleteKeepsOuter);
    EXPECT_EQ(tri.PointCount(), 3u);

    c_FlatWall w(2, nullptr);
    Build(w, kWallSouth, {0, 0, 0},
          {Rect(0, 0, 10, 3), {{4, 1, 0}, {5, 2, 0}, {6, 1, 0}}, Rect(7, 1, 8, 2)});
    EXPECT_EQ(w.DeletePoint(11), c_Wall::kDeleteNoContour);
    EXPECT_EQ(w.DeletePoint(-1), c_Wall::kDeleteNoContour);
    // A point of the three-point opening takes the whole opening with it.
    EXPECT_EQ(w.DeletePoint(5), 2);
    EXPECT_EQ(w.ContourCount(), 2u);
    EXPECT_EQ(w.PointCount(), 8u);
    EXPECT_EQ(w.m_facadePoints[4], t_Point(7, 1, 0));
    // A point of a four-point contour.
    EXPECT_EQ(w.DeletePoint(7), 0);
    EXPECT_EQ(w.m_contours[1].count, 3);
    EXPECT_EQ(w.DeletePoint(0), 0);
    EXPECT_EQ(w.m_contours[0].count, 3);
    EXPECT_EQ(w.m_worldPoints.Count(), w.m_facadePoints.Count());
    EXPECT_EQ(w.m_worldPoints.Count(), w.m_roofOutstanding.Count());
}

TEST(WallPoints, FindPoint) {
    c_FlatWall w(1, nullptr);
    Build(w, kWallSouth, {0.5, 0, 0}, {Rect(0, 0, 10, 3)});
    const t_Point p3 = w.m_worldPoints[3];
    EXPECT_EQ(w.FindPoint(p3 + t_Point(0, 0, 0.0009), 1), 3);
    EXPECT_EQ(w.FindPoint(p3 + t_Point(0, 0.001, 0), 1), -1);
    EXPECT_EQ(w.FindPoint(w.m_facadePoints[2], 0), 2);
    EXPECT_EQ(w.FindPoint(w.m_facadePoints[2], 1), -1);
    c_FlatWall empty(2, nullptr);
    EXPECT_EQ(empty.FindPoint({0, 0, 0}, 1), -1);
}

// Outer points 0 (0,3), 1 (3,4), 2 (7,4), 3 (10,3), 4 (10,0), 5 (0,0) and an
// opening 6..9 from x 4 to 6.
class PointMoves : public ::testing::Test {
protected:
    void SetUp() override {
        Build(w, kWallSouth, {0, 0, 0},
              {{{0, 3, 0}, {3, 4, 0}, {7, 4, 0}, {10, 3, 0}, {10, 0, 0}, {0, 0, 0}},
               Rect(4, 1, 6, 2)});
        w.UpdateContour();
    }
    c_FlatWall w{1, nullptr};
};

TEST_F(PointMoves, ValidatePointMove) {
    ASSERT_EQ(w.m_topLeftIndex, 0);
    ASSERT_EQ(w.m_bottomRightIndex, 4);
    const struct {
        int i;
        double x;
        uint8_t result;
        double clamped;
    } cases[] = {
        {0, 4.0, 2, 0.0},    // the top-left point stays at the left edge
        {4, 3.0, 2, 10.0},   // the bottom-right point stays at the right edge
        {3, 8.0, 2, 10.0},   // above the bottom-right at its x: held there
        {1, 2.0, 1, 2.0},    // free between its neighbours
        {1, 12.0, 2, 7.0},   // beyond the right edge, then held by its neighbour
        {1, -1.0, 2, 0.0},   // beyond the left edge
        {2, 2.0, 2, 3.0},    // may not pass its left neighbour
        {7, 12.0, 2, 10.0},  // an opening point is held only by the wall's edges
        {7, 8.0, 1, 8.0},    //
    };
    for (const auto& c : cases) {
        double x = c.x;
        t_Point world(-1, -1, -1);
        EXPECT_EQ(w.ValidatePointMove(c.i, &world, &x), c.result) << c.i << " " << c.x;
        EXPECT_DOUBLE_EQ(x, c.clamped) << c.i << " " << c.x;
        if (c.result == 2) {
            EXPECT_EQ(world.z, -1.0);  // only x and y are written
            EXPECT_NE(world.x, -1.0);
        }
    }
    double x = 1;
    EXPECT_EQ(w.ValidatePointMove(10, nullptr, &x), 0);
    EXPECT_EQ(w.ValidatePointMove(1, nullptr, nullptr), 1);
}

TEST_F(PointMoves, ValidateEdgeMove) {
    const struct {
        int i, j;
        double x;
        uint8_t result;
        double clamped;
    } cases[] = {
        {0, 5, 2.0, 1, 2.0},    // the left edge moves freely inside its neighbours
        {0, 5, 3.5, 0, 3.5},    // ...but may not pass point 1: refused, not clamped
        {3, 4, 11.0, 1, 11.0},  // the right edge
        {3, 4, 6.0, 0, 6.0},    // passing point 2
        {6, 7, 5.0, 1, 5.0},    // an opening's side (4,1)-(4,2)
        {6, 7, 12.0, 2, 10.0},  // held by the wall's right edge
        {6, 7, -2.0, 2, 0.0},   // and by its left edge
    };
    for (const auto& c : cases) {
        double x1 = c.x, x2 = c.x;
        EXPECT_EQ(w.ValidateEdgeMove(c.i, nullptr, &x1, c.j, nullptr, &x2), c.result)
            << c.i << "-" << c.j << " to " << c.x;
        EXPECT_DOUBLE_EQ(x1, c.clamped);
        EXPECT_DOUBLE_EQ(x2, c.clamped);
    }
    double a = 1, b = 1;
    EXPECT_EQ(w.ValidateEdgeMove(0, nullptr, &a, 99, nullptr, &b), 0);
    EXPECT_EQ(w.ValidateEdgeMove(0, nullptr, nullptr, 5, nullptr, &b), 1);
}

TEST(WallPoints, EdgeMoveOfAnInnerStep) {
    // Top chain with a vertical step at x 4: points 1 (4,3) and 2 (4,5).
    c_FlatWall w(1, nullptr);
    Build(w, kWallSouth, {0, 0, 0},
          {{{0, 3, 0}, {4, 3, 0}, {4, 5, 0}, {10, 5, 0}, {10, 0, 0}, {0, 0, 0}}});
    w.UpdateContour();
    ASSERT_EQ(w.m_bottomRightIndex, 4);
    double x1 = 6, x2 = 6;
    // Neither point is held by its partner.
    EXPECT_EQ(w.ValidateEdgeMove(1, nullptr, &x1, 2, nullptr, &x2), 1);
    EXPECT_EQ(x1, 6.0);
    x1 = x2 = 12;
    t_Point wp;
    EXPECT_EQ(w.ValidateEdgeMove(1, &wp, &x1, 2, nullptr, &x2), 2);
    EXPECT_EQ(x1, 10.0);
    EXPECT_EQ(x2, 10.0);
    EXPECT_EQ(wp.x, w.m_worldPoints[4].x);
}

TEST(WallPoints, FindSnapPointOnAVerticalEdge) {
    // The step at x 4 is a vertical edge: points 1 and 2 share a plan position.
    c_FlatWall w(1, nullptr);
    Build(w, kWallSouth, {0, 0, 0},
          {{{0, 3, 0}, {4, 3, 0}, {4, 5, 0}, {10, 5, 0}, {10, 0, 0}, {0, 0, 0}}});
    w.UpdateContour();
    EXPECT_EQ(w.FindSnapPoint({4.1, 0.1, 0}), 2);
    EXPECT_EQ(w.FindSnapPoint({4.5, 0, 0}), 0);

    // A stale release longer than the points must not lead the walk past them.
    w.m_release.m_baseChain.resize(50);
    w.m_bottomRightIndex = 3;
    EXPECT_EQ(w.FindSnapPoint({100, 100, 0}), 0);
    w.m_bottomRightIndex = c_Wall::kNoIndex;
    EXPECT_EQ(w.FindSnapPoint({4.1, 0.1, 0}), 0);
}

TEST(WallPlacement, TranslateAndUpdatePlacement) {
    c_FlatWall w(1, nullptr);
    Build(w, kWallSouth, {0, 0, 0}, {Rect(0, 0, 10, 3)});
    w.UpdateContour();
    const std::vector<t_Point> facade = Facade(w);
    w.m_tessVertices.Append({1, 1, 1});

    w.Translate(1, 2, 0.5);
    EXPECT_TRUE(w.m_tessVertices.Empty());  // stale
    ExpectWallPointNear(w.m_worldPoints[0], {1, 2, 3.5});
    EXPECT_EQ(Facade(w), facade);

    // A quarter turn about the vertical axis and a shift: the facade is the
    // same wall, the normal turns with it.
    Matrix4d turn;
    turn[0] = 0;
    turn[1] = 1;
    turn[4] = -1;
    turn[5] = 0;
    turn[12] = 5;
    w.UpdatePlacement(turn);
    ExpectWallPointNear(w.m_normal, {1, 0, 0}, 1e-12);
    ExpectWallPointNear(w.m_worldPoints[0], {3, 1, 3.5}, 1e-9);
    for (std::size_t k = 0; k < facade.size(); ++k) {
        EXPECT_NEAR(Facade(w)[k].x, facade[k].x, 1e-9);
    }

    // A scaling matrix still leaves a unit normal.
    Matrix4d scale;
    scale[0] = scale[5] = scale[10] = 2.5;
    w.UpdatePlacement(scale);
    EXPECT_NEAR(w.m_normal.Length(), 1.0, 1e-12);
    EXPECT_NEAR(w.GetLength(), 25.0, 1e-9);
}

TEST(WallPlacement, AssignCopiesGeometryButNotIdentity) {
    c_FlatWall src(1, nullptr);
    Build(src, kWallSouth, {0, 0, 0}, {Rect(0, 0, 10, 3)});
    src.m_layer = 4;
    src.m_thickness = 0.24f;
    src.m_name = "North";
    c_FlatWall dst(2, nullptr);
    dst.m_tessVertices.Append({1, 1, 1});
    dst.Assign(src);
    EXPECT_EQ(dst.m_number, 2);
    EXPECT_EQ(dst.m_name, "North");
    EXPECT_EQ(dst.m_layer, 4);
    EXPECT_FLOAT_EQ(dst.m_thickness, 0.24f);
    EXPECT_EQ(Facade(dst), Facade(src));
    EXPECT_EQ(dst.m_contours.Count(), 1u);
    EXPECT_TRUE(dst.m_tessVertices.Empty());
    src.m_worldPoints[0] = {9, 9, 9};
    EXPECT_NE(dst.m_worldPoints[0], src.m_worldPoints[0]);  // a deep copy
}

}  // namespace
