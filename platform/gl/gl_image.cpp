/*
 * Keeps an RGBA pixel array of at least 1 x 1, zeroed by each accepted Resize, which may also move
 * the memory behind Data.
 */
#include "platform/gl/gl_image.h"

#include <cstddef>

namespace platform {

GlImageBuffer::GlImageBuffer(int width, int height) : width_(0), height_(0) {
    if (!Resize(width, height)) Resize(1, 1);
}

bool GlImageBuffer::Resize(int width, int height) {
    if (width < 1 || height < 1) return false;
    width_ = width;
    height_ = height;
    pixels_.assign(std::size_t(width) * std::size_t(height) * 4, 0);
    return true;
}

std::array<uint8_t, 4> GlImageBuffer::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    // In an image 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const uint8_t* p = &pixels_[(std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace platform
