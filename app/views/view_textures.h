// Textures a view keeps between frames.
//
// The software rasteriser finishes all queued drawing before it lets a
// texture in use go: a texture made and deleted within a frame stalls the
// frame there.  A view's helper textures (stipple patterns, masks) are
// therefore made once, in the view's context, and refilled only when what
// they hold changes.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>

namespace platform {
class GlContext;
}

class ViewTextures {
public:
    ViewTextures() = default;
    ViewTextures(const ViewTextures&) = delete;
    ViewTextures& operator=(const ViewTextures&) = delete;

    // Binds the 2-D texture of `slot`, made in the current context on first
    // use with nearest sampling and edges clamped.  `fill` uploads its
    // contents with it bound, when it is new or was filled for another
    // `version`.  Textures made in another context are forgotten first.
    void Bind(int slot, uint64_t version, const std::function<void()>& fill);
    // Deletes the textures; their context must be current.
    void Release();
    std::size_t Count() const { return slots_.size(); }

private:
    struct Slot {
        unsigned name = 0;
        uint64_t version = 0;
    };
    const platform::GlContext* owner_ = nullptr;
    std::unordered_map<int, Slot> slots_;
};

// Drawing with one of a view's textures on unit 0: texture matrix identity,
// no generated coordinates, 2-D texturing on with the environment `mode`
// (GL_MODULATE, GL_REPLACE, ...); with `alphaTest` only fragments of alpha
// above 0 are kept (a mask's pixels).  Bind the texture after making the
// scope.  Enables, texture state, alpha test and texture matrix come back at
// the end of the scope.
class TexturedDrawing {
public:
    TexturedDrawing(unsigned mode, bool alphaTest);
    ~TexturedDrawing();
    TexturedDrawing(const TexturedDrawing&) = delete;
    TexturedDrawing& operator=(const TexturedDrawing&) = delete;
};
