/*
 * Bridges the run's step interface to the free placement functions, copying run state in and
 * results back without keeping any of its own.
 */
#include "rigging/placement/pass_steps.h"

#include "rigging/placement/end_corner.h"
#include "rigging/placement/final_pass.h"

namespace bravik {

void PassSteps::CalcEndCorner(RunContext& ctx, Side side) {
    RunState& run = ctx.run;
    if (run.CurrentStripe == nullptr) return;
    // Seeded from the run, so a flag the calculation leaves alone is written back unchanged.
    EndFlags flags{run.OuterCorner[side], run.CornerFlag[side], run.InnerCorner[side]};
    bravik::CalcEndCorner(side, run.StripeRec.Width_ZH, run.NbRecord[side].Width_ZH, flags,
                          run.NbStripe[side], *run.CurrentStripe, run.NbRelation[side],
                          run.Selection);
    run.OuterCorner[side] = flags.OuterCorner;
    run.CornerFlag[side] = flags.CornerFlag;
    run.InnerCorner[side] = flags.InnerCorner;
}

void PassSteps::FinalPass(RunContext& ctx) {
    RunFinalPass(ctx);
}

}  // namespace bravik
