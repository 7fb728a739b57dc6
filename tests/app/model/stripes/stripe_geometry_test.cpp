#include "app/model/stripes/stripe_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(StripeGeometry, LineCoefficients) {
    const struct {
        double x1, y1, x2, y2;
        float a, b, c;
    } cases[] = {
        {250, 100, 250, 900, 1, 0, -250},    // vertical
        {100, -40, 700, -40, 0, 1, 40},      // horizontal
        {0, 0, 1000, 1000, 1000, -1000, 0},  // diagonal through the origin
        {1000, 0, 0, 2000, 2000, 1000, -2000000},
    };
    for (const auto& c : cases) {
        float a = 9, b = 9, cc = 9;
        EXPECT_TRUE(StraightLineCoefficients(c.x1, c.y1, c.x2, c.y2, a, b, cc));
        EXPECT_EQ(a, c.a) << c.x1 << "," << c.y1;
        EXPECT_EQ(b, c.b);
        EXPECT_EQ(cc, c.c);
        // Both points lie on the line.
        EXPECT_EQ(a * c.x1 + b * c.y1 + cc, 0.0);
        EXPECT_EQ(a * c.x2 + b * c.y2 + cc, 0.0);
    }
}

TEST(StripeGeometry, PointBetweenIgnoresTheLine) {
    const t_IntPoint a{0, 0};
    const t_IntPoint b{1000, 0};
    EXPECT_TRUE(PointBetween({500, 0}, a, b));
    EXPECT_TRUE(PointBetween({0, 0}, a, b));
    EXPECT_TRUE(PointBetween({1000, 0}, a, b));
    // Off the line, but no farther from either end than the ends are apart.
    EXPECT_TRUE(PointBetween({500, 800}, a, b));
    EXPECT_FALSE(PointBetween({500, 900}, a, b));
    EXPECT_FALSE(PointBetween({-1, 0}, a, b));
    EXPECT_FALSE(PointBetween({1001, 0}, a, b));
}

TEST(StripeGeometry, MillimetreConversions) {
    const struct {
        double v;
        int32_t rounded, truncated;
    } cases[] = {
        {1.0007, 1001, 1000},    {1.0004, 1000, 1000}, {-1.0007, -1001, -1000},
        {-1.0005, -1000, -1000}, {0.0, 0, 0},          {2147483.0, 2147483000, 2147483000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToIntPoint({c.v, 0, 0}).x, c.rounded) << c.v;
        EXPECT_EQ(ToIntPointTruncated({c.v, 0, 0}).x, c.truncated) << c.v;
    }
    EXPECT_EQ((t_IntPoint{1500, -250}.Metres()), (t_Point{1.5, -0.25, 0.0}));
    // Out of range and NaN saturate instead of wrapping.
    EXPECT_EQ(ToIntPoint({1e10, -1e10, 0}), (t_IntPoint{INT32_MAX, INT32_MIN}));
    EXPECT_EQ(ToIntPointTruncated({std::nan(""), 3e9, 0}), (t_IntPoint{0, INT32_MAX}));
}

TEST(StripeGeometry, LineIntersection) {
    t_Point out{7, 7, 7};
    // Normal angles 0 and pi/2: the lines x = 2 and y = 3.
    calcIntersection({2, 0, 0}, 0.0, {0, 3, 0}, kPiF / 2, out);
    // The single-precision pi/2 tilts the lines by a few 1e-8.
    EXPECT_NEAR(out.x, 2.0, 1e-6);
    EXPECT_NEAR(out.y, 3.0, 1e-6);
    EXPECT_EQ(out.z, 7.0);  // only x and y are written
    // Parallel lines give the first point.
    calcIntersection({2, 5, 0}, 1.0, {9, 9, 0}, 1.0, out);
    EXPECT_EQ(out.x, 2.0);
    EXPECT_EQ(out.y, 5.0);
    // Opposite directions whose angles went through single precision are a
    // few 1e-7 radians askew: still parallel, not a point 300 km away.
    calcIntersection({5, -0.27, 0}, 4.71238915523025, {5, 0.27, 0}, kPiF / 2, out);
    EXPECT_EQ(out.x, 5.0);
    EXPECT_EQ(out.y, -0.27);
    // Lines a hundredth of a degree apart do meet.
    calcIntersection({0, 0, 0}, kPiF / 2, {0, 1, 0}, kPiF / 2 + 0.0001745, out);
    EXPECT_NEAR(out.x, -1.0 / std::tan(0.0001745), 0.01);
}

TEST(StripeGeometry, SegmentsCross) {
    const struct {
        t_Point p1, p2, p3, p4;
        bool crosses;
    } cases[] = {
        {{0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}, true},
        {{0, 0, 0}, {1, 1, 0}, {0, 2, 0}, {0.9, 1.1, 0}, false},  // would meet beyond p2
        {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 5, 0}, true},       // touching at p3
        {{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 5, 0}, true},       // end on end
        {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}, false},      // parallel
        {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 3, 0}, false},      // second stops short
    };
    for (const auto& c : cases) {
        EXPECT_EQ(intersect(c.p1, c.p2, c.p3, c.p4), c.crosses)
            << c.p3.x << "," << c.p3.y << " " << c.p4.x << "," << c.p4.y;
    }
}

TEST(StripeGeometry, EndNumbers) {
    // Placement, locking and offsets: 1 is the left end; drags: 0 is.
    EXPECT_EQ(SideFromEndNumber(1), StripeSide::Left);
    EXPECT_EQ(SideFromEndNumber(0), StripeSide::Right);
    EXPECT_EQ(SideFromEndNumber(2), StripeSide::Right);
    EXPECT_EQ(SideFromDragEnd(0), StripeSide::Left);
    EXPECT_EQ(SideFromDragEnd(1), StripeSide::Right);
    EXPECT_EQ(SideFromDragEnd(-1), StripeSide::Right);
    for (StripeSide s : {StripeSide::Left, StripeSide::Right}) {
        EXPECT_EQ(SideFromEndNumber(EndNumberOf(s)), s);
        EXPECT_EQ(SideFromDragEnd(DragEndOf(s)), s);
        EXPECT_NE(OtherSide(s), s);
    }
}

TEST(StripeGeometry, PolarAngle) {
    const t_Point c{1, 1, 0};
    EXPECT_NEAR(PolarAngle({2, 1, 0}, c), 0.0, 1e-12);
    EXPECT_NEAR(PolarAngle({1, 2, 0}, c), kPiF / 2, 1e-6);
    EXPECT_NEAR(PolarAngle({1, 0, 0}, c), kTwoPiF - 3.14159265358979 / 2, 1e-12);
    EXPECT_EQ(PolarAngle(c, c), 0.0);  // no direction, no NaN
}

}  // namespace
