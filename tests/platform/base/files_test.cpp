#include "platform/base/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using platform::fs::path;

TEST(Files, AtomicWriteReplacesWholeFileAndLeavesNoTemporary) {
    path dir = platform::fs::temp_directory_path() / "corvane_files_test";
    platform::fs::remove_all(dir);
    platform::MakeDirectories(dir);
    platform::WriteFileAtomic(dir / "a.txt", "first version, longer");
    platform::WriteFileAtomic(dir / "a.txt", "second");
    EXPECT_EQ(platform::ReadFile(dir / "a.txt").value(), "second");
    int entries = 0;
    for (auto& e : platform::fs::directory_iterator(dir)) (void)e, ++entries;
    EXPECT_EQ(entries, 1);
    EXPECT_THROW(platform::WriteFileAtomic(dir / "missing" / "b.txt", "x"), platform::IoError);
    EXPECT_FALSE(platform::ReadFile(dir / "nope").has_value());
    platform::fs::remove_all(dir);
}

TEST(Files, AtomicWriteInPiecesJoinsThemAndRemovesTheTemporaryWhenTheProducerThrows) {
    const path dir = platform::fs::temp_directory_path() /
                     ("corvane_files_pieces_" + std::to_string(::getpid()));
    platform::fs::remove_all(dir);
    platform::MakeDirectories(dir);
    platform::WriteFileAtomic(dir / "a.txt", "old");
    const std::string big(3 << 20, 'x');
    platform::WriteFileAtomicFrom(dir / "a.txt", [&](const platform::FileSink& sink) {
        sink("head\r\n");
        sink("");
        sink(big);
        sink("tail");
    });
    EXPECT_EQ(platform::ReadFile(dir / "a.txt").value(), "head\r\n" + big + "tail");
    // A producer that fails half-way leaves the old file and no temporary.
    EXPECT_THROW(platform::WriteFileAtomicFrom(dir / "a.txt",
                                               [](const platform::FileSink& sink) {
                                                   sink("half");
                                                   throw std::runtime_error("no more");
                                               }),
                 std::runtime_error);
    EXPECT_EQ(platform::ReadFile(dir / "a.txt").value(), "head\r\n" + big + "tail");
    int entries = 0;
    for (auto& e : platform::fs::directory_iterator(dir)) (void)e, ++entries;
    EXPECT_EQ(entries, 1);
    platform::fs::remove_all(dir);
}

// Two files written side by side: the one committed replaces its target,
// the one dropped leaves its old target and no temporary; a failure names
// the target.
TEST(Files, AtomicFilesSideBySideCommitOrLeaveTheOldFile) {
    const path dir = platform::fs::current_path() / "atomic-side-by-side";
    platform::MakeDirectories(dir);
    platform::WriteFileAtomic(dir / "a.txt", "old a");
    platform::WriteFileAtomic(dir / "b.txt", "old b");
    {
        platform::AtomicFile a(dir / "a.txt");
        platform::AtomicFile b(dir / "b.txt");
        a.Write("new ");
        b.Write("half");
        a.Write("a");
        a.Commit();
        EXPECT_THROW(a.Commit(), platform::IoError);
    }
    EXPECT_EQ(platform::ReadFile(dir / "a.txt").value(), "new a");
    EXPECT_EQ(platform::ReadFile(dir / "b.txt").value(), "old b");
    int entries = 0;
    for (auto& e : platform::fs::directory_iterator(dir)) (void)e, ++entries;
    EXPECT_EQ(entries, 2);
    try {
        platform::AtomicFile missing(dir / "no-folder" / "c.txt");
        ADD_FAILURE() << "a file in a missing folder was made";
    } catch (const platform::IoError& e) {
        EXPECT_NE(std::string(e.what()).find("no-folder/c.txt"), std::string::npos) << e.what();
    }
    platform::fs::remove_all(dir);
}

// A folder, a pipe or a device is no file: reading one must not pass off
// as an empty file (a folder) or wait for a writer (a pipe).
TEST(Files, OnlyRegularFilesAreRead) {
    const path dir = platform::fs::current_path() / "read-kinds";
    platform::MakeDirectories(dir / "folder.tkp");
    ASSERT_EQ(::mkfifo((dir / "pipe.tkp").c_str(), 0600), 0);
    platform::WriteFileAtomic(dir / "empty.tkp", "");
    const struct {
        path file;
        const char* why;
    } refused[] = {
        {dir / "folder.tkp", "it is a folder"},
        {dir / "pipe.tkp", "not a regular file"},
        {"/dev/null", "not a regular file"},
        {dir / "missing.tkp", "No such file"},
    };
    for (const auto& r : refused) {
        EXPECT_FALSE(platform::ReadFile(r.file).has_value()) << r.file;
        try {
            platform::ReadFileOrThrow(r.file);
            ADD_FAILURE() << r.file;
        } catch (const platform::IoError& e) {
            EXPECT_NE(std::string(e.what()).find(r.file.string()), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(r.why), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(platform::ReadFile(dir / "empty.tkp").value(), "");
}

// A writer killed between its temporary and the rename leaves the
// temporary behind; the next write into the folder removes it once it is
// stale and its writer is gone, and never touches a live writer's file or
// anything that only looks similar.
TEST(Files, StaleTemporariesOfAtomicWritesAreSwept) {
    const path dir = platform::fs::current_path() / "sweep";
    platform::MakeDirectories(dir);
    const auto make = [&](const std::string& name, std::chrono::minutes age) {
        std::ofstream(dir / name) << "x";
        platform::fs::last_write_time(dir / name, platform::fs::file_time_type::clock::now() - age);
    };
    // pid 2^22 + 1 is above any pid Linux hands out: a writer that is gone.
    const std::string gone = std::to_string((1 << 22) + 1);
    const std::string alive = std::to_string(::getppid());
    make(".house.tkp.tmp-" + gone + "-a1B2c3", std::chrono::minutes(30));    // swept
    make(".other.ini.tmp-" + gone + "-Zz9900", std::chrono::minutes(30));    // swept
    make(".house.tkp.Qw3rty", std::chrono::minutes(30));                     // earlier form: swept
    make(".house.tkp.tmp-" + gone + "-b1B2c3", std::chrono::minutes(1));     // too young
    make(".house.tkp.tmp-" + alive + "-c1B2c3", std::chrono::minutes(30));   // live writer
    make(".other.ini.Qw3rty", std::chrono::minutes(30));                     // earlier form, other
    make(".house.tkp.tmp-" + gone + "-toolong7", std::chrono::minutes(30));  // not our pattern
    make("notes.tmp-" + gone + "-a1B2c3", std::chrono::minutes(30));         // no leading dot
    platform::WriteFileAtomic(dir / "house.tkp", "saved");
    std::vector<std::string> left;
    for (const auto& e : platform::fs::directory_iterator(dir))
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    const std::vector<std::string> expected = {
        ".house.tkp.tmp-" + alive + "-c1B2c3",
        ".house.tkp.tmp-" + gone + "-b1B2c3",
        ".house.tkp.tmp-" + gone + "-toolong7",
        ".other.ini.Qw3rty",
        "house.tkp",
        "notes.tmp-" + gone + "-a1B2c3",
    };
    std::vector<std::string> sortedExpected = expected;
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(left, sortedExpected);
    EXPECT_EQ(platform::ReadFile(dir / "house.tkp").value(), "saved");
}

TEST(Files, SeparatorsAndCaseInsensitiveLookup) {
    EXPECT_EQ(platform::NormalizeSeparators("Import\\Sub\\x.xml"), "Import/Sub/x.xml");
    path dir = platform::fs::temp_directory_path() / "corvane_files_case";
    platform::fs::remove_all(dir);
    platform::MakeDirectories(dir);
    platform::WriteFileAtomic(dir / "Polling.xml", "<x/>");
    auto found = platform::FindCaseInsensitive(dir, "polling.XML");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->filename(), "Polling.xml");
    EXPECT_FALSE(platform::FindCaseInsensitive(dir, "other.xml").has_value());
    platform::fs::remove_all(dir);
}

TEST(Files, HomeFollowsEnvironment) {
    setenv("CORVANE_HOME", "/tmp/ch", 1);
    EXPECT_EQ(platform::CorvaneHome(), path("/tmp/ch"));
    EXPECT_EQ(platform::RuntimeDir(), path("/tmp/ch/run"));
}

}  // namespace
