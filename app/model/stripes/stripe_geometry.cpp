/*
 * Does plan geometry in two units, metres in doubles and whole millimetres in 32-bit integers.
 * Both conversions to millimetres end in Saturated, which keeps the result in range. The
 * intersection functions work in metres and compare a determinant with a small limit before they
 * divide by it. No state is kept between calls; some functions write a trace line to the model
 * log.
 */
#include "app/model/stripes/stripe_geometry.h"

#include <cmath>
#include <limits>

#include "app/model/scaffold/model_log.h"

void StripeTrace(std::string_view line) {
    ModelLog(line);
}

bool StraightLineCoefficients(double x1, double y1, double x2, double y2, float& a, float& b,
                              float& c) {
    StripeTrace("StraightLineCoefficients()");
    // Tested first, so two coincident points come out as a vertical line. The two axis-parallel
    // cases have a unit normal; the general case is not normalised, so there a*x + b*y + c is the
    // distance times the length of the segment.
    if (x1 == x2) {
        a = 1.0f;
        b = 0.0f;
        c = static_cast<float>(-x1);
    } else if (y1 == y2) {
        a = 0.0f;
        b = 1.0f;
        c = static_cast<float>(-y1);
    } else {
        const double da = y2 - y1;
        const double db = x1 - x2;
        a = static_cast<float>(da);
        b = static_cast<float>(db);
        c = static_cast<float>(-(da * x1 + db * y1));
    }
    return true;
}

double SquaredDistance(const t_IntPoint& p, const t_IntPoint& q) {
    // In doubles: millimetre coordinates of a large site would overflow 32 bits.
    const double dx = double(p.x) - double(q.x);
    const double dy = double(p.y) - double(q.y);
    return dx * dx + dy * dy;
}

double PointDistance(const t_IntPoint& p, const t_IntPoint& q) {
    return std::sqrt(SquaredDistance(p, q));
}

bool PointBetween(const t_IntPoint& p, const t_IntPoint& a, const t_IntPoint& b) {
    StripeTrace("PointBetween()");
    const double ab = SquaredDistance(a, b);
    return SquaredDistance(p, a) <= ab && SquaredDistance(p, b) <= ab;
}

namespace {

int32_t Saturated(double whole) {
    if (std::isnan(whole)) return 0;
    // The range is checked before the cast because converting an out-of-range double to an integer
    // is undefined; infinities end here too.
    if (whole <= double(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    if (whole >= double(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(whole);
}

}  // namespace

int32_t RoundMillimetres(double metres) {
    // Floor keeps half up for negative values as well: -2.7 mm gives floor(-2.2) = -3, where
    // truncation gives -2.
    return Saturated(std::floor(metres * 1000.0 + 0.5));
}

int32_t TruncMillimetres(double metres) {
    return Saturated(std::trunc(metres * 1000.0));
}

t_IntPoint ToIntPoint(const t_Point& p) {
    return {RoundMillimetres(p.x), RoundMillimetres(p.y)};
}

t_IntPoint ToIntPointTruncated(const t_Point& p) {
    return {TruncMillimetres(p.x), TruncMillimetres(p.y)};
}

void calcIntersection(const t_Point& p, double a1, const t_Point& q, double a2, t_Point& out) {
    StripeTrace("calcIntersection()");
    const double ux = 10.0 * std::cos(a1 + kHalfPiF);
    const double uy = 10.0 * std::sin(a1 + kHalfPiF);
    const double vx = 10.0 * std::cos(a2 + kHalfPiF);
    const double vy = 10.0 * std::sin(a2 + kHalfPiF);
    // |u| = |v| = 10, so det = 100 sin(angle between the lines).
    const double det = ux * vy - uy * vx;
    if (std::fabs(det) <= 1e-4) {
        out.x = p.x;
        out.y = p.y;
        return;
    }
    // From p + t*u = q + s*v, with s removed by a cross product with v. For p = (0, 0), a1 = 0, q
    // = (5, 3), a2 = pi/2: u = (0, 10), v = (-10, 0), det = 100, t = 0.3, which gives (0, 3).
    const double t = (vx * (p.y - q.y) - vy * (p.x - q.x)) / det;
    out.x = p.x + t * ux;
    out.y = p.y + t * uy;
}

bool intersect(const t_Point& p1, const t_Point& p2, const t_Point& p3, const t_Point& p4) {
    StripeTrace("intersect()");
    const double d1x = p2.x - p1.x;
    const double d1y = p2.y - p1.y;
    const double d2x = p4.x - p3.x;
    const double d2y = p4.y - p3.y;
    const double det = d1x * d2y - d1y * d2x;
    if (std::fabs(det) <= 1e-5) return false;
    const double ex = p1.x - p3.x;
    const double ey = p1.y - p3.y;
    const double t = (d2x * ey - d2y * ex) / det;
    const double u = (d1x * ey - d1y * ex) / det;
    // t and u are fractions of the two segments, so the tolerance grows with their length: 0.1 mm
    // on 10 m.
    if (t < -1e-5 || t > 1.00001) return false;
    if (u <= -1e-5 || u >= 1.00001) return false;
    return true;
}

double PolarAngle(const t_Point& p, const t_Point& c) {
    const double dx = p.x - c.x;
    const double dy = p.y - c.y;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (!(d > 0.0)) return 0.0;
    const double a = SafeAcos(dx / d);
    // The arc cosine covers only the upper half: straight below c it gives pi/2, which becomes
    // 3pi/2.
    return dy < 0.0 ? kTwoPiF - a : a;
}
