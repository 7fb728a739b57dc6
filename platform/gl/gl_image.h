// An image in memory that a rendering context draws into instead of its own
// drawable: a page drawn for printing, a picture drawn off screen at a size
// of its own.  Every backend of the context layer takes it as a target of
// GlContext::MakeCurrentOn; the pixels are complete once the context has
// let go of the image (DoneCurrent, ReleaseCurrentGlContext, or being made
// current elsewhere).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/gl/gl_context.h"

namespace platform {

// RGBA, 8 bits a channel, rows from the bottom up (row 0 is the bottom row,
// as GL counts window coordinates).
class GlImageBuffer : public GlDrawable {
public:
    GlImageBuffer(int width, int height);
    int Width() const override { return width_; }
    int Height() const override { return height_; }

    // Red, green, blue, alpha of the pixel at window coordinates (x, y);
    // zeros outside the image.
    std::array<uint8_t, 4> Pixel(int x, int y) const;
    uint8_t* Data() { return pixels_.data(); }
    const uint8_t* Data() const { return pixels_.data(); }
    // False, and no change, for a size below 1.
    bool Resize(int width, int height);

private:
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
};

}  // namespace platform
