// Generated buildings for the kernel's growth tests and benchmarks: a
// rectangle whose top side carries square teeth, so that the walls meet at
// outer and inner right angles, every wall of the given height with a row
// of windows per storey, in the fixture format (fixture.h) with the
// extensions of the shipped presettings.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/rigging/driver/fixture.h"

namespace rigtest {

struct BuildingShape {
    int32_t walls = 40;          // even, at least 8
    int32_t wallLength = 10000;  // mm, of the walls along the teeth
    int32_t height = 20000;      // mm
    bool windows = true;
};

// The plan corners of such a building in order (counter-clockwise, mm);
// wall i runs from corner i to corner i + 1, the last back to the first.
std::vector<std::pair<int64_t, int64_t>> BuildingCorners(const BuildingShape& shape);

// The fixture text of such a building.
std::string BuildingText(const BuildingShape& shape);

// A fixture text with the extensions of the shipped presettings added to
// its defaults.
std::string WithPresettingExtensions(const std::string& text);
Fixture Building(const BuildingShape& shape);

// The extensions of the shipped presettings (manufacturer 1, system 2) as
// fixture lines.
extern const char* const kPresettingExtensions;

}  // namespace rigtest
