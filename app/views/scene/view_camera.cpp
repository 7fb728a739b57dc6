/*
 * Moves the eye through the 3-D scene and supplies its model-view matrix. HandleInput turns mouse
 * messages into pending moves and turns; Update calls Advance, which spends the moves, polls the
 * movement keys and holds the eye inside the box, then loads the result of ModelView into OpenGL.
 * In mode 0 the turns rotate the camera itself, while in mode 1 the sideways turn adds up and
 * spins the scene about the home target. The matrix is column-major and its upper 3x3 part must
 * stay a pure rotation, because the eye position is recovered from it by transposing.
 */
#include "app/views/scene/view_camera.h"

#include <GL/gl.h>

#include <cmath>

#include "platform/ui/application.h"
#include "platform/ui/backend.h"
#include "platform/ui/window.h"

float ViewCamera::s_acceleration = 1.0f;

namespace {

constexpr float kCameraPi = 3.1415927f;

float Dot3(const c_Vector3f& a, const c_Vector3f& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
c_Vector3f Cross3(const c_Vector3f& a, const c_Vector3f& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length3(const c_Vector3f& v) {
    return std::sqrt(Dot3(v, v));
}
// The matrix is stored by columns, so row i holds the camera's axis i in world coordinates: 0
// right, 1 up, 2 backwards.
c_Vector3f Row(const c_Matrix4f& m, int i) {
    return {m.m[i], m.m[4 + i], m.m[8 + i]};
}
// Sign extension matters because a captured drag can go left of the window and give negative
// coordinates: 0xFFFF becomes -1, not 65535.
int SignedLow(intptr_t v) {
    return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
}
int SignedHigh(intptr_t v) {
    return static_cast<int16_t>(static_cast<uint16_t>((v >> 16) & 0xFFFF));
}

}  // namespace

ViewCamera::ViewCamera() {
    m_matrix.SetIdentity();
    Reset();
}

void ViewCamera::SetHome(const c_Vector3f& eye, const c_Vector3f& target) {
    m_homeEye = eye;
    m_homeTarget = target;
    Reset();
}

void ViewCamera::SetBounds(const c_Vector3f& minimum, const c_Vector3f& maximum) {
    m_boxMin = minimum;
    m_boxMax = maximum;
    m_boxActive = true;
}

// Keeps m_mode and the box. SetPosition must precede LookAt, which reads the eye from the matrix;
// the identity underneath leaves a usable view along -z should LookAt refuse, as when eye and
// target coincide.
void ViewCamera::Reset() {
    m_matrix.SetIdentity();
    m_pendingRight = m_pendingUp = m_pendingForward = 0.0f;
    m_turn1 = m_turn2 = 0.0f;
    m_lastX = m_lastY = 0;
    m_leftButton = m_rightButton = 1;
    SetPosition(m_homeEye);
    LookAt(m_homeTarget);
}

// Inverts the rigid transform: the eye is minus the transposed rotation times the translation.
// With no rotation and m[14] = -5 the eye is at z = 5.
c_Vector3f ViewCamera::EyePosition() const {
    const float* m = m_matrix.m;
    c_Vector3f e;
    e.x = -(m[0] * m[12] + m[1] * m[13] + m[2] * m[14]);
    e.y = -(m[4] * m[12] + m[5] * m[13] + m[6] * m[14]);
    e.z = -(m[8] * m[12] + m[9] * m[13] + m[10] * m[14]);
    return e;
}

void ViewCamera::SetPosition(const c_Vector3f& p) {
    for (int i = 0; i < 3; ++i) m_matrix.m[12 + i] = -Dot3(p, Row(m_matrix, i));
}

void ViewCamera::LookAt(const c_Vector3f& target) {
    const c_Vector3f e = EyePosition();
    c_Vector3f z{e.x - target.x, e.y - target.y, e.z - target.z};
    const float zl = Length3(z);
    if (!(zl >= kEpsilon)) return;  // also refuses NaN
    z = {z.x / zl, z.y / zl, z.z / zl};
    // Looking straight up or down makes world y parallel to z and the product vanishes; world z
    // then stands in. For an eye directly above the target, x becomes (-1, 0, 0).
    c_Vector3f x = Cross3({0.0f, 1.0f, 0.0f}, z);
    if (!(Length3(x) >= kEpsilon)) {
        x = Cross3({0.0f, 0.0f, 1.0f}, z);
        if (!(Length3(x) >= kEpsilon)) return;
    }
    const float xl = Length3(x);
    x = {x.x / xl, x.y / xl, x.z / xl};
    const c_Vector3f y = Cross3(z, x);
    float* m = m_matrix.m;
    const c_Vector3f rows[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        m[i] = rows[i].x;
        m[4 + i] = rows[i].y;
        m[8 + i] = rows[i].z;
        m[12 + i] = -Dot3(rows[i], e);
    }
    m[3] = m[7] = m[11] = 0.0f;
    m[15] = 1.0f;
}

// Applies a rotation in eye space to the translation column too, so the view turns about the eye,
// which stays put. Results go to out first because each new row needs all three old ones.
void ViewCamera::PreMultiply(const float r[3][3]) {
    float* m = m_matrix.m;
    float out[3][4];
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            out[row][col] = r[row][0] * m[col * 4 + 0] + r[row][1] * m[col * 4 + 1] +
                            r[row][2] * m[col * 4 + 2];
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) m[col * 4 + row] = out[row][col];
}

void ViewCamera::Pitch(float a) {
    const float c = std::cos(a), s = std::sin(a);
    const float r[3][3] = {{1, 0, 0}, {0, c, s}, {0, -s, c}};
    PreMultiply(r);
}

// The axis is world y seen in camera coordinates, not the camera's own up axis, so turning a
// pitched camera adds no roll. It must have unit length for the formula to be a rotation.
void ViewCamera::Yaw(float a) {
    const float x = m_matrix.m[4], y = m_matrix.m[5], z = m_matrix.m[6];
    const float c = std::cos(a), s = std::sin(a), t = 1.0f - c;
    const float r[3][3] = {{x * x * t + c, x * y * t + z * s, x * z * t - y * s},
                           {x * y * t - z * s, y * y * t + c, y * z * t + x * s},
                           {x * z * t + y * s, y * z * t - x * s, z * z * t + c}};
    PreMultiply(r);
}

void ViewCamera::Translate(const c_Vector3f& v) {
    m_matrix.m[12] -= v.x;
    m_matrix.m[13] -= v.y;
    m_matrix.m[14] -= v.z;
}

// h is a world direction; it is scaled to length d and converted to camera axes. A direction too
// short to normalise moves nothing, and a negative d goes the other way.
void ViewCamera::MoveAlong(c_Vector3f h, float d) {
    const float l = Length3(h);
    if (!(l >= kEpsilon)) return;
    h = {h.x * d / l, h.y * d / l, h.z * d / l};
    Translate({Dot3(h, Row(m_matrix, 0)), Dot3(h, Row(m_matrix, 1)), Dot3(h, Row(m_matrix, 2))});
}

// Leaving out the y part keeps sideways movement level.
void ViewCamera::MoveRight(float d) {
    MoveAlong({m_matrix.m[0], 0.0f, m_matrix.m[8]}, d);
}
void ViewCamera::MoveUp(float d) {
    MoveAlong({0.0f, m_matrix.m[5], m_matrix.m[9]}, d);
}
// Uses the full view axis, so moving forwards while looking down also loses height.
void ViewCamera::MoveBack(float d) {
    MoveAlong({m_matrix.m[2], m_matrix.m[6], m_matrix.m[10]}, d);
}

void ViewCamera::ScreenSize(int& sx, int& sy) {
    sx = 1024;
    sy = 768;
    if (auto* app = platform::Application::Current()) {
        const auto monitors = app->Backend().Monitors();
        if (!monitors.empty() && monitors.front().Width() > 1 && monitors.front().Height() > 1) {
            sx = monitors.front().Width();
            sy = monitors.front().Height();
        }
    }
}

void ViewCamera::HandleInput(unsigned message, platform::Window* window, intptr_t lParam,
                             uintptr_t wParam) {
    using namespace scene_msg;
    if (message == kChar) {
        if (platform::IsKeyDown(platform::VK_SHIFT)) return;
        switch (static_cast<char>(wParam & 0xFF)) {
            case '1':
                Reset();
                m_mode = 0;
                break;
            case '2':
                Reset();
                m_mode = 1;
                break;
            case 'R':
            case 'r':
                Reset();
                break;
            default:
                break;
        }
        return;
    }
    if (message < kMouseMove || message > kMouseWheel) return;
    platform::Point p{SignedLow(lParam), SignedHigh(lParam)};
    if (window != nullptr) p = window->ClientToScreen(p);
    switch (message) {
        case kLButtonDown:
        case kRButtonDown:
            (message == kLButtonDown ? m_leftButton : m_rightButton) = 2;
            if (window != nullptr) window->SetCapture();
            m_lastX = p.x;
            m_lastY = p.y;
            break;
        case kLButtonUp:
        case kRButtonUp:
            (message == kLButtonUp ? m_leftButton : m_rightButton) = 1;
            if (window != nullptr && platform::Window::GetCapture() == window)
                platform::Window::ReleaseCapture();
            break;
        case kMouseWheel:
            // One wheel notch is 120, giving 10 here and a step of 0.5 forwards in Advance.
            m_pendingForward +=
                static_cast<float>(SignedHigh(static_cast<intptr_t>(wParam))) * 10.0f / 120.0f;
            break;
        case kMouseMove: {
            if (m_leftButton == 2) {
                // Movements add up because several messages can arrive before the next Advance.
                // Dragging down 10 pixels adds 3 to m_turn1.
                m_turn1 -= 0.3f * static_cast<float>(m_lastY - p.y);
                m_turn2 -= 0.3f * static_cast<float>(m_lastX - p.x);
            }
            if (m_rightButton == 2) {
                m_pendingUp -= static_cast<float>(m_lastY - p.y);
                m_pendingRight -= static_cast<float>(m_lastX - p.x);
            }
            // Endless dragging: leaving the screen on one side brings the
            // pointer back on the other without a jump in the movement.
            int sx = 0, sy = 0;
            ScreenSize(sx, sy);
            int newX = p.x, newY = p.y;
            // The stored position lies one pixel beyond the far edge as a marker: when the message
            // for the moved pointer arrives at sx - 1, m_lastX == sx stops it from being sent
            // straight back. The difference is then only one pixel.
            if (p.x == 0 && m_lastX != -1) {
                platform::SetCursorPos({sx - 1, p.y});
                newX = sx;
            } else if (p.x == sx - 1 && m_lastX != sx) {
                platform::SetCursorPos({0, p.y});
                newX = -1;
            }
            if (p.y == 0 && m_lastY != -1) {
                platform::SetCursorPos({p.x, sy - 1});
                newY = sy;
            } else if (p.y == sy - 1 && m_lastY != sy) {
                platform::SetCursorPos({p.x, 0});
                newY = -1;
            }
            m_lastX = newX;
            m_lastY = newY;
            break;
        }
        default:
            break;
    }
}

void ViewCamera::Advance(float dt) {
    // A bad dt stops the key movement only; pending mouse movement does not depend on time and is
    // still applied.
    if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;
    // Grows per call rather than per second, and is shared by all cameras: 50 calls with Shift
    // held take it from 1 to 2.
    if (platform::IsKeyDown(platform::VK_SHIFT))
        s_acceleration += 0.02f;
    else
        s_acceleration = 1.0f;
    const float s = m_speed * dt * s_acceleration;
    if (platform::IsKeyDown(platform::VK_LEFT)) MoveRight(-s);
    if (platform::IsKeyDown(platform::VK_RIGHT)) MoveRight(s);
    if (platform::IsKeyDown(platform::VK_UP)) MoveBack(-s);
    if (platform::IsKeyDown(platform::VK_DOWN)) MoveBack(s);
    if (platform::IsKeyDown(platform::VK_HOME)) MoveUp(s);
    if (platform::IsKeyDown(platform::VK_END)) MoveUp(-s);

    if (m_pendingRight != 0.0f) {
        MoveRight(m_pendingRight * 0.05f);
        m_pendingRight = 0.0f;
    }
    if (m_pendingUp != 0.0f) {
        MoveUp(m_pendingUp * -0.05f);
        m_pendingUp = 0.0f;
    }
    if (m_pendingForward != 0.0f) {
        MoveBack(m_pendingForward * -0.05f);
        m_pendingForward = 0.0f;
    }
    if (m_mode == 0) {
        if (m_turn2 != 0.0f) {
            Yaw(-m_turnFactor * m_turn2 * kCameraPi / 180.0f);
            m_turn2 = 0.0f;
        }
        if (m_turn1 != 0.0f) {
            Pitch(-m_turnFactor * m_turn1 * kCameraPi / 180.0f);
            m_turn1 = 0.0f;
        }
    }
    // Runs after the movement above so that keys and mouse both obey the box. e carries the
    // corrections from one axis to the next, and SetPosition keeps the view direction.
    if (m_boxActive) {
        c_Vector3f e = EyePosition();
        const auto clampAxis = [&](float& v, float lo, float hi) {
            if (v < lo) {
                v = lo;
                SetPosition(e);
            } else if (v > hi) {
                v = hi;
                SetPosition(e);
            }
        };
        clampAxis(e.x, m_boxMin.x, m_boxMax.x);
        clampAxis(e.y, m_boxMin.y, m_boxMax.y);
        clampAxis(e.z, m_boxMin.z, m_boxMax.z);
    }
}

bool ViewCamera::IsMoving() const {
    for (unsigned key : {platform::VK_LEFT, platform::VK_RIGHT, platform::VK_UP, platform::VK_DOWN,
                         platform::VK_HOME, platform::VK_END})
        if (platform::IsKeyDown(key)) return true;
    if (m_pendingRight != 0.0f || m_pendingUp != 0.0f || m_pendingForward != 0.0f) return true;
    // Mode 1 keeps its turn as part of the view; mode 0 spends it.
    return m_mode == 0 && (m_turn1 != 0.0f || m_turn2 != 0.0f);
}

c_Matrix4f ViewCamera::ModelView() const {
    if (m_mode != 1) return m_matrix;
    // M · T(home eye - (0, 0, d)) · R(y, factor · turn2) · T(-home target).
    const float a = m_turnFactor * m_turn2 * kCameraPi / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    c_Matrix4f t1;
    t1.SetIdentity();
    t1.m[12] = m_homeEye.x;
    t1.m[13] = m_homeEye.y;
    t1.m[14] = m_homeEye.z - m_referenceDistance;
    c_Matrix4f r;
    r.SetIdentity();
    r.m[0] = c;
    r.m[2] = -s;
    r.m[8] = s;
    r.m[10] = c;
    c_Matrix4f t2;
    t2.SetIdentity();
    t2.m[12] = -m_homeTarget.x;
    t2.m[13] = -m_homeTarget.y;
    t2.m[14] = -m_homeTarget.z;
    const auto mul = [](const c_Matrix4f& A, const c_Matrix4f& B) {
        c_Matrix4f out;
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row) {
                float v = 0.0f;
                for (int k = 0; k < 4; ++k) v += A.m[k * 4 + row] * B.m[col * 4 + k];
                out.m[col * 4 + row] = v;
            }
        return out;
    };
    return mul(mul(mul(m_matrix, t1), r), t2);
}

void ViewCamera::Update(float dt) {
    // Advancing first lets this frame show the input received so far. The matrix mode is left at
    // GL_MODELVIEW.
    Advance(dt);
    const c_Matrix4f mv = ModelView();
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(mv.m);
}
