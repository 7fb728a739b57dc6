// A kernel object with the test host in front of it: what most kernel tests
// start from.  Start() does what the program does at start and before a run:
// register the callbacks, give the catalogue path, send the walls.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "rigging/kernel.h"
#include "tests/rigging/driver/fixture.h"
#include "tests/rigging/driver/kernel_port.h"
#include "tests/rigging/driver/test_host.h"

namespace rigtest {

// The test catalogue (fixtures/catalogue.sql) built once per process in a
// folder of its own below the working folder (removed at exit); returns the
// folder.
std::filesystem::path TestCatalogue();

class KernelSession {
public:
    // Silences the trace channel unless CORVANE_TEST_TRACE is set.
    explicit KernelSession(Fixture fixture);
    // Loads a fixture file of tests/rigging/fixtures.
    static Fixture FixtureFile(const std::string& name);

    void Start();
    // The kernel's messages, each "caption|text".
    const std::vector<std::string>& Messages() const { return messages_; }

    bravik::Kernel kernel;
    std::unique_ptr<KernelPort> port;
    TestHost host;

private:
    std::vector<std::string> messages_;
};

}  // namespace rigtest
