#include "platform/ui/paint_list.h"

namespace platform {

void PaintList::FillSolidRect(const Rect& rect, SysColor color) {
    if (rect.IsEmpty()) return;
    ops_.push_back({PaintOp::Kind::Fill, rect, color, color});
}

void PaintList::Draw3dRect(const Rect& rect, SysColor topLeft, SysColor bottomRight) {
    if (rect.IsEmpty()) return;
    ops_.push_back({PaintOp::Kind::Frame3d, rect, topLeft, bottomRight});
}

std::vector<PaintOp> PaintList::Fills() const {
    std::vector<PaintOp> fills;
    auto fill = [&fills](Rect r, SysColor c) {
        if (!r.IsEmpty()) fills.push_back({PaintOp::Kind::Fill, r, c, c});
    };
    for (const PaintOp& op : ops_) {
        if (op.kind == PaintOp::Kind::Fill) {
            fill(op.rect, op.color);
            continue;
        }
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
