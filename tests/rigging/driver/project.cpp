/*
 * Turns a parsed fixture into the records a kernel would be handed: corner geometry, relations and
 * one stripe record per wall with a scaffold. Each stripe first becomes a strip in plan with an
 * inner and an outer edge; strips of joined walls are then intersected to find the corner points.
 * Relations written in the fixture come after the automatic ones so that they can change them, and
 * stripe records come last because their ends are read from the corners. Geometry runs in metres
 * as double and returns to whole millimetres when a point is stored.
 */
#include "tests/rigging/driver/project.h"

#include <cmath>

namespace rigtest {

namespace {

constexpr double kTwoPiF = 6.2831854820251465;   // 2π as a 32-bit real
constexpr double kPiF = 3.1415927410125732;      // π as a 32-bit real
constexpr double kHalfPiF = 1.5707963705062866;  // π/2 as a 32-bit real

struct Vec {
    double x = 0;
    double y = 0;
};
Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y};
}
Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y};
}
Vec operator*(double s, Vec a) {
    return {s * a.x, s * a.y};
}

Vec Metres(const TRecPoint& p) {
    return {p.X / 1000.0, p.Y / 1000.0};
}

// Halves go up, also below zero: -2.5 mm becomes -2, where std::round would give -3.
TRecPoint Rounded(Vec v) {
    return {static_cast<int32_t>(std::floor(v.x * 1000 + 0.5)),
            static_cast<int32_t>(std::floor(v.y * 1000 + 0.5))};
}

// Drops the fraction towards zero, so 9999.7 mm becomes 9999 and -2.7 mm becomes -2.
TRecPoint Truncated(Vec v) {
    return {static_cast<int32_t>(std::trunc(v.x * 1000)),
            static_cast<int32_t>(std::trunc(v.y * 1000))};
}

// The plan geometry of one stripe along a straight wall.
struct StripeShape {
    double angle = 0;          // the wall normal's plan direction, radians
    double innerDistance = 0;  // metres
    double width = 0;          // metres
    Vec start, end;            // the wall's plan points, metres
    // The strip's edges: inner is the one nearer the wall, outer lies width further along the
    // normal.
    Vec innerStart, innerEnd, outerStart, outerEnd;
};

StripeShape ShapeOf(const WallEntry& wall, const StripeSettings& s) {
    StripeShape shape;
    shape.start = Metres(wall.rec.Wall_Begin);
    shape.end = Metres(wall.rec.Wall_End);
    const Vec along = shape.end - shape.start;
    const double length = std::hypot(along.x, along.y);
    // The front (scaffold side) lies to the right of the wall's direction.
    const Vec normal = length > 0 ? Vec{along.y / length, -along.x / length} : Vec{0, -1};
    // acos covers just 0 to π, so a normal pointing to negative y is mirrored into the second half
    // turn. A wall running along +x has the normal (0, -1) and gets about 270 degrees; a wall of
    // zero length is given that same normal, which avoids dividing by zero.
    const double a = std::acos(normal.x);
    shape.angle = normal.y >= 0 ? a : kTwoPiF - a;
    const LfKind* main = s.FindLf('Z', 'H');
    const LfKind* outerConsole = s.FindLf('Z', 'A');
    const LfKind* innerConsole = s.FindLf('Z', 'I');
    const int32_t wa = outerConsole ? outerConsole->width : 0;
    const int32_t wi = innerConsole ? innerConsole->width : 0;
    shape.width = ((main ? main->width : 0) + wi + wa) / 1000.0;
    // An inner console fills part of the gap to the wall, so it widens the strip and moves its
    // inner edge closer. With wall_distance 600, an inner console of 300 and a main width of 700,
    // the edge lies at 0.3 m and the width is 1.0 m.
    shape.innerDistance = (s.wall_distance - wi) / 1000.0;
    const Vec dir{std::cos(shape.angle), std::sin(shape.angle)};
    shape.innerStart = shape.start + shape.innerDistance * dir;
    shape.innerEnd = shape.end + shape.innerDistance * dir;
    shape.outerStart = shape.innerStart + shape.width * dir;
    shape.outerEnd = shape.innerEnd + shape.width * dir;
    return shape;
}

// Where the line through p along angle a1 + π/2 meets the one through q along
// a2 + π/2; p itself for parallel lines.
Vec Intersection(Vec p, double a1, Vec q, double a2) {
    const Vec u{10 * std::cos(a1 + kHalfPiF), 10 * std::sin(a1 + kHalfPiF)};
    const Vec v{10 * std::cos(a2 + kHalfPiF), 10 * std::sin(a2 + kHalfPiF)};
    // Both directions have length 10, so det is 100 times the sine of the angle between the lines,
    // and the limit below treats sines up to 1e-7 as parallel.
    const double det = u.x * v.y - u.y * v.x;
    if (std::fabs(det) <= 1e-5) return p;
    const double t = (v.x * (p.y - q.y) - v.y * (p.x - q.x)) / det;
    return p + t * u;
}

CornerGeometry Corner(const StripeShape& P, const StripeShape& S) {
    CornerGeometry g;
    const double aP = P.angle;
    const double aS = S.angle;
    // Whole turns are added or removed in 32-bit precision: normals at 270 and 0 degrees differ by
    // -270, which becomes 90.
    float angle = static_cast<float>(aS - aP);
    while (angle >= static_cast<float>(kTwoPiF)) angle -= static_cast<float>(kTwoPiF);
    while (angle < 0) angle += static_cast<float>(kTwoPiF);
    // Dividing by the 32-bit π keeps a 32-bit π/2 at exactly 90; the double π would give about
    // 90.0000025 and select another case below.
    g.cornerAngle = angle * 180.0 / kPiF;

    const Vec i = Intersection(P.innerEnd, aP, S.innerStart, aS);
    const Vec o = Intersection(P.outerEnd, aP, S.outerStart, aS);
    const Vec l = Intersection(P.outerEnd, aP, S.innerStart, aS);
    const Vec r = Intersection(P.innerEnd, aP, S.outerStart, aS);
    g.inner = Rounded(i);
    g.outer = Rounded(o);
    const Vec dP = P.width * Vec{std::cos(aP), std::sin(aP)};
    const Vec dS = S.width * Vec{std::cos(aS), std::sin(aS)};
    const double A = g.cornerAngle;
    Vec pMin, pInt, pMax, sMin, sInt, sMax;
    // Up to 180 degrees the scaffold goes round the outside of the corner, above that it sits
    // inside. Each point lies on its own stripe's inner edge; subtracting dP or dS brings an
    // outer-edge point back there. Example: walls (0,0) to (10000,0) to (10000,10000), distance
    // 300, width 700, give primInt (10300,-300) and primMax (11000,-300).
    if (A <= 90) {
        pMin = l - dP, pInt = i, pMax = r, sMin = r - dS, sInt = i, sMax = l;
    } else if (A <= 180) {
        pMin = i, pInt = i, pMax = r, sMin = i, sInt = i, sMax = l;
    } else if (A <= 270) {
        pMin = o - dP, pInt = o - dP, pMax = l - dP, sMin = o - dS, sInt = o - dS, sMax = r - dS;
    } else {
        // The extra quarter turn makes the first line run across the wall, so this is the foot of
        // i + dS on the primary's inner edge.
        pMin = Intersection(i + dS, aP + kHalfPiF, P.innerEnd, aP);
        pInt = o - dP;
        pMax = i;
        sMin = Intersection(i + dP, aS + kHalfPiF, S.innerStart, aS);
        sInt = o - dS;
        sMax = i;
    }
    g.primMin = Rounded(pMin), g.primInt = Rounded(pInt), g.primMax = Rounded(pMax);
    g.secMin = Rounded(sMin), g.secInt = Rounded(sInt), g.secMax = Rounded(sMax);
    return g;
}

// The largest and smallest int32_t are markers; other overstands, say 250, select the middle point
// and do not shift it.
TRecPoint EndPoint(int32_t overstand, TRecPoint min, TRecPoint in, TRecPoint max) {
    if (overstand == 2147483647) return max;
    if (overstand == -2147483647 - 1) return min;
    return in;
}

// Expects a zeroed record: a main field without an entry leaves its height and width untouched.
void FillSettings(TStripeRec& rec, int32_t no, const StripeSettings& s) {
    rec.Stripe_No = no;
    rec.Wall_No = no;
    rec.Layer_No = s.layer;
    rec.Manufact_No = s.manufact;
    rec.System_No = s.system;
    rec.Wrench_Size = s.wrench;
    rec.RightOverstand = s.right_overstand;
    rec.LeftOverstand = s.left_overstand;
    rec.Y_Abs = s.y_abs;
    rec.Wall_Distance = s.wall_distance;
    rec.Circle_Distance = s.circle_distance;
    rec.Eaves_Distance = s.eaves;
    rec.Roof_Distance = s.roof;
    rec.Ladder_Access_Distance = s.ladder_access_distance;
    rec.Ladder_Access_Offset = s.ladder_access_offset;
    rec.Angle_Mode = s.angle_mode;
    rec.Circle_Mode = s.circle_mode;
    const auto width = [&](char level, char field) {
        const LfKind* lf = s.FindLf(level, field);
        return lf ? lf->width : 0;
    };
    struct MainSlots {
        char level;
        int32_t TStripeRec::*height;
        int32_t TStripeRec::*width;
    };
    for (const MainSlots m : {MainSlots{'A', &TStripeRec::Height_AH, &TStripeRec::Width_AH},
                              MainSlots{'Z', &TStripeRec::Height_ZH, &TStripeRec::Width_ZH},
                              MainSlots{'G', &TStripeRec::Height_GH, &TStripeRec::Width_GH}}) {
        if (const LfKind* lf = s.FindLf(m.level, 'H')) {
            rec.*(m.height) = lf->height;
            rec.*(m.width) = lf->width;
            if (m.level == 'G') rec.W_Kind_GH = lf->wKind;
        }
    }
    rec.Width_AA = width('A', 'A');
    rec.Width_AI = width('A', 'I');
    rec.Width_ZA = width('Z', 'A');
    rec.Width_ZI = width('Z', 'I');
    rec.Width_GA = width('G', 'A');
    rec.Width_GI = width('G', 'I');
}

}  // namespace

Project::Project(Fixture fx) : fixture(std::move(fx)) {
    std::map<int32_t, StripeShape> shapes;
    for (const int32_t no : fixture.StripeNumbers()) {
        shapes[no] = ShapeOf(*fixture.FindWall(no), fixture.SettingsOf(no));
    }
    // The corner of every wall and its next wall when both have stripes.
    for (const WallEntry& wall : fixture.walls) {
        const int32_t p = wall.rec.Wall_No;
        // Testing both keys first also keeps the operator[] calls below from inserting empty
        // shapes.
        if (!shapes.contains(p) || !shapes.contains(wall.next)) continue;
        corners[{p, wall.next}] = Corner(shapes[p], shapes[wall.next]);
        // Corners are stored even without automatic relations, since the stripe ends below need
        // them.
        if (!fixture.autoRelations) continue;
        const CornerGeometry& g = corners[{p, wall.next}];
        TRelationRec rel{};
        rel.Prim_Stripe_No = p;
        rel.Sec_Stripe_No = wall.next;
        rel.Prim_Connect_Kind = 'E';
        rel.Sec_Connect_Kind = 'B';
        rel.Rel_Kind = 'D';
        rel.Inner_Int = g.inner;
        rel.Outer_Int = g.outer;
        // The fraction is cut before scaling: 134.7 degrees is stored as 13400.
        rel.CornerAngle = static_cast<int32_t>(g.cornerAngle) * 100;  // whole degrees
        rel.Angle_Mode = fixture.SettingsOf(p).angle_mode;
        relations.push_back(rel);
    }
    for (const RelationEntry& entry : fixture.relations) {
        TRelationRec* rel = nullptr;
        for (TRelationRec& r : relations) {
            // The pair is matched in order, so an entry for 2 1 does not change relation 1 2 but
            // adds another.
            if (r.Prim_Stripe_No == entry.prim && r.Sec_Stripe_No == entry.sec) rel = &r;
        }
        if (rel == nullptr) {
            relations.push_back(TRelationRec{});
            rel = &relations.back();
            rel->Prim_Stripe_No = entry.prim;
            rel->Sec_Stripe_No = entry.sec;
            rel->Prim_Connect_Kind = 'E';
            rel->Sec_Connect_Kind = 'B';
            rel->Rel_Kind = 'D';
            rel->Angle_Mode = fixture.SettingsOf(entry.prim).angle_mode;
        }
        if (entry.primKind) rel->Prim_Connect_Kind = *entry.primKind;
        if (entry.secKind) rel->Sec_Connect_Kind = *entry.secKind;
        if (entry.relKind) rel->Rel_Kind = *entry.relKind;
        if (entry.angle) rel->CornerAngle = *entry.angle;
    }

    for (const auto& [no, shape] : shapes) {
        const WallEntry& wall = *fixture.FindWall(no);
        const StripeSettings& s = fixture.SettingsOf(no);
        TStripeRec rec{};
        FillSettings(rec, no, s);
        const Vec dir{std::cos(shape.angle), std::sin(shape.angle)};
        // Left end: the corner with the previous wall, else the wall's begin
        // moved out (rounded); right end: the corner with the next wall, else
        // the wall's end moved out (truncated).
        const int32_t prev = fixture.PreviousWall(no);
        // A wall is the secondary at its left end and the primary at its right, hence sec points
        // here and prim points below.
        if (const auto c = corners.find({prev, no}); c != corners.end()) {
            rec.LeftSnapMin = c->second.secMin;
            rec.LeftSnapInt = c->second.secInt;
            rec.LeftSnapMax = c->second.secMax;
        } else {
            const TRecPoint p = Rounded(shape.start + shape.innerDistance * dir);
            // At a free end the three points coincide, so the overstand markers make no difference
            // to the cut.
            rec.LeftSnapMin = rec.LeftSnapInt = rec.LeftSnapMax = p;
        }
        if (const auto c = corners.find({no, wall.next}); c != corners.end()) {
            rec.RightSnapMin = c->second.primMin;
            rec.RightSnapInt = c->second.primInt;
            rec.RightSnapMax = c->second.primMax;
        } else {
            const TRecPoint p = Truncated(shape.end + shape.innerDistance * dir);
            rec.RightSnapMin = rec.RightSnapInt = rec.RightSnapMax = p;
        }
        rec.LeftCut2 =
            EndPoint(s.left_overstand, rec.LeftSnapMin, rec.LeftSnapInt, rec.LeftSnapMax);
        rec.RightCut2 =
            EndPoint(s.right_overstand, rec.RightSnapMin, rec.RightSnapInt, rec.RightSnapMax);
        rec.LeftCut1 = rec.LeftCut2;
        rec.RightCut1 = rec.RightCut2;
        stripes[no] = rec;
    }
}

const TStripeRec* Project::FindStripe(int32_t no) const {
    const auto found = stripes.find(no);
    return found == stripes.end() ? nullptr : &found->second;
}

}  // namespace rigtest
