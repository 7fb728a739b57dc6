/*
 * Replays a drawing callback in OpenGL's selection or feedback mode and decodes what the driver
 * wrote into a buffer; two further functions convert points between object and window coordinates.
 * Both captures share one scheme: a negative count on the return to GL_RENDER means the buffer was
 * too small, so it is doubled and the callback runs again. Callbacks must therefore bear being
 * repeated with the same outcome. Without a current context the captures return an empty result
 * and the conversions nullopt.
 */
#include "platform/gl/gl_capture.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <limits>

#include "platform/gl/gl_context.h"

namespace platform {

namespace {

// Doubling from 4096 to 4194304 entries allows at most 11 runs of the callback; the feedback sizes
// below, 2^16 to 2^26, allow 11 as well.
constexpr std::size_t kFirstPickBuffer = 4096;
constexpr std::size_t kLargestPickBuffer = std::size_t(1) << 22;
constexpr std::size_t kFirstFeedbackBuffer = std::size_t(1) << 16;
constexpr std::size_t kLargestFeedbackBuffer = std::size_t(1) << 26;

// Selection depths are unsigned integers scaled to 0..1.
float Depth(uint32_t v) {
    // Divided as doubles because a float cannot hold 4294967295 exactly; that value gives 1, and
    // 2147483648 gives about 0.5.
    return float(double(v) / double(std::numeric_limits<uint32_t>::max()));
}

struct Matrices {
    GLdouble modelview[16];
    GLdouble projection[16];
    GLint viewport[4];
};

Matrices CurrentMatrices() {
    Matrices m;
    glGetDoublev(GL_MODELVIEW_MATRIX, m.modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, m.projection);
    glGetIntegerv(GL_VIEWPORT, m.viewport);
    return m;
}

}  // namespace

// A record is a name count, the two depths and then the names: 2, 0, 4294967295, 7, 9 becomes one
// hit with depths 0 and 1 and names 7 and 9, and moves on by 5. A record cut short ends the
// reading, and the hits before it are kept.
std::vector<GlPickHit> ParseSelectBuffer(const uint32_t* buffer, std::size_t size, int hitCount) {
    std::vector<GlPickHit> hits;
    std::size_t at = 0;
    for (int h = 0; h < hitCount; ++h) {
        if (at + 3 > size) break;
        const std::size_t names = buffer[at];
        // Compared by subtraction, which the check above keeps from going below zero, so a huge
        // count cannot wrap round.
        if (names > size - at - 3) break;
        GlPickHit hit;
        hit.minDepth = Depth(buffer[at + 1]);
        hit.maxDepth = Depth(buffer[at + 2]);
        hit.names.assign(buffer + at + 3, buffer + at + 3 + names);
        hits.push_back(std::move(hit));
        at += 3 + names;
    }
    return hits;
}

GlPickResult PickAt(double x, double y, double w, double h, const std::function<void()>& projection,
                    const std::function<void()>& draw) {
    GlPickResult result;
    if (!GlContextCurrent()) return result;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    for (std::size_t capacity = kFirstPickBuffer;; capacity *= 2) {
        std::vector<GLuint> buffer(capacity);
        // The buffer has to be set before selection mode is entered, or OpenGL refuses the switch.
        glSelectBuffer(GLsizei(capacity), buffer.data());
        glRenderMode(GL_SELECT);
        glInitNames();
        // Puts one entry on the name stack, since glLoadName in the callback is an error on an
        // empty stack.
        glPushName(0);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        // Narrows the view to the picked area. The projection callback must multiply onto this
        // matrix; loading its own would discard the area.
        gluPickMatrix(x, y, w, h, viewport);
        if (projection) projection();
        glMatrixMode(GL_MODELVIEW);
        if (draw) draw();
        // Chosen again because the callback may have changed the matrix mode, and the pop must hit
        // the projection stack. The modelview matrix is not saved here, so draw has to restore it.
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        const GLint hits = glRenderMode(GL_RENDER);
        if (hits >= 0) {
            result.hits = ParseSelectBuffer(buffer.data(), buffer.size(), hits);
            return result;
        }
        if (capacity >= kLargestPickBuffer) {
            result.overflow = true;
            return result;
        }
    }
}

std::vector<GlFeedbackItem> ParseFeedbackBuffer(const float* buffer, std::size_t size) {
    // x, y, z and four colour values, the GL_3D_COLOR layout in RGBA mode; it must match the
    // format CaptureFeedback requests.
    constexpr std::size_t kVertexValues = 7;
    std::vector<GlFeedbackItem> items;
    std::size_t at = 0;
    auto vertices = [&](GlFeedbackItem& item, std::size_t n) {
        // Dividing the space left avoids overflow in n * 7. A triangle needs 21 values after its
        // count.
        if (n > (size - at) / kVertexValues) return false;
        for (std::size_t k = 0; k < n; ++k, at += kVertexValues) {
            const float* v = buffer + at;
            item.vertices.push_back({v[0], v[1], v[2], {v[3], v[4], v[5], v[6]}});
        }
        return true;
    };
    while (at < size) {
        const GLint token = GLint(buffer[at++]);
        GlFeedbackItem item;
        bool whole = true;
        switch (token) {
            case GL_POINT_TOKEN:
                item.kind = GlFeedbackKind::kPoint;
                whole = vertices(item, 1);
                break;
            case GL_LINE_TOKEN:
            case GL_LINE_RESET_TOKEN:
                item.kind =
                    token == GL_LINE_TOKEN ? GlFeedbackKind::kLine : GlFeedbackKind::kLineReset;
                whole = vertices(item, 2);
                break;
            case GL_POLYGON_TOKEN: {
                if (at >= size) return items;
                const std::size_t n = std::size_t(buffer[at++]);
                item.kind = GlFeedbackKind::kPolygon;
                whole = vertices(item, n);
                break;
            }
            case GL_BITMAP_TOKEN:
            case GL_DRAW_PIXEL_TOKEN:
            case GL_COPY_PIXEL_TOKEN:
                item.kind = token == GL_BITMAP_TOKEN       ? GlFeedbackKind::kBitmap
                            : token == GL_DRAW_PIXEL_TOKEN ? GlFeedbackKind::kDrawPixel
                                                           : GlFeedbackKind::kCopyPixel;
                whole = vertices(item, 1);
                break;
            case GL_PASS_THROUGH_TOKEN:
                if (at >= size) return items;
                item.kind = GlFeedbackKind::kPassThrough;
                item.passThrough = buffer[at++];
                break;
            default:
                return items;  // not a token: the rest cannot be read
        }
        // An item whose vertices are cut short is dropped, while the complete ones before it are
        // returned.
        if (!whole) break;
        items.push_back(std::move(item));
    }
    return items;
}

GlFeedbackResult CaptureFeedback(const std::function<void()>& draw) {
    GlFeedbackResult result;
    if (!GlContextCurrent()) return result;
    for (std::size_t capacity = kFirstFeedbackBuffer;; capacity *= 2) {
        std::vector<GLfloat> buffer(capacity);
        glFeedbackBuffer(GLsizei(capacity), GL_3D_COLOR, buffer.data());
        glRenderMode(GL_FEEDBACK);
        if (draw) draw();
        // The number of values written, not the capacity, so the parser never reads the unused
        // tail.
        const GLint values = glRenderMode(GL_RENDER);
        if (values >= 0) {
            result.items = ParseFeedbackBuffer(buffer.data(), std::size_t(values));
            return result;
        }
        if (capacity >= kLargestFeedbackBuffer) {
            result.overflow = true;
            return result;
        }
    }
}

// Uses the matrices and viewport current at the time of the call, so call it while the scene's own
// are still loaded. Fails when the transformed point has a w of 0.
std::optional<std::array<double, 3>> ProjectToWindow(double x, double y, double z) {
    if (!GlContextCurrent()) return std::nullopt;
    const Matrices m = CurrentMatrices();
    std::array<double, 3> out{};
    if (gluProject(x, y, z, m.modelview, m.projection, m.viewport, &out[0], &out[1], &out[2]) !=
        GL_TRUE) {
        return std::nullopt;
    }
    return out;
}

// The reverse way: z is a window depth, 0 at the near plane and 1 at the far one under the default
// depth range. Fails when the combined matrix cannot be inverted.
std::optional<std::array<double, 3>> UnprojectFromWindow(double x, double y, double z) {
    if (!GlContextCurrent()) return std::nullopt;
    const Matrices m = CurrentMatrices();
    std::array<double, 3> out{};
    if (gluUnProject(x, y, z, m.modelview, m.projection, m.viewport, &out[0], &out[1], &out[2]) !=
        GL_TRUE) {
        return std::nullopt;
    }
    return out;
}

}  // namespace platform
