#include "app/shell/program_services.h"

#include "app/costing/catalogue_access.h"
#include "app/costing/costing_services.h"
#include "app/dialogs/costing/costing_dialog.h"
#include "app/dialogs/costing/material_list_dialog.h"
#include "app/doc/document/document_services.h"
#include "app/frame/frame_services.h"
#include "app/frame/velm_app.h"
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

    Catalogue().database = catalogue;
    Catalogue().keyTexts = [] {
        const CVELMApp* app = CVELMApp::Get();
        return app != nullptr && app->m_Mode == 1;
    };
    InstallCostingServices(g_DocumentServices);
    g_FrameServices.showCosting = [](CVELMDoc& doc) { OnCalculation(doc); };
    g_FrameServices.showMaterialList = [](CVELMDoc& doc) { ShowMaterialList(doc); };
}

}  // namespace tekrin_shell
