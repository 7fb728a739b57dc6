/*
 * Turns a wall and the stripe settings into plan geometry, then keeps the two movable ends of that
 * band consistent while they are dragged, placed by number or locked. SetupGeometry zeroes the
 * snap points, so calcSnapPoints has to run after it and before the editing functions, which
 * measure from them. Dragging works from points to numbers: it moves the end point and derives the
 * overstand on release. SetEndPosition works the other way, from an overstand to the points.
 * DragEnd also relies on the direction and length that calc_Rectangle last stored.
 */
#include "app/model/stripes/stripe.h"

#include <algorithm>
#include <cmath>

#include "app/model/circular_wall.h"
#include "app/model/scaffold/stripe_settings.h"
#include "app/model/stripes/relation.h"
#include "app/model/stripes/stripe_hooks.h"
#include "app/model/stripes/stripe_host.h"
#include "app/model/wall.h"
#include "platform/base/numbers.h"

namespace {

// 3*pi/2 as the single-precision value the end-offset test compares with.
constexpr double kThreeHalfPiF = 4.71238899230957;

// Width of a console kind, unless it is switched off by an extension 'M'.
int32_t ConsoleWidth(const TStripeSettings& settings, char fieldKind) {
    // A kind that is not found counts as width 0 too, so the caller can add and subtract the
    // result untested.
    const TLF_Kind* kind = settings.FindLFKind('Z', fieldKind);
    return kind != nullptr && kind->FindExtension('M') == nullptr ? kind->Width : 0;
}

// Distance of two points truncated to whole millimetres (a long way off
// saturates short of the end markers).
int32_t WholeMillimetres(const t_IntPoint& a, const t_IntPoint& b) {
    // The cap is applied in double, before the cast, because converting an out-of-range double to
    // int32_t is undefined.
    return static_cast<int32_t>(std::min(PointDistance(a, b), double(kOverstandAtMax - 1)));
}

// A plan step in polar form, angle in radians and z kept: (1, 2) moved by 0.5 at angle 0 gives
// (1.5, 2).
t_Point Moved(const t_Point& p, double angle, double d) {
    return {p.x + d * std::cos(angle), p.y + d * std::sin(angle), p.z};
}

}  // namespace

// The scaffold flag has to be set before SetupGeometry runs, which reads it to decide whether the
// line coefficients are computed.
TStripe::TStripe(c_Wall* wall, const TStripeSettings& settings) : Wall(wall) {
    if (wall != nullptr) {
        Wall_No = wall->m_number;
        ScaffoldFlag = wall->m_scaffold != 0;
    }
    SetupGeometry(settings);
}

c_CircWall* TStripe::CircularWall() const {
    if (Wall == nullptr || Wall->m_kind != c_Wall::kCircularKind) return nullptr;
    return dynamic_cast<c_CircWall*>(Wall);
}

c_StripeHost* TStripe::Host() const {
    return Wall != nullptr ? StripeHostOf(Wall->m_doc) : nullptr;
}

// The result is in metres while both distances are millimetres. On a wall outside its surface
// radius, a radius of 5 m and an inner distance of 300 give 5.3.
double TStripe::CircleRadius(const c_CircWall& wall) const {
    return wall.m_radius <= wall.m_surfaceRadius ? wall.m_radius - CircleDistance / 1000.0
                                                 : wall.m_radius + InnerDistance / 1000.0;
}

// ---------------------------------------------------------------- geometry

void TStripe::SetupGeometry(const TStripeSettings& settings) {
    Layer = settings.Layer_No;
    // Nothing of an earlier setup may survive here: old snap points would belong to other
    // distances.
    LeftOverstand = RightOverstand = 0;
    LeftSnapMax = RightSnapMax = LeftSnapInt = RightSnapInt = {};
    LeftSnapMin = RightSnapMin = LeftBasePoint = RightBasePoint = {};
    LeftEndPoint = RightEndPoint = LeftDragStart = RightDragStart = {};
    InnerLineStart = InnerLineEnd = OuterLineStart = OuterLineEnd = {};
    LeftJoined = RightJoined = false;
    LeftSavedOverstand = RightSavedOverstand = 0;

    const TLF_Kind* mainKind = settings.FindLFKind('Z', 'H');
    const int32_t outerConsole = ConsoleWidth(settings, 'A');
    const int32_t innerConsole = ConsoleWidth(settings, 'I');
    if (mainKind != nullptr) {
        // Both consoles widen the band. A main field of 700 with an inner console of 300 and no
        // outer one gives 1000.
        Width = mainKind->Width + innerConsole + outerConsole;
    } else {
        // Without a main field there is no scaffold to plan: an empty stripe.
        Width = 0;
        StripeTrace(platform::CFormat(
            "TStripe::SetupGeometry(): stripe %d has no level/field kind (Z, H), geometry cleared",
            Wall_No));
    }
    // The inner console fills part of the gap to the wall: a wall distance of 400 less a console
    // of 300 leaves 100.
    InnerDistance = settings.Wall_Distance - innerConsole;
    CircleDistance = settings.Circle_Distance;
    AngleMode = settings.Angle_Mode;
    CircleMode = settings.Circle_Mode;
    if (Wall == nullptr) {
        ClearGeometry();
        return;
    }

    const t_Point& start = Wall->m_planStart;
    const t_Point& end = Wall->m_planEnd;
    const t_Point& n = Wall->m_normal;
    // Wall heights are metres and the settings millimetres: a start at 10.0 m with an eaves
    // distance of 500 gives 9500.
    TopHeight = TruncMillimetres(start.z - settings.Eaves_Distance / 1000.0);

    const double d = InnerDistance / 1000.0;
    const double dOuter = (Width + InnerDistance) / 1000.0;
    // With an inner distance of 300 and a width of 700 the lines lie 0.3 m and 1.0 m from the wall
    // line. Both ends share the one plan normal here, whereas the corners further down use each
    // end's own normal angle.
    InnerLineStart = ToIntPointTruncated(start + n * d);
    InnerLineEnd = ToIntPointTruncated(end + n * d);
    OuterLineStart = ToIntPointTruncated(start + n * dOuter);
    OuterLineEnd = ToIntPointTruncated(end + n * dOuter);

    // ClearGeometry in the other branch turns the scaffold flag off, and nothing in this function
    // turns it on again. A later setup therefore lands in that branch too, unless the flag is set
    // first.
    if (ScaffoldFlag && mainKind != nullptr) {
        const t_IntPoint ws = ToIntPointTruncated(start);
        const t_IntPoint we = ToIntPointTruncated(end);
        StraightLineCoefficients(ws.x, ws.y, we.x, we.y, WallLine[0], WallLine[1], WallLine[2]);
        StraightLineCoefficients(InnerLineStart.x, InnerLineStart.y, InnerLineEnd.x, InnerLineEnd.y,
                                 InnerLine[0], InnerLine[1], InnerLine[2]);
        StraightLineCoefficients(OuterLineStart.x, OuterLineStart.y, OuterLineEnd.x, OuterLineEnd.y,
                                 OuterLine[0], OuterLine[1], OuterLine[2]);
    } else {
        std::fill(std::begin(WallLine), std::end(WallLine), 0.0f);
        std::fill(std::begin(InnerLine), std::end(InnerLine), 0.0f);
        std::fill(std::begin(OuterLine), std::end(OuterLine), 0.0f);
        ClearGeometry();
    }

    LeftLocked = RightLocked = false;
    CalcStripeRectangleOf(*Wall, *this);

    const double a0 = Wall->GetNormalAngle(0.0);
    const double a1 = Wall->GetNormalAngle(1.0);
    const double across = Width / 1000.0;
    double out = InnerDistance / 1000.0;
    if (const c_CircWall* circ = CircularWall();
        circ != nullptr && circ->m_radius < circ->m_surfaceRadius) {
        // A concave wall's normal angle points to the centre, where its band
        // lies: the corners sit the circle distance and then the width
        // further in, on the band's edges.
        out = CircleDistance / 1000.0;
    }
    const double top = TopHeight / 1000.0;
    // Each end gets its corner pair along its own normal, since the two angles can differ on a
    // circular wall. At angle 0 with 0.3 out and 0.7 across, the inner corner lies 0.3 m and the
    // outer one 1.0 m from the wall's end in x.
    InnerStart = {start.x + out * std::cos(a0), start.y + out * std::sin(a0), top};
    InnerEnd = {end.x + out * std::cos(a1), end.y + out * std::sin(a1), top};
    OuterStart = {InnerStart.x + across * std::cos(a0), InnerStart.y + across * std::sin(a0), top};
    OuterEnd = {InnerEnd.x + across * std::cos(a1), InnerEnd.y + across * std::sin(a1), top};
    LeftEndAngle = a0;
    RightEndAngle = a1;
}

// Locks, joins, saved overstands, drag origins, edge lines, width and distances keep their values.
void TStripe::ClearGeometry() {
    ScaffoldFlag = false;
    Layer = -1;
    LeftSnapMax = RightSnapMax = LeftSnapInt = RightSnapInt = {};
    LeftSnapMin = RightSnapMin = LeftBasePoint = RightBasePoint = {};
    LeftEndPoint = RightEndPoint = {};
    LeftOverstand = RightOverstand = 0;
}

// Needs a wall. A circular wall is stepped along the normal at the end in question, because
// m_normal is one direction for the whole wall.
t_Point TStripe::WallEndMovedOut(StripeSide side) const {
    const t_Point& p = side == StripeSide::Left ? Wall->m_planStart : Wall->m_planEnd;
    const double d = InnerDistance / 1000.0;
    if (Wall->m_kind == c_Wall::kCircularKind) {
        return Moved(p, Wall->GetNormalAngle(side == StripeSide::Left ? 0.0 : 1.0), d);
    }
    return {p.x + Wall->m_normal.x * d, p.y + Wall->m_normal.y * d, p.z};
}

void TStripe::SnapPointsOfEnd(StripeSide side, c_Wall* neighbour) {
    if (neighbour != nullptr && neighbour->m_scaffold != 0) {
        const c_StripeHost* host = Host();
        const TRelation* rel =
            host != nullptr ? host->LookupRelation(neighbour->m_number, Wall_No) : nullptr;
        if (rel == nullptr) return;  // the snap points stay as they are
        // The left end is the secondary side of its relation, the right end the primary.
        const bool primary = side == StripeSide::Right;
        // Where stripe 1's right end meets stripe 2's left end, stripe 1 reads the primary points
        // and stripe 2 the secondary ones.
        SnapMin(side) = rel->SnapMin(primary);
        SnapInt(side) = rel->SnapInt(primary);
        SnapMax(side) = rel->SnapMax(primary);
        return;
    }
    const t_Point p = WallEndMovedOut(side);
    // The left end rounds, the right end truncates: both stay as the
    // rigging kernel has always received them.
    const t_IntPoint q = side == StripeSide::Left ? ToIntPoint(p) : ToIntPointTruncated(p);
    // With all three points equal the end has no range to snap within. Released exactly there, it
    // is recorded as kOverstandAtMin, because EndDrag tests the minimum first.
    SnapMin(side) = SnapInt(side) = SnapMax(side) = q;
}

void TStripe::calcSnapPoints() {
    StripeTrace("TStripe::calcSnapPoints()");
    if (Wall == nullptr) return;
    c_Wall* left = Wall->m_prevWall;
    c_Wall* right = Wall->m_nextWall;
    const c_StripeHost* host = Host();
    if ((left == nullptr || right == nullptr) && host != nullptr) {
        // Linked neighbours take precedence; relations only fill a side that has no link. The
        // flags are separate from the pointers so that the first matching relation settles a side
        // even if GetWall returns null.
        bool leftKnown = left != nullptr;
        bool rightKnown = right != nullptr;
        const int count = host->GetRelationCount();
        for (int i = 0; i < count && !(leftKnown && rightKnown); ++i) {
            const TRelation* rel = host->GetRelationAt(i);
            if (rel == nullptr) continue;
            // Kind 'I' contacts are passed over, since there the stripe's end does not meet the
            // other stripe's end.
            if (!leftKnown && rel->Sec_Stripe_No == Wall_No && rel->Sec_Connect_Kind == 'B') {
                left = host->GetWall(rel->Prim_Stripe_No);
                leftKnown = true;
            }
            if (!rightKnown && rel->Prim_Stripe_No == Wall_No && rel->Prim_Connect_Kind == 'E') {
                right = host->GetWall(rel->Sec_Stripe_No);
                rightKnown = true;
            }
        }
    }
    SnapPointsOfEnd(StripeSide::Left, left);
    SnapPointsOfEnd(StripeSide::Right, right);
}

void TStripe::calc_Rectangle() {
    StripeTrace("TStripe::calc_Rectangle()");
    if (Wall != nullptr) {
        OffsetVector = {Wall->m_normal.x * Width / 1000.0, Wall->m_normal.y * Width / 1000.0, 0.0};
    }
    // The vector points from the right end to the left: ends at (0, 0) and (4000, 0) give (-4, 0)
    // and length 4. DragEnd depends on this sign. Widening to double first keeps the integer
    // subtraction from overflowing.
    Direction[0] = static_cast<float>((double(LeftEndPoint.x) - RightEndPoint.x) / 1000.0);
    Direction[1] = static_cast<float>((double(LeftEndPoint.y) - RightEndPoint.y) / 1000.0);
    Length = static_cast<float>(PointDistance(LeftEndPoint, RightEndPoint) / 1000.0);
    WidthMetres = static_cast<float>(Width / 1000.0);
}

float TStripe::GetMinLength() const {
    StripeTrace("TStripe::GetMinLength()");
    return static_cast<float>(PointDistance(LeftSnapMin, RightSnapMin) / 1000.0);
}

// ----------------------------------------------------------------- dragging

void TStripe::begin_Drag(int /*end*/) {
    // DragEnd adds the whole displacement to these origins, not to the last position, so repeated
    // calls during one drag do not accumulate.
    StripeTrace("TStripe::begin_Drag()");
    LeftDragStart = LeftEndPoint;
    RightDragStart = RightEndPoint;
}

void TStripe::DragLeftEnd(float dx, float dy) {
    DragEnd(StripeSide::Left, dx, dy);
}
void TStripe::DragRightEnd(float dx, float dy) {
    DragEnd(StripeSide::Right, dx, dy);
}

void TStripe::DragEnd(StripeSide side, double dx, double dy) {
    const double length = Length;
    // Coincident ends leave no direction to move along.
    if (!(length > 1e-9)) return;
    const double ux = Direction[0];
    const double uy = Direction[1];
    // Projects the displacement on the stripe's direction, so sideways movement is dropped; t is
    // in metres, positive from right to left. With direction (-4, 0) and length 4, dragging the
    // left end by dx = -1 gives t = 1 and moves it to x = -1.
    const double t = (dx * ux + dy * uy) / length;
    t_Point p = DragStart(side).Metres() + t_Point(ux, uy, 0.0) * (t / length);

    // A snapped or clamped end takes the exact millimetre point; only a free
    // position is truncated.
    std::optional<t_IntPoint> exact;
    // After a hit, p moves to that snap point and the next ones are measured from there, so the
    // last hit wins. With the intersection at 0, the maximum at 150 mm and p at -100 mm, the
    // intersection catches p and the maximum then takes it.
    for (const t_IntPoint* snap : {&SnapInt(side), &SnapMax(side), &SnapMin(side)}) {
        if (p.PlanDistance(snap->Metres()) < 0.2) {
            p = snap->Metres();
            exact = *snap;
        }
    }
    // Meeting the other end overrides a snap. At length 4, dragging the right end by dx = -5 gives
    // t = 5, so it stops on the left end point.
    if (side == StripeSide::Left && t <= -length) exact = RightEndPoint;
    if (side == StripeSide::Right && t > length) exact = LeftEndPoint;

    const t_IntPoint q = exact ? *exact : ToIntPointTruncated(p);
    EndPoint(side) = q;
    // Provisional: EndDrag settles the base point, and the overstand is not updated until then.
    BasePoint(side) = q;
}

void TStripe::end_Drag(int side) {
    EndDrag(SideFromDragEnd(side));
}

void TStripe::EndDrag(StripeSide side) {
    StripeTrace("TStripe::end_Drag()");
    // Runs first because it stores a measured overstand, which the marker cases below replace.
    // Their exact comparison works because DragEnd stores a snapped point unrounded.
    CalcEndOffset(side);
    const t_IntPoint e = EndPoint(side);
    if (e == SnapMin(side)) {
        BasePoint(side) = e;
        Overstand(side) = kOverstandAtMin;
    } else if (e == SnapMax(side)) {
        BasePoint(side) = e;
        Overstand(side) = kOverstandAtMax;
    } else {
        // The base point follows the end until the end passes the minimum inward or the maximum
        // outward, then stays on that snap point. For a right end with its minimum at 3700 and the
        // other side's maximum at 0, release at 3500 puts the base at 3700.
        const t_IntPoint far = SnapMax(OtherSide(side));
        if (PointBetween(e, far, SnapInt(side))) {
            BasePoint(side) = PointBetween(e, far, SnapMin(side)) ? SnapMin(side) : e;
        } else if (PointBetween(SnapInt(side), e, far)) {
            BasePoint(side) = PointBetween(SnapMax(side), e, far) ? SnapMax(side) : e;
        }
    }
    if (Wall != nullptr) CalcStripeRectangleOf(*Wall, *this);
}

// ------------------------------------------------------------ end placement

void TStripe::SetEndPosition(int end, int32_t overstand) {
    SetEndPosition(SideFromEndNumber(end), overstand);
}

void TStripe::SetEndPosition(StripeSide side, int32_t overstand) {
    Overstand(side) = overstand;
    if (overstand == kOverstandAtMax || overstand == kOverstandAtMin) {
        const t_IntPoint p = overstand == kOverstandAtMax ? SnapMax(side) : SnapMin(side);
        BasePoint(side) = EndPoint(side) = p;
        return;
    }
    const bool left = side == StripeSide::Left;
    const double v = overstand / 1000.0;
    const t_Point start = SnapInt(side).Metres();
    t_Point result;
    const c_CircWall* circ = CircularWall();
    const double radius = circ != nullptr ? CircleRadius(*circ) : 0.0;
    // Only a negative overstand follows the arc; a positive one leaves the circle in a straight
    // line. A radius near zero also goes straight, as it could not serve as a divisor.
    if (circ != nullptr && overstand < 0 && std::fabs(radius) > 1e-9) {
        // Inward along the stripe circle: turn the intersection point about
        // the centre by the arc length over the radius.
        const bool inside = circ->m_radius <= circ->m_surfaceRadius;
        // The turning sense flips with the side and with whether the stripe runs inside. On an
        // inside stripe of radius 5 m, -500 at the right end gives an arc of 0.5 and an angle of
        // +0.1 rad; the left end gets -0.1.
        const double arc = (inside ? !left : left) ? -v : v;
        const double angle = arc / radius;
        const double cx = circ->m_centreX;
        const double cy = circ->m_centreY;
        const double dx = start.x - cx;
        const double dy = start.y - cy;
        result = {cx + dx * std::cos(angle) - dy * std::sin(angle),
                  cy + dx * std::sin(angle) + dy * std::cos(angle), 0.0};
    } else {
        // A quarter turn from the normal, forward for the right end and back for the left, so a
        // positive overstand lengthens the stripe at either end. With a normal at 270 degrees the
        // right end moves along +x and the left along -x.
        const double a = EndAngle(side) + kHalfPiF - (left ? kPiF : 0.0);
        result = Moved(start, a, v);
    }
    BasePoint(side) = EndPoint(side) = ToIntPoint(result);
}

int32_t TStripe::CalcEndOffset(int end) {
    return CalcEndOffset(SideFromEndNumber(end));
}

int32_t TStripe::CalcEndOffset(StripeSide side) {
    const bool left = side == StripeSide::Left;
    const t_Point i = SnapInt(side).Metres();
    const t_Point e = EndPoint(side).Metres();
    const double d = e.PlanDistance(i);
    // End points are whole millimetres, so this means both coincide in plan and there is no
    // direction to take a sign from.
    if (d < 1e-5) {
        Overstand(side) = 0;
        return 0;
    }
    // On a circular wall, an end that fails the test below keeps this straight positive distance,
    // matching how SetEndPosition places a positive overstand.
    double offset = d;
    if (const c_CircWall* circ = CircularWall(); circ == nullptr) {
        // The same outward direction as in SetEndPosition. An end lying more than a quarter turn
        // off it, as seen from the intersection, is on the inward side and counts negative.
        const double a = EndAngle(side) + kHalfPiF - (left ? kPiF : 0.0);
        const double b = PolarAngle(e, i);
        const double diff = WrapRadians(std::fabs(a - b));
        if (diff > kHalfPiF && diff < kThreeHalfPiF) offset = -d;
    } else {
        const double r1 = circ->m_radius;
        const double r2 = circ->m_surfaceRadius;
        const double radius = CircleRadius(*circ);
        const t_Point c{circ->m_centreX, circ->m_centreY, 0.0};
        if (PointBetween(EndPoint(side), SnapMin(side), SnapInt(side)) ||
            e.PlanDistance(c) <= radius + 0.001) {
            double a = EndAngle(side);
            // Where the normal points to the centre, half a turn converts it into the angle at
            // which the centre sees the wall's end, comparable with b.
            if (r2 >= r1) a = a < kPiF ? a + kPiF : a - kPiF;
            const double b = PolarAngle(e, c);
            const double gap = std::fabs(a - b);
            if ((side == StripeSide::Right) == (r2 < r1)) {
                // A large gap with b above a means the angles straddle zero, so a full turn is
                // added. For a = 0.1, b = 6.2 and radius 5, the arc is 0.1832 rad and the offset
                // about -0.916 m. The other branch mirrors this for the opposite turning sense.
                offset =
                    (b < a || gap < kHalfPiF) ? -(a - b) * radius : -(a + kTwoPiF - b) * radius;
            } else {
                offset =
                    (b <= a && gap >= kHalfPiF) ? -(b + kTwoPiF - a) * radius : -(b - a) * radius;
            }
        }
    }
    // Never let a computed offset read as one of the two end markers.
    const int32_t result =
        std::clamp(RoundMillimetres(offset), kOverstandAtMin + 1, kOverstandAtMax - 1);
    Overstand(side) = result;
    return result;
}

void TStripe::ToggleFixedEnd(int end) {
    ToggleFixedEnd(SideFromEndNumber(end));
}

void TStripe::ToggleFixedEnd(StripeSide side) {
    bool& locked = Locked(side);
    if (!locked) {
        locked = true;
        const int32_t v = Overstand(side);
        const bool joined = Joined(side);
        // Locking replaces a marker by the distance it stands for: a maximum 300 mm beyond the
        // intersection becomes 300. The floor of 10 keeps coinciding snap points from giving 0. A
        // joined end keeps its marker.
        if (v == kOverstandAtMax && !joined) {
            SetEndPosition(side, std::max(WholeMillimetres(SnapInt(side), SnapMax(side)), 10));
        } else if (v == kOverstandAtMin && !joined) {
            SetEndPosition(side, -std::max(WholeMillimetres(SnapMin(side), SnapInt(side)), 10));
        } else if (v == 0) {
            // A locked end gets a nonzero overstand here as well, 10 mm inward except for a joined
            // left end, which goes 10 mm outward.
            SetEndPosition(side, joined && side == StripeSide::Left ? 10 : -10);
        }
        return;
    }
    locked = false;
    // Locking does not write this value, so it must be set beforehand for the end to return
    // anywhere but the intersection, which is what the 0 from setup selects. Only the two markers
    // and 0 reposition the points.
    const int32_t saved = SavedOverstand(side);
    Overstand(side) = saved;
    if (saved == kOverstandAtMax) {
        EndPoint(side) = BasePoint(side) = SnapMax(side);
    } else if (saved == kOverstandAtMin) {
        EndPoint(side) = BasePoint(side) = SnapMin(side);
    } else if (saved == 0) {
        EndPoint(side) = BasePoint(side) = SnapInt(side);
    }
    if (Wall != nullptr) CalcStripeRectangleOf(*Wall, *this);
}
