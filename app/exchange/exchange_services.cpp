/*
 * Plugs the exchange with the design host into the hook tables of the document and frame services,
 * so that those layers reach it through function pointers. Import, export and watcher each run
 * behind one hook. A change seen by the watcher is posted as a command and comes back through the
 * pollingImport hook to OnFileRampel.
 */
#include "app/exchange/exchange_services.h"

#include <memory>

#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/doc/log_file.h"
#include "app/doc/messages.h"
#include "app/exchange/host_export.h"
#include "app/exchange/polling_command.h"
#include "app/exchange/polling_watcher.h"
#include "app/exchange/xml_import.h"
#include "app/frame/frame_services.h"
#include "app/frame/velm_app.h"

namespace exchange {

namespace fs = std::filesystem;

namespace {

// The application's watcher of the polling file (one per program).
std::unique_ptr<CRampelFileChangedEvent> g_Watcher;

bool ImportXmlHook(CVELMDoc& doc, const std::string& path) {
    CImportXML importer(path);
    if (importer.Import(doc)) return true;
    TranslatedMessageBox(NO_TEXT_NUMBER, "The XML project '%s' cannot be read: %s", path,
                         importer.Error());
    return false;
}

void ExportAfterSave(CVELMDoc& doc, const std::string& fileName) {
    const fs::path target = HostExportPathForProject(fileName);
    if (target.empty()) {
        LogPrintf("Export für den Host übergangen: %s ist das Projekt selbst", fileName);
        return;
    }
    // A failed export is logged and not returned, so the save that ran before it is not undone or
    // reported as failed.
    const HostExportResult result = ExportForHost(doc, target);
    if (!result.Complete()) LogPrintf("Export für den Host unvollständig: %s", result.error);
}

bool StartWatcher(const fs::path& file) {
    CVELMApp* app = CVELMApp::Get();
    if (app == nullptr) return false;
    // A second start replaces the earlier watcher. The object is stored before StartWatch, hence
    // the reset below when that fails: g_Watcher then holds nothing.
    g_Watcher = std::make_unique<CRampelFileChangedEvent>(
        [app](const std::string& name) { return app->PostCommand(kCmdPollingImport, name); });
    g_Watcher->AddFile(file);
    if (g_Watcher->StartWatch()) return true;
    g_Watcher.reset();
    return false;
}

}  // namespace

fs::path HostExportPathForProject(const fs::path& project) {
    fs::path target = project;
    target.replace_extension(".xml");
    // "plan.vel" gives "plan.xml"; "plan.xml" gives itself and therefore the empty path, on which
    // ExportAfterSave writes nothing.
    if (target == project) return {};
    return target;
}

void InstallExchange() {
    g_DocumentServices.importXml = &ImportXmlHook;
    g_DocumentServices.exportForHost = &ExportAfterSave;
    g_FrameServices.startExchangeWatcher = &StartWatcher;
    g_FrameServices.stopExchangeWatcher = [] { g_Watcher.reset(); };
    g_FrameServices.pollingImport = [](const std::string& name) {
        if (CVELMApp* app = CVELMApp::Get()) OnFileRampel(*app, name);
    };
}

}  // namespace exchange
