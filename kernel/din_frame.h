// The areas of a facade scaffold's frame in front of a wall outline, for
// billing: the gable triangle above the eaves and the frame rectangle from
// the wall's foot to the eaves, widened by the overhang on either side.
// The working and the security frame use the same rules.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace oskel {

struct TDinPoint {
    double x = 0;
    double y = 0;
    bool operator==(const TDinPoint&) const = default;
};

struct TDinArea {
    double Size = 0;  // signed, positive counter-clockwise
    std::vector<TDinPoint> Pnts;
};

// The triangle first, then the rectangle; empty for fewer than 3 points.
std::vector<TDinArea> CalcFrameAreas(const std::vector<TDinPoint>& outline, double left,
                                     double right);
double PolygonSize(const std::vector<TDinPoint>& polygon);

// The exports: compute from the outline JSON, keep the result JSON and
// return its length.  A text that is not a usable outline gives a result
// with "No" 0 and no areas (never an exception to the host).
int32_t DINCalcWorkingFrame(std::string_view outlineJson);
int32_t DINCalcSecurityFrame(std::string_view outlineJson);
int32_t DINGetResult(char* dest, int32_t size);
const std::string& DinResult();

}  // namespace oskel
