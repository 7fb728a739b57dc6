/*
 * Builds a small SQLite catalogue in a temporary folder before a test and takes it away
 * afterwards. SetUp creates the folder, then sends the schema script and after it the fixture rows
 * through Execute, which opens and closes a connection of its own for each script. The tests reach
 * the finished file through the path in db_, both with the table readers and with further Execute
 * calls. TearDown closes the readers' tables before it deletes the folder, because open tables
 * outlast the test object.
 */
#include "catalogue_fixture.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/catalogue/catalogue.h"

namespace catalogue_test {
namespace {

// Reads in binary mode so the bytes arrive unchanged. A file that cannot be opened throws with its
// path, while an empty one gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Rows chosen to show ordering, key matching and truncation; inserted out of
// order on purpose.
constexpr const char* kFixtureRows = R"sql(
INSERT INTO SCAFF_DE VALUES
  (2, 2, 'Fremdsystem', 1, 1, 1, 1, 1, 1, 1, 0, 0, 'X', 'X', 'X', 'X'),
  (1, 3, 'Langer Name ' || replace(printf('%.90c', '_'), '_', 'ä'), 1, 2, 3, 4, 5, 6, 7, 0, 0,
   'a', 'b', 'c', 'd'),
  (1, 2, 'Stahl-Rahmengerüst', 150, 10, 500, 300, 15, -5, 17, 18, 19, 'R', 'S', 'I', 'B');

INSERT INTO Measur VALUES
  (1, 2, 'L', 'A', 732, 0, 6, 0),
  (1, 2, 'L', 'A', 3072, 1, 1, 0),
  (1, 2, 'L', 'A', 1572, 0, 4, 0),
  (1, 2, 'L', 'A', 2572, 1, 2, 0),
  (1, 2, 'L', 'A', 1088, 0, 5, 0),
  (1, 2, 'L', 'A', 2072, 1, 3, 0),
  (1, 2, 'L', 'S', 2000, 2, 1, 12),
  (1, 2, 'L', 'S', 1500, 2, 1, 11),
  (1, 2, 'L', 'S', 3000, 1, 0, 13),
  (1, 2, 'L', 'a', 999, 0, 1, 0),
  (1, 3, 'L', 'A', 4000, 0, 1, 0),
  (1, 2, 'B', 'S', 732, 1, 1, 116),
  (1, 2, 'B', 'K', 732, 3, 1, 122);

INSERT INTO Serv_DE VALUES
  (200, 'Zweihundert', 'Stk'),
  (117, 'Langer Dienst ' || replace(printf('%.70c', '_'), '_', 'ü'), 'qm'),
  (116, 'Fassade W06', 'qm');

INSERT INTO E_KND_DE VALUES ('a', 'klein a', '1', '0'), ('B', 'Belag', '0', '0'),
  ('A', 'Anker', '0', '1');

INSERT INTO EXT_DE VALUES
  (1, 2, 'B', 411, 2, '*', 'S', '*', 'H', 0, 'Alu'),
  (1, 2, 'B', 411, 1, '*', 'S', '*', 'H', 5, 'Stahl'),
  (1, 2, 'B', 101, 1, 'S', 'S', 'Z', 'H', 0, 'Nur S und Z'),
  (1, 2, 'B', 300, 1, '*', 'K', '*', 'A', 0, 'Konsole'),
  (1, 2, 'G', 251, 1, '*', '*', '*', '*', 0, 'Seitenschutz'),
  (2, 2, 'B', 411, 1, '*', 'S', '*', 'H', 0, 'Andere Firma');

INSERT INTO Construc (Manufact_No, System_No, Ext_Kind, Ext_Typ, L_Kind, W_Kind, H_Kind, Length,
                      Width, Height, Rec_No, Art_Manufact_No, Article_ID, X_Rel, Y_Rel, Z_Rel,
                      X_Turn_Rel, Y_Turn_Rel, Z_Turn_Rel, Neighbour_Kind) VALUES
  (1, 2, 'R', 501, '*', 'S', '*', 0, 732, 2000, 1, 1, 'RAHMEN073', 0, 0, 0, 0, 0, 90, ' '),
  (1, 2, 'B', 411, '*', '*', '*', 3072, 732, 0, 2, 1, 'BOD307', 0, 0.34, 0, 0, 0, 0, 'b'),
  (1, 2, 'B', 411, '*', '*', '*', 3072, 732, 0, 1, 1, 'BOD307', 0, 0.02, 0, 0, 0, 0, ' '),
  (1, 2, 'G', 251, '*', '*', '*', 0, 0, 0, 1, 1, 'GEL-ANY', 0, 0.73, 1.0, 0, 0, 0, ' '),
  (1, 2, 'G', 251, '*', '*', '*', 3072, 0, 0, 1, 1, 'GEL307', 0, 0.73, 1.0, 0, 0, 0, ' '),
  (1, 2, 'G', 251, '*', '*', '*', 3072, 0, 0, 2, 1, 'BRD307', 0, 0.73, 0, 0, 0, 0, 'N'),
  (1, 2, 'E', 411, 'E', '*', '*', 3072, 0, 0, 1, 3, 'DST307', 0, 0.02, 0, 0, 0, 0, ' ');

INSERT INTO Art_Rel VALUES
  (1, 'BOD307', 0, '*', 0, 1, 'A', 0, 1, 'BST307'),
  (1, 'BOD307', 2, '*', 0, 1, 'A', 0, 1, 'BAL307'),
  (1, 'KUPPL', 0, '*', 0, 2, 'W', 22, 1, 'KUN022'),
  (1, 'KUPPL', 0, '*', 0, 1, 'W', 19, 1, 'KUN019'),
  (1, 'TYP', 0, '*', 411, 1, 'A', 0, 1, 'T411'),
  (1, 'TYP', 0, 'E', 411, 1, 'A', 0, 1, 'TE411'),
  (1, 'FREMD', 0, '*', 0, 1, 'A', 0, 7, 'X7');

INSERT INTO Art_DE VALUES
  (1, 'BST307', 'Stahlboden 3,07 m', 22.6, 0.03, 12.34567),
  (1, 'BAL307', 'Alu-Boden 3,07 m', 13.9, 0.03, 118.0),
  (2, 'BST307', 'Fremder Boden', 1.0, 1.0, 1.0);
)sql";

}  // namespace

// Because the script runs in one transaction, an error stops it before COMMIT and closing the
// connection rolls everything back. The SQL must not begin a transaction itself, since SQLite does
// not nest them. The added semicolon ends a last statement that lacks one.
void Execute(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        // SQLite normally hands out a handle even when opening fails, and it still has to be
        // closed; closing null does nothing.
        sqlite3_close(db);
        throw std::runtime_error("cannot create " + path);
    }
    char* error = nullptr;
    // One transaction without syncing: the file is scratch.
    const std::string script = "PRAGMA synchronous = OFF; BEGIN;\n" + sql + ";\nCOMMIT;";
    const int rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, &error);
    // Copied before sqlite3_free releases the text; the pointer stays null when the script
    // succeeds.
    const std::string message = error != nullptr ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error("fixture SQL failed: " + message);
}

// The results are ignored because closing a reader without a table merely returns CAT_NOT_OPEN.
// That happens here whenever the two Measur readers shared a table: the first call closes it for
// both.
void CloseAllTables() {
    DBScaf_X_Done();
    DBMeasur_Done();
    DBMeasurApp_Done();
    DBServ_Done();
    DBE_Knd_Done();
    DBExt_Done();
    DBConstruc_Done();
    DBArt_Rel_Done();
    DBArt_X_Done();
}

void CatalogueTest::SetUp() {
    std::string pattern = (std::filesystem::current_path() / "catalogue-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so it needs the string's writable buffer. If it
    // fails, the assertion leaves SetUp and GoogleTest skips the test body.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    db_ = dir_ + "/catalogue.db";
    // The schema has to come first, as the rows are inserted into the tables it creates.
    Execute(db_, ReadFile(std::string(CORVANE_SOURCE_DIR) + "/data/catalogue/00_schema.sql"));
    Execute(db_, kFixtureRows);
}

void CatalogueTest::TearDown() {
    CloseAllTables();
    std::error_code ignored;
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail the test.
    std::filesystem::remove_all(dir_, ignored);
}

}  // namespace catalogue_test
