/*
 * Checks in which order the stores of the database password are asked, which files are refused,
 * and that the answer is kept for the whole process. The fixture points the environment at a
 * scratch home folder and clears the remembered password; Secret then writes candidate files and
 * DatabasePassword or ErrorText shows the outcome. A successful read is remembered, so a test has
 * to reset before it changes the stores and asks again.
 */
#include "platform/db/db_password.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

#include "db_test_support.h"
#include "platform/db/database.h"
#include "platform/registry/registry.h"

namespace {

using dbtest::fs::path;

class DatabasePasswordTest : public dbtest::ScratchTest {
protected:
    void SetUp() override {
        // The base class must run first, because Path builds on the folder it sets.
        ScratchTest::SetUp();
        dbtest::fs::create_directories(Path("home"));
        dbtest::fs::create_directories(Path("install/control"));
        home_.emplace("CORVANE_HOME", Path("home").string());
        // Unset explicitly, so that a value from the surrounding shell cannot win over the files
        // of the test.
        named_.emplace("CORVANE_DB_PASSWORD_FILE", std::nullopt);
        platform::ResetDatabasePasswordForTest();
    }
    void TearDown() override {
        // The remembered password is dropped before the environment is restored, so nothing from
        // this test reaches the next one.
        platform::ResetDatabasePasswordForTest();
        named_.reset();
        home_.reset();
        ScratchTest::TearDown();
    }
    path Secret(const std::string& where, const std::string& text, mode_t mode = 0600) {
        const path file = Path(where);
        dbtest::WriteBytes(file, text);
        // Set explicitly, since the mode of a newly created file depends on the umask and the
        // reader checks it.
        chmod(file.c_str(), mode);
        return file;
    }
    std::string ErrorText() {
        try {
            platform::DatabasePassword();
        } catch (const platform::DbError& e) {
            return e.what();
        }
        // None of the expected pieces occurs in this text, so a missing exception fails the
        // caller's search.
        return "(no error)";
    }
    std::optional<dbtest::ScopedEnv> home_, named_;
};

TEST_F(DatabasePasswordTest, StoresAreAskedInOrder) {
    const path inHome = Secret("home/db_password", "11111111111111111111\n");
    EXPECT_EQ(platform::DatabasePassword(), "11111111111111111111");

    platform::ResetDatabasePasswordForTest();
    // Only the first line counts, without the blanks and carriage return around it. The file in
    // the home folder is still there and now loses.
    Secret("install/control/db_password", "  22222222222222222222 \r\nsecond line\n");
    platform::SetDatabaseInstallDir(Path("install"));
    EXPECT_EQ(platform::DatabasePassword(), "22222222222222222222");

    platform::ResetDatabasePasswordForTest();
    platform::SetDatabaseInstallDir(Path("install"));
    const path named = Secret("elsewhere", "33333333333333333333");
    // The install folder still holds a valid file, so the result shows that the named file goes
    // first.
    dbtest::ScopedEnv env("CORVANE_DB_PASSWORD_FILE", named.string());
    EXPECT_EQ(platform::DatabasePassword(), "33333333333333333333");
    (void)inHome;
}

// Without a tree named in code, the install tree is the one the settings
// name (the current user's value, else the machine's), as every library and
// the program read it; its password wins over the user's folder.
TEST_F(DatabasePasswordTest, TheInstallTreeOfTheSettingsIsAskedWithoutBeingNamed) {
    constexpr const char* kKey = "Software\\Fernwald\\corvane\\Settings";
    Secret("home/db_password", "11111111111111111111\n");
    Secret("install/control/db_password", "22222222222222222222\n");
    // Host spelling: backslashes and a trailing separator.
    const std::string hostPath = Path("install").string() + "\\";
    platform::Registry::WriteString(kKey, "InstallPath2020", hostPath);
    EXPECT_EQ(platform::DatabasePassword(), "22222222222222222222");

    // An install tree without the file: the user's folder is asked next.
    platform::ResetDatabasePasswordForTest();
    // This folder does not exist, which counts as a store without a password and not as an error.
    platform::Registry::WriteString(kKey, "InstallPath2020", Path("home/none").string());
    EXPECT_EQ(platform::DatabasePassword(), "11111111111111111111");

    // A tree named in code (a tool's --install) goes before the settings.
    platform::ResetDatabasePasswordForTest();
    platform::Registry::WriteString(kKey, "InstallPath2020", Path("home/none").string());
    platform::SetDatabaseInstallDir(Path("install"));
    EXPECT_EQ(platform::DatabasePassword(), "22222222222222222222");
    // Removed again so that the setting cannot steer a later lookup.
    platform::Registry::DeleteValue(kKey, "InstallPath2020");
}

TEST_F(DatabasePasswordTest, RefusesUnsafeEmptyOrMissingSettingsWithoutShowingTheSecret) {
    struct Case {
        const char* content;
        mode_t mode;
        const char* expected;
    };
    // One file readable by the group, one readable by others, and one that holds nothing but
    // blanks.
    const Case cases[] = {
        {"44444444444444444444", 0640, "chmod 600"},
        {"44444444444444444444", 0604, "chmod 600"},
        {"\n  \n", 0600, "empty"},
    };
    for (const auto& c : cases) {
        platform::ResetDatabasePasswordForTest();
        const path file = Secret("home/db_password", c.content, c.mode);
        const std::string text = ErrorText();
        EXPECT_NE(text.find(c.expected), std::string::npos) << text;
        EXPECT_NE(text.find(file.string()), std::string::npos) << text;
        // The message names the file and the reason but must not repeat any of its content.
        EXPECT_EQ(text.find("4444"), std::string::npos) << text;
    }

    dbtest::fs::remove(Path("home/db_password"));
    platform::ResetDatabasePasswordForTest();
    EXPECT_NE(ErrorText().find("no database password is set"), std::string::npos);

    // A file named explicitly must be usable: no quiet fall back to another.
    Secret("home/db_password", "55555555555555555555");
    // A valid file waits in the home folder, yet the error must name the missing one.
    dbtest::ScopedEnv env("CORVANE_DB_PASSWORD_FILE", Path("missing").string());
    platform::ResetDatabasePasswordForTest();
    EXPECT_NE(ErrorText().find(Path("missing").string()), std::string::npos);
}

TEST_F(DatabasePasswordTest, ReadOnceAndSharedByAllThreads) {
    const path file = Secret("home/db_password", "66666666666666666666");
    // Sized before the threads start, so each thread writes to its own string and no element
    // moves.
    std::vector<std::string> seen(8);
    std::vector<std::thread> threads;
    for (auto& s : seen) threads.emplace_back([&s] { s = platform::DatabasePassword(); });
    // All writers must have finished before the strings are compared.
    for (auto& t : threads) t.join();
    for (const auto& s : seen) EXPECT_EQ(s, "66666666666666666666");

    // Kept for the process: a changed or removed file does not matter any more.
    dbtest::fs::remove(file);
    EXPECT_EQ(platform::DatabasePassword(), "66666666666666666666");
}

}  // namespace
