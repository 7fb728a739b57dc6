#include "rigging/layout/plan_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

namespace bravik {

namespace {

// Rounds half to even (the default rounding mode of the floating-point unit,
// which the kernel never changes).
int32_t RoundLongToInt(long double v) {
    return static_cast<int32_t>(std::nearbyintl(v));
}

// The value at x on the line through (x0, y0) and (x1, y1): product before
// division, truncated toward zero.  Two points at one position give y1.
int64_t Interpolate(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t x) {
    if (x1 == x0) return y1;
    return y0 + (x - x0) * (y1 - y0) / (x1 - x0);
}

// Where a walk along one outline begins: its position and value, and the
// index of the point it takes next.
struct WalkStart {
    int64_t pos = 0;
    int64_t value = 0;
    ptrdiff_t next = 0;
};

// The upper outline runs left to right; the walk begins at its first point at
// or beyond start.  An outline that begins left of `from` starts with its
// value interpolated at `from`.
WalkStart UpperStart(const std::vector<TWallPoint>& up, int64_t start, int64_t from) {
    ptrdiff_t i = 0;
    while (up[i].WPoint.X < start) ++i;  // the last point lies beyond start
    const TWallPoint& p = up[i];
    if (i == 0 || p.WPoint.X == from || up[i - 1].WPoint.X >= from) {
        return {p.WPoint.X, p.WPoint.Y, i + 1};
    }
    const TWallPoint& q = up[i - 1];
    return {from, Interpolate(q.WPoint.X, q.WPoint.Y, p.WPoint.X, p.WPoint.Y, from), i};
}

// The lower outline runs right to left; the walk goes backwards from its
// last point, beginning at the first point at or beyond `from`.
std::optional<WalkStart> LowerStart(const std::vector<TWallPoint>& lo, int64_t from) {
    ptrdiff_t i = static_cast<ptrdiff_t>(lo.size()) - 1;
    while (i >= 0 && lo[i].WPoint.X < from) --i;
    if (i < 0) return std::nullopt;
    const TWallPoint& p = lo[i];
    const ptrdiff_t last = static_cast<ptrdiff_t>(lo.size()) - 1;
    if (i == last || p.WPoint.X == from) return WalkStart{p.WPoint.X, p.WPoint.Y, i - 1};
    const TWallPoint& q = lo[i + 1];
    return WalkStart{from, Interpolate(q.WPoint.X, q.WPoint.Y, p.WPoint.X, p.WPoint.Y, from), i};
}

int32_t ClampToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, kMinInt, kMaxInt));
}

}  // namespace

long double AngleDegrees(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const long double dx = static_cast<long double>(static_cast<int64_t>(x2) - x1);
    const long double dy = static_cast<long double>(static_cast<int64_t>(y2) - y1);
    const long double e =
        (x1 == x2) ? 90.0L : std::atan(std::fabs(dy) / std::fabs(dx)) * kDegreesPerRadian;
    if (x1 <= x2) return y1 <= y2 ? e : 360.0L - e;
    return y1 <= y2 ? 180.0L - e : 180.0L + e;
}

int32_t AngleHundredths(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return RoundLongToInt(AngleDegrees(x1, y1, x2, y2) * 100.0L);
}

int32_t Distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const long double dx = static_cast<long double>(static_cast<int64_t>(x2) - x1);
    const long double dy = static_cast<long double>(static_cast<int64_t>(y2) - y1);
    return RoundLongToInt(std::sqrt(dx * dx + dy * dy));
}

bool CornerTest(const TStripeRec& rec) {
    const auto same = [](const TRecPoint& a, const TRecPoint& b) {
        return a.X == b.X && a.Y == b.Y;
    };
    if (same(rec.LeftSnapMax, rec.RightSnapMax) && same(rec.LeftSnapMin, rec.RightSnapMin)) {
        return false;
    }
    const int32_t dirMin = AngleHundredths(rec.LeftSnapMin, rec.RightSnapMin);
    const int32_t dirMax = AngleHundredths(rec.LeftSnapMax, rec.RightSnapMax);
    // Compared as numbers, without folding across 0.
    if (dirMin + 36000 < dirMax + 27000 || dirMin + 36000 > dirMax + 45000) return true;
    return Distance(rec.LeftSnapMin, rec.RightSnapMin) <= 2 * kMinClearance;
}

int64_t RoundHalfEven(int64_t numerator, int64_t denominator) {
    int64_t q = numerator / denominator;
    const int64_t twiceRest = 2 * std::llabs(numerator % denominator);
    const int64_t away = numerator < 0 ? -1 : 1;
    if (twiceRest > denominator || (twiceRest == denominator && q % 2 != 0)) q += away;
    return q;
}

void ResetMeasurements(TRuestung& stripe) {
    stripe.WandLaenge = 0;
    stripe.DurchWandHoehe = 0;
    stripe.DurchWandNiveau = 0;
    stripe.MaxWandDistanz = 0;
    stripe.MaxWandHoehe = kMinInt;
    stripe.MinWandNiveau = kMaxInt;
}

void MeasureWall(TRuestung& stripe, const TWall& wall, int32_t from, int32_t to) {
    const std::vector<TWallPoint>& up = wall.Polyline_1;
    const std::vector<TWallPoint>& lo = wall.Polyline_2;
    if (up.size() < 2 || lo.size() < 2) return;
    const int64_t start = std::max<int64_t>(up.front().WPoint.X, from);
    const int64_t end = std::min<int64_t>(up.back().WPoint.X, to);
    if (end - start <= 0) return;

    const WalkStart upper = UpperStart(up, start, from);
    const std::optional<WalkStart> lower = LowerStart(lo, from);
    if (!lower) return;

    int64_t prevPos = std::max<int64_t>(lower->pos, from);
    int64_t prevDiff = upper.value - lower->value;
    int64_t prevLower = lower->value;
    int64_t candidate = prevDiff;
    int64_t highest = upper.value;
    int64_t lowest = lower->value;
    int64_t diffIntegral = 0;
    int64_t levelIntegral = 0;

    ptrdiff_t ui = upper.next;
    ptrdiff_t li = lower->next;
    const auto upperCount = static_cast<ptrdiff_t>(up.size());
    while (ui < upperCount && li >= 0) {
        const TPoint& u = up[ui].WPoint;
        const TPoint& l = lo[li].WPoint;
        int64_t stepEnd = 0;
        int64_t diff = 0;
        int64_t lowerValue = 0;
        if (u.X < l.X) {
            stepEnd = u.X;
            lowerValue = Interpolate(prevPos, prevLower, l.X, l.Y, u.X);
            diff = u.Y - lowerValue;
            highest = std::max<int64_t>(highest, u.Y);
            ++ui;
        } else if (u.X > l.X) {
            stepEnd = l.X;
            const int64_t upperValue = Interpolate(prevPos, prevDiff + prevLower, u.X, u.Y, l.X);
            diff = upperValue - l.Y;
            lowerValue = l.Y;
            lowest = std::min<int64_t>(lowest, l.Y);
            --li;
        } else {
            stepEnd = u.X;
            diff = static_cast<int64_t>(u.Y) - l.Y;
            lowerValue = l.Y;
            highest = std::max<int64_t>(highest, u.Y);
            lowest = std::min<int64_t>(lowest, l.Y);
            ++ui;
            --li;
        }
        candidate = std::max(candidate, diff);
        const int64_t dx = stepEnd - prevPos;
        diffIntegral += dx * ((prevDiff + diff) / 2);
        levelIntegral += dx * ((prevLower + lowerValue) / 2);
        prevPos = stepEnd;
        prevDiff = diff;
        prevLower = lowerValue;
    }

    diffIntegral += static_cast<int64_t>(stripe.WandLaenge) * stripe.DurchWandHoehe;
    levelIntegral += static_cast<int64_t>(stripe.WandLaenge) * stripe.DurchWandNiveau;
    const int64_t length = static_cast<int64_t>(stripe.WandLaenge) + (end - start);
    stripe.WandLaenge = ClampToInt32(length);
    stripe.DurchWandHoehe = ClampToInt32(RoundHalfEven(diffIntegral, length));
    stripe.DurchWandNiveau = ClampToInt32(RoundHalfEven(levelIntegral, length));
    stripe.MaxWandHoehe = ClampToInt32(std::max<int64_t>(stripe.MaxWandHoehe, highest));
    stripe.MinWandNiveau = ClampToInt32(std::min<int64_t>(stripe.MinWandNiveau, lowest));
    stripe.MaxWandDistanz = ClampToInt32(std::max<int64_t>(stripe.MaxWandDistanz, candidate));
}

}  // namespace bravik
