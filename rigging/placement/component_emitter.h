// Reports placed components to the program.  Every component of the final
// planning pass goes through PutComponent: it looks the kind up in the
// stripe's extension lists, fills the shared component record, applies the
// type rules of the manufacturer and system, reports it and adds the
// companion components that belong to it.
#pragma once

#include <cstdint>

#include "rigging/placement/pass_state.h"

namespace bravik {

// levelKind 'Z', 'G' or 'A'; any other letter reports nothing.  variant is
// ' ', 'E'/'e' (ladder access), 'P', 'K', 'A', 'R', 'S' or 's'.
void PutComponent(PlacementState& s, bool lrMirror, char levelKind, char kind, int32_t levelNo,
                  int32_t column, char variant);

// The connector 'V' of a level (level kind 'A' or 'Z').
void PutExtensionV(PlacementState& s, char levelKind, char subKind, char variant, int32_t levelNo,
                   int32_t column);

// ColumnNo of a component: post kinds ("RMNSVIJTQF") sit on the post line
// 2 x (column - first), all others in the bay to its left.  Saturates to the
// 32-bit range.
int32_t ComponentColumnNo(char kind, int32_t column, int32_t firstColumn);

}  // namespace bravik
