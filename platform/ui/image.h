// Small images of the program's resources: tool bar bitmaps and cursors.
// Pixels are 0xAARRGGBB; an alpha of 0 is transparent.  The images are
// drawn as text in the program's sources (one character a pixel), so the
// resources need no files and no image library.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

namespace platform {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;  // row by row from the top

    bool IsEmpty() const { return width <= 0 || height <= 0; }
    // 0 (transparent) outside the image.
    uint32_t Pixel(int x, int y) const;
    // The part of `width` pixels starting at column `left`; empty when it
    // lies outside.
    Image Slice(int left, int width) const;
};

// An image from rows of characters: each character is looked up in
// `palette`; a character the palette does not name is transparent.  Rows
// shorter than the longest are filled with transparent pixels.
Image ImageFromRows(const std::vector<std::string_view>& rows,
                    const std::map<char, uint32_t>& palette);

// Images side by side, top-aligned; the height is the tallest one's.
Image JoinImages(const std::vector<Image>& images);

}  // namespace platform
