// Small plan helpers shared by stripes and stripe relations: integer points
// in millimetres, line coefficients, the "between" test, the intersection of
// two lines given by a point and a normal angle, and the segment crossing
// test.  Also the one name for the two ends of a stripe, with the converters
// for the end numbers that the different callers use.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/model/vector_math.h"

// A plan point in whole millimetres.
struct t_IntPoint {
    int32_t x = 0;
    int32_t y = 0;

    bool operator==(const t_IntPoint&) const = default;
    // The point in metres, height 0.
    t_Point Metres() const { return {x / 1000.0, y / 1000.0, 0.0}; }
};

// End markers of an overstand: the end sits at its maximum or its minimum
// snap point.  Any other value is signed millimetres from the intersection
// snap point, positive outward.
inline constexpr int32_t kOverstandAtMax = 0x7fffffff;
inline constexpr int32_t kOverstandAtMin = static_cast<int32_t>(0x80000000u);

// The two ends of a stripe: the left end lies at the wall's start point, the
// right end at its end point.  Callers number the ends in two ways; convert
// at the call, never pass the raw number further in.
enum class StripeSide { Left, Right };

inline StripeSide OtherSide(StripeSide s) {
    return s == StripeSide::Left ? StripeSide::Right : StripeSide::Left;
}
// End placement, locking and end offsets count 1 as the left end and any
// other value as the right end.
inline StripeSide SideFromEndNumber(int end) {
    return end == 1 ? StripeSide::Left : StripeSide::Right;
}
inline int EndNumberOf(StripeSide s) {
    return s == StripeSide::Left ? 1 : 0;
}
// Drags count 0 as the left end (the start of a circular stripe) and any
// other value as the right end.
inline StripeSide SideFromDragEnd(int end) {
    return end == 0 ? StripeSide::Left : StripeSide::Right;
}
inline int DragEndOf(StripeSide s) {
    return s == StripeSide::Left ? 0 : 1;
}

// Writes one trace line of the stripe model to the model log.
void StripeTrace(std::string_view line);

// Coefficients of the line a*x + b*y + c = 0 through (x1, y1) and (x2, y2):
// a = y2 - y1, b = x1 - x2, c = -(a*x1 + b*y1); exactly vertical gives
// (1, 0, -x1), exactly horizontal (0, 1, -y1).  Always true.
bool StraightLineCoefficients(double x1, double y1, double x2, double y2, float& a, float& b,
                              float& c);

// Squared distance and distance of two integer points.
double SquaredDistance(const t_IntPoint& p, const t_IntPoint& q);
double PointDistance(const t_IntPoint& p, const t_IntPoint& q);

// True when p is no farther from a and from b than a is from b.  It does not
// test that p lies on the line through a and b.
bool PointBetween(const t_IntPoint& p, const t_IntPoint& a, const t_IntPoint& b);

// Metres to whole millimetres, rounded half up (floor(v * 1000 + 0.5)) or
// truncated toward zero.  Values beyond the 32-bit range saturate and NaN
// gives 0, so a degenerate computation never turns into undefined integers.
int32_t RoundMillimetres(double metres);
int32_t TruncMillimetres(double metres);
// A point in metres to millimetres, rounded half up.
t_IntPoint ToIntPoint(const t_Point& p);
// The same, truncated toward zero.
t_IntPoint ToIntPointTruncated(const t_Point& p);

// Intersection of the line through p with direction a1 + pi/2 and the line
// through q with direction a2 + pi/2.  Parallel lines give p; lines less
// than 1e-6 radians apart count as parallel, because angles carried in
// single precision leave two opposite directions that much askew, and their
// "intersection" would lie hundreds of kilometres away.  Only x and y of
// out are written.
void calcIntersection(const t_Point& p, double a1, const t_Point& q, double a2, t_Point& out);

// Whether segment p1-p2 crosses segment p3-p4 (plan, metres; ends included
// within 1e-5; parallel segments never cross).
bool intersect(const t_Point& p1, const t_Point& p2, const t_Point& p3, const t_Point& p4);

// Polar angle of p about c in [0, 2pi], 2pi (single-precision) minus the arc
// cosine below c.  A point on c has the angle 0.
double PolarAngle(const t_Point& p, const t_Point& c);
