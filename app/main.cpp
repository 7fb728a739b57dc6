// Entry of the program.  The interactive start-up does not exist yet; the
// demonstration run sets up the per-user state and reports what it finds.
#include <iostream>
#include <string_view>

#include "app/shell/demo.h"

namespace {

int Usage() {
    std::cerr << "usage: tekrin --demo <samples-folder>\n"
                 "The interactive program is not available yet.\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--demo")
        return tekrin_shell::RunDemo(argv[2], std::cout, std::cerr);
    return Usage();
}
