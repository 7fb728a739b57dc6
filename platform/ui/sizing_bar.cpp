/*
 * Keeps three sizes for one bar and picks the one that fits where the bar is now: docked
 * horizontally, docked at a side, or floating. Sizes from a caller, the user or the profile are
 * clamped before they are stored. The caption works in steps: DescribeCaption records the band it
 * paints, a button press is tested against that record and arms the hide button, and a release on
 * the button hides the bar.
 */
#include "platform/ui/sizing_bar.h"

#include <algorithm>
#include <string>

#include "platform/registry/profile.h"
#include "platform/ui/application.h"
#include "platform/ui/frame.h"

namespace platform {
namespace {

constexpr int kMaxExtent = 1 << 15;

std::string SectionOf(std::string_view section, int id) {
    return std::string(section) + "-SCBar-" + std::to_string(id);
}

}  // namespace

bool SizingControlBar::Create(std::string_view title, Frame& frame, Size size, bool gripper, int id,
                              unsigned style) {
    gripper_ = gripper;
    // All three sizes start equal and are set before CreateBar, so they hold the new size even
    // when creation fails.
    horz_ = vert_ = float_ = Clamp(size);
    if (!CreateBar(frame, id, style & ~kBarStyleMask, style & kBarStyleMask, title)) return false;
    const Rect r = GetWindowRect();
    // Any side other than left or right counts as horizontal here, the same split that UserResize
    // makes.
    const Size s = CalcFixedLayout(
        false, !(GetDockSide() == DockSide::Left || GetDockSide() == DockSide::Right));
    MoveWindow({r.left, r.top, r.left + s.cx, r.top + s.cy}, false);
    return true;
}

Size SizingControlBar::Clamp(Size s) const {
    return {std::clamp(s.cx, min_.cx, kMaxExtent), std::clamp(s.cy, min_.cy, kMaxExtent)};
}

void SizingControlBar::SetMinSize(Size s) {
    // The minimum changes first, because Clamp reads it; the stored sizes then grow to it where
    // they are smaller and otherwise stay as they are.
    min_ = {std::max(s.cx, 0), std::max(s.cy, 0)};
    horz_ = Clamp(horz_);
    vert_ = Clamp(vert_);
    float_ = Clamp(float_);
}

Size SizingControlBar::CalcFixedLayout(bool /*stretch*/, bool horizontal) {
    if (IsFloating()) return float_;
    return horizontal ? horz_ : vert_;
}

// Only the size for the present place changes, so a bar widened at the left keeps its size for the
// top. The window is moved before the frame lays out its bars again.
void SizingControlBar::UserResize(Size size) {
    const Size clamped = Clamp(size);
    if (IsFloating())
        float_ = clamped;
    else if (GetDockSide() == DockSide::Left || GetDockSide() == DockSide::Right)
        vert_ = clamped;
    else
        horz_ = clamped;
    const Rect r = GetWindowRect();
    MoveWindow({r.left, r.top, r.left + clamped.cx, r.top + clamped.cy});
    if (Frame* frame = GetOwnerFrame()) frame->RecalcLayout();
}

void SizingControlBar::PaintCaption(PaintList& /*dc*/, const Rect& /*rect*/) {}

Rect SizingControlBar::HideButtonRect(const Rect& caption) {
    // On a band {0, 0, 200, 16} the side is 11 and the button {187, 2, 198, 13}; a band 8 high
    // gives a side of 6. A band of 2 pixels or less gives an empty button, which no click should
    // match.
    const int side = std::clamp(caption.Height() - 2, 0, 11);
    const int top = caption.top + (caption.Height() - side) / 2;
    const int right = caption.right - 2;
    return {right - side, top, right, top + side};
}

void SizingControlBar::DrawHideButton(PaintList& dc, const Rect& caption) const {
    const Rect b = HideButtonRect(caption);
    if (b.Width() < 5) return;
    if (hidePressed_) dc.Draw3dRect(b, SysColor::ButtonShadow, SysColor::ButtonHighlight);
    // A cross two pixels thick, 2 pixels inside the button (one further
    // right and down while it is held).
    const int shift = hidePressed_ ? 1 : 0;
    // A button 11 wide gives n = 6: each row draws one piece of both diagonals, from 2 pixels
    // inside the left edge to 2 pixels inside the right. The width check above keeps n from going
    // negative.
    const int n = b.Width() - 5;
    const int x0 = b.left + 2 + shift;
    const int y0 = b.top + 2 + shift;
    for (int i = 0; i < n; ++i) {
        dc.FillSolidRect({x0 + i, y0 + i, x0 + i + 2, y0 + i + 1}, SysColor::ButtonText);
        dc.FillSolidRect({x0 + n - 1 - i, y0 + i, x0 + n + 1 - i, y0 + i + 1},
                         SysColor::ButtonText);
    }
}

PaintList SizingControlBar::DescribeCaption(const Rect& rect) {
    // Stored before the hook runs, so clicks are matched to the band last painted.
    caption_ = rect;
    PaintList dc;
    PaintCaption(dc, rect);
    return dc;
}

bool SizingControlBar::OnCaptionButtonDown(Point p) {
    hidePressed_ = IsCaptionShown() && HideButtonRect(caption_).Contains(p);
    return hidePressed_;
}

bool SizingControlBar::OnCaptionButtonUp(Point p) {
    const bool wasPressed = hidePressed_;
    // The press ends with this release wherever it lands, and is cleared before the bar is hidden
    // so that the bar does not come back with a sunken button.
    hidePressed_ = false;
    const bool on = IsCaptionShown() && HideButtonRect(caption_).Contains(p);
    // A release on the button without a press there hides nothing but still returns true, since
    // the result tells only where the point is.
    if (!wasPressed || !on) return on;
    if (Frame* frame = GetOwnerFrame())
        frame->ShowControlBar(*this, false);
    else
        ShowWindow(false);
    return true;
}

void SizingControlBar::SaveState(std::string_view section) const {
    auto* app = Application::Current();
    if (!app || !app->HasProfile()) return;
    const std::string key = SectionOf(section, GetDlgCtrlID());
    app->GetProfile().Update([&](ProfileEditor& p) {
        p.WriteProfileInt(key, "sizeHorzCX", horz_.cx);
        p.WriteProfileInt(key, "sizeHorzCY", horz_.cy);
        p.WriteProfileInt(key, "sizeVertCX", vert_.cx);
        p.WriteProfileInt(key, "sizeVertCY", vert_.cy);
        p.WriteProfileInt(key, "sizeFloatCX", float_.cx);
        p.WriteProfileInt(key, "sizeFloatCY", float_.cy);
    });
}

void SizingControlBar::LoadState(std::string_view section) {
    auto* app = Application::Current();
    if (!app || !app->HasProfile()) return;
    const std::string key = SectionOf(section, GetDlgCtrlID());
    auto read = [&](const char* cx, const char* cy, Size current) {
        const Size s{app->GetProfileInt(key, cx, current.cx),
                     app->GetProfileInt(key, cy, current.cy)};
        // A pair counts only when both values are positive: 0 by 150 keeps the present size, while
        // 8 by 150 becomes 16 by 150 under the default minimum. A missing value falls back to the
        // present one.
        return s.cx > 0 && s.cy > 0 ? Clamp(s) : current;
    };
    horz_ = read("sizeHorzCX", "sizeHorzCY", horz_);
    vert_ = read("sizeVertCX", "sizeVertCY", vert_);
    float_ = read("sizeFloatCX", "sizeFloatCY", float_);
}

}  // namespace platform
