// Connects the exchange with the design host to the program: the
// document's XML import and host export hooks, and the frame's watcher and
// polling command hooks.  Called once by the composition root.
#pragma once

#include <filesystem>

namespace exchange {

void InstallExchange();

// The host export beside a saved project: the project's path with ".xml"
// (and ".csv", "ColLev.yaml" beside it); none when that is the project's
// own path (a project saved under an .xml name is never overwritten).
std::filesystem::path HostExportPathForProject(const std::filesystem::path& project);

}  // namespace exchange
