/*
 * Recognises an image by its leading bytes and turns JPEG and BMP data counter-clockwise in
 * memory. Both turns unpack the picture into rows without padding, pass them through TurnPixels90
 * and pack the result again. The JPEG path keeps both codecs in one TurnJpegState; a libjpeg error
 * jumps back into DecodeForTurn or EncodeTurned, which return false so that TurnJpeg90 can destroy
 * the codecs before it throws. The BMP path checks the header fields before using them as sizes
 * and offsets, then reuses the original header with the sizes changed.
 */
#include "utility/image_turn.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

// libjpeg's header needs FILE and size_t first.
#include <jpeglib.h>

#include "common/exception.h"
#include "utility/png_paint.h"

namespace fwutil {

namespace {

// ------------------------------------------------------------------- JPEG

struct TurnJpegError {
    // Must stay the first member: libjpeg keeps only a pointer to the manager, and
    // TurnJpegErrorExit casts that pointer back to the whole struct.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg does not allow error_exit to return, so the handler leaves by the jump. The text is
// formatted first because TurnJpeg90 reads it from the struct afterwards.
void TurnJpegErrorExit(j_common_ptr info) {
    auto* error = reinterpret_cast<TurnJpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

// Warnings (a damaged but readable stream) do not stop the turn.
void TurnJpegOutputMessage(j_common_ptr) {}

// The encoder's destination: the bytes go into a vector the caller owns.
struct TurnJpegDest {
    // Also has to come first, since the callbacks cast info->dest back to TurnJpegDest.
    jpeg_destination_mgr pub;
    std::vector<std::uint8_t>* out = nullptr;
    JOCTET buffer[16384];
};

void TurnDestInit(j_compress_ptr info) {
    auto* dest = reinterpret_cast<TurnJpegDest*>(info->dest);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = sizeof dest->buffer;
}

// Runs when the buffer is full. The whole buffer is appended without looking at free_in_buffer,
// which libjpeg does not keep up to date for this call. TRUE lets the encoder go on; FALSE would
// suspend it.
boolean TurnDestEmpty(j_compress_ptr info) {
    auto* dest = reinterpret_cast<TurnJpegDest*>(info->dest);
    dest->out->insert(dest->out->end(), dest->buffer, dest->buffer + sizeof dest->buffer);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = sizeof dest->buffer;
    return TRUE;
}

// Appends the used part of the last buffer: with 16000 of 16384 bytes still free, its first 384
// bytes are added. jpeg_finish_compress triggers this, so an encoding that fails earlier does not
// get here.
void TurnDestTerm(j_compress_ptr info) {
    auto* dest = reinterpret_cast<TurnJpegDest*>(info->dest);
    dest->out->insert(dest->out->end(), dest->buffer,
                      dest->buffer + (sizeof dest->buffer - dest->pub.free_in_buffer));
}

// All state of one turn lives here, set up before the jump point, so the
// jump skips nothing that needs cleaning up; the vectors are freed by the
// caller.
struct TurnJpegState {
    jpeg_decompress_struct in;
    jpeg_compress_struct out;
    TurnJpegError inError;
    TurnJpegError outError;
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    std::vector<std::uint8_t>* pixels = nullptr;
    std::vector<std::uint8_t>* turned = nullptr;
    TurnJpegDest dest;
    bool tooLarge = false;
};

bool DecodeForTurn(TurnJpegState& s) {
    // The jump target is valid only while this function is on the stack, so the decoding calls
    // that may fail on damaged data stay inside it.
    if (setjmp(s.inError.jump) != 0) return false;
    jpeg_mem_src(&s.in, s.bytes, static_cast<unsigned long>(s.size));
    jpeg_read_header(&s.in, TRUE);
    // The header's size is outside input: bounded before any allocation.
    try {
        CheckImageSize(s.in.image_width, s.in.image_height);
    } catch (...) {
        // The exception is held back as a flag so that the caller can destroy the decoder first.
        s.tooLarge = true;
        return false;
    }
    jpeg_start_decompress(&s.in);
    const std::size_t rowBytes = std::size_t(s.in.output_width) * s.in.output_components;
    s.pixels->assign(rowBytes * s.in.output_height, 0);
    // jpeg_read_scanlines advances output_scanline itself, so the loop needs no counter and the
    // row address follows the decoder's position.
    while (s.in.output_scanline < s.in.output_height) {
        JSAMPROW row = s.pixels->data() + std::size_t(s.in.output_scanline) * rowBytes;
        jpeg_read_scanlines(&s.in, &row, 1);
    }
    jpeg_finish_decompress(&s.in);
    return true;
}

bool EncodeTurned(TurnJpegState& s) {
    if (setjmp(s.outError.jump) != 0) return false;
    s.dest.pub.init_destination = TurnDestInit;
    s.dest.pub.empty_output_buffer = TurnDestEmpty;
    s.dest.pub.term_destination = TurnDestTerm;
    s.out.dest = &s.dest.pub;
    // The size, component count and colour space must be set before jpeg_set_defaults, which
    // derives its settings from the colour space. Width and height change places here.
    s.out.image_width = s.in.output_height;
    s.out.image_height = s.in.output_width;
    s.out.input_components = s.in.output_components;
    s.out.in_color_space = s.in.out_color_space;
    jpeg_set_defaults(&s.out);
    jpeg_set_quality(&s.out, 92, TRUE);
    // The densities follow jpeg_set_defaults because it resets them. They are swapped along with
    // the axes: 300 by 150 becomes 150 by 300.
    s.out.density_unit = s.in.density_unit;
    s.out.X_density = s.in.Y_density;
    s.out.Y_density = s.in.X_density;
    jpeg_start_compress(&s.out, TRUE);
    const std::size_t rowBytes = std::size_t(s.out.image_width) * s.out.input_components;
    while (s.out.next_scanline < s.out.image_height) {
        JSAMPROW row = s.turned->data() + std::size_t(s.out.next_scanline) * rowBytes;
        jpeg_write_scanlines(&s.out, &row, 1);
    }
    jpeg_finish_compress(&s.out);
    return true;
}

// ------------------------------------------------------------------- BMP

std::uint32_t Le32(std::string_view b, std::size_t at) {
    // Each byte goes through uint8_t first, as a negative char would otherwise spread its sign
    // into the higher bits. The caller makes sure that at + 3 lies inside the data.
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 |
           std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}
std::uint16_t Le16(std::string_view b, std::size_t at) {
    return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}
void PutLe32(std::string& b, std::size_t at, std::uint32_t v) {
    // Lowest byte first: 300 is 0x12C and is stored as 2C 01 00 00.
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}

}  // namespace

TImageFormat ImageFormatOf(std::string_view bytes) {
    if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return TImageFormat::Png;
    if (bytes.starts_with("\xFF\xD8\xFF")) return TImageFormat::Jpeg;
    if (bytes.starts_with("BM")) return TImageFormat::Bmp;
    return TImageFormat::Unknown;
}

std::vector<std::uint8_t> TurnPixels90(const std::vector<std::uint8_t>& pixels, std::size_t width,
                                       std::size_t height, std::size_t pixelSize) {
    // New (x, y) is old (width - 1 - y, x).
    std::vector<std::uint8_t> turned(pixels.size());
    // For two rows abc and def (width 3, height 2) the result has the rows cf, be and ad: new row
    // 0 reads old column 2 from top to bottom.
    for (std::size_t ny = 0; ny < width; ++ny) {
        for (std::size_t nx = 0; nx < height; ++nx) {
            const std::size_t ox = width - 1 - ny;
            const std::size_t oy = nx;
            std::copy_n(&pixels[(oy * width + ox) * pixelSize], pixelSize,
                        &turned[(ny * height + nx) * pixelSize]);
        }
    }
    return turned;
}

std::string TurnJpeg90(std::string_view bytes, const std::string& name) {
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> turned;
    std::vector<std::uint8_t> encodedBytes;
    TurnJpegState s;
    s.dest.out = &encodedBytes;
    s.bytes = reinterpret_cast<const std::uint8_t*>(bytes.data());
    s.size = bytes.size();
    s.pixels = &pixels;
    s.turned = &turned;
    // jpeg_std_error fills in the default handlers, whose error_exit ends the process, so the
    // replacements have to come after it. The error manager must also be set before the codec is
    // created.
    s.in.err = jpeg_std_error(&s.inError.manager);
    s.inError.manager.error_exit = TurnJpegErrorExit;
    s.inError.manager.output_message = TurnJpegOutputMessage;
    jpeg_create_decompress(&s.in);
    const bool decoded = DecodeForTurn(s);
    std::string error = decoded ? "" : s.tooLarge ? "" : std::string(s.inError.message);
    if (!decoded) {
        jpeg_destroy_decompress(&s.in);
        // Runs the same check again, now with the decoder destroyed, so that its own exception
        // reaches the caller.
        if (s.tooLarge) CheckImageSize(s.in.image_width, s.in.image_height);
        throw common::Exception(name + ": JPEG: " + error);
    }
    // The decoder stays alive past this point because EncodeTurned still reads its output size,
    // colour space and densities.
    turned = TurnPixels90(pixels, s.in.output_width, s.in.output_height,
                          std::size_t(s.in.output_components));
    s.out.err = jpeg_std_error(&s.outError.manager);
    s.outError.manager.error_exit = TurnJpegErrorExit;
    s.outError.manager.output_message = TurnJpegOutputMessage;
    jpeg_create_compress(&s.out);
    const bool encoded = EncodeTurned(s);
    if (!encoded) error = s.outError.message;
    jpeg_destroy_compress(&s.out);
    jpeg_destroy_decompress(&s.in);
    if (!encoded) throw common::Exception(name + ": JPEG: " + error);
    return std::string(encodedBytes.begin(), encodedBytes.end());
}

std::string TurnBmp90(std::string_view bytes, const std::string& name) {
    const auto fail = [&](const std::string& why) {
        throw common::Exception(name + ": BMP: " + why);
    };
    // The smallest accepted header is 14 + 40 = 54 bytes, which covers each fixed field read or
    // written below.
    if (bytes.size() < 54) fail("the file is too short");
    const std::uint32_t dataOffset = Le32(bytes, 10);
    const std::uint32_t headerSize = Le32(bytes, 14);
    if (headerSize < 40 || 14 + std::size_t(headerSize) > bytes.size()) fail("unknown header");
    const auto width = static_cast<std::int32_t>(Le32(bytes, 18));
    const auto rawHeight = static_cast<std::int32_t>(Le32(bytes, 22));
    const std::uint16_t bits = Le16(bytes, 28);
    const std::uint32_t compression = Le32(bytes, 30);
    // 32-bit pixels may carry their layout as bit fields (3); the plain
    // layout is the only one read.
    if ((bits != 24 && bits != 32) || (compression != 0 && !(compression == 3 && bits == 32)))
        fail("only uncompressed images of 24 or 32 bits a pixel are turned");
    // A negative height marks rows stored top first. INT32_MIN is refused because its positive
    // counterpart does not fit a signed 32-bit field.
    if (rawHeight == INT32_MIN || width <= 0) fail("bad size");
    const bool topDown = rawHeight < 0;
    const std::int64_t height = topDown ? -std::int64_t(rawHeight) : rawHeight;
    CheckImageSize(width, height);
    const std::size_t pixelSize = bits / 8;
    // File rows are padded to a multiple of four bytes: 5 pixels of 3 bytes make 15, rounded up to
    // 16.
    const std::size_t rowBytes = (std::size_t(width) * pixelSize + 3) & ~std::size_t(3);
    // The offset is compared with the file size before the subtraction, which would otherwise wrap
    // around to a huge number.
    if (dataOffset < 14 + headerSize || dataOffset > bytes.size() ||
        rowBytes * std::size_t(height) > bytes.size() - dataOffset)
        fail("the pixel data is short");

    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * pixelSize);
    for (std::int64_t y = 0; y < height; ++y) {
        // Rows are brought into top-first order for TurnPixels90; with height 4 in a bottom-up
        // file, picture row 0 is file row 3.
        const std::int64_t fileRow = topDown ? y : height - 1 - y;
        std::memcpy(&pixels[std::size_t(y) * std::size_t(width) * pixelSize],
                    bytes.data() + dataOffset + std::size_t(fileRow) * rowBytes,
                    std::size_t(width) * pixelSize);
    }
    const std::vector<std::uint8_t> turned =
        TurnPixels90(pixels, std::size_t(width), std::size_t(height), pixelSize);
    const std::size_t newWidth = std::size_t(height);
    const std::size_t newHeight = std::size_t(width);
    const std::size_t newRowBytes = (newWidth * pixelSize + 3) & ~std::size_t(3);

    // The headers as they were (palette, masks, colour space and all), with
    // the sizes swapped; the rows in the file's own order.
    std::string out(bytes.substr(0, dataOffset));
    PutLe32(out, 18, static_cast<std::uint32_t>(newWidth));
    PutLe32(
        out, 22,
        static_cast<std::uint32_t>(topDown ? -std::int64_t(newHeight) : std::int64_t(newHeight)));
    // The horizontal and vertical resolution change places with the axes. Both are read from the
    // untouched input, so the first write cannot spoil the second.
    const std::uint32_t xDensity = Le32(bytes, 38);
    PutLe32(out, 38, Le32(bytes, 42));
    PutLe32(out, 42, xDensity);
    PutLe32(out, 34, static_cast<std::uint32_t>(newRowBytes * newHeight));
    // Filling with zeros also sets the padding at the end of each row, which the copies below do
    // not write.
    out.resize(dataOffset + newRowBytes * newHeight, '\0');
    for (std::size_t y = 0; y < newHeight; ++y) {
        const std::size_t fileRow = topDown ? y : newHeight - 1 - y;
        std::memcpy(out.data() + dataOffset + fileRow * newRowBytes,
                    &turned[y * newWidth * pixelSize], newWidth * pixelSize);
    }
    PutLe32(out, 2, static_cast<std::uint32_t>(out.size()));
    return out;
}

}  // namespace fwutil
