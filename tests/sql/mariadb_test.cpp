// libquorsql.so against a MariaDB server through unixODBC.  Run by
// run_mariadb_test.sh, which starts the server and names it in the
// environment (QUORSQL_MARIADB_PORT, _USER, _PASSWORD, _DATABASE).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/debug_output.h"
#include "platform/registry/registry.h"
#include "tools/testhost/host_library.h"

namespace {

namespace fs = std::filesystem;
using testhost::CallResult;
using testhost::HostLibrary;

// An unset variable reads as "", the same as an empty one; building a std::string from the null
// pointer getenv returns would be undefined.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Binary mode keeps the CR LF pairs of the results as they are. A file that cannot be opened reads
// as an empty string, so a missing golden file shows up as a text difference.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The library is loaded once for the whole suite, and the tests share the server's tables Kinds
// and Log. Kinds is only read after the set-up; a test that uses Log empties it first, so the
// tests do not depend on their order.
class MariaDbTest : public ::testing::Test {
protected:
    // The trace settings and the definition file are in place before the library is loaded, and
    // the library before the script that makes the tables. A failed ASSERT leaves the function at
    // once, which for a missing port means that lib_ stays null.
    static void SetUpTestSuite() {
        ASSERT_FALSE(Env("QUORSQL_MARIADB_PORT").empty())
            << "run this program through run_mariadb_test.sh";
        // The port in the name keeps runs against different servers out of each other's files.
        dir_ = fs::temp_directory_path() / ("quorsql_mariadb_" + Env("QUORSQL_MARIADB_PORT"));
        fs::create_directories(dir_);
        defs_ = dir_ / "ConnectionDefs.ini";
        trace_ = dir_ / "trace.log";
        // Trace everything, so the test can show that no password is traced.
        setenv("CORVANE_TRACE_FILE", trace_.c_str(), 1);
        platform::Registry::WriteDword(common::kDebugOutputKey, "IsSilent_Quorsql", 0);
        WriteDefs();
        lib_ = new HostLibrary(QUORSQL_LIBRARY);
        // Row 1 has a value in each column, row 2 only its ID, so the other columns show how NULL
        // is written. 9007199254740993 is 2^53 + 1, which a double cannot hold: it would come back
        // as ...992 if Wide passed through one.
        const CallResult r = Script(
            "DROP TABLE IF EXISTS Kinds; DROP TABLE IF EXISTS Log;\n"
            "CREATE TABLE Kinds (ID INT AUTO_INCREMENT PRIMARY KEY, Tiny TINYINT,\n"
            "  Small SMALLINT, Whole INT, Positive INT UNSIGNED, Wide BIGINT, Ratio DOUBLE,\n"
            "  Single FLOAT, Amount DECIMAL(10,2), Name VARCHAR(40), Done BIT(1), Day DATE,\n"
            "  Moment DATETIME, Data VARBINARY(8));\n"
            "INSERT INTO Kinds VALUES (1, -5, 300, -42, 4000000000, 9007199254740993, 2.5,\n"
            "  0.5, 12.5, 'Gerüst \"Nord\"', b'1', '2024-03-01', '2024-03-01 12:30:00',\n"
            "  x'CAFE');\n"
            "INSERT INTO Kinds (ID) VALUES (2);\n"
            "CREATE TABLE Log (N VARCHAR(10));\n");
        ASSERT_EQ(r.text, "OK");
    }
    // A fatal failure here skips the test body, which would otherwise call through a null lib_.
    void SetUp() override {
        if (lib_ == nullptr) GTEST_FAIL() << "the library was not loaded";
    }
    static void TearDownTestSuite() {
        delete lib_;
        lib_ = nullptr;
        unsetenv("CORVANE_TRACE_FILE");
        fs::remove_all(dir_);
    }

    // Maria is the working login, WrongPassword reaches the server but is refused, and NoServer
    // points at port 1 with a login timeout of 3 seconds. The temporary stream closes at the end
    // of its statement, so the text is on disk before the mode is changed.
    static void WriteDefs() {
        std::ofstream(defs_) << "[Maria]\nDriverID=MySQL\nServer=127.0.0.1\nPort="
                             << Env("QUORSQL_MARIADB_PORT")
                             << "\nDatabase=" << Env("QUORSQL_MARIADB_DATABASE")
                             << "\nUser_Name=" << Env("QUORSQL_MARIADB_USER")
                             << "\nPassword=" << Env("QUORSQL_MARIADB_PASSWORD")
                             << "\n[WrongPassword]\nDriverID=MySQL\nServer=127.0.0.1\nPort="
                             << Env("QUORSQL_MARIADB_PORT")
                             << "\nUser_Name=" << Env("QUORSQL_MARIADB_USER")
                             << "\nPassword=Not-The-Password-7\n"
                             << "[NoServer]\nDriverID=MySQL\nServer=127.0.0.1\nPort=1\n"
                             << "User_Name=x\nPassword=Unused-Password-8\nLoginTimeout=3\n";
        // It holds passwords: the library reads it only while it is the
        // owner's alone.
        fs::permissions(defs_, fs::perms::owner_read | fs::perms::owner_write);
    }
    static CallResult Query(const std::string& sql, const std::string& def = "Maria") {
        return lib_->CallAndFetch("ExecuteQuery", {defs_.string(), def, sql});
    }
    static CallResult Script(const std::string& sql, const std::string& def = "Maria") {
        return lib_->CallAndFetch("ExecuteScript", {defs_.string(), def, sql});
    }

    static inline fs::path dir_;
    static inline fs::path defs_;
    static inline fs::path trace_;
    static inline HostLibrary* lib_ = nullptr;
};

TEST_F(MariaDbTest, QueryResultMatchesItsGoldenText) {
    const CallResult r = Query("SELECT * FROM Kinds ORDER BY ID");
    const fs::path golden = fs::path(CORVANE_SOURCE_DIR) / "tests/golden/sql/mariadb_kinds.json";
    EXPECT_EQ(r.text, ReadBytes(golden));
    // A successful call returns the length in bytes, not characters: the "ü" of "Gerüst" counts as
    // two in UTF-8.
    EXPECT_EQ(r.code, static_cast<int32_t>(r.text.size()));
    EXPECT_EQ(Query("SELECT * FROM Kinds WHERE ID > 100").text, "[\r\n]\r\n");
}

TEST_F(MariaDbTest, ScriptStopsAtTheFirstFailingStatement) {
    ASSERT_EQ(Script("DELETE FROM Log").text, "OK");
    // Three semicolons must not mislead the cutting here: the one in 'a;b', the one in the
    // comment, and the end of the comment's line. The comment belongs to the second statement, but
    // the line reported is 3, where INSERT stands.
    const CallResult r = Script(
        "INSERT INTO Log VALUES ('a;b');\n"
        "-- the next one fails; the one after it never runs\n"
        "INSERT INTO Nowhere VALUES (1);\n"
        "INSERT INTO Log VALUES ('c');\n");
    EXPECT_LT(r.code, 0);
    EXPECT_EQ(r.code, -static_cast<int32_t>(r.text.size()));
    EXPECT_NE(r.text.find("statement 2 (line 3)"), std::string::npos) << r.text;
    EXPECT_NE(r.text.find("Nowhere"), std::string::npos) << r.text;
    // The row inserted before the failure stays, as the script is not rolled back, and 'c' never
    // arrives.
    EXPECT_EQ(Query("SELECT N FROM Log").text,
              "[\r\n   {\r\n      \"N\": \"a;b\"\r\n   }\r\n]\r\n");
}

// QuoteString doubles the quote; on the server's default a backslash would
// escape that quote and end the text early.  The sessions read backslashes
// as plain characters, so a quoted text stays one text, in queries and in
// scripts alike.
TEST_F(MariaDbTest, BackslashesCannotEscapeQuotedTexts) {
    // QuoteString turns the start of this text into '\''. If the backslash escaped the first inner
    // quote, the second would end the text and the UNION would run, giving a second row; read as
    // plain text it gives the one row expected below.
    const std::string hostile = "\\' UNION SELECT 'injected' -- ";
    const CallResult quoted = lib_->CallAndFetch("QuoteString", {hostile});
    ASSERT_GT(quoted.code, 0);
    const CallResult r = Query("SELECT " + quoted.text + " AS V");
    ASSERT_GT(r.code, 0) << r.text;
    EXPECT_EQ(r.text,
              "[\r\n   {\r\n      \"V\": \"\\\\' UNION SELECT 'injected' -- \"\r\n   }\r\n]\r\n");
    ASSERT_EQ(Script("DELETE FROM Log").text, "OK");
    ASSERT_EQ(Script("INSERT INTO Log VALUES ('C:\\'); INSERT INTO Log VALUES ('x;y');").text,
              "OK");
    EXPECT_EQ(Query("SELECT N FROM Log ORDER BY N").text,
              "[\r\n   {\r\n      \"N\": \"C:\\\\\"\r\n   }\r\n   ,\r\n"
              "   {\r\n      \"N\": \"x;y\"\r\n   }\r\n]\r\n");
}

// The count of 0 afterwards is the real check: an error alone could also come after the row was
// written. The count is quoted because it is a 64-bit integer.
TEST_F(MariaDbTest, QueryThatChangesDataIsRefusedBeforeItRuns) {
    ASSERT_EQ(Script("DELETE FROM Log").text, "OK");
    const CallResult r = Query("INSERT INTO Log VALUES ('x')");
    EXPECT_LT(r.code, 0);
    EXPECT_NE(r.text.find("no result set"), std::string::npos) << r.text;
    EXPECT_EQ(Query("SELECT count(*) AS n FROM Log").text,
              "[\r\n   {\r\n      \"n\": \"0\"\r\n   }\r\n]\r\n");
}

TEST_F(MariaDbTest, ProceduresMadeByScriptAnswerQueries) {
    // The procedure bodies contain semicolons, so DELIMITER moves the end of a statement to //
    // until both are made. The DROPs let the script run again on a server that still has them.
    const CallResult made = Script(
        "DROP PROCEDURE IF EXISTS Tiny; DROP PROCEDURE IF EXISTS Nothing;\n"
        "DELIMITER //\n"
        "CREATE PROCEDURE Tiny() BEGIN SELECT Tiny FROM Kinds ORDER BY ID; END//\n"
        "CREATE PROCEDURE Nothing() BEGIN DECLARE x INT; SET x = 1; END//\n"
        "DELIMITER ;\n");
    ASSERT_EQ(made.text, "OK");
    // Tiny is NULL in row 2 and comes back as 0, as NULL does in number fields.
    EXPECT_EQ(Query("CALL Tiny()").text,
              "[\r\n   {\r\n      \"Tiny\": -5\r\n   }\r\n   ,\r\n"
              "   {\r\n      \"Tiny\": 0\r\n   }\r\n]\r\n");
    // A procedure without a result set gives an empty array, not the "no result set" error a plain
    // INSERT gets; CALL is accepted in lower case too.
    EXPECT_EQ(Query("call Nothing()").text, "[\r\n]\r\n");
}

TEST_F(MariaDbTest, FailedLoginsNeverShowPasswords) {
    const CallResult refused = Query("SELECT 1", "WrongPassword");
    EXPECT_LT(refused.code, 0);
    EXPECT_NE(refused.text.find("Access denied"), std::string::npos) << refused.text;
    const CallResult absent = Query("SELECT 1", "NoServer");
    EXPECT_LT(absent.code, 0);
    EXPECT_FALSE(absent.text.empty());
    // A login that works puts the real password to use as well, so the search of the trace below
    // covers all three.
    ASSERT_GT(Query("SELECT 1 AS one").code, 0);

    const std::string trace = ReadBytes(trace_);
    // Proves that tracing was on; with an empty trace the searches for passwords would pass
    // without showing anything.
    EXPECT_NE(trace.find("ConnectionDefName = WrongPassword"), std::string::npos);
    // The real password must not be empty for this loop: find("") returns 0, not npos, and the
    // checks would fail.
    for (const std::string& secret :
         {Env("QUORSQL_MARIADB_PASSWORD"), std::string("Not-The-Password-7"),
          std::string("Unused-Password-8")}) {
        SCOPED_TRACE(secret);
        EXPECT_EQ(refused.text.find(secret), std::string::npos);
        EXPECT_EQ(absent.text.find(secret), std::string::npos);
        EXPECT_EQ(trace.find(secret), std::string::npos);
    }
}

}  // namespace
