/*
 * Traces through TDebugOutput into a memory sink and compares the lines written: their layout, the
 * indentation by call depth, the silent state and the behavior on errors. SetKennung writes a
 * start line of its own, so tests that compare later lines clear the sink after it. Depth is kept
 * for each thread, and a silent channel neither writes nor counts. The last test uses the depth
 * list directly, without a channel.
 */
#include "common/debug_output.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/numbers.h"
#include "platform/base/trace_sink.h"
#include "platform/registry/registry.h"

namespace {

// The kernel's number of the calling thread, which the trace lines carry in brackets. It must be
// called on the thread that writes the lines.
std::string Tid() {
    return std::to_string(::syscall(SYS_gettid));
}

// Registry writes land under CORVANE_HOME; keep a direct run of the test
// program away from the user's own store.  Only the silence test touches the
// registry, so tests running side by side in one home do not disturb it.
class TraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A home set from outside is kept; only a run without one gets the directory under the
        // temporary path.
        if (std::getenv("CORVANE_HOME") == nullptr) {
            const auto home = std::filesystem::temp_directory_path() / "common_trace_test_home";
            setenv("CORVANE_HOME", home.c_str(), 1);
        }
    }
};

TEST_F(TraceTest, LinesHaveTheirExactLayout) {
    platform::MemoryTraceSink sink;
    common::TDebugOutput out(false);
    out.SetKennung("OS");
    // Drops the start line that SetKennung has written.
    sink.Clear();

    int shared = 1;
    out.EnterMethod("Outer");
    out.EnterMethod("Inner", "(%d, %s)", {5, "x"});
    out.SendMsg("hello");
    out.SendFmtMsg("%d items", {3});
    out.SendError("failed: %s", {"disk"});
    out.SendMsgEx(7, "seven");
    out.SendBoolean("flag", true);
    out.SendBoolean("flag", false);
    out.SendPChar("p=", "abc");
    out.SendInterfaceRef("ref", nullptr, 0);
    out.SendInterfaceRef("ref", &shared, 2);
    out.ExitMethod("Inner", "= %d", {9});
    out.ExitMethod("Outer");
    out.ExitMethod("Unmatched");
    out.EnterCriticalSection(3, "Section");
    out.ExitCriticalSection(3, "Section");
    out.ClearWindow();

    // Prefix of the lines below: the Kennung and the thread number. Errors put an E before the
    // bar, and the critical section lines add their number in brackets.
    const std::string p = "OS [" + Tid() + "]";
    char pointer[32];
    // Pointers are traced as 16 upper-case hexadecimal digits, filled with leading zeros.
    std::snprintf(pointer, sizeof pointer, "%016llX",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&shared)));
    // Each level of depth adds three dots. An enter line is written at the depth before the step
    // down and an exit line at the depth after the step up, so both lines of a method align: Outer
    // has no dots, Inner has three, and the messages inside Inner have six. The exit of
    // "Unmatched" comes at depth 0 and stays there.
    const std::vector<std::string> expected = {
        p + "   |  > Outer",
        p + "   | ... > Inner (5, x)",
        p + "   | ...... hello",
        p + "   | ...... 3 items",
        p + " E | ...... failed: disk",
        p + "   | ...... 7 seven",
        p + "   | ...... flag TRUE",
        p + "   | ...... flag FALSE",
        p + "   | ...... p=abc",
        p + "   | ......ref NOT assigned",
        p + "   | ......ref (" + pointer + ")=2",
        p + "   | ... < Inner = 9",
        p + "   |  < Outer",
        p + "   |  < Unmatched",
        p + " [3]   |  > Section",
        p + " [3]   |  < Section",
        "DBGVIEWCLEAR",
    };
    EXPECT_EQ(sink.Lines(), expected);
    EXPECT_EQ(out.CurrentDepth(), 0);
}

TEST_F(TraceTest, StartLineNamesTheProgramAndDebuggerPrefixAddsTimeAndProcess) {
    platform::MemoryTraceSink sink;
    common::TDebugOutput plain(false);
    plain.SetKennung("FW");
    // The link leads to the running program; its file name is what the start line must show.
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").filename();
    // One line after construction and SetKennung: the constructor itself writes nothing.
    ASSERT_EQ(sink.Lines().size(), 1u);
    EXPECT_EQ(sink.Lines()[0], "FW [" + Tid() + "]   |  START " + program);
    EXPECT_EQ(plain.Kennung(), "FW");

    sink.Clear();
    // No Kennung is set on this channel, so its lines carry PRG.
    common::TDebugOutput debugged(true);
    debugged.SendMsg("x");
    ASSERT_EQ(sink.Lines().size(), 1u);
    // In front of the usual prefix stand a number with six decimals and the process number in
    // brackets. The number changes from run to run, so only its form is checked.
    const std::regex layout("\\d+\\.\\d{6} \\[" + std::to_string(::getpid()) + "\\] PRG \\[" +
                            Tid() + "\\]   \\|  x");
    EXPECT_TRUE(std::regex_match(sink.Lines()[0], layout)) << sink.Lines()[0];
}

TEST_F(TraceTest, ThreadsKeepTheirOwnDepthAndLinesNeverMix) {
    platform::MemoryTraceSink sink;
    common::TDebugOutput out(false);
    out.SetKennung("SQ");
    // The start line would not fit the cycle of five lines checked below.
    sink.Clear();
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&out, t] {
            for (int i = 0; i < kRounds; ++i) {
                out.EnterMethod("Work");
                out.EnterMethod("Step");
                out.SendFmtMsg("t%d i%d", {t, i});
                out.ExitMethod("Step");
                out.ExitMethod("Work");
            }
        });
    }
    // All threads must have finished before the lines are counted and read.
    for (auto& thread : threads) thread.join();

    // Every line is whole, and each thread's lines follow its own nesting.
    const std::regex line("SQ \\[(\\d+)\\]   \\| (\\.*) (.*)");
    // The five lines one round writes, as dots and text. The empty text marks the message, whose
    // content changes and is checked separately.
    const std::vector<std::pair<std::string, std::string>> cycle = {
        {"", "> Work"}, {"...", "> Step"}, {"......", ""}, {"...", "< Step"}, {"", "< Work"}};
    std::map<std::string, size_t> position;
    std::map<std::string, std::string> label;
    const auto lines = sink.Lines();
    // 4 threads x 200 rounds x 5 lines make 4000 lines; a lost or split line changes the count.
    ASSERT_EQ(lines.size(), size_t{kThreads * kRounds * 5});
    for (const auto& text : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(text, m, line)) << text;
        const std::string tid = m[1];
        // Lines of different threads may alternate, so each thread has its own place in the cycle.
        // The place moves on here, before the checks below use it.
        const auto& [dots, body] = cycle[position[tid]++ % cycle.size()];
        EXPECT_EQ(m[2].str(), dots) << text;
        if (body.empty()) {
            const std::string message = m[3];
            // The same thread numbers its messages 0, 1, 2, ... in order.
            const std::string prefix = message.substr(0, message.find(' '));
            // The first message ties the thread number to its label, such as "t2". A later message
            // with another label would mean that lines were credited to the wrong thread.
            if (label.count(tid) == 0) label[tid] = prefix;
            EXPECT_EQ(prefix, label[tid]);
            // The position already counts this line, hence the minus one. A thread's second
            // message is its eighth line: (8 - 1) / 5 = 1, so "i1" is expected.
            EXPECT_EQ(message.substr(message.find(' ') + 1),
                      "i" + std::to_string((position[tid] - 1) / cycle.size()));
        } else {
            EXPECT_EQ(m[3].str(), body) << text;
        }
    }
    EXPECT_EQ(position.size(), size_t{kThreads});
    EXPECT_EQ(label.size(), size_t{kThreads});
}

TEST_F(TraceTest, SilenceComesFromTheRegistryValue) {
    struct Case {
        const char* what;
        bool createKey;
        std::optional<uint32_t> dword;
        std::optional<std::string> text;
        bool silent;
    };
    // Only a numeric 0 lets the channel speak. A missing value, another number or a 0 stored as
    // text leaves it silent.
    const Case cases[] = {
        {"no key", false, std::nullopt, std::nullopt, true},
        {"key without the value", true, std::nullopt, std::nullopt, true},
        {"value 0", true, 0u, std::nullopt, false},
        {"value 1", true, 1u, std::nullopt, true},
        {"value 0 as text", true, std::nullopt, "0", true},
    };
    // The destructor removes the key even when a failed ASSERT leaves the test early.
    struct Cleanup {
        ~Cleanup() { platform::Registry::DeleteKey(common::kDebugOutputKey); }
    } cleanup;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the values of the case before, which would otherwise decide this one.
        platform::Registry::DeleteKey(common::kDebugOutputKey);
        if (c.createKey) platform::Registry::CreateKey(common::kDebugOutputKey);
        if (c.dword)
            platform::Registry::WriteDword(common::kDebugOutputKey, "IsSilent_Quorsql", *c.dword);
        if (c.text)
            platform::Registry::WriteString(common::kDebugOutputKey, "IsSilent_Quorsql", *c.text);
        // Another library's value has no say.
        platform::Registry::WriteDword(common::kDebugOutputKey, "IsSilent_Nelobridge", 0);

        platform::MemoryTraceSink sink;
        common::TDebugOutput out(false);
        // Sets the Kennung and then the silent flag from the value that belongs to the library
        // named in the second argument.
        common::InitLibraryTrace("SQ", "Quorsql", out);
        out.SendMsg("after");
        EXPECT_EQ(out.IsSilent(), c.silent);
        const auto lines = sink.Lines();
        // The start line is written before the flag is read.
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.front().find("START "), std::string::npos);
        // A silent channel has the start line alone; otherwise "after" follows it.
        EXPECT_EQ(lines.size(), c.silent ? 1u : 2u);
    }
}

TEST_F(TraceTest, SilentChannelNeitherWritesNorCountsDepth) {
    platform::MemoryTraceSink sink;
    common::TDebugOutput out(false);
    out.SetIsSilent(true);
    out.EnterMethod("Hidden");
    out.EnterMethod("Hidden", "%d", {1});
    // If this were formatted, the text given for %d would throw a FormatError.
    out.SendFmtMsg("%d", {"not a number"});  // not even formatted
    out.ClearWindow();
    EXPECT_TRUE(sink.Lines().empty());
    out.SetIsSilent(false);
    out.SendMsg("visible");
    ASSERT_EQ(sink.Lines().size(), 1u);
    // No dots: the two enters made while silent have not raised the depth.
    EXPECT_EQ(sink.Lines()[0], "PRG [" + Tid() + "]   |  visible");
}

TEST_F(TraceTest, FormatErrorReachesTheCallerAndLeavesTheChannelUsable) {
    platform::MemoryTraceSink sink;
    common::TDebugOutput out(false);
    EXPECT_THROW(out.SendFmtMsg("%d", {"text"}), platform::FormatError);
    EXPECT_THROW(out.EnterMethod("M", "%d", {}), platform::FormatError);
    EXPECT_EQ(out.CurrentDepth(), 0);  // an enter that failed does not count
    out.SendMsg("still here");
    // Only the last message arrived; the two failed calls wrote no partial line.
    EXPECT_EQ(sink.Lines().size(), 1u);
}

TEST_F(TraceTest, TraceMethodLeavesAlsoWhenAnExceptionPasses) {
    platform::MemoryTraceSink sink;
    common::TDebugOutput out(false);
    try {
        // The object writes the enter line now and the exit line in its destructor, which runs
        // while the exception leaves the block.
        const common::TraceMethod trace("Thrower", out);
        EXPECT_EQ(out.CurrentDepth(), 1);
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(out.CurrentDepth(), 0);
    const auto lines = sink.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("  < Thrower"), std::string::npos);
}

TEST(ThreadDepthList, UnknownThreadsAndTheFloorAtZero) {
    common::TThreadDepthList list;
    EXPECT_EQ(list.Delimiter(11), "");
    EXPECT_EQ(list.Count(), 0u);  // asking for the delimiter adds nothing
    // A decrement for an unknown thread adds an entry, but its depth stops at 0 instead of
    // becoming -1.
    list.Decrement(11);
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.GetItems(0).Depth, 0);
    list.Increment(22);
    list.Increment(22);
    // Two levels at three dots each.
    EXPECT_EQ(list.Delimiter(22), "......");
    list.SetDepth(33, 4);
    EXPECT_EQ(list.GetDepth(33), 4);
    EXPECT_EQ(list.GetItems(1).ThreadID, 22u);  // order of first appearance
    EXPECT_EQ(list.GetItems(2).ThreadID, 33u);
}

}  // namespace
