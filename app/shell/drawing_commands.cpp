/*
 * Connects the frame's service slots to the drawing code, so that the frame can call it through
 * g_FrameServices alone. The slots must be filled before a command uses them.
 */
#include "app/shell/drawing_commands.h"

#include "app/dialogs/editor_settings_sheet.h"
#include "app/dialogs/presettings_files.h"
#include "app/doc/document/document.h"
#include "app/frame/frame_services.h"
#include "app/frame/main_frame.h"
#include "app/views/texture_files.h"

namespace tekrin_shell {

void InstallDrawingCommands() {
    g_FrameServices.loadTexture = &LoadTextureFile;
    g_FrameServices.importPresettings = [](CVELMDoc& doc) { ImportPresettings(doc, 0); };
    g_FrameServices.exportPresettings = [](CVELMDoc& doc) { ExportPresettings(doc); };
    g_FrameServices.exportViewerFile = [](CVELMDoc& doc) { ExportViewerFile(doc); };
    g_FrameServices.editorSettingsSheet = [] {
        return RunEditorSettingsSheet([] {
            // The frame and its active document are looked up when the callback runs, not at
            // installation; with neither there is nothing to redraw.
            if (g_MainFrame == nullptr) return;
            if (CVELMDoc* doc = g_MainFrame->ActiveDocument())
                doc->UpdateAllViews(nullptr, kHintEverything);
        });
    };
}

}  // namespace tekrin_shell
