#include "tests/rigging/driver/session.h"

#include <unistd.h>

#include <cstdlib>

#include "common/debug_output.h"
#include "tests/rigging/driver/catalogue_db.h"

namespace rigtest {

std::filesystem::path TestCatalogue() {
    // One folder per process: CTest runs the tests of one program in parallel
    // processes that share their working folder.
    struct Folder {
        std::filesystem::path path =
            MakeCatalogue(std::filesystem::absolute("rig-catalogue-" + std::to_string(::getpid())),
                          FixturePath("catalogue.sql"));
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Folder folder;
    return folder.path;
}

KernelSession::KernelSession(Fixture fixture)
    : port(ObjectPort(kernel)), host(Project(std::move(fixture)), *port) {
    // Kernel tests trace only on request; a test that reads trace lines turns
    // the channel on itself.
    common::TheDebugOutput().SetIsSilent(std::getenv("CORVANE_TEST_TRACE") == nullptr);
    kernel.SetMessageHook([this](std::string_view caption, std::string_view text) {
        messages_.push_back(std::string(caption) + "|" + std::string(text));
    });
}

Fixture KernelSession::FixtureFile(const std::string& name) {
    return Fixture::Load(FixturePath(name));
}

void KernelSession::Start() {
    host.RegisterCallbacks();
    host.SetCatalogue(TestCatalogue().string());
    host.SendWalls();
}

}  // namespace rigtest
