#include "app/shell/document_view_hooks.h"

#include "app/doc/document/document_services.h"
#include "app/frame/doc_commands.h"
#include "platform/ui/application.h"

namespace tekrin_shell {

namespace {

// Wait cursors switched on and not yet off.  Most callers switch the cursor
// off again at the end of their work; a caller that only switches it on
// (a rigging run) leaves it until the program's loop gets control back,
// when the cursor would next be set anyway.
int g_waitCursors = 0;
bool g_restorePosted = false;

void EndOpenWaitCursors() {
    g_restorePosted = false;
    platform::Application* app = platform::Application::Current();
    for (; g_waitCursors > 0; --g_waitCursors)
        if (app) app->EndWaitCursor();
}

void WaitCursor(bool on) {
    platform::Application* app = platform::Application::Current();
    if (app == nullptr) return;
    if (!on) {
        if (g_waitCursors == 0) return;
        --g_waitCursors;
        app->EndWaitCursor();
        return;
    }
    app->BeginWaitCursor();
    ++g_waitCursors;
    if (!g_restorePosted) g_restorePosted = app->Post([] { EndOpenWaitCursors(); });
}

}  // namespace

void InstallDocumentViewHooks() {
    g_waitCursors = 0;
    g_restorePosted = false;
    g_DocumentServices.openFacadeEditor = [](CVELMDoc& doc, int wall, bool activate,
                                             bool closeOnly) {
        auto* commands = dynamic_cast<CVELMCmdDoc*>(&doc);
        return commands != nullptr && commands->OpenFacadeEditor(wall, activate, closeOnly);
    };
    g_DocumentServices.lastFacadeEditorWall = [](const CVELMDoc& doc) {
        int wall = -1;
        for (platform::View* v : doc.GetViews())
            if (const IProjectView* pv = AsProjectView(v);
                pv && pv->ProjectKind() == ProjectViewKind::Facade)
                wall = pv->CurrentWall();
        return wall;
    };
    g_DocumentServices.waitCursor = &WaitCursor;
}

}  // namespace tekrin_shell
