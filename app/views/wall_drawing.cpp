// Straight walls' drawing, the entry points for both kinds and the display
// lists.
#include "app/views/wall_drawing.h"

#include <GL/gl.h>

#include <cmath>

#include "app/doc/messages.h"
#include "app/model/gl_settings.h"
#include "app/views/wall_drawing_detail.h"
#include "platform/gl/gl_context.h"

namespace walldraw {

using namespace detail;

namespace {

// Null for a straight wall. The drawing functions branch on this result, so the choice follows the
// object's real type, not its m_kind.
const c_CircWall* AsCircle(const c_Wall& wall) {
    return dynamic_cast<const c_CircWall*>(&wall);
}

t_Point BackOf(const c_Wall& wall, const t_Darray<t_Point>& points, int i) {
    return wall.GetBackPoint(points, uint32_t(i));
}

// Texture coordinates that repeat every 4 metres of the facade.
void RepeatingTexCoord(const c_Wall& wall, uint32_t k) {
    // A vertex without a facade counterpart gets the default point, so a facade list shorter than
    // the vertex list is not read past its end.
    const t_Point f =
        k < wall.m_tessFacadeVertices.Count() ? wall.m_tessFacadeVertices[k] : t_Point();
    glTexCoord2f(float(0.25 * f.x), float(0.25 * f.y));
}

// The slab thickness of roof overhangs: the setting in millimetres.
double RoofSlab() {
    // A setting of 200 gives 0.2, rounded to float precision before it is widened again.
    return double(float(double(g_GLSettings.m_wall.wallRoofOverstand) / 1000.0));
}

// The ground band's lowering: to the ground for the setting 1, else by the
// setting in millimetres.
struct Lowering {
    // Read once when the object is made, so one pass lowers all its points alike. A setting of 300
    // takes a point at z = 0.5 down to 0.2; the value 1 puts it at z = 0 and so cannot stand for
    // one millimetre.
    float g = float(g_GLSettings.m_wall.wallGroundOverstand);
    bool ToGround() const { return g == 1.0f; }
    t_Point operator()(const t_Point& p) const {
        return {p.x, p.y, ToGround() ? 0.0 : p.z - double(g) / 1000.0};
    }
};

double FacadeX(const c_Wall& wall, int i) {
    return wall.m_facadePoints[uint32_t(i)].x;
}

}  // namespace

// ---------------------------------------------------------- faces, picking

void DrawFaces(c_Wall& wall, GlMode) {
    // Must come before the vertex count is read below, since it may rebuild both the primitives
    // and the vertices.
    wall.Tessellate();
    ForEachPrimitive(wall.m_tessPrimitives, wall.m_tessVertices.Count(),
                     [&](GLenum type, uint32_t first, uint32_t n) {
                         Begin(type, wall.m_normal);
                         for (uint32_t k = first; k < first + n; ++k) {
                             Vertex(wall.m_tessVertices[k]);
                         }
                         glEnd();
                     });
    if (g_GLSettings.m_wall.wallShowRoofOverstand) {
        glColor4fv(g_GLSettings.m_wall.wallRoofOverstandColor.data());
        // Drawn without end pieces, unlike the compiled roof list, which asks for them. The
        // overhang colour stays current afterwards.
        DrawRoofOverstand(wall, kRender, 0);
    }
}

void DrawForPicking(const c_Wall& wall, GlMode mode, int selected, const uint8_t* color,
                    const uint8_t* selectedColor) {
    const t_Darray<t_Point>& w = wall.m_worldPoints;
    // glLoadName replaces the top of the name stack, so the caller must have pushed a name
    // already. Names cannot change between glBegin and glEnd, which is why each edge and each
    // point has a batch of its own. For i = 4 the edge is drawn under {5} and the point under {5,
    // 5}. Indices run on through all contours, so a name identifies a point of the whole wall.
    if (mode == kSelect) {
        ForEachContour(wall, [&](int, int first, int end) {
            for (int i = first; i < end; ++i) {
                // The last point joins back to the start of its own contour: in a contour of
                // points 4 to 7, point 7 connects to 4, not to 8.
                const int next = i + 1 < end ? i + 1 : first;
                glLoadName(GLuint(i + 1));
                glBegin(GL_LINES);
                Vertex(w[i]);
                Vertex(w[next]);
                glEnd();
                glPushName(GLuint(i + 1));
                glBegin(GL_POINTS);
                Vertex(w[i]);
                glEnd();
                glPopName();
            }
        });
        return;
    }
    if (selected != 0 && color != nullptr && selectedColor != nullptr) {
        glColor4ubv(color);
        ForEachContour(wall, [&](int, int first, int end) {
            glBegin(GL_LINES);
            for (int i = first; i < end; ++i) {
                const int next = i + 1 < end ? i + 1 : first;
                // `selected` counts from 1, so 3 means the edge starting at point 2. The colour is
                // set before both vertices of the line and put back after them, which keeps the
                // edges that follow in the normal colour.
                const bool isSelected = i == selected - 1;
                if (isSelected) glColor4ubv(selectedColor);
                Vertex(w[i]);
                Vertex(w[next]);
                if (isSelected) glColor4ubv(color);
            }
            glEnd();
        });
        return;
    }
    ForEachContour(wall, [&](int, int first, int end) {
        glBegin(GL_LINE_LOOP);
        for (int i = first; i < end; ++i) Vertex(w[i]);
        glEnd();
    });
}

WallPick DecodeWallPick(const std::vector<uint32_t>& names) {
    WallPick pick;
    // The reverse of the naming in DrawForPicking: {5} gives edge 4 and {5, 5} gives point 4. An
    // empty stack, more than two names or a last name of 0 leaves the default, kNone with index
    // -1; 0 is free for this because the names start at 1.
    if (names.empty() || names.size() > 2 || names.back() == 0) return pick;
    pick.kind = names.size() == 1 ? WallPick::kEdge : WallPick::kPoint;
    pick.index = int(names.back() - 1);
    return pick;
}

void DrawTextured(const c_Wall& wall, uint32_t texture, bool bind, double scale) {
    if (const c_CircWall* circle = AsCircle(wall)) {
        CircleTextured(*circle, texture, bind, scale);
        return;
    }
    UseTexture(texture, bind);
    const t_Point& tmin = wall.m_textureMin;
    const t_Point& tmax = wall.m_textureMax;
    const t_Point& fmin = wall.m_facadeMin;
    const t_Point& fmax = wall.m_facadeMax;
    ForEachPrimitive(wall.m_tessPrimitives, wall.m_tessVertices.Count(),
                     [&](GLenum type, uint32_t first, uint32_t n) {
                         Begin(type, wall.m_normal);
                         for (uint32_t k = first; k < first + n; ++k) {
                             if (texture != 0) {
                                 const t_Point f = k < wall.m_tessFacadeVertices.Count()
                                                       ? wall.m_tessFacadeVertices[k]
                                                       : t_Point();
                                 double s = 0.0;
                                 double t = 0.0;
                                 // With scale 0 the facade is mapped onto the texture box: for a
                                 // box from 0 to 1 and a facade maximum of 12, x = 3 gives s =
                                 // 0.25. The x coordinate is divided by the maximum alone, so it
                                 // counts from facade x = 0, while y is first shifted by the
                                 // facade minimum.
                                 if (scale == 0.0) {
                                     // A degenerate facade extent maps to the texture's edge.
                                     s = tmin.x + (tmax.x - tmin.x) * Ratio(f.x, fmax.x);
                                     t = tmin.y +
                                         (tmax.y - tmin.y) * Ratio(f.y - fmin.y, fmax.y - fmin.y);
                                 } else {
                                     // With scale 2.5 a vertex at facade x = 5 gets s = 2, the
                                     // start of the third repeat. The texture box plays no part
                                     // here.
                                     s = f.x / scale;
                                     t = f.y / scale;
                                 }
                                 glTexCoord2f(float(s), float(t));
                             }
                             Vertex(wall.m_tessVertices[k]);
                         }
                         glEnd();
                     });
}

// -------------------------------------------------------------- list bodies

void DrawFrontFace(const c_Wall& wall, GlMode) {
    if (const c_CircWall* circle = AsCircle(wall)) return CircleFrontFace(*circle);
    // Uses the tessellation as it stands; the wall is const here, so nothing refreshes a stale
    // one. Whoever changes the wall has to tessellate before this runs.
    ForEachPrimitive(wall.m_tessPrimitives, wall.m_tessVertices.Count(),
                     [&](GLenum type, uint32_t first, uint32_t n) {
                         Begin(type, wall.m_normal);
                         for (uint32_t k = first; k < first + n; ++k) {
                             RepeatingTexCoord(wall, k);
                             Vertex(wall.m_tessVertices[k]);
                         }
                         glEnd();
                     });
}

void DrawBackFace(const c_Wall& wall, GlMode) {
    if (const c_CircWall* circle = AsCircle(wall)) return CircleBackFace(*circle);
    // Reuses the front's tessellation with each vertex moved to the back. The vertex order stays
    // that of the front, so only the negated normal tells lighting that this face looks the other
    // way.
    ForEachPrimitive(wall.m_tessPrimitives, wall.m_tessVertices.Count(),
                     [&](GLenum type, uint32_t first, uint32_t n) {
                         Begin(type, -wall.m_normal);
                         for (uint32_t k = first; k < first + n; ++k) {
                             RepeatingTexCoord(wall, k);
                             Vertex(BackOf(wall, wall.m_tessVertices, int(k)));
                         }
                         glEnd();
                     });
}

void DrawEdgeFaces(const c_Wall& wall, GlMode) {
    if (const c_CircWall* circle = AsCircle(wall)) return CircleEdgeFaces(*circle);
    const t_Darray<t_Point>& w = wall.m_worldPoints;
    // The outer contour, number 0, always gets its faces. An opening gets them only when it has
    // practically no depth and so goes right through the wall; StraightOpeningDepths applies the
    // counterpart of this test to draw the others.
    ForEachContour(wall, [&](int c, int first, int end) {
        // Openings with a depth get their sides from the opening list.
        if (c > 0 && std::fabs(wall.m_contours[uint32_t(c)].depth) > kTolerance) return;
        Begin(GL_QUADS, wall.m_normal);
        for (int i = first; i < end; ++i) {
            // Each quad spans the edge from the previous point to this one, front and back, so the
            // first pass draws the edge that closes the contour.
            const int p = Previous(i, first, end);
            const t_Point bi = BackOf(wall, w, i);
            const t_Point bp = BackOf(wall, w, p);
            Normal(NormalOf(w[p], bp, bi));
            Vertex(w[i]);
            Vertex(bi);
            Vertex(bp);
            Vertex(w[p]);
        }
        glEnd();
    });
}

void DrawRoofOverstand(const c_Wall& wall, GlMode, int endPieces) {
    if (const c_CircWall* circle = AsCircle(wall)) {
        // A circle too small to move points radially is drawn as laid out.
        if (circle->m_radius <= kTolerance) return StraightRoofOverstand(wall, endPieces);
        return CircleRoofOverstand(*circle);
    }
    StraightRoofOverstand(wall, endPieces);
}

void DrawGroundOverstand(const c_Wall& wall, GlMode) {
    if (const c_CircWall* circle = AsCircle(wall)) {
        if (circle->m_radius <= kTolerance) return StraightGroundOverstand(wall);
        return CircleGroundOverstand(*circle);
    }
    StraightGroundOverstand(wall);
}

void DrawOpeningDepths(const c_Wall& wall, GlMode) {
    if (const c_CircWall* circle = AsCircle(wall)) {
        if (circle->m_radius <= kTolerance) return StraightOpeningDepths(wall);
        return CircleOpeningDepths(*circle);
    }
    StraightOpeningDepths(wall);
}

namespace detail {

void StraightRoofOverstand(const c_Wall& wall, int endPieces) {
    // The outer contour starts its top edges at m_topLeftIndex and ends them at the point before
    // m_bottomRightIndex. For a plain rectangle with indices 0 and 2, points 0 and 1 are the top
    // corners and the only top edge runs from 0 to 1.
    const int tl = wall.m_topLeftIndex;
    const int br = wall.m_bottomRightIndex;
    const int n = wall.OuterCount();
    if (tl >= n || br >= n) return;  // corners not known yet
    const t_Darray<t_Point>& w = wall.m_worldPoints;
    const t_Point& nrm = wall.m_normal;
    const double h = RoofSlab();
    auto up = [h](const t_Point& p) { return Raised(p, h); };

    // The neighbours' points next to the joints, their edge slopes and the
    // angles between the normals; slopes and angles stay -1 without them.
    t_Point wl, wr;
    double sl = -1.0, sr = -1.0, al = -1.0, ar = -1.0;
    if (const c_Wall* left = wall.m_prevWall) {
        // The left neighbour's last top edge runs from k - 2 to k - 1 and ends at this wall, so k
        // - 2 is its far end. An edge whose ends share the same facade x is vertical; it is no
        // roof edge, and the neighbour then counts as absent.
        const int k = left->m_bottomRightIndex;
        if (k >= 2 && k < left->OuterCount() &&
            std::fabs(FacadeX(*left, k - 2) - FacadeX(*left, k - 1)) >= kTolerance) {
            wl = left->m_worldPoints[uint32_t(k - 2)];
            sl = left->GetEdgeSlope(k - 2);
            al = AngleBetween(left->m_normal, nrm);
        }
    }
    if (const c_Wall* right = wall.m_nextWall) {
        // The mirror case: the right neighbour's first top edge starts at this wall, so its far
        // end is t + 1.
        const int t = right->m_topLeftIndex;
        if (t + 1 < right->OuterCount() &&
            std::fabs(FacadeX(*right, t) - FacadeX(*right, t + 1)) >= kTolerance) {
            wr = right->m_worldPoints[uint32_t(t + 1)];
            sr = right->GetEdgeSlope(t);
            ar = AngleBetween(nrm, right->m_normal);
        }
    }

    // One slab per top edge, the overstand of its first point serving both
    // ends.
    for (int i = tl; i < br - 1; ++i) {
        // Edges that stand vertically in the facade are steps in the outline and carry no slab.
        // The negated comparison skips an overstand of zero or less and also one that is not a
        // number.
        const RoofOutstanding& o = wall.m_roofOutstanding[uint32_t(i)];
        if (std::fabs(FacadeX(wall, i) - FacadeX(wall, i + 1)) < kTolerance || !(o.db > 0.0)) {
            continue;
        }
        const t_Point& p = w[i];
        const t_Point& p1 = w[i + 1];
        // The outer edge lies along the normal and lower than the wall's edge: with db = 0.5, dh =
        // 0.1 and a point at z = 6, it is half a metre out at z = 5.9. The first and last outer
        // points are the wall's stored roof ends instead, so the slab's ends need not be square to
        // the wall.
        const t_Point q = i == tl ? wall.m_roofStart
                                  : t_Point(p.x + o.db * nrm.x, p.y + o.db * nrm.y, p.z - o.dh);
        const t_Point q1 = i == br - 2
                               ? wall.m_roofEnd
                               : t_Point(p1.x + o.db * nrm.x, p1.y + o.db * nrm.y, p1.z - o.dh);
        // The upper side is the lower one raised by the slab thickness and so parallel to it; one
        // normal serves both, reversed for the underside. Of the slab's six sides the one along
        // the wall's own edge is left out.
        const t_Point top = NormalOf(q1, p1, p);
        Quad(-top, p, p1, q1, q);
        Quad(top, up(p), up(p1), up(q1), up(q));
        Quad(NormalOf(up(q), up(q1), q1), up(q), up(q1), q1, q);
        Quad(NormalOf(up(q), q, p), up(q), q, p, up(p));
        Quad(NormalOf(up(q1), up(p1), p1), up(q1), up(p1), p1, q1);
    }

    // A single top edge closes against neighbours whose adjoining edges
    // slope.
    if (endPieces == 0 || tl != br - 2 || !(wall.m_roofOutstanding[uint32_t(tl)].db > 0.0)) return;
    // Reached only when the wall has exactly one top edge, as with indices 0 and 2. The piece lies
    // at the level of the slab's upper side, so the neighbours' far points are raised by the same
    // thickness.
    const t_Point p = up(w[tl]);
    const t_Point p1 = up(w[tl + 1]);
    // Strict at both ends: walls in line (0) or folded back (180) get no piece, and neither does
    // the -1 of an absent neighbour.
    auto between = [](double a) { return a > 0.0 && a < 180.0; };
    // An absent neighbour has slope -1 and so counts with the flat ones. With sl = -1 and sr = 0.4
    // only the right far point is used, and the repeated corner turns the quad into a triangle.
    // When both slope, one quad spans the edge and both far points, provided both angles pass;
    // when neither does, nothing is drawn.
    if (sl <= 0.0 && sr > 0.0) {
        if (between(ar)) Quad(NormalOf(p, p1, up(wr)), p, p, p1, up(wr));
    } else if (sl > 0.0 && sr <= 0.0) {
        if (between(al)) Quad(NormalOf(p1, up(wl), p), p, p1, p1, up(wl));
    } else if (sl > 0.0 && sr > 0.0) {
        if (between(ar) && between(al)) Quad(NormalOf(p, p1, up(wr)), p, p1, up(wr), up(wl));
    }
}

void StraightGroundOverstand(const c_Wall& wall) {
    const int br = wall.m_bottomRightIndex;
    const int n = wall.OuterCount();
    if (br >= n) return;
    const t_Darray<t_Point>& w = wall.m_worldPoints;
    const t_Point& nrm = wall.m_normal;
    const double f = wall.m_frontOffset;
    const Lowering lower;
    auto front = [&](const t_Point& p) { return t_Point(p.x + f * nrm.x, p.y + f * nrm.y, p.z); };

    // The bottom edges run from the bottom right corner to the last outer point. The edge from
    // there back to point 0 is the left side and stays out: with four points and a bottom right
    // index of 2, only the edge from 2 to 3 is drawn.
    for (int i = br; i < n - 1; ++i) {
        const t_Point& p = w[i];
        const t_Point& p1 = w[i + 1];
        // An edge already on the ground leaves no gap for a band. Its end pieces are skipped with
        // it, because they are drawn further down in the same pass.
        if (p.z <= kTolerance && p1.z <= kTolerance) continue;
        const t_Point fp = front(p);
        const t_Point fp1 = front(p1);
        // The band's cross-section has four corners: the wall's edge, the same edge moved to the
        // front, and both of these lowered.
        const t_Point b = lower(p), b1 = lower(p1), g = lower(fp), g1 = lower(fp1);
        Quad(NormalOf(p, p1, fp1), p, p1, fp1, fp);
        // A band that reaches the ground has its underside at z = 0, so that face is omitted.
        if (!lower.ToGround()) Quad(NormalOf(b, b1, g1), b, b1, g1, g);
        Quad(nrm, fp, fp1, g1, g);

        if (i == br) {
            // The right end: a corner towards a raised neighbour, else a side.
            const c_Wall* right = wall.m_nextWall;
            // The right neighbour's last outer point is its bottom left corner, the one next to
            // this wall's right end. Its height tells whether the neighbour has a raised bottom
            // edge there; -1 stands for no neighbour or an empty outline and leads to the plain
            // side.
            const int last = right != nullptr ? right->OuterCount() - 1 : -1;
            if (right != nullptr && right->m_kind != c_Wall::kCircularKind && last >= 0 &&
                right->m_worldPoints[uint32_t(last)].z > kTolerance &&
                AngleBetween(nrm, right->m_normal) < 180.0) {
                // The stored front corner gives x and y, this edge gives the height. A triangle on
                // top, a face between wall and corner and a strip in front then carry the band
                // from its square end to the corner.
                const t_Point c(wall.m_frontEnd.x, wall.m_frontEnd.y, p.z);
                const t_Point c1 = lower(c);
                Quad(NormalOf(fp, c, p), fp, c, p, p);
                Quad(NormalOf(b, p, c), c, c1, b, p);
                Quad(nrm, c, fp, g, c1);
            } else {
                Quad(NormalOf(p, fp, g), p, fp, g, b);
            }
        }
        // With a single bottom edge this pass is also the first, so both ends are closed in it.
        if (i == n - 2) {
            // The left end.
            const c_Wall* left = wall.m_prevWall;
            // The bottom right corner of the left neighbour is the one that meets this wall. As at
            // the right end, the angle is taken with the left wall's normal first, so both ends
            // measure a joint in the same direction.
            const int k = left != nullptr ? left->m_bottomRightIndex : -1;
            if (left != nullptr && left->m_kind != c_Wall::kCircularKind && k >= 0 &&
                k < left->OuterCount() && left->m_worldPoints[uint32_t(k)].z > kTolerance &&
                AngleBetween(left->m_normal, nrm) < 180.0) {
                const t_Point c(wall.m_frontStart.x, wall.m_frontStart.y, p1.z);
                const t_Point c1 = lower(c);
                Quad(NormalOf(fp1, p1, c), fp1, p1, c, c);
                Quad(NormalOf(c, p1, b1), c, p1, b1, c1);
                Quad(nrm, fp1, c, c1, g1);
            } else {
                Quad(NormalOf(fp1, p1, b1), fp1, p1, b1, g1);
            }
        }
    }
}

void StraightOpeningDepths(const c_Wall& wall) {
    const t_Darray<t_Point>& w = wall.m_worldPoints;
    ForEachContour(wall, [&](int c, int first, int end) {
        const double d = wall.m_contours[uint32_t(c)].depth;
        if (c == 0 || std::fabs(d) < kTolerance) return;
        // The sign of the depth picks the side: a normal of (0, -1, 0) and a depth of -0.1 move
        // the plane by 0.1 in y, against the normal.
        const t_Point offset = wall.m_normal * d;
        // The plane is filled as one polygon, which OpenGL expects to be convex. The quads after
        // it join each of its edges to the opening's edge in the wall's front.
        Begin(GL_POLYGON, wall.m_normal);
        for (int i = first; i < end; ++i) Vertex(w[i] + offset);
        glEnd();
        Begin(GL_QUADS, wall.m_normal);
        for (int i = first; i < end; ++i) {
            const int p = Previous(i, first, end);
            const t_Point pi = w[i] + offset;
            const t_Point pp = w[p] + offset;
            Normal(NormalOf(pp, pi, w[i]));
            Vertex(w[i]);
            Vertex(pi);
            Vertex(pp);
            Vertex(w[p]);
        }
        glEnd();
    });
}

}  // namespace detail

// ---------------------------------------------------------------- outlines

void DrawFrontOutline(const c_Wall& wall, GlMode) {
    if (const c_CircWall* circle = AsCircle(wall)) return CircleFrontOutline(*circle);
    ForEachContour(wall, [&](int, int first, int end) {
        glBegin(GL_LINE_LOOP);
        for (int i = first; i < end; ++i) Vertex(wall.m_worldPoints[i]);
        glEnd();
    });
}

void DrawBackOutline(const c_Wall& wall, GlMode) {
    if (const c_CircWall* circle = AsCircle(wall)) return CircleBackOutline(*circle);
    ForEachContour(wall, [&](int, int first, int end) {
        glBegin(GL_LINE_LOOP);
        for (int i = first; i < end; ++i) Vertex(BackOf(wall, wall.m_worldPoints, i));
        glEnd();
    });
}

void DrawEndEdges(const c_Wall& wall, GlMode) {
    if (const c_CircWall* circle = AsCircle(wall)) return CircleEndEdges(*circle);
    const t_Darray<t_Point>& w = wall.m_worldPoints;
    const int n = wall.OuterCount();
    const int br = wall.m_bottomRightIndex;
    const int tl = wall.m_topLeftIndex;
    // The right end has two points, the bottom corner and the one before it on the outline, so an
    // index below 1 would read in front of the first point.
    if (wall.m_nextWall == nullptr && br >= 1 && br < n) {
        glBegin(GL_LINES);
        Vertex(w[br]);
        Vertex(BackOf(wall, w, br));
        Vertex(w[br - 1]);
        Vertex(BackOf(wall, w, br - 1));
        glEnd();
    }
    if (wall.m_prevWall == nullptr && tl < n) {
        glBegin(GL_LINES);
        Vertex(w[tl]);
        Vertex(BackOf(wall, w, tl));
        glEnd();
    }
}

void DrawNormal(const c_Wall& wall) {
    if (const c_CircWall* circle = AsCircle(wall)) return CircleNormal(*circle);
    const int n = wall.OuterCount();
    // Without points the division below would be by zero.
    if (n == 0) return;
    t_Point centre;
    // The mean of the corner points, not the centre of the area: additional points along one edge
    // draw the marker towards that edge.
    for (int i = 0; i < n; ++i) centre += wall.m_worldPoints[i];
    centre = centre / double(n);
    glBegin(GL_LINES);
    Vertex(centre);
    Vertex(centre + wall.m_normal);
    glEnd();
}

void DrawOutlinesGrey(const c_CircWall& wall, GlMode mode) {
    DrawFrontOutline(wall, mode);
    glColor3f(0.6f, 0.6f, 0.6f);
    DrawBackOutline(wall, mode);
    DrawEndEdges(wall, mode);
}

void DrawBody(const c_CircWall& wall, GlMode mode) {
    DrawFrontFace(wall, mode);
    DrawBackFace(wall, mode);
    // Neither lighting nor colour is restored, so a caller that draws lit geometry next has to set
    // both again.
    glDisable(GL_LIGHTING);
    glColor4ub(255, 255, 255, 255);
    DrawEdgeFaces(wall, mode);
}

// ----------------------------------------------------------- display lists

bool BuildDisplayLists(c_Wall& wall) {
    if (!platform::GlContextCurrent()) {
        // The existing list names are kept, because without a context they can be neither deleted
        // nor replaced.
        wall.m_displayListsPending = true;
        return false;
    }
    // Cleared before the names are requested, so a build that fails is not repeated, message box
    // included, on each later CallDisplayList.
    wall.m_displayListsPending = false;
    DeleteDisplayLists(wall);
    auto& ids = wall.m_displayLists;
    for (uint32_t& id : ids) id = glGenLists(1);
    for (int k = 0; k < kOpeningList; ++k) {
        if (ids[k] == 0) {
            TranslatedMessageBox(226, "Can't create wall display lists");
            return false;
        }
    }
    auto compile = [&](ListIndex list, auto&& body) {
        if (ids[list] == 0) return;
        // GL_COMPILE records without drawing and copies the vertices as they are now. Later
        // changes to the wall, or to the overhang settings read by the roof and ground bodies,
        // show only after the lists are built again.
        glNewList(ids[list], GL_COMPILE);
        body();
        glEndList();
    };
    compile(kFrontList, [&] { DrawFrontFace(wall, kRender); });
    compile(kBackList, [&] { DrawBackFace(wall, kRender); });
    compile(kEdgeList, [&] { DrawEdgeFaces(wall, kRender); });
    compile(kRoofList, [&] { DrawRoofOverstand(wall, kRender, 1); });
    compile(kGroundList, [&] { DrawGroundOverstand(wall, kRender); });
    compile(kOpeningList, [&] { DrawOpeningDepths(wall, kRender); });
    return true;
}

bool BuildPendingDisplayLists(c_Wall& wall) {
    if (!wall.m_displayListsPending) return true;
    return BuildDisplayLists(wall);
}

void CallDisplayList(c_Wall& wall, ListIndex list) {
    // The enum has int as its underlying type, so a cast value can lie outside the six lists; such
    // a call does nothing.
    if (list < 0 || list >= kListCount) return;
    BuildPendingDisplayLists(wall);
    if (const uint32_t id = wall.m_displayLists[list]; id != 0) glCallList(id);
}

bool DeleteDisplayLists(c_Wall& wall) {
    if (!platform::GlContextCurrent()) return false;
    // Only names that are lists of this context's share group are deleted;
    // names left from a failed build or from another group are dropped.
    for (uint32_t& id : wall.m_displayLists) {
        if (id != 0 && glIsList(id)) glDeleteLists(id, 1);
        // A name of 0 means no list, which CallDisplayList passes over. The pending mark is not
        // touched, so after a plain delete the lists return only through a new BuildDisplayLists.
        id = 0;
    }
    return true;
}

}  // namespace walldraw
