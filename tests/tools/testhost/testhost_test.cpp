// The testhost program from the command line, and how it reads arguments.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/testhost/host_library.h"

namespace {

struct CommandRun {
    int status = -1;
    std::string out;
};

// Runs testhost with the words given (quoted for the shell), stdout only.
CommandRun Testhost(const std::string& words) {
    CommandRun run;
    const std::string command = std::string(TESTHOST_PROGRAM) + " " + words + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string ProbeLibrary() { return PROBE_LIBRARY; }

TEST(TesthostProgram, PrintsReturnValueAndFetchedText) {
    ::unsetenv("DISPLAY");
    struct Case {
        std::string words;
        int status;
        std::string out;
    };
    const Case cases[] = {
        {ProbeLibrary() + " ProbeData 'str:hello world'", 0, "11\nhello world\n"},
        {ProbeLibrary() + " ProbeData str:42", 0, "2\n42\n"},  // str: keeps digits a text
        {ProbeLibrary() + " ProbeRepeat ab 3", 0, "6\nababab\n"},
        {ProbeLibrary() + " ProbeRepeat ab int:2", 0, "4\nabab\n"},
        // An export whose value is the answer, and a result fetched through
        // a named copy export.
        {"--fetch none " + ProbeLibrary() + " ProbeAdd 40 -2", 0, "38\n"},
        {"--fetch GetData " + ProbeLibrary() + " ProbeData abc", 0, "3\nabc\n"},
        {"--fetch NoSuchCopy " + ProbeLibrary() + " ProbeData abc", 2, "3\n"},
        {ProbeLibrary() + " ProbeThrow 1 broken", 3, "-6\nbroken\n"},
        // A short buffer: the bytes copied, then the full length.
        {"--buffer 3 " + ProbeLibrary() + " ProbeData hello", 0, "5\nhel\n5\n"},
        {"--buffer 0 " + ProbeLibrary() + " ProbeThrow 2 broken", 3, "-6\n\n6\n"},
        {ProbeLibrary() + " NoSuchExport", 2, ""},
        {"/nonexistent/lib.so ProbeData x", 2, ""},
        {ProbeLibrary(), 1, ""},
        {"--buffer -1 " + ProbeLibrary() + " ProbeData x", 1, ""},
        {ProbeLibrary() + " ProbeAdd int:x 1", 2, ""},
        {"--colour red " + ProbeLibrary() + " ProbeData x", 1, ""},
        // Several calls of one library; one error text makes the status 3.
        {ProbeLibrary() + " ProbeData a --and ProbeRepeat b 2", 0, "1\na\n2\nbb\n"},
        {"--exit-loaded " + ProbeLibrary() + " ProbeData a --and ProbeThrow 1 x", 3,
         "1\na\n-1\nx\n"},
        {ProbeLibrary() + " ProbeData a --and", 1, ""},
        // A host window needs a display (there is none here).
        {"--window Host " + ProbeLibrary() + " ProbeData x", 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        const CommandRun run = Testhost(c.words);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
    }
}

TEST(TesthostArgs, KindsOfArguments) {
    using testhost::Arg;
    struct Case {
        const char* text;
        Arg expected;
    };
    const Case cases[] = {
        {"42", Arg(int32_t{42})},
        {"-7", Arg(int32_t{-7})},
        {"2147483648", Arg(std::string("2147483648"))},  // beyond 32 bits: a text
        {"4x", Arg(std::string("4x"))},
        {"", Arg(std::string())},
        {"str:", Arg(std::string())},
        {"str:12", Arg(std::string("12"))},
        {"int:-2147483648", Arg(int32_t{-2147483647 - 1})},
        {"Größe", Arg(std::string("Größe"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(testhost::ParseArg(c.text), c.expected);
    }
    EXPECT_THROW(testhost::ParseArg("int:"), testhost::HostError);
    EXPECT_THROW(testhost::ParseArg("int:99999999999"), testhost::HostError);
}

TEST(TesthostLibrary, FetchChecksTheAnnouncedLength) {
    const testhost::HostLibrary lib(ProbeLibrary());
    EXPECT_TRUE(lib.HasExport("GetData"));
    EXPECT_FALSE(lib.HasExport("NoSuchExport"));
    EXPECT_THROW(lib.Call("NoSuchExport"), testhost::HostError);
    ASSERT_EQ(lib.Call("ProbeData", {std::string("abc")}), 3);
    // A host that asks with a length the library does not hold hears of it.
    EXPECT_THROW(lib.Fetch(2), testhost::HostError);
    EXPECT_EQ(lib.Fetch(3), "abc");
    EXPECT_THROW(testhost::HostLibrary("/nonexistent/lib.so"), testhost::HostError);
}

}  // namespace
