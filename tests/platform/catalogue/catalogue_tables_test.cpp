// Opening and closing tables: names each reader accepts, 0 and 82, the
// open-table state shared by all readers, and each reader's own cursor.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalogue_fixture.h"
#include "platform/catalogue/catalogue.h"
#include "platform/catalogue/database.h"

namespace catalogue_test {
namespace {

using InitFn = int32_t (*)(const char*, const char*);
using DoneFn = int32_t (*)();

// Pairs the opening and closing functions of one reader, so that a single loop can run the same
// sequence over all of them. The label only serves the failure messages.
struct Reader {
    const char* label;
    InitFn init;
    DoneFn done;
};

const Reader kScaf{"DBScaf_X", DBScaf_X_Init, DBScaf_X_Done};
const Reader kMeasur{"DBMeasur", DBMeasur_Init, DBMeasur_Done};
const Reader kMeasurApp{"DBMeasurApp", DBMeasurApp_Init, DBMeasurApp_Done};
const Reader kServ{"DBServ", DBServ_Init, DBServ_Done};
const Reader kEKnd{"DBE_Knd", DBE_Knd_Init, DBE_Knd_Done};
const Reader kExt{"DBExt", DBExt_Init, DBExt_Done};
const Reader kConstruc{"DBConstruc", DBConstruc_Init, DBConstruc_Done};
const Reader kArtRel{"DBArt_Rel", DBArt_Rel_Init, DBArt_Rel_Done};
const Reader kArt{"DBArt_X", DBArt_X_Init, DBArt_X_Done};

using CatalogueTables = CatalogueTest;

// The shape of a name is judged apart from whether the table exists. SCAFF_FR is well formed but
// absent and gives CAT_NO_TABLE, while a language part of one or four letters, or one with a digit
// or punctuation, gives CAT_BAD_NAME. Art_ENG shows that three letters are accepted, which is why
// Art_Rel needs an exception. Upper and lower case are not distinguished, and a ".db" suffix is
// allowed.
TEST_F(CatalogueTables, EachReaderOpensItsOwnTablesOnly) {
    struct Case {
        Reader reader;
        const char* name;
        int expected;
    };
    const std::vector<Case> cases = {
        {kScaf, "SCAFF_DE", CAT_OK},
        {kScaf, "scaff_de.db", CAT_OK},  // the kernel's name with its file suffix
        {kScaf, "SCAFF_FR", CAT_NO_TABLE},
        {kScaf, "SCAFF_D", CAT_BAD_NAME},
        {kScaf, "SCAFF_DEUT", CAT_BAD_NAME},
        {kScaf, "SCAFF_D1", CAT_BAD_NAME},
        {kScaf, "SCAFF_DE\" --", CAT_BAD_NAME},
        {kScaf, "Measur", CAT_BAD_NAME},
        {kMeasur, "MEASUR", CAT_OK},
        {kMeasur, "Measur.db", CAT_OK},
        {kMeasur, "Measure", CAT_BAD_NAME},
        {kMeasurApp, "Measur", CAT_OK},
        {kServ, "Serv_DE", CAT_OK},
        {kServ, "Serv_FR", CAT_NO_TABLE},
        {kServ, "Serv_", CAT_BAD_NAME},
        {kServ, "Serv_DE;DROP", CAT_BAD_NAME},
        {kEKnd, "E_KND_de", CAT_OK},
        {kExt, "EXT_DE", CAT_OK},
        {kExt, "E_KND_DE", CAT_BAD_NAME},
        {kConstruc, "Construc", CAT_OK},
        {kConstruc, "Constructions", CAT_BAD_NAME},
        {kArtRel, "Art_Rel", CAT_OK},
        {kArtRel, "Art_DE", CAT_BAD_NAME},
        {kArt, "Art_DE", CAT_OK},
        {kArt, "Art_Rel", CAT_BAD_NAME},  // the relation table is no language
        {kArt, "Art_ENG", CAT_NO_TABLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reader.label) + " " + c.name);
        // A wrong result ends the whole test, because a table left open by mistake would also
        // disturb the cases after it.
        ASSERT_EQ(c.reader.init(db_.c_str(), c.name), c.expected);
        if (c.expected != CAT_OK) {
            // A refused opening must leave nothing behind that could be closed.
            EXPECT_EQ(c.reader.done(), CAT_NOT_OPEN);
            continue;
        }
        // Opening the same name twice changes nothing and is not counted: one close is enough, and
        // the second close reports CAT_NOT_OPEN.
        EXPECT_EQ(c.reader.init(db_.c_str(), c.name), CAT_ALREADY_OPEN);
        EXPECT_EQ(c.reader.done(), CAT_OK);
        EXPECT_EQ(c.reader.done(), CAT_NOT_OPEN);
        EXPECT_EQ(c.reader.init(db_.c_str(), c.name), CAT_OK);  // closed means closed
        EXPECT_EQ(c.reader.done(), CAT_OK);
    }
}

TEST_F(CatalogueTables, DatabasePathsThatDoNotOpen) {
    const std::string not_a_database = dir_ + "/notes.db";
    // The temporary stream closes at the end of the statement, so the text is in the file before a
    // reader looks at it.
    std::ofstream(not_a_database) << "these are not the pages of a database\n";
    const std::string empty_dir = dir_ + "/empty";
    std::filesystem::create_directory(empty_dir);
    // The name Serv_XX is acceptable and the table exists, but without the columns the reader
    // needs. It is refused when it is opened, with the same code as an absent table, and not at
    // the first read.
    Execute(db_, "CREATE TABLE Serv_XX (Service_No INTEGER)");  // lacks Name and Unit

    EXPECT_EQ(DBServ_Init((dir_ + "/missing.db").c_str(), "Serv_DE"), CAT_NO_DATABASE);
    // SQLite notices a file that is not a database only when it first accesses it. Getting this
    // code from Init shows that opening already looks into the file.
    EXPECT_EQ(DBServ_Init(not_a_database.c_str(), "Serv_DE"), CAT_NO_DATABASE);
    // A folder may be given in place of a file, but this one contains no catalogue.db.
    EXPECT_EQ(DBServ_Init(empty_dir.c_str(), "Serv_DE"), CAT_NO_DATABASE);
    EXPECT_EQ(DBServ_Init(db_.c_str(), "Serv_XX"), CAT_NO_TABLE);
    EXPECT_EQ(DBServ_Init(nullptr, "Serv_DE"), CAT_BAD_ARGUMENT);
    EXPECT_EQ(DBServ_Init(db_.c_str(), nullptr), CAT_BAD_ARGUMENT);
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/missing.db"));  // never created
    // After all the refused openings the reader still holds no table.
    EXPECT_EQ(DBServ_Done(), CAT_NOT_OPEN);
}

TEST_F(CatalogueTables, FolderStandsForItsCatalogueFileAndBackslashesAreSeparators) {
    ASSERT_EQ(DBServ_Init(dir_.c_str(), "Serv_DE"), CAT_OK);
    // The table has to be closed before the second half, as the Init there expects CAT_OK and not
    // the answer for a table already open.
    EXPECT_EQ(DBServ_Done(), CAT_OK);

    const std::filesystem::path relative =
        std::filesystem::relative(dir_, std::filesystem::current_path());
    // The test folder lies directly in the current directory, so the path becomes the folder name,
    // a backslash and catalogue.db. On POSIX systems a backslash is an ordinary character in a
    // file name, so this opens only if the library turns it into a separator.
    const std::string windows_style = relative.string() + "\\catalogue.db";
    ASSERT_EQ(DBServ_Init(windows_style.c_str(), "Serv_DE"), CAT_OK);
    EXPECT_EQ(DBServ_Done(), CAT_OK);
}

// The readers' queries are compiled once per database and handed out again:
// each user starts from the first row with no values bound, a second user
// while the first still reads gets a statement of its own, and a statement
// in use outlives its database.
TEST_F(CatalogueTables, KeptStatementsStartAfreshForEachUser) {
    using platform::catalogue::Database;
    using platform::catalogue::Statement;
    // Adds a plain table to this test's catalogue, so the statement tests do not depend on the
    // readers' tables.
    Execute(db_, "CREATE TABLE T (a INTEGER); INSERT INTO T VALUES (1), (2), (3)");
    std::unique_ptr<Database> db = Database::Open(db_);
    ASSERT_NE(db, nullptr);
    const std::string sql = "SELECT a FROM T WHERE a >= ?1 ORDER BY a";
    {
        Statement first = db->PrepareKept(sql);
        // With the bound value 2 this statement delivers the rows 2 and 3.
        first.Bind(1, 2);
        ASSERT_TRUE(first.Step());
        EXPECT_EQ(first.Int(0), 2);
        // The SQL text is identical, yet binding 1 here must not disturb the first statement. That
        // one goes on to row 3 below, while this one begins at row 1.
        Statement second = db->PrepareKept(sql);  // the first is still reading
        second.Bind(1, 1);
        ASSERT_TRUE(second.Step());
        EXPECT_EQ(second.Int(0), 1);
        ASSERT_TRUE(first.Step());
        EXPECT_EQ(first.Int(0), 3);
    }
    // Each user leaves the statement with a row still to read.
    for (const std::int64_t from : {2, 1}) {
        {
            // With nothing bound, ?1 is NULL and the comparison is true for no row. A row would
            // mean that the previous user's value was still bound. The inner braces give the
            // statement back before the next one is requested.
            Statement unbound = db->PrepareKept(sql);
            EXPECT_FALSE(unbound.Step()) << "a value or a row left over";  // a >= NULL: none
        }
        Statement again = db->PrepareKept(sql);
        // The values 2 and then 1 differ on purpose: the second round must return to row 1
        // although the first stopped at row 2 with row 3 unread.
        again.Bind(1, from);
        ASSERT_TRUE(again.Step());
        EXPECT_EQ(again.Int(0), from) << "not from the first row";
    }
    // Table T has no column b. The failure shows in Valid, which has to be asked before such a
    // statement is used.
    EXPECT_FALSE(db->PrepareKept("SELECT b FROM T").Valid());
    Statement left = db->PrepareKept(sql);
    left.Bind(1, 2);
    // Destroys the database while a bound statement has not yet been stepped. The statement must
    // keep alive what it needs, so its first step still delivers row 2.
    db.reset();
    ASSERT_TRUE(left.Step());
    EXPECT_EQ(left.Int(0), 2);
}

// Two kinds of state are at work: the open table, which both Measur readers share, and the
// position in it, which each reader keeps for itself. The kernel walks L/A (3072, then 2572) while
// the program walks L/S (3000, then 1500), so a shared cursor would show in the values.
TEST_F(CatalogueTables, ReadersShareOpenTablesButKeepTheirOwnCursors) {
    ASSERT_EQ(DBMeasur_Init(db_.c_str(), "MEASUR"), CAT_OK);               // the kernel opens
    ASSERT_EQ(DBMeasurApp_Init(db_.c_str(), "Measur"), CAT_ALREADY_OPEN);  // the program reads

    // Each reader gets its own set of variables, so the output of one cannot hide a wrong result
    // of the other.
    int32_t m = 1, s = 2, k_value = 0, k_anchor = 0, k_priority = 0, k_service = 0;
    char kind = 'L', letter = 'A';
    ASSERT_EQ(
        DBMeasur_GetRec(4, &m, &s, &kind, &letter, &k_value, &k_anchor, &k_priority, &k_service),
        CAT_OK);
    EXPECT_EQ(k_value, 3072);

    int32_t am = 1, as = 2, a_value = 0, a_anchor = 0, a_service = 0, a_priority = 0;
    char akind = 'L', aletter = 'S';
    // The program's reader returns the service number before the priority, hence the other order
    // of the last two arguments.
    ASSERT_EQ(DBMeasurApp_GetRec(4, &am, &as, &akind, &aletter, &a_value, &a_anchor, &a_service,
                                 &a_priority),
              CAT_OK);
    EXPECT_EQ(a_value, 3000);

    // The program's walk did not move the kernel's cursor.
    ASSERT_EQ(DBMeasur_FindNext(), CAT_OK);
    ASSERT_EQ(
        DBMeasur_GetRec(0, &m, &s, &kind, &letter, &k_value, &k_anchor, &k_priority, &k_service),
        CAT_OK);
    EXPECT_EQ(k_value, 2572);
    EXPECT_EQ(letter, 'A');
    ASSERT_EQ(DBMeasurApp_FindNext(), CAT_OK);
    ASSERT_EQ(DBMeasurApp_GetRec(0, &am, &as, &akind, &aletter, &a_value, &a_anchor, &a_service,
                                 &a_priority),
              CAT_OK);
    EXPECT_EQ(a_value, 1500);

    // The kernel closes the table for everybody; a reopening is a new table
    // that the program's old cursor does not reach.
    EXPECT_EQ(DBMeasur_Done(), CAT_OK);
    EXPECT_EQ(DBMeasurApp_GetRec(0, &am, &as, &akind, &aletter, &a_value, &a_anchor, &a_service,
                                 &a_priority),
              CAT_NOT_OPEN);
    ASSERT_EQ(DBMeasur_Init(db_.c_str(), "MEASUR"), CAT_OK);
    // The table is open again, but for the kernel only. The program's reader has to call its own
    // Init before it may read.
    EXPECT_EQ(DBMeasurApp_FindNext(), CAT_NOT_OPEN);
    // A reader that lost its table cannot close the new one either, so the kernel's reopened table
    // stays open.
    EXPECT_EQ(DBMeasurApp_Done(), CAT_NOT_OPEN);
    // Init joins the program's reader to the reopened table; CAT_ALREADY_OPEN again reports
    // success in joining.
    EXPECT_EQ(DBMeasurApp_Init(db_.c_str(), "Measur"), CAT_ALREADY_OPEN);

    // Whoever closes, closes for all.
    EXPECT_EQ(DBMeasurApp_Done(), CAT_OK);
    EXPECT_EQ(DBMeasur_FindNext(), CAT_NOT_OPEN);
    // Stays open at the end of the test; TearDown closes it.
    EXPECT_EQ(DBMeasur_Init(db_.c_str(), "MEASUR"), CAT_OK);
}

// A second Init with the same name gives CAT_ALREADY_OPEN, but another name gives CAT_BUSY and
// does not switch tables. The caller has to close Art_DE before it opens Art_EN.
TEST_F(CatalogueTables, AReaderHoldsOneTableAtATime) {
    ASSERT_EQ(DBArt_X_Init(db_.c_str(), "Art_DE"), CAT_OK);
    EXPECT_EQ(DBArt_X_Init(db_.c_str(), "Art_EN"), CAT_BUSY);
    EXPECT_EQ(DBArt_X_Done(), CAT_OK);
    EXPECT_EQ(DBArt_X_Init(db_.c_str(), "Art_EN"), CAT_OK);
}

// No table is opened in this test, and TearDown closes those of earlier tests. The modes and keys
// below are ones the readers accept elsewhere, so the closed table is the reason for each refusal.
TEST_F(CatalogueTables, CallsOnClosedTablesFail) {
    int32_t number = 1, other = 2, value = 0;
    char kind = 'L', letter = 'A', text[CAT_TEXT_SIZE] = "x";
    float real = 0;
    // These functions share one signature without arguments, so a list can hold them; the GetRec
    // functions differ and are called one by one.
    const std::vector<std::pair<const char*, int32_t (*)()>> calls = {
        {"DBScaf_X_FindNext", DBScaf_X_FindNext},
        {"DBMeasur_FindNext", DBMeasur_FindNext},
        {"DBMeasurApp_FindNext", DBMeasurApp_FindNext},
        {"DBServ_FindFirst", DBServ_FindFirst},
        {"DBServ_FindNext", DBServ_FindNext},
        {"DBE_Knd_FindNext", DBE_Knd_FindNext},
        {"DBExt_FindNext", DBExt_FindNext},
        {"DBConstruc_FindNext", DBConstruc_FindNext},
        {"DBArt_Rel_FindNext", DBArt_Rel_FindNext},
        {"DBArt_X_FindNext", DBArt_X_FindNext},
    };
    for (const auto& [label, call] : calls) EXPECT_EQ(call(), CAT_NOT_OPEN) << label;

    // One variable can stand for several outputs because a refused call is expected to deliver no
    // record.
    EXPECT_EQ(DBScaf_X_GetRec(2, &number, &other, text, &value, &value, &value, &value, &value,
                              &value, &value, &value, &value, &kind, &kind, &kind, &kind),
              CAT_NOT_OPEN);
    EXPECT_EQ(DBMeasur_GetRec(4, &number, &other, &kind, &letter, &value, &value, &value, &value),
              CAT_NOT_OPEN);
    EXPECT_EQ(
        DBMeasurApp_GetRec(0, &number, &other, &kind, &letter, &value, &value, &value, &value),
        CAT_NOT_OPEN);
    EXPECT_EQ(DBServ_GetRec(0, &number, text, text, text), CAT_NOT_OPEN);
    EXPECT_EQ(DBE_Knd_GetRec(0, &kind, text, &kind, &kind), CAT_NOT_OPEN);
    EXPECT_EQ(DBExt_GetRec(2, 2, 'S', 'S', 'Z', 'H', &number, &kind, &value, &value, &value, text,
                           &value),
              CAT_NOT_OPEN);
    EXPECT_EQ(DBConstruc_GetRec(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, &value, text, &value, &real, &real,
                                &real, &real, &real, &real, &kind),
              CAT_NOT_OPEN);
    EXPECT_EQ(
        DBArt_Rel_GetRec(3, &number, "BOD307", &value, &kind, &value, &kind, &value, &number, text),
        CAT_NOT_OPEN);
    EXPECT_EQ(DBArt_X_GetRec(2, &number, "BST307", text, &real, &real, &real), CAT_NOT_OPEN);
}

// The valid modes differ from reader to reader: 2 is a search for articles but unknown to
// DBMeasur, and 4 is the reverse for DBConstruc. Null is accepted for outputs, but not for an
// argument that belongs to the key of the chosen mode.
TEST_F(CatalogueTables, UnknownModesAndMissingKeysAreRefused) {
    ASSERT_EQ(DBMeasur_Init(db_.c_str(), "Measur"), CAT_OK);
    ASSERT_EQ(DBConstruc_Init(db_.c_str(), "Construc"), CAT_OK);
    ASSERT_EQ(DBArt_X_Init(db_.c_str(), "Art_DE"), CAT_OK);
    int32_t number = 1, value = 0;
    char kind = 'L';
    float real = 0;

    EXPECT_EQ(DBMeasur_GetRec(2, &number, &number, &kind, &kind, &value, &value, &value, &value),
              CAT_BAD_MODE);
    EXPECT_EQ(DBMeasur_GetRec(4, &number, &number, nullptr, &kind, &value, &value, &value, &value),
              CAT_BAD_ARGUMENT);
    // The measurement is a key in mode 5, so null is refused here.
    EXPECT_EQ(DBMeasur_GetRec(5, &number, &number, &kind, &kind, nullptr, &value, &value, &value),
              CAT_BAD_ARGUMENT);
    EXPECT_EQ(DBConstruc_GetRec(4, &number, &number, &kind, &value, &kind, &kind, &kind, &value,
                                &value, &value, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr),
              CAT_BAD_MODE);
    // Only the length is missing; in mode 10 the three dimensions belong to the key, even though a
    // stored 0 would match any value.
    EXPECT_EQ(DBConstruc_GetRec(10, &number, &number, &kind, &value, &kind, &kind, &kind, nullptr,
                                &value, &value, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr),
              CAT_BAD_ARGUMENT);
    // Two pointers are null, but the article id is the one that matters: it is half of the key,
    // whereas the name is an output.
    EXPECT_EQ(DBArt_X_GetRec(2, &number, nullptr, nullptr, &real, &real, &real), CAT_BAD_ARGUMENT);
    // The record form has its key inside the record, so without a record there is nothing to
    // search for.
    EXPECT_EQ(DBArt_X_GetRecord(2, nullptr), CAT_BAD_ARGUMENT);
}

}  // namespace
}  // namespace catalogue_test
