// GetEnvironment as the host calls it: through the testhost program and a
// library that exports it.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "common/environment.h"
#include "tools/testhost/host_library.h"

namespace {

// The status stays -1 unless the command could be started and ended by itself.
struct CommandRun {
    int status = -1;
    std::string out;
};

// Runs the command in a shell and collects its standard output up to the end. What it writes to
// standard error is not captured.
CommandRun RunCommand(const std::string& command) {
    CommandRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    // Waits for the command to end. Only a normal end has an exit code; one killed by a signal
    // gives -1.
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(Environment, ThroughTheTestHostProgram) {
    // env sets both variables for the started program alone, so this process keeps its own values.
    // The quotes belong to the shell.
    const CommandRun run =
        RunCommand(std::string("env USERDOMAIN=FIRMA 'APPDATA=/home/j\xC3\xBCrgen/data' ") +
                   TESTHOST_PROGRAM + " " + PROBE_LIBRARY_A + " GetEnvironment");
    ASSERT_EQ(run.status, 0) << run.out;
    const auto newline = run.out.find('\n');
    ASSERT_NE(newline, std::string::npos);
    // The output is the length, a newline, the JSON and a final newline. The 2 takes off both
    // newlines: "2\n{}\n" has 5 characters with the first newline at 1, so 5 - 1 - 2 = 2 remain
    // for "{}".
    const std::string json = run.out.substr(newline + 1, run.out.size() - newline - 2);
    // The length counts bytes, so the "ü" in the path counts twice.
    EXPECT_EQ(std::stoi(run.out.substr(0, newline)), static_cast<int>(json.size()));

    // Compact, in this member order, non-ASCII characters as they are.
    EXPECT_TRUE(json.starts_with("{\"DomainName\":\"FIRMA\",\"ComputerName\":\"")) << json;
    EXPECT_TRUE(json.ends_with("\"Appdata\":\"/home/j\xC3\xBCrgen/data\"}")) << json;
    // The ordered form keeps the members as written; the plain json type would sort them by name.
    const auto parsed = nlohmann::ordered_json::parse(json);
    std::vector<std::string> names;
    for (const auto& [name, value] : parsed.items()) names.push_back(name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"DomainName", "ComputerName", "UserName", "Appdata"}));
    EXPECT_EQ(parsed["ComputerName"], common::GetWindowsComputerName());
    EXPECT_EQ(parsed["UserName"], common::GetWindowsUserName());
}

TEST(Environment, DomainFallsBackToTheComputerAndAppdataToEmpty) {
    // The library runs inside this process, so changes to the environment here reach it.
    const testhost::HostLibrary lib(PROBE_LIBRARY_A);
    const char* domain = std::getenv("USERDOMAIN");
    const char* appdata = std::getenv("APPDATA");
    // Copied because the pointers from getenv need not stay valid once the variables are removed.
    const std::string savedDomain = domain ? domain : "";
    const std::string savedAppdata = appdata ? appdata : "";
    unsetenv("USERDOMAIN");
    unsetenv("APPDATA");
    const auto result = lib.CallAndFetch("GetEnvironment");
    // Restored before the first ASSERT, which could leave the test early and pass the changed
    // environment on to later tests.
    if (domain) setenv("USERDOMAIN", savedDomain.c_str(), 1);
    if (appdata) setenv("APPDATA", savedAppdata.c_str(), 1);

    ASSERT_GT(result.code, 0) << result.text;
    const auto parsed = nlohmann::json::parse(result.text);
    EXPECT_EQ(parsed["DomainName"], parsed["ComputerName"]);
    EXPECT_EQ(parsed["Appdata"], "");
    EXPECT_FALSE(parsed["UserName"].get<std::string>().empty());
}

}  // namespace
