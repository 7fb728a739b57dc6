// What a window's own drawing paints, as a plain list of filled lines, 3-D
// frames and one-line texts in the window's coordinates.  The model has no device context:
// a window that draws parts of itself (a bar's borders and gripper) builds
// such a list, and the backend renders it on the real widget.  Colours are
// named by role, the way the system colours of buttons are, so each backend
// takes them from its own palette.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/geometry.h"

namespace platform {

// The system colours of three-dimensional elements and captions.
enum class SysColor {
    ButtonFace,       // the face of buttons and bars
    ButtonShadow,     // the dark edge
    ButtonHighlight,  // the lit edge
    ButtonText,       // glyphs on buttons
    ActiveCaption,    // the caption band of the active window
    CaptionText,      // text on that band
};

// The system fonts a text is drawn in.
enum class SysFont {
    SmallCaption,  // captions of tool windows and docking bars
};

struct PaintOp {
    enum class Kind {
        // `rect` filled with `color`; a line is one pixel thick.
        Fill,
        // A frame on the edge of `rect`: its top and left edges in `color`,
        // its right and bottom edges in `color2` (the right and bottom
        // edges win at the corners they share with the others).
        Frame3d,
        // `text` in `color` and `font` on one line, left-aligned and
        // vertically centred in `rect`, cut at its edges; the background
        // shows through.
        Text,
    };
    Kind kind = Kind::Fill;
    Rect rect;
    SysColor color = SysColor::ButtonFace;
    SysColor color2 = SysColor::ButtonFace;
    std::string text;
    SysFont font = SysFont::SmallCaption;
    friend bool operator==(const PaintOp&, const PaintOp&) = default;
};

class PaintList {
public:
    void FillSolidRect(const Rect& rect, SysColor color);
    // A line along one edge of a rectangle is simply a one pixel wide fill.
    void Line(const Rect& rect, SysColor color) { FillSolidRect(rect, color); }
    void Draw3dRect(const Rect& rect, SysColor topLeft, SysColor bottomRight);
    void DrawText(const Rect& rect, std::string_view text, SysColor color, SysFont font);

    const std::vector<PaintOp>& Ops() const { return ops_; }
    bool IsEmpty() const { return ops_.empty(); }
    void Clear() { ops_.clear(); }
    // The same picture as fills and texts, in painting order (each 3-D
    // frame becomes its four edges): what a backend renders.
    std::vector<PaintOp> Fills() const;

    friend bool operator==(const PaintList&, const PaintList&) = default;

private:
    std::vector<PaintOp> ops_;
};

}  // namespace platform
