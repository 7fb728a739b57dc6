// A dockable bar that the user can resize: it keeps one size for docking
// along the top or bottom, one for the sides and one for floating, a
// minimum size, and whether it shows a caption with a hide button.  Its
// sizes are saved per bar in the profile ("<section>-SCBar-<id>").  Bars
// that host a form derive from it.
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
};

}  // namespace platform
