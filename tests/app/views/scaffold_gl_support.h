// What the scaffold drawing tests share: small scaffold grids built in code,
// the outline font at the frame's list base with its metrics registered,
// and PNG files of what the offscreen buffer shows.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/model/scaffold/scaffold_grid.h"
#include "app/views/scaffold_drawing.h"
#include "platform/gl/osmesa_context.h"
#include "platform/gl/outline_font.h"

namespace scaffoldtest {

// A grid of one depth: columns alternate frame (length 0) and bay; every
// column gets `levels` levels of `height` each.  A level's position is its
// top: each level rises by its height.
inline std::unique_ptr<TScaffold> Grid(const std::vector<float>& bays, int levels,
                                       float height = 2.0f) {
    auto s = std::make_unique<TScaffold>();
    const int columns = int(bays.size()) * 2 + 1;
    s->Resize(1, columns, levels);
    TDepth& depth = *s->Depths[0];
    depth.Width = 0.73f;
    for (int c = 0; c < columns; ++c) {
        TColumn& column = *depth.Columns[c];
        const bool bay = c % 2 == 1;
        column.Length = bay ? bays[std::size_t(c / 2)] : 0.0f;
        column.X_Rel = bay ? column.Length : 0.0f;
        column.L_Kind = bay ? 'S' : 0;
        for (int j = 0; j < levels; ++j) {
            TLevel& level = *column.Levels[j];
            level.Y_Rel = height;
            level.Height = height;
            level.Width = 0.73f;
            level.Level_Kind = 'Z';
            level.H_Kind = 'S';
        }
    }
    return s;
}

// The outline font at kFontListBase with both metric tables registered for
// the scope of a test.
class ScopedOutlineFont {
public:
    ScopedOutlineFont() {
        std::string error;
        font_ = platform::OutlineFont::Open("DejaVu Sans", &error);
        if (!font_) font_ = platform::OutlineFont::Open("Arial", &error);
        EXPECT_TRUE(font_) << error;
        if (font_) {
            EXPECT_TRUE(font_->BuildGlyphLists(0, 256, scaffolddraw::kFontListBase, 0.1f, 0.1f,
                                               platform::GlyphFormat::kPolygons, &metrics_,
                                               &error))
                << error;
        }
        scaffolddraw::SetOutlineGlyphMetrics(false, &metrics_);
        scaffolddraw::SetOutlineGlyphMetrics(true, &metrics_);
    }
    ~ScopedOutlineFont() {
        scaffolddraw::SetOutlineGlyphMetrics(false, nullptr);
        scaffolddraw::SetOutlineGlyphMetrics(true, nullptr);
    }
    ScopedOutlineFont(const ScopedOutlineFont&) = delete;
    ScopedOutlineFont& operator=(const ScopedOutlineFont&) = delete;
    const std::vector<platform::GlyphMetrics>& Metrics() const { return metrics_; }

private:
    std::unique_ptr<platform::OutlineFont> font_;
    std::vector<platform::GlyphMetrics> metrics_;
};

// Writes what the current offscreen buffer shows as a PNG in the build tree
// (test-artifacts/<name>), top row first; returns the path.
inline std::filesystem::path KeepBuffer(const std::string& name) {
    glFinish();
    auto* drawable = dynamic_cast<platform::OsMesaBuffer*>(platform::CurrentGlDrawable());
    EXPECT_NE(drawable, nullptr);
    if (drawable == nullptr) return {};
    const char* binary = std::getenv("CORVANE_BINARY_DIR");
    const std::filesystem::path dir =
        std::filesystem::path(binary ? binary : ".") / "test-artifacts";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / (name + ".png");
    const int w = drawable->Width();
    const int h = drawable->Height();
    std::vector<uint8_t> rows(std::size_t(w) * std::size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const auto p = drawable->Pixel(x, h - 1 - y);
            std::copy(p.begin(), p.end(), rows.begin() + (std::ptrdiff_t(y) * w + x) * 4);
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    image.format = PNG_FORMAT_RGBA;
    EXPECT_NE(png_image_write_to_file(&image, file.string().c_str(), 0, rows.data(), 0, nullptr),
              0);
    return file;
}

}  // namespace scaffoldtest
