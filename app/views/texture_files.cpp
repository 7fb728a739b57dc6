/*
 * Decodes BMP and JPEG files into one in-memory layout and hands the pixels to OpenGL.
 * LoadTextureFile picks one of two uploaders, and both get their image from LoadTextureImage,
 * which chooses the decoder by file ending. BMP rows are read as they stand, while JPEG rows are
 * swapped, flipped and padded to match. The RGBA path then scales the image and applies the colour
 * key; the RGB path reorders the bytes in place and leaves the scaling to GLU. A failed decode
 * returns an empty optional, and the uploaders turn that into false before they bind the texture.
 */
#include "app/views/texture_files.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

// libjpeg's header needs FILE and size_t first.
#include <jpeglib.h>

#include "app/doc/document/document_services.h"
#include "app/doc/messages.h"

namespace texture_files_detail {

// Puts little-endian bytes together one at a time, so neither the alignment of p nor the byte
// order of the machine matters.
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// The largest info block between the file header and the pixel data that
// we read (header, colour masks and profile data of every BMP version fit).
constexpr uint32_t kMaxBmpInfo = 1u << 16;

std::string Lower(std::string s) {
    // The cast is needed because tolower is undefined for negative values, which a plain char
    // above 127 can be.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void BmpReadError(const std::filesystem::path& file) {
    TranslatedMessageBox(215, "Wrong read from BMP file '%s'", file.string());
}

// ------------------------------------------------------------------- JPEG

struct JpegError {
    // Must stay the first member: JpegErrorExit gets a pointer to the manager and casts it to the
    // whole JpegError.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit does not return. The text is formatted first, while the decoder
// still holds the error's details, and the jump then lands at the setjmp in DecodeJpeg, which sees
// the value 1.
void JpegErrorExit(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

// Warnings (a damaged but readable stream) are not shown.
void JpegOutputMessage(j_common_ptr) {}

// The decoder's state, set up before the jump point so that nothing the
// jump skips needs cleaning up.
struct JpegRead {
    jpeg_decompress_struct info;
    JpegError error;
    std::FILE* file = nullptr;
    // Not owned; points at the vector in ReadRgb, which therefore outlives a jump out of the
    // decoder.
    std::vector<uint8_t>* out = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    // Tells our own refusal of a size from a libjpeg error, since the refusal leaves no text in
    // error.message.
    bool tooLarge = false;
};

// Decodes into read.out; false after a libjpeg error (message in
// read.error.message) or for an image larger than kMaxImageSide.
bool DecodeJpeg(JpegRead& read) {
    // Returns 0 when first called. After an error in one of the calls below, execution comes back
    // here with 1 and the function reports failure; the cleanup is left to ReadRgb.
    if (setjmp(read.error.jump) != 0) return false;
    jpeg_stdio_src(&read.info, read.file);
    jpeg_read_header(&read.info, TRUE);
    // The header's size is outside input: bounded before any allocation.
    if (read.info.image_width == 0 || read.info.image_height == 0 ||
        read.info.image_width > uint32_t(kMaxImageSide) ||
        read.info.image_height > uint32_t(kMaxImageSide)) {
        read.tooLarge = true;
        return false;
    }
    jpeg_start_decompress(&read.info);
    const uint32_t w = read.info.output_width;
    const uint32_t h = read.info.output_height;
    const int components = read.info.output_components;
    // Three bytes a pixel whatever the source has, so grey images are widened. At the size limit
    // this is 16384 * 16384 * 3 = 805306368 bytes.
    read.out->assign(std::size_t(w) * h * 3, 0);
    read.width = int32_t(w);
    read.height = int32_t(h);
    // A buffer for one row from the decoder's image pool. libjpeg releases it with the decoder, so
    // a jump out of the loop does not leak it.
    JSAMPARRAY row = (*read.info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&read.info),
                                                   JPOOL_IMAGE, w * JDIMENSION(components), 1);
    while (read.info.output_scanline < h) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        const JDIMENSION y = read.info.output_scanline;
        jpeg_read_scanlines(&read.info, row, 1);
        uint8_t* dst = read.out->data() + std::size_t(y) * w * 3;
        const uint8_t* src = row[0];
        if (components == 3) {
            std::memcpy(dst, src, std::size_t(w) * 3);
        } else if (components == 1) {
            // Grey: the single sample is repeated for red, green and blue.
            for (uint32_t x = 0; x < w; ++x) dst[3 * x] = dst[3 * x + 1] = dst[3 * x + 2] = src[x];
        }
    }
    jpeg_finish_decompress(&read.info);
    return true;
}

}  // namespace texture_files_detail

using namespace texture_files_detail;

std::size_t BmpRowBytes(int32_t width) {
    // Rounds the row up to whole 32-bit words. Width 5 needs 15 bytes: (120 + 31) / 8 = 18, and
    // clearing the low two bits gives 16. Width 4 gives exactly 12, and a negative width counts as
    // 0.
    return ((std::size_t(std::max(width, 0)) * 24 + 31) / 8) & ~std::size_t(3);
}

// ------------------------------------------------------------------- BMP

std::optional<TextureImage> LoadBmp24(const std::filesystem::path& file,
                                      std::vector<uint8_t>* infoHeader) {
    std::error_code ec;
    std::ifstream in;
    // Directories and other special files are never opened. The error_code overload keeps a
    // missing path from throwing, and such cases end in the same message as a failed open.
    if (std::filesystem::is_regular_file(file, ec)) in.open(file, std::ios::binary);
    if (!in.is_open() || !in) {
        TranslatedMessageBox(208, "Error Opening File  '%s'", file.string());
        return std::nullopt;
    }
    uint8_t header[14];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) {
        BmpReadError(file);
        return std::nullopt;
    }
    // The letters "BM" read as a little-endian number.
    if (U16(header) != 0x4D42) {
        TranslatedMessageBox(216, "Wrong Bitmap Format - '%s'", file.string());
        return std::nullopt;
    }
    // Bytes 10 to 13 hold the position of the pixel data, counted from the start of the file.
    const uint32_t offset = U32(header + 10);
    // The info block must hold at least the size fields and the bit count.
    if (offset < 14 + 16 || offset - 14 > kMaxBmpInfo) {
        BmpReadError(file);
        return std::nullopt;
    }
    // Everything between the 14-byte file header and the pixels, for example 40 bytes when the
    // offset is 54. Reading all of it leaves the stream exactly at the first pixel row.
    std::vector<uint8_t> info(offset - 14);
    if (!in.read(reinterpret_cast<char*>(info.data()), std::streamsize(info.size()))) {
        BmpReadError(file);
        return std::nullopt;
    }
    // Positions are relative to the info block: width at 4, height at 8, bit count at 14.
    const int32_t width = int32_t(U32(info.data() + 4));
    const int32_t rawHeight = int32_t(U32(info.data() + 8));
    if (U16(info.data() + 14) != 24) {
        TranslatedMessageBox(217, "BMP file is not 24-bit '%s'", file.string());
        return std::nullopt;
    }
    // Compressed 24-bit data is no plain pixel array.
    const bool compressed = info.size() >= 20 && U32(info.data() + 16) != 0;
    // A negative height stores the rows top-down.
    const bool topDown = rawHeight < 0 && rawHeight != INT32_MIN;
    // INT32_MIN cannot be negated, so it is kept out of topDown, stays negative and is refused by
    // the test for height <= 0.
    const int32_t height = topDown ? -rawHeight : rawHeight;
    if (compressed || width <= 0 || height <= 0 || width > kMaxImageSide ||
        height > kMaxImageSide) {
        BmpReadError(file);
        return std::nullopt;
    }
    TextureImage image;
    image.width = width;
    image.height = height;
    const std::size_t rowBytes = BmpRowBytes(width);
    // Width and height are within kMaxImageSide by now, so the product is bounded before memory is
    // taken.
    image.pixels.resize(rowBytes * std::size_t(height));
    // As many bytes as the rows need, however large the header says the
    // file is.
    if (!in.read(reinterpret_cast<char*>(image.pixels.data()),
                 std::streamsize(image.pixels.size()))) {
        BmpReadError(file);
        return std::nullopt;
    }
    // Brings top-down files into the bottom-first order that the uploaders expect.
    if (topDown) JpegFile::FlipRows(image.pixels, rowBytes, height);
    // Filled on success alone; after any earlier return the caller's vector is untouched.
    if (infoHeader != nullptr) *infoHeader = std::move(info);
    return image;
}

// ------------------------------------------------------------------- JPEG

namespace JpegFile {

std::optional<std::vector<uint8_t>> ReadRgb(const std::filesystem::path& file, int32_t& width,
                                            int32_t& height) {
    // Cleared first, so the caller sees 0 x 0 after any failure; the real size is stored at the
    // very end.
    width = 0;
    height = 0;
    std::error_code ec;
    std::FILE* f = std::filesystem::is_regular_file(file, ec)
                       ? std::fopen(file.string().c_str(), "rb")
                       : nullptr;
    if (f == nullptr) {
        WarningBox("JPEG :\nCan't open %s\n", file.string());
        return std::nullopt;
    }
    std::vector<uint8_t> out;
    // On the heap, so the fields changed between setjmp and a jump keep their values, which C does
    // not promise for changed locals of the function that called setjmp.
    auto read = std::make_unique<JpegRead>();
    read->file = f;
    read->out = &out;
    // The order matters: jpeg_std_error fills in the whole manager, so our two handlers are set
    // after it, and info.err must be in place before jpeg_create_decompress, which reports through
    // it.
    read->info.err = jpeg_std_error(&read->error.manager);
    read->error.manager.error_exit = JpegErrorExit;
    read->error.manager.output_message = JpegOutputMessage;
    read->error.message[0] = '\0';
    jpeg_create_decompress(&read->info);
    // Success, refusal and libjpeg error all come back here as a plain result, so the decoder and
    // the file are released once, on one path, before any message is shown.
    const bool ok = DecodeJpeg(*read);
    jpeg_destroy_decompress(&read->info);
    std::fclose(f);
    if (!ok) {
        if (read->tooLarge) {
            WarningBox("JPEG :\n%s: image larger than %d x %d pixels\n", file.string(),
                       kMaxImageSide, kMaxImageSide);
        } else {
            WarningBox("JPEG :\n%s: %s\n", file.string(), std::string(read->error.message));
        }
        return std::nullopt;
    }
    width = read->width;
    height = read->height;
    return out;
}

void SwapRedBlue(std::vector<uint8_t>& buffer, int32_t width, int32_t height) {
    // Counts whole pixels and stops at the end of a short buffer. Pixels are taken as contiguous,
    // so this has to run before rows are padded.
    const std::size_t n = std::min(buffer.size() / 3, std::size_t(std::max(width, 0)) *
                                                          std::size_t(std::max(height, 0)));
    for (std::size_t i = 0; i < n; ++i) std::swap(buffer[3 * i], buffer[3 * i + 2]);
}

void FlipRows(std::vector<uint8_t>& buffer, std::size_t rowBytes, int32_t height) {
    // A buffer shorter than its stated size is left as it is instead of being partly flipped.
    if (height <= 1 || rowBytes == 0 || buffer.size() < rowBytes * std::size_t(height)) return;
    // Swaps pairs from the outside in: with 5 rows, 0 and 4, then 1 and 3, while row 2 stays.
    for (int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(buffer.begin() + std::ptrdiff_t(rowBytes * std::size_t(top)),
                         buffer.begin() + std::ptrdiff_t(rowBytes * std::size_t(top + 1)),
                         buffer.begin() + std::ptrdiff_t(rowBytes * std::size_t(bottom)));
    }
}

std::vector<uint8_t> AlignRows(const std::vector<uint8_t>& buffer, int32_t width, int32_t height,
                               std::size_t& rowBytes) {
    rowBytes = BmpRowBytes(width);
    const std::size_t used = std::size_t(std::max(width, 0)) * 3;
    // An empty result means failure to the caller; rowBytes is already set by then.
    if (height <= 0 || buffer.size() < used * std::size_t(height)) return {};
    // Zero-filled so that the padding has a defined value: at width 5, each row is 15 copied bytes
    // and one 0.
    std::vector<uint8_t> out(rowBytes * std::size_t(height), 0);
    for (int32_t y = 0; y < height; ++y) {
        std::memcpy(out.data() + rowBytes * std::size_t(y), buffer.data() + used * std::size_t(y),
                    used);
    }
    return out;
}

}  // namespace JpegFile

std::optional<TextureImage> LoadJpegImage(const std::filesystem::path& file) {
    TextureImage image;
    std::optional<std::vector<uint8_t>> rgb = JpegFile::ReadRgb(file, image.width, image.height);
    if (!rgb) return std::nullopt;
    // Swapping and flipping work on rows of width * 3 bytes, so both come before AlignRows adds
    // the padding.
    JpegFile::SwapRedBlue(*rgb, image.width, image.height);
    JpegFile::FlipRows(*rgb, std::size_t(image.width) * 3, image.height);
    std::size_t rowBytes = 0;
    image.pixels = JpegFile::AlignRows(*rgb, image.width, image.height, rowBytes);
    if (image.pixels.empty()) return std::nullopt;
    return image;
}

std::optional<TextureImage> LoadTextureImage(const std::filesystem::path& file) {
    const std::string name = file.string();
    if (name.size() < 4) return std::nullopt;
    // Four characters including the dot, so "photo.jpeg" ends in "jpeg" and is not recognised.
    const std::string ending = Lower(name.substr(name.size() - 4));
    if (ending == ".jpg") return LoadJpegImage(file);
    if (ending == ".bmp") return LoadBmp24(file);
    return std::nullopt;
}

// ---------------------------------------------------------------- upload

int32_t NearestPowerOfTwo(int32_t v) {
    if (v <= 1) return 1;
    // 64 bits wide, so that doubling p in the loop cannot overflow.
    int64_t p = 1;
    while (p * 2 < v) p *= 2;
    // p < v <= 2p
    const int64_t up = p * 2;
    // For v = 90, p is 64 and up is 128: 26 < 38 gives 64. For 96 the distances are equal and the
    // strict test gives 128. For 64 itself p stops at 32 and up is 64, at distance 0.
    return int32_t(v - p < up - v ? p : up);
}

void TextureTargetSize(int32_t width, int32_t height, int32_t maxSize, int32_t& targetWidth,
                       int32_t& targetHeight) {
    targetWidth = NearestPowerOfTwo(width);
    targetHeight = NearestPowerOfTwo(height);
    if (maxSize > 0 && (targetWidth > maxSize || targetHeight > maxSize)) {
        // One factor for both sides roughly keeps the proportions. An image of 5000 x 1000 with
        // maxSize 2048 first becomes 4096 x 1024, then f = 2 gives 2048 x 512. The lower bound of
        // 1 keeps a very thin side from becoming 0.
        const int32_t f = std::max(targetWidth, targetHeight) / maxSize;
        targetWidth = std::max(targetWidth / f, 1);
        targetHeight = std::max(targetHeight / f, 1);
    }
}

// Source rows are padded and stored blue first; the result is tightly packed, red first. Returns
// an empty vector when the pixels are fewer than the size calls for.
std::vector<uint8_t> ColourKeyedRgba(const TextureImage& image) {
    const std::size_t rowBytes = BmpRowBytes(image.width);
    const std::size_t w = std::size_t(std::max(image.width, 0));
    const std::size_t h = std::size_t(std::max(image.height, 0));
    std::vector<uint8_t> rgba(w * h * 4);
    if (image.pixels.size() < rowBytes * h) return {};
    for (std::size_t y = 0; y < h; ++y) {
        const uint8_t* src = image.pixels.data() + y * rowBytes;
        uint8_t* dst = rgba.data() + y * w * 4;
        for (std::size_t x = 0; x < w; ++x) {
            const uint8_t b = src[3 * x], g = src[3 * x + 1], r = src[3 * x + 2];
            dst[4 * x] = r;
            dst[4 * x + 1] = g;
            dst[4 * x + 2] = b;
            dst[4 * x + 3] = (b == 255 && g == 255 && r == 1) ? 0 : 255;
        }
    }
    return rgba;
}

bool LoadTextureRgba(const std::filesystem::path& file, bool mipmaps, uint32_t id) {
    if (g_DocumentServices.waitCursor) g_DocumentServices.waitCursor(true);
    std::optional<TextureImage> image = LoadTextureImage(file);
    // Switched off before the result is tested, so a failed load does not leave the wait cursor
    // on.
    if (g_DocumentServices.waitCursor) g_DocumentServices.waitCursor(false);
    if (!image) return false;
    // If the query sets nothing, 0 remains, which TextureTargetSize takes as no limit.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    int32_t tw = 0, th = 0;
    TextureTargetSize(image->width, image->height, maxSize, tw, th);
    // Both alignments match the 4-byte row padding: unpack for the rows GLU and GL read, pack for
    // the rows gluScaleImage writes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    if (tw != image->width || th != image->height) {
        TextureImage scaled;
        scaled.width = tw;
        scaled.height = th;
        scaled.pixels.resize(BmpRowBytes(tw) * std::size_t(th));
        // The bytes are blue first though named GL_RGB. That does no harm, because each channel is
        // scaled by itself and ColourKeyedRgba puts them in order later.
        if (gluScaleImage(GL_RGB, image->width, image->height, GL_UNSIGNED_BYTE,
                          image->pixels.data(), tw, th, GL_UNSIGNED_BYTE,
                          scaled.pixels.data()) != 0) {
            return false;
        }
        image = std::move(scaled);
    }
    // Runs after scaling, so the colour key is compared with the scaled pixels.
    const std::vector<uint8_t> rgba = ColourKeyedRgba(*image);
    if (rgba.empty()) return false;
    glBindTexture(GL_TEXTURE_2D, id);
    if (mipmaps) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gluBuild2DMipmaps(GL_TEXTURE_2D, 4, tw, th, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    } else {
        // GL's default minifying filter expects mipmaps; without this line a texture with a single
        // level would be incomplete and not be applied.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, 4, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }
    return true;
}

bool LoadTextureRgbMipmapped(const std::filesystem::path& file, int32_t& width, int32_t& height,
                             uint32_t id) {
    std::optional<TextureImage> image = LoadTextureImage(file);
    if (!image) return false;
    // Reports the size of the file's image, not of the texture; both stay unchanged when loading
    // fails.
    width = image->width;
    height = image->height;
    // Red-green-blue order for the upload; the padding stays.
    const std::size_t rowBytes = BmpRowBytes(image->width);
    // Goes row by row because of the padding, which JpegFile::SwapRedBlue would take for pixels.
    for (int32_t y = 0; y < image->height; ++y) {
        uint8_t* row = image->pixels.data() + rowBytes * std::size_t(y);
        for (int32_t x = 0; x < image->width; ++x) std::swap(row[3 * x], row[3 * x + 2]);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Takes the image at its own size, as GLU scales to powers of two itself.
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, image->width, image->height, GL_RGB, GL_UNSIGNED_BYTE,
                      image->pixels.data());
    return true;
}

bool LoadTextureFile(uint32_t id, const std::filesystem::path& file, TextureLoad how) {
    switch (how) {
        case TextureLoad::kRgbaColourKey: return LoadTextureRgba(file, false, id);
        case TextureLoad::kRgbaColourKeyMipmaps: return LoadTextureRgba(file, true, id);
        // Leaves the switch for the RGB upload below, where the image size is not needed and is
        // dropped.
        case TextureLoad::kRgbMipmaps: break;
    }
    int32_t w = 0, h = 0;
    return LoadTextureRgbMipmapped(file, w, h, id);
}
