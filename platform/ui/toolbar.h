// Tool bars: a row (or column, when docked at a side) of command buttons.
// Buttons take their state from update-UI on idle; a click sends the
// button's command from the bar's frame.  A derived bar can take over the
// mouse (OnLButtonDown/Up, OnRButtonDown/Up) and use HitTest to find the
// button under the pointer.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/control_bar.h"
#include "platform/ui/image.h"

namespace platform {

inline constexpr int AFX_IDW_TOOLBAR = 0xE800;
inline constexpr int AFX_IDW_STATUS_BAR = 0xE801;

// Button styles.  A check box keeps its pressed state between clicks; every
// button shows the check that update-UI gives it.
inline constexpr unsigned TBBS_BUTTON = 0x0000;
inline constexpr unsigned TBBS_CHECKBOX = 0x0002;

// Control styles of a tool bar.
inline constexpr unsigned TBSTYLE_TOOLTIPS = 0x0100;
inline constexpr unsigned TBSTYLE_FLAT = 0x0800;

// A tool bar's buttons as the program's resources give them: image size,
// command ids in order (ID_SEPARATOR for a gap) and the bitmap: the button
// images side by side, one imageSize wide for each button that is no
// separator, in button order.  An empty bitmap leaves the images to the
// backend (it shows the buttons' tips).
struct ToolBarLayout {
    int id = 0;
    Size imageSize{16, 15};
    std::vector<CommandId> buttons;
    Image bitmap;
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
    unsigned GetButtonStyle(int index) const;
    void SetButtonStyle(int index, unsigned style);
    // The image of a button from the loaded layout's bitmap; empty for a
    // separator or a layout without bitmap.
    Image GetButtonImage(int index) const;
    bool IsButtonPressed(int index) const { return index >= 0 && index == pressed_; }
    void SetButtonTip(int index, std::string_view tip);
    std::string GetButtonTip(int index) const;

    void OnUpdateCmdUI(CommandTarget& target, bool disableIfNoHandler) override;
    Size CalcFixedLayout(bool stretch, bool horizontal) override;

    // The default mouse handling: a left press on an enabled button, then a
    // release on the same button sends its command; a right release on a
    // button calls the button callback.
    void OnLButtonDown(unsigned flags, Point p) override;
    void OnLButtonUp(unsigned flags, Point p) override;
    void OnRButtonUp(unsigned flags, Point p) override;

    // Called with the command of a button the right mouse button was
    // released on and the screen point of the release.
    using ButtonCallback = std::function<void(CommandId id, Point screen)>;
    void SetButtonCallback(ButtonCallback callback) { callback_ = std::move(callback); }

    // What a user does with a button (a toolkit backend, tests): a click
    // sends the command of an enabled button from the bar's frame; a check
    // box flips its check first.  A right click calls the button callback.
    // Virtual, so a bar that records its clicks sees these too.
    virtual void UserClickButton(int index);
    virtual void UserRightClickButton(int index, Point screen);

private:
    struct Button {
        CommandId id;
        bool enabled = true;
        int check = 0;
        unsigned style = TBBS_BUTTON;
        std::string tip;
        Image image;
    };
    void Layout();

    std::vector<Button> buttons_;
    std::vector<Rect> rects_;
    Size buttonSize_{23, 22};
    Size imageSize_{16, 15};
    unsigned controlStyle_ = 0;
    int pressed_ = -1;
    ButtonCallback callback_;
};

}  // namespace platform
