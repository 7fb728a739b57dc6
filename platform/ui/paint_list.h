// What a window's own drawing paints, as a plain list of filled lines and
// 3-D frames in the window's coordinates.  The model has no device context:
// a window that draws parts of itself (a bar's borders and gripper) builds
// such a list, and the backend renders it on the real widget.  Colours are
// named by role, the way the system colours of buttons are, so each backend
// takes them from its own palette.
#pragma once

#include <vector>

#include "platform/ui/geometry.h"

namespace platform {

// The system colours of three-dimensional elements.
enum class SysColor {
    ButtonFace,       // the face of buttons and bars
    ButtonShadow,     // the dark edge
    ButtonHighlight,  // the lit edge
};

struct PaintOp {
    enum class Kind {
        // `rect` filled with `color`; a line is one pixel thick.
        Fill,
        // A frame on the edge of `rect`: its top and left edges in `color`,
        // its right and bottom edges in `color2` (the right and bottom
        // edges win at the corners they share with the others).
        Frame3d,
    };
    Kind kind = Kind::Fill;
    Rect rect;
    SysColor color = SysColor::ButtonFace;
    SysColor color2 = SysColor::ButtonFace;
    friend bool operator==(const PaintOp&, const PaintOp&) = default;
};

class PaintList {
public:
    void FillSolidRect(const Rect& rect, SysColor color);
    // A line along one edge of a rectangle is simply a one pixel wide fill.
    void Line(const Rect& rect, SysColor color) { FillSolidRect(rect, color); }
    void Draw3dRect(const Rect& rect, SysColor topLeft, SysColor bottomRight);

    const std::vector<PaintOp>& Ops() const { return ops_; }
    bool IsEmpty() const { return ops_.empty(); }
    void Clear() { ops_.clear(); }
    // The same picture as fills only, in painting order (each 3-D frame
    // becomes its four edges): what a backend renders.
    std::vector<PaintOp> Fills() const;

    friend bool operator==(const PaintList&, const PaintList&) = default;

private:
    std::vector<PaintOp> ops_;
};

}  // namespace platform
