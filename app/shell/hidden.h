// The hidden program: no window and no modal box, on the install tree the
// settings key names.  It watches the design host's exchange folder and
// serves its polling requests until it is asked to end (SIGTERM or SIGINT),
// then ends cleanly.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tekrin_shell {

// args: the arguments after "--hidden" (for example "/D" for the log);
// programFile: the program as started.  Returns the exit code.
int RunHidden(const std::vector<std::string>& args, const std::string& programFile,
              std::ostream& out, std::ostream& err);

}  // namespace tekrin_shell
