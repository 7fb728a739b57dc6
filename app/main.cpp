// Entry of the program.  The interactive start-up does not exist yet; the
// demonstration run sets up the per-user state and reports what it finds,
// and the hidden program serves the design host's exchange folder.
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/demo.h"
#include "app/shell/hidden.h"

namespace {

int Usage() {
    std::cerr << "usage: tekrin --demo <samples-folder>\n"
                 "       tekrin --hidden [/D]\n"
                 "The interactive program is not available yet.\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--demo")
        return tekrin_shell::RunDemo(argv[2], std::cout, std::cerr);
    if (argc >= 2 && std::string_view(argv[1]) == "--hidden") {
        const std::vector<std::string> args(argv + 2, argv + argc);
        return tekrin_shell::RunHidden(args, argv[0], std::cout, std::cerr);
    }
    return Usage();
}
