// The program's entry: the demonstration run, or the application object
// in windows (a display is reachable and --hidden is not given) or hidden.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tekrin_shell {

// args: the arguments after the program name.
//   --demo <samples>   the demonstration run (no display needed)
//   --hidden [...]     the program without windows, until it is ended
//   [file]             the program in windows (hidden without a display)
// The per-user state and the install tree are prepared on first use.
int RunProgram(const std::string& programFile, std::vector<std::string> args, std::ostream& out,
               std::ostream& err);

}  // namespace tekrin_shell
