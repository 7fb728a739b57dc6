/*
 * Checks where a trace line goes: into a living MemoryTraceSink, into the file named by
 * CORVANE_TRACE_FILE, to stderr or nowhere. Both the sink and the variable act on the whole
 * process, so a test has to end their effect before the next one starts. The sinks and
 * TraceFileEnv do this by scope, while the last test sets and clears the variable by hand. Threads
 * are joined before the sink is read or the variable is removed.
 */
#include "platform/base/trace_sink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/files.h"

namespace {

using namespace platform;

// Sets CORVANE_TRACE_FILE for one test and removes it afterwards.
class TraceFileEnv {
public:
    explicit TraceFileEnv(const fs::path& file) { setenv("CORVANE_TRACE_FILE", file.c_str(), 1); }
    // The variable is removed, not set back to an earlier value, so two of these guards must not
    // be nested.
    ~TraceFileEnv() { unsetenv("CORVANE_TRACE_FILE"); }
};

fs::path ScratchFile(const char* name) {
    const fs::path dir = fs::temp_directory_path() / "corvane_trace_test";
    fs::create_directories(dir);
    const fs::path file = dir / name;
    // The directory outlives a test run, and lines left in the file would spoil the counts.
    // Removing a file that does not exist is no error.
    fs::remove(file);
    return file;
}

TEST(TraceSink, MemorySinkCapturesLinesWithoutTheirLineEnds) {
    MemoryTraceSink sink;
    TraceWrite("first");
    TraceWrite("second\n");
    TraceWrite("third\r\n");
    TraceWrite("");
    EXPECT_EQ(sink.Lines(), (std::vector<std::string>{"first", "second", "third", ""}));
    sink.Clear();
    EXPECT_TRUE(sink.Lines().empty());
}

TEST(TraceSink, NestedSinksCaptureInTheNewestOnly) {
    MemoryTraceSink outer;
    {
        MemoryTraceSink inner;
        TraceWrite("inner line");
        EXPECT_EQ(inner.Lines(), std::vector<std::string>{"inner line"});
    }
    TraceWrite("outer line");
    // Comparing the full list also shows that the inner line was not passed on to the outer sink.
    EXPECT_EQ(outer.Lines(), std::vector<std::string>{"outer line"});
}

TEST(TraceSink, LinesFromManyThreadsStayWhole) {
    MemoryTraceSink sink;
    constexpr int kThreads = 8, kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                TraceWrite("thread " + std::to_string(t) + " line " + std::to_string(i));
            }
        });
    }
    for (auto& th : threads) th.join();
    const auto lines = sink.Lines();
    EXPECT_EQ(lines.size(), size_t{kThreads * kLines});
    // Thread and line number make each of the 8 * 200 = 1600 texts unique, so a line recorded
    // twice would make the set smaller.
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size());
}

TEST(TraceSink, FileNamedByTheEnvironmentIsAppendedLineByLine) {
    const fs::path file = ScratchFile("trace.log");
    // This line must still come first afterwards, which shows that the file is appended to and not
    // truncated.
    WriteFileAtomic(file, "earlier\n");
    {
        TraceFileEnv env(file);
        TraceWrite("one");
        TraceWrite("two\n");
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([] {
                for (int i = 0; i < 100; ++i) TraceWrite(std::string(100, 'x'));
            });
        }
        for (auto& th : threads) th.join();
    }
    std::istringstream in(ReadFile(file).value());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // One earlier line, two single ones and 4 * 100 from the threads. The assertion guards the
    // indexing below.
    ASSERT_EQ(lines.size(), 403u);
    EXPECT_EQ(lines[0], "earlier");
    EXPECT_EQ(lines[1], "one");
    EXPECT_EQ(lines[2], "two");
    // The threads' lines are all alike, so their order does not matter, but two mixed writes would
    // show as a wrong length.
    for (size_t i = 3; i < lines.size(); ++i) EXPECT_EQ(lines[i], std::string(100, 'x'));
}

TEST(TraceSink, FileRemovedBetweenLinesIsCreatedAgain) {
    const fs::path file = ScratchFile("rotated.log");
    TraceFileEnv env(file);
    TraceWrite("before");
    fs::remove(file);
    TraceWrite("after");
    // A handle kept open on the removed file would swallow this line, so the path has to be opened
    // anew.
    EXPECT_EQ(ReadFile(file).value(), "after\n");
}

TEST(TraceSink, GoesToStderrWhenTheFileCannotBeOpened) {
    // ScratchFile creates only its own directory and not "missing-dir", so the log has no parent
    // directory and cannot be opened.
    const fs::path file = ScratchFile("missing-dir") / "trace.log";
    TraceFileEnv env(file);
    testing::internal::CaptureStderr();
    TraceWrite("kept anyway");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "kept anyway\n");
}

// A program that loads a library must not print its trace on the user's
// terminal: only a trace asked for goes anywhere.
TEST(TraceSink, GoesNowhereUnlessAskedForAndToStderrWhenAskedSo) {
    unsetenv("CORVANE_TRACE_FILE");
    testing::internal::CaptureStderr();
    TraceWrite("BV [1] | START tekrin");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (const char* value : {"", "stderr", "-"}) {
        setenv("CORVANE_TRACE_FILE", value, 1);
        testing::internal::CaptureStderr();
        TraceWrite("to stderr\n");
        // The empty value has a zero as its first character and expects no output, just as if the
        // variable were unset.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), *value ? "to stderr\n" : "") << value;
    }
    unsetenv("CORVANE_TRACE_FILE");
    // "stderr" must be taken as a keyword and not as the name of a file in the working directory.
    EXPECT_FALSE(std::filesystem::exists("stderr"));
}

}  // namespace
