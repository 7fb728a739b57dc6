// Connects the program's parts at start-up: the rigging link's callbacks
// and document hooks.  The frame and the document only know hooks; this is
// the one place that fills them.
#pragma once

#include <filesystem>

namespace tekrin_shell {

// Fills the kernel callbacks of the frame services and the document's
// rigging hooks.  catalogue: the catalogue file the program hands the
// kernel (its folder serves the answers for single-stripe runs).
void InstallProgramServices(const std::filesystem::path& catalogue);

}  // namespace tekrin_shell
