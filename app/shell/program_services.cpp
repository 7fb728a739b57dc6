#include "app/shell/program_services.h"

#include "app/frame/doc_commands.h"
#include "app/frame/frame_services.h"
#include "app/rigging/link/rigging_link.h"
#include "app/rigging/presettings/presettings_link.h"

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
    InstallRiggingLink();
    SetRiggingCatalogueFolder(catalogue.parent_path());

    g_FrameServices.presettings = reinterpret_cast<void*>(&PresettingsCallback);
    g_FrameServices.resetPresettingsTexts = [] { ResetPresettingsTexts(); };
    g_FrameServices.showPresettingsDialog = [](CVELMDoc& doc, int stripe, char kind) {
        ShowPresettingsDialog(doc, stripe, kind);
    };
    InstallPresettingsLink();
    SetActiveFacadeWallSource(&ActiveFacadeWall);
}

}  // namespace tekrin_shell
