// The polling command (32873): serves one request of the design host from
// start to end on the UI thread.  It opens the XML project the host placed
// in Export, rigs it inside one rigging bracket of the kernel (a run of all
// stripes, then the host's field layouts with compensation fields, each
// stripe rigged alone), writes the export for the host into Import, closes
// the bracket (the kernel writes the field file and the article lists),
// writes the costing file and finally announces completion through
// Designer/Polling_import.txt.
//
// Nothing modal is shown while a request is served: messages go to the log.
// A request that fails at any step leaves no completion file (an earlier
// one is removed when the request starts) and says why in the log.
#pragma once

#include <filesystem>
#include <string>

class CVELMApp;
class CVELMDoc;

namespace exchange {

struct PollingResult {
    bool completed = false;
    std::string problem;  // why it did not complete
};

// Serves the request for the polled name (a plain XML file name in Export).
// An empty name (a command posted without one) is read from the first line
// of Designer/Polling_export.txt with the watcher's checks.  While the
// request is served, the kernel names its field file after it and reads the
// article weights from its export (ServedProjectScope).
PollingResult OnFileRampel(CVELMApp& app, const std::string& polledName);

// Steps of a request on an opened project, between BeginRuesten and
// EndRuesten: first run, field layouts with compensation fields and single
// runs, the export for the host as Import/<polledName>, the end of the
// bracket.  Empty when everything was written, else the problem.  Exposed
// for the comparison of a polled project with one opened from its project
// file.
std::string RigAndExportForHost(CVELMDoc& doc, const std::filesystem::path& install,
                                const std::string& polledName);

// The compensation fields of an imported layout on its stripe: a 0.01 m
// field of kind 'A' at an end that stands back (undefined or negative
// overstand) from a neighbouring wall, unless the end field is one already.
void AddCompensationFields(CVELMDoc& doc, int stripeNo);

}  // namespace exchange
