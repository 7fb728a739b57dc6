#include "app/views/ogl_view_base.h"

#include <algorithm>

#include "app/doc/messages.h"
#include "platform/ui/application.h"
#include "platform/ui/document.h"

namespace {

// The wait cursor for the length of a scope.
class WaitCursor {
public:
    WaitCursor() : app_(platform::Application::Current()) {
        if (app_ != nullptr) app_->BeginWaitCursor();
    }
    ~WaitCursor() {
        if (app_ != nullptr) app_->EndWaitCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    platform::Application* app_;
};

uint32_t Code(platform::GlErrorCode e) {
    return static_cast<uint32_t>(e);
}

}  // namespace

OglEnvironment& GetOglEnvironment() {
    static OglEnvironment environment;
    return environment;
}

c_OglViewBase::c_OglViewBase() {
    MapCommand(kCmdToggleScaffold, [this] { OnToggleScaffold(); });
    MapUpdateUI(kCmdToggleScaffold, [this](platform::CmdUI& ui) { ui.SetCheck(m_showScaffold); });
}

c_OglViewBase::~c_OglViewBase() {
    if (platform::GlContextCurrent()) platform::ReleaseCurrentGlContext();
    m_hRC.reset();
}

bool c_OglViewBase::SetupPixelFormat(uint32_t flags) {
    const OglEnvironment& env = GetOglEnvironment();
    if (env.backend == nullptr) return false;
    platform::GlSurfaceFormat wanted = env.pixelFormat;
    wanted.doubleBuffer = (flags & kDoubleBufferFlag) != 0;
    if (!env.backend->ChooseFormat(wanted, &m_pixelFormat)) {
        WarningBox("ChoosePixelFormat()");
        m_pixelFormat = env.backend->DefaultFormat();
    }
    return true;
}

int c_OglViewBase::OnCreate(const platform::CreateStruct& cs) {
    WaitCursor wait;
    if (View::OnCreate(cs) == -1) return -1;

    OglEnvironment& env = GetOglEnvironment();
    if (!SetupPixelFormat(kPixelFormatFlags)) {
        TranslatedMessageBox(218, "PixelFormat Failed %d\r\n",
                             int(Code(platform::GlErrorCode::kNoContext)));
        return -1;
    }
    platform::GlSurfaceRequest surface;
    surface.width = std::max(1, GetClientRect().Width());
    surface.height = std::max(1, GetClientRect().Height());
    surface.format = m_pixelFormat;
    surface.window = Handle();
    platform::GlCreateResult made = env.backend->CreateContext(surface, env.sharedContext);
    if (!made.context) {
        TranslatedMessageBox(220, "wglCreateContext Failed %x\r\n", Code(made.error));
        return -1;
    }
    m_hRC = std::move(made.context);
    // A view made before the main frame's context has lists of its own; a
    // refused sharing is only reported.
    if (env.sharedContext != nullptr && !made.shared) {
        WarningBox("wglShareLists Failed: %x, (davor: %x) für %x, %x", Code(made.error), 0u,
                   env.sharedContext->Id(), m_hRC->Id());
    }
    return 0;
}

bool c_OglViewBase::MakeCurrent() {
    if (!m_hRC) {
        TranslatedMessageBox(222, "wglMakeCurrent Failed %x\r\n",
                             Code(platform::GlErrorCode::kNoContext));
        return false;
    }
    return m_hRC->MakeCurrent();
}

bool c_OglViewBase::MakeCurrentDC(platform::GlDrawable* dc) {
    if (dc == nullptr || !m_hRC) {
        const auto code =
            dc == nullptr ? platform::GlErrorCode::kBadSurface : platform::GlErrorCode::kNoContext;
        TranslatedMessageBox(222, "wglMakeCurrent Failed %x\r\n", Code(code));
        return false;
    }
    return m_hRC->MakeCurrentOn(*dc);
}

void c_OglViewBase::OnInitialUpdate() {
    const OglEnvironment& env = GetOglEnvironment();
    if (platform::Document* doc = GetDocument(); doc != nullptr && env.switchesOf) {
        if (const std::optional<OglViewSwitches> s = env.switchesOf(*doc)) {
            m_showStripes = s->showStripes;
            m_showWallPhotos = s->showWallPhotos;
            m_showScaffold = s->showScaffold;
            m_showWalls3D = s->showWalls3D;
            m_showWallsFacade = s->showWallsFacade;
            m_gridDefault = s->gridDefault;
            m_gridOn = s->gridOn;
            m_gridX = s->gridX;
            m_gridY = s->gridY;
        }
    }
    View::OnInitialUpdate();
}

void c_OglViewBase::OnDestroy() {
    if (platform::GlContextCurrent()) platform::ReleaseCurrentGlContext();
    View::OnDestroy();
}

void c_OglViewBase::OnSize(unsigned type, int cx, int cy) {
    View::OnSize(type, cx, cy);
    if (m_hRC && cx >= 1 && cy >= 1) m_hRC->Resize(cx, cy);
}

void c_OglViewBase::OnToggleScaffold() {
    m_showScaffold = !m_showScaffold;
    Invalidate(true);
}

void ReleaseGLContext() {
    platform::ReleaseCurrentGlContext();
}

c_OglViewBase* GetFirstGLView(const platform::Document& doc) {
    for (platform::View* view : doc.GetViews()) {
        if (auto* gl = dynamic_cast<c_OglViewBase*>(view)) return gl;
    }
    return nullptr;
}
