#include "app/shell/program_services.h"

#include "app/exchange/exchange_services.h"
#include "app/frame/frame_services.h"
#include "app/rigging/link/rigging_link.h"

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
    exchange::InstallExchange();
}

}  // namespace tekrin_shell
