// Stripes: the straight rectangle with its end handles, the band along a
// circular wall, and the staircase marks.
#include <GL/gl.h>

#include <cmath>

#include "app/model/circular_wall.h"
#include "app/model/scaffold/stripe_settings.h"
#include "app/model/stripes/stripe.h"
#include "app/model/stripes/stripe_hooks.h"
#include "app/model/wall.h"
#include "app/views/scaffold_drawing.h"

namespace scaffolddraw {

namespace {

// Plan points are whole millimetres and the scene is in metres, hence the division by 1000.0. z
// passes through unchanged, so callers convert heights themselves.
t_Point AtHeight(const t_IntPoint& p, double z) {
    return {p.x / 1000.0, p.y / 1000.0, z};
}

void Vertex(const t_Point& p) {
    glVertex3d(p.x, p.y, p.z);
}

// The corners must go round the edge in order; the same four points then serve as a filled face
// with GL_QUADS or as an outline with GL_LINE_LOOP.
void Quad(GLenum type, const t_Point& a, const t_Point& b, const t_Point& c, const t_Point& d) {
    glBegin(type);
    Vertex(a);
    Vertex(b);
    Vertex(c);
    Vertex(d);
    glEnd();
}

void TexturedQuad(uint32_t texture, const t_Point& a, const t_Point& b, const t_Point& c,
                  const t_Point& d) {
    // White leaves the texture's colours untinted under GL's default modulation. The colour stays
    // white afterwards, so callers set black again before they draw an outline.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 1.0f);
    Vertex(a);
    glTexCoord2f(1.0f, 1.0f);
    Vertex(b);
    glTexCoord2f(1.0f, 0.0f);
    Vertex(c);
    glTexCoord2f(0.0f, 0.0f);
    Vertex(d);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

// The guard of a stripe's drawing: the ends lie in their order between the
// maximum snap points (not crossed, not on each other).
bool EndsInOrder(const TStripe& s, double z) {
    const t_Point L = AtHeight(s.LeftEndPoint, z);
    const t_Point R = AtHeight(s.RightEndPoint, z);
    const t_Point ML = AtHeight(s.LeftSnapMax, z);
    const t_Point MR = AtHeight(s.RightSnapMax, z);
    // It is enough that one end is nearer to its own limit than the other end is. With limits at 0
    // and 10, ends at 2 and 6 pass (2 < 6). Swapped ends fail both tests (6 < 2 and 8 < 4), and
    // coinciding ends fail because the comparisons are strict.
    return L.Distance(ML) < R.Distance(ML) || R.Distance(MR) < L.Distance(MR);
}

// A zero vector has no direction, so it yields a default point instead of a division by zero.
t_Point Unit(const t_Point& v) {
    const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return n > 0.0 ? v / n : t_Point();
}

// Red is the lowest byte and alpha the highest: 0xFF0000FF is opaque red.
void SetPacked(uint32_t rgba) {
    const GLubyte c[4] = {GLubyte(rgba & 0xFF), GLubyte((rgba >> 8) & 0xFF),
                          GLubyte((rgba >> 16) & 0xFF), GLubyte((rgba >> 24) & 0xFF)};
    glColor4ubv(c);
}

// The band of a stripe on a circular wall.
void DrawCircularBand(const c_CircWall& wall, TStripe& stripe, GlMode mode, uint32_t openTexture,
                      uint32_t lockedTexture) {
    // The two edge polylines are paired by index. r1 and r2 refer into this local, so it has to
    // stay alive for the whole function.
    const t_StripeBand band = CircularStripeBand(wall, stripe);
    const std::vector<t_Point>& r1 = band.near;
    const std::vector<t_Point>& r2 = band.far;
    const double L = band.length;
    const double w = stripe.Width / 1000.0;
    glBegin(GL_QUAD_STRIP);
    for (std::size_t i = 0; i < r1.size() && i < r2.size(); ++i) {
        Vertex(r1[i]);
        Vertex(r2[i]);
    }
    glEnd();
    const std::size_t n = std::min(r1.size(), r2.size());
    if (n >= 2) {
        const bool full = mode == kSelect ? L >= 2.0 * w : L > 2.0 * w;
        // Lengths are in metres here. A band 3 m long and 1 m wide gets handles of 1 m; one only
        // 1.2 m long gets 1.2 / 6 = 0.2 m, which keeps the two handles apart.
        const double handle = full ? w : L / 6.0;
        // Each handle runs inward from its end, along the first or last segment. The same step is
        // added on both edges, so the handle is a flat quad that does not follow the curve.
        const t_Point dStart = Unit(r1[1] - r1[0]) * handle;
        const t_Point dEnd = Unit(r1[n - 2] - r1[n - 1]) * handle;
        const t_Point& s0 = r1[0];
        const t_Point& t0 = r2[0];
        const t_Point& s1 = r1[n - 1];
        const t_Point& t1 = r2[n - 1];
        if (mode == kSelect) {
            // The handle names go into a pushed entry, so the caller's name for the band stays
            // beneath it and is on top again after glPopName.
            glPushName(0);
            glLoadName(kLeftHandleName);
            Quad(GL_QUADS, s0, s0 + dStart, t0 + dStart, t0);
            glLoadName(kRightHandleName);
            Quad(GL_QUADS, s1, s1 + dEnd, t1 + dEnd, t1);
            glPopName();
        } else if (mode == kRender) {
            const auto handleOf = [&](const t_Point& s, const t_Point& t, const t_Point& d,
                                      bool locked) {
                if (L > 2.0 * w) {
                    TexturedQuad(locked ? lockedTexture : openTexture, s, s + d, t + d, t);
                } else {
                    glColor3f(0.0f, 0.0f, 0.0f);
                    Quad(GL_LINE_LOOP, s, s + d, t + d, t);
                }
            };
            handleOf(s0, t0, dStart, stripe.LeftLocked);
            handleOf(s1, t1, dEnd, stripe.RightLocked);
            glColor3f(0.0f, 0.0f, 0.0f);
            glBegin(GL_LINE_LOOP);
            for (std::size_t i = 0; i < n; ++i) Vertex(r1[i]);
            // The far edge is walked backwards to close the ring. The index is tested before it is
            // decremented, so the body sees n - 1 down to 0.
            for (std::size_t i = n; i-- > 0;) Vertex(r2[i]);
            glEnd();
        }
    }
    // Drawing in any mode stores the band's length, in metres, on the stripe; this is why the
    // stripe is not const here.
    stripe.Length = float(L);
}

}  // namespace

void DrawStripe(const TStripe& stripe, GlMode mode, uint32_t openTexture, uint32_t lockedTexture) {
    const double z = stripe.TopHeight / 1000.0;
    if (!EndsInOrder(stripe, z)) return;
    const t_Point L = AtHeight(stripe.LeftEndPoint, z);
    const t_Point R = AtHeight(stripe.RightEndPoint, z);
    // Added without scaling, so the offset counts in metres, unlike the end points.
    const t_Point offset(stripe.OffsetVector.x, stripe.OffsetVector.y, 0.0);
    const t_Point L2 = L + offset;
    const t_Point R2 = R + offset;

    // The whole rectangle, named by the caller in selection mode.
    Quad(GL_QUADS, L, R, R2, L2);
    if (mode != kSelect && mode != kRender) return;

    // Handles: squares of the width, or a sixth of a short stripe each.
    const double width = stripe.Width / 1000.0;
    // The long case normalises Direction, but the short case takes a sixth of it as it stands, so
    // there its own length matters. With width 0.5, a Length of 3 gives a step of 0.5.
    const t_Point direction(stripe.Direction[0], stripe.Direction[1], 0.0);
    const t_Point u = double(stripe.Length) > 2.0 * width ? Unit(direction) * width
                                                          : direction / 6.0;
    if (mode == kSelect) {
        glPushName(0);
        glLoadName(kLeftHandleName);
        Quad(GL_QUADS, L, L - u, L2 - u, L2);
        glLoadName(kRightHandleName);
        Quad(GL_QUADS, R, R + u, R2 + u, R2);
        glPopName();
        return;
    }
    // The distance is measured here, not read from Length. A short stripe shows just its outline,
    // while the selection pass still names both of its small handles.
    if (L.Distance(R) > 2.0 * width) {
        TexturedQuad(stripe.LeftLocked ? lockedTexture : openTexture, L, L - u, L2 - u, L2);
        TexturedQuad(stripe.RightLocked ? lockedTexture : openTexture, R, R + u, R2 + u, R2);
    }
    glColor3f(0.0f, 0.0f, 0.0f);
    Quad(GL_LINE_LOOP, L, R, R2, L2);
}

// Draws the line between the ends, then a vertical tick for each staircase. In selection mode a
// tick replaces the name on top of the stack, so the caller must have pushed one. Names are the
// index + 1, the same numbering as `selected`, so 0 highlights nothing.
void DrawStaircases(const TStripe& stripe, GlMode mode, double heightOffset, const c_Wall& wall,
                    const OwningArray<TStaircase>& staircases, int selected, uint32_t highlight,
                    uint32_t normal) {
    const double z = (stripe.TopHeight + heightOffset) / 1000.0;
    if (!EndsInOrder(stripe, z)) return;
    const t_Point L = AtHeight(stripe.LeftEndPoint, z);
    const t_Point R = AtHeight(stripe.RightEndPoint, z);
    glBegin(GL_LINES);
    Vertex(L);
    Vertex(R);
    glEnd();
    // Ends within 0.1 mm of each other give no usable direction for placing the ticks.
    if (!(L.Distance(R) > 0.0001)) return;
    if (mode != kSelect) SetPacked(normal);
    const t_Point u = Unit(R - L);
    // Staircase offsets are measured along the facade from the wall's start.
    const double leftFacadeX = stripe.LeftEndPoint.Metres().Transform(wall.m_worldToFacade).x;
    for (int i = staircases.GetSize() - 1; i >= 0; --i) {
        const TStaircase* stair = staircases.GetAt(i);
        if (stair == nullptr) continue;
        // A Wall_Offset of 2500 with the left end at 1.0 along the facade gives t = 1.5, a tick
        // 1.5 m from L towards R. t is not clamped, so an offset outside the stripe lands beyond
        // its ends.
        const double t = stair->Wall_Offset / 1000.0 - leftFacadeX;
        const t_Point P = L + u * t;
        const bool lit = mode != kSelect && i + 1 == selected;
        if (mode == kSelect) glLoadName(GLuint(i + 1));
        if (lit) SetPacked(highlight);
        glBegin(GL_LINES);
        glVertex3d(P.x, P.y, z - 0.4);
        glVertex3d(P.x, P.y, z + 0.2);
        glEnd();
        // Back to the normal colour, or the remaining ticks would be highlighted too.
        if (lit) SetPacked(normal);
    }
}

void DrawWallStripe(c_Wall& wall, GlMode mode, uint32_t openTexture, uint32_t lockedTexture) {
    TStripe* stripe = StripeOfWall(wall);
    if (stripe == nullptr) return;
    auto* circle = dynamic_cast<c_CircWall*>(&wall);
    // A circular wall with a radius below 0.001 is drawn like a straight one.
    if (circle == nullptr || circle->m_radius < 0.001) {
        DrawStripe(*stripe, mode, openTexture, lockedTexture);
        return;
    }
    DrawCircularBand(*circle, *stripe, mode, openTexture, lockedTexture);
}

}  // namespace scaffolddraw
