/*
 * Resolves the bays of a stripe's chosen alternative to lengths: the kind letter picks a list in
 * the stripe's record, the index its entry.
 */
#include "rigging/layout/layout_state.h"

#include <algorithm>

namespace bravik {

const LengthList* StripeLayoutRecord::ListOf(char kind) const {
    switch (kind) {
        case 'S':
            return &S;
        case 'E':
            return &E;
        case 'R':
            return &R;
        case 'U':
            return &U;
        case 'K':
            return &K;
        case 'A':
            return &A;
        default:
            return nullptr;
    }
}

std::vector<PlannedBay> ChosenBays(const TRuestung& stripe, const StripeLayoutRecord& record) {
    std::vector<PlannedBay> bays;
    const TArt& chosen = stripe.Art(stripe.Ruestplan);
    if (chosen.AnzFeld <= 0) return bays;
    // AnzFeld leaves out the start entry at index 0, so 3 bays give 4 results, capped by the
    // collection's size.
    const size_t count =
        std::min(static_cast<size_t>(chosen.AnzFeld) + 1, chosen.RahmenColl.size());
    for (size_t i = 0; i < count; ++i) {
        const TFeld& f = chosen.RahmenColl[i];
        PlannedBay bay{f.Art, f.Ind, f.Pos, 0};
        // A kind without a list, or an index past its end, leaves the length at 0.
        if (const LengthList* list = record.ListOf(f.Art);
            list != nullptr && f.Ind < list->size()) {
            bay.Length = (*list)[f.Ind].Wert;
        }
        bays.push_back(bay);
    }
    return bays;
}

}  // namespace bravik
