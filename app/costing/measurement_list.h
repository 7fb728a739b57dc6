// The measurement list (bill of quantities) of a costed project as
// tab-separated text for a spreadsheet: for every wall the facade area
// under its scaffold cut into trapezoids with the formula of each, and for
// one section the quantity of every other costed service per stripe; each
// wall and each service gets a subtotal.  Numbers carry a decimal comma.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/costing/service_table.h"

class CVELMDoc;
class TSection;
class c_Wall;

struct MeasurementLine {
    int32_t serviceNo = 0;
    int32_t stripeNo = 0;
    int32_t lineNo = 0;
    float value = 0.0f;
    std::string name;
    std::string place;
    std::string formula;
    std::string valueText;
    std::string unit;
    std::string subtotal;
    std::string subtotalUnit;
    std::string serviceTotal;
    std::string serviceTotalUnit;
};

// "%.2f" with ',' as decimal separator.
std::string CommaNumber(double value);

// The trapezoids under a wall's outline, left to right: width, height at
// the start, height at the end (each taken to two decimals).  Edges with
// two vertices at one x are walked without dividing by their zero width.
struct Trapezoid {
    float width;
    float startHeight;
    float endHeight;
};
std::vector<Trapezoid> OutlineTrapezoids(const c_Wall& wall);

// The lines, sorted by service, stripe and line number, with the wall
// subtotals and service totals filled in.  The service lines give, per
// stripe, the costed amounts of the section's services other than the
// stripe's own service (whose quantity is the area above) and outside 230
// to 260.  `section` may be null (no service lines).
std::vector<MeasurementLine> BuildMeasurementLines(const CVELMDoc& doc,
                                                   const ServiceTable& services,
                                                   const TSection* section);

// Nine tab-separated texts per line, each line ended by "\n".
std::string MeasurementText(const std::vector<MeasurementLine>& lines);
