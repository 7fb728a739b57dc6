// The node components of one level at one post line: frames, end pairs
// (short post and node), nodes and the anchors of the level.
#pragma once

#include <cstdint>

#include "rigging/placement/pass_state.h"

namespace bravik {

struct LevelNodesArgs {
    int32_t Start = 0;
    uint8_t ColumnCode = 0;
    int32_t FirstAbove = 0, LowLimit = 0, NodeLevel = 0, BaseLevel = 0, TopLevelNo = 0;
    int32_t ConsoleLevel = 0, Phase = 0, Pitch = 0, Column = 0;
    bool AccessL = false, AccessR = false, NoNodes = false, Anchors = false;
};

void PutLevelNodes(PlacementState& s, const LevelNodesArgs& a);

// Whether an anchor level falls on the anchor rhythm.  A zero pitch or
// grid never does.
bool OnAnchorRhythm(const PlacementState& s, int32_t level, int32_t pitch, int32_t phase);

}  // namespace bravik
