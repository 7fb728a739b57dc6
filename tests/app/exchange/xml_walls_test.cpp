// WALL elements: flat walls with openings, circular walls placed by angles
// or by a chord, the finishing of outlines, and damaged walls.
#include <cmath>

#include "app/exchange/xml_import_readers.h"
#include "app/model/circular_wall.h"
#include "tests/app/exchange/exchange_fixture.h"

namespace {

using exchange::FindOutlineCorners;
using exchange::ReduceOutlineRuns;

std::vector<t_Point> Points(const c_Wall& w, int contour) {
    int first = 0, end = 0;
    std::vector<t_Point> out;
    if (!w.ContourRange(contour, first, end)) return out;
    for (int i = first; i < end; ++i) out.push_back(w.m_worldPoints[uint32_t(i)]);
    return out;
}

void ExpectPoint(const t_Point& p, double x, double y, double z) {
    EXPECT_NEAR(p.x, x, 1e-6);
    EXPECT_NEAR(p.y, y, 1e-6);
    EXPECT_NEAR(p.z, z, 1e-6);
}

}  // namespace

TEST_F(ExchangeTest, FlatWallsWithTheirOpenings) {
    ImportFixture("walls_flat.xml");
    // The WALL without Name, the second wall 7 and the lower-case element
    // are not in the document.
    ASSERT_EQ(doc->m_Walls.GetCount(), 1);
    const c_Wall* w = doc->GetWall(7);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->m_kind, c_Wall::kStraightKind);
    EXPECT_EQ(w->m_name, "7");
    EXPECT_EQ(w->m_layer, 3);
    // The normal comes from the outline (a NORMALVECTOR of a flat wall is
    // ignored): the front faces -y.
    ExpectPoint(w->m_normal, 0, -1, 0);

    // The outline: the vertex without Z is skipped; "0,5" reads as 0.
    const std::vector<t_Point> outer = Points(*w, 0);
    ASSERT_EQ(outer.size(), 4u);
    ExpectPoint(outer[0], 0, 0, 3);
    ExpectPoint(outer[2], 4, 0, 0);
    EXPECT_EQ(w->m_roofOutstanding[0].db, 0.0);
    EXPECT_NEAR(w->m_roofOutstanding[1].db, 0.25, 1e-7);

    // Openings of exactly four points: DEPTH over Depth, "TRUE" tolerant;
    // "no" not tolerant.  Three and five points make none.
    ASSERT_EQ(w->ContourCount(), 3u);
    EXPECT_NEAR(w->m_contours[1].depth, 0.3, 1e-6);
    EXPECT_EQ(w->m_contours[1].tolerantOff, 0);
    ExpectPoint(Points(*w, 1)[1], 2, 0, 2);
    EXPECT_EQ(w->m_contours[2].depth, 0.0);
    EXPECT_EQ(w->m_contours[2].tolerantOff, 1);
    EXPECT_TRUE(LogHas("Wand 7 nicht übernommen"));
}

TEST_F(ExchangeTest, CircularWallsByAnglesAndByChord) {
    ImportFixture("walls_circle.xml");
    ASSERT_EQ(doc->m_Walls.GetCount(), 2);
    const auto* arc = dynamic_cast<const c_CircWall*>(doc->GetWall(1));
    ASSERT_NE(arc, nullptr) << "the flat wall of the number made way for the circular one";
    EXPECT_EQ(arc->m_layer, 2);
    EXPECT_NEAR(arc->m_centreX, 6.0, 1e-6);
    EXPECT_NEAR(arc->m_centreY, 5.95, 1e-6);
    EXPECT_NEAR(arc->m_radius, 8.45, 1e-6);
    EXPECT_NEAR(arc->m_startAngle, 5.501971, 1e-6);
    // Angles go through the single-precision pi.
    EXPECT_NEAR(arc->m_rotate.x, 270.0, 1e-4);
    EXPECT_NEAR(arc->m_rotate.y, 0.0, 1e-4);
    ExpectPoint(arc->m_normal, 0, -1, 0);
    ASSERT_EQ(arc->PointCount(), 4u);
    // Facade points as given; the world follows the placement by the angles
    // (moved by 0.5 along x).
    EXPECT_NEAR(arc->m_facadePoints[1].x, 13.344, 1e-6);
    EXPECT_NEAR(arc->m_worldPoints[0].x, -0.5, 1e-6);
    EXPECT_NEAR(arc->m_move.x, 0.5, 1e-6);

    // The chord (0,0)-(4,0) widened to the arc length 6 runs from -1 to 5:
    // its placement became the circular wall's.
    const auto* chord = dynamic_cast<const c_CircWall*>(doc->GetWall(2));
    ASSERT_NE(chord, nullptr);
    EXPECT_NEAR(chord->m_move.x, 1.0, 1e-6);
    EXPECT_NEAR(chord->m_worldPoints[0].x, -1.0, 1e-6);
    EXPECT_NEAR(chord->m_worldPoints[1].x, 5.0, 1e-6);
}

TEST_F(ExchangeTest, DamagedWallsAreSkippedOrIgnoredSafely) {
    ImportFixture("damaged_walls.xml");
    // A CIRCLE after the registered outline would take the wall from under
    // the document: it is ignored, the flat wall stays with its opening.
    const c_Wall* first = doc->GetWall(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_kind, c_Wall::kStraightKind);
    EXPECT_EQ(first->ContourCount(), 2u);
    EXPECT_TRUE(LogHas("CIRCLE nach dem Umriss der Wand 1"));
    // No normal from fewer than three points: skipped with a log line.
    for (int n : {2, 3, 4}) EXPECT_EQ(doc->GetWall(n), nullptr) << n;
    EXPECT_TRUE(LogHas("Wand 3 hat nur 1 Umrisspunkte"));
    EXPECT_TRUE(LogHas("Wand 4 hat nur 2 Umrisspunkte"));
    // Three points: placed, but not registered.
    EXPECT_EQ(doc->GetWall(5), nullptr);
    // A CIRCLE inside the opening of a registered wall: ignored too.
    ASSERT_NE(doc->GetWall(6), nullptr);
    EXPECT_EQ(doc->GetWall(6)->m_kind, c_Wall::kStraightKind);
    EXPECT_TRUE(LogHas("CIRCLE nach dem Umriss der Wand 6"));
}

TEST(OutlineFinishing, RunsKeepTheirEndsAndCornersAreFound) {
    // Intermediate points on the vertical edges go.
    std::vector<t_Point> p = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {4, 0, 2}, {4, 0, 1}, {4, 0, 0}};
    std::vector<RoofOutstanding> o(p.size(), RoofOutstanding{0, 0, 0, 0});
    o[2].db = 0.5;
    ReduceOutlineRuns(p, o);
    ASSERT_EQ(p.size(), 4u);
    ASSERT_EQ(o.size(), 4u);
    ExpectPoint(p[0], 0, 0, 0);
    ExpectPoint(p[1], 0, 0, 2);
    ExpectPoint(p[2], 4, 0, 2);
    ExpectPoint(p[3], 4, 0, 0);
    EXPECT_EQ(o[1].db, 0.5) << "the overstand goes with its point";
    auto k = FindOutlineCorners(p);
    EXPECT_EQ(k.liOb, 1);
    EXPECT_EQ(k.liUn, 0);
    EXPECT_EQ(k.reOb, 2);
    EXPECT_EQ(k.reUn, 3);

    // Listed from right to left (as a wall whose front faces the other
    // way): the pairs are exchanged, so the left corners are the ones the
    // outline starts with.
    const std::vector<t_Point> reversed = {{4, 0, 2}, {4, 0, 0}, {0, 0, 0}, {0, 0, 2}};
    k = FindOutlineCorners(reversed);
    EXPECT_EQ(k.liOb, 0);
    EXPECT_EQ(k.liUn, 1);
    EXPECT_EQ(k.reOb, 3);
    EXPECT_EQ(k.reUn, 2);

    // An oblique wall: left top is point 0, left bottom within 1 mm of it.
    const std::vector<t_Point> oblique = {{0, 0, 3}, {3, 4, 3}, {3, 4, 0}, {0.0005, 0, 0}};
    k = FindOutlineCorners(oblique);
    EXPECT_EQ(k.liOb, 0);
    EXPECT_EQ(k.liUn, 3);
    EXPECT_EQ(k.reOb, 1);
    EXPECT_EQ(k.reUn, 2);

    // A wall parallel to x whose points repeat a run of heights: the second
    // pass keeps the ends of the horizontal edges.
    std::vector<t_Point> top = {{0, 0, 3}, {2, 0, 3}, {4, 0, 3}, {4, 0, 0}, {0, 0, 0}};
    std::vector<RoofOutstanding> to(top.size(), RoofOutstanding{0, 0, 0, 0});
    ReduceOutlineRuns(top, to);
    ASSERT_EQ(top.size(), 4u);
    ExpectPoint(top[1], 4, 0, 3);
}
