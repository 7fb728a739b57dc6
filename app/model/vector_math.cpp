/*
 * Provides the vector, matrix, intersection and angle arithmetic of the model in double and single
 * precision. Matrices are stored by columns with the translation in elements 12 to 14, and points
 * are transformed as column vectors. The double versions of the line and circle intersections
 * convert their input to float and call the single-precision ones, so their results carry float
 * accuracy. Angle functions share SafeAcos, which tolerates rounding, and WrapRadians, which
 * brings angles into one turn before they are compared.
 */
#include "app/model/vector_math.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>

// ---------------------------------------------------------------- Matrix4d

Matrix4d::Matrix4d() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}

Matrix4d Matrix4d::Zero() {
    Matrix4d z;
    // A new matrix is the identity, so the diagonal has to be cleared as well.
    std::fill(std::begin(z.m), std::end(z.m), 0.0);
    return z;
}

// The product applies other first and this matrix second. out is cleared before the factors are
// read, so it must be neither this matrix nor other.
Matrix4d& Matrix4d::Multiply(Matrix4d& out, const Matrix4d& other) const {
    std::fill(std::begin(out.m), std::end(out.m), 0.0);
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += m[k * 4 + row] * other.m[col * 4 + k];
            out.m[col * 4 + row] = sum;
        }
    }
    return out;
}

Matrix4d Matrix4d::operator*(const Matrix4d& other) const {
    Matrix4d out;
    Multiply(out, other);
    return out;
}

bool Matrix4d::operator==(const Matrix4d& other) const {
    return std::equal(std::begin(m), std::end(m), std::begin(other.m));
}

// The inverse of a rotation R with translation t is R transposed with -(R transposed * t). This
// holds only while the rotation block is orthonormal; a scale would not be undone. m is taken by
// value, so out may be the matrix passed in. With no rotation, a translation (1, 2, 3) becomes
// (-1, -2, -3).
void InvertRigidMatrix4d(Matrix4d m, Matrix4d& out) {
    out = m;
    // Transpose the rotation block.
    out.m[1] = m.m[4];
    out.m[4] = m.m[1];
    out.m[2] = m.m[8];
    out.m[8] = m.m[2];
    out.m[6] = m.m[9];
    out.m[9] = m.m[6];
    out.m[12] = -(m.m[0] * m.m[12] + m.m[1] * m.m[13] + m.m[2] * m.m[14]);
    out.m[13] = -(m.m[4] * m.m[12] + m.m[5] * m.m[13] + m.m[6] * m.m[14]);
    out.m[14] = -(m.m[8] * m.m[12] + m.m[9] * m.m[13] + m.m[10] * m.m[14]);
    out.m[3] = out.m[7] = out.m[11] = 0.0;
    out.m[15] = 1.0;
}

// ----------------------------------------------------------------- t_Point

t_Point& t_Point::operator+=(const t_Point& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
}

t_Point& t_Point::operator-=(const t_Point& o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
}

t_Point& t_Point::operator*=(double f) {
    x *= f;
    y *= f;
    z *= f;
    return *this;
}

t_Point t_Point::Cross(const t_Point& o) const {
    return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
}

double t_Point::Length() const {
    return std::sqrt(x * x + y * y + z * z);
}

double t_Point::Distance(const t_Point& o) const {
    return (*this - o).Length();
}

double t_Point::PlanDistance(const t_Point& o) const {
    const double dx = x - o.x;
    const double dy = y - o.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Treats the point as having a fourth coordinate of 1, so the translation applies; the bottom row
// of the matrix is not read.
t_Point t_Point::Transform(const Matrix4d& t) const {
    const double* m = t.m;
    return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
            m[2] * x + m[6] * y + m[10] * z + m[14]};
}

// The maximum is taken per coordinate, so the result is a corner of the bounding box and need not
// be one of the points: (1, 5, 0) and (4, 2, 0) give (4, 5, 0). With no points the old value
// stays.
void t_Point::SetMaxOf(const t_Point* points, std::size_t n) {
    if (points == nullptr || n == 0) return;
    *this = points[0];
    for (std::size_t i = 1; i < n; ++i) {
        if (points[i].x > x) x = points[i].x;
        if (points[i].y > y) y = points[i].y;
        if (points[i].z > z) z = points[i].z;
    }
}

void t_Point::SetMinOf(const t_Point* points, std::size_t n) {
    if (points == nullptr || n == 0) return;
    *this = points[0];
    for (std::size_t i = 1; i < n; ++i) {
        if (points[i].x < x) x = points[i].x;
        if (points[i].y < y) y = points[i].y;
        if (points[i].z < z) z = points[i].z;
    }
}

// The order of the points fixes the side: from the origin, p1 = (1, 0, 0) and p2 = (0, 1, 0) give
// (0, 0, 1), and swapping them flips the sign. Points on one line give a cross product near zero,
// which is returned undivided, so the result is not then a unit vector.
t_Point& t_Point::CalcNormal(t_Point& out, const t_Point& p1, const t_Point& p2) const {
    const t_Point c = (p1 - *this).Cross(p2 - *this);
    const double len = c.Length();
    out = len > 1e-10 ? c / len : c;
    return out;
}

// -------------------------------------------------------------- c_Vector3f

c_Vector3f& c_Vector3f::Set(float px, float py, float pz) {
    x = px;
    y = py;
    z = pz;
    return *this;
}

void c_Vector3f::Subtract(float px, float py, float pz) {
    x -= px;
    y -= py;
    z -= pz;
}

void c_Vector3f::Scale(float f) {
    x *= f;
    y *= f;
    z *= f;
}

void c_Vector3f::Divide(float d) {
    x /= d;
    y /= d;
    z /= d;
}

c_Vector3f& Vec3fDifference(c_Vector3f& out, const c_Vector3f& a, const c_Vector3f& b) {
    return out.Set(a.x - b.x, a.y - b.y, a.z - b.z);
}

float Vec3fDot(const c_Vector3f& a, const c_Vector3f& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Set receives all three values before it writes any, so out may be a or b.
c_Vector3f& Vec3fCross(c_Vector3f& out, const c_Vector3f& a, const c_Vector3f& b) {
    return out.Set(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float Vec3fLengthSquared(const c_Vector3f& v) {
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

float Vec3fLength(const c_Vector3f& v) {
    return std::sqrt(Vec3fLengthSquared(v));
}

c_Vector3f& Vec3fNormalize(c_Vector3f& out, const c_Vector3f& v) {
    const float len = Vec3fLength(v);
    // A vector with almost no length gives a tiny non-zero vector instead of a division by zero;
    // the result is then not of unit length.
    if (len <= FLT_EPSILON) return out.Set(FLT_EPSILON, FLT_EPSILON, FLT_EPSILON);
    return out.Set(v.x / len, v.y / len, v.z / len);
}

float DegToRad(float deg) {
    return static_cast<float>(deg * kPiF / 180.0);
}

void NormalizeAngle360(float& angle) {
    // An infinite angle would never leave the loops below.
    if (!std::isfinite(angle)) return;
    // At large magnitudes a float cannot resolve a step of 360: at 1e10 neighbouring values lie
    // 1024 apart, so the subtraction would change nothing and the loop would not end. The result
    // range includes both 0 and 360.
    if (std::fabs(angle) > 1.0e6f) angle = std::fmod(angle, 360.0f);
    while (angle > 360.0f) angle -= 360.0f;
    while (angle < 0.0f) angle += 360.0f;
}

// -------------------------------------------------------------- c_Matrix4f

void c_Matrix4f::SetIdentity() {
    std::fill(std::begin(m), std::end(m), 0.0f);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// The axes are the rows of the rotation block, hence the step of 4 between elements; for a
// rotation they equal the columns of its inverse.
c_Vector3f& c_Matrix4f::GetXAxis(c_Vector3f& out) const {
    return out.Set(m[0], m[4], m[8]);
}
c_Vector3f& c_Matrix4f::GetYAxis(c_Vector3f& out) const {
    return out.Set(m[1], m[5], m[9]);
}
c_Vector3f& c_Matrix4f::GetZAxis(c_Vector3f& out) const {
    return out.Set(m[2], m[6], m[10]);
}

// Replaces one row only and does not realign the others. InvertRigid relies on all three axes
// being orthonormal, so set them as a consistent set.
void c_Matrix4f::SetXAxis(const c_Vector3f& v) {
    m[0] = v.x;
    m[4] = v.y;
    m[8] = v.z;
}

void c_Matrix4f::SetYAxis(const c_Vector3f& v) {
    m[1] = v.x;
    m[5] = v.y;
    m[9] = v.z;
}

void c_Matrix4f::SetZAxis(const c_Vector3f& v) {
    m[2] = v.x;
    m[6] = v.y;
    m[10] = v.z;
}

void c_Matrix4f::InvertRigid() {
    // The swaps overwrite elements that the translation formula still needs, so it reads from this
    // copy.
    const c_Matrix4f s = *this;
    std::swap(m[1], m[4]);
    std::swap(m[2], m[8]);
    std::swap(m[6], m[9]);
    m[12] = -(s.m[0] * s.m[12] + s.m[1] * s.m[13] + s.m[2] * s.m[14]);
    m[13] = -(s.m[4] * s.m[12] + s.m[5] * s.m[13] + s.m[6] * s.m[14]);
    m[14] = -(s.m[8] * s.m[12] + s.m[9] * s.m[13] + s.m[10] * s.m[14]);
    m[3] = m[7] = m[11] = 0.0f;
    m[15] = 1.0f;
}

// ------------------------------------------------------------ 2-D helpers

float Invert2x2(const float m[4], float out[4]) {
    // The elements are taken row by row. The returned determinant doubles as the success flag:
    // zero means there is no inverse and out is all zeros.
    const float det = m[0] * m[3] - m[2] * m[1];
    if (det != 0.0f) {
        out[0] = m[3] / det;
        out[1] = -m[1] / det;
        out[2] = -m[2] / det;
        out[3] = m[0] / det;
    } else {
        out[0] = out[1] = out[2] = out[3] = 0.0f;
    }
    return det;
}

// Works on infinite lines, not segments. code is 1 for a single intersection, 0 for parallel
// lines, 2 for the same line, and -1 or -2 when the two points of the first or second line
// coincide. x and y stay 0 unless code is 1.
void IntersectLines2D(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                      float y4, int& code, float& x, float& y) {
    x = 0.0f;
    y = 0.0f;
    const float a1 = y2 - y1;
    const float b1 = x1 - x2;
    const float c1 = -(x1 * a1 + y1 * b1);
    const float a2 = y4 - y3;
    const float b2 = x3 - x4;
    const float c2 = -(x3 * a2 + y3 * b2);
    if (a1 == 0.0f && b1 == 0.0f) {
        code = -1;
        return;
    }
    if (a2 == 0.0f && b2 == 0.0f) {
        code = -2;
        return;
    }
    const float m[4] = {a1, b1, a2, b2};
    float inv[4];
    if (Invert2x2(m, inv) != 0.0f) {
        code = 1;
        // Solves a*x + b*y = -c for both lines. The lines (0,0)-(2,2) and (0,2)-(2,0) give (2, -2,
        // 0) and (-2, -2, 4), a determinant of -8, and the point (1, 1).
        x = -(inv[0] * c1 + inv[1] * c2);
        y = -(inv[2] * c1 + inv[3] * c2);
        return;
    }
    code = 0;
    // Parallel lines coincide when c is in the same proportion as the other coefficients. For
    // horizontal lines both a values are zero and comparing through them would always succeed, so
    // b is used instead.
    const bool same = a1 == 0.0f ? (b2 * c1 == c2 * b1) : (a2 * c1 == a1 * c2);
    if (same) code = 2;
}

bool IntersectLines2Dd(const t_Point& p1, const t_Point& p2, const t_Point& p3, const t_Point& p4,
                       double out[2]) {
    int code = 0;
    float x = 0.0f;
    float y = 0.0f;
    IntersectLines2D(static_cast<float>(p1.x), static_cast<float>(p1.y), static_cast<float>(p2.x),
                     static_cast<float>(p2.y), static_cast<float>(p3.x), static_cast<float>(p3.y),
                     static_cast<float>(p4.x), static_cast<float>(p4.y), code, x, y);
    // Written even on failure, as zeros; the caller has to go by the return value, which is also
    // false for coincident lines.
    out[0] = x;
    out[1] = y;
    return code == 1;
}

void IntersectLineCircle2D(float r, float cx, float cy, float px, float py, float dx, float dy,
                           int& count, float xs[2], float ys[2]) {
    const float ex = cx - px;
    const float ey = cy - py;
    const float k = ey * dx - ex * dy;
    const float dd = dx * dx + dy * dy;
    const float disc = r * r * dd - k * k;
    // disc compares the radius with the distance of the centre from the line, both scaled by the
    // length of the direction. A zero direction makes disc zero too, so it must be caught here,
    // before the tangent case divides by dd.
    if (disc < 0.0f || dd == 0.0f) {
        count = 0;
        return;
    }
    const float proj = ey * dy + ex * dx;
    if (disc == 0.0f) {
        count = 1;
        const float t = proj / dd;
        xs[0] = px + t * dx;
        ys[0] = py + t * dy;
        return;
    }
    count = 2;
    const float s = std::sqrt(disc);
    // The nearer point along the direction comes first. For r = 5 about the origin, start (-10, 3)
    // and direction (1, 0): disc = 25 - 9 = 16, proj = 10, so t is 6 and 14 and x is -4 and 4.
    const float t1 = (proj - s) / dd;
    const float t2 = (proj + s) / dd;
    xs[0] = px + t1 * dx;
    ys[0] = py + t1 * dy;
    xs[1] = px + t2 * dx;
    ys[1] = py + t2 * dy;
}

int IntersectLineCircle2Dd(double cx, double cy, double r, const t_Point& p, const t_Point& q,
                           t_Point out[2]) {
    int count = 0;
    float xs[2] = {0.0f, 0.0f};
    float ys[2] = {0.0f, 0.0f};
    // The direction runs from q to p, so of two hits out[0] is the one on q's side. Hits outside
    // the stretch p-q count too, and z of out is not written.
    IntersectLineCircle2D(static_cast<float>(r), static_cast<float>(cx), static_cast<float>(cy),
                          static_cast<float>(p.x), static_cast<float>(p.y),
                          static_cast<float>(p.x - q.x), static_cast<float>(p.y - q.y), count, xs,
                          ys);
    for (int i = 0; i < count; ++i) {
        out[i].x = xs[i];
        out[i].y = ys[i];
    }
    return count;
}

float AngleAtVertex2D(double ax, double ay, double cx, double cy, double bx, double by) {
    const double ux = ax - cx;
    const double uy = ay - cy;
    const double wx = bx - cx;
    const double wy = by - cy;
    const float dot = static_cast<float>(ux * wx + uy * wy);
    // The sign tells the turn from a to b about c, counter-clockwise positive, so the result
    // covers a full turn: a to the right of c and b straight below it give 270 degrees.
    const float cross = static_cast<float>(ux * wy - wx * uy);
    if (dot == 0.0f && cross == 0.0f) return 0.0f;
    double a = std::atan2(cross, dot);
    if (a < 0.0) a += kTwoPiF;
    return static_cast<float>(a * 57.29577791868205);
}

double AngleBetween(const t_Point& a, const t_Point& b) {
    // The dot product is the cosine only for unit vectors, so a and b must have length 1.
    double angle = SafeAcos(a.x * b.x + a.y * b.y + a.z * b.z);
    // Only the plan part of the cross product decides the direction of the turn, so height
    // differences do not affect which side is chosen.
    if (a.x * b.y - b.x * a.y < 0.0) angle = kTwoPiF - angle;
    return angle * kRadToDegF;
}

// ------------------------------------------------------------- arc helpers

double WrapRadians(double a) {
    if (!(a > -2147483648.0 && a < 2147483647.0)) return a;  // markers and NaN pass
    // Far-off values are first brought near the range in one step, so that a
    // wild input cannot keep the loops below running for millions of turns.
    if (std::fabs(a) > 1.0e6) a = std::fmod(a, kTwoPiF);
    while (a < 0.0) a += kTwoPiF;
    while (a > kTwoPiF) a -= kTwoPiF;
    // Both ends of the range can occur: a full turn stays as it is and does not become 0.
    return a;
}

bool IsAngleInArc(double start, double a, double end) {
    // Has to come before wrapping, which would fold the ends of a full circle onto each other.
    if (end - start >= kTwoPiF) return true;
    const double s = WrapRadians(start);
    const double v = WrapRadians(a);
    const double e = WrapRadians(end);
    if (s < e) return s <= v && v <= e;
    // The arc passes through angle 0. From 6 to 7 the wrapped end is about 0.72, so 6.1 and 0.5
    // lie inside and 3 does not.
    return v >= s || v <= e;
}

void CalcArcFromChord(double x1, double x2, double yChord, double yApex, double* cx, double* cy,
                      double* r, double* a1, double* a2) {
    const double centreX = (x1 + x2) * 0.5;
    const double h = yChord - yApex;
    double centreY = 0.0;
    double radius = 0.0;
    double start = 0.0;
    double end = 0.0;
    // An almost flat arc has no usable circle: the radius, both angles and centreY are then
    // returned as 0, and only centreX is computed.
    if (std::fabs(h) > 0.001) {
        // Follows from equal distances to the apex and the chord ends. For x from -2 to 2, chord
        // at 0 and apex at 1: h = -1, centreY = -2 + 0.5 = -1.5 and the radius is 2.5.
        centreY = (x1 - x2) * (x1 - x2) / h * 0.125 + (yChord + yApex) * 0.5;
        radius = std::fabs(yApex - centreY);
        start = SafeAcos((x1 - centreX) / radius);
        end = SafeAcos((x2 - centreX) / radius);
        // The arc cosine gives angles above the centre only, so chord ends below it are mirrored.
        if (yChord < centreY) {
            start = kTwoPiF - start;
            end = kTwoPiF - end;
        }
        // Both angles are brought into one turn before the next step, which may take a turn off
        // one of them and leave it negative. For x from -1 to 1, chord at 0 and apex at 3, they
        // are about 4.07 and 5.36, and the second becomes -0.93 so that the sweep passes the apex.
        for (double* a : {&start, &end}) {
            if (*a < 0.0) *a += kTwoPiF;
            if (*a > kTwoPiF) *a -= kTwoPiF;
        }
        // Arcs larger than a half circle run the other way round one end.
        if (yApex > yChord && yApex - yChord > radius) {
            (x2 <= x1 ? start : end) -= kTwoPiF;
        } else if (yApex < yChord && yChord - yApex >= radius) {
            (x2 <= x1 ? end : start) -= kTwoPiF;
        }
    }
    // Each output is optional; a null pointer skips it.
    if (cx) *cx = centreX;
    if (cy) *cy = centreY;
    if (r) *r = radius;
    if (a1) *a1 = start;
    if (a2) *a2 = end;
}

double SafeAcos(double v) {
    // Rounding can push a cosine slightly past 1, for which acos would return NaN.
    return std::acos(std::clamp(v, -1.0, 1.0));
}
