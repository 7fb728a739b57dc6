// Small routines the library units share: the lift time of the material
// calculation, minute rounding, identifier texts and the library's own file.
#pragma once

#include <cstdint>
#include <string>

namespace common {

// The time in seconds that Persons need to lift Weight with a lift of
// Capacity per run, at the given mean height, level height, speed and
// loading time: Loads = ceil(Weight / Capacity) runs; with a deceleration
// per level the speed drops by half of it for every level above the first,
// without one a mean height above 3 m doubles the way and adds
// Loads × LoadingTime.  Result = (Persons × Loads × Factor × MeanHeight /
// EffectiveSpeed + Extra) / 60 × 86400, computed in doubles.
// Throws common::Exception("invalid lift data") for a capacity of 0, an
// effective speed that is not above 0, or any value that is not finite.
double CalcLiftTime(int32_t weight, int32_t decelerationPerLevel, int32_t persons,
                    double meanHeight, double levelHeight, double speed, double capacity,
                    double loadingTime);

// Hours cut toward zero to whole minutes: 1.999 gives 119 / 60.
double RoundDownToMinute(double hours);

// A new identifier: 36 upper-case hexadecimal digits and hyphens, no braces.
std::string NewGuidText();

// The absolute file name of the shared library (or program) that holds this
// code, not of the host program; empty when it cannot be told.
std::string GetOwnModuleFileName();

}  // namespace common
