// The quarter turn of image files in the formats this library decodes: PNG
// (libpng), JPEG (libjpeg) and uncompressed BMP of 24 or 32 bits a pixel.
// The format is told by the file's first bytes, not by its name, and the
// turned image is written back in the same format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fwutil {

enum class TImageFormat { Unknown, Png, Jpeg, Bmp };

// By the signature at the start of the bytes.
TImageFormat ImageFormatOf(std::string_view bytes);

// Pixels of pixelSize bytes, top row first, without padding, turned a
// quarter turn counter-clockwise: the former top-right corner comes to the
// top left, and the image is then height wide and width high.
std::vector<std::uint8_t> TurnPixels90(const std::vector<std::uint8_t>& pixels, std::size_t width,
                                       std::size_t height, std::size_t pixelSize);

// The JPEG and BMP images turned; the name is for error texts.  Throw
// common::Exception for a damaged or unsupported image or one beyond the
// size bounds of CheckImageSize.  A JPEG is decoded and encoded again
// (quality 92, the colour space and the pixel density kept; other markers
// such as the orientation tag are not carried over).
std::string TurnJpeg90(std::string_view bytes, const std::string& name);
std::string TurnBmp90(std::string_view bytes, const std::string& name);

}  // namespace fwutil
