// libquorsql.so as the design host sees it: exports called through the test
// host against SQLite databases (plain and enciphered) named in connection
// definition files written for each test.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/debug_output.h"
#include "platform/db/database.h"
#include "platform/db/open_database.h"
#include "platform/registry/registry.h"
#include "tools/testhost/host_library.h"

namespace {

namespace fs = std::filesystem;
using testhost::CallResult;
using testhost::HostLibrary;

// Goes into the password file that SetUp writes and into EncipherDatabase; the two must agree, or
// the library could not open the twins the tests make.
constexpr const char* kPassword = "27182818284590452353";

// Binary mode, so that CR LF and UTF-8 bytes are compared unchanged; a file that cannot be opened
// gives "".
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The EXPECT names a missing golden file but does not stop the test, which then compares against
// an empty text.
std::string Golden(const std::string& name) {
    const fs::path file = fs::path(CORVANE_SOURCE_DIR) / "tests/golden/sql" / name;
    EXPECT_TRUE(fs::exists(file)) << file;
    return ReadBytes(file);
}

// Every kind of column once, with a row of values, a row of NULLs and a row
// of boundary values.
void MakeKindsDatabase(const fs::path& file) {
    // The tables are created without IF NOT EXISTS, so the file must not hold them yet.
    // 9007199254740993 is 2^53 + 1, one more than a double can count exactly, and 2147483647 is
    // the largest signed 32-bit integer. Log starts empty and is the table the scripts write to.
    platform::Database db = platform::Database::Open(file, platform::OpenMode::ReadWriteCreate);
    db.ExecScript(R"(
        CREATE TABLE Kinds (
            ID INTEGER PRIMARY KEY, Small SMALLINT, Whole INTEGER, Wide BIGINT,
            Ratio REAL, Price MONEY, Amount DECIMAL(10,2), Name VARCHAR(40),
            Done BOOLEAN, Day DATE, Data BLOB);
        INSERT INTO Kinds VALUES (1, 7, -42, 9007199254740993, 2.5, 19.99, 12.50,
                                  'Gerüst "Nord"', 1, '2024-03-01', x'CAFE');
        INSERT INTO Kinds (ID) VALUES (2);
        INSERT INTO Kinds VALUES (3, -1, 2147483647, -1, 2.0, 5, 3, '', 0,
                                  '2024-12-31 23:59:59', x'');
        CREATE TABLE Log (N INTEGER);
    )");
}

// Each test gets its own folder with a password file and a definition file, and a library of its
// own that is loaded at the first call. Query and Script pass the path of the definition file each
// time, so a test can rewrite it with WriteDefs between calls.
class QuorsqlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A CORVANE_HOME set by the caller is kept; otherwise one under the temporary folder is
        // used, and it stays set for the later tests of this process.
        if (std::getenv("CORVANE_HOME") == nullptr) {
            const fs::path home = fs::temp_directory_path() / "quorsql_test_home";
            setenv("CORVANE_HOME", home.c_str(), 1);
        }
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::current_path() / "scratch" / info->name();
        // A failed test leaves its folder behind, so old files are cleared first; a leftover
        // Data.sqlite would make CREATE TABLE fail.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        const fs::path passwordFile = dir_ / "db_password";
        // The temporary stream closes at the end of this statement, so the password is written out
        // before the mode is narrowed and the path is handed to the library.
        std::ofstream(passwordFile) << kPassword << '\n';
        ::chmod(passwordFile.c_str(), 0600);
        setenv("CORVANE_DB_PASSWORD_FILE", passwordFile.c_str(), 1);
        defs_ = dir_ / "ConnectionDefs.ini";
        // Plain gives an absolute path; Relative gives one with a backslash, to be resolved from
        // the folder of the definition file.
        WriteDefs("[Plain]\nDriverID=SQLite\nDatabase=" + (dir_ / "Data.sqlite").string() +
                  "\n"
                  "[Relative]\nDriverID=SQLite\nDatabase=sub\\Data.sqlite\n");
    }
    void TearDown() override {
        unsetenv("CORVANE_DB_PASSWORD_FILE");
        // After a failure the databases, definitions and trace stay for a look.
        if (!HasFailure()) fs::remove_all(dir_);
    }

    // Replaces the whole file: sections written before, such as those from SetUp, are gone
    // afterwards.
    void WriteDefs(const std::string& text) const { std::ofstream(defs_) << text; }

    CallResult Query(const std::string& def, const std::string& sql) const {
        return Library().CallAndFetch("ExecuteQuery", {defs_.string(), def, sql});
    }
    CallResult Script(const std::string& def, const std::string& sql) const {
        return Library().CallAndFetch("ExecuteScript", {defs_.string(), def, sql});
    }
    // The values of column N of table Log, in order, as text.
    std::string LogValues(const fs::path& file) const {
        // Reads the file through the test's own database layer, not through the library under
        // test, so it shows what was really stored. Rows 1, ';' and 2 give "1,;,2"; an empty table
        // gives "".
        platform::Database db = platform::Database::Open(file, platform::OpenMode::ReadOnly);
        std::string out;
        auto s = db.Prepare("SELECT N FROM Log ORDER BY rowid");
        while (s.Step()) out += (out.empty() ? "" : ",") + s.Text(0);
        return out;
    }

    // Loaded at the first use and not in SetUp, so that a test can set the environment and
    // registry before the library starts; the trace test needs this. lib_ is mutable because the
    // const helpers load it too.
    const HostLibrary& Library() const {
        if (!lib_) lib_ = std::make_unique<HostLibrary>(QUORSQL_LIBRARY);
        return *lib_;
    }

    fs::path dir_;
    fs::path defs_;
    mutable std::unique_ptr<HostLibrary> lib_;
};

// An error comes back as minus the byte length of its text.
void ExpectError(const CallResult& r, const std::string& part) {
    // The part may stand anywhere in the text, but the code must match the length of the whole
    // text: a 30-byte message comes with -30.
    EXPECT_LT(r.code, 0);
    EXPECT_EQ(r.code, -static_cast<int32_t>(r.text.size()));
    EXPECT_NE(r.text.find(part), std::string::npos) << r.text;
}

TEST_F(QuorsqlTest, QueryResultsMatchTheirGoldenTexts) {
    MakeKindsDatabase(dir_ / "Data.sqlite");
    struct Case {
        const char* sql;
        const char* golden;
    };
    // The second case shows a result without rows. The float row mixes exponents, a negative zero,
    // a rounding remainder and values near the switch to exponent form. The last case puts quotes
    // into a column name as well as a value, since both are written as JSON strings.
    const Case cases[] = {
        {"SELECT * FROM Kinds ORDER BY ID", "kinds.json"},
        {"SELECT * FROM Kinds WHERE ID > 100", "empty.json"},
        {"SELECT 2.5 AS a, 2.0 AS b, 0.1 + 0.2 AS c, 1e20 AS d, 1.5e-7 AS e, -0.0 AS f, "
         "123456789012345678.0 AS g, 1.0 / 3 AS h, 0.0001 AS i, 100000000000000.0 AS j, "
         "1e15 AS k",
         "floats.json"},
        {"SELECT 'quote \" back \\ slash' AS \"Say \"\"hi\"\"\", char(9, 10, 13, 1) AS ctl, "
         "'Grüße €' AS uni, '/' AS slash",
         "escapes.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        const CallResult r = Query("Plain", c.sql);
        EXPECT_EQ(r.text, Golden(c.golden));
        EXPECT_EQ(r.code, static_cast<int32_t>(r.text.size()));
    }
}

TEST_F(QuorsqlTest, ExpressionColumnsFollowTheirFirstValue) {
    MakeKindsDatabase(dir_ / "Data.sqlite");
    // count(*) is one of SQLite's 64-bit integers: quoted; avg a float;
    // a column of only NULLs counts as text.
    const CallResult r =
        Query("Plain", "SELECT count(*) AS n, avg(Ratio) AS mean, NULL AS nada FROM Kinds");
    // Two of the three rows have a Ratio, 2.5 and 2.0; avg leaves the NULL out, so the mean is 4.5
    // / 2 = 2.25.
    EXPECT_EQ(r.text,
              "[\r\n   {\r\n      \"n\": \"3\",\r\n      \"mean\": 2.25,\r\n"
              "      \"nada\": \"\"\r\n   }\r\n]\r\n");
}

TEST_F(QuorsqlTest, EncipheredTwinOpensThroughItsDefinition) {
    // Only the routine for plain or enciphered files finds a twin, whatever
    // the case of the ".sqlite" extension in the definition.  The test's own
    // database layer and the library's copy take turns with twins: each copy
    // keeps its cipher to itself, so neither serves the other's files.
    const std::vector<std::string> names = {"Twin.sqlite", "Upper.SQLITE", "Mixed.SqLite"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        MakeKindsDatabase(dir_ / "source.db");
        // The twin is made from a plain source that is then deleted, so only the enciphered file
        // is left. The definition still names the plain path, and the library has to find the twin
        // from it.
        platform::EncipherDatabase(dir_ / "source.db", platform::EncipheredTwinPath(dir_ / name),
                                   kPassword);
        fs::remove(dir_ / "source.db");
        WriteDefs("[Twin]\nDatabase=" + (dir_ / name).string() + "\n");
        // The definition is [Twin] and is asked for as "twin": section names are found whatever
        // their case. The section has no DriverID either, and still opens as SQLite.
        EXPECT_EQ(Query("twin", "SELECT * FROM Kinds ORDER BY ID").text, Golden("kinds.json"));
        ASSERT_EQ(Script("Twin", "INSERT INTO Log VALUES (1)").text, "OK");
        // Reads the row back through the library, so the script's change must have reached the
        // enciphered file.
        EXPECT_EQ(Query("Twin", "SELECT N FROM Log").text,
                  "[\r\n   {\r\n      \"N\": 1\r\n   }\r\n]\r\n");
        EXPECT_FALSE(fs::exists(dir_ / name)) << "a plain copy appeared";
    }
}

TEST_F(QuorsqlTest, ScriptStopsAtTheFirstFailingStatement) {
    const fs::path db = dir_ / "Data.sqlite";
    MakeKindsDatabase(db);
    const CallResult ok = Script("Plain",
                                 "INSERT INTO Log VALUES (1);\n"
                                 "-- a comment; with a semicolon\n"
                                 "INSERT INTO Log VALUES (';');\n");
    // 2 is the length of "OK", not the number of statements run.
    EXPECT_EQ(ok.code, 2);
    EXPECT_EQ(ok.text, "OK");
    const CallResult failed = Script("Plain",
                                     "INSERT INTO Log VALUES (2);\n"
                                     "INSERT INTO Nowhere VALUES (3);\n"
                                     "INSERT INTO Log VALUES (4);\n");
    ExpectError(failed, "statement 2: no such table: Nowhere");
    // 2 was inserted before the failing statement and stays; 4 came after it and was never run.
    // The ';' is a value from the first script, kept as text in the INTEGER column because SQLite
    // cannot turn it into a number.
    EXPECT_EQ(LogValues(db), "1,;,2");
}

TEST_F(QuorsqlTest, FailuresComeBackAsNegativeLengths) {
    MakeKindsDatabase(dir_ / "Data.sqlite");
    // Only the file with the added x exists, while the definition names Wrong.sqlite. The error
    // about enciphered databases therefore shows that the library went on to the twin when the
    // plain file was missing.
    std::ofstream(dir_ / "Wrong.sqlitex") << "not an enciphered database";
    // Replaces the definitions from SetUp with one section for each way a definition can fail, and
    // keeps Plain for the faulty statements.
    WriteDefs("[Plain]\nDriverID=SQLite\nDatabase=" + (dir_ / "Data.sqlite").string() +
              "\n[Wrong]\nDatabase=" + (dir_ / "Wrong.sqlite").string() +
              "\n[NoFile]\nDatabase=" + (dir_ / "Missing.sqlite").string() +
              "\n[NoDatabase]\nDriverID=SQLite\n[Other]\nDriverID=PG\nDatabase=x\n");
    struct Case {
        const char* def;
        const char* sql;
        // A std::string, unlike its neighbours, because the first case builds its text from defs_
        // when the test runs.
        std::string part;
    };
    const Case cases[] = {
        {"Nobody", "SELECT 1", "Connection definition [Nobody] is not found in " + defs_.string()},
        {"Plain", "SELEC 1", "syntax error"},
        {"Plain", "SELECT * FROM Nowhere", "no such table: Nowhere"},
        {"Plain", "SELECT 1; SELECT 2", "more than one statement"},
        {"Plain", "SELECT * FROM Kinds WHERE ID = ?", "parameter markers"},
        {"Plain", "INSERT INTO Log VALUES (9)", "no result set"},
        {"Wrong", "SELECT 1", "wrong password or not an enciphered database"},
        {"NoFile", "SELECT 1", "file not found"},
        {"NoDatabase", "SELECT 1", "names no Database"},
        {"Other", "SELECT 1", "driver \"PG\" is not supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.def) + ": " + c.sql);
        ExpectError(Query(c.def, c.sql), c.part);
    }
    // The refused statements changed nothing, and a query made no file.
    EXPECT_EQ(LogValues(dir_ / "Data.sqlite"), "");
    // Opening a missing database for a query must fail without creating it; a script, by contrast,
    // may create its database, as DefinitionFileIsReadAtEveryCall shows.
    EXPECT_FALSE(fs::exists(dir_ / "Missing.sqlite"));
}

TEST_F(QuorsqlTest, MissingDefinitionFileIsNamed) {
    const std::string missing = (dir_ / "NoSuch.ini").string();
    for (const std::string export_ : {"ExecuteQuery", "ExecuteScript"}) {
        const CallResult r = Library().CallAndFetch(export_, {missing, "Plain", "SELECT 1"});
        // The whole text is compared here, not a part of it, and both exports must give the same
        // one.
        EXPECT_EQ(r.text, "File " + missing + " not found");
        EXPECT_EQ(r.code, -static_cast<int32_t>(r.text.size()));
    }
}

TEST_F(QuorsqlTest, DefinitionFileIsReadAtEveryCall) {
    fs::create_directories(dir_ / "sub");
    MakeKindsDatabase(dir_ / "sub" / "Data.sqlite");
    // A relative Database, written with '\', lies beside the definition file.
    EXPECT_EQ(Query("Relative", "SELECT count(*) AS n FROM Kinds").text,
              "[\r\n   {\r\n      \"n\": \"3\"\r\n   }\r\n]\r\n");
    // The library stays loaded while the file changes, so a definition remembered from the first
    // query would lead back to Data.sqlite, which has no row in Log.
    WriteDefs("[Relative]\nDriverID=SQLite\nDatabase=sub\\Other.sqlite\n");
    // A script may create its database; the next query sees the new file.
    ASSERT_EQ(Script("Relative", "CREATE TABLE Log (N INTEGER); INSERT INTO Log VALUES (5)").text,
              "OK");
    EXPECT_EQ(Query("Relative", "SELECT N FROM Log").text,
              "[\r\n   {\r\n      \"N\": 5\r\n   }\r\n]\r\n");
    // Finds the file inside the folder sub, so the backslash was taken as a separator and not as
    // part of a file name.
    EXPECT_EQ(LogValues(dir_ / "sub" / "Other.sqlite"), "5");
}

TEST_F(QuorsqlTest, NumericFieldHoldingTextIsAnError) {
    platform::Database db =
        platform::Database::Open(dir_ / "Data.sqlite", platform::OpenMode::ReadWriteCreate);
    // SQLite does not hold a column to its declared type: a value it cannot convert without loss
    // keeps its own type, so the 2.5 stays a fraction in the INTEGER column.
    db.ExecScript(
        "CREATE TABLE T (I INTEGER, F REAL); INSERT INTO T VALUES ('12', ' 2.5 ');"
        "INSERT INTO T VALUES (2.5, 1);");
    // Closed before the library opens the file, so the query does not meet a connection the test
    // still holds.
    db.Close();
    // Numbers stored as text still read as numbers, and a fraction in an
    // integer field is kept, not cut off.
    EXPECT_EQ(Query("Plain", "SELECT * FROM T").text,
              "[\r\n   {\r\n      \"I\": 12,\r\n      \"F\": 2.5\r\n   }\r\n   ,\r\n"
              "   {\r\n      \"I\": 2.5,\r\n      \"F\": 1\r\n   }\r\n]\r\n");
    platform::Database again =
        platform::Database::Open(dir_ / "Data.sqlite", platform::OpenMode::ReadWrite);
    // 'twelve' cannot be converted and is stored as text. It is the third row, so the two good
    // rows before it must give way to the error text as a whole.
    again.Exec("INSERT INTO T VALUES ('twelve', 0)");
    again.Close();
    ExpectError(Query("Plain", "SELECT * FROM T"), "Field \"I\": \"twelve\" is not a number");
}

TEST_F(QuorsqlTest, QuoteStringDoublesInnerQuotes) {
    // The third text is two quotes: doubled they make four, and with the outer pair six. Double
    // quotes pass unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {"O'Neil", "'O''Neil'"},
        {"", "''"},
        {"''", "''''''"},
        {"Grüße \"x\"", "'Grüße \"x\"'"},
    };
    for (const auto& [text, quoted] : cases) {
        const CallResult r = Library().CallAndFetch("QuoteString", {text});
        EXPECT_EQ(r.text, quoted);
        // The length is in bytes: "ü" and "ß" count two each.
        EXPECT_EQ(r.code, static_cast<int32_t>(quoted.size()));
    }
}

TEST_F(QuorsqlTest, ErrorTextOutlivesLaterSuccess) {
    MakeKindsDatabase(dir_ / "Data.sqlite");
    const CallResult failed = Query("Plain", "SELECT * FROM Nowhere");
    ASSERT_LT(failed.code, 0);
    // This success between the failure and GetError must not clear or replace the stored error
    // text.
    ASSERT_GT(Query("Plain", "SELECT 1 AS one").code, 0);
    // The code is minus the length, so its negation is the buffer size needed, without room for a
    // closing zero.
    std::string buffer(size_t(-failed.code), '\0');
    EXPECT_EQ(Library().GetError(buffer.data(), failed.code * -1), -failed.code);
    EXPECT_EQ(buffer, failed.text);
    EXPECT_TRUE(Library().HasExport("GetData"));
    EXPECT_FALSE(Library().HasExport("GetEnvironment"));
}

TEST_F(QuorsqlTest, TracesArgumentsStepsAndResult) {
    MakeKindsDatabase(dir_ / "Data.sqlite");
    const fs::path trace = dir_ / "trace.log";
    setenv("CORVANE_TRACE_FILE", trace.c_str(), 1);
    // Both trace settings come before the first call of Library(), because the start of the
    // library is itself the first line expected in the trace.
    platform::Registry::WriteDword(common::kDebugOutputKey, "IsSilent_Quorsql", 0);
    // Undoes the settings in a destructor, so they are also taken back when an ASSERT leaves the
    // test early; otherwise later tests would be traced too.
    struct Cleanup {
        ~Cleanup() {
            unsetenv("CORVANE_TRACE_FILE");
            platform::Registry::DeleteValue(common::kDebugOutputKey, "IsSilent_Quorsql");
        }
    } cleanup;
    const CallResult r = Query("Plain", "SELECT 1 AS one");
    ASSERT_GT(r.code, 0);
    ASSERT_LT(Script("Plain", "DELETE FROM Nowhere").code, 0);
    Library().CallAndFetch("QuoteString", {std::string("untraced")});

    // The bodies of the lines from the library's start on, without prefix
    // and depth.
    std::vector<std::string> bodies;
    // Each line has a prefix up to "| ", then dots and blanks for the depth, then the body: "x| .
    // > ExecuteQuery" gives "> ExecuteQuery". Lines without the bar are skipped.
    std::istringstream lines(ReadBytes(trace));
    for (std::string line; std::getline(lines, line);) {
        const auto bar = line.find("| ");
        if (bar == std::string::npos) continue;
        const auto body = line.find_first_not_of(". ", bar + 2);
        bodies.push_back(body == std::string::npos ? "" : line.substr(body));
        // Drops each line that comes before the library's start: while the first entry is
        // something else, the list is emptied again. From then on bodies[0] is "DLL
        // Initialization".
        if (bodies.back() != "DLL Initialization" && bodies.size() == 1) bodies.clear();
    }
    // The exact trace of the start, the successful query and the failing script up to the point
    // where the statement runs. Each "> " has its "< " in the query; the script's blocks are still
    // open at the end of the list.
    const std::vector<std::string> expected = {
        "DLL Initialization",
        "> WindowFromProcessID",
        "< WindowFromProcessID",
        "> ExecuteQuery",
        "ConnectionDefinition = " + defs_.string(),
        "ConnectionDefName = Plain",
        "Query = SELECT 1 AS one",
        "> TDlgSQLComponents.ExecuteQuery",
        "> TFDConnectionHelper.OpenEncrypt",
        "-- OFFEN --",
        "< TFDConnectionHelper.OpenEncrypt",
        "FDQuery.Open(Query)",
        "< TDlgSQLComponents.ExecuteQuery",
        "Result = " + std::to_string(r.code),
        "< ExecuteQuery",
        "> ExecuteScript",
        "ConnectionDefinition = " + defs_.string(),
        "ConnectionDefName = Plain",
        "Script = DELETE FROM Nowhere",
        "> TDlgSQLComponents.ExecuteScript",
        "> TFDConnectionHelper.OpenEncrypt",
        "-- OFFEN --",
        "< TFDConnectionHelper.OpenEncrypt",
        "FDScript.ExecuteScript",
    };
    // Must be an ASSERT: the checks below read the entry just after the expected ones. At least
    // four lines have to follow, the error first and the end of ExecuteScript last.
    ASSERT_GE(bodies.size(), expected.size() + 4) << ReadBytes(trace);
    EXPECT_EQ(std::vector<std::string>(bodies.begin(), bodies.begin() + expected.size()), expected);
    EXPECT_TRUE(bodies[expected.size()].starts_with("Error:statement 1: no such table"))
        << bodies[expected.size()];
    EXPECT_EQ(bodies.back(), "< ExecuteScript");
    // QuoteString was called last, so neither its argument nor a line of its own may have been
    // added.
    EXPECT_EQ(ReadBytes(trace).find("untraced"), std::string::npos);
}

}  // namespace
