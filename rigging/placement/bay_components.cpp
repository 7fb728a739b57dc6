/*
 * Chooses the railings, decks and diagonals of the bay at the current column and level and hands
 * each part to PutComponent. PlacementState carries both the input and the memory between calls.
 * Level kind 'A' is used only at or above ToLevel. The railing step decides on a diagonal and
 * leaves DiagPlaced and DiagMirror behind; PutBayDecks reads and clears DiagPlaced, so the
 * railings of a bay must come before its decks. The phases and level marks outlive the bay and
 * give the alternating mirrors and the spacing of the diagonals.
 */
#include "rigging/placement/bay_components.h"

#include <algorithm>
#include <limits>

#include "common/debug_output.h"
#include "rigging/placement/component_emitter.h"
#include "rigging/placement/placement_lists.h"

namespace bravik {
namespace {

// The remainder of a negative odd number is -1, so the test is against 0 and not against 1.
bool Odd(int64_t v) {
    return v % 2 != 0;
}

// Adds in 64 bits and saturates, so extreme offsets cannot wrap. CurLevel 3 with LevelOffset 1 and
// delta -1 gives 3.
int32_t Lv(const PlacementState& s, int64_t delta = 0) {
    const int64_t v = static_cast<int64_t>(s.CurLevel) + s.LevelOffset + delta;
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

int32_t LevelHeight(const PlacementState& s) {
    return s.Stripe.Height_ZH;
}

bool IsStandardHeight(const PlacementState& s, int32_t h) {
    return std::find(s.HeightsS.begin(), s.HeightsS.end(), h) != s.HeightsS.end();
}

bool Holds(const ExtensionList& list, char kind) {
    return InputModel::FindExtension(list, kind) != nullptr;
}

// Places a part in the current column. The mirror comes last here but second in PutComponent.
void Put(PlacementState& s, char levelKind, char kind, int32_t level, char variant,
         bool mirror = false) {
    PutComponent(s, mirror, levelKind, kind, level, s.CurColumn, variant);
}

// A railing of a bay with access flags: BayFlag3 and BayFlag2 take variant
// 'A' with their mirror, BayFlag1 alone takes none; without flags the
// fallback variant.  False when nothing was placed.
bool AccessRail(PlacementState& s, char levelKind, char kind, int32_t level, char fallback) {
    if (s.BayFlag3) {
        Put(s, levelKind, kind, level, 'A', s.BayMirror2);
    } else if (s.BayFlag2) {
        Put(s, levelKind, kind, level, 'A', s.BayMirror1);
    } else if (s.BayFlag1) {
        return false;
    } else {
        Put(s, levelKind, kind, level, fallback);
    }
    return true;
}

// Levels below ToLevel pass; from ToLevel up a level passes only when it is above StartLow or
// NextLow. With ToLevel 5, StartLow 6 and NextLow 7, levels 5 and 6 are skipped and 7 passes.
bool InWork(const PlacementState& s) {
    return s.CurLevel < s.ToLevel || s.CurLevel > s.StartLow || s.CurLevel > s.NextLow;
}

// Adds the 'U' part one level down, on the level right after FirstLevel only. System9 takes it in
// whatever column is current, other systems in a single one: EndColumn 10 and ColumnSpan 3 give
// column 7.
void URule(PlacementState& s, char levelKind) {
    if (s.ColumnSpan > 1 && s.CurLevel == static_cast<int64_t>(s.FirstLevel) + 1 &&
        (s.System9 || s.CurColumn == static_cast<int64_t>(s.EndColumn) - s.ColumnSpan))
        Put(s, levelKind, 'U', Lv(s, -1), 'U');
}

bool FirstLevelPlusOne(const PlacementState& s) {
    return s.CurLevel == static_cast<int64_t>(s.FirstLevel) + 1;
}

// An 'R' bay on the outside of the arc gets no railing once its length index reaches
// LastLengthIndexR.
bool ArcSkip(const PlacementState& s) {
    return s.BayArt == 'R' && s.BayLengthIndex >= s.LastLengthIndexR && s.ArcOutside;
}

// The console deck of an end bay at or above ToLevel.
void ConsoleDeckA(PlacementState& s, bool mirror) {
    // The mirror doubles as the index of the end. At an inner corner Width_AI alone decides, even
    // if OuterCorner is set too.
    const int end = mirror ? 1 : 0;
    const TStripeRec& nb = s.NbRecord[end];
    if (s.InnerCorner[end]) {
        if (nb.Width_AI > 0) Put(s, 'A', 'B', Lv(s), 'K', mirror);
    } else if (s.OuterCorner[end] && nb.Width_AA > 0) {
        Put(s, 'A', 'B', Lv(s), 'K', mirror);
    }
}

class MethodTrace {
public:
    // Keeps the pointer, not a copy, so the name must outlive the object; the callers pass
    // literals. The destructor traces the exit on every return path.
    MethodTrace(const char* name, const PlacementState& s) : name_(name) {
        common::TheDebugOutput().EnterMethod(name_, "Lage= %d, BisLage=%d",
                                             {s.CurLevel, s.ToLevel});
    }
    ~MethodTrace() { common::TheDebugOutput().ExitMethod(name_); }
    MethodTrace(const MethodTrace&) = delete;
    MethodTrace& operator=(const MethodTrace&) = delete;

private:
    const char* name_;
};

}  // namespace

// The first call with phase 0 fixes the pattern for later calls. With DiagStep >= 0 the result is
// true for that column at ToLevel and flips with each column and level: column 3 and ToLevel 4
// give phase 2, so level 4 yields 9, true, and level 3 yields 8, false.
bool DiagParity(PlacementState& s, int32_t level, int32_t column) {
    if (s.DiagStep >= 0) {
        if (s.DiagPhase == 0) s.DiagPhase = Odd(static_cast<int64_t>(column) + s.ToLevel) ? 2 : 1;
        return Odd(static_cast<int64_t>(column) + level + s.DiagPhase);
    }
    // With a negative step the level plays no part: the first column asked gives false, its
    // neighbours true.
    if (s.DiagPhase == 0) s.DiagPhase = Odd(column) ? 1 : 2;
    return Odd(static_cast<int64_t>(column) + s.DiagPhase);
}

// Works like DiagParity but with a phase of its own, so decks and diagonals alternate
// independently. Here the manufacturer number, not the step, selects the rule that ignores the
// level.
bool DeckParity(PlacementState& s, int32_t level, int32_t column) {
    if (s.Stripe.Manufact_No != 6) {
        if (s.DeckPhase == 0) s.DeckPhase = Odd(static_cast<int64_t>(column) + s.ToLevel) ? 2 : 1;
        return Odd(static_cast<int64_t>(column) + level + s.DeckPhase);
    }
    if (s.DeckPhase == 0) s.DeckPhase = Odd(column) ? 1 : 2;
    return Odd(static_cast<int64_t>(column) + s.DeckPhase);
}

// Tells whether the current column is far enough from the last diagonal marked on this level; no
// mark, or 0, means none yet. With a mark at column 2 and step 3 or -3, columns 3 and 4 are
// refused and 5 is accepted. It only reads the mark; the caller sets it.
bool DiagonalTest(PlacementState& s, int32_t step) {
    const TEbene* entry = LevelEntry(s.LevelMarks, s.LevelMarkBase, s.CurLevel);
    const int64_t e = entry ? entry->Ebene : 0;
    const int64_t reach = e + std::llabs(static_cast<int64_t>(step));
    const int64_t cur = s.CurColumn;
    // This system starts only after NodeStart unless the step itself is already reached, and at
    // NodeEnd it accepts a diagonal one column early.
    if (s.Stripe.Manufact_No == 5 && s.Stripe.System_No == 2)
        return (e == 0 && s.NodeStart < cur) || reach <= cur ||
               (cur == s.NodeEnd && reach <= cur + 1);
    return e == 0 || reach <= cur;
}

// Places the diagonal 'D' and its companion 'd' for one height. The step is compared with the
// level height here, so it is a height and not the column distance DiagonalTest takes. The mirror
// comes from DiagMirror, so the parity must have been settled before.
void PutBayDiagonals(PlacementState& s, int32_t height, int32_t step) {
    const int32_t h = LevelHeight(s);
    s.EndCode = height < 0 ? 'P' : height == h ? 'X' : 'S';
    char k = 'G';
    bool m = s.DiagMirror;
    const bool oddSystem = Odd(s.Stripe.System_No);
    const int32_t manufact = s.Stripe.Manufact_No;
    if (s.LevelMode == 2) {
        k = 'Z';
        s.UpperZ = true;
        if (!oddSystem) m = !m;
    }
    // Clears UpperZ on every way out, so the next bay does not inherit it.
    struct Reset {
        PlacementState& s;
        ~Reset() { s.UpperZ = false; }
    } reset{s};
    if (!InWork(s)) return;
    const auto it = std::find(s.HeightsS.begin(), s.HeightsS.end(), height);
    const int64_t mag = std::llabs(static_cast<int64_t>(height));
    // For manufacturer 9 only the first entry of HeightsS counts as standard; its other heights
    // end in the return below.
    const bool standard = it != s.HeightsS.end() && !(manufact == 9 && it != s.HeightsS.begin());
    char dKind = k;
    if (!standard) {
        if (step < 1 || manufact == 9) return;
        if (std::find(s.HeightsP.begin(), s.HeightsP.end(), mag) == s.HeightsP.end()) return;
        // The level is one lower in mode 1, and one lower again when a nonzero height is paired
        // with a step of a full level.
        int32_t e = s.LevelMode == 1 ? Lv(s, -1) : Lv(s);
        if (step == h && mag > 0) e = Lv(s, s.LevelMode == 1 ? -2 : -1);
        if (mag > 0) {
            Put(s, k, 'D', e, 'S', m);
        } else {
            // Height 0 gets here only if HeightsP lists it. Its 'D' is placed unmirrored, while
            // the 'd' after it still takes the mirror.
            if (oddSystem || manufact == 2 || manufact == 13) return;
            if (manufact == 5 && s.Stripe.System_No == 2 && step == 2000) {
                if (!s.UpperZ) Put(s, k, 'D', e, 'S');
                return;
            }
            Put(s, k, 'D', e, 'S');
        }
        Put(s, dKind, 'd', e, 'S', m);
        return;
    }
    // Mode 1 gives the current level or, with a positive step, the one below; other modes lie one
    // higher in both cases.
    const int32_t e = Lv(s, (s.LevelMode == 1 ? 0 : 1) - (step > 0 ? 1 : 0));
    if (step == h) {
        // DiagBlock holds back only the 'D' of a full-level step; the 'd' is still placed.
        if (!s.DiagBlock) Put(s, k, 'D', e, 'S', m);
    } else if (s.LevelMode == 1 || it != s.HeightsS.begin()) {
        Put(s, k, 'D', e, 'S', m);
    } else {
        // In mode 2 the first standard height goes to level kind 'G' instead of 'Z', and 'd' has
        // to follow it.
        dKind = 'G';
        Put(s, 'G', 'D', e, 'S', m);
    }
    Put(s, dKind, 'd', e, 'S', m);
}

void PutBayRailings(PlacementState& s, bool upper) {
    const int32_t h = LevelHeight(s);
    s.UpperZ = false;
    char k = 'G';
    if (s.LevelMode == 1) {
        s.EndCode = 'X';
    } else {
        s.EndCode = 'S';
        if (upper) {
            k = 'Z';
            s.UpperZ = true;
        }
    }
    s.GRailFlag = upper || s.LevelMode == 2 || (s.FlagU && s.HasAccess) || s.SysLetter4 == 'I' ||
                  (s.SysLetter4 == 'B' && s.FlagU);
    struct Reset {
        PlacementState& s;
        ~Reset() { s.UpperZ = false; }
    } reset{s};
    if (!InWork(s)) return;
    const int32_t w = s.AdjustHeight;
    // An adjusting level is one whose height is a standard one but differs from the full level
    // height; the level right after FirstLevel is exempt.
    const bool adjusting = !FirstLevelPlusOne(s) && w != h && w > 0 && IsStandardHeight(s, w);
    const bool ghA = Holds(s.Ext.GH, 'A');
    if (s.BayArt == 'S') {
        if (adjusting) {
            if (ghA)
                AccessRail(s, 'G', 'A', Lv(s, -1), 'S');
            else if (!s.BayFlag1 && !s.BayFlag3)
                Put(s, k, 'G', s.UpperZ ? Lv(s) : Lv(s, -1), 'S');
        }
        if (s.CurLevel < s.ToLevel) {
            // Outside mode 1 the parts sit one level lower, or two when TopLevelStep is 2.
            const int32_t o = s.LevelMode == 1 ? Lv(s) : Lv(s, -1 - (s.TopLevelStep == 2 ? 1 : 0));
            // With a level height of 2000, an adjusting height of 2000 or 300 is low and gives a
            // small letter; 1000 gives a capital.
            const bool low = w == h || w < 500;
            const char v = s.FlagU ? (low ? 'e' : 'E') : (low ? 's' : 'S');
            AccessRail(s, 'G', 'G', o, v);
            if (s.BayFlag4)
                Put(s, 'G', 'g', o, 'A', s.BayMirror1);
            else
                Put(s, 'G', 'g', o, s.LevelMode == 1 && s.FlagU ? 'E' : 'S');
            URule(s, 'G');
            if (s.CurLevel != static_cast<int64_t>(s.BandLow) - 1 && !s.BayFlag1 && !s.BayFlag3 &&
                !(s.FlagU && s.HasAccess)) {
                const bool is52 = s.Stripe.Manufact_No == 5 && s.Stripe.System_No == 2;
                const int32_t step = is52 && s.LevelMode == 2 ? 2 : s.DiagStep;
                // The test has to run before SetLevelEntry, which moves the mark to this column
                // and would make it fail. The mark is set even if the 'D' is then held back, so
                // the spacing stays regular.
                s.DiagPlaced = DiagonalTest(s, step);
                if (s.DiagPlaced) {
                    s.DiagMirror = DiagParity(s, s.CurLevel, s.CurColumn);
                    SetLevelEntry(s.LevelMarks, s.LevelMarkBase, s.CurLevel, s.CurColumn);
                    if (s.LevelMode != 1 || !s.DiagBlock || low)
                        Put(s, 'G', 'D', o, 'S', s.DiagMirror);
                    if (!(s.LevelMode == 1 && s.Stripe.Manufact_No == 5))
                        Put(s, 'G', 'd', o, 'S', s.DiagMirror);
                }
            }
        } else {
            AccessRail(s, 'A', 'G', Lv(s), 'S');
            if (s.BayFlag4)
                Put(s, 'A', 'g', Lv(s), 'A', s.BayMirror1);
            else
                Put(s, 'A', 'g', Lv(s), 'S');
        }
    } else if (s.BayArt == 'A' || s.BayArt == 'R') {
        const char k2 = s.CurLevel < s.ToLevel ? 'G' : 'A';
        if (ArcSkip(s)) return;
        if (s.BayArt == 'R' && adjusting && ghA) Put(s, 'G', 'A', Lv(s, -1), 'R');
        Put(s, k2, 'G', Lv(s), s.BayArt == 'A' ? 'A' : 'R');
        Put(s, k2, 'g', Lv(s), 'A');
    }
}

// Below ToLevel a main deck is placed only when forced; otherwise a bay may get just the 'x' part.
// From ToLevel up the forced flag no longer matters for the main deck.
void PutBayDecks(PlacementState& s, bool upper) {
    const int32_t h = LevelHeight(s);
    const int32_t manufact = s.Stripe.Manufact_No;
    const bool oddSystem = Odd(s.Stripe.System_No);
    const char c = s.HasAccess ? 'B' : s.SysLetter3;
    const bool forced = upper ||
                        (s.LevelMode == 1 && (s.SysLetter3 == 'I' || (c == 'B' && s.FlagU))) ||
                        (manufact == 5 && Holds(s.Ext.GH, 'K'));
    const int32_t b = s.AdjustHeight;
    char k = 'G';
    if (s.LevelMode == 2) {
        k = 'Z';
        if (upper) s.UpperZ = true;
    }
    struct Reset {
        PlacementState& s;
        ~Reset() {
            s.UpperZ = false;
            s.DiagPlaced = false;
        }
    } reset{s};
    const bool above = s.CurLevel >= s.ToLevel;
    // An adjusting height without a diagonal puts the 'x' one level down. Otherwise it goes on the
    // current level, unless a forced main deck already takes that place.
    auto fixedDeck = [&](char variant) {
        if (b != h && b > 0 && !s.DiagPlaced)
            Put(s, 'G', 'x', Lv(s, -1), variant);
        else if (!forced)
            Put(s, 'G', 'x', Lv(s), variant);
    };
    const bool xAllowed = (!s.DiagBlock || b != 500) && !FirstLevelPlusOne(s);
    switch (s.BayArt) {
        case 'S': {
            if (xAllowed &&
                (oddSystem || s.System9 || manufact == 2 || manufact == 5 || manufact == 13))
                fixedDeck('S');
            // Mode 2 adds this deck before the early returns below, so it is placed even when no
            // main deck follows.
            if (s.LevelMode == 2) Put(s, 'G', 'B', Lv(s, upper ? -2 : -1), 'S');
            char deck = 'B', variant = 'S', kind = k;
            bool mirror = false;
            if (above) {
                if (s.FlagU) {
                    // DeckParity may fix the deck phase here, so the first bay to reach this
                    // branch sets the pattern for the rest.
                    s.DeckMirror = DeckParity(s, s.CurLevel, s.CurColumn);
                    Put(s, 'A', 'E', Lv(s), 'E', s.DeckMirror);
                    return;
                }
                kind = 'A';
            } else {
                if (!forced) return;
                if (s.FlagU && s.LevelMode == 1) {
                    deck = 'E';
                    variant = 'E';
                    s.DeckMirror = false;
                }
            }
            Put(s, kind, deck, Lv(s), variant, mirror);
            break;
        }
        case 'R':
            if (xAllowed && oddSystem) fixedDeck('R');
            if (above)
                Put(s, 'A', 'B', Lv(s), 'R');
            else if (forced)
                Put(s, k, 'B', Lv(s), 'R');
            break;
        case 'A':
            if (above)
                Put(s, 'A', 'B', Lv(s), 'A');
            else if (forced)
                Put(s, k, 'B', Lv(s), 'A');
            break;
        default:
            if (!above) {
                if (forced && k != 'G') Put(s, k, 'B', Lv(s), 'K', s.BayMirror1);
            } else {
                ConsoleDeckA(s, s.BayMirror1);
            }
            break;
    }
}

// Railings of an intermediate level: kind 'Z' below ToLevel, 'A' from there up. Unlike
// PutBayRailings it does not ask InWork, and it clears DiagPlaced itself at the end.
void PutZwischGelaender(PlacementState& s) {
    MethodTrace trace("PutZwischGelaender", s);
    s.EndCode = 'X';
    const bool below = s.CurLevel < s.ToLevel;
    const char k = below ? 'Z' : 'A';
    const int32_t l = Lv(s);
    switch (s.BayArt) {
        case 'S': {
            AccessRail(s, k, 'G', l, s.FlagU ? 'E' : 'S');
            if (s.BayFlag4)
                Put(s, k, 'g', l, 'A', s.BayMirror1);
            else
                Put(s, k, 'g', l, 'S');
            URule(s, s.CurLevel == static_cast<int64_t>(s.BayLowLevel) + 1 ? 'G' : 'Z');
            const bool free = s.CurLevel != static_cast<int64_t>(s.BandLow) - 1 && !s.BayFlag1 &&
                              !s.BayFlag3 && !(s.FlagU && s.HasAccess);
            if (below) {
                if (free && DiagonalTest(s, s.DiagStep)) {
                    s.DiagPlaced = true;
                    s.DiagMirror = DiagParity(s, s.CurLevel, s.CurColumn);
                    SetLevelEntry(s.LevelMarks, s.LevelMarkBase, s.CurLevel, s.CurColumn);
                    // DiagBlockZ drops only the 'D'; the column stays marked and the 'd' is
                    // placed.
                    if (!s.DiagBlockZ) Put(s, 'Z', 'D', l, 'S', s.DiagMirror);
                    Put(s, 'Z', 'd', l, 'S', s.DiagMirror);
                }
            } else {
                const TExtension* hx = InputModel::FindExtension(s.Ext.AH, 'H');
                // The 'H' part obeys the diagonal spacing but sets no mark, so it does not shift
                // later columns.
                if (hx && hx->Ext_Typ != 101 && hx->Ext_Typ != 103 && free &&
                    DiagonalTest(s, s.DiagStep))
                    Put(s, 'A', 'H', l, 'S');
            }
            break;
        }
        case 'A':
            Put(s, k, 'G', l, 'A');
            Put(s, k, 'g', l, 'A');
            break;
        case 'R':
            if (ArcSkip(s)) break;
            Put(s, k, 'G', l, 'R');
            Put(s, k, 'g', l, 'A');
            break;
        default:
            // End bays get a railing on exactly one level, ToLevel, and only at an outer corner
            // with a positive Width_AA.
            if (s.CurLevel == s.ToLevel) {
                const int end = s.BayMirror1 ? 1 : 0;
                if (s.OuterCorner[end] && s.NbRecord[end].Width_AA > 0)
                    Put(s, 'A', 'G', l, 'K', s.BayMirror1);
            }
            break;
    }
    s.DiagPlaced = false;
}

// Decks of an intermediate level, with the same kinds as PutZwischGelaender. atBottom affects only
// the 'x' part of an 'S' bay.
void PutZwischBelag(PlacementState& s, bool atBottom) {
    MethodTrace trace("PutZwischBelag", s);
    const bool below = s.CurLevel < s.ToLevel;
    const char k = below ? 'Z' : 'A';
    const int32_t l = Lv(s);
    const bool oddSystem = Odd(s.Stripe.System_No);
    switch (s.BayArt) {
        case 'S': {
            if (atBottom && (!s.DiagBlock || s.AdjustHeight != 500) && s.AdjustHeight > 0 &&
                (oddSystem || s.System9))
                Put(s, 'G', 'x', Lv(s, -1), 'S');
            // Outside mode 1 the 'E' deck starts above a level that rises with the distance in
            // ColOffset: -2 with ZLevelOffset 1 gives 3, so level 4 is the first to have it and
            // lower ones get a plain 'B'.
            const bool ladder =
                s.FlagU &&
                (s.LevelMode == 1 ||
                 std::llabs(static_cast<int64_t>(s.ColOffset)) + s.ZLevelOffset < s.CurLevel);
            if (below) {
                common::TheDebugOutput().SendFmtMsg(
                    "########### %d,%d,%d,%d",
                    {static_cast<int32_t>(s.LevelMode), s.CurLevel, s.ColOffset, s.ZLevelOffset});
                if (ladder) {
                    s.DeckMirror = DeckParity(s, s.CurLevel, s.CurColumn);
                    common::TheDebugOutput().SendFmtMsg("######### Geländer %d %d",
                                                        {s.CurLevel, s.ToLevel});
                    Put(s, 'Z', 'E', l, 'E', s.DeckMirror);
                } else {
                    Put(s, 'Z', 'B', l, 'S');
                }
            } else if (ladder) {
                s.DeckMirror = DeckParity(s, s.CurLevel, s.CurColumn);
                Put(s, 'A', 'E', l, 'E', s.DeckMirror);
            } else {
                Put(s, 'A', 'B', l, 'S');
            }
            break;
        }
        case 'A':
        case 'R':
            Put(s, k, 'B', l, s.BayArt);
            break;
        default: {
            const bool m = s.BayMirror1;
            const int end = m ? 1 : 0;
            if (below) {
                // Below ToLevel only an inner corner gets a console deck, judged by Width_ZI
                // rather than the Width_AI used higher up.
                if (s.InnerCorner[end] && s.NbRecord[end].Width_ZI > 0) Put(s, 'Z', 'B', l, 'K', m);
            } else {
                ConsoleDeckA(s, m);
            }
            break;
        }
    }
}

}  // namespace bravik
