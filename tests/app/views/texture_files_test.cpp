// Texture image files: good BMP and JPEG files, hostile ones (sizes, depths,
// truncated data, forged headers), the texture sizes and the upload.
#include "app/views/texture_files.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "platform/ui/message_box.h"
#include "tests/platform/gl/gl_test_support.h"

namespace {

namespace fs = std::filesystem;

// The value is stored low byte first, as BMP headers want it, whatever the byte order of the host.
// Nothing checks the range: at + 1 must lie inside b.
void Put16(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
// Low byte first as well: 40 is stored as 28 00 00 00 in hex. The bytes at to at + 3 must already
// exist in b.
void Put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + std::size_t(k)] = uint8_t(v >> (8 * k));
}

// A BMP file: 14-byte header, 40-byte info header, then `pixels`.  The
// header fields can be forged through the arguments.
std::vector<uint8_t> Bmp(int32_t width, int32_t height, uint16_t bits,
                         const std::vector<uint8_t>& pixels, uint32_t offset = 54) {
    // Sized whole at once: growing a 54-byte vector by insert makes gcc 12
    // warn (falsely) about its own copy in optimised builds.
    std::vector<uint8_t> b(54 + pixels.size(), 0);
    // The pixels lie at byte 54 whatever `offset` says, so a forged offset changes the header
    // field alone and not the data.
    std::copy(pixels.begin(), pixels.end(), b.begin() + 54);
    b[0] = 'B';
    b[1] = 'M';
    // The size field is the true length of the file; it is the one size here that no argument can
    // forge.
    Put32(b, 2, uint32_t(54 + pixels.size()));
    Put32(b, 10, offset);
    Put32(b, 14, 40);
    Put32(b, 18, uint32_t(width));
    // The cast keeps the bit pattern of a negative height: -2 is stored as 0xFFFFFFFE, which marks
    // a top-down image. The compression field at byte 30 is left at zero, meaning uncompressed.
    Put32(b, 22, uint32_t(height));
    Put16(b, 26, 1);
    Put16(b, 28, bits);
    return b;
}

// A w x h 24-bit image whose pixel (x, y) (y from the bottom) has
// blue x, green y, red 7, rows padded.
std::vector<uint8_t> Pixels(int32_t w, int32_t h) {
    // Padding bytes keep the value 0xEE, so a reader that takes rows as unpadded picks up wrong
    // colours. With w = 3 a row has 9 colour bytes and 3 of padding.
    std::vector<uint8_t> p(BmpRowBytes(w) * std::size_t(h), 0xEE);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* px = p.data() + BmpRowBytes(w) * std::size_t(y) + 3 * std::size_t(x);
            // Blue and green wrap at 256: in the 300 pixel wide image, column 299 has blue 43.
            px[0] = uint8_t(x);
            px[1] = uint8_t(y);
            px[2] = 7;
        }
    }
    return p;
}

// The file goes to the working directory and replaces one of the same name. The stream is a
// temporary, closed at the end of its statement, so the bytes are on file before the path is
// returned.
fs::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path file = fs::current_path() / name;
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return file;
}

// A JPEG of w x h with `components` 1 (grey) or 3, written by libjpeg.
std::vector<uint8_t> Jpeg(int w, int h, int components) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    // libjpeg needs the error manager in place before the compressor is created, because creation
    // itself may report an error.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 libjpeg allocates the output itself and enlarges it as needed;
    // the memory then belongs to this function.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space, so it is set first; the quality follows
    // because this call would overwrite it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(std::size_t(w * components));
    // jpeg_write_scanlines advances next_scanline, so the loop has no step of its own.
    while (info.next_scanline < info.image_height) {
        // Top half bright, bottom half dark; red strong in colour images.
        const bool top = info.next_scanline < info.image_height / 2;
        for (int x = 0; x < w; ++x) {
            if (components == 1) {
                row[std::size_t(x)] = top ? 200 : 40;
            } else {
                row[std::size_t(3 * x)] = 220;
                row[std::size_t(3 * x + 1)] = top ? 200 : 40;
                row[std::size_t(3 * x + 2)] = 10;
            }
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    // The buffer and its size are final only after jpeg_finish_compress. Destroying the compressor
    // does not release the buffer, hence the separate free.
    std::vector<uint8_t> bytes(out, out + size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

class TextureFiles : public ::testing::Test {
protected:
    // Copies the texts of the boxes recorded since the last Clear, in the order of Shown().
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (const auto& r : boxes->Shown()) t.push_back(r.text);
        return t;
    }
    // googletest builds a new fixture for each test, so no test sees the messages of another.
    platform::ScopedHeadlessMessageBoxes boxes;
};

TEST_F(TextureFiles, ABmpOfThreeByTwoHasRowsOfTwelveBytes) {
    const fs::path file = Write("small.bmp", Bmp(3, 2, 24, Pixels(3, 2)));
    std::vector<uint8_t> info;
    const auto image = LoadBmp24(file, &info);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(BmpRowBytes(3), 12u);
    // Two rows of 12 bytes, padding included. Row 1 starts at byte 12 and its pixel x = 2 lies 6
    // bytes further on, so the checks below read bytes 18 and 19.
    ASSERT_EQ(image->pixels.size(), 24u);
    EXPECT_EQ(image->pixels[12 + 3 * 2], 2);  // blue of (2, 1)
    EXPECT_EQ(image->pixels[12 + 3 * 2 + 1], 1);
    EXPECT_EQ(info.size(), 40u);
    EXPECT_TRUE(Texts().empty());
    // A top-down BMP (negative height) comes out bottom row first as well.
    const fs::path flipped = Write("topdown.bmp", Bmp(3, -2, 24, Pixels(3, 2)));
    const auto down = LoadBmp24(flipped);
    ASSERT_TRUE(down.has_value());
    EXPECT_EQ(down->height, 2);
    // The file stores the row with green 0 first. Turned over, the row with green 1 comes first in
    // memory.
    EXPECT_EQ(down->pixels[1], 1);  // the first stored row is now the top one
}

TEST_F(TextureFiles, HostileBmpFilesGiveAMessageAndNoImage) {
    // Some cases break more than one rule: 20000 and 16385 exceed the largest side, 16384, and
    // their data is far too short as well. "short.bmp" needs 64 rows of 192 bytes and has 10.
    // Offset 20 points into the headers, 0x7FFFFFFF far past the end. "text.bmp" is long enough
    // for both headers but lacks the BM mark.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;  // the German texts of the program's string table
    } cases[] = {
        {"eight.bmp", Bmp(4, 4, 8, std::vector<uint8_t>(16)), "nicht 24-bit"},
        {"huge.bmp", Bmp(20000, 2, 24, Pixels(4, 2)), "Fehler beim Lesen"},
        {"tall.bmp", Bmp(2, 16385, 24, Pixels(2, 2)), "Fehler beim Lesen"},
        {"zero.bmp", Bmp(0, 2, 24, {}), "Fehler beim Lesen"},
        {"short.bmp", Bmp(64, 64, 24, Pixels(64, 10)), "Fehler beim Lesen"},
        {"offset.bmp", Bmp(2, 2, 24, Pixels(2, 2), 20), "Fehler beim Lesen"},
        {"offsetfar.bmp", Bmp(2, 2, 24, Pixels(2, 2), 0x7FFFFFFF), "Fehler beim Lesen"},
        {"header.bmp", {'B', 'M', 1, 2}, "Fehler beim Lesen"},
        {"text.bmp", std::vector<uint8_t>(60, 'x'), "Falsches Bitmap Format"},
    };
    for (const auto& c : cases) {
        // Cleared for each file, so that the count of one below means one message per file and not
        // a running total.
        boxes->Clear();
        EXPECT_FALSE(LoadTextureImage(Write(c.name, c.bytes)).has_value()) << c.name;
        ASSERT_EQ(Texts().size(), 1u) << c.name;
        EXPECT_NE(Texts()[0].find(c.message), std::string::npos) << c.name << ": " << Texts()[0];
        EXPECT_NE(Texts()[0].find(c.name), std::string::npos) << c.name;
    }
    // Missing files and folders cannot be opened.
    for (const fs::path& p : {fs::current_path() / "missing.bmp", fs::current_path() / "dir.bmp"}) {
        // A folder with a .bmp ending: some stream libraries open a folder and fail only on
        // reading, yet the message must be the one for opening. An existing folder from an earlier
        // run is no error here.
        if (p.filename() == "dir.bmp") fs::create_directories(p);
        boxes->Clear();
        EXPECT_FALSE(LoadBmp24(p).has_value());
        ASSERT_EQ(Texts().size(), 1u);
        EXPECT_NE(Texts()[0].find("Fehler beim Öffnen"), std::string::npos) << Texts()[0];
    }
    // Another ending gives nothing, without a message.
    boxes->Clear();
    // The content is a valid BMP, so the ending alone decides that nothing is loaded.
    EXPECT_FALSE(LoadTextureImage(Write("picture.png", Bmp(2, 2, 24, Pixels(2, 2)))));
    EXPECT_TRUE(Texts().empty());
}

TEST_F(TextureFiles, JpegFilesComeInTheBmpLayoutAndGreyOnesWithThreeEqualBytes) {
    const fs::path colour = Write("colour.Jpg", Jpeg(5, 4, 3));  // the ending's case is free
    const auto image = LoadTextureImage(colour);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 5);
    EXPECT_EQ(image->height, 4);
    // 5 pixels take 15 bytes, padded to 16, so the image has 64 bytes.
    ASSERT_EQ(image->pixels.size(), BmpRowBytes(5) * 4);
    // Bottom row first (the dark half), blue-green-red.
    const uint8_t* bottom = image->pixels.data();
    const uint8_t* top = image->pixels.data() + BmpRowBytes(5) * 3;
    // JPEG loses a little even at quality 100, so the colours are compared with a tolerance of 6.
    EXPECT_NEAR(bottom[2], 220, 6);  // red
    EXPECT_NEAR(bottom[0], 10, 6);   // blue
    EXPECT_NEAR(bottom[1], 40, 6);
    EXPECT_NEAR(top[1], 200, 6);

    const auto grey = LoadJpegImage(Write("grey.jpg", Jpeg(3, 2, 1)));
    ASSERT_TRUE(grey.has_value());
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
            const uint8_t* p = grey->pixels.data() + BmpRowBytes(3) * std::size_t(y) + 3 * x;
            EXPECT_EQ(p[0], p[1]);
            EXPECT_EQ(p[1], p[2]);
        }
    }
    EXPECT_TRUE(Texts().empty());
}

TEST_F(TextureFiles, BrokenAndOversizedJpegFilesGiveAMessageAndNoImage) {
    // The frame header's size is forged to 20000 x 20000 pixels.
    std::vector<uint8_t> forged = Jpeg(8, 8, 3);
    bool patched = false;
    // The bound i + 8 keeps the last patched byte inside the file. After the two marker bytes come
    // two of length and one of precision, so the height starts at i + 5 and the width at i + 7,
    // high byte first.
    for (std::size_t i = 0; i + 8 < forged.size(); ++i) {
        if (forged[i] == 0xFF && (forged[i + 1] == 0xC0 || forged[i + 1] == 0xC2)) {
            forged[i + 5] = 0x4E;  // height 0x4E20
            forged[i + 6] = 0x20;
            forged[i + 7] = 0x4E;  // width
            forged[i + 8] = 0x20;
            patched = true;
            break;
        }
    }
    // Without this check a file left unpatched would be a valid image, and the failure below would
    // point at the loader.
    ASSERT_TRUE(patched);
    std::vector<uint8_t> cut = Jpeg(8, 8, 3);
    // 20 bytes hold just the start marker (2) and the JFIF segment (18); the frame header with the
    // image size is gone.
    cut.resize(20);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"forged.jpg", forged, "larger than 16384"},
        {"garbage.jpg", std::vector<uint8_t>(100, 0x55), "JPEG"},
        {"cut.jpg", cut, "JPEG"},
    };
    for (const auto& c : cases) {
        boxes->Clear();
        EXPECT_FALSE(LoadTextureImage(Write(c.name, c.bytes)).has_value()) << c.name;
        ASSERT_EQ(Texts().size(), 1u) << c.name;
        EXPECT_NE(Texts()[0].find(c.message), std::string::npos) << c.name << ": " << Texts()[0];
    }
    boxes->Clear();
    EXPECT_FALSE(LoadJpegImage(fs::current_path() / "none.jpg").has_value());
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_NE(Texts()[0].find("Can't open"), std::string::npos);
}

TEST(TextureSizes, SidesGoToTheNearestPowerOfTwoWithinTheLargestTexture) {
    // 300 is nearer to 256 than to 512; 384 lies midway and goes up, as 3 does to 4. For 2000 x
    // 1000 the limit of 1024 lowers both sides: the height becomes 512, although 1000 alone is
    // nearest to 1024. A side of 0 gives 1.
    const struct {
        int32_t w, h, max, tw, th;
    } cases[] = {
        {300, 130, 4096, 256, 128}, {384, 384, 4096, 512, 512}, {2000, 1000, 1024, 1024, 512},
        {1, 0, 4096, 1, 1},         {3, 2, 4096, 4, 2},         {64, 64, 4096, 64, 64},
    };
    for (const auto& c : cases) {
        int32_t tw = 0, th = 0;
        TextureTargetSize(c.w, c.h, c.max, tw, th);
        EXPECT_EQ(tw, c.tw) << c.w;
        EXPECT_EQ(th, c.th) << c.h;
    }
}

TEST(TextureSizes, OnlyTheExactKeyColourIsTransparent) {
    TextureImage image;
    image.width = 2;
    image.height = 1;
    // Two pixels of three bytes and two bytes of row padding. They differ only in red, 1 against
    // 0: the first is the key colour and gets alpha 0, the second stays opaque.
    image.pixels = {255, 255, 1, 255, 255, 0, 0, 0};  // blue, green, red
    const std::vector<uint8_t> rgba = ColourKeyedRgba(image);
    // The result has four bytes per pixel and no row padding, so 2 pixels give 8 bytes.
    ASSERT_EQ(rgba.size(), 8u);
    EXPECT_EQ(rgba[3], 0);
    EXPECT_EQ(rgba[0], 1);  // red first
    EXPECT_EQ(rgba[7], 255);
}

class TextureUpload : public gltest::GlTest {
protected:
    platform::ScopedHeadlessMessageBoxes boxes;
};

TEST_F(TextureUpload, ImagesAreScaledToTheirTextureSizeAndBrokenOnesLeaveNoTexture) {
    const fs::path file = Write("wide.bmp", Bmp(300, 130, 24, Pixels(300, 130)));
    GLuint ids[2] = {};
    glGenTextures(2, ids);
    // Both ways of loading get the same 300 x 130 file, whose sides are not powers of two, so each
    // must scale it.
    const struct {
        TextureLoad how;
        GLuint id;
    } cases[] = {{TextureLoad::kRgbaColourKey, ids[0]}, {TextureLoad::kRgbMipmaps, ids[1]}};
    for (const auto& c : cases) {
        ASSERT_TRUE(LoadTextureFile(c.id, file, c.how));
        GLint w = 0, h = 0;
        // The level queries read the texture bound at the time, so the one just loaded is bound
        // first.
        glBindTexture(GL_TEXTURE_2D, c.id);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        // The mipmap builder scales an RGB image itself (to 256 x 128 too).
        EXPECT_EQ(w, 256);
        EXPECT_EQ(h, 128);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_FALSE(
        LoadTextureFile(ids[0], Write("bad.bmp", Bmp(2, 2, 8, {})), TextureLoad::kRgbaColourKey));
    // The boxes are not cleared in this test, so one message in total also shows that the two good
    // loads gave none.
    EXPECT_EQ(boxes->Shown().size(), 1u);
    glDeleteTextures(2, ids);
}

}  // namespace
