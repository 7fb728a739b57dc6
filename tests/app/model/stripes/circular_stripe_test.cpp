// Stripes on a circular wall: the arc between the two ends, the drag along
// the circle and on along the tangent beyond the wall's arc, and the length
// of the band, kept in the model so that runs without drawing see it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "stripe_test_model.h"

namespace {

using namespace stripetest;

// The quarter circle of the L-shaped building: centre (8, 2), radius
// 2*sqrt(2) from -45 to 45 degrees; its stripe's wall side lies 0.27 m out.
const t_Point kCentre{8, 2, 0};
const double kNear = 2.0 * std::sqrt(2.0) + 0.27;

double Deg(double d) {
    return d * kPi / 180.0;
}
t_Point OnCircle(double radius, double angle) {
    return {kCentre.x + radius * std::cos(angle), kCentre.y + radius * std::sin(angle), 0.0};
}
double Dist(const t_Point& a, const t_Point& b) {
    return a.PlanDistance(b);
}

class CircularStripe : public ::testing::Test {
protected:
    void SetUp() override { BuildLShape(m); }
    c_CircWall& wall() { return static_cast<c_CircWall&>(*m.walls.at(2)); }
    TStripe& stripe() { return m.Stripe(2); }

    // Drags an end (0 start, 1 end) to the plan point target, and finishes
    // the drag when asked.
    void DragTo(int end, const t_Point& target, bool finish) {
        BeginStripeDrag(wall(), end);
        const t_Point from = stripe().DragStart(SideFromDragEnd(end)).Metres();
        DragStripe(wall(), end, float(target.x - from.x), float(target.y - from.y));
        if (finish) EndStripeDrag(wall(), end);
    }

    TestModel m;
};

TEST_F(CircularStripe, ArcAndLengthAfterRebuild) {
    // The corners with the straight neighbours are 45 degrees.
    EXPECT_NEAR(m.Relation(1, 2)->CornerAngle, 45.0f, 0.01f);
    EXPECT_NEAR(m.Relation(2, 3)->CornerAngle, 45.0f, 0.01f);
    // Both ends sit at their intersection points, just beyond the wall's arc
    // on the tangents; the stripe's arc runs between their angles.
    const TStripe& s = stripe();
    const double start = PolarAngle(s.LeftEndPoint.Metres(), kCentre) - kTwoPiF;
    const double end = PolarAngle(s.RightEndPoint.Metres(), kCentre);
    EXPECT_NEAR(wall().m_stripeStartAngle, start, 1e-12);
    EXPECT_NEAR(wall().m_stripeEndAngle, end, 1e-12);
    EXPECT_NEAR(end, -start, 1e-3);  // the building is symmetric about y = 2
    EXPECT_GT(end, Deg(45));
    EXPECT_EQ(wall().m_stripeStartBeyond, 0);
    EXPECT_EQ(wall().m_stripeEndBeyond, 0);

    // The length is there without any drawing: that of the band's wall side,
    // chords of at most 0.09 radians along the circle.
    const t_StripeBand band = CircularStripeBand(wall(), s);
    EXPECT_FLOAT_EQ(s.Length, float(band.length));
    const double arc = kNear * (end - start);
    EXPECT_LT(band.length, arc);
    EXPECT_GT(band.length, arc * 0.9996);
    ASSERT_EQ(band.near.size(), band.far.size());
    EXPECT_NEAR(Dist(band.near.front(), OnCircle(kNear, start)), 0.0, 1e-12);
    EXPECT_NEAR(Dist(band.near.back(), OnCircle(kNear, end)), 0.0, 1e-12);
    EXPECT_NEAR(Dist(band.near[1], band.near[2]), 2 * kNear * std::sin(0.045), 1e-12);
    // The far side lies a stripe width further out, at the stripe's top.
    EXPECT_NEAR(Dist(band.far[3], kCentre), kNear + 0.732, 1e-12);
    EXPECT_EQ(band.far[3].z, 5.5);
}

TEST_F(CircularStripe, DragAlongTheArc) {
    // Pulling the end inward anywhere in front of the wall puts it on the
    // stripe circle at that angle.
    DragTo(1, OnCircle(5.0, Deg(20)), false);
    const t_Point e = stripe().RightEndPoint.Metres();
    EXPECT_NEAR(Dist(e, OnCircle(kNear, Deg(20))), 0.0, 0.001);
    EXPECT_NEAR(wall().m_stripeEndAngle, Deg(20), 0.001);
    EXPECT_EQ(wall().m_stripeEndBeyond, 0);
    const t_StripeBand band = CircularStripeBand(wall(), stripe());
    EXPECT_FLOAT_EQ(stripe().Length, float(band.length));
    EXPECT_NEAR(band.length, kNear * (Deg(20) - wall().m_stripeStartAngle), 0.003);

    EndStripeDrag(wall(), 1);
    EXPECT_LT(stripe().RightOverstand, 0);  // shorter than at the corner
    EXPECT_EQ(wall().m_stripeEndBeyond, 0);
}

TEST_F(CircularStripe, DragBeyondTheArcEndFollowsTheTangent) {
    const struct {
        int end;
        double target, arcEnd;  // degrees
    } cases[] = {
        {1, 60, 45},
        {0, -60, -45},
    };
    for (const auto& c : cases) {
        SetUp();
        SCOPED_TRACE(c.end);
        DragTo(c.end, OnCircle(5.0, Deg(c.target)), false);
        const StripeSide side = SideFromDragEnd(c.end);
        // Where the ray towards the target meets the tangent at the arc's end.
        const t_Point expected = OnCircle(kNear / std::cos(Deg(15)), Deg(c.target));
        const t_Point e = stripe().EndPoint(side).Metres();
        EXPECT_NEAR(Dist(e, expected), 0.0, 0.001);
        const bool isEnd = side == StripeSide::Right;
        EXPECT_EQ(isEnd ? wall().m_stripeEndBeyond : wall().m_stripeStartBeyond, 1);
        // The wall's arc ends at +-45 degrees (its length is whole millimetres).
        EXPECT_NEAR(isEnd ? wall().m_stripeEndAngle : wall().m_stripeStartAngle, Deg(c.arcEnd),
                    1e-4);

        // The band follows the arc to its end, then runs straight on.
        t_StripeBand band = CircularStripeBand(wall(), stripe());
        if (!isEnd) {
            std::reverse(band.near.begin(), band.near.end());
        }
        const t_Point tangentPoint = band.near[band.near.size() - 2];
        EXPECT_NEAR(Dist(tangentPoint, OnCircle(kNear, Deg(c.arcEnd))), 0.0, 3e-4);
        EXPECT_NEAR(Dist(band.near.back(), e), 0.0, 1e-12);
        const t_Point radial = tangentPoint - kCentre;
        const t_Point straight = band.near.back() - tangentPoint;
        EXPECT_NEAR(radial.Dot(straight) / straight.Length() / radial.Length(), 0.0, 1e-3);
        EXPECT_NEAR(straight.Length(), kNear * std::tan(Deg(15)), 0.001);
        EXPECT_FLOAT_EQ(stripe().Length, float(band.length));

        // Finishing the drag keeps the band: the overstand now reaches out.
        const float length = stripe().Length;
        EndStripeDrag(wall(), c.end);
        EXPECT_GT(stripe().Overstand(side), 0);
        EXPECT_EQ(isEnd ? wall().m_stripeEndBeyond : wall().m_stripeStartBeyond, 1);
        EXPECT_FLOAT_EQ(stripe().Length, length);
    }
}

TEST_F(CircularStripe, BackOnTheArcEndsTheStraightPiece) {
    DragTo(1, OnCircle(5.0, Deg(70)), true);
    ASSERT_EQ(wall().m_stripeEndBeyond, 1);
    DragTo(1, OnCircle(5.0, Deg(30)), true);
    EXPECT_EQ(wall().m_stripeEndBeyond, 0);
    EXPECT_NEAR(wall().m_stripeEndAngle, Deg(30), 0.001);
}

TEST_F(CircularStripe, LengthFollowsMovedEnds) {
    DragTo(1, OnCircle(5.0, Deg(60)), true);
    const float before = stripe().Length;
    // Half a metre further along the tangent at 45 degrees.
    const t_Point further =
        stripe().RightEndPoint.Metres() + t_Point(-std::sin(Deg(45)), std::cos(Deg(45)), 0) * 0.5;
    stripe().RightEndPoint = ToIntPoint(further);
    UpdateStripeLength(wall());
    EXPECT_NEAR(stripe().Length - before, 0.5, 0.002);
}

// A circular wall on its own: every snap point lies on the stripe circle.
class LoneCircularStripe : public ::testing::Test {
protected:
    void SetUp() override {
        m.AddConvexCircle(2, kCentre, 2.0 * std::sqrt(2.0), -kPi / 4, kPi / 4, 6);
        m.Rebuild();
    }
    c_CircWall& wall() { return static_cast<c_CircWall&>(*m.walls.at(2)); }
    TStripe& stripe() { return m.Stripe(2); }
    TestModel m;
};

TEST_F(LoneCircularStripe, EndOffsetsRoundTrip) {
    // Truncating the right end to millimetres moves it up to 1.4 mm inside.
    EXPECT_NEAR(Dist(stripe().LeftSnapInt.Metres(), kCentre), kNear, 0.002);
    EXPECT_NEAR(Dist(stripe().RightSnapMax.Metres(), kCentre), kNear, 0.002);
    // Inward the end turns along the circle, outward it runs on along the
    // tangent; measuring gives back what was placed.
    for (int end : {1, 0}) {
        for (int32_t v : {-500, 500, -1500, 20}) {
            SetUp();
            stripe().SetEndPosition(end, v);
            const t_Point e = stripe().EndPoint(SideFromEndNumber(end)).Metres();
            if (v < 0) {
                EXPECT_NEAR(Dist(e, kCentre), kNear, 0.002);
            }
            EXPECT_NEAR(stripe().CalcEndOffset(end), v, 1) << end << " " << v;
        }
    }
}

TEST_F(LoneCircularStripe, OutwardOverstandContinuesTheBand) {
    const float before = stripe().Length;
    EXPECT_NEAR(before, kNear * kPi / 2, 0.003);
    stripe().SetEndPosition(0, 500);  // the right end, half a metre out
    CalcStripeRectangle(wall());
    EXPECT_EQ(wall().m_stripeEndBeyond, 1);
    EXPECT_NEAR(stripe().Length - before, 0.5, 0.002);
}

TEST_F(LoneCircularStripe, DegenerateCircleBehavesStraight) {
    wall().m_radius = 0.0;
    wall().m_surfaceRadius = 0.0;
    m.Rebuild();
    const TStripe& s = stripe();
    EXPECT_FLOAT_EQ(s.Length, float(PointDistance(s.LeftEndPoint, s.RightEndPoint) / 1000.0));
    BeginStripeDrag(wall(), 0);
    DragStripe(wall(), 0, 0.0f, 0.0f);
    EXPECT_EQ(s.LeftEndPoint, s.LeftSnapInt);
}

// A concave wall (r = 10 m, its stripe inside the circle) between two
// straight walls that leave its ends turned by the same angle, toward the
// outside and toward the centre.  The stripe's rectangle corners lie on its
// band, and the intersection snap point of both its ends lies on the
// band's wall-side edge line at that end (the tangent the stripe runs on
// beyond the arc), within the rounding to millimetres and the difference
// between the circle distance and the straight walls' wall distance; the
// other snap points lie within a stripe width of it, and the straight
// neighbours' meeting ends stay beside the joint.
TEST(ConcaveCircularStripe, EndsLieOnTheBandBesideStraightNeighbours) {
    const t_Point c{0, 0, 0};
    const double r = 10.0;
    const double from = Deg(120), to = Deg(60);
    const auto radial = [](double a) { return t_Point{std::cos(a), std::sin(a), 0.0}; };
    const auto dot = [](const t_Point& a, const t_Point& b) { return a.x * b.x + a.y * b.y; };
    for (const int32_t circleDistance : {270, 300}) {
        for (const double turn : {0.0, 0.0003, 20.0, 90.0, -0.0003, -20.0, -90.0}) {
            SCOPED_TRACE(::testing::Message()
                         << "turn " << turn << ", circle distance " << circleDistance);
            TestModel m;
            c_CircWall& arc = m.AddConcaveCircle(2, c, r, from, to, 6);
            // Clockwise travel: the tangent at angle a is (sin a, -cos a).
            // The neighbours turn by `turn` to the left of the tangent at the
            // arc's end and mirrored at its start.
            const double t = Deg(turn);
            const double outEnd = std::atan2(-std::cos(to), std::sin(to)) + t;
            const double inStart = std::atan2(-std::cos(from), std::sin(from)) - t;
            const t_Point p0 = arc.m_planStart, p1 = arc.m_planEnd;
            m.AddStraight(1, {p0.x - 6 * std::cos(inStart), p0.y - 6 * std::sin(inStart), 6}, p0);
            m.AddStraight(3, p1, {p1.x + 6 * std::cos(outEnd), p1.y + 6 * std::sin(outEnd), 6});
            m.Chain({1, 2, 3}, false);
            m.Settings(2).Circle_Distance = circleDistance;
            m.Rebuild();

            const TStripe& s = m.Stripe(2);
            const double near = r - circleDistance / 1000.0;
            const double far = near - 0.732;
            EXPECT_NEAR(Dist(s.InnerStart, c), near, 1e-9);
            EXPECT_NEAR(Dist(s.InnerEnd, c), near, 1e-9);
            EXPECT_NEAR(Dist(s.OuterStart, c), far, 1e-9);
            EXPECT_NEAR(Dist(s.OuterEnd, c), far, 1e-9);
            // The arc's length passes through thousandths of a millimetre.
            EXPECT_NEAR(PolarAngle(s.InnerStart, c), from, 1e-5);
            EXPECT_NEAR(PolarAngle(s.OuterEnd, c), to, 1e-5);

            const double tolerance = 0.002 + std::abs(circleDistance - 270) / 1000.0;
            for (const StripeSide side : {StripeSide::Left, StripeSide::Right}) {
                const double a = side == StripeSide::Left ? from : to;
                const t_Point joint = side == StripeSide::Left ? p0 : p1;
                const t_Point at = s.SnapInt(side).Metres();
                EXPECT_NEAR(dot(at, radial(a)), near, tolerance) << at.x << ", " << at.y;
                // The shortest and farthest positions come from the other
                // stripe's edges: within a stripe width across.
                for (const t_IntPoint& snap : {s.SnapMin(side), s.SnapInt(side), s.SnapMax(side)}) {
                    const t_Point e = snap.Metres();
                    EXPECT_NEAR(dot(e, radial(a)), near, 0.732 + tolerance) << e.x << ", " << e.y;
                    EXPECT_LT(Dist(e, joint), 3.0) << e.x << ", " << e.y;
                }
                EXPECT_EQ(s.EndPoint(side), s.SnapInt(side));
            }
            for (const t_IntPoint& snap :
                 {m.Stripe(1).RightSnapMin, m.Stripe(1).RightSnapInt, m.Stripe(1).RightSnapMax}) {
                EXPECT_LT(Dist(snap.Metres(), p0), 3.0) << snap.x << ", " << snap.y;
            }
            for (const t_IntPoint& snap :
                 {m.Stripe(3).LeftSnapMin, m.Stripe(3).LeftSnapInt, m.Stripe(3).LeftSnapMax}) {
                EXPECT_LT(Dist(snap.Metres(), p1), 3.0) << snap.x << ", " << snap.y;
            }
        }
    }
}

}  // namespace
