// The steps of a rigging run that the placement brings: the end-corner
// calculation of each end of a stripe being prepared, and the final
// planning pass.  They complete the stripe layout's steps (LayoutSteps);
// the kernel installs these by default.
#pragma once

#include "rigging/layout/layout_steps.h"

namespace bravik {

class PassSteps : public LayoutSteps {
public:
    // The corner compensation of one end of run.CurrentStripe from its
    // neighbour stripe and relation (run.NbStripe, run.NbRelation) and the
    // working widths of both; sets run.OuterCorner, CornerFlag, InnerCorner.
    void CalcEndCorner(RunContext& ctx, Side side) override;
    // Places and reports every bay and component of the run (final_pass.h).
    void FinalPass(RunContext& ctx) override;
};

}  // namespace bravik
