// The choice of one end variant per stripe of a layer.  Each end of a
// stripe is positive or negative; where two stripes meet at a corner their
// meeting ends take opposite signs.  The search picks, for every stripe of
// the layer, one of the four variants its planner evaluated so that
// neighbouring ends agree and the sum of the values is smallest, lowering
// run.RunBest and setting each stripe's Ruestplan when it beats the best
// total so far.  After a layer, the between-layers adjustment passes the
// chosen connections on to the stripes that join this layer's walls from
// inside.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "rigging/layout/run_context.h"

namespace bravik {

// The search of the layer run.LayerFirst .. + run.LayerCount - 1, starting
// at StripeList index `start` (the entry before the layer, -1 for none)
// with end variant `variant` and the running sum `sum`.
void SearchEndVariants(RunContext& ctx, int32_t start, int32_t variant, int32_t sum);

// The variants in the order the search tries them for a stripe whose two
// ends are both free, from its values W1..W4; ties of W3 with W1 and of W4
// with W2 are first broken in place (values not yet evaluated stay).
std::array<int32_t, 4> FreeEndOrder(std::array<int32_t, 4>& values);

// The left and right neighbour (StripeList index, -1 for none) of every
// stripe of the layer first .. last, by index - first: the first stripe of
// the layer, scanning from the first, whose first relation with the stripe
// names it as Prim_Stripe_No (left) or as Sec_Stripe_No (right).  Computed
// once per layer from the relations.
struct LayerNeighbours {
    std::vector<int32_t> Left;
    std::vector<int32_t> Right;
};
LayerNeighbours FindLayerNeighbours(const InputModel& model, int32_t first, int32_t last);

// Passes the connections chosen for the stripes of `layer` on to the
// stripes that join them from inside.
void AdjustBetweenLayers(RunContext& ctx, int32_t layer);

}  // namespace bravik
