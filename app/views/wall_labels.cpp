// Wall labels in the outline font, and the font's glyph metrics.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/doc/document/document.h"
#include "app/model/circular_wall.h"
#include "app/model/wall.h"
#include "app/views/scaffold_drawing.h"
#include "platform/base/text.h"

namespace scaffolddraw {

namespace {

const std::vector<platform::GlyphMetrics>* g_screenMetrics = nullptr;
const std::vector<platform::GlyphMetrics>* g_printMetrics = nullptr;

const platform::GlyphMetrics* GlyphOf(unsigned char c,
                                      const std::vector<platform::GlyphMetrics>& metrics) {
    return c < metrics.size() ? &metrics[c] : nullptr;
}

constexpr double kPiF = double(3.1415927410125732f);

}  // namespace

void SetOutlineGlyphMetrics(bool printing, const std::vector<platform::GlyphMetrics>* metrics) {
    (printing ? g_printMetrics : g_screenMetrics) = metrics;
}

const std::vector<platform::GlyphMetrics>& OutlineGlyphMetrics(bool printing) {
    static const std::vector<platform::GlyphMetrics> none;
    const auto* table = printing ? g_printMetrics : g_screenMetrics;
    return table != nullptr ? *table : none;
}

float TextWidth(std::string_view text, const std::vector<platform::GlyphMetrics>& metrics) {
    float width = 0.0f;
    for (const char c : text) {
        if (const auto* g = GlyphOf(static_cast<unsigned char>(c), metrics)) width += g->cellIncX;
    }
    return width;
}

float TextHeight(std::string_view text, const std::vector<platform::GlyphMetrics>& metrics) {
    float height = 0.0f;
    for (const char c : text) {
        if (const auto* g = GlyphOf(static_cast<unsigned char>(c), metrics))
            height = std::max(height, g->blackBoxY);
    }
    return height;
}

std::string LabelText(const c_Wall& wall) {
    if (wall.m_doc != nullptr && wall.m_doc->m_bShowLevelNumbers)
        return std::to_string(wall.m_layer);
    return wall.m_name;
}

void DrawLabels(const c_Wall& wall, const std::vector<platform::GlyphMetrics>& metrics,
                float scale, float fallbackScale) {
    const auto* circle = dynamic_cast<const c_CircWall*>(&wall);
    // The font's lists are numbered by the single-byte character codes.
    const std::string text = platform::Utf8ToCp1252(LabelText(wall));
    glPushMatrix();
    glListBase(kFontListBase);

    const double mx = (wall.m_planStart.x + wall.m_planEnd.x) / 2.0;
    const double my = (wall.m_planStart.y + wall.m_planEnd.y) / 2.0;
    const double dx = wall.m_planEnd.x - wall.m_planStart.x;
    const double dy = wall.m_planEnd.y - wall.m_planStart.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    const double z = wall.m_facadeMax.y + 0.1;
    const double nx = wall.m_normal.x;
    const double ny = wall.m_normal.y;
    const double W = TextWidth(text, metrics);
    const double H = TextHeight(text, metrics);
    double s = scale;

    double px = mx, py = my;
    double ox = 0.0, oy = 0.0;
    double angle = 0.0;
    const bool straightOnPoint = circle == nullptr && !(length > 0.0001);
    const bool fullCircle = circle != nullptr && length < 0.001;
    if (straightOnPoint) {
        // No direction: the text at the middle, unturned.
    } else if (fullCircle) {
        ox = 0.5 * W;
        px = mx - (1.1 * wall.m_thickness + circle->m_rise) * nx;
        py = my - (1.1 * wall.m_thickness + circle->m_rise) * ny;
        ox += nx * H / 3.0;
        oy += ny * H / 3.0;
    } else {
        angle = std::acos(std::clamp(dx / length, -1.0, 1.0)) * 180.0 / kPiF;
        if (dy < 0.0) angle = 360.0 - angle;
        // A text longer than the wall is shrunk to fit, or drawn at the
        // fallback scale when it is far too long.
        const double fitLength = circle != nullptr ? wall.m_facadeMax.x : length;
        const double fallback = circle != nullptr ? 0.2 : fallbackScale;
        if (s * W > fitLength) s = (W / fitLength < 5.0) ? fitLength / W : fallback;
        const double hx = 0.5 * W * dx / length;
        const double hy = 0.5 * W * dy / length;
        if (angle > 90.0 && angle < 270.0) {
            // Turned round so that it reads from left to right.
            angle += 180.0;
            ox = nx * H - hx;
            oy = ny * H - hy;
        } else {
            ox = hx;
            oy = hy;
        }
        if (circle != nullptr) {
            const double away = 1.1 * wall.m_thickness + circle->m_rise;
            px = mx - away * nx;
            py = my - away * ny;
            ox += nx * H / 3.0;
            oy += ny * H / 3.0;
        } else {
            const double q = s * W / length;
            double k = 0.1;
            if (length >= 1.0) k = q <= 0.15 ? 1.0 : (q >= 0.5 ? 0.1 : 1.0 - q / 0.55);
            px = mx - 1.1 * k * wall.m_thickness * nx;
            py = my - 1.1 * k * wall.m_thickness * ny;
            ox += k * nx * H / 3.0;
            oy += k * ny * H / 3.0;
        }
    }
    glTranslated(px, py, z);
    glScalef(float(s), float(s), float(s));
    glTranslated(-ox, -oy, 0.0);
    glRotatef(float(angle), 0.0f, 0.0f, 1.0f);
    glCallLists(GLsizei(text.size()), GL_UNSIGNED_BYTE, text.data());
    glListBase(0);
    glPopMatrix();
}

void DrawLabels(const c_Wall& wall, bool printing, float scale, float fallbackScale) {
    DrawLabels(wall, OutlineGlyphMetrics(printing), scale, fallbackScale);
}

}  // namespace scaffolddraw
