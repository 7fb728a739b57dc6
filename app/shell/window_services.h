// Connects the windowed program's parts: GL in the Qt windows (the views'
// contexts share lists with the main frame's root context), the main
// frame's GL set-up and the views of the three templates.
#pragma once

namespace tekrin_shell {

void InstallWindowServices();
// Takes them back (after the application object is gone).
void RemoveWindowServices();

}  // namespace tekrin_shell
