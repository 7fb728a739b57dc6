#include "app/shell/program_services.h"

#include "app/doc/document/document_services.h"
#include "app/frame/frame_services.h"
#include "app/rigging/link/rigging_link.h"
#include "app/views/drawing_services.h"

namespace tekrin_shell {

void InstallProgramServices(const std::filesystem::path& catalogue) {
    g_FrameServices.putField = reinterpret_cast<void*>(&PutField);
    g_FrameServices.putComp = reinterpret_cast<void*>(&PutComp);
    g_FrameServices.getStripe = reinterpret_cast<void*>(&GetStripe);
    g_FrameServices.askForData = reinterpret_cast<void*>(&AskForData);
    g_FrameServices.runRigging = [](CVELMDoc& doc, int32_t selection) {
        return RunRigging(doc, selection);
    };
    InstallRiggingLink();
    SetRiggingCatalogueFolder(catalogue.parent_path());
    // Wall display lists: compiled with a view's context, else marked
    // pending and compiled when a view draws.
    InstallDrawingServices(g_DocumentServices);
}

}  // namespace tekrin_shell
