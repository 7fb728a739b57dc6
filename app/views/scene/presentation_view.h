// The 3-D view and its frame: the walls and the rigged scaffold of the
// project in perspective over the ground, lit by the sun, seen through a
// camera the planner flies or orbits.  The frame holds exactly one view; the
// view owns the renderer, which holds the camera and the sun.
#pragma once

#include <array>
#include <functional>
#include <optional>

#include "app/frame/project_view.h"
#include "app/model/vector_math.h"
#include "app/views/ogl_view_base.h"
#include "app/views/scene/scene_renderer.h"
#include "platform/ui/frame.h"

class CPresentationView;
class CVELMDoc;

class CPresentationFrame : public platform::Frame {
public:
    static constexpr platform::CommandId kCmdTextures = 32820;
    static constexpr platform::CommandId kCmdWalls = 32819;
    static constexpr platform::CommandId kCmdWallPhotos = 32818;
    static constexpr int kInitialSize = 500;
    static constexpr int kMinimumSize = 200;

    CPresentationFrame();

    CPresentationView* view = nullptr;

    int OnCreate(const platform::CreateStruct& cs) override;
    void OnGetMinMaxInfo(platform::MinMaxInfo& info) override;

    void OnTextures();
    void OnWalls();
    // Command 32818 here only sounds the warning twice.
    void OnWallPhotos();
};

class CPresentationView : public c_OglViewBase, public IProjectView {
public:
    CPresentationView();
    ~CPresentationView() override;

    c_OpenGl renderer;
    CPresentationFrame* frame = nullptr;

    // IProjectView
    ProjectViewKind ProjectKind() const override { return ProjectViewKind::Scene3D; }
    int CurrentWall() const override { return 0; }
    void SetCurrentWall(int /*wall*/) override {}
    void StepWall(int /*direction*/) override {}
    // The 3-D branch of the idle turn: true (redraw and ask for more idle
    // time) while a rotation switch turns the camera, or, with render-on-idle
    // set, while the camera moves (a movement key held, a drag not yet
    // drawn).  A view where nothing moves is drawn only when something
    // invalidates it, so an idle 3-D view costs no processor time.
    bool TurnOnIdle() override;

    // The switches the renderer reads.
    bool ShowsWalls() const { return IProjectView::m_showWalls3D; }
    bool ShowsWallPhotos() const { return IProjectView::m_showWallPhotos; }
    bool ShowsScaffold() const { return c_OglViewBase::m_showScaffold; }
    void ToggleWalls() { IProjectView::m_showWalls3D = !IProjectView::m_showWalls3D; }

    // The idle animation.
    bool IsFirstNavigationMode() const { return renderer.camera.IsFirstNavigationMode(); }
    void OrbitAroundSceneCentre(float degrees);
    void SwingCameraHeight(float step);

    bool PreCreateWindow(platform::CreateStruct& cs) override;
    int OnCreate(const platform::CreateStruct& cs) override;
    void OnDestroy() override;
    void OnSize(unsigned type, int cx, int cy) override;
    void OnInitialUpdate() override;
    // Every update of the document redraws the view, whether it is active
    // or not: a rigging run (19), an undo or redo (20), an edit in another
    // editor all change what the scene shows, and an inactive view gets no
    // redraw on idle.
    void OnUpdate(platform::View* sender, long hint, void* object) override;
    void OnPaint() override;
    void SetProjection(int cx, int cy) override;
    void InitScene() override;
    // A page shows the scene from the camera as the window does, in the
    // page's proportions.
    bool DrawPrintPage(int width, int height, int dpi) override;

    void OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
    void OnKeyUp(unsigned key, unsigned repeat, unsigned flags) override;
    void OnChar(unsigned ch, unsigned repeat, unsigned flags) override;
    void OnMouseMove(unsigned flags, platform::Point p) override;
    void OnLButtonDown(unsigned flags, platform::Point p) override;
    void OnLButtonUp(unsigned flags, platform::Point p) override;
    void OnRButtonDown(unsigned flags, platform::Point p) override;
    void OnRButtonUp(unsigned flags, platform::Point p) override;
    bool OnMouseWheel(unsigned flags, int delta, platform::Point p) override;

    // Places the camera for the document's walls (the initial update's
    // steps 4 to 8).  A project without walls or with an empty extent gets
    // the home of a 10 x 10 x 5 m block at the origin.
    void PlaceCamera(CVELMDoc* doc);
    // One paint without a window (tests, benchmarks): renders into the
    // current context.
    void RenderOnce();

    int Paints() const { return paints_; }
    // Where a model point was drawn at the last paint, in client pixels
    // (y down); nothing before the first paint or behind the eye.
    std::optional<platform::Point> ToWindow(const t_Point& p) const;
    bool HasClientSize() const { return sizeX_ >= 1 && sizeY_ >= 1; }
    // The scene centre in model coordinates (the document's, or the
    // default block's without one).
    t_Point SceneCentre() const;

    // Program-wide state of all 3-D views.
    static bool s_firstFrameDone;
    static bool s_swingDown;
    // The tick count the first-frame texturing test measures with (ms).
    static std::function<uint32_t()>& TickCount();
    // The facade editor in manual scaffold mode that Shift+letter goes to;
    // the facade editor installs the test (no test: none is).
    static std::function<bool(platform::View*)>& IsManualScaffoldFacade();

private:
    // Hands a message to the camera first, as every mouse and key message
    // goes there before the view's own handling.
    void Route(unsigned message, intptr_t lParam, uintptr_t wParam);
    void UpdateCursor();
    CVELMDoc* Doc() const;

    bool counted_ = false;
    int paints_ = 0;
    int sizeX_ = 0;
    int sizeY_ = 0;
    bool projected_ = false;
    std::array<double, 16> modelview_{};
    std::array<double, 16> projection_{};
    std::array<int, 4> viewport_{};
};
