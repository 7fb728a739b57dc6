// Texture image files: 24-bit BMP and JPEG files read into one pixel layout
// (the BMP layout: blue, green, red per pixel, bottom row first, rows padded
// to multiples of 4 bytes), and their upload as OpenGL textures.
//
// Files are outside input: every size is checked before anything is
// allocated.  A file that cannot be read gives a message (the numbered
// texts of the BMP reader, the JPEG reader's own) and no image; the caller
// then leaves its texture empty and draws in plain colour.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/frame/frame_gl.h"

// Largest width and height of an image file we read (pixels).
inline constexpr int32_t kMaxImageSide = 16384;

struct TextureImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;  // BMP layout
};

// Bytes of one row in the BMP layout.
std::size_t BmpRowBytes(int32_t width);

// By the name's last four characters, case-insensitive: ".jpg" JPEG, ".bmp"
// BMP; any other ending gives nothing, without a message.
std::optional<TextureImage> LoadTextureImage(const std::filesystem::path& file);

// A 24-bit BMP file.  `infoHeader`, when given, receives the bytes between
// the file header and the pixel data.  Messages 208 (cannot open), 215
// (short or inconsistent file), 216 (no bitmap), 217 (not 24 bits).
std::optional<TextureImage> LoadBmp24(const std::filesystem::path& file,
                                      std::vector<uint8_t>* infoHeader = nullptr);

// A JPEG file through libjpeg, converted to the BMP layout.
std::optional<TextureImage> LoadJpegImage(const std::filesystem::path& file);

// The thin wrapper around libjpeg.
namespace JpegFile {
// Width x height x 3 bytes, top row first, red-green-blue, no padding;
// grey images give three equal bytes a pixel.
std::optional<std::vector<uint8_t>> ReadRgb(const std::filesystem::path& file, int32_t& width,
                                            int32_t& height);
// Exchanges the first and the third byte of every pixel.
void SwapRedBlue(std::vector<uint8_t>& buffer, int32_t width, int32_t height);
// Turns the row order round (the first row becomes the last).
void FlipRows(std::vector<uint8_t>& buffer, std::size_t rowBytes, int32_t height);
// The rows padded to multiples of 4 bytes; `rowBytes` receives the padded
// row length.
std::vector<uint8_t> AlignRows(const std::vector<uint8_t>& buffer, int32_t width, int32_t height,
                               std::size_t& rowBytes);
}  // namespace JpegFile

// The power of two nearest to v (ties go up; 0 and 1 give 1).
int32_t NearestPowerOfTwo(int32_t v);
// The texture size of an image: each side its nearest power of two, both
// divided by the same whole factor when one exceeds `maxSize`.
void TextureTargetSize(int32_t width, int32_t height, int32_t maxSize, int32_t& targetWidth,
                       int32_t& targetHeight);

// The RGBA rows of an image (bottom row first): the pixel blue 255, green
// 255, red 1 becomes transparent, every other pixel opaque.
std::vector<uint8_t> ColourKeyedRgba(const TextureImage& image);

// Uploads the file into texture `id` as RGBA with the colour key, scaled to
// its texture size, with or without mipmaps (a context must be current).
bool LoadTextureRgba(const std::filesystem::path& file, bool mipmaps, uint32_t id);
// Uploads the file into texture `id` as RGB with mipmaps.
bool LoadTextureRgbMipmapped(const std::filesystem::path& file, int32_t& width, int32_t& height,
                             uint32_t id);

// The texture loader of the main frame and the wall photos.
bool LoadTextureFile(uint32_t id, const std::filesystem::path& file, TextureLoad how);
