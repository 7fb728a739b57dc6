// The stripe layout as steps of a rigging run: the settings check, the end
// clearances, the layout planner, the end-variant search of a layer and the
// adjustment between layers.  The kernel installs these steps by default; the
// final planning pass derives from this class and adds its own steps
// (CalcEndCorner, FinalPass).
//
// What a run leaves for the final pass: every stripe's alternatives in its
// TRuestung (Ruestarten[1..4], the chosen one at Ruestplan, its bays in
// RahmenColl from index 0, the start entry, to AnzFeld) and, per StripeList
// index, run.Layout.Stripes with the length lists those bays index
// (ChosenBays resolves them).
#pragma once

#include <cstdint>

#include "rigging/layout/driver_steps.h"

namespace bravik {

class LayoutSteps : public DriverSteps {
public:
    bool CheckSettings(RunContext& ctx) override;
    void SetEndClearances(RunContext& ctx) override;
    void PlanLayout(RunContext& ctx) override;
    void SearchEndVariants(RunContext& ctx, int32_t start, int32_t variant, int32_t sum) override;
    void AdjustBetweenLayers(RunContext& ctx, int32_t layer) override;
};

}  // namespace bravik
