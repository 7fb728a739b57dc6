/*
 * Checks the matrix, point, vector, angle and plane geometry routines against small cases that can
 * be worked out by hand. Rigid supplies the placements for the matrix and transform tests, and
 * ExpectPointNear compares their results within a tolerance. The tests share no mutable state, so
 * they can run in any order. Many outputs are preset to values such as 7, 9 or 99, which lets a
 * check tell a written result from an untouched one.
 */
#include "app/model/vector_math.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

constexpr double kVecPi = 3.14159265358979323846;

// Columns are stored one after another: 0 to 2 hold the turned x axis and 12 to 14 the
// translation. Only the turned entries are assigned, so the rest must come from the default
// constructor as an identity. A positive angle turns x toward y: at 90 degrees (1, 0, 0) goes to
// (0, 1, 0) before the shift.
Matrix4d Rigid(double degreesAboutZ, double tx, double ty, double tz) {
    const double a = degreesAboutZ * kVecPi / 180.0;
    Matrix4d m;
    m[0] = std::cos(a);
    m[1] = std::sin(a);
    m[4] = -std::sin(a);
    m[5] = std::cos(a);
    m[12] = tx;
    m[13] = ty;
    m[14] = tz;
    return m;
}

// The tolerance applies to each coordinate separately, not to the distance between the points.
void ExpectPointNear(const t_Point& a, const t_Point& b, double tol = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Matrix4d, MultiplyComposesInColumnOrder) {
    Matrix4d scale;
    scale[0] = 2.0;
    scale[5] = 3.0;
    scale[10] = 4.0;
    const Matrix4d move = Rigid(30.0, 1.0, 2.0, 3.0);
    const t_Point p(0.5, -1.25, 2.0);

    Matrix4d product = Matrix4d::Zero();
    product[7] = 99.0;  // Multiply clears its output first
    move.Multiply(product, scale);
    // The right-hand factor acts first: p is scaled to (1, -3.75, 8) and only then turned and
    // moved. With the factors swapped, the translation would be scaled as well.
    ExpectPointNear(p.Transform(product), p.Transform(scale).Transform(move));
    EXPECT_EQ(product[7], 0.0);
    EXPECT_EQ(product[15], 1.0);
    // Translation column of move x scale is move's own translation.
    EXPECT_DOUBLE_EQ(product[12], 1.0);
}

TEST(Matrix4d, RigidInverseUndoesThePlacement) {
    const Matrix4d m = Rigid(-47.0, 3.5, -2.0, 7.25);
    Matrix4d inv;
    InvertRigidMatrix4d(m, inv);
    const t_Point p(4.0, 5.0, -6.0);
    ExpectPointNear(p.Transform(m).Transform(inv), p);
    const Matrix4d id = m * inv;
    // A single point cannot pin down a whole matrix, so all 16 entries are compared with a
    // default-constructed identity.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(id[i], Matrix4d()[i], 1e-12) << i;

    c_Matrix4f f;
    for (int i = 0; i < 16; ++i) f.m[i] = static_cast<float>(m[i]);
    f.InvertRigid();
    // The tolerance is wider than in the double case because single precision carries only about
    // seven digits.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(f.m[i], inv[i], 1e-5) << i;
}

TEST(Matrix4f, AxesAreTheRowsOfTheRotationBlock) {
    c_Matrix4f m;
    m.SetIdentity();
    c_Vector3f v;
    v.Set(1, 2, 3);
    m.SetYAxis(v);
    // With columns stored one after another, entries 1, 5 and 9 are the second row. The x axis
    // sits in the first row, so it still reads (1, 0, 0) afterwards.
    EXPECT_EQ(m.m[1], 1.0f);
    EXPECT_EQ(m.m[5], 2.0f);
    EXPECT_EQ(m.m[9], 3.0f);
    c_Vector3f x;
    m.GetXAxis(x);
    EXPECT_EQ(x.x, 1.0f);
    EXPECT_EQ(x.y, 0.0f);
    EXPECT_EQ(x.z, 0.0f);
}

TEST(Point, ArithmeticDistancesAndTransform) {
    const t_Point a(1, 2, 3);
    const t_Point b(4, 6, 15);
    EXPECT_EQ(a + b, t_Point(5, 8, 18));
    EXPECT_EQ(b - a, t_Point(3, 4, 12));
    EXPECT_EQ(a * 2.0, t_Point(2, 4, 6));
    EXPECT_DOUBLE_EQ(a.Distance(b), 13.0);
    EXPECT_DOUBLE_EQ(a.PlanDistance(b), 5.0);
    // The quarter turn takes (1, 2, 3) to (-2, 1, 3), and the shift by (10, 0, 1) then gives (8,
    // 1, 4).
    const t_Point moved = a.Transform(Rigid(90.0, 10, 0, 1));
    ExpectPointNear(moved, t_Point(8, 1, 4));
    EXPECT_EQ(a, t_Point(1, 2, 3));  // Transform leaves the point alone
}

TEST(Point, MaxAndMinOfPoints) {
    const t_Point pts[] = {{1, 5, -1}, {3, 2, -4}, {-2, 7, 0}};
    // The preset exceeds every input, so a result of (3, 7, 0) shows that the old value takes no
    // part. The extremes are taken per coordinate and need not form one of the input points.
    t_Point hi(9, 9, 9);
    hi.SetMaxOf(pts, 3);
    EXPECT_EQ(hi, t_Point(3, 7, 0));
    t_Point lo;
    lo.SetMinOf(pts, 3);
    EXPECT_EQ(lo, t_Point(-2, 2, -4));
    // A null array or a count of zero must leave the point as it was.
    t_Point untouched(9, 9, 9);
    untouched.SetMaxOf(nullptr, 3);
    untouched.SetMinOf(pts, 0);
    EXPECT_EQ(untouched, t_Point(9, 9, 9));
}

TEST(Point, CalcNormalNormalisesUnlessDegenerate) {
    const t_Point o(1, 1, 1);
    t_Point n;
    // The edges from o are (2, 0, 0) and (0, 3, 0). Their cross product (0, 0, 6) is scaled to
    // unit length, and swapping the two points would flip its sign.
    o.CalcNormal(n, {3, 1, 1}, {1, 4, 1});
    EXPECT_EQ(n, t_Point(0, 0, 1));
    // Collinear points: the raw (zero) cross product comes back.
    o.CalcNormal(n, {2, 2, 2}, {3, 3, 3});
    EXPECT_EQ(n, t_Point(0, 0, 0));
}

TEST(Vector3f, NormalizeAndZeroVector) {
    c_Vector3f v;
    v.Set(3, 0, 4);
    c_Vector3f n;
    Vec3fNormalize(n, v);
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.z, 0.8f);
    // A zero vector has no direction; the result is a tiny nonzero vector instead of the NaN that
    // dividing by its length would give.
    Vec3fNormalize(n, c_Vector3f{});
    EXPECT_FLOAT_EQ(n.x, FLT_EPSILON);
    EXPECT_FLOAT_EQ(n.y, FLT_EPSILON);
    EXPECT_FLOAT_EQ(n.z, FLT_EPSILON);
    EXPECT_NEAR(n.x, 1.19e-7, 1e-9);

    c_Vector3f a, b, c;
    a.Set(1, 0, 0);
    b.Set(0, 1, 0);
    Vec3fCross(c, a, b);
    EXPECT_EQ(c.z, 1.0f);
    EXPECT_EQ(Vec3fDot(a, b), 0.0f);
    Vec3fDifference(c, a, b);
    EXPECT_EQ(c.y, -1.0f);
    EXPECT_FLOAT_EQ(Vec3fLength(c), std::sqrt(2.0f));
}

TEST(Angles, NormalizeAngle360) {
    // Both ends of the range can come out: 360 stays 360, while -720 is raised to 0.
    const struct {
        float in, out;
    } cases[] = {{360.0f, 360.0f}, {-30.0f, 330.0f}, {725.0f, 5.0f}, {0.0f, 0.0f}, {-720.0f, 0.0f}};
    for (const auto& c : cases) {
        float a = c.in;
        NormalizeAngle360(a);
        EXPECT_FLOAT_EQ(a, c.out) << c.in;
    }
    EXPECT_FLOAT_EQ(DegToRad(180.0f), 3.1415927f);
}

TEST(Angles, WrapRadiansAndArcMembership) {
    // Magnitudes as large as 3e9 come back unchanged, whereas 2e7 is still reduced. A full turn
    // here is the single-precision kTwoPiF, so expected values must use it too.
    EXPECT_EQ(WrapRadians(-3e9), -3e9);
    EXPECT_EQ(WrapRadians(3e9), 3e9);
    EXPECT_EQ(WrapRadians(kTwoPiF), kTwoPiF);
    EXPECT_DOUBLE_EQ(WrapRadians(-1.0), kTwoPiF - 1.0);
    EXPECT_NEAR(WrapRadians(2.0e7), std::fmod(2.0e7, kTwoPiF), 1e-6);

    const struct {
        double start, a, end;
        bool in;
    } cases[] = {
        {5.5, 0.2, 0.5, true},   // the arc passes through 0
        {5.5, 3.0, 0.5, false},  //
        {0.0, 9.0, 7.0, true},   // a full turn holds every angle
        {1.0, 1.5, 2.0, true},   //
        {1.0, 2.5, 2.0, false},  //
        {-1.0, 6.0, 0.5, true},  // start wraps to 2pi - 1
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsAngleInArc(c.start, c.a, c.end), c.in) << c.start << " " << c.a << " " << c.end;
    }
}

TEST(Angles, AngleAtVertexAndBetween) {
    // The middle pair is the vertex. Here the first point coincides with it, so there is no
    // direction to measure and the result is exactly 0.
    EXPECT_EQ(AngleAtVertex2D(1, 1, 1, 1, 5, 3), 0.0f);
    EXPECT_NEAR(AngleAtVertex2D(1, 0, 0, 0, 0, 1), 90.0f, 1e-4);
    // The angle runs counter-clockwise from the first arm to the second, so it can exceed 180 and
    // the order of the arms matters.
    EXPECT_NEAR(AngleAtVertex2D(1, 0, 0, 0, 0, -1), 270.0f, 1e-4);
    EXPECT_NEAR(AngleBetween({1, 0, 0}, {0, 1, 0}), 90.0, 1e-4);
    EXPECT_NEAR(AngleBetween({0, 1, 0}, {1, 0, 0}), 270.0, 1e-4);
    // Rounding just beyond the unit length must not give NaN.
    EXPECT_NEAR(AngleBetween({1.0000000001, 0, 0}, {1.0000000001, 0, 0}), 0.0, 1e-9);
}

TEST(Lines2D, IntersectionCodes) {
    // The points define unbounded lines, not segments: on x = 0 the stretches 0 to 2 and 5 to 7 do
    // not touch, yet they count as the same line.
    const struct {
        float x1, y1, x2, y2, x3, y3, x4, y4;
        int code;
        float x, y;
    } cases[] = {
        {1, 1, 1, 1, 0, 0, 2, 2, -1, 0, 0},  // first line is a point
        {0, 0, 2, 2, 3, 3, 3, 3, -2, 0, 0},  // second line is a point
        {0, 0, 2, 2, 0, 0, 2, 2, 2, 0, 0},   // the same line
        {0, 0, 2, 0, 0, 1, 2, 1, 0, 0, 0},   // parallel
        {0, 0, 0, 2, 1, 0, 1, 2, 0, 0, 0},   // parallel, vertical
        {0, 0, 0, 2, 0, 5, 0, 7, 2, 0, 0},   // one vertical line
        {0, 0, 2, 2, 0, 2, 2, 0, 1, 1, 1},   // crossing
        {0, 1, 4, 1, 3, -5, 3, 9, 1, 3, 1},  // crossing at right angles
    };
    for (const auto& c : cases) {
        int code = 99;
        // The preset 7 shows that the coordinates are set to 0 whenever there is no single
        // crossing.
        float x = 7, y = 7;
        IntersectLines2D(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4, code, x, y);
        EXPECT_EQ(code, c.code);
        EXPECT_FLOAT_EQ(x, c.x);
        EXPECT_FLOAT_EQ(y, c.y);
    }
    double out[2];
    EXPECT_TRUE(IntersectLines2Dd({0, 1, 5}, {4, 1, 5}, {3, -5, 0}, {3, 9, 0}, out));
    EXPECT_FLOAT_EQ(out[0], 3.0f);  // computed in single precision
    EXPECT_FLOAT_EQ(out[1], 1.0f);
    EXPECT_FALSE(IntersectLines2Dd({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, out));
    EXPECT_EQ(out[0], 0.0);

    // The determinant is 1 * 4 - 2 * 2 = 0; the output is cleared rather than left at its old
    // values.
    const float singular[4] = {1, 2, 2, 4};
    float inv[4] = {9, 9, 9, 9};
    EXPECT_EQ(Invert2x2(singular, inv), 0.0f);
    for (float v : inv) EXPECT_EQ(v, 0.0f);
}

TEST(Lines2D, LineAndCircle) {
    int count = -1;
    float xs[2] = {}, ys[2] = {};
    // Tangent: the discriminant is exactly 0.
    IntersectLineCircle2D(1, 0, 0, -3, 1, 1, 0, count, xs, ys);
    EXPECT_EQ(count, 1);
    EXPECT_FLOAT_EQ(xs[0], 0.0f);
    EXPECT_FLOAT_EQ(ys[0], 1.0f);
    // Nearly tangent: two nearly equal points.
    IntersectLineCircle2D(0.001f, 0, 0, -1, 0.0009995f, 1, 0, count, xs, ys);
    EXPECT_EQ(count, 2);
    EXPECT_LT(xs[0], xs[1]);
    // Half the chord is sqrt(0.001^2 - 0.0009995^2), about 3.2e-5, so the points lie some 6.3e-5
    // apart: close, but not merged into one.
    EXPECT_NEAR(xs[0], xs[1], 1e-4);
    IntersectLineCircle2D(1, 0, 0, -3, 2, 1, 0, count, xs, ys);
    EXPECT_EQ(count, 0);

    // Double wrapper: the line through p with direction p - q.
    t_Point out[2] = {{0, 0, 9}, {0, 0, 9}};
    // The circle has centre (1, 1) and radius 2, and the line y = 1 meets it at x = -1 and x = 3.
    // Only x and y are written, so z keeps its preset 9.
    EXPECT_EQ(IntersectLineCircle2Dd(1, 1, 2, {1, 1, 0}, {0, 1, 0}, out), 2);
    EXPECT_FLOAT_EQ(out[0].x, -1.0f);
    EXPECT_FLOAT_EQ(out[1].x, 3.0f);
    EXPECT_FLOAT_EQ(out[1].y, 1.0f);
    EXPECT_EQ(out[1].z, 9.0);
}

TEST(Arc, CalcArcFromChordPassesThroughChordAndApex) {
    double cx = 9, cy = 9, r = 9, a1 = 9, a2 = 9;
    // Half the chord is 1 and so is the rise, which gives the unit circle about the origin.
    CalcArcFromChord(-1, 1, 0, 1, &cx, &cy, &r, &a1, &a2);
    EXPECT_DOUBLE_EQ(cx, 0.0);
    EXPECT_DOUBLE_EQ(cy, 0.0);
    EXPECT_DOUBLE_EQ(r, 1.0);

    // Degenerate rise: radius and angles 0, centre x still the middle.
    CalcArcFromChord(2, 4, 1, 1.0005, &cx, &cy, &r, &a1, &a2);
    EXPECT_EQ(cx, 3.0);
    EXPECT_EQ(cy, 0.0);
    EXPECT_EQ(r, 0.0);
    EXPECT_EQ(a1, 0.0);
    EXPECT_EQ(a2, 0.0);
    // Every output pointer may be null, even in the degenerate case.
    CalcArcFromChord(2, 4, 1, 1.0005, nullptr, nullptr, nullptr, nullptr, nullptr);

    // Small and large arcs above and below the chord, both directions.
    const struct {
        double x1, x2, yc, ya;
    } chords[] = {{-1, 1, 0, 0.3},  {-1, 1, 0, 1.5},  {1, -1, 0, 1.5}, {-1, 1, 0, -0.4},
                  {-1, 1, 0, -2.0}, {1, -1, 0, -2.0}, {0, 10, 2, 3}};
    for (const auto& c : chords) {
        // For the last chord, half the length is 5 and the rise 1, so r = (25 + 1) / 2 = 13 and
        // the centre is (5, -10). The first angle belongs to x1 even when the chord runs right to
        // left.
        CalcArcFromChord(c.x1, c.x2, c.yc, c.ya, &cx, &cy, &r, &a1, &a2);
        // Turns use the single-precision 2 pi, which is 1.7e-7 too large.
        EXPECT_NEAR(cx + r * std::cos(a1), c.x1, 1e-6);
        EXPECT_NEAR(cy + r * std::sin(a1), c.yc, 1e-6);
        EXPECT_NEAR(cx + r * std::cos(a2), c.x2, 1e-6);
        EXPECT_NEAR(cy + r * std::sin(a2), c.yc, 1e-6);
        // The middle of the arc between the two angles is the apex.
        const double mid = (a1 + a2) / 2;
        // The mean is the apex only if both angles lie on one continuous sweep. If one of them
        // jumped by a full turn, the mean would land on the opposite side of the circle.
        EXPECT_NEAR(cy + r * std::sin(mid), c.ya, 1e-6) << c.x1 << " " << c.ya;
    }
}

}  // namespace
