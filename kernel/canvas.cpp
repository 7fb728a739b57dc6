/*
 * Draws lines, ellipses, rectangles and text either into an array of pixels or into a growing
 * string of SVG elements. Both surfaces take pen, brush and font from the state kept in TCanvas,
 * so that state has to be set before the call that uses it. On the raster, outlines run from
 * DrawLine through Dot to Plot, while text runs from Shape to Blend. One FreeType face serves all
 * text; its pixel size is shared state, so each use sets the size again under the face's lock.
 */
#include "kernel/canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/base/numbers.h"
#include "platform/base/text.h"

namespace oskel {

namespace {

// At 96 dots per inch 8 points give 10.67, rounded to 11 pixels. The floor of 1 keeps a tiny or
// negative size from reaching FreeType as zero or, after the cast to unsigned, as a huge number.
int PixelsOfPoints(double points) {
    return std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0)));
}

// The first regular file wins, so the directory from the environment goes ahead of the system
// ones. An empty path means no font was found, which the constructor of TFontFace takes as "no
// face".
std::filesystem::path FormFontFile() {
    std::vector<std::filesystem::path> candidates;
    if (const char* dir = std::getenv("CORVANE_FONT_DIR"); dir && *dir) {
        candidates.emplace_back(std::filesystem::path(dir) / "DejaVuSans.ttf");
    }
    for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/local/share/fonts",
                            "/usr/share/fonts/dejavu"}) {
        candidates.emplace_back(std::filesystem::path(dir) / "DejaVuSans.ttf");
    }
    // With an error code a directory that cannot be read counts as no match instead of throwing.
    std::error_code ec;
    for (const auto& file : candidates) {
        if (std::filesystem::is_regular_file(file, ec)) return file;
    }
    return {};
}

// Going byte by byte is correct for UTF-8, because the four replaced characters are ASCII and
// cannot occur inside a longer sequence.
std::string XmlEscaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

// Turns the order round, since red sits in the low byte: 0x000000FF becomes "#ff0000".
std::string ColorHex(TColor color) {
    return platform::CFormat("#%02x%02x%02x", RedOf(color), GreenOf(color), BlueOf(color));
}

// ---------------------------------------------------------------------------

struct TFontFace::Impl {
    // Held while the face is in use, since setting the size and loading a glyph both change the
    // face itself.
    std::mutex lock;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// A failure at any step leaves the face null and raises nothing; the measuring and drawing methods
// then give 0 or no glyphs.
TFontFace::TFontFace() : impl_(std::make_unique<Impl>()) {
    const std::filesystem::path file = FormFontFile();
    if (file.empty() || FT_Init_FreeType(&impl_->library) != 0) return;
    if (FT_New_Face(impl_->library, file.c_str(), 0, &impl_->face) != 0) impl_->face = nullptr;
}

TFontFace::~TFontFace() {
    // The face goes before the library, because FT_Done_FreeType also releases the faces that
    // still belong to it.
    if (impl_->face) FT_Done_Face(impl_->face);
    if (impl_->library) FT_Done_FreeType(impl_->library);
}

TFontFace& TFontFace::Shared() {
    // Built on first use, so the font is looked up once per process and a later change of the
    // environment variable has no effect.
    static TFontFace face;
    return face;
}

bool TFontFace::Available() const {
    return impl_->face != nullptr;
}

// Renders each character at the size and copies the result out, so the returned glyphs stay valid
// after the lock is released and the face is used for something else.
std::vector<TFontFace::Glyph> TFontFace::Shape(std::string_view text, double points,
                                               int* ascender) const {
    std::vector<Glyph> glyphs;
    // Set before the early returns, so the caller reads 0 and not an undefined value when there is
    // no font.
    if (ascender) *ascender = 0;
    if (!impl_->face) return glyphs;
    const std::lock_guard guard(impl_->lock);
    FT_Face face = impl_->face;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(PixelsOfPoints(points))) != 0) {
        return glyphs;
    }
    // FreeType gives these measures in 64ths of a pixel; a value of 704 shifted by 6 is 11 pixels.
    if (ascender) *ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    for (const char16_t unit : platform::Utf8ToUtf16(text)) {
        // A character that fails to load is left out and adds no advance, so the text closes up
        // over it.
        if (FT_Load_Char(face, unit, FT_LOAD_RENDER) != 0) continue;
        // The slot belongs to the face and is overwritten by the next load, hence the copy into g.
        const FT_GlyphSlot slot = face->glyph;
        Glyph g;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(slot->bitmap.width);
        g.rows = static_cast<int>(slot->bitmap.rows);
        g.advance = static_cast<int>(slot->advance.x >> 6);
        g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
        for (int r = 0; r < g.rows; ++r) {
            // Rows in the slot lie pitch bytes apart, which can be more than the width. Copying
            // row by row drops the padding, so coverage is indexed as r * width + c.
            const unsigned char* row = slot->bitmap.buffer + r * slot->bitmap.pitch;
            std::copy(row, row + g.width, g.coverage.begin() + static_cast<ptrdiff_t>(r) * g.width);
        }
        glyphs.push_back(std::move(g));
    }
    return glyphs;
}

// Adds up the same advances that TRasterCanvas::TextOut moves its pen by, so measured and drawn
// widths agree. The lock is taken inside Shape and must not be taken here as well, as the mutex is
// not recursive.
int TFontFace::TextWidth(std::string_view text, double points) const {
    int width = 0;
    for (const Glyph& g : Shape(text, points, nullptr)) width += g.advance;
    return width;
}

int TFontFace::TextHeight(double points) const {
    if (!impl_->face) return 0;
    const std::lock_guard guard(impl_->lock);
    if (FT_Set_Pixel_Sizes(impl_->face, 0, static_cast<FT_UInt>(PixelsOfPoints(points))) != 0) {
        return 0;
    }
    // This is the font's line spacing, not the height of particular letters, so it needs no text.
    return static_cast<int>(impl_->face->size->metrics.height >> 6);
}

// ---------------------------------------------------------------------------

TRasterCanvas::TRasterCanvas(int width, int height)
    : TCanvas(std::max(0, width), std::max(0, height)),
      pixels_(static_cast<size_t>(width_) * height_, clWhite) {}

TColor TRasterCanvas::Pixel(int x, int y) const {
    // Reading outside the picture gives white, the same as an untouched pixel, so the caller
    // cannot tell the two apart.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return clWhite;
    return pixels_[static_cast<size_t>(y) * width_ + x];
}

platform::Image TRasterCanvas::ToImage() const {
    platform::Image image;
    image.width = width_;
    image.height = height_;
    image.argb.reserve(pixels_.size());
    for (const TColor c : pixels_) {
        // Swaps red and blue and sets full opacity: 0x000000FF (red) becomes 0xFFFF0000, while
        // green stays in its place.
        image.argb.push_back(0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) |
                             ((c >> 16) & 0xFFu));
    }
    return image;
}

void TRasterCanvas::Plot(int x, int y, TColor color) {
    // Clipping per pixel here lets Dot pass points beyond the edges without a check of its own.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * width_ + x] = color;
}

// Mixes the colour into what is already there, by coverage from 0 to 255. Black at 128 over white
// gives 255 * 127 / 255 = 127 in each channel, and 255 replaces the pixel entirely.
void TRasterCanvas::Blend(int x, int y, TColor color, int coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0) return;
    TColor& p = pixels_[static_cast<size_t>(y) * width_ + x];
    auto mix = [&](int under, int over) {
        return (under * (255 - coverage) + over * coverage) / 255;
    };
    p = Rgb(mix(RedOf(p), RedOf(color)), mix(GreenOf(p), GreenOf(color)),
            mix(BlueOf(p), BlueOf(color)));
}

// The integer division sets how the square lies: width 3 runs from -1 to +1, width 2 from 0 to +1,
// so an even pen leans to the right and downwards.
void TRasterCanvas::Dot(int x, int y) {
    // A pen of width w covers a w x w square around the point.
    const int from = -(penWidth_ - 1) / 2;
    for (int dy = from; dy < from + penWidth_; ++dy) {
        for (int dx = from; dx < from + penWidth_; ++dx) Plot(x + dx, y + dy, penColor_);
    }
}

// Clips the line if an end lies far outside, then walks it pixel by pixel with integer steps,
// drawing both ends. The frame is wider than the picture: 100 x 50 pixels give a margin of 4 * 100
// + 64 = 464 on every side.
void TRasterCanvas::DrawLine(int x0, int y0, int x1, int y1) {
    // Far outside points are clipped to a frame around the picture first,
    // so a wild coordinate never makes a long walk.
    const int64_t margin = 4 * static_cast<int64_t>(std::max(width_, height_)) + 64;
    auto outside = [&](int x, int y) {
        return x < -margin || y < -margin || x > width_ + margin || y > height_ + margin;
    };
    if (outside(x0, y0) || outside(x1, y1)) {
        // Walk only the part inside the frame, found by parametric clipping.
        double t0 = 0, t1 = 1;
        const double dx = double(x1) - x0, dy = double(y1) - y0;
        // Narrows the visible part t0..t1 against one edge. A negative p means the line enters
        // there and raises t0, a positive p means it leaves and lowers t1; p == 0 runs parallel
        // and counts only if it lies inside. False means nothing is left.
        auto clip = [&](double p, double q) {
            if (p == 0) return q >= 0;
            const double r = q / p;
            if (p < 0) {
                if (r > t1) return false;
                t0 = std::max(t0, r);
            } else {
                if (r < t0) return false;
                t1 = std::min(t1, r);
            }
            return true;
        };
        const double lo = -double(margin), hiX = width_ + double(margin),
                     hiY = height_ + double(margin);
        if (!clip(-dx, x0 - lo) || !clip(dx, hiX - x0) || !clip(-dy, y0 - lo) ||
            !clip(dy, hiY - y0)) {
            return;
        }
        // For the picture above, a line from (0, 10) to (10000, 10) gets t1 = 564 / 10000 and so
        // ends at x = 564. All four values are computed from the old start point before any of it
        // is overwritten.
        const int nx0 = static_cast<int>(std::lround(x0 + t0 * dx));
        const int ny0 = static_cast<int>(std::lround(y0 + t0 * dy));
        const int nx1 = static_cast<int>(std::lround(x0 + t1 * dx));
        const int ny1 = static_cast<int>(std::lround(y0 + t1 * dy));
        x0 = nx0, y0 = ny0, x1 = nx1, y1 = ny1;
    }
    // dy is kept negative so that err can weigh both directions in one number. From (0, 0) to (3,
    // 1) err starts at 2 and the dots fall on (0, 0), (1, 0), (2, 1) and (3, 1).
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        Dot(x0, y0);
        if (x0 == x1 && y0 == y1) break;
        // Taken once before either step, so both tests judge the same state and a diagonal step
        // can move x and y together.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// The right and bottom edges are not painted, so adjoining boxes do not overlap. After clamping,
// an empty or reversed box runs no loop; pen and brush play no part.
void TRasterCanvas::FillRect(int left, int top, int right, int bottom, TColor color) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width_);
    bottom = std::min(bottom, height_);
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) pixels_[static_cast<size_t>(y) * width_ + x] = color;
    }
}

void TRasterCanvas::Ellipse(int left, int top, int right, int bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const double cx = (left + right) / 2.0;
    const double cy = (top + bottom) / 2.0;
    const double rx = (right - left) / 2.0;
    const double ry = (bottom - top) / 2.0;
    // Also bounds the number of outline steps below; in a 100 x 50 picture a radius above 600
    // draws nothing.
    if (rx > 4 * (width_ + height_) || ry > 4 * (width_ + height_)) return;  // far too big to see
    // The filling comes first so that the outline lies on top of it. A box without width or height
    // has no area to fill and gets only its outline.
    if (!brushClear_ && rx > 0 && ry > 0) {
        for (int y = std::max(top, 0); y < std::min(bottom, height_); ++y) {
            const double v = (y + 0.5 - cy) / ry;
            if (v * v > 1) continue;
            const double half = rx * std::sqrt(1 - v * v);
            // A pixel is filled when its centre lies inside the ellipse. In the box 0..10 the top
            // row has v = -0.9 and half = 2.18, which fills x from 3 to 6.
            const int from = static_cast<int>(std::ceil(cx - half - 0.5));
            const int to = static_cast<int>(std::floor(cx + half - 0.5));
            for (int x = std::max(from, 0); x <= std::min(to, width_ - 1); ++x) {
                Plot(x, y, brushColor_);
            }
        }
    }
    // Enough short chords to look round: a radius of 10 gives 80 of them for a circumference of
    // about 63 pixels. The walk starts at the rightmost point and its last step returns there,
    // closing the outline.
    const int steps = std::max(16, static_cast<int>(4 * (rx + ry)));
    int lastX = static_cast<int>(std::lround(cx + rx));
    int lastY = static_cast<int>(std::lround(cy));
    for (int k = 1; k <= steps; ++k) {
        const double a = 2 * M_PI * k / steps;
        const int x = static_cast<int>(std::lround(cx + rx * std::cos(a)));
        const int y = static_cast<int>(std::lround(cy + ry * std::sin(a)));
        DrawLine(lastX, lastY, x, y);
        lastX = x;
        lastY = y;
    }
}

// y is the top of the line, not the baseline; Shape fills in ascender before the loop body first
// runs, which gives the baseline.
void TRasterCanvas::TextOut(int x, int y, std::string_view text) {
    int ascender = 0;
    int pen = x;
    for (const TFontFace::Glyph& g : TFontFace::Shared().Shape(text, fontPoints_, &ascender)) {
        const int baseline = y + ascender;
        for (int r = 0; r < g.rows; ++r) {
            for (int c = 0; c < g.width; ++c) {
                // A glyph's top counts upwards from the baseline while picture rows count
                // downwards, hence the subtraction.
                Blend(pen + g.left + c, baseline - g.top + r, fontColor_,
                      g.coverage[static_cast<size_t>(r) * g.width + c]);
            }
        }
        pen += g.advance;
    }
}

std::string TRasterCanvas::EncodePng() const {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) throw std::runtime_error("PNG: no writer");
    png_infop info = png_create_info_struct(png);
    // No error functions were passed, so libpng reports a failure by jumping back to this point,
    // where it is turned into an exception.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("PNG: the picture cannot be written");
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            static_cast<std::string*>(png_get_io_ptr(p))
                ->append(reinterpret_cast<char*>(data), length);
        },
        nullptr);
    // PNG allows no zero dimension, so an empty side is written as 1.
    png_set_IHDR(png, info, static_cast<png_uint_32>(std::max(width_, 1)),
                 static_cast<png_uint_32>(std::max(height_, 1)), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Starts out white and stays so where there are no pixels: a canvas of 0 x 5 becomes a white
    // picture of 1 x 5.
    std::vector<png_byte> row(static_cast<size_t>(std::max(width_, 1)) * 3, 255);
    for (int y = 0; y < std::max(height_, 1); ++y) {
        for (int x = 0; x < width_ && y < height_; ++x) {
            const TColor c = pixels_[static_cast<size_t>(y) * width_ + x];
            row[3 * x] = static_cast<png_byte>(RedOf(c));
            row[3 * x + 1] = static_cast<png_byte>(GreenOf(c));
            row[3 * x + 2] = static_cast<png_byte>(BlueOf(c));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// ---------------------------------------------------------------------------

TSvgCanvas::TSvgCanvas(int width, int height) : TCanvas(std::max(0, width), std::max(0, height)) {}

void TSvgCanvas::DrawLine(int x0, int y0, int x1, int y1) {
    body_ += platform::CFormat(
        "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"%s\" stroke-width=\"%d\"/>\n", x0,
        y0, x1, y1, ColorHex(penColor_).c_str(), penWidth_);
}

void TSvgCanvas::FillRect(int left, int top, int right, int bottom, TColor color) {
    // A reversed box becomes size 0, since SVG does not allow negative sizes; it shows nothing,
    // just as on the raster.
    body_ += platform::CFormat("<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\"/>\n",
                               left, top, std::max(0, right - left), std::max(0, bottom - top),
                               ColorHex(color).c_str());
}

void TSvgCanvas::Ellipse(int left, int top, int right, int bottom) {
    // Centre and absolute radii come out the same for a reversed box, so no swap is needed.
    body_ += platform::CFormat(
        "<ellipse cx=\"%g\" cy=\"%g\" rx=\"%g\" ry=\"%g\" fill=\"%s\" stroke=\"%s\" "
        "stroke-width=\"%d\"/>\n",
        (left + right) / 2.0, (top + bottom) / 2.0, std::abs(right - left) / 2.0,
        std::abs(bottom - top) / 2.0, brushClear_ ? "none" : ColorHex(brushColor_).c_str(),
        ColorHex(penColor_).c_str(), penWidth_);
}

void TSvgCanvas::TextOut(int x, int y, std::string_view text) {
    int ascender = 0;
    // Called with empty text just for the ascender: SVG places text by its baseline, while y here
    // is the top of the line.
    TFontFace::Shared().Shape("", fontPoints_, &ascender);
    body_ += platform::CFormat(
        "<text x=\"%d\" y=\"%d\" font-family=\"Tahoma, DejaVu Sans, sans-serif\" "
        "font-size=\"%dpx\" fill=\"%s\">",
        x, y + ascender, PixelsOfPoints(fontPoints_), ColorHex(fontColor_).c_str());
    body_ += XmlEscaped(text) + "</text>\n";
}

// Wraps the elements collected so far and leaves body_ unchanged, so drawing can go on and this
// can be called again.
std::string TSvgCanvas::Svg() const {
    return platform::CFormat(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
               "viewBox=\"0 0 %d %d\">\n",
               width_, height_, width_, height_) +
           body_ + "</svg>\n";
}

}  // namespace oskel
