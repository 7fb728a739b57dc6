// Enciphered databases at the level of files on disk.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "db_test_support.h"
#include "platform/db/database.h"
#include "platform/db/db_password.h"
#include "platform/db/open_database.h"

namespace {

using dbtest::fs::path;
using platform::Database;
using platform::DbError;
using platform::OpenMode;
namespace fs = dbtest::fs;

constexpr const char* kPassword = "12345678901234567890";
// A text that would not turn up by chance, to be searched for in the raw bytes of files.
constexpr const char* kMarker = "MARKER-7f3a-scaffold-secret";

// Turns a DbError into its text. Without an error it returns a phrase that matches no expected
// message, so a call that wrongly succeeds fails the caller's search.
std::string ErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const DbError& e) {
        return e.what();
    }
    return "(no error)";
}

// Looks at the raw bytes of the files directly in the folder, which takes in a journal lying
// beside its database. Subfolders are not entered.
bool AnyFileHolds(const path& dir, const std::string& needle) {
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.is_regular_file() && dbtest::ReadBytes(e.path()).find(needle) != std::string::npos) {
            return true;
        }
    }
    return false;
}

class EncipheredTest : public dbtest::ScratchTest {
protected:
    // Sets up a home folder with a valid password file, for the tests that let the program find
    // the password itself. The others pass kPassword directly.
    void SetUp() override {
        ScratchTest::SetUp();
        fs::create_directories(Path("home"));
        fs::create_directories(Path("data"));
        home_.emplace("CORVANE_HOME", Path("home").string());
        named_.emplace("CORVANE_DB_PASSWORD_FILE", std::nullopt);
        platform::ResetDatabasePasswordForTest();
        dbtest::WriteBytes(Path("home/db_password"), std::string(kPassword) + "\n");
        // The password reader accepts only files closed to group and others.
        chmod(Path("home/db_password").c_str(), 0600);
    }
    void TearDown() override {
        // The password is remembered per process, so it is dropped here before the environment
        // goes back to what it was.
        platform::ResetDatabasePasswordForTest();
        named_.reset();
        home_.reset();
        ScratchTest::TearDown();
    }
    std::optional<dbtest::ScopedEnv> home_, named_;

    // A database (plain or enciphered) with one row naming its form.
    void MakeDatabase(const path& file, bool enciphered, const std::string& form) {
        // The connection closes on return, so callers can read or compare the finished file right
        // away.
        Database db = enciphered
                          ? Database::OpenEnciphered(file, OpenMode::ReadWriteCreate, kPassword)
                          : Database::Open(file, OpenMode::ReadWriteCreate);
        db.ExecScript("CREATE TABLE form (name TEXT); INSERT INTO form VALUES (?);", {form});
    }
    static std::string FormOf(Database& db) {
        return db.QueryValue("SELECT name FROM form")->AsText();
    }
};

TEST_F(EncipheredTest, RoundTripAcrossManyPagesAndTwoConnections) {
    const path twin = Path("data/Data.sqlitex");
    {
        Database db = Database::OpenEnciphered(twin, OpenMode::ReadWriteCreate, kPassword);
        EXPECT_TRUE(db.IsEnciphered());
        // One transaction for all rows, as otherwise each insert would commit, with its own
        // journal and syncs.
        platform::Transaction tx(db);
        db.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, text TEXT, data BLOB)");
        for (int i = 0; i < 3000; ++i) {
            // Ids start at 1 and i at 0, so the row with id n holds n - 1: id 3 has 2 as its first
            // blob byte, id 1234 has text ending in 1233. The blob byte wraps above 255.
            db.Exec("INSERT INTO t (text, data) VALUES (?, ?)",
                    {std::string(kMarker) + " Gerüst " + std::to_string(i),
                     platform::Blob{{std::uint8_t(i), 0, 0xff}}});
        }
        // The index stores the texts a second time in pages of another kind, which must be
        // enciphered as well.
        db.Exec("CREATE INDEX t_text ON t (text)");
        tx.Commit();
    }
    // Read only after the scope above has closed the connection.
    const std::string bytes = dbtest::ReadBytes(twin);
    // Makes sure that the file spans many pages, so the searches below cover more than the first
    // one.
    EXPECT_GT(bytes.size(), 100000u);
    // A plain SQLite file starts with these 15 characters.
    EXPECT_NE(bytes.substr(0, 15), "SQLite format 3");
    EXPECT_EQ(bytes.find("SQLite format 3"), std::string::npos);
    EXPECT_EQ(bytes.find(kMarker), std::string::npos);
    // SQLite keeps the schema as SQL text, so a readable schema page would show this.
    EXPECT_EQ(bytes.find("CREATE TABLE"), std::string::npos);

    Database reader = Database::OpenEnciphered(twin, OpenMode::ReadOnly, kPassword);
    Database writer = Database::OpenEnciphered(twin, OpenMode::ReadWrite, kPassword);
    // Removes ids 2001 to 3000 through one connection; the other, opened earlier, must then see
    // the 2000 remaining rows.
    writer.Exec("DELETE FROM t WHERE id > 2000");
    EXPECT_EQ(reader.QueryValue("SELECT count(*) FROM t")->AsInteger(), 2000);
    EXPECT_EQ(reader.QueryValue("SELECT text FROM t WHERE id = 1234")->AsText(),
              std::string(kMarker) + " Gerüst 1233");
    EXPECT_EQ(reader.QueryValue("SELECT data FROM t WHERE id = 3")->AsBlob(),
              (platform::Blob{{2, 0, 0xff}}));
    // Walks the tables and the index, so pages that decipher wrongly would show up here.
    EXPECT_EQ(reader.QueryValue("PRAGMA integrity_check")->AsText(), "ok");
}

TEST_F(EncipheredTest, WrongPasswordOrPlainFileIsRefusedAndLeftUntouched) {
    const path twin = Path("data/Data.sqlitex");
    const path plain = Path("data/Plain.sqlite");
    MakeDatabase(twin, true, "twin");
    MakeDatabase(plain, false, "plain");
    const std::string twinBefore = dbtest::ReadBytes(twin);
    const std::string plainBefore = dbtest::ReadBytes(plain);

    const std::string expected = "wrong password or not an enciphered database";
    // The creating mode is included because it must not overwrite or reinitialize a file that
    // already exists.
    for (OpenMode mode : {OpenMode::ReadOnly, OpenMode::ReadWrite, OpenMode::ReadWriteCreate}) {
        EXPECT_NE(ErrorOf([&] {
                      // Differs from the right password in the last digit only.
                      Database::OpenEnciphered(twin, mode, "12345678901234567891");
                  }).find(expected),
                  std::string::npos);
        EXPECT_NE(ErrorOf([&] { Database::OpenEnciphered(plain, mode, kPassword); }).find(expected),
                  std::string::npos);
    }
    // Neither the twin as a plain file.
    EXPECT_NE(ErrorOf([&] { Database::Open(twin, OpenMode::ReadOnly); }).find("not a database"),
              std::string::npos);
    // Refused openings must not write: both files are still the same byte for byte after all three
    // modes.
    EXPECT_EQ(dbtest::ReadBytes(twin), twinBefore);
    EXPECT_EQ(dbtest::ReadBytes(plain), plainBefore);

    // A damaged header and an empty file read only are refused as well.
    std::string damaged = twinBefore;
    // A single flipped bit is enough, as the key no longer comes out the same even with the right
    // password.
    damaged[20] ^= 0x01;  // inside the salt
    dbtest::WriteBytes(Path("data/Damaged.sqlitex"), damaged);
    EXPECT_NE(ErrorOf([&] {
                  Database::OpenEnciphered(Path("data/Damaged.sqlitex"), OpenMode::ReadOnly,
                                           kPassword);
              }).find(expected),
              std::string::npos);
    // An empty file has no header to check the password against, and read only mode cannot write
    // one.
    dbtest::WriteBytes(Path("data/Empty.sqlitex"), "");
    EXPECT_NE(ErrorOf([&] {
                  Database::OpenEnciphered(Path("data/Empty.sqlitex"), OpenMode::ReadOnly,
                                           kPassword);
              }).find(expected),
              std::string::npos);

    // After all the refusals the right password still opens the twin.
    Database ok = Database::OpenEnciphered(twin, OpenMode::ReadOnly, kPassword);
    EXPECT_EQ(FormOf(ok), "twin");
}

// The journal holds the old content of every page a transaction changes; the
// marker row is changed, so its page lands in the journal.
TEST_F(EncipheredTest, JournalDoesNotLeakPlainText) {
    // The plain run is the control: it shows that the search does find the marker when nothing is
    // enciphered.
    for (bool enciphered : {false, true}) {
        SCOPED_TRACE(enciphered ? "enciphered" : "plain (control)");
        const path dir = Path(enciphered ? "twin" : "plain");
        fs::create_directories(dir);
        const path file = dir / "Data.sqlite";
        Database db = enciphered
                          ? Database::OpenEnciphered(file, OpenMode::ReadWriteCreate, kPassword)
                          : Database::Open(file, OpenMode::ReadWriteCreate);
        // In this mode the journal is deleted at each commit.
        db.Exec("PRAGMA journal_mode = DELETE");
        db.Exec("CREATE TABLE t (a TEXT)");
        {
            platform::Transaction tx(db);
            db.Exec("INSERT INTO t VALUES (?)", {kMarker});
            // Expected in both runs: the new row is still in the page cache, and the journal holds
            // only the page as it was before the insert.
            EXPECT_EQ(AnyFileHolds(dir, kMarker), false) << "before the commit";
            tx.Commit();
        }
        {
            platform::Transaction tx(db);
            db.Exec("UPDATE t SET a = 'gone'");
            // Without a journal on disk the search below would say nothing about it, so the test
            // stops here.
            ASSERT_TRUE(fs::exists(path(file.string() + "-journal")));
            // The old page with the marker is on disk now: readable in the plain run, not in the
            // enciphered one.
            EXPECT_EQ(AnyFileHolds(dir, kMarker), !enciphered) << "during the transaction";
            tx.Commit();
        }
        db.Close();
        // Expected in both runs, since the row was changed and the journal is gone.
        EXPECT_FALSE(AnyFileHolds(dir, kMarker)) << "after the commit";
    }
}

// A crash in the middle of a transaction leaves changed pages in the file and
// the old ones in the journal; the next opening must roll them back.
TEST_F(EncipheredTest, HotJournalOfACrashIsRolledBack) {
    const path twin = Path("data/Data.sqlitex");
    {
        Database db = Database::OpenEnciphered(twin, OpenMode::ReadWriteCreate, kPassword);
        // printf repeats the dot 200 times, so 2000 rows make over 400000 bytes, far more than the
        // small cache used below can hold.
        db.ExecScript(
            "CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
            "INSERT INTO t SELECT i, 'committed ' || i || printf('%.200c', '.') FROM n;");
    }
    // The state after the commit, to tell later whether changed pages have reached the file.
    const std::string committed = dbtest::ReadBytes(twin);
    {
        Database db = Database::OpenEnciphered(twin, OpenMode::ReadWrite, kPassword);
        db.Exec("PRAGMA cache_size = 5");  // forces changed pages out before the commit
        platform::Transaction tx(db);
        db.Exec("UPDATE t SET v = 'uncommitted'");
        // The file must differ while the transaction is still open; otherwise there would be
        // nothing to roll back.
        ASSERT_NE(dbtest::ReadBytes(twin), committed) << "no page spilled; test proves nothing";
        // The "crash": a copy of the file and its journal as they are now.
        fs::copy_file(twin, Path("data/Crash.sqlitex"));
        // SQLite finds a journal by the database name plus "-journal", so the copy has to be named
        // to match. The original rolls back at the end of this scope without touching the copies.
        fs::copy_file(path(twin.string() + "-journal"), Path("data/Crash.sqlitex-journal"));
    }
    // Opened for writing, because the rollback puts the old pages back into the file.
    Database db =
        Database::OpenEnciphered(Path("data/Crash.sqlitex"), OpenMode::ReadWrite, kPassword);
    // Every row has its committed text again; one surviving 'uncommitted' would lower the count.
    EXPECT_EQ(db.QueryValue("SELECT count(*) FROM t WHERE v LIKE 'committed %'")->AsInteger(),
              2000);
    EXPECT_EQ(db.QueryValue("PRAGMA integrity_check")->AsText(), "ok");
}

TEST_F(EncipheredTest, JournalModesThatReuseKeyStreamAreRefused) {
    const path twin = Path("data/Data.sqlitex");
    Database db = Database::OpenEnciphered(twin, OpenMode::ReadWriteCreate, kPassword);
    for (const char* mode : {"WAL", "persist"}) {
        EXPECT_NE(ErrorOf([&] {
                      db.QueryValue(std::string("PRAGMA journal_mode = ") + mode);
                  }).find("not available for an enciphered database"),
                  std::string::npos)
            << mode;
    }
    // TRUNCATE keeps the journal file between transactions.
    EXPECT_EQ(db.QueryValue("PRAGMA journal_mode = TRUNCATE")->AsText(), "truncate");
    db.Exec("CREATE TABLE t (a)");
    for (int i = 0; i < 3; ++i) {
        platform::Transaction tx(db);
        db.Exec("INSERT INTO t VALUES (?)", {std::string(kMarker) + std::to_string(i)});
        // Touches every row so far, so earlier rows gather more marks: after round 0 there is
        // "0!", after round 1 "0!!" and "1!", after round 2 "0!!!", "1!!" and "2!".
        db.Exec("UPDATE t SET a = a || '!'");
        tx.Commit();
    }
    // The journal stays behind after the commit, so the search below covers it as well.
    EXPECT_TRUE(fs::exists(path(twin.string() + "-journal")));
    EXPECT_FALSE(AnyFileHolds(Path("data"), kMarker));
    db.Close();
    // The leftover journal file must not hinder a read only opening.
    db = Database::OpenEnciphered(twin, OpenMode::ReadOnly, kPassword);
    EXPECT_EQ(db.QueryValue("SELECT group_concat(a, ',') FROM t")->AsText(),
              std::string(kMarker) + "0!!!," + kMarker + "1!!," + kMarker + "2!");
}

// The same old page journaled twice must never encipher alike, or two copies
// of the journal would give away the XOR of their contents.
TEST_F(EncipheredTest, JournalKeyStreamIsFreshForEachTransaction) {
    const path twin = Path("data/Data.sqlitex");
    const path journal = path(twin.string() + "-journal");
    Database db = Database::OpenEnciphered(twin, OpenMode::ReadWriteCreate, kPassword);
    db.QueryValue("PRAGMA journal_mode = TRUNCATE");
    db.ExecScript("CREATE TABLE t (a TEXT); INSERT INTO t VALUES ('same old content');");
    std::string seen[2];
    for (auto& bytes : seen) {
        platform::Transaction tx(db);
        db.Exec("UPDATE t SET a = 'changed'");
        // Read while the transaction is open, since ending it truncates the journal.
        bytes = dbtest::ReadBytes(journal);
    }  // rolled back: the next transaction journals the very same page
    // The same page was journaled both times, so the lengths must agree before bytes can be
    // compared by position.
    ASSERT_EQ(seen[0].size(), seen[1].size());
    // Guarantees that the loop below has bytes to compare; the first 8192 are left out.
    ASSERT_GT(seen[0].size(), 8192u);
    size_t equal = 0;
    for (size_t i = 8192; i < seen[0].size(); ++i) equal += seen[0][i] == seen[1][i];
    // Unrelated bytes agree about once in 256, so of 4096 bytes some 16 would match, far below the
    // limit of 409. A repeated key stream over the same page would make them match throughout.
    EXPECT_LT(equal, (seen[0].size() - 8192) / 10);
}

// Temporary storage lives in memory, but a script may move it to disk; the
// temporary files are then enciphered under a throw-away key and must still
// read back what was written.
TEST_F(EncipheredTest, TemporaryFilesOnDiskStillWork) {
    Database db =
        Database::OpenEnciphered(Path("data/Data.sqlitex"), OpenMode::ReadWriteCreate, kPassword);
    // With only five cached pages, 3000 rows of over 300 bytes each cannot stay in memory and go
    // through the temporary file.
    db.ExecScript(
        "PRAGMA temp_store = FILE; PRAGMA temp.cache_size = 5;"
        "CREATE TEMP TABLE tt (i INTEGER, v TEXT);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
        "INSERT INTO tt SELECT i, printf('%05d', i) || printf('%.300c', '.') FROM n;");
    EXPECT_EQ(db.QueryValue("SELECT sum(i) FROM tt")->AsInteger(), 3000 * 3001 / 2);
    // The leading five digits are zero-padded, so descending text order is also numeric order:
    // 03000, 02999 and 02998 make up the first 15 characters.
    EXPECT_EQ(db.QueryValue("SELECT substr(group_concat(substr(v, 1, 5), ''), 1, 15) FROM "
                            "(SELECT v FROM tt ORDER BY v DESC)")
                  ->AsText(),
              "030000299902998");
    // The prefix directs the check at the temporary database, not the main one.
    EXPECT_EQ(db.QueryValue("PRAGMA temp.integrity_check")->AsText(), "ok");
}

TEST_F(EncipheredTest, PlainWinsThenTwinThenNothing) {
    struct Case {
        const char* name;
        bool plain, twin;
        OpenMode mode;
        const char* expected;  // the form opened, "new" for a new plain file, or an error
    };
    // With both files present the plain one wins. With neither, only the creating mode makes a
    // file, and that file is plain.
    const Case cases[] = {
        {"plain only", true, false, OpenMode::ReadWriteCreate, "plain"},
        {"twin only", false, true, OpenMode::ReadWriteCreate, "twin"},
        {"both", true, true, OpenMode::ReadWriteCreate, "plain"},
        {"neither, creating", false, false, OpenMode::ReadWriteCreate, "new"},
        {"twin only, reading", false, true, OpenMode::ReadOnly, "twin"},
        {"neither, reading", false, false, OpenMode::ReadOnly, "file not found"},
        {"neither, updating", false, false, OpenMode::ReadWrite, "file not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, so files of an earlier case cannot influence it.
        const path dir = Path(c.name);
        fs::create_directories(dir);
        const path plain = dir / "Data.sqlite";
        if (c.plain) MakeDatabase(plain, false, "plain");
        if (c.twin) MakeDatabase(platform::EncipheredTwinPath(plain), true, "twin");
        const std::string expected = c.expected;
        if (expected == "file not found") {
            const std::string error =
                ErrorOf([&] { platform::OpenPlainOrEnciphered(plain, c.mode); });
            EXPECT_NE(error.find(expected), std::string::npos) << error;
            // A failed opening must leave behind neither a plain file nor a twin.
            EXPECT_TRUE(fs::is_empty(dir)) << "no stray file";
            continue;
        }
        Database db = platform::OpenPlainOrEnciphered(plain, c.mode);
        // A newly created database counts as plain here as well.
        EXPECT_EQ(db.IsEnciphered(), expected == "twin");
        if (expected == "new") {
            EXPECT_TRUE(fs::exists(plain));
            // The new file is empty: the form table exists only in files written by MakeDatabase.
            EXPECT_FALSE(db.TableExists("form"));
        } else {
            EXPECT_EQ(FormOf(db), expected);
        }
    }
}

TEST_F(EncipheredTest, TwinNeedsThePasswordSetting) {
    const path plain = Path("data/Data.sqlite");
    // MakeDatabase is given the password directly, so it needs no password file; only the opening
    // below looks for one.
    MakeDatabase(platform::EncipheredTwinPath(plain), true, "twin");
    fs::remove(Path("home/db_password"));
    // Removing the file alone would not do if the password had already been remembered.
    platform::ResetDatabasePasswordForTest();
    EXPECT_NE(ErrorOf([&] {
                  platform::OpenPlainOrEnciphered(plain, OpenMode::ReadOnly);
              }).find("no database password is set"),
              std::string::npos);
    // A plain file opens without any password.
    MakeDatabase(plain, false, "plain");
    Database db = platform::OpenPlainOrEnciphered(plain, OpenMode::ReadOnly);
    EXPECT_EQ(FormOf(db), "plain");
}

TEST_F(EncipheredTest, EncipheringACopyReplacesTheTargetWhole) {
    const path plain = Path("data/Data.sqlite");
    const path twin = platform::EncipheredTwinPath(plain);
    MakeDatabase(plain, false, std::string("plain ") + kMarker);
    // An older twin with other content, to show that the copy replaces it and does not add to it.
    MakeDatabase(twin, true, "old twin");
    platform::EncipherDatabase(plain, twin, kPassword);
    // The marker is in the plain source, so finding it here would mean that content was copied
    // without being enciphered.
    EXPECT_FALSE(dbtest::ReadBytes(twin).find(kMarker) != std::string::npos);
    {
        Database db = Database::OpenEnciphered(twin, OpenMode::ReadOnly, kPassword);
        // The row comes from the plain source; nothing of "old twin" is left.
        EXPECT_EQ(FormOf(db), std::string("plain ") + kMarker);
    }
    // A failing copy leaves the target as it was and no temporary behind.
    const std::string before = dbtest::ReadBytes(twin);
    // The source does not exist, so the copy fails while a good target is in place.
    EXPECT_THROW(platform::EncipherDatabase(Path("data/none.sqlite"), twin, kPassword), DbError);
    EXPECT_EQ(dbtest::ReadBytes(twin), before);
    int entries = 0;
    for (const auto& e : fs::directory_iterator(Path("data"))) (void)e, ++entries;
    // Just the plain file and its twin: no temporary, no journal and no newly created source.
    EXPECT_EQ(entries, 2);
}

}  // namespace
