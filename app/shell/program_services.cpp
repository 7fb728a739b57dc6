#include "app/shell/program_services.h"

#include "app/costing/catalogue_access.h"
#include "app/costing/costing_services.h"
#include "app/dialogs/costing/costing_dialog.h"
#include "app/dialogs/costing/material_list_dialog.h"
#include "app/dialogs/section_settings_dlg.h"
#include "app/doc/document/document_services.h"
#include "app/doc/log_file.h"
#include "app/exchange/exchange_services.h"
#include "app/frame/doc_commands.h"
#include "app/frame/frame_services.h"
#include "app/frame/velm_app.h"
#include "app/model/scaffold/model_log.h"
#include "app/rigging/link/rigging_link.h"
#include "app/rigging/presettings/presettings_link.h"
#include "app/shell/document_view_hooks.h"
#include "app/shell/drawing_commands.h"
#include "app/shell/view_links.h"
#include "app/views/drawing_services.h"
#include "app/views/plan/plan_drawing.h"

namespace tekrin_shell {

namespace {

// The wall the active facade editor shows; null without one.
c_Wall* ActiveFacadeWall() {
    platform::View* view = ActiveProjectView();
    if (!IsViewKind(view, ProjectViewKind::Facade)) return nullptr;
    auto* doc = dynamic_cast<CVELMDoc*>(view->GetDocument());
    return doc ? doc->GetWall(AsProjectView(view)->CurrentWall()) : nullptr;
}

}  // namespace

void InstallProgramServices(const std::filesystem::path& catalogue) {
    g_FrameServices.putField = reinterpret_cast<void*>(&PutField);
    g_FrameServices.putComp = reinterpret_cast<void*>(&PutComp);
    g_FrameServices.getStripe = reinterpret_cast<void*>(&GetStripe);
    g_FrameServices.askForData = reinterpret_cast<void*>(&AskForData);
    g_FrameServices.runRigging = [](CVELMDoc& doc, int32_t selection) {
        return RunRigging(doc, selection);
    };
    // The kernel's message box reaches the planner; its field files carry
    // the name of the polling request being served.
    g_FrameServices.kernelMessage = reinterpret_cast<void*>(&KernelMessage);
    g_FrameServices.projectName = reinterpret_cast<void*>(&ServedProjectName);
    InstallRiggingLink();
    // The same catalogue file for the costing, the re-rigging answers and
    // the editors' catalogue tables.
    SetRiggingCatalogueFolder(catalogue);
    // The model's trace lines (stripes, relations, settings) go to the log.
    SetModelLogSink([](std::string_view line) {
        if (g_Log.IsOpen()) g_Log.WriteLine(line);
    });

    g_FrameServices.presettings = reinterpret_cast<void*>(&PresettingsCallback);
    g_FrameServices.resetPresettingsTexts = [] { ResetPresettingsTexts(); };
    g_FrameServices.showPresettingsDialog = [](CVELMDoc& doc, int stripe, char kind) {
        ShowPresettingsDialog(doc, stripe, kind);
    };
    InstallPresettingsLink();
    SetActiveFacadeWallSource(&ActiveFacadeWall);
    Catalogue().database = catalogue;
    Catalogue().keyTexts = [] {
        const CVELMApp* app = CVELMApp::Get();
        return app != nullptr && app->m_Mode == 1;
    };
    InstallCostingServices(g_DocumentServices);
    g_FrameServices.showCosting = [](CVELMDoc& doc) { OnCalculation(doc); };
    g_FrameServices.showMaterialList = [](CVELMDoc& doc) { ShowMaterialList(doc); };
    // The costing dialog's section button opens the section's presettings.
    g_SectionSettingsDialog = [](CVELMDoc& doc, TSection& section) {
        SectionSettingsDlg dlg(nullptr, &doc, &section);
        dlg.DoModal();  // "Setzen" stores, even when Abbruch closes it
        return dlg.IsChanged();
    };
    // Wall display lists: compiled with a view's context, else marked
    // pending and compiled when a view draws.
    InstallDrawingServices(g_DocumentServices);
    tekrin_shell::LinkProjectViews();
    InstallDocumentViewHooks();
    // The plan view's scaffold and wall labels.
    InstallPlanDrawing();
    InstallDrawingCommands();
    // The exchange with the design host: XML import, host export, the
    // watcher of the polling file and the polling command.
    exchange::InstallExchange();
}

}  // namespace tekrin_shell
