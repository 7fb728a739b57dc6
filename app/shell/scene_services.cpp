#include "app/shell/scene_services.h"

#include "app/frame/frame_services.h"
#include "app/views/scene/scene_settings_sheet.h"

namespace tekrin_shell {

void InstallSceneServices() {
    g_FrameServices.sceneSettingsSheet = [] { return RunScenePropSheet(); };
}

}  // namespace tekrin_shell
