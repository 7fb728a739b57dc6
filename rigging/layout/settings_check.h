// The settings check of a stripe before it is laid out: its staircases, the
// scaffold-system record and the catalogue's end-bay and guard-rail lengths
// of its system, the program's allowed lengths of each length kind, the bays
// that fit the neighbours at its two ends and, on a curved wall, the
// effective length of every bay along the arc.  Every allowed length is rated
// against the standard bay, and the check decides whether the stripe can be
// laid out at all (run.LayoutStatus).
#pragma once

#include <cstdint>

#include "rigging/layout/run_context.h"

namespace bravik {

// How many bays of `length` match bays of `reference` (450 mm tolerance):
// for a shorter length the c with c reference bays matched by c + 1 bays of
// it, for a longer one the c with c of its bays matching c + 1 reference
// bays; 1 for equal lengths, 0 for length 0.  Capped at 255 (one byte).
uint8_t RateLength(int32_t length, int32_t reference);

// The effective length of a bay of chord `chord` on an arc: unusable (0) when
// the radius `roomRadius` is at most half the chord or the sagitta there is
// larger than `room`; else the arc length over the chord with the sagitta at
// `lengthRadius` (0 when that radius is too small for the chord).
// roomTest false skips the room test.
int32_t ArcBayLength(int32_t chord, double roomRadius, double lengthRadius, int32_t room,
                     bool roomTest = true);

// The check of the current stripe.  Fills run.Layout (system values, bay
// lengths) and run.LayoutStatus, writes the staircase slots of the stripe
// record, the arc values of the stripe and the effective lengths and ratings
// into the length lists.  False (after the kernel's message) when the
// scaffold system or its end-bay lengths are missing: the run stops.
bool CheckStripeSettings(RunContext& ctx);

}  // namespace bravik
