/*
 * Builds, cuts and joins pixel images held as one row-by-row vector, and keeps a list of equal
 * tiles cut from a strip. The functions that make images here fill argb with width * height
 * entries, and Pixel relies on that, since it checks the coordinates against the size and not
 * against the vector. ImageList::Create stores the mask and then passes each Slice through Masked,
 * so GetImage hands out copies that are already transparent in the right places.
 */
#include "platform/ui/image.h"

#include <algorithm>

namespace platform {

uint32_t Image::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(x)];
}

Image Image::Slice(int left, int sliceWidth) const {
    Image part;
    if (left < 0 || sliceWidth <= 0 || left + sliceWidth > width) return part;
    part.width = sliceWidth;
    part.height = height;
    part.argb.reserve(static_cast<std::size_t>(sliceWidth) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < sliceWidth; ++x) part.argb.push_back(Pixel(left + x, y));
    return part;
}

Image ImageFromRows(const std::vector<std::string_view>& rows,
                    const std::map<char, uint32_t>& palette) {
    Image image;
    image.height = static_cast<int>(rows.size());
    for (const std::string_view row : rows)
        image.width = std::max(image.width, static_cast<int>(row.size()));
    // Starting from 0 makes short rows and unknown characters transparent without further work:
    // rows "ab" and "a" give a 2 by 2 image whose last pixel is never written.
    image.argb.assign(static_cast<std::size_t>(image.width) * rows.size(), 0u);
    for (std::size_t y = 0; y < rows.size(); ++y) {
        for (std::size_t x = 0; x < rows[y].size(); ++x) {
            const auto it = palette.find(rows[y][x]);
            if (it != palette.end())
                image.argb[y * static_cast<std::size_t>(image.width) + x] = it->second;
        }
    }
    return image;
}

Image JoinImages(const std::vector<Image>& images) {
    Image joined;
    for (const Image& i : images) {
        joined.width += std::max(i.width, 0);
        joined.height = std::max(joined.height, i.height);
    }
    joined.argb.assign(
        static_cast<std::size_t>(joined.width) * static_cast<std::size_t>(joined.height), 0u);
    // First free column: after images 16 and 8 wide it is 24.
    int left = 0;
    for (const Image& i : images) {
        for (int y = 0; y < i.height; ++y)
            for (int x = 0; x < i.width; ++x)
                joined.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(joined.width) +
                            static_cast<std::size_t>(left + x)] = i.Pixel(x, y);
        left += std::max(i.width, 0);
    }
    return joined;
}

bool ImageList::Create(const Image& strip, int cx, int grow, uint32_t mask) {
    *this = ImageList();
    if (cx < 1 || strip.IsEmpty()) return false;
    cx_ = cx;
    cy_ = strip.height;
    grow_ = grow;
    mask_ = mask;
    // The division drops the rest: a strip 50 wide with cx 16 gives 3 images, and the last 2
    // columns are unused.
    const int count = strip.width / cx;
    for (int i = 0; i < count; ++i) images_.push_back(Masked(strip.Slice(i * cx, cx)));
    return true;
}

Image ImageList::GetImage(int index) const {
    if (index < 0 || index >= GetImageCount()) return {};
    return images_[static_cast<std::size_t>(index)];
}

Image ImageList::Masked(const Image& image) const {
    // The mask as a pixel: 0x00BBGGRR to 0xAARRGGBB, opaque.
    const uint32_t key =
        0xFF000000u | (mask_ & 0xFFu) << 16 | (mask_ & 0xFF00u) | (mask_ >> 16 & 0xFFu);
    // Mask 0x00112233 gives the key 0xFF332211. The whole pixel is compared, so a pixel of that
    // colour with a lower alpha stays as it is.
    Image masked = image;
    for (uint32_t& p : masked.argb)
        if (p == key) p = 0;
    return masked;
}

}  // namespace platform
