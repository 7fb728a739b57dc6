// Entry of the program: the windows when a display is there, the hidden
// program otherwise or with --hidden, and the demonstration run with
// --demo (see app/shell/program.h).
#include <iostream>
#include <string>
#include <vector>

#include "app/shell/program.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return tekrin_shell::RunProgram(argv[0], std::move(args), std::cout, std::cerr);
}
