#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/model/circular_wall.h"
#include "app/model/wall.h"
#include "tests/app/model/wall_test_support.h"

namespace {

using walltest::Build;
using walltest::Contour;
using walltest::Rect;

const t_Point kTessSouth(0, -1, 0);
constexpr double kTessPi = 3.14159265358979323846;

double TriangleArea(const t_Point& a, const t_Point& b, const t_Point& c) {
    return std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2.0;
}

// Area covered by the primitive records over the given vertices (facade x, y).
double PrimitiveArea(const t_Darray<tessD>& records, const t_Darray<t_Point>& v) {
    double area = 0.0;
    uint32_t at = 0;
    for (const tessD& r : records) {
        const uint32_t n = r.count;
        for (uint32_t k = 0; k + 2 < n; ++k) {
            if (r.type == kPrimTriangles) {
                if (k % 3 == 0) area += TriangleArea(v[at + k], v[at + k + 1], v[at + k + 2]);
            } else if (r.type == kPrimTriangleStrip) {
                area += TriangleArea(v[at + k], v[at + k + 1], v[at + k + 2]);
            } else if (r.type == kPrimTriangleFan) {
                area += TriangleArea(v[at], v[at + k + 1], v[at + k + 2]);
            }
        }
        at += n;
    }
    EXPECT_EQ(at, v.Count());
    return area;
}

Contour Reversed(Contour c) {
    return {c.rbegin(), c.rend()};
}

TEST(Tessellation, FaceAreaIsOutlineMinusOpenings) {
    const Contour gable = {{0, 0, 0}, {0, 3, 0}, {5, 5, 0}, {10, 3, 0}, {10, 0, 0}};
    const Contour lShape = {{0, 0, 0}, {0, 5, 0}, {4, 5, 0}, {4, 2, 0}, {10, 2, 0}, {10, 0, 0}};
    const struct {
        const char* name;
        std::vector<Contour> contours;
        double area;
    } cases[] = {
        {"rectangle", {Rect(0, 0, 10, 3)}, 30},
        {"opening clockwise", {Rect(0, 0, 10, 3), Rect(4, 1, 6, 2)}, 28},
        {"opening counter-clockwise", {Rect(0, 0, 10, 3), Reversed(Rect(4, 1, 6, 2))}, 28},
        {"outline counter-clockwise", {Reversed(Rect(0, 0, 10, 3)), Rect(4, 1, 6, 2)}, 28},
        {"gable with two openings", {gable, Rect(1, 1, 2, 2), Reversed(Rect(7, 0.5, 9, 2.5))}, 35},
        {"L-shape", {lShape}, 32},
    };
    for (const auto& c : cases) {
        c_FlatWall w(1, nullptr);
        Build(w, {0.6, -0.8, 0}, {1, 2, 0}, c.contours);
        w.Tessellate();
        ASSERT_FALSE(w.m_tessVertices.Empty()) << c.name;
        EXPECT_EQ(w.m_tessFacadeVertices.Count(), w.m_tessVertices.Count());
        EXPECT_NEAR(PrimitiveArea(w.m_tessPrimitives, w.m_tessFacadeVertices), c.area, 1e-6)
            << c.name;
        // The triangle vertices are world points; their facade twins follow
        // the placement derived again after tessellating.
        for (uint32_t k = 0; k < w.m_tessVertices.Count(); ++k) {
            const t_Point f = w.m_tessVertices[k].Transform(w.m_worldToFacade);
            EXPECT_NEAR(f.x, w.m_tessFacadeVertices[k].x, 1e-9);
        }
    }
}

TEST(Tessellation, SelfIntersectingOutlinesFallBack) {
    // A crossing outline: neither all contours nor the outer contour alone
    // can be tessellated, so the face is the triangle of its first points.
    c_FlatWall bowTie(1, nullptr);
    Build(bowTie, kTessSouth, {0, 0, 0}, {{{0, 0, 0}, {10, 3, 0}, {10, 0, 0}, {0, 3, 0}}});
    bowTie.Tessellate();
    EXPECT_NEAR(PrimitiveArea(bowTie.m_tessPrimitives, bowTie.m_tessFacadeVertices), 15.0, 1e-9);

    // A crossing opening: the outer contour alone.
    c_FlatWall opening(2, nullptr);
    Build(opening, kTessSouth, {0, 0, 0},
          {Rect(0, 0, 10, 3), {{4, 1, 0}, {6, 2, 0}, {6, 1, 0}, {4, 2, 0}}});
    opening.Tessellate();
    EXPECT_NEAR(PrimitiveArea(opening.m_tessPrimitives, opening.m_tessFacadeVertices), 30.0, 1e-9);
}

TEST(Tessellation, AFailureIsKeptUntilTheGeometryChanges) {
    c_FlatWall w(1, nullptr);
    for (const t_Point& p : {t_Point(0, 0, 0), t_Point(5, 0, 0), t_Point(10, 0, 0)}) {
        w.AppendPoint(p, 1, 0);
    }
    w.m_normal = {0, -1, 0};
    w.Tessellate();
    EXPECT_TRUE(w.m_tessVertices.Empty());
    EXPECT_TRUE(w.TessellationFailed());
    w.Tessellate();
    EXPECT_TRUE(w.TessellationFailed());
    w.SetPoint({5, 0, 4}, 1, 1);  // now a triangle
    EXPECT_FALSE(w.TessellationFailed());
    w.Tessellate();
    EXPECT_FALSE(w.m_tessVertices.Empty());
    EXPECT_NEAR(PrimitiveArea(w.m_tessPrimitives, w.m_tessFacadeVertices), 20.0, 1e-9);

    c_FlatWall empty(2, nullptr);
    empty.Tessellate();
    EXPECT_FALSE(empty.TessellationFailed());  // nothing to tessellate is no failure
}

TEST(Tessellation, TranslateMakesItStaleAndTheNextOneUsesTheMovedPoints) {
    c_FlatWall w(1, nullptr);
    Build(w, kTessSouth, {0, 0, 0}, {Rect(0, 0, 10, 3)});
    w.Tessellate();
    ASSERT_FALSE(w.m_tessVertices.Empty());
    w.Translate(100, 0, 0);
    EXPECT_TRUE(w.m_tessVertices.Empty());
    w.Tessellate();
    for (const t_Point& v : w.m_tessVertices) EXPECT_GE(v.x, 100.0);
}

TEST(Tessellation, LongPrimitivesAreSplitAndStartsDoNotWrap) {
    c_FlatWall w(1, nullptr);
    // 69999 vertices of independent triangles in one primitive.
    c_Wall::TessBegin(kPrimTriangles, &w);
    for (uint32_t k = 0; k < 69999; ++k) {
        const t_Point p(double(k % 3 == 1), double(k % 3 == 2), 0);
        c_Wall::TessVertex(const_cast<t_Point*>(&p), &w);
    }
    c_Wall::TessEnd(&w);
    // A fan of 40000 vertices that begins beyond index 65535.
    c_Wall::TessBegin(kPrimTriangleFan, &w);
    const t_Point centre(0, 0, 0);
    c_Wall::TessVertex(const_cast<t_Point*>(&centre), &w);
    for (uint32_t k = 0; k < 39999; ++k) {
        const double a = kTessPi * k / 39998.0;
        const t_Point p(std::cos(a), std::sin(a), 0);
        c_Wall::TessVertex(const_cast<t_Point*>(&p), &w);
    }
    c_Wall::TessEnd(&w);
    // A short strip after both keeps its own start.
    c_Wall::TessBegin(kPrimTriangleStrip, &w);
    for (const t_Point& p : {t_Point(0, 0, 0), t_Point(0, 1, 0), t_Point(1, 0, 0)}) {
        c_Wall::TessVertex(const_cast<t_Point*>(&p), &w);
    }
    c_Wall::TessEnd(&w);

    uint32_t total = 0;
    for (const tessD& r : w.m_tessPrimitives) {
        EXPECT_LE(r.count, kMaxPrimitiveVertices);
        total += r.count;
    }
    EXPECT_EQ(total, w.m_tessVertices.Count());
    const tessD& last = w.m_tessPrimitives[w.m_tessPrimitives.Count() - 1];
    EXPECT_EQ(last.type, kPrimTriangleStrip);
    EXPECT_EQ(last.count, 3);
    // 23333 unit half-squares and a half disc of radius 1.
    const double halfDisc = 39998 * 0.5 * std::sin(kTessPi / 39998.0);
    EXPECT_NEAR(PrimitiveArea(w.m_tessPrimitives, w.m_tessVertices), 23333 * 0.5 + halfDisc + 0.5,
                1e-6);

    c_Wall::TessBegin(kPrimTriangles, nullptr);  // no wall: ignored
    c_Wall::TessVertex(nullptr, &w);
    c_Wall::TessEnd(nullptr);
    EXPECT_EQ(total, w.m_tessVertices.Count());
}

// ------------------------------------------------------------ circular walls

// A circular wall of radius 5 about the origin, start angle 2, with a
// 10 x 3 developed facade (two radians of arc) and a 2 x 1 opening from x 4
// to 6.  inward: the normal at the arc's middle points to the centre, so the
// other face lies outside.
std::unique_ptr<c_CircWall> ArcWall(bool inward, std::vector<Contour> contours = {}) {
    if (contours.empty()) contours = {Rect(0, 0, 10, 3), Rect(4, 1, 6, 2)};
    auto w = std::make_unique<c_CircWall>(1, nullptr);
    const double middle = 1.0;
    const double sign = inward ? -1.0 : 1.0;
    Build(*w, {sign * std::cos(middle), sign * std::sin(middle), 0}, {0, 0, 0}, contours);
    w->UpdateContour();
    w->m_radius = 5.0;
    w->m_centreX = 0.0;
    w->m_centreY = 0.0;
    w->m_startAngle = 2.0;
    w->m_thickness = 0.3f;
    return w;
}

// Developed facade x of a point on the wall circle.
double DevelopedX(const c_CircWall& w, const t_Point& p) {
    double u = w.m_startAngle - std::atan2(p.y - w.m_centreY, p.x - w.m_centreX);
    while (u < -1e-9) u += 2 * kTessPi;
    while (u >= 2 * kTessPi - 1e-9) u -= 2 * kTessPi;
    const double x = u * w.m_radius;
    return w.m_radius > w.m_surfaceRadius ? w.m_facadeMax.x - x : x;
}

TEST(CircularTessellation, CutLists) {
    const struct {
        std::vector<double> in;
        double radius;  // 0: no subdivision
        std::vector<double> out;
    } cases[] = {
        {{0, 2, 2.0005, 5}, 0, {0, 2.00025, 5}},  // merged at the midpoint
        {{0, 0.0005, 5}, 0, {0, 5}},              // the first value stays
        {{1, 1.0004, 1.0008}, 0, {1}},            // a chain folds into the first
        {{0, 10}, 100, {0, 10}},                  // under ten degrees: no split
        // 1.5 / 0.1745 = 8.6 -> 9 equal parts
        {{0, 1.5},
         1,
         {0, 1.5 / 9, 3.0 / 9, 4.5 / 9, 6.0 / 9, 7.5 / 9, 1.0, 10.5 / 9, 12.0 / 9, 1.5}},
    };
    for (const auto& c : cases) {
        c_CircWall::c_Varray cuts;
        for (double v : c.in) cuts.Insert(v);
        c_CircWall::MergeCuts(cuts);
        if (c.radius > 0) c_CircWall::SubdivideCuts(cuts, c.radius);
        ASSERT_EQ(cuts.Count(), c.out.size()) << c.in.back();
        for (uint32_t k = 0; k < cuts.Count(); ++k) EXPECT_NEAR(cuts[k], c.out[k], 1e-12);
    }
    // Points at x 0 and 3 on a circle of radius 1: 3 / 0.1745 = 17.19 -> 18 parts.
    auto w = ArcWall(true, {Rect(0, 0, 3, 2)});
    w->m_radius = 1.0;
    c_CircWall::c_Varray cuts;
    w->BuildCutList(cuts);
    ASSERT_EQ(cuts.Count(), 19u);
    EXPECT_DOUBLE_EQ(cuts[1], 3.0 / 18);
}

TEST(CircularTessellation, StripsGoBelowAndAboveTheOpeningOnly) {
    for (bool inward : {true, false}) {
        auto w = ArcWall(inward);
        w->Tessellate();
        ASSERT_NEAR(w->m_surfaceRadius, inward ? 5.3 : 4.7, 1e-6);
        ASSERT_FALSE(w->m_tessVertices.Empty());  // the developed face too
        ASSERT_EQ(w->m_arcPrimitives.Count(), 1u);
        const uint32_t n = w->m_tessArcPoints.Count();
        ASSERT_EQ(n, w->m_arcPrimitives[0].count);
        ASSERT_EQ(n % 4, 0u);
        // Cuts at 0, 4, 6, 10, split into 5 + 3 + 5 strips: 16 quads.
        EXPECT_EQ(n / 4, 16u);
        double area = 0.0;
        for (uint32_t q = 0; q < n; q += 4) {
            const t_Point* c = &w->m_tessArcPoints[q];
            for (int k = 0; k < 4; ++k) {
                EXPECT_NEAR(std::hypot(c[k].x, c[k].y), 5.0, 1e-9);
                EXPECT_NEAR(
                    std::hypot(w->m_tessSurfacePoints[q + k].x, w->m_tessSurfacePoints[q + k].y),
                    w->m_surfaceRadius, 1e-9);
            }
            const double xa = DevelopedX(*w, c[0]);
            const double xb = DevelopedX(*w, c[2]);
            area += std::fabs(xb - xa) * ((c[1].z - c[0].z) + (c[2].z - c[3].z)) / 2.0;
            if (std::min(xa, xb) > 4.0 - 1e-6 && std::max(xa, xb) < 6.0 + 1e-6) {
                const bool below = c[0].z == 0.0 && c[1].z == 1.0;
                const bool above = c[0].z == 2.0 && c[1].z == 3.0;
                EXPECT_TRUE(below || above) << xa << " " << c[0].z << ".." << c[1].z;
            } else {
                EXPECT_EQ(c[0].z, 0.0);
                EXPECT_EQ(c[1].z, 3.0);
            }
        }
        EXPECT_NEAR(area, 28.0, 1e-9) << (inward ? "inward" : "outward");
    }
}

TEST(CircularTessellation, OutlineAndPointMap) {
    auto w = ArcWall(false);
    w->Tessellate();
    // Outer: 13 points along the top and the bottom, one per side; the
    // opening: 3 along its top and bottom, one per side.
    ASSERT_EQ(w->m_arcContourCounts.Count(), 2u);
    EXPECT_EQ(w->m_arcContourCounts[0], 28);
    EXPECT_EQ(w->m_arcContourCounts[1], 8);
    EXPECT_EQ(w->m_arcPoints.Count(), 36u);
    ASSERT_EQ(w->m_pointMap.Count(), w->PointCount());
    for (uint32_t k = 0; k < w->PointCount(); ++k) {
        const int32_t image = w->m_pointMap[k];
        ASSERT_GE(image, 0);
        const t_Point& a = w->m_arcPoints[image];
        EXPECT_EQ(a.z, w->m_facadePoints[k].y);
        EXPECT_NEAR(DevelopedX(*w, a), w->m_facadePoints[k].x, 1e-9) << k;
        EXPECT_NEAR(std::hypot(w->m_surfacePoints[image].x, w->m_surfacePoints[image].y), 4.7,
                    1e-6);  // 5 - 0.3f
    }

    // Corner points, point search and box from the outline.
    w->CalcBoundingBox();
    w->CalcCornerPoints();
    EXPECT_EQ(w->m_planStart, w->m_arcPoints[w->m_pointMap[w->m_topLeftIndex]]);
    EXPECT_EQ(w->m_backEnd, w->m_surfacePoints[w->m_pointMap[w->m_bottomRightIndex]]);
    EXPECT_NEAR(std::hypot(w->m_frontStart.x, w->m_frontStart.y), 7.0, 1e-9);  // 2 outward
    EXPECT_EQ(w->FindPoint(w->m_arcPoints[w->m_pointMap[5]], 1), 5);
    EXPECT_EQ(w->FindPoint(w->m_arcPoints[w->m_pointMap[5]] + t_Point(0, 0, 0.002), 1), -1);
    EXPECT_EQ(w->FindPoint(w->m_facadePoints[2], 0), 2);
    EXPECT_NEAR(w->m_boxMax.z, 3.0, 1e-12);
    EXPECT_NEAR(w->m_boxMin.z, 0.0, 1e-12);
    for (uint32_t k = 0; k < 28; ++k) {
        EXPECT_LE(w->m_arcPoints[k].x, w->m_boxMax.x);
        EXPECT_GE(w->m_arcPoints[k].y, w->m_boxMin.y);
    }
    // The arc passes the top of the circle between two outline points.
    EXPECT_GT(w->m_boxMax.y, 4.99);
    EXPECT_LT(w->m_boxMax.y, 5.0);

    t_Point s1, s2;
    ASSERT_TRUE(w->GetEndSegment(1, s1, s2));
    EXPECT_EQ(s1, w->m_surfacePoints[w->m_pointMap[w->m_topLeftIndex]]);
    EXPECT_EQ(w->GetBackPoint(w->m_surfacePoints, w->m_pointMap[0]).x, w->m_backStart.x);
}

TEST(CircularTessellation, RiseFromTheChordDescribesTheSameCircle) {
    for (bool inward : {true, false}) {
        auto w = ArcWall(inward);
        w->Tessellate();
        // Two radians of arc on radius 5: a sagitta of 5 (1 - cos 1).
        EXPECT_NEAR(std::fabs(w->m_rise), 5.0 * (1.0 - std::cos(1.0)), 1e-9);
        w->CalcCornerPoints();
        w->SetArcFromChord(w->m_rise);
        EXPECT_NEAR(w->m_radius, 5.0, 1e-3) << (inward ? "inward" : "outward");
        EXPECT_NEAR(w->m_centreX, 0.0, 1e-3);
        EXPECT_NEAR(w->m_centreY, 0.0, 1e-3);
    }
}

TEST(CircularTessellation, FullCircleClosesTheOutline) {
    auto full = ArcWall(false, {Rect(0, 0, 2 * kTessPi * 5.0, 3)});
    auto shorter = ArcWall(false, {Rect(0, 0, 2 * kTessPi * 5.0 - 0.01, 3)});
    EXPECT_TRUE(full->IsFullCircle());
    EXPECT_FALSE(shorter->IsFullCircle());
    full->Tessellate();
    full->CalcCornerPoints();
    EXPECT_NEAR(full->m_planStart.PlanDistance(full->m_planEnd), 0.0, 2e-3);
    shorter->Tessellate();
    shorter->CalcCornerPoints();
    EXPECT_NEAR(shorter->m_planStart.PlanDistance(shorter->m_planEnd), 0.01, 2e-3);
    // At most ten degrees per strip: 31.416 m on radius 5 is a hair over 36
    // such strips, so 37.
    EXPECT_EQ(full->m_tessArcPoints.Count() / 4, 37u);
}

TEST(CircularTessellation, RotationTurnsTheWholeArc) {
    auto w = ArcWall(false);
    w->Tessellate();
    const std::vector<t_Point> before(w->m_arcPoints.begin(), w->m_arcPoints.end());
    const double c = std::cos(kTessPi / 6), s = std::sin(kTessPi / 6);
    Matrix4d turn;
    turn[0] = c;
    turn[1] = s;
    turn[4] = -s;
    turn[5] = c;
    turn[12] = 3;
    w->UpdatePlacement(turn);
    EXPECT_TRUE(w->m_tessVertices.Empty());
    EXPECT_NEAR(w->m_radius, 5.0, 1e-12);
    EXPECT_NEAR(w->m_startAngle, 2.0 + kTessPi / 6, 1e-6);
    w->Tessellate();
    ASSERT_EQ(w->m_arcPoints.Count(), before.size());
    for (std::size_t k = 0; k < before.size(); ++k) {
        const t_Point expected = before[k].Transform(turn);
        // The turned plane is rounded to millimetres again, which moves
        // positions along the arc by up to about a millimetre.
        EXPECT_NEAR(w->m_arcPoints[k].x, expected.x, 2e-3);
        EXPECT_NEAR(w->m_arcPoints[k].y, expected.y, 2e-3);
        EXPECT_EQ(w->m_arcPoints[k].z, before[k].z);
    }
}

TEST(CircularTessellation, DegenerateCirclesLieOnTheirOwnPlanLine) {
    auto a = ArcWall(false);
    auto b = ArcWall(false);
    for (c_CircWall* w : {a.get(), b.get()}) w->m_radius = 0.0;
    b->Translate(50, 20, 0);
    a->Tessellate();
    b->Tessellate();
    // Each wall keeps its own mapping: the images of its points are the
    // points themselves in the plan.
    for (c_CircWall* w : {a.get(), b.get()}) {
        ASSERT_FALSE(w->m_arcPoints.Empty());
        for (uint32_t k = 0; k < w->PointCount(); ++k) {
            const t_Point& image = w->m_arcPoints[w->m_pointMap[k]];
            // (up to the rounding of the world points to millimetres)
            EXPECT_NEAR(image.PlanDistance(w->m_worldPoints[k]), 0.0, 1e-3) << k;
        }
    }
    EXPECT_NE(a->m_straightBase, b->m_straightBase);
    // The quads of a straight layout are the plain strips of the facade.
    EXPECT_EQ(a->m_tessArcPoints.Count() / 4, 4u);
}

TEST(CircularTessellation, StripRecordsStayWithinTheVertexLimit) {
    auto w = ArcWall(false);
    c_CircWall::c_Varray pair;
    pair.Insert(0.0);
    pair.Insert(1.0);
    for (int k = 0; k < 8200; ++k) w->AddQuadStrip(pair, pair, 0.0, 0.001);
    ASSERT_EQ(w->m_arcPrimitives.Count(), 2u);
    EXPECT_LE(w->m_arcPrimitives[0].count, kMaxPrimitiveVertices);
    EXPECT_EQ(uint32_t(w->m_arcPrimitives[0].count) + w->m_arcPrimitives[1].count, 8200u * 4);
    EXPECT_EQ(w->m_tessArcPoints.Count(), 8200u * 4);
}

}  // namespace
