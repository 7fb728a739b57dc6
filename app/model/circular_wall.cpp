/*
 * Models a wall that follows a circular arc and turns its flat facade outline into points on the
 * arc. Facade x runs along the arc as length, so an angle is the start angle minus x over the
 * radius, with x counted from the far end when the other face has the smaller radius. Tessellate
 * drives the work: it settles the second radius, gathers the cut positions, splits the outline at
 * them and fills the strips between neighbouring cuts. The corner, segment and point queries read
 * the arrays it leaves and the map from wall points to arc points, so they depend on it having
 * run. A degenerate wall takes the same path but is laid out straight.
 */
#include "app/model/circular_wall.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Turns an angle into [0, 2pi] by at most one full turn either way.
double OnceIntoTurn(double a) {
    if (a < 0.0) return a + kTwoPiF;
    if (a > kTwoPiF) return a - kTwoPiF;
    return a;
}

// Angle of a plan direction from a centre, in [0, 2pi).
double PlanAngle(double dx, double dy, double len) {
    // The arc cosine covers only the upper half turn, so a negative dy mirrors it: direction (0,
    // -1) with length 1 gives pi/2 and returns 3pi/2. The length must not be zero.
    const double a = SafeAcos(dx / len);
    return dy < 0.0 ? kTwoPiF - a : a;
}

}  // namespace

c_CircWall::c_Varray::c_Varray() : t_Darray<double, double>(0x80) {
    SetKey(0, 8, 0);
}

// Orders values ascending, which the pairing of heights and the walks over the cuts depend on. A
// missing element is tested before a missing key, and a NaN compares as equal to any number.
int c_CircWall::c_Varray::CompareKeys(const void* key, const void* element) const {
    if (element == nullptr) return 1;
    if (key == nullptr) return -1;
    const double a = *static_cast<const double*>(key);
    const double b = *static_cast<const double*>(element);
    if (a < b) return -1;
    if (a > b) return 1;
    return 0;
}

c_CircWall::c_CircWall(int number, CVELMDoc* doc) : c_Wall(number, doc, kCircularKind) {}

// ---------------------------------------------------------------- arc setup

void c_CircWall::CalcSurfaceRadius() {
    // Decides on which side of the arc the other face lies by comparing the normal with the
    // direction from the centre to the middle of the wall. With start angle pi, length pi * r and
    // normal (0, -1), the middle is at pi/2 and the normal at 3pi/2; d is pi, so the normal points
    // inward and radius 5 with thickness 0.3 gives 5.3.
    const double r = m_radius;
    // Set before the early return, so a wall without a usable radius or normal has both faces on
    // the same circle.
    m_surfaceRadius = r;
    const double nlen = m_normal.Length();
    if (!(r > 0.001 && nlen > 0.8)) return;
    FindBottomRight();
    const double length =
        ValidCorner(m_bottomRightIndex) ? m_facadePoints[m_bottomRightIndex].x : 0.0;
    double middle = m_startAngle - length * 0.5 / r;
    if (middle < 0.0) middle += kTwoPiF;
    const double b = PlanAngle(m_normal.x, m_normal.y, nlen);
    double d = middle - b;
    // An infinite difference would keep the loops below running forever, since subtracting a turn
    // does not change it.
    if (std::isfinite(d)) {
        while (d > kTwoPiF) d -= kTwoPiF;
        while (d < 0.0) d += kTwoPiF;
    }
    // A normal pointing towards the centre puts the other face outside.
    const bool inward = d >= kHalfPiF && d <= 4.71238899230957;
    m_surfaceRadius = inward ? r + m_thickness : r - m_thickness;
    // A thickness that reaches the centre leaves no circle for the other face, so it falls back to
    // the wall's own radius.
    if (m_surfaceRadius <= 0.0) m_surfaceRadius = r;
}

void c_CircWall::SetArcFromChord(double rise) {
    const t_Point s(m_planStart.x, m_planStart.y, 0.0);
    const t_Point e(m_planEnd.x, m_planEnd.y, 0.0);
    const double c = s.PlanDistance(e);
    const t_Point mid = (s + e) * 0.5;
    // No rise, or no chord to rise over (start and end coincide): a straight
    // wall.  Dividing by the chord would store NaN.
    if (std::fabs(rise) <= 0.0001 || c <= 0.0001) {
        SetArc(0.0, 0.0, mid.x, mid.y, 0.0, 0.0);
        return;
    }
    const t_Point u((s.y - e.y) / c, -(s.x - e.x) / c, 0.0);
    // Signed distance from the chord's middle to the centre, along u. Chord (0,0) to (8,0) with
    // rise 2 gives u = (0, 1) and k = -(64 - 16) / 16 = -3, so the centre is (4, -3) and the
    // radius 5.
    const double k = -(c * c - 4.0 * rise * rise) / (8.0 * rise);
    const t_Point centre = mid + u * k;
    const double radius = s.PlanDistance(centre);
    if (radius <= 0.0001) {
        SetArc(0.0, 0.0, centre.x, centre.y, 0.0, 0.0);
        return;
    }
    double as = PlanAngle(s.x - centre.x, s.y - centre.y, radius);
    double ae = PlanAngle(e.x - centre.x, e.y - centre.y, radius);
    // k is the centre's signed distance from the chord on the side of u.
    const double side = k * rise;
    // Two arcs join the same ends on this circle. A rise below half the chord makes side negative
    // and asks for the arc of at most half a turn; a larger rise asks for the other one. In the
    // example above the angles are about 143 and 37 degrees, and the span of 106 is kept.
    const double span = std::fabs(as - ae);
    const bool keep = (side < 0.0 && span <= kPiF) || (side >= 0.0 && span >= kPiF);
    // Taking a full turn off the larger angle switches to the complementary arc: 143 and 37
    // degrees become -217 and 37, a span of 254.
    if (!keep) (as > ae ? as : ae) -= kTwoPiF;
    SetArc(radius, rise, centre.x, centre.y, as, ae);
}

void c_CircWall::SetArc(double radius, double rise, double cx, double cy, double angleA,
                        double angleB) {
    // Stores the arc and stretches the wall in plan so that its length matches the arc, or the
    // straight distance between the plan ends when there is no rise.
    m_radius = radius;
    m_rise = rise;
    m_centreX = cx;
    m_centreY = cy;
    // The larger angle is the start because angles fall as facade x grows.
    m_startAngle = std::max(angleA, angleB);
    const double target = std::fabs(rise) > 0.0001 ? std::fabs(angleB - angleA) * radius
                                                   : m_planStart.PlanDistance(m_planEnd);
    const double length =
        ValidCorner(m_bottomRightIndex) ? m_facadePoints[m_bottomRightIndex].x : 0.0;
    Matrix4d m;
    // A wall without length cannot be stretched, and a target of no length
    // would fold the wall onto a point: both keep the wall's size.
    if (length > 0.0001 && target > 0.0001 && ValidCorner(m_topLeftIndex)) {
        // Scales about the midpoint of the two corners, which stays in place. A chord of 8 bent to
        // radius 5 over 1.855 rad needs 9.27, so s is about 1.16. The bottom-right index is known
        // to be valid here, because length would be 0 otherwise.
        const double s = target / length;
        const t_Point& tl = m_worldPoints[m_topLeftIndex];
        const t_Point& br = m_worldPoints[m_bottomRightIndex];
        m[0] = s;
        m[5] = s;
        m[12] = (1.0 - s) * (tl.x + br.x) / 2.0;
        m[13] = (1.0 - s) * (tl.y + br.y) / 2.0;
    }
    TransformPointsAndNormal(m);
}

bool c_CircWall::IsFullCircle() const {
    if (Degenerate() || !ValidCorner(m_bottomRightIndex)) return false;
    // Length over radius is the angle swept. Narrowing to float first lets a length that falls
    // short of the full turn only by rounding still reach it.
    const float length = static_cast<float>(m_facadePoints[m_bottomRightIndex].x);
    return double(length) / m_radius >= kTwoPiF;
}

double c_CircWall::FacadeAngle(double x) const {
    // A degenerate wall passes x through unchanged; CirclePoint then reads it as a distance along
    // the straight base instead of an angle.
    if (Degenerate()) return x;
    // With the other face on the smaller circle the facade is seen mirrored, so x counts from the
    // far end. For radius 5 and a facade 10 wide, x = 2 lies 0.4 rad past the start, or 1.6 rad
    // when mirrored.
    const double u = m_radius > m_surfaceRadius ? m_facadeMax.x - x : x;
    return m_startAngle - u / m_radius;
}

// ------------------------------------------------------ tessellation blocks

t_Point c_CircWall::CirclePoint(double rad, double angle, double y) const {
    // Here rad plays no part, and the base and direction must already have been set by Tessellate.
    // The facade y becomes the world z in both cases.
    if (Degenerate()) {
        return {m_straightBase.x + angle * m_straightDirection.x,
                m_straightBase.y + angle * m_straightDirection.y, y};
    }
    return {m_centreX + rad * std::cos(angle), m_centreY + rad * std::sin(angle), y};
}

t_Point c_CircWall::SurfacePointOf(const t_Point& front, double angle, double y) const {
    // Without a circle the other face is found by stepping the thickness against the normal;
    // otherwise it is the same angle on the second radius, so the two faces pair up radially.
    if (Degenerate()) {
        return {front.x - m_thickness * m_normal.x, front.y - m_thickness * m_normal.y, y};
    }
    return CirclePoint(m_surfaceRadius, angle, y);
}

void c_CircWall::AddOutlinePoint(double angle, double y) {
    // Opens a contour if none is open yet, so that the count below has an entry to raise.
    if (m_arcContourCounts.Empty()) m_arcContourCounts.Append(0);
    ++m_arcContourCounts[m_arcContourCounts.Count() - 1];
    const t_Point front = CirclePoint(m_radius, angle, y);
    m_arcPoints.Append(front);
    // Both arrays grow together, so one index addresses the same outline point on either face.
    // CalcCornerPoints relies on this when it checks an index against the arc points only.
    m_surfacePoints.Append(SurfacePointOf(front, angle, y));
}

void c_CircWall::SplitEdgeAt(double ax, double ay, double bx, double by, int b,
                             const c_Varray& cuts, double verticalTol) {
    // A vertical edge crosses no cuts and adds just its end point. The start point is left out in
    // every branch, since the edge that ends there adds it.
    if (std::fabs(ax - bx) <= verticalTol) {
        AddOutlinePoint(FacadeAngle(bx), by);
    } else {
        auto add = [&](double c) {
            // Straight-line height at the cut, with the end's own height used at bx to avoid
            // rounding. From (0,0) to (10,5) a cut at 4 gives (4 * -5) / -10 = 2.
            const double y = c == bx ? by : (c * (ay - by) + by * ax - ay * bx) / (ax - bx);
            AddOutlinePoint(FacadeAngle(c), y);
        };
        if (ax < bx) {
            for (const double c : cuts) {
                if (c > ax && c <= bx) add(c);
            }
        } else {
            // An edge running towards smaller x meets the cuts in reverse, which keeps the outline
            // points in contour order.
            for (uint32_t k = cuts.Count(); k-- > 0;) {
                if (cuts[k] >= bx && cuts[k] < ax) add(cuts[k]);
            }
        }
    }
    if (b >= 0 && uint32_t(b) < m_pointMap.Count() && !m_arcPoints.Empty()) {
        // The last point added is the image of b only if bx is itself one of the cuts; Tessellate
        // ensures that by moving each x onto a cut first.
        m_pointMap[b] = int32_t(m_arcPoints.Count() - 1);
    }
}

void c_CircWall::SplitEdge(int a, int b, const c_Varray& cuts) {
    const int n = int(PointCount());
    // Indices outside the wall's points add nothing. Unlike Tessellate, this passes the facade x
    // values as they are, hence the tolerance for vertical edges.
    if (a < 0 || a >= n || b < 0 || b >= n) return;
    const t_Point& pa = m_facadePoints[a];
    const t_Point& pb = m_facadePoints[b];
    SplitEdgeAt(pa.x, pa.y, pb.x, pb.y, b, cuts, 0.001);
}

void c_CircWall::AddFacePoint(double x, double y) {
    // Does not go through FacadeAngle, because AddQuadStrip has already mirrored x and a second
    // mirroring would undo it.
    const double angle = Degenerate() ? x : m_startAngle - x / m_radius;
    const t_Point front = CirclePoint(m_radius, angle, y);
    m_tessArcPoints.Append(front);
    m_tessSurfacePoints.Append(SurfacePointOf(front, angle, y));
}

void c_CircWall::AddQuadStrip(const c_Varray& ha, const c_Varray& hb, double x1, double x2) {
    // Fills the strip between two cuts with quads. Heights are taken in pairs, the bottom and top
    // of a solid piece: 0, 1, 2, 3 on both cuts gives quads from 0 to 1 and from 2 to 3 and leaves
    // the opening between them free.
    if (m_arcPrimitives.Empty()) m_arcPrimitives.Append({kPrimQuads, 0});
    if (m_radius > m_surfaceRadius) {
        x1 = m_facadeMax.x - x1;
        x2 = m_facadeMax.x - x2;
    }
    // Quads need pairs on both cuts; lists that disagree in length or hold an
    // odd number of heights give as many whole quads as both can fill.
    const uint32_t heights = std::min(ha.Count(), hb.Count()) / 2 * 2;
    // Each pair of heights yields four vertices, which is twice the number of heights.
    m_tessArcPoints.Reserve(m_tessArcPoints.Count() + 2 * heights);
    m_tessSurfacePoints.Reserve(m_tessSurfacePoints.Count() + 2 * heights);
    for (uint32_t i = 0; i + 1 < heights; i += 2) {
        // One record holds at most kMaxPrimitiveVertices vertices; a full one
        // is followed by a new quads record.
        tessD* rec = &m_arcPrimitives[m_arcPrimitives.Count() - 1];
        if (rec->count + 4u > kMaxPrimitiveVertices) {
            m_arcPrimitives.Append({kPrimQuads, 0});
            rec = &m_arcPrimitives[m_arcPrimitives.Count() - 1];
        }
        rec->count = uint16_t(rec->count + 4);
        // The corners go round the quad, up the first cut and down the second; any other order
        // would cross its sides.
        AddFacePoint(x1, ha[i]);
        AddFacePoint(x1, ha[i + 1]);
        AddFacePoint(x2, hb[i + 1]);
        AddFacePoint(x2, hb[i]);
    }
}

void c_CircWall::CrossingHeights(const std::vector<double>& xs, double x, double tol,
                                 c_Varray& left, c_Varray& right) const {
    // Collects the heights at which the outline bounds solid wall just left and just right of x.
    // The two differ where something starts or ends: a wall 10 wide and 3 high with an opening
    // from x 4 to 6 and y 1 to 2 gives left 0, 3 and right 0, 1, 2, 3 at x = 4.
    left.Clear();
    right.Clear();
    auto at = [&](double v) { return std::fabs(v - x) <= tol; };
    for (int c = 0; c < int(ContourCount()); ++c) {
        int first = 0;
        int end = 0;
        ContourRange(c, first, end);
        // A contour of fewer than two points has no edge to cross.
        if (end - first < 2) continue;
        for (int i = first; i < end; ++i) {
            const int p = i == first ? end - 1 : i - 1;
            const int next = i == end - 1 ? first : i + 1;
            const double xp = xs[p];
            const double xi = xs[i];
            const double xn = xs[next];
            const double yp = m_facadePoints[p].y;
            const double yi = m_facadePoints[i].y;
            if (x < std::min(xp, xi) - tol || x > std::max(xp, xi) + tol) continue;
            const bool pAt = at(xp);
            const bool iAt = at(xi);
            if (std::fabs(xp - xi) <= tol) {
                if (!(pAt && iAt)) continue;
                // A run of vertical edges counts once, at its last edge.
                if (std::fabs(xn - xi) <= tol) continue;
                (xn >= x ? right : left).Insert(yi);
                continue;
            }
            if (pAt && !iAt) continue;  // the edge ending at p has added it
            if (!iAt) {
                // The edge passes right through x, so the interpolated height bounds both sides.
                const double y = yp + (yi - yp) * (x - xp) / (xi - xp);
                left.Insert(y);
                right.Insert(y);
                continue;
            }
            (xp < x ? left : right).Insert(yi);
            // The outgoing edge adds the corner to its own side. A contour that turns back at x
            // thus enters the height twice on one side, a pair without height, and the lists stay
            // even. A vertical outgoing edge is skipped because the last edge of its run adds the
            // closing height.
            if (std::fabs(xn - xi) > tol) (xn > xi ? right : left).Insert(yi);
        }
    }
}

void c_CircWall::CutHeights(c_Varray& leftHeights, c_Varray& rightHeights, double x) const {
    std::vector<double> xs;
    xs.reserve(PointCount());
    for (const t_Point& f : m_facadePoints) xs.push_back(f.x);
    // Uses the facade x values unsnapped and so needs a tolerance, whereas Tessellate passes
    // values that match the cuts exactly.
    CrossingHeights(xs, x, 0.001, leftHeights, rightHeights);
}

// -------------------------------------------------------------------- slots

void c_CircWall::Translate(double dx, double dy, double dz) {
    c_Wall::Translate(dx, dy, dz);
    // Only the centre has to follow in plan; the radius and start angle are unaffected by a shift.
    m_centreX += dx;
    m_centreY += dy;
}

void c_CircWall::UpdatePlacement(const Matrix4d& m) {
    const double r = m_radius;
    // The start point, the centre and a point one radius along x are taken from the old arc before
    // any field changes; their images then give the new centre, radius and start angle. Turning a
    // wall of start angle 0 by 90 degrees about its centre moves the start point from (r, 0) to
    // (0, r), so the new angle is pi/2.
    const t_Point s(m_centreX + r * std::cos(m_startAngle), m_centreY + r * std::sin(m_startAngle),
                    0.0);
    const t_Point c(m_centreX, m_centreY, 0.0);
    const t_Point q(m_centreX + r, m_centreY, 0.0);
    TransformPointsAndNormal(m);
    const t_Point s2 = s.Transform(m);
    const t_Point c2 = c.Transform(m);
    const t_Point q2 = q.Transform(m);
    m_centreX = c2.x;
    m_centreY = c2.y;
    m_radius = (q2 - c2).Length();
    // Zero makes Tessellate derive the rise again from the new arc.
    m_rise = 0.0;
    // Without a radius there is no start angle to derive.
    if (m_radius > 0.001) {
        const double a = SafeAcos((s2.x - c2.x) / m_radius);
        m_startAngle = s2.y - c2.y < 0.0 ? kTwoPiF - a : a;
    }
    // Comes last, because it compares the transformed normal with the new radius and start angle.
    CalcSurfaceRadius();
}

t_Point c_CircWall::GetBackPoint(const t_Darray<t_Point>& points, uint32_t index) const {
    // Swaps a point that is the image of one of the two end corners for the stored back corner,
    // keeping its height; other points come back unchanged. The match is exact, so it works for
    // coordinates copied from the surface points and not for recomputed ones.
    if (index >= points.Count()) return {};
    const t_Point& p = points[index];
    auto imageOf = [this](uint16_t corner) -> const t_Point* {
        if (!ValidCorner(corner) || corner >= m_pointMap.Count()) return nullptr;
        const int32_t k = m_pointMap[corner];
        return k >= 0 && uint32_t(k) < m_surfacePoints.Count() ? &m_surfacePoints[k] : nullptr;
    };
    const t_Point* start = imageOf(m_topLeftIndex);
    if (start && p.x == start->x && p.y == start->y) return {m_backStart.x, m_backStart.y, p.z};
    const t_Point* end = imageOf(m_bottomRightIndex);
    if (end && p.x == end->x && p.y == end->y) return {m_backEnd.x, m_backEnd.y, p.z};
    return p;
}

t_Point c_CircWall::GetFrontLine(int which, float d, t_Point& out1, t_Point& out2) const {
    if (Degenerate()) return c_Wall::GetFrontLine(which, d, out1, out2);
    auto segment = [this](uint16_t corner, int32_t& k) {
        if (!ValidCorner(corner) || corner >= m_pointMap.Count()) return false;
        k = m_pointMap[corner];
        // The segment needs the following point as well, so a corner mapped to the last arc point
        // has none.
        return k >= 0 && uint32_t(k) + 1 < m_arcPoints.Count();
    };
    int32_t k = 0;
    // For the top-left end the line starts at the corner, for the bottom-right end it finishes
    // there. If no segment is found, the values the caller passed in are the ones moved and
    // flattened below.
    if (which == 1 && segment(m_topLeftIndex, k)) {
        out1 = m_arcPoints[k];
        out2 = m_arcPoints[k + 1];
    } else if (which == 0 && segment(m_bottomRightIndex, k)) {
        out1 = m_arcPoints[k + 1];
        out2 = m_arcPoints[k];
    }
    const double r = m_radius;
    // Dividing by f moves a point away from the other face by d. With radius 5, d = 0.5 and the
    // other face inside, f is 5 / 5.5 and a point 5 from the centre ends up at 5.5.
    const float f = static_cast<float>(m_surfaceRadius < r ? r / (r + d) : r / (r - d));
    const t_Point c(m_centreX, m_centreY, 0.0);
    for (t_Point* p : {&out1, &out2}) {
        // If d cancels the radius, f is infinite and the points keep their distance from the
        // centre.
        if (f != 0.0f && std::isfinite(f)) *p = c + (*p - c) / f;
        p->z = 0.0;
    }
    return out2;
}

void c_CircWall::CalcCornerPoints() {
    if (!ValidCorner(m_topLeftIndex) || !ValidCorner(m_bottomRightIndex)) return;
    auto image = [this](int point) -> int32_t {
        if (point < 0 || uint32_t(point) >= m_pointMap.Count()) return -1;
        const int32_t k = m_pointMap[point];
        return k >= 0 && uint32_t(k) < m_arcPoints.Count() ? k : -1;
    };
    const int32_t tl = image(m_topLeftIndex);
    const int32_t br = image(m_bottomRightIndex);
    // Both corners need an image from the tessellation; without them the stored corner points stay
    // as they were.
    if (tl < 0 || br < 0) return;
    m_planStart = m_arcPoints[tl];
    m_planEnd = m_arcPoints[br];
    m_backStart = m_surfacePoints[tl];
    m_backEnd = m_surfacePoints[br];
    auto outward = [](const t_Point& plan, const t_Point& back) {
        t_Point d(plan.x - back.x, plan.y - back.y, 0.0);
        const double len = d.Length();
        // Where front and back coincide there is no direction, and the near-zero vector makes the
        // offsets vanish instead of dividing by zero.
        return len > 1e-10 ? d / len : d;
    };
    const t_Point ds = outward(m_planStart, m_backStart);
    const t_Point de = outward(m_planEnd, m_backEnd);
    const double f = m_frontOffset;
    m_frontStart = {m_planStart.x + f * ds.x, m_planStart.y + f * ds.y, 0.0};
    m_frontEnd = {m_planEnd.x + f * de.x, m_planEnd.y + f * de.y, 0.0};
    const RoofOutstanding& rs = m_roofOutstanding[m_topLeftIndex];
    m_roofStart = {m_planStart.x + ds.x * rs.db, m_planStart.y + ds.y * rs.db,
                   m_arcPoints[tl].z - rs.dh};
    const int k = m_bottomRightIndex;
    // The height at the end comes from the point before the bottom-right corner, and the overstand
    // from the entry before that: with the corner at index 2, point 1 gives the height and entry 0
    // the overstand.
    const int32_t before = image(k >= 1 ? k - 1 : k);
    const double topZ = m_arcPoints[before >= 0 ? before : br].z;
    if (k >= 2) {
        const RoofOutstanding& re = m_roofOutstanding[k - 2];
        m_roofEnd = {m_planEnd.x + de.x * re.db, m_planEnd.y + de.y * re.db, topZ - re.dh};
    } else {
        // No top edge before the corner: no roof overstand at the end.
        m_roofEnd = {m_planEnd.x, m_planEnd.y, topZ};
    }
}

double c_CircWall::GetNormalAngle(double t) const {
    if (Degenerate()) return c_Wall::GetNormalAngle(t);
    const double length =
        ValidCorner(m_bottomRightIndex) ? m_facadePoints[m_bottomRightIndex].x : 0.0;
    const double alpha = length / m_radius;
    // The position t runs from 0 to 1 along the facade. If the other face is outside, the normal
    // points at the centre, hence the added half turn; if it is inside, the normal points outward
    // and t counts from the mirrored end.
    const double angle = m_radius <= m_surfaceRadius ? m_startAngle - alpha * t + kPiF
                                                     : m_startAngle - alpha * (1.0 - t);
    return OnceIntoTurn(angle);
}

int c_CircWall::FindPoint(const t_Point& p, int mode) const {
    if (mode != 1) return c_Wall::FindPoint(p, mode);
    const uint32_t n = m_arcPoints.Count();
    if (n == 0) return -1;
    uint32_t best = 0;
    double bestDistance = m_arcPoints[0].Distance(p);
    // Searches from the back and stops at an exact hit; on equal distances the point found earlier
    // stays.
    for (uint32_t k = n - 1; k >= 1 && bestDistance > 0.0; --k) {
        const double d = m_arcPoints[k].Distance(p);
        if (d < bestDistance) {
            bestDistance = d;
            best = k;
        }
    }
    if (bestDistance > 0.001) return -1;
    // Translates the arc point back to a wall point. Points that exist only because an edge was
    // split at a cut have no entry and give -1.
    for (uint32_t w = m_pointMap.Count(); w-- > 0;) {
        if (m_pointMap[w] == int32_t(best)) return int(w);
    }
    return -1;
}

void c_CircWall::Assign(const c_Wall& src) {
    c_Wall::Assign(src);
    // A source of another kind has no arc to copy, so this wall then keeps its own.
    if (const auto* circle = dynamic_cast<const c_CircWall*>(&src)) {
        m_radius = circle->m_radius;
        m_surfaceRadius = circle->m_surfaceRadius;
        m_centreX = circle->m_centreX;
        m_centreY = circle->m_centreY;
        m_startAngle = circle->m_startAngle;
    }
}

bool c_CircWall::GetEndSegment(int which, t_Point& out1, t_Point& out2) const {
    const uint16_t corner = which == 1 ? m_topLeftIndex : m_bottomRightIndex;
    if ((which != 0 && which != 1) || !ValidCorner(corner) || corner >= m_pointMap.Count()) {
        return false;
    }
    const int32_t k = m_pointMap[corner];
    // Works on the other face and needs the point after the corner too. On failure the outputs are
    // left untouched, and on success the direction matches GetFrontLine.
    if (k < 0 || uint32_t(k) + 1 >= m_surfacePoints.Count()) return false;
    out1 = which == 1 ? m_surfacePoints[k] : m_surfacePoints[k + 1];
    out2 = which == 1 ? m_surfacePoints[k + 1] : m_surfacePoints[k];
    return true;
}

// ------------------------------------------------------------- tessellation

void c_CircWall::MergeCuts(c_Varray& cuts) {
    for (uint32_t k = cuts.Count(); k-- > 1;) {
        const double gap = cuts[k] - cuts[k - 1];
        if (gap < 0.001) {
            cuts.RemoveAt(k);
            // The surviving value moves to the middle of the two, except the first cut, which must
            // stay at the wall's start: 0, 5, 5.0006 becomes 0, 5.0003, while 0, 0.0004 becomes 0.
            if (k - 1 != 0) cuts[k - 1] += gap / 2.0;
        }
    }
}

void c_CircWall::SubdivideCuts(c_Varray& cuts, double r) {
    constexpr double kTenDegrees = 0.1745329350233078;
    // Splits wide gaps so that no step spans more than ten degrees. With radius 5 a step is at
    // most 0.873, so a gap of 10 gets ceil(11.46) = 12 parts and 11 new cuts.
    if (!(r > 0.0)) return;
    // A wall developed over more than ten turns of its circle cannot stand;
    // subdividing it would put hundreds of thousands of points on its outline
    // (each edge is split at every cut), so such a wall keeps its own points.
    constexpr double kMostParts = 360.0;  // ten turns of 10 degrees
    double needed = 0.0;
    for (uint32_t k = cuts.Count(); k-- > 1;) {
        const double gap = cuts[k] - cuts[k - 1];
        if (gap > r * kTenDegrees) needed += std::ceil(gap / kTenDegrees / r);
    }
    if (!(needed <= kMostParts)) return;
    // Going from the back keeps the indices of the gaps still to be handled valid while values are
    // inserted.
    for (uint32_t k = cuts.Count(); k-- > 1;) {
        const double lo = cuts[k - 1];
        const double gap = cuts[k] - lo;
        if (!(gap > r * kTenDegrees)) continue;
        const double parts = std::ceil(gap / kTenDegrees / r);
        const uint32_t n = static_cast<uint32_t>(parts);
        double* slots = static_cast<double*>(cuts.InsertAt(k, n - 1));
        // If no room could be made, this gap stays undivided and the cuts remain in order.
        if (slots == nullptr) continue;
        for (uint32_t j = 1; j < n; ++j) slots[j - 1] = lo + gap * j / n;
    }
}

void c_CircWall::BuildCutList(c_Varray& cuts) const {
    cuts.Clear();
    const int contours = int(ContourCount());
    int first = 0;
    int end = 0;
    int last = 0;
    // The end of the last contour bounds the points of all contours, openings included, so their
    // edges become cuts too.
    if (contours > 0 && ContourRange(contours - 1, first, last)) end = last;
    cuts.Reserve(uint32_t(end) + 40);
    for (int k = 0; k < end; ++k) {
        const double x = m_facadePoints[k].x;
        cuts.Add(&x, nullptr, true);  // distinct values only
    }
    // Merging comes before subdividing so that the new cuts are spaced from the final positions. A
    // straight wall needs no cuts between its own points.
    MergeCuts(cuts);
    if (!Degenerate()) SubdivideCuts(cuts, m_radius);
}

void c_CircWall::RiseFromChord() {
    const double r = m_radius;
    const double length =
        ValidCorner(m_bottomRightIndex) ? m_facadePoints[m_bottomRightIndex].x : 0.0;
    // Requires a radius above zero, which Tessellate checks before calling.
    const double a1 = m_startAngle - length / r;
    const t_Point s(m_centreX + r * std::cos(m_startAngle), m_centreY + r * std::sin(m_startAngle),
                    0.0);
    const t_Point e(m_centreX + r * std::cos(a1), m_centreY + r * std::sin(a1), 0.0);
    m_planStart = {s.x, s.y, 0.0};
    m_planEnd = {e.x, e.y, 0.0};
    const double c = s.PlanDistance(e);
    // The ends of a full circle meet, so there is no chord to measure from and the rise stays as
    // it is.
    if (c <= 0.0001) return;
    const double d =
        ((s.y - e.y) * m_centreX - (s.x - e.x) * m_centreY + s.x * e.y - e.x * s.y) / c;
    // d is the centre's signed distance from the chord. With ends (0,0) and (8,0), centre (4,-3)
    // and radius 5 it is -3, so the rise is 2 when the other face lies outside and -2 otherwise.
    m_rise = r < m_surfaceRadius ? d + r : -(d + r);
}

void c_CircWall::Tessellate() {
    // Existing face vertices or an earlier failure end the call at once, so callers may ask for
    // the tessellation as often as they like.
    if (!m_tessVertices.Empty() || m_tessFailed) return;
    // Needed first, since the sign of the rise and the mirroring of x both depend on which radius
    // is larger.
    CalcSurfaceRadius();
    if (m_rise == 0.0 && m_radius > 0.0001) RiseFromChord();
    TessellateFace();

    m_arcContourCounts.Clear();
    m_arcPoints.Clear();
    m_surfacePoints.Clear();
    m_arcPrimitives.Clear();
    m_tessArcPoints.Clear();
    m_tessSurfacePoints.Clear();
    m_pointMap.Clear();
    const uint32_t points = PointCount();
    if (points > 0) {
        int32_t* map = m_pointMap.InsertN(0, points);
        // Without the map the outline stays empty, and the queries that look up a corner find no
        // image.
        if (map == nullptr) return;
        std::fill(map, map + points, -1);  // no image yet
    }
    if (ContourCount() == 0) return;

    c_Varray cuts;
    BuildCutList(cuts);
    if (cuts.Empty()) return;
    if (Degenerate()) {
        // Laid out straight from the top-left point towards the bottom-right.
        const bool corners = ValidCorner(m_topLeftIndex) && ValidCorner(m_bottomRightIndex);
        m_straightBase = corners ? m_worldPoints[m_topLeftIndex] : m_worldPoints[0];
        const double length = corners ? m_facadePoints[m_bottomRightIndex].x : 0.0;
        if (length > 1e-9) {
            // Dividing by the facade length makes one unit of x advance the matching distance in
            // plan.
            m_straightDirection = (m_worldPoints[m_bottomRightIndex] - m_straightBase) / length;
        } else {
            // No length to divide by: the facade x axis in the world.
            m_straightDirection = {m_facadeToWorld[0], m_facadeToWorld[1], m_facadeToWorld[2]};
        }
    }

    // Every point sits on the cut value nearest to its x, so outline,
    // crossing lists and strips agree exactly even where close values were
    // merged.
    std::vector<double> xs(points);
    for (uint32_t k = 0; k < points; ++k) {
        const double x = m_facadePoints[k].x;
        // Finds the first cut not below x and takes the one before it only if that is strictly
        // nearer. After 5 and 5.0006 have merged into 5.0003, 5 finds it directly, while 5.0006
        // lies past the end and takes the last cut.
        const double* lo = std::lower_bound(cuts.begin(), cuts.end(), x);
        double best = lo == cuts.end() ? cuts[cuts.Count() - 1] : *lo;
        if (lo != cuts.begin() && (lo == cuts.end() || x - *(lo - 1) < *lo - x)) best = *(lo - 1);
        xs[k] = best;
    }

    for (int c = 0; c < int(ContourCount()); ++c) {
        m_arcContourCounts.Append(0);
        int first = 0;
        int end = 0;
        ContourRange(c, first, end);
        // Starts with the closing edge from the last point to the first, so each corner is the end
        // of exactly one edge and enters the outline once.
        for (int i = first, p = end - 1; i < end; p = i, ++i) {
            SplitEdgeAt(xs[p], m_facadePoints[p].y, xs[i], m_facadePoints[i].y, i, cuts, 0.0);
        }
    }

    c_Varray left;
    c_Varray right;
    c_Varray previousRight;
    // Nothing is solid left of the first cut, so only its right-hand heights are carried on.
    CrossingHeights(xs, cuts[0], 0.0, left, previousRight);
    for (uint32_t k = 1; k < cuts.Count(); ++k) {
        CrossingHeights(xs, cuts[k], 0.0, left, right);
        // A strip is bounded by the right side of its first cut and the left side of its second,
        // so an opening that begins at a cut does not affect the strip before it.
        AddQuadStrip(previousRight, left, cuts[k - 1], cuts[k]);
        // Hands the right-hand heights to the next strip without copying; the old list is cleared
        // by the next call.
        std::swap(previousRight, right);
    }
}

void c_CircWall::CalcBoundingBox() {
    // The box is measured on the arc points, so they must exist first.
    Tessellate();
    if (Degenerate() || m_arcContourCounts.Empty()) {
        c_Wall::CalcBoundingBox();
        return;
    }
    // The first contour lies at the front of the arc points because Tessellate appends contours in
    // order. The count is limited to the points really there.
    const uint32_t n = std::min<uint32_t>(std::max(0, m_arcContourCounts[0]), m_arcPoints.Count());
    m_boxMax.SetMaxOf(m_arcPoints.begin(), n);
    m_boxMin.SetMinOf(m_arcPoints.begin(), n);
}
