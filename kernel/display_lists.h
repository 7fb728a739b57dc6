// Display lists of the print form: per wall a list of lines and circles in
// millimetre coordinates, scaled into a rectangle of the canvas with the
// world's y axis pointing up.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "kernel/canvas.h"

namespace oskel {

struct TLineType {
    TColor Color = clBlack;
    int32_t Width = 1;
    bool Fill = false;
};

// The 12 pens: black, red, blue (widths 1, 2, 3 each), green 1 and 2, and a
// filled green 3.
class TLineTypes {
public:
    TLineTypes();
    size_t Count() const { return items_.size(); }
    // Throws std::out_of_range for a number outside 0..11.
    const TLineType& Items(int32_t no) const;

private:
    std::vector<TLineType> items_;
};

class TPainter {
public:
    int32_t MinX() const { return FMinX; }
    int32_t MinY() const { return FMinY; }
    int32_t MaxX() const { return FMaxX; }
    int32_t MaxY() const { return FMaxY; }

    void CheckX(int32_t v);
    void CheckY(int32_t v);
    // Fits the extent into the rectangle with a margin of 10 pixels.  A list
    // without extent in a direction (all x equal, or nothing added) is drawn
    // in the middle of the rectangle in that direction.
    void SetWindow(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    int32_t Xw2c(int32_t v) const;
    int32_t Yw2c(int32_t v) const;
    // Sets the canvas's pen (and brush) of line type n; throws
    // std::out_of_range for an unknown number.
    void SetLineType(int32_t n);

    int32_t FMinX = INT32_MAX, FMinY = INT32_MAX, FMaxX = -INT32_MAX, FMaxY = -INT32_MAX;
    int32_t cw = 600, cl = 10, ch = 600, ct = 10;
    TCanvas* Canvas = nullptr;
    TLineTypes LineTypes;
    int32_t LastLineTypeNo = -1;
};

class TDisplayItem {
public:
    virtual ~TDisplayItem() = default;
    virtual void Paint(TPainter& painter) const = 0;
};

class TDisplayLine : public TDisplayItem {
public:
    TDisplayLine(int32_t lineTypeNo, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
        : LineTypeNo(lineTypeNo), x0(x0), y0(y0), x1(x1), y1(y1) {}
    void Paint(TPainter& painter) const override;
    int32_t LineTypeNo, x0, y0, x1, y1;
};

class TDisplayCircle : public TDisplayItem {
public:
    TDisplayCircle(int32_t lineTypeNo, int32_t x0, int32_t y0, int32_t r)
        : LineTypeNo(lineTypeNo), x0(x0), y0(y0), r(r) {}
    void Paint(TPainter& painter) const override;
    int32_t LineTypeNo, x0, y0, r;
};

class TDisplayList {
public:
    void AddLine(int32_t lineTypeNo, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    void AddCircle(int32_t lineTypeNo, int32_t x0, int32_t y0, int32_t r);
    // Paints the items in the order they were added.
    void Paint();
    size_t Count() const { return items_.size(); }
    const TDisplayItem& Item(size_t i) const { return *items_.at(i); }
    TPainter Painter;

private:
    std::vector<std::unique_ptr<TDisplayItem>> items_;
};

// The most lists the print form holds: a building has far fewer walls, and a
// count from a faulty host must not exhaust the memory (each list carries its
// own painter and pens).
inline constexpr int32_t kMaxDisplayLists = 10000;

class TDisplayLists {
public:
    // Frees all lists and makes n empty ones.  Throws std::out_of_range for n
    // outside 0..kMaxDisplayLists, leaving the lists as they were.
    void SetCount(int32_t n);
    int32_t Count() const { return static_cast<int32_t>(lists_.size()); }
    // Throws std::out_of_range for an index outside the lists.
    TDisplayList& Items(int32_t i);
    void AddLine(int32_t i, int32_t lineTypeNo, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    void AddCircle(int32_t i, int32_t lineTypeNo, int32_t x0, int32_t y0, int32_t r);
    void Paint(int32_t i);
    // The picture before the host sends anything: gable and block patterns.
    void SetDefaultList();

private:
    std::vector<std::unique_ptr<TDisplayList>> lists_;
};

}  // namespace oskel
