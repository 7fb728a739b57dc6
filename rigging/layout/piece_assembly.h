// Finishing and joining the pieces a stripe is laid in.  Before a piece is
// searched it may receive the connection bay of its end; after the search
// the piece's ends are finished (closing end bays moved into place, rounding
// bays merged, K connection bays added) and the piece is joined to the
// sequence assembled so far, shifted within the slack its boundaries allow.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "rigging/layout/bay_sequence.h"
#include "rigging/layout/layout_state.h"
#include "rigging/model/input_model.h"

namespace bravik {

// What the finishing reads of the stripe's two ends ([kRight], [kLeft]).
struct EndFacts {
    Bool_Flag_Array InnerCorner{};
    Bool_Flag_Array CornerFlag{};
    Bool_Flag_Array OuterCorner{};
    Bool_Flag_Array NbShort{};
    Bool_Flag_Array HasNeighbour{};
    Bool_Integer_Array CornerAngle{};  // of the relation at that end, 1/100 degree
    bool KurzeBahn = false;
    bool Curved = false;
    bool Closed = false;
    int32_t Manufact_No = 0;
    int32_t System_No = 0;
};

// The sequence of an end variant assembled from its pieces.  Last is the
// index of its last bay (0 while nothing is assembled).
struct Assembled {
    std::vector<TFeld> Entries;
    int32_t Last = 0;
    int64_t Value = 0;
    int32_t Back = 0;
    int32_t Forward = 0;
};

// The S connection bay of `end` as the next working entry (at the last
// joint + its length) when the end meets an inner corner that is no corner
// point, the stripe is neither short nor curved, the neighbour is not short,
// and the bay ends at or before endPosition; on a closed wall only the mark
// that the end needs no closing bay.  depth is the next working index and
// grows with the bay.
void AddEndBay(BaySearch& search, const EndFacts& facts, Side end, int32_t endPosition,
               int32_t& depth);

// Takes over the inner stretch's slacks and, when it has bays, its entries
// moved by its total shift.
void CopyCandidate(const InnerBest& inner, Assembled& assembled);

// Manufacturer 9 on straight open walls: a standard bay (S index 0) ahead of
// a shorter last S bay swaps with it, so the short bay comes first.
void AlignStandardBays(StretchBest& piece, const LengthList& s, bool first);

// A closing bay after a rounding bay: the rounding bay becomes the end bay
// that spans both.
void MergeRoundingBay(StretchBest& piece, const LengthList& a);

// The end variant the finishing of a piece works with (1..4): obtuse
// corners of variant 4 count as positive ends, and a stripe laid in several
// pieces treats the inner end of each piece as negative.
int32_t PieceVariant(int32_t variant, const EndFacts& facts, bool multiPiece, bool beginsAtStart,
                     bool endsAtEnd, int32_t innerEdges, bool innerHasBays);

// The end treatment of a finished piece under piece variant t.
void FinishEnds(BaySearch& search, const EndFacts& facts, int32_t t);

// Whether end variant 1 or 4 shifts its pieces towards the start.
bool ShiftToFront(int32_t variant, const EndFacts& facts);

// Joins the finished piece to the assembled sequence.  a, b: KPlus and
// KMinus at the piece's start; c, d: KMinus and KPlus at its end (the
// assembled slacks where the piece meets the assembled sequence).  first:
// the piece lies before what is assembled.
void ApplyEndShift(Assembled& assembled, const StretchBest& piece, int32_t variant,
                   bool shiftToFront, bool first, int32_t a, int32_t b, int32_t c, int32_t d);

}  // namespace bravik
