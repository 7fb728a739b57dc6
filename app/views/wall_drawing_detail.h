// Helpers shared by the straight and the circular wall drawing.  Private to
// app/views.
//
// Every primitive that may end up in a display list is begun after a state
// call outside glBegin/glEnd (its normal): Mesa merges primitives that follow
// each other directly inside a list and replays such merged runs wrongly in
// selection and feedback mode, so the lists are kept one primitive per run.
#pragma once

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>

#include "app/model/circular_wall.h"
#include "app/model/wall.h"
#include "app/views/wall_drawing.h"

namespace walldraw::detail {

inline constexpr double kTolerance = 0.001;

inline void Vertex(const t_Point& p) {
    glVertex3d(p.x, p.y, p.z);
}
inline void Normal(const t_Point& n) {
    glNormal3d(n.x, n.y, n.z);
}
// Sets the normal, then begins the primitive (see above).
inline void Begin(GLenum type, const t_Point& normal) {
    Normal(normal);
    glBegin(type);
}
inline t_Point Raised(const t_Point& p, double h) {
    return {p.x, p.y, p.z + h};
}
// The normalised (b - a) x (c - a).
inline t_Point NormalOf(const t_Point& a, const t_Point& b, const t_Point& c) {
    t_Point n;
    a.CalcNormal(n, b, c);
    return n;
}
// One quad as a primitive of its own.
inline void Quad(const t_Point& n, const t_Point& a, const t_Point& b, const t_Point& c,
                 const t_Point& d) {
    Begin(GL_QUADS, n);
    Vertex(a);
    Vertex(b);
    Vertex(c);
    Vertex(d);
    glEnd();
}

// Calls f(type, first, count) for each primitive record with a positive
// count, never beyond `vertices`.
template <class F>
void ForEachPrimitive(const t_Darray<tessD>& records, uint32_t vertices, F&& f) {
    uint32_t at = 0;
    for (const tessD& r : records) {
        if (at >= vertices) break;
        if (r.count == 0) continue;
        f(GLenum(r.type), at, std::min<uint32_t>(r.count, vertices - at));
        at += r.count;
    }
}

// Calls f(contour, first, end) for each contour of the wall.
template <class F>
void ForEachContour(const c_Wall& wall, F&& f) {
    for (int c = 0; c < int(wall.ContourCount()); ++c) {
        int first = 0;
        int end = 0;
        if (wall.ContourRange(c, first, end) && end > first) f(c, first, end);
    }
}

// The point before i in the contour [first, end).
inline int Previous(int i, int first, int end) {
    return i == first ? end - 1 : i - 1;
}

// Circular bodies (circular_wall_drawing.cpp).
void CircleFrontFace(const c_CircWall& wall);
void CircleBackFace(const c_CircWall& wall);
void CircleEdgeFaces(const c_CircWall& wall);
void CircleRoofOverstand(const c_CircWall& wall);
void CircleGroundOverstand(const c_CircWall& wall);
void CircleOpeningDepths(const c_CircWall& wall);
void CircleTextured(const c_CircWall& wall, uint32_t texture, bool bind, double scale);
void CircleFrontOutline(const c_CircWall& wall);
void CircleBackOutline(const c_CircWall& wall);
void CircleEndEdges(const c_CircWall& wall);
void CircleNormal(const c_CircWall& wall);

// Straight bodies the circular wall falls back to.
void StraightRoofOverstand(const c_Wall& wall, int endPieces);
void StraightGroundOverstand(const c_Wall& wall);
void StraightOpeningDepths(const c_Wall& wall);

// Makes the texture current: bound, or through its list.
inline void UseTexture(uint32_t texture, bool bind) {
    if (texture == 0) return;
    if (bind) {
        glBindTexture(GL_TEXTURE_2D, texture);
    } else {
        glCallList(texture);
    }
}

// a / b, or 0 when b is no divisor.
inline double Ratio(double a, double b) {
    return b != 0.0 ? a / b : 0.0;
}

}  // namespace walldraw::detail
