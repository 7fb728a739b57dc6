/*
 * Connects the overridable steps of a run to the layout functions. The settings check also stores
 * a record of the stripe, taken before planning so that it keeps the lists the planned bays will
 * index; the other steps only forward.
 */
#include "rigging/layout/layout_steps.h"

#include "rigging/layout/end_variants.h"
#include "rigging/layout/layout_planner.h"
#include "rigging/layout/settings_check.h"

namespace bravik {

bool LayoutSteps::CheckSettings(RunContext& ctx) {
    if (!CheckStripeSettings(ctx)) return false;
    const InputModel& model = ctx.model;
    const RunState& run = ctx.run;
    StripeLayoutRecord record;
    record.Stripe_No = run.CurrentStripe->Stripe_No;
    record.LayoutStatus = run.LayoutStatus;
    record.Bays = run.Layout.Bays;
    record.S = model.LengthListS;
    record.E = model.LengthListE;
    record.R = model.LengthListR;
    record.U = model.LengthListU;
    record.K = model.LengthListK;
    record.A = model.LengthListA;
    // Replaces any earlier record at this index, so SearchCut starts again as false.
    ctx.run.Layout.Stripes[ctx.IndexOf(run.CurrentStripe)] = std::move(record);
    return true;
}

void LayoutSteps::SetEndClearances(RunContext& ctx) {
    // Without the qualifier the name would find this member, which would call itself.
    bravik::SetEndClearances(ctx);
}

void LayoutSteps::PlanLayout(RunContext& ctx) {
    PlanStripe(ctx);
}

void LayoutSteps::SearchEndVariants(RunContext& ctx, int32_t start, int32_t variant, int32_t sum) {
    bravik::SearchEndVariants(ctx, start, variant, sum);
}

void LayoutSteps::AdjustBetweenLayers(RunContext& ctx, int32_t layer) {
    bravik::AdjustBetweenLayers(ctx, layer);
}

}  // namespace bravik
