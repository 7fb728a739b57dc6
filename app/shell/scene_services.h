// The 3-D view's hooks of the windowed program.
#pragma once

namespace tekrin_shell {

// Installs the 3-D settings sheet (command 32804).
void InstallSceneServices();

}  // namespace tekrin_shell
