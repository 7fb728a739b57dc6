#include "app/model/stripes/relation.h"

#include <algorithm>
#include <cmath>

#include "app/model/stripes/stripe.h"
#include "app/model/stripes/stripe_hooks.h"
#include "app/model/stripes/stripe_host.h"
#include "app/model/wall.h"
#include "platform/base/numbers.h"

namespace {

// What the corner computation reads of one stripe, with the defaults of a
// missing stripe.
struct Side {
    t_Point inner;  // inner corner at the meeting end
    t_Point outer;  // outer corner at the meeting end
    double innerDistance = 0.1;
    double width = 0.5;
    double angle = 0.0;  // normal angle at the meeting end
};

Side PrimarySide(const TStripe* s) {
    Side out;
    if (s == nullptr) return out;
    out.inner = s->InnerEnd;
    out.outer = s->OuterEnd;
    out.innerDistance = s->InnerDistance / 1000.0;
    out.width = s->Width / 1000.0;
    out.angle = s->RightEndAngle;
    return out;
}

Side SecondarySide(const TStripe* s) {
    Side out;
    if (s == nullptr) return out;
    out.inner = s->InnerStart;
    out.outer = s->OuterStart;
    out.innerDistance = s->InnerDistance / 1000.0;
    out.width = s->Width / 1000.0;
    out.angle = s->LeftEndAngle;
    return out;
}

// How far along its own edge line, from the stripe's corner at the joint, a
// crossing of two edge lines is taken as it is.  Beyond the reach the point
// slides back toward the corner and reaches it at twice the reach: a bevel,
// as a stroke's miter limit makes one.  Lines nearly parallel cross far away
// (a concave wall's band beside a straight wall, two stripes at different
// distances, a stripe's inner edge against its neighbour's outer edge), and
// that point would become the stripes' snap points and ends.  The fade keeps
// every point moving continuously as the turn between the walls grows.
// Where the ends meet (inner with inner, outer with outer edge):
constexpr double kMeetingReach = 2.5;
// The shortest and farthest positions (an inner edge against an outer edge):
constexpr double kRangeReach = 5.0;

// The station a crossing at station t along a line keeps under the reach.
double WithinReach(double t, double reach) {
    const double d = std::fabs(t);
    if (d <= reach) return t;
    return std::copysign(std::max(0.0, 2.0 * reach - d), t);
}

// One edge line of a stripe at the joint: through its corner, along the
// stripe (the normal angle plus pi/2, as `calcIntersection` takes it).
struct EdgeLine {
    t_Point corner;
    double angle = 0.0;
    bool meets = true;  // the stripe meets with this end ('E' or 'B'), not 'I'
};

// A crossing of two edge lines as each stripe takes it: the exact crossing
// where it lies within reach along that stripe's line, else the point
// `WithinReach` leaves on that line.  A side that meets the other inside
// its wall ('I') has no corner at the joint and takes the other side's point.
struct Crossing {
    t_Point first;   // for the stripe of the first line
    t_Point second;  // for the stripe of the second line
};

t_Point OnOwnLine(const t_Point& x, const EdgeLine& line, double reach) {
    const double ux = std::cos(line.angle + kHalfPiF);
    const double uy = std::sin(line.angle + kHalfPiF);
    const double t = (x.x - line.corner.x) * ux + (x.y - line.corner.y) * uy;
    if (std::fabs(t) <= reach) return x;
    const double kept = WithinReach(t, reach);
    return {line.corner.x + kept * ux, line.corner.y + kept * uy, 0.0};
}

Crossing Cross(const EdgeLine& a, const EdgeLine& b, double reach) {
    // Parallel lines give the first line's corner; it lies beside the second
    // line's corner, within reach, so both stripes take it.
    t_Point x;
    calcIntersection(a.corner, a.angle, b.corner, b.angle, x);
    Crossing out{OnOwnLine(x, a, reach), OnOwnLine(x, b, reach)};
    if (!a.meets && b.meets) out.first = out.second;
    if (a.meets && !b.meets) out.second = out.first;
    if (!a.meets && !b.meets) out = {x, x};
    return out;
}

// Keeps a side's shortest and farthest positions on either side of its
// meeting point along the stripe (outward: the unit vector past the end).
// Exact crossings are in that order; but the crossing of a shortest position
// may already slide back to the corner while the meeting point is still
// exact, and would then lie beyond it.
void KeepOrder(t_Point& shortest, const t_Point& meeting, t_Point& farthest, double ox, double oy) {
    const auto beyond = [&](const t_Point& q) {
        return (q.x - meeting.x) * ox + (q.y - meeting.y) * oy;
    };
    constexpr double kSlack = 1e-6;  // metres: rounding of exactly ordered points
    if (beyond(shortest) > kSlack) shortest = meeting;
    if (beyond(farthest) < -kSlack) farthest = meeting;
}

// The corner angle in degrees, computed in single precision as the stored
// angle always has been.
float CornerAngleOf(double primaryAngle, double secondaryAngle) {
    constexpr float kTwoPi = 6.2831854820251465f;
    float a = static_cast<float>(secondaryAngle - primaryAngle);
    while (a >= kTwoPi) a -= kTwoPi;
    while (a < 0.0f) a += kTwoPi;
    return static_cast<float>(a * 180.0 / kPiF);
}

std::string SnapLine(const char* name, const t_IntPoint& mn, const t_IntPoint& in,
                     const t_IntPoint& mx) {
    return platform::CFormat("   %s: min(%d, %d), int(%d, %d), max(%d, %d)", name, mn.x, mn.y, in.x,
                             in.y, mx.x, mx.y);
}

}  // namespace

TRelation::TRelation(c_Wall* primary, c_Wall* secondary, char primaryKind, char secondaryKind)
    : Prim_Stripe_No(primary != nullptr ? primary->m_number : 0),
      Sec_Stripe_No(secondary != nullptr ? secondary->m_number : 0),
      Prim_Connect_Kind(primaryKind),
      Sec_Connect_Kind(secondaryKind),
      Rel_Kind('D'),
      Document(primary != nullptr ? primary->m_doc : nullptr) {
    const TStripe* p = Stripe(Prim_Stripe_No);
    const TStripe* s = Stripe(Sec_Stripe_No);
    const Side sp = PrimarySide(p);
    const Side ss = SecondarySide(s);

    CornerAngle = CornerAngleOf(sp.angle, ss.angle);
    StripeTrace(platform::CFormat("   CornerAngleReal: %5.2f - %5.2f = %5.2f ::> %5.2f", ss.angle,
                                  sp.angle, ss.angle - sp.angle, double(CornerAngle)));
    StripeTrace(platform::CFormat("   Circle/Wall_Distance: %5.2f .. %5.2f = %5.2f",
                                  sp.innerDistance, ss.innerDistance,
                                  (sp.innerDistance - ss.innerDistance) / 2.0));
    StripeTrace(platform::CFormat("   Winkel: %5.2f .. %5.2f",
                                  primary != nullptr ? primary->GetNormalAngle(1.0) : 0.0,
                                  secondary != nullptr ? secondary->GetNormalAngle(0.0) : 0.0));

    const bool pMeets = Prim_Connect_Kind == 'E';
    const bool sMeets = Sec_Connect_Kind == 'B';
    const EdgeLine pInner{sp.inner, sp.angle, pMeets}, pOuter{sp.outer, sp.angle, pMeets};
    const EdgeLine sInner{ss.inner, ss.angle, sMeets}, sOuter{ss.outer, ss.angle, sMeets};
    const Crossing i = Cross(pInner, sInner, kMeetingReach);
    const Crossing o = Cross(pOuter, sOuter, kMeetingReach);
    const Crossing l = Cross(pOuter, sInner, kRangeReach);
    const Crossing r = Cross(pInner, sOuter, kRangeReach);
    Inner_Int = ToIntPoint(i.first);
    Outer_Int = ToIntPoint(o.first);
    StripeTrace(platform::CFormat(
        "   Intersect: i(%5.2f, %5.2f), o(%5.2f, %5.2f), l(%5.2f, %5.2f), r(%5.2f, %5.2f)",
        i.first.x, i.first.y, o.first.x, o.first.y, l.first.x, l.first.y, r.first.x, r.first.y));

    // Across each stripe, outward, over its full width.  Every snap point of
    // a side lies on that side's inner edge line and takes the crossings as
    // that side sees them.
    const t_Point dP{sp.width * std::cos(sp.angle), sp.width * std::sin(sp.angle), 0.0};
    const t_Point dS{ss.width * std::cos(ss.angle), ss.width * std::sin(ss.angle), 0.0};
    const float a = CornerAngle;
    t_Point pMin, pInt, pMax, sMin, sInt, sMax;
    if (a <= 90.0f) {
        pMin = l.first - dP, pInt = i.first, pMax = r.first;
        sMin = r.second - dS, sInt = i.second, sMax = l.second;
    } else if (a <= 180.0f) {
        pMin = i.first, pInt = i.first, pMax = r.first;
        sMin = i.second, sInt = i.second, sMax = l.second;
    } else if (a <= 270.0f) {
        pMin = o.first - dP, pInt = o.first - dP, pMax = l.first - dP;
        sMin = o.second - dS, sInt = o.second - dS, sMax = r.second - dS;
    } else {
        // Reflex corner: each end may shrink to where the other stripe's
        // inner edge, moved out by its width, crosses its own inner edge.
        calcIntersection(i.first + dS, sp.angle + kHalfPiF, sp.inner, sp.angle, pMin);
        pInt = o.first - dP, pMax = i.first;
        calcIntersection(i.second + dP, ss.angle + kHalfPiF, ss.inner, ss.angle, sMin);
        sInt = o.second - dS, sMax = i.second;
    }
    // The primary's end lies ahead along its wall, the secondary's behind; a
    // side meeting inside its wall has no end there to order around.
    if (pMeets) {
        KeepOrder(pMin, pInt, pMax, std::cos(sp.angle + kHalfPiF), std::sin(sp.angle + kHalfPiF));
    }
    if (sMeets) {
        KeepOrder(sMin, sInt, sMax, -std::cos(ss.angle + kHalfPiF), -std::sin(ss.angle + kHalfPiF));
    }
    PrimSnapMin = ToIntPoint(pMin), PrimSnapInt = ToIntPoint(pInt), PrimSnapMax = ToIntPoint(pMax);
    SecSnapMin = ToIntPoint(sMin), SecSnapInt = ToIntPoint(sInt), SecSnapMax = ToIntPoint(sMax);
    StripeTrace(SnapLine("snap1", PrimSnapMin, PrimSnapInt, PrimSnapMax));
    StripeTrace(SnapLine("snap2", SecSnapMin, SecSnapInt, SecSnapMax));
}

c_StripeHost* TRelation::Host() const {
    return StripeHostOf(Document);
}

TStripe* TRelation::Stripe(int32_t number) const {
    const c_StripeHost* host = Host();
    return host != nullptr ? host->GetStripe(number) : nullptr;
}

bool TRelation::stripesCross() const {
    StripeTrace("TRelation::stripesCross()");
    TStripe* p = Stripe(Prim_Stripe_No);
    TStripe* s = Stripe(Sec_Stripe_No);
    if (p == nullptr || s == nullptr || Prim_Connect_Kind != 'E' || Sec_Connect_Kind != 'B') {
        return false;
    }

    // Where each meeting end lies between its minimum and maximum snap point.
    struct Reach {
        double a, b, c;  // |min-max|^2, |end-min|^2, |end-max|^2
    };
    const auto reach = [](const t_IntPoint& end, const t_IntPoint& mn, const t_IntPoint& mx) {
        return Reach{SquaredDistance(mn, mx), SquaredDistance(end, mn), SquaredDistance(end, mx)};
    };
    const Reach rp = reach(p->RightEndPoint, PrimSnapMin, PrimSnapMax);
    const Reach rs = reach(s->LeftEndPoint, SecSnapMin, SecSnapMax);
    // An end on its minimum side never crosses.
    if (rp.c >= rp.b && rp.c >= rp.a) return false;
    if (rs.c >= rs.b && rs.c >= rs.a) return false;
    // An end at or beyond its maximum always does.
    if (rp.b > rp.c && rp.b >= rp.a) return true;
    if (rs.b > rs.c && rs.b >= rs.a) return true;

    const bool pFar = SquaredDistance(PrimSnapInt, PrimSnapMax) <= rp.a;
    const bool sFar = SquaredDistance(SecSnapInt, SecSnapMax) <= rs.a;
    if (pFar && sFar) return false;
    if (!pFar && !sFar) return true;

    const t_Point pe = p->RightEndPoint.Metres();
    const t_Point se = s->LeftEndPoint.Metres();
    if (pFar) {
        const double w = p->Width / 1000.0;
        const t_Point across{pe.x + w * std::cos(p->RightEndAngle),
                             pe.y + w * std::sin(p->RightEndAngle), 0.0};
        return intersect(pe, across, se, s->InnerStart);
    }
    const double w = s->Width / 1000.0;
    const t_Point across{se.x + w * std::cos(s->LeftEndAngle), se.y + w * std::sin(s->LeftEndAngle),
                         0.0};
    return intersect(se, across, pe, p->InnerEnd);
}

int32_t TRelation::modify(int32_t n) {
    if (n != Prim_Stripe_No && n != Sec_Stripe_No) return -1;
    StripeTrace("TRelation::modify()");
    if (Rel_Kind != 'D') return -1;

    // Pulls the other stripe's meeting end back to its minimum snap point,
    // as a drag of that end through its wall would.
    const auto pullBack = [](TStripe* other, StripeSide side, const t_IntPoint& minimum) {
        c_Wall* wall = other->Wall;
        const int dragEnd = DragEndOf(side);
        if (wall != nullptr) BeginStripeDrag(*wall, dragEnd);
        other->EndPoint(side) = minimum;
        other->BasePoint(side) = minimum;
        other->Overstand(side) = kOverstandAtMin;
        if (wall != nullptr) EndStripeDrag(*wall, dragEnd);
    };
    if (n == Prim_Stripe_No && Prim_Connect_Kind == 'E' && stripesCross()) {
        TStripe* s = Stripe(Sec_Stripe_No);
        pullBack(s, StripeSide::Left, SecSnapMin);
        return 2;
    }
    if (n == Sec_Stripe_No && Sec_Connect_Kind == 'B' && stripesCross()) {
        TStripe* p = Stripe(Prim_Stripe_No);
        pullBack(p, StripeSide::Right, PrimSnapMin);
        return 2;
    }
    return 1;
}
