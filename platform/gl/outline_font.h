// Outline fonts as GL display lists: one list per character code, each
// drawing the glyph's filled outline (optionally extruded into a slab) and
// then moving the origin by the glyph's advance, so that glCallLists over a
// text's bytes writes the text.  Glyph outlines come from a TrueType font
// through FreeType and are filled with the GLU tessellator.
//
// Units: the font's em square is 1.0.  The glyph lies in the plane z = 0,
// facing +z, baseline on y = 0; an extrusion e adds a back face at z = -e and
// the sides between.  Character codes 0-255 are Windows-1252 (the byte
// values the program's texts use); a code the font has no glyph for draws
// the font's missing-glyph box.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The measures of one glyph, in em units.
struct GlyphMetrics {
    float blackBoxX = 0.0f;  // width of the inked box
    float blackBoxY = 0.0f;  // height of the inked box
    float originX = 0.0f;    // upper-left corner of the inked box from the origin
    float originY = 0.0f;
    float cellIncX = 0.0f;  // advance to the next glyph's origin
    float cellIncY = 0.0f;
};

enum class GlyphFormat {
    kLines,     // contours as line loops (no extrusion)
    kPolygons,  // filled faces
};

// The font file for a face name, searched at run time in this order: the
// folder named by CORVANE_FONT_DIR, $XDG_DATA_HOME/fonts (default
// ~/.local/share/fonts), the fonts folders of $XDG_DATA_DIRS (default
// /usr/local/share and /usr/share), each also in its truetype/dejavu
// subfolder.  A face name starting "DejaVu" names its file ("DejaVu Sans
// Mono" -> DejaVuSansMono.ttf); DejaVu Sans serves every other face (the
// profile's "Arial" among them) and a DejaVu face whose file is missing.
// Only letters, digits, spaces and hyphens make a file name, so a face name
// never leads outside the font folders.  Empty, with `error` set, when no
// file is found.
std::filesystem::path FindFontFile(std::string_view faceName, std::string* error);

// The outline of one glyph as the lists draw it, for callers that want the
// geometry itself: contours as closed polylines and the triangles that fill
// them (three points each, counter-clockwise seen from +z), in em units.
struct GlyphShape {
    std::vector<std::vector<std::array<double, 2>>> contours;
    std::vector<std::array<double, 2>> triangles;
    bool fillsClockwise = true;  // the font's filled side lies right of each contour's run
};

class OutlineFont {
public:
    ~OutlineFont();
    OutlineFont(const OutlineFont&) = delete;
    OutlineFont& operator=(const OutlineFont&) = delete;

    // Null, with `error` set, when the face's file is missing or unreadable.
    static std::unique_ptr<OutlineFont> Open(std::string_view faceName, std::string* error);
    static std::unique_ptr<OutlineFont> OpenFile(const std::filesystem::path& file,
                                                 std::string* error);

    const std::filesystem::path& File() const;
    std::string FamilyName() const;

    // The metrics of a character code; needs no GL context.
    GlyphMetrics Metrics(uint8_t code) const;
    // Sum of the advances of a text's bytes (codes 0-255).
    float TextWidth(std::string_view bytes) const;
    // The glyph of a character code as the lists draw it; needs no GL
    // context.  Empty for a glyph without outline (the space).
    GlyphShape Shape(uint8_t code, float deviation) const;

    // Compiles the lists listBase + k for the codes first + k, k < count,
    // replacing lists of those names.  `deviation` is the largest distance
    // allowed between a curve and its straight pieces (em units; 0 or less
    // takes the finest subdivision).  `metrics`, when given, receives one
    // entry per code.  Needs a current context; false, with `error` set and
    // nothing compiled, without one, for codes beyond 255 or a list base of
    // 0.
    bool BuildGlyphLists(uint32_t first, uint32_t count, uint32_t listBase, float deviation,
                         float extrusion, GlyphFormat format, std::vector<GlyphMetrics>* metrics,
                         std::string* error) const;

private:
    struct Impl;
    explicit OutlineFont(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
