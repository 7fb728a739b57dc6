/*
 * Turns mouse input on the bar into a remembered button command and an optional owner callback,
 * and paints the bar's frame. A press stores the button index, and the release compares its own
 * hit with that index before it records the command and calls back. A left release then goes on to
 * the base class, which may come back through UserClickButton; inRelease_ marks that return trip.
 * Clicks reported whole enter at UserClickButton or UserRightClickButton and fill the same fields
 * without a press. Painting passes one rectangle from borders to background to gripper, each step
 * relying on what the previous one left.
 */
#include "app/views/bars/tool_bar.h"

#include <utility>

#include "platform/ui/application.h"

using platform::Point;
using platform::Rect;
using platform::SysColor;

// The held keys are combined bit by bit, so Shift with the left button gives MK_SHIFT |
// MK_LBUTTON, and nothing held gives 0.
unsigned CurrentMouseKeyFlags() {
    unsigned flags = 0;
    if (platform::IsKeyDown(0x01)) flags |= platform::MK_LBUTTON;
    if (platform::IsKeyDown(0x02)) flags |= platform::MK_RBUTTON;
    if (platform::IsKeyDown(0x04)) flags |= platform::MK_MBUTTON;
    if (platform::IsKeyDown(platform::VK_SHIFT)) flags |= platform::MK_SHIFT;
    if (platform::IsKeyDown(platform::VK_CONTROL)) flags |= platform::MK_CONTROL;
    return flags;
}

void c_ToolBar::OnLButtonDown(unsigned flags, Point p) {
    // Must be stored here, since OnLButtonUp accepts a release only on this same index; a press
    // beside the buttons is expected to be negative.
    m_leftPressed = HitTest(p);
    platform::ToolBar::OnLButtonDown(flags, p);
}

void c_ToolBar::OnLButtonUp(unsigned flags, Point p) {
    // The copy and the flags change at every left release, but m_leftReleaseId only when press and
    // release meet on one button. After a drag off the button it still holds the earlier command.
    m_leftPressCopy = m_leftPressed;
    m_leftReleaseFlags = flags;
    bool called = false;
    if (m_leftPressed >= 0 && HitTest(p) == m_leftPressed) {
        m_leftReleaseId = static_cast<int>(GetItemID(m_leftPressed));
        if (m_leftCallback != nullptr) {
            const Point screen = ClientToScreen(p);
            m_leftCallback(static_cast<platform::CommandId>(m_leftReleaseId), m_leftContext,
                           screen.x, screen.y);
            called = true;
        }
    }
    m_leftPressed = -1;
    inRelease_ = true;
    // With the callback called the button sends no command: the base only
    // forgets its pressed button (a release where no button is).
    platform::ToolBar::OnLButtonUp(flags, called ? Point{-1, -1} : p);
    inRelease_ = false;
}

void c_ToolBar::OnRButtonDown(unsigned /*flags*/, Point p) {
    // Without a callback the index stays at -1, so the release matches no button and records no
    // command.
    if (m_rightCallback != nullptr) m_rightPressed = HitTest(p);
}

void c_ToolBar::OnRButtonUp(unsigned flags, Point p) {
    m_rightPressCopy = m_rightPressed;
    m_rightReleaseFlags = flags;
    if (m_rightPressed >= 0 && HitTest(p) == m_rightPressed) {
        m_rightReleaseId = static_cast<int>(GetItemID(m_rightPressed));
        if (m_rightCallback != nullptr) {
            const Point screen = ClientToScreen(p);
            m_rightCallback(static_cast<platform::CommandId>(m_rightReleaseId), m_rightContext,
                            screen.x, screen.y);
        }
    }
    m_rightPressed = -1;
}

void c_ToolBar::UserClickButton(int index) {
    // The base is delivering a click that OnLButtonUp has already recorded, so it passes straight
    // through to send the command.
    if (inRelease_) {
        platform::ToolBar::UserClickButton(index);
        return;
    }
    if (!IsButtonEnabled(index)) return;
    m_leftPressCopy = index;
    m_leftPressed = -1;
    // The left bit is removed because the click stands for a finished release: Shift and left
    // button held are stored as MK_SHIFT alone.
    m_leftReleaseFlags = CurrentMouseKeyFlags() & ~platform::MK_LBUTTON;
    m_leftReleaseId = static_cast<int>(GetItemID(index));
    // A registered callback replaces the command whatever it returns, because the function leaves
    // before the base call.
    if (m_leftCallback != nullptr) {
        const Point screen = platform::Application::Current() != nullptr
                                 ? platform::Application::Current()->Backend().CursorPos()
                                 : Point{};
        m_leftCallback(static_cast<platform::CommandId>(m_leftReleaseId), m_leftContext, screen.x,
                       screen.y);
        return;
    }
    platform::ToolBar::UserClickButton(index);
}

void c_ToolBar::UserRightClickButton(int index, Point screen) {
    // Separators and indices outside the bar are dropped before any field changes, so the last
    // right release stays readable.
    if (index < 0 || index >= GetCount() || GetItemID(index) == platform::ID_SEPARATOR) return;
    m_rightPressCopy = index;
    m_rightPressed = -1;
    m_rightReleaseFlags = CurrentMouseKeyFlags() & ~platform::MK_RBUTTON;
    m_rightReleaseId = static_cast<int>(GetItemID(index));
    if (m_rightCallback != nullptr)
        m_rightCallback(static_cast<platform::CommandId>(m_rightReleaseId), m_rightContext,
                        screen.x, screen.y);
}

void c_ToolBar::OnNcPaint() {
    platform::PaintList dc;
    // The model keeps no non-client area: the window rectangle is the
    // client rectangle.
    Rect rect = GetClientRect();
    // DrawBorders shrinks rect, so it has to run first: the fill then spares the border lines, and
    // the gripper is measured from the inner edge.
    DrawBorders(dc, rect);
    dc.FillSolidRect(rect, SysColor::ButtonFace);
    DrawGripper(dc, rect);
    SetNcPaint(std::move(dc));
}

void c_ToolBar::DrawBorders(platform::PaintList& dc, Rect& rect) {
    const unsigned style = GetBarStyle();
    if ((style & platform::CBRS_BORDER_ANY) == 0) return;
    const bool left = (style & platform::CBRS_BORDER_LEFT) != 0;
    const bool top = (style & platform::CBRS_BORDER_TOP) != 0;
    const bool right = (style & platform::CBRS_BORDER_RIGHT) != 0;
    const bool bottom = (style & platform::CBRS_BORDER_BOTTOM) != 0;
    // The side lines leave the top and bottom borders to their lines.
    const int sideTop = rect.top + (top ? kBorderCy : 0);
    const int sideBottom = rect.bottom - (bottom ? kBorderCy : 0);
    // With a left border starting at x = 0, inset 0 covers pixels 0 to 1 and inset 1 covers 1 to
    // 2.
    auto lines = [&](int inset, SysColor colour) {
        if (left) dc.Line({rect.left + inset, sideTop, rect.left + inset + 1, sideBottom}, colour);
        if (top) dc.Line({rect.left, rect.top + inset, rect.right, rect.top + inset + 1}, colour);
        if (right)
            dc.Line({rect.right - inset - 1, sideTop, rect.right - inset, sideBottom}, colour);
        if (bottom)
            dc.Line({rect.left, rect.bottom - inset - 1, rect.right, rect.bottom - inset}, colour);
    };
    lines(0, SysColor::ButtonShadow);
    if (style & platform::CBRS_BORDER_3D) lines(1, SysColor::ButtonHighlight);
    if (left) rect.left += kBorderCx;
    if (top) rect.top += kBorderCy;
    if (right) rect.right -= kBorderCx;
    if (bottom) rect.bottom -= kBorderCy;
}

void c_ToolBar::DrawGripper(platform::PaintList& dc, const Rect& rect) {
    const unsigned style = GetBarStyle();
    // Masking both bits and comparing with CBRS_GRIPPER tests in one step that the gripper is
    // wanted and the floating bit is clear.
    if ((style & (platform::CBRS_GRIPPER | platform::CBRS_FLOATING)) != platform::CBRS_GRIPPER ||
        IsFloating())
        return;
    constexpr int kThickness = 3;
    // At thickness 3 the bars span 1 to 4 and 4 to 7, so they touch without a gap.
    for (const int at : {1, 4}) {
        if (style & (platform::CBRS_ALIGN_TOP | platform::CBRS_ALIGN_BOTTOM)) {
            dc.Draw3dRect({rect.left + at, rect.top + kTopBorder, rect.left + at + kThickness,
                           rect.bottom - kBottomBorder},
                          SysColor::ButtonHighlight, SysColor::ButtonShadow);
        } else if (style & (platform::CBRS_ALIGN_LEFT | platform::CBRS_ALIGN_RIGHT)) {
            dc.Draw3dRect({rect.left + kTopBorder, rect.top + at, rect.right - kBottomBorder,
                           rect.top + at + kThickness},
                          SysColor::ButtonHighlight, SysColor::ButtonShadow);
        }
    }
}
