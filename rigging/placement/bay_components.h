// Railings, decks and diagonal braces of one bay level: the lower part of a
// bay with its top (PutBayDiagonals, PutBayRailings, PutBayDecks) and the
// intermediate levels above it (PutZwischGelaender, PutZwischBelag).  All
// components go through PutComponent at the pass's CurColumn and CurLevel.
#pragma once

#include <cstdint>

#include "rigging/placement/pass_state.h"

namespace bravik {

// Mirror flag of a diagonal pair: a checkerboard over columns and levels
// when the diagonals run forward (DiagStep >= 0), alternating by column
// only otherwise.  The first call of a stripe fixes the phase.
bool DiagParity(PlacementState& s, int32_t level, int32_t column);
// Mirror flag of a ladder deck; the column-only form for manufacturer 6.
bool DeckParity(PlacementState& s, int32_t level, int32_t column);
// Whether a diagonal pair may go at CurColumn on CurLevel given the column
// of the last pair on that level and the column step.
bool DiagonalTest(PlacementState& s, int32_t step);

// height < 0 marks a platform level, height = H(Z,H) a full level.
void PutBayDiagonals(PlacementState& s, int32_t height, int32_t step);
void PutBayRailings(PlacementState& s, bool upper);
void PutBayDecks(PlacementState& s, bool upper);

void PutZwischGelaender(PlacementState& s);
void PutZwischBelag(PlacementState& s, bool atBottom);

}  // namespace bravik
