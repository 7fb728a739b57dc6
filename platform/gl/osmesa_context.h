// The offscreen backend of the GL context layer: Mesa's software renderer
// drawing into buffers in memory.  Tests and hidden runs draw, pick and read
// pixels through it without any display.
//
// Programs that use this backend must bind their GL entry points to the
// OSMesa library: link platform_gl ahead of any other GL library (the
// library's link interface puts OSMesa first).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gl/gl_context.h"

namespace platform {

// An RGBA image in memory, 8 bits a channel, rows from the bottom up (row 0
// is the bottom row, as GL counts window coordinates).
class OsMesaBuffer : public GlDrawable {
public:
    OsMesaBuffer(int width, int height);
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

class OsMesaContext : public GlContext {
public:
    ~OsMesaContext() override;

    OsMesaBuffer& Drawable() override { return buffer_; }
    bool Resize(int width, int height) override;

    // The Mesa context handle (an OSMesaContext).
    void* Handle() const { return handle_; }

private:
    friend class OsMesaBackend;
    OsMesaContext(void* handle, std::shared_ptr<GlShareGroup> group, int width, int height);
    bool DoMakeCurrent(GlDrawable& target) override;
    void DoRelease() override;

    void* handle_;
    OsMesaBuffer buffer_;
};

class OsMesaBackend : public GlBackend {
public:
    std::string Name() const override { return "osmesa"; }
    // Any depth up to 32 bits and stencil up to 8 bits; double buffering is
    // accepted and means nothing offscreen.
    bool ChooseFormat(const GlSurfaceFormat& wanted, GlSurfaceFormat* chosen) const override;
    GlSurfaceFormat DefaultFormat() const override;
    // Lists are shared only with another OSMesa context.
    GlCreateResult CreateContext(const GlSurfaceRequest& surface, GlContext* shareWith) override;
};

}  // namespace platform
