#include "app/views/plan/plan_batches.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "app/model/circular_wall.h"
#include "app/model/wall.h"
#include "app/views/view_textures.h"
#include "app/views/wall_drawing_detail.h"

namespace planbatch {

namespace {

// Entries unused for this many frames are dropped.
constexpr uint64_t kKeepFrames = 8;

// Whether a triangle covers any area seen from above: two of its sides
// parallel in the plan to within a billionth of a radian give none.
bool HasPlanArea(const t_Point& a, const t_Point& b, const t_Point& c) {
    const double ux = b.x - a.x, uy = b.y - a.y;
    const double vx = c.x - a.x, vy = c.y - a.y;
    const double cross = ux * vy - uy * vx;
    const double scale = std::hypot(ux, uy) * std::hypot(vx, vy);
    return std::fabs(cross) > 1e-9 * scale;
}

// Whether a line has any length seen from above.
bool HasPlanLength(const t_Point& a, const t_Point& b) {
    return std::hypot(b.x - a.x, b.y - a.y) > 1e-9 * (1.0 + std::fabs(b.z - a.z));
}

LitVertex Lit(const t_Point& p, const t_Point& n, float s = 0.0f, float t = 0.0f) {
    return {static_cast<float>(p.x),
            static_cast<float>(p.y),
            static_cast<float>(p.z),
            static_cast<float>(n.x),
            static_cast<float>(n.y),
            static_cast<float>(n.z),
            s,
            t};
}

t_Point BackPoint(const c_Wall& wall, int i) {
    return wall.GetBackPoint(wall.m_worldPoints, static_cast<uint32_t>(i));
}

// Seen from above, a line lying under another line of the wall that runs
// between the same points of the plan in the same direction and has the
// same colour adds nothing: the nearer one lights the same pixels and wins
// the depth test on every one of them.  (A line run the other way may light
// other pixels at its ends; it stays.)
void DropCoveredLines(std::vector<ColorVertex>& lines) {
    const std::size_t n = lines.size() / 2;
    if (n < 2 || n > 512) return;
    auto sameColour = [](const ColorVertex& a, const ColorVertex& b) {
        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    };
    auto samePlace = [](const ColorVertex& a, const ColorVertex& b) {
        return a.x == b.x && a.y == b.y;
    };
    std::vector<bool> covered(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        const ColorVertex& a0 = lines[2 * i];
        const ColorVertex& a1 = lines[2 * i + 1];
        for (std::size_t j = 0; j < n && !covered[i]; ++j) {
            const ColorVertex& b0 = lines[2 * j];
            const ColorVertex& b1 = lines[2 * j + 1];
            if (j != i && samePlace(a0, b0) && samePlace(a1, b1) && sameColour(a0, b0) &&
                sameColour(a1, b1) && std::min(b0.z, b1.z) > std::max(a0.z, a1.z))
                covered[i] = true;
        }
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (covered[i]) continue;
        lines[2 * kept] = lines[2 * i];
        lines[2 * kept + 1] = lines[2 * i + 1];
        ++kept;
    }
    lines.resize(2 * kept);
}

class Builder {
public:
    Builder(const c_Wall& wall, bool flat, WallGeometry& out)
        : wall_(wall), flat_(flat), out_(out) {}

    // One face (front, or back with `back`) as triangles, with the normal and
    // the texture coordinates of the wall's front and back lists.
    void Face(bool back) {
        const auto& tv = wall_.m_tessVertices;
        const auto& facade = wall_.m_tessFacadeVertices;
        const t_Point normal = back ? -wall_.m_normal : wall_.m_normal;
        auto vertex = [&](uint32_t k) {
            const t_Point f = k < facade.Count() ? facade[k] : t_Point();
            const t_Point p = back ? wall_.GetBackPoint(tv, k) : tv[k];
            return Lit(p, normal, static_cast<float>(0.25 * f.x), static_cast<float>(0.25 * f.y));
        };
        auto triangle = [&](uint32_t a, uint32_t b, uint32_t c) {
            const LitVertex va = vertex(a), vb = vertex(b), vc = vertex(c);
            out_.lastTexture[0] = vc.s;
            out_.lastTexture[1] = vc.t;
            if (flat_ && !HasPlanArea(Pos(va), Pos(vb), Pos(vc))) return;
            out_.faces.insert(out_.faces.end(), {va, vb, vc});
        };
        walldraw::detail::ForEachPrimitive(
            wall_.m_tessPrimitives, tv.Count(), [&](GLenum type, uint32_t first, uint32_t n) {
                out_.hasFaces = true;
                if (type == GL_TRIANGLES) {
                    for (uint32_t k = first; k + 2 < first + n; k += 3) triangle(k, k + 1, k + 2);
                } else if (type == GL_TRIANGLE_STRIP) {
                    // Odd triangles of a strip keep the strip's winding.
                    for (uint32_t i = 0; i + 2 < n; ++i)
                        triangle(first + i + (i % 2), first + i + 1 - (i % 2), first + i + 2);
                } else {
                    for (uint32_t i = 1; i + 1 < n; ++i) triangle(first, first + i, first + i + 1);
                }
            });
    }

    // The outlines as DrawFrontOutline, DrawBackOutline and DrawEndEdges
    // draw them: every closed contour as its segments.
    void Outlines(uint32_t frontColor) {
        const auto front = Rgba(frontColor);
        const std::array<float, 4> grey{0.6f, 0.6f, 0.6f, 1.0f};
        const auto& w = wall_.m_worldPoints;
        walldraw::detail::ForEachContour(wall_, [&](int, int first, int end) {
            Loop(first, end, front, [&](int i) { return w[static_cast<uint32_t>(i)]; });
        });
        walldraw::detail::ForEachContour(wall_, [&](int, int first, int end) {
            Loop(first, end, grey, [&](int i) { return BackPoint(wall_, i); });
        });
        const int n = wall_.OuterCount();
        const int br = wall_.m_bottomRightIndex;
        const int tl = wall_.m_topLeftIndex;
        if (wall_.m_nextWall == nullptr && br >= 1 && br < n) {
            Line(w[static_cast<uint32_t>(br)], BackPoint(wall_, br), grey);
            Line(w[static_cast<uint32_t>(br - 1)], BackPoint(wall_, br - 1), grey);
        }
        if (wall_.m_prevWall == nullptr && tl < n)
            Line(w[static_cast<uint32_t>(tl)], BackPoint(wall_, tl), grey);
    }

    // The faces across the thickness as DrawEdgeFaces draws them, each quad
    // as the two triangles its compiled list draws.
    void Edges() {
        const auto& w = wall_.m_worldPoints;
        walldraw::detail::ForEachContour(wall_, [&](int c, int first, int end) {
            if (c > 0 && std::fabs(wall_.m_contours[static_cast<uint32_t>(c)].depth) >
                             walldraw::detail::kTolerance)
                return;
            out_.lastEdgeNormal = wall_.m_normal;
            out_.edgeNormalSet = true;
            for (int i = first; i < end; ++i) {
                const int p = walldraw::detail::Previous(i, first, end);
                const t_Point bi = BackPoint(wall_, i);
                const t_Point bp = BackPoint(wall_, p);
                const t_Point n = walldraw::detail::NormalOf(w[static_cast<uint32_t>(p)], bp, bi);
                out_.lastEdgeNormal = n;
                const t_Point q[4] = {w[static_cast<uint32_t>(i)], bi, bp,
                                      w[static_cast<uint32_t>(p)]};
                for (const auto& tri : {std::array<int, 3>{0, 1, 3}, std::array<int, 3>{1, 2, 3}}) {
                    if (flat_ && !HasPlanArea(q[tri[0]], q[tri[1]], q[tri[2]])) continue;
                    for (const int k : tri) out_.edges.push_back(Lit(q[k], n));
                }
            }
        });
    }

    void Marker() {
        const int n = wall_.OuterCount();
        out_.hasMarker = n > 0;
        if (n == 0) return;
        t_Point centre;
        for (int i = 0; i < n; ++i) centre += wall_.m_worldPoints[static_cast<uint32_t>(i)];
        centre = centre / static_cast<double>(n);
        out_.markerFrom = centre;
        out_.markerTo = centre + wall_.m_normal;
    }

private:
    static t_Point Pos(const LitVertex& v) { return {v.x, v.y, v.z}; }

    void Line(const t_Point& a, const t_Point& b, const std::array<float, 4>& c) {
        if (flat_ && !HasPlanLength(a, b)) return;
        for (const t_Point* p : {&a, &b})
            out_.outlines.push_back({static_cast<float>(p->x), static_cast<float>(p->y),
                                     static_cast<float>(p->z), c[0], c[1], c[2], c[3]});
    }
    template <class At>
    void Loop(int first, int end, const std::array<float, 4>& c, At at) {
        if (end - first < 2) return;
        for (int i = first; i < end; ++i) Line(at(i), at(i + 1 < end ? i + 1 : first), c);
    }

    const c_Wall& wall_;
    bool flat_;
    WallGeometry& out_;
};

}  // namespace

std::array<float, 4> Rgba(uint32_t packed) {
    return {static_cast<float>(packed & 0xFF) / 255.0f,
            static_cast<float>((packed >> 8) & 0xFF) / 255.0f,
            static_cast<float>((packed >> 16) & 0xFF) / 255.0f,
            static_cast<float>((packed >> 24) & 0xFF) / 255.0f};
}

bool IsStraight(const c_Wall& wall) {
    return dynamic_cast<const c_CircWall*>(&wall) == nullptr;
}

bool FacesBatchable(const c_Wall& wall) {
    if (!IsStraight(wall)) return false;
    for (const tessD& r : wall.m_tessPrimitives) {
        if (r.count != 0 && r.type != GL_TRIANGLES && r.type != GL_TRIANGLE_STRIP &&
            r.type != GL_TRIANGLE_FAN)
            return false;
    }
    return true;
}

void BuildWallGeometry(const c_Wall& wall, uint32_t outlineColor, bool flat, WallGeometry& out) {
    const uint64_t frame = out.frame;
    out = WallGeometry{};
    out.frame = frame;
    out.stamp = wall.m_drawStamp;
    out.next = wall.m_nextWall;
    out.prev = wall.m_prevWall;
    out.outlineColor = outlineColor;
    out.flat = flat;
    Builder b(wall, flat, out);
    b.Marker();
    out.batchable = FacesBatchable(wall);
    if (out.batchable) {
        b.Face(false);
        b.Face(true);
    }
    b.Outlines(outlineColor);
    if (flat) DropCoveredLines(out.outlines);
    b.Edges();
}

void WallCache::BeginFrame() {
    ++frame_;
    if (entries_.size() < 64) return;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (frame_ - it->second.frame > kKeepFrames)
            it = entries_.erase(it);
        else
            ++it;
    }
}

const WallGeometry& WallCache::Get(const c_Wall& wall, uint32_t outlineColor, bool flat) {
    auto [it, added] = entries_.try_emplace(&wall);
    WallGeometry& g = it->second;
    if (added || g.stamp != wall.m_drawStamp || g.next != wall.m_nextWall ||
        g.prev != wall.m_prevWall || g.outlineColor != outlineColor || g.flat != flat) {
        BuildWallGeometry(wall, outlineColor, flat, g);
        ++builds_;
    }
    g.frame = frame_;
    return g;
}

void DrawLit(unsigned mode, const std::vector<LitVertex>& vertices, bool normals, bool texture) {
    if (vertices.empty()) return;
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(LitVertex), &vertices[0].x);
    if (normals) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, sizeof(LitVertex), &vertices[0].nx);
    }
    if (texture) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, sizeof(LitVertex), &vertices[0].s);
    }
    glDrawArrays(mode, 0, static_cast<GLsizei>(vertices.size()));
    glPopClientAttrib();
}

void DrawColored(unsigned mode, const std::vector<ColorVertex>& vertices) {
    if (vertices.empty()) return;
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(ColorVertex), &vertices[0].x);
    glColorPointer(4, GL_FLOAT, sizeof(ColorVertex), &vertices[0].r);
    glDrawArrays(mode, 0, static_cast<GLsizei>(vertices.size()));
    glPopClientAttrib();
}

namespace {

// The contents' own number, for refilling a texture only when they change.
uint64_t Fingerprint(const std::vector<uint8_t>& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (const uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

// Binds the view's repeating pattern texture of `slot`, filled with `rgba`
// when its contents changed.
void BindPattern(ViewTextures& textures, int slot, int width, int height,
                 const std::vector<uint8_t>& rgba) {
    textures.Bind(slot, Fingerprint(rgba), [&] {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba.data());
    });
}

}  // namespace

LineStippleTexture::LineStippleTexture(ViewTextures& textures, uint16_t pattern, int factor)
    : factor_(std::clamp(factor, 1, 256)), drawing_(GL_MODULATE, true) {
    std::vector<uint8_t> rgba(16 * 4, 255);
    for (int k = 0; k < 16; ++k) rgba[k * 4 + 3] = ((pattern >> k) & 1) != 0 ? 255 : 0;
    BindPattern(textures, kLineStippleSlot, 16, 1, rgba);
}

LineStippleTexture::~LineStippleTexture() = default;

double LineStippleTexture::Coord(double w, double start) const {
    // Fragment k of the line (counted from the pixel holding its start) has
    // its centre at floor(start) + k + 0.5 and must sample texel k / factor.
    return (w - std::floor(start)) / (16.0 * factor_);
}

void LineStippleTexture::Pause() {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
}

void LineStippleTexture::Resume() {
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_ALPHA_TEST);
}

bool PolygonStippleTexture::Usable() {
    GLdouble p[16];
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    return p[3] == 0.0 && p[7] == 0.0 && p[11] == 0.0 && p[15] == 1.0;
}

PolygonStippleTexture::PolygonStippleTexture(ViewTextures& textures, const uint8_t pattern[128],
                                             float on, float off)
    : drawing_(GL_REPLACE, false) {
    // The grey levels as the colour buffer stores them.
    const auto level = [](float g) {
        return static_cast<uint8_t>(std::lrint(std::clamp(g, 0.0f, 1.0f) * 255.0f));
    };
    const uint8_t onLevel = level(on);
    const uint8_t offLevel = level(off);
    std::vector<uint8_t> rgba(32 * 32 * 4, 255);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool set = ((pattern[y * 4 + x / 8] >> (7 - x % 8)) & 1) != 0;
            uint8_t* t = &rgba[(y * 32 + x) * 4];
            t[0] = t[1] = t[2] = set ? onLevel : offLevel;
        }
    BindPattern(textures, kPolygonStippleSlot, 32, 32, rgba);
    // s and t are the window position in pattern repeats, from eye
    // coordinates through the orthographic projection and the viewport; the
    // planes are given under an identity modelview.
    GLdouble p[16];
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const double hx = viewport[2] / 2.0;
    const double hy = viewport[3] / 2.0;
    const GLdouble sPlane[4] = {p[0] * hx / 32.0, p[4] * hx / 32.0, p[8] * hx / 32.0,
                                ((p[12] + 1.0) * hx + viewport[0]) / 32.0};
    const GLdouble tPlane[4] = {p[1] * hy / 32.0, p[5] * hy / 32.0, p[9] * hy / 32.0,
                                ((p[13] + 1.0) * hy + viewport[1]) / 32.0};
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
    glTexGendv(GL_S, GL_EYE_PLANE, sPlane);
    glTexGendv(GL_T, GL_EYE_PLANE, tPlane);
    glPopMatrix();
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
}

PolygonStippleTexture::~PolygonStippleTexture() = default;

namespace {

// A rectangle of the colour buffer read back.
struct ReadBand {
    int x = 0, y = 0, w = 0, h = 0;
    std::vector<uint8_t> rgba;

    // Whether the pixel's red differs from the background's by half the
    // range (the probe's colour is the far end from the background).
    bool Lit(int px, int py, int background) const {
        const std::size_t at = (static_cast<std::size_t>(py - y) * static_cast<std::size_t>(w) +
                                static_cast<std::size_t>(px - x)) *
                               4;
        return std::abs(rgba[at] - background) > 127;
    }
    // The row (or column) of the band with the most lit pixels, and how
    // many; -1 when none is lit.
    int Fullest(bool row, int background, int* lit = nullptr) const {
        int at = -1;
        int most = 0;
        const int n = row ? h : w;
        for (int k = 0; k < n; ++k) {
            int count = 0;
            if (row) {
                for (int i = 0; i < w; ++i) count += Lit(x + i, y + k, background);
            } else {
                for (int i = 0; i < h; ++i) count += Lit(x + k, y + i, background);
            }
            if (count > most) {
                most = count;
                at = (row ? y : x) + k;
            }
        }
        if (lit != nullptr) *lit = most;
        return at;
    }
};

}  // namespace

bool GridImage::Probe(Key key, const float clear[4]) {
    valid_ = false;
    const int w = key.width;
    const int h = key.height;
    if (w <= 0 || h <= 0 || key.xs.empty() || key.ys.empty()) return false;
    const double xMid = key.xs[key.xs.size() / 2];
    const double yMid = key.ys[key.ys.size() / 2];
    std::vector<double> points;
    points.reserve(2 * (key.xs.size() + key.ys.size()));
    for (const double x : key.xs) points.insert(points.end(), {x, yMid});
    for (const double y : key.ys) points.insert(points.end(), {xMid, y});

    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POINT_BIT | GL_PIXEL_MODE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_POINT_SMOOTH);
    glPointSize(1.0f);
    // The probe in the colour farthest from the background.
    const float probe = clear[0] < 0.5f ? 1.0f : 0.0f;
    glColor4f(probe, probe, probe, 1.0f);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT | GL_CLIENT_PIXEL_STORE_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_DOUBLE, 0, points.data());
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(points.size() / 2));
    // Read are bands round where the probe row and column must lie (the
    // whole window when a band misses them), as whole pixels: the buffer's
    // own layout is copied fastest.
    const int background = static_cast<int>(std::lrint(std::clamp(clear[0], 0.0f, 1.0f) * 255.0f));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const auto read = [](int x, int y, int bw, int bh) {
        ReadBand band{x, y, bw, bh, {}};
        band.rgba.resize(static_cast<std::size_t>(bw) * static_cast<std::size_t>(bh) * 4);
        glReadPixels(x, y, bw, bh, GL_RGBA, GL_UNSIGNED_BYTE, band.rgba.data());
        return band;
    };
    constexpr int kReach = 3;
    const double rowAt = (yMid - key.bottom) / (key.top - key.bottom) * h;
    const double columnAt = (xMid - key.left) / (key.right - key.left) * w;
    const int y0 = std::clamp(static_cast<int>(std::floor(rowAt)) - kReach, 0, h - 1);
    const int x0 = std::clamp(static_cast<int>(std::floor(columnAt)) - kReach, 0, w - 1);
    ReadBand rows = read(0, y0, w, std::min(2 * kReach + 1, h - y0));
    ReadBand columns = read(x0, 0, std::min(2 * kReach + 1, w - x0), h);
    // A band that missed its line holds single pixels of the other probe;
    // a band with fewer than two lit pixels in a line proves nothing.
    int rowLit = 0;
    int columnLit = 0;
    int row = rows.Fullest(true, background, &rowLit);
    int column = columns.Fullest(false, background, &columnLit);
    if (rowLit < 2 || columnLit < 2) {
        rows = read(0, 0, w, h);
        row = rows.Fullest(true, background);
        column = rows.Fullest(false, background);
        columns = rows;
    }
    glPopClientAttrib();
    glPopAttrib();
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glClear(GL_COLOR_BUFFER_BIT);

    // Every lit pixel lies on the probe row or the probe column: the row
    // with the most lit pixels gives the lattice's columns, the column with
    // the most its rows.
    columns_.assign(static_cast<std::size_t>(w), 0);
    rows_.clear();
    if (row >= 0 && column >= 0) {
        for (int x = 0; x < w; ++x)
            if (rows.Lit(x, row, background)) columns_[static_cast<std::size_t>(x)] = 255;
        for (int y = 0; y < h; ++y)
            if (columns.Lit(column, y, background)) rows_.push_back(y);
    }
    key_ = std::move(key);
    valid_ = true;
    ++generation_;
    return true;
}

void GridImage::Draw(ViewTextures& textures) const {
    if (!valid_ || rows_.empty()) return;
    // Each lit row as a quad one pixel high over the whole width, showing
    // the lit columns through a one-row mask texture.
    std::vector<float> positions;
    std::vector<float> coords;
    positions.reserve(rows_.size() * 8);
    coords.reserve(rows_.size() * 8);
    const auto w = static_cast<float>(key_.width);
    for (const int y : rows_) {
        const auto y0 = static_cast<float>(y);
        const float y1 = y0 + 1.0f;
        positions.insert(positions.end(), {0.0f, y0, w, y0, w, y1, 0.0f, y1});
        coords.insert(coords.end(), {0.0f, 0.5f, 1.0f, 0.5f, 1.0f, 0.5f, 0.0f, 0.5f});
    }
    const TexturedDrawing drawing(GL_MODULATE, true);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, key_.width, 0.0, key_.height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    textures.Bind(kGridSlot, generation_, [&] {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, key_.width, 1, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                     columns_.data());
    });
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, positions.data());
    glTexCoordPointer(2, GL_FLOAT, 0, coords.data());
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(positions.size() / 2));
    glPopClientAttrib();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

}  // namespace planbatch
