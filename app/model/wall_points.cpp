// Reading and editing a wall's points and contours, the limits of point and
// edge drags in the facade editor, and the canonical order of the outer
// contour with the data for the rigging kernel.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "app/model/gl_settings.h"
#include "app/model/wall.h"

namespace {

// Metres to whole millimetres (or degrees to hundredths), truncated toward
// zero; values beyond the 32-bit range saturate and NaN gives 0.
int32_t TruncThousandths(double v, double scale = 1000.0) {
    const double t = std::trunc(v * scale);
    // NaN is the only value unequal to itself. It and values outside the range must leave before
    // the final cast, which would be undefined for them.
    if (!(t == t)) return 0;
    if (t <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (t >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(t);
}

// Plan angle of an edge in degrees, computed in single precision so that
// right angles come out as exactly 90, 180 and 270.
float EdgeAngle(double dx, double dy) {
    // Edges no longer than 0.001 have no usable direction and give -1. acos covers only 0 to 180,
    // so a falling edge is mirrored: (0, -3) gives 90 first, then 360 - 90 = 270.
    const double len = std::sqrt(dx * dx + dy * dy);
    if (len <= 0.001) return -1.0f;
    const float a = std::acos(std::clamp(static_cast<float>(dx / len), -1.0f, 1.0f)) *
                    static_cast<float>(kRadToDegF);
    return dy < 0.0 ? 360.0f - a : a;
}

// Element k takes the old element from[k], so {2, 0, 1} turns A B C into C A B. The copy keeps
// elements readable that are already overwritten; those past from.size() stay where they are.
template <class T>
void Permute(t_Darray<T>& a, const std::vector<int>& from) {
    std::vector<T> old(a.begin(), a.begin() + from.size());
    for (std::size_t k = 0; k < from.size(); ++k) a[k] = old[from[k]];
}

}  // namespace

// ------------------------------------------------------- contour navigation

bool c_Wall::ContourRange(int k, int& first, int& end) const {
    // Points of all contours lie one after another in the same arrays and a contour stores just
    // its count, so its start is the sum of the counts before it. With counts 4 and 3, contour 1
    // is the half-open range 4 to 7. Negative counts act as 0, and a bad k leaves first and end
    // untouched.
    if (k < 0 || k >= int(ContourCount())) return false;
    const int n = int(PointCount());
    int start = 0;
    for (int c = 0; c < k; ++c) start += std::max<int>(0, m_contours[c].count);
    first = std::min(start, n);
    end = std::min(start + std::max<int>(0, m_contours[k].count), n);
    return true;
}

int c_Wall::OuterCount() const {
    int first = 0;
    int end = 0;
    return ContourRange(0, first, end) ? end - first : 0;
}

// Here last is inclusive. A negative i is not refused: if contours exist it yields contour 0,
// which InsertPoint relies on for i = -1. Callers that cannot accept this test i < 0 first.
int c_Wall::GetContourOfPoint(int i, int* first, int* last) const {
    const int n = int(PointCount());
    if (ContourCount() == 0 || i >= n) return -1;
    int start = 0;
    for (int k = 0; k < int(ContourCount()); ++k) {
        const int end = start + std::max<int>(0, m_contours[k].count);
        if (end > i) {
            if (first) *first = start;
            if (last) *last = std::min(end, n) - 1;
            return k;
        }
        start = end;
    }
    return -1;
}

// Neighbours wrap within their contour: with counts 4 and 3, the successor of 3 is 0 and that of 6
// is 4.
int c_Wall::NextPointInContour(int i) const {
    int first = 0;
    int last = 0;
    if (i < 0 || GetContourOfPoint(i, &first, &last) < 0) return -1;
    return i == last ? first : i + 1;
}

int c_Wall::PrevPointInContour(int i) const {
    int first = 0;
    int last = 0;
    if (i < 0 || GetContourOfPoint(i, &first, &last) < 0) return -1;
    return i == first ? last : i - 1;
}

// -------------------------------------------------- outer contour extent

t_Point& c_Wall::GetContourMin(t_Point& out, int world) const {
    const t_Darray<t_Point>& points = world == 1 ? m_worldPoints : m_facadePoints;
    out.SetMinOf(points.begin(), OuterCount());
    return out;
}

t_Point& c_Wall::GetContourMax(t_Point& out) const {
    out.SetMaxOf(m_worldPoints.begin(), OuterCount());
    return out;
}

// Points are transformed before the extremes are taken, because a rotated box measured again would
// come out too large. An empty outer contour returns false and leaves min and max untouched.
bool c_Wall::GetContourBoxIn(const Matrix4d& m, t_Point* min, t_Point* max) const {
    const int n = OuterCount();
    if (n == 0) return false;
    std::vector<t_Point> moved;
    moved.reserve(n);
    for (int k = 0; k < n; ++k) moved.push_back(m_worldPoints[k].Transform(m));
    if (min) min->SetMinOf(moved.data(), moved.size());
    if (max) max->SetMaxOf(moved.data(), moved.size());
    return true;
}

// Smallest x wins, then the highest y: (0,0) (0,3) (5,3) (5,0) gives 1. The comparisons are
// strict, so index 0 keeps its place against an identical point. An empty contour stores 0 here,
// but kNoIndex in FindBottomRight.
int c_Wall::FindTopLeft() {
    const int n = OuterCount();
    int best = 0;
    for (int k = n - 1; k >= 1; --k) {
        const t_Point& p = m_facadePoints[k];
        const t_Point& b = m_facadePoints[best];
        if (p.x < b.x || (p.x == b.x && p.y > b.y)) best = k;
    }
    m_topLeftIndex = static_cast<uint16_t>(best);
    return best;
}

int c_Wall::FindBottomRight() {
    const int n = OuterCount();
    if (n == 0) {
        m_bottomRightIndex = kNoIndex;
        return -1;
    }
    int best = 0;
    for (int k = n - 1; k >= 1; --k) {
        const t_Point& p = m_facadePoints[k];
        const t_Point& b = m_facadePoints[best];
        if (p.x > b.x || (p.x == b.x && p.y < b.y)) best = k;
    }
    m_bottomRightIndex = static_cast<uint16_t>(best);
    return best;
}

// The edge from i to i + 1 gives an unsigned angle of 0 to 90 degrees; an i of n - 1 or more means
// the closing edge. Since dx is tested first, an edge of zero length gives 90.
float c_Wall::GetEdgeSlope(int i) const {
    const int n = OuterCount();
    if (n < 2 || i < 0) return 0.0f;
    const t_Point& a = i >= n - 1 ? m_facadePoints[n - 1] : m_facadePoints[i];
    const t_Point& b = i >= n - 1 ? m_facadePoints[0] : m_facadePoints[i + 1];
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    if (dx == 0.0) return 90.0f;
    if (dy == 0.0) return 0.0f;
    return static_cast<float>(std::fabs(std::atan(dy / dx)) * 57.29577791868205);
}

// ------------------------------------------------------------------ editing

void c_Wall::TransferPoint(const t_Point& p, int world, uint32_t i) {
    // Both arrays must describe the same point, so the other one is derived at once. The index is
    // not checked here; callers must do that.
    if (world) {
        m_worldPoints[i] = p;
        t_Point f = p.Transform(m_worldToFacade);
        if (std::fabs(f.z) < 1e-5) f.z = 0.0;
        m_facadePoints[i] = f;
    } else {
        m_facadePoints[i] = p;
        m_worldPoints[i] = p.Transform(m_facadeToWorld);
    }
}

void c_Wall::SetPoint(const t_Point& p, int world, int i) {
    if (i < 0 || i >= int(PointCount())) return;
    TransferPoint(p, world, uint32_t(i));
    Recalc();
}

// The new point follows i, with -1 meaning the front. At a border the contour argument decides:
// with counts 4 and 3 and i = 3, contour 0 gains a last point, contour 1 a new first point, and a
// negative contour picks 0.
bool c_Wall::InsertPoint(const t_Point& p, int world, int i, int contour) {
    const int n = int(PointCount());
    if (i < -1 || i >= n) return false;
    if (contour < 0) contour = GetContourOfPoint(i);
    int first = 0;
    int end = 0;
    if (!ContourRange(contour, first, end)) return false;
    // The new point must land inside the contour or right after its end.
    if (i + 1 < first || i + 1 > end) return false;
    // The per-contour count is 16 bits wide.
    if (m_contours[contour].count >= std::numeric_limits<int16_t>::max()) return false;
    const uint32_t at = uint32_t(i + 1);
    // The three arrays are indexed alike, so a failed insertion takes back the earlier ones.
    if (!m_worldPoints.InsertN(at, 1)) return false;
    if (!m_facadePoints.InsertN(at, 1)) {
        m_worldPoints.RemoveAt(at);
        return false;
    }
    if (!m_roofOutstanding.InsertN(at, 1)) {
        m_worldPoints.RemoveAt(at);
        m_facadePoints.RemoveAt(at);
        return false;
    }
    ++m_contours[contour].count;
    TransferPoint(p, world, at);
    Recalc();
    return true;
}

// A contour index out of range falls back to the last contour.
bool c_Wall::AppendPoint(const t_Point& p, int world, int contour) {
    const int contours = int(ContourCount());
    if (contours == 0) {
        if (!m_contours.Append(ContourData{})) return false;
        contour = 0;
    } else if (contour < 0 || contour >= contours) {
        contour = contours - 1;
    }
    int first = 0;
    int end = 0;
    ContourRange(contour, first, end);
    return InsertPoint(p, world, end - 1, contour);
}

// Returns 0 when just the point went and contour + 1 when its whole opening went too. The test for
// the outer contour comes first and keeps it from falling below three points.
uint8_t c_Wall::DeletePoint(int i) {
    if (i < 3 && OuterCount() <= 3) return kDeleteKeepsOuter;
    int first = 0;
    int last = 0;
    const int contour = i < 0 ? -1 : GetContourOfPoint(i, &first, &last);
    if (contour < 0) return kDeleteNoContour;
    m_worldPoints.RemoveAt(uint32_t(i));
    m_facadePoints.RemoveAt(uint32_t(i));
    m_roofOutstanding.RemoveAt(uint32_t(i));
    Recalc();
    ContourData& c = m_contours[contour];
    --c.count;
    if (c.count >= 3) return 0;
    // An opening of fewer than three points is no opening: drop it whole.
    for (int k = std::max<int>(0, c.count); k > 0; --k) {
        // Each removal moves the rest down, so the next leftover point is again at first.
        m_worldPoints.RemoveAt(uint32_t(first));
        m_facadePoints.RemoveAt(uint32_t(first));
        m_roofOutstanding.RemoveAt(uint32_t(first));
    }
    m_contours.RemoveAt(uint32_t(contour));
    return static_cast<uint8_t>(contour + 1);
}

uint8_t c_Wall::ClampToPoint(int k, t_Point* worldXY, double* x) const {
    *x = m_facadePoints[k].x;
    if (worldXY) {
        worldXY->x = m_worldPoints[k].x;
        worldXY->y = m_worldPoints[k].y;
    }
    return 2;
}

// Returns 0 for a bad index, 1 when the proposed facade x may stand and 2 when it was replaced.
// Each test reads the x left by the one before, so later limits win.
uint8_t c_Wall::ValidatePointMove(int i, t_Point* worldXY, double* x) const {
    if (i < 0 || i >= int(PointCount())) return 0;
    if (x == nullptr) return 1;
    uint8_t result = 1;
    const bool hasL = ValidCorner(m_topLeftIndex);
    const bool hasR = ValidCorner(m_bottomRightIndex);
    const int L = m_topLeftIndex;
    const int R = m_bottomRightIndex;
    const int next = NextPointInContour(i);
    const int prev = PrevPointInContour(i);
    auto fx = [this](int k) { return m_facadePoints[k].x; };
    auto clamp = [&](int k) { result = ClampToPoint(k, worldXY, x); };

    // The top-left corner, and its predecessor if that stands at the same x, keep their x whatever
    // was proposed; likewise at the bottom-right corner.
    if (hasL && (i == L || (next == L && fx(i) == fx(L)))) clamp(L);
    if (hasR && (i == R || (next == R && fx(i) == fx(R)))) clamp(R);
    if (hasL && *x < fx(L)) clamp(L);
    if (hasR && *x > fx(R)) clamp(R);
    // Outer points also stay between their neighbours: with neighbours at 2 and 6, a proposed 7
    // becomes 6. Points of openings are held just by the wall's two corners.
    if (prev >= 0 && GetContourOfPoint(i) == 0) {
        const bool swapped = fx(next) < fx(prev);
        const int left = swapped ? next : prev;
        const int right = swapped ? prev : next;
        if (*x < fx(left)) clamp(left);
        if (*x > fx(right)) clamp(right);
    }
    return result;
}

uint8_t c_Wall::ValidateEdgeMove(int i, t_Point* worldXY1, double* x1, int j, t_Point* worldXY2,
                                 double* x2) const {
    const int n = int(PointCount());
    if (i < 0 || i >= n || j < 0 || j >= n) return 0;
    if (x1 == nullptr || x2 == nullptr) return 1;
    uint8_t result = 1;
    const bool hasL = ValidCorner(m_topLeftIndex);
    const bool hasR = ValidCorner(m_bottomRightIndex);
    const int L = m_topLeftIndex;
    const int R = m_bottomRightIndex;
    auto fx = [this](int k) { return m_facadePoints[k].x; };
    // The left edge joins the top-left corner and its predecessor, with i and j in either order;
    // the right edge does the same at the bottom-right corner.
    const bool leftEdge =
        hasL && ((i == L && NextPointInContour(j) == L) || (j == L && NextPointInContour(i) == L));
    const bool rightEdge =
        hasR && ((i == R && NextPointInContour(j) == R) || (j == R && NextPointInContour(i) == R));
    const bool outer = GetContourOfPoint(i) == 0;

    struct Mover {
        int k;
        int partner;
        double* x;
        t_Point* world;
    };
    const Mover movers[2] = {{i, j, x1, worldXY1}, {j, i, x2, worldXY2}};

    for (const Mover& m : movers) {
        const int next = NextPointInContour(m.k);
        const int prev = PrevPointInContour(m.k);
        const bool haveNeighbours = prev >= 0 && next >= 0;
        const bool swapped = haveNeighbours && fx(next) < fx(prev);
        const int left = swapped ? next : prev;
        const int right = swapped ? prev : next;

        if (leftEdge || rightEdge) {
            // The wall's own left or right edge moves as a whole: it may not
            // pass a neighbour, and nothing is clamped.
            if (outer && haveNeighbours) {
                if (left != m.partner && *m.x < fx(left)) return 0;
                if (right != m.partner && *m.x > fx(right)) return 0;
            }
            continue;
        }
        auto clamp = [&](int k) { result = ClampToPoint(k, m.world, m.x); };
        // The last comparison keeps the result at 1 when a pinned point is not asked to change its
        // x.
        if (hasL && (m.k == L || (next == L && fx(m.k) == fx(L))) && *m.x != fx(L)) clamp(L);
        if (hasR && (m.k == R || (next == R && fx(m.k) == fx(R))) && *m.x != fx(R)) clamp(R);
        if (hasL && *m.x < fx(L)) clamp(L);
        if (hasR && *m.x > fx(R)) clamp(R);
        if (outer && haveNeighbours) {
            // The partner moves along, so its old x is no limit.
            if (left != m.partner && *m.x < fx(left)) clamp(left);
            if (right != m.partner && *m.x > fx(right)) clamp(right);
        }
    }
    return result;
}

// Returns the second point of a vertical edge whose plan position is nearer to p than the snap
// distance. 0 can mean none because the walks start at 2 or later. For the facade outline (0,3)
// (2,3) (2,4) (5,4) (5,0) (0,0) the first walk tests just the step at points 1 and 2.
int c_Wall::FindSnapPoint(const t_Point& p) const {
    if (!ValidCorner(m_topLeftIndex) || !ValidCorner(m_bottomRightIndex)) return 0;
    const double s = g_GLSettings.m_wall.wallSnapDistance;
    const int outer = OuterCount();
    // Every walk is bounded by the points the wall really has.
    auto scan = [&](int k, int limit) {
        limit = std::min(limit, outer);
        while (k < limit) {
            const t_Point& a = m_worldPoints[k - 1];
            const t_Point& b = m_worldPoints[k];
            const bool vertical = a.x == b.x && a.y == b.y;
            if (vertical) {
                const double dx = p.x - a.x;
                const double dy = p.y - a.y;
                if (dx * dx + dy * dy < s * s) return k;
                k += 2;
            } else {
                k += 1;
            }
        }
        return 0;
    };
    const int tl = m_topLeftIndex;
    const int br = m_bottomRightIndex;
    if (const int k = scan(tl + 2, br - 1)) return k;
    const int chains = int(m_release.m_topChain.size() + m_release.m_baseChain.size());
    return scan(br + 2, chains - 1);
}

// ------------------------------------------------------------ wall update

void c_Wall::UpdateContour() {
    m_release.Clear();
    const int n = OuterCount();
    if (n < 3) {
        // Too few points for an outline: corner indices only, no release data.
        FindTopLeft();
        FindBottomRight();
        return;
    }
    const int i0 = FindTopLeft();
    const t_Point& a = m_facadePoints[(i0 + n - 1) % n];
    const t_Point& p = m_facadePoints[i0];
    const t_Point& b = m_facadePoints[(i0 + 1) % n];
    // The top-left corner is an extreme point, so the turn there tells the direction of the whole
    // outline. For (0,3) between (0,0) and (5,3) cross is 0*0 - (-3)*5 = 15, which means forward:
    // from there along the top.
    const float cross = static_cast<float>((b.y - p.y) * (a.x - p.x) - (a.y - p.y) * (b.x - p.x));
    const bool forward = cross > 0.0f;

    if (!(i0 == 0 && forward)) {
        std::vector<int> from(n);
        std::vector<int> roofFrom(n);
        for (int k = 0; k < n; ++k) {
            // Adding n before the second % keeps the index from being negative. With n = 4 and i0
            // = 1, forward gives 1 2 3 0; reversed gives 1 0 3 2, with overstands from 0 3 2 1.
            from[k] = forward ? (i0 + k) % n : ((i0 - k) % n + n) % n;
            // An overstand belongs to the edge that starts at its point.  When
            // the contour is reversed each edge starts at its other end, so
            // the overstand moves to that point and stays with its edge.
            roofFrom[k] = forward ? from[k] : ((i0 - k - 1) % n + n) % n;
        }
        // Only the first n entries move; points of openings keep their indices.
        Permute(m_worldPoints, from);
        Permute(m_facadePoints, from);
        Permute(m_roofOutstanding, roofFrom);
        if (m_textureVertices.size() == std::size_t(n)) {
            const std::vector<t_Point> old = m_textureVertices;
            for (int k = 0; k < n; ++k) m_textureVertices[k] = old[from[k]];
        }
    }
    // The corner indices found earlier refer to the old order; the top-left corner is now at 0.
    FindTopLeft();
    FindBottomRight();

    // Each entry holds the angle of the edge arriving at its point. The rectangle (0,3) (5,3)
    // (5,0) (0,0) has its bottom-right corner at 2, so points 0 and 1 with 9000 and 0 go to the
    // top chain, 2 and 3 with 27000 and 18000 to the base chain.
    for (int k = m_topLeftIndex; k < n; ++k) {
        const t_Point& cur = m_facadePoints[k];
        const t_Point& prev = m_facadePoints[k == 0 ? n - 1 : k - 1];
        const float angle = EdgeAngle(cur.x - prev.x, cur.y - prev.y);
        const t_WallPoint wp{TruncThousandths(cur.x), TruncThousandths(cur.y),
                             TruncThousandths(angle, 100.0), -1};
        (k < m_bottomRightIndex ? m_release.m_topChain : m_release.m_baseChain).push_back(wp);
    }

    for (int c = 1; c < int(ContourCount()); ++c) {
        int first = 0;
        int end = 0;
        ContourRange(c, first, end);
        if (end <= first) continue;
        t_Point lo;
        t_Point hi;
        lo.SetMinOf(m_facadePoints.begin() + first, end - first);
        hi.SetMaxOf(m_facadePoints.begin() + first, end - first);
        const ContourData& cd = m_contours[c];
        // An opening is passed on as its bounding box, top-left corner first: (1,1) to (2,2.5)
        // gives 1000, 2500, 2000, 1000.
        m_release.m_openings.push_back({TruncThousandths(lo.x), TruncThousandths(hi.y),
                                        TruncThousandths(hi.x), TruncThousandths(lo.y),
                                        TruncThousandths(cd.depth), uint8_t(cd.tolerantOff ? 0 : 1),
                                        uint8_t(cd.scaffoldOff ? 0 : 1)});
    }
}
