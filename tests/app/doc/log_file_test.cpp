/*
 * Checks a log that writes formatted lines to a file, by reading the raw bytes back. Most reads
 * happen while the log is still open, so a line has to reach the file when it is written and not
 * at closing. Files lie in the current folder and Scratch removes leftovers of an earlier run
 * first.
 */
#include "app/doc/log_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR LF pairs as they are in the file; text mode would turn them into a single
// LF on Windows.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

fs::path Scratch(const char* name) {
    const fs::path p = fs::current_path() / name;
    fs::remove(p);
    return p;
}

TEST(LogFile, OpenEmptiesTheFileAndLinesEndInCrLf) {
    const fs::path path = Scratch("open.log");
    // The temporary stream closes at the end of this statement, so the old content is on disk
    // before Open is called.
    std::ofstream(path) << "old content\n";
    CLogFile log;
    // With the C library, mode "a+" would keep the content; emptying the file is the work of Open.
    ASSERT_TRUE(log.Open(path.string(), "a+"));
    EXPECT_EQ(ReadAll(path), "");
    log.Printf("CorVaneSqliteName: %s", "Corvane.sqlite");
    // A bare LF inside a text gains a CR, while a CR LF already present is not doubled.
    log.Printf("two\nlines and %d%%", 5);
    log.WriteLine("already\r\nended");
    EXPECT_EQ(ReadAll(path),
              "CorVaneSqliteName: Corvane.sqlite\r\ntwo\r\nlines and 5%\r\nalready\r\nended\r\n");
}

TEST(LogFile, ClosedLogsDropLines) {
    CLogFile never;
    never.Printf("dropped %d", 1);  // nothing to write to, nothing happens
    EXPECT_FALSE(never.IsOpen());

    const fs::path missingFolder = fs::current_path() / "no-such-folder" / "x.log";
    CLogFile bad;
    EXPECT_FALSE(bad.Open(missingFolder.string(), "a+"));
    EXPECT_FALSE(bad.IsOpen());

    const fs::path path = Scratch("mode.log");
    CLogFile readMode;
    EXPECT_FALSE(readMode.Open(path.string(), "r"));
    readMode.WriteLine("x");
    EXPECT_EQ(ReadAll(path), "");  // created by the attempt, never written

    CLogFile closed;
    ASSERT_TRUE(closed.Open(path.string(), "a"));
    closed.WriteLine("kept");
    closed.Close();
    closed.WriteLine("dropped");
    EXPECT_EQ(ReadAll(path), "kept\r\n");
}

TEST(LogFile, LongLinesAreCutAtTheLimit) {
    const fs::path path = Scratch("long.log");
    CLogFile log;
    ASSERT_TRUE(log.Open(path.string(), "a+"));
    // The limit counts the text alone; the line end is added after the cut.
    log.Printf("%s", std::string(5000, 'x'));
    EXPECT_EQ(ReadAll(path), std::string(CLogFile::kMaxLine, 'x') + "\r\n");
}

TEST(LogFile, LinesOfSeveralThreadsNeverInterleave) {
    const fs::path path = Scratch("threads.log");
    CLogFile log;
    ASSERT_TRUE(log.Open(path.string(), "a+"));
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&log, t] {
            // Each thread has its own letter, so a piece of another thread's line would show up as
            // a foreign character.
            const std::string body(300, static_cast<char>('a' + t));
            for (int i = 0; i < kLines; ++i) log.Printf("T%d %04d %s", t, i, body);
        });
    }
    for (auto& th : threads) th.join();

    std::istringstream in(ReadAll(path));
    std::string line;
    std::vector<int> perThread(kThreads, 0);
    int count = 0;
    while (std::getline(in, line)) {
        ASSERT_FALSE(line.empty());
        // getline splits at LF and leaves the CR, which is checked and then taken off.
        ASSERT_EQ(line.back(), '\r');
        line.pop_back();
        const int t = line[1] - '0';
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        // Threads may alternate in the file, but the lines of each one must appear in the order it
        // wrote them, from 0000 upwards.
        EXPECT_EQ(line, platform::CFormat("T%d %04d ", t, perThread[t]) +
                            std::string(300, static_cast<char>('a' + t)));
        ++perThread[t];
        ++count;
    }
    EXPECT_EQ(count, kThreads * kLines);
}

}  // namespace
