#include "app/shell/window_services.h"

#include <memory>
#include <optional>

#include "app/doc/document/document.h"
#include "app/frame/frame_services.h"
#include "app/shell/scene_services.h"
#include "app/shell/view_factories.h"
#include "app/views/frame_gl.h"
#include "app/views/ogl_view_base.h"
#include "platform/gl/gl_context.h"
#include "platform/ui/qt/qt_ui.h"

namespace tekrin_shell {

void InstallWindowServices() {
    OglEnvironment& env = GetOglEnvironment();
    env.backend = &platform::qt::QtGlBackend();
    env.switchesOf = [](const platform::Document& d) -> std::optional<OglViewSwitches> {
        const auto* doc = dynamic_cast<const CVELMDoc*>(&d);
        if (doc == nullptr) return std::nullopt;
        OglViewSwitches s;
        s.showStripes = doc->m_bShowStripes;
        s.showWallPhotos = doc->m_bShowWallPhotos;
        s.showWalls3D = doc->m_bShow3DWalls;
        s.showWallsFacade = doc->m_bShowFacadeWalls;
        return s;
    };
    g_FrameServices.makeFrameGl = []() -> std::unique_ptr<IFrameGl> {
        return std::make_unique<CFrameGl>(platform::qt::QtGlBackend(), g_FrameServices.loadTexture);
    };
    g_FrameServices.renderingContextCurrent = [] { return platform::GlContextCurrent(); };
    g_FrameServices.makeView = [](ProjectViewKind kind) -> std::unique_ptr<platform::View> {
        switch (kind) {
            case ProjectViewKind::Plan: return MakePlanView();
            case ProjectViewKind::Facade: return MakeFacadeView();
            case ProjectViewKind::Scene3D: break;
        }
        return MakeSceneView();
    };
    g_FrameServices.makeFrame = [](ProjectViewKind kind) -> std::unique_ptr<platform::Frame> {
        switch (kind) {
            case ProjectViewKind::Plan: return MakePlanFrame();
            case ProjectViewKind::Facade: return MakeFacadeFrame();
            case ProjectViewKind::Scene3D: break;
        }
        return MakeSceneFrame();
    };
    InstallSceneServices();
    // Qt's own dialogs and buttons in the program's language.
    platform::qt::SetToolkitLanguage("de");
}

void RemoveWindowServices() {
    OglEnvironment& env = GetOglEnvironment();
    env.backend = nullptr;
    env.sharedContext = nullptr;
    env.switchesOf = nullptr;
    g_FrameServices.makeFrameGl = nullptr;
    g_FrameServices.renderingContextCurrent = nullptr;
    g_FrameServices.makeView = nullptr;
    g_FrameServices.makeFrame = nullptr;
    g_FrameServices.sceneSettingsSheet = nullptr;
}

}  // namespace tekrin_shell
