/*
 * Checks the arithmetic that places a scaffold column: rounding, the eaves gradient, height lookup
 * along the wall contours, levels and position, and the anchor rhythm. The small helpers are
 * tested first with tables of inputs and results. CalcColumnPlace is then run on a fixture whose
 * contours it reads through pointers, with a few inputs changed before each call. Zero level
 * heights, radii and pitches, empty contours and undefined offsets must give defined results.
 */
#include "rigging/placement/column_place.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace bravik {
namespace {

// Mod_X and the x of WPoint get the same value, so an expected result does not depend on which of
// the two a lookup reads.
TWallPoint Pt(int32_t x, int32_t y, int32_t outstand = 0, int32_t gradient = 0) {
    TWallPoint p;
    p.Mod_X = x;
    p.WPoint = {x, y};
    p.Outstand = outstand;
    p.Gradient = gradient;
    return p;
}

TEST(NearestInt, HalvesToEvenAndSoundAtTheEdges) {
    EXPECT_EQ(NearestInt(2.5), 2);
    EXPECT_EQ(NearestInt(3.5), 4);
    EXPECT_EQ(NearestInt(-2.5), -2);
    // A plain cast of NaN or of an out-of-range double to int32_t is undefined in C++. The results
    // are therefore fixed here: 0 for NaN, and the nearer limit for values too large or too small.
    EXPECT_EQ(NearestInt(std::nan("")), 0);
    EXPECT_EQ(NearestInt(1e12), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(NearestInt(-1e12), std::numeric_limits<int32_t>::min());
}

TEST(EavesGradientRule, OnlyARoofBeyondTheWallDistanceKeepsAGradient) {
    struct Case {
        int32_t wallDistance, outstand, gradient, expected;
    } const cases[] = {
        {0, 500, 30, 0},      {300, 500, 0, -100}, {300, 500, -20, -100},
        {300, 500, 30, -130}, {300, 300, 30, 0},   {-5, 500, 30, 0},
    };
    // Only a positive wall distance with a larger outstand gives a gradient. A negative input
    // counts as 0, then 100 is added and the sign turned: 30 becomes -(30 + 100) = -130, and -20
    // becomes -100. An outstand equal to the distance gives 0.
    for (const Case& c : cases) {
        int32_t outstand = c.outstand, gradient = c.gradient;
        EavesGradientRule(c.wallDistance, outstand, gradient);
        EXPECT_EQ(gradient, c.expected) << c.wallDistance << " " << c.outstand << " " << c.gradient;
        EXPECT_EQ(outstand, c.outstand);
    }
}

TEST(ContourAt, PointsStepsAndInterpolation) {
    const std::vector<TWallPoint> top = {Pt(0, 6000, 1, 2), Pt(4000, 6000, 3, 4),
                                         Pt(4000, 5000, 5, 6), Pt(8000, 5000, 7, 8),
                                         Pt(9000, 7000, 9, 10)};
    // Ground runs right to left.
    const std::vector<TWallPoint> ground = {Pt(9000, 200), Pt(5000, -400), Pt(5000, 0), Pt(0, 0)};
    struct Case {
        int32_t pos, top, ground, outstand, gradient;
    } const cases[] = {
        {4000, 5000, 0, 7, 8},  // vertical step: lower height, roof values of the point after
        {2000, 6000, 0, 3, 4},  // between points: roof values of the upper point
        {8500, 6000, 125, 9, 10},
        {5000, 5000, -400, 7, 8},  // two ground points at one position: the lower one
        {9999, 7000, 200, 9, 10},  // beyond the last points
        {0, 6000, 0, 3, 4},        // pos <= 0: first top point, roof values of the second
    };
    // At 8500 the top is halfway between 5000 and 7000, so 6000. The ground falls by 600 over the
    // 4000 from 9000 to 5000, so 500 along it has lost 75, and 200 - 75 = 125.
    for (const Case& c : cases) {
        const ContourValues v = ContourAt(top, ground, c.pos);
        EXPECT_EQ(v.TopHeight, c.top) << c.pos;
        EXPECT_EQ(v.GroundHeight, c.ground) << c.pos;
        EXPECT_EQ(v.Outstand, c.outstand) << c.pos;
        EXPECT_EQ(v.Gradient, c.gradient) << c.pos;
    }
    const ContourValues empty = ContourAt({}, {}, 100);
    EXPECT_EQ(empty.TopHeight, 0);
    EXPECT_EQ(empty.GroundHeight, 0);
}

// The input points at the fixture's own vectors, so a copied fixture would still read the contours
// of the first one. Assigning new points to top or ground is fine, because the vector objects stay
// where they are.
struct ColumnFixture {
    std::vector<TWallPoint> top{Pt(0, 8000), Pt(10000, 8000)};
    std::vector<TWallPoint> ground{Pt(10000, 0), Pt(0, 0)};
    ColumnPlaceInput in;
    ColumnFixture() {
        in.Top = &top;
        in.Ground = &ground;
        in.LevelHeight = 2000;
        in.LastHeight = 500;
        in.WallTop = 8000;
        in.LowestLevel = 1;
        in.RoofDistance = 1000;
        in.LeftSnapMin = {100, 200};
    }
};

TEST(CalcColumnPlace, LowLevelFromTheGround) {
    struct Case {
        int32_t ground, lastHeight, low, rest;
    } const cases[] = {
        {8000, 500, 2, 0},  // ground exactly at the wall top: remainder 0, one level up
        {8000, 0, 1, 0},      {0, 500, -3, 0},  // four full levels below
        {700, 500, -3, 1300},  // 7300 = 3 x 2000 + 1300, a rest above the last height
        {8300, 500, 1, 1700},
    };
    // Ground at 700 lies 7300 below the wall top; the rest of 1300 exceeds the last height and is
    // kept. Ground at 8300 lies 300 above it, so the rest is 2000 - 300 = 1700 and the level stays
    // 1. A remainder of 0 lifts level 1 to 2 with a last height of 500, but not with 0.
    for (const Case& c : cases) {
        ColumnFixture f;
        f.ground = {Pt(10000, c.ground), Pt(0, c.ground)};
        f.in.LastHeight = c.lastHeight;
        const ColumnPlace p = CalcColumnPlace(f.in, 0, 3000);
        EXPECT_EQ(p.LowLevel, c.low) << c.ground;
        EXPECT_EQ(p.Rest, c.rest) << c.ground;
    }
}

TEST(CalcColumnPlace, HighLevelBelowTheEaves) {
    ColumnFixture f;
    f.top = {Pt(0, 12500), Pt(10000, 12500)};  // limit 11500: 3500 above the wall top
    ColumnPlace p = CalcColumnPlace(f.in, 0, 3000);
    // 3500 is one full level of 2000 and a started second; the started one counts, so 1 + 2 = 3.
    // In the second half exactly one level is missing, which gives 1 - 1 = 0.
    EXPECT_EQ(p.HighLevel, 3);
    EXPECT_TRUE(p.HalfLevelUp);  // no eaves gradient

    f.top = {Pt(0, 7000), Pt(10000, 7000)};  // limit 6000: 2000 below
    p = CalcColumnPlace(f.in, 0, 3000);
    EXPECT_EQ(p.HighLevel, 0);
}

TEST(CalcColumnPlace, StraightAndArcPositions) {
    ColumnFixture f;
    f.in.WallAngle = 9000;
    // Angles are in hundredths of a degree, so 9000 sends the whole distance of 1000 into Z: 200 +
    // 1000 = 1200, while X stays at 100.
    ColumnPlace p = CalcColumnPlace(f.in, 0, 1000);
    EXPECT_EQ(p.X, 100);
    EXPECT_EQ(p.Z, 1200);
    EXPECT_EQ(p.Angle, 9000);
    EXPECT_EQ(p.Dev, 1000);

    f.in.HasStartNeighbour = true;  // even system, not manufacturer 5: pulled 70 back
    f.in.WallAngle = 0;
    p = CalcColumnPlace(f.in, 0, 1000);
    EXPECT_EQ(p.X, 100 + 1000 + 70);

    ColumnFixture a;
    a.in.IsArc = true;
    a.in.RightArc = true;
    a.in.Radius = 5000;
    a.in.RadiusRatio = 1.0;
    // An arc length of 7854 on radius 5000 is 1.5708 radians, a quarter turn, which puts the
    // column at (0, 5000).
    p = CalcColumnPlace(a.in, 0, 7854);
    EXPECT_EQ(p.Angle, 18000);  // the start angle advanced by 9000, turned a quarter
    EXPECT_EQ(p.X, 0);
    EXPECT_EQ(p.Z, 5000);
}

// An end offset left undefined places the post lines as the shortest
// offset of its sign would, never 2^31 mm away.
TEST(CalcColumnPlace, UndefinedStartOffsetsPlaceAsTheShortestOffsetOfTheirSign) {
    for (const bool pulled : {false, true}) {
        SCOPED_TRACE(pulled);
        for (const auto& [undefined, shortest] :
             {std::pair{kMinInt, int32_t{-1}}, std::pair{kMaxInt, int32_t{1}}}) {
            ColumnFixture f;
            f.in.WallAngle = 3000;
            f.in.HasStartNeighbour = pulled;
            f.in.LeftSnapInt = {5000, 7000};
            f.in.StartIntOffset = shortest;
            const ColumnPlace expected = CalcColumnPlace(f.in, 0, 2500);
            f.in.StartIntOffset = undefined;
            const ColumnPlace p = CalcColumnPlace(f.in, 0, 2500);
            EXPECT_EQ(p.X, expected.X) << undefined;
            EXPECT_EQ(p.Z, expected.Z) << undefined;
            // Comparing the two runs alone would also pass if both were far off, so the distance
            // from the snap point is bounded too. The limit leaves 100 beyond the position of 2500
            // for the pull and the offset.
            EXPECT_LT(std::abs(p.X - 5000), 2600);
            EXPECT_LT(std::abs(p.Z - 7000), 2600);
        }
    }
}

TEST(CalcColumnPlace, ZeroLevelHeightOrRadiusDoNotDivide) {
    ColumnFixture f;
    f.in.LevelHeight = 0;
    ColumnPlace p = CalcColumnPlace(f.in, 0, 1000);
    // With no level height both levels fall back to the lowest level, 1, and LevelsValid tells
    // that they were not calculated.
    EXPECT_FALSE(p.LevelsValid);
    EXPECT_EQ(p.LowLevel, 1);
    EXPECT_EQ(p.HighLevel, 1);

    f.in.IsArc = true;
    f.in.Radius = 0;
    p = CalcColumnPlace(f.in, 0, 1000);
    EXPECT_EQ(p.X, 0);
}

TEST(CalcAnchorRhythm, PitchAndPhase) {
    // The start column is passed by reference and carried from call to call, so the order of the
    // steps below matters.
    int32_t start = 0;
    AnchorRhythmInput in;
    in.Pitch1 = 3;
    in.Pitch2 = 2;
    in.MinPitch = 2;
    in.AnchorGrid = 2;
    in.ColumnCounter = 4;
    AnchorRhythm r = CalcAnchorRhythm(in, start);
    EXPECT_EQ(r.Pitch, 2);
    EXPECT_EQ(r.Phase, 1);

    in.AnchorGrid = -3;
    in.CurColumn = 5;
    start = 2;
    r = CalcAnchorRhythm(in, start);
    EXPECT_EQ(r.Phase, -1);  // 3 columns since the start is not a multiple of 2

    // The flag makes the current column the new start: start moves from 2 to 5, and the rhythm
    // begins again with pitch 1 and phase 0.
    in.FlagU = true;
    r = CalcAnchorRhythm(in, start);
    EXPECT_EQ(r.Pitch, 1);
    EXPECT_EQ(r.Phase, 0);
    EXPECT_EQ(start, 5);

    in.FlagU = false;
    in.Pitch1 = in.Pitch2 = 0;
    in.MinPitch = 0;
    EXPECT_EQ(CalcAnchorRhythm(in, start).Phase, 0);  // no pitch: no division
}

}  // namespace
}  // namespace bravik
