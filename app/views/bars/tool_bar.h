// The tool bar of the main frame and the editor frames.  Besides sending
// the button's command like any tool bar, it remembers which button was
// pressed and released with which mouse button and key flags, and calls a
// callback the owner registers, one for each mouse button.  The plan frame
// reads the remembered left release to tell a click on its wall buttons
// from the same command typed on the keyboard; the right-button callbacks
// open the grid settings.  It draws its own borders and a double gripper.
#pragma once

#include "platform/ui/toolbar.h"

// Called with the button's command, the owner's context and the screen
// point of the release.  A left callback's result is the release's: the
// button then sends no command.
using ToolButtonCallback = bool (*)(platform::CommandId id, void* context, int screenX,
                                    int screenY);

class c_ToolBar : public platform::ToolBar {
public:
    c_ToolBar() = default;

    // Command of the button last released with that mouse button on the
    // button where it was pressed; -1 when none (or after the owner reset it).
    int m_leftReleaseId = -1;
    int m_rightReleaseId = -1;
    // The pressed button index as it was at the last release.
    int m_leftPressCopy = -1;
    int m_rightPressCopy = -1;
    // The button under the pointer at the button-down, -1 when none or after
    // the release.
    int m_leftPressed = -1;
    int m_rightPressed = -1;
    // Mouse key flags (MK_*) of the last release.
    unsigned m_leftReleaseFlags = 0;
    unsigned m_rightReleaseFlags = 0;
    void* m_leftContext = nullptr;
    void* m_rightContext = nullptr;
    ToolButtonCallback m_leftCallback = nullptr;
    ToolButtonCallback m_rightCallback = nullptr;

    void OnLButtonDown(unsigned flags, platform::Point p) override;
    void OnLButtonUp(unsigned flags, platform::Point p) override;
    void OnRButtonDown(unsigned flags, platform::Point p) override;
    void OnRButtonUp(unsigned flags, platform::Point p) override;

    // A toolkit that reports whole clicks (not presses and releases) lands
    // here: the click counts as a left press and release on the button, with
    // the key flags held at that moment.
    void UserClickButton(int index) override;
    void UserRightClickButton(int index, platform::Point screen) override;

    // The bar's own drawing: the borders over the window rectangle, the
    // background inside them, then the gripper.
    void OnNcPaint() override;
    // One-pixel lines in the button shadow colour on the sides whose border
    // bit is set (with the 3-D border style a highlight line one pixel
    // inside each); `rect` shrinks by the border widths on those sides.
    void DrawBorders(platform::PaintList& dc, platform::Rect& rect) override;
    // A docked bar with the gripper style gets two 3-D bars, 3 pixels
    // thick, at 1 and 4 pixels from its leading edge: upright for a bar
    // docked at the top or bottom, lying for one docked at a side.
    void DrawGripper(platform::PaintList& dc, const platform::Rect& rect) override;

private:
    // True while OnLButtonUp hands the release to the base, so the click
    // it sends is not recorded twice.
    bool inRelease_ = false;
};

// The mouse key flags held now (MK_*), from the backend's key state.
unsigned CurrentMouseKeyFlags();
