#include "app/model/circular_wall.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "tests/app/model/wall_test_support.h"

namespace {

using walltest::Build;
using walltest::Rect;

const t_Point kSouth(0, -1, 0);
constexpr double kPi = 3.14159265358979323846;

std::vector<double> Values(const c_CircWall::c_Varray& a) {
    return {a.begin(), a.end()};
}

void ExpectNear(const t_Point& a, const t_Point& b, double tol = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(CircularWall, SortedHeightLists) {
    c_CircWall::c_Varray a;
    for (double v : {3.0, 1.0, 2.0, 1.0, -4.5}) a.Insert(v);
    EXPECT_EQ(Values(a), (std::vector<double>{-4.5, 1.0, 1.0, 2.0, 3.0}));
    EXPECT_EQ(a.CompareKeys(nullptr, a.Get(0)), -1);
    EXPECT_EQ(a.CompareKeys(a.Get(0), nullptr), 1);
}

TEST(CircularWall, SurfaceRadius) {
    // A 10 m developed facade on a circle: with start angle 2 and radius r
    // the middle of the arc lies at 2 - 5 / r.
    const struct {
        double r, th;
        bool outward;
        double expected;
    } cases[] = {
        {5.0, 0.3, true, 4.7},        // the other face lies inside
        {5.0, 0.3, false, 5.3},       // the normal points to the centre
        {0.2, 0.3, true, 0.2},        // no room inside: the radius itself
        {0.0005, 0.3, true, 0.0005},  // a degenerate circle
    };
    for (const auto& c : cases) {
        c_CircWall w(1, nullptr);
        Build(w, kSouth, {0, 0, 0}, {Rect(0, 0, 10, 3)});
        w.UpdateContour();
        w.m_radius = c.r;
        w.m_thickness = float(c.th);
        w.m_startAngle = 2.0;
        const double middle = 2.0 - 5.0 / c.r;
        const double sign = c.outward ? 1.0 : -1.0;
        w.m_normal = {sign * std::cos(middle), sign * std::sin(middle), 0};
        w.CalcSurfaceRadius();
        EXPECT_NEAR(w.m_surfaceRadius, c.expected, 1e-6) << c.r << (c.outward ? " out" : " in");
    }
}

// A circular wall with a 10 x 3 developed facade whose plan start and end
// lie at (0, 0) and (10, 0).
std::unique_ptr<c_CircWall> ChordWall() {
    auto w = std::make_unique<c_CircWall>(1, nullptr);
    Build(*w, kSouth, {0, 0, 0}, {Rect(0, 0, 10, 3)});
    w->UpdateContour();
    w->m_planStart = {0, 0, 0};
    w->m_planEnd = {10, 0, 0};
    return w;
}

TEST(ArcFromChord, Examples) {
    const struct {
        double rise, radius, cx, cy, start, length;
    } cases[] = {
        {1, 13, 5, -12, 1.9656, (1.9656 - 1.1760) * 13},
        {-1, 13, 5, 12, 5.1072, (5.1072 - 4.3176) * 13},
        {5, 5, 5, 0, 0.0, kPi * 5},
        {8, 5.5625, 5, 2.4375, 3.5952, (3.5952 + 0.4536) * 5.5625},
    };
    for (const auto& c : cases) {
        auto w = ChordWall();
        w->SetArcFromChord(c.rise);
        EXPECT_NEAR(w->m_radius, c.radius, 1e-9) << c.rise;
        EXPECT_NEAR(w->m_centreX, c.cx, 1e-9);
        EXPECT_NEAR(w->m_centreY, c.cy, 1e-9);
        EXPECT_NEAR(w->m_startAngle, c.start, 1e-4);
        EXPECT_DOUBLE_EQ(w->m_rise, c.rise);
        // The wall is stretched to the arc's length.
        EXPECT_NEAR(w->GetLength(), c.length, 2e-3) << c.rise;
    }
}

TEST(ArcFromChord, DegenerateRiseAndChord) {
    auto w = ChordWall();
    w->m_planEnd = {8, 0, 0};
    w->SetArcFromChord(0.00005);
    EXPECT_EQ(w->m_radius, 0.0);
    EXPECT_EQ(w->m_startAngle, 0.0);
    EXPECT_FLOAT_EQ(w->GetLength(), 8.0f);  // stretched to the chord

    // Start and end in one place: no circle through them, no NaN anywhere,
    // and the wall keeps its size.
    auto same = ChordWall();
    same->m_planEnd = same->m_planStart;
    same->SetArcFromChord(1.0);
    EXPECT_EQ(same->m_radius, 0.0);
    EXPECT_EQ(same->m_rise, 0.0);
    EXPECT_TRUE(std::isfinite(same->m_centreX) && std::isfinite(same->m_centreY));
    EXPECT_FLOAT_EQ(same->GetLength(), 10.0f);
    for (const t_Point& p : same->m_worldPoints) EXPECT_TRUE(std::isfinite(p.x + p.y + p.z));
}

TEST(ArcFromChord, SetArcScalesAboutTheBaseMiddle) {
    auto w = ChordWall();
    w->m_planEnd = {8, 0, 0};
    w->SetArc(5, 0, 0, 0, 1.0, 2.5);
    EXPECT_EQ(w->m_startAngle, 2.5);
    EXPECT_FLOAT_EQ(w->GetLength(), 8.0f);  // rise 0: the plan chord
    // Scaled about the middle of the base points (0,0) and (10,0): (5,0).
    ExpectNear(w->m_worldPoints[w->m_topLeftIndex], {1, 0, 3});

    auto r = ChordWall();
    r->SetArc(5, 1, 0, 0, 2.5, 1.0);
    EXPECT_EQ(r->m_startAngle, 2.5);
    EXPECT_FLOAT_EQ(r->GetLength(), 7.5f);  // |B - A| * r
}

TEST(CircularWall, FullCircle) {
    const struct {
        double radius, length;
        bool full;
    } cases[] = {
        {5.0, 2 * kPi * 5.0, true},          // 31.416 after rounding to millimetres
        {5.0, 2 * kPi * 5.0 - 0.01, false},  //
        {2.0, 20.0, true},                   // more than a turn
        {0.0005, 10.0, false},               // no circle at all
    };
    for (const auto& c : cases) {
        c_CircWall w(1, nullptr);
        Build(w, kSouth, {0, 0, 0}, {Rect(0, 0, c.length, 3)});
        w.UpdateContour();
        w.m_radius = c.radius;
        EXPECT_EQ(w.IsFullCircle(), c.full) << c.radius << " " << c.length;
    }
    c_FlatWall flat(2, nullptr);
    EXPECT_FALSE(flat.IsFullCircle());
}

// Radius 5 about (1, 2), start angle 2, other face inside (4.7), a 10 x 3
// facade with a 2 x 1 opening from x 4 to 6.
class Circle : public ::testing::Test {
protected:
    void SetUp() override {
        Build(w, kSouth, {0, 0, 0}, {Rect(0, 0, 10, 3), Rect(4, 1, 6, 2)});
        w.UpdateContour();
        w.m_radius = 5.0;
        w.m_surfaceRadius = 5.3;
        w.m_centreX = 1.0;
        w.m_centreY = 2.0;
        w.m_startAngle = 2.0;
        w.m_pointMap.InsertN(0, w.PointCount());
    }
    c_CircWall w{1, nullptr};
};

TEST_F(Circle, MappingOntoTheCylinders) {
    EXPECT_DOUBLE_EQ(w.FacadeAngle(2.5), 1.5);
    w.AddOutlinePoint(w.FacadeAngle(2.5), 1.25);
    ExpectNear(w.m_arcPoints[0], {1 + 5 * std::cos(1.5), 2 + 5 * std::sin(1.5), 1.25});
    ExpectNear(w.m_surfacePoints[0], {1 + 5.3 * std::cos(1.5), 2 + 5.3 * std::sin(1.5), 1.25});
    EXPECT_EQ(w.m_arcContourCounts[0], 1);

    // With the other face inside, facade x is reversed along the arc.
    w.m_surfaceRadius = 4.7;
    EXPECT_DOUBLE_EQ(w.FacadeAngle(2.5), 2.0 - 7.5 / 5.0);
    w.AddFacePoint(2.5, 0.5);  // the caller mirrors: no reversal here
    ExpectNear(w.m_tessArcPoints[0], {1 + 5 * std::cos(1.5), 2 + 5 * std::sin(1.5), 0.5});

    // A degenerate circle maps facade x straight onto its plan line.
    w.m_radius = 0.0005;
    w.m_straightBase = {1, 1, 0};
    w.m_straightDirection = {0.6, 0.8, 0};
    w.m_normal = {0.8, -0.6, 0};
    w.m_thickness = 0.5f;
    EXPECT_EQ(w.FacadeAngle(5.0), 5.0);
    w.AddOutlinePoint(w.FacadeAngle(5.0), 2.0);
    ExpectNear(w.m_arcPoints[1], {4, 5, 2});
    ExpectNear(w.m_surfacePoints[1], {3.6, 5.3, 2});
}

// Arcs are cut every 10 degrees, up to ten turns of the circle; a wall
// developed further (a hostile file: 134 km on a radius of 8.45 m) keeps its
// own points instead of growing an outline of hundreds of thousands.
TEST(CircularWall, ArcCutsAreBoundedToTenTurns) {
    const struct {
        double length, radius;
        uint32_t fewestCuts, mostCuts;
    } cases[] = {
        {10.0, 5.0, 13, 13},           // 10 / (5 * 10 degrees) = 11.5 -> 12 parts
        {2 * 3.14159265 * 5.0 * 9.9, 5.0, 300, 400},  // nearly ten turns: cut
        {134344.0, 8.45, 2, 2},        // far beyond: its two ends only
    };
    for (const auto& c : cases) {
        c_CircWall w(1, nullptr);
        Build(w, kSouth, {0, 0, 0}, {Rect(0, 0, c.length, 3)});
        w.UpdateContour();
        w.m_radius = c.radius;
        c_CircWall::c_Varray cuts;
        w.BuildCutList(cuts);
        EXPECT_GE(cuts.Count(), c.fewestCuts) << c.length;
        EXPECT_LE(cuts.Count(), c.mostCuts) << c.length;
    }
}

TEST_F(Circle, SplitEdgeAtCuts) {
    c_CircWall::c_Varray cuts;
    for (double c : {0.0, 2.0, 4.0, 6.0, 10.0}) cuts.Insert(c);
    w.SplitEdge(0, 1, cuts);  // top edge (0,3) -> (10,3): 2, 4, 6, 10
    ASSERT_EQ(w.m_arcPoints.Count(), 4u);
    EXPECT_EQ(w.m_pointMap[1], 3);
    EXPECT_NEAR(w.m_arcPoints[0].x, 1 + 5 * std::cos(2.0 - 2.0 / 5), 1e-12);
    w.SplitEdge(1, 2, cuts);  // vertical: one point
    EXPECT_EQ(w.m_arcPoints.Count(), 5u);
    EXPECT_EQ(w.m_pointMap[2], 4);
    w.SplitEdge(2, 3, cuts);  // bottom edge leftwards: 6, 4, 2, 0
    ASSERT_EQ(w.m_arcPoints.Count(), 9u);
    EXPECT_NEAR(w.m_arcPoints[5].x, 1 + 5 * std::cos(2.0 - 6.0 / 5), 1e-12);
    EXPECT_NEAR(w.m_arcPoints[8].x, 1 + 5 * std::cos(2.0), 1e-12);
    // A sloped edge gets interpolated heights.
    c_CircWall gable(2, nullptr);
    Build(gable, kSouth, {0, 0, 0}, {{{0, 0, 0}, {0, 3, 0}, {5, 5, 0}, {10, 3, 0}, {10, 0, 0}}});
    gable.m_radius = 5;
    gable.m_surfaceRadius = 5.3;
    c_CircWall::c_Varray mid;
    mid.Insert(2.5);
    mid.Insert(5.0);
    gable.SplitEdge(1, 2, mid);
    ASSERT_EQ(gable.m_arcPoints.Count(), 2u);
    EXPECT_DOUBLE_EQ(gable.m_arcPoints[0].z, 4.0);
    EXPECT_DOUBLE_EQ(gable.m_arcPoints[1].z, 5.0);
}

TEST_F(Circle, CutHeights) {
    const struct {
        double x;
        std::vector<double> left, right;
    } cases[] = {
        {5.0, {0, 1, 2, 3}, {0, 1, 2, 3}},
        {4.0, {0, 3}, {0, 1, 2, 3}},
        {6.0, {0, 1, 2, 3}, {0, 3}},
        {0.0, {}, {0, 3}},
        {10.0, {0, 3}, {}},
        {2.0, {0, 3}, {0, 3}},
    };
    c_CircWall::c_Varray left, right;
    for (const auto& c : cases) {
        w.CutHeights(left, right, c.x);
        EXPECT_EQ(Values(left), c.left) << "x " << c.x;
        EXPECT_EQ(Values(right), c.right) << "x " << c.x;
    }
}

TEST(CircularWall, CutHeightsAtApexesAndVerticalRuns) {
    c_CircWall gable(1, nullptr);
    Build(gable, kSouth, {0, 0, 0},
          {{{0, 0, 0}, {0, 1.5, 0}, {0, 3, 0}, {5, 5, 0}, {10, 3, 0}, {10, 0, 0}}});
    gable.UpdateContour();
    c_CircWall::c_Varray left, right;
    gable.CutHeights(left, right, 5.0);
    EXPECT_EQ(Values(left), (std::vector<double>{0, 5}));  // the apex once each side
    EXPECT_EQ(Values(right), (std::vector<double>{0, 5}));
    gable.CutHeights(left, right, 0.0);  // two vertical edges in a row count once
    EXPECT_EQ(Values(left), std::vector<double>{});
    EXPECT_EQ(Values(right), (std::vector<double>{0, 3}));
    gable.CutHeights(left, right, 0.0005);  // within the tolerance of the edge
    EXPECT_EQ(Values(right), (std::vector<double>{0, 3}));
}

TEST_F(Circle, QuadStrips) {
    c_CircWall::c_Varray a, b;
    for (double v : {0.0, 1.0, 2.0, 3.0}) a.Insert(v);
    for (double v : {0.0, 1.0, 2.0, 3.0}) b.Insert(v);
    w.AddQuadStrip(a, b, 4.0, 5.0);
    ASSERT_EQ(w.m_arcPrimitives.Count(), 1u);
    EXPECT_EQ(w.m_arcPrimitives[0].type, kPrimQuads);
    EXPECT_EQ(w.m_arcPrimitives[0].count, 8);
    ASSERT_EQ(w.m_tessArcPoints.Count(), 8u);
    // Corners (x1, a0), (x1, a1), (x2, b1), (x2, b0) of the lower interval.
    EXPECT_DOUBLE_EQ(w.m_tessArcPoints[1].z, 1.0);
    EXPECT_NEAR(w.m_tessArcPoints[2].x, 1 + 5 * std::cos(2.0 - 1.0), 1e-12);
    EXPECT_EQ(w.m_tessSurfacePoints.Count(), 8u);

    // Lists that disagree give only whole quads and never read past either.
    c_CircWall::c_Varray odd;
    for (double v : {0.0, 1.0, 2.0}) odd.Insert(v);
    w.AddQuadStrip(odd, b, 5.0, 6.0);
    EXPECT_EQ(w.m_arcPrimitives[0].count, 12);
    w.AddQuadStrip(a, c_CircWall::c_Varray(), 6.0, 7.0);
    EXPECT_EQ(w.m_arcPrimitives[0].count, 12);
}

TEST_F(Circle, TranslateAndRotate) {
    w.Translate(1, 2, 0);
    EXPECT_DOUBLE_EQ(w.m_centreX, 2.0);
    EXPECT_DOUBLE_EQ(w.m_centreY, 4.0);

    // A quarter turn about the vertical axis through the origin.
    Matrix4d turn;
    turn[0] = 0;
    turn[1] = 1;
    turn[4] = -1;
    turn[5] = 0;
    w.m_rise = 0.7;
    w.UpdatePlacement(turn);
    EXPECT_NEAR(w.m_radius, 5.0, 1e-12);
    EXPECT_NEAR(w.m_centreX, -4.0, 1e-12);
    EXPECT_NEAR(w.m_centreY, 2.0, 1e-12);
    EXPECT_NEAR(w.m_startAngle, 2.0 + kPi / 2, 1e-6);  // through the float 2 pi
    EXPECT_EQ(w.m_rise, 0.0);
    ExpectNear(w.m_normal, {1, 0, 0}, 1e-12);
}

TEST_F(Circle, NormalAngleAndFrontLine) {
    // Length 10 on radius 5: the arc spans 2 radians.
    w.m_surfaceRadius = 5.3;  // r <= rs: the normal looks back to the centre
    EXPECT_NEAR(w.GetNormalAngle(0.5), 2.0 - 1.0 + kPiF, 1e-12);
    w.m_surfaceRadius = 4.7;
    EXPECT_NEAR(w.GetNormalAngle(0.25), 2.0 - 2.0 * 0.75, 1e-12);
    w.m_startAngle = 0.5;
    EXPECT_NEAR(w.GetNormalAngle(0.0), 0.5 - 2.0 + kTwoPiF, 1e-12);

    // Any other selector only moves the two given points radially.
    t_Point a(6, 2, 3), b(1, 7, 1);
    w.GetFrontLine(2, 1.0f, a, b);
    ExpectNear(a, {7, 2, 0}, 1e-6);
    ExpectNear(b, {1, 8, 0}, 1e-6);
    t_Point s1, s2;
    EXPECT_FALSE(w.GetEndSegment(1, s1, s2));  // no outline yet
    EXPECT_EQ(w.GetBackPoint(w.m_worldPoints, 0), w.m_worldPoints[0]);

    // A degenerate circle answers like a straight wall.
    w.m_radius = 0.0;
    c_FlatWall flat(2, nullptr);
    flat.m_normal = w.m_normal;
    EXPECT_EQ(w.GetNormalAngle(0.3), flat.GetNormalAngle(0.3));
}

TEST(CircularWall, AssignTakesTheCircleOnlyFromACircle) {
    c_CircWall src(1, nullptr);
    Build(src, kSouth, {0, 0, 0}, {Rect(0, 0, 10, 3)});
    src.m_radius = 7;
    src.m_centreX = 3;
    src.m_startAngle = 1.5;
    src.m_rise = 0.4;
    c_CircWall dst(2, nullptr);
    dst.Assign(src);
    EXPECT_EQ(dst.m_radius, 7.0);
    EXPECT_EQ(dst.m_centreX, 3.0);
    EXPECT_EQ(dst.m_startAngle, 1.5);
    EXPECT_EQ(dst.m_rise, 0.0);
    c_FlatWall flat(3, nullptr);
    Build(flat, kSouth, {0, 0, 0}, {Rect(0, 0, 4, 3)});
    dst.Assign(flat);
    EXPECT_EQ(dst.m_radius, 7.0);  // a straight source leaves the circle alone
    EXPECT_FLOAT_EQ(dst.m_facadePoints[2].x, 4.0f);
}

}  // namespace
