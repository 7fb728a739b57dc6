// The document's view hooks in the running program: the facade editors it
// opens, retargets or activates, the wall of the last facade editor for an
// undo snapshot, and the wait cursor around long work.
#pragma once

namespace tekrin_shell {

// Fills g_DocumentServices.openFacadeEditor, lastFacadeEditorWall and
// waitCursor.
void InstallDocumentViewHooks();

}  // namespace tekrin_shell
