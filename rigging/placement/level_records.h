// The level records of a column reported before its components: for every
// post line a stack of levels with its frames, posts and toe boards, for
// every bay its levels.  Records go through the state's PutField with the
// shared field record, whose StripeNo and DepthNo the pass has set.
#pragma once

#include <cstdint>
#include <vector>

#include "rigging/placement/pass_state.h"

namespace bravik {

struct ColumnLevelsArgs {
    bool Nodes = false;
    int32_t UpperCount = 0;
    int32_t AdjustHeight = 0;
    std::vector<TEbene> LevelPlan{TEbene{}};  // entry 0 unused
    uint8_t ColumnCode = 0;
    int32_t NodeLevel = 0, TopLevelNo = 0, Column = 0;
    bool AccessL = false, AccessR = false, NoFrame = false, ConsoleL = false, ConsoleR = false;
    int32_t EntryCount = 0;  // plan entries 1 .. EntryCount are used
};

// Whether the stripe's ground kind (G,H) equals its upper kind (Z,H); then
// neither a base level nor a top level is reported.
bool GroundKindIsUpperKind(const TStripeRec& stripe);

void PutColumnLevels(PlacementState& s, const ColumnLevelsArgs& a);
// height < 0 asks for filler levels (its magnitude is the level height);
// step > 0 is the height step below.
void PutBayLevels(PlacementState& s, bool withTop, int32_t height, int32_t step);

// Filler levels from level n down with a rest to fill: the first takes the
// part of the rest that is not a whole level height (a whole one when none),
// then at most two full ones while the rest lasts, never below level 1.
void PutFillers(PlacementState& s, int32_t n, int64_t rest);

}  // namespace bravik
