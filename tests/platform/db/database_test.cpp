/*
 * Runs the database wrapper against real SQLite files and checks what a caller can observe: stored
 * values, parameter binding, script splitting, transactions, open modes and error texts. A test
 * opens its file below the fixture's scratch folder, drives it through Exec, Prepare or
 * ExecScript, and reads the outcome back with QueryValue or a stepped statement. Failures must
 * arrive as DbError; where the wording matters, ExpectDbError searches the text. The process
 * locale is the one piece of shared state touched, and the test that changes it puts it back.
 */
#include "platform/db/database.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>

#include "db_test_support.h"

namespace {

using platform::Blob;
using platform::Database;
using platform::DbError;
using platform::DbValue;
using platform::OpenMode;
using platform::Transaction;

class DatabaseTest : public dbtest::ScratchTest {
protected:
    // The scratch folder is emptied before the test, so the first call creates the file. A second
    // call with the same name in one test would open the existing file.
    Database OpenFresh(const std::string& name = "test.sqlite") {
        return Database::Open(Path(name), OpenMode::ReadWriteCreate);
    }
};

// Expects a DbError whose text holds each of the given pieces.
template <typename Fn>
void ExpectDbError(Fn fn, std::initializer_list<std::string> pieces) {
    try {
        fn();
        // Reached only when fn returned normally. An exception of another type is not caught here
        // and ends the test.
        ADD_FAILURE() << "no DbError";
    } catch (const DbError& e) {
        for (const auto& piece : pieces) {
            // The pieces are searched one by one, so their order and the words between them are
            // free to change.
            EXPECT_NE(std::string(e.what()).find(piece), std::string::npos)
                << "'" << piece << "' missing in: " << e.what();
        }
    }
}

TEST_F(DatabaseTest, BoundValuesComeBackWithTheirKindAndBytes) {
    Database db = OpenFresh();
    db.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, v)");  // no affinity: values stay as bound
    // The explicit length of 6 keeps the bytes after the NUL; built from the pointer alone, the
    // string would end after "a".
    const std::string withNul("a\0b;'\"", 6);
    const std::vector<DbValue> values = {
        nullptr,
        std::numeric_limits<std::int64_t>::min(),
        std::numeric_limits<std::int64_t>::max(),
        -0.5,
        1e300,
        "",  // empty text is not NULL
        "Gerüst ß € 足場",
        withNul,
        Blob{{0x00, 0xff, 0x00, 0x10}},
        Blob{},  // empty blob is not NULL either
    };
    // One row per value, with ids rising in insertion order, so ORDER BY id pairs row n with the
    // n-th value below.
    for (const auto& v : values) db.Exec("INSERT INTO t (v) VALUES (?)", {v});
    auto s = db.Prepare("SELECT v FROM t ORDER BY id");
    for (const auto& expected : values) {
        ASSERT_TRUE(s.Step());
        // The kind is compared apart from the value, so empty text or an empty blob that turned
        // into NULL shows up as a change of kind.
        EXPECT_EQ(s.Kind(0), expected.kind());
        EXPECT_EQ(s.Value(0), expected);
    }
    EXPECT_FALSE(s.Step());
}

TEST_F(DatabaseTest, PositionalAndNamedMarkers) {
    Database db = OpenFresh();
    db.Exec("CREATE TABLE t (a, b, c)");
    // Numbered markers may repeat: two values fill three columns, giving the row ('two', 1,
    // 'two').
    db.Exec("INSERT INTO t VALUES (?2, ?1, ?2)", {1, "two"});
    // A name may be given with its prefix or without it: "b" fills @b, while ":a" and "$c" are
    // spelled in full.
    db.Exec("INSERT INTO t VALUES (:a, @b, $c)",
            platform::NamedParams{{":a", 3}, {"b", 4.5}, {"$c", nullptr}});
    auto s = db.Prepare("SELECT a, b, c FROM t ORDER BY rowid");
    ASSERT_TRUE(s.Step());
    EXPECT_EQ(s.Text(0), "two");
    EXPECT_EQ(s.Int(1), 1);
    EXPECT_EQ(s.Text(2), "two");
    ASSERT_TRUE(s.Step());
    // Column lookup by name ignores case: "A" finds column a.
    EXPECT_EQ(s.Int64("A"), 3);
    EXPECT_DOUBLE_EQ(s.Double("b"), 4.5);
    EXPECT_TRUE(s.IsNull("c"));

    // Mismatched values never run half bound.
    ExpectDbError(
        [&] {
            db.Exec("INSERT INTO t VALUES (?, ?, ?)", {1, 2});
        },
        {"3 parameters but 2 values"});
    ExpectDbError(
        [&] {
            db.Exec("INSERT INTO t VALUES (:a, 1, 2)", platform::NamedParams{{"x", 1}});
        },
        {"no value for parameter :a"});
    ExpectDbError(
        [&] {
            db.Exec("INSERT INTO t VALUES (:a, 1, 2)", platform::NamedParams{{"a", 1}, {"x", 1}});
        },
        {"no parameter named x"});
    // Still the two rows from above, so none of the three refused inserts left anything behind.
    EXPECT_EQ(db.QueryValue("SELECT count(*) FROM t")->AsInteger(), 2);

    // In a script, each statement takes the named values it mentions.
    db.ExecScript("INSERT INTO t VALUES (:a, :b, 0); UPDATE t SET c = :a WHERE b = :b;",
                  platform::NamedParams{{"a", 8}, {":b", "k"}});
    // The insert stores (8, 'k', 0), then the update finds that row by :b and sets c to :a, which
    // is 8.
    EXPECT_EQ(db.QueryValue("SELECT c FROM t WHERE b = 'k'")->AsInteger(), 8);
    EXPECT_THROW(db.ExecScript("SELECT :a; SELECT :b;", platform::NamedParams{{"a", 1}}), DbError);
}

TEST_F(DatabaseTest, TypedReadsConvertWithoutLocaleAndRefuseNonsense) {
    // Under a locale with a decimal comma, when the system has one.
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because the next setlocale call may overwrite the text that the pointer
    // refers to.
    const std::string saved = old ? old : "C";
    // If the locale is not installed, this call changes nothing and the checks run under the
    // current one.
    std::setlocale(LC_ALL, "de_DE.UTF-8");

    Database db = OpenFresh();
    auto s = db.Prepare(
        "SELECT NULL, 42, 2.0, 0.1, '12', ' 7 ', '1.5', 'abc', x'01', 3.9, -3.9, 5000000000");
    ASSERT_TRUE(s.Step());
    // NULL reads as zero and empty.
    EXPECT_EQ(s.Int64(0), 0);
    EXPECT_EQ(s.Double(0), 0.0);
    EXPECT_EQ(s.Text(0), "");
    EXPECT_TRUE(s.Bytes(0).bytes.empty());
    // Numbers as text use '.'.
    EXPECT_EQ(s.Text(1), "42");
    // The real keeps its decimal part as text, so it still differs from the integer 2.
    EXPECT_EQ(s.Text(2), "2.0");
    EXPECT_EQ(s.Text(3), "0.1");
    // Text as numbers only when the whole text is one.
    EXPECT_EQ(s.Int64(4), 12);
    EXPECT_EQ(s.Int(5), 7);
    EXPECT_DOUBLE_EQ(s.Double(6), 1.5);
    // Text holding a real goes through the number first, so '1.5' read as an integer truncates to
    // 1.
    EXPECT_EQ(s.Int64(6), 1);
    EXPECT_THROW(s.Int64(7), DbError);
    EXPECT_THROW(s.Double(7), DbError);
    EXPECT_THROW(s.Int64(8), DbError);
    // Reals truncate toward zero, like CAST.
    EXPECT_EQ(s.Int64(9), 3);
    EXPECT_EQ(s.Int64(10), -3);
    // 5000000000 is above the 32-bit maximum of 2147483647; Int refuses it where Int64 can return
    // it.
    EXPECT_THROW(s.Int(11), DbError);
    EXPECT_EQ(s.Int64(11), 5000000000);
    // Columns that do not exist.
    EXPECT_THROW(s.Int64(12), DbError);
    EXPECT_THROW(s.Text("nope"), DbError);

    std::setlocale(LC_ALL, saved.c_str());
}

TEST_F(DatabaseTest, ScriptsSplitWhereSqliteEndsAStatement) {
    Database db = OpenFresh();
    // The three values are handed out across the statements in order: "x" and "y;z" go to the
    // insert with two markers, "it's" to the last one, which runs even without a closing
    // semicolon.
    const int run = db.ExecScript(R"sql(
        -- a comment; with a semicolon
        CREATE TABLE t (id INTEGER PRIMARY KEY, note TEXT);
        CREATE TABLE log (msg TEXT);
        /* block; comment */
        CREATE TRIGGER t_ins AFTER INSERT ON t BEGIN
            INSERT INTO log VALUES ('added; ' || new.note);
            INSERT INTO log VALUES ('second; line');
        END;
        INSERT INTO t (note) VALUES ('a;b');
        INSERT INTO t (note) VALUES (?), (?);
        INSERT INTO t (note) VALUES (?)
    )sql",
                                  {"x", "y;z", "it's"});
    // Two tables, one trigger and three inserts. The semicolons in comments, strings and the
    // trigger body end no statement.
    EXPECT_EQ(run, 6);
    EXPECT_EQ(db.QueryValue("SELECT group_concat(note, '|') FROM t")->AsText(), "a;b|x|y;z|it's");
    // Four notes were inserted and the trigger logs two lines for each.
    EXPECT_EQ(db.QueryValue("SELECT count(*) FROM log")->AsInteger(), 8);
    EXPECT_EQ(db.QueryValue("SELECT msg FROM log WHERE rowid = 1")->AsText(), "added; a;b");
}

TEST_F(DatabaseTest, ScriptStopsAtTheFirstFailingStatementAndKeepsWhatRan) {
    Database db = OpenFresh();
    ExpectDbError(
        [&] {
            // No transaction surrounds the script, so the first insert is already committed when
            // the third statement fails, and the fourth never runs.
            db.ExecScript(
                "CREATE TABLE t (a UNIQUE); INSERT INTO t VALUES (1); INSERT INTO t VALUES (1); "
                "INSERT INTO t VALUES (2);");
        },
        {"statement 3", "UNIQUE", "test.sqlite"});
    EXPECT_EQ(db.QueryValue("SELECT group_concat(a) FROM t")->AsText(), "1");

    ExpectDbError([&] { db.ExecScript("INSERT INTO t VALUES (5); SELEC 1;"); },
                  {"statement 2", "syntax error"});
    // Values must be used up exactly.
    EXPECT_THROW(db.ExecScript("INSERT INTO t VALUES (?);", {7, 8}), DbError);
    EXPECT_THROW(db.ExecScript("INSERT INTO t VALUES (?);", platform::Params{}), DbError);
    // One-statement calls refuse a second statement instead of skipping it.
    ExpectDbError([&] { db.Exec("INSERT INTO t VALUES (9); DROP TABLE t"); },
                  {"more than one statement"});
    // The table exists and no 9 was stored, so the call was refused before even its first
    // statement took effect.
    EXPECT_TRUE(db.TableExists("t"));
    EXPECT_EQ(db.QueryValue("SELECT count(*) FROM t WHERE a = 9")->AsInteger(), 0);
}

TEST_F(DatabaseTest, TransactionRollsBackUnlessCommitted) {
    Database db = OpenFresh();
    db.Exec("CREATE TABLE t (a)");
    try {
        Transaction tx(db);
        db.Exec("INSERT INTO t VALUES (1)");
        // Unwinding destroys tx before the handler is entered, and its destructor does the
        // rollback.
        throw std::runtime_error("midway");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(db.QueryValue("SELECT count(*) FROM t")->AsInteger(), 0);

    {
        Transaction outer(db);
        db.Exec("INSERT INTO t VALUES (2)");
        {
            Transaction inner(db);  // a savepoint of the outer one
            // The inner transaction ends without Commit, so only this row is undone; the outer one
            // stays open and keeps the 2.
            db.Exec("INSERT INTO t VALUES (3)");
        }
        EXPECT_TRUE(db.InTransaction());
        outer.Commit();
    }
    EXPECT_EQ(db.QueryValue("SELECT group_concat(a) FROM t")->AsText(), "2");
    // A reopened file sees the commit.
    db.Close();
    db = Database::Open(Path("test.sqlite"), OpenMode::ReadOnly);
    EXPECT_EQ(db.QueryValue("SELECT count(*) FROM t")->AsInteger(), 1);
}

TEST_F(DatabaseTest, OpeningFailuresAreClearAndCreateNothing) {
    // Neither of these modes may create a missing file.
    for (OpenMode mode : {OpenMode::ReadWrite, OpenMode::ReadOnly}) {
        ExpectDbError([&] { Database::Open(Path("missing.sqlite"), mode); },
                      {"file not found", "missing.sqlite"});
    }
    EXPECT_FALSE(dbtest::fs::exists(Path("missing.sqlite")));

    dbtest::WriteBytes(Path("garbage.sqlite"), std::string(4096, 'g'));
    // SQLite itself reads the header only on first access, so for Open to report this it has to
    // touch the file.
    ExpectDbError([&] { Database::Open(Path("garbage.sqlite"), OpenMode::ReadWrite); },
                  {"not a database", "garbage.sqlite"});

    {
        // The inner scope closes the writing connection before the file is opened again read only.
        Database db = OpenFresh("ro.sqlite");
        db.Exec("CREATE TABLE t (a)");
    }
    Database ro = Database::Open(Path("ro.sqlite"), OpenMode::ReadOnly);
    EXPECT_TRUE(ro.IsReadOnly());
    ExpectDbError([&] { ro.Exec("INSERT INTO t VALUES (1)"); }, {"readonly", "ro.sqlite"});

    // A default-constructed Database has no connection; using it throws.
    Database closed;
    EXPECT_THROW(closed.Exec("SELECT 1"), DbError);
}

TEST_F(DatabaseTest, InsertIdsChangesAndTableNamesFromData) {
    Database db = OpenFresh();
    // A blank and double quotes make this name unusable in SQL unless it is quoted.
    const std::string table = "Art_de \"x\"";
    db.Exec("CREATE TABLE " + platform::QuoteIdentifier(table) + " (id INTEGER PRIMARY KEY, a)");
    EXPECT_TRUE(db.TableExists(table));
    EXPECT_TRUE(db.TableExists("ART_DE \"X\""));
    EXPECT_FALSE(db.TableExists("Art_de"));
    db.Exec("INSERT INTO " + platform::QuoteIdentifier(table) + " (a) VALUES (1), (2), (3)");
    EXPECT_EQ(db.Changes(), 3);
    EXPECT_EQ(db.LastInsertId(), 3);
    // Exec returns the number of changed rows, here ids 2 and 3.
    EXPECT_EQ(db.Exec("UPDATE " + platform::QuoteIdentifier(table) + " SET a = 0 WHERE id > 1"), 2);

    EXPECT_EQ(platform::QuoteIdentifier("plain"), "\"plain\"");
    // An embedded double quote is doubled, otherwise it would end the identifier.
    EXPECT_EQ(platform::QuoteIdentifier("a\"b"), "\"a\"\"b\"");
    EXPECT_THROW(platform::QuoteIdentifier(""), DbError);
    // A NUL would cut the SQL text short, so such a name is refused, as is an empty one.
    EXPECT_THROW(platform::QuoteIdentifier(std::string("a\0b", 3)), DbError);
}

TEST_F(DatabaseTest, StatementOutlivingItsDatabaseDoesNotCrash) {
    // The optional lets the statement be made inside the inner scope and live on after it.
    std::optional<platform::Statement> s;
    {
        Database db = OpenFresh();
        s.emplace(db.Prepare("SELECT 1"));
    }
    // Either it still runs or it reports an error; it must not touch freed memory.
    try {
        s->Step();
    } catch (const DbError&) {
    }
    // Destroying the statement after its database is part of the test too.
    s.reset();
}

}  // namespace
