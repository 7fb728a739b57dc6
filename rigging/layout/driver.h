// One rigging run (the export Ruesten): opens the catalogue tables, asks the
// program for its stripes and relations, walks the layers from the lowest to
// the highest, prepares every stripe of a layer (measurement, neighbours and
// corner angles, curved-wall values, ends, settings, layout alternatives),
// searches the best combination per layer and hands over to the final pass.
// Mode -1 is a measuring pass that only measures the walls.
#pragma once

#include <cstdint>
#include <string>

#include "rigging/layout/driver_steps.h"
#include "rigging/layout/run_context.h"

namespace bravik {

class RiggingDriver {
public:
    RiggingDriver(RunContext& context, DriverSteps& steps) : ctx_(context), steps_(steps) {}

    // The whole run.  Returns at once (traced) when a run is in progress
    // already or a callback of kinds 1 to 4 is missing.
    void Run(int32_t mode);

    // The scaffold-system table name for a mode: "SCAFF_" with the first two
    // letters of the language, with ".db" when mode is below -1.
    static std::string SystemTableName(const std::string& language, int32_t mode);

private:
    bool SelectStripes(int32_t mode);
    bool WalkLayers();
    bool PrepareLayer();
    bool PrepareStripe(int32_t index);
    bool IsRiggable(const TStripeRec& rec) const;
    void MeasureCurrentWall();
    void FindNeighbours();
    void FindNeighbour(Side side);
    void SetCurveValues();
    void PrepareEnds();
    bool PrepareLayout();

    RunContext& ctx_;
    DriverSteps& steps_;
};

}  // namespace bravik
