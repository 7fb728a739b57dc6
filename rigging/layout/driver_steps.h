// The steps of a rigging run that the stripe layout and the final planning
// pass supply.  The driver calls each at its place in the run; the base class
// does nothing, so a run measures, finds neighbours and corner angles and asks
// its questions, but lays no bays, until an implementation is installed
// (Kernel::SetDriverSteps).
#pragma once

#include <cstdint>

#include "rigging/layout/run_context.h"

namespace bravik {

class DriverSteps {
public:
    virtual ~DriverSteps() = default;

    // The end-corner calculation of one end of the current stripe (its
    // neighbour stripe, relation and working widths): sets the end flags
    // OuterCorner, CornerFlag and InnerCorner of that end.
    virtual void CalcEndCorner(RunContext&, Side) {}

    // The stripe settings check and bay lengths: staircases, system record,
    // length lists, end bays, arc corrections; leaves run.LayoutStatus.
    // False stops the run.
    virtual bool CheckSettings(RunContext&) { return true; }

    // The end clearances of both ends of the current stripe.
    virtual void SetEndClearances(RunContext&) {}

    // The layout planner of the current stripe: fills its end variants (all
    // four in a full run; the prescribed variant in a single-stripe run).
    virtual void PlanLayout(RunContext&) {}

    // The search for the best combination of end variants of a layer,
    // starting at StripeList index `start` (the entry before the layer's
    // first stripe, -1 for none) with end variant `variant` and the running
    // sum `sum`.
    virtual void SearchEndVariants(RunContext&, int32_t /*start*/, int32_t /*variant*/,
                                   int32_t /*sum*/) {}

    // The adjustment between layer `layer` and the next one.
    virtual void AdjustBetweenLayers(RunContext&, int32_t /*layer*/) {}

    // The final planning pass: places and reports the bays and components.
    virtual void FinalPass(RunContext&) {}
};

}  // namespace bravik
