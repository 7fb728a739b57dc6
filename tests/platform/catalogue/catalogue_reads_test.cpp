// Reading records: search modes, the order of a selection, walking it to
// its end, the fields each caller receives, and texts cut to their buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "catalogue_fixture.h"
#include "platform/catalogue/catalogue.h"

namespace catalogue_test {
namespace {

using CatalogueReads = CatalogueTest;

// Jumps from lead byte to lead byte and fails when the last character would run past the end. For
// "ä", two bytes with lead 0xC3, a text that stops after the lead gives i + 2 > size. Continuation
// bytes are not checked, so this finds a cut at the end and is no full validation.
bool IsWholeUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (i + length > text.size()) return false;
        i += length;
    }
    return true;
}

// Every measurement of a partial key in delivered order, through the
// kernel's reader (mode 4, then FindNext and mode 0 until the end).
std::vector<int32_t> KernelMeasures(int32_t manufacturer, int32_t system, char kind, char letter) {
    std::vector<int32_t> values;
    int32_t m = manufacturer, s = system, value = 0, anchor = 0, priority = 0, service = 0;
    char k = kind, l = letter;
    int result = DBMeasur_GetRec(4, &m, &s, &k, &l, &value, &anchor, &priority, &service);
    // Any result other than CAT_OK ends the walk, so a key without records gives an empty list. An
    // error would look the same, which is why the tests assert the opening before they call this.
    while (result == CAT_OK) {
        values.push_back(value);
        result = DBMeasur_FindNext();
        // FindNext only moves the cursor; the values change with the mode 0 read that follows, and
        // that is skipped once the end is reached.
        if (result == CAT_OK) {
            result = DBMeasur_GetRec(0, &m, &s, &k, &l, &value, &anchor, &priority, &service);
        }
    }
    return values;
}

// Priority is the seventh value of a Measur row, and lower numbers come first. For L/A the
// priorities 1 to 6 belong to 3072, 2572, 2072, 1572, 1088 and 732. For L/S, 3000 has priority 0,
// while 1500 and 2000 share priority 1 and are ordered by measurement.
TEST_F(CatalogueReads, PartialKeyComesByPriorityThenMeasurement) {
    ASSERT_EQ(DBMeasur_Init(db_.c_str(), "MEASUR"), CAT_OK);
    struct Case {
        int32_t system;
        char kind, letter;
        std::vector<int32_t> expected;
    };
    const std::vector<Case> cases = {
        {2, 'L', 'A', {3072, 2572, 2072, 1572, 1088, 732}},  // stored out of order
        {2, 'L', 'S', {3000, 1500, 2000}},                   // equal priorities: shorter first
        {2, 'L', 'a', {999}},                                // letters are case-sensitive
        {3, 'L', 'A', {4000}},
        {2, 'H', 'S', {}},
    };
    for (const Case& c : cases) {
        // Starting from a std::string makes the letters append as text; adding two chars directly
        // would give an integer.
        SCOPED_TRACE(std::string(1, c.kind) + c.letter + " of system " + std::to_string(c.system));
        EXPECT_EQ(KernelMeasures(1, c.system, c.kind, c.letter), c.expected);
    }
}

TEST_F(CatalogueReads, WalkingPastTheEndStaysAtTheEnd) {
    ASSERT_EQ(DBMeasur_Init(db_.c_str(), "MEASUR"), CAT_OK);
    // System 3 has a single L/A record, so the helper's walk leaves the cursor at the end. The
    // cursor belongs to the reader and not to the helper, so the calls below continue from there.
    ASSERT_EQ(KernelMeasures(1, 3, 'L', 'A').size(), 1u);
    EXPECT_EQ(DBMeasur_FindNext(), CAT_END);
    // The outputs start at -1, a value that the record just read does not contain, so a write by
    // the failing call would show.
    int32_t m = 0, s = 0, value = -1, anchor = -1, priority = -1, service = -1;
    char k = 0, l = 0;
    EXPECT_EQ(DBMeasur_GetRec(0, &m, &s, &k, &l, &value, &anchor, &priority, &service),
              CAT_NOT_FOUND);
    EXPECT_EQ(value, -1);  // nothing written on failure

    // A key without records leaves no current record either.
    m = 9, s = 9, k = 'L', l = 'A';
    // No fixture row has manufacturer 9. The failed search also replaces the earlier selection, so
    // the mode 0 read and FindNext after it find nothing to fall back on.
    EXPECT_EQ(DBMeasur_GetRec(4, &m, &s, &k, &l, &value, &anchor, &priority, &service),
              CAT_NOT_FOUND);
    EXPECT_EQ(DBMeasur_GetRec(0, &m, &s, &k, &l, &value, &anchor, &priority, &service),
              CAT_NOT_FOUND);
    EXPECT_EQ(DBMeasur_FindNext(), CAT_END);
}

// In mode 5 the measurement is part of the key, so width is an input here, whereas mode 4 only
// fills it. Two fixture rows share width 732 and differ in letter: B/S has anchor 1 and service
// 116, B/K has anchor 3 and service 122.
TEST_F(CatalogueReads, ExactMeasureReadsOneRecord) {
    ASSERT_EQ(DBMeasur_Init(db_.c_str(), "MEASUR"), CAT_OK);
    struct Case {
        char letter;
        int32_t width;
        int expected;
        int32_t anchor, service;
    };
    const std::vector<Case> cases = {
        {'S', 732, CAT_OK, 1, 116},
        {'K', 732, CAT_OK, 3, 122},  // same width, other letter
        {'S', 800, CAT_NOT_FOUND, -7, -7},
        {'T', 732, CAT_NOT_FOUND, -7, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("B") + c.letter + " " + std::to_string(c.width));
        // The -7 occurs in neither B row. Finding it again after a miss shows that the outputs
        // were left alone.
        int32_t m = 1, s = 2, width = c.width, anchor = -7, priority = -7, service = -7;
        char kind = 'B', letter = c.letter;
        EXPECT_EQ(DBMeasur_GetRec(5, &m, &s, &kind, &letter, &width, &anchor, &priority, &service),
                  c.expected);
        EXPECT_EQ(anchor, c.anchor);
        EXPECT_EQ(service, c.service);
        EXPECT_EQ(width, c.width);
        if (c.expected == CAT_OK) {
            // The complete key selects one record, so there is nothing to move on to.
            EXPECT_EQ(DBMeasur_FindNext(), CAT_END);
        }
    }
}

// Both readers take the same argument list, but the last two outputs are swapped between them. As
// all are int32_t pointers, the compiler cannot notice a mix-up; the differing values 0 and 13
// make it visible.
TEST_F(CatalogueReads, EachCallerGetsPriorityAndServiceInItsOwnOrder) {
    ASSERT_EQ(DBMeasur_Init(db_.c_str(), "MEASUR"), CAT_OK);
    // CAT_ALREADY_OPEN is the good outcome here: the second reader joins the table the first one
    // opened, although the name is spelled in another case.
    ASSERT_EQ(DBMeasurApp_Init(db_.c_str(), "Measur"), CAT_ALREADY_OPEN);
    // The first L/S record has priority 0 and service number 13.
    int32_t m = 1, s = 2, value = 0, anchor = 0, eighth = -1, ninth = -1;
    char kind = 'L', letter = 'S';
    ASSERT_EQ(DBMeasur_GetRec(4, &m, &s, &kind, &letter, &value, &anchor, &eighth, &ninth), CAT_OK);
    EXPECT_EQ(eighth, 0);  // kernel: priority ...
    EXPECT_EQ(ninth, 13);  // ... then service number
    ASSERT_EQ(DBMeasurApp_GetRec(4, &m, &s, &kind, &letter, &value, &anchor, &eighth, &ninth),
              CAT_OK);
    EXPECT_EQ(eighth, 13);  // program: service number ...
    EXPECT_EQ(ninth, 0);    // ... then priority

    CatMeasureRec rec{};
    // Mode 0 reads the record on which this reader's mode 4 call left the cursor. The record form
    // has named fields, so the order of outputs plays no part.
    ASSERT_EQ(DBMeasurApp_GetRecord(0, &rec), CAT_OK);
    EXPECT_EQ(rec.Measurement, 3000);
    EXPECT_EQ(rec.Priority, 0);
    EXPECT_EQ(rec.Service_No, 13);
    EXPECT_EQ(rec.Anchor_Grid, 1);
}

TEST_F(CatalogueReads, SystemRecordWithItsFourteenOutputs) {
    ASSERT_EQ(DBScaf_X_Init(db_.c_str(), "SCAFF_DE"), CAT_OK);
    // The seven numbers land in v in column order, directly after the name: 150, 10, 500, 300, 15,
    // -5, 17.
    int32_t m = 1, s = 2, v[7] = {}, scratch = -1;
    char name[CAT_SYSTEM_NAME_SIZE] = {}, letters[4] = {};
    // The kernel passes one scratch variable for the two unused outputs.
    ASSERT_EQ(
        DBScaf_X_GetRec(2, &m, &s, name, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &scratch,
                        &scratch, &letters[0], &letters[1], &letters[2], &letters[3]),
        CAT_OK);
    EXPECT_STREQ(name, "Stahl-Rahmengerüst");
    EXPECT_EQ(std::vector<int32_t>(v, v + 7),
              (std::vector<int32_t>{150, 10, 500, 300, 15, -5, 17}));
    // Both outputs point at scratch and are written in argument order: first 18, then 19, so 19
    // remains.
    EXPECT_EQ(scratch, 19);
    EXPECT_EQ(std::string(letters, 4), "RSIB");

    // A long name is cut to the buffer, never inside a character.
    s = 3;
    // Null is accepted for outputs the caller does not want.
    ASSERT_EQ(DBScaf_X_GetRec(2, &m, &s, name, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              CAT_OK);
    // The stored name has 12 plain bytes and 90 two-byte characters, 192 bytes in all. The 102
    // that remain are the 12 bytes and 45 whole characters (12 + 45 * 2).
    EXPECT_EQ(std::strlen(name), 102u);
    EXPECT_TRUE(IsWholeUtf8(name));

    // An unknown system leaves every output as it was.
    s = 7;
    v[0] = 0;
    EXPECT_EQ(DBScaf_X_GetRec(2, &m, &s, name, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              CAT_NOT_FOUND);
    // v[0] held 150 from the earlier reads and was cleared before the call, so 0 shows that the
    // failed lookup wrote nothing there.
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(s, 7);
}

TEST_F(CatalogueReads, AfterOpeningTheCursorStandsOnTheWholeTable) {
    // The extensions bar reads kinds with mode 0 right after opening.
    ASSERT_EQ(DBE_Knd_Init(db_.c_str(), "E_KND_DE"), CAT_OK);
    std::string kinds;
    char kind = 0, empty = 0, mirror = 0, name[CAT_KIND_NAME_SIZE];
    // Each round moves first and reads only if the move succeeded; otherwise the result becomes
    // CAT_END and the loop stops. No search call comes before it, so the first read depends on the
    // cursor that opening set up.
    for (int r = DBE_Knd_GetRec(0, &kind, name, &empty, &mirror); r == CAT_OK;
         r = DBE_Knd_FindNext() == CAT_OK ? DBE_Knd_GetRec(0, &kind, name, &empty, &mirror)
                                          : CAT_END) {
        kinds += kind;
    }
    // The rows were inserted as a, B, A. They come back in byte order, in which capital letters
    // precede small ones.
    EXPECT_EQ(kinds, "ABa");

    kind = 'a';
    // Mode 2 searches by the kind given in the first output argument, and the case of the letter
    // counts: 'A' is another row, named "Anker".
    ASSERT_EQ(DBE_Knd_GetRec(2, &kind, name, &empty, &mirror), CAT_OK);
    EXPECT_STREQ(name, "klein a");
    EXPECT_EQ(empty, '1');
    EXPECT_EQ(mirror, '0');

    // Systems the same way, by manufacturer and system.
    ASSERT_EQ(DBScaf_X_Init(db_.c_str(), "SCAFF_DE"), CAT_OK);
    std::vector<std::pair<int, int>> systems;
    CatSystemRec rec{};
    for (int r = DBScaf_X_GetRecord(0, &rec); r == CAT_OK;
         r = DBScaf_X_FindNext() == CAT_OK ? DBScaf_X_GetRecord(0, &rec) : CAT_END) {
        systems.emplace_back(rec.Manufact_No, rec.System_No);
    }
    // The rows were inserted as 2/2, 1/3, 1/2, so this order comes from sorting by manufacturer
    // and then by system.
    EXPECT_EQ(systems, (std::vector<std::pair<int, int>>{{1, 2}, {1, 3}, {2, 2}}));
}

TEST_F(CatalogueReads, ServicesFromTheFirstRecordOn) {
    ASSERT_EQ(DBServ_Init(db_.c_str(), "Serv_DE"), CAT_OK);
    // FindFirst places the cursor without returning a record; the loop fetches it with mode 0.
    ASSERT_EQ(DBServ_FindFirst(), CAT_OK);
    std::vector<int32_t> numbers;
    std::vector<std::string> names, units;
    int32_t number = 0;
    // The question marks are there to show that the reader leaves this argument alone; the lookups
    // further down pass null for it.
    char name[CAT_SERVICE_NAME_SIZE], unit[CAT_SERVICE_UNIT_SIZE], spare[2] = {'?', '?'};
    for (int r = DBServ_GetRec(0, &number, name, unit, spare); r == CAT_OK;
         r = DBServ_FindNext() == CAT_OK ? DBServ_GetRec(0, &number, name, unit, spare) : CAT_END) {
        numbers.push_back(number);
        names.emplace_back(name);
        units.emplace_back(unit);
    }
    EXPECT_EQ(numbers, (std::vector<int32_t>{116, 117, 200}));
    EXPECT_EQ(units, (std::vector<std::string>{"qm", "qm", "Stk"}));
    // The stored name has 14 plain bytes and 70 two-byte characters. 58 of them fit, 14 + 58 * 2 =
    // 130, and the next would need bytes 131 and 132.
    EXPECT_EQ(names[1].size(), 130u);  // 131 bytes fit; the last character would be cut
    EXPECT_TRUE(IsWholeUtf8(names[1]));
    EXPECT_EQ(std::string(spare, 2), "??");

    number = 200;
    ASSERT_EQ(DBServ_GetRec(2, &number, name, unit, nullptr), CAT_OK);
    EXPECT_STREQ(name, "Zweihundert");
    number = 201;
    EXPECT_EQ(DBServ_GetRec(2, &number, name, unit, nullptr), CAT_NOT_FOUND);
}

// A '*' in a stored row accepts any letter asked for, while another letter must be equal. "Nur S
// und Z" is stored with S, S, Z, H, so it drops out once the level is G or the length kind is E.
// "Stahl" and "Alu" have '*' in those two places and stay. The stored order is Alu, Stahl, "Nur S
// und Z"; they return by type 101 before 411, then by number 1 before 2.
TEST_F(CatalogueReads, ExtensionsOfAKindFilteredByTheFieldTheyGoOn) {
    ASSERT_EQ(DBExt_Init(db_.c_str(), "EXT_DE"), CAT_OK);
    struct Case {
        int32_t manufacturer;
        char kind, length_kind, width_kind, level_kind, field_kind;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {1, 'B', 'S', 'S', 'Z', 'H', {"Nur S und Z", "Stahl", "Alu"}},  // by type, then number
        {1, 'B', 'S', 'S', 'G', 'H', {"Stahl", "Alu"}},
        {1, 'B', 'E', 'S', 'Z', 'H', {"Stahl", "Alu"}},
        {1, 'B', 'S', 'K', 'Z', 'A', {"Konsole"}},
        {1, 'B', 'S', 'K', 'Z', 'I', {}},
        {1, 'G', 'S', 'K', 'A', 'I', {"Seitenschutz"}},
        {2, 'B', 'S', 'S', 'Z', 'H', {"Andere Firma"}},
        {1, 'b', 'S', 'S', 'Z', 'H', {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.kind) + c.length_kind + c.width_kind + c.level_kind +
                     c.field_kind);
        std::vector<std::string> names;
        int32_t manufacturer = c.manufacturer, type = 0, number = 0, service = 0, spare = -1;
        char kind = c.kind, name[CAT_EXT_NAME_SIZE];
        int r = DBExt_GetRec(2, 2, c.length_kind, c.width_kind, c.level_kind, c.field_kind,
                             &manufacturer, &kind, &type, &number, &service, name, &spare);
        while (r == CAT_OK) {
            names.emplace_back(name);
            EXPECT_EQ(kind, c.kind);
            // The variable started at -1, so the reader does set this output to 0, unlike the
            // spare argument of DBServ_GetRec.
            EXPECT_EQ(spare, 0);
            r = DBExt_FindNext();
            if (r == CAT_OK) {
                // The four filter letters are passed as 0 because mode 0 only reads the current
                // record; the selection made by the mode 2 call stays in force during the walk.
                r = DBExt_GetRec(0, 0, 0, 0, 0, 0, &manufacturer, &kind, &type, &number, &service,
                                 name, &spare);
            }
        }
        EXPECT_EQ(names, c.expected);
    }
}

// The article ids of a construction key, read with mode 10 and FindNext.
std::vector<std::string> ConstructionArticles(char ext_kind, int32_t type, char l_kind, char w_kind,
                                              int32_t length, int32_t width, int32_t height) {
    const int32_t m = 1, s = 2;
    // Each fixture row stores '*' as its height kind, so this letter does not decide any case.
    const char h_kind = 'S';
    std::vector<std::string> ids;
    char id[CAT_TEXT_SIZE];
    // Only the article id is wanted, so the other outputs are null. The key arguments have to be
    // given in mode 10.
    int r = DBConstruc_GetRec(10, &m, &s, &ext_kind, &type, &l_kind, &w_kind, &h_kind, &length,
                              &width, &height, nullptr, id, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr);
    while (r == CAT_OK) {
        ids.emplace_back(id);
        r = DBConstruc_FindNext();
        if (r == CAT_OK) {
            // Mode 0 takes the record from the cursor and needs no key, so those arguments may be
            // null too.
            r = DBConstruc_GetRec(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, id, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return ids;
}

// In a stored key '*' stands for any kind letter and 0 for any dimension. An exact length takes
// precedence over such a 0: asking for a rail of 3072 gives GEL307 and BRD307 without GEL-ANY,
// while 2572 has no row of its own and falls back to GEL-ANY. The deck rows store height 0 and
// therefore match 2000, but their width 732 does not match 1088.
TEST_F(CatalogueReads, ConstructionKeysMatchExactlyOrThroughAnyValues) {
    ASSERT_EQ(DBConstruc_Init(db_.c_str(), "Construc"), CAT_OK);
    struct Case {
        const char* label;
        char ext_kind;
        int32_t type;
        char l_kind, w_kind;
        int32_t length, width, height;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"frame: any length", 'R', 501, 'S', 'S', 0, 732, 2000, {"RAHMEN073"}},
        {"frame: other width kind", 'R', 501, 'S', 'K', 0, 732, 2000, {}},
        {"frame: other height", 'R', 501, 'S', 'S', 0, 732, 1500, {}},
        {"frame: other type", 'R', 503, 'S', 'S', 0, 732, 2000, {}},
        {"decks by record number", 'B', 411, 'S', 'S', 3072, 732, 2000, {"BOD307", "BOD307"}},
        {"decks: other width", 'B', 411, 'S', 'S', 3072, 1088, 2000, {}},
        {"rail: the specific length wins",
         'G',
         251,
         'R',
         'K',
         3072,
         362,
         1000,
         {"GEL307", "BRD307"}},
        {"rail: any other length", 'G', 251, 'S', 'S', 2572, 732, 2000, {"GEL-ANY"}},
        {"access deck: length kind E", 'E', 411, 'E', 'S', 3072, 732, 2000, {"DST307"}},
        {"access deck: length kind S", 'E', 411, 'S', 'S', 3072, 732, 2000, {}},
        {"kind letters are case-sensitive", 'b', 411, 'S', 'S', 3072, 732, 2000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ConstructionArticles(c.ext_kind, c.type, c.l_kind, c.w_kind, c.length, c.width,
                                       c.height),
                  c.expected);
    }
}

TEST_F(CatalogueReads, ConstructionRecordFields) {
    ASSERT_EQ(DBConstruc_Init(db_.c_str(), "Construc"), CAT_OK);
    const int32_t m = 1, s = 2, type = 411, length = 3072, width = 732, height = 2000;
    const char kind = 'B', l_kind = 'S', w_kind = 'S', h_kind = 'S';
    int32_t art_manufacturer = 0, rec_no = 0;
    char id[CAT_TEXT_SIZE], neighbour = 0;
    // The offsets start at -1, which no Construc row contains, so a value that was not written
    // stands out.
    float x = -1, y = -1, z = -1, xt = -1, yt = -1, zt = -1;
    ASSERT_EQ(DBConstruc_GetRec(10, &m, &s, &kind, &type, &l_kind, &w_kind, &h_kind, &length,
                                &width, &height, &art_manufacturer, id, &rec_no, &x, &y, &z, &xt,
                                &yt, &zt, &neighbour),
              CAT_OK);
    // Record 1 was inserted after record 2, so the order comes from the record number. The y
    // offsets tell the two BOD307 rows apart: 0.02 for the first, 0.34 for the second.
    EXPECT_EQ(rec_no, 1);
    EXPECT_FLOAT_EQ(y, 0.02f);
    EXPECT_EQ(neighbour, ' ');
    ASSERT_EQ(DBConstruc_FindNext(), CAT_OK);
    ASSERT_EQ(DBConstruc_GetRec(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, &art_manufacturer, id, &rec_no, &x, &y,
                                &z, &xt, &yt, &zt, &neighbour),
              CAT_OK);
    EXPECT_EQ(art_manufacturer, 1);
    EXPECT_STREQ(id, "BOD307");
    EXPECT_EQ(rec_no, 2);
    EXPECT_FLOAT_EQ(y, 0.34f);
    EXPECT_EQ(neighbour, 'b');
    EXPECT_EQ(DBConstruc_FindNext(), CAT_END);

    // The record form gives the stored key with its any-values.
    CatConstrucRec rec{};
    rec.Manufact_No = 1, rec.System_No = 2, rec.Ext_Kind = 'E', rec.Ext_Typ = 411;
    rec.L_Kind = 'E', rec.W_Kind = 'S', rec.H_Kind = 'S';
    rec.Length = 3072, rec.Width = 732, rec.Height = 2000;
    // The record is both key and result, so a successful read overwrites the key that was asked
    // for: width kind 'S' becomes '*' and width 732 becomes 0. Fill in the key again before using
    // the same record for another search.
    ASSERT_EQ(DBConstruc_GetRecord(10, &rec), CAT_OK);
    // The article's manufacturer is a field of its own; here it is 3, although the construction
    // belongs to manufacturer 1.
    EXPECT_EQ(rec.Art_Manufact_No, 3);
    EXPECT_EQ(rec.W_Kind, '*');
    EXPECT_EQ(rec.Width, 0);
}

// Related article ids of (article, Ext_No, Ext_Kind, Ext_Typ), each with its
// relation kind and value, read with mode 3 and FindNext.
std::vector<std::string> Relations(const char* article, int32_t ext_no, char ext_kind,
                                   int32_t ext_typ) {
    std::vector<std::string> out;
    int32_t manufacturer = 1, value = 0, related_manufacturer = 0;
    char kind = 0, related[CAT_TEXT_SIZE];
    int r = DBArt_Rel_GetRec(3, &manufacturer, article, &ext_no, &kind, &value, &ext_kind, &ext_typ,
                             &related_manufacturer, related);
    while (r == CAT_OK) {
        // Puts id, kind and value into one string, for example "KUN019/W19", so that a case can
        // compare them together.
        out.push_back(std::string(related) + "/" + kind + std::to_string(value));
        r = DBArt_Rel_FindNext();
        if (r == CAT_OK) {
            // The article and its construction key are left null, as the mode 3 call has already
            // made the selection.
            r = DBArt_Rel_GetRec(0, &manufacturer, nullptr, nullptr, &kind, &value, nullptr,
                                 nullptr, &related_manufacturer, related);
        }
    }
    return out;
}

// Stored keys can be general here as well: 0 for the number or type and '*' for the kind. The most
// specific match replaces the general ones instead of joining them, so TYP gives only TE411 for E
// 411 but T411 for B 411. Type 300 matches neither row. The two KUPPL rows were stored in reverse
// and come back by the number that precedes their relation kind.
TEST_F(CatalogueReads, RelationsOfAnArticleForItsConstruction) {
    ASSERT_EQ(DBArt_Rel_Init(db_.c_str(), "Art_Rel"), CAT_OK);
    struct Case {
        const char* article;
        int32_t ext_no;
        char ext_kind;
        int32_t ext_typ;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"BOD307", 1, 'B', 411, {"BST307/A0"}},
        {"BOD307", 2, 'B', 411, {"BAL307/A0"}},  // the specific number replaces the general
        {"KUPPL", 1, 'V', 6, {"KUN019/W19", "KUN022/W22"}},
        {"TYP", 1, 'E', 411, {"TE411/A0"}},
        {"TYP", 1, 'B', 411, {"T411/A0"}},
        {"TYP", 1, 'B', 300, {}},
        {"bod307", 1, 'B', 411, {}},  // ids are case-sensitive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.article) + " " + c.ext_kind + std::to_string(c.ext_typ));
        EXPECT_EQ(Relations(c.article, c.ext_no, c.ext_kind, c.ext_typ), c.expected);
    }

    // One variable for both manufacturer outputs receives the related one.
    int32_t manufacturer = 1, ext_no = 1, ext_typ = 0, value = 0;
    char kind = 0, ext_kind = 'B', related[CAT_TEXT_SIZE];
    // The manufacturer goes in as the key and the same variable is also the related manufacturer's
    // output. Its final value is 7, so the related one is written last.
    ASSERT_EQ(DBArt_Rel_GetRec(3, &manufacturer, "FREMD", &ext_no, &kind, &value, &ext_kind,
                               &ext_typ, &manufacturer, related),
              CAT_OK);
    EXPECT_EQ(manufacturer, 7);
    EXPECT_STREQ(related, "X7");

    // An id longer than the text size must simply miss; it may not be shortened and then matched.
    const std::string too_long(CAT_TEXT_SIZE + 10, 'B');
    // The previous call left 7 in this variable, so the key has to be set again.
    manufacturer = 1;
    EXPECT_EQ(DBArt_Rel_GetRec(3, &manufacturer, too_long.c_str(), &ext_no, &kind, &value,
                               &ext_kind, &ext_typ, &manufacturer, related),
              CAT_NOT_FOUND);
}

// BST307 exists for manufacturers 1 and 2 with different data, so the id alone does not identify
// an article; mode 2 searches by both.
TEST_F(CatalogueReads, ArticlesByManufacturerAndId) {
    ASSERT_EQ(DBArt_X_Init(db_.c_str(), "Art_DE"), CAT_OK);
    int32_t manufacturer = 1;
    char name[CAT_TEXT_SIZE] = "unchanged";
    float weight = -1, time = -1, price = -1;
    ASSERT_EQ(DBArt_X_GetRec(2, &manufacturer, "BST307", name, &weight, &time, &price), CAT_OK);
    EXPECT_STREQ(name, "Stahlboden 3,07 m");
    EXPECT_FLOAT_EQ(weight, 22.6f);
    EXPECT_FLOAT_EQ(time, 0.03f);
    EXPECT_FLOAT_EQ(price, 12.34567f);

    manufacturer = 2;
    ASSERT_EQ(DBArt_X_GetRec(2, &manufacturer, "BST307", name, &weight, &time, &price), CAT_OK);
    EXPECT_STREQ(name, "Fremder Boden");

    manufacturer = 3;
    // The buffer still holds the last name found, so it is reset to make a write by the failing
    // lookup visible.
    std::strcpy(name, "unchanged");
    EXPECT_EQ(DBArt_X_GetRec(2, &manufacturer, "BST307", name, &weight, &time, &price),
              CAT_NOT_FOUND);
    EXPECT_STREQ(name, "unchanged");
    EXPECT_EQ(manufacturer, 3);

    CatArticleRec rec{};
    rec.Manufact_No = 1;
    std::strcpy(rec.Article_ID, "BAL307");
    // The record form takes its key from the record's own Manufact_No and Article_ID, which must
    // therefore be filled before the call.
    ASSERT_EQ(DBArt_X_GetRecord(2, &rec), CAT_OK);
    EXPECT_DOUBLE_EQ(rec.Price, 118.0);
}

}  // namespace
}  // namespace catalogue_test
