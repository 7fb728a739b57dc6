// Stripes along straight walls: geometry from the settings, snap points,
// dragging and placing the ends, locking, and their trace lines.
#include <gtest/gtest.h>

#include <cmath>

#include "stripe_test_model.h"

namespace {

using namespace stripetest;

constexpr StripeSide kLeft = StripeSide::Left;
constexpr StripeSide kRight = StripeSide::Right;

// Points built here are in whole millimetres, while t_Point values, wall coordinates and drag
// distances are in metres.
t_IntPoint StripeP(int32_t x, int32_t y) {
    return {x, y};
}

// ------------------------------------------------------------------ geometry

TEST(StripeGeometryFromSettings, RectangleFront) {
    TestModel m;
    BuildRectangle(m);
    const TStripe& s = m.Stripe(1);
    EXPECT_EQ(s.Wall_No, 1);
    EXPECT_EQ(s.Width, 732);
    EXPECT_EQ(s.InnerDistance, 270);
    EXPECT_EQ(s.TopHeight, 5500);  // 6 m wall top, 500 mm eaves distance
    EXPECT_TRUE(s.ScaffoldFlag);
    // The wall runs along y = 0 with the scaffold on its negative side, so the inner edge lies at
    // -270 and the outer edge at -(270 + 732) = -1002.
    EXPECT_EQ(s.InnerLineStart, StripeP(0, -270));
    EXPECT_EQ(s.InnerLineEnd, StripeP(10000, -270));
    EXPECT_EQ(s.OuterLineStart, StripeP(0, -1002));
    EXPECT_EQ(s.OuterLineEnd, StripeP(10000, -1002));
    // Horizontal lines: (0, 1, -y) in millimetres.
    EXPECT_EQ(s.WallLine[0], 0.0f);
    EXPECT_EQ(s.WallLine[1], 1.0f);
    EXPECT_EQ(s.WallLine[2], 0.0f);
    EXPECT_EQ(s.OuterLine[2], 1002.0f);
    // A vertical wall: (1, 0, -x).
    const TStripe& east = m.Stripe(2);
    EXPECT_EQ(east.InnerLine[0], 1.0f);
    EXPECT_EQ(east.InnerLine[1], 0.0f);
    // The east wall stands at x = 10000 and its stripe lies outside it, so the inner edge is at
    // 10000 + 270 = 10270 and the third coefficient is the negative of that.
    EXPECT_EQ(east.InnerLine[2], -10270.0f);

    // The same corners in metres; z is the top height of 5500 mm, not the 6 m wall top.
    const struct {
        t_Point got, want;
    } corners[] = {
        {s.InnerStart, {0, -0.27, 5.5}},
        {s.InnerEnd, {10, -0.27, 5.5}},
        {s.OuterStart, {0, -1.002, 5.5}},
        {s.OuterEnd, {10, -1.002, 5.5}},
    };
    for (const auto& c : corners) {
        EXPECT_NEAR(c.got.x, c.want.x, 1e-6);
        EXPECT_NEAR(c.got.y, c.want.y, 1e-6);
        EXPECT_NEAR(c.got.z, c.want.z, 1e-9);
    }
    // 3 pi / 2 points along negative y, from the inner edge towards the outer one, so both ends
    // are square to the wall.
    EXPECT_NEAR(s.LeftEndAngle, 3 * kPi / 2, 1e-6);
    EXPECT_NEAR(s.RightEndAngle, 3 * kPi / 2, 1e-6);
}

TEST(StripeGeometryFromSettings, ConsolesWidenTheStripe) {
    const struct {
        int outer, inner;
        bool innerSwitchedOff;
        // An outer console adds to the width alone. An inner console fills the gap to the wall, so
        // it adds to the width what it takes from the distance: 732 + 300 + 200 = 1232 and 270 -
        // 200 = 70. The outer edge stays put, since 1232 + 70 equals 1032 + 270.
        int32_t width, innerDistance;
    } cases[] = {
        {0, 0, false, 732, 270},
        {300, 0, false, 1032, 270},
        {300, 200, false, 1232, 70},
        {300, 200, true, 1032, 270},  // an extension 'M' switches the console off
    };
    for (const auto& c : cases) {
        TestModel m;
        m.AddStraight(1, {0, 0, 6}, {10, 0, 6});
        TStripeSettings& s = m.Settings(1);
        if (c.outer) s.LF_Kinds.Add(std::make_unique<TLF_Kind>('Z', 'A', 'S', 'S', c.outer, 0));
        if (c.inner) {
            // The list takes ownership of the kind and hands back a plain pointer, through which
            // the extension can still be attached afterwards.
            TLF_Kind* k =
                s.LF_Kinds.Add(std::make_unique<TLF_Kind>('Z', 'I', 'S', 'S', c.inner, 0));
            if (c.innerSwitchedOff) k->Extensions.Add(std::make_unique<TExtension>('M', 0, 0, 0));
        }
        // The stripe is derived from the settings here, so the kinds and extensions have to be
        // complete before this call.
        m.Rebuild();
        EXPECT_EQ(m.Stripe(1).Width, c.width) << c.outer << "/" << c.inner;
        EXPECT_EQ(m.Stripe(1).InnerDistance, c.innerDistance);
    }
}

TEST(StripeGeometryFromSettings, MissingMainFieldGivesAnEmptyStripe) {
    TestModel m;
    m.AddStraight(1, {0, 0, 6}, {10, 0, 6});
    TStripeSettings& s = m.Settings(1);
    // The default settings already hold a main field, as the 732 mm case without consoles shows.
    // With that field gone, the console added next cannot carry a stripe by itself: the width
    // becomes 0, not 300.
    s.LF_Kinds.Clear();
    s.LF_Kinds.Add(std::make_unique<TLF_Kind>('Z', 'A', 'S', 'S', 300, 0));
    // The capture has to exist before the rebuild, because the message is logged while the
    // geometry is being set up.
    LogCapture log;
    m.Rebuild();
    const TStripe& st = m.Stripe(1);
    EXPECT_EQ(st.Width, 0);
    EXPECT_FALSE(st.ScaffoldFlag);
    EXPECT_EQ(st.Layer, -1);
    EXPECT_EQ(st.WallLine[0], 0.0f);
    EXPECT_EQ(st.LeftOverstand, 0);
    EXPECT_TRUE(log.Has(
        "TStripe::SetupGeometry(): stripe 1 has no level/field kind (Z, H), geometry cleared"));
}

TEST(StripeGeometryFromSettings, WallWithoutScaffoldFlag) {
    TestModel m;
    m.AddStraight(1, {0, 0, 6}, {10, 0, 6}).m_scaffold = 0;
    // Constructed directly from the wall and its settings, without a rebuild, so the constructor
    // itself has to honour the cleared flag.
    TStripe s(m.walls.at(1).get(), m.Settings(1));
    EXPECT_FALSE(s.ScaffoldFlag);
    EXPECT_EQ(s.Layer, -1);
    EXPECT_EQ(s.InnerLine[0], 0.0f);
    EXPECT_EQ(s.InnerLine[1], 0.0f);
    // Unlike a stripe with no main field, this one keeps the width from its settings; the layer
    // and the line are what stay unset.
    EXPECT_EQ(s.Width, 732);
}

// --------------------------------------------------------------- snap points

TEST(StripeSnapPoints, RectangleCorners) {
    TestModel m;
    BuildRectangle(m);
    // At every outside corner one end may reach across the neighbour (its
    // maximum), and both stop at the inner edges' intersection otherwise.
    const struct {
        int stripe;
        // Each point is where this stripe's inner edge meets an edge of the neighbour. Stripe 1
        // runs at y = -270 and meets the inner edge of stripe 4 at x = -270 and its outer edge at
        // x = -1002, which is the farthest the end may reach around the corner.
        t_IntPoint leftMax, leftInt, rightInt, rightMax;
    } cases[] = {
        {1, StripeP(-1002, -270), StripeP(-270, -270), StripeP(10270, -270), StripeP(11002, -270)},
        {2, StripeP(10270, -1002), StripeP(10270, -270), StripeP(10270, 6270), StripeP(10270, 7002)},
        {3, StripeP(11002, 6270), StripeP(10270, 6270), StripeP(-270, 6270), StripeP(-1002, 6270)},
        {4, StripeP(-270, 7002), StripeP(-270, 6270), StripeP(-270, -270), StripeP(-270, -1002)},
    };
    for (const auto& c : cases) {
        const TStripe& s = m.Stripe(c.stripe);
        SCOPED_TRACE(c.stripe);
        EXPECT_EQ(s.LeftSnapMax, c.leftMax);
        EXPECT_EQ(s.LeftSnapInt, c.leftInt);
        // At these outside corners the minimum coincides with the intersection point, so one
        // expected value serves both.
        EXPECT_EQ(s.LeftSnapMin, c.leftInt);
        EXPECT_EQ(s.RightSnapInt, c.rightInt);
        EXPECT_EQ(s.RightSnapMin, c.rightInt);
        EXPECT_EQ(s.RightSnapMax, c.rightMax);
        // A rebuilt stripe starts with its ends at the intersection points, not at the maxima.
        EXPECT_EQ(s.LeftEndPoint, c.leftInt);
        EXPECT_EQ(s.RightEndPoint, c.rightInt);
    }
    // The minimum length spans the two inner snap points: 10270 - (-270) = 10540 mm for the front
    // and 6270 - (-270) = 6540 mm for the side.
    EXPECT_FLOAT_EQ(m.Stripe(1).GetMinLength(), 10.54f);
    EXPECT_FLOAT_EQ(m.Stripe(2).GetMinLength(), 6.54f);
    // The rectangle follows the ends.
    EXPECT_FLOAT_EQ(m.Stripe(1).Length, 10.54f);
    // The direction runs from the right end to the left end and has the full length, hence -270 -
    // 10270 = -10540 mm, in metres.
    EXPECT_FLOAT_EQ(m.Stripe(1).Direction[0], -10.54f);
    EXPECT_FLOAT_EQ(m.Stripe(1).Direction[1], 0.0f);
    // The offset leads from the inner edge to the outer one, so its length is the stripe width.
    EXPECT_NEAR(m.Stripe(1).OffsetVector.y, -0.732, 1e-12);
    EXPECT_FLOAT_EQ(m.Stripe(1).WidthMetres, 0.732f);
}

TEST(StripeSnapPoints, WithoutNeighboursLeftRoundsRightTruncates) {
    TestModel m;
    // Inner edge at x = 0.7307 + 0.27 = 1.0007 m.
    m.AddStraight(1, {0.7307, 0, 6}, {0.7307, 5, 6});
    m.Rebuild();
    const TStripe& s = m.Stripe(1);
    // With no neighbour, the three snap points of an end fall together on the end of the inner
    // edge. That edge lies at 1000.7 mm, which rounds to 1001 on the left and is cut to 1000 on
    // the right, so the ends of one straight edge differ by a millimetre in x.
    for (const t_IntPoint& p : {s.LeftSnapMax, s.LeftSnapInt, s.LeftSnapMin}) EXPECT_EQ(p.x, 1001);
    for (const t_IntPoint& p : {s.RightSnapMax, s.RightSnapInt, s.RightSnapMin}) {
        EXPECT_EQ(p.x, 1000);
    }
    EXPECT_EQ(s.LeftSnapInt.y, 0);
    EXPECT_EQ(s.RightSnapInt.y, 5000);
}

TEST(StripeSnapPoints, NeighboursFoundThroughTheRelations) {
    // No contour neighbours: the relations of the document name them.
    TestModel m;
    BuildRectangle(m);
    for (auto& [n, w] : m.walls) w->m_prevWall = w->m_nextWall = nullptr;
    TStripe& s = m.Stripe(1);
    // Wiping the maxima left by the rebuild makes sure the values checked below come from the new
    // calculation.
    s.LeftSnapMax = s.RightSnapMax = {};
    s.calcSnapPoints();
    EXPECT_EQ(s.LeftSnapMax, StripeP(-1002, -270));
    EXPECT_EQ(s.RightSnapMax, StripeP(11002, -270));
}

TEST(StripeSnapPoints, NeighbourWithoutRelationKeepsThePoints) {
    TestModel m;
    BuildRectangle(m);
    m.relations.clear();
    TStripe& s = m.Stripe(1);
    // An arbitrary point that no calculation here would produce, so finding it unchanged proves
    // that the end was skipped rather than recalculated to the same place.
    s.LeftSnapMax = StripeP(1, 2);
    s.calcSnapPoints();
    EXPECT_EQ(s.LeftSnapMax, StripeP(1, 2));
    // A neighbour without the scaffold flag counts as none.
    m.walls.at(4)->m_scaffold = 0;
    s.calcSnapPoints();
    // Having no neighbour differs from having one without a relation: the point is now written,
    // and falls back to the left end of the inner edge.
    EXPECT_EQ(s.LeftSnapMax, StripeP(0, -270));
}

// ------------------------------------------------------------------ dragging

// One straight stripe of 10 m along the x axis with snap points set by hand:
// left max / int / min at x = -1, 0, 1 m, right at 11, 10, 9 m; both ends at
// their intersection points.
class StripeDrag : public ::testing::Test {
protected:
    // Tests also call this inside their loops to give each case the same starting ends, so the
    // stripe pointer is fetched again after the rebuild.
    void SetUp() override {
        m.AddStraight(1, {0, 0, 6}, {10, 0, 6});
        m.Rebuild();
        s = &m.Stripe(1);
        s->LeftSnapMax = StripeP(-1000, -270), s->LeftSnapInt = StripeP(0, -270),
        s->LeftSnapMin = StripeP(1000, -270);
        s->RightSnapMax = StripeP(11000, -270), s->RightSnapInt = StripeP(10000, -270);
        s->RightSnapMin = StripeP(9000, -270);
        s->LeftEndPoint = s->LeftBasePoint = s->LeftSnapInt;
        s->RightEndPoint = s->RightBasePoint = s->RightSnapInt;
        // The length and rectangle are derived from the end points, so they are recalculated once
        // those have been written by hand.
        s->calc_Rectangle();
    }
    // Starts a drag and moves the end by one total displacement in metres. The drag is left open:
    // tests that need the overstand or the final base point call EndStripeDrag themselves. The
    // hooks use drag numbering, where 0 is the left end.
    void Drag(StripeSide side, float dx, float dy = 0.0f) {
        BeginStripeDrag(*m.walls.at(1), DragEndOf(side));
        DragStripe(*m.walls.at(1), DragEndOf(side), dx, dy);
    }

    TestModel m;
    TStripe* s = nullptr;
};

TEST_F(StripeDrag, SnapsWithinTwentyCentimetres) {
    const struct {
        StripeSide side;
        // The target position is compared with the snap points, not the distance dragged. Left by
        // -0.85 gives -850, which is 150 mm from the maximum at -1000 and snaps; -0.21 gives -210,
        // too far from both 0 and -1000, and stays free. Right by -3.0 gives 7000, so an end may
        // also move freely past its minimum.
        float dx;
        int32_t x;
        bool snapped;
    } cases[] = {
        {kLeft, -0.19f, 0, true},     {kLeft, 0.19f, 0, true},       {kLeft, -0.21f, -210, false},
        {kLeft, -0.85f, -1000, true},                              // maximum
        {kLeft, 0.81f, 1000, true},   {kLeft, 0.79f, 790, false},  // minimum
        {kRight, 0.19f, 10000, true}, {kRight, 0.21f, 10210, false}, {kRight, 0.9f, 11000, true},
        {kRight, -1.1f, 9000, true},  {kRight, -3.0f, 7000, false},
    };
    for (const auto& c : cases) {
        SetUp();
        Drag(c.side, c.dx, 0.05f);  // the part across the stripe is ignored
        const t_IntPoint e = s->EndPoint(c.side);
        SCOPED_TRACE(testing::Message() << (c.side == kLeft ? "left " : "right ") << c.dx);
        if (c.snapped) {
            EXPECT_EQ(e, StripeP(c.x, -270));
        } else {
            EXPECT_NEAR(e.x, c.x, 1);  // free positions are truncated to mm
            EXPECT_EQ(e.y, -270);
        }
        // During the drag the base point follows the end; finishing the drag can set it elsewhere.
        EXPECT_EQ(s->BasePoint(c.side), e);
        // The other end stays.
        EXPECT_EQ(s->EndPoint(OtherSide(c.side)), c.side == kLeft ? StripeP(10000, -270) : StripeP(0, -270));
    }
}

TEST_F(StripeDrag, AnEndNeverPassesTheOther) {
    // This would put the left end at 10500, beyond the right end at 10000, so it stops there and
    // the two coincide.
    Drag(kLeft, 10.5f);
    EXPECT_EQ(s->LeftEndPoint, s->RightEndPoint);
    SetUp();
    Drag(kRight, -12.0f);
    EXPECT_EQ(s->RightEndPoint, s->LeftEndPoint);
}

TEST_F(StripeDrag, CoincidentEndsMoveNothing) {
    Drag(kLeft, 10.5f);
    EndStripeDrag(*m.walls.at(1), 0);
    // The rest depends on a stripe of zero length: two coincident ends give no direction along
    // which a displacement could be measured, so the drags below must leave both where they are.
    ASSERT_EQ(s->Length, 0.0f);
    const t_IntPoint before = s->LeftEndPoint;
    for (StripeSide side : {kLeft, kRight}) {
        Drag(side, 1.0f, 1.0f);
        EXPECT_EQ(s->EndPoint(side), before);
    }
}

TEST_F(StripeDrag, EndOfDragSetsOverstandAndBase) {
    const struct {
        StripeSide side;
        float dx;
        // Positive overstands reach outward past the intersection point and negative ones fall
        // short of it, on both sides: left to -400 gives 400, right to 9500 gives -500. An end
        // that snaps to its maximum or minimum records a marker instead of a distance.
        int32_t overstand;
        t_IntPoint base;  // x, or the dragged end itself when x is 99999
    } cases[] = {
        {kLeft, -0.9f, kOverstandAtMax, StripeP(-1000, -270)},
        {kLeft, 0.9f, kOverstandAtMin, StripeP(1000, -270)},
        {kLeft, 0.0f, 0, StripeP(99999, 0)},
        {kLeft, -0.4f, 400, StripeP(99999, 0)},
        {kLeft, 0.5f, -500, StripeP(99999, 0)},
        {kLeft, 1.5f, -1500, StripeP(1000, -270)},  // past the minimum, measured from it
        {kRight, 0.5f, 500, StripeP(99999, 0)},
        {kRight, -0.5f, -500, StripeP(99999, 0)},
        {kRight, 1.0f, kOverstandAtMax, StripeP(11000, -270)},
    };
    for (const auto& c : cases) {
        SetUp();
        Drag(c.side, c.dx);
        EndStripeDrag(*m.walls.at(1), DragEndOf(c.side));
        SCOPED_TRACE(testing::Message() << (c.side == kLeft ? "left " : "right ") << c.dx);
        // Markers are exact codes and must match exactly, whereas measured distances may be a
        // millimetre off because free positions are truncated.
        if (c.overstand == kOverstandAtMax || c.overstand == kOverstandAtMin) {
            EXPECT_EQ(s->Overstand(c.side), c.overstand);
        } else {
            EXPECT_NEAR(s->Overstand(c.side), c.overstand, 1);
        }
        // Left by 1.5 is the case where the two differ: the end stands at 1500 while the base
        // point goes to the minimum at 1000.
        EXPECT_EQ(s->BasePoint(c.side), c.base.x == 99999 ? s->EndPoint(c.side) : c.base);
    }
}

// ------------------------------------------------------ placing and locking

TEST_F(StripeDrag, EndOffsets) {
    const struct {
        StripeSide side;
        t_IntPoint end;
        int32_t offset;
    } cases[] = {
        {kLeft, StripeP(0, -270), 0},      {kLeft, StripeP(-500, -270), 500},   {kLeft, StripeP(500, -270), -500},
        {kRight, StripeP(10000, -270), 0}, {kRight, StripeP(10500, -270), 500}, {kRight, StripeP(9500, -270), -500},
    };
    for (const auto& c : cases) {
        s->EndPoint(c.side) = c.end;
        // A stale value that matches no expected offset, so the check below shows that the call
        // stores its result as well as returning it.
        s->Overstand(c.side) = 77;
        EXPECT_EQ(s->CalcEndOffset(EndNumberOf(c.side)), c.offset) << c.end.x;
        EXPECT_EQ(s->Overstand(c.side), c.offset);
    }
}

TEST_F(StripeDrag, EndPositions) {
    const struct {
        int end;  // 1 left, 0 right
        int32_t overstand;
        t_IntPoint point;
    } cases[] = {
        {1, 500, StripeP(-500, -270)},
        {1, -500, StripeP(500, -270)},
        {0, 500, StripeP(10500, -270)},
        {0, -2500, StripeP(7500, -270)},
        {1, kOverstandAtMax, StripeP(-1000, -270)},
        {0, kOverstandAtMin, StripeP(9000, -270)},
        {1, 0, StripeP(0, -270)},
    };
    for (const auto& c : cases) {
        // The cases share one stripe without a reset, so placement has to start from the snap
        // points and not from the current end: after 500 has put the left end at -500, an
        // overstand of -500 puts it at 500, not back at 0. The minimum is no limit here either, as
        // 7500 lies past 9000.
        s->SetEndPosition(c.end, c.overstand);
        const StripeSide side = SideFromEndNumber(c.end);
        EXPECT_EQ(s->EndPoint(side), c.point) << c.end << " " << c.overstand;
        EXPECT_EQ(s->BasePoint(side), c.point);
        EXPECT_EQ(s->Overstand(side), c.overstand);
        // Placing and measuring agree.
        if (c.overstand != kOverstandAtMax && c.overstand != kOverstandAtMin) {
            EXPECT_EQ(s->CalcEndOffset(c.end), c.overstand);
        }
    }
}

TEST_F(StripeDrag, MaximumMarkerSurvivesAnUnmovedDrag) {
    s->SetEndPosition(1, kOverstandAtMax);  // 1: the left end
    // No movement happens between begin and end. The end sits 1000 mm out, and finishing the drag
    // must keep the marker instead of replacing it with that distance.
    BeginStripeDrag(*m.walls.at(1), 0);
    EndStripeDrag(*m.walls.at(1), 0);  // 0: the left end
    EXPECT_EQ(s->LeftOverstand, kOverstandAtMax);
    EXPECT_EQ(s->LeftEndPoint, StripeP(-1000, -270));
}

TEST_F(StripeDrag, Locking) {
    const struct {
        StripeSide side;
        int32_t overstand;
        bool joined;
        t_IntPoint max;  // the end's maximum snap point
        // Locking an unjoined end replaces a marker by the distance to its snap point, but by no
        // less than 10 mm: a maximum 3 mm out gives 10, one 1000 mm out gives 1000. An overstand
        // of 0 becomes -10, drawing the end back, except that a joined left end moves out by 10
        // instead.
        int32_t locked;  // overstand after locking
        t_IntPoint end;
    } cases[] = {
        {kLeft, kOverstandAtMax, false, StripeP(-3, -270), 10, StripeP(-10, -270)},
        {kLeft, kOverstandAtMax, false, StripeP(-1000, -270), 1000, StripeP(-1000, -270)},
        {kLeft, kOverstandAtMin, false, StripeP(-1000, -270), -1000, StripeP(1000, -270)},
        {kLeft, 0, false, StripeP(-1000, -270), -10, StripeP(10, -270)},
        {kLeft, 0, true, StripeP(-1000, -270), 10, StripeP(-10, -270)},
        {kRight, 0, true, StripeP(11000, -270), -10, StripeP(9990, -270)},
        {kRight, 0, false, StripeP(11000, -270), -10, StripeP(9990, -270)},
        // Joined ends at a marker, and explicit overstands, stay as they are.
        {kRight, kOverstandAtMax, true, StripeP(11000, -270), kOverstandAtMax, StripeP(10000, -270)},
        {kRight, 250, false, StripeP(11000, -270), 250, StripeP(10000, -270)},
    };
    for (const auto& c : cases) {
        SetUp();
        s->SnapMax(c.side) = c.max;
        // The end point itself stays at the intersection, so the expected end shows whether
        // locking moved it. The rows with a joined marker and with 250 leave it at 10000, although
        // those overstands name other positions.
        s->Overstand(c.side) = c.overstand;
        s->Joined(c.side) = c.joined;
        s->ToggleFixedEnd(EndNumberOf(c.side));
        SCOPED_TRACE(testing::Message() << (c.side == kLeft ? "left " : "right ") << c.overstand);
        EXPECT_TRUE(s->Locked(c.side));
        EXPECT_FALSE(s->Locked(OtherSide(c.side)));
        EXPECT_EQ(s->Overstand(c.side), c.locked);
        EXPECT_EQ(s->EndPoint(c.side), c.end);
    }
}

TEST_F(StripeDrag, UnlockingReturnsToTheSavedMarker) {
    const struct {
        int32_t saved;
        t_IntPoint end;
    } cases[] = {
        {kOverstandAtMax, StripeP(11000, -270)},
        {kOverstandAtMin, StripeP(9000, -270)},
        {0, StripeP(10000, -270)},
    };
    for (const auto& c : cases) {
        SetUp();
        // The saved value differs from the live overstand of 0 in two of the cases. Locking sets
        // the live one to -10 and must leave the saved one alone, since unlocking places the end
        // from it.
        s->RightSavedOverstand = c.saved;
        s->ToggleFixedEnd(0);  // lock the right end at -10
        ASSERT_EQ(s->RightEndPoint, StripeP(9990, -270));
        s->ToggleFixedEnd(0);
        EXPECT_FALSE(s->RightLocked);
        EXPECT_EQ(s->RightOverstand, c.saved);
        EXPECT_EQ(s->RightEndPoint, c.end);
        EXPECT_EQ(s->RightBasePoint, c.end);
        // The left end is at x = 0, so the length equals the right end's x in metres, 11000 giving
        // 11.0.
        EXPECT_FLOAT_EQ(s->Length, c.end.x / 1000.0f);  // the rectangle follows
    }
}

// --------------------------------------------------------------------- trace

TEST(StripeTrace, OperationsNameThemselves) {
    TestModel m;
    // Capturing starts before the model is built, because the snap points and line coefficients
    // are already calculated during the build.
    LogCapture log;
    BuildRectangle(m);
    for (const char* line :
         {"TStripe::calcSnapPoints()", "TStripe::calc_Rectangle()", "StraightLineCoefficients()"}) {
        EXPECT_TRUE(log.Has(line)) << line;
    }
    // Without this, calc_Rectangle lines from the build could satisfy the checks on the drag.
    log.lines.clear();
    BeginStripeDrag(*m.walls.at(1), 0);
    DragStripe(*m.walls.at(1), 0, -0.5f, 0.0f);
    EndStripeDrag(*m.walls.at(1), 0);
    m.Stripe(1).GetMinLength();
    for (const char* line : {"TStripe::begin_Drag()", "TStripe::end_Drag()", "PointBetween()",
                             "TStripe::calc_Rectangle()", "TStripe::GetMinLength()"}) {
        EXPECT_TRUE(log.Has(line)) << line;
    }
    // Beginning the drag must be the first operation to trace; the order of the later lines is not
    // checked.
    EXPECT_EQ(log.lines.front(), "TStripe::begin_Drag()");
}

TEST(StripeHooks, WallWithoutStripeIgnoresThem) {
    TestModel m;
    // No rebuild follows, so this wall has a document and settings but no stripe, while the next
    // one lacks even the document.
    c_FlatWall& w = m.AddStraight(7, {0, 0, 6}, {10, 0, 6});
    c_FlatWall lonely(8, nullptr);  // no document at all
    for (c_Wall* wall : {static_cast<c_Wall*>(&w), static_cast<c_Wall*>(&lonely)}) {
        EXPECT_EQ(StripeOfWall(*wall), nullptr);
        // There is no result to compare: the hooks pass by returning normally when the lookup
        // finds no stripe.
        BeginStripeDrag(*wall, 0);
        DragStripe(*wall, 0, 1.0f, 1.0f);
        EndStripeDrag(*wall, 0);
        CalcStripeRectangle(*wall);
        UpdateStripeLength(*wall);
    }
    // Building a stripe on a wall does not register it, so the lookup still finds nothing.
    TStripe s(&w, m.Settings(7));  // not in the document
    EXPECT_EQ(StripeOfWall(w), nullptr);
}

}  // namespace
