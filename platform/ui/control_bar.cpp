/*
 * Ties a bar to its frame: CreateBar registers it, Dock and Float change its place and ask the
 * frame for a new layout, and OnDestroy or the destructor takes it out again. owner_ is non-null
 * while the bar counts as registered. The other methods test it before they call the frame.
 */
#include "platform/ui/control_bar.h"

#include <string>

#include "platform/ui/frame.h"

namespace platform {

ControlBar::~ControlBar() {
    if (owner_) owner_->RemoveControlBar(*this);
}

bool ControlBar::CreateBar(Frame& frame, int id, unsigned windowStyle, unsigned barStyle,
                           std::string_view title) {
    barStyle_ = barStyle;
    if (barStyle & CBRS_ALIGN_LEFT) side_ = DockSide::Left;
    if (barStyle & CBRS_ALIGN_RIGHT) side_ = DockSide::Right;
    if (barStyle & CBRS_ALIGN_BOTTOM) side_ = DockSide::Bottom;
    // The tests run in turn, so with several alignment bits the last match wins: left with top
    // gives Top. With none, side_ keeps its value.
    if (barStyle & CBRS_ALIGN_TOP) side_ = DockSide::Top;
    owner_ = &frame;
    row_ = frame.NewDockRow();
    frame.AddControlBar(*this);
    CreateStruct cs;
    cs.title = std::string(title);
    cs.style = windowStyle | WS_CHILD;
    cs.id = id;
    cs.parent = &frame;
    if (!Create(cs)) {
        // Undoes the registration made before Create; clearing owner_ then keeps the destructor
        // from removing the bar again.
        frame.RemoveControlBar(*this);
        owner_ = nullptr;
        return false;
    }
    return true;
}

void ControlBar::Dock(DockSide side) {
    if (side == DockSide::Floating) {
        Float(floatAt_);
        return;
    }
    side_ = side;
    barStyle_ &= ~(CBRS_ALIGN_ANY | CBRS_FLOATING);
    switch (side) {
        case DockSide::Top:
            barStyle_ |= CBRS_ALIGN_TOP;
            break;
        case DockSide::Bottom:
            barStyle_ |= CBRS_ALIGN_BOTTOM;
            break;
        case DockSide::Left:
            barStyle_ |= CBRS_ALIGN_LEFT;
            break;
        case DockSide::Right:
            barStyle_ |= CBRS_ALIGN_RIGHT;
            break;
        case DockSide::Floating:
            break;
    }
    if (owner_) owner_->RecalcLayout();
}

void ControlBar::Float(Point at) {
    side_ = DockSide::Floating;
    floatAt_ = at;
    barStyle_ |= CBRS_FLOATING;
    if (owner_) owner_->RecalcLayout();
}

void ControlBar::OnDestroy() {
    if (owner_) owner_->RemoveControlBar(*this);
    owner_ = nullptr;
}

}  // namespace platform
