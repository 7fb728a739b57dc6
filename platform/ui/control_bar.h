// Bars along the edges of a frame: tool bars, the status bar and dockable
// bars that host a form.  A bar registers with its frame when it is
// created; the frame sends it update-UI on idle and saves and restores the
// layout of all its bars (visible, docking side, floating position) in the
// profile.
#pragma once

#include <string_view>
#include <utility>

#include "platform/ui/paint_list.h"
#include "platform/ui/window.h"

namespace platform {

class Frame;

// Bar styles, with their usual values.
inline constexpr unsigned CBRS_FLOATING = 0x0001;
inline constexpr unsigned CBRS_SIZE_FIXED = 0x0002;
inline constexpr unsigned CBRS_SIZE_DYNAMIC = 0x0004;
inline constexpr unsigned CBRS_HIDE_INPLACE = 0x0008;
inline constexpr unsigned CBRS_TOOLTIPS = 0x0010;
inline constexpr unsigned CBRS_FLYBY = 0x0020;
inline constexpr unsigned CBRS_FLOAT_MULTI = 0x0040;
inline constexpr unsigned CBRS_BORDER_3D = 0x0080;
inline constexpr unsigned CBRS_BORDER_LEFT = 0x0100;
inline constexpr unsigned CBRS_BORDER_TOP = 0x0200;
inline constexpr unsigned CBRS_BORDER_RIGHT = 0x0400;
inline constexpr unsigned CBRS_BORDER_BOTTOM = 0x0800;
inline constexpr unsigned CBRS_BORDER_ANY = 0x0F00;
inline constexpr unsigned CBRS_ALIGN_LEFT = 0x1000;
inline constexpr unsigned CBRS_ALIGN_TOP = 0x2000;
inline constexpr unsigned CBRS_ALIGN_RIGHT = 0x4000;
inline constexpr unsigned CBRS_ALIGN_BOTTOM = 0x8000;
inline constexpr unsigned CBRS_ALIGN_ANY = 0xF000;
inline constexpr unsigned CBRS_GRIPPER = 0x00400000;
inline constexpr unsigned CBRS_LEFT = CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT;
inline constexpr unsigned CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
inline constexpr unsigned CBRS_RIGHT = CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT;
inline constexpr unsigned CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;

// The bits of a combined style that are bar styles (the low word and the
// gripper); the rest are window styles.
inline constexpr unsigned kBarStyleMask = 0x0040FFFFu;

enum class DockSide { Top, Bottom, Left, Right, Floating };

class ControlBar : public Window {
public:
    ControlBar() = default;
    ~ControlBar() override;

    // Creates the bar as a child of `frame` and registers it there.
    bool CreateBar(Frame& frame, int id, unsigned windowStyle, unsigned barStyle,
                   std::string_view title = {});
    Frame* GetOwnerFrame() const { return owner_; }

    unsigned GetBarStyle() const { return barStyle_; }
    void SetBarStyle(unsigned style) { barStyle_ = style; }
    // The sides (CBRS_ALIGN_*) the bar may dock on; 0 forbids docking.
    void EnableDocking(unsigned alignMask) { dockMask_ = alignMask; }
    unsigned GetDockingMask() const { return dockMask_; }
    DockSide GetDockSide() const { return side_; }
    bool IsFloating() const { return side_ == DockSide::Floating; }
    // Docks on a side (the bar's alignment bits follow) or floats at `at`.
    void Dock(DockSide side);
    void Float(Point at);
    Point GetFloatPosition() const { return floatAt_; }
    // Docked bars of one side that share a row sit side by side in it;
    // each bar starts in a row of its own.
    int GetDockRow() const { return row_; }
    void SetDockRow(int row) { row_ = row; }

    // Sends update-UI for the bar's elements through `target`.
    virtual void OnUpdateCmdUI(CommandTarget& /*target*/, bool /*disableIfNoHandler*/) {}
    // The size the bar wants when docked along a side of the given length.
    virtual Size CalcFixedLayout(bool /*stretch*/, bool /*horizontal*/) {
        return GetWindowRect().GetSize();
    }

    void OnDestroy() override;

    // What a side with a border bit gives up to its border.
    static constexpr int kBorderCx = 2;
    static constexpr int kBorderCy = 2;
    // Room kept inside the bar before and after its items across the bar
    // (above and below them on a bar docked at the top or bottom).
    static constexpr int kTopBorder = 2;
    static constexpr int kBottomBorder = 2;

    // The bar's own drawing around its items (borders, gripper) in window
    // coordinates.  The backend calls OnNcPaint whenever it paints the bar
    // and renders what GetNcPaint holds afterwards; an empty description
    // leaves the bar to the backend's own look, which is what a plain bar
    // does.  A bar that draws itself builds the description from
    // DrawBorders (which shrinks `rect` by the borders it drew) and
    // DrawGripper.
    virtual void OnNcPaint() {}
    virtual void DrawBorders(PaintList& /*dc*/, Rect& /*rect*/) {}
    virtual void DrawGripper(PaintList& /*dc*/, const Rect& /*rect*/) {}
    const PaintList& GetNcPaint() const { return ncPaint_; }

protected:
    void SetNcPaint(PaintList paint) { ncPaint_ = std::move(paint); }

private:
    PaintList ncPaint_;
    Frame* owner_ = nullptr;
    unsigned barStyle_ = 0;
    unsigned dockMask_ = 0;
    DockSide side_ = DockSide::Top;
    Point floatAt_;
    int row_ = 0;
};

}  // namespace platform
