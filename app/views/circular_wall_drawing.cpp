// Circular walls drawn on their cylinders: the strip quads of the face, the
// split outline on both circles, and overhangs moved radially.
#include <GL/gl.h>

#include <cmath>

#include "app/model/gl_settings.h"
#include "app/views/wall_drawing_detail.h"

namespace walldraw::detail {

namespace {

t_Point Centre(const c_CircWall& w) {
    return {w.m_centreX, w.m_centreY, 0.0};
}

// The plan direction from the centre to p, of length 1 when it has one.
t_Point Radial(const c_CircWall& w, const t_Point& p) {
    // A point closer than 1e-10 to the centre has no usable direction; its tiny difference is
    // returned undivided, which avoids a division by zero.
    t_Point d(p.x - w.m_centreX, p.y - w.m_centreY, 0.0);
    const double len = d.Length();
    return len > 1e-10 ? d / len : d;
}

// p moved in the plan to the radius `to` (same height).
t_Point AtRadius(const c_CircWall& w, const t_Point& p, double to) {
    // The factor assumes that p lies on the wall circle. With m_radius 5 and a target of 5.5 it is
    // 1.1; a point at radius 4 would land at 4.4, not 5.5.
    const double f = to / w.m_radius;
    return {w.m_centreX + (p.x - w.m_centreX) * f, w.m_centreY + (p.y - w.m_centreY) * f, p.z};
}

// Arc length along the wall from its top-left end to a point on the wall
// circle.  The facade runs clockwise from the start, or counter-clockwise
// when it is laid out reversed (wall circle outside the surface circle).
double ArcLength(const c_CircWall& w, const t_Point& p) {
    // Swapping the two arms of the angle reverses its sense of rotation, so the length grows from
    // the start point in either layout. A quarter turn on radius 2 gives 90 * 2 * pi * 2 / 360,
    // about 3.14.
    const t_Point& s = w.m_planStart;
    const bool reversed = w.m_radius > w.m_surfaceRadius;
    const float degrees = reversed ? AngleAtVertex2D(s.x, s.y, w.m_centreX, w.m_centreY, p.x, p.y)
                                   : AngleAtVertex2D(p.x, p.y, w.m_centreX, w.m_centreY, s.x, s.y);
    return double(degrees) * 2.0 * kPiF * w.m_radius / 360.0;
}

// The image (outline index) of a wall point, or -1.
int Image(const c_CircWall& w, int point) {
    // Splitting the outline adds points, so an index of the unsplit wall must go through
    // m_pointMap before it is used on m_arcPoints. A missing or outdated entry gives -1, which the
    // callers test for.
    if (point < 0 || uint32_t(point) >= w.m_pointMap.Count()) return -1;
    const int k = w.m_pointMap[uint32_t(point)];
    return k >= 0 && uint32_t(k) < w.m_arcPoints.Count() ? k : -1;
}

// Outline points usable on both circles.
int OutlineCount(const c_CircWall& w) {
    // Front and back are read with the same index, so the shorter array sets the limit.
    return int(std::min(w.m_arcPoints.Count(), w.m_surfacePoints.Count()));
}

// Calls f(contour, first, end) for each contour of the split outline, never
// beyond the outline's points.
template <class F>
void ForEachArcContour(const c_CircWall& w, F&& f) {
    // The counts are laid end to end and cut at the total: with 10 points and counts of 6 and 8
    // the ranges are 0 to 6 and 6 to 10. Negative counts act as 0, and empty ranges are not passed
    // on, so f may rely on at least one point.
    const int total = OutlineCount(w);
    int first = 0;
    for (uint32_t c = 0; c < w.m_arcContourCounts.Count() && first < total; ++c) {
        const int end = std::min(total, first + std::max(0, int(w.m_arcContourCounts[c])));
        if (end > first) f(int(c), first, end);
        first = end;
    }
}

// An index without a contour counts as depth 0, which CircleOpeningDepths treats as nothing to
// draw.
double ContourDepth(const c_Wall& w, int c) {
    return c >= 0 && uint32_t(c) < w.ContourCount() ? w.m_contours[uint32_t(c)].depth : 0.0;
}

t_Point BackOfSurface(const c_CircWall& w, int k) {
    return w.GetBackPoint(w.m_surfacePoints, uint32_t(k));
}

}  // namespace

// ------------------------------------------------------------------- faces

void CircleFrontFace(const c_CircWall& w) {
    const t_Darray<t_Point>& v = w.m_tessArcPoints;
    // The primitives index the tessellated points, not the outline. Each vertex gets its own
    // radial normal, so lighting runs smoothly round the curve, and the texture repeats every 4
    // units of arc length and height.
    ForEachPrimitive(w.m_arcPrimitives, v.Count(), [&](GLenum type, uint32_t first, uint32_t n) {
        Begin(type, Radial(w, v[first]));
        for (uint32_t k = first; k < first + n; ++k) {
            Normal(Radial(w, v[k]));
            glTexCoord2f(float(0.25 * ArcLength(w, v[k])), float(0.25 * v[k].z));
            Vertex(v[k]);
        }
        glEnd();
    });
}

void CircleBackFace(const c_CircWall& w) {
    const t_Darray<t_Point>& s = w.m_tessSurfacePoints;
    const t_Darray<t_Point>& front = w.m_tessArcPoints;
    ForEachPrimitive(w.m_arcPrimitives, s.Count(), [&](GLenum type, uint32_t first, uint32_t n) {
        Begin(type, -Radial(w, s[first]));
        for (uint32_t k = first; k < first + n; ++k) {
            // The back point is derived from the surface point, and its normal is the reversed
            // radial direction because this face looks the other way.
            const t_Point b = w.GetBackPoint(s, k);
            Normal(-Radial(w, b));
            // Texture coordinates come from the front point of the same index, so both faces show
            // the pattern at the same place; the back point stands in when the front array is
            // shorter.
            const t_Point f = k < front.Count() ? front[k] : b;
            glTexCoord2f(float(0.25 * ArcLength(w, f)), float(0.25 * f.z));
            Vertex(b);
        }
        glEnd();
    });
}

void CircleTextured(const c_CircWall& w, uint32_t texture, bool bind, double scale) {
    // Binding has to come before the primitives, since glBindTexture is not allowed between
    // glBegin and glEnd.
    UseTexture(texture, bind);
    const t_Point& tmin = w.m_textureMin;
    const t_Point& tmax = w.m_textureMax;
    const t_Darray<t_Point>& v = w.m_tessArcPoints;
    ForEachPrimitive(w.m_arcPrimitives, v.Count(), [&](GLenum type, uint32_t first, uint32_t n) {
        Begin(type, Radial(w, v[first]));
        for (uint32_t k = first; k < first + n; ++k) {
            Normal(Radial(w, v[k]));
            if (texture != 0) {
                const double x = ArcLength(w, v[k]);
                const double y = v[k].z;
                // A scale of 0 stretches the range from m_textureMin to m_textureMax over the
                // facade extent. Any other scale is the length one texture repeat covers: an arc
                // length of 5 at scale 2 gives s = 2.5.
                const double s = scale == 0.0
                                     ? tmin.x + (tmax.x - tmin.x) * Ratio(x, w.m_facadeMax.x)
                                     : x / scale;
                const double t = scale == 0.0
                                     ? tmin.y + (tmax.y - tmin.y) * Ratio(y, w.m_facadeMax.y)
                                     : y / scale;
                glTexCoord2f(float(s), float(t));
            }
            Vertex(v[k]);
        }
        glEnd();
    });
}

void CircleEdgeFaces(const c_CircWall& w) {
    const t_Darray<t_Point>& a = w.m_arcPoints;
    ForEachArcContour(w, [&](int c, int first, int end) {
        // An opening with a negative depth gets no faces through to the back here;
        // CircleOpeningDepths draws its sides down to that depth instead. The outer contour, index
        // 0, is drawn whatever its depth.
        if (c > 0 && ContourDepth(w, c) < -kTolerance) return;
        Begin(GL_QUADS, w.m_normal);
        for (int i = first; i < end; ++i) {
            // Each point is joined to its predecessor within the contour, so a contour of 4 points
            // gives 4 quads and closes on itself.
            const int p = Previous(i, first, end);
            const t_Point bi = BackOfSurface(w, i);
            const t_Point bp = BackOfSurface(w, p);
            Normal(NormalOf(a[p], bp, bi));
            Vertex(a[i]);
            Vertex(bi);
            Vertex(bp);
            Vertex(a[p]);
        }
        glEnd();
    });
}

// --------------------------------------------------------------- overhangs

void CircleRoofOverstand(const c_CircWall& w) {
    const int tl = w.m_topLeftIndex;
    const int br = w.m_bottomRightIndex;
    const int n = w.OuterCount();
    // Both corners must belong to the outer contour, because the loop below reads facade points
    // and roof values by outline index.
    if (tl >= n || br >= n) return;
    const double r = w.m_radius;
    const double rs = w.m_surfaceRadius;
    const double h = double(float(double(g_GLSettings.m_wall.wallRoofOverstand) / 1000.0));
    auto up = [h](const t_Point& p) { return Raised(p, h); };
    const t_Point c = Centre(w);
    // A wall that reaches most of the way round an inner surface gets a roof
    // closing over the centre.
    const bool cone = rs<r&& double(w.GetLength())> 0.8 * kPiF * r;

    // The last segment handled ends at br - 1: with tl = 0 and br = 3 these are 0 to 1 and 1 to 2,
    // and the edge running into the bottom right corner is left out.
    for (int i = tl; i < br - 1; ++i) {
        const RoofOutstanding& o = w.m_roofOutstanding[uint32_t(i)];
        // An upright edge has no width to carry a roof, and a db of 0 or less means no overhang.
        // The second test also protects the division by o.db in the cone part.
        if (std::fabs(w.m_facadePoints[uint32_t(i)].x - w.m_facadePoints[uint32_t(i + 1)].x) <
                kTolerance ||
            !(o.db > 0.0)) {
            continue;
        }
        const int from = Image(w, i);
        const int to = Image(w, i + 1);
        if (from < 0 || to < 0) continue;
        // The overhang points away from the surface circle: with r = 5 and db = 0.5 the edge lies
        // at 5.5 for an inner surface and at 4.5 for an outer one.
        const double outer = rs < r ? r + o.db : r - o.db;
        // One facade segment may have been split into several arc pieces. Images 4 and 7 give the
        // pieces 4 to 5, 5 to 6 and 6 to 7.
        for (int k = from; k < to && k + 1 < int(w.m_arcPoints.Count()); ++k) {
            const t_Point& a = w.m_arcPoints[uint32_t(k)];
            const t_Point& a1 = w.m_arcPoints[uint32_t(k + 1)];
            t_Point q = AtRadius(w, a, outer);
            t_Point q1 = AtRadius(w, a1, outer);
            // Only the outer edge drops by dh, which gives the roof its slope; the inner edge
            // stays on the wall's outline.
            q.z -= o.dh;
            q1.z -= o.dh;
            const t_Point top = NormalOf(q, q1, a1);
            Quad(NormalOf(a1, q1, q), a, a1, q1, q);
            Quad(top, up(a), up(a1), up(q1), up(q));
            Quad(NormalOf(up(q), up(q1), q1), up(q), up(q1), q1, q);
            // End caps belong only to the first and last piece of a segment; on the pieces between
            // they would stand inside the roof.
            if (k == from) Quad(NormalOf(up(q), q, a), up(q), q, a, up(a));
            if (k == to - 1) Quad(NormalOf(up(q1), up(a1), a1), up(q1), up(a1), a1, q1);
            if (cone) {
                // The slope dh per db is carried on over the whole radius: r = 5, dh = 0.1 and db
                // = 0.5 raise the apex by 1.0, plus the roof thickness h.
                const double rise = h + r * o.dh / o.db;
                const t_Point apex(c.x, c.y, a.z + rise);
                const t_Point apex1(c.x, c.y, a1.z + rise);
                Quad(top, up(a), up(a1), apex1, apex);
            }
        }
    }
}

void CircleGroundOverstand(const c_CircWall& w) {
    const int br = w.m_bottomRightIndex;
    const int n = w.OuterCount();
    if (br >= n) return;
    // The bottom edge runs from the bottom right corner to the last outer point, in split outline
    // indices.
    const int from = Image(w, br);
    const int to = Image(w, n - 1);
    if (from < 0 || to < 0) return;
    const double r = w.m_radius;
    const double outer = w.m_surfaceRadius < r ? r + w.m_frontOffset : r - w.m_frontOffset;
    const float g = float(g_GLSettings.m_wall.wallGroundOverstand);
    auto lower = [g](const t_Point& p) {
        // A setting of exactly 1 is a special case that reaches down to height 0; any other value
        // is a thickness in thousandths, so 200 puts the underside 0.2 below the edge.
        return t_Point(p.x, p.y, g == 1.0f ? 0.0 : p.z - double(g) / 1000.0);
    };
    for (int k = from; k < to && k + 1 < int(w.m_arcPoints.Count()); ++k) {
        const t_Point& a = w.m_arcPoints[uint32_t(k)];
        const t_Point& a1 = w.m_arcPoints[uint32_t(k + 1)];
        // A piece already standing on the ground has no room for an overhang beneath it.
        if (a.z <= kTolerance && a1.z <= kTolerance) continue;
        const t_Point f = AtRadius(w, a, outer);
        const t_Point f1 = AtRadius(w, a1, outer);
        const t_Point b = lower(a), b1 = lower(a1), gf = lower(f), gf1 = lower(f1);
        Quad(NormalOf(a, a1, f1), a, a1, f1, f);
        // With the setting 1 the lower side lies on the ground plane, so no underside is drawn.
        if (g != 1.0f) Quad(NormalOf(b, b1, gf1), b, b1, gf1, gf);
        Quad(w.m_normal, f, f1, gf1, gf);
        if (k == from) Quad(NormalOf(a, f, gf), a, f, gf, b);
        if (k == to - 1) Quad(NormalOf(f1, a1, b1), f1, a1, b1, gf1);
    }
}

void CircleOpeningDepths(const c_CircWall& w) {
    const double r = w.m_radius;
    const double sign = w.m_surfaceRadius > r ? -1.0 : 1.0;
    const t_Darray<t_Point>& a = w.m_arcPoints;
    ForEachArcContour(w, [&](int c, int first, int end) {
        const double d = ContourDepth(w, c);
        if (c == 0 || std::fabs(d) < kTolerance) return;
        // This amounts to r + sign * d. With r = 5 and d = 0.2 the far edge lies at 5.2 for an
        // inner surface circle and at 4.8 for an outer one, so a positive depth leads away from
        // the surface circle.
        const double to = r * (1.0 + sign * d / r);
        Begin(GL_QUADS, w.m_normal);
        for (int i = first; i < end; ++i) {
            const int q = Previous(i, first, end);
            const t_Point pi = AtRadius(w, a[i], to);
            const t_Point qi = AtRadius(w, a[q], to);
            Normal(NormalOf(qi, pi, a[q]));
            Vertex(a[i]);
            Vertex(pi);
            Vertex(qi);
            Vertex(a[q]);
        }
        glEnd();
    });
}

// ---------------------------------------------------------------- outlines

void CircleFrontOutline(const c_CircWall& w) {
    ForEachArcContour(w, [&](int, int first, int end) {
        glBegin(GL_LINE_LOOP);
        for (int i = first; i < end; ++i) Vertex(w.m_arcPoints[uint32_t(i)]);
        glEnd();
    });
}

void CircleBackOutline(const c_CircWall& w) {
    ForEachArcContour(w, [&](int, int first, int end) {
        glBegin(GL_LINE_LOOP);
        for (int i = first; i < end; ++i) Vertex(BackOfSurface(w, i));
        glEnd();
    });
}

void CircleEndEdges(const c_CircWall& w) {
    const int outline = OutlineCount(w);
    const int br = Image(w, w.m_bottomRightIndex);
    const int tl = Image(w, w.m_topLeftIndex);
    // The facade end is drawn only where no wall follows. The image must be at least 1 because the
    // point before it is read as well, for the second edge.
    if (w.m_nextWall == nullptr && br >= 1 && br < outline) {
        glBegin(GL_LINES);
        Vertex(w.m_arcPoints[uint32_t(br)]);
        Vertex(BackOfSurface(w, br));
        Vertex(w.m_arcPoints[uint32_t(br - 1)]);
        Vertex(BackOfSurface(w, br - 1));
        glEnd();
    }
    if (w.m_prevWall == nullptr && tl >= 0 && tl < outline) {
        glBegin(GL_LINES);
        Vertex(w.m_arcPoints[uint32_t(tl)]);
        Vertex(BackOfSurface(w, tl));
        glEnd();
    }
}

void CircleNormal(const c_CircWall& w) {
    const double r = w.m_radius;
    const int n = w.OuterCount();
    // An empty outline would divide by zero in the mean below, and x / r needs a positive radius.
    if (!(r > 0.0 && w.m_surfaceRadius > 0.0) || n == 0) return;
    double x = 0.0;
    double y = 0.0;
    for (int i = 0; i < n; ++i) {
        x += w.m_facadePoints[uint32_t(i)].x;
        y += w.m_facadePoints[uint32_t(i)].y;
    }
    x /= n;
    y /= n;
    // Facade x is an arc length, so x / r is an angle, subtracted because the facade runs
    // clockwise. A start angle of pi / 2, r = 2 and a mean x of pi give angle 0, the point to the
    // right of the centre.
    const double angle = w.m_startAngle - x / r;
    const t_Point p(w.m_centreX + r * std::cos(angle), w.m_centreY + r * std::sin(angle), y);
    glBegin(GL_LINES);
    Vertex(p);
    Vertex(p + w.m_normal);
    glEnd();
}

}  // namespace walldraw::detail
