// Tessellation of a wall's face (outer contour with openings as holes) into
// triangles with the GLU tessellator.  The tessellator needs no rendering
// context, so this runs in tests and in the hidden program alike.
#include <GL/glu.h>

#include <array>
#include <limits>
#include <vector>

#include "app/model/wall.h"

namespace {

using GluCallback = void (*)();

struct TessDeleter {
    void operator()(GLUtesselator* t) const { gluDeleteTess(t); }
};

// Expands a strip or fan into independent triangles (winding kept).
std::vector<t_Point> AsTriangles(uint32_t type, const t_Point* v, uint32_t n) {
    std::vector<t_Point> out;
    if (n < 3) return out;
    out.reserve(std::size_t(n - 2) * 3);
    for (uint32_t k = 0; k + 2 < n; ++k) {
        if (type == kPrimTriangleFan) {
            out.insert(out.end(), {v[0], v[k + 1], v[k + 2]});
        } else if (k % 2 == 0) {
            out.insert(out.end(), {v[k], v[k + 1], v[k + 2]});
        } else {
            out.insert(out.end(), {v[k + 1], v[k], v[k + 2]});
        }
    }
    return out;
}

}  // namespace

void c_Wall::TessBegin(uint32_t type, void* wall) {
    auto* w = static_cast<c_Wall*>(wall);
    if (w == nullptr) return;
    // The start of an open primitive is kept in 32 bits: a 16-bit start
    // would wrap once the wall has more than 65535 triangle vertices.
    w->m_tessOpenStart = w->m_tessVertices.Count();
    w->m_tessPrimitives.Append({type, 0});
}

void c_Wall::TessVertex(void* vertex, void* wall) {
    auto* w = static_cast<c_Wall*>(wall);
    if (w == nullptr || vertex == nullptr) return;
    w->m_tessVertices.Append(*static_cast<const t_Point*>(vertex));
}

void c_Wall::TessEnd(void* wall) {
    auto* w = static_cast<c_Wall*>(wall);
    if (w == nullptr || w->m_tessPrimitives.Empty()) return;
    const uint32_t start = std::min(w->m_tessOpenStart, w->m_tessVertices.Count());
    const uint32_t n = w->m_tessVertices.Count() - start;
    tessD& open = w->m_tessPrimitives[w->m_tessPrimitives.Count() - 1];
    if (n <= kMaxPrimitiveVertices) {
        open.count = static_cast<uint16_t>(n);
        return;
    }
    // Too many vertices for one record: store independent triangles in
    // records of at most kMaxPrimitiveVertices (a multiple of three).
    const uint32_t type = open.type;
    if (type == kPrimTriangleStrip || type == kPrimTriangleFan) {
        const std::vector<t_Point> triangles = AsTriangles(type, &w->m_tessVertices[start], n);
        w->m_tessVertices.Truncate(n);
        w->m_tessVertices.Reserve(start + uint32_t(triangles.size()));
        for (const t_Point& p : triangles) w->m_tessVertices.Append(p);
    } else if (type != kPrimTriangles) {
        // No other primitive comes from a filled face; drop it rather than
        // store a count that does not fit.
        w->m_tessVertices.Truncate(n);
        w->m_tessPrimitives.RemoveAt(w->m_tessPrimitives.Count() - 1);
        return;
    }
    w->m_tessPrimitives.RemoveAt(w->m_tessPrimitives.Count() - 1);
    constexpr uint32_t kChunk = kMaxPrimitiveVertices / 3 * 3;
    for (uint32_t left = w->m_tessVertices.Count() - start; left > 0;) {
        const uint32_t take = std::min(left, kChunk);
        w->m_tessPrimitives.Append({kPrimTriangles, static_cast<uint16_t>(take)});
        left -= take;
    }
}

void c_Wall::Tessellate() {
    TessellateFace();
}

void c_Wall::TessellateFace() {
    if (!m_tessVertices.Empty() || m_tessFailed || m_worldPoints.Empty()) return;
    TouchDrawing();
    m_tessPrimitives.Clear();

    // Attempt 1: every contour; 2: the outer contour; 3: its first three
    // points.  Without a combine callback a self-intersecting outline yields
    // nothing, so the later attempts still give the wall a face.
    for (int attempt = 1; attempt <= 3 && m_tessPrimitives.Empty(); ++attempt) {
        m_tessVertices.Clear();
        std::unique_ptr<GLUtesselator, TessDeleter> tess(gluNewTess());
        if (!tess) break;
        GLUtesselator* t = tess.get();
        gluTessCallback(t, GLU_TESS_BEGIN_DATA, reinterpret_cast<GluCallback>(&c_Wall::TessBegin));
        gluTessCallback(t, GLU_TESS_VERTEX_DATA,
                        reinterpret_cast<GluCallback>(&c_Wall::TessVertex));
        gluTessCallback(t, GLU_TESS_END_DATA, reinterpret_cast<GluCallback>(&c_Wall::TessEnd));
        gluTessProperty(t, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);

        // The coordinates must stay put until the polygon ends.
        std::vector<std::array<GLdouble, 3>> coords;
        coords.reserve(m_worldPoints.Count());
        const int contours = attempt == 1 ? int(ContourCount()) : std::min(1, int(ContourCount()));
        const int limit = attempt == 3 ? 3 : std::numeric_limits<int>::max();
        int taken = 0;

        gluTessBeginPolygon(t, this);
        gluTessNormal(t, m_normal.x, m_normal.y, m_normal.z);
        for (int c = 0; c < contours; ++c) {
            int first = 0;
            int end = 0;
            ContourRange(c, first, end);
            gluTessBeginContour(t);
            for (int k = first; k < end && taken < limit; ++k, ++taken) {
                const t_Point& p = m_worldPoints[k];
                coords.push_back({p.x, p.y, p.z});
                gluTessVertex(t, coords.back().data(), const_cast<t_Point*>(&p));
            }
            gluTessEndContour(t);
        }
        gluTessEndPolygon(t);
    }

    if (m_tessPrimitives.Empty()) {
        m_tessVertices.Clear();
        m_tessFailed = true;
        return;
    }
    CalcPlacementFromNormal();
}
