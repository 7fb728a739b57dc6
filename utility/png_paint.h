// Simple raster drawing for the host (labelled rectangles saved as PNG) and
// the quarter turn of image files.  Colours are Windows colour values
// 0x00BBGGRR.  Sizes are bounded before anything is allocated.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fwutil {

using TColorRef = std::uint32_t;

// The largest image side and the most pixels a drawing or a turned image may
// have.
inline constexpr std::int64_t kMaxImageSide = 16384;
inline constexpr std::int64_t kMaxImagePixels = std::int64_t(64) << 20;

// Throws common::Exception unless 1 <= width, height <= kMaxImageSide and
// width * height <= kMaxImagePixels.
void CheckImageSize(std::int64_t width, std::int64_t height);

class TPngCanvas {
public:
    // A bitmap of that size filled with the transparent colour (which the
    // saved PNG shows as transparent).
    TPngCanvas(std::int32_t width, std::int32_t height, TColorRef transparent);

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    TColorRef Transparent() const { return transparent_; }
    TColorRef Pixel(std::int32_t x, std::int32_t y) const;

    // From (left, top) to (right, bottom), the right and bottom edges
    // excluded: a one-pixel outline in the pen colour, the inside filled with
    // the brush colour.  What lies outside the bitmap is cut off.
    void Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                   TColorRef pen, TColorRef brush);
    // The text with its top-left corner at (x, y) on a background of the
    // brush colour, in the font of that face name (DejaVu Sans for faces
    // that are not installed) and size in points (at 96 pixels an inch).
    void TextOut(std::int32_t x, std::int32_t y, std::string_view text, std::string_view fontName,
                 std::int32_t pointSize, TColorRef fontColor, TColorRef brush);

    // The bitmap as a PNG (RGBA; the transparent colour's pixels have alpha
    // 0).
    std::string EncodePng() const;

private:
    void Fill(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
              TColorRef color);

    std::int32_t width_;
    std::int32_t height_;
    TColorRef transparent_;
    std::vector<TColorRef> pixels_;
};

// The library's drawing bitmap, kept from PNGcreate to the next PNGcreate.
std::unique_ptr<TPngCanvas>& TheDrawingBitmap();

// Turns the image file (PNG, JPEG or BMP, told by its content) a quarter
// turn counter-clockwise and writes it back in place in its own format; the
// file is replaced only when the turned image is complete.
void RotatePngFile90(const std::filesystem::path& file);

// The font file for a face name (CORVANE_FONT_DIR, then the user's and the
// system's font folders; DejaVu Sans for faces without a file); throws
// common::Exception when none is found.
std::filesystem::path FontFileFor(std::string_view faceName);

}  // namespace fwutil
