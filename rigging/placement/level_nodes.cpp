/*
 * Turns one level at one post line into component and anchor calls. PutLevelNodes builds a
 * short-lived Nodes object, whose Run compares the current level with the base and top levels to
 * choose the ground, intermediate or top treatment. Where end pairs apply they are tried first,
 * and a single frame or node is the fallback. SkipA, Node70 and NodeB travel in the shared
 * PlacementState: Run clears them on entry, they are set before the component call they belong to,
 * and they keep their values after Run returns.
 */
#include "rigging/placement/level_nodes.h"
#include "rigging/model/kernel_numbers.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "rigging/placement/component_emitter.h"

namespace bravik {
namespace {

class Nodes {
public:
    Nodes(PlacementState& s, const LevelNodesArgs& a) : s_(s), a_(a) {
        // Components carry the level with the offset, while the base and top tests use CurLevel
        // alone: with CurLevel 4 and LevelOffset 2 the tests see 4 and the component gets 6. The
        // 64-bit sum is clamped so that it cannot wrap.
        l_ = ClampInt(static_cast<int64_t>(s.CurLevel) + s.LevelOffset);
        variant_ = (a.AccessL || a.AccessR) ? 'E' : ' ';
        is52_ = s.Stripe.Manufact_No == 5 && s.Stripe.System_No == 2;
    }

    void Run() {
        s_.ColumnCode = a_.ColumnCode;
        s_.SkipA = s_.Node70 = s_.NodeB = false;
        const int64_t cur = s_.CurLevel;
        // True while CurColumn is not yet the column right before EndColumn: with EndColumn 6 it
        // holds for CurColumn 4 but not for 5.
        const bool lastSub =
            static_cast<int64_t>(s_.CurColumn) < static_cast<int64_t>(s_.EndColumn) - 1;
        const bool nodeGap = a_.Column == s_.CurColumn && lastSub && a_.NodeLevel == cur + 1;
        if (cur < a_.TopLevelNo) {
            if (is52_ && a_.Column == s_.CurColumn && lastSub &&
                cur == static_cast<int64_t>(a_.LowLimit) + 1)
                s_.NodeB = true;
            // The first level above the base is a ground level only when Start is at least 1;
            // otherwise it goes through OtherLevel, which can also place an anchor.
            if (cur == static_cast<int64_t>(a_.BaseLevel) + 1 && a_.Start >= 1) {
                if (nodeGap) {
                    if (is52_) s_.Node70 = true;
                    Put(false, 'A', 'R', l_, variant_);
                } else if (s_.LevelMode == 1) {
                    s_.SkipA = s_.EndDeck;
                    const bool any = Pairs('G', true);
                    if (!any) Put(false, 'G', 'R', l_, variant_);
                } else {
                    Put(false, 'G', 'R', ClampInt(static_cast<int64_t>(l_) - 1), ' ');
                }
            } else {
                OtherLevel(nodeGap);
            }
        } else if (cur == a_.TopLevelNo &&
                   (a_.Column < s_.CurColumn ||
                    (s_.FieldIndex == s_.LastColumn &&
                     static_cast<int64_t>(s_.EndColumn) == static_cast<int64_t>(a_.Column) + 1))) {
            // Reached only for a column left of CurColumn, or for the column right before
            // EndColumn in the last field. Other calls at the top level put no top frame, node or
            // anchor.
            TopLevel();
        }
        // A span of several columns gets a 'T' part at each of its columns but the last, one level
        // down. With EndColumn 8 and ColumnSpan 3 these are columns 5 and 6.
        if (s_.ColumnSpan > 1 && static_cast<int64_t>(s_.EndColumn) - s_.ColumnSpan <= a_.Column &&
            static_cast<int64_t>(a_.Column) < static_cast<int64_t>(s_.EndColumn) - 1 &&
            cur == static_cast<int64_t>(s_.FirstLevel) + 1)
            Put(false, cur == static_cast<int64_t>(s_.BayLowLevel) + 1 ? 'G' : 'Z', 'T',
                ClampInt(static_cast<int64_t>(l_) - 1), ' ');
    }

private:
    PlacementState& s_;
    // Held by reference, so the arguments must outlive this object; PutLevelNodes uses it only
    // within one expression.
    const LevelNodesArgs& a_;
    int32_t l_ = 0;
    char variant_ = ' ';
    bool is52_ = false;

    void Put(bool mirror, char levelKind, char kind, int32_t level, char variant) {
        // NoNodes stops the output only here, so the flags and the result of Pairs come out the
        // same with and without it.
        if (a_.NoNodes) return;
        PutComponent(s_, mirror, levelKind, kind, level, a_.Column, variant);
    }

    void OtherLevel(bool nodeGap) {
        const int64_t cur = s_.CurLevel;
        if (nodeGap) {
            if (is52_) s_.Node70 = true;
            Put(false, 'A', 'R', l_, variant_);
        } else {
            // Must precede Pairs, because the flag belongs to the components put below.
            s_.SkipA = s_.EndDeck && s_.LevelMode == 2 && a_.Start >= 1 &&
                       cur == static_cast<int64_t>(a_.BaseLevel) + 2;
            if (!Pairs('Z', true)) {
                // One matching band is enough for a node instead of a frame. With FarHigh 4 the
                // third test starts at level 6, since level 5 still counts as adjoining.
                const bool node = a_.FirstAbove < cur ||
                                  (a_.NodeLevel <= cur && cur <= a_.LowLimit) ||
                                  static_cast<int64_t>(s_.FarHigh) + 1 < cur ||
                                  (s_.NextBandLow <= cur && cur <= s_.NextBandTop);
                Put(false, 'Z', node ? 'N' : 'R', l_, variant_);
            }
        }
        Anchor('Z');
    }

    bool OpenStart(bool needCorner) const {
        // Index 1 is the start end and index 0 the far end. An inner corner closes the end in both
        // forms; needCorner also demands a flagged corner, where otherwise a missing flag is
        // enough.
        if (needCorner) return !s_.InnerCorner[1] && s_.CornerFlag[1] && s_.CornerAngle[1] >= 9000;
        return !s_.InnerCorner[1] && (!s_.CornerFlag[1] || s_.CornerAngle[1] >= 9000);
    }
    bool OpenEnd(bool needCorner) const {
        if (needCorner) return !s_.InnerCorner[0] && s_.CornerFlag[0] && s_.CornerAngle[0] > 8999;
        return !s_.InnerCorner[0] && (!s_.CornerFlag[0] || s_.CornerAngle[0] > 8999);
    }

    bool StartPair(bool withEndBays) const {
        // A level above StartCover gets its pair whatever the corner looks like; at or below it
        // the corner test decides.
        const bool covered = s_.StartCover < l_;
        return ((a_.Column == 0 || (withEndBays && a_.Column == s_.EndBayStart)) &&
                s_.Ruestplan <= 2 && (covered || OpenStart(false))) ||
               (a_.Column == 1 && s_.Ruestplan >= 3 && (covered || OpenStart(true)));
    }
    bool FarPair(bool withEndBays) const {
        const bool covered = s_.EndCover < l_;
        const bool lastBay =
            a_.Column == s_.CurColumn &&
            static_cast<int64_t>(s_.EndColumn) == static_cast<int64_t>(s_.CurColumn) + 1;
        // An odd plan closes at the last field, an even one at the field before it: with
        // FieldCount 5 that is FieldIndex 5 or 4.
        const bool oddPlan = s_.Ruestplan % 2 != 0;
        return (((s_.FieldIndex == s_.FieldCount && lastBay) ||
                 (withEndBays && a_.Column == s_.EndBayEnd)) &&
                oddPlan && (covered || OpenEnd(false))) ||
               (static_cast<int64_t>(s_.FieldCount) == static_cast<int64_t>(s_.FieldIndex) + 1 &&
                lastBay && !oddPlan && (covered || OpenEnd(true)));
    }

    // The end pairs at level kind k; true when one was reported.
    bool Pairs(char k, bool withEndBays) {
        // Both ends are tested without an early return, because one column can be start and far
        // end at once.
        bool any = false;
        if (StartPair(withEndBays)) {
            Put(false, k, 'S', l_, ' ');
            Put(false, k, 'N', l_, variant_);
            any = true;
        }
        if (FarPair(withEndBays)) {
            Put(true, k, 'S', l_, ' ');
            Put(true, k, 'N', l_, variant_);
            any = true;
        }
        return any;
    }

    void TopLevel() {
        const int64_t cur = s_.CurLevel;
        if (is52_) {
            // Outside mode 1 the match lies one level higher: with BaseLevel 0 it is level 1 in
            // mode 1 and level 2 otherwise.
            const int64_t up = s_.LevelMode == 1 ? cur + 1 : cur;
            s_.Node70 = a_.Start >= 1 && up == static_cast<int64_t>(a_.BaseLevel) + 2;
            if (static_cast<int64_t>(a_.Column) < static_cast<int64_t>(s_.EndColumn) - 1 &&
                cur == static_cast<int64_t>(a_.LowLimit) + 1 && s_.ColumnSpan > 1)
                s_.Node70 = true;
        }
        // End bay columns are left out at the top level, so they fall through to the node or frame
        // below.
        bool reported = Pairs('A', false);
        if (!reported && cur == s_.NodeTop && s_.CurColumn > 1 &&
            (a_.FirstAbove < cur || s_.PrevBayTop < cur)) {
            Put(false, 'A', 'N', l_, variant_);
            reported = true;
        }
        const auto startTest = [&](bool x) {
            return (a_.Column == 0 || (a_.Column == 1 && s_.PrevBayArt == 'K')) &&
                   s_.Ruestplan <= 2 && x;
        };
        const auto farTest = [&](bool x) {
            return s_.FieldIndex == s_.FieldCount &&
                   (a_.Column == s_.CurColumn ||
                    (static_cast<int64_t>(a_.Column) == static_cast<int64_t>(s_.CurColumn) - 1 &&
                     s_.EndArtA == 'K')) &&
                   static_cast<int64_t>(s_.CurColumn) == static_cast<int64_t>(s_.EndColumn) - 1 &&
                   s_.Ruestplan % 2 != 0 && x;
        };
        s_.Node511 = startTest(s_.InnerCorner[1] && !s_.CornerFlag[1]) ||
                     farTest(s_.InnerCorner[0] && !s_.CornerFlag[0]);
        s_.Node10 = startTest(!s_.InnerCorner[1]) || farTest(!s_.InnerCorner[0]);
        if (!reported) Put(false, 'A', 'R', l_, variant_);
        // Cleared straight after the frame so that the two marks do not leak into later
        // components.
        s_.Node511 = s_.Node10 = false;
        if (a_.Anchors && static_cast<int64_t>(a_.BaseLevel) + 1 < cur && a_.ConsoleLevel >= cur)
            Anchor('A');
    }

    void V(char levelKind, char subKind, char variant) {
        PutExtensionV(s_, levelKind, subKind, variant, l_, a_.Column);
    }

    void Anchor(char levelKind) {
        if (!a_.Anchors || a_.NoNodes || a_.ConsoleLevel < s_.CurLevel) return;
        // The rhythm is tested on CurLevel without the offset, though the anchor is put at l_. At
        // most one anchor results, and a rhythm hit goes before the A2, A3, Z1 and Z2 flags.
        const bool on = OnAnchorRhythm(s_, s_.CurLevel, a_.Pitch, a_.Phase);
        const int64_t cur = s_.CurLevel;
        if (levelKind == 'Z') {
            if (on) return V('Z', 'Z', ' ');
            if (a_.ConsoleLevel == cur) {
                if (s_.AnchorFlagA1) return V('Z', 'A', ' ');
                if (s_.AnchorFlagA2) return V('Z', 'A', 'K');
                if (s_.AnchorFlagA3) return V('Z', 'A', 'P');
            }
            if (s_.AnchorFlagZ1) return V('Z', 'Z', 'K');
            if (s_.AnchorFlagZ2) return V('Z', 'Z', 'P');
            return;
        }
        if (a_.ConsoleLevel == cur) {
            if (s_.AnchorFlagA1 || on) return V('A', 'A', ' ');
            if (s_.AnchorFlagA2) return V('A', 'A', 'K');
            if (s_.AnchorFlagA3) return V('A', 'A', 'P');
        } else if (static_cast<int64_t>(a_.ConsoleLevel) - 1 == cur) {
            if (on) return V('A', 'A', ' ');
            if (s_.AnchorFlagA2 && a_.TopLevelNo == cur + 1) return V('A', 'A', 'K');
            if (s_.AnchorFlagA3) return V('A', 'A', 'P');
        } else {
            if (on) return V('A', 'A', ' ');
            if (s_.AnchorFlagA3) return V('A', 'A', 'P');
        }
    }
};

}  // namespace

bool OnAnchorRhythm(const PlacementState& s, int32_t level, int32_t pitch, int32_t phase) {
    if (s.AnchorGrid > 0) {
        // With pitch 2, grid 3, phase 1 and AnchorGridOn set, m is 6 and want is 3, so levels 3, 9
        // and 15 match.
        const int64_t m = static_cast<int64_t>(pitch) * s.AnchorGrid;
        if (m <= 0) return false;
        const int64_t want = static_cast<int64_t>(phase) * pitch + (s.AnchorGridOn ? 1 : 0);
        return level % m == want;
    }
    // A negative grid is itself the period and pitch plays no part: grid -4 with phase 1 matches
    // levels 1, 5 and 9.
    if (s.AnchorGrid < 0) return level % std::llabs(static_cast<int64_t>(s.AnchorGrid)) == phase;
    return false;
}

void PutLevelNodes(PlacementState& s, const LevelNodesArgs& a) {
    Nodes(s, a).Run();
}

}  // namespace bravik
