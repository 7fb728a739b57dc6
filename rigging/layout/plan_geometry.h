// Plan geometry shared by the driver and the layout: directions in degrees
// and hundredths of a degree, distances, the corner test of a stripe record,
// and the measurement of a wall's face from its two outlines.
#pragma once

#include <cstdint>

#include "rigging/bravik.h"
#include "rigging/model/input_model.h"

namespace bravik {

// The smallest clearance the kernel works with (mm).
inline constexpr int32_t kMinClearance = 70;
// Degrees per radian as the kernel's angle rules use it.
inline constexpr long double kDegreesPerRadian = 57.29578L;

inline int32_t MinOf(int32_t a, int32_t b) {
    return a < b ? a : b;
}
inline int32_t MaxOf(int32_t a, int32_t b) {
    return a > b ? a : b;
}

// Direction from (x1, y1) to (x2, y2) in degrees, in [0, 360); 90 for two
// equal points.
long double AngleDegrees(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// AngleDegrees × 100, rounded half to even.
int32_t AngleHundredths(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
inline int32_t AngleHundredths(const TRecPoint& from, const TRecPoint& to) {
    return AngleHundredths(from.X, from.Y, to.X, to.Y);
}
// Euclidean distance rounded half to even.
int32_t Distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
inline int32_t Distance(const TRecPoint& a, const TRecPoint& b) {
    return Distance(a.X, a.Y, b.X, b.Y);
}

// Whether the stripe record's snap-max and snap-min lines point in clearly
// different directions, or the snap-min line is at most two clearances
// long: such a stripe is short (its KurzeBahn).
bool CornerTest(const TStripeRec& rec);

// numerator / denominator rounded to the nearest integer, halves to even;
// denominator > 0.
int64_t RoundHalfEven(int64_t numerator, int64_t denominator);

// The values measurements start from before a wall is measured.
void ResetMeasurements(TRuestung& stripe);

// Measures the wall's face between positions from and to and merges the
// result, weighted by length, into the stripe's measurements: length, mean
// height (upper minus lower outline), mean base level, largest height
// difference, highest upper and lowest lower point.  Nothing happens when an
// outline has fewer than two points or the range is empty.
void MeasureWall(TRuestung& stripe, const TWall& wall, int32_t from, int32_t to);

}  // namespace bravik
