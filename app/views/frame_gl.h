// The main frame's GL: the root rendering context every view shares lists
// with (it becomes the views' sharedContext), the outline font of 3-D
// texts at list 10000, the five textures and the ground list of the 3-D
// view.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/frame/frame_gl.h"
#include "platform/gl/gl_context.h"
#include "platform/gl/outline_font.h"

// The first list of the outline font's 256 glyphs.
inline constexpr uint32_t kOutlineFontListBase = 10000;

class CFrameGl final : public IFrameGl {
public:
    // backend: where the root context is made; loader: the texture
    // loaders (empty: no textures).
    CFrameGl(platform::GlBackend& backend, TextureLoader loader);
    ~CFrameGl() override;

    bool SetUp() override;
    void CreateOutlineFont(bool printing) override;
    void LoadTextures() override;
    void BuildGroundList() override;
    void DrawGroundQuad() override;
    void TearDown() override;

    float GlyphHeight(bool printing) const override;
    uint32_t GroundList() const override { return groundList_; }
    uint32_t Texture(int which) const override;
    const std::vector<platform::GlyphMetrics>& GlyphMetricsOf(bool printing) const;
    platform::GlContext* RootContext() const { return root_.get(); }

private:
    platform::GlBackend& backend_;
    TextureLoader loader_;
    std::unique_ptr<platform::GlContext> root_;
    std::unique_ptr<platform::OutlineFont> font_;
    std::vector<platform::GlyphMetrics> screenMetrics_;
    std::vector<platform::GlyphMetrics> printMetrics_;
    std::vector<platform::GlyphShape> screenShapes_;
    std::vector<platform::GlyphShape> printShapes_;
    float screenHeight_ = 0.0f;
    float printHeight_ = 0.0f;
    uint32_t groundList_ = 0;
    std::array<uint32_t, 5> textures_{};
};

// The ground rectangle of the 3-D view over the scene size of the view
// settings, with texture coordinates repeating the ground texture; drawn
// into the ground list and, when lists are off, by the 3-D view directly.
void DrawGroundQuadBody();
