// The camera's matrix after scripted drags, wheel notches and held keys,
// against values worked out by hand, in both navigation modes.
#include "app/views/scene/view_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/ui/application.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/window.h"

namespace {

using namespace scene_msg;
constexpr float kDeg = 3.1415927f / 180.0f;

class Camera : public ::testing::Test {
protected:
    void SetUp() override {
        backend_ = std::make_shared<platform::HeadlessBackend>();
        backend_->SetMonitors({{0, 0, 800, 600}});
        app_.SetBackend(backend_);
        ViewCamera::s_acceleration = 1.0f;
        // Eye 10 in front of the origin on +z, looking at it.
        cam_.SetHome({0, 0, 10}, {0, 0, 0});
    }
    void Drag(unsigned down, unsigned up, int x0, int y0, int x1, int y1) {
        cam_.HandleInput(kMouseMove, nullptr, PackPoint(x0, y0), 0);
        cam_.HandleInput(down, nullptr, PackPoint(x0, y0), 0);
        cam_.HandleInput(kMouseMove, nullptr, PackPoint(x1, y1), 0);
        cam_.HandleInput(up, nullptr, PackPoint(x1, y1), 0);
    }
    void Char(char c) { cam_.HandleInput(kChar, nullptr, 0, static_cast<uintptr_t>(c)); }
    static void ExpectEye(const ViewCamera& c, float x, float y, float z, float tol = 1e-4f) {
        const c_Vector3f e = c.EyePosition();
        EXPECT_NEAR(e.x, x, tol);
        EXPECT_NEAR(e.y, y, tol);
        EXPECT_NEAR(e.z, z, tol);
    }
    // The direction the camera looks along (minus its back row).
    static c_Vector3f Forward(const c_Matrix4f& m) { return {-m.m[2], -m.m[6], -m.m[10]}; }

    platform::Application app_{"camera"};
    std::shared_ptr<platform::HeadlessBackend> backend_;
    ViewCamera cam_;
};

TEST_F(Camera, HomeLookAtAndPositionAgree) {
    ExpectEye(cam_, 0, 0, 10);
    EXPECT_NEAR(Forward(cam_.m_matrix).z, -1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(cam_.m_matrix.m[14], -10.0f);
    // Looking at the eye itself changes nothing.
    const c_Matrix4f before = cam_.m_matrix;
    cam_.LookAt({0, 0, 10});
    for (int i = 0; i < 16; ++i) EXPECT_EQ(cam_.m_matrix.m[i], before.m[i]);
    // Straight down: the first up vector fails, the second one serves.
    cam_.SetPosition({0, 5, 0});
    cam_.LookAt({0, 0, 0});
    for (float v : cam_.m_matrix.m) ASSERT_TRUE(std::isfinite(v));
    ExpectEye(cam_, 0, 5, 0);
    EXPECT_NEAR(Forward(cam_.m_matrix).y, -1.0f, 1e-6f);
}

TEST_F(Camera, LeftDragTurnsTheFlyingCameraByOneAndAHalfTimesThreeTenths) {
    Char('1');
    ASSERT_TRUE(cam_.IsFirstNavigationMode());
    // 10 pixels to the right: the second angle grows by 3 degrees, turned
    // by 1.5 x 3 = 4.5 degrees at the next frame about the eye.
    Drag(kLButtonDown, kLButtonUp, 100, 100, 110, 100);
    EXPECT_FLOAT_EQ(cam_.m_turn2, 3.0f);
    cam_.Advance(0.0f);
    EXPECT_EQ(cam_.m_turn2, 0.0f);
    ExpectEye(cam_, 0, 0, 10);
    const c_Vector3f f = Forward(cam_.m_matrix);
    EXPECT_NEAR(f.x, std::sin(4.5f * kDeg), 1e-5f);
    EXPECT_NEAR(f.y, 0.0f, 1e-6f);
    EXPECT_NEAR(f.z, -std::cos(4.5f * kDeg), 1e-5f);

    // 10 pixels down (after a reset): the first angle grows by 3, the
    // camera pitches 4.5 degrees downwards.
    Char('1');
    Drag(kLButtonDown, kLButtonUp, 100, 100, 100, 110);
    EXPECT_FLOAT_EQ(cam_.m_turn1, 3.0f);
    cam_.Advance(0.0f);
    EXPECT_NEAR(Forward(cam_.m_matrix).y, -std::sin(4.5f * kDeg), 1e-5f);
}

TEST_F(Camera, InOrbitModeTheSceneTurnsAboutItsVerticalAxisAndStaysTurned) {
    ASSERT_FALSE(cam_.IsFirstNavigationMode());  // mode 1 from the start
    cam_.m_referenceDistance = 10.0f;
    Drag(kLButtonDown, kLButtonUp, 100, 100, 110, 100);
    Drag(kLButtonDown, kLButtonUp, 100, 100, 100, 150);  // vertical: no turn
    cam_.Advance(0.0f);
    EXPECT_FLOAT_EQ(cam_.m_turn2, 3.0f);  // not spent: the total turn
    const c_Matrix4f mv = cam_.ModelView();
    // M · T(0, 0, 10 - 10) · Ry(4.5) · T(0): a world point (1, 0, 0) lands
    // at (cos 4.5, 0, -sin 4.5 - 10) in eye coordinates.
    const float c = std::cos(4.5f * kDeg), s = std::sin(4.5f * kDeg);
    EXPECT_NEAR(mv.m[0] + mv.m[12], c, 1e-5f);
    EXPECT_NEAR(mv.m[1] + mv.m[13], 0.0f, 1e-5f);
    EXPECT_NEAR(mv.m[2] + mv.m[14], -s - 10.0f, 1e-4f);
    // A reset ('r') brings the scene back.
    Char('r');
    EXPECT_EQ(cam_.m_turn2, 0.0f);
    EXPECT_NEAR(cam_.ModelView().m[2], 0.0f, 1e-6f);
}

TEST_F(Camera, WheelAndRightDragMoveTheCamera) {
    // One notch forward: 10/120 * 120 * 0.05 = 0.5 forward.
    cam_.HandleInput(kMouseWheel, nullptr, 0, PackWheel(120));
    cam_.Advance(0.0f);
    ExpectEye(cam_, 0, 0, 9.5f);
    // Dragging right by 20 and up by 10 with the right button moves the
    // camera right by 1 and up by 0.5.
    Drag(kRButtonDown, kRButtonUp, 200, 200, 220, 190);
    cam_.Advance(0.0f);
    ExpectEye(cam_, 1.0f, 0.5f, 9.5f);
}

TEST_F(Camera, HeldArrowKeysMoveAtTheSpeedAndShiftAccelerates) {
    backend_->SetKeyDown(platform::VK_UP, true);
    for (int i = 0; i < 50; ++i) cam_.Advance(0.02f);
    ExpectEye(cam_, 0, 0, 0.0f, 1e-3f);  // 10 units in one second

    cam_.Reset();
    backend_->SetKeyDown(platform::VK_SHIFT, true);
    float expected = 0.0f;
    for (int i = 1; i <= 50; ++i) {
        expected += 10.0f * 0.02f * (1.0f + 0.02f * static_cast<float>(i));
        cam_.Advance(0.02f);
    }
    ExpectEye(cam_, 0, 0, 10.0f - expected, 1e-3f);
    backend_->SetKeyDown(platform::VK_SHIFT, false);
    backend_->SetKeyDown(platform::VK_UP, false);

    cam_.Reset();
    backend_->SetKeyDown(platform::VK_HOME, true);
    backend_->SetKeyDown(platform::VK_LEFT, true);
    cam_.Advance(0.1f);
    ExpectEye(cam_, -1.0f, 1.0f, 10.0f);
    backend_->SetKeyDown(platform::VK_HOME, false);
    backend_->SetKeyDown(platform::VK_LEFT, false);
}

TEST_F(Camera, TheEyeStaysInsideItsBox) {
    cam_.SetBounds({-5, 1, -5}, {5, 20, 12});
    backend_->SetKeyDown(platform::VK_END, true);   // down through the ground
    backend_->SetKeyDown(platform::VK_DOWN, true);  // back beyond the box
    cam_.Advance(0.1f);
    cam_.Advance(0.1f);
    cam_.Advance(0.1f);
    backend_->SetKeyDown(platform::VK_END, false);
    backend_->SetKeyDown(platform::VK_DOWN, false);
    ExpectEye(cam_, 0, 1, 12);
}

TEST_F(Camera, DraggingPastTheScreenEdgeWrapsWithoutAJump) {
    Char('1');
    cam_.HandleInput(kLButtonDown, nullptr, PackPoint(5, 300), 0);
    cam_.HandleInput(kMouseMove, nullptr, PackPoint(0, 300), 0);  // 5 to the left
    EXPECT_EQ(platform::GetCursorPos().x, 799);
    EXPECT_EQ(cam_.m_lastX, 800);
    // The pointer reappears at the right edge: one more pixel left.
    cam_.HandleInput(kMouseMove, nullptr, PackPoint(799, 300), 0);
    EXPECT_FLOAT_EQ(cam_.m_turn2, -0.3f * 6.0f);
}

TEST_F(Camera, KeysOneTwoAndRResetAndChooseTheModeButNotWithShift) {
    cam_.SetPosition({3, 3, 3});
    backend_->SetKeyDown(platform::VK_SHIFT, true);
    Char('1');
    EXPECT_FALSE(cam_.IsFirstNavigationMode());
    backend_->SetKeyDown(platform::VK_SHIFT, false);
    Char('1');
    EXPECT_TRUE(cam_.IsFirstNavigationMode());
    ExpectEye(cam_, 0, 0, 10);
    cam_.SetPosition({3, 3, 3});
    Char('R');
    ExpectEye(cam_, 0, 0, 10);
    EXPECT_TRUE(cam_.IsFirstNavigationMode());
    Char('2');
    EXPECT_FALSE(cam_.IsFirstNavigationMode());
}

}  // namespace
