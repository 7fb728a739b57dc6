/*
 * Lays strips of a given width beside the segments of a polyline, makes neighbouring strips meet
 * at the corners and fills them with rectangles whose lengths come from a list. TGPath owns the
 * points and the areas, one area per pair of successive points, linked to their neighbours by
 * plain pointers. CalcAreas drives the work: it resets the distances, lays out default corners for
 * the areas, then trims and fills them front to back, since trimming reads the neighbours'
 * corners. In floating mode leftover gaps shift the neighbours and the layout is worked out again.
 * Drawing, text output and TGPaths build on these results.
 */
#include "utility/gpath.h"

#include <chrono>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "common/globals.h"
#include "platform/base/numbers.h"

namespace fwutil {

namespace {

// Point arithmetic in single precision, each operation rounded to single.
TPointF PtAdd(TPointF a, TPointF b) {
    return {a.x + b.x, a.y + b.y};
}
TPointF PtSub(TPointF a, TPointF b) {
    return {a.x - b.x, a.y - b.y};
}
TPointF PtScale(TPointF a, float f) {
    return {a.x * f, a.y * f};
}
float PtLength(TPointF a) {
    // The squares are formed in double: a coordinate of 1e30 squared would overflow single
    // precision.
    return static_cast<float>(std::sqrt(double(a.x) * a.x + double(a.y) * a.y));
}
TPointF PtMid(TPointF a, TPointF b) {
    return {(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f};
}
// A distance plus a width, formed in double and rounded once.
float GpDistWidth(float dist, float width) {
    return static_cast<float>(static_cast<double>(dist) + static_cast<double>(width));
}
double GpDegrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}
double GpClampUnit(double v) {
    // Rounding can push the product of two unit vectors just past 1, for which asin would return
    // not-a-number.
    return v < -1.0 ? -1.0 : (v > 1.0 ? 1.0 : v);
}

}  // namespace

// Treats both pairs as endless lines and solves them by determinants. For a=(0,0), b=(10,0),
// c=(4,-2), d=(4,5): f1 = 0, f2 = -28, det = 70, so x = (-10 * -28) / 70 = 4 and y = 0. The
// pointer parallel may be null.
TPointF LineIntersection(TPointF a, TPointF b, TPointF c, TPointF d, bool* parallel) {
    // The three terms are kept in single precision; each is worked out in
    // double from the single corners, and so is the point.
    using D = double;
    const float f1 = static_cast<float>(D(b.x) * a.y - D(a.x) * b.y);
    const float f2 = static_cast<float>(D(d.x) * c.y - D(c.x) * d.y);
    const float det =
        static_cast<float>((D(b.y) - a.y) * (D(c.x) - d.x) - (D(d.y) - c.y) * (D(a.x) - b.x));
    // Only an exact zero counts as parallel here. Nearly parallel lines whose point overflows
    // single precision fail the finite test below and take the same fallback.
    if (det != 0.0f) {
        const TPointF p{static_cast<float>(((D(a.x) - b.x) * f2 - (D(c.x) - d.x) * f1) / det),
                        static_cast<float>(((D(d.y) - c.y) * f1 - (D(b.y) - a.y) * f2) / det)};
        if (std::isfinite(p.x) && std::isfinite(p.y)) {
            if (parallel) *parallel = false;
            return p;
        }
    }
    if (parallel) *parallel = true;
    // The point of the first line nearest to c: where a segment turns back
    // on itself the corner collapses there instead of flying off.
    const TPointF ab = PtSub(b, a);
    const double lengthSquared = double(ab.x) * ab.x + double(ab.y) * ab.y;
    if (lengthSquared == 0.0 || !std::isfinite(lengthSquared)) return a;
    const TPointF ac = PtSub(c, a);
    // The share of the way from a to b, not limited to 0..1. With a=(0,0), b=(10,0) and c=(3,5) it
    // is 30 / 100 = 0.3, which gives the point (3,0).
    const double t = (double(ac.x) * ab.x + double(ac.y) * ab.y) / lengthSquared;
    const TPointF p{static_cast<float>(a.x + t * ab.x), static_cast<float>(a.y + t * ab.y)};
    return std::isfinite(p.x) && std::isfinite(p.y) ? p : a;
}

// Expects unit vectors and returns 180 plus the signed turn from a to b, so straight on is 180.
// asin alone covers turns up to 90 degrees; a negative dot product marks a sharper one. A turn of
// +120 has s = 60 and c = -30: 240 + 60 = 300. A turn of -120 has s = -60: 120 - 60 = 60.
double TurnAngle(TPointF a, TPointF b) {
    const double cross = double(a.x) * b.y - double(a.y) * b.x;
    const double dot = double(a.x) * b.x + double(a.y) * b.y;
    const double s = GpDegrees(std::asin(GpClampUnit(cross)));
    const double c = GpDegrees(std::asin(GpClampUnit(dot)));
    double r = s + 180.0;
    if (c < 0.0) {
        if (r >= 180.0) {
            r = r - 2.0 * c;
        } else {
            r = r + 2.0 * c;
        }
    }
    return r;
}

// The limits are not symmetric: 90 belongs to kind 1 and 135 to kind 2, while 225 still belongs to
// kind 4 and 270 to kind 6. The test for straight on comes first, so that rounding noise around
// 180 does not become kind 2 or 4.
int CornerKind(double t) {
    if (std::fabs(t - 180.0) <= 1e-12) return 3;
    if (t < 90.0) return 0;
    if (t < 135.0) return 1;
    if (t < 180.0) return 2;
    if (t >= 270.0) return 6;
    if (t > 225.0) return 5;
    if (t > 180.0) return 4;
    // Reached when t is not a number, since every comparison above is then false; the corner is
    // left untrimmed.
    return 3;
}

// ------------------------------------------------------------------ TField

TPointF TField::Center() const {
    // Corners 0 and 2 lie diagonally opposite, so their middle is the centre of the rectangle.
    return PtMid(FPoints[0], FPoints[2]);
}

float TField::Len() const {
    return PtLength(PtSub(FPoints[1], FPoints[0]));
}

// ------------------------------------------------------------------- TArea

TPointF TArea::Center() const {
    return PtMid(Points[0], Points[2]);
}

void TArea::SetPoint(TPointF p1, TPointF p2) {
    P1 = p1;
    P2 = p2;
    CalcAreaDefault();
}

// Fixes the corner order the rest relies on: 0 and 1 are the start and end of the inner edge, 2
// and 3 the end and start of the outer one. P1=(0,0), P2=(100,0), Dist 10 and Width 20 give
// (0,10), (100,10), (100,30), (0,30).
void TArea::SetDefaultCorners() {
    const float outer = GpDistWidth(Dist, Width);
    Points[0] = PtAdd(P1, PtScale(DirN, Dist));
    Points[1] = PtAdd(P2, PtScale(DirN, Dist));
    Points[2] = PtAdd(P2, PtScale(DirN, outer));
    Points[3] = PtAdd(P1, PtScale(DirN, outer));
}

void TArea::CalcAreaDefault() {
    DirP = PtSub(P2, P1);
    Len = PtLength(DirP);
    // Also true when Len is not a number. The area then keeps its old normal and corners, and DirP
    // stays unscaled, which is why CalcArea does not trim against neighbours this short.
    if (!(Len > 1.0f)) return;
    DirP = {DirP.x / Len, DirP.y / Len};
    // The direction turned by a quarter: (1,0) gives (0,1). A positive Dist puts the strip on this
    // side.
    DirN = {-DirP.y, DirP.x};
    SetDefaultCorners();
    // Measured against the negative x axis: a segment along +x gives 360 - 360 = 0, one along +y
    // gives 360 - 90 = 270.
    TextAngle = static_cast<float>(360.0 - TurnAngle({-1.0f, 0.0f}, DirP));
}

// Needs a previous area with a unit direction; CalcArea checks both. The corners move along this
// strip's own edge lines, so the neighbour can still intersect with those lines afterwards.
void TArea::TrimStart() {
    const TArea& prev = *PrevArea;
    TRectAngle& a = Points;
    const TRectAngle& b = prev.Points;
    const float w = Width;
    // Half the sum of both normals points along the bisector of the corner. This first point just
    // gives the direction; the next line moves it to the outer edge. When the path turns exactly
    // back the normals cancel and Q1 stays on P1.
    Q1 = PtAdd(P1, PtScale(PtScale(PtAdd(DirN, prev.DirN), 0.5f), GpDistWidth(Dist, w)));
    Q1 = LineIntersection(P1, Q1, a[2], a[3]);
    const int kind = CornerKind(TurnAngle(prev.DirN, DirN));
    // Both helpers put the second corner one width away along the normal, so the end stays square.
    // They differ in the corner that is kept: a[0] here, a[3] in fromOuter.
    const auto fromInner = [&] { a[3] = PtAdd(a[0], PtScale(DirN, w)); };
    const auto fromOuter = [&] { a[0] = PtSub(a[3], PtScale(DirN, w)); };
    // Kinds 0 to 2 turn away from the strip's side and open a wedge between the strips; kinds 4 to
    // 6 turn towards it and make them overlap. The dominance flags matter for kinds 0, 1 and 6.
    switch (kind) {
        case 0:
            if (PrevDominants) {
                // A strip that runs on through an open corner may later be lengthened at this end
                // by CalcFields.
                PrevCanGap = true;
                a[0] = LineIntersection(a[0], a[1], P1, Q1);
                // If the point on the bisector lies nearer to the corner than the outer edge
                // distance, the strip starts at the previous outer edge line instead.
                if (PtLength(PtSub(P1, a[0])) < GpDistWidth(Dist, w)) {
                    a[0] = LineIntersection(b[2], b[3], a[0], a[1]);
                }
            } else {
                a[0] = LineIntersection(b[0], b[1], a[0], a[1]);
            }
            fromInner();
            break;
        // Take the path (0,0), (100,0), (100,-100) with Dist 10 and Width 20. If this area
        // dominates, it starts at (110,30), level with the previous outer edge, and covers the
        // corner. Otherwise it starts at (110,10), level with the previous inner edge, and leaves
        // the corner to its neighbour.
        case 1:
            if (PrevDominants) {
                PrevCanGap = true;
                a[0] = LineIntersection(b[3], b[2], a[0], a[1]);
                fromInner();
            } else {
                a[3] = LineIntersection(b[0], b[1], a[2], a[3]);
                fromOuter();
            }
            break;
        case 2:
            a[0] = LineIntersection(b[0], b[1], a[0], a[1]);
            fromInner();
            break;
        case 4:
            a[3] = LineIntersection(b[2], b[3], a[2], a[3]);
            fromOuter();
            break;
        case 5: {
            a[0] = LineIntersection(b[2], b[3], a[0], a[1]);
            fromInner();
            // Slides the start along DirP until its edge passes through the previous strip's outer
            // end. H1 is the foot of that end on the start edge, so H2 - H1 runs along DirP and
            // the end stays square. b[2] is read as the previous TrimEnd left it, so the areas
            // have to be worked out front to back.
            H1 = LineIntersection(b[2], PtAdd(b[2], DirP), a[0], a[3]);
            H2 = b[2];
            DoHelp = true;
            const TPointF shift = PtSub(H2, H1);
            a[0] = PtAdd(a[0], shift);
            a[3] = PtAdd(a[3], shift);
            break;
        }
        // For the path (0,0), (100,0), (100,100) with Dist 10 and Width 20, a dominant area starts
        // at the previous inner edge, at (90,10); otherwise it waits until the outer edge, at
        // (90,30).
        case 6:
            a[3] = LineIntersection(PrevDominants ? b[0] : b[2], PrevDominants ? b[1] : b[3], a[2],
                                    a[3]);
            fromOuter();
            break;
        default:  // 3: straight on, nothing to trim
            break;
    }
}

// The mirror image of TrimStart for the other end, with the same choice of kinds, so that both
// sides of a corner fit together. The next area still has its default corners when the areas are
// worked out in order; its edge lines are all that is needed.
void TArea::TrimEnd() {
    const TArea& next = *NextArea;
    TRectAngle& a = Points;
    const TRectAngle& c = next.Points;
    const float w = Width;
    Q2 = PtAdd(P2, PtScale(PtScale(PtAdd(DirN, next.DirN), 0.5f), GpDistWidth(Dist, w)));
    Q2 = LineIntersection(P2, Q2, a[2], a[3]);
    const int kind = CornerKind(TurnAngle(DirN, next.DirN));
    const auto fromInner = [&] { a[2] = PtAdd(a[1], PtScale(DirN, w)); };
    const auto fromOuter = [&] { a[1] = PtSub(a[2], PtScale(DirN, w)); };
    switch (kind) {
        case 0:
            if (NextDominants) {
                NextCanGap = true;
                a[1] = LineIntersection(a[0], a[1], P2, Q2);
                if (PtLength(PtSub(P2, a[1])) < GpDistWidth(Dist, w)) {
                    a[1] = LineIntersection(c[2], c[3], a[0], a[1]);
                }
            } else {
                a[1] = LineIntersection(a[0], a[1], c[0], c[1]);
            }
            fromInner();
            break;
        case 1:
            if (NextDominants) {
                NextCanGap = true;
                a[1] = LineIntersection(c[2], c[3], a[0], a[1]);
                fromInner();
            } else {
                a[2] = LineIntersection(c[0], c[1], a[3], a[2]);
                fromOuter();
            }
            break;
        // Kind 5 stops at the next inner edge just as kind 2 does. The clearance is made on the
        // other side, where the next area's TrimStart moves its start past this end.
        case 2:
        case 5:
            a[1] = LineIntersection(c[0], c[1], a[0], a[1]);
            fromInner();
            break;
        case 4:
            a[2] = LineIntersection(c[3], c[2], a[3], a[2]);
            fromOuter();
            break;
        case 6:
            if (NextDominants) {
                a[2] = LineIntersection(c[0], c[1], a[3], a[2]);
            } else {
                a[2] = LineIntersection(c[2], c[3], a[2], a[3]);
            }
            fromOuter();
            break;
        default:
            break;
    }
}

void TArea::CalcArea() {
    // An end without a neighbour is free to be lengthened; the trimming below can add the dominant
    // ends of open corners.
    PrevCanGap = PrevArea == nullptr;
    NextCanGap = NextArea == nullptr;
    if (Len > MinLen) {
        DoHelp = false;
        // Starts again from untrimmed corners, so repeated calls do not add up.
        SetDefaultCorners();
        if (PrevArea && PrevArea->Len > 1.0f) TrimStart();
        if (NextArea && NextArea->Len > 1.0f) TrimEnd();
    }
    // Shortens the ends that do not dominate, so the slit appears once per corner and not on both
    // sides of it. A free end whose flag is off is shortened as well. With Slit 5 a strip from 0
    // to 100 ends at 95.
    if (FieldFillMode.Has(TFieldFillMode::ffmSlit)) {
        const TPointF slit = PtScale(DirP, Slit);
        if (!NextDominants) {
            Points[1] = PtSub(Points[1], slit);
            Points[2] = PtSub(Points[2], slit);
        }
        if (!PrevDominants) {
            Points[0] = PtAdd(Points[0], slit);
            Points[3] = PtAdd(Points[3], slit);
        }
    }
}

// Takes the first entry that fits, not the longest, so the order of the list is the order of
// preference: 300, 200, 100 with a rest of 250 gives 200. When nothing fits, length keeps its
// value.
bool TArea::NextLength(float rest, float& length) const {
    for (const float entry : LengthList) {
        // A length of 0 or less would never use anything up.
        if (entry > 0.0f && !(entry > rest)) {
            length = entry;
            return true;
        }
    }
    return false;
}

// Lays fields from the start, from the end or from both in turn, and returns the length left over.
// With the list 300, 200, 100 and a strip of 650, one field of 300 goes left, one of 300 goes
// right, and 50 remains. FFields is in the order of laying, not in the order along the strip.
// Without the left or right flag nothing is laid and the whole length comes back.
float TArea::FillFields() {
    FFields.clear();
    const bool left = FieldFillMode.Has(TFieldFillMode::ffmLeft);
    const bool right = FieldFillMode.Has(TFieldFillMode::ffmRight);
    TPointF startInner = Points[0];
    TPointF startOuter = Points[3];
    TPointF endInner = Points[1];
    TPointF endOuter = Points[2];
    float rest = PtLength(PtSub(Points[0], Points[1]));
    float length = 0.0f;
    // The filling ends once a field no longer shortens the rest in single
    // precision (a rest of 1e10 minus 300 is 1e10 again, and a rest that is
    // not a number never shrinks): it would otherwise lay fields for ever.
    const auto shrinks = [&rest](float by) { return rest - by < rest; };
    while ((left || right) && NextLength(rest, length)) {
        if (left && !shrinks(length)) break;
        if (left) {
            auto field = std::make_unique<TField>(this);
            field->FPoints[0] = startInner;
            field->FPoints[3] = startOuter;
            const TPointF step = PtScale(DirP, length);
            startInner = PtAdd(startInner, step);
            startOuter = PtAdd(startOuter, step);
            field->FPoints[1] = startInner;
            field->FPoints[2] = startOuter;
            rest -= length;
            FFields.push_back(std::move(field));
        }
        // Looked up again because the left field has shortened the rest; the entry used there may
        // no longer fit.
        if (NextLength(rest, length) && right) {
            if (!shrinks(length)) {
                GapP = PtMid(startInner, endOuter);
                break;
            }
            auto field = std::make_unique<TField>(this);
            field->FPoints[1] = endInner;
            field->FPoints[2] = endOuter;
            const TPointF step = PtScale(DirP, length);
            endInner = PtSub(endInner, step);
            endOuter = PtSub(endOuter, step);
            field->FPoints[0] = endInner;
            field->FPoints[3] = endOuter;
            rest -= length;
            FFields.push_back(std::move(field));
        }
        // Diagonal corners of the part still unfilled, so their middle is its centre and the place
        // for the gap's label.
        GapP = PtMid(startInner, endOuter);
    }
    return rest;
}

void TArea::CalcFields() {
    if (!(Len > MinLen) || FieldFillMode.Empty()) return;
    Gap = FillFields();
    if (!FieldFillMode.Has(TFieldFillMode::ffmOverShot) || !(Gap > 1.0f)) return;
    // After a fill the rest is shorter than every entry: this finds the last
    // entry of the list.
    const float* entry = nullptr;
    for (auto it = LengthList.rbegin(); it != LengthList.rend(); ++it) {
        // Searched from the back, so in a list sorted from long to short this is the shortest
        // length that would close the gap.
        if (!(*it < Gap)) {
            entry = &*it;
            break;
        }
    }
    if (!entry) return;
    if (NextCanGap) {
        // Makes the gap slightly longer than the entry, since with an exact fit rounding could
        // leave the rest just below it. A gap of 50 and an entry of 100 extend the strip by 51;
        // the rest of 101 then takes the 100. The end is preferred to the start, and only one of
        // them moves.
        const auto extension = static_cast<float>(double(*entry) - Gap + 1.0);
        const TPointF step = PtScale(DirP, extension);
        Points[1] = PtAdd(Points[1], step);
        Points[2] = PtAdd(Points[2], step);
    } else if (PrevCanGap) {
        const auto extension = static_cast<float>(double(*entry) - Gap + 0.1);
        const TPointF step = PtScale(DirP, extension);
        Points[0] = PtSub(Points[0], step);
        Points[3] = PtSub(Points[3], step);
    } else {
        return;
    }
    // The strip now counts as full: the small margin that the second fill leaves is ignored, so
    // there is neither a gap label nor a floating shift.
    Gap = 0.0f;
    FillFields();
}

// Moves the neighbours' strips by the gap so that this one can close up: a gap of 40 takes 20 from
// each of two neighbours, or 40 from a single one. Only Dist changes here; the caller has to
// recalculate.
void TArea::CalcFloating() {
    if (!(Gap > 1.0f)) return;
    const float shift = (PrevArea && NextArea) ? Gap / 2.0f : Gap;
    if (NextArea) NextArea->Dist -= shift;
    if (PrevArea) PrevArea->Dist -= shift;
}

// ------------------------------------------------------------------ TGPath

TGPath::TGPath(int selectSize) : FSelectSize(selectSize) {}

void TGPath::Clear() {
    FAreas.clear();
    FPoints.clear();
}

void TGPath::AddPoint(float x, float y, bool nextDominants) {
    AppendPoint(x, y, nextDominants);
    if (FPoints.size() > 1) CalcAreas();
}

// Adds the point without working out the strips. SetPoint runs before Dist and Width are set, so
// the corners are provisional until CalcAreas has run.
void TGPath::AppendPoint(float x, float y, bool nextDominants) {
    FPoints.push_back({x, y});
    if (FPoints.size() == 1) return;
    auto area = std::make_unique<TArea>(this);
    area->SetPoint(FPoints[FPoints.size() - 2], FPoints.back());
    area->Dist = static_cast<float>(FDist);
    area->Width = static_cast<float>(FWidth);
    area->MinLen = static_cast<float>(FMinLen);
    area->Slit = static_cast<float>(FSlit);
    area->FieldFillMode = FFieldFillMode;
    area->LengthList = FLengthList;
    // The two flags are opposites, so in a path built with one setting exactly one of two
    // neighbours runs through their corner.
    area->PrevDominants = !nextDominants;
    area->NextDominants = nextDominants;
    if (!FAreas.empty()) {
        // Plain pointers hold here because the areas live behind unique_ptr and do not move when
        // the vector grows.
        area->PrevArea = FAreas.back().get();
        FAreas.back()->NextArea = area.get();
    }
    FAreas.push_back(std::move(area));
}

// Needs at least one area; both callers ask for three points first.
void TGPath::LinkClosed() {
    FAreas.front()->PrevArea = FAreas.back().get();
    FAreas.back()->NextArea = FAreas.front().get();
}

// Returns false when the move closes the path, that is when the last of at least three points
// lands less than 1 from the first. The point keeps its given coordinates.
bool TGPath::SetLastPoint(float x, float y) {
    if (FPoints.size() < 2) return true;
    FPoints.back() = {x, y};
    FAreas.back()->SetPoint(FPoints[FPoints.size() - 2], FPoints.back());
    bool open = true;
    if (FPoints.size() >= 3 && PtLength(PtSub(FPoints.back(), FPoints.front())) < 1.0f) {
        LinkClosed();
        open = false;
    }
    CalcAreas();
    return open;
}

// The angle is in degrees and absolute, not relative to the previous segment: from (0,0), an angle
// of 0 and a distance of 50 lead to (50,0).
void TGPath::SetLastPointDir(double angle, double distance) {
    if (FPoints.size() < 2) return;
    const TPointF from = FPoints[FPoints.size() - 2];
    const double a = angle * std::numbers::pi / 180.0;
    SetLastPoint(static_cast<float>(from.x + std::cos(a) * distance),
                 static_cast<float>(from.y + std::sin(a) * distance));
}

void TGPath::DelLastPoint() {
    // Two points form a single segment; without it nothing is left to keep, so the first point
    // goes too.
    if (FPoints.size() <= 2) {
        Clear();
        return;
    }
    // Kept for the comparison below and never dereferenced. A closed path has a link from the
    // first area back to the last, which would otherwise dangle.
    TArea* removed = FAreas.back().get();
    FPoints.pop_back();
    FAreas.pop_back();
    FAreas.back()->NextArea = nullptr;
    if (FAreas.front()->PrevArea == removed) FAreas.front()->PrevArea = nullptr;
}

// Unlike SetLastPoint, puts the last point exactly on the first. The strips are not worked out
// here, so CalcAreas has to follow.
void TGPath::ClosePoints() {
    if (FPoints.size() < 3) return;
    FPoints.back() = FPoints.front();
    FAreas.back()->SetPoint(FPoints[FPoints.size() - 2], FPoints.back());
    LinkClosed();
}

// Swaps which strip runs through the corner near (x, y). Both sides are flipped together, so
// opposite flags stay opposite. The first point within the selection radius wins; in a closed path
// that is point 0, whose branch also reaches the last area.
bool TGPath::SwitchCorner(float x, float y) {
    for (std::size_t k = 0; k < FPoints.size(); ++k) {
        if (!(PtLength(PtSub(FPoints[k], TPointF{x, y})) < static_cast<float>(FSelectSize)))
            continue;
        if (FAreas.empty()) return false;
        if (k == 0) {
            TArea& first = *FAreas.front();
            first.PrevDominants = !first.PrevDominants;
            if (first.PrevArea) first.PrevArea->NextDominants = !first.PrevArea->NextDominants;
        } else {
            // Point k ends area k - 1.
            TArea& area = *FAreas[std::min(k - 1, FAreas.size() - 1)];
            area.NextDominants = !area.NextDominants;
            if (area.NextArea) area.NextArea->PrevDominants = !area.NextArea->PrevDominants;
        }
        CalcAreas();
        return true;
    }
    return false;
}

// Two passes are needed: trimming an end reads the corners of the next area, so the defaults have
// to be in place for the whole path first.
void TGPath::Recalculate() {
    for (auto& area : FAreas) area->CalcAreaDefault();
    for (auto& area : FAreas) {
        area->CalcArea();
        area->CalcFields();
    }
}

void TGPath::CalcAreas() {
    const auto start = std::chrono::steady_clock::now();
    // Floating shifts Dist, so each run starts from the set value; otherwise the shifts would add
    // up from call to call.
    for (auto& area : FAreas) area->Dist = static_cast<float>(FDist);
    Recalculate();
    if (FFieldFillMode.Has(TFieldFillMode::ffmFloatDist)) {
        const std::size_t count = FAreas.size();
        for (std::size_t i = 0; i < count; ++i) {
            // Closing one gap changes the neighbours, so the whole path is worked out again before
            // the next area's gap is looked at. This is one sweep, front to back, and not repeated
            // until the gaps are gone.
            if (FAreas[i]->Gap > 1.0f) {
                FAreas[i]->CalcFloating();
                Recalculate();
            }
        }
    }
    if (OnDebug) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - start);
        OnDebug("Calc = " + std::to_string(elapsed.count()) + "us");
    }
}

void TGPath::SetDist(double value) {
    FDist = value;
    for (auto& area : FAreas) {
        area->Dist = static_cast<float>(value);
        area->CalcAreaDefault();
    }
    CalcAreas();
}

void TGPath::SetWidth(double value) {
    FWidth = value;
    for (auto& area : FAreas) {
        area->Width = static_cast<float>(value);
        area->CalcAreaDefault();
    }
    CalcAreas();
}

void TGPath::SetSlit(double value) {
    FSlit = value;
    for (auto& area : FAreas) {
        area->Slit = static_cast<float>(value);
        area->CalcAreaDefault();
    }
    CalcAreas();
}

void TGPath::SetDistMin(double value) {
    if (value == FDistMin) return;
    FDistMin = value;
    for (auto& area : FAreas) area->DistMin = static_cast<float>(value);
}

void TGPath::SetDistMax(double value) {
    if (value == FDistMax) return;
    FDistMax = value;
    for (auto& area : FAreas) area->DistMax = static_cast<float>(value);
}

void TGPath::SetFieldFillMode(TFieldFillModeSet value) {
    if (value == FFieldFillMode) return;
    FFieldFillMode = value;
    for (auto& area : FAreas) area->FieldFillMode = value;
    CalcAreas();
}

void TGPath::SetLengthList(const TLengthList& value) {
    // An equal list skips the recalculation. Otherwise the areas, which hold their own copies,
    // must be updated before CalcAreas.
    if (value == FLengthList) return;
    FLengthList = value;
    for (auto& area : FAreas) area->LengthList = value;
    CalcAreas();
}

// Sets the flags on every area, so choices made with SwitchCorner are lost.
void TGPath::SetNextDominants(bool value) {
    FNextDominants = value;
    for (auto& area : FAreas) {
        area->PrevDominants = !value;
        area->NextDominants = value;
    }
    CalcAreas();
}

// Judged by the links and not by the coordinates.
bool TGPath::IsClosed() const {
    return FAreas.size() >= 2 && FAreas.front()->PrevArea == FAreas.back().get();
}

void TGPath::Draw() const {
    if (OnDrawPath && FPoints.size() >= 2) OnDrawPath(FPoints);
    auto corners = [](const TRectAngle& r) { return TPointList(r.begin(), r.end()); };
    auto drawn = [&](const TArea& area) { return double(area.Len) > FMinLen; };
    for (const auto& area : FAreas) {
        if (!drawn(*area)) continue;
        if (OnDrawFields) {
            for (const auto& field : area->FFields) OnDrawFields(corners(field->FPoints));
        }
        if (OnDrawArea) OnDrawArea(corners(area->Points));
    }
    const auto number = [](const char* format, double value) {
        const platform::FormatArg args[] = {value};
        return platform::DelphiFormat(common::LocalFormatSettings(), format, args);
    };
    // A second loop, so that texts and help lines are drawn after the shapes of all areas and not
    // covered by them.
    for (const auto& area : FAreas) {
        if (!drawn(*area)) continue;
        const double angle = area->TextAngle;
        if (OnDescription) {
            for (const auto& field : area->FFields) {
                // The last argument tells the receiver what the text is: 0 for a field's length, 1
                // for a gap, 2 for the distance.
                OnDescription(field->Center(), angle, number("%.0f", field->Len()), 0);
            }
            if (area->Gap > 1.0f) {
                OnDescription(area->GapP, angle, number("%.0f", area->Gap), 1);
            }
            // Placed 20 units from the middle of the segment, against the normal and so away from
            // a strip with a positive distance.
            OnDescription(PtSub(PtMid(area->P1, area->P2), PtScale(area->DirN, 20.0f)), angle,
                          number("%.1f", area->Dist), 2);
        }
        if (OnDrawHelp) {
            // Q1 and Q2 are worked out under this same condition; without it the line would end at
            // an old or unset point.
            if (area->PrevArea && area->PrevArea->Len > 1.0f) OnDrawHelp({area->P1, area->Q1});
            if (area->NextArea && area->NextArea->Len > 1.0f) OnDrawHelp({area->P2, area->Q2});
            if (area->DoHelp) OnDrawHelp({area->H1, area->H2});
        }
    }
}

const TArea& TGPath::AreaAt(int i) const {
    if (i < 0 || i >= AreasCount()) {
        throw std::out_of_range("area " + std::to_string(i) + " outside 0.." +
                                std::to_string(AreasCount() - 1));
    }
    return *FAreas[static_cast<std::size_t>(i)];
}

// In degrees from -180 to 180, where 0 is along +x and 90 along +y.
double TGPath::GetAbsAngle(int i) const {
    const TArea& area = AreaAt(i);
    return GpDegrees(std::atan2(double(area.DirP.y), double(area.DirP.x)));
}

// 180 means straight on, as in TurnAngle. The last area of an open path has no next one and
// throws; in a closed path it is compared with the first.
double TGPath::GetRelAngle(int i) const {
    const TArea& area = AreaAt(i);
    if (!area.NextArea) throw std::out_of_range("area " + std::to_string(i) + " has no next area");
    return TurnAngle(area.DirP, area.NextArea->DirP);
}

double TGPath::GetDistance(int i) const {
    const TArea& area = AreaAt(i);
    return PtLength(PtSub(area.P2, area.P1));
}

// ------------------------------------------------------------------ texts

std::string RectToString(const TRectAngle& rect) {
    // One line per rectangle, x before y, in the corner order inner start, inner end, outer end,
    // outer start.
    std::string line = platform::DelphiFormat(
        "%.4f;%.4f;%.4f;%.4f;%.4f;%.4f;%.4f;%.4f",
        {rect[0].x, rect[0].y, rect[1].x, rect[1].y, rect[2].x, rect[2].y, rect[3].x, rect[3].y});
    line += '\n';
    return line;
}

std::string AreasToString(const TGPath& path) {
    std::string text;
    for (const auto& area : path.Areas()) text += RectToString(area->Points);
    return text;
}

std::string FieldsToString(const TGPath& path) {
    std::string text;
    for (const auto& area : path.Areas()) {
        for (const auto& field : area->FFields) text += RectToString(field->FPoints);
    }
    return text;
}

// ----------------------------------------------------------------- TGPaths

int TGPaths::AddPath() {
    // The paths are held by pointer, so references from Path stay valid when more are added. The
    // index returned is the handle for the other methods.
    paths_.push_back(std::make_unique<TGPath>(1));
    return static_cast<int>(paths_.size()) - 1;
}

TGPath& TGPaths::Path(int index) const {
    if (index < 0 || index >= static_cast<int>(paths_.size())) {
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    }
    return *paths_[static_cast<std::size_t>(index)];
}

int TGPaths::AddPoint(int index, float x, float y, bool nextDominants) {
    TGPath& path = Path(index);
    path.AddPoint(x, y, nextDominants);
    path.CalcAreas();
    return path.PointsCount();
}

// Passes on the open state: false means that this point has closed the path.
bool TGPaths::SetLastPoint(int index, float x, float y) {
    return Path(index).SetLastPoint(x, y);
}

std::string TGPaths::GetAreas(int index) const {
    return AreasToString(Path(index));
}

std::string TGPaths::GetFields(int index) const {
    return FieldsToString(Path(index));
}

}  // namespace fwutil
