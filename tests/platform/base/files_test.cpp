#include "platform/base/files.h"

#include <gtest/gtest.h>

#include <cstdlib>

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
