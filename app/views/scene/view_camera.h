// The camera of the 3-D view: the view matrix the renderer loads every
// frame, and the navigation that mouse drags, the wheel and the arrow, Home
// and End keys drive.  Mode 0 flies the camera freely (left drags turn it);
// mode 1 turns the scene about a point in front of the camera.
//
// Coordinates are the GL ones of the 3-D view (y up).  Input arrives as
// window messages with their packed parameters, so a drag or a key can be
// scripted exactly as the window system reports it.
#pragma once

#include <cstdint>

#include "app/model/vector_math.h"

namespace platform {
class Window;
}

// The window messages the camera and the 3-D view take.
namespace scene_msg {
inline constexpr unsigned kKeyDown = 0x0100;
inline constexpr unsigned kKeyUp = 0x0101;
inline constexpr unsigned kChar = 0x0102;
inline constexpr unsigned kMouseMove = 0x0200;
inline constexpr unsigned kLButtonDown = 0x0201;
inline constexpr unsigned kLButtonUp = 0x0202;
inline constexpr unsigned kRButtonDown = 0x0204;
inline constexpr unsigned kRButtonUp = 0x0205;
inline constexpr unsigned kMouseWheel = 0x020A;
// A point as the low (x) and high (y) signed 16-bit halves.
constexpr intptr_t PackPoint(int x, int y) {
    return static_cast<intptr_t>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) |
                                 static_cast<uint16_t>(x));
}
// A wheel's wParam: the delta in the high half.
constexpr uintptr_t PackWheel(int delta, unsigned keys = 0) {
    return (static_cast<uintptr_t>(static_cast<uint16_t>(static_cast<int16_t>(delta))) << 16) |
           (keys & 0xFFFF);
}
}  // namespace scene_msg

class ViewCamera {
public:
    static constexpr float kEpsilon = 1.19e-7f;

    ViewCamera();

    void SetHome(const c_Vector3f& eye, const c_Vector3f& target);
    void SetBounds(const c_Vector3f& minimum, const c_Vector3f& maximum);
    bool IsFirstNavigationMode() const { return m_mode == 0; }
    int NavigationMode() const { return m_mode; }
    void Reset();
    // A message of the view (see scene_msg); `window` converts client points
    // to screen points and takes the mouse capture (null: the points are
    // taken as screen points and nothing is captured).
    void HandleInput(unsigned message, platform::Window* window, intptr_t lParam, uintptr_t wParam);
    // Moves, turns and clamps for a frame of `dt` seconds (Advance), then
    // loads the matrix as the current GL modelview (with mode 1's turn of
    // the scene).
    void Update(float dt);
    // Update without GL: what the keys, drags and wheel collected is spent.
    void Advance(float dt);
    // The modelview Update loads: M, in mode 1 followed by the scene's turn.
    c_Matrix4f ModelView() const;
    // Whether the next frame would move the camera: a movement key held,
    // or a drag or wheel notch not yet spent.
    bool IsMoving() const;

    c_Vector3f EyePosition() const;
    void SetPosition(const c_Vector3f& p);
    void LookAt(const c_Vector3f& target);

    void Pitch(float radians);
    void Yaw(float radians);
    void Translate(const c_Vector3f& v);
    void MoveRight(float d);
    void MoveUp(float d);
    void MoveBack(float d);

    // The screen size that endless dragging wraps at (the backend's primary
    // monitor when it has one).
    static void ScreenSize(int& sx, int& sy);

    c_Matrix4f m_matrix;
    float m_referenceDistance = 0.0f;
    float m_turn1 = 0.0f;  // degrees, pitch from left drags
    float m_turn2 = 0.0f;  // degrees, yaw from left drags
    float m_turnFactor = 1.5f;
    c_Vector3f m_homeEye;
    c_Vector3f m_homeTarget;
    c_Vector3f m_boxMin;
    c_Vector3f m_boxMax;
    bool m_boxActive = false;
    int m_mode = 1;
    float m_pendingRight = 0.0f;
    float m_pendingUp = 0.0f;
    float m_pendingForward = 0.0f;
    float m_speed = 10.0f;
    int m_lastX = 0;
    int m_lastY = 0;
    int m_leftButton = 1;  // 1 up, 2 held
    int m_rightButton = 1;

    // The keyboard acceleration shared by all cameras.
    static float s_acceleration;

private:
    void MoveAlong(c_Vector3f h, float d);
    void PreMultiply(const float r[3][3]);
};
