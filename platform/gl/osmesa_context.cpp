/*
 * Connects the context layer to OSMesa: the backend settles a format, creates a Mesa context, with
 * shared lists if it can, and wraps the handle in an object that owns it and an image to draw on.
 * Making that object current hands Mesa the raw pixel address of the target image. The address has
 * to stay valid while the context is bound, so a resize of the own buffer binds again.
 */
#include "platform/gl/osmesa_context.h"

#include <GL/osmesa.h>

namespace platform {

// ------------------------------------------------------------ OsMesaContext

OsMesaContext::OsMesaContext(void* handle, std::shared_ptr<GlShareGroup> group, int width,
                             int height)
    : GlContext(std::move(group)), handle_(handle), buffer_(width, height) {}

OsMesaContext::~OsMesaContext() {
    // Must come first: DoRelease can still be reached here, and the handle has to be let go before
    // it is destroyed.
    DoneCurrent();
    OSMesaDestroyContext(static_cast<OSMesaContext>(handle_));
}

bool OsMesaContext::DoMakeCurrent(GlDrawable& target) {
    // Its own buffer or any other image in memory (a page being printed).
    auto* buffer = dynamic_cast<GlImageBuffer*>(&target);
    // A drawable without pixels in memory is refused, which MakeCurrentOn turns into no context
    // being current.
    if (buffer == nullptr) return false;
    return OSMesaMakeCurrent(static_cast<OSMesaContext>(handle_), buffer->Data(), GL_UNSIGNED_BYTE,
                             buffer->Width(), buffer->Height()) == GL_TRUE;
}

void OsMesaContext::DoRelease() {
    OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
}

bool OsMesaContext::Resize(int width, int height) {
    // Only a context drawing into its own buffer needs binding again; one that is current on
    // another image keeps that target, whose memory did not move.
    const bool current = IsCurrent() && CurrentGlDrawable() == &buffer_;
    if (!buffer_.Resize(width, height)) return false;
    // The pixels moved: bind the context to the new memory.
    return !current || MakeCurrent();
}

// ------------------------------------------------------------ OsMesaBackend

bool OsMesaBackend::ChooseFormat(const GlSurfaceFormat& wanted, GlSurfaceFormat* chosen) const {
    if (wanted.depthBits < 0 || wanted.depthBits > 32 || wanted.stencilBits < 0 ||
        wanted.stencilBits > 8) {
        return false;
    }
    if (chosen != nullptr) {
        // Depth is rounded to 0, 16 or 24: a wish for 12 gives 16, and 20 or 32 gives 24.
        chosen->depthBits = wanted.depthBits == 0 ? 0 : wanted.depthBits <= 16 ? 16 : 24;
        chosen->stencilBits = wanted.stencilBits == 0 ? 0 : 8;
        chosen->doubleBuffer = wanted.doubleBuffer;
    }
    return true;
}

GlSurfaceFormat OsMesaBackend::DefaultFormat() const {
    return GlSurfaceFormat{24, 8, false};
}

GlCreateResult OsMesaBackend::CreateContext(const GlSurfaceRequest& surface, GlContext* shareWith) {
    GlCreateResult result;
    if (surface.width < 1 || surface.height < 1) {
        result.error = GlErrorCode::kBadSurface;
        result.message = "offscreen surface of size " + std::to_string(surface.width) + " x " +
                         std::to_string(surface.height);
        return result;
    }
    GlSurfaceFormat format;
    // A format that cannot be met does not fail the creation; the default takes its place.
    if (!ChooseFormat(surface.format, &format)) format = DefaultFormat();

    auto create = [&](OSMesaContext share) {
        return OSMesaCreateContextExt(OSMESA_RGBA, format.depthBits, format.stencilBits, 0, share);
    };
    // Null both when no partner was given and when the partner belongs to another backend.
    auto* partner = dynamic_cast<OsMesaContext*>(shareWith);
    OSMesaContext handle = nullptr;
    if (partner != nullptr) {
        handle = create(static_cast<OSMesaContext>(partner->Handle()));
        result.shared = handle != nullptr;
    }
    // Second try without sharing, also the first one when there is no partner.
    if (handle == nullptr) handle = create(nullptr);
    if (handle == nullptr) {
        result.shared = false;
        result.error = GlErrorCode::kNoContext;
        result.message = "OSMesaCreateContextExt failed";
        return result;
    }
    if (shareWith != nullptr && !result.shared) {
        result.error = GlErrorCode::kShareRefused;
        result.message = partner == nullptr ? "the share partner is not an offscreen context"
                                            : "the offscreen context could not share lists";
    }
    // A null group makes the GlContext constructor start a new one; shared is true only if partner
    // is not null.
    std::shared_ptr<GlShareGroup> group = result.shared ? partner->Group() : nullptr;
    result.context.reset(
        new OsMesaContext(handle, std::move(group), surface.width, surface.height));
    return result;
}

}  // namespace platform
