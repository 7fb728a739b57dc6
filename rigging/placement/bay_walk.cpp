// The bay walk of the final planning pass: for every field of the chosen
// alternative, and within a split field for every sub-bay, the next post
// line, the lowest and highest level of the bay, the level marks, the end
// rules of the first and last bay, the records of the bay and of the next
// post line, the levels of the bay with their railings, decks, diagonals
// and posts, the nodes of the current post line and the roll-over.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "common/debug_output.h"
#include "rigging/placement/bay_components.h"
#include "rigging/placement/component_emitter.h"
#include "rigging/placement/final_pass.h"
#include "rigging/placement/level_nodes.h"
#include "rigging/placement/level_records.h"

namespace bravik {
namespace {

// Walks the planned fields of a stripe in order and emits the parts of their bays, keeping two
// post lines in hand: cur_ at the bay's start and next_ at its end. WalkBays resets the carried
// state, WalkField turns a field into one or more sub-bays, and SubBay settles a bay's positions,
// level range, marks and letters before its records and components. RollOver then makes next_ the
// new cur_. Results travel through st_ and members rather than return values, so the order of the
// steps is part of the logic. Angles are hundredths of a degree, 36000 being a full circle.
constexpr double kWalkHundredthsPerRadian = 5729.578;

// Level and position sums are formed in 64 bits and saturate here, so an extreme input ends at the
// int32 minimum or at kMaxInt instead of wrapping to the opposite sign.
int32_t WalkClamp(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), kMaxInt));
}

double WalkRadians(double hundredths) {
    return hundredths / kWalkHundredthsPerRadian;
}

// A plain % keeps the sign of v; adding m and reducing again gives 0 to m - 1. For example v = -1
// and m = 4 give -1, then 3. m must be greater than zero, which is why ClearLevelMarks returns on
// a zero step first.
int64_t WalkMod(int64_t v, int64_t m) {
    return ((v % m) + m) % m;
}

// The roof values of an eaves point: a corner point (9000 or 27000) takes
// those of the point after it.
void RoofValues(const std::vector<TWallPoint>& top, size_t j, int32_t& outstand,
                int32_t& gradient) {
    size_t k = j;
    // The bound test leaves a corner that ends the polyline on its own values. One step forward is
    // taken at most, even if the following point is a corner too.
    if ((top[j].Angle == 9000 || top[j].Angle == 27000) && j + 1 < top.size()) k = j + 1;
    outstand = top[k].Outstand;
    gradient = top[k].Gradient;
}

}  // namespace

// The first entry for the field wins, and null means no connection. The pointer refers into the
// list itself and RollOver keeps it for one more bay as prevConnA_, so the lists must not change
// during the walk.
const TVerbindung* FinalPlanningPass::ConnectionOf(const std::vector<TVerbindung>& list,
                                                   int32_t field) const {
    for (const TVerbindung& c : list) {
        if (c.FeldNr == field) return &c;
    }
    return nullptr;
}

// Free areas are stored as pairs from index 1 on. A pair counts when it lies within the bay with a
// tolerance of 100 at both ends: a bay from 2000 to 5000 accepts a pair from 1950 to 5080, as 2050
// >= 2000 and 5000 >= 4980. Of several matches the last one wins. Without a match low stays above
// top, so a test for low <= level <= top fails.
void FinalPlanningPass::BandOf(int32_t fromPos, int32_t toPos, bool split, int32_t& low,
                               int32_t& top) const {
    low = 32767;
    top = -32767;
    const int64_t key = sysWidthKey_;
    for (size_t i = 1; i + 1 < freeAreas_.size(); i += 2) {
        const TFrei& a = freeAreas_[i];
        const TFrei& b = freeAreas_[i + 1];
        if (int64_t{a.FLaenge} + 100 >= fromPos && toPos >= int64_t{b.FLaenge} - 100) {
            low = LevelOfHeight(key + a.FHoehe);
            top = LevelOfHeight(b.FHoehe + (split ? 2 * key : key));
        }
    }
}

void FinalPlanningPass::ClearMark(int64_t level) {
    // A level without an entry is left alone; clearing does not extend the list.
    if (TEbene* e = LevelEntry(st_.LevelMarks, st_.LevelMarkBase, WalkClamp(level))) e->Ebene = 0;
}

// cur_ must already describe the first post, since SubBay reads it before RollOver assigns it for
// the first time. The previous band starts empty, low above top, so the first bay sees no opening
// behind it. CurColumn counts sub-bays while v counts fields: after a field split into three, the
// column runs two ahead of the field number.
void FinalPlanningPass::WalkBays() {
    st_.CurColumn = st_.FirstColumn + 1;
    // The first bay carries its own access flag (the next post takes it
    // over at every roll-over).
    st_.FlagU = st_.FlagF;
    prevFlagU_ = false;
    prevBandLow_ = 32767;
    prevBandTop_ = -32767;
    prevReachesTop_ = false;
    st_.PrevBayTop = 0;
    prevToLevel_ = 0;
    prevConnA_ = nullptr;
    st_.PrevBayArt = ' ';
    startField_ = st_.FirstColumn + 1;
    for (int32_t v = st_.FirstColumn + 1; v <= st_.LastColumn; ++v) WalkField(v);
}

// Reduces the field to sub-bays of a plain kind. 'U' and 'E' fields are both worked as 'S' bays,
// so later steps that need the distinction take it from ColumnSpan, FlagU or the field itself.
void FinalPlanningPass::WalkField(int32_t v) {
    const TFeld& f = fields_[static_cast<size_t>(v)];
    st_.FieldIndex = v;
    st_.FieldCount = static_cast<int32_t>(fields_.size()) - 1;
    // 1. connections of other stripes in this bay
    connB_ = ConnectionOf(lists_.ConnListB, v);
    connA_ = ConnectionOf(lists_.ConnListA, v);
    st_.BayFlag3 = connB_ != nullptr;
    // BayMirror2 keeps its former value when the field has no connection, so it has to be read
    // together with BayFlag3.
    if (connB_ != nullptr) st_.BayMirror2 = connB_->Abstand < 1;
    // 2. the kind of the bay
    const LengthList& s = model_.LengthListS;
    st_.BayArt = f.Art;
    bayIndex_ = f.Ind;
    int32_t rest = 0;
    if (f.Art == 'U') {
        const BaySplit split = SplitOfField(model_, f, st_.System9);
        st_.ColumnSpan = split.Count;
        rest = split.Rest;
        st_.WidthU2 = split.Total;
        st_.BayArt = 'S';
        bayIndex_ = split.Index;
        st_.WidthU1 = bayIndex_ >= 0 && static_cast<size_t>(bayIndex_) < s.size()
                          ? s[static_cast<size_t>(bayIndex_)].Wert
                          : 0;
    } else {
        st_.ColumnSpan = 1;
        if (f.Art == 'E') {
            // The index into LengthListE is saved because bayIndex_ is about to become the index
            // of the equal length in LengthListS, or 0 if there is none. BayLengthEntry goes back
            // to eIndex_ for the length.
            eIndex_ = f.Ind;
            const LengthList& e = model_.LengthListE;
            const int32_t wert = f.Ind < e.size() ? e[f.Ind].Wert : 0;
            bayIndex_ = 0;
            for (size_t i = 0; i < s.size(); ++i) {
                if (s[i].Wert == wert) {
                    bayIndex_ = static_cast<int32_t>(i);
                    break;
                }
            }
            st_.WidthU1 = s.empty() ? 0 : s[static_cast<size_t>(bayIndex_)].Wert;
            st_.BayArt = 'S';
        }
    }
    // 3. the sub-bays
    st_.EndColumn = WalkClamp(int64_t{st_.CurColumn} + st_.ColumnSpan);
    // RollOver advances CurColumn, so the end is fixed before the loop. With CurColumn 4 and
    // ColumnSpan 3 it is 7, the sub-bays stand at columns 4, 5 and 6, and the one at 6 is the
    // last, which takes the rest length and looks ahead to the next field.
    for (int32_t sub = 0; sub < st_.ColumnSpan && st_.CurColumn < st_.EndColumn; ++sub) {
        SubBay(v, st_.CurColumn == st_.EndColumn - 1, rest);
    }
}

// The order matters: letters and allowances have to be settled before the length entry and the
// records, and the level range and marks before the levels. The current post's nodes come late
// because they compare this bay's ToLevel with the previous one's. cur_ stays the bay's first post
// until RollOver replaces it.
void FinalPlanningPass::SubBay(int32_t v, bool last, int32_t rest) {
    const TFeld& f = fields_[static_cast<size_t>(v)];
    const int32_t k = cur_.Pos;
    int32_t l = 0;
    // 1. the next post's position and what follows it
    halfTurn_ = 0;
    st_.NextBandLow = 32767;
    st_.NextBandTop = -32767;
    if (!last) {
        // Inside a split field the posts are WidthU1 apart, and the post after the next is placed
        // as well to learn its levels: from k = 1000 with WidthU1 = 2500 the two lie at 3500 and
        // 6000.
        l = WalkClamp(int64_t{k} + st_.WidthU1);
        st_.FlagF = false;
        st_.EndArtA = st_.BayArt;
        const PostLine far = PlacePost(l, WalkClamp(int64_t{k} + 2 * int64_t{st_.WidthU1}));
        // The sign carries a second piece of information: the level is negated when the post's
        // rest is smaller than LastHeight. ColOffset is coded the same way.
        st_.NextOffset = far.Place.Rest < st_.LastHeight ? -far.Place.LowLevel : far.Place.LowLevel;
        st_.FarHigh = far.Place.HighLevel;
    } else {
        // The closing sub-bay takes up the remaining length. With System9 it looks for an 'S'
        // length equal to the rest and falls back to the last entry; otherwise it becomes an 'A'
        // bay.
        if (rest > 0) {
            const LengthList& s = model_.LengthListS;
            if (st_.System9) {
                bayIndex_ = s.empty() ? 0 : static_cast<int32_t>(s.size()) - 1;
                for (size_t i = 0; i < s.size(); ++i) {
                    if (s[i].Wert == rest) {
                        bayIndex_ = static_cast<int32_t>(i);
                        break;
                    }
                }
                st_.WidthU1 = s.empty() ? 0 : s[static_cast<size_t>(bayIndex_)].Wert;
            } else {
                const LengthList& a = model_.LengthListA;
                st_.BayArt = 'A';
                // The search runs from the end of the list and stops at the first length that
                // covers the rest, or at index 0. With lengths 3000, 2500, 1500, 700 and a rest of
                // 1200 it passes 700 and stops at 1500, index 2.
                size_t i = a.empty() ? 0 : a.size() - 1;
                while (i > 0 && a[i].Wert < rest) --i;
                bayIndex_ = static_cast<int32_t>(i);
            }
        }
        // The field's own end position closes the last sub-bay, so the widths of the sub-bays need
        // not add up to it exactly.
        l = f.Pos;
        if (v < st_.LastColumn) {
            const TFeld& g = fields_[static_cast<size_t>(v) + 1];
            st_.EndArtA = g.Art == 'U' ? 'S' : g.Art;
            nextAnchorStep_ = AnchorStepOf(g);
            st_.FlagF = g.Art == 'E';
            if (isArc_ && (g.Art == 'S' || g.Art == 'E' || g.Art == 'U')) {
                // Arc length over radius gives the angle of the next bay, of which half is kept:
                // 3000 on a radius of 10000 is 0.3 rad, 1719 hundredths of a degree, and 859 after
                // the integer division. The value survives only if the current bay is not itself
                // 'S', 'E' or 'U', since step 3 then overwrites it with the opposite sense of
                // rotation.
                const int32_t turn = NearestInt((static_cast<double>(g.Pos) - l) /
                                                stripe_->GeruestRadius * kWalkHundredthsPerRadian) /
                                     2;
                halfTurn_ = wall_->RightArc ? turn : 36000 - turn;
            }
            const PostLine far = PlacePost(l, g.Pos);
            st_.NextOffset =
                far.Place.Rest < st_.LastHeight ? -far.Place.LowLevel : far.Place.LowLevel;
            st_.FarHigh = far.Place.HighLevel;
            BandOf(f.Pos, g.Pos, g.Art == 'U', st_.NextBandLow, st_.NextBandTop);
        } else {
            nextAnchorStep_ = 2;
            st_.FlagF = false;
        }
    }
    // 2. the next post line
    consoleNow_ = consoleNext_ = false;
    next_ = PlacePost(k, l);
    st_.NextLow = next_.Place.LowLevel;
    st_.PrevOffset = st_.ColOffset;
    st_.ColOffset = next_.Place.Rest < st_.LastHeight ? -st_.NextLow : st_.NextLow;
    // The stripe's last post has no post after it; with its own offset in NextOffset the two
    // compare as equal.
    if (last && v == st_.LastColumn) st_.NextOffset = st_.ColOffset;
    // 3. the half turn of this bay on an arc
    if (isArc_ && (st_.BayArt == 'S' || st_.BayArt == 'E' || st_.BayArt == 'U')) {
        const int32_t turn = NearestInt((static_cast<double>(l) - k) / stripe_->GeruestRadius *
                                        kWalkHundredthsPerRadian) /
                             2;
        halfTurn_ = wall_->RightArc ? 36000 - turn : turn;
    }
    // 5. the next post's stacked levels
    StackLevels(next_);
    // 6. this bay's free-area band
    const int32_t from = v > 0 ? fields_[static_cast<size_t>(v) - 1].Pos : fields_.front().Pos;
    // The band is taken over the whole field, so the sub-bays of a split field share it.
    // FirstLevel receives the top level of the band.
    BandOf(from, f.Pos, st_.ColumnSpan > 1, st_.BandLow, st_.FirstLevel);
    // 7. to 9. the level range of the bay
    BayLowLimit(k, l);
    BayUpperLimit(k, l);
    // When the next post stands higher than the eaves limit, a negative gradient cuts the bay at
    // ToLevel, otherwise the bay goes up with the post. HighLevel 5 and ToLevel 4 give a bayTop_
    // of 4 in the first case and 5 in the second, where reachesTop_ also keeps the ToLevel of the
    // following bay from falling below 5.
    bayTop_ = std::max(next_.Place.HighLevel, st_.ToLevel);
    if (next_.Place.HighLevel > st_.ToLevel) {
        if (toGradient_ < 0) {
            bayTop_ = st_.ToLevel;
            reachesTop_ = false;
        } else {
            reachesTop_ = true;
        }
    } else {
        reachesTop_ = false;
    }
    // 10. level marks
    ClearLevelMarks();
    // 11. the anchor rhythm of the next post
    next_.Anchor = false;
    // Posts outside the range keep Anchor false. The result is stored with the post, because
    // CurrentPostNodes needs it again once the post has become cur_.
    if (rhythmStart_ <= v && v <= rhythmEnd_) {
        AnchorRhythmInput in;
        in.FlagU = st_.FlagU;
        in.FlagF = st_.FlagF;
        in.EndSectionEdge = st_.CurColumn == rhythmStart_ || st_.CurColumn == rhythmEnd_;
        in.Pitch1 = curAnchorStep_;
        in.Pitch2 = nextAnchorStep_;
        in.MinPitch = 1;
        in.AnchorGrid = st_.AnchorGrid;
        in.ColumnCounter = columnCounter_;
        in.CurColumn = st_.CurColumn;
        next_.Rhythm = CalcAnchorRhythm(in, anchorStartColumn_);
        next_.Anchor = next_.Rhythm.Anchor;
    }
    // 12. letters and end flags
    BayLetters(v, last, k, l);
    st_.BayLengthIndex = bayIndex_;
    // 13. and 14. the records of the bay and of the next post line
    BayRecords(BayLengthEntry());
    // 15. the levels at the next post and in the bay
    BayLevels(v, last);
    // 16. the nodes of the current post
    CurrentPostNodes();
    // 17.
    RollOver(v);
}

// ---- 3.7: the lowest level of the bay --------------------------------------------------

void FinalPlanningPass::BayLowLimit(int32_t k, int32_t l) {
    // Sets BayLowLevel and bayLowRest_ from the ground between the two posts. Posts on equal
    // ground start the bay at NextLow unless a contour point sticks out above them. On unequal
    // ground the higher post decides, and a contour point above the line between the posts
    // overrides it through fromHeight. A rest other than 0 can later hold back diagonals in
    // BayLevels.
    const std::vector<TWallPoint>& ground = wall_->Polyline_2;
    const int64_t h = levelHeight_;
    const int64_t t = wallTop_ - baseHeight_;
    int64_t gK = int64_t{cur_.Place.GroundHeight} + cur_.Rest;
    int64_t gL = int64_t{next_.Place.GroundHeight} + next_.Rest;
    const int32_t i = next_.GroundIndex;
    bayLowRest_ = 0;
    // Turns a ground height into a level by counting whole levels from t and comparing the
    // remaining gap with LastHeight. With h = 2000, t = 5000 and LastHeight = 600, a height of
    // 1500 lies 3500 below: one whole level and a gap of 1500, enough for another, so lowestLevel_
    // - 2. A height of 6500 lies 1500 above: the gap up to the next level is 500, too small, so
    // lowestLevel_ + 1.
    const auto fromHeight = [&](int64_t height) {
        if (height < t) {
            int64_t n = (t - height) / h;
            bayLowRest_ = static_cast<int32_t>((t - height) % h);
            if (bayLowRest_ >= st_.LastHeight) ++n;
            st_.BayLowLevel = WalkClamp(lowestLevel_ - n);
        } else {
            int64_t n = (height - t) / h;
            const int64_t rem = (height - t) % h;
            bayLowRest_ = static_cast<int32_t>(rem > 0 ? h - rem : 0);
            if (bayLowRest_ < st_.LastHeight) ++n;
            st_.BayLowLevel = WalkClamp(lowestLevel_ + n);
        }
    };
    if (gK == gL) {
        if (i < 0) {
            st_.BayLowLevel = st_.NextLow;
            return;
        }
        int64_t high = ground[static_cast<size_t>(i)].WPoint.Y > gL
                           ? ground[static_cast<size_t>(i)].WPoint.Y
                           : 0;
        // Ground points are walked with rising index and falling position, back toward the current
        // post at k. The eaves line in BayUpperLimit runs the other way, with falling index.
        for (size_t j = static_cast<size_t>(i) + 1; j < ground.size() && ground[j].Mod_X > k; ++j) {
            if (ground[j].WPoint.Y > gL && ground[j].WPoint.Y > high) high = ground[j].WPoint.Y;
        }
        if (high == 0) {
            st_.BayLowLevel = st_.NextLow;
            return;
        }
        // LastHeight plays no part in this case. Below t the level count is cut off, above t it is
        // rounded up: with h = 2000 and t = 5000 a point at 5500 leaves a rest of 500 and starts
        // the bay at lowestLevel_ + 1.
        if (high < t) {
            st_.BayLowLevel = WalkClamp(lowestLevel_ - (t - high) / h);
            bayLowRest_ = static_cast<int32_t>((t - high) % h);
        } else {
            bayLowRest_ = static_cast<int32_t>((high - t) % h);
            st_.BayLowLevel = WalkClamp(lowestLevel_ + (high - t) / h + (bayLowRest_ > 0 ? 1 : 0));
        }
        return;
    }
    // The ground falls toward one post: the bay starts from the higher post's
    // level unless the contour between them rises above the line joining the
    // two posts.
    const bool fallsToNext = gL < gK;
    const PostLine& highPost = fallsToNext ? cur_ : next_;
    const PostLine& lowPost = fallsToNext ? next_ : cur_;
    int64_t low = highPost.Place.LowLevel;
    // With a lower neighbour and a StackHeight of 0 at the higher post the bay starts one level
    // further down: post levels 3 and 1 give 2.
    if (lowPost.Place.LowLevel < low && highPost.StackHeight == 0) --low;
    st_.BayLowLevel = WalkClamp(low);
    // The reference makes the new height of the lower end go into gL or gK itself. belowLine
    // captures both by reference, so its slope depends on this step being done first.
    int64_t& lowEnd = fallsToNext ? gL : gK;
    if (lowPost.Place.LowLevel < low) lowEnd = wallTop_ - (lowestLevel_ - low) * h;
    if (i < 0) return;
    const int64_t span = int64_t{l} - k;
    // Drop of the joining line at x, measured from the higher post. Heights of 3000 at k and 1000
    // at l over a span of 4000 give a slope of 0.5, so 1000 beyond k the drop is 500 and the line
    // lies at 2500. A zero span is caught before the division.
    const auto belowLine = [&](int64_t x) -> int64_t {
        if (span == 0) return 0;
        const double slope = static_cast<double>(fallsToNext ? gK - gL : gL - gK) / span;
        return NearestInt(slope * static_cast<double>(fallsToNext ? x - k : l - x));
    };
    const int64_t top = fallsToNext ? gK : gL;
    int64_t high = 0;
    const TWallPoint& p = ground[static_cast<size_t>(i)];
    if (top - belowLine(p.Mod_X) < p.WPoint.Y) high = p.WPoint.Y;
    for (size_t j = static_cast<size_t>(i) + 1; j < ground.size() && ground[j].Mod_X > k; ++j) {
        const int64_t line = top - belowLine(ground[j].Mod_X);
        if (ground[j].WPoint.Y > line && ground[j].WPoint.Y > high) high = ground[j].WPoint.Y;
    }
    // If no point rises above the line, the level taken from the posts stands and bayLowRest_
    // stays 0.
    if (high > 0) fromHeight(high);
}

// ---- 3.8: the highest level of the bay from the eaves --------------------------------

void FinalPlanningPass::BayUpperLimit(int32_t k, int32_t l) {
    // Finds the eaves height that limits the bay and converts it into ToLevel. One preference
    // recurs for posts and contour points: of two heights the lower one wins if its gradient is
    // negative, the higher one otherwise. Contour points are subject to distance tests as well.
    const std::vector<TWallPoint>& top = wall_->Polyline_1;
    const TStripeRec& t = st_.Stripe;
    const int64_t h = levelHeight_;
    const int64_t key = sysWidthKey_;
    const ColumnPlace& c = cur_.Place;
    const ColumnPlace& n = next_.Place;
    const int32_t j = next_.TopIndex;
    int64_t height = 0;
    int32_t outstand = 0, gradient = 0;
    bool fromPost = false;
    if (j < 0) {
        // Heights of 9000 at the current and 8000 at the next post give 8000 when the next post's
        // gradient is negative and 9000 when it is zero or more. Equal heights follow the next
        // post's gradient too.
        const bool current = (c.TopHeight >= n.TopHeight && n.TopGradient >= 0) ||
                             (c.TopHeight < n.TopHeight && c.TopGradient < 0);
        const ColumnPlace& chosen = current ? c : n;
        height = chosen.TopHeight;
        outstand = chosen.TopOutstand;
        gradient = chosen.TopGradient;
        st_.ToLevel = chosen.HighLevel;
        st_.RailGapFlagA = chosen.HalfLevelUp;
        fromPost = true;
    } else {
        const TWallPoint& p = top[static_cast<size_t>(j)];
        int32_t po = 0, pg = 0;
        RoofValues(top, static_cast<size_t>(j), po, pg);
        EavesGradientRule(t.Wall_Distance, po, pg);
        const bool pointCounts = p.WPoint.Y < n.TopHeight ? pg < 0 : n.TopGradient >= 0;
        if (pointCounts) {
            height = p.WPoint.Y;
            outstand = po;
            gradient = pg;
        } else {
            height = n.TopHeight;
            outstand = n.TopOutstand;
            gradient = n.TopGradient;
        }
        // stopPos follows the walk even over points that are skipped below, so it ends as the
        // position of the point nearest the current post.
        int64_t stopPos = p.Mod_X;
        for (int32_t q = j - 1; q >= 0 && top[static_cast<size_t>(q)].Mod_X > k; --q) {
            const TWallPoint& pt = top[static_cast<size_t>(q)];
            stopPos = pt.Mod_X;
            int32_t qo = 0, qg = 0;
            RoofValues(top, static_cast<size_t>(q), qo, qg);
            EavesGradientRule(t.Wall_Distance, qo, qg);
            // A lower point without a negative gradient is passed over once it is more than one
            // key width away from the next post. A point that is not lower cannot replace a height
            // whose gradient is negative.
            if (pt.WPoint.Y < height) {
                if (key < int64_t{l} - pt.Mod_X && qg >= 0) continue;
            } else if (gradient < 0) {
                continue;
            }
            // A point within one key width of the current post does not count itself; its
            // neighbour on the far side, q + 1, is taken instead if that one lies farther out.
            // With k = 1000 and a key of 700 a point at 1500 is too close, and a neighbour at 2400
            // is used. q + 1 is at most j, so the index stays in range.
            if (int64_t{pt.Mod_X} - k <= key) {
                const size_t r = static_cast<size_t>(q) + 1;
                if (int64_t{top[r].Mod_X} - k <= key) continue;
                int32_t ro = 0, rg = 0;
                RoofValues(top, r, ro, rg);
                EavesGradientRule(t.Wall_Distance, ro, rg);
                height = top[r].WPoint.Y;
                outstand = ro;
                gradient = rg;
            } else {
                height = pt.WPoint.Y;
                outstand = qo;
                gradient = qg;
            }
        }
        // The current post is weighed last. If it is at least as high, it takes over only when the
        // nearest contour point is more than two key widths away; if it is lower, its negative
        // gradient is enough.
        if ((c.TopHeight >= height && gradient >= 0 && stopPos - k > 2 * key) ||
            (c.TopHeight < height && c.TopGradient < 0)) {
            height = c.TopHeight;
            outstand = c.TopOutstand;
            gradient = c.TopGradient;
        }
    }
    st_.RailGapA = outstand;
    toGradient_ = gradient;
    // A height taken from a post has already brought its level and rail flag along, so the
    // conversion is for contour heights and the next post's height chosen among them.
    if (!fromPost) {
        const int64_t wt = wallTop_;
        int64_t to = 0;
        if (gradient < 0) {
            // Rounds up to whole levels and then goes one down. With wallTop_ = 5000, h = 2000 and
            // u = 8500 the division 5499 / 2000 gives 2, so ToLevel becomes lowestLevel_ + 1, and
            // the remainder of 1499 is over half a level and sets RailGapFlagA.
            const int64_t u = height - std::llabs(static_cast<int64_t>(gradient));
            if (u > wt) {
                to = lowestLevel_ + (u + h - wt - 1) / h;
                st_.RailGapFlagA = (u + h - wt - 1) % h >= h / 2;
            } else {
                to = lowestLevel_ - (wt - u) / h;
                st_.RailGapFlagA = (wt - u) % h >= h / 2;
            }
            --to;
        } else {
            // Here the roof distance is taken off and the level is not lowered afterwards: with
            // the same wallTop_ and h, a height of 9000 less 500 gives 5499 / 2000 = 2 again,
            // hence lowestLevel_ + 2.
            const int64_t roof = t.Roof_Distance;
            to = wt < height - roof ? lowestLevel_ + (height + h - roof - wt - 1) / h
                                    : lowestLevel_ - (wt + roof - height) / h;
            st_.RailGapFlagA = true;
        }
        st_.ToLevel = WalkClamp(to);
    }
    // A previous bay that followed its post above the eaves limit pulls this one up to its top.
    // The line has to come after both ways of setting ToLevel.
    if (prevReachesTop_) st_.ToLevel = std::max(st_.ToLevel, st_.PrevBayTop);
}

// ---- 3.10: level marks -------------------------------------------------------------

void FinalPlanningPass::ClearLevelMarks() {
    // A mark holds the column of the last diagonal on its level, 0 meaning none. Marks are cleared
    // on levels outside this bay's range or inside an opening, so that the spacing starts afresh
    // behind them. The entry of a level lies at index level + LevelMarkBase.
    std::vector<TEbene>& marks = st_.LevelMarks;
    // A bay that starts so low that its index would be 0 or less gets its entry first, before the
    // loops below index the list.
    if (st_.BayLowLevel <= -st_.LevelMarkBase) {
        SetLevelEntry(marks, st_.LevelMarkBase, st_.BayLowLevel, 0);
    }
    for (int64_t level = 1 - int64_t{st_.LevelMarkBase};
         level <= int64_t{st_.BayLowLevel} - 1 &&
         level + st_.LevelMarkBase < static_cast<int64_t>(marks.size());
         ++level) {
        ClearMark(level);
    }
    for (int64_t i = int64_t{st_.ToLevel} + st_.LevelMarkBase;
         i >= 0 && i < static_cast<int64_t>(marks.size()); ++i) {
        marks[static_cast<size_t>(i)].Ebene = 0;
    }
    if (st_.BandLow <= st_.FirstLevel) {
        for (int64_t level = st_.BandLow;
             level <= st_.FirstLevel && level - st_.BandLow < kMaxStripeLevels; ++level)
            ClearMark(level);
        if (st_.ColumnSpan > 1) ClearMark(int64_t{st_.FirstLevel} + 1);
    }
    if (!st_.System9 || isArc_) return;
    if (prevBandTop_ > 0 && prevBandTop_ != -32767) ClearMark(int64_t{prevBandTop_} + 1);
    const int64_t step = std::llabs(static_cast<int64_t>(st_.DiagStep));
    if (step == 0) return;
    if (st_.CurColumn > 2 && WalkMod(int64_t{st_.CurColumn} - aExtraStart_ - 1, step) == 0)
        ++diagonalCounter_;
    const auto clearBay = [&] {
        for (int64_t level = st_.BayLowLevel;
             level <= st_.ToLevel && level - st_.BayLowLevel < kMaxStripeLevels; ++level)
            ClearMark(level);
    };
    // Reopens the marks near the far end so that diagonals can be placed there regardless of the
    // spacing. With 10 bays, no extras and a step of 4, inner is 10 and r = 9 % 4 = 1. As 0 < 1 <
    // 3 and 10 - 1 = 9, the bay at column 8 is cleared, and the last inner bay at column 10
    // follows by the test below.
    const int64_t inner = int64_t{bayCount_} - aExtraStart_ - aExtraEnd_;
    if (inner > 5) {
        const int64_t r = WalkMod(inner - 1, step);
        if (r > 0 && r < step - 1 &&
            int64_t{bayCount_} - aExtraEnd_ - r == int64_t{st_.CurColumn} + 1)
            clearBay();
    }
    if (inner > 2 && int64_t{bayCount_} - aExtraEnd_ == st_.CurColumn) clearBay();
}

// ---- 3.12: letters and end flags of the bay --------------------------------------------

void FinalPlanningPass::BayLetters(int32_t v, bool last, int32_t k, int32_t l) {
    // Sets the letters and flags for the two ends of the stripe; bays in between keep the defaults
    // assigned first, apart from the rule for a short 'R' bay. One bay can be both first and last,
    // and then the end rules run second and may overwrite what the start rules set.
    const TStripeRec& t = st_.Stripe;
    const int32_t m = t.Manufact_No;
    const int32_t plan = stripe_->Ruestplan;
    const bool kurz = stripe_->KurzeBahn;
    const LengthList& r = model_.LengthListR;
    st_.NbKindEnd = st_.StripeNbKind;
    st_.EndMark = '*';
    bayArtCopy_ = st_.BayArt;
    st_.BayFlag1 = st_.BayFlag4 = st_.BayMirror1 = false;
    noFrameEnd_ = false;
    if (st_.BayArt == 'R' && !r.empty() && bayIndex_ == static_cast<int32_t>(r.size()) - 1 &&
        r.back().Wert < 121 && !st_.System9) {
        st_.NbKindEnd = wall_->RightArc ? 'P' : 'N';
    }
    const bool railG = First(st_.Ext.AH, 'g') != nullptr || First(st_.Ext.ZH, 'g') != nullptr;
    const auto swapped = [](char letter, char fallback) {
        return letter == 'P' ? 'N' : letter == 'N' ? 'P' : fallback;
    };
    const int32_t first = st_.FirstColumn;
    // A leading 'K' field does not use up the start: the field after it counts as a first bay too.
    const bool firstBay =
        v == first + 1 || (v == first + 2 && fields_[static_cast<size_t>(first) + 1].Art == 'K');
    // CurColumn moves on with the sub-bays while v stands still, so comparing the two picks the
    // first sub-bay. A closed stripe has no start and is left out.
    if (firstBay && st_.CurColumn == v && !closed_ && plan <= 2) {
        st_.BayMirror1 = true;
        if (st_.InnerCorner[kLeft] && !st_.CornerFlag[kLeft]) {
            st_.BayFlag1 = plan == 1 || !kurz;
            if (st_.BayArt == 'S') {
                int32_t length = l - k;
                const int32_t allowance =
                    HasNeighbourRecord(kLeft) ? stripe_->Art(plan).Ausgleich[kLeft] : 0;
                lengthIndexFlag_ = FindLengthIndex(model_.LengthListA, allowance, length);
            }
            if (st_.BayArt == 'K') bayArtCopy_ = 'S';
            if (m == 5) st_.EndMark = st_.BayFlag2 ? swapped(st_.NbKindStart, st_.EndMark) : ' ';
        } else if (m == 5) {
            st_.EndMark = swapped(st_.NbKindStart, st_.EndMark);
        }
        if (railG && st_.OuterCorner[kLeft] && !st_.CornerFlag[kLeft])
            st_.BayFlag4 = plan == 1 || !kurz;
        // For manufacturer 5 a stripe letter other than a blank overrules the mark worked out
        // above, so this test has to stand last.
        if (m == 5 && st_.StripeNbKind != ' ') st_.EndMark = '*';
    }
    const bool lastBay = v == st_.LastColumn || (v == st_.LastColumn - 1 && st_.EndArtA == 'K');
    if (!(lastBay && last)) return;
    noFrameEnd_ = st_.NodeEnd < v;
    const Side far = kRight;
    if (!noFrameEnd_ && plan % 2 != 0 && HasNeighbourRecord(far) &&
        EndHasRoom(far, l - k, *stripe_, nbStripe_[far]) && !st_.System9) {
        st_.NbKindEnd = st_.InnerCorner[far] ? 'N' : 'P';
    }
    // A closed stripe still gets noFrameEnd_ and the neighbour letter from above, but no end mark,
    // corner flags or allowances.
    if (closed_) return;
    // The end mark against the end's neighbour letter: a letter equal to
    // the mark gives none, else the opposite one.
    const auto endSwap = [&]() -> char {
        // NbKindEnd 'P' with EndMark 'P' gives a blank, with EndMark '*' it gives 'N'. Both are
        // read at the time of the call, so NbKindEnd must be final before the mark is replaced.
        if (st_.NbKindEnd == 'P') return st_.EndMark == 'P' ? ' ' : 'N';
        if (st_.NbKindEnd == 'N') return st_.EndMark == 'N' ? ' ' : 'P';
        return st_.EndMark;
    };
    if (plan % 2 != 0) {
        // Takes back the mirror of the start rule. Under plan 1 a single 'S' bay between two inner
        // corners gets it again further down, where the length index for the start's allowance
        // also replaces the one found for the end.
        st_.BayMirror1 = false;
        if (st_.InnerCorner[far] && !st_.CornerFlag[far]) {
            st_.BayFlag1 = plan == 1 || !kurz;
            if (st_.BayArt == 'S') {
                int32_t length = l - k;
                const int32_t allowance =
                    HasNeighbourRecord(far) ? stripe_->Art(plan).Ausgleich[far] : 0;
                lengthIndexFlag_ = FindLengthIndex(model_.LengthListA, allowance, length);
                if (v == first + 1 && first + 1 == st_.CurColumn && st_.InnerCorner[kLeft] &&
                    !st_.CornerFlag[kLeft] && plan == 1) {
                    st_.BayMirror1 = true;
                    int32_t again = l - k;
                    const int32_t startAllowance =
                        HasNeighbourRecord(kLeft) ? stripe_->Art(plan).Ausgleich[kLeft] : 0;
                    lengthIndexFlag_ = FindLengthIndex(model_.LengthListA, startAllowance, again);
                }
            }
            if (m == 5) st_.EndMark = st_.BayFlag2 ? endSwap() : ' ';
        } else if (m == 5) {
            st_.EndMark = endSwap();
        }
        if (railG && st_.OuterCorner[far] && !st_.CornerFlag[far])
            st_.BayFlag4 = plan == 1 || !kurz;
        if (m == 5) {
            if (t.System_No == 1) st_.NbKindEnd = st_.StripeNbKind;
            if (st_.StripeNbKind != ' ') st_.EndMark = '*';
        }
    } else if (st_.BayArt == 'A') {
        int32_t d1 = l - k, d2 = l - k;
        // If this is the first field too and its left end was kept, the two lengths start from the
        // values saved for that end instead of the plain bay length.
        if (endBayKept_[kLeft] && v == first + 1) {
            d1 = startD1_;
            d2 = startD2_;
        }
        CalcEndAllowances(far, bayIndex_, d1, d2, *stripe_, AllowanceInput(), allow_);
        endBayKept_[far] = true;
    }
}

// ---- 3.13: the length entry of the bay --------------------------------------------------

int32_t FinalPlanningPass::BayLengthEntry() const {
    // The bay's letter picks the list, but an 'S' bay with FlagU set stands for an 'E' field and
    // is looked up with eIndex_. A kept end bay uses EndDeckIndex, so the lookup must come after
    // BayLetters and before BayRecords clears the left flag; being evaluated as the argument of
    // BayRecords ensures that. An index outside the list gives length 0.
    const auto at = [](const LengthList& list, int64_t i) -> const TMaszWertung* {
        return i >= 0 && static_cast<size_t>(i) < list.size() ? &list[static_cast<size_t>(i)]
                                                              : nullptr;
    };
    const TMaszWertung* entry = nullptr;
    if (st_.FlagU && st_.BayArt == 'S') {
        entry = at(model_.LengthListE, eIndex_);
    } else {
        switch (st_.BayArt) {
            case 'S':
                entry = at(model_.LengthListS, bayIndex_);
                break;
            case 'E':
                entry = at(model_.LengthListE, bayIndex_);
                break;
            case 'R':
                entry = at(model_.LengthListR, bayIndex_);
                break;
            case 'K':
                entry = at(model_.LengthListK, bayIndex_);
                break;
            case 'A':
                entry = at(model_.LengthListA, (endBayKept_[kLeft] || endBayKept_[kRight])
                                                   ? allow_.EndDeckIndex
                                                   : bayIndex_);
                break;
            default:
                entry = at(model_.LengthListS, 0);
                break;
        }
    }
    return entry != nullptr ? entry->Wert : 0;
}

// ---- 3.14: the records of the bay and of the next post line ----------------------------

void FinalPlanningPass::BayRecords(int32_t lengthEntry) {
    // Reports two column records per bay: an odd number for the bay and the following even one for
    // the next post line. With FirstColumn 0, CurColumn 3 gives 5 and 6. Y_Turn is relative, so
    // turnRef_ carries the direction reached so far from record to record, and the two must keep
    // this order.
    const TStripeRec& t = st_.Stripe;
    TFieldRec& r = st_.Field;
    const double width = t.Width_ZH;
    const int64_t postTurn = cur_.Place.Angle;
    const int64_t nextTurn = next_.Place.Angle;
    const bool rightArc = wall_->RightArc;
    st_.AtStart = false;
    // The bay's column record.
    r.DepthNo = 0;
    r.ColumnNo = WalkClamp(2 * (int64_t{st_.CurColumn} - st_.FirstColumn) - 1);
    r.LevelNo = -1;
    int64_t b = nextTurn == postTurn ? nextTurn : (postTurn + nextTurn) / 2;
    // A plain mean fails when the two directions lie on either side of zero. With RightArc false,
    // 500 and 35500 average 18000, the opposite way; adding 36000 first gives 72000 / 2 = 36000,
    // which wraps to 0.
    if ((!rightArc && postTurn < nextTurn) || (rightArc && nextTurn < postTurn))
        b = ((postTurn + nextTurn + 36000) / 2) % 36000;
    if (b == turnRef_) {
        r.Y_Turn = 0;
    } else {
        // Adding a full circle before the modulo keeps the turn from going negative: from 35500 to
        // 0 it is 500, reported as 5.0 degrees.
        r.Y_Turn = static_cast<float>(WalkMod(b - turnRef_ + 36000, 36000) / 100.0);
        turnRef_ = static_cast<int32_t>(b);
    }
    const double cx = cur_.Place.X, cz = cur_.Place.Z;
    const double nx = next_.Place.X, nz = next_.Place.Z;
    if (isArc_ && (st_.ArcOutside || r.Y_Turn == 0)) {
        r.X_Pos = static_cast<float>((nx - cx) / 1000.0);
        r.Z_Pos = static_cast<float>((nz - cz) / 1000.0);
    } else if (isArc_) {
        // The bay is measured between points set off from the posts by the width, at right angles
        // to each post's direction plus its half turn. Their distance is then laid out along the
        // bay direction b. bayTurn_ is the half turn that RollOver kept from the bay before.
        const double a1 = WalkRadians(double(postTurn) + bayTurn_ + 27000);
        const double a2 = WalkRadians(double(nextTurn) + halfTurn_ + 27000);
        const double x1 = cx + NearestInt(std::cos(a1) * width);
        const double z1 = cz + NearestInt(std::sin(a1) * width);
        const double x2 = nx + NearestInt(std::cos(a2) * width);
        const double z2 = nz + NearestInt(std::sin(a2) * width);
        const double d = NearestInt(std::hypot(x2 - x1, z2 - z1));
        const double ab = WalkRadians(static_cast<double>(b));
        r.X_Pos = static_cast<float>(std::cos(ab) * d / 1000.0);
        r.Z_Pos = static_cast<float>(std::sin(ab) * d / 1000.0);
    } else {
        // The record is already turned into the bay direction, so the whole distance goes into X.
        r.X_Pos = static_cast<float>(NearestInt(std::hypot(nx - cx, nz - cz)) / 1000.0);
        r.Z_Pos = 0;
    }
    // Shifts of the left end are taken off the position, those of the right end are added. The
    // right end's turn goes into this record, while the left end's is taken off at the next post
    // line.
    if (endBayKept_[kLeft]) {
        const double turn = WalkRadians(allow_.EndTurn[kLeft]);
        r.X_Pos = static_cast<float>(r.X_Pos - allow_.EndWidthShift[kLeft] / 1000.0 -
                                     std::cos(turn) * allow_.EndDeckShift[kLeft] / 1000.0);
        r.Z_Pos =
            static_cast<float>(r.Z_Pos - std::sin(turn) * allow_.EndDeckShift[kLeft] / 1000.0);
    }
    if (endBayKept_[kRight]) {
        const double turn = WalkRadians(allow_.EndTurn[kRight]);
        r.Y_Turn = static_cast<float>(allow_.EndTurn[kRight] / 100.0 + r.Y_Turn);
        r.X_Pos = static_cast<float>(std::cos(turn) * allow_.EndDeckShift[kRight] / 1000.0 +
                                     (allow_.EndWidthShift[kRight] / 1000.0 + r.X_Pos));
        r.Z_Pos =
            static_cast<float>(std::sin(turn) * allow_.EndDeckShift[kRight] / 1000.0 + r.Z_Pos);
    }
    r.Y_Pos = 0;
    r.Width = static_cast<float>(width / 1000.0);
    r.Length = static_cast<float>(lengthEntry / 1000.0);
    r.Height = 0;
    r.W_Kind = 'S';
    r.L_Kind = st_.BayArt;
    r.H_Kind = 'X';
    r.Level_Kind = 'X';
    ReportField();
    DefaultLevels(true);
    // The next post line's column record.
    r.ColumnNo = WalkClamp(2 * (int64_t{st_.CurColumn} - st_.FirstColumn));
    r.LevelNo = -1;
    // halfTurn_ can lie just under 36000 and then acts as a small negative turn: a direction of
    // 1000 with 35141 gives 72141 % 36000 = 141, which is 859 less.
    const int64_t p = halfTurn_ != 0 ? WalkMod(nextTurn + halfTurn_ + 36000, 36000) : nextTurn;
    if (p == turnRef_) {
        r.Y_Turn = 0;
    } else {
        r.Y_Turn = static_cast<float>(WalkMod(p - turnRef_ + 36000, 36000) / 100.0);
        turnRef_ = static_cast<int32_t>(p);
    }
    if (endBayKept_[kLeft]) {
        r.Y_Turn = static_cast<float>(r.Y_Turn - allow_.EndTurn[kLeft] / 100.0);
        // The flag has now served both records; left set, it would shift the following bay as
        // well.
        endBayKept_[kLeft] = false;
    }
    r.X_Pos = r.Z_Pos = r.Y_Pos = 0;
    r.Width = static_cast<float>(width / 1000.0);
    r.Length = r.Height = 0;
    r.W_Kind = 'S';
    r.L_Kind = 'X';
    r.H_Kind = 'X';
    ReportField();
    DefaultLevels(true);
}

// ---- 3.15: the levels at the next post and in the bay -----------------------------------

void FinalPlanningPass::PostComponentS(bool current, int32_t level) {
    // With low level 2 and a StackHeight above 0, level 2 gets nothing, level 3 the 'G' part and
    // level 4 a 'Z'; without a stack level 3 is a 'Z' as well. The current post belongs to the
    // column before CurColumn.
    const PostLine& post = current ? cur_ : next_;
    const int32_t column = current ? st_.CurColumn - 1 : st_.CurColumn;
    const int32_t low = post.Place.LowLevel;
    const int32_t reported = WalkClamp(int64_t{level} + st_.LevelOffset);
    if (post.StackHeight > 0 && level == int64_t{low} + 1) {
        PutComponent(st_, current, 'G', 'S', reported, column, ' ');
    } else if (level > low) {
        PutComponent(st_, current, 'Z', 'S', reported, column, current ? 'S' : ' ');
    }
}

bool FinalPlanningPass::DiagonalAllowed(int32_t e, int32_t lh, int32_t r) const {
    // The level directly beneath an opening takes no diagonal. Elsewhere e, the column of the last
    // diagonal on the level, sets the distance: with e = 3 and a step of 4 the next one may stand
    // at column 7.
    if (st_.BandLow == int64_t{st_.CurLevel} + 1) return false;
    const int64_t step = std::llabs(static_cast<int64_t>(st_.DiagStep));
    const int64_t col = st_.CurColumn;
    const TStripeRec& t = st_.Stripe;
    // This system holds back the first diagonal until the column is past NodeStart and accepts one
    // a column early at NodeEnd, where column 6 passes with e = 3 and a step of 4.
    if (t.Manufact_No == 5 && t.System_No == 2) {
        return (e == 0 && st_.NodeStart < col) || col >= e + step ||
               (col == st_.NodeEnd && col + 1 >= e + step);
    }
    return e == 0 || col >= e + step || (t.Manufact_No == 4 && (lh == r || std::min(lh, r) == 0));
}

void FinalPlanningPass::BayLevels(int32_t v, bool last) {
    // Runs upward from the next post's low level to bayTop_. Within a level, nodes and posts come
    // first, then the bay levels, then railings, decks and diagonals. Because the loop starts at
    // NextLow, the part of a bay that begins lower is made up for in the first pass, with negative
    // height arguments.
    const TStripeRec& t = st_.Stripe;
    const int32_t h = t.Height_ZH;
    const int64_t step = std::llabs(static_cast<int64_t>(st_.DiagStep));
    const bool m52 = t.Manufact_No == 5 && t.System_No == 2;
    st_.TopLevelStep = 1;
    st_.ZLevelOffset = next_.StackEntries;
    st_.GapA = next_.Place.TopOutstand;
    st_.GapFlagA = next_.Place.HalfLevelUp;
    // NodeTop reaches bayTop_ just for the stripe's closing post. For other posts it equals
    // NextLow, which leaves step 3 nothing to do; CurrentPostNodes adds their nodes one bay later,
    // when the tops on both sides are known.
    st_.NodeTop = (last && v == st_.LastColumn) ? bayTop_ : st_.NextLow;
    fullLevel_ = false;
    bayLh_ = bayR_ = h;
    const bool sBay = st_.BayArt == 'S';
    const bool noDiagonalBay =
        st_.BayFlag1 || st_.BayFlag3 || (st_.FlagU && st_.HasAccess) || !sBay;
    const int32_t curLow = cur_.Place.LowLevel;
    const int32_t nextLow = next_.Place.LowLevel;
    for (int64_t level = st_.NextLow; level <= bayTop_ && level - st_.NextLow < kMaxStripeLevels;
         ++level) {
        st_.CurLevel = WalkClamp(level);
        const int64_t levelTop = wallTop_ + (level - lowestLevel_) * levelHeight_;
        // 1.
        if (connB_ != nullptr && connB_->yOben < levelTop) st_.BayFlag3 = false;
        if (LevelEntry(st_.LevelMarks, st_.LevelMarkBase, st_.CurLevel) == nullptr)
            SetLevelEntry(st_.LevelMarks, st_.LevelMarkBase, st_.CurLevel, 0);
        const TEbene* mark = LevelEntry(st_.LevelMarks, st_.LevelMarkBase, st_.CurLevel);
        const int32_t e = mark != nullptr ? mark->Ebene : 0;
        const bool inBand = st_.BandLow <= level && level <= st_.FirstLevel;
        // The posts between sub-bays leave out their nodes in the opening, while the post that
        // closes the field keeps them on these levels too.
        const bool nodes = int64_t{st_.CurColumn} + 1 == st_.EndColumn || !inBand;
        const int64_t col = st_.CurColumn;
        if (level == st_.NextLow) {
            // 2. the levels of the next post
            if (int64_t{st_.BandLow} - 1 != level && st_.BayArt != 'A') {
                // The spacing rule of DiagonalAllowed decides whether a console is due at this
                // column; if not, the next column is tried with col + 1. With e = 3 and a step of
                // 4, column 7 is due now, and column 6 announces the one after it.
                consoleNow_ = m52 ? ((e == 0 && st_.NodeStart < col) || col >= e + step ||
                                     (col == st_.NodeEnd && col + 1 >= e + step))
                                  : (e == 0 || col >= step + e);
            }
            if (!consoleNow_ && (v < st_.LastColumn || col < int64_t{st_.EndColumn} - 1) &&
                col + 1 >= step + e) {
                consoleNext_ = true;
            }
            st_.GTopPostFlag = st_.ZLevelOffset == 0;
            ColumnLevelsArgs a;
            a.Nodes = nodes;
            a.UpperCount = next_.StackHeight;
            a.AdjustHeight = next_.Rest;
            a.LevelPlan = next_.Plan;
            a.ColumnCode = next_.ColumnCode;
            a.NodeLevel = st_.BandLow;
            a.TopLevelNo = bayTop_;
            a.Column = st_.CurColumn;
            a.AccessL = st_.FlagF;
            a.AccessR = st_.FlagU;
            a.NoFrame = noFrameEnd_;
            a.ConsoleL = consoleNext_;
            a.ConsoleR = consoleNow_;
            a.EntryCount = next_.StackEntries;
            PutColumnLevels(st_, a);
        } else if (nodes && st_.NodeTop >= level) {
            // 3. the nodes of the next post
            st_.GTopPostFlag = true;
            st_.NodeA = st_.TopNodeFlag = false;
            uint8_t c = 0;
            if (next_.ColumnCode != 0) {
                if (level == int64_t{nextLow} + 1 && (st_.LevelMode > 1 || cur_.StackEntries > 0)) {
                    c = next_.ColumnCode;
                } else if (st_.ColumnSpan > 1 && col < int64_t{st_.EndColumn} - 1 &&
                           level == int64_t{st_.FirstLevel} + 1) {
                    c = 5;
                }
            }
            LevelNodesArgs a;
            a.Start = next_.StackHeight;
            a.ColumnCode = c;
            a.FirstAbove = st_.ToLevel;
            a.LowLimit = st_.FirstLevel;
            a.NodeLevel = st_.BandLow;
            a.BaseLevel = nextLow;
            a.TopLevelNo = bayTop_;
            a.ConsoleLevel = next_.Place.HighLevel;
            a.Phase = next_.Rhythm.Phase;
            a.Pitch = next_.Rhythm.Pitch;
            a.Column = st_.CurColumn;
            a.AccessL = st_.FlagF;
            a.AccessR = st_.FlagU;
            a.NoNodes = noFrameEnd_;
            a.Anchors = next_.Anchor;
            PutLevelNodes(st_, a);
        }
        // 4. the post of the next post line
        if (nodes && ((st_.ToLevel < level && level < bayTop_) || inBand)) {
            st_.ShortEnd = st_.ColumnSpan > 1;
            PostComponentS(false, st_.CurLevel);
            st_.ShortEnd = false;
        }
        // 5. the post of the current post line beside a band
        if (int64_t{st_.EndColumn} - st_.ColumnSpan == col && inBand) {
            st_.ShortEnd = true;
            PostComponentS(true, st_.CurLevel);
            st_.ShortEnd = false;
        }
        // 6. the bay's levels
        st_.TopLevel = WalkClamp(level + st_.LevelOffset);
        int32_t lh = h, r = h;
        const int32_t curStack = cur_.StackHeight;
        const int32_t nextStack = next_.StackHeight;
        // The bay starts below the next post, so its lowest part hangs beneath this level. lh is
        // the height on the current post's side, and r is 0 because the next post does not reach
        // down there.
        if (level == st_.NextLow && st_.BayLowLevel < level) {
            r = 0;
            lh = (st_.BayLowLevel == curLow && curStack > 0) ? curStack : h;
            PutBayLevels(st_, true, -lh, h);
        } else if (level == st_.BayLowLevel) {
            // lh and r are the heights at the current and the next post: the stack height if the
            // post starts here with one, otherwise the full level, or 0 for a current post that
            // starts higher. Unequal heights are split into their difference and the common part.
            // With h = 2000, both posts starting here and a stack of 1000 at the current one, lh =
            // 1000 and r = 2000 give the calls (-1000, 1000) and (1000, 0).
            lh = curLow == level ? (curStack != 0 ? curStack : h) : (curLow > level ? 0 : h);
            r = nextLow == level ? (nextStack != 0 ? nextStack : h) : h;
            bayLh_ = lh;
            bayR_ = r;
            if (lh == r) {
                if (lh != h && lh != 0) {
                    st_.TopLevelStep = 2;
                    st_.TopLevel = WalkClamp(int64_t{st_.TopLevel} + 1);
                }
                PutBayLevels(st_, true, 0, lh);
                if (st_.TopLevelStep == 2) PutBayLevels(st_, false, lh, 0);
            } else {
                st_.TopLevel = WalkClamp(int64_t{st_.TopLevel} + 1);
                st_.DiagMirror = lh < r;
                if (std::min(lh, r) > 0) st_.TopLevelStep = 2;
                PutBayLevels(st_, true, -std::abs(lh - r), std::min(lh, r));
                if (st_.TopLevelStep == 2) PutBayLevels(st_, false, std::min(lh, r), 0);
            }
        }
        st_.AdjustHeight = std::min(lh, r);
        // 7. levels inside the band or above ToLevel end here
        if (inBand || level > st_.ToLevel) continue;
        if (level == st_.NextLow && st_.BayLowLevel < level) {
            fullLevel_ = false;
            r = 0;
            lh = (st_.BayLowLevel == curLow && curStack >= 1) ? curStack : h;
            st_.AdjustHeight = 0;
            if (int64_t{st_.BandLow} - 1 != level && !noDiagonalBay && bayLowRest_ == 0) {
                // The mark goes to BayLowLevel, not to the current level, because the diagonal
                // stands in the level beneath.
                SetLevelEntry(st_.LevelMarks, st_.LevelMarkBase, st_.BayLowLevel, st_.CurColumn);
                st_.DiagMirror = false;
                PutBayDiagonals(st_, -lh, h);
            }
            if (st_.BayLowLevel == curLow) {
                PutBayRailings(st_, true);
                PutBayDecks(st_, true);
            } else {
                PutZwischGelaender(st_);
                PutZwischBelag(st_, true);
            }
        } else if (level == st_.BayLowLevel) {
            // 8. the bay's lowest level
            if (!noDiagonalBay) st_.DiagMirror = DiagParity(st_, st_.CurLevel, st_.CurColumn);
            const bool allowed = !noDiagonalBay && DiagonalAllowed(e, lh, r);
            st_.DiagPlaced = allowed;
            const int32_t low = std::min(lh, r);
            // A rest that ends below the common height blocks the diagonal: 300 against a height
            // of 1000 blocks it, 1500 does not.
            const bool restBlocks = bayLowRest_ != 0 && bayLowRest_ < low;
            if (lh == r) {
                if (bayLowRest_ == 0 && allowed) PutBayDiagonals(st_, 0, lh);
                if (lh == h) {
                    // fullLevel_ records that the railings and decks of the lowest level are done.
                    // When a stack shortens the level or the two heights differ it is false, and
                    // step 9 puts them one level higher.
                    fullLevel_ = true;
                    const bool below = curLow < st_.BayLowLevel || nextLow < st_.BayLowLevel;
                    PutBayRailings(st_, below);
                    PutBayDecks(st_, below);
                } else {
                    fullLevel_ = false;
                    if (!noDiagonalBay && !restBlocks && allowed) {
                        SetLevelEntry(st_.LevelMarks, st_.LevelMarkBase, st_.CurLevel,
                                      st_.CurColumn);
                        PutBayDiagonals(st_, low, 0);
                    }
                }
            } else {
                fullLevel_ = false;
                // The mirror first follows the taller side for the diagonal that bridges the
                // height difference and then returns to the parity pattern for the common part, so
                // the two assignments cannot be merged.
                st_.DiagMirror = lh < r;
                if (!noDiagonalBay && !restBlocks) {
                    if (bayLowRest_ == 0) PutBayDiagonals(st_, -std::abs(lh - r), low);
                    if (low >= 1) {
                        st_.DiagMirror = DiagParity(st_, st_.CurLevel, st_.CurColumn);
                        if (allowed) {
                            SetLevelEntry(st_.LevelMarks, st_.LevelMarkBase, st_.CurLevel,
                                          st_.CurColumn);
                            PutBayDiagonals(st_, low, 0);
                        }
                    }
                }
            }
        } else if (level == int64_t{st_.BayLowLevel} + 1 && !fullLevel_) {
            // 9.
            if (curLow < st_.BayLowLevel || nextLow < st_.BayLowLevel) {
                PutZwischGelaender(st_);
                PutZwischBelag(st_, true);
            } else {
                PutBayRailings(st_, true);
                // The heights kept from the bay's lowest level are compared, since lh and r have
                // been reset to the full height in this pass.
                PutBayDecks(st_, st_.LevelMode == 2 ? bayLh_ == bayR_ : true);
            }
        } else if (level > st_.BayLowLevel) {
            PutZwischGelaender(st_);
            PutZwischBelag(st_, false);
        }
    }
}

// ---- 3.16: the nodes of the current post ---------------------------------------------

void FinalPlanningPass::CurrentPostNodes() {
    // The post at the bay's start waited for this bay because its height depends on the tops on
    // both sides: nodeTop is the higher and lower the smaller of the two ToLevel values. The
    // post's own low level went through PutColumnLevels while it was the next post, so the loop
    // begins one level above.
    const TStripeRec& t = st_.Stripe;
    const bool firstBay = st_.CurColumn == st_.FirstColumn + 1;
    st_.AtStart = true;
    st_.BayMirror1 = true;
    st_.BayFlag1 = false;
    if (firstBay && !closed_ && !st_.CornerFlag[kLeft] && st_.InnerCorner[kLeft] &&
        stripe_->Ruestplan <= 2) {
        st_.BayFlag1 = stripe_->Ruestplan == 1 || !stripe_->KurzeBahn;
    } else if (st_.BayArt == 'K') {
        bayArtCopy_ = 'S';
    }
    // The first bay has no predecessor; equal tops make change 0 and switch off the rules for a
    // step in height.
    if (firstBay) prevToLevel_ = st_.ToLevel;
    st_.GapA = cur_.Place.TopOutstand;
    st_.GapFlagA = cur_.Place.HalfLevelUp;
    const int32_t toLevel = st_.ToLevel;
    const int32_t nodeTop = std::max(prevToLevel_, toLevel);
    const int32_t lower = std::min(prevToLevel_, toLevel);
    const int64_t change = std::llabs(int64_t{toLevel} - prevToLevel_);
    const bool nodeRule =
        !Odd(t.System_No) && !st_.Ext.AA.empty() && st_.Ext.ZA.empty() && toLevel != prevToLevel_;
    const bool joined = (connA_ != nullptr && connA_->FeldNr == st_.CurColumn) ||
                        (prevConnA_ != nullptr && prevConnA_->FeldNr == st_.CurColumn - 1);
    const bool mirror = toLevel < prevToLevel_;
    const int32_t curLow = cur_.Place.LowLevel;
    // Inside a split field the posts between its sub-bays leave out the
    // nodes within the free-area band; every other post (the first post of
    // a field, which closes the bay before it) carries its frames on every
    // level, also beside an opening that the bay before it spans.
    const bool firstSubBay = int64_t{st_.EndColumn} - st_.ColumnSpan == st_.CurColumn;
    st_.NodeTop = nodeTop;
    for (int64_t level = int64_t{curLow} + 1;
         level <= nodeTop && level - curLow <= kMaxStripeLevels; ++level) {
        st_.CurLevel = WalkClamp(level);
        if (firstSubBay || level < prevBandLow_ || level > prevBandTop_) {
            uint8_t c = 0;
            if (cur_.ColumnCode != 0) {
                if (level == int64_t{curLow} + 1 && (st_.LevelMode > 1 || cur_.StackEntries > 0)) {
                    c = cur_.ColumnCode;
                } else if (st_.ColumnSpan > 1 && st_.CurColumn < int64_t{st_.EndColumn} - 1 &&
                           level == int64_t{prevBandTop_} + 1) {
                    c = 5;
                }
            }
            st_.GTopPostFlag = true;
            // Tops of 6 and 4 give nodeTop 6 and change 2, so NodeA marks level 4, the lower top.
            // TopNodeFlag needs a difference of one level: tops of 5 and 4 mark level 5.
            st_.NodeA = nodeRule && nodeTop - change == level;
            st_.TopNodeFlag = nodeRule && level == nodeTop && change == 1;
            LevelNodesArgs a;
            a.Start = cur_.StackHeight;
            a.ColumnCode = c;
            a.FirstAbove = lower;
            a.LowLimit = prevBandTop_;
            a.NodeLevel = prevBandLow_;
            a.BaseLevel = curLow;
            a.TopLevelNo = nodeTop;
            a.ConsoleLevel = cur_.Place.HighLevel;
            a.Phase = cur_.Rhythm.Phase;
            a.Pitch = cur_.Rhythm.Pitch;
            a.Column = st_.CurColumn - 1;
            a.AccessL = st_.FlagU;
            a.AccessR = prevFlagU_;
            a.NoNodes = cur_.NoFrameEnd;
            a.Anchors = cur_.Anchor;
            PutLevelNodes(st_, a);
        }
        if (joined || st_.CurColumn <= st_.FirstColumn + 1) continue;
        const int32_t reported = WalkClamp(level + st_.LevelOffset);
        // Post parts are added where the two bays differ in height. With a previous top of 6 and a
        // new one of 4, level 5 gets a 'Z' and level 6 an 'A', mirrored because the higher bay
        // lies behind the post.
        if (level == nodeTop) {
            if (lower < level || st_.PrevBayTop < level)
                PutComponent(st_, mirror, 'A', 'S', reported, st_.CurColumn - 1, ' ');
        } else if (lower < level) {
            PutComponent(st_, mirror, 'Z', 'S', reported, st_.CurColumn - 1, ' ');
        }
    }
    st_.NodeA = st_.TopNodeFlag = false;
}

// ---- 3.17: roll-over ---------------------------------------------------------------

void FinalPlanningPass::RollOver(int32_t v) {
    // Both tests refer to the bay just finished, so they are evaluated before CurColumn moves on.
    const bool kAtNodeStart =
        st_.CurColumn == st_.NodeStart && st_.FirstColumn < st_.NodeStart && st_.BayArt == 'K';
    const bool kAtNodeEnd =
        st_.CurColumn == st_.NodeEnd && st_.NodeEnd < st_.LastColumn && st_.EndArtA == 'K';
    // next_ is replaced by a fresh PostLine after the move, so nothing of the old post carries
    // into the next one. NoFrameEnd is written after the move because the assignment would
    // overwrite it.
    cur_ = std::move(next_);
    cur_.NoFrameEnd = noFrameEnd_;
    next_ = PostLine{};
    bayTurn_ = halfTurn_;
    st_.PrevBayTop = bayTop_;
    prevReachesTop_ = reachesTop_;
    prevToLevel_ = st_.ToLevel;
    // FlagU has to be saved before FlagF replaces it: the flag passes from the bay ahead to the
    // current one and then to the one behind.
    prevFlagU_ = st_.FlagU;
    st_.FlagU = st_.FlagF;
    consoleNow_ = consoleNext_;
    st_.NbKindStart = (kAtNodeStart || kAtNodeEnd) ? 'P' : st_.NbKindEnd;
    st_.DiagonalDir = -st_.DiagonalDir;
    st_.StartLow = cur_.Place.LowLevel;
    prevBandLow_ = st_.BandLow;
    prevBandTop_ = st_.FirstLevel;
    prevConnA_ = connA_;
    curAnchorStep_ = nextAnchorStep_;
    ++columnCounter_;
    // The field's own letter is kept, so a split or 'E' field shows here as 'U' or 'E' and not as
    // the 'S' it was worked as.
    st_.PrevBayArt = fields_[static_cast<size_t>(v)].Art;
    st_.CurColumn = WalkClamp(int64_t{st_.CurColumn} + 1);
}

}  // namespace bravik
