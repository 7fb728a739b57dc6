/*
 * Draws rectangles and text on an in-memory bitmap, encodes it as PNG, and turns image files by 90
 * degrees in place. A TPngCanvas starts filled with its transparent colour; Rectangle and TextOut
 * paint through the clipping Fill, text is then blended in glyph by glyph with FreeType, and
 * EncodePng makes the pixels of the transparent colour clear. TheDrawingBitmap holds one canvas
 * shared by its callers. RotatePngFile90 works apart from the canvas: it picks a turning routine
 * by the file's content and replaces the file only after the new image is complete in memory.
 */
#include "utility/png_paint.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "common/exception.h"
#include "platform/base/files.h"
#include "utility/image_turn.h"

namespace fwutil {

namespace {

namespace fs = std::filesystem;

// The largest PNG file that is read for turning.
constexpr std::uintmax_t kMaxPngFileBytes = std::uintmax_t(256) << 20;

// A TColorRef keeps red in the lowest byte, then green, then blue: 0x00FF8000 has red 0x00, green
// 0x80 and blue 0xFF.
std::uint8_t RedOf(TColorRef c) {
    return static_cast<std::uint8_t>(c & 0xFF);
}
std::uint8_t GreenOf(TColorRef c) {
    return static_cast<std::uint8_t>((c >> 8) & 0xFF);
}
std::uint8_t BlueOf(TColorRef c) {
    return static_cast<std::uint8_t>((c >> 16) & 0xFF);
}

// Coverage a (0..255) of the foreground over the background.
TColorRef BlendColor(TColorRef background, TColorRef foreground, unsigned a) {
    const auto mix = [a](unsigned bg, unsigned fg) {
        // Adding 127 rounds the division to the nearest value. Coverage 0 returns the background
        // and 255 the foreground exactly; black over white at coverage 128 gives (255 * 127 + 127)
        // / 255 = 127.
        return (bg * (255 - a) + fg * a + 127) / 255;
    };
    return mix(RedOf(background), RedOf(foreground)) |
           (mix(GreenOf(background), GreenOf(foreground)) << 8) |
           (mix(BlueOf(background), BlueOf(foreground)) << 16);
}

// The order is the order of preference, because FontFileFor takes the first match: the folder set
// for this program, then the user's fonts, then the system's. HOME is used only when XDG_DATA_HOME
// is unset or empty.
std::vector<fs::path> FontFolders() {
    std::vector<fs::path> folders;
    if (const char* dir = std::getenv("CORVANE_FONT_DIR"); dir && *dir) folders.emplace_back(dir);
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
        folders.push_back(fs::path(data) / "fonts");
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        folders.push_back(fs::path(home) / ".local/share/fonts");
    }
    std::string dirs = "/usr/local/share:/usr/share";
    if (const char* env = std::getenv("XDG_DATA_DIRS"); env && *env) dirs = env;
    std::size_t start = 0;
    // Where no colon is left, min turns npos into the end of the text, so the last entry is taken
    // too. Empty entries are skipped: "/a::/b" gives /a/fonts and /b/fonts.
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        if (end > start) folders.push_back(fs::path(dirs.substr(start, end - start)) / "fonts");
        start = end + 1;
    }
    return folders;
}

// Releases the face before the library that owns it. The null checks cover a TextOut that throws
// before either was created.
struct FreeTypeLibrary {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FreeTypeLibrary() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

// The UTF-8 text as code points; a bad byte becomes U+FFFD.
std::vector<char32_t> CodePoints(std::string_view text) {
    std::vector<char32_t> points;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length of the sequence; 0 marks a continuation byte in lead
        // position, which is bad by itself.
        std::size_t length = lead < 0x80    ? 1
                             : lead >= 0xF0 ? 4
                             : lead >= 0xE0 ? 3
                             : lead >= 0xC0 ? 2
                                            : 0;
        char32_t cp = length == 1   ? lead
                      : length == 2 ? (lead & 0x1F)
                      : length == 3 ? (lead & 0x0F)
                                    : (lead & 0x07);
        bool good = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; good && k < length; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            good = (c & 0xC0) == 0x80;
            cp = (cp << 6) | (c & 0x3F);
        }
        points.push_back(good ? cp : U'\uFFFD');
        // After a bad sequence only its first byte is skipped, so reading picks up again at the
        // next character: the bytes C3 41 give U+FFFD and then "A".
        i += good ? length : 1;
    }
    return points;
}

// Frees what libpng attached to the image on every way out, including the throws between the
// calls.
struct PngImageFree {
    png_image* image;
    ~PngImageFree() { png_image_free(image); }
};

}  // namespace

// The sides are tested first, so the product is formed only for sides within the limit and huge
// arguments are refused before the multiplication.
void CheckImageSize(std::int64_t width, std::int64_t height) {
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide ||
        width * height > kMaxImagePixels) {
        throw common::Exception("image size " + std::to_string(width) + " x " +
                                std::to_string(height) + " is out of range (1 to " +
                                std::to_string(kMaxImageSide) + " pixels a side, at most " +
                                std::to_string(kMaxImagePixels) + " pixels)");
    }
}

fs::path FontFileFor(std::string_view faceName) {
    std::string file = "DejaVuSans.ttf";
    const bool plain = std::all_of(faceName.begin(), faceName.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == ' ' || c == '-';
    });
    // Only letters, digits, spaces and hyphens make a file name, so a face
    // name never leads outside the font folders.
    if (plain && faceName.starts_with("DejaVu")) {
        // File names carry no spaces: "DejaVu Sans Mono" becomes DejaVuSansMono.ttf. Other face
        // names keep the default file.
        std::string named;
        for (const char c : faceName) {
            if (c != ' ') named += c;
        }
        file = named + ".ttf";
    }
    // The named file is sought in every folder before the default is tried, so a match in the last
    // folder still beats the default font in the first.
    for (const std::string& candidate : {file, std::string("DejaVuSans.ttf")}) {
        for (const fs::path& folder : FontFolders()) {
            for (const fs::path& p : {folder / candidate, folder / "truetype/dejavu" / candidate}) {
                // With an error code, a folder that is missing or cannot be read counts as no
                // match instead of throwing.
                std::error_code ec;
                if (fs::is_regular_file(p, ec)) return p;
            }
        }
    }
    throw common::Exception("no font file for \"" + std::string(faceName) +
                            "\" (install fonts-dejavu-core or set CORVANE_FONT_DIR)");
}

TPngCanvas::TPngCanvas(std::int32_t width, std::int32_t height, TColorRef transparent)
    : width_(width), height_(height), transparent_(transparent & 0x00FFFFFF) {
    // Must come before the allocation: a negative side would become an enormous size in the cast
    // to size_t.
    CheckImageSize(width, height);
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                   transparent_);
}

TColorRef TPngCanvas::Pixel(std::int32_t x, std::int32_t y) const {
    // Reading outside the bitmap is an error, whereas drawing outside it is merely clipped.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        throw common::Exception("pixel outside the bitmap");
    }
    return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

// right and bottom are exclusive, and an area wholly outside the canvas paints nothing. The 64-bit
// parameters let callers add to 32-bit coordinates without overflow. The colour is stored as
// given, so callers clear its top byte first.
void TPngCanvas::Fill(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
                      TColorRef color) {
    left = std::max<std::int64_t>(left, 0);
    top = std::max<std::int64_t>(top, 0);
    right = std::min<std::int64_t>(right, width_);
    bottom = std::min<std::int64_t>(bottom, height_);
    for (std::int64_t y = top; y < bottom; ++y) {
        for (std::int64_t x = left; x < right; ++x) {
            pixels_[static_cast<std::size_t>(y * width_ + x)] = color;
        }
    }
}

void TPngCanvas::Rectangle(std::int32_t left, std::int32_t top, std::int32_t right,
                           std::int32_t bottom, TColorRef pen, TColorRef brush) {
    // Corners may come in either order; after sorting, only a width or height of 0 is left to
    // refuse.
    std::int64_t l = std::min(left, right), r = std::max(left, right);
    std::int64_t t = std::min(top, bottom), b = std::max(top, bottom);
    if (r <= l || b <= t) return;
    pen &= 0x00FFFFFF;
    brush &= 0x00FFFFFF;
    // The brush fills the area first and the one-pixel pen edges go over it. As right and bottom
    // are exclusive, a rectangle from 0,0 to 10,5 has its last edges in column 9 and row 4.
    Fill(l, t, r, b, brush);
    Fill(l, t, r, t + 1, pen);
    Fill(l, b - 1, r, b, pen);
    Fill(l, t, l + 1, b, pen);
    Fill(r - 1, t, r, b, pen);
}

void TPngCanvas::TextOut(std::int32_t x, std::int32_t y, std::string_view text,
                         std::string_view fontName, std::int32_t pointSize, TColorRef fontColor,
                         TColorRef brush) {
    if (pointSize < 1 || pointSize > 1000) {
        throw common::Exception("font size " + std::to_string(pointSize) +
                                " is out of range (1 to 1000 points)");
    }
    fontColor &= 0x00FFFFFF;
    brush &= 0x00FFFFFF;
    const fs::path file = FontFileFor(fontName);
    FreeTypeLibrary ft;
    if (FT_Init_FreeType(&ft.library) != 0)
        throw common::Exception("the font library did not start");
    if (FT_New_Face(ft.library, file.c_str(), 0, &ft.face) != 0) {
        throw common::Exception("not a readable font file: " + file.string());
    }
    // Points to pixels at 96 per inch, where 72 points make an inch; adding 36 rounds to the
    // nearest: 10 points give 996 / 72 = 13 pixels.
    const FT_UInt pixels = static_cast<FT_UInt>((pointSize * 96 + 36) / 72);
    if (FT_Set_Pixel_Sizes(ft.face, 0, pixels) != 0) {
        throw common::Exception("the font cannot be set to " + std::to_string(pointSize) +
                                " points");
    }
    const std::vector<char32_t> points = CodePoints(text);
    const FT_Size_Metrics& metrics = ft.face->size->metrics;
    // FreeType gives these metrics in 64ths of a pixel, and adding 63 rounds up so that no part of
    // a line is cut. The descender is negative below the baseline, hence the sign change: -200
    // becomes 263 >> 6 = 4 pixels.
    const std::int64_t ascender = (metrics.ascender + 63) >> 6;
    const std::int64_t lineHeight = ascender + ((-metrics.descender + 63) >> 6);
    std::int64_t advance26 = 0;  // 26.6 fixed point
    // The first pass only measures, because the background must be painted in full before the
    // first glyph is blended over it. A character that cannot be loaded adds no width, and the
    // drawing pass skips it likewise.
    for (const char32_t cp : points) {
        if (FT_Load_Char(ft.face, cp, FT_LOAD_DEFAULT) == 0) advance26 += ft.face->glyph->advance.x;
    }
    const std::int64_t textWidth = (advance26 + 32) >> 6;
    Fill(x, y, std::int64_t(x) + textWidth, std::int64_t(y) + lineHeight, brush);

    // The pen position stays in 64ths and is rounded separately for each glyph, so rounding errors
    // do not add up along the line.
    std::int64_t pen26 = std::int64_t(x) << 6;
    const std::int64_t baseline = std::int64_t(y) + ascender;
    for (const char32_t cp : points) {
        if (FT_Load_Char(ft.face, cp, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot glyph = ft.face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        const std::int64_t left = ((pen26 + 32) >> 6) + glyph->bitmap_left;
        // bitmap_top counts upwards from the baseline while rows count downwards, so it is
        // subtracted.
        const std::int64_t top = baseline - glyph->bitmap_top;
        // Glyphs in another pixel mode are not drawn, but the pen still moves on past them.
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            for (unsigned row = 0; row < bitmap.rows; ++row) {
                const std::int64_t py = top + row;
                if (py < 0 || py >= height_) continue;
                for (unsigned col = 0; col < bitmap.width; ++col) {
                    const std::int64_t px = left + col;
                    if (px < 0 || px >= width_) continue;
                    const unsigned coverage = bitmap.buffer[row * bitmap.pitch + col];
                    if (coverage == 0) continue;
                    TColorRef& pixel = pixels_[static_cast<std::size_t>(py * width_ + px)];
                    // Blends over what the pixel holds now, so where neighbouring glyphs overlap
                    // both stay visible.
                    pixel = BlendColor(pixel, fontColor, coverage);
                }
            }
        }
        pen26 += glyph->advance.x;
    }
}

std::string TPngCanvas::EncodePng() const {
    std::vector<std::uint8_t> rgba(pixels_.size() * 4);
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
        const TColorRef c = pixels_[i];
        rgba[i * 4 + 0] = RedOf(c);
        rgba[i * 4 + 1] = GreenOf(c);
        rgba[i * 4 + 2] = BlueOf(c);
        // Transparency goes by exact colour, so anything painted in the transparent colour comes
        // out clear as well. The constructor and the drawing methods clear the top byte of their
        // colours, which keeps this comparison reliable.
        rgba[i * 4 + 3] = c == transparent_ ? 0 : 255;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width_);
    image.height = static_cast<png_uint_32>(height_);
    image.format = PNG_FORMAT_RGBA;
    const PngImageFree guard{&image};
    png_alloc_size_t size = 0;
    // Without a buffer libpng only reports the size needed; the second call writes into a string
    // of that size, which is then cut to the bytes written.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) {
        throw common::Exception(std::string("PNG: ") + image.message);
    }
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) {
        throw common::Exception(std::string("PNG: ") + image.message);
    }
    out.resize(size);
    return out;
}

// Empty until a caller stores a canvas. The owning pointer itself is returned by reference, so
// callers can set, replace or release the one canvas.
std::unique_ptr<TPngCanvas>& TheDrawingBitmap() {
    static std::unique_ptr<TPngCanvas> bitmap;
    return bitmap;
}

namespace {

// The PNG in its own layout (grey or colour, with or without alpha, 8 or 16
// bits; colour maps expanded), turned.
std::string TurnPng90(const std::string& bytes, const std::string& name) {
    const auto fail = [&](const png_image& image) {
        throw common::Exception(name + ": " + image.message);
    };
    png_image in{};
    in.version = PNG_IMAGE_VERSION;
    const PngImageFree inGuard{&in};
    if (!png_image_begin_read_from_memory(&in, bytes.data(), bytes.size())) fail(in);
    // The size is known from the header; nothing is allocated for a picture
    // beyond the bounds.
    CheckImageSize(in.width, in.height);
    // Without the colour map flag libpng delivers the colours themselves, not palette indexes, and
    // needs no map buffer. This must precede the pixel and buffer sizes below, which are computed
    // from the format.
    in.format &= ~png_uint_32(PNG_FORMAT_FLAG_COLORMAP);
    const std::size_t pixelSize = PNG_IMAGE_PIXEL_SIZE(in.format);
    std::vector<std::uint8_t> source(PNG_IMAGE_SIZE(in));
    if (!png_image_finish_read(&in, nullptr, source.data(), 0, nullptr)) fail(in);
    const std::vector<std::uint8_t> turned = TurnPixels90(source, in.width, in.height, pixelSize);
    png_image out{};
    out.version = PNG_IMAGE_VERSION;
    // A quarter turn swaps the sides: 300 x 200 becomes 200 x 300.
    out.width = in.height;
    out.height = in.width;
    out.format = in.format;
    const PngImageFree outGuard{&out};
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&out, nullptr, &size, 0, turned.data(), 0, nullptr)) fail(out);
    std::string encoded(size, '\0');
    if (!png_image_write_to_memory(&out, encoded.data(), &size, 0, turned.data(), 0, nullptr)) {
        fail(out);
    }
    encoded.resize(size);
    return encoded;
}

}  // namespace

void RotatePngFile90(const fs::path& file) {
    std::error_code ec;
    const auto fileSize = fs::file_size(file, ec);
    if (ec) throw common::Exception("Cannot open file \"" + file.string() + "\": " + ec.message());
    // Checked before reading, so an oversized file is never loaded; the limit holds for JPEG and
    // BMP too.
    if (fileSize > kMaxPngFileBytes) {
        throw common::Exception(file.string() + ": the file is too large to turn");
    }
    const auto bytes = platform::ReadFile(file);
    if (!bytes) throw common::Exception("Cannot open file \"" + file.string() + "\"");
    // The format is the file's own, whatever its name says, and stays.
    std::string encoded;
    // Each routine returns the finished image or throws, so a file that cannot be turned is left
    // as it was.
    switch (ImageFormatOf(*bytes)) {
        case TImageFormat::Png:
            encoded = TurnPng90(*bytes, file.string());
            break;
        case TImageFormat::Jpeg:
            encoded = TurnJpeg90(*bytes, file.string());
            break;
        case TImageFormat::Bmp:
            encoded = TurnBmp90(*bytes, file.string());
            break;
        case TImageFormat::Unknown:
            throw common::Exception(file.string() +
                                    ": not an image that can be turned (PNG, JPEG or BMP)");
    }
    // The file's permission bits are passed on to the file that replaces it; the mask drops the
    // file type and special bits, so 0100640 becomes 0640. If stat fails, 0644 is used.
    struct stat st {};
    const fs::perms mode = ::stat(file.c_str(), &st) == 0
                               ? static_cast<fs::perms>(st.st_mode & 0777)
                               : fs::perms::owner_read | fs::perms::owner_write |
                                     fs::perms::group_read | fs::perms::others_read;
    platform::WriteFileAtomic(file, encoded, mode);
}

}  // namespace fwutil
