/*
 * Finds a row of bays by depth-first search over the length lists and keeps the cheapest.
 * SearchBaysPieces fills a stretch up to a target end: it lays a long one by rule first, then
 * SearchSloped and RoundingBays try the rest and StretchEndTest records the best row in stretch.
 * SearchInner fits a row to wall edges and openings through SearchInnerLevel, TryInnerBay and
 * PlaceInner, and InnerEndTest records it in inner. Both keep the current path in work_, where
 * each level overwrites its own entry. StartPlanning and ResetSearch clear the state carried
 * between searches, and running out of steps or levels sets cut.
 */
#include "rigging/layout/bay_sequence.h"
#include "rigging/model/kernel_numbers.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <numeric>

#include "common/debug_output.h"

namespace bravik {

namespace {

// A stretch longer than this is laid with the first-bay rule up to this
// distance before its end; only the rest is searched.
constexpr int64_t kLongStretch = 25000;
constexpr int64_t kLongStretchCurved = 50000;
// The deviation search tries at most this many shifts.
constexpr int32_t kMaxDeviationTrials = 256;
// The starting best in EdgeDeviation, and so also the highest unweighted deviation it can use: a
// first trial above 32767 * 32767 = 1073676289 breaks off and leaves this value standing.
constexpr int64_t kNoDeviation = int64_t{32767} * 32767;

// A null list counts as empty, so loops bounded by Count skip it. At makes no such test: its index
// must lie below the Count of the same list.
int32_t Count(const LengthList* list) {
    return list == nullptr ? 0 : static_cast<int32_t>(list->size());
}

const TMaszWertung& At(const LengthList* list, int32_t i) {
    return (*list)[static_cast<size_t>(i)];
}

// A joint meets an edge when it lies between ZoneStart and ZoneEnd, both included. With KLaenge
// 5000, KMinus 30 and KPlus 40 the zone runs from 4970 to 5040. Widening before the subtraction
// keeps it from overflowing.
int64_t ZoneStart(const TKante& e) {
    return int64_t{e.KLaenge} - e.KMinus;
}

int64_t ZoneEnd(const TKante& e) {
    return int64_t{e.KLaenge} + e.KPlus;
}

// The first mark stays. 0 stands for unmarked, which is why depth + 1 is stored; TryInnerBay
// compares the mark with its own depth to cut repeated runs.
void Mark(TKante& e, int32_t depth) {
    if (e.ZKante == 0) e.ZKante = depth + 1;
}

}  // namespace

// ---- helpers --------------------------------------------------------------------------

int32_t AngleClass(int32_t angle) {
    // 36000 is a full turn. The % operator keeps the sign, so negative results are lifted, and
    // angles above half a turn are mirrored so that both directions of slope count alike: -3000
    // becomes 33000, then 3000, which is class 1. Folded angles above 8500 give -1, and
    // OutlineClassAt skips such points.
    int32_t a = angle % 36000;
    if (a < 0) a += 36000;
    if (a > 18000) a = 36000 - a;
    if (a > 8500) return -1;
    if (a < 2700) return 0;
    if (a < 3400) return 1;
    if (a < 3900) return 2;
    if (a < 4600) return 3;
    return 4;
}

int32_t PreferredLength(int32_t angleClass) {
    // Classes 0 and -1 answer 0; UpdateClass does not pass them on to SetPreferredBay.
    switch (angleClass) {
        case 1:
            return 3000;
        case 2:
            return 2500;
        case 3:
            return 2000;
        case 4:
            return 1500;
        default:
            return 0;
    }
}

int32_t PreferenceKey(int32_t preferred, int32_t length) {
    // The smallest key sorts first. With 2000 preferred, a length of 2000 gets 0, 1500 gets 500,
    // 2500 gets 500 + 500 = 1000 and 1000 gets 1000 + 5000 = 6000. Too long thus loses to equally
    // much too short, and lengths under 1250 go far back.
    const int64_t d = int64_t{preferred} - length;
    if (d < 0) return ClampInt(-d + 500);
    if (length < 1250) return ClampInt(d + 5000);
    return ClampInt(d);
}

int64_t Triangle(int64_t n) {
    return n * (n + 1) / 2;
}

int32_t AFit(const LengthList& a, int64_t m) {
    // Expects falling lengths and picks the shortest one still longer than m. For 300, 200, 100 an
    // m of 150 gives 200, 200 gives 300, and 50 gives 100; 400 gives 300, although that is too
    // short. An empty list answers 0, so callers must check Count before using the index.
    const int32_t n = static_cast<int32_t>(a.size());
    for (int32_t i = 0; i + 1 < n; ++i) {
        if (a[static_cast<size_t>(i + 1)].Wert <= m) return i;
    }
    return std::max(n - 1, 0);
}

int32_t NextAccessPosition(int64_t x, int32_t start, int32_t spacing) {
    if (x < start || spacing <= 0) return start;
    return MoveAccessPast(start, x, spacing);
}

int32_t MoveAccessPast(int32_t access, int64_t joint, int32_t spacing) {
    if (spacing <= 0 || access > joint) return access;
    // Goes to the first position strictly beyond the joint. Access 5000, spacing 20000 and joint
    // 45000 give 40000 / 20000 + 1 = 3 steps, so 65000. A joint exactly on a staircase also moves
    // on to the next.
    const int64_t steps = (joint - access) / spacing + 1;
    return ClampInt(int64_t{access} + steps * spacing);
}

// ---- the search object ----------------------------------------------------------------

struct BaySearch::Sloped {
    // Far joint of the last bay laid, where the next one starts.
    int64_t joint = 0;
    int64_t cost = 0;
    // The entry of work_ the next bay goes to.
    int32_t depth = 1;
    // Lowest S index still open to the bays that follow. It does not fall along a path, so the
    // same set of lengths is not tried in every order. While it equals StandardIndex, the
    // first-bay rule applies as well.
    int32_t sIndex = 0;
    int32_t rIndex = 0;
    // The default lies past any line, so it stands for no staircase ahead.
    int32_t nextAccess = kMaxInt;
    uint8_t status = 0;
    // Counts how often the path went to a higher S index than before: indices 0, 2, 1 count 2.
    // SBayCost rises with it.
    int32_t distinct = 0;
    int32_t highestS = -1;
    bool afterRounding = false;
    // Set by RoundingBays when a row is to end straight after a bay, without a rounding bay.
    bool closing = false;
};

struct BaySearch::InnerState {
    uint8_t status = 0;
    int32_t nextAccess = kMaxInt;
    // How far the whole row laid so far is moved from the positions in work_. back and forward
    // tell how much further it may move either way without losing an edge it has met.
    int64_t shift = 0;
    int64_t back = 0;
    int64_t forward = 0;
    int64_t position = 0;
    int64_t cost = 0;
    // Index of the edge the row last met. The search starts from the edge at index 2.
    int32_t edge = 2;
    int32_t depth = 1;
    int32_t distinct = 0;
    int32_t highestS = -1;
};

struct BaySearch::FirstBay {
    char art = 'S';
    int32_t index = 0;  // in the list as the search reads it
    // Index in the unsorted list of setup_, the form in which work_ stores a bay.
    uint8_t source = 0;
    int32_t length = 0;
    // This flag and viaFit tell SearchSloped which entry its loops must skip as already tried.
    bool viaMaxE = false;
    bool viaFit = false;
};

// A bay tried by the inner search, with the state it leads to.
struct BaySearch::Trial {
    char art = 'S';
    uint8_t source = 0;
    int32_t length = 0;
    uint8_t rating = 0;
    int64_t cost = 0;  // the running cost with this bay
    uint8_t status = 0;
    int32_t distinct = 0;
    int32_t highestS = -1;
    int32_t runSIndex = 0;  // the S index a run on from this bay continues with
};

BaySearch::BaySearch(const SearchSetup& setup) : setup_(setup) {}

void BaySearch::StartPlanning() {
    // Class 0 makes SEntry and EEntry read the lists of setup_ again, and outlinePoint_ = -1 makes
    // SearchBaysPieces look at the outline at once. cut and planStatus are cleared here and not in
    // ResetSearch, so they last over several stretches.
    classInUse_ = 0;
    outlinePoint_ = -1;
    sortedS_.clear();
    sortedE_.clear();
    cut = false;
    planStatus = 0;
}

void BaySearch::ResetSearch() {
    stretch = StretchBest{};
    rhythmDepth_ = 0;
    rightSBay = 0;
    noEndBay = false;
}

void BaySearch::SetBay(int32_t i, char art, uint8_t ind, int32_t pos) {
    // Deeper entries left by earlier branches stay in place, so readers must stop at the current
    // depth. An index past the end appends, which puts the bay at i only if the levels are filled
    // without gaps.
    if (i >= 0 && static_cast<size_t>(i) < work_.size()) {
        work_[static_cast<size_t>(i)] = TFeld{art, ind, pos};
    } else {
        work_.push_back(TFeld{art, ind, pos});
    }
}

bool BaySearch::Step() {
    // Once the budget is used up, later calls fail too, so the recursion unwinds without new
    // branches and the best row found so far stands.
    if (++steps_ <= setup_.StepBudget) return true;
    cut = true;
    return false;
}

// ---- lengths as the searches read them -----------------------------------------------

void BaySearch::SetPreferredBay(int32_t angleClass) {
    // Class 2 prefers 2500, so lengths 3000, 2500, 2000 get the keys 1000, 0, 500 and are read as
    // 2500, 2000, 3000, with sources 1, 2, 0. The sort is stable, so equal keys keep their list
    // order.
    classInUse_ = angleClass;
    const int32_t preferred = PreferredLength(angleClass);
    const auto sorted = [&](const LengthList* list, LengthList& out, std::vector<uint8_t>& source) {
        std::vector<int32_t> order(static_cast<size_t>(Count(list)));
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
            return PreferenceKey(preferred, At(list, a).Wert) <
                   PreferenceKey(preferred, At(list, b).Wert);
        });
        out.clear();
        source.clear();
        for (const int32_t i : order) {
            out.push_back(At(list, i));
            source.push_back(static_cast<uint8_t>(i));
        }
    };
    sorted(setup_.S, sortedS_, sortedSSource_);
    sorted(setup_.E, sortedE_, sortedESource_);
}

BaySearch::Entry BaySearch::SEntry(int32_t i) const {
    // Here i is a place in the list as now sorted, while Source is the place in the list of
    // setup_. Callers put Source into work_, so bays already laid stay right when another class
    // sorts the lists anew.
    if (classInUse_ > 0) {
        const TMaszWertung& e = sortedS_[static_cast<size_t>(i)];
        return {e.Wert, e.Bewertung, sortedSSource_[static_cast<size_t>(i)]};
    }
    const TMaszWertung& e = At(setup_.S, i);
    return {e.Wert, e.Bewertung, static_cast<uint8_t>(i)};
}

BaySearch::Entry BaySearch::EEntry(int32_t i) const {
    if (classInUse_ > 0) {
        const TMaszWertung& e = sortedE_[static_cast<size_t>(i)];
        return {e.Wert, e.Bewertung, sortedESource_[static_cast<size_t>(i)]};
    }
    const TMaszWertung& e = At(setup_.E, i);
    return {e.Wert, e.Bewertung, static_cast<uint8_t>(i)};
}

int32_t BaySearch::SCount() const {
    // Sorting drops no entry, so this count also holds for the sorted list.
    return Count(setup_.S);
}

int32_t BaySearch::ECount() const {
    return Count(setup_.E);
}

int32_t BaySearch::FirstELength() const {
    if (classInUse_ > 0 && !sortedE_.empty()) return sortedE_.front().Wert;
    return setup_.Bays.FirstELength;
}

int32_t BaySearch::BridgeLength() const {
    // Under an outline class the front entries are the ones tried first, so the reach comes from
    // them and not from the figure in setup_.
    if (classInUse_ > 0 && !sortedS_.empty()) {
        const int32_t e = sortedE_.empty() ? 0 : sortedE_.front().Wert;
        return std::max(sortedS_.front().Wert, e);
    }
    return setup_.Bays.BridgeLength;
}

// ---- costs ---------------------------------------------------------------------------

int64_t BaySearch::SBayCost(int32_t i, int32_t distinct) const {
    // The triangular number makes each new length dearer than the last. With StandardIndex 0, a
    // first S bay at index 0 costs (1 + 0 + 1) = 2 times SysValue2, and index 1 as the second
    // length (3 + 1 + 1) = 5 times.
    return (Triangle(int64_t{distinct} + setup_.Bays.StandardIndex) + i + 1) * setup_.SysValue2;
}

int64_t BaySearch::EBayCost(int32_t j) const {
    // Indices 0, 1 and 2 cost 2, 5 and 9 times SysValue2.
    return (Triangle(int64_t{j} + 1) + j + 1) * setup_.SysValue2;
}

int64_t BaySearch::FirstBayCost(int32_t i) const {
    // A bay chosen by the first-bay rule is priced by its place in the list alone, on the E scale
    // even for an S bay, so the number of lengths in use plays no part.
    return EBayCost(i);
}

int64_t BaySearch::UBayCost(int32_t u) const {
    // For entries of the U list, Ankerraster serves as the cost factor.
    return int64_t{At(setup_.U, u).Ankerraster} * setup_.SysValue3;
}

int64_t BaySearch::BridgeBayCost() const {
    return setup_.SysValue3;
}

int64_t BaySearch::AccessPenalty(int32_t p, int64_t from, int64_t to, uint8_t& status) const {
    // Charged when a bay starts before the staircase and ends at or past it: p = 5000 is hit by a
    // bay from 3000 to 5000 but not by one from 5000 to 7000. status changes in place and only
    // from 0, so callers must fill it before the call and read it afterwards.
    if (p <= 0 || p >= setup_.LineLength || from >= p || to < p) return 0;
    if (status == 0) status = setup_.LayoutStatus == 3 ? 3 : 4;
    return 2 * int64_t{setup_.SysValue3};
}

// ---- preferences from the upper outline -----------------------------------------------

int32_t BaySearch::OutlineClassAt(int64_t joint, int32_t& pointIndex) const {
    const std::vector<TWallPoint>& up = *setup_.Upper;
    int32_t i = 0;
    while (i < static_cast<int32_t>(up.size()) && up[static_cast<size_t>(i)].WPoint.X < joint) ++i;
    // Points too steep to give a class are passed over, so the next usable one decides. When none
    // is left, pointIndex equals the size of the outline and the class is 0.
    while (i < static_cast<int32_t>(up.size()) &&
           AngleClass(up[static_cast<size_t>(i)].Angle) == -1) {
        ++i;
    }
    pointIndex = i;
    if (i >= static_cast<int32_t>(up.size())) return 0;
    return AngleClass(up[static_cast<size_t>(i)].Angle);
}

void BaySearch::UpdateClass(int64_t joint) {
    if (setup_.Curved || setup_.Upper == nullptr || setup_.Upper->empty()) return;
    // outlinePoint_ is renewed by this call, but class 0 leaves the present sorting in force. The
    // lists are sorted again only when the class changes.
    const int32_t cls = OutlineClassAt(joint, outlinePoint_);
    if (cls > 0 && cls != classInUse_) SetPreferredBay(cls);
}

// ---- the first-bay rule -------------------------------------------------------------------

BaySearch::FirstBay BaySearch::FirstBayRule(int64_t joint, int32_t p, int32_t sIndex) const {
    const BayLengths& b = setup_.Bays;
    const int64_t lastR = b.LastRoundingLength;
    const bool inReach = p > 0 && p < setup_.LineLength && joint < p &&
                         joint + BridgeLength() + lastR >= p && setup_.LayoutStatus < 3;
    // The view position of a list entry (the sorted lists keep their source).
    const auto sortedPos = [&](const std::vector<uint8_t>& source, int32_t index) {
        // The indices in setup_.Bays refer to the unsorted lists, so under an outline class they
        // have to be looked up by source.
        if (classInUse_ <= 0) return index;
        for (size_t k = 0; k < source.size(); ++k) {
            if (source[k] == index) return static_cast<int32_t>(k);
        }
        return index;
    };
    FirstBay bay;
    const auto take = [&](char art, int32_t index) {
        const Entry e = art == 'E' ? EEntry(index) : SEntry(index);
        bay.art = art;
        bay.index = index;
        bay.source = e.Source;
        bay.length = e.Wert;
    };
    if (inReach && ECount() > 0 && joint + FirstELength() + lastR >= p) {
        // With joint 2000, staircase 5000, BridgeLength 3000 and no rounding length, a first E bay
        // of 2500 ends at 4500 and misses. A longest E bay of 3000 reaches 5000 and is taken
        // instead. If neither reaches, an S bay ending short of the staircase leaves it to a later
        // bay; failing that, the S bay at sIndex is used.
        take('E', classInUse_ > 0 ? 0 : b.EIndex);
    } else if (inReach && b.MaxELength > 0 && joint + b.MaxELength + lastR >= p) {
        take('E', sortedPos(sortedESource_, b.MaxEIndex));
        bay.viaMaxE = true;
    } else if (inReach && b.FitSLength > 0 && joint + b.FitSLength + lastR < p) {
        take('S', sortedPos(sortedSSource_, b.FitSIndex));
        bay.viaFit = true;
    } else {
        take('S', sIndex);
    }
    return bay;
}

// ---- the stretch search -----------------------------------------------------------------

void BaySearch::SearchBaysPieces(int32_t depth, int32_t nextAccess, uint8_t status,
                                 const StretchTarget& target) {
    target_ = target;
    steps_ = 0;
    const BayLengths& b = setup_.Bays;
    Sloped c;
    // The caller must have put the start joint into work_[depth - 1], so depth is at least 1.
    c.joint = work_[static_cast<size_t>(depth - 1)].Pos;
    c.depth = depth;
    c.sIndex = b.StandardIndex;
    c.rIndex = b.RoundingIndex;
    c.nextAccess = nextAccess;
    c.status = status;
    // A straight stretch from 0 to 60000 with bays of 3000 is laid up to joint 36000, the first
    // one not below 35000, and only the last 24000 is searched.
    const int64_t longEnd =
        int64_t{target.End} - (setup_.Curved ? kLongStretchCurved : kLongStretch);
    bool laid = false;
    while (c.joint < longEnd) {
        // Room for two entries is required because one pass on a curved wall sets a bay and a
        // rounding bay. Returning here leaves stretch as it was.
        if (c.depth + 2 >= setup_.MaxBays) {
            cut = true;
            Trace().SendError("bay search: a stretch needs more than %d bays; none laid",
                              {setup_.MaxBays});
            return;
        }
        // The outline is scanned again only when no valid point is held or the joint has passed
        // it.
        if (outlinePoint_ < 0 || setup_.Upper == nullptr ||
            outlinePoint_ >= static_cast<int32_t>(setup_.Upper->size()) ||
            c.joint > (*setup_.Upper)[static_cast<size_t>(outlinePoint_)].WPoint.X) {
            UpdateClass(c.joint);
        }
        c.nextAccess = MoveAccessPast(c.nextAccess, c.joint, b.AccessSpacing);
        const FirstBay bay = FirstBayRule(c.joint, c.nextAccess, c.sIndex);
        const int64_t far = c.joint + bay.length;
        c.cost += FirstBayCost(bay.index);
        if (bay.art == 'S' && bay.index == 0) {
            c.cost += AccessPenalty(c.nextAccess, c.joint, far + b.LastRoundingLength, c.status);
        }
        if (bay.art == 'S' && bay.index > c.highestS) {
            ++c.distinct;
            c.highestS = bay.index;
        }
        SetBay(c.depth, bay.art, bay.source, ClampInt(far));
        // Records how far the regular row goes; rhythmFits in SearchSloped measures back from this
        // depth.
        rhythmDepth_ = c.depth;
        if (!setup_.Curved) {
            c.depth += 1;
            c.joint = far;
        } else {
            const int32_t roundLength =
                b.RoundingIndex < Count(setup_.R) ? At(setup_.R, b.RoundingIndex).Wert : 0;
            const int64_t roundFar = far + roundLength;
            if (!setup_.EngerKreis) {
                c.cost += AccessPenalty(c.nextAccess, far, roundFar, c.status);
            }
            SetBay(c.depth + 1, 'R', static_cast<uint8_t>(b.RoundingIndex), ClampInt(roundFar));
            rhythmDepth_ = c.depth + 1;
            c.depth += 2;
            c.joint = roundFar;
        }
        laid = true;
    }
    c.afterRounding = setup_.Curved && laid;
    // MaxLevels is counted from here, so the bays laid by rule do not use up search depth.
    levelBase_ = c.depth;
    SearchSloped(c);
    if (cut) Trace().SendError("bay search stopped after %d steps", {ClampInt(steps_)});
}

void BaySearch::Deeper(const Sloped& c, int32_t depth, int64_t joint, int64_t cost, int32_t sIndex,
                       int32_t distinct, int32_t highestS, uint8_t status) {
    // The copy carries nextAccess and rIndex along. The caller must already have set the bay at
    // depth - 1, because only the state is passed on here.
    Sloped next = c;
    next.depth = depth;
    next.joint = joint;
    next.cost = cost;
    next.sIndex = sIndex;
    next.distinct = distinct;
    next.highestS = highestS;
    next.status = status;
    next.afterRounding = false;
    next.closing = false;
    if (!setup_.Curved) {
        SearchSloped(next);
        return;
    }
    // On a curved wall the bay just set at depth - 1 is followed by rounding
    // bays.
    RoundingBays(next, depth - 1, joint, cost, false);
}

void BaySearch::SearchSloped(Sloped c) {
    // c is a copy, so moving nextAccess below does not disturb the caller, which goes on with its
    // next candidate.
    if (!Step()) return;
    if (c.depth - levelBase_ >= setup_.MaxLevels || c.depth >= setup_.MaxBays) {
        cut = true;
        return;
    }
    const BayLengths& b = setup_.Bays;
    // The margin for pruning. StretchEndTest can take up to this much off a row that ends on
    // target, so a branch is dropped only when it exceeds the best by more: with half 50 and a
    // best of 1000, a branch at 1040 can still finish at 990.
    const int64_t half = setup_.SysWidthKey / 2;
    // 1. preference from the outline, staircase ahead
    if (!setup_.Curved) UpdateClass(c.joint);
    c.nextAccess = MoveAccessPast(c.nextAccess, c.joint, b.AccessSpacing);
    // 2. can the stretch end here?
    if (c.joint >= int64_t{target_.End} + setup_.RightComp - setup_.MinALength) StretchEndTest(c);
    // 3. on a curved wall every bay is followed by a rounding bay
    if (setup_.Curved && c.depth > 1 && !c.afterRounding) return;

    const int32_t p = c.nextAccess;
    const int64_t lastR = b.LastRoundingLength;
    int32_t nextS = c.sIndex;
    int32_t nextE = b.EIndex;
    int32_t skipE = -1;
    int32_t skipS = -1;
    // 4. the first bay, by the first-bay rule
    if (c.sIndex == b.StandardIndex) {
        const FirstBay bay = FirstBayRule(c.joint, p, c.sIndex);
        const int64_t far = c.joint + bay.length;
        // A bay of length 0 would not advance the joint, and one past target_.Latest could not end
        // the stretch in time.
        if (far <= target_.Latest && bay.length > 0) {
            uint8_t status = c.status;
            int64_t cost = c.cost + FirstBayCost(bay.index);
            if (bay.art == 'S' && bay.index == 0) {
                cost += AccessPenalty(p, c.joint, far + lastR, status);
            }
            int32_t distinct = c.distinct;
            int32_t highest = c.highestS;
            if (bay.art == 'S' && bay.index > highest) {
                ++distinct;
                highest = bay.index;
            }
            SetBay(c.depth, bay.art, bay.source, ClampInt(far));
            if (!setup_.Curved) {
                rhythmDepth_ = c.depth;
                Deeper(c, c.depth + 1, far, cost, c.sIndex, distinct, highest, status);
            } else {
                Sloped next = c;
                next.sIndex = c.sIndex;
                next.distinct = distinct;
                next.highestS = highest;
                next.status = status;
                RoundingBays(next, c.depth, far, cost, true);
            }
        }
        // A bay the rule took from elsewhere in the list would come up again in the loops below,
        // so its index is skipped there.
        if (bay.viaMaxE) skipE = bay.index;
        if (bay.viaFit) skipS = bay.index;
        // Once the rule has run, the loops start one entry after the usual first ones.
        nextS = c.sIndex + 1;
        nextE = b.EIndex + 1;
    }
    // 5. further bays: access bays at a staircase ahead, then S bays
    const auto rhythmFits = [&](uint8_t rating) {
        // Lets a bay break the regular row only near its end, and further back the higher its
        // rating. With CurveMode 1, rating 2 and rhythmDepth_ 10, depth 7 passes since 3 >= 3,
        // while depth 6 fails since 3 < 4.
        return int64_t{b.CurveMode} * rating + 1 >= int64_t{rhythmDepth_} - c.depth;
    };
    const bool stairAhead = p > 0 && p < setup_.LineLength && c.joint < p &&
                            c.joint + std::max(b.MaxELength, FirstELength()) + lastR >= p;
    if (!c.closing && stairAhead) {
        for (int32_t e = nextE; e < ECount(); ++e) {
            if (e == skipE) continue;
            const Entry entry = EEntry(e);
            const int64_t far = c.joint + entry.Wert;
            // Only E bays that reach the staircase are offered, with the last rounding length
            // counted in.
            if (entry.Wert <= 0 || far + lastR < p || !rhythmFits(entry.Bewertung) ||
                far > target_.Latest) {
                continue;
            }
            const int64_t cost = c.cost + EBayCost(e);
            if (cost - half > stretch.Value) continue;
            SetBay(c.depth, 'E', entry.Source, ClampInt(far));
            Deeper(c, c.depth + 1, far, cost, c.sIndex, c.distinct, c.highestS, c.status);
        }
    }
    for (int32_t s = nextS; s < SCount(); ++s) {
        if (s == skipS) continue;
        const Entry entry = SEntry(s);
        const int64_t far = c.joint + entry.Wert;
        if (entry.Wert <= 0 || !rhythmFits(entry.Bewertung) || far > target_.Latest) continue;
        const int32_t distinct = s > c.highestS ? c.distinct + 1 : c.distinct;
        // A fresh copy for each candidate: AccessPenalty may change it, and the next S bay must
        // start from the status of c again.
        uint8_t status = c.status;
        const int64_t cost =
            c.cost + SBayCost(s, distinct) + AccessPenalty(p, c.joint, far + lastR, status);
        if (cost - half > stretch.Value) continue;
        SetBay(c.depth, 'S', entry.Source, ClampInt(far));
        Deeper(c, c.depth + 1, far, cost, s, distinct, std::max(s, c.highestS), status);
    }
}

// Rounding bays after the bay at depth d whose far joint is j (curved
// walls).  `next` carries what the deeper calls continue with.
void BaySearch::RoundingBays(const Sloped& next, int32_t d, int64_t j, int64_t cost,
                             bool afterFirst) {
    const BayLengths& b = setup_.Bays;
    const int64_t half = setup_.SysWidthKey / 2;
    // A rounding bay may run past Latest by RightComp, which the end test takes off again.
    const int64_t latest = int64_t{target_.Latest} + setup_.RightComp;
    const int32_t rCount = Count(setup_.R);
    const int32_t p = next.nextAccess;
    bool placed = false;
    const auto follow = [&](int32_t r, int64_t far, int64_t total, uint8_t status) {
        // The bay at d was set by the caller; its rounding bay takes d + 1, and the search goes on
        // at d + 2.
        SetBay(d + 1, 'R', static_cast<uint8_t>(r), ClampInt(far));
        if (afterFirst && r == b.RoundingIndex) rhythmDepth_ = d + 1;
        Sloped call = next;
        call.depth = d + 2;
        call.joint = far;
        call.cost = total;
        call.rIndex = r;
        call.status = status;
        call.afterRounding = true;
        call.closing = false;
        SearchSloped(call);
        placed = true;
    };
    int32_t from = next.rIndex;
    if (next.rIndex == b.RoundingIndex && b.RoundingIndex < rCount) {
        const int64_t far = j + At(setup_.R, b.RoundingIndex).Wert;
        // After the rule's first bay the usual rounding bay is followed without the cost test;
        // other bays must first stay within the pruning margin.
        if (far <= latest && (afterFirst || cost - half <= stretch.Value)) {
            uint8_t status = next.status;
            const int64_t total = cost + (setup_.EngerKreis ? 0 : AccessPenalty(p, j, far, status));
            if (afterFirst) rhythmDepth_ = d;
            follow(b.RoundingIndex, far, total, status);
        }
        from = b.RoundingIndex + 1;
    }
    // The last entry of the list is left out here; StretchEndTest uses it to close a row.
    for (int32_t r = from; r <= rCount - 2; ++r) {
        const TMaszWertung& entry = At(setup_.R, r);
        const int64_t far = j + entry.Wert;
        if (entry.Wert <= 0 ||
            int64_t{b.CurveMode} * entry.Bewertung + 1 < int64_t{rhythmDepth_} - (d + 1) ||
            far > latest) {
            continue;
        }
        uint8_t status = next.status;
        const int64_t total = cost + AccessPenalty(p, j, far, status);
        if (total - half > stretch.Value) continue;
        follow(r, far, total, status);
    }
    if (!placed ||
        (!noEndBay && j >= int64_t{target_.End} + setup_.RightComp - setup_.MinALength)) {
        // Lets the row end straight after the bay at d, which is also the way out when no rounding
        // bay fits. As afterRounding is false, SearchSloped makes its end test for this state and
        // then returns without laying more.
        Sloped call = next;
        call.depth = d + 1;
        call.joint = j;
        call.cost = cost;
        call.sIndex = std::max(SCount() - 1, 0);
        call.afterRounding = false;
        call.closing = true;
        SearchSloped(call);
    }
}

void BaySearch::StretchEndTest(const Sloped& c) {
    const LengthList* a = setup_.A;
    // Without an A list no row is recorded, and stretch keeps its former content.
    if (Count(a) == 0) return;
    const int64_t comp = setup_.RightComp;
    const int64_t half = setup_.SysWidthKey / 2;
    const int64_t sv3 = setup_.SysValue3;
    const int64_t end = target_.End;
    // The signed distance from the end: positive past it, negative short of it. After a rounding
    // bay the joint already includes RightComp, which is therefore taken off.
    const int64_t g = c.joint - end - (c.afterRounding ? comp : 0);
    int64_t cost = c.cost;
    // With SysWidthKey 100 and a cost of 1000, a joint 30 off the end yields 1000 - 50 + 30 = 980,
    // and one 100 off yields 1100. Beyond 150 half of SysValue3 is added too, and a joint before
    // Earliest pays SysValue3 in full. The floor of 1 keeps a cheap row from reaching 0.
    if (c.joint < target_.Earliest + comp) {
        cost += sv3;
    } else if (std::llabs(g) <= half) {
        cost = cost > half ? cost - half : 1;
    } else if (std::llabs(g) > half + setup_.SysWidthKey) {
        cost += sv3 / 2;
    }
    if (c.afterRounding && !noEndBay) cost += sv3;
    cost += std::llabs(g);
    uint8_t status = c.status;
    // A staircase between the last joint and the end would otherwise go uncharged.
    cost += AccessPenalty(c.nextAccess, c.joint, std::min<int64_t>(end, setup_.LineLength), status);
    // On a tie the row found earlier stays.
    if (cost >= stretch.Value) return;

    int32_t last = c.depth - 1;
    int64_t shift = g;
    bool lastRoundingToA = false;
    const int32_t lastA = Count(a) - 1;
    // The row ends with the bay already laid, since its joint lies late enough and end bays are
    // allowed. Only a final rounding bay may still be changed below.
    if (!noEndBay && c.joint >= target_.Earliest + comp) {
        lastRoundingToA = c.afterRounding;
    } else if (c.joint >= end + (c.afterRounding ? comp : 0) || -g - half <= 0) {
        // The joint is past the end or at most half short of it, so no length is missing. Unless a
        // rounding bay stands last, one closing entry is added just behind the joint.
        if (!c.afterRounding) {
            last = c.depth;
            if (setup_.Closed) {
                if (setup_.RightArc && !setup_.EngerKreis) {
                    SetBay(last, 'A', static_cast<uint8_t>(AFit(*a, end + comp - c.joint)),
                           ClampInt(c.joint + comp + 1));
                } else {
                    SetBay(last, 'R', static_cast<uint8_t>(std::max(Count(setup_.R) - 1, 0)),
                           ClampInt(c.joint + comp + 1));
                }
            } else {
                SetBay(last, 'A', static_cast<uint8_t>(lastA), ClampInt(c.joint + 1));
            }
        }
    } else {
        // The gap left to fill, less the tolerance. With g = -400, half 50 and no RightComp, m is
        // 350; from lengths 500, 390, 200 AFit picks 390. That is less than 400, so the bay keeps
        // its length and shift becomes 390 - 400 = -10. A bay at least as long as the gap is set
        // to end on target.
        int64_t m = -g - half;
        if (!c.afterRounding) m += comp;
        const int32_t fit = AFit(*a, m);
        const int64_t length = At(a, fit).Wert;
        last = c.depth;
        if (length < -g) {
            SetBay(last, 'A', static_cast<uint8_t>(fit), ClampInt(c.joint + length));
            shift = length + g;
        } else {
            SetBay(last, 'A', static_cast<uint8_t>(fit), ClampInt(end + comp));
            shift = 0;
        }
    }
    // work_ may hold deeper bays from other branches, so the copy stops at last.
    stretch.Entries.assign(work_.begin(), work_.begin() + last + 1);
    if (lastRoundingToA) {
        TFeld& f = stretch.Entries.back();
        // Only the last entry of the rounding list is turned into an end bay; other rounding bays
        // stay as they are.
        if (f.Art == 'R' && f.Ind + 1 == Count(setup_.R)) {
            f.Art = 'A';
            f.Ind = static_cast<uint8_t>(lastA);
        }
    }
    stretch.Last = last;
    stretch.Value = ClampInt(cost);
    stretch.Shift = ClampInt(shift);
    stretch.Status = status;
    planStatus = status;
}

// ---- the inner search ----------------------------------------------------------------------

void BaySearch::SearchInner(std::vector<TKante>& edges, int32_t edgeCount, bool bridgeOpenings,
                            bool intoZones) {
    inner = InnerBest{};
    // Edges count from index 2, so four entries are the least that hold a start and an end. The
    // vector must be longer than edgeCount because PlaceInner reads the edge after the current
    // one, even when that is the last.
    if (edgeCount < 4 || static_cast<int32_t>(edges.size()) <= edgeCount) return;
    // The search writes marks into ZKante of the caller's edges and does not clear them, so marks
    // left by an earlier search would prune this one.
    edges_ = &edges;
    edgeCount_ = edgeCount;
    bridgeOpenings_ = bridgeOpenings;
    intoZones_ = bridgeOpenings && intoZones;
    steps_ = 0;
    const TKante& first = edges[2];
    inner.Back = first.KMinus;
    inner.Forward = first.KPlus;
    work_.clear();
    // Entry 0 holds only the start joint. Bays begin at index 1.
    SetBay(0, ' ', 0, first.KLaenge);
    InnerState st;
    st.nextAccess =
        NextAccessPosition(first.KLaenge, setup_.Bays.AccessStart, setup_.Bays.AccessSpacing);
    st.back = first.KMinus;
    st.forward = first.KPlus;
    st.position = first.KLaenge;
    st.edge = 2;
    st.depth = 1;
    SearchInnerLevel(st, setup_.Bays.StandardIndex);
    if (cut) Trace().SendError("inner bay search stopped after %d steps", {ClampInt(steps_)});
    // The pointer refers to the caller's vector and must not outlive the call.
    edges_ = nullptr;
    bridgeOpenings_ = false;
    intoZones_ = false;
}

void BaySearch::SearchInnerLevel(InnerState st, int32_t sIndex) {
    if (!Step()) return;
    if (st.depth >= setup_.MaxLevels) {
        cut = true;
        return;
    }
    const std::vector<TKante>& edges = *edges_;
    const BayLengths& b = setup_.Bays;
    const int64_t joint = st.position + st.shift;
    st.nextAccess = MoveAccessPast(st.nextAccess, joint, b.AccessSpacing);
    const TKante& endEdge = edges[static_cast<size_t>(edgeCount_ - 1)];
    // Tested with the full forward slack, so a row that falls short may still end by moving
    // forward. The search goes on afterwards, as another bay may give a cheaper end.
    if (st.position + st.forward + st.shift >= ZoneStart(endEdge)) InnerEndTest(st);

    const int32_t p = st.nextAccess;
    bool placed = false;
    const bool stairInReach = p > 0 && p < setup_.LineLength && joint < p &&
                              p <= joint + std::max(b.FirstELength, b.MaxELength) &&
                              setup_.LayoutStatus < 3;
    if (stairInReach) {
        for (int32_t e = b.EIndex; e < Count(setup_.E); ++e) {
            const TMaszWertung& entry = At(setup_.E, e);
            // A bay that stops short of the staircase gives no access to it.
            if (entry.Wert <= 0 || joint + entry.Wert < p) continue;
            // An E bay hands on sIndex unchanged, so the run of S bays resumes where it stood.
            Trial t{'E',
                    static_cast<uint8_t>(e),
                    entry.Wert,
                    entry.Bewertung,
                    st.cost + EBayCost(e),
                    st.status,
                    st.distinct,
                    st.highestS,
                    sIndex};
            placed = TryInnerBay(st, sIndex, t) || placed;
        }
    }
    for (int32_t s = sIndex; s < Count(setup_.S); ++s) {
        const TMaszWertung& entry = At(setup_.S, s);
        if (entry.Wert <= 0) continue;
        Trial t{'S',
                static_cast<uint8_t>(s),
                entry.Wert,
                entry.Bewertung,
                0,
                st.status,
                s > st.highestS ? st.distinct + 1 : st.distinct,
                std::max(s, st.highestS),
                s};
        // Filled in after t is built, because AccessPenalty writes into t.status.
        t.cost = st.cost + SBayCost(s, t.distinct) +
                 AccessPenalty(p, joint, joint + entry.Wert, t.status);
        // The call stands before || so that each bay is tried even after one has been placed.
        placed = TryInnerBay(st, sIndex, t) || placed;
    }
    // The U bays below are a last resort: they come up only when no S, E or bridging bay could be
    // placed.
    if (placed || BridgeOpening(st, sIndex)) return;
    for (int32_t u = Count(setup_.U) - 1; u >= 0; --u) {
        const TMaszWertung& entry = At(setup_.U, u);
        if (entry.Wert <= b.StandardLength) continue;
        Trial t{'U',         static_cast<uint8_t>(u),
                entry.Wert,  entry.Bewertung,
                0,           st.status,
                st.distinct, st.highestS,
                sIndex};
        t.cost = st.cost + UBayCost(u) + AccessPenalty(p, joint, joint + entry.Wert, t.status);
        // The first U bay that can be placed ends the search at this level, unlike the loops
        // above, which try all candidates.
        if (TryInnerBay(st, sIndex, t)) return;
    }
}

// Searching again across openings, where no standard or staircase bay goes
// on from the joint and an opening starts at the current or the next edge
// (the joint stands in its opening edge's zone): an end bay may cross it to
// its closing edge, the shortest first, before any fallback bay is tried.
bool BaySearch::BridgeOpening(const InnerState& st, int32_t sIndex) {
    const int32_t next = st.edge + 1;
    if (!bridgeOpenings_ ||
        !(OpensRectangle(st.edge) || (next < edgeCount_ && OpensRectangle(next)))) {
        return false;
    }
    const int64_t joint = st.position + st.shift;
    InnerState from = st;
    if (!OpensRectangle(st.edge)) {
        // The bay starts at or before the next edge's opening: the joint
        // moves back to its zone end when the slack allows, and may move
        // forward no further than that.
        const int64_t zoneEnd = ZoneEnd(edges_->at(static_cast<size_t>(next)));
        // With joint 5100, zone end 5040 and back slack 80, the move is -60: 20 of the back slack
        // is left and forward becomes 0, as the joint now stands at the zone end. A joint at 5000
        // does not move, but may go forward by 40 at most.
        const int64_t move = std::min<int64_t>(0, zoneEnd - joint);
        if (-move > st.back) return false;
        from.shift = st.shift + move;
        from.back = st.back + move;
        from.forward = std::min(st.forward - move, zoneEnd - (joint + move));
    }
    bool placed = false;
    for (int32_t a = Count(setup_.A) - 1; a >= 0; --a) {
        const TMaszWertung& entry = At(setup_.A, a);
        if (entry.Wert <= 0) continue;
        Trial t{'A',         static_cast<uint8_t>(a),
                entry.Wert,  entry.Bewertung,
                0,           st.status,
                st.distinct, st.highestS,
                sIndex};
        t.cost = st.cost + BridgeBayCost() +
                 AccessPenalty(st.nextAccess, joint, joint + entry.Wert, t.status);
        placed = TryInnerBay(from, sIndex, t) || placed;
    }
    return placed;
}

void BaySearch::InnerEndTest(const InnerState& st) {
    const std::vector<TKante>& edges = *edges_;
    const int32_t endIndex = edgeCount_ - 1;
    const TKante& endEdge = edges[static_cast<size_t>(endIndex)];
    int64_t forward = st.forward;
    int64_t back = st.back;
    int64_t shift = st.shift;
    const int64_t pos = st.position;
    // The edges still ahead must all be reachable; the sequence moves
    // forward to the latest of their zone starts.
    int64_t m = 0;
    int64_t newForward = forward;
    int64_t newBack = back;
    for (int32_t k = endIndex; k > st.edge; --k) {
        const TKante& e = edges[static_cast<size_t>(k)];
        // An edge out of reach even with the full forward slack would get no joint, so the row
        // cannot end here.
        if (ZoneStart(e) > pos + forward + shift) return;
        // The largest move needed to bring the joint to the start of a zone still ahead.
        m = std::max(m, ZoneStart(e) - (pos + shift));
        const int64_t o = e.KLaenge - (pos + shift + m);
        newForward = std::min(std::max<int64_t>(0, forward - m), std::max<int64_t>(0, e.KPlus + o));
        newBack = std::min(std::max<int64_t>(0, back + m), std::max<int64_t>(0, e.KMinus - o));
    }
    forward = newForward;
    back = newBack;
    shift += m;
    // Slack is cut to what the end zone leaves. With the end edge at 10000, KPlus 50 and a joint
    // at 9980, o is 20, so the row may go forward by 70 at most and back by KMinus - 20.
    const int64_t o = endEdge.KLaenge - (pos + shift);
    forward = std::min(forward, std::max<int64_t>(0, endEdge.KPlus + o));
    back = std::min(back, std::max<int64_t>(0, endEdge.KMinus - o));

    // May change forward, back and shift, so the lines below must read them after this call.
    const int64_t deviation = EdgeDeviation(edges, edgeCount_, st.depth, forward, back, shift);
    uint8_t status = st.status;
    const int64_t value =
        st.cost + deviation + AccessPenalty(st.nextAccess, pos + shift, endEdge.KLaenge, status);
    if (value >= inner.Value) return;
    // A state at depth 1 holds only the start joint and is not recorded.
    const int32_t last = st.depth - 1;
    if (last <= 0) return;
    const int64_t at = pos + shift;
    // Brings the end joint to the nearer border of its zone if it still lies outside.
    int64_t move = 0;
    if (at < ZoneStart(endEdge)) move = ZoneStart(endEdge) - at;
    if (at > ZoneEnd(endEdge)) move = ZoneEnd(endEdge) - at;
    inner.Entries.assign(work_.begin(), work_.begin() + last + 1);
    inner.Last = last;
    inner.Value = ClampInt(value);
    // Measured on the unshifted position; the move is reported apart in TotalShift.
    inner.EndGap = ClampInt(pos - endEdge.KLaenge);
    inner.TotalShift = ClampInt(shift + move);
    inner.Back = ClampInt(back);
    inner.Forward = ClampInt(forward);
    planStatus = status;
}

bool BaySearch::TryInnerBay(const InnerState& st, int32_t sIndex, const Trial& bay) {
    std::vector<TKante>& edges = *edges_;
    const TKante& endEdge = edges[static_cast<size_t>(edgeCount_ - 1)];
    // The new joint with the present shift. Any place in the window around it can be reached by
    // moving the whole row within its slacks.
    const int64_t j = st.position + bay.length + st.shift;
    const int64_t windowStart = j - st.back;
    const int64_t windowEnd = j + st.forward;
    // The end test only adds to the cost, so a bay that already costs as much as the best row
    // cannot win.
    if (ZoneEnd(endEdge) < windowStart || bay.cost >= inner.Value) return false;
    const int32_t cur = st.edge;
    const int32_t f = cur + 1;
    // The marks prune repeated runs from an edge; a bay across an opening
    // is the only way on from its edge and is always tried.
    if (bay.art != 'A' && f < edgeCount_ && edges[static_cast<size_t>(f)].ZKante != 0 &&
        sIndex != 0 && bay.rating < edges[static_cast<size_t>(f)].ZKante - st.depth) {
        return false;
    }
    // f may point past the last edge; the clamp keeps the index within the edges in use.
    const TKante& fEdge = edges[static_cast<size_t>(std::min(f, edgeCount_ - 1))];
    bool placed = false;

    // Does the current edge open a rectangle?  Then the walk starts inside.
    int32_t insideRect = OpensRectangle(cur) ? edges[static_cast<size_t>(cur)].EKante : 0;
    // An end bay across an opening ends at the opening's closing edge and
    // nowhere else.
    const bool bridge = bay.art == 'A';
    const auto closes = [&](int32_t k) {
        return edges[static_cast<size_t>(k)].EKante > 0 && !OpensRectangle(k);
    };
    // Forward walk: the edges the bay's window reaches.
    int32_t last = cur;
    for (int32_t k = cur + 1; k < edgeCount_; ++k) {
        TKante& e = edges[static_cast<size_t>(k)];
        // Edges between the two edges of an opening are passed over, as no joint is to stand
        // there. The second edge with the same number ends the opening.
        if (insideRect != 0) {
            last = k;
            if (e.EKante == insideRect) insideRect = 0;
            continue;
        }
        if (ZoneStart(e) > windowEnd) break;
        // Searching again across openings, a joint may also pass the
        // closing edge of an opening into the next opening's zone (an end
        // bay ends at the closing edge of the opening it crosses).
        const bool pastClosing = bridgeOpenings_ && !bridge && k == f + 1 && closes(f);
        // The walk goes past the next edge only while the whole window lies in that edge's zone;
        // otherwise the edge would be left without a joint.
        if (k > f && !pastClosing &&
            !(windowStart >= ZoneStart(fEdge) && windowEnd <= ZoneEnd(fEdge))) {
            break;
        }
        last = k;
        if (e.EKante > 0) {
            insideRect = e.EKante;
            if (!bridge && ZoneEnd(e) >= windowStart) {
                // The joint goes before the window, at its opening edge.
                // With intoZones, a joint short of that edge's zone moves
                // forward into it (as far as the slack allows): left where
                // it is, it may stand in the opening before, across a
                // narrow pier, while the final shift keeps it there.
                Mark(e, st.depth);
                int64_t move = j > ZoneEnd(e) ? ZoneEnd(e) - j : 0;
                if (intoZones_ && j < ZoneStart(e)) {
                    move = std::min<int64_t>(ZoneStart(e) - j, st.forward);
                }
                // Meeting an edge starts a new run, so S bays are open again from StandardIndex.
                PlaceInner(st, bay, k, move, setup_.Bays.StandardIndex, 0);
                placed = true;
            }
        }
    }
    // Backward walk: place the joint at the furthest edge it can meet.
    for (int32_t k = last; k >= cur; --k) {
        TKante& e = edges[static_cast<size_t>(k)];
        const int64_t zs = ZoneStart(e);
        const int64_t ze = ZoneEnd(e);
        // A bay across an opening may stop only at a closing edge beyond the current one. Other
        // edges are passed over until one belonging to an opening, or one before the window, ends
        // the walk.
        if (bridge && (k == cur || !closes(k))) {
            if (e.EKante > 0 || e.KLaenge <= windowStart) break;
            continue;
        }
        // The row goes on from the same edge without meeting a new one, so shift and slacks stay
        // and the S run continues.
        if (k == cur && j >= zs) {
            PlaceInner(st, bay, cur, 0, bay.runSIndex, -1);
            placed = true;
        }
        if (zs <= j && j <= ze) {
            Mark(e, st.depth);
            PlaceInner(st, bay, k, 0, setup_.Bays.StandardIndex, 0);
            placed = true;
            break;
        }
        // With j 5080, zone end 5040 and back slack 60, the row moves back by 40. That keeps 20 of
        // back slack; the joint now stands at the zone end, so forward is set to 0.
        if (j > ze && windowStart <= ze) {
            Mark(e, st.depth);
            PlaceInner(st, bay, k, ze - j, setup_.Bays.StandardIndex, 1);
            placed = true;
            break;
        }
        // The mirrored case: with j 4900, zone start 4960 and forward slack 80, the row moves
        // forward by 60 and back is set to 0.
        if (j < zs && windowEnd >= zs) {
            if (k != cur) Mark(e, st.depth);
            PlaceInner(st, bay, k, zs - j, setup_.Bays.StandardIndex, 2);
            placed = true;
            break;
        }
        // The joint is not pulled back past an edge of an opening or an edge the window does not
        // reach.
        if (e.EKante > 0 || e.KLaenge <= windowStart) break;
    }
    return placed;
}

// Whether the edge is the first of its rectangle's two (scanning back to
// index 2).
bool BaySearch::OpensRectangle(int32_t edge) const {
    const std::vector<TKante>& edges = *edges_;
    const int32_t rect = edges[static_cast<size_t>(edge)].EKante;
    if (rect <= 0) return false;
    for (int32_t k = 2; k < edge; ++k) {
        if (edges[static_cast<size_t>(k)].EKante == rect) return false;
    }
    return true;
}

// zeroSlack: -1 a placement without any change of shift or slacks; 0 the
// slacks narrowed; 1 and 2 also the forward or the back slack set to 0.
void BaySearch::PlaceInner(const InnerState& st, const Trial& bay, int32_t edge, int64_t move,
                           int32_t nextSIndex, int zeroSlack) {
    const std::vector<TKante>& edges = *edges_;
    InnerState next = st;
    if (zeroSlack >= 0) {
        const int64_t j = st.position + bay.length + st.shift;
        next.forward = std::max<int64_t>(0, st.forward - move);
        next.back = std::max<int64_t>(0, st.back + move);
        next.shift = st.shift + move;
        // Cuts both slacks to what is left in the edge's zone after the move, so later shifts
        // cannot take the joint out of it.
        const auto narrow = [&](const TKante& e) {
            const int64_t o = e.KLaenge - (j + move);
            next.forward = std::min(next.forward, std::max<int64_t>(0, e.KPlus + o));
            next.back = std::min(next.back, std::max<int64_t>(0, e.KMinus - o));
        };
        narrow(edges[static_cast<size_t>(edge)]);
        // The first edge after the current one narrows the slacks too when
        // the joint went beyond it within its zone; a joint that passed it
        // (searching again across openings) owes it nothing.
        const TKante& first = edges[static_cast<size_t>(st.edge + 1)];
        const bool passed = bridgeOpenings_ && j + move > ZoneEnd(first);
        if (edge > st.edge + 1 && !passed) narrow(first);
        if (zeroSlack == 1) next.forward = 0;
        if (zeroSlack == 2) next.back = 0;
    }
    // Positions are stored without the shift, because a later move applies to all bays laid so
    // far.
    SetBay(st.depth, bay.art, bay.source, ClampInt(st.position + bay.length));
    next.position = st.position + bay.length;
    // bay.cost is already the running total, so it replaces the cost and is not added.
    next.cost = bay.cost;
    next.status = bay.status;
    next.edge = edge;
    next.depth = st.depth + 1;
    next.distinct = bay.distinct;
    next.highestS = bay.highestS;
    SearchInnerLevel(next, nextSIndex);
}

int64_t BaySearch::EdgeDeviation(const std::vector<TKante>& edges, int32_t edgeCount, int32_t depth,
                                 int64_t& forward, int64_t& back, int64_t& shift) const {
    const int32_t innerCount = edgeCount - 2;
    if (innerCount <= 0) return 0;
    const int32_t joints = std::min<int32_t>(depth, static_cast<int32_t>(work_.size()));
    // Edges with a tolerance of exactly this size are weighed below as if met.
    const int64_t sminW = int64_t{setup_.Bays.MinStandardLength} - setup_.SysWidthKey;
    struct Weighing {
        int64_t ahead = 0, behind = 0;  // deviations
        int64_t weightAhead = 0, weightBehind = 0;
        int64_t minPositive = std::numeric_limits<int64_t>::max();
        int64_t maxNegative = std::numeric_limits<int64_t>::min();
    };
    // Weighs the row at shift s: each edge takes the nearest joint in its zone, and its offset
    // counts times KHoehe. Joints and edges must both run in rising order, since idx only moves
    // forward.
    const auto weigh = [&](int64_t s) {
        Weighing w;
        int32_t idx = 0;
        for (int32_t k = 2; k < edgeCount; ++k) {
            const TKante& e = edges[static_cast<size_t>(k)];
            const auto at = [&](int32_t i) { return work_[static_cast<size_t>(i)].Pos + s; };
            while (idx < joints && at(idx) < ZoneStart(e)) ++idx;
            // An edge without a joint in its zone adds neither deviation nor weight.
            if (idx >= joints || at(idx) > ZoneEnd(e)) continue;
            while (idx + 1 < joints && at(idx + 1) <= ZoneEnd(e) &&
                   std::llabs(e.KLaenge - at(idx + 1)) < std::llabs(e.KLaenge - at(idx))) {
                ++idx;
            }
            const int64_t o = e.KLaenge - at(idx);
            // A met edge gives half its height to each side, so it holds the row back from moving
            // either way.
            if (o == 0 || e.KMinus == sminW || e.KPlus == sminW) {
                w.weightAhead += e.KHoehe / 2;
                w.weightBehind += e.KHoehe / 2;
            } else if (o < 0) {
                w.behind += -o * e.KHoehe;
                w.weightBehind += e.KHoehe;
            } else {
                w.ahead += o * e.KHoehe;
                w.weightAhead += e.KHoehe;
            }
            // The offsets nearest to 0 on each side are kept: moving by one of them brings one
            // more joint exactly onto its edge.
            if (o > 0) w.minPositive = std::min(w.minPositive, o);
            if (o < 0) w.maxNegative = std::max(w.maxNegative, o);
        }
        return w;
    };
    int64_t best = kNoDeviation;
    int direction = 0;
    int64_t accepted = shift;
    int64_t trial = 0;
    Weighing last;
    for (int32_t n = 0; n < kMaxDeviationTrials; ++n) {
        last = weigh(accepted + trial);
        const int64_t deviation = last.ahead + last.behind;
        // The last trial made things worse, so the shift accepted before it stays.
        if (deviation > best) break;
        if (deviation < best) {
            best = deviation;
            // The direction is fixed by the first weighing, towards the side with more weight.
            // This keeps the trials from going back and forth.
            if (n == 0) direction = last.weightAhead > last.weightBehind ? 1 : -1;
        }
        // A move forward uses up forward slack and gives the same amount to back, and a negative
        // trial does the opposite.
        accepted += trial;
        forward -= trial;
        back += trial;
        if (direction > 0 && last.weightAhead > last.weightBehind && forward > 0 &&
            last.minPositive != std::numeric_limits<int64_t>::max()) {
            trial = std::min(forward, last.minPositive);
        } else if (direction < 0 && last.weightBehind > last.weightAhead && back > 0 &&
                   last.maxNegative != std::numeric_limits<int64_t>::min()) {
            trial = std::max(-back, last.maxNegative);
        } else {
            break;
        }
    }
    shift = accepted;
    // A mean weight of 0 (no edge met, or weights below one per edge)
    // leaves the deviation unweighted.
    const int64_t mean = (last.weightAhead + last.weightBehind) / innerCount;
    // Dividing by the mean weight turns the sum back into a length. Take two edges of height 2000,
    // one joint 30 short and the other exact, with no slack: 60000 is divided by (3000 + 1000) / 2
    // = 2000, giving 30.
    return mean > 0 ? best / mean : best;
}

}  // namespace bravik
