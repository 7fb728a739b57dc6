/*
 * Opens databases through OpenEncrypt with different files on disk: the plain file, its enciphered
 * twin, both, or neither. The fixture gives each test a scratch directory and a password file,
 * which it names in an environment variable before any database is opened. Databases are prepared
 * directly through the platform layer, and each holds one row with a label, so that reading the
 * row after OpenEncrypt shows which file was really opened. A trace sink, where one is in scope,
 * records the way the open took.
 */
#include "common/connection_helper.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/trace_sink.h"
#include "platform/db/db_password.h"
#include "platform/db/open_database.h"

namespace {

namespace fs = std::filesystem;
using platform::Database;
using platform::OpenMode;

constexpr const char* kPassword = "31415926535897932384";

class OpenEncryptTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::current_path() / "scratch" / info->name();
        // A failed run keeps its directory, so what is left of it must go before the files are
        // made anew.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        const fs::path passwordFile = dir_ / "db_password";
        std::ofstream(passwordFile) << kPassword << '\n';
        ::chmod(passwordFile.c_str(), 0600);
        setenv("CORVANE_DB_PASSWORD_FILE", passwordFile.c_str(), 1);
        // The reset follows the change of the variable, so that no password from an earlier test
        // stays in use. TearDown keeps the same order.
        platform::ResetDatabasePasswordForTest();
        plain_ = dir_ / "Data.sqlite";
    }
    void TearDown() override {
        unsetenv("CORVANE_DB_PASSWORD_FILE");
        platform::ResetDatabasePasswordForTest();
        // After a failure the files stay on disk to be looked at.
        if (!HasFailure()) fs::remove_all(dir_);
    }

    // A database whose one row says which file it is.
    void MakePlain(const fs::path& file, const std::string& form) {
        Database db = Database::Open(file, OpenMode::ReadWriteCreate);
        db.Exec("create table Form (Name text)");
        db.Exec("insert into Form values (?)", {form});
    }
    // Builds a plain database under another name, enciphers it to the twin path of plain_ and
    // deletes the source. plain_ itself is never made here, so a test can have the twin alone.
    void MakeTwin(const std::string& form) {
        const fs::path source = dir_ / "source.sqlite";
        MakePlain(source, form);
        platform::EncipherDatabase(source, platform::EncipheredTwinPath(plain_), kPassword);
        fs::remove(source);
    }
    static std::string FormOf(Database& db) {
        return db.QueryValue("select Name from Form")->AsText();
    }
    // The trace lines of the open, without prefix and depth.
    static std::vector<std::string> Bodies(const platform::MemoryTraceSink& sink) {
        std::vector<std::string> bodies;
        for (const auto& line : sink.Lines()) {
            // The separator is five characters long, so the search starts just behind it and skips
            // the dots and blanks of the depth. A line ending in "   | ... > Inner" gives ">
            // Inner". Each line must contain the separator.
            const auto bar = line.find("   | ");
            bodies.push_back(line.substr(line.find_first_not_of(". ", bar + 5)));
        }
        return bodies;
    }

    fs::path dir_;
    fs::path plain_;
};

TEST_F(OpenEncryptTest, PlainFileOnly) {
    MakePlain(plain_, "plain");
    platform::MemoryTraceSink sink;
    Database db = common::OpenEncrypt(plain_);
    EXPECT_FALSE(db.IsEnciphered());
    EXPECT_EQ(FormOf(db), "plain");
    EXPECT_EQ(Bodies(sink),
              (std::vector<std::string>{"> TFDConnectionHelper.OpenEncrypt", "-- OFFEN --",
                                        "< TFDConnectionHelper.OpenEncrypt"}));
}

TEST_F(OpenEncryptTest, TwinOnly) {
    MakeTwin("twin");
    platform::MemoryTraceSink sink;
    Database db;
    common::OpenEncrypt(db, plain_, OpenMode::ReadOnly);
    EXPECT_TRUE(db.IsEnciphered());
    EXPECT_EQ(FormOf(db), "twin");
    EXPECT_EQ(Bodies(sink)[1], "-- ENCRYPTED --");
    // Finding the twin must not create the plain file, which would win at the next open.
    EXPECT_FALSE(fs::exists(plain_));
}

TEST_F(OpenEncryptTest, BothExistAndThePlainFileWins) {
    MakeTwin("twin");
    MakePlain(plain_, "plain");
    Database db = common::OpenEncrypt(plain_, OpenMode::ReadOnly);
    EXPECT_FALSE(db.IsEnciphered());
    EXPECT_EQ(FormOf(db), "plain");
}

TEST_F(OpenEncryptTest, NeitherExists) {
    // Readers fail and leave nothing behind.
    for (const auto mode : {OpenMode::ReadOnly, OpenMode::ReadWrite}) {
        platform::MemoryTraceSink sink;
        // Caught by hand instead of with EXPECT_THROW, because the text of the error is checked
        // too.
        try {
            common::OpenEncrypt(plain_, mode);
            ADD_FAILURE() << "opened a missing file";
        } catch (const platform::DbError& e) {
            EXPECT_NE(std::string(e.what()).find("file not found"), std::string::npos) << e.what();
        }
        EXPECT_FALSE(fs::exists(plain_));
        // The closing trace line is written even though the open ends in an exception.
        EXPECT_EQ(Bodies(sink).back(), "< TFDConnectionHelper.OpenEncrypt");
    }
    // Creators get a new, empty plain file.
    Database db = common::OpenEncrypt(plain_);
    // The call names no mode, so this also pins down that the default mode may create the file.
    EXPECT_TRUE(fs::exists(plain_));
    EXPECT_FALSE(db.IsEnciphered());
    EXPECT_FALSE(db.TableExists("Form"));
}

TEST_F(OpenEncryptTest, ReopeningClosesTheFormerConnectionFirst) {
    MakePlain(plain_, "first");
    const fs::path other = dir_ / "Other.sqlite";
    MakePlain(other, "second");
    Database db = common::OpenEncrypt(plain_);
    common::OpenEncrypt(db, other);
    EXPECT_EQ(FormOf(db), "second");
    // A failed open leaves the connection closed, never the old one open.
    EXPECT_THROW(common::OpenEncrypt(db, dir_ / "none.sqlite", OpenMode::ReadOnly),
                 platform::DbError);
    EXPECT_FALSE(db.IsOpen());
}

}  // namespace
