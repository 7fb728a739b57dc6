// Stripe end compensation.  Where two stripes meet at a building corner, the
// bays at their ends are shortened, angled or extended so that decks and
// railings of both close without overlap.  CalcEndCorner works out, for one
// end of a stripe, the compensation angle, the deck and railing
// compensations and the end flags; CalcEndAllowances turns the compensations
// into the catalogue lengths of the end bay; EndHasRoom tests whether an end
// bay leaves room for the compensations of both stripes.
//
// Lengths are millimetres, angles hundredths of a degree (36000 a full
// turn).  Ends are indexed by Side: kLeft (the start, where Polyline_1
// begins) and kRight (the far end).
#pragma once

#include <array>
#include <cstdint>

#include "rigging/model/input_model.h"

namespace bravik {

// The three flags of one end.
struct EndFlags {
    bool OuterCorner = false;
    bool CornerFlag = false;
    bool InnerCorner = false;
};

// The corner compensation of end `side` of `stripe`: writes AusglWinkel,
// BelagAusgl and GelaenderAusgl of that end and may change its
// Local_Int_Offset (an undefined offset takes the computed limit, the
// undefined negative one -1 wherever the compensation counts its size; in a
// full run, selection 0, offsets of the wrong sign are cleared).  width is the
// stripe's working width W(Z,H), nbWidth the neighbour's; neighbour may be
// null; relation null for an end without one.  The corner angle is read
// modulo a full turn (36000 counts as 0); divisions near 0 and 180 degrees
// saturate instead of overflowing.
void CalcEndCorner(Side side, int32_t width, int32_t nbWidth, EndFlags& flags,
                   const TRuestung* neighbour, TRuestung& stripe, const TRelation* relation,
                   int32_t selection);

// What CalcEndAllowances leaves for the bay walk, per end.
struct EndAllowances {
    Bool_Integer_Array EndTurn{};
    Bool_Integer_Array EndDeckShift{};
    Bool_Integer_Array EndRailShift{};
    Bool_Integer_Array EndWidthShift{};
    // Indexes into the end-bay lengths (LengthListA) of the last call.
    int32_t EndDeckIndex = 0;
    int32_t EndRailIndex = 0;
};

// The inputs of CalcEndAllowances besides the stripe.
struct EndAllowanceInput {
    const LengthList* LengthsA = nullptr;  // end-bay lengths, longest first
    EndFlags Flags[2];                     // [kRight], [kLeft]
    Bool_Integer_Array CornerAngle{};      // of the relation at each end
    int32_t Width = 0;                     // W(Z,H)
};

// Adds the end's deck and railing compensations (and the arc compensation)
// to deckLength and railLength and finds their end-bay lengths; sets the
// end's turn and shifts.  endIndex is the end bay's index into the end-bay
// lengths.
void CalcEndAllowances(Side side, int32_t endIndex, int32_t& deckLength, int32_t& railLength,
                       const TRuestung& stripe, const EndAllowanceInput& in, EndAllowances& out);

// The index of the shortest end-bay length that is still longer than
// length (the first entry when none is; 0 for an empty list).
int32_t EndBayIndexFor(const LengthList& lengthsA, int64_t length);

// Whether half the end bay at `side` leaves room for the stripe's own end
// gap and railing compensation and for the neighbour's at the meeting end.
// neighbour may be null (then only the stripe's own side counts).
bool EndHasRoom(Side side, int32_t endBayLength, const TRuestung& stripe,
                const TRuestung* neighbour);

}  // namespace bravik
