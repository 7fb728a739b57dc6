// Points, vectors and matrices of the wall model and the 3-D camera, and the
// small 2-D line, circle and arc helpers the editors and walls share.
//
// Several functions deliberately compute in single precision and use the
// single-precision value of pi: stored angles and edge codes depend on that
// rounding, so it is part of their behaviour.
#pragma once

#include <cstddef>

// Pi and two pi as the single-precision values the geometry code uses.
inline constexpr double kPiF = 3.1415927410125732;
inline constexpr double kTwoPiF = 6.2831854820251465;
inline constexpr double kHalfPiF = 1.5707963705062866;
// Radians to degrees with the single-precision pi.
inline constexpr double kRadToDegF = 180.0 / kPiF;
inline constexpr double kDegToRadF = kPiF / 180.0;

// 4x4 double matrix in OpenGL column order: element index = column * 4 + row.
// Default-constructed as the identity.
struct Matrix4d {
    double m[16];

    Matrix4d();
    static Matrix4d Zero();

    double& operator[](int i) { return m[i]; }
    double operator[](int i) const { return m[i]; }

    // out = this * other (out is zeroed first; out may not alias either side).
    Matrix4d& Multiply(Matrix4d& out, const Matrix4d& other) const;
    Matrix4d operator*(const Matrix4d& other) const;
    bool operator==(const Matrix4d& other) const;
};

// Inverse of a rotation plus translation: transposed rotation, translation
// -R^T t, last row (0, 0, 0, 1).
void InvertRigidMatrix4d(Matrix4d m, Matrix4d& out);

// A point or direction of three doubles.  World coordinates: x, y in the plan,
// z up.  Facade coordinates of a wall: x along the wall, y up, z off the plane.
struct t_Point {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr t_Point() = default;
    constexpr t_Point(double px, double py, double pz) : x(px), y(py), z(pz) {}

    t_Point operator+(const t_Point& o) const { return {x + o.x, y + o.y, z + o.z}; }
    t_Point operator-(const t_Point& o) const { return {x - o.x, y - o.y, z - o.z}; }
    t_Point operator*(double f) const { return {x * f, y * f, z * f}; }
    t_Point operator/(double f) const { return {x / f, y / f, z / f}; }
    t_Point operator-() const { return {-x, -y, -z}; }
    t_Point& operator+=(const t_Point& o);
    t_Point& operator-=(const t_Point& o);
    t_Point& operator*=(double f);
    bool operator==(const t_Point& o) const { return x == o.x && y == o.y && z == o.z; }

    double Dot(const t_Point& o) const { return x * o.x + y * o.y + z * o.z; }
    t_Point Cross(const t_Point& o) const;
    double Length() const;
    // 3-D distance, and the distance in the plan (x and y only).
    double Distance(const t_Point& o) const;
    double PlanDistance(const t_Point& o) const;

    // M applied as rotation and translation (column order); this is unchanged.
    t_Point Transform(const Matrix4d& m) const;

    // Component-wise maximum / minimum of n points; nothing happens for no
    // points.  The first point starts the result; later points replace a
    // component only when strictly greater (smaller).
    void SetMaxOf(const t_Point* points, std::size_t n);
    void SetMinOf(const t_Point* points, std::size_t n);

    // out = (p1 - this) x (p2 - this), normalised when longer than 1e-10,
    // otherwise the raw cross product.  Returns out.
    t_Point& CalcNormal(t_Point& out, const t_Point& p1, const t_Point& p2) const;
};
static_assert(sizeof(t_Point) == 3 * sizeof(double), "t_Point is handed to GLU as double[3]");

inline t_Point operator*(double f, const t_Point& p) {
    return p * f;
}

// Single-precision vector of the 3-D camera.
struct c_Vector3f {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    void Assign(const c_Vector3f& o) { *this = o; }
    c_Vector3f& Set(float px, float py, float pz);
    void Subtract(float px, float py, float pz);
    void Scale(float f);
    // No check for 0: dividing by 0 gives infinities as the caller asked.
    void Divide(float d);
};

c_Vector3f& Vec3fDifference(c_Vector3f& out, const c_Vector3f& a, const c_Vector3f& b);
float Vec3fDot(const c_Vector3f& a, const c_Vector3f& b);
c_Vector3f& Vec3fCross(c_Vector3f& out, const c_Vector3f& a, const c_Vector3f& b);
float Vec3fLengthSquared(const c_Vector3f& v);
float Vec3fLength(const c_Vector3f& v);
// out = v / |v|; a vector of length 1.19e-7 or less gives (1.19e-7, 1.19e-7,
// 1.19e-7) so that callers never divide by zero later.
c_Vector3f& Vec3fNormalize(c_Vector3f& out, const c_Vector3f& v);
float DegToRad(float deg);
// Wraps degrees in place: above 360 minus 360, then below 0 plus 360; 360
// stays 360.
void NormalizeAngle360(float& angle);

// Single-precision 4x4 matrix in OpenGL column order.
struct c_Matrix4f {
    float m[16] = {};

    void Assign(const c_Matrix4f& o) { *this = o; }
    void SetIdentity();
    c_Vector3f& GetXAxis(c_Vector3f& out) const;
    c_Vector3f& GetYAxis(c_Vector3f& out) const;
    c_Vector3f& GetZAxis(c_Vector3f& out) const;
    void SetXAxis(const c_Vector3f& v);
    void SetYAxis(const c_Vector3f& v);
    void SetZAxis(const c_Vector3f& v);
    // In-place inverse of a rotation plus translation.
    void InvertRigid();
};

// 2x2 inverse of [a b / c d] (row order); out is zeros when the determinant
// is 0.  Returns the determinant.
float Invert2x2(const float m[4], float out[4]);

// Intersection of the line through (x1,y1),(x2,y2) with the line through
// (x3,y3),(x4,y4), in float.  code: 1 one point, 0 parallel, 2 the same line,
// -1 first line degenerate, -2 second line degenerate.  x, y are 0 unless a
// point was found.
void IntersectLines2D(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                      float y4, int& code, float& x, float& y);
// Double wrapper (x and y of the four points, computed in float); out[0],
// out[1] receive the point.  True exactly for code 1.
bool IntersectLines2Dd(const t_Point& p1, const t_Point& p2, const t_Point& p3, const t_Point& p4,
                       double out[2]);

// Circle of radius r about (cx, cy) and the line through (px, py) with
// direction (dx, dy), in float: count 0, 1 (tangent, discriminant exactly 0)
// or 2 points.
void IntersectLineCircle2D(float r, float cx, float cy, float px, float py, float dx, float dy,
                           int& count, float xs[2], float ys[2]);
// Double wrapper: the line through p with direction p - q; fills x and y of
// out[0] and out[1] (z untouched); returns the count.
int IntersectLineCircle2Dd(double cx, double cy, double r, const t_Point& p, const t_Point& q,
                           t_Point out[2]);

// Counter-clockwise angle in degrees [0, 360) from ray c->a to ray c->b; 0
// when either ray is degenerate.
float AngleAtVertex2D(double ax, double ay, double cx, double cy, double bx, double by);
// Angle in degrees (0..360) between two unit directions, counter-clockwise
// from a to b in the plan.
double AngleBetween(const t_Point& a, const t_Point& b);

// Wraps radians into [0, 2pi]; values at or beyond the 32-bit integer range
// (undefined-offset markers) pass through unchanged.
double WrapRadians(double a);
// Whether angle a lies on the arc from start to end (through 0 when start
// wraps above end); a span of 2pi or more contains every angle.
bool IsAngleInArc(double start, double a, double end);
// Circle through the chord (x1, yChord)-(x2, yChord) whose arc reaches yApex at
// the chord's middle.  Any output pointer may be null.
void CalcArcFromChord(double x1, double x2, double yChord, double yApex, double* cx, double* cy,
                      double* r, double* a1, double* a2);

// acos with its argument clamped into [-1, 1], so that rounding just beyond
// the domain never produces NaN.
double SafeAcos(double v);
