/*
 * Records lines and circles per list and replays them onto a canvas, scaled to fit a rectangle.
 * Adding an item also widens the extent in the list's own TPainter, so SetWindow has to run after
 * the last item is added and before Paint; otherwise the scale belongs to an older extent.
 * Painting walks the items in order, and each one selects its line type through the painter and
 * converts its coordinates with Xw2c and Yw2c. TDisplayLists owns the lists and checks the index
 * before it passes a call on.
 */
#include "kernel/display_lists.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace oskel {

namespace {

// Canvas coordinates are kept well inside the integer range.
int32_t CanvasRound(double v) {
    // SetWindow can produce such values: a vertical line in a rectangle 20 pixels wide gives 0
    // times infinity, which is NaN. The clamp comes before the rounding because the cast needs a
    // value that fits int32_t.
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::lround(std::clamp(v, -1e9, 1e9)));
}

}  // namespace

// The order of the pushes is the numbering: 0 to 2 black, 3 to 5 red, 6 to 8 blue, 9 to 11 green.
// Items store only the number, so an entry inserted in between would change the pens of existing
// drawings.
TLineTypes::TLineTypes() {
    const TColor red = Rgb(255, 0, 0), blue = Rgb(0, 0, 255), green = Rgb(0, 128, 0);
    for (int w = 1; w <= 3; ++w) items_.push_back({clBlack, w, false});
    for (int w = 1; w <= 3; ++w) items_.push_back({red, w, false});
    for (int w = 1; w <= 3; ++w) items_.push_back({blue, w, false});
    items_.push_back({green, 1, false});
    items_.push_back({green, 2, false});
    items_.push_back({green, 3, true});
}

const TLineType& TLineTypes::Items(int32_t no) const {
    if (no < 0 || static_cast<size_t>(no) >= items_.size()) {
        throw std::out_of_range("line type " + std::to_string(no) + " outside 0.." +
                                std::to_string(items_.size() - 1));
    }
    return items_[static_cast<size_t>(no)];
}

// ---------------------------------------------------------------------------

void TPainter::CheckX(int32_t v) {
    // Two separate tests, not else-if: the extent starts inverted, so the first value has to
    // become both minimum and maximum.
    if (v < FMinX) FMinX = v;
    if (v > FMaxX) FMaxX = v;
}

void TPainter::CheckY(int32_t v) {
    if (v < FMinY) FMinY = v;
    if (v > FMaxY) FMaxY = v;
}

void TPainter::SetWindow(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const double spanX = std::max(0.0, double(FMaxX) - FMinX);
    const double spanY = std::max(0.0, double(FMaxY) - FMinY);
    double a = 1;
    if (spanX > 0) {
        a = spanY / spanX;
    } else if (spanY > 0) {
        // Infinity leads a vertical line into the height-bound branch, where cw becomes 0 and cl
        // the middle.
        a = std::numeric_limits<double>::infinity();
    }
    const int32_t w = x1 - x0;
    const int32_t h = y1 - y0;
    // True when the height limits the scale. An extent of 1750 by 2000 in a 220 by 220 rectangle
    // has a = 1.14 against 1, so ch is 200, cw 175 and cl 22 from the left edge.
    if (w - 20 > 0 && a > double(h - 20) / double(w - 20)) {
        ch = h - 20;
        ct = y0 + 10;
        cw = CanvasRound(double(h - 20) / a);
        cl = x0 + (w - cw) / 2;
    } else {
        cw = w - 20;
        cl = x0 + 10;
        ch = CanvasRound(double(w - 20) * a);
        ct = y0 + (h - ch) / 2;
    }
}

int32_t TPainter::Xw2c(int32_t v) const {
    const double span = double(FMaxX) - FMinX;
    if (span <= 0) return CanvasRound(cl + cw / 2.0);
    return CanvasRound((double(v) - FMinX) / span * cw + cl);
}

int32_t TPainter::Yw2c(int32_t v) const {
    const double span = double(FMaxY) - FMinY;
    if (span <= 0) return CanvasRound(ct + ch / 2.0);
    // Measured from FMaxY, so the highest world value lands on ct, the top edge, and FMinY on ct +
    // ch.
    return CanvasRound((double(FMaxY) - v) / span * ch + ct);
}

void TPainter::SetLineType(int32_t n) {
    if (n == LastLineTypeNo) return;
    const TLineType& type = LineTypes.Items(n);  // an unknown type throws before anything changes
    LastLineTypeNo = n;
    if (!Canvas) return;
    Canvas->SetPen(type.Color, type.Width);
    if (type.Fill) {
        Canvas->SetBrushSolid(type.Color);
    } else {
        Canvas->SetBrushClear();
    }
}

// ---------------------------------------------------------------------------

void TDisplayLine::Paint(TPainter& painter) const {
    painter.SetLineType(LineTypeNo);
    if (!painter.Canvas) return;
    painter.Canvas->MoveTo(painter.Xw2c(x0), painter.Yw2c(y0));
    painter.Canvas->LineTo(painter.Xw2c(x1), painter.Yw2c(y1));
}

void TDisplayCircle::Paint(TPainter& painter) const {
    painter.SetLineType(LineTypeNo);
    if (!painter.Canvas) return;
    const auto clampInt = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    // The box is computed in 64 bits because x0 + r can exceed int32_t. As y is flipped, the first
    // corner is the lower one on the canvas.
    painter.Canvas->Ellipse(
        painter.Xw2c(clampInt(int64_t(x0) - r)), painter.Yw2c(clampInt(int64_t(y0) - r)),
        painter.Xw2c(clampInt(int64_t(x0) + r)), painter.Yw2c(clampInt(int64_t(y0) + r)));
}

void TDisplayList::AddLine(int32_t lineTypeNo, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    Painter.CheckX(x0);
    Painter.CheckY(y0);
    Painter.CheckX(x1);
    Painter.CheckY(y1);
    // The line type number is stored unchecked; a wrong one throws only when the item is painted.
    items_.push_back(std::make_unique<TDisplayLine>(lineTypeNo, x0, y0, x1, y1));
}

void TDisplayList::AddCircle(int32_t lineTypeNo, int32_t x0, int32_t y0, int32_t r) {
    const auto clampInt = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    // The same clamped box that TDisplayCircle::Paint uses, so the extent covers the whole circle
    // and not just its centre.
    Painter.CheckX(clampInt(int64_t(x0) - r));
    Painter.CheckY(clampInt(int64_t(y0) - r));
    Painter.CheckX(clampInt(int64_t(x0) + r));
    Painter.CheckY(clampInt(int64_t(y0) + r));
    items_.push_back(std::make_unique<TDisplayCircle>(lineTypeNo, x0, y0, r));
}

void TDisplayList::Paint() {
    for (const auto& item : items_) item->Paint(Painter);
}

void TDisplayLists::SetCount(int32_t n) {
    if (n < 0 || n > kMaxDisplayLists) {
        throw std::out_of_range("number of display lists " + std::to_string(n) + " outside 0.." +
                                std::to_string(kMaxDisplayLists));
    }
    // References obtained from Items end here. Later growth of the vector does not move the lists,
    // since it holds pointers.
    lists_.clear();
    for (int32_t i = 0; i < n; ++i) lists_.push_back(std::make_unique<TDisplayList>());
}

TDisplayList& TDisplayLists::Items(int32_t i) {
    if (i < 0 || i >= Count()) {
        throw std::out_of_range("display list " + std::to_string(i) + " outside 0.." +
                                std::to_string(Count() - 1));
    }
    return *lists_[static_cast<size_t>(i)];
}

void TDisplayLists::AddLine(int32_t i, int32_t lineTypeNo, int32_t x0, int32_t y0, int32_t x1,
                            int32_t y1) {
    Items(i).AddLine(lineTypeNo, x0, y0, x1, y1);
}

void TDisplayLists::AddCircle(int32_t i, int32_t lineTypeNo, int32_t x0, int32_t y0, int32_t r) {
    Items(i).AddCircle(lineTypeNo, x0, y0, r);
}

void TDisplayLists::Paint(int32_t i) {
    Items(i).Paint();
}

void TDisplayLists::SetDefaultList() {
    SetCount(4);
    auto bay = [](TDisplayList& list, int i, int j, int firstColumn, int diagonal) {
        const int x = j * 1750;
        const int y = i * 2000;
        if (i == 0) list.AddLine(5, x, y + 300, x + 1750, y + 300);
        list.AddLine(5, x, y + 2000, x + 1750, y + 2000);
        if (j == diagonal) list.AddLine(8, x, y + 300, x + 1750, y + 1700);
        // Each bay draws only its right upright, so the first bay of a row adds the left one.
        if (j == firstColumn) list.AddLine(2, x, y, x, y + 2000);
        list.AddLine(2, x + 1750, y, x + 1750, y + 2000);
        if (i % 3 == 2 && j % 3 == 1) list.AddCircle(11, x + 1750, y + 1500, 150);
    };
    auto gable = [&](TDisplayList& list) {
        // First and last column per row: three full rows of seven bays, then 5, 3 and 1. Column 3
        // is in every row, so its diagonals run up to the top.
        const int first[6] = {0, 0, 0, 1, 2, 3};
        const int last[6] = {6, 6, 6, 5, 4, 3};
        for (int i = 0; i < 6; ++i) {
            for (int j = first[i]; j <= last[i]; ++j) bay(list, i, j, first[i], 3);
        }
    };
    auto block = [&](TDisplayList& list) {
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j <= 8; ++j) bay(list, i, j, 0, 2);
        }
    };
    gable(Items(0));
    block(Items(1));
    gable(Items(2));
    block(Items(3));
}

}  // namespace oskel
