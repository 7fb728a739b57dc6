/*
 * Records drawing calls as PaintOp values and later flattens them for a backend. The drawing
 * methods drop empty input and append to one ordered list; Fills walks that list without changing
 * it, copies texts, and splits each frame into edge fills. Order matters, since later operations
 * paint over earlier ones.
 */
#include "platform/ui/paint_list.h"

#include <utility>

namespace platform {

namespace {

PaintOp MakeOp(PaintOp::Kind kind, const Rect& rect, SysColor color, SysColor color2) {
    PaintOp op;
    op.kind = kind;
    op.rect = rect;
    op.color = color;
    op.color2 = color2;
    return op;
}

}  // namespace

void PaintList::FillSolidRect(const Rect& rect, SysColor color) {
    if (rect.IsEmpty()) return;
    ops_.push_back(MakeOp(PaintOp::Kind::Fill, rect, color, color));
}

void PaintList::Draw3dRect(const Rect& rect, SysColor topLeft, SysColor bottomRight) {
    if (rect.IsEmpty()) return;
    ops_.push_back(MakeOp(PaintOp::Kind::Frame3d, rect, topLeft, bottomRight));
}

void PaintList::DrawText(const Rect& rect, std::string_view text, SysColor color, SysFont font) {
    if (rect.IsEmpty() || text.empty()) return;
    PaintOp op = MakeOp(PaintOp::Kind::Text, rect, color, color);
    op.text = std::string(text);
    op.font = font;
    ops_.push_back(std::move(op));
}

std::vector<PaintOp> PaintList::Fills() const {
    std::vector<PaintOp> fills;
    // Checks for emptiness again because splitting a thin frame can yield edges of no width or
    // height.
    auto fill = [&fills](Rect r, SysColor c) {
        if (!r.IsEmpty()) fills.push_back(MakeOp(PaintOp::Kind::Fill, r, c, c));
    };
    for (const PaintOp& op : ops_) {
        if (op.kind == PaintOp::Kind::Fill) {
            fill(op.rect, op.color);
            continue;
        }
        if (op.kind == PaintOp::Kind::Text) {
            fills.push_back(op);
            continue;
        }
        // For a rect {0, 0, 10, 5} the edges are top {0, 0, 9, 1}, left {0, 0, 1, 4}, right {9, 0,
        // 10, 5} and bottom {0, 4, 10, 5}; right and bottom exclude their far coordinate.
        const Rect& r = op.rect;
        // Top and left stop one pixel short of the far corners, which the
        // right and bottom edges take.
        fill({r.left, r.top, r.right - 1, r.top + 1}, op.color);
        fill({r.left, r.top, r.left + 1, r.bottom - 1}, op.color);
        fill({r.right - 1, r.top, r.right, r.bottom}, op.color2);
        fill({r.left, r.bottom - 1, r.right, r.bottom}, op.color2);
    }
    return fills;
}

}  // namespace platform
