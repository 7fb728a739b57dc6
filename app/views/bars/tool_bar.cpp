#include "app/views/bars/tool_bar.h"

#include "platform/ui/application.h"

using platform::Point;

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
    m_leftPressed = HitTest(p);
    platform::ToolBar::OnLButtonDown(flags, p);
}

void c_ToolBar::OnLButtonUp(unsigned flags, Point p) {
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
    if (inRelease_) {
        platform::ToolBar::UserClickButton(index);
        return;
    }
    if (!IsButtonEnabled(index)) return;
    m_leftPressCopy = index;
    m_leftPressed = -1;
    m_leftReleaseFlags = CurrentMouseKeyFlags() & ~platform::MK_LBUTTON;
    m_leftReleaseId = static_cast<int>(GetItemID(index));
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
    if (index < 0 || index >= GetCount() || GetItemID(index) == platform::ID_SEPARATOR) return;
    m_rightPressCopy = index;
    m_rightPressed = -1;
    m_rightReleaseFlags = CurrentMouseKeyFlags() & ~platform::MK_RBUTTON;
    m_rightReleaseId = static_cast<int>(GetItemID(index));
    if (m_rightCallback != nullptr)
        m_rightCallback(static_cast<platform::CommandId>(m_rightReleaseId), m_rightContext,
                        screen.x, screen.y);
}
