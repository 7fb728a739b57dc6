// The drawing layer's services of the frame: the texture loaders, the
// presettings import and exports, and the editor-settings sheet.
#pragma once

namespace tekrin_shell {

// Fills loadTexture, importPresettings, exportPresettings, exportViewerFile
// and editorSettingsSheet of g_FrameServices.
void InstallDrawingCommands();

}  // namespace tekrin_shell
