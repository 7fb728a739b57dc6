// Relations between stripes meeting at a corner: corner angles, edge
// intersections, snap points by corner kind, overlap checks and the
// re-evaluation after an edit, with their trace lines.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "stripe_test_model.h"

namespace {

using namespace stripetest;

t_IntPoint P(int32_t x, int32_t y) {
    return {x, y};
}

struct Snaps {
    t_IntPoint min, in, max;
};

void ExpectSnaps(const TRelation& r, const Snaps& prim, const Snaps& sec) {
    EXPECT_EQ(r.PrimSnapMin, prim.min);
    EXPECT_EQ(r.PrimSnapInt, prim.in);
    EXPECT_EQ(r.PrimSnapMax, prim.max);
    EXPECT_EQ(r.SecSnapMin, sec.min);
    EXPECT_EQ(r.SecSnapInt, sec.in);
    EXPECT_EQ(r.SecSnapMax, sec.max);
}

TEST(Relation, RightAngledOutsideCorners) {
    TestModel m;
    BuildRectangle(m);
    ASSERT_EQ(m.relations.size(), 4u);
    // Primary maximum r, secondary maximum l, both intersections i; at a
    // right angle the minimum coincides with i.
    const struct {
        int prim, sec;
        t_IntPoint i, o, primMax, secMax;
    } cases[] = {
        {1, 2, P(10270, -270), P(11002, -1002), P(11002, -270), P(10270, -1002)},
        {2, 3, P(10270, 6270), P(11002, 7002), P(10270, 7002), P(11002, 6270)},
        {3, 4, P(-270, 6270), P(-1002, 7002), P(-1002, 6270), P(-270, 7002)},
        {4, 1, P(-270, -270), P(-1002, -1002), P(-270, -1002), P(-1002, -270)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.prim << "-" << c.sec);
        const TRelation* r = m.Relation(c.prim, c.sec);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->Prim_Stripe_No, c.prim);
        EXPECT_EQ(r->Sec_Stripe_No, c.sec);
        EXPECT_EQ(r->Prim_Connect_Kind, 'E');
        EXPECT_EQ(r->Sec_Connect_Kind, 'B');
        EXPECT_EQ(r->Rel_Kind, 'D');
        EXPECT_NEAR(r->CornerAngle, 90.0f, 1e-4f);
        EXPECT_EQ(r->Inner_Int, c.i);
        EXPECT_EQ(r->Outer_Int, c.o);
        ExpectSnaps(*r, {c.i, c.i, c.primMax}, {c.i, c.i, c.secMax});
    }
    // East to north: 90 degrees exactly, the first row of the table.
    EXPECT_EQ(m.Relation(2, 3)->CornerAngle, 90.0f);
}

TEST(Relation, StraightOnAndTurningBack) {
    const struct {
        const char* name;
        t_Point secEnd;  // the second wall runs from (5, 0) to here
        float angle;
        Snaps prim, sec;
        t_IntPoint innerInt, outerInt;
    } cases[] = {
        // Collinear: parallel edges, every intersection is the primary's corner.
        {"collinear",
         {10, 0, 6},
         0.0f,
         {P(5000, -270), P(5000, -270), P(5000, -270)},
         {P(5000, 462), P(5000, -270), P(5000, -1002)},
         P(5000, -270),
         P(5000, -1002)},
        // Turning back on itself: 180 degrees exactly, the second row.
        {"reverse",
         {0, 0, 6},
         180.0f,
         {P(5000, -270), P(5000, -270), P(5000, -270)},
         {P(5000, -270), P(5000, -270), P(5000, -1002)},
         P(5000, -270),
         P(5000, -1002)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestModel m;
        m.AddStraight(1, {0, 0, 6}, {5, 0, 6});
        m.AddStraight(2, {5, 0, 6}, c.secEnd);
        m.Chain({1, 2}, false);
        m.Rebuild();
        const TRelation* r = m.Relation(1, 2);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->CornerAngle, c.angle);
        EXPECT_EQ(r->Inner_Int, c.innerInt);
        EXPECT_EQ(r->Outer_Int, c.outerInt);
        ExpectSnaps(*r, c.prim, c.sec);
    }
}

TEST(Relation, InsideCorners) {
    // 270 degrees: the third row.  The primary ends at the secondary's outer
    // edge and may reach to the inner corner; likewise the secondary.
    TestModel l;
    BuildLShape(l);
    const TRelation* r = l.Relation(3, 4);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->CornerAngle, 270.0f);
    EXPECT_EQ(r->Inner_Int, P(5270, 4270));
    EXPECT_EQ(r->Outer_Int, P(6002, 5002));
    ExpectSnaps(*r, {P(6002, 4270), P(6002, 4270), P(5270, 4270)},
                {P(5270, 5002), P(5270, 5002), P(5270, 4270)});
    EXPECT_EQ(l.Stripe(3).RightSnapInt, P(6002, 4270));
    EXPECT_EQ(l.Stripe(4).LeftSnapMax, P(5270, 4270));

    // A shallower inside corner (turning 60 degrees into the outside, 300):
    // the fourth row, where each minimum lies where the other stripe's
    // width, laid off from the inner corner, meets its inner edge.
    TestModel m;
    m.AddStraight(1, {0, 0, 6}, {10, 0, 6});
    m.AddStraight(2, {10, 0, 6}, {12.5, -5 * std::sqrt(3.0) / 2, 6});
    m.Chain({1, 2}, false);
    m.Rebuild();
    const TRelation* s = m.Relation(1, 2);
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(s->CornerAngle, 300.0f, 1e-3f);
    EXPECT_EQ(s->Inner_Int, P(9844, -270));
    EXPECT_EQ(s->Outer_Int, P(9421, -1002));
    ExpectSnaps(*s, {P(9210, -270), P(9421, -270), P(9844, -270)},
                {P(10161, -819), P(10055, -636), P(9844, -270)});
}

TEST(Relation, MissingStripesUseDefaults) {
    TestModel m;
    c_FlatWall& a = m.AddStraight(1, {0, 0, 6}, {5, 0, 6});
    c_FlatWall& b = m.AddStraight(2, {5, 0, 6}, {5, 5, 6});
    // No stripes at all: zero corners and angles, so everything meets at the
    // origin and the 0-degree row applies.
    const TRelation r(&a, &b, 'E', 'B');
    EXPECT_EQ(r.CornerAngle, 0.0f);
    EXPECT_EQ(r.Inner_Int, P(0, 0));
    EXPECT_EQ(r.PrimSnapMin, P(-500, 0));  // l - dP with the default width 0.5 m
    EXPECT_EQ(r.SecSnapMin, P(-500, 0));
    EXPECT_FALSE(r.stripesCross());
}

TEST(Relation, TraceLines) {
    TestModel m;
    BuildRectangle(m);
    LogCapture log;
    const TRelation r(m.walls.at(2).get(), m.walls.at(3).get(), 'E', 'B');
    const std::vector<std::string> expected = {
        "   CornerAngleReal:  1.57 -  0.00 =  1.57 ::> 90.00",
        "   Circle/Wall_Distance:  0.27 ..  0.27 =  0.00",
        "   Winkel:  0.00 ..  1.57",
        "calcIntersection()",
        "calcIntersection()",
        "calcIntersection()",
        "calcIntersection()",
        "   Intersect: i(10.27,  6.27), o(11.00,  7.00), l(11.00,  6.27), r(10.27,  7.00)",
        "   snap1: min(10270, 6270), int(10270, 6270), max(10270, 7002)",
        "   snap2: min(10270, 6270), int(10270, 6270), max(11002, 6270)",
    };
    EXPECT_EQ(log.lines, expected);
}

// ------------------------------------------------------- overlap and modify

class RelationEdit : public ::testing::Test {
protected:
    void SetUp() override { BuildRectangle(m); }
    // Stripe 1's right end and stripe 2's left end meet at corner (1, 2).
    TStripe& p() { return m.Stripe(1); }
    TStripe& s() { return m.Stripe(2); }
    TRelation& rel() { return *m.Relation(1, 2); }

    TestModel m;
};

TEST_F(RelationEdit, StripesCross) {
    const struct {
        t_IntPoint primEnd, secEnd;
        bool cross;
    } cases[] = {
        {P(10270, -270), P(10270, -270), false},  // both at the minimum
        {P(11002, -270), P(10270, -270), false},  // the secondary on its minimum side
        {P(11002, -270), P(10270, -1002), true},  // both at their maximum
        {P(11400, -270), P(10270, -800), true},   // the primary beyond its maximum
        {P(10636, -270), P(10270, -636), false},  // both half way (maxima beyond the ints)
    };
    for (const auto& c : cases) {
        p().RightEndPoint = c.primEnd;
        s().LeftEndPoint = c.secEnd;
        EXPECT_EQ(rel().stripesCross(), c.cross) << c.primEnd.x << " " << c.secEnd.y;
    }
    // Only an end meeting a beginning can cross.
    p().RightEndPoint = P(11002, -270);
    s().LeftEndPoint = P(10270, -1002);
    rel().Sec_Connect_Kind = 'I';
    EXPECT_FALSE(rel().stripesCross());
}

TEST_F(RelationEdit, ModifyResults) {
    LogCapture log;
    EXPECT_EQ(rel().modify(3), -1);  // neither stripe of the relation
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(rel().modify(1), 1);  // nothing overlaps
    EXPECT_TRUE(log.Has("TRelation::modify()"));
    EXPECT_TRUE(log.Has("TRelation::stripesCross()"));
    rel().Rel_Kind = 'X';
    EXPECT_EQ(rel().modify(1), -1);
}

TEST_F(RelationEdit, ModifyPullsTheOtherEndBack) {
    const struct {
        int edited;
        int other;
        StripeSide pulled;
        t_IntPoint minimum;
    } cases[] = {
        {1, 2, StripeSide::Left, P(10270, -270)},
        {2, 1, StripeSide::Right, P(10270, -270)},
    };
    for (const auto& c : cases) {
        SetUp();
        p().RightEndPoint = p().RightBasePoint = P(11002, -270);
        s().LeftEndPoint = s().LeftBasePoint = P(10270, -1002);
        const t_IntPoint editedEnd = c.edited == 1 ? p().RightEndPoint : s().LeftEndPoint;
        LogCapture log;
        EXPECT_EQ(rel().modify(c.edited), 2);
        TStripe& other = m.Stripe(c.other);
        EXPECT_EQ(other.EndPoint(c.pulled), c.minimum);
        EXPECT_EQ(other.BasePoint(c.pulled), c.minimum);
        EXPECT_EQ(other.Overstand(c.pulled), kOverstandAtMin);
        // The edited stripe keeps its end.
        EXPECT_EQ(c.edited == 1 ? p().RightEndPoint : s().LeftEndPoint, editedEnd);
        // The pull runs as a drag of that end.
        EXPECT_TRUE(log.Has("TStripe::begin_Drag()"));
        EXPECT_TRUE(log.Has("TStripe::end_Drag()"));
        // And afterwards nothing overlaps any more.
        EXPECT_EQ(rel().modify(c.edited), 1);
    }
}

}  // namespace

// ------------------------------------------------- nearly straight joins

// A join a turn off the straight (or off the arc's tangent), with the
// shipped presettings' distances: stripes 270 mm from straight walls, 100 mm
// from concave ones.  Wall 1 runs into the joint at the origin; a straight
// wall 2 leaves it, or an arc 2 runs on into a straight wall 3, both
// joints turned by the same angle.
enum class Join { Straight, Convex, Concave };

struct JoinCase {
    const char* name;
    Join kind;
    int32_t secondDistance;  // wall distance of a straight wall 2, mm
    double radius;           // of an arc
};

const JoinCase kJoins[] = {
    {"straight, equal distances", Join::Straight, 270, 0.0},
    {"straight, 100 beside 270", Join::Straight, 100, 0.0},
    {"straight, 500 beside 270", Join::Straight, 500, 0.0},
    {"convex arc r 5", Join::Convex, 270, 5.0},
    {"concave arc r 2.5", Join::Concave, 270, 2.5},
    {"concave arc r 10", Join::Concave, 270, 10.0},
};

// What one meeting end has: its joint, end point and snap points, and the
// direction past the end along its stripe.
struct MeetingEnd {
    t_Point joint;
    t_IntPoint end, min, in, max;
    t_Point outward;
};

std::vector<MeetingEnd> MeetingEnds(const JoinCase& c, double turnDegrees) {
    const double t = turnDegrees * kPi / 180.0;
    TestModel m;
    if (c.kind == Join::Straight) {
        m.AddStraight(1, {-6, 0, 6}, {0, 0, 6});
        m.AddStraight(2, {0, 0, 6}, {6 * std::cos(t), 6 * std::sin(t), 6});
        m.Chain({1, 2}, false);
        m.Settings(2).Wall_Distance = c.secondDistance;
    } else {
        // The arc's travel tangent at angle a: counter-clockwise on a
        // convex wall, clockwise on a concave one.
        const bool convex = c.kind == Join::Convex;
        const double from = convex ? -kPi / 6 : 2 * kPi / 3, to = convex ? kPi / 6 : kPi / 3;
        c_CircWall& arc = convex ? m.AddConvexCircle(2, {0, 0, 0}, c.radius, from, to, 6)
                                 : m.AddConcaveCircle(2, {0, 0, 0}, c.radius, from, to, 6);
        const auto tangent = [convex](double a) {
            return convex ? std::atan2(std::cos(a), -std::sin(a))
                          : std::atan2(-std::cos(a), std::sin(a));
        };
        const double in = tangent(from) - t, out = tangent(to) + t;
        const t_Point p0 = arc.m_planStart, p1 = arc.m_planEnd;
        m.AddStraight(1, {p0.x - 6 * std::cos(in), p0.y - 6 * std::sin(in), 6}, p0);
        m.AddStraight(3, p1, {p1.x + 6 * std::cos(out), p1.y + 6 * std::sin(out), 6});
        m.Chain({1, 2, 3}, false);
        m.Settings(2).Circle_Distance = 100;
    }
    m.Rebuild();
    std::vector<MeetingEnd> ends;
    for (const auto& rel : m.relations) {
        TStripe& p = m.Stripe(rel->Prim_Stripe_No);
        TStripe& s = m.Stripe(rel->Sec_Stripe_No);
        for (const auto& [stripe, side] :
             {std::pair{&p, StripeSide::Right}, {&s, StripeSide::Left}}) {
            const c_Wall& w = *stripe->Wall;
            const bool right = side == StripeSide::Right;
            const double along = stripe->EndAngle(side) + kPi / 2 + (right ? 0.0 : kPi);
            ends.push_back({right ? w.m_planEnd : w.m_planStart,
                            stripe->EndPoint(side),
                            stripe->SnapMin(side),
                            stripe->SnapInt(side),
                            stripe->SnapMax(side),
                            {std::cos(along), std::sin(along), 0.0}});
        }
    }
    return ends;
}

double FromJoint(const t_IntPoint& p, const t_Point& joint) {
    return p.Metres().PlanDistance(joint);
}

// How far q lies past the meeting point of e along its stripe, metres.
double PastMeeting(const MeetingEnd& e, const t_IntPoint& q) {
    const t_Point d = q.Metres() - e.in.Metres();
    return d.x * e.outward.x + d.y * e.outward.y;
}

// However nearly straight a join is, the ends and the intersection snap
// points stay within 3 m of their joint, the shortest and farthest
// positions within 10 m: crossings of nearly parallel edge lines, which lie
// hundreds of metres away, give way to the stripes' own corners.  The
// shortest position never lies past the meeting point, the farthest never
// short of it.
TEST(Relation, NearlyStraightJoinsKeepEndsAndSnapPointsNearTheJoint) {
    const double turns[] = {0, 0.06, -0.06, 0.1, -0.1, 0.5, -0.5, 1, -1, 2, -2, 5, -5, 10, -10};
    for (const JoinCase& c : kJoins) {
        for (const double turn : turns) {
            SCOPED_TRACE(testing::Message() << c.name << ", turn " << turn);
            const std::vector<MeetingEnd> ends = MeetingEnds(c, turn);
            ASSERT_EQ(ends.size(), c.kind == Join::Straight ? 2u : 4u);
            for (const MeetingEnd& e : ends) {
                EXPECT_LE(FromJoint(e.end, e.joint), 3.0) << e.end.x << ", " << e.end.y;
                EXPECT_LE(FromJoint(e.in, e.joint), 3.0) << e.in.x << ", " << e.in.y;
                EXPECT_LE(FromJoint(e.min, e.joint), 10.0) << e.min.x << ", " << e.min.y;
                EXPECT_LE(FromJoint(e.max, e.joint), 10.0) << e.max.x << ", " << e.max.y;
                EXPECT_LE(PastMeeting(e, e.min), 0.001) << e.min.x << ", " << e.min.y;
                EXPECT_GE(PastMeeting(e, e.max), -0.001) << e.max.x << ", " << e.max.y;
            }
        }
    }
    // Within reach the exact crossing stays: 100 mm beside 270 mm at 5
    // degrees the inner edges cross 1.96 m back from the joint (worked out
    // by hand), and both ends meet there.
    const std::vector<MeetingEnd> near = MeetingEnds(kJoins[1], 5.0);
    for (const MeetingEnd& e : near) {
        EXPECT_NEAR(e.end.x, -1939, 1);
        EXPECT_NEAR(e.end.y, -270, 1);
    }
}

// As the turn grows from -10 to 10 degrees the points move without a jump
// (the exactly straight join, where parallel lines give the first line's
// corner, left aside): where a crossing runs out of reach it slides back
// to the corner rather than snapping there.
TEST(Relation, NearlyStraightJoinsMoveTheirPointsContinuously) {
    constexpr double kStep = 0.02;    // degrees
    constexpr double kLargest = 0.1;  // metres one step may move a point
    for (const JoinCase& c : kJoins) {
        std::vector<MeetingEnd> before;
        for (int k = -500; k <= 500; ++k) {
            if (k == 0) {
                before.clear();
                continue;
            }
            const double turn = k * kStep;
            std::vector<MeetingEnd> now = MeetingEnds(c, turn);
            for (std::size_t n = 0; n < before.size() && n < now.size(); ++n) {
                SCOPED_TRACE(testing::Message() << c.name << ", turn " << turn << ", end " << n);
                const MeetingEnd& a = before[n];
                const MeetingEnd& b = now[n];
                for (const auto& [p, q] : {std::pair{a.min, b.min}, {a.in, b.in}, {a.max, b.max}}) {
                    ASSERT_LE(PointDistance(p, q) / 1000.0, kLargest)
                        << p.x << ", " << p.y << " to " << q.x << ", " << q.y;
                }
            }
            before = std::move(now);
        }
    }
}
