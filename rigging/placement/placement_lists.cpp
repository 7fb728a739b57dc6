/*
 * Loads the height, length and connection lists a stripe is placed from, and answers lookups on
 * such lists. LoadPlacementLists reads the measures, resets the working x of the wall points and
 * runs Connections once per wall face, which records joining stripes and moves points through
 * CornerShift and Shift. The other functions hold no state; plans, level marks and free areas
 * belong to the caller.
 */
#include "rigging/placement/placement_lists.h"
#include "rigging/model/kernel_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>

namespace bravik {

void CombineLevels(const std::vector<TMaszWertung>& heights, LevelCombination& c, int32_t start,
                   int32_t count, int32_t rest, int32_t sum) {
    if (start < 0) start = 0;
    for (size_t i = static_cast<size_t>(start); i < heights.size(); ++i) {
        const int32_t h = heights[i].Wert;
        if (h <= 0 || rest < h) continue;
        c.LevelPlan.push_back(TEbene{static_cast<int32_t>(i)});
        sum += h;
        ++count;
        if (c.BestSum < sum) {
            c.BestSum = sum;
            c.BestCount = count;
            // The plan holds count heights behind its dummy entry, hence count + 1; the minimum
            // keeps the copy inside the plan if a caller starts with too high a count.
            const size_t n = std::min(static_cast<size_t>(count) + 1, c.LevelPlan.size());
            c.BestPlan.assign(c.LevelPlan.begin(),
                              c.LevelPlan.begin() + static_cast<std::ptrdiff_t>(n));
        }
        rest -= h;
        const size_t keep = c.LevelPlan.size();
        CombineLevels(heights, c, static_cast<int32_t>(i), count, rest, sum);
        c.LevelPlan.resize(keep);
    }
}

BaySplit SplitBayLength(const LengthList& lengthsU, const LengthList& lengthsS, int32_t index,
                        bool system9, int32_t rest) {
    BaySplit s;
    s.Rest = rest;
    if (index < 0 || static_cast<size_t>(index) >= lengthsU.size()) {
        s.Valid = false;
        s.Index = index;
        return s;
    }
    const TMaszWertung& e = lengthsU[static_cast<size_t>(index)];
    s.Count = e.Ankerraster;
    const int32_t b = e.Wert;
    int32_t m = 0;
    // Each listed length is whole modules of m plus one rest: 7000 is 2 x 2500 + 2000, 6500 is 2 x
    // 2000 + 2500. Count still comes from the list entry, so table and list must agree.
    if (system9) {
        switch (b) {
            case 3500:
                m = 2000;
                s.Rest = 1500;
                break;
            case 4000:
                m = 2000;
                s.Rest = 0;
                break;
            case 4500:
            case 7000:
                m = 2500;
                s.Rest = 2000;
                break;
            case 5000:
            case 7500:
                m = 2500;
                s.Rest = 0;
                break;
            case 5500:
            case 8500:
                m = 3000;
                s.Rest = 2500;
                break;
            case 6000:
            case 9000:
                m = 3000;
                s.Rest = 0;
                break;
            case 6500:
                m = 2000;
                s.Rest = 2500;
                break;
            case 8000:
                m = 2500;
                s.Rest = 3000;
                break;
            default:
                m = 0;
                break;
        }
    } else {
        // A count below one cannot divide the bay: no module length.
        m = s.Count >= 1 ? b / s.Count : 0;
        s.Rest = 0;
    }
    // Only an exact match counts: 6000 with a count of 3 looks for 2000, but 7000 with 3 looks for
    // 2333.
    int32_t found = -1;
    for (size_t i = 0; i < lengthsS.size(); ++i) {
        if (lengthsS[i].Wert == m) {
            found = static_cast<int32_t>(i);
            break;
        }
    }
    if (found >= 0) {
        s.Index = found;
    } else {
        s.Index = 0;
        const int32_t first = lengthsS.empty() ? 0 : lengthsS.front().Wert;
        // Fallback on the first standard length: 5000 over 2000 gives Count 3 and Rest 1000. The
        // test also guards the division; without a positive length the whole bay becomes Rest and
        // Valid is false.
        if (first > 0) {
            s.Count = b / first + 1;
            s.Rest = b % first;
        } else {
            s.Count = 1;
            s.Rest = b;
            s.Valid = !lengthsS.empty() && first > 0;
        }
    }
    s.Total = b;
    return s;
}

// Walks from the last entry to the front until one is long enough, so the list must run from long
// to short. With 3000, 2000, 1000 a reduced length of 1500 returns 2 and 900 returns 0. An empty
// list also returns 1, and length is reduced even then.
uint8_t FindLengthIndex(const LengthList& lengthsA, int32_t allowance, int32_t& length) {
    const int64_t l = static_cast<int64_t>(length) - allowance;
    length = static_cast<int32_t>(std::max<int64_t>(l, std::numeric_limits<int32_t>::min()));
    if (lengthsA.empty()) return 1;
    size_t i = lengthsA.size() - 1;
    while (i > 0 && length > lengthsA[i].Wert) --i;
    if (lengthsA[i].Wert < length) return 1;
    if (i == lengthsA.size() - 1) return 0;
    return static_cast<uint8_t>(std::min<size_t>(i + 1, 255));
}

void SetLevelEntry(std::vector<TEbene>& marks, int32_t& base, int32_t level, int32_t value) {
    const int64_t n = static_cast<int64_t>(level) + base;
    // Levels lie within a few hundred of each other; a mark further away is
    // a corrupt level number and would grow the list without bound.
    if (n > kMaxLevelMarks || n < -kMaxLevelMarks) return;
    if (n >= static_cast<int64_t>(marks.size())) {
        marks.resize(static_cast<size_t>(n), TEbene{});
        marks.push_back(TEbene{value});
        return;
    }
    // Older marks move up as base grows, so their levels still find them. The loop runs until the
    // index is 1: with base 0, level -2 takes three inserts and leaves base at 3.
    while (static_cast<int64_t>(level) + base <= 0) {
        marks.insert(marks.begin(), TEbene{});
        ++base;
    }
    marks[static_cast<size_t>(static_cast<int64_t>(level) + base)].Ebene = value;
}

// The pointer goes stale once SetLevelEntry grows the list, and base must be the value that call
// last left.
TEbene* LevelEntry(std::vector<TEbene>& marks, int32_t base, int32_t level) {
    const int64_t n = static_cast<int64_t>(level) + base;
    if (n < 0 || n >= static_cast<int64_t>(marks.size())) return nullptr;
    return &marks[static_cast<size_t>(n)];
}

void LoadFreeAreas(const TWall& wall, std::vector<TFrei>& areas, int32_t& count) {
    count = 0;
    areas.clear();
    areas.push_back(TFrei{0, 0});
    for (const TWallRect& r : wall.Rectangles) {
        if (r.Depth == -9) continue;
        // Each kept rectangle adds a pair, Left/Bottom at an odd index and Right/Top after it.
        count += 2;
        areas.push_back(TFrei{r.WRect.Left, r.WRect.Bottom});
        areas.push_back(TFrei{r.WRect.Right, r.WRect.Top});
    }
}

}  // namespace bravik

namespace bravik {
namespace {

// NaN gives 0, and the clamp comes before the cast because converting an out-of-range double is
// undefined.
int32_t Round(double x) {
    if (std::isnan(x)) return 0;
    return static_cast<int32_t>(std::clamp(std::nearbyint(x), -2147483648.0, 2147483647.0));
}

// The shift of a joining stripe's points along the wall by the corner angle.
int32_t CornerShift(int32_t angle, int32_t wallDistance, int32_t upperWidth) {
    const double a = angle / kHundredthsPerRadian;
    const double sn = std::sin(a);
    if (sn == 0.0) return 0;
    // Below 90 degrees only the wall distance counts, above it the upper width is added. 45
    // degrees with distance 300 gives -300; 135 degrees with 300 and width 700 gives +1000.
    if (angle > 1000 && angle <= 8999) return -Round(std::cos(a) * wallDistance / sn);
    if (angle > 9000 && angle < 17000)
        return -Round(std::cos(a) * (static_cast<double>(wallDistance) + upperWidth) / sn);
    return 0;
}

// Both points move equally, limited by p alone: forward to wallEnd, back to 0. With wallEnd 10000
// and p at 9900, a shift of 300 becomes 100.
void Shift(TWallPoint& p, TWallPoint& q, int64_t e, int32_t wallEnd) {
    if (e > 0)
        e = std::min<int64_t>(e, std::max<int64_t>(0, static_cast<int64_t>(wallEnd) - p.Mod_X));
    else if (e < 0)
        e = std::max<int64_t>(e, -std::max<int64_t>(0, p.Mod_X));
    p.Mod_X = static_cast<int32_t>(p.Mod_X + e);
    q.Mod_X = static_cast<int32_t>(q.Mod_X + e);
}

// One face of the wall.  sign is +1 for the top contour, -1 for the ground.
void Connections(const PlacementListsInput& in, std::vector<TWallPoint>& line, int sign,
                 std::vector<TVerbindung>& out) {
    InputModel& model = *in.Model;
    for (size_t i = 1; i < line.size(); ++i) {
        TWallPoint& p = line[i];
        TWallPoint& q = line[i - 1];
        if (p.Connect_to_Wall_No <= 0) continue;
        const bool right = p.Angle == 9000;
        if (!right && p.Angle != 27000) continue;
        const TRuestung* s = model.FindStripe(p.Connect_to_Wall_No);
        if (!s) continue;
        const int side = right ? kRight : kLeft;
        const int32_t offset = s->Local_Int_Offset[static_cast<size_t>(side)];
        // The top contour takes positive offsets and the ground negative ones; an offset of 0
        // lands in neither list.
        if (sign > 0 ? offset <= 0 : offset >= 0) continue;
        TVerbindung v;
        const int64_t field =
            std::llabs(static_cast<int64_t>(s->VerbindFeld[static_cast<size_t>(side)]));
        v.FeldNr = static_cast<uint8_t>(std::min<int64_t>(field, 255));
        v.Abstand = right ? kMinInt : kMaxInt;
        v.yUnten = q.WPoint.Y;
        v.yOben = p.WPoint.Y;
        out.push_back(v);
        // The connection is already stored, so a missing or foreign relation only skips the shift.
        const TRelation* rel = model.FindRelation(in.Wall->Wall_No, p.Connect_to_Wall_No);
        if (!rel) continue;
        const bool ours =
            right ? (rel->Sec_Stripe_No == in.Stripe->Stripe_No && rel->Sec_Connect_Kind == 'I')
                  : (rel->Prim_Stripe_No == in.Stripe->Stripe_No && rel->Prim_Connect_Kind == 'I');
        if (!ours) continue;
        int64_t e = CornerShift(rel->CornerAngle, in.WallDistance, in.UpperWidth);
        // The sign turns once for a left end and once for the ground: -300 stays for top right and
        // ground left, and becomes +300 for the other two.
        if (!right) e = -e;
        if (sign < 0) e = -e;
        Shift(p, q, e, in.WallEnd);
    }
}

}  // namespace

void LoadPlacementLists(const PlacementListsInput& in, PlacementLists& out) {
    if (in.ReadMeasures) {
        in.ReadMeasures('H', 'S', out.HeightsS);
        in.ReadMeasures('H', 'A', out.HeightsA);
        in.ReadMeasures('H', 'P', out.HeightsP);
        if (in.Model) {
            in.ReadMeasures('L', 'A', in.Model->LengthListA);
            in.ReadMeasures('L', 'G', in.Model->LengthListG);
        }
    }
    out.AnchorGrid = out.HeightsS.empty() ? 0 : out.HeightsS.front().Ankerraster;
    out.AnchorGridOn = out.AnchorGrid >= 2;
    out.LastHeight = out.HeightsS.empty() ? 0 : out.HeightsS.back().Wert;
    if (in.AskLengths) {
        in.AskLengths('U', 0);
        in.AskLengths('S', 1);
        in.AskLengths('R', 0);
        in.AskLengths('E', 0);
        in.AskLengths('K', 0);
    }
    // Cleared before the early returns, so a stripe without wall or connections does not keep the
    // previous entries.
    out.ConnListA.clear();
    out.ConnListB.clear();
    if (!in.Wall) return;
    // Shift adds to Mod_X, so it restarts from the true x; otherwise shifts from an earlier load
    // would pile up.
    for (TWallPoint& p : in.Wall->Polyline_1) p.Mod_X = p.WPoint.X;
    for (TWallPoint& p : in.Wall->Polyline_2) p.Mod_X = p.WPoint.X;
    if (!in.Model || !in.Stripe || in.Stripe->AnzInternVerb <= 0) return;
    Connections(in, in.Wall->Polyline_1, +1, out.ConnListA);
    Connections(in, in.Wall->Polyline_2, -1, out.ConnListB);
}

}  // namespace bravik
