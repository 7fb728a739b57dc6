// The offscreen backend of the GL context layer: Mesa's software renderer
// drawing into buffers in memory.  Tests and hidden runs draw, pick and read
// pixels through it without any display.
//
// Programs that use this backend must bind their GL entry points to the
// OSMesa library: link platform_gl ahead of any other GL library (the
// library's link interface puts OSMesa first).
#pragma once

#include <memory>

#include "platform/gl/gl_context.h"
#include "platform/gl/gl_image.h"

namespace platform {

// The context's own buffer: an image in memory like any other target.
class OsMesaBuffer : public GlImageBuffer {
public:
    using GlImageBuffer::GlImageBuffer;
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
