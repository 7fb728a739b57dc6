/*
 * Provides a lift time formula, rounding to minutes, new identifiers and a lookup of the file this
 * code was loaded from. The routines are independent and keep no state between calls.
 */
#include "common/tools.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "common/exception.h"
#include "platform/base/guid.h"

namespace common {

namespace {

[[noreturn]] void InvalidLiftData() {
    throw Exception("invalid lift data");
}

}  // namespace

double CalcLiftTime(int32_t weight, int32_t decelerationPerLevel, int32_t persons,
                    double meanHeight, double levelHeight, double speed, double capacity,
                    double loadingTime) {
    if (capacity == 0.0) InvalidLiftData();
    // A part load costs a full run: 250 / 100 = 2.5 gives 3.
    const double loads = std::ceil(static_cast<double>(weight) / capacity);
    if (!std::isfinite(loads)) InvalidLiftData();

    double effectiveSpeed = speed;
    double factor = 1.0;
    double extra = 0.0;
    // The two cases exclude each other: with a deceleration, neither the doubled way nor the
    // loading time applies.
    if (decelerationPerLevel > 0) {
        const double levelsAbove = meanHeight / levelHeight - 1.0;
        if (levelsAbove > 0.0) {
            // For a mean height of 9, levels of 3, speed 10 and deceleration 1, two levels lie
            // above the first: (20 - 2 * 1) / 2 = 9.
            effectiveSpeed = (2.0 * speed - levelsAbove * decelerationPerLevel) / 2.0;
        }
    } else if (std::fabs(meanHeight) > 3.0) {
        factor = 2.0;
        extra = loads * loadingTime;
    }
    // Also catches NaN, which no comparison lets through.
    if (!(effectiveSpeed > 0.0)) InvalidLiftData();

    const double result =
        (static_cast<double>(persons) * loads * factor * meanHeight / effectiveSpeed + extra) /
        60.0 * 86400.0;
    // Catches what the earlier checks cannot see, such as a loading time that is NaN or a product
    // that overflows.
    if (!std::isfinite(result)) InvalidLiftData();
    return result;
}

double RoundDownToMinute(double hours) {
    // Truncation goes toward zero for negative hours too: -1.999 gives -119 / 60.
    return std::trunc(hours * 60.0) / 60.0;
}

std::string NewGuidText() {
    return platform::NewGuidText(platform::LetterCase::Upper);
}

std::string GetOwnModuleFileName() {
    // The mapping that holds this very function names the file absolutely,
    // whatever path the host gave to the loader.
    const auto here = reinterpret_cast<uintptr_t>(&GetOwnModuleFileName);
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode;
        // A line reads "start-end perms offset device inode path", with the addresses in
        // hexadecimal.
        fields >> range >> perms >> offset >> device >> inode;
        const auto dash = range.find('-');
        if (dash == std::string::npos) continue;
        const uintptr_t start = std::stoull(range.substr(0, dash), nullptr, 16);
        const uintptr_t end = std::stoull(range.substr(dash + 1), nullptr, 16);
        // The end address is exclusive.
        if (here < start || here >= end) continue;
        std::string path;
        // Takes the rest of the line after the padding, so a path with spaces stays whole.
        std::getline(fields >> std::ws, path);
        return path.starts_with('/') ? path : std::string();
    }
    // Reached when the maps file cannot be read or no range holds the address.
    return {};
}

}  // namespace common
