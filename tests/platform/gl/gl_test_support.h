// An offscreen context for GL tests, and an orthographic view in which
// window coordinates read back (feedback, picks, pixels) map to model
// coordinates through the same matrices.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "platform/gl/gl_capture.h"
#include "platform/gl/osmesa_context.h"

namespace gltest {

inline std::unique_ptr<platform::GlContext> MakeContext(platform::GlBackend& backend, int w, int h,
                                                        platform::GlContext* share = nullptr) {
    platform::GlSurfaceRequest request;
    request.width = w;
    request.height = h;
    platform::GlCreateResult r = backend.CreateContext(request, share);
    EXPECT_TRUE(r.context) << r.message;
    return std::move(r.context);
}

// Looks at the box [x0, x1] x [y0, y1] x [z0, z1] of model space straight
// down the z axis, filling the whole viewport.
inline void OrthoView(int width, int height, double x0, double x1, double y0, double y1, double z0,
                      double z1) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(x0, x1, y0, y1, -z1, -z0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// A feedback vertex back in model coordinates.
inline std::array<double, 3> ModelOf(const platform::GlFeedbackVertex& v) {
    const auto p = platform::UnprojectFromWindow(v.x, v.y, v.z);
    EXPECT_TRUE(p.has_value());
    return p.value_or(std::array<double, 3>{});
}

// The colour drawn at a model point (through the current matrices).
inline std::array<uint8_t, 4> PixelAt(double x, double y, double z) {
    glFinish();
    const auto w = platform::ProjectToWindow(x, y, z);
    auto* drawable = dynamic_cast<platform::OsMesaBuffer*>(platform::CurrentGlDrawable());
    if (!w || drawable == nullptr) return {};
    return drawable->Pixel(int((*w)[0]), int((*w)[1]));
}

// A fixture with one offscreen context of 256 x 256, current for the test.
class GlTest : public ::testing::Test {
protected:
    void SetUp() override {
        context_ = MakeContext(backend_, kSize, kSize);
        ASSERT_TRUE(context_ && context_->MakeCurrent());
    }
    void TearDown() override { platform::ReleaseCurrentGlContext(); }

    static constexpr int kSize = 256;
    platform::OsMesaBackend backend_;
    std::unique_ptr<platform::GlContext> context_;
};

}  // namespace gltest
