/*
 * Runs the 3-D window: the frame handles the menu commands, while the view hands painting and
 * input to its renderer and places and turns that renderer's camera. Frame and view find each
 * other through plain pointers, set in OnCreate and cleared on the frame's side in OnDestroy.
 * OnInitialUpdate needs the GL context to set up the scene and the camera; after that a window
 * paint sets the projection, renders and stores the matrices ToWindow projects with. Display
 * switches live in the global g_GLSettings, so a key or menu command here changes them for all
 * their readers. Painting, sizing and wall rebuilding take the context only if none is current,
 * and then release it.
 */
#include "app/views/scene/presentation_view.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/doc/document/document.h"
#include "app/doc/messages.h"
#include "app/frame/velm_app.h"
#include "app/model/gl_settings.h"
#include "platform/gl/gl_context.h"
#include "platform/ui/application.h"
#include "platform/ui/document.h"

// Static, so the speed test in OnPaint runs for the first frame of the first view painted and its
// verdict holds for later views too.
bool CPresentationView::s_firstFrameDone = false;
// The direction of the height swing, kept between calls of SwingCameraHeight and shared by all
// views.
bool CPresentationView::s_swingDown = false;

namespace {

// Pi and two pi rounded to float, so the orbit angle is worked out in float throughout.
constexpr float kOrbitPi = 3.1415927410125732f;
constexpr float kOrbitTwoPi = 6.2831854820251465f;
// The extended-key bit of the key flags: set for the separate Insert and Delete keys, clear for
// the same keys on the numeric pad.
constexpr unsigned kExtendedKey = 0x100;
constexpr int kCursorFly = 104;
constexpr int kCursorOrbit = 105;
// Win32's clip-children and clip-siblings bits, which keep other windows' areas out of what OpenGL
// draws over.
constexpr unsigned kWindowStyleClip = 0x06000000u;

// Shows the wait cursor for the length of a scope. The application pointer is kept from the
// constructor, so Begin and End reach the same object; without an application both are skipped.
class SceneWaitCursor {
public:
    SceneWaitCursor() : app_(platform::Application::Current()) {
        if (app_ != nullptr) app_->BeginWaitCursor();
    }
    ~SceneWaitCursor() {
        if (app_ != nullptr) app_->EndWaitCursor();
    }
    // A copy would end the wait cursor a second time.
    SceneWaitCursor(const SceneWaitCursor&) = delete;
    SceneWaitCursor& operator=(const SceneWaitCursor&) = delete;

private:
    platform::Application* app_;
};

}  // namespace

// ----------------------------------------------------------------- frame

CPresentationFrame::CPresentationFrame() {
    MapCommand(kCmdTextures, [this] { OnTextures(); });
    // The check mark comes from the global setting, so unlike the two below it needs no view.
    MapUpdateUI(kCmdTextures, [](platform::CmdUI& ui) {
        ui.SetCheck(g_GLSettings.m_3dscene.modeTexturing != 0);
    });
    MapCommand(kCmdWalls, [this] { OnWalls(); });
    // With no view attached the item's check state is left untouched.
    MapUpdateUI(kCmdWalls, [this](platform::CmdUI& ui) {
        if (view != nullptr) ui.SetCheck(view->ShowsWalls());
    });
    MapCommand(kCmdWallPhotos, [this] { OnWallPhotos(); });
    MapUpdateUI(kCmdWallPhotos, [this](platform::CmdUI& ui) {
        if (view != nullptr) ui.SetCheck(view->ShowsWallPhotos());
    });
}

// Centres a square window of kInitialSize in the parent's client area. In a parent smaller than
// that the half difference is negative, and max pins the corner to 0 so that the top left stays
// reachable. Without a parent the window keeps its position and just takes the size.
int CPresentationFrame::OnCreate(const platform::CreateStruct& cs) {
    if (platform::Frame::OnCreate(cs) == -1) return -1;
    const platform::Rect r = GetWindowRect();
    int left = r.left;
    int top = r.top;
    if (const platform::Window* parent = GetParent()) {
        const platform::Rect area = parent->GetClientRect();
        left = std::max(0, (area.Width() - kInitialSize) / 2);
        top = std::max(0, (area.Height() - kInitialSize) / 2);
    }
    MoveWindow({left, top, left + kInitialSize, top + kInitialSize});
    return 0;
}

void CPresentationFrame::OnGetMinMaxInfo(platform::MinMaxInfo& info) {
    info.minTrackSize = {kMinimumSize, kMinimumSize};
}

void CPresentationFrame::OnTextures() {
    if (view == nullptr) return;
    SceneWaitCursor wait;
    // Any nonzero value counts as on and becomes 0. The setting is global, but just this frame's
    // view is repainted here.
    g_GLSettings.m_3dscene.modeTexturing = g_GLSettings.m_3dscene.modeTexturing != 0 ? 0 : 1;
    view->Invalidate(true);
}

void CPresentationFrame::OnWalls() {
    if (view == nullptr) return;
    view->ToggleWalls();
    view->Invalidate(true);
}

void CPresentationFrame::OnWallPhotos() {
    if (view == nullptr) return;
    platform::MessageBeep();
    platform::MessageBeep();
    SceneWaitCursor wait;
}

// ------------------------------------------------------------------ view

CPresentationView::CPresentationView() = default;
CPresentationView::~CPresentationView() = default;

// Returns a reference, so the clock can be replaced by assignment. The milliseconds are cut to 32
// bits and wrap after about 49.7 days; unsigned subtraction still gives the right difference, as
// from 4294967290 to 4, which is 10.
std::function<uint32_t()>& CPresentationView::TickCount() {
    static std::function<uint32_t()> ticks = [] {
        return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count());
    };
    return ticks;
}

// Empty until someone assigns a test. Calling an empty std::function throws, so OnKeyDown checks
// it first.
std::function<bool(platform::View*)>& CPresentationView::IsManualScaffoldFacade() {
    static std::function<bool(platform::View*)> test;
    return test;
}

// Null when there is no document or it is of another class; callers must check.
CVELMDoc* CPresentationView::Doc() const {
    return dynamic_cast<CVELMDoc*>(GetDocument());
}

bool CPresentationView::PreCreateWindow(platform::CreateStruct& cs) {
    cs.style |= kWindowStyleClip;
    return c_OglViewBase::PreCreateWindow(cs);
}

int CPresentationView::OnCreate(const platform::CreateStruct& cs) {
    if (c_OglViewBase::OnCreate(cs) == -1) return -1;
    // A frame set beforehand is kept, and then the back pointer is not set here either.
    if (frame == nullptr) {
        if (auto* f = dynamic_cast<CPresentationFrame*>(GetParentFrame())) {
            frame = f;
            f->view = this;
        }
    }
    // The renderer and its sun each hold their own settings and owner pointers, so both have to be
    // set.
    renderer.settings = &g_GLSettings;
    renderer.sun.settings = &g_GLSettings;
    renderer.owner = this;
    renderer.sun.owner = this;
    return 0;
}

void CPresentationView::OnDestroy() {
    // counted_ is true only after OnInitialUpdate has raised the count, so a view that never got
    // that far does not lower it.
    if (counted_) {
        if (CVELMDoc* doc = Doc()) --doc->m_n3DViews;
        counted_ = false;
    }
    // The frame may point to another view by now; its pointer is cleared only if it is still this
    // one.
    if (frame != nullptr && frame->view == this) frame->view = nullptr;
    c_OglViewBase::OnDestroy();
}

void CPresentationView::OnSize(unsigned type, int cx, int cy) {
    c_OglViewBase::OnSize(type, cx, cy);
    // A minimised window reports size 0; returning here keeps the last usable size, which
    // DrawPrintPage takes its aspect from.
    if (cx < 1 || cy < 1) return;
    sizeX_ = cx;
    sizeY_ = cy;
    // Inside a paint the context is current already.
    const bool made = !platform::GlContextCurrent() && m_hRC && m_hRC->MakeCurrent();
    if (platform::GlContextCurrent()) SetProjection(cx, cy);
    if (made) ReleaseGLContext();
}

// A vertical field of 40 degrees with depth from 0.2 to 1000. gluPerspective multiplies onto the
// current matrix, hence the identity first. Leaves the modelview matrix selected, as the drawing
// that follows expects.
void CPresentationView::SetProjection(int cx, int cy) {
    if (cx < 1 || cy < 1) return;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(40.0, static_cast<double>(cx) / static_cast<double>(cy), 0.2, 1000.0);
    glViewport(0, 0, cx, cy);
    glMatrixMode(GL_MODELVIEW);
}

// Draws into the context that is current; the caller must have made one so. Returns false without
// a document or with an empty page.
bool CPresentationView::DrawPrintPage(int width, int height, int /*dpi*/) {
    if (Doc() == nullptr || width < 1 || height < 1) return false;
    // A page narrower than the window keeps the window's field across and
    // shows more above and below, so it holds at least what the window
    // shows.
    const double aspect = static_cast<double>(width) / height;
    // Before the window has a size the page's own aspect stands in, which leaves the field at 40
    // degrees.
    const double window =
        sizeX_ >= 1 && sizeY_ >= 1 ? static_cast<double>(sizeX_) / sizeY_ : aspect;
    constexpr double kPi = 3.14159265358979323846;
    double fovY = 40.0;
    // Widens the vertical angle so that the horizontal one stays the window's. For a 1600 x 800
    // window (aspect 2) and a square page, tan 20 = 0.364 doubles to 0.728, giving about 72.1
    // degrees. A page at least as wide as the window keeps 40.
    if (aspect < window)
        fovY = 2.0 * std::atan(std::tan(fovY * kPi / 360.0) * window / aspect) * 180.0 / kPi;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fovY, aspect, 0.2, 1000.0);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_MODELVIEW);
    // Not through RenderOnce, so the matrices ToWindow uses stay those of the window's last paint.
    renderer.Render(Doc());
    // The window's projection is set again by its next paint.
    return true;
}

void CPresentationView::InitScene() {
    renderer.SetSunTime(12);
}

// In model axes, z up; the camera code turns it into GL axes as (x, z, -y). The fallback is the
// centre of the block PlaceCamera uses when there are no walls.
t_Point CPresentationView::SceneCentre() const {
    const CVELMDoc* doc = Doc();
    t_Point min, max;
    if (doc != nullptr && doc->GetWallsExtent(min, max) && std::isfinite(doc->m_SceneCentre.x) &&
        std::isfinite(doc->m_SceneCentre.y) && std::isfinite(doc->m_SceneCentre.z))
        return doc->m_SceneCentre;
    return {0.0, 0.0, 2.5};  // the default block's centre
}

void CPresentationView::PlaceCamera(CVELMDoc* doc) {
    t_Point min{0, 0, 0}, max{0, 0, 0};
    const bool any = doc != nullptr && doc->GetWallsExtent(min, max);
    const auto finite = [](const t_Point& p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    };
    double ext = std::max(max.x - min.x, max.z - min.z);
    // No walls, walls without extent or a box of sentinels: a block of
    // 10 x 10 x 5 m at the origin stands in, so the camera is never placed
    // on its target or at infinity.
    if (!any || !finite(min) || !finite(max) || !(ext > 1e-3) || ext > 1e7) {
        min = {-5.0, -5.0, 0.0};
        max = {5.0, 5.0, 5.0};
        ext = 10.0;
    }
    const double cx = (min.x + max.x) / 2, cy = (min.y + max.y) / 2, cz = (min.z + max.z) / 2;
    const double d = 2.0 * ext;
    ViewCamera& cam = renderer.camera;
    cam.SetHome({static_cast<float>(cx + 0.001), static_cast<float>(cz),
                 static_cast<float>(0.8 * d - min.y)},
                {static_cast<float>(cx), static_cast<float>(cz), static_cast<float>(-cy)});
    const GL_Settings& s = renderer.settings != nullptr ? *renderer.settings : g_GLSettings;
    const GL_Vec3& lo = s.m_plan.sceneSizeMin;
    const GL_Vec3& hi = s.m_plan.sceneSizeMax;
    cam.SetBounds({lo[0], lo[2], lo[1]}, {hi[0], hi[2], hi[1]});
    cam.m_referenceDistance = static_cast<float>(d);
}

void CPresentationView::OnInitialUpdate() {
    c_OglViewBase::OnInitialUpdate();
    // The view's own switches follow the document's.
    IProjectView::m_showWallPhotos = c_OglViewBase::m_showWallPhotos;
    IProjectView::m_showWalls3D = c_OglViewBase::m_showWalls3D;
    IProjectView::m_showStripes = c_OglViewBase::m_showStripes;
    // Without a context the camera stays unplaced and the view is not counted in the document.
    if (!m_hRC || !m_hRC->MakeCurrent()) return;
    InitScene();
    PlaceCamera(Doc());
    ReleaseGLContext();
    // Keeps a repeated initial update from counting the view twice.
    if (!counted_) {
        if (CVELMDoc* doc = Doc()) {
            ++doc->m_n3DViews;
            counted_ = true;
        }
    }
}

// The hint is ignored: whatever changed, the whole scene is drawn again.
void CPresentationView::OnUpdate(platform::View* /*sender*/, long /*hint*/, void* /*object*/) {
    Invalidate(true);
}

// Reads the matrices back after rendering, so ToWindow matches the picture last drawn even if the
// camera has moved since.
void CPresentationView::RenderOnce() {
    ++paints_;
    renderer.Render(Doc());
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview_.data());
    glGetDoublev(GL_PROJECTION_MATRIX, projection_.data());
    glGetIntegerv(GL_VIEWPORT, viewport_.data());
    projected_ = true;
}

// Takes a point in the space the stored modelview matrix starts from. No result before the first
// paint or when the depth falls outside 0 to 1, which also drops points behind the eye. A point
// beside the picture still gets coordinates, outside the window.
std::optional<platform::Point> CPresentationView::ToWindow(const t_Point& p) const {
    if (!projected_) return std::nullopt;
    double x = 0, y = 0, z = 0;
    if (gluProject(p.x, p.y, p.z, modelview_.data(), projection_.data(), viewport_.data(), &x, &y,
                   &z) != GL_TRUE ||
        z < 0.0 || z > 1.0)
        return std::nullopt;
    // GL counts y from the bottom and the window from the top: in a viewport 600 high, 150 becomes
    // 450.
    return platform::Point{static_cast<int>(std::lround(x)),
                           static_cast<int>(std::lround(viewport_[3] - y))};
}

void CPresentationView::OnPaint() {
    if (!g_b3DDrawingAllowed.load()) return;
    // A window without size is not drawn until it is sized.
    const platform::Rect client = GetClientRect();
    if (client.Width() < 1 || client.Height() < 1) return;
    const bool made = !platform::GlContextCurrent() && m_hRC && m_hRC->MakeCurrent();
    if (!platform::GlContextCurrent()) return;
    if (client.Width() != sizeX_ || client.Height() != sizeY_) {
        sizeX_ = client.Width();
        sizeY_ = client.Height();
    }
    // The projection each paint: the context may have been used elsewhere.
    SetProjection(sizeX_, sizeY_);
    // With texturing on, the first frame is drawn twice without it and only the second is timed,
    // so one-off work of the first does not count. Under 20 ms texturing comes back on for the
    // next paint: 12 ms restores it, 20 ms leaves it off.
    if (!s_firstFrameDone) {
        s_firstFrameDone = true;
        GL_Settings& s = renderer.settings != nullptr ? *renderer.settings : g_GLSettings;
        if (s.m_3dscene.modeTexturing == 0) {
            RenderOnce();
        } else {
            // Slow graphics keep texturing off, so that rendering on idle
            // stays fluid.
            s.m_3dscene.modeTexturing = 0;
            RenderOnce();
            const uint32_t start = TickCount()();
            RenderOnce();
            // GL may queue commands; without waiting for them the time would cover little more
            // than issuing them.
            glFinish();
            const uint32_t took = TickCount()() - start;
            if (took < 20) s.m_3dscene.modeTexturing = 1;
        }
    } else {
        RenderOnce();
    }
    if (made) ReleaseGLContext();
}

// Turns the eye about the vertical axis through the scene centre, keeping its height and distance,
// then aims it at the centre again. From (0, 2.5, 21) about a centre at the origin's axis, 2
// degrees lead to about (0.73, 2.5, 20.99).
void CPresentationView::OrbitAroundSceneCentre(float degrees) {
    const t_Point c = SceneCentre();
    ViewCamera& cam = renderer.camera;
    const c_Vector3f e = cam.EyePosition();
    const c_Vector3f t{static_cast<float>(c.x), e.y, static_cast<float>(-c.y)};
    const c_Vector3f d{e.x - t.x, e.y - t.y, e.z - t.z};
    const float r = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // An eye straight above the centre has no direction to turn from.
    if (!(r >= ViewCamera::kEpsilon)) return;
    // The angle runs from +z towards +x. acos covers just half the circle, so a negative x takes
    // the other half. The clamp keeps a rounded quotient slightly above 1 from giving NaN.
    float a = std::acos(std::clamp(d.z / r, -1.0f, 1.0f));
    if (d.x < 0.0f) a = kOrbitTwoPi - a;
    a += degrees * kOrbitPi / 180.0f;
    cam.SetPosition({t.x + r * std::sin(a), e.y, t.z + r * std::cos(a)});
    cam.LookAt({static_cast<float>(c.x), static_cast<float>(c.z), static_cast<float>(-c.y)});
}

// Moves the eye by half of step, upwards until it is above six times the centre's height, then
// down until it is at 2 or lower. With the centre at 2.5 it turns back above 15.
void CPresentationView::SwingCameraHeight(float step) {
    const t_Point c = SceneCentre();
    ViewCamera& cam = renderer.camera;
    const c_Vector3f e = cam.EyePosition();
    if (e.y > 6.0f * static_cast<float>(c.z)) s_swingDown = true;
    // Tested after the upper limit so that it wins: for a very low centre both can hold at once,
    // and the eye must then rise.
    if (e.y <= 2.0f)
        s_swingDown = false;
    else if (s_swingDown)
        step = -step;
    cam.SetPosition({e.x, e.y + 0.5f * step, e.z});
    cam.LookAt({static_cast<float>(c.x), static_cast<float>(c.z), static_cast<float>(-c.y)});
}

// Advances the automatic turning by one tick and returns whether another frame is wanted. The
// steps are per call, not per time, so the speed follows the idle rate. With both turns off,
// frames go on only while the camera moves and rendering on idle is set.
bool CPresentationView::TurnOnIdle() {
    const GL_Settings& s = renderer.settings != nullptr ? *renderer.settings : g_GLSettings;
    const bool first = IProjectView::m_rotateX;
    const bool second = IProjectView::m_rotateZ;
    if (!first && !second) return s.m_3dscene.modeRenderOnIdle != 0 && renderer.camera.IsMoving();
    if (first) {
        if (IsFirstNavigationMode())
            SwingCameraHeight(2.0f);
        else
            renderer.camera.m_turn1 += 0.6f;
    }
    if (second) {
        if (IsFirstNavigationMode())
            OrbitAroundSceneCentre(2.0f);
        else
            renderer.camera.m_turn2 += 0.6f;
    }
    return true;
}

// ------------------------------------------------------------- input

void CPresentationView::Route(unsigned message, intptr_t lParam, uintptr_t wParam) {
    // Note the order: lParam comes before wParam, here and in HandleInput.
    renderer.HandleInput(message, this, lParam, wParam);
}

void CPresentationView::UpdateCursor() {
    SetCursor(IsFirstNavigationMode() ? kCursorFly : kCursorOrbit);
}

void CPresentationView::OnKeyDown(unsigned key, unsigned repeat, unsigned flags) {
    // Packs the repeat count low and the flags high, as a Win32 key message does: repeat 1 with
    // flags 0x152 gives 0x01520001.
    Route(scene_msg::kKeyDown, static_cast<intptr_t>(repeat | (flags << 16)), key);
    if (key == platform::VK_INSERT && (flags & kExtendedKey) == 0) {
        OrbitAroundSceneCentre(-2.0f);
    } else if (key == platform::VK_DELETE && (flags & kExtendedKey) == 0) {
        // Letter key codes are the capitals' whether or not Shift is down, so Shift is asked for
        // separately. The key goes to the first other view that passes the test, and to no more
        // than one.
        OrbitAroundSceneCentre(2.0f);
    } else if (key >= 'A' && key <= 'Z' && platform::IsKeyDown(platform::VK_SHIFT)) {
        const auto& isManual = IsManualScaffoldFacade();
        if (platform::Document* doc = GetDocument(); doc != nullptr && isManual) {
            for (platform::View* v : doc->GetViews()) {
                if (v != this && isManual(v)) {
                    v->OnKeyDown(key, 0, 0);
                    break;
                }
            }
        }
    }
    c_OglViewBase::OnKeyDown(key, repeat, flags);
}

void CPresentationView::OnKeyUp(unsigned key, unsigned repeat, unsigned flags) {
    Route(scene_msg::kKeyUp, static_cast<intptr_t>(repeat | (flags << 16)), key);
    c_OglViewBase::OnKeyUp(key, repeat, flags);
}

void CPresentationView::OnChar(unsigned ch, unsigned repeat, unsigned flags) {
    Route(scene_msg::kChar, static_cast<intptr_t>(repeat | (flags << 16)), ch);
    // After Route, since the renderer may have changed the navigation mode that picks the cursor.
    UpdateCursor();
    c_OglViewBase::OnChar(ch, repeat, flags);
    GL_Settings& s = renderer.settings != nullptr ? *renderer.settings : g_GLSettings;
    const auto toggle = [](int& v) { v = v != 0 ? 0 : 1; };
    switch (ch) {
        case '[':
            OrbitAroundSceneCentre(2.0f);
            break;
        case ']':
            OrbitAroundSceneCentre(-2.0f);
            break;
        case 'b':
            toggle(s.m_3dwall.modeDrawBackWalls);
            break;
        // Steps through 0, 1, 100, 200, 500 and back to 0; a value outside this row goes to 1. The
        // walls are then rebuilt with the new value.
        case 'g': {
            uint32_t& g = s.m_wall.wallGroundOverstand;
            switch (g) {
                case 1:
                    g = 100;
                    break;
                case 100:
                    g = 200;
                    break;
                case 200:
                    g = 500;
                    break;
                case 500:
                    g = 0;
                    break;
                default:
                    g = 1;
                    break;
            }
            if (CVELMDoc* doc = Doc()) {
                const bool made = !platform::GlContextCurrent() && m_hRC && m_hRC->MakeCurrent();
                // Passes on whether a context is current, so the rebuild is still called when none
                // could be had.
                doc->RebuildWalls(platform::GlContextCurrent(), nullptr);
                if (made) ReleaseGLContext();
            }
            break;
        }
        case 't':
            toggle(s.m_3dscene.modeTexturing);
            break;
        case 'w':
            toggle(s.m_3dscene.modeWireframe);
            break;
        case '9':
            // Ignored while texturing is off.
            if (s.m_3dscene.modeTexturing != 0) toggle(s.m_3dwall.modeTexureOnBackWall);
            break;
        default:
            break;
    }
    // Repaints after every character, including those without a case above.
    Invalidate(true);
}

void CPresentationView::OnMouseMove(unsigned flags, platform::Point p) {
    Route(scene_msg::kMouseMove, scene_msg::PackPoint(p.x, p.y), flags);
    UpdateCursor();
}
void CPresentationView::OnLButtonDown(unsigned flags, platform::Point p) {
    Route(scene_msg::kLButtonDown, scene_msg::PackPoint(p.x, p.y), flags);
}
void CPresentationView::OnLButtonUp(unsigned flags, platform::Point p) {
    Route(scene_msg::kLButtonUp, scene_msg::PackPoint(p.x, p.y), flags);
}
void CPresentationView::OnRButtonDown(unsigned flags, platform::Point p) {
    Route(scene_msg::kRButtonDown, scene_msg::PackPoint(p.x, p.y), flags);
}
void CPresentationView::OnRButtonUp(unsigned flags, platform::Point p) {
    Route(scene_msg::kRButtonUp, scene_msg::PackPoint(p.x, p.y), flags);
}
bool CPresentationView::OnMouseWheel(unsigned flags, int delta, platform::Point p) {
    // Wheel messages carry screen coordinates in Win32, unlike the other mouse messages, so the
    // point is turned back before it is packed.
    const platform::Point screen = ClientToScreen(p);
    Route(scene_msg::kMouseWheel, scene_msg::PackPoint(screen.x, screen.y),
          scene_msg::PackWheel(delta, flags));
    return true;
}
