// The presettings import and export and the viewer export of the File menu,
// with their file dialogs.
#pragma once

#include <string>

class CVELMDoc;

// Command 32851 (stripe 0, no path) and the kernel's presettings dialogs (a
// stripe and a path).  Without a path the open dialog asks for the file
// (starting at the standard presettings); cancel or an empty name ends the
// command.  A file that cannot be read, or holds no settings, is reported
// (message 208) and changes nothing: no built-in values are merged and no
// undo state is pushed.  Otherwise the presettings are merged (stripe 0:
// the project and the scaffold part of every stripe; stripe n: the scaffold
// part of that stripe), the stripes are rebuilt and the views updated unless
// the stripe kept the width of its main field, and an undo state is pushed.
// True when the presettings were merged.
bool ImportPresettings(CVELMDoc& doc, int stripe, const std::string* path = nullptr);

// Command 32850: the project's presettings into a ".tks" file chosen in the
// save dialog (offered: m<manufacturer>-s<system>.tks in the program folder).
// True when written.
bool ExportPresettings(CVELMDoc& doc);

// Command 32871: the project with its scaffold, articles and constructions
// into a ".slv" file chosen in the save dialog (offered: the document's name
// in the program folder).  True when written.
bool ExportViewerFile(CVELMDoc& doc);
