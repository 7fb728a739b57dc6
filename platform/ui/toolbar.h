// Tool bars: a row (or column, when docked at a side) of command buttons.
// Buttons take their state from update-UI on idle; a click sends the
// button's command from the bar's frame.  A derived bar can take over the
// mouse (OnLButtonDown/Up, OnRButtonDown/Up) and use HitTest to find the
// button under the pointer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/control_bar.h"

namespace platform {

inline constexpr int AFX_IDW_TOOLBAR = 0xE800;
inline constexpr int AFX_IDW_STATUS_BAR = 0xE801;

// Control styles of a tool bar.
inline constexpr unsigned TBSTYLE_TOOLTIPS = 0x0100;
inline constexpr unsigned TBSTYLE_FLAT = 0x0800;

// A tool bar's buttons as the program's resources give them: image size and
// command ids in order, ID_SEPARATOR for a gap.
struct ToolBarLayout {
    int id = 0;
    Size imageSize{16, 15};
    std::vector<CommandId> buttons;
};
void RegisterToolBarLayout(ToolBarLayout layout);
const ToolBarLayout* FindToolBarLayout(int id);

class ToolBar : public ControlBar {
public:
    // Gap between buttons where the layout has a separator.
    static constexpr int kSeparatorWidth = 8;
    // Room for the gripper before the first button.
    static constexpr int kGripperSpace = 8;

    // `style` holds window style and bar style bits together.
    bool CreateEx(Frame& frame, unsigned controlStyle = TBSTYLE_FLAT,
                  unsigned style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                  int id = AFX_IDW_TOOLBAR);
    // Buttons of a registered layout; false when there is none.
    bool LoadToolBar(int layoutId);
    bool SetButtons(const std::vector<CommandId>& ids);
    // Buttons are the image size plus 7 by 7 pixels, as usual.
    void SetSizes(Size button, Size image);
    Size GetButtonSize() const { return buttonSize_; }
    unsigned GetControlStyle() const { return controlStyle_; }

    int GetCount() const { return static_cast<int>(buttons_.size()); }
    CommandId GetItemID(int index) const;
    int CommandToIndex(CommandId id) const;
    // In the bar's client coordinates; empty for an index out of range.
    Rect GetItemRect(int index) const;
    // The button under a client point, -1 for none (separators are no
    // buttons).
    int HitTest(Point p) const;

    bool IsButtonEnabled(int index) const;
    int GetButtonCheck(int index) const;
    bool IsButtonPressed(int index) const { return index >= 0 && index == pressed_; }
    void SetButtonTip(int index, std::string_view tip);
    std::string GetButtonTip(int index) const;

    void OnUpdateCmdUI(CommandTarget& target, bool disableIfNoHandler) override;
    Size CalcFixedLayout(bool stretch, bool horizontal) override;

    // The default mouse handling: a left press on an enabled button, then a
    // release on the same button sends its command.
    void OnLButtonDown(unsigned flags, Point p) override;
    void OnLButtonUp(unsigned flags, Point p) override;

private:
    struct Button {
        CommandId id;
        bool enabled = true;
        int check = 0;
        std::string tip;
    };
    void Layout();

    std::vector<Button> buttons_;
    std::vector<Rect> rects_;
    Size buttonSize_{23, 22};
    Size imageSize_{16, 15};
    unsigned controlStyle_ = 0;
    int pressed_ = -1;
};

}  // namespace platform
