// Connects the program's parts at start-up: the rigging link's callbacks
// and document hooks.  The frame and the document only know hooks; this is
// the one place that fills them.
#pragma once

#include <filesystem>

namespace tekrin_shell {

// Fills the kernel callbacks of the frame services, the document's rigging
// hooks, the costing's catalogue, list and optimisation hooks and the
// costing and material list dialogs.  catalogue: the catalogue file the
// program hands the kernel (its folder serves the answers for
// single-stripe runs; the costing reads constructions, articles and
// services from it).
void InstallProgramServices(const std::filesystem::path& catalogue);

}  // namespace tekrin_shell
