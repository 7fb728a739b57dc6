// A dockable bar that the user can resize: it keeps one size for docking
// along the top or bottom, one for the sides and one for floating, a
// minimum size, and whether it shows a caption with a hide button.  Its
// sizes are saved per bar in the profile ("<section>-SCBar-<id>").  Bars
// that host a form derive from it.
//
// A docked bar shows a caption band along its top edge: its title and a
// hide button at the right end.  The toolkit draws that band in its own
// look unless the bar paints it (PaintsCaption, PaintCaption); a floating
// bar's caption is always the toolkit's window title.
#pragma once

#include <string_view>

#include "platform/ui/control_bar.h"

namespace platform {

class SizingControlBar : public ControlBar {
public:
    // style: window and bar style bits together, as for tool bars.
    bool Create(std::string_view title, Frame& frame, Size size, bool gripper, int id,
                unsigned style = WS_CHILD | WS_VISIBLE | CBRS_TOP);

    Size GetHorzSize() const { return horz_; }
    Size GetVertSize() const { return vert_; }
    Size GetFloatSize() const { return float_; }
    void SetHorzSize(Size s) { horz_ = Clamp(s); }
    void SetVertSize(Size s) { vert_ = Clamp(s); }
    void SetFloatSize(Size s) { float_ = Clamp(s); }
    Size GetMinSize() const { return min_; }
    void SetMinSize(Size s);
    bool HasGripper() const { return gripper_; }

    // The size for the side the bar is on now.
    Size CalcFixedLayout(bool stretch, bool horizontal) override;
    // The user drags the bar's edge: the size of the current side changes
    // (never below the minimum) and the bar is laid out again.
    void UserResize(Size size);

    // --- caption ---------------------------------------------------------------
    // Whether the bar shows its caption band now: a docked bar does.
    bool IsCaptionShown() const { return IsCreated() && !IsFloating(); }
    // True for a bar whose PaintCaption draws the docked caption; the
    // backend then shows that drawing instead of its own title band.
    virtual bool PaintsCaption() const { return false; }
    // The caption painting hook: draws the caption band `rect` (window
    // coordinates) into `dc`.  The bar itself draws nothing, which leaves
    // the caption to the toolkit.
    virtual void PaintCaption(PaintList& dc, const Rect& rect);
    // The hide button on a caption band: an 11-pixel square (smaller on a
    // low band) 2 pixels from its right end, vertically centred.
    static Rect HideButtonRect(const Rect& caption);
    // Paints the hide button: a cross in the button text colour, sunken
    // while it is held down.
    void DrawHideButton(PaintList& dc, const Rect& caption) const;
    // The backend paints the caption band at `rect`: what PaintCaption
    // draws there.  The band is remembered for the clicks on it.
    PaintList DescribeCaption(const Rect& rect);
    Rect GetCaptionRect() const { return caption_; }
    // The left button goes down or up on the caption band (window
    // coordinates).  Pressing and releasing on the hide button hides the
    // bar through its frame, as the window menu does.  True when the point
    // is on the hide button (the toolkit leaves every other click on the
    // band to its own handling: dragging, floating).
    bool OnCaptionButtonDown(Point p);
    bool OnCaptionButtonUp(Point p);
    bool IsHideButtonPressed() const { return hidePressed_; }

    void SaveState(std::string_view section) const;
    // Missing or nonsensical values keep the present sizes.
    void LoadState(std::string_view section);

private:
    Size Clamp(Size s) const;
    Size horz_{200, 100};
    Size vert_{200, 100};
    Size float_{200, 100};
    Size min_{16, 16};
    bool gripper_ = true;
    Rect caption_;
    bool hidePressed_ = false;
};

}  // namespace platform
