/*
 * Lays out a row or column of command buttons and turns mouse input into commands. Layouts are
 * registered by id, and LoadToolBar builds the buttons from one and cuts their images out of its
 * bitmap. Layout keeps rects_ parallel to buttons_, and HitTest relies on that, so any change to
 * the buttons or their size must run it again. A left press is remembered by index, and a release
 * on the same button goes through UserClickButton to the owner frame.
 */
#include "platform/ui/toolbar.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/ui/frame.h"

namespace platform {
namespace {

std::map<int, ToolBarLayout>& Layouts() {
    // Built on first use, so a layout can be registered even while other static objects are still
    // being initialised.
    static std::map<int, ToolBarLayout> layouts;
    return layouts;
}

}  // namespace

void RegisterToolBarLayout(ToolBarLayout layout) {
    // The id is read before the layout is moved from. Registering an id again replaces its earlier
    // layout.
    const int id = layout.id;
    Layouts()[id] = std::move(layout);
}

const ToolBarLayout* FindToolBarLayout(int id) {
    const auto it = Layouts().find(id);
    // Map entries do not move when others are added, so the pointer stays good, but registering
    // the same id again overwrites what it points to.
    return it == Layouts().end() ? nullptr : &it->second;
}

bool ToolBar::CreateEx(Frame& frame, unsigned controlStyle, unsigned style, int id) {
    controlStyle_ = controlStyle;
    if (!CreateBar(frame, id, style & ~kBarStyleMask, style & kBarStyleMask)) return false;
    // Needed although the buttons may already be laid out: before creation Layout computes the
    // rectangles but does not size the window.
    Layout();
    return true;
}

bool ToolBar::LoadToolBar(int layoutId) {
    const ToolBarLayout* layout = FindToolBarLayout(layoutId);
    if (!layout) return false;
    SetSizes({layout->imageSize.cx + 7, layout->imageSize.cy + 7}, layout->imageSize);
    if (!SetButtons(layout->buttons)) return false;
    // Counts images, not buttons, since separators have none in the bitmap: for button, separator,
    // button at 16 pixels wide, the slices start at 0 and 16.
    int image = 0;
    for (Button& b : buttons_) {
        if (b.id == ID_SEPARATOR) continue;
        b.image = layout->bitmap.Slice(image++ * layout->imageSize.cx, layout->imageSize.cx);
    }
    // SetButtons has already notified the peer, but before the images were there.
    NotifyPeer();
    return true;
}

bool ToolBar::SetButtons(const std::vector<CommandId>& ids) {
    buttons_.clear();
    for (const CommandId id : ids) {
        Button button;
        button.id = id;
        buttons_.push_back(std::move(button));
    }
    // The remembered index belongs to the old buttons and could name a different one now.
    pressed_ = -1;
    Layout();
    NotifyPeer();
    return true;
}

void ToolBar::SetSizes(Size button, Size image) {
    buttonSize_ = button;
    imageSize_ = image;
    Layout();
}

// Without a gripper and with 23 by 22 buttons, a button, a separator and a button in a row span 2
// to 25, 25 to 33 and 33 to 56. Separators get a rectangle too, which keeps the indices in step.
void ToolBar::Layout() {
    const bool vertical = GetDockSide() == DockSide::Left || GetDockSide() == DockSide::Right;
    int at = (GetBarStyle() & CBRS_GRIPPER) ? kGripperSpace : 2;
    rects_.clear();
    for (const Button& b : buttons_) {
        const int extent =
            b.id == ID_SEPARATOR ? kSeparatorWidth : (vertical ? buttonSize_.cy : buttonSize_.cx);
        rects_.push_back(vertical ? Rect{2, at, 2 + buttonSize_.cx, at + extent}
                                  : Rect{at, 2, at + extent, 2 + buttonSize_.cy});
        at += extent;
    }
    const Size size = CalcFixedLayout(false, !vertical);
    const Rect r = GetWindowRect();
    // Before creation, or when the size already fits, the window is left alone.
    if (IsCreated() && r.GetSize() != size)
        MoveWindow({r.left, r.top, r.left + size.cx, r.top + size.cy}, false);
}

// Adds up the same extents as Layout plus 2 pixels at the far end, so the two must change
// together: the row in that example gives 58 by 26.
Size ToolBar::CalcFixedLayout(bool /*stretch*/, bool horizontal) {
    int extent = (GetBarStyle() & CBRS_GRIPPER) ? kGripperSpace : 2;
    for (const Button& b : buttons_) {
        extent +=
            b.id == ID_SEPARATOR ? kSeparatorWidth : (horizontal ? buttonSize_.cx : buttonSize_.cy);
    }
    extent += 2;
    return horizontal ? Size{extent, buttonSize_.cy + 4} : Size{buttonSize_.cx + 4, extent};
}

CommandId ToolBar::GetItemID(int index) const {
    return index >= 0 && index < GetCount() ? buttons_[index].id : ID_SEPARATOR;
}

int ToolBar::CommandToIndex(CommandId id) const {
    for (int i = 0; i < GetCount(); ++i) {
        // Separators share one id, so looking for it finds nothing rather than the first gap.
        if (buttons_[i].id == id && id != ID_SEPARATOR) return i;
    }
    return -1;
}

Rect ToolBar::GetItemRect(int index) const {
    return index >= 0 && index < static_cast<int>(rects_.size()) ? rects_[index] : Rect{};
}

int ToolBar::HitTest(Point p) const {
    for (int i = 0; i < static_cast<int>(rects_.size()); ++i) {
        if (buttons_[i].id != ID_SEPARATOR && rects_[i].Contains(p)) return i;
    }
    return -1;
}

bool ToolBar::IsButtonEnabled(int index) const {
    return index >= 0 && index < GetCount() && buttons_[index].id != ID_SEPARATOR &&
           buttons_[index].enabled;
}

int ToolBar::GetButtonCheck(int index) const {
    return index >= 0 && index < GetCount() ? buttons_[index].check : 0;
}

unsigned ToolBar::GetButtonStyle(int index) const {
    return index >= 0 && index < GetCount() ? buttons_[index].style : TBBS_BUTTON;
}

void ToolBar::SetButtonStyle(int index, unsigned style) {
    if (index < 0 || index >= GetCount()) return;
    buttons_[index].style = style;
    NotifyPeer();
}

Image ToolBar::GetButtonImage(int index) const {
    return index >= 0 && index < GetCount() ? buttons_[index].image : Image{};
}

void ToolBar::SetButtonTip(int index, std::string_view tip) {
    if (index < 0 || index >= GetCount()) return;
    buttons_[index].tip = std::string(tip);
    NotifyPeer();
}

std::string ToolBar::GetButtonTip(int index) const {
    return index >= 0 && index < GetCount() ? buttons_[index].tip : std::string();
}

void ToolBar::OnUpdateCmdUI(CommandTarget& target, bool disableIfNoHandler) {
    bool changed = false;
    for (int i = 0; i < GetCount(); ++i) {
        const CommandId id = buttons_[i].id;
        if (id == ID_SEPARATOR) continue;
        CmdUI ui(id, UiElementKind::ToolButton);
        ui.index = i;
        UpdateCommandUI(target, ui, disableIfNoHandler);
        // The reference below is taken only after this check, since a rebuilt list would leave an
        // earlier one dangling.
        if (i >= GetCount() || buttons_[i].id != id) continue;  // buttons changed meanwhile
        Button& b = buttons_[i];
        // A handler that sets no check leaves the present one, so a check box keeps what the
        // user's click gave it.
        const int check = ui.CheckSet() ? ui.Check() : b.check;
        changed = changed || b.enabled != ui.Enabled() || b.check != check;
        b.enabled = ui.Enabled();
        b.check = check;
    }
    if (changed) NotifyPeer();
}

void ToolBar::OnLButtonDown(unsigned /*flags*/, Point p) {
    const int index = HitTest(p);
    // A miss gives -1, which IsButtonEnabled rejects, so pressed_ only ever takes an enabled
    // button or -1.
    pressed_ = IsButtonEnabled(index) ? index : -1;
}

void ToolBar::OnLButtonUp(unsigned /*flags*/, Point p) {
    const int pressed = pressed_;
    // Cleared before the click is carried out, because the command may rebuild the buttons or
    // start another press.
    pressed_ = -1;
    if (pressed < 0 || HitTest(p) != pressed) return;
    UserClickButton(pressed);
}

void ToolBar::OnRButtonUp(unsigned /*flags*/, Point p) {
    const int index = HitTest(p);
    // Disabled buttons get right clicks as well; only separators are left out, by HitTest.
    if (index >= 0) UserRightClickButton(index, ClientToScreen(p));
}

void ToolBar::UserClickButton(int index) {
    if (!IsButtonEnabled(index)) return;
    // Copied now, so the command sent below does not depend on the button list after the peer is
    // notified.
    const CommandId id = buttons_[index].id;
    if (buttons_[index].style & TBBS_CHECKBOX) {
        // Flips before the command goes out, so its handler sees the new state; any nonzero check
        // becomes 0.
        buttons_[index].check = buttons_[index].check ? 0 : 1;
        NotifyPeer();
    }
    if (Frame* frame = GetOwnerFrame()) {
        frame->SendCommand(Command{id, {}, CommandSource::ToolBar});
    }
}

void ToolBar::UserRightClickButton(int index, Point screen) {
    if (index < 0 || index >= GetCount() || buttons_[index].id == ID_SEPARATOR) return;
    if (callback_) {
        // Calls a copy, so a callback that sets a new one through SetButtonCallback does not
        // destroy the function while it runs.
        const ButtonCallback callback = callback_;
        callback(buttons_[index].id, screen);
    }
}

}  // namespace platform
