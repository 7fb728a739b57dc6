/*
 * Pins the plan geometry functions with tables of literal inputs and expected results: angles,
 * distances and rounding first, then the corner decision, then the measuring of walls. Most
 * measuring tests build a wall from two outlines with Face and pass it to Measure, which resets a
 * stripe, measures the wall into it and gathers six of its fields for one comparison. MeasureWall
 * adds to what the stripe already holds, so a reset has to come before the first wall, and the
 * tests that merge walls or read single fields drive the stripe themselves.
 */
#include "rigging/layout/plan_geometry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bravik {
namespace {

TEST(AngleDegrees, DirectionsInEveryQuadrant) {
    struct Case {
        int32_t x1, y1, x2, y2;
        long double degrees;
    };
    // The kernel's factor 57.29578 is not exact: a diagonal comes out at
    // 45.00000038 degrees and the other diagonals follow from it; the axes
    // are exact.
    const long double d = 45.00000038242425L;
    // Coinciding points are a valid input: {5, 5, 5, 5} answers 90, the same as a line straight
    // up.
    const Case cases[] = {
        {0, 0, 10, 0, 0},         {0, 0, 0, 5, 90},
        {0, 0, -5, 0, 180},       {0, 0, 0, -5, 270},
        {5, 5, 5, 5, 90},         {0, 0, 10, 10, d},
        {0, 0, -10, 10, 180 - d}, {0, 0, -10, -10, 180 + d},
        {0, 0, 10, -10, 360 - d}, {100, 100, 90, 90, 180 + d},
    };
    for (const Case& c : cases) {
        const long double got = AngleDegrees(c.x1, c.y1, c.x2, c.y2);
        // The tolerance has to stay below the diagonal's excess of about 3.8e-7 degrees; with a
        // wider one, an exact 45 would pass as well.
        EXPECT_NEAR(static_cast<double>(got), static_cast<double>(c.degrees), 1e-9)
            << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
    }
}

TEST(AngleHundredths, RoundsAndDoesNotFoldTheFullTurn) {
    struct Case {
        int32_t x1, y1, x2, y2, hundredths;
    };
    // Results run from 0 up to and including 36000, so a caller can meet both values for nearly
    // the same direction. The last case has differences of 20000000 on both axes, whose squares do
    // not fit in 32 bits.
    const Case cases[] = {
        {0, 0, 0, -5, 27000},
        {0, 0, 1000, 1, 6},         // 5.7296
        {0, 0, 1000, -1, 35994},    // 359.9427
        {0, 0, -2, 1000, 9011},     // 90.1146
        {0, 0, 100000, -1, 36000},  // 359.99943: rounds up to the full turn
        {-10000000, -10000000, 10000000, 10000000, 4500},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AngleHundredths(c.x1, c.y1, c.x2, c.y2), c.hundredths)
            << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
    }
}

TEST(Distance, RoundsToTheNearestMillimetre) {
    EXPECT_EQ(Distance(0, 0, 3, 4), 5);
    EXPECT_EQ(Distance(0, 0, 1, 1), 1);  // 1.414
    EXPECT_EQ(Distance(0, 0, 1, 2), 2);  // 2.236
    // This case tells rounding from truncation: cutting 3.606 would give 3.
    EXPECT_EQ(Distance(0, 0, 2, 3), 4);  // 3.606
    EXPECT_EQ(Distance(7, 7, 7, 7), 0);
    // The widest plan the put exports accept: no overflow.
    EXPECT_EQ(Distance(-10000000, -10000000, 10000000, 10000000), 28284271);
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    struct Case {
        int64_t n, d, r;
    };
    // Halves such as 5/2 = 2.5 and 7/2 = 3.5 go to 2 and 4, and negative values mirror them. Other
    // fractions round to the nearest, as 11/4 = 2.75 gives 3. The quotients 4002/4 and 4006/4
    // return as wall means in the MeasureWall table.
    const Case cases[] = {{5, 2, 2},  {7, 2, 4},  {-5, 2, -2},     {-7, 2, -4},
                          {10, 4, 2}, {14, 4, 4}, {11, 4, 3},      {-11, 4, -3},
                          {9, 4, 2},  {0, 3, 0},  {4002, 4, 1000}, {4006, 4, 1002}};
    for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.n, c.d), c.r) << c.n << "/" << c.d;
}

// Takes the max line first and then the min line, each from left to right; swapping two points
// turns a line by 180 degrees and changes the outcome of CornerTest.
TStripeRec Lines(TRecPoint maxLeft, TRecPoint maxRight, TRecPoint minLeft, TRecPoint minRight) {
    TStripeRec rec{};
    rec.LeftSnapMax = maxLeft;
    rec.RightSnapMax = maxRight;
    rec.LeftSnapMin = minLeft;
    rec.RightSnapMin = minRight;
    return rec;
}

TEST(CornerTest, ComparesDirectionsWithoutFoldingAndLengthsOfTheMinLine) {
    struct Case {
        const char* what;
        TStripeRec rec;
        bool shortStripe;
    };
    // A stripe counts as short when the min line is under 141 long or the two directions differ by
    // more than 90 degrees; exactly 90 is still accepted. The difference is taken unfolded, so 1
    // and 359 degrees are 358 apart. With all points at zero the answer is false, although the min
    // line's length is 0.
    const Case cases[] = {
        {"both lines points", TStripeRec{}, false},
        {"parallel and long", Lines({0, 0}, {10000, 0}, {0, -100}, {10000, -100}), false},
        {"min line 140 long", Lines({0, 0}, {10000, 0}, {0, -100}, {140, -100}), true},
        {"min line 141 long", Lines({0, 0}, {10000, 0}, {0, -100}, {141, -100}), false},
        {"max at 1 degree, min at 359 degrees", Lines({0, 0}, {10000, 175}, {0, 0}, {10000, -175}),
         true},
        {"min line reversed", Lines({0, 0}, {10000, 0}, {10000, -100}, {0, -100}), true},
        {"max turned by exactly 90 degrees", Lines({0, 0}, {0, 1000}, {0, 0}, {1000, 0}), false},
        {"max turned by 90.11 degrees", Lines({0, 0}, {-2, 1000}, {0, 0}, {1000, 0}), true},
        {"min turned by 270 degrees", Lines({0, 0}, {1000, 0}, {0, 0}, {0, -1000}), true},
    };
    for (const Case& c : cases) EXPECT_EQ(CornerTest(c.rec), c.shortStripe) << c.what;
}

// Keeps the points in the order given. The cases list the upper outline by rising x and the lower
// one by falling x, as when walking round the face.
TWall Face(std::vector<TPoint> upper, std::vector<TPoint> lower) {
    TWall wall;
    for (const TPoint& p : upper) wall.Polyline_1.push_back(TWallPoint{p});
    for (const TPoint& p : lower) wall.Polyline_2.push_back(TWallPoint{p});
    return wall;
}

// All members share one type, so a swapped order in Measure or in a table row would still compile.
// The stream operator makes a failed comparison print the six numbers.
struct Measured {
    int32_t length, meanHeight, meanLevel, maxDifference, highest, lowest;
    friend bool operator==(const Measured&, const Measured&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Measured& m) {
        return out << m.length << " " << m.meanHeight << " " << m.meanLevel << " "
                   << m.maxDifference << " " << m.highest << " " << m.lowest;
    }
};

Measured Measure(const TWall& wall) {
    TRuestung stripe(1, 0, 0, 0);
    ResetMeasurements(stripe);
    MeasureWall(stripe, wall, 0, kMaxInt);
    return {stripe.WandLaenge,     stripe.DurchWandHoehe, stripe.DurchWandNiveau,
            stripe.MaxWandDistanz, stripe.MaxWandHoehe,   stripe.MinWandNiveau};
}

TEST(MeasureWall, FacesOfTwoOutlines) {
    struct Case {
        const char* what;
        TWall wall;
        Measured expected;
    };
    // Each step's mean is cut to an integer before it is weighted by the step's width; only the
    // final mean is rounded half to even. For heights 1000, 1001, 1001 at 0, 2, 4 that is (2 ×
    // 1000 + 2 × 1001) / 4 = 1000.5, giving 1000, where uncut means would give 1000.75 and so
    // 1001.
    const Case cases[] = {
        {"rectangle",
         Face({{0, 3000}, {5000, 3000}}, {{5000, 0}, {0, 0}}),
         {5000, 3000, 0, 3000, 3000, 0}},
        {"rising upper outline over a flat base",
         Face({{0, 2000}, {4000, 4000}}, {{4000, 500}, {0, 500}}),
         {4000, 2500, 500, 3500, 4000, 500}},
        {"gable: the base interpolated under the ridge",
         Face({{0, 6000}, {4000, 9000}, {8000, 6000}}, {{8000, 0}, {0, 0}}),
         {8000, 7500, 0, 9000, 9000, 0}},
        {"bent base: the upper outline interpolated above the bend",
         Face({{0, 6000}, {12000, 6000}}, {{12000, -600}, {6000, -100}, {0, 0}}),
         {12000, 6200, -200, 6600, 6000, -600}},
        {"vertical step in the upper outline",
         Face({{0, 7000}, {5000, 7000}, {5000, 6000}, {10000, 6000}}, {{10000, 0}, {0, 0}}),
         {10000, 6500, 0, 7000, 7000, 0}},
        {"interpolation truncates: 30 / 7 gives 4",
         Face({{0, 100}, {3, 100}, {7, 100}}, {{7, 10}, {0, 0}}),
         {7, 95, 5, 100, 100, 0}},
        {"halves of a step truncate toward zero: (0 - 3) / 2 gives -1",
         Face({{0, 0}, {2, 0}}, {{2, -3}, {0, 0}}),
         {2, 1, -1, 3, 0, -3}},
        {"mean 1000.5 rounds to 1000",
         Face({{0, 1000}, {2, 1001}, {4, 1001}}, {{4, 0}, {0, 0}}),
         {4, 1000, 0, 1001, 1001, 0}},
        {"mean 1001.5 rounds to 1002",
         Face({{0, 1001}, {2, 1002}, {4, 1002}}, {{4, 0}, {0, 0}}),
         {4, 1002, 0, 1002, 1002, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(Measure(c.wall), c.expected) << c.what;
}

TEST(MeasureWall, OutlinesTooShortOrEmptyLeaveTheResetValues) {
    // The extremes start at the opposite ends of the integer range so that the first measured
    // level replaces them. An outline with fewer than two points, or a wall without width, must
    // leave even these untouched.
    const Measured reset{0, 0, 0, 0, kMinInt, kMaxInt};
    EXPECT_EQ(Measure(Face({{0, 3000}, {5000, 3000}}, {{5000, 0}})), reset);
    EXPECT_EQ(Measure(Face({{0, 3000}}, {{5000, 0}, {0, 0}})), reset);
    EXPECT_EQ(Measure(Face({{0, 3000}, {0, 3500}}, {{0, 0}, {0, 0}})), reset);  // no length
    EXPECT_EQ(Measure(TWall{}), reset);
}

TEST(MeasureWall, SecondWallMergesWeightedByLength) {
    TRuestung stripe(1, 0, 0, 0);
    ResetMeasurements(stripe);
    MeasureWall(stripe, Face({{0, 3000}, {5000, 3000}}, {{5000, 0}, {0, 0}}), 0, kMaxInt);
    // No reset in between: lengths add up, means are weighted by length and extremes are kept.
    // Unweighted means would be 2100 for the height and -100 for the level.
    MeasureWall(stripe, Face({{0, 1000}, {15000, 1000}}, {{15000, -200}, {0, -200}}), 0, kMaxInt);
    EXPECT_EQ(stripe.WandLaenge, 20000);
    EXPECT_EQ(stripe.DurchWandHoehe, (5000 * 3000 + 15000 * 1200) / 20000);  // 1650
    EXPECT_EQ(stripe.DurchWandNiveau, -150);
    EXPECT_EQ(stripe.MaxWandDistanz, 3000);
    EXPECT_EQ(stripe.MaxWandHoehe, 3000);
    EXPECT_EQ(stripe.MinWandNiveau, -200);
}

TEST(MeasureWall, OutlinesThatBeginLeftOfTheRangeStartWithTheirValueThere) {
    // The upper outline rises from 1000 at -1000 to 3000 at 1000: 2000 at 0.
    // The lower outline falls from 0 at 1000 to -200 at -1000: -100 at 0.
    TRuestung stripe(1, 0, 0, 0);
    ResetMeasurements(stripe);
    // Only the 1000 from 0 onwards count. The height there is 2000 + 100 = 2100 at the left edge
    // and 3000 at the right.
    MeasureWall(stripe, Face({{-1000, 1000}, {1000, 3000}}, {{1000, 0}, {-1000, -200}}), 0,
                kMaxInt);
    EXPECT_EQ(stripe.WandLaenge, 1000);
    EXPECT_EQ(stripe.DurchWandHoehe, (2100 + 3000) / 2);
    EXPECT_EQ(stripe.DurchWandNiveau, -50);
    EXPECT_EQ(stripe.MaxWandDistanz, 3000);
}

}  // namespace
}  // namespace bravik
