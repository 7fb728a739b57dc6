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
    bool operator==(const Image&) const = default;
};

// An image from rows of characters: each character is looked up in
// `palette`; a character the palette does not name is transparent.  Rows
// shorter than the longest are filled with transparent pixels.
Image ImageFromRows(const std::vector<std::string_view>& rows,
                    const std::map<char, uint32_t>& palette);

// Images side by side, top-aligned; the height is the tallest one's.
Image JoinImages(const std::vector<Image>& images);

// Equally wide images cut from one strip, as tree controls show them next
// to their items.  Pixels of the strip in the mask colour become
// transparent.
class ImageList {
public:
    // Cuts `strip` into images `cx` pixels wide from the left (a rest
    // narrower than `cx` is left out).  `grow`: how many places the list
    // would add when full (kept; the list takes no more images).  `mask`:
    // 0x00BBGGRR, as the dialogs name colours.  False, and an empty list,
    // for a width below 1 or an empty strip.
    bool Create(const Image& strip, int cx, int grow, uint32_t mask);
    int GetImageCount() const { return static_cast<int>(images_.size()); }
    // Empty for an index that names no image.
    Image GetImage(int index) const;
    int GetImageWidth() const { return cx_; }
    int GetImageHeight() const { return cy_; }
    int GetGrow() const { return grow_; }
    uint32_t GetMaskColor() const { return mask_; }
    bool operator==(const ImageList&) const = default;

private:
    Image Masked(const Image& image) const;
    std::vector<Image> images_;
    int cx_ = 0;
    int cy_ = 0;
    int grow_ = 0;
    uint32_t mask_ = 0;
};

}  // namespace platform
