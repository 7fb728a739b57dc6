// What GL draws, read back without looking at pixels: selection-mode picks
// (the name stacks of the primitives under a pick region) and feedback (the
// transformed vertices of every point, line and polygon drawn).  The views
// pick with these, and the tests check display lists with them.  All of it
// needs a current context; without one the results are empty.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

// One hit record: depth range of the primitives hit (0..1) and the name
// stack at the time, bottom first.
struct GlPickHit {
    float minDepth = 0.0f;
    float maxDepth = 0.0f;
    std::vector<uint32_t> names;
};

struct GlPickResult {
    std::vector<GlPickHit> hits;
    bool overflow = false;  // more hits than the largest buffer held
};

// The hit records of a selection buffer.  `hitCount` is what leaving
// selection mode returned; records are read only as far as `size` reaches.
std::vector<GlPickHit> ParseSelectBuffer(const uint32_t* buffer, std::size_t size, int hitCount);

// Draws `draw` in selection mode through a pick region of w x h pixels
// centred on the window point (x, y) of the current viewport.  `projection`
// multiplies the view's projection onto the pick matrix (it must not load
// the identity).  The name stack starts with one name 0, so the drawing may
// use glLoadName at once.  The projection matrix is restored afterwards.  A
// buffer that overflows is enlarged and the drawing repeated, up to a limit.
GlPickResult PickAt(double x, double y, double w, double h, const std::function<void()>& projection,
                    const std::function<void()>& draw);

enum class GlFeedbackKind {
    kPoint,
    kLine,
    kLineReset,  // a line that starts a new stipple pattern
    kPolygon,
    kBitmap,
    kDrawPixel,
    kCopyPixel,
    kPassThrough,
};

// A vertex in window coordinates (x, y in pixels, z the depth 0..1) with its
// colour.
struct GlFeedbackVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    std::array<float, 4> color{};
};

struct GlFeedbackItem {
    GlFeedbackKind kind = GlFeedbackKind::kPoint;
    std::vector<GlFeedbackVertex> vertices;
    float passThrough = 0.0f;  // the value of a pass-through marker
};

struct GlFeedbackResult {
    std::vector<GlFeedbackItem> items;
    bool overflow = false;  // the drawing did not fit the largest buffer
};

// Parses a feedback buffer of type GL_3D_COLOR in RGBA mode (seven values a
// vertex); a truncated last record is dropped.
std::vector<GlFeedbackItem> ParseFeedbackBuffer(const float* buffer, std::size_t size);

// Draws `draw` in feedback mode (GL_3D_COLOR) and returns what it drew,
// after transformation and clipping, in drawing order.
GlFeedbackResult CaptureFeedback(const std::function<void()>& draw);

// A point through the current modelview, projection and viewport to window
// coordinates, and back; empty when the matrices cannot map it.
std::optional<std::array<double, 3>> ProjectToWindow(double x, double y, double z);
std::optional<std::array<double, 3>> UnprojectFromWindow(double x, double y, double z);

}  // namespace platform
