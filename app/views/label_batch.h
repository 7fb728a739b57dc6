// Wall labels of a whole plan drawn together.
//
// Drawn wall by wall, every label costs a matrix set-up and a display list
// per character, and every character's outline is a few dozen triangles,
// front, back and sides: a plan of a thousand walls spends most of its
// frame on its labels.  Seen straight from above, only the characters'
// front faces show (the backs lie under them, the sides edge-on), so a
// character can be drawn as one quad carrying a mask of its front face: a
// texture holding, at 256 texels per em, whether each point lies on the
// glyph.  Sampled at each pixel's centre, the mask gives the pixels the
// face's triangles cover, up to pixel centres within a 256th of an em of
// an outline.  The quads of a wall are kept until its drawing stamp, its
// text or the label sizes change.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gl/outline_font.h"

class c_Wall;
class ViewTextures;

namespace scaffolddraw {

// The view texture slots of the glyph masks: from here, 512 of them.
inline constexpr int kLabelMaskSlots = 1000;

// The outline font's glyph shapes (indexed by character code) as the lists
// at kFontListBase draw them; registered by whoever builds the lists, like
// the metrics.  The tables must outlive their registration.
void SetOutlineGlyphShapes(bool printing, const std::vector<platform::GlyphShape>* shapes);
const std::vector<platform::GlyphShape>* OutlineGlyphShapes(bool printing);

class LabelBatch {
public:
    // Whether the font's shapes and metrics are known, so the batch can
    // stand for the labels drawn wall by wall.
    static bool Ready(bool printing);

    void BeginFrame();
    // The wall's label as DrawLabels places it (sizes as there).
    void Add(const c_Wall& wall, bool printing, float scale, float fallbackScale);
    // Draws the labels added since BeginFrame in the current colour (which
    // must have alpha), with depth test as set; the glyph masks are kept
    // among the view's textures.
    void Draw(ViewTextures& textures, bool printing);

    std::size_t Cached() const { return cache_.size(); }

private:
    struct Quad {
        uint8_t code;
        std::array<std::array<float, 3>, 4> corners;
    };
    struct Entry {
        uint64_t stamp = 0;
        float scale = 0.0f;
        float fallback = 0.0f;
        std::string text;
        uint64_t frame = 0;
        std::vector<Quad> quads;
    };
    std::unordered_map<const c_Wall*, Entry> cache_;
    std::vector<const Entry*> drawn_;
    uint64_t frame_ = 0;
};

}  // namespace scaffolddraw
