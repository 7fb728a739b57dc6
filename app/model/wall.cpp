/*
 * Keeps a wall's placement, plan corners and drawing state in step with its world points and
 * normal. CalcPlacementFromNormal turns the normal into angles and a matrix, and SetPlacement
 * derives the inverse matrix, facade points, extent and facade tessellation from it.
 * CalcCornerPoints needs current corner indices and a current normal, and GetBackPoint and
 * GetFrontLine read the plan corners it stores. Moving, transforming or assigning a wall calls
 * Recalc, which drops the tessellation and takes a new stamp from a counter shared by the walls.
 */
#include "app/model/wall.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "app/model/gl_settings.h"

namespace {

// Vectors this short or shorter are not divided by their length.
constexpr double kDegenerate = 1e-10;

// Halves round upward, not away from zero: 0.0625 gives 0.063, but -0.0625 gives -0.062.
double RoundMillimetre(double v) {
    return std::floor(v * 1000.0 + 0.5) / 1000.0;
}

// Rotation about x (elements 5, 6, 9, 10), about y by the negative angle
// (0, 2, 8, 10) and about z (0, 1, 4, 5), from cosine and sine.
Matrix4d RotX(double c, double s) {
    // The other elements keep the identity. Applied to a point this gives y' = c*y - s*z and z' =
    // s*y + c*z, so c = z/l and s = y/l turn the vector (y, z) of length l onto +z.
    Matrix4d m;
    m[5] = c;
    m[6] = s;
    m[9] = -s;
    m[10] = c;
    return m;
}

Matrix4d RotY(double c, double s) {
    Matrix4d m;
    m[0] = c;
    m[2] = s;
    m[8] = -s;
    m[10] = c;
    return m;
}

Matrix4d RotZ(double c, double s) {
    Matrix4d m;
    m[0] = c;
    m[1] = s;
    m[4] = -s;
    m[5] = c;
    return m;
}

// Angle of a cosine in degrees, turned to 360 - angle for a negative sine.
double AngleDegrees(double c, bool negative) {
    const double a = SafeAcos(c) * kRadToDegF;
    return negative ? 360.0 - a : a;
}

}  // namespace

void c_WallRelease::Clear() {
    m_topChain.clear();
    m_baseChain.clear();
    m_openings.clear();
}

c_Wall::c_Wall(int number, CVELMDoc* doc) : c_Wall(number, doc, kBaseKind) {}

namespace {
// One counter for all walls keeps stamps distinct across walls; atomic, so constructing walls on
// several threads cannot hand out a stamp twice. The first stamp is 1.
std::atomic<uint64_t> g_wallDrawStamps{0};
}  // namespace

c_Wall::c_Wall(int number, CVELMDoc* doc, int kind)
    : m_number(number),
      m_drawStamp(++g_wallDrawStamps),
      m_kind(kind),
      m_name(std::to_string(number)),
      m_thickness(g_GLSettings.m_wall.wallDefWidth),
      m_doc(doc) {}

c_FlatWall::c_FlatWall(int number, CVELMDoc* doc) : c_Wall(number, doc, kStraightKind) {}

// ---------------------------------------------------------------- placement

void c_Wall::SetPlacement(const Matrix4d& m) {
    m_worldToFacade = m;
    InvertRigidMatrix4d(m, m_facadeToWorld);
    // Start values that real points replace. Without points the extent stays inverted (min above
    // max), and the z members keep these values because only x and y are gathered.
    constexpr double kFar = 9.999999680285692e+37;
    m_facadeMin = {kFar, kFar, kFar};
    m_facadeMax = {-kFar, -kFar, -kFar};
    const uint32_t n = m_worldPoints.Count();
    if (m_facadePoints.Count() != n) {
        m_facadePoints.Clear();
        if (n > 0) m_facadePoints.InsertN(0, n);
    }
    for (uint32_t k = n; k-- > 0;) {
        const t_Point f = m_worldPoints[k].Transform(m);
        m_facadePoints[k] = f;
        m_facadeMin.x = std::min(m_facadeMin.x, f.x);
        m_facadeMin.y = std::min(m_facadeMin.y, f.y);
        m_facadeMax.x = std::max(m_facadeMax.x, f.x);
        m_facadeMax.y = std::max(m_facadeMax.y, f.y);
    }
    // A tessellation that is still valid must follow the new matrix, index for index with
    // m_tessVertices.
    m_tessFacadeVertices.Clear();
    m_tessFacadeVertices.Reserve(m_tessVertices.Count());
    for (const t_Point& v : m_tessVertices) m_tessFacadeVertices.Append(v.Transform(m));
}

void c_Wall::CalcPlacementFromAngles() {
    const double rx = m_rotate.x * kDegToRadF;
    const double ry = m_rotate.y * kDegToRadF;
    const double rz = m_rotate.z * kDegToRadF;
    // The rightmost factor acts first: x, then y, then z. CalcPlacementFromNormal uses the same
    // order, so the angles it stores give back its rotation here.
    Matrix4d m = RotZ(std::cos(rz), std::sin(rz)) * RotY(std::cos(ry), std::sin(ry)) *
                 RotX(std::cos(rx), std::sin(rx));
    m[12] = m_move.x;
    m[13] = m_move.y;
    m[14] = m_move.z;
    SetPlacement(m);
}

// Turns the normal onto facade z in two steps: about x until its y part is 0, then about y until
// its x part is 0. A turn about z then brings world up onto facade y. For the normal (0, -1, 0), c
// = 0 and s = -1 give 270 degrees about x; up becomes (0, 1, 0), so the other angles stay 0 and
// facade x equals world x.
void c_Wall::CalcPlacementFromNormal() {
    const t_Point n = m_normal;
    m_rotate = {0.0, 0.0, 0.0};
    t_Point w = n;
    Matrix4d rx, ry, rz;
    if (n.y != 0.0) {
        const double l1 = std::sqrt(n.y * n.y + n.z * n.z);
        if (l1 > kDegenerate) {
            rx = RotX(n.z / l1, n.y / l1);
            m_rotate.x = AngleDegrees(n.z / l1, n.y < 0.0);
            w = {n.x, 0.0, l1};
        }
    }
    if (w.x != 0.0) {
        const double l2 = std::sqrt(w.x * w.x + w.z * w.z);
        if (l2 > kDegenerate) {
            ry = RotY(w.z / l2, w.x / l2);
            m_rotate.y = AngleDegrees(w.z / l2, w.x < 0.0);
        }
    }
    // A horizontal wall plane has no direction in the plan to turn to.
    if (!(n.x == 0.0 && n.y == 0.0)) {
        const t_Point u = t_Point(0.0, 0.0, 1.0).Transform(ry * rx);
        const double l3 = std::sqrt(u.x * u.x + u.y * u.y);
        if (l3 > kDegenerate) {
            rz = RotZ(u.y / l3, u.x / l3);
            m_rotate.z = AngleDegrees(u.y / l3, u.x < 0.0);
        }
    }
    Matrix4d m = rz * ry * rx;
    // The pure rotation is applied first because GetContourMin with world 0 needs facade points in
    // the turned axes to find the shift.
    SetPlacement(m);

    // Shift so the leftmost outer point has facade x 0 and the plane z 0.
    t_Point least;
    GetContourMin(least, 0);
    m[12] = -least.x;
    m[14] = -least.z;
    SetPlacement(m);
    m_move.x = -least.x;
    m_move.z = -least.z;
    // Rounds only the stored points; the matrices and the facade extent keep their unrounded
    // values.
    RoundPoints();
}

void c_Wall::RoundPoints() {
    for (t_Darray<t_Point>* points : {&m_worldPoints, &m_facadePoints}) {
        for (t_Point& p : *points) {
            p = {RoundMillimetre(p.x), RoundMillimetre(p.y), RoundMillimetre(p.z)};
        }
    }
}

// Relies on the placement having put the leftmost outer point at facade x 0.
float c_Wall::GetLength() const {
    if (!ValidCorner(m_bottomRightIndex)) return 0.0f;
    return static_cast<float>(m_facadePoints[m_bottomRightIndex].x);
}

// For (0,0,3), (4,0,3), (4,0,0) the normal is (0, 1, 0), and swapped it is (0, -1, 0). Three
// points on one line store a near-zero vector, yet the result is still true.
bool c_Wall::NormalFromFirstPoints(bool swapped) {
    if (m_worldPoints.Count() < 3) return false;
    const t_Point& p0 = m_worldPoints[0];
    const t_Point& p1 = m_worldPoints[1];
    const t_Point& p2 = m_worldPoints[2];
    if (swapped) {
        p0.CalcNormal(m_normal, p2, p1);
    } else {
        p0.CalcNormal(m_normal, p1, p2);
    }
    return true;
}

// --------------------------------------------------------- virtual bodies

void c_Wall::Recalc() {
    m_tessVertices.Clear();
    m_tessFailed = false;
    TouchDrawing();
}

void c_Wall::TouchDrawing() {
    m_drawStamp = ++g_wallDrawStamps;
}

// Leaves the tessellation and stamp alone, so a caller has to follow it with Recalc.
void c_Wall::TranslatePoints(double dx, double dy, double dz) {
    const t_Point d(dx, dy, dz);
    for (uint32_t k = m_worldPoints.Count(); k-- > 0;) m_worldPoints[k] += d;
}

void c_Wall::Translate(double dx, double dy, double dz) {
    TranslatePoints(dx, dy, dz);
    Recalc();
}

void c_Wall::TransformPointsAndNormal(const Matrix4d& m) {
    Recalc();
    if (m_worldPoints.Empty()) return;
    for (t_Point& p : m_worldPoints) p = p.Transform(m);
    // The normal is a direction, so it must not pick up the translation. Normalising afterwards
    // removes any scale in m, and the placement is rebuilt from the normal instead of from m,
    // which keeps it rigid.
    Matrix4d rotation = m;
    rotation[12] = rotation[13] = rotation[14] = 0.0;
    m_normal = m_normal.Transform(rotation);
    const double len = m_normal.Length();
    if (len > kDegenerate) m_normal = m_normal / len;
    CalcPlacementFromNormal();
}

void c_Wall::UpdatePlacement(const Matrix4d& m) {
    TransformPointsAndNormal(m);
}

void c_Wall::CalcBoundingBox() {
    if (m_contours.Empty()) return;
    const int n = OuterCount();
    // The outer contour's points come first in the array, so its count alone selects them.
    m_boxMax.SetMaxOf(m_worldPoints.begin(), n);
    m_boxMin.SetMinOf(m_worldPoints.begin(), n);
}

// Offsets use only the plan part of the normal: back corners lie the thickness behind the wall,
// front corners m_frontOffset before it. If either corner index is invalid, the previous corners
// stay.
void c_Wall::CalcCornerPoints() {
    if (!ValidCorner(m_topLeftIndex) || !ValidCorner(m_bottomRightIndex)) return;
    const uint16_t i = m_topLeftIndex;
    const uint16_t k = m_bottomRightIndex;
    const double th = m_thickness;
    const double nx = m_normal.x;
    const double ny = m_normal.y;
    const double f = m_frontOffset;
    m_planStart = m_worldPoints[i];
    m_planEnd = m_worldPoints[k];
    const t_Point& s = m_planStart;
    const t_Point& e = m_planEnd;
    m_backStart = {s.x - th * nx, s.y - th * ny, s.z};
    m_backEnd = {e.x - th * nx, e.y - th * ny, e.z};
    m_frontStart = {s.x + f * nx, s.y + f * ny, 0.0};
    m_frontEnd = {e.x + f * nx, e.y + f * ny, 0.0};
    const RoofOutstanding& rs = m_roofOutstanding[i];
    m_roofStart = {s.x + rs.db * nx, s.y + rs.db * ny, m_worldPoints[i].z - rs.dh};
    // In a rectangle ordered top left, top right, bottom right, bottom left, k is 2: the edge runs
    // from 0 to 1, overstand 0 applies and point 1 gives the height.
    if (k >= 2) {
        // The last top edge runs from point k - 2 to k - 1 and carries the
        // overstand of its first point.
        const RoofOutstanding& re = m_roofOutstanding[k - 2];
        m_roofEnd = {e.x + re.db * nx, e.y + re.db * ny, m_worldPoints[k - 1].z - re.dh};
    } else {
        // A top chain without an edge (a triangle) has no roof at its end.
        m_roofEnd = {e.x, e.y, m_worldPoints[k == 0 ? 0 : k - 1].z};
    }
}

// Points exactly above a plan end take the stored back corner, so CalcCornerPoints must have run
// and a changed corner carries over to them. An index out of range gives (0, 0, 0).
t_Point c_Wall::GetBackPoint(const t_Darray<t_Point>& points, uint32_t index) const {
    if (index >= points.Count()) return {};
    const t_Point& p = points[index];
    if (p.x == m_planStart.x && p.y == m_planStart.y) return {m_backStart.x, m_backStart.y, p.z};
    if (p.x == m_planEnd.x && p.y == m_planEnd.y) return {m_backEnd.x, m_backEnd.y, p.z};
    const double th = m_thickness;
    return {p.x - th * m_normal.x, p.y - th * m_normal.y, p.z};
}

t_Point c_Wall::GetFrontLine(int, float d, t_Point& out1, t_Point& out2) const {
    out1 = {m_planStart.x + d * m_normal.x, m_planStart.y + d * m_normal.y, 0.0};
    out2 = {m_planEnd.x + d * m_normal.x, m_planEnd.y + d * m_normal.y, 0.0};
    return out2;
}

// acos covers only 0 to pi, so the sign of y picks the half: (0, -1) gives 3/2 pi, not pi/2. The
// position does not matter on a straight wall.
double c_Wall::GetNormalAngle(double) const {
    const double a = SafeAcos(m_normal.x);
    return m_normal.y >= 0.0 ? a : kTwoPiF - a;
}

int c_Wall::FindPoint(const t_Point& p, int world) const {
    const t_Darray<t_Point>& points = world ? m_worldPoints : m_facadePoints;
    for (uint32_t k = 0; k < points.Count(); ++k) {
        // Within one millimetre counts as the same point; the lowest index wins.
        if (points[k].Distance(p) < 0.001) return int(k);
    }
    return -1;
}

// Number, kind, neighbours, document, corner indices and texture remain the target's own, as do
// its stored corners, box and facade extent.
void c_Wall::Assign(const c_Wall& src) {
    if (&src == this) return;
    m_name = src.m_name;
    m_facadeToWorld = src.m_facadeToWorld;
    m_worldToFacade = src.m_worldToFacade;
    m_rotate = src.m_rotate;
    m_move = src.m_move;
    m_normal = src.m_normal;
    m_layer = src.m_layer;
    m_thickness = src.m_thickness;
    m_scaffold = src.m_scaffold;
    m_dormerOffset = src.m_dormerOffset;
    m_worldPoints = src.m_worldPoints;
    m_contours = src.m_contours;
    m_facadePoints = src.m_facadePoints;
    m_roofOutstanding = src.m_roofOutstanding;
    // The target's old tessellation no longer matches its points.
    Recalc();
}
