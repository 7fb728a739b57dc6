#include "app/model/stripes/stripe_hooks.h"

#include <algorithm>
#include <cmath>

#include "app/model/circular_wall.h"
#include "app/model/stripes/stripe.h"
#include "app/model/stripes/stripe_host.h"
#include "app/model/wall.h"

namespace {

// Angular step of the band along the circle, radians.
constexpr double kBandStep = 0.09;

c_CircWall* AsCircle(c_Wall& wall) {
    return wall.m_kind == c_Wall::kCircularKind ? dynamic_cast<c_CircWall*>(&wall) : nullptr;
}

// The front face lies on the inner side of the wall (its other face is the
// larger circle): the stripe runs inside the circle.
bool RunsInside(const c_CircWall& wall) {
    return wall.m_radius <= wall.m_surfaceRadius;
}

// Radius of the stripe's wall-side edge.
double NearRadius(const c_CircWall& wall, const TStripe& stripe) {
    return RunsInside(wall) ? wall.m_radius - stripe.CircleDistance / 1000.0
                            : wall.m_radius + stripe.InnerDistance / 1000.0;
}

t_Point Centre(const c_CircWall& wall) {
    return {wall.m_centreX, wall.m_centreY, 0.0};
}

t_Point OnCircle(const t_Point& c, double radius, double angle, double z) {
    return {c.x + radius * std::cos(angle), c.y + radius * std::sin(angle), z};
}

// Facade x of the bottom-right point: the wall's length along its arc.
double ArcLength(const c_Wall& wall) {
    const uint16_t k = wall.m_bottomRightIndex;
    return k < wall.m_facadePoints.Count() ? wall.m_facadePoints[k].x : 0.0;
}

}  // namespace

TStripe* StripeOfWall(const c_Wall& wall) {
    const c_StripeHost* host = StripeHostOf(wall.m_doc);
    return host != nullptr ? host->GetStripe(wall.m_number) : nullptr;
}

void BeginStripeDrag(c_Wall& wall, int end) {
    if (TStripe* stripe = StripeOfWall(wall)) stripe->begin_Drag(end);
}

void EndStripeDrag(c_Wall& wall, int end) {
    if (TStripe* stripe = StripeOfWall(wall)) stripe->end_Drag(end);
}

void DragStripe(c_Wall& wall, int end, float dx, float dy) {
    TStripe* stripe = StripeOfWall(wall);
    if (stripe == nullptr) return;
    const StripeSide side = SideFromDragEnd(end);
    c_CircWall* circ = AsCircle(wall);
    if (circ != nullptr && circ->m_radius >= 0.001) {
        DragCircularStripeEnd(*circ, *stripe, side, dx, dy);
    } else {
        stripe->DragEnd(side, dx, dy);
    }
}

void CalcStripeRectangle(c_Wall& wall) {
    if (TStripe* stripe = StripeOfWall(wall)) CalcStripeRectangleOf(wall, *stripe);
}

void CalcStripeRectangleOf(c_Wall& wall, TStripe& stripe) {
    if (c_CircWall* circ = AsCircle(wall)) {
        CalcCircularStripeArc(*circ, stripe);
    } else {
        stripe.calc_Rectangle();
    }
}

void CalcCircularStripeArc(c_CircWall& wall, TStripe& stripe, std::optional<StripeSide> dragged) {
    const double r = wall.m_radius;
    if (r < 0.001) {
        stripe.calc_Rectangle();
        return;
    }
    const t_Point c = Centre(wall);
    const t_Point p0 = stripe.LeftEndPoint.Metres();
    const t_Point p1 = stripe.RightEndPoint.Metres();
    const bool inside = RunsInside(wall);
    const double radius = NearRadius(wall, stripe);

    // An end lies beyond the wall's arc when its overstand reaches outward;
    // the end being dragged decides by its distance from the centre instead.
    bool startBeyond = false;
    bool endBeyond = false;
    if (dragged != StripeSide::Left) startBeyond = stripe.LeftOverstand > 0;
    if (dragged != StripeSide::Right) endBeyond = stripe.RightOverstand > 0;
    if (dragged == StripeSide::Left) startBeyond = radius + 0.001 < p0.PlanDistance(c);
    if (dragged == StripeSide::Right) endBeyond = radius + 0.001 < p1.PlanDistance(c);

    double start = startBeyond ? stripe.LeftEndAngle - (inside ? kPiF : 0.0) : PolarAngle(p0, c);
    double end = endBeyond ? stripe.RightEndAngle + (inside ? kPiF : 0.0) : PolarAngle(p1, c);
    start = WrapRadians(start);
    end = WrapRadians(end);
    // Inside the circle the stripe runs towards smaller angles, outside
    // towards larger ones; keep at least 0.01 between the two.
    if (inside) {
        if (end > start - 0.01) end -= kTwoPiF;
    } else {
        if (start + 0.01 > end) start -= kTwoPiF;
    }
    wall.m_stripeStartAngle = start;
    wall.m_stripeEndAngle = end;
    wall.m_stripeStartBeyond = startBeyond ? 1 : 0;
    wall.m_stripeEndBeyond = endBeyond ? 1 : 0;
    stripe.Length = static_cast<float>(CircularStripeBand(wall, stripe).length);
}

void DragCircularStripeEnd(c_CircWall& wall, TStripe& stripe, StripeSide side, double dx,
                           double dy) {
    const double r = wall.m_radius;
    if (r < 0.001) {
        stripe.DragEnd(side, dx, dy);
        return;
    }
    const t_Point c = Centre(wall);
    const t_Point q = stripe.DragStart(side).Metres() + t_Point(dx, dy, 0.0);
    // A position on the centre has no direction: leave the end where it is.
    if (!(q.PlanDistance(c) > 1e-9)) return;
    const double radius = NearRadius(wall, stripe);
    const bool inside = RunsInside(wall);

    const double raw = WrapRadians(PolarAngle(q, c));
    const double a0 = wall.m_startAngle;
    const double a1 = a0 - ArcLength(wall) / r;
    // The dragged end stays on the wall's arc (widened by 0.01 at both ends);
    // beyond it, it runs on at the arc's end.
    double angle = raw;
    bool replaced = false;
    if (!IsAngleInArc(a1 - 0.01, raw, a0 + 0.01)) {
        const bool isStart = side == StripeSide::Left;
        angle = (isStart == inside) ? a0 : a1;
        replaced = true;
    }
    t_Point p = OnCircle(c, radius, angle, 0.0);
    if (replaced) {
        // On the tangent at the arc's end, where the ray from the centre
        // towards the dragged position meets it.
        calcIntersection(OnCircle(c, radius, angle, 0.0), angle, c, raw - kHalfPiF, p);
    }
    stripe.EndPoint(side) = ToIntPoint(p);
    CalcCircularStripeArc(wall, stripe, side);
}

t_StripeBand CircularStripeBand(const c_CircWall& wall, const TStripe& stripe) {
    t_StripeBand band;
    const t_Point c = Centre(wall);
    const bool inside = RunsInside(wall);
    const double near = NearRadius(wall, stripe);
    const double width = stripe.Width / 1000.0;
    const double far = inside ? near - width : near + width;
    const double z = stripe.TopHeight / 1000.0;
    const double start = wall.m_stripeStartAngle;
    const double end = wall.m_stripeEndAngle;

    // The extent is measured in the direction the stripe runs.
    double extent = inside ? start - end : end - start;
    while (extent < 0.0) extent += kTwoPiF;
    extent = std::min(extent, double(kTwoPiF));
    const double sign = inside ? -1.0 : 1.0;

    const auto addPair = [&](const t_Point& nearPoint, double angle) {
        band.near.push_back({nearPoint.x, nearPoint.y, z});
        band.far.push_back({nearPoint.x + (far - near) * std::cos(angle),
                            nearPoint.y + (far - near) * std::sin(angle), z});
    };
    if (wall.m_stripeStartBeyond) addPair(stripe.LeftEndPoint.Metres(), start);
    for (int k = 0; k * kBandStep < extent; ++k) {
        const double a = start + sign * k * kBandStep;
        addPair(OnCircle(c, near, a, z), a);
    }
    const double last = start + sign * extent;
    addPair(OnCircle(c, near, last, z), last);
    if (wall.m_stripeEndBeyond) addPair(stripe.RightEndPoint.Metres(), last);

    for (std::size_t k = 1; k < band.near.size(); ++k) {
        band.length += band.near[k].PlanDistance(band.near[k - 1]);
    }
    return band;
}

void UpdateStripeLength(c_Wall& wall) {
    c_CircWall* circ = AsCircle(wall);
    if (circ == nullptr || circ->m_radius < 0.001) return;
    if (TStripe* stripe = StripeOfWall(wall)) {
        stripe->Length = static_cast<float>(CircularStripeBand(*circ, *stripe).length);
    }
}
