#include "platform/gl/gl_context.h"

#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
// Sanitised builds: what the GL drivers (Mesa's offscreen and window
// drivers) and the window system's libraries beneath them keep for the
// whole process is theirs, not ours.  One list for every program that
// links this layer (a second definition would not link).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libOSMesa\n"
           "leak:libfontconfig\n"
           "leak:libdbus\n"
           "leak:libglib\n"
           "leak:libxcb\n"
           "leak:libX11\n"
           "leak:libLLVM\n"
           "leak:libgallium\n"
           "leak:swrast_dri\n"
           "leak:libGLX_mesa\n"
           "leak:libEGL_mesa\n"
           "leak:libglapi\n"
           "leak:libQt6Gui\n"
           "leak:libQt6XcbQpa\n"
           "leak:libQt6DBus\n";
}
#endif

namespace platform {

namespace {

struct CurrentRecord {
    GlContext* context = nullptr;
    GlDrawable* drawable = nullptr;
};

// What this layer made current on each thread.
thread_local CurrentRecord t_current;

std::atomic<uint32_t> g_nextContextId{1};
std::atomic<uint32_t> g_nextGroupId{1};

}  // namespace

GlContext::GlContext(std::shared_ptr<GlShareGroup> group)
    : group_(std::move(group)), id_(g_nextContextId++) {
    if (!group_) {
        group_ = std::make_shared<GlShareGroup>();
        group_->id = g_nextGroupId++;
    }
}

GlContext::~GlContext() {
    // The backend's destructor has released the context already (the virtual
    // release cannot run from here); only the record is left to clear.
    if (t_current.context == this) t_current = {};
}

bool GlContext::MakeCurrent() {
    return MakeCurrentOn(Drawable());
}

bool GlContext::MakeCurrentOn(GlDrawable& target) {
    GlContext* previous = t_current.context;
    if (previous != nullptr && previous != this) {
        // Another context (perhaps of another backend) lets go first.
        previous->DoRelease();
        t_current = {};
    }
    if (!DoMakeCurrent(target)) {
        // As with the platform calls this stands in for, a failed attempt
        // leaves no context current.
        if (t_current.context == this) DoRelease();
        t_current = {};
        return false;
    }
    t_current = {this, &target};
    return true;
}

void GlContext::DoneCurrent() {
    if (t_current.context != this) return;
    DoRelease();
    t_current = {};
}

bool GlContext::IsCurrent() const {
    return t_current.context == this;
}

bool GlContext::SharesListsWith(const GlContext& other) const {
    return group_ == other.group_;
}

void GlContext::NoteCurrent(GlContext* context, GlDrawable* target) {
    t_current = {context, context != nullptr ? target : nullptr};
}

GlContext* CurrentGlContext() {
    return t_current.context;
}

GlDrawable* CurrentGlDrawable() {
    return t_current.drawable;
}

void ReleaseCurrentGlContext() {
    if (t_current.context != nullptr) t_current.context->DoneCurrent();
}

GlCurrentScope::GlCurrentScope(GlContext* context) {
    if (GlContextCurrent()) {
        active_ = true;
        return;
    }
    if (context != nullptr && context->MakeCurrent()) {
        made_ = context;
        active_ = true;
    }
}

GlCurrentScope::~GlCurrentScope() {
    if (made_ != nullptr) made_->DoneCurrent();
}

}  // namespace platform
