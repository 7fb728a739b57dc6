// What a control drawn by the program (ControlKind::Custom: a preview, a
// grid, a swatch) shows, as a plain list of drawing steps in the control's
// client coordinates.  The dialog builds it in Dialog::OnDrawControl; the
// backend renders it on the real widget whenever that is painted.  Colours
// are 0x00BBGGRR.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/image.h"

namespace platform {

enum class PaintAlign { Left, Right, Center };

struct ControlPaintOp {
    enum class Kind {
        Fill,      // `rect` in `color`
        Gradient,  // `rect` from `color` at the top to `color2` at the bottom
        Text,      // `text` in `color` inside `rect`, vertically centred (or
                   // from the top when it breaks into lines)
        Picture,   // `image` with its top-left corner at `rect`'s
    };
    Kind kind = Kind::Fill;
    Rect rect;
    std::uint32_t color = 0;
    std::uint32_t color2 = 0;
    std::string text;
    PaintAlign align = PaintAlign::Left;
    bool wordBreak = false;
    Image image;
};

class ControlPaint {
public:
    void FillRect(const Rect& rect, std::uint32_t color);
    void FillGradient(const Rect& rect, std::uint32_t top, std::uint32_t bottom);
    void Text(const Rect& rect, std::string_view text, std::uint32_t color,
              PaintAlign align = PaintAlign::Left, bool wordBreak = false);
    void Picture(Point at, Image image);

    const std::vector<ControlPaintOp>& Ops() const { return ops_; }
    bool IsEmpty() const { return ops_.empty(); }

private:
    std::vector<ControlPaintOp> ops_;
};

}  // namespace platform
