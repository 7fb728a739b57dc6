/*
 * Collects drawing steps in call order; each drawing method appends one ControlPaintOp with the
 * fields its kind needs and the rest at their defaults.
 */
#include "platform/ui/control_paint.h"

#include <utility>

namespace platform {

void ControlPaint::FillRect(const Rect& rect, std::uint32_t color) {
    ControlPaintOp op;
    op.kind = ControlPaintOp::Kind::Fill;
    op.rect = rect;
    op.color = color;
    ops_.push_back(std::move(op));
}

void ControlPaint::FillGradient(const Rect& rect, std::uint32_t top, std::uint32_t bottom) {
    ControlPaintOp op;
    op.kind = ControlPaintOp::Kind::Gradient;
    op.rect = rect;
    op.color = top;
    op.color2 = bottom;
    ops_.push_back(std::move(op));
}

void ControlPaint::Text(const Rect& rect, std::string_view text, std::uint32_t color,
                        PaintAlign align, bool wordBreak) {
    ControlPaintOp op;
    op.kind = ControlPaintOp::Kind::Text;
    op.rect = rect;
    op.color = color;
    op.text = std::string(text);
    op.align = align;
    op.wordBreak = wordBreak;
    ops_.push_back(std::move(op));
}

void ControlPaint::Picture(Point at, Image image) {
    ControlPaintOp op;
    op.kind = ControlPaintOp::Kind::Picture;
    // The size is read before image is moved into op; afterwards its fields could not be relied
    // on. A 16 by 16 picture at (10, 5) gets the rect (10, 5, 26, 21).
    op.rect = {at.x, at.y, at.x + image.width, at.y + image.height};
    op.image = std::move(image);
    ops_.push_back(std::move(op));
}

}  // namespace platform
