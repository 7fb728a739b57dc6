// Wall labels in the outline font, and the font's glyph metrics.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "app/doc/document/document.h"
#include "app/model/circular_wall.h"
#include "app/model/wall.h"
#include "app/views/label_batch.h"
#include "app/views/scaffold_drawing.h"
#include "app/views/view_textures.h"
#include "platform/base/text.h"

namespace scaffolddraw {

namespace {

// The registered tables are kept as plain pointers, null until one is set, so a table must outlive
// its registration.
const std::vector<platform::GlyphMetrics>* g_screenMetrics = nullptr;
const std::vector<platform::GlyphMetrics>* g_printMetrics = nullptr;

// A code beyond the table gives null, so the callers skip that character instead of reading past
// the end.
const platform::GlyphMetrics* GlyphOf(unsigned char c,
                                      const std::vector<platform::GlyphMetrics>& metrics) {
    return c < metrics.size() ? &metrics[c] : nullptr;
}

// Pi as a single float, slightly larger than the true value. Angles divided by it come out a trace
// small: a wall straight up the y axis gets just under 90 degrees, one straight down just over
// 270, so PlaceLabel turns neither of them round.
constexpr double kPiF = double(3.1415927410125732f);

}  // namespace

void SetOutlineGlyphMetrics(bool printing, const std::vector<platform::GlyphMetrics>* metrics) {
    (printing ? g_printMetrics : g_screenMetrics) = metrics;
}

// Without a registered table the result is a shared empty one, so callers always get a valid
// reference; every width and height then comes out as 0.
const std::vector<platform::GlyphMetrics>& OutlineGlyphMetrics(bool printing) {
    static const std::vector<platform::GlyphMetrics> none;
    const auto* table = printing ? g_printMetrics : g_screenMetrics;
    return table != nullptr ? *table : none;
}

// The sum of the glyphs' advances at scale 1. The text must already be in the single-byte code
// page, since each byte is looked up as one character.
float TextWidth(std::string_view text, const std::vector<platform::GlyphMetrics>& metrics) {
    float width = 0.0f;
    for (const char c : text) {
        if (const auto* g = GlyphOf(static_cast<unsigned char>(c), metrics)) width += g->cellIncX;
    }
    return width;
}

// The tallest glyph box of the text at scale 1, and 0 for an empty text.
float TextHeight(std::string_view text, const std::vector<platform::GlyphMetrics>& metrics) {
    float height = 0.0f;
    for (const char c : text) {
        if (const auto* g = GlyphOf(static_cast<unsigned char>(c), metrics))
            height = std::max(height, g->blackBoxY);
    }
    return height;
}

// The document's level number setting replaces the name by the wall's layer; a wall without a
// document shows its name.
std::string LabelText(const c_Wall& wall) {
    if (wall.m_doc != nullptr && wall.m_doc->m_bShowLevelNumbers)
        return std::to_string(wall.m_layer);
    return wall.m_name;
}

namespace {

// Where a wall's label goes: the text, then translate (px, py, z), scale by
// s, translate (-ox, -oy), turn by angle degrees about z.
struct LabelPlacement {
    std::string text;
    double px = 0.0, py = 0.0, z = 0.0;
    double s = 0.0;
    // Counted in unscaled text units but along the plan's axes, because it is applied after the
    // turn and before the scale: a text point v ends at p + s * (turned v - o).
    double ox = 0.0, oy = 0.0;
    double angle = 0.0;
};

// Both DrawLabels and LabelBatch::Add take their placement from here, so a label lands on the same
// spot whichever way it is drawn.
LabelPlacement PlaceLabel(const c_Wall& wall, const std::vector<platform::GlyphMetrics>& metrics,
                          float scale, float fallbackScale) {
    LabelPlacement at;
    // Null for a straight wall; the cases below are chosen by it.
    const auto* circle = dynamic_cast<const c_CircWall*>(&wall);
    // The font's lists are numbered by the single-byte character codes.
    at.text = platform::Utf8ToCp1252(LabelText(wall));
    const std::string& text = at.text;

    const double mx = (wall.m_planStart.x + wall.m_planEnd.x) / 2.0;
    const double my = (wall.m_planStart.y + wall.m_planEnd.y) / 2.0;
    const double dx = wall.m_planEnd.x - wall.m_planStart.x;
    const double dy = wall.m_planEnd.y - wall.m_planStart.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    const double z = wall.m_facadeMax.y + 0.1;
    const double nx = wall.m_normal.x;
    const double ny = wall.m_normal.y;
    // Width and height are at scale 1, so they must be multiplied by s before they are compared
    // with lengths in the plan.
    const double W = TextWidth(text, metrics);
    const double H = TextHeight(text, metrics);
    double s = scale;

    double px = mx, py = my;
    double ox = 0.0, oy = 0.0;
    double angle = 0.0;
    // Written as a negated comparison so that a length that is not a number also counts as a
    // point. The divisions by length below rely on this case and the next being sorted out first.
    const bool straightOnPoint = circle == nullptr && !(length > 0.0001);
    // Start and end of the circle coincide, so there is no chord to align the text with.
    const bool fullCircle = circle != nullptr && length < 0.001;
    if (straightOnPoint) {
        // No direction: the text at the middle, unturned.
    } else if (fullCircle) {
        // Centred and unturned, then moved against the normal by the rise and a little more than
        // the thickness. Since the offset is subtracted when drawing, adding n * H / 3 to it moves
        // the text further the same way.
        ox = 0.5 * W;
        px = mx - (1.1 * wall.m_thickness + circle->m_rise) * nx;
        py = my - (1.1 * wall.m_thickness + circle->m_rise) * ny;
        ox += nx * H / 3.0;
        oy += ny * H / 3.0;
    } else {
        // The arc cosine only covers 0 to 180 degrees, so the sign of dy picks the half. For the
        // direction (3, -4) it gives acos(0.6) = 53.13, which becomes 306.87. The clamp keeps a
        // quotient rounded past 1 from yielding no number.
        angle = std::acos(std::clamp(dx / length, -1.0, 1.0)) * 180.0 / kPiF;
        if (dy < 0.0) angle = 360.0 - angle;
        // A text longer than the wall is shrunk to fit, or drawn at the
        // fallback scale when it is far too long.
        const double fitLength = circle != nullptr ? wall.m_facadeMax.x : length;
        // A circular wall uses a fixed fallback scale; the caller's value applies to straight
        // walls only.
        const double fallback = circle != nullptr ? 0.2 : fallbackScale;
        // The limit of 5 compares the unscaled width. With s = 1 and W = 20, a wall of 5 gives a
        // ratio of 4 and s = 0.25, while a wall of 3 gives 6.67 and the fallback scale.
        if (s * W > fitLength) s = (W / fitLength < 5.0) ? fitLength / W : fallback;
        // Half the text's width along the wall, in text units; taking it off the middle centres
        // the text.
        const double hx = 0.5 * W * dx / length;
        const double hy = 0.5 * W * dy / length;
        if (angle > 90.0 && angle < 270.0) {
            // Turned round so that it reads from left to right.
            angle += 180.0;
            // The turned text runs against the wall's direction, so the half width changes sign,
            // and its top points the other way, which the shift by a full H makes up for. With dx
            // = -4, dy = 0 and W = 2, hx is -1 and the text spans -1 to +1 about the middle.
            ox = nx * H - hx;
            oy = ny * H - hy;
        } else {
            ox = hx;
            oy = hy;
        }
        if (circle != nullptr) {
            // The middle of the chord lies off the arc, so the rise is added to the distance.
            const double away = 1.1 * wall.m_thickness + circle->m_rise;
            px = mx - away * nx;
            py = my - away * ny;
            ox += nx * H / 3.0;
            oy += ny * H / 3.0;
        } else {
            // The share of the wall's length that the scaled text takes up.
            const double q = s * W / length;
            double k = 0.1;
            // A factor on the distance from the wall: short texts stand at the full distance, long
            // ones close to the wall. A share of 0.33 gives 1 - 0.6 = 0.4. Walls shorter than 1
            // keep 0.1 whatever the share.
            if (length >= 1.0) k = q <= 0.15 ? 1.0 : (q >= 0.5 ? 0.1 : 1.0 - q / 0.55);
            px = mx - 1.1 * k * wall.m_thickness * nx;
            py = my - 1.1 * k * wall.m_thickness * ny;
            ox += k * nx * H / 3.0;
            oy += k * ny * H / 3.0;
        }
    }
    at.px = px;
    at.py = py;
    at.z = z;
    at.s = s;
    at.ox = ox;
    at.oy = oy;
    at.angle = angle;
    return at;
}

}  // namespace

// GL applies the matrices to a glyph in reverse order of the calls: turn, offset, scale, move.
// LabelBatch::Add repeats this arithmetic by hand, so a change here has to be made there too.
void DrawLabels(const c_Wall& wall, const std::vector<platform::GlyphMetrics>& metrics, float scale,
                float fallbackScale) {
    const LabelPlacement at = PlaceLabel(wall, metrics, scale, fallbackScale);
    glPushMatrix();
    // GL adds this base to each byte of the text to find the glyph's list, which is why the text
    // must be single-byte.
    glListBase(kFontListBase);
    glTranslated(at.px, at.py, at.z);
    glScalef(float(at.s), float(at.s), float(at.s));
    glTranslated(-at.ox, -at.oy, 0.0);
    glRotatef(float(at.angle), 0.0f, 0.0f, 1.0f);
    glCallLists(GLsizei(at.text.size()), GL_UNSIGNED_BYTE, at.text.data());
    // The list base is not part of the matrix stack, so glPopMatrix would leave it set for later
    // glCallLists calls.
    glListBase(0);
    glPopMatrix();
}

void DrawLabels(const c_Wall& wall, bool printing, float scale, float fallbackScale) {
    DrawLabels(wall, OutlineGlyphMetrics(printing), scale, fallbackScale);
}


// ------------------------------------------------------------ label batch

namespace {

// Kept by pointer like the metrics. The masks are built from these shapes on first use, so the
// shapes must stay alive while registered.
const std::vector<platform::GlyphShape>* g_screenShapes = nullptr;
const std::vector<platform::GlyphShape>* g_printShapes = nullptr;
// Counts the registrations of glyph shapes: the masks made from them.
uint64_t g_maskGeneration = 1;

// Texels per em of the glyph masks.
constexpr double kMaskResolution = 256.0;

// A glyph's front face as a mask over its box (em units), one byte per
// texel, 255 where the texel's centre lies on the face.
struct GlyphMask {
    // A width of 0 marks a glyph that has no mask, so that the failed attempt is remembered.
    int width = 0;
    int height = 0;
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    // Row by row beginning at y0, the lower edge, which is the row order GL expects for a texture.
    std::vector<uint8_t> alpha;
};

// Screen glyphs have the keys 0 to 255, print glyphs 256 to 511.
std::unordered_map<int, GlyphMask>& Masks() {
    static std::unordered_map<int, GlyphMask> masks;
    return masks;
}

const std::vector<platform::GlyphShape>* ShapesOf(bool printing) {
    return printing ? g_printShapes : g_screenShapes;
}

// The mask of a glyph; null for a glyph without face.
const GlyphMask* MaskOf(bool printing, uint8_t code) {
    const auto* shapes = ShapesOf(printing);
    if (shapes == nullptr || code >= shapes->size()) return nullptr;
    const int key = (printing ? 256 : 0) + code;
    auto& masks = Masks();
    if (auto it = masks.find(key); it != masks.end())
        return it->second.width > 0 ? &it->second : nullptr;
    // The entry is made before the checks, so a glyph without triangles stays cached with width 0.
    // References into an unordered_map survive later insertions, so a returned mask stays valid
    // until SetOutlineGlyphShapes erases it.
    GlyphMask& m = masks[key];
    const auto& tris = (*shapes)[code].triangles;
    if (tris.size() < 3) return nullptr;
    double bx0 = tris[0][0], bx1 = bx0, by0 = tris[0][1], by1 = by0;
    for (const auto& p : tris) {
        bx0 = std::min(bx0, p[0]);
        bx1 = std::max(bx1, p[0]);
        by0 = std::min(by0, p[1]);
        by1 = std::max(by1, p[1]);
    }
    // A texel's margin all round.
    m.width = static_cast<int>(std::ceil((bx1 - bx0) * kMaskResolution)) + 2;
    // A box 0.7 em high gives 179.2 texels, rounded up to 180, plus 2 for the margins: 182.
    m.height = static_cast<int>(std::ceil((by1 - by0) * kMaskResolution)) + 2;
    // An oversized glyph is treated as one without face; resetting the width makes later calls
    // return null as well.
    if (m.width > 4096 || m.height > 4096) {
        m.width = 0;
        return nullptr;
    }
    m.x0 = bx0 - 1.0 / kMaskResolution;
    m.y0 = by0 - 1.0 / kMaskResolution;
    // The far corner comes from the whole number of texels, not from the glyph's box, so that each
    // texel covers exactly 1 / kMaskResolution and the quad drawn over the box does not stretch
    // the mask.
    m.x1 = m.x0 + m.width / kMaskResolution;
    m.y1 = m.y0 + m.height / kMaskResolution;
    m.alpha.assign(static_cast<std::size_t>(m.width) * static_cast<std::size_t>(m.height), 0);
    // Each three points form a triangle; one or two left over at the end are ignored.
    for (std::size_t k = 0; k + 2 < tris.size(); k += 3) {
        const auto& a = tris[k];
        const auto& b = tris[k + 1];
        const auto& c = tris[k + 2];
        // Twice the signed area of p, q and (x, y): positive when the point lies to the left of
        // the line from p to q.
        auto edge = [](const std::array<double, 2>& p, const std::array<double, 2>& q, double x,
                       double y) { return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0]); };
        const double area = edge(a, b, c[0], c[1]);
        // A triangle without area has no winding to test against and covers nothing.
        if (area == 0.0) continue;
        // The triangle's box in texels, widened by one against rounding and clamped to the mask so
        // that the writes below stay within alpha.
        const int i0 = std::max(0, static_cast<int>((std::min({a[0], b[0], c[0]}) - m.x0) * kMaskResolution) - 1);
        const int i1 = std::min(m.width - 1, static_cast<int>((std::max({a[0], b[0], c[0]}) - m.x0) * kMaskResolution) + 1);
        const int j0 = std::max(0, static_cast<int>((std::min({a[1], b[1], c[1]}) - m.y0) * kMaskResolution) - 1);
        const int j1 = std::min(m.height - 1, static_cast<int>((std::max({a[1], b[1], c[1]}) - m.y0) * kMaskResolution) + 1);
        for (int j = j0; j <= j1; ++j) {
            const double y = m.y0 + (j + 0.5) / kMaskResolution;
            for (int i = i0; i <= i1; ++i) {
                const double x = m.x0 + (i + 0.5) / kMaskResolution;
                const double e0 = edge(a, b, x, y), e1 = edge(b, c, x, y), e2 = edge(c, a, x, y);
                // The sign of the area tells the winding, so triangles of either orientation are
                // filled. Centres exactly on an edge count as inside, which leaves no gap between
                // neighbours sharing it.
                const bool inside = area > 0.0 ? (e0 >= 0.0 && e1 >= 0.0 && e2 >= 0.0)
                                               : (e0 <= 0.0 && e1 <= 0.0 && e2 <= 0.0);
                if (inside) m.alpha[static_cast<std::size_t>(j) * static_cast<std::size_t>(m.width) +
                                    static_cast<std::size_t>(i)] = 255;
            }
        }
    }
    return &m;
}

}  // namespace

void SetOutlineGlyphShapes(bool printing, const std::vector<platform::GlyphShape>* shapes) {
    (printing ? g_printShapes : g_screenShapes) = shapes;
    // One counter serves both fonts, so registering either one changes the generation that Draw
    // hands to Bind for all masks.
    ++g_maskGeneration;
    auto& masks = Masks();
    for (auto it = masks.begin(); it != masks.end();) {
        // Only the masks of the font being replaced are dropped; those of the other one still
        // match their shapes.
        if ((it->first >= 256) == printing)
            it = masks.erase(it);
        else
            ++it;
    }
}

const std::vector<platform::GlyphShape>* OutlineGlyphShapes(bool printing) {
    return ShapesOf(printing);
}

// Both tables must cover all 256 codes.
bool LabelBatch::Ready(bool printing) {
    const auto* shapes = ShapesOf(printing);
    return shapes != nullptr && shapes->size() >= 256 && OutlineGlyphMetrics(printing).size() >= 256;
}

void LabelBatch::BeginFrame() {
    ++frame_;
    // Emptied before the sweep, because drawn_ points to cache entries that may be erased below.
    drawn_.clear();
    if (cache_.size() < 64) return;
    for (auto it = cache_.begin(); it != cache_.end();) {
        // An entry last used in frame 10 goes in frame 19. Small caches skip the sweep altogether.
        if (frame_ - it->second.frame > 8)
            it = cache_.erase(it);
        else
            ++it;
    }
}

void LabelBatch::Add(const c_Wall& wall, bool printing, float scale, float fallbackScale) {
    const auto& metrics = OutlineGlyphMetrics(printing);
    Entry& e = cache_[&wall];
    const std::string text = platform::Utf8ToCp1252(LabelText(wall));
    // The quads are computed again only when something the placement depends on has changed; frame
    // 0 marks an entry just created. A change to the wall that leaves m_drawStamp and the text
    // alone keeps the old quads.
    if (e.frame == 0 || e.stamp != wall.m_drawStamp || e.scale != scale ||
        e.fallback != fallbackScale || e.text != text) {
        e.stamp = wall.m_drawStamp;
        e.scale = scale;
        e.fallback = fallbackScale;
        e.text = text;
        e.quads.clear();
        const LabelPlacement at = PlaceLabel(wall, metrics, scale, fallbackScale);
        // The matrices DrawLabels sets, with the scale and the angle as the
        // single floats GL is given.
        const double sf = static_cast<double>(static_cast<float>(at.s));
        const double rad = static_cast<double>(static_cast<float>(at.angle)) * (3.14159265358979323846 / 180.0);
        const double c = std::cos(rad);
        const double sn = std::sin(rad);
        // The pen position, in text units before the turn.
        double advanceX = 0.0;
        double advanceY = 0.0;
        for (const char ch : at.text) {
            const auto code = static_cast<uint8_t>(ch);
            if (const GlyphMask* m = MaskOf(printing, code)) {
                Quad q;
                q.code = code;
                // Corners anticlockwise from the lower left, the order in which Draw lists the
                // texture coordinates.
                const double xs[4] = {m->x0, m->x1, m->x1, m->x0};
                const double ys[4] = {m->y0, m->y0, m->y1, m->y1};
                for (int k = 0; k < 4; ++k) {
                    const double u = xs[k] + advanceX;
                    const double v = ys[k] + advanceY;
                    const double rx = c * u - sn * v - at.ox;
                    const double ry = sn * u + c * v - at.oy;
                    q.corners[static_cast<std::size_t>(k)] = {static_cast<float>(at.px + sf * rx),
                                                              static_cast<float>(at.py + sf * ry),
                                                              static_cast<float>(at.z)};
                }
                e.quads.push_back(q);
            }
            // The pen also moves on for characters without a mask, such as a blank, so the
            // following ones keep their places.
            if (code < metrics.size()) {
                advanceX += static_cast<double>(metrics[code].cellIncX);
                advanceY += static_cast<double>(metrics[code].cellIncY);
            }
        }
    }
    e.frame = frame_;
    drawn_.push_back(&e);
}

void LabelBatch::Draw(ViewTextures& textures, bool printing) {
    // The quads by character, each character's mask once.
    std::array<std::vector<const Quad*>, 256> byCode;
    bool any = false;
    for (const Entry* e : drawn_)
        for (const Quad& q : e->quads) {
            byCode[q.code].push_back(&q);
            any = true;
        }
    // Leaves before any GL state is touched.
    if (!any) return;
    const TexturedDrawing drawing(GL_MODULATE, true);
    // Saves the array pointers and enables. The pointers set below lead into local vectors, so
    // they must not stay set after the return.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    std::vector<float> positions;
    std::vector<float> coords;
    for (int code = 0; code < 256; ++code) {
        const auto& quads = byCode[static_cast<std::size_t>(code)];
        if (quads.empty()) continue;
        // Masks are looked up again for the given font, so `printing` has to be the same as in the
        // calls of Add.
        const GlyphMask* m = MaskOf(printing, static_cast<uint8_t>(code));
        if (m == nullptr) continue;
        positions.clear();
        coords.clear();
        for (const Quad* q : quads) {
            for (const auto& p : q->corners) positions.insert(positions.end(), p.begin(), p.end());
            coords.insert(coords.end(), {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f});
        }
        textures.Bind(kLabelMaskSlots + (printing ? 256 : 0) + code, g_maskGeneration, [&] {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, m->width, m->height, 0, GL_ALPHA,
                         GL_UNSIGNED_BYTE, m->alpha.data());
        });
        glVertexPointer(3, GL_FLOAT, 0, positions.data());
        glTexCoordPointer(2, GL_FLOAT, 0, coords.data());
        // GL reads the client arrays during this call, so both vectors can be refilled for the
        // next character. A quad has 12 floats, hence 4 vertices.
        glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(positions.size() / 3));
    }
    glPopClientAttrib();
}

}  // namespace scaffolddraw
