// Small numeric helpers every step of the kernel uses: integer results of the
// kernel's computations are saturated to the 32-bit range of its records, and
// the kernel's trace channel.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/debug_output.h"
#include "rigging/model/input_model.h"

namespace bravik {

// Hundredths of a degree per radian, as the kernel's angle rules use it.
inline constexpr double kHundredthsPerRadian = 5729.578;

inline int32_t ClampInt(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, kMinInt, kMaxInt));
}

// Rounds to the nearest integer (ties to even, as the run-time's Round) and
// saturates; NaN gives 0.
inline int32_t RoundToInt(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<int32_t>(std::clamp(std::nearbyint(v), double{kMinInt}, double{kMaxInt}));
}

inline common::TDebugOutput& Trace() {
    return common::TheDebugOutput();
}

}  // namespace bravik
