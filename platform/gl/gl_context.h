// The GL context layer: rendering contexts that share display lists and
// textures with one root context, made current on the calling thread and
// released after every batch of GL work.
//
// A backend creates contexts: the offscreen one (osmesa_context.h) serves
// tests and hidden runs; a window toolkit adds its own backend with the same
// interface.  Whatever the backend, the layer keeps track of which context is
// current on each thread, so code that must not touch GL without a context
// (display-list compilation in the model's drawing code) can ask
// GlContextCurrent() and skip its work.
//
// This header includes no GL header: list and texture names are plain 32-bit
// numbers here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// What a drawing surface offers.  Colour is always RGBA, 8 bits a channel.
struct GlSurfaceFormat {
    int depthBits = 24;
    int stencilBits = 0;
    bool doubleBuffer = true;
};

// Something a context can draw on: its own window or offscreen buffer, or a
// further target such as an image for printing.
class GlDrawable {
public:
    virtual ~GlDrawable() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
};

// Why a backend refused.  The codes are what the numbered failure messages
// show in place of the old system error numbers.
enum class GlErrorCode : uint32_t {
    kNone = 0,
    kBadSurface = 1,    // no drawable, or a size below 1
    kNoContext = 2,     // the backend could not create a context
    kShareRefused = 3,  // a context was made, but without shared lists
    kMakeCurrentFailed = 4,
    kForeignDrawable = 5,  // the drawable belongs to another backend
};

// The identity of a set of contexts that share lists.  Backends keep their
// own share data beside it.
struct GlShareGroup {
    uint32_t id = 0;
};

// One rendering context.  Not copyable; destroying a context that is current
// on the calling thread releases it first.
class GlContext {
public:
    virtual ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // Makes the context current on its own drawable (on `target`), replacing
    // whatever context was current on this thread.  False, and nothing
    // current, when the backend refuses.
    bool MakeCurrent();
    bool MakeCurrentOn(GlDrawable& target);
    // Releases the context when it is the current one of this thread.
    void DoneCurrent();
    bool IsCurrent() const;

    // The context's own drawable (never null while the context lives).
    virtual GlDrawable& Drawable() = 0;
    // Gives the own drawable a new size; false when the size is below 1 or
    // the backend cannot.  The context stays current if it was.
    virtual bool Resize(int width, int height) = 0;

    // Contexts of one share group see each other's display lists and
    // textures.
    bool SharesListsWith(const GlContext& other) const;
    // A small number naming the context in messages and logs.
    uint32_t Id() const { return id_; }

protected:
    // Joins `group`, or starts a new group when it is null.
    explicit GlContext(std::shared_ptr<GlShareGroup> group);
    virtual bool DoMakeCurrent(GlDrawable& target) = 0;
    virtual void DoRelease() = 0;
    const std::shared_ptr<GlShareGroup>& Group() const { return group_; }

    // For backends whose toolkit makes the context current by itself (a
    // widget around its paint handler): records it as current, or records
    // that nothing is current any more.
    static void NoteCurrent(GlContext* context, GlDrawable* target);

private:
    std::shared_ptr<GlShareGroup> group_;
    uint32_t id_;
};

// The context current on this thread through this layer, or null.
GlContext* CurrentGlContext();
// The drawable it is current on, or null.
GlDrawable* CurrentGlDrawable();
inline bool GlContextCurrent() {
    return CurrentGlContext() != nullptr;
}
// Makes no context current on this thread (nothing happens when none is).
void ReleaseCurrentGlContext();

// The pattern of every batch of GL work: unless a context is current
// already, make `context` current for the scope and release it at the end.
// A context that was current before is left current.
class GlCurrentScope {
public:
    explicit GlCurrentScope(GlContext* context);
    ~GlCurrentScope();
    GlCurrentScope(const GlCurrentScope&) = delete;
    GlCurrentScope& operator=(const GlCurrentScope&) = delete;

    // A context is current inside the scope.
    bool Active() const { return active_; }

private:
    GlContext* made_ = nullptr;  // made current here, released at the end
    bool active_ = false;
};

// A surface to create a context for: the size of its drawable, its format
// and, for toolkit backends, the window it belongs to (0 for none).
struct GlSurfaceRequest {
    int width = 1;
    int height = 1;
    GlSurfaceFormat format;
    std::uintptr_t window = 0;
};

struct GlCreateResult {
    std::unique_ptr<GlContext> context;  // null when creation failed
    bool shared = false;                 // lists shared with the requested context
    GlErrorCode error = GlErrorCode::kNone;
    std::string message;  // what went wrong, for the log
};

// Creates contexts.  A context created with a share partner joins its share
// group; when the backend cannot share it still creates the context, alone,
// and says so (shared false, error kShareRefused), so the caller can report
// it and go on.
class GlBackend {
public:
    virtual ~GlBackend() = default;
    virtual std::string Name() const = 0;
    // The format the backend gives for `wanted`; false when it has none that
    // fits (the caller may fall back to DefaultFormat()).
    virtual bool ChooseFormat(const GlSurfaceFormat& wanted, GlSurfaceFormat* chosen) const = 0;
    virtual GlSurfaceFormat DefaultFormat() const = 0;
    virtual GlCreateResult CreateContext(const GlSurfaceRequest& surface, GlContext* shareWith) = 0;
};

}  // namespace platform
