// One database password for the whole installation: encipher-db makes the
// enciphered twins of an install tree's databases with the password in
// <install>/control/db_password (found through the settings' install path),
// and the kernel service, utility, ERP and SQL libraries, loaded by a host,
// open those twins with the same password.  A different password in the
// user's folder, which a reader asked first would take, changes nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/db/database.h"
#include "platform/db/db_password.h"
#include "platform/db/open_database.h"
#include "platform/registry/registry.h"
#include "tools/testhost/host_library.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testhost::CallResult;
using testhost::HostLibrary;
using ::testing::HasSubstr;

constexpr const char* kSettingsKey = "Software\\Fernwald\\corvane\\Settings";
constexpr const char* kInstallPassword = "31415926535897932384";
constexpr const char* kOtherPassword = "11111111111111111111";

void WriteSecret(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text << '\n';
    ::chmod(file.c_str(), 0600);
}

// Runs a program of the build with arguments; its exit status.
int RunProgram(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

fs::path Built(const std::string& rel) {
    return fs::path(CORVANE_BINARY_DIR) / rel;
}

class OnePassword : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::current_path() / "scratch" / info->name();
        fs::remove_all(dir_);
        install_ = dir_ / "install";
        fs::create_directories(install_ / "control");
        ::unsetenv("CORVANE_DB_PASSWORD_FILE");
        platform::ResetDatabasePasswordForTest();
        // The installation's password, and another one in the user's folder.
        WriteSecret(install_ / "control/db_password", kInstallPassword);
        const char* home = std::getenv("CORVANE_HOME");
        ASSERT_NE(home, nullptr);
        homeSecret_ = fs::path(home) / "db_password";
        WriteSecret(homeSecret_, kOtherPassword);
        // The settings name the install tree, in the host's spelling.
        platform::Registry::WriteString(kSettingsKey, "InstallPath2020",
                                        install_.string() + "\\");
        system_ = install_ / "control/System.sqlite";
        dynamic_ = install_ / "control/Dynamic.sqlite";
        fs::copy_file(Built("data/system.db"), system_);
        fs::copy_file(Built("data/dynamic.db"), dynamic_);
    }
    void TearDown() override {
        platform::Registry::DeleteValue(kSettingsKey, "InstallPath2020");
        fs::remove(homeSecret_);
        platform::ResetDatabasePasswordForTest();
        if (!HasFailure()) fs::remove_all(dir_);
    }

    static int64_t Count(const fs::path& plain, const std::string& sql) {
        platform::Database db = platform::Database::OpenEnciphered(
            platform::EncipheredTwinPath(plain), platform::OpenMode::ReadOnly, kInstallPassword);
        return db.QueryValue(sql)->AsInteger();
    }

    fs::path dir_, install_, homeSecret_, system_, dynamic_;
};

TEST_F(OnePassword, TwinsOfTheToolOpenInEveryLibrary) {
    // The tool, naming nothing but the databases: only the twins are left.
    ASSERT_EQ(RunProgram({Built("bin/encipher-db").string(), "--remove-plain", system_.string(),
                   dynamic_.string()}),
              0);
    ASSERT_FALSE(fs::exists(system_));
    ASSERT_FALSE(fs::exists(dynamic_));
    EXPECT_EQ(platform::FindStoredForm(system_), platform::StoredForm::Enciphered);
    EXPECT_GT(Count(system_, "SELECT count(*) FROM Articles"), 0);
    // The user's password would not open them.
    EXPECT_THROW(platform::Database::OpenEnciphered(platform::EncipheredTwinPath(system_),
                                                    platform::OpenMode::ReadOnly, kOtherPassword)
                     .QueryValue("SELECT count(*) FROM sqlite_master"),
                 platform::DbError);

    {
        // The kernel service library writes fields into the dynamic database.
        const HostLibrary kernel(Built("lib/liboskelkernel.so"));
        const std::string fields =
            platform::ReadFile(fs::path(CORVANE_SOURCE_DIR) / "tests/kernel/data/fields.json")
                .value_or("");
        ASSERT_FALSE(fields.empty());
        const CallResult r = kernel.CallAndFetch(
            "FieldText2Database", {fields, dynamic_.string(), std::string(), std::string("P-1"),
                                   std::string("T-1")});
        EXPECT_EQ(r.text, "OK");
        EXPECT_EQ(Count(dynamic_, "SELECT count(*) FROM Actions WHERE TaskID = 'T-1'"), 3);
    }
    {
        // The utility library reads load classes from the system database.
        const HostLibrary utility(Built("lib/libfw_utility.so"));
        const CallResult r = utility.CallAndFetch(
            "GetLastKlasse",
            {system_.string(),
             std::string(R"({"items":[{"manufact_no":1,"system_no":2,"article_no":"X"}]})")});
        EXPECT_GE(r.code, 0) << r.text;
    }
    {
        // The ERP library finds an article in the system database.
        const HostLibrary erp(Built("lib/libnelobridge.so"));
        const fs::path ini = dir_ / "nelo.ini";
        std::ofstream(ini) << "[Nelo]\nBaseURL=https://127.0.0.1:9/api\n"
                              "AuthorizationUrl=https://127.0.0.1:9/oauth/login\n"
                              "AuthorizationHost=127.0.0.1:9\nDataBaseName="
                           << system_.string()
                           << "\nPollingFileName=Polling.xml\nJobNameFormat=Job_%d.csv\n"
                              "GridNameFormat=Grid_%d.txt\nWorkingOrderFileName=jobs.json\n"
                              "FreeDefPartsFileName=parts.json\nFieldFileName=fields.json\n"
                              "TaskSelectionAufbau=Aufbau\nTaskSelectionAbbaut=Abbau\n";
        ASSERT_EQ(erp.CallAndFetch("Connect", {ini.string(), std::string("Nelo")}).text, "OK");
        const CallResult r = erp.CallAndFetch("GetArticleByPart", {1, 2, std::string("L.RST200073")});
        EXPECT_GT(r.code, 0) << r.text;
        EXPECT_THAT(r.text, HasSubstr("\"Article\""));
    }
    {
        // The SQL library queries the system database through a definition.
        const HostLibrary sql(Built("lib/libquorsql.so"));
        const fs::path defs = dir_ / "ConnectionDefs.ini";
        std::ofstream(defs) << "[System]\nDriverID=SQLite\nDatabase=" << system_.string() << "\n";
        const CallResult r = sql.CallAndFetch(
            "ExecuteQuery", {defs.string(), std::string("System"),
                             std::string("SELECT count(*) AS n FROM Systems")});
        EXPECT_GT(r.code, 0) << r.text;
        EXPECT_THAT(r.text, HasSubstr("\"n\""));
    }
    // Nothing wrote a plain copy beside the twins.
    EXPECT_FALSE(fs::exists(system_));
    EXPECT_FALSE(fs::exists(dynamic_));
}

TEST_F(OnePassword, TheToolSaysWhatFails) {
    const std::string tool = Built("bin/encipher-db").string();
    EXPECT_EQ(RunProgram({tool}), 1);                                    // nothing named
    EXPECT_EQ(RunProgram({tool, "--unknown", system_.string()}), 1);     // a wrong option
    EXPECT_EQ(RunProgram({tool, (dir_ / "none.sqlite").string()}), 2);  // no such database
    EXPECT_FALSE(fs::exists(dir_ / "none.sqlitex"));
    // --install names another tree: its password, not the settings' one.
    const fs::path other = dir_ / "other";
    WriteSecret(other / "control/db_password", kOtherPassword);
    ASSERT_EQ(RunProgram({tool, "--install", other.string(), system_.string()}), 0);
    EXPECT_TRUE(fs::exists(system_));  // kept without --remove-plain
    EXPECT_NO_THROW(platform::Database::OpenEnciphered(platform::EncipheredTwinPath(system_),
                                                       platform::OpenMode::ReadOnly,
                                                       kOtherPassword)
                        .QueryValue("SELECT count(*) FROM sqlite_master"));
}

}  // namespace
