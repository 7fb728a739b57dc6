// The demonstration's polling round: the running (hidden) program serves the
// XML form of each sample the way the design host asks for it, through the
// exchange folder and the watcher, and the round reports what came back.
#pragma once

#include <filesystem>
#include <ostream>

class CVELMApp;

namespace tekrin_shell {

// Drops every "*.xml" of samples into <install>/Export, writes its name into
// Designer/Polling_export.txt and waits until the program has served the
// request.  Returns the number of requests that did not complete.
int RunPollingRound(CVELMApp& app, const std::filesystem::path& install,
                    const std::filesystem::path& samples, std::ostream& out);

}  // namespace tekrin_shell
