// The parts of the SQL library that need no database: the groups of column
// types, single field values, the cutting of server scripts and the ODBC
// logins of connection definitions.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "common/exception.h"
#include "platform/db/odbc.h"
#include "platform/db/odbc_script.h"
#include "sql/connection_defs.h"
#include "sql/database_session.h"
#include "sql/field_kinds.h"
#include "sql/result_text.h"

namespace {

namespace fs = std::filesystem;
using platform::DbValue;
using quorsql::FieldDef;
using quorsql::FieldGroup;

// FieldOfDeclaredType works from the name a column was declared with, whatever its case and with
// or without a length. The 64-bit names such as BIGINT and INT8 belong to the Text group, as do
// DECIMAL and NUMERIC, while MONEY counts as Float. Booleans are Text with an extra flag, but
// TINYINT(1) is a plain integer.
TEST(FieldKinds, DeclaredSqliteTypes) {
    struct Case {
        const char* declType;
        FieldGroup group;
        bool boolean;
    };
    const Case cases[] = {
        {"INTEGER", FieldGroup::Integer, false},
        {"int", FieldGroup::Integer, false},
        {"SmallInt", FieldGroup::Integer, false},
        {"TINYINT(1)", FieldGroup::Integer, false},
        {"MEDIUMINT UNSIGNED", FieldGroup::Integer, false},
        {"UNSIGNED INTEGER", FieldGroup::Integer, false},
        {"BIGINT", FieldGroup::Text, false},
        {"INT8", FieldGroup::Text, false},
        {"UNSIGNED BIG INT", FieldGroup::Text, false},
        {"REAL", FieldGroup::Float, false},
        {"DOUBLE PRECISION", FieldGroup::Float, false},
        {"float(8)", FieldGroup::Float, false},
        {"MONEY", FieldGroup::Float, false},
        {"CURRENCY", FieldGroup::Float, false},
        {"DECIMAL(10,2)", FieldGroup::Text, false},
        {"NUMERIC", FieldGroup::Text, false},
        {"BOOLEAN", FieldGroup::Text, true},
        {"bit", FieldGroup::Text, true},
        {"VARCHAR(20)", FieldGroup::Text, false},
        {"DATETIME", FieldGroup::Text, false},
        {"BLOB", FieldGroup::Text, false},
        // Words are matched whole: no integer hides in POINT or INTERVAL.
        {"POINT", FieldGroup::Text, false},
        {"INTERVAL", FieldGroup::Text, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.declType);
        const auto field = quorsql::FieldOfDeclaredType("F", c.declType);
        // Stops the test on an empty result, since the checks below read through the optional.
        ASSERT_TRUE(field.has_value());
        EXPECT_EQ(field->group, c.group);
        EXPECT_EQ(field->boolean, c.boolean);
    }
    // Without a declared type, or with blanks only, the name decides nothing and no field comes
    // back. Result columns of that sort, such as count(*), take their group from their first
    // value.
    EXPECT_FALSE(quorsql::FieldOfDeclaredType("F", "").has_value());
    EXPECT_FALSE(quorsql::FieldOfDeclaredType("F", "  ").has_value());
}

// For ODBC columns the type code decides, with two exceptions: an Integer that is auto-incremented
// goes to Text, and a Decimal whose type name is money or smallmoney, in either case, goes to
// Float. No optional is needed here, as a type that fits nothing else, such as geometry, falls
// back to Text.
TEST(FieldKinds, OdbcColumns) {
    using platform::OdbcType;
    struct Case {
        OdbcType type;
        const char* typeName;
        bool autoIncrement;
        FieldGroup group;
        bool boolean;
    };
    const Case cases[] = {
        {OdbcType::TinyInt, "tinyint", false, FieldGroup::Integer, false},
        {OdbcType::SmallInt, "smallint", false, FieldGroup::Integer, false},
        {OdbcType::Integer, "int", false, FieldGroup::Integer, false},
        {OdbcType::Integer, "int", true, FieldGroup::Text, false},
        {OdbcType::BigInt, "bigint", false, FieldGroup::Text, false},
        {OdbcType::Real, "real", false, FieldGroup::Float, false},
        {OdbcType::Double, "double", false, FieldGroup::Float, false},
        {OdbcType::Decimal, "decimal", false, FieldGroup::Text, false},
        {OdbcType::Decimal, "money", false, FieldGroup::Float, false},
        {OdbcType::Decimal, "SMALLMONEY", false, FieldGroup::Float, false},
        {OdbcType::Bit, "bit", false, FieldGroup::Text, true},
        {OdbcType::Text, "varchar", false, FieldGroup::Text, false},
        {OdbcType::Timestamp, "datetime", false, FieldGroup::Text, false},
        {OdbcType::Binary, "varbinary", false, FieldGroup::Text, false},
        {OdbcType::Other, "geometry", false, FieldGroup::Text, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typeName);
        platform::OdbcColumn column;
        column.name = "F";
        column.type = c.type;
        column.typeName = c.typeName;
        column.autoIncrement = c.autoIncrement;
        const FieldDef field = quorsql::FieldOfOdbcColumn(column);
        EXPECT_EQ(field.group, c.group);
        EXPECT_EQ(field.boolean, c.boolean);
    }
}

TEST(ResultText, ValuesOfEachGroup) {
    // One field for each way of writing a value. Integer and Float values are written bare, Text
    // values in quotes, and the flag makes True and False out of numbers.
    const FieldDef whole{"W", FieldGroup::Integer, false};
    const FieldDef real{"R", FieldGroup::Float, false};
    const FieldDef text{"T", FieldGroup::Text, false};
    const FieldDef flag{"B", FieldGroup::Text, true};
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        // Refers to the fields above instead of copying them, so they must be declared before the
        // table and outlive it.
        const FieldDef& field;
        DbValue value;
        const char* expected;
    };
    // NULL is 0 in a number field and "" in a text field. 9007199254740993 is 2^53 + 1 and would
    // lose its last digit in a double; 1e30 lies far beyond the 64-bit limit of about 9.2e18.
    // Bytes become upper-case hex, so 00 7f ff is 007FFF. For a flag any number but 0 is True and
    // the text "1" too, while "yes" is kept as it came.
    const Case cases[] = {
        {whole, DbValue(), "0"},
        {whole, DbValue(int64_t{9007199254740993}), "9007199254740993"},
        {whole, DbValue(-3.0), "-3"},
        {whole, DbValue(1e30), "1E30"},  // too big for an integer: not wrapped
        {whole, DbValue(" 17 "), "17"},
        {real, DbValue(), "0"},
        {real, DbValue(int64_t{3}), "3"},
        {real, DbValue(-0.5), "-0.5"},
        {real, DbValue(inf), "\"INF\""},  // JSON has no infinity
        {real, DbValue(-inf), "\"-INF\""},
        {text, DbValue(), "\"\""},
        {text, DbValue(""), "\"\""},
        {text, DbValue(int64_t{-12}), "\"-12\""},
        {text, DbValue(0.1), "\"0.1\""},
        {text, DbValue(platform::Blob{{0x00, 0x7f, 0xff}}), "\"007FFF\""},
        {text, DbValue("a\"b\\c\x1f"), "\"a\\\"b\\\\c\\u001f\""},
        {flag, DbValue(int64_t{2}), "\"True\""},
        {flag, DbValue(int64_t{0}), "\"False\""},
        {flag, DbValue("1"), "\"True\""},
        {flag, DbValue("yes"), "\"yes\""},
        {flag, DbValue(), "\"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(quorsql::FieldValueText(c.field, c.value), c.expected);
    }
    // Three values that cannot be written as a number: text without one, a number beyond the
    // largest double (about 1.8e308), and bytes.
    EXPECT_THROW(quorsql::FieldValueText(whole, DbValue("abc")), std::exception);
    EXPECT_THROW(quorsql::FieldValueText(real, DbValue("1e999")), std::exception);
    EXPECT_THROW(quorsql::FieldValueText(real, DbValue(platform::Blob{{1}})), std::exception);
}

TEST(ResultText, RowsNeedOneValuePerField) {
    // The writer is told of one field and given two values; it must refuse the row rather than
    // drop the second.
    quorsql::ResultTextWriter writer({{"A", FieldGroup::Integer, false}});
    const std::vector<DbValue> two = {DbValue(int64_t{1}), DbValue(int64_t{2})};
    EXPECT_THROW(writer.AddRow(two), std::exception);
}

// SplitSqlScript returns each statement without its terminator and with the line it starts on,
// which the error messages of scripts quote.
TEST(ServerScripts, StatementsAreCutOutsideQuotesAndComments) {
    using platform::SqlDialect;
    struct Case {
        const char* name;
        SqlDialect dialect;
        const char* script;
        std::vector<std::string> texts;
        std::vector<int> lines;
    };
    // Lines count from 1 and point at a statement's first word, not at a comment before it: "--
    // one; two" stays in the text, but the line is 2. Parts with only blanks or comments are left
    // out. In MySQL "--" opens a comment only before a blank, so A--1 is an expression and its
    // semicolon cuts. GO cuts only for SQL Server and only on a line of its own, and "]]" inside
    // brackets is one literal bracket. An unclosed quote takes the rest of the script with it.
    const Case cases[] = {
        {"plain", SqlDialect::Generic, "A;B;\n C ; ", {"A", "B", "C"}, {1, 1, 2}},
        {"no terminator at the end", SqlDialect::Generic, "A;\nB", {"A", "B"}, {1, 2}},
        {"quotes",
         SqlDialect::Generic,
         "X 'a;b' \"c;d\" 'it''s;';Y",
         {"X 'a;b' \"c;d\" 'it''s;'", "Y"},
         {1, 1}},
        {"comments",
         SqlDialect::Generic,
         "-- one; two\nA /* ; */;\n/* only */;\n-- end;",
         {"-- one; two\nA /* ; */"},
         {2}},
        {"empty parts", SqlDialect::Generic, " ; ;\n\n", {}, {}},
        // The MySQL sessions set NO_BACKSLASH_ESCAPES: a backslash ends
        // nothing and escapes nothing, as on the server.
        {"backslash in MySQL", SqlDialect::MySql, "A 'x\\';y';B", {"A 'x\\'", "y';B"}, {1, 1}},
        {"backslash elsewhere", SqlDialect::SqlServer, "A 'C:\\';B", {"A 'C:\\'", "B"}, {1, 1}},
        {"MySQL comments",
         SqlDialect::MySql,
         "# a;\nA--1;B-- c;\nC",
         {"# a;\nA--1", "B-- c;\nC"},
         {2, 2}},
        {"backticks", SqlDialect::MySql, "A `x;y`;B", {"A `x;y`", "B"}, {1, 1}},
        {"brackets", SqlDialect::SqlServer, "A [x;]]y];B", {"A [x;]]y]", "B"}, {1, 1}},
        {"GO", SqlDialect::SqlServer, "A\n go \nB\nGO", {"A", "B"}, {1, 3}},
        {"GO is a word elsewhere", SqlDialect::MySql, "A\nGO\n;", {"A\nGO"}, {1}},
        {"DELIMITER",
         SqlDialect::MySql,
         "DELIMITER //\nCREATE PROCEDURE p() BEGIN SELECT 1; END//\nDELIMITER ;\nB;",
         {"CREATE PROCEDURE p() BEGIN SELECT 1; END", "B"},
         {2, 4}},
        {"DELIMITER after a statement on its line",
         SqlDialect::MySql,
         "A; delimiter $$\nB; C$$",
         {"A", "B; C"},
         {1, 2}},
        {"DELIMITER inside a statement is text",
         SqlDialect::MySql,
         "A\nDELIMITER x;",
         {"A\nDELIMITER x"},
         {1}},
        {"unclosed quote", SqlDialect::Generic, "A 'x;\nB", {"A 'x;\nB"}, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Texts and lines are gathered in two lists, so a wrong cut and a wrong line number show
        // up as separate failures.
        const auto statements = platform::SplitSqlScript(c.script, c.dialect);
        std::vector<std::string> texts;
        std::vector<int> lines;
        for (const auto& s : statements) {
            texts.push_back(s.text);
            lines.push_back(s.line);
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(OdbcLogins, ValuesCannotEndTheirAttribute) {
    platform::OdbcLogin login;
    login.driver = "Some {Driver}";
    // One value for each rule: a plain one stays as it is, a semicolon or a leading blank brings
    // braces, and an empty value leaves the whole attribute out.
    login.attributes = {{"SERVER", "db.local"}, {"DATABASE", "a;b"}, {"UID", " pad"}, {"PORT", ""}};
    // Inside braces a closing brace is doubled, so p}w;= becomes {p}}w;=}. The semicolon then
    // cannot end the attribute and start another. The driver name above follows the same rule: its
    // opening brace stays single.
    login.password = "p}w;=";
    login.extra = "Encrypt=no";
    // The order is fixed: driver, attributes as listed, password, and the extra text last.
    EXPECT_EQ(platform::OdbcConnectionString(login),
              "DRIVER={Some {Driver}}};SERVER=db.local;DATABASE={a;b};UID={ pad};"
              "PWD={p}}w;=};Encrypt=no;");
    platform::OdbcLogin dsn;
    dsn.dataSource = "Stock";
    // A data source takes the place of the driver, and an empty password adds no PWD.
    EXPECT_EQ(platform::OdbcConnectionString(dsn), "DSN=Stock;");
}

TEST(OdbcLogins, DefinitionsOfTheServerDrivers) {
    const fs::path file = fs::current_path() / "sql_units_defs.ini";
    // My and Ms are full logins for the two servers, Os signs in through the operating system, and
    // Dsn gives both a data source and a driver. The line ODBCAdvanced=Encrypt=no has two equals
    // signs: only the first ends the key.
    std::ofstream(file) << "[My]\nDriverID=MySQL\nServer=127.0.0.1\nPort=3307\nDatabase=stock\n"
                           "User_Name=planner\nPassword=s3cret\n"
                           "[Ms]\nDriverID=MSSQL\nServer=sql.local\nPort=1433\nDatabase=erp\n"
                           "User_Name=sa\nPassword=x\nODBCAdvanced=Encrypt=no\nLoginTimeout=5\n"
                           "[Os]\nDriverID=mssql\nServer=sql.local\nOSAuthent=Yes\nPassword=x\n"
                           "[Dsn]\nDriverID=ODBC\nDataSource=Stock\nODBCDriver=Other\n";
    // It holds passwords: only its owner may read it.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    struct Case {
        const char* name;
        platform::SqlDialect dialect;
        std::string text;
        int timeout;
    };
    // MySQL gets its port as an attribute of its own, SQL Server gets it after a comma in SERVER,
    // and nothing is added when the definition has no port. For Os the definition's password must
    // not appear in the text, since OSAuthent replaces user and password. In Dsn the driver wins
    // over the data source. A missing LoginTimeout reads as 0.
    const Case cases[] = {
        {"My", platform::SqlDialect::MySql,
         "DRIVER={MariaDB Unicode};SERVER=127.0.0.1;PORT=3307;DATABASE=stock;UID=planner;"
         "CHARSET=utf8mb4;PWD=s3cret;",
         0},
        {"Ms", platform::SqlDialect::SqlServer,
         "DRIVER={ODBC Driver 18 for SQL Server};SERVER=sql.local,1433;DATABASE=erp;UID=sa;PWD=x;"
         "Encrypt=no;",
         5},
        {"Os", platform::SqlDialect::SqlServer,
         "DRIVER={ODBC Driver 18 for SQL Server};SERVER=sql.local;Trusted_Connection=yes;", 0},
        {"Dsn", platform::SqlDialect::Generic, "DRIVER={Other};", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto definition = quorsql::ConnectionDefinition::Load(file, c.name);
        // An output of OdbcLoginOf. It starts as Generic, so for the MySQL and SQL Server cases
        // the check below passes only if the call has set it.
        platform::SqlDialect dialect = platform::SqlDialect::Generic;
        const platform::OdbcLogin login = quorsql::OdbcLoginOf(definition, dialect);
        EXPECT_EQ(dialect, c.dialect);
        EXPECT_EQ(platform::OdbcConnectionString(login), c.text);
        EXPECT_EQ(login.loginTimeoutSeconds, c.timeout);
    }
    fs::remove(file);
}

// A definition file is refused like the database password file while it
// holds a password that group or others may read; without a password any
// mode is fine.
TEST(OdbcLogins, DefinitionFilesWithPasswordsMustBeTheOwnersAlone) {
    const fs::path file = fs::current_path() / "sql_units_modes.ini";
    const auto load = [&](const std::string& text, fs::perms mode) {
        std::ofstream(file, std::ios::trunc) << text;
        fs::permissions(file, mode);
        quorsql::ConnectionDefinition::Load(file, "My");
    };
    const fs::perms owner = fs::perms::owner_read | fs::perms::owner_write;
    // The password stands in [Other] while [My] is the definition loaded: what counts is whether
    // the file holds a password anywhere, not whether the wanted section does.
    const std::string withPassword =
        "[My]\nDriverID=MySQL\nServer=h\n[Other]\nDriverID=MSSQL\nPassword=s3cret\n";
    const std::string withoutPassword = "[My]\nDriverID=SQLite\nDatabase=a.sqlite\nPassword=\n";
    EXPECT_NO_THROW(load(withPassword, owner));
    EXPECT_NO_THROW(load(withPassword, fs::perms::owner_read));
    EXPECT_NO_THROW(load(withoutPassword, owner | fs::perms::group_read | fs::perms::others_read));
    // Either bit alone, for others or for the group, must be enough for a refusal.
    for (const fs::perms leak : {fs::perms::others_read, fs::perms::group_read}) {
        try {
            load(withPassword, owner | leak);
            // Records a failure without leaving the loop, so the second mode is still tried.
            ADD_FAILURE() << "a readable password file was read";
        } catch (const common::Exception& e) {
            // The message has to name the file and the command that puts it right, but must not
            // quote the password it found there.
            const std::string text = e.what();
            EXPECT_NE(text.find(file.string()), std::string::npos) << text;
            EXPECT_NE(text.find("chmod 600"), std::string::npos) << text;
            EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
        }
    }
    fs::remove(file);
}

// Needs no server: the ODBC driver manager cannot find the driver and gives up before any
// connection is tried.
TEST(OdbcLogins, UnknownDriverFailsWithoutConnecting) {
    platform::OdbcLogin login;
    login.driver = "No Such Driver Anywhere";
    login.password = "Hidden-Password-42";
    try {
        platform::OdbcConnection::Connect(login);
        FAIL() << "connected to a driver that does not exist";
    } catch (const platform::OdbcError& e) {
        // The password was part of the login handed over, so an error text that repeated the
        // connection string would show it.
        EXPECT_EQ(std::string(e.what()).find("Hidden-Password-42"), std::string::npos);
        // A state is expected even from this early failure, so callers can tell errors apart by
        // it. An exception of another type is not caught here and fails the test.
        EXPECT_FALSE(e.sqlState().empty()) << e.what();
    }
}

}  // namespace
