// What the stripe layout keeps between its steps within one rigging run: the
// values of the scaffold system last read, the bay lengths the settings check
// prepared for the current stripe, the clearances of its ends, and a record
// per stripe of what the layout decided (read by the final planning pass and
// by the tools).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "rigging/model/input_model.h"

namespace bravik {

// Bounds that keep every layout search finite whatever the program sends.
// A length list holds at most this many entries: a bay stores its index in
// one byte.
inline constexpr size_t kMaxLengthEntries = 256;
// Steps one bay search may take before it stops with the best sequence it
// has found (traced).
inline constexpr int64_t kSearchStepBudget = 2000000;
// Bays of one stretch (far beyond what the value scale of 32767 can rate),
// and levels the recursive part of a search may go below its start; a
// stretch that needs more gets no sequence.
inline constexpr int32_t kMaxStretchBays = 4000;
inline constexpr int32_t kMaxSearchLevels = 600;
// Internal connections of a stripe planned in every combination; a stripe
// with more gets no layout (2^n combinations would not end).
inline constexpr int32_t kMaxInternalConnections = 8;
// The internal connections a stripe counts at most: a connection's weight
// 2^(count - j) stays within 32 bits.
inline constexpr int32_t kMaxConnectionCount = 30;

// The weight 2^(count - j) of the j-th connection corner of a stripe with
// count internal connections: 0 for a corner beyond the counted ones.
inline int64_t ConnectionWeight(int32_t count, int32_t j) {
    const int64_t exponent = int64_t{count} - j;
    if (exponent < 0) return 0;
    return int64_t{1} << std::min<int64_t>(exponent, kMaxConnectionCount);
}
// Stripes of one layer the end-variant search handles; visits it may make.
inline constexpr int32_t kMaxLayerStripes = 1024;
inline constexpr int64_t kVariantVisitBudget = 4000000;

// The values of the scaffold system last read; kept from stripe to stripe of
// a run until the manufacturer or system changes.
struct SystemLengths {
    int32_t LastManufact = 0;
    int32_t LastSystem = 0;
    // First and last entry of the catalogue's end-bay list (longest first,
    // so MinALength is the longest end bay, as the end test wants it).
    int32_t MinALength = 0;
    int32_t MaxALength = 0;
    // Index of the last entry of the leading run of end bays that may carry
    // anchors; -1 when the first may not.
    int32_t AnchorRunEnd = -1;
};

// The bay lengths of the current stripe as the settings check prepared
// them.  Per-end pairs are indexed [kRight], [kLeft].
struct BayLengths {
    int32_t AccessStart = kMaxInt;
    int32_t AccessSpacing = 0x3FFFFFFF;
    // The K length matching the neighbour's console width at that end.
    Bool_Integer_Array KBayIndex{};
    std::array<char, 2> KBayKind{' ', ' '};
    Bool_Integer_Array KBayLength{};
    // The S length equal to the neighbour's working width at that end.
    Bool_Integer_Array SBayIndex{};
    std::array<char, 2> SBayKind{' ', ' '};
    Bool_Integer_Array SBayLength{};
    // 1 straight wall, 2 curved with tight bays, 4 curved with wide bays.
    uint8_t CurveMode = 1;
    int32_t StandardIndex = 0;
    int32_t StandardLength = 0;
    int32_t MinStandardLength = 0;
    int32_t EIndex = 0;
    int32_t RoundingIndex = 0;
    int32_t RoundingLength = 0;
    int32_t LastRoundingLength = 0;
    int32_t FirstELength = 0;
    int32_t BridgeLength = 0;
    int32_t FitSLength = 0;
    int32_t FitSIndex = 0;
    int32_t MaxELength = 0;
    int32_t MaxEIndex = 0;
};

// The clearances (mm) of one end edge: behind and ahead of its position.
struct Clearance {
    int32_t KMinus = 0;
    int32_t KPlus = 0;
    friend bool operator==(const Clearance&, const Clearance&) = default;
};

// The clearances of both end edges of the current stripe, for an end that
// the end variant makes positive and for one it makes negative:
// [side][positive ? 1 : 0].
using EndClearances = std::array<std::array<Clearance, 2>, 2>;

// What the layout decided for one stripe, kept per StripeList index.  The
// bays themselves are the stripe's alternatives (TRuestung::Ruestarten, the
// chosen one at Ruestplan); this record adds what is needed to read them
// after the next stripe's check has replaced the length lists.
struct StripeLayoutRecord {
    int32_t Stripe_No = 0;
    uint8_t LayoutStatus = 0;
    BayLengths Bays;
    // The length lists the bays' indices refer to, as they were when the
    // stripe was planned.
    LengthList S, E, R, U, K, A;
    // Whether a search of this stripe was stopped by its step or depth bound.
    bool SearchCut = false;

    const LengthList* ListOf(char kind) const;
};

// One bay of a chosen layout with its length resolved.
struct PlannedBay {
    char Art = ' ';
    uint8_t Ind = 0;
    int32_t Pos = 0;     // far joint, mm along the scaffold line from the wall's begin
    int32_t Length = 0;  // the effective length of its list entry (0 when none)
    friend bool operator==(const PlannedBay&, const PlannedBay&) = default;
};

// The bays of a stripe's chosen alternative (Ruestarten[Ruestplan]) with their
// lengths from the stripe's record; empty when the stripe has no layout.
std::vector<PlannedBay> ChosenBays(const TRuestung& stripe, const StripeLayoutRecord& record);

struct LayoutRunState {
    SystemLengths System;
    BayLengths Bays;
    EndClearances Clearances{};
    // By StripeList index.
    std::map<int32_t, StripeLayoutRecord> Stripes;
};

}  // namespace bravik
