// What the plan view draws through other parts of the program: the rigged
// scaffold and the walls' labels.  Until those parts install their drawing
// the plan shows walls, stripes, grid and rulers without them.
#pragma once

#include <functional>

class CVELMDoc;
class c_Wall;

struct PlanHooks {
    // The scaffolds of all stripes (model with y up; the view turns it).
    std::function<void(CVELMDoc&)> drawScaffold;
    // A wall's labels with the two label sizes in model units; `printing`
    // picks the printing device's glyph metrics.
    std::function<void(c_Wall&, bool printing, float, float)> drawWallLabels;
};
PlanHooks& GetPlanHooks();
