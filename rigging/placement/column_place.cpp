/*
 * Turns a position along a stripe into the plan coordinates, contour heights and level range of a
 * post line, and works out the phase of the anchor pattern. CalcColumnPlace places the point on an
 * arc or a straight wall, reads both contours through ContourAt, passes the roof values through
 * EavesGradientRule and then derives the levels from those results. The level part therefore sees
 * the gradient as the rule left it, not as the contour holds it. Between calls the one value
 * carried on is the caller's anchorStart, which CalcAnchorRhythm moves.
 */
#include "rigging/placement/column_place.h"
#include "rigging/model/kernel_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace bravik {
namespace {

int64_t Interpolate(const TWallPoint& a, const TWallPoint& b, int32_t pos) {
    const int64_t dx = static_cast<int64_t>(b.Mod_X) - a.Mod_X;
    if (dx == 0) return std::min(a.WPoint.Y, b.WPoint.Y);
    const double t =
        static_cast<double>(static_cast<int64_t>(pos) - a.Mod_X) / static_cast<double>(dx);
    return NearestInt(a.WPoint.Y + t * (static_cast<double>(b.WPoint.Y) - a.WPoint.Y));
}

}  // namespace

int32_t NearestInt(double x) {
    // NaN fails both comparisons below and would reach the cast, where the result is undefined, so
    // it is caught first.
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (x <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(std::nearbyint(x));
}

ContourValues ContourAt(const std::vector<TWallPoint>& top, const std::vector<TWallPoint>& ground,
                        int32_t pos) {
    ContourValues v;
    // The left end is the front of top but the back of ground, because the lists run in opposite
    // directions. A roof value belongs to the segment that ends at its point, hence top[1]; with a
    // single point both stay 0.
    if (pos <= 0) {
        if (!top.empty()) v.TopHeight = top.front().WPoint.Y;
        if (top.size() > 1) {
            v.Outstand = top[1].Outstand;
            v.Gradient = top[1].Gradient;
        }
        if (!ground.empty()) v.GroundHeight = ground.back().WPoint.Y;
        return v;
    }
    // Ground: from the last point (the left end) toward the first.
    if (!ground.empty()) {
        // The scan relies on Mod_X rising from the back of the list to the front. It stops with
        // ground[i - 1] at or beyond pos and ground[i], if there is one, left of it.
        const size_t n = ground.size();
        size_t i = n;  // one past the point reached, counting down
        while (i > 0 && ground[i - 1].Mod_X < pos) --i;
        if (i == 0) {
            v.GroundHeight = ground.front().WPoint.Y;  // past every point
        } else {
            const TWallPoint& p = ground[i - 1];
            if (i == n) {
                v.GroundHeight = p.WPoint.Y;  // before the first point
            } else if (p.Mod_X == pos) {
                // A vertical step: the point before it in the list at the
                // same position may be the lower one.
                v.GroundHeight = p.WPoint.Y;
                if (i >= 2) {
                    const TWallPoint& prev = ground[i - 2];
                    if (prev.Mod_X == p.Mod_X && prev.WPoint.Y < p.WPoint.Y)
                        v.GroundHeight = prev.WPoint.Y;
                }
            } else {
                v.GroundHeight = static_cast<int32_t>(Interpolate(ground[i], p, pos));
            }
        }
    }
    // Top: from the first point while its position is below pos.
    if (!top.empty()) {
        size_t i = 0;
        while (i < top.size() && top[i].Mod_X < pos) ++i;
        if (i == top.size()) {
            const TWallPoint& last = top.back();
            v.TopHeight = last.WPoint.Y;
            v.Outstand = last.Outstand;
            v.Gradient = last.Gradient;
        } else if (top[i].Mod_X == pos) {
            v.TopHeight = top[i].WPoint.Y;
            v.Outstand = top[i].Outstand;
            v.Gradient = top[i].Gradient;
            // On a downward step at pos the lower point wins, and the roof values come from the
            // segment after the step. With (500, 900) followed by (500, 600), position 500 gives
            // height 600 and the values of top[i + 2], or 0 at the end of the list.
            if (i + 1 < top.size() && top[i + 1].Mod_X == pos &&
                top[i + 1].WPoint.Y < top[i].WPoint.Y) {
                v.TopHeight = top[i + 1].WPoint.Y;
                v.Outstand = i + 2 < top.size() ? top[i + 2].Outstand : 0;
                v.Gradient = i + 2 < top.size() ? top[i + 2].Gradient : 0;
            }
        } else if (i == 0) {
            v.TopHeight = top[0].WPoint.Y;
            v.Outstand = top[0].Outstand;
            v.Gradient = top[0].Gradient;
        } else {
            v.TopHeight = static_cast<int32_t>(Interpolate(top[i - 1], top[i], pos));
            v.Outstand = top[i].Outstand;
            v.Gradient = top[i].Gradient;
        }
    }
    return v;
}

void EavesGradientRule(int32_t wallDistance, int32_t& outstand, int32_t& gradient) {
    if (wallDistance > 0 && wallDistance < outstand) {
        // A gradient of 30 becomes -130, while 0 or -20 becomes -100. The result is thus either 0
        // or at most -100, and callers can test its sign alone.
        gradient = gradient <= 0 ? -100 : ClampInt(-static_cast<int64_t>(gradient) - 100);
    } else {
        gradient = 0;
    }
}

ColumnPlace CalcColumnPlace(const ColumnPlaceInput& in, int32_t /*prevPos*/, int32_t pos) {
    ColumnPlace c;
    const int64_t p = static_cast<int64_t>(pos) + in.VariantOffset - in.FirstFramePos;
    if (in.IsArc) {
        // A zero radius has no angle along the arc: the column stays at the
        // start angle.
        const int32_t step = in.Radius != 0 ? NearestInt(p * kHundredthsPerRadian / in.Radius) : 0;
        // One direction adds the step and the other subtracts it. The remainder keeps the sign of
        // the dividend in C++, so -500 needs the correction below to become 35500.
        int64_t a = in.RightArc ? static_cast<int64_t>(in.ArcStartAngle) + step
                                : static_cast<int64_t>(in.ArcStartAngle) - step + 36000;
        a %= 36000;
        if (a < 0) a += 36000;
        const double rad = static_cast<double>(a) / kHundredthsPerRadian;
        c.X = ClampInt(static_cast<int64_t>(NearestInt(std::cos(rad) * in.Radius)) + in.Centre.X);
        c.Z = ClampInt(static_cast<int64_t>(NearestInt(std::sin(rad) * in.Radius)) + in.Centre.Y);
        // The post line faces along the tangent, a quarter turn from the radius, and the other arc
        // direction adds a half turn: a = 0 gives 9000 or 27000.
        c.Angle = static_cast<int32_t>((a + 9000 + (in.RightArc ? 0 : 18000)) % 36000);
        c.Dev = NearestInt(pos * in.RadiusRatio);
    } else {
        c.Angle = in.WallAngle;
        const double rad = in.WallAngle / kHundredthsPerRadian;
        const double cs = std::cos(rad), sn = std::sin(rad);
        const bool pull = in.HasStartNeighbour && in.ManufactNo != 5 && in.SystemNo % 2 == 0;
        int64_t f = in.StartIntOffset;
        // An end offset left undefined must not move the post line by 2^31 mm.
        if (f == kMinInt) f = -1;
        if (f == kMaxInt) f = 1;
        TRecPoint base = in.LeftSnapMin;
        if (f != 0) {
            // Small negative offsets are widened to -70 under the pull condition, so -30 is
            // treated as -70; -70 and below stay as they are.
            if (f > -70 && f < 0 && !in.ShortPlan && pull) f = -70;
            base = in.LeftSnapInt;
        } else if (in.StartCorner) {
            base = in.LeftSnapInt;
        } else if (in.ShortPlan) {
            base = in.LeftSnapMax;
        } else {
            f = pull ? -70 : 0;
        }
        // Both distances run along the wall, so subtracting a negative f moves the line forward: p
        // = 1000 and f = -70 at angle 0 give base.X + 1070.
        c.X = ClampInt(static_cast<int64_t>(base.X) + NearestInt(p * cs) - NearestInt(f * cs));
        c.Z = ClampInt(static_cast<int64_t>(base.Y) + NearestInt(p * sn) - NearestInt(f * sn));
        c.Dev = pos;
    }

    static const std::vector<TWallPoint> kNone;
    const ContourValues cv =
        ContourAt(in.Top ? *in.Top : kNone, in.Ground ? *in.Ground : kNone, pos);
    c.TopHeight = cv.TopHeight;
    c.GroundHeight = cv.GroundHeight;
    c.TopOutstand = cv.Outstand;
    c.TopGradient = cv.Gradient;
    // This has to run before the level part, which branches on the sign of TopGradient.
    EavesGradientRule(in.WallDistance, c.TopOutstand, c.TopGradient);

    const int64_t h = in.LevelHeight;
    c.LowLevel = c.HighLevel = in.LowestLevel;
    // The divisions below need a positive height. Position and contour values are already filled
    // in when the function leaves here.
    if (h <= 0) {
        c.LevelsValid = false;
        return c;
    }
    // Low level.
    const int64_t t = static_cast<int64_t>(in.WallTop) - in.BaseHeight - in.TopExtra;
    const int64_t g = c.GroundHeight;
    if (g < t) {
        // With h = 2000 and LastHeight = 500, ground 4600 below t gives n = 2 and rest 600, so one
        // more level is added downward; at 4300 the rest of 300 adds none.
        int64_t n = (t - g) / h;
        const int64_t rest = (t - g) % h;
        if (rest >= in.LastHeight) ++n;
        c.Rest = static_cast<int32_t>(rest);
        c.LowLevel = ClampInt(in.LowestLevel - n);
    } else {
        int64_t n = (g - t) / h;
        int64_t rest = (g - t) % h;
        // The rest becomes the distance up to the next level. With h = 2000 and LastHeight = 500,
        // ground 3800 above t gives n = 1 and rest 200, which is raised to n = 2.
        if (rest > 0) rest = h - rest;
        if (rest < in.LastHeight) ++n;
        c.Rest = static_cast<int32_t>(rest);
        c.LowLevel = ClampInt(in.LowestLevel + n);
    }
    // High level.
    int64_t r = in.RoofDistance;
    if (c.TopGradient < 0) r = std::max<int64_t>(std::llabs(c.TopGradient), in.RoofDistance);
    const int64_t b = static_cast<int64_t>(c.TopHeight) - r;
    const int64_t wt = in.WallTop;
    int64_t part;
    if (wt < b) {
        // Rounds up, so the level reaches b: a difference of 4500 with h = 2000 gives 6499 / 2000
        // = 3 and part 499. The other branch rounds down and yields 2 and 500.
        const int64_t n = (b - wt + h - 1) / h;
        c.HighLevel = ClampInt(in.LowestLevel + n);
        part = (b - wt + h - 1) % h;
    } else {
        const int64_t n = (wt - b) / h;
        c.HighLevel = ClampInt(in.LowestLevel - n);
        part = (wt - b) % h;
    }
    const int64_t outstand = c.TopOutstand;
    if (c.TopGradient >= 0 || -outstand >= pos ||
        pos >= static_cast<int64_t>(in.GroundStart) + outstand) {
        c.HalfLevelUp = true;
    } else {
        c.HalfLevelUp = part >= h / 2;
    }
    if (c.TopGradient < 0) c.HighLevel = ClampInt(static_cast<int64_t>(c.HighLevel) - 1);
    return c;
}

AnchorRhythm CalcAnchorRhythm(const AnchorRhythmInput& in, int32_t& anchorStart) {
    AnchorRhythm a;
    if (!in.FlagU && !in.FlagF && !in.EndSectionEdge) {
        a.Pitch = std::min(in.Pitch1, in.Pitch2);
        const int64_t counter = static_cast<int64_t>(in.ColumnCounter) + 1;
        // A pitch below one cannot divide the columns: no phase.
        if (a.Pitch < in.MinPitch || a.Pitch < 1) {
            a.Phase = 0;
        } else if (in.AnchorGrid > 0) {
            a.Phase = static_cast<int32_t>(counter % a.Pitch);
        } else if (in.AnchorGrid < 0) {
            // Columns off the pitch, counted from anchorStart, get -1. The remainder by a negative
            // grid equals that by its magnitude: 5 % -3 is 2.
            const int64_t since = static_cast<int64_t>(in.CurColumn) - anchorStart;
            a.Phase = since % a.Pitch != 0 ? -1 : static_cast<int32_t>(counter % in.AnchorGrid);
        }
    } else {
        a.Pitch = 1;
        a.Phase = 0;
        if (in.AnchorGrid < 0) anchorStart = in.CurColumn;
    }
    return a;
}

}  // namespace bravik
