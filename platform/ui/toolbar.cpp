#include "platform/ui/toolbar.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/ui/frame.h"

namespace platform {
namespace {

std::map<int, ToolBarLayout>& Layouts() {
    static std::map<int, ToolBarLayout> layouts;
    return layouts;
}

// Bar-style bits travel in the low word and the gripper bit of a combined
// style; the rest are window styles.
constexpr unsigned kBarStyleBits = 0x0040FFFFu;

}  // namespace

void RegisterToolBarLayout(ToolBarLayout layout) {
    const int id = layout.id;
    Layouts()[id] = std::move(layout);
}

const ToolBarLayout* FindToolBarLayout(int id) {
    const auto it = Layouts().find(id);
    return it == Layouts().end() ? nullptr : &it->second;
}

bool ToolBar::CreateEx(Frame& frame, unsigned controlStyle, unsigned style, int id) {
    controlStyle_ = controlStyle;
    if (!CreateBar(frame, id, style & ~kBarStyleBits, style & kBarStyleBits)) return false;
    Layout();
    return true;
}

bool ToolBar::LoadToolBar(int layoutId) {
    const ToolBarLayout* layout = FindToolBarLayout(layoutId);
    if (!layout) return false;
    SetSizes({layout->imageSize.cx + 7, layout->imageSize.cy + 7}, layout->imageSize);
    return SetButtons(layout->buttons);
}

bool ToolBar::SetButtons(const std::vector<CommandId>& ids) {
    buttons_.clear();
    for (const CommandId id : ids) {
        Button button;
        button.id = id;
        buttons_.push_back(std::move(button));
    }
    pressed_ = -1;
    Layout();
    return true;
}

void ToolBar::SetSizes(Size button, Size image) {
    buttonSize_ = button;
    imageSize_ = image;
    Layout();
}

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
    if (IsCreated() && r.GetSize() != size)
        MoveWindow({r.left, r.top, r.left + size.cx, r.top + size.cy}, false);
}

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

void ToolBar::SetButtonTip(int index, std::string_view tip) {
    if (index >= 0 && index < GetCount()) buttons_[index].tip = std::string(tip);
}

std::string ToolBar::GetButtonTip(int index) const {
    return index >= 0 && index < GetCount() ? buttons_[index].tip : std::string();
}

void ToolBar::OnUpdateCmdUI(CommandTarget& target, bool disableIfNoHandler) {
    for (int i = 0; i < GetCount(); ++i) {
        const CommandId id = buttons_[i].id;
        if (id == ID_SEPARATOR) continue;
        CmdUI ui(id, UiElementKind::ToolButton);
        ui.index = i;
        UpdateCommandUI(target, ui, disableIfNoHandler);
        if (i >= GetCount() || buttons_[i].id != id) continue;  // buttons changed meanwhile
        buttons_[i].enabled = ui.Enabled();
        if (ui.CheckSet()) buttons_[i].check = ui.Check();
    }
}

void ToolBar::OnLButtonDown(unsigned /*flags*/, Point p) {
    const int index = HitTest(p);
    pressed_ = IsButtonEnabled(index) ? index : -1;
}

void ToolBar::OnLButtonUp(unsigned /*flags*/, Point p) {
    const int pressed = pressed_;
    pressed_ = -1;
    if (pressed < 0 || HitTest(p) != pressed) return;
    if (Frame* frame = GetOwnerFrame()) {
        frame->SendCommand(Command{buttons_[pressed].id, {}, CommandSource::ToolBar});
    }
}

}  // namespace platform
