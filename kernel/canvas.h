// The drawing surface of the print form: a pen (colour, width), a brush
// (solid colour or clear), a font size and colour, lines, ellipses, filled
// rectangles and text.  Two surfaces: a raster of pixels (the form's
// off-screen picture, written as PNG) and a vector picture (SVG text, what
// the form copies as a metafile).  Colours are 0x00BBGGRR (red in the low
// byte).  Nothing here needs a window toolkit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/image.h"

namespace oskel {

using TColor = uint32_t;

constexpr TColor Rgb(int r, int g, int b) {
    return static_cast<TColor>(r) | (static_cast<TColor>(g) << 8) | (static_cast<TColor>(b) << 16);
}
constexpr int RedOf(TColor c) {
    return c & 0xff;
}
constexpr int GreenOf(TColor c) {
    return (c >> 8) & 0xff;
}
constexpr int BlueOf(TColor c) {
    return (c >> 16) & 0xff;
}

inline constexpr TColor clBlack = Rgb(0, 0, 0);
inline constexpr TColor clWhite = Rgb(255, 255, 255);

// Glyph measures and bitmaps of the form's font (DejaVu Sans standing in
// for the form's Tahoma), sized in points at 96 dots per inch.  Without a
// font file every text measures 0 and draws nothing.
class TFontFace {
public:
    static TFontFace& Shared();
    bool Available() const;
    // Width and height in pixels of text at the size.
    int TextWidth(std::string_view text, double points) const;
    int TextHeight(double points) const;
    struct Glyph {
        int left = 0, top = 0, width = 0, rows = 0, advance = 0;
        std::vector<uint8_t> coverage;
    };
    // The glyphs of text at the size, each placed relative to the pen on the
    // baseline (left, top: the bitmap's offset; advance: to the next pen).
    std::vector<Glyph> Shape(std::string_view text, double points, int* ascender) const;

    TFontFace();
    ~TFontFace();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class TCanvas {
public:
    virtual ~TCanvas() = default;

    int Width() const { return width_; }
    int Height() const { return height_; }

    void SetPen(TColor color, int width) {
        penColor_ = color;
        penWidth_ = width < 1 ? 1 : width;
    }
    void SetBrushSolid(TColor color) {
        brushColor_ = color;
        brushClear_ = false;
    }
    void SetBrushClear() { brushClear_ = true; }
    void SetFont(double points, TColor color) {
        fontPoints_ = points;
        fontColor_ = color;
    }
    double FontPoints() const { return fontPoints_; }
    TColor PenColor() const { return penColor_; }
    int PenWidth() const { return penWidth_; }
    bool BrushClear() const { return brushClear_; }
    TColor BrushColor() const { return brushColor_; }

    void MoveTo(int x, int y) {
        penX_ = x;
        penY_ = y;
    }
    void LineTo(int x, int y) {
        DrawLine(penX_, penY_, x, y);
        MoveTo(x, y);
    }
    virtual void FillRect(int left, int top, int right, int bottom, TColor color) = 0;
    // The ellipse in the box: filled with the brush (unless clear), outlined
    // with the pen.
    virtual void Ellipse(int left, int top, int right, int bottom) = 0;
    virtual void TextOut(int x, int y, std::string_view text) = 0;
    int TextWidth(std::string_view text) const {
        return TFontFace::Shared().TextWidth(text, fontPoints_);
    }
    int TextHeight() const { return TFontFace::Shared().TextHeight(fontPoints_); }

protected:
    TCanvas(int width, int height) : width_(width), height_(height) {}
    virtual void DrawLine(int x0, int y0, int x1, int y1) = 0;

    int width_;
    int height_;
    TColor penColor_ = clBlack;
    int penWidth_ = 1;
    TColor brushColor_ = clWhite;
    bool brushClear_ = false;
    double fontPoints_ = 8;
    TColor fontColor_ = clBlack;
    int penX_ = 0;
    int penY_ = 0;
};

class TRasterCanvas : public TCanvas {
public:
    // A white picture; sizes below 0 count as 0.
    TRasterCanvas(int width, int height);

    TColor Pixel(int x, int y) const;
    void FillRect(int left, int top, int right, int bottom, TColor color) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    void TextOut(int x, int y, std::string_view text) override;
    // The picture as a PNG file's bytes (RGB, 8 bits per channel).
    std::string EncodePng() const;
    // The picture as an opaque image for a window to show.
    platform::Image ToImage() const;

protected:
    void DrawLine(int x0, int y0, int x1, int y1) override;

private:
    void Plot(int x, int y, TColor color);
    void Blend(int x, int y, TColor color, int coverage);
    void Dot(int x, int y);
    std::vector<TColor> pixels_;
};

class TSvgCanvas : public TCanvas {
public:
    TSvgCanvas(int width, int height);
    void FillRect(int left, int top, int right, int bottom, TColor color) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    void TextOut(int x, int y, std::string_view text) override;
    std::string Svg() const;

protected:
    void DrawLine(int x0, int y0, int x1, int y1) override;

private:
    std::string body_;
};

std::string ColorHex(TColor color);

}  // namespace oskel
