// The search for the cheapest sequence of bays between two places of a
// stripe.  A sequence is a working list of TFeld entries: entry 0 is the
// start entry (kind ' ' at the start position), the bay placed at depth d is
// entry d, and a bay's Pos is its far joint.
//
// Two searches, both depth first with a step budget:
//   - the stretch search (SearchBaysPieces) lays a piece towards an end
//     position: it balances few different lengths, short lengths early in
//     their list, a gap at the end that suits a closing bay, and a bay at
//     each staircase; a rhythm rule allows other than standard bays only near
//     the deepest level reached, which keeps the search small;
//   - the inner search (SearchInner) lays the stretch between the first and
//     the last inner edge of a stripe, moving the sequence within the slack
//     its edges allow so that joints keep clear of windows and meet corners.
#pragma once

#include <cstdint>
#include <vector>

#include "rigging/layout/layout_state.h"
#include "rigging/model/input_model.h"

namespace bravik {

// The class of an outline angle (1/100 degree): -1 steep (above 85
// degrees), 0 flat (below 27), 1 to 4 for rising slopes.
int32_t AngleClass(int32_t angle);
// The preferred bay length of a class; 0 for the classes that keep the
// current preference.
int32_t PreferredLength(int32_t angleClass);
// The sort key of a length against the preferred one (smaller is better).
int32_t PreferenceKey(int32_t preferred, int32_t length);
// 1 + 2 + ... + n.
int64_t Triangle(int64_t n);
// The first index of the end-bay list whose successor is not longer than m;
// the last index when there is none (the shortest end bay that covers m).
int32_t AFit(const LengthList& a, int64_t m);
// The next staircase position from x: the first one, or the first one of
// the regular spacing beyond x (the first one itself without a spacing).
int32_t NextAccessPosition(int64_t x, int32_t start, int32_t spacing);
// Moves a staircase position past a joint in steps of the spacing.
int32_t MoveAccessPast(int32_t access, int64_t joint, int32_t spacing);

// Everything a search reads of the stripe being planned.
struct SearchSetup {
    const LengthList* S = nullptr;
    const LengthList* E = nullptr;
    const LengthList* R = nullptr;
    const LengthList* U = nullptr;
    const LengthList* A = nullptr;
    BayLengths Bays;
    uint8_t LayoutStatus = 0;
    int32_t MinALength = 0;
    int32_t SysWidthKey = 0;
    int32_t SysValue2 = 0;  // cost of one step
    int32_t SysValue3 = 0;  // cost of a penalty
    int32_t LineLength = 0;
    bool Curved = false;
    bool Closed = false;
    bool RightArc = false;
    bool EngerKreis = false;
    int32_t RightComp = 0;  // the right end's arc compensation
    // The upper outline of a straight wall (its slopes prefer bay lengths);
    // null on curved walls or without one.
    const std::vector<TWallPoint>* Upper = nullptr;
    int64_t StepBudget = kSearchStepBudget;
    int32_t MaxBays = kMaxStretchBays;
    int32_t MaxLevels = kMaxSearchLevels;
};

// Where a stretch has to end: its end position and the earliest and latest
// joint the slack of its two boundaries accepts.
struct StretchTarget {
    int32_t End = 0;
    int32_t Earliest = 0;
    int32_t Latest = 0;
};

// The best sequence of a stretch search.
struct StretchBest {
    std::vector<TFeld> Entries;  // entries 0 .. Last
    int32_t Last = 0;
    int32_t Value = kUnevaluated;
    int32_t Shift = 0;  // how far its end lies beyond the end position
    uint8_t Status = 0;
    bool Found() const { return Value < kUnevaluated && !Entries.empty(); }
};

// The best sequence of the inner search.
struct InnerBest {
    std::vector<TFeld> Entries;
    int32_t Last = 0;
    int32_t Value = kUnevaluated;
    int32_t EndGap = 0;
    int32_t TotalShift = 0;
    int32_t Back = 0;
    int32_t Forward = 0;
    bool HasBays() const { return Last > 0 && !Entries.empty(); }
};

class BaySearch {
public:
    explicit BaySearch(const SearchSetup& setup);

    const SearchSetup& Setup() const { return setup_; }

    // A new planning of the stripe: no angle class in use.
    void StartPlanning();
    // A new stretch: no best sequence, no marks.
    void ResetSearch();
    // Sets entry i of the working list, or appends when i lies beyond it.
    void SetBay(int32_t i, char art, uint8_t ind, int32_t pos);
    const std::vector<TFeld>& Work() const { return work_; }

    // The stretch search from the working list's entries 0 .. depth - 1
    // (the joint is the last of them) towards target.End.
    void SearchBaysPieces(int32_t depth, int32_t nextAccess, uint8_t status,
                          const StretchTarget& target);
    // The inner search between edges[2] and edges[edgeCount - 1]; marks
    // edges it reaches (ZKante).  With bridgeOpenings, a joint at the edge
    // that opens a window or door from which no standard, staircase or
    // fallback bay reaches the opening's closing edge (an opening narrower
    // than the shortest bay less its clearances) may cross the opening with
    // an end bay (A) that ends in the closing edge's zone, and a joint may
    // pass an opening's closing edge into the next opening's zone.  With
    // intoZones as well, a joint that goes to an opening edge from short of
    // its zone moves forward into the zone (see TryInnerBay).
    void SearchInner(std::vector<TKante>& edges, int32_t edgeCount, bool bridgeOpenings = false,
                     bool intoZones = false);

    // Results and marks, read and changed by the piece finishing.
    StretchBest stretch;
    InnerBest inner;
    bool noEndBay = false;
    int32_t rightSBay = 0;  // working-list index of the right end's S connection bay
    uint8_t planStatus = 0;
    // Whether a bound stopped a search since the planning started.
    bool cut = false;

    // The weighted deviation of the working list's joints 0 .. depth - 1 from
    // the inner edges, trying small shifts of the whole sequence within the
    // slacks; hands back the shift it accepts.  Public for tests.
    int64_t EdgeDeviation(const std::vector<TKante>& edges, int32_t edgeCount, int32_t depth,
                          int64_t& forward, int64_t& back, int64_t& shift) const;

    // The cost of an S bay of index i with `distinct` different S lengths
    // (this one counted), of an E bay, of a bay of the first-bay rule and
    // of a U bay.  Public for tests.
    int64_t SBayCost(int32_t i, int32_t distinct) const;
    int64_t EBayCost(int32_t j) const;
    int64_t FirstBayCost(int32_t i) const;
    int64_t UBayCost(int32_t u) const;
    // An end bay across an opening in the inner search: one penalty.
    int64_t BridgeBayCost() const;
    // The penalty of a stretch from `from` to `to` that spans the staircase
    // at p; turns a status of 0 into 3 or 4.
    int64_t AccessPenalty(int32_t p, int64_t from, int64_t to, uint8_t& status) const;

    // The S and E lists as the searches read them: sorted by preference while
    // an angle class above 0 is in use.
    struct Entry {
        int32_t Wert = 0;
        uint8_t Bewertung = 0;
        uint8_t Source = 0;  // the index in the length list
    };
    Entry SEntry(int32_t i) const;
    Entry EEntry(int32_t i) const;
    int32_t SCount() const;
    int32_t ECount() const;
    int32_t ClassInUse() const { return classInUse_; }
    // Makes the class the one in use and sorts the lists for its preferred
    // length.
    void SetPreferredBay(int32_t angleClass);

private:
    struct Sloped;
    struct InnerState;
    struct FirstBay;
    struct Trial;

    bool Step();
    int32_t FirstELength() const;
    int32_t BridgeLength() const;
    FirstBay FirstBayRule(int64_t joint, int32_t access, int32_t sIndex) const;
    int32_t OutlineClassAt(int64_t joint, int32_t& pointIndex) const;
    void UpdateClass(int64_t joint);

    void SearchSloped(Sloped c);
    void StretchEndTest(const Sloped& c);
    void RoundingBays(const Sloped& c, int32_t d, int64_t j, int64_t cost, bool afterFirst);
    void Deeper(const Sloped& c, int32_t depth, int64_t joint, int64_t cost, int32_t sIndex,
                int32_t distinct, int32_t highestS, uint8_t status);

    void SearchInnerLevel(InnerState st, int32_t sIndex);
    void InnerEndTest(const InnerState& st);
    bool TryInnerBay(const InnerState& st, int32_t sIndex, const Trial& bay);
    bool OpensRectangle(int32_t edge) const;
    bool BridgeOpening(const InnerState& st, int32_t sIndex);
    void PlaceInner(const InnerState& st, const Trial& bay, int32_t edge, int64_t move,
                    int32_t nextSIndex, int zeroSlack);

    SearchSetup setup_;
    std::vector<TFeld> work_;
    StretchTarget target_;
    int32_t rhythmDepth_ = 0;
    int32_t classInUse_ = 0;
    int32_t outlinePoint_ = -1;
    LengthList sortedS_, sortedE_;
    std::vector<uint8_t> sortedSSource_, sortedESource_;
    int64_t steps_ = 0;
    int32_t levelBase_ = 0;  // the depth the recursive part of a search starts at
    // The inner search's edges while it runs.
    std::vector<TKante>* edges_ = nullptr;
    int32_t edgeCount_ = 0;
    bool bridgeOpenings_ = false;
    bool intoZones_ = false;
};

}  // namespace bravik
