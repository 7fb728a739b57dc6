// The catalogue that ships: every table the program, the kernel and the
// views read holds what the built-in presettings (manufacturer 1, system 2)
// need, and every construction resolves to priced articles.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "catalogue_fixture.h"
#include "platform/catalogue/catalogue.h"

namespace catalogue_test {
namespace {

constexpr int32_t kManufacturer = 1;
constexpr int32_t kSystem = 2;

// The table functions take no handle: the open table and its current record live behind them and
// outlast a test. An ASSERT leaves the test body before its own Done call, so TearDown closes
// whatever is still open.
class BuiltCatalogue : public ::testing::Test {
protected:
    void TearDown() override { CloseAllTables(); }
    const char* db() const { return db_.c_str(); }

private:
    const std::string db_ = CATALOGUE_DB;
};

// Collects the measures of one system, kind and letter in the order in which the table delivers
// them. The measure table must already be open. Callers rely on the order, since front() stands
// for the preferred measure. A failed first read gives an empty list, so an error looks the same
// as no match.
std::vector<CatMeasureRec> Measures(int32_t system, char kind, char letter) {
    std::vector<CatMeasureRec> out;
    CatMeasureRec rec{};
    // The record is both search key and result. It starts zeroed, so the fields not set here hold
    // no stray values.
    rec.Manufact_No = kManufacturer, rec.System_No = system, rec.Kind = kind;
    rec.Letter = letter;
    // The first call starts from the key in rec; after that FindNext moves on and mode 0 reads the
    // record reached. When FindNext finds nothing more, r becomes CAT_END and the loop stops
    // without reading again.
    for (int r = DBMeasur_GetRecord(4, &rec); r == CAT_OK;
         r = DBMeasur_FindNext() == CAT_OK ? DBMeasur_GetRecord(0, &rec) : CAT_END) {
        out.push_back(rec);
    }
    return out;
}

// Keeps only the lengths, for membership tests; order and duplicates are lost.
std::set<int32_t> Values(const std::vector<CatMeasureRec>& records) {
    std::set<int32_t> out;
    for (const auto& r : records) out.insert(r.Measurement);
    return out;
}

TEST_F(BuiltCatalogue, SystemRecordInEveryLanguage) {
    for (const char* table : {"SCAFF_DE", "SCAFF_EN"}) {
        SCOPED_TRACE(table);
        ASSERT_EQ(DBScaf_X_Init(db(), table), CAT_OK);
        for (const int32_t system : {kSystem, 4}) {
            // A fresh record for each system, so that values read for the previous one cannot
            // satisfy the checks.
            CatSystemRec rec{};
            rec.Manufact_No = kManufacturer, rec.System_No = system;
            ASSERT_EQ(DBScaf_X_GetRecord(CAT_MODE_EXACT, &rec), CAT_OK);
            EXPECT_NE(rec.SysValue1, 0);  // 0 reads as a missing system
            EXPECT_GT(rec.SysValue2, 0);
            EXPECT_GT(rec.SysValue3, 0);
            EXPECT_GT(rec.SysValue4, 0);
            EXPECT_NE(rec.SysValue6, 0);
            EXPECT_STRNE(rec.Name, "");
        }
        // Closed inside the loop because the next round opens the other language through the same
        // functions.
        EXPECT_EQ(DBScaf_X_Done(), CAT_OK);
    }
}

TEST_F(BuiltCatalogue, MeasuresOfEveryKindTheCallersRead) {
    ASSERT_EQ(DBMeasur_Init(db(), "MEASUR"), CAT_OK);
    const std::vector<std::pair<char, char>> kinds = {
        {'L', 'S'}, {'L', 'E'}, {'L', 'R'}, {'L', 'U'}, {'L', 'K'}, {'L', 'A'}, {'L', 'G'},
        {'H', 'S'}, {'H', 'A'}, {'H', 'P'}, {'B', 'S'}, {'B', 'K'}, {'B', 'T'}};
    for (const int32_t system : {kSystem, 4}) {
        // 13 pairs for two systems make 26 lookups. EXPECT lets the loop go on, so one run names
        // each gap.
        for (const auto& [kind, letter] : kinds) {
            SCOPED_TRACE(std::string(1, kind) + letter + " system " + std::to_string(system));
            EXPECT_FALSE(Measures(system, kind, letter).empty());
        }
    }

    // End bays longest first; the leading run may carry anchors.
    const auto a = Measures(kSystem, 'L', 'A');
    // The comparison is strict, so two end bays of equal length fail as well as a wrong order.
    for (std::size_t i = 1; i < a.size(); ++i) EXPECT_GT(a[i - 1].Measurement, a[i].Measurement);
    EXPECT_GE(a.front().Anchor_Grid, 1);

    // The presettings' lengths are catalogue lengths of their kind.
    const std::map<char, std::set<int32_t>> presettings = {
        {'S', {3072, 2572, 2072}},
        {'E', {3072, 2572, 2072}},
        {'R', {2572, 2072, 1572, 1088, 732, 70}}};
    for (const auto& [letter, lengths] : presettings) {
        const auto catalogue = Values(Measures(kSystem, 'L', letter));
        for (const int32_t length : lengths) EXPECT_TRUE(catalogue.contains(length)) << length;
    }
    // The standard bay is marked by nothing but its place: it is the first record delivered.
    EXPECT_EQ(Measures(kSystem, 'L', 'S').front().Measurement, 3072);  // the standard bay

    // A bridging ledger spans a whole number of standard bays.
    const auto standard = Values(Measures(kSystem, 'L', 'S'));
    // For these records Anchor_Grid is used as the number of bays spanned. A ledger of 6144 with a
    // grid of 2 gives 3072 without remainder, and 3072 must then be a standard length.
    for (const auto& u : Measures(kSystem, 'L', 'U')) {
        // Has to stop the test, because a grid of 0 would lead to a division by zero in the next
        // lines.
        ASSERT_GT(u.Anchor_Grid, 0);
        EXPECT_EQ(u.Measurement % u.Anchor_Grid, 0) << u.Measurement;
        EXPECT_TRUE(standard.contains(u.Measurement / u.Anchor_Grid)) << u.Measurement;
    }

    // The presettings' level: width 732 as main field, height 2000 as standard.
    CatMeasureRec width{};
    width.Manufact_No = kManufacturer, width.System_No = kSystem, width.Kind = 'B';
    width.Letter = 'S', width.Measurement = 732;
    // Here the measurement belongs to the key, unlike in Measures(), which fetches all lengths of
    // a letter.
    ASSERT_EQ(DBMeasur_GetRecord(CAT_MODE_MEASURE, &width), CAT_OK);
    // Both fields were zero in the key, so a positive value must come from the record found.
    EXPECT_GT(width.Anchor_Grid, 0);
    EXPECT_GT(width.Service_No, 0);
    EXPECT_EQ(Measures(kSystem, 'H', 'S').front().Measurement, 2000);
}

// Every service number the catalogue refers to, from measures and extensions.
std::set<int32_t> ReferencedServices(const char* db) {
    // Walks two whole tables and opens and closes both itself, so the caller needs neither open.
    // The result is a set because many records may name the same service.
    std::set<int32_t> out;
    // EXPECT and not ASSERT, since ASSERT returns without a value and works only in void
    // functions.
    EXPECT_EQ(DBMeasur_Init(db, "Measur"), CAT_OK);
    CatMeasureRec m{};
    // Reading with mode 0 straight after Init begins at the first record, so no key is needed for
    // a full walk.
    for (int r = DBMeasur_GetRecord(0, &m); r == CAT_OK;
         r = DBMeasur_FindNext() == CAT_OK ? DBMeasur_GetRecord(0, &m) : CAT_END) {
        // 0 means that the measure has no service and must not be looked up as a number.
        if (m.Service_No != 0) out.insert(m.Service_No);
    }
    DBMeasur_Done();
    EXPECT_EQ(DBExt_Init(db, "EXT_DE"), CAT_OK);
    CatExtensionRec e{};
    for (int r = DBExt_GetRecord(0, &e); r == CAT_OK;
         r = DBExt_FindNext() == CAT_OK ? DBExt_GetRecord(0, &e) : CAT_END) {
        if (e.Service_No != 0) out.insert(e.Service_No);
    }
    DBExt_Done();
    return out;
}

TEST_F(BuiltCatalogue, ServicesInBothLanguagesWithTheirUnits) {
    // Kept per table name so that the two languages can be compared after both tables are closed.
    std::map<std::string, std::set<int32_t>> numbers;
    for (const char* table : {"Serv_DE", "Serv_EN"}) {
        SCOPED_TRACE(table);
        ASSERT_EQ(DBServ_Init(db(), table), CAT_OK);
        ASSERT_EQ(DBServ_FindFirst(), CAT_OK);
        CatServiceRec rec{};
        for (int r = DBServ_GetRecord(0, &rec); r == CAT_OK;
             r = DBServ_FindNext() == CAT_OK ? DBServ_GetRecord(0, &rec) : CAT_END) {
            numbers[table].insert(rec.Service_No);
            EXPECT_TRUE(std::string(rec.Unit) == "qm" || std::string(rec.Unit) == "m" ||
                        std::string(rec.Unit) == "Stk")
                << rec.Service_No << " " << rec.Unit;
        }
        DBServ_Done();
    }
    // The numbers must match exactly, so that a service chosen in one language is also found in
    // the other.
    EXPECT_EQ(numbers["Serv_DE"], numbers["Serv_EN"]);
    auto needed = ReferencedServices(db());
    // Added by hand so that they are checked even if no measure or extension refers to them.
    needed.insert({141, 151});  // the presettings' bridging, the access parts
    // Looking in the German table is enough here, as the comparison above covers the English one.
    for (const int32_t number : needed) EXPECT_TRUE(numbers["Serv_DE"].contains(number)) << number;
}

TEST_F(BuiltCatalogue, ExtensionsOfThePresettings) {
    // The order of the members matters: the lists below fill them by position, so {'E', 411, 4} is
    // kind E, type 411, number 4.
    struct Extension {
        char kind;
        int32_t type, number;
    };
    // The built-in presettings' extensions per level kind (field kind H,
    // width kind S).
    const std::map<char, std::vector<Extension>> presettings = {{'G',
                                                                 {{'R', 501, 1},
                                                                  {'B', 411, 1},
                                                                  {'U', 6, 1},
                                                                  {'V', 6, 1},
                                                                  {'S', 271, 1},
                                                                  {'G', 251, 1},
                                                                  {'D', 6, 1},
                                                                  {'M', 101, 1}}},
                                                                {'Z',
                                                                 {{'R', 501, 1},
                                                                  {'B', 411, 1},
                                                                  {'U', 6, 1},
                                                                  {'V', 6, 1},
                                                                  {'S', 271, 1},
                                                                  {'E', 411, 4},
                                                                  {'G', 251, 1},
                                                                  {'D', 6, 1}}},
                                                                {'A',
                                                                 {{'R', 516, 1},
                                                                  {'B', 411, 1},
                                                                  {'V', 6, 1},
                                                                  {'S', 271, 1},
                                                                  {'E', 411, 4},
                                                                  {'G', 251, 1},
                                                                  {'D', 6, 1},
                                                                  {'N', 521, 1}}}};
    for (const char* kinds_table : {"E_KND_DE", "E_KND_EN"}) {
        ASSERT_EQ(DBE_Knd_Init(db(), kinds_table), CAT_OK);
        CatExtKindRec b{};
        // Kind B stands as a sample for the whole table; the other kinds are not looked up here.
        b.Kind = 'B';
        EXPECT_EQ(DBE_Knd_GetRecord(CAT_MODE_EXACT, &b), CAT_OK) << kinds_table;
        DBE_Knd_Done();
    }
    for (const char* table : {"EXT_DE", "EXT_EN"}) {
        ASSERT_EQ(DBExt_Init(db(), table), CAT_OK);
        for (const auto& [level, extensions] : presettings) {
            // Three levels with eight extensions each, in two languages, make 48 searches.
            for (const Extension& e : extensions) {
                SCOPED_TRACE(std::string(table) + " level " + level + " " + e.kind + " " +
                             std::to_string(e.type));
                CatExtensionRec rec{};
                // Type and number stay out of the key, because several records can share the rest
                // of it. The loop below compares them record by record.
                rec.Manufact_No = kManufacturer, rec.System_No = kSystem, rec.Ext_Kind = e.kind;
                rec.L_Kind = 'S', rec.W_Kind = 'S', rec.Level_Kind = level, rec.Field_Kind = 'H';
                bool found = false;
                // After a hit the step expression still runs once before the condition ends the
                // loop. By then rec may hold the next record, so only found may be used
                // afterwards.
                for (int r = DBExt_GetRecord(CAT_MODE_EXACT, &rec); r == CAT_OK && !found;
                     r = DBExt_FindNext() == CAT_OK ? DBExt_GetRecord(0, &rec) : CAT_END) {
                    // Both must match: for {'E', 411, 4} a record of type 411 with number 1 is not
                    // enough.
                    found = rec.Ext_Typ == e.type && rec.Ext_No == e.number;
                }
                EXPECT_TRUE(found);
            }
        }
        DBExt_Done();
    }
}

TEST_F(BuiltCatalogue, ConstructionsOfARiggedBay) {
    ASSERT_EQ(DBConstruc_Init(db(), "Construc"), CAT_OK);
    // Filled by position in the lists below: kind and type, then the three kind letters, then
    // length, width and height.
    struct Component {
        char kind;
        int32_t type;
        char l_kind, w_kind, h_kind;
        int32_t length, width, height;
    };
    // Frames, bases, anchors and brackets are looked up with length 0, the others with a length
    // such as 3072. The loops below add 6 * 2 * 2 = 24 and 3 entries to these 11, which makes 38
    // lookups.
    std::vector<Component> components = {
        {'R', 501, 'S', 'S', 'S', 0, 732, 2000},  // frame
        {'R', 516, 'S', 'S', 'A', 0, 732, 1000},  // bottom frame of an adjusting level
        {'N', 521, 'S', 'S', 'A', 0, 732, 1000},  // base
        {'S', 271, 'S', 'S', 'S', 0, 732, 2000},  // end guard
        {'V', 6, 'S', 'S', 'S', 0, 732, 2000},    // anchor
        {'M', 101, 'S', 'S', 'S', 0, 732, 2000},  // top guard-rail post
        {'E', 411, 'E', 'S', 'S', 3072, 732, 2000},
        {'D', 6, 'S', 'S', 'S', 3072, 732, 2000},
        {'R', 501, 'S', 'K', 'S', 0, 362, 2000},  // bracket
        {'B', 411, 'S', 'K', 'S', 2572, 362, 2000},
        {'R', 501, 'S', 'T', 'S', 0, 1088, 2000},  // roof-catch bracket
    };
    for (const int32_t length : {3072, 2572, 2072, 1572, 1088, 732}) {
        for (const int32_t width : {732, 1088}) {
            components.push_back({'B', 411, 'S', 'S', 'S', length, width, 2000});
            components.push_back({'G', 251, 'S', 'S', 'S', length, width, 2000});
        }
    }
    // Twice the standard lengths of the presettings: 2 * 3072, 2 * 2572 and 2 * 2072.
    for (const int32_t length : {6144, 5144, 4144}) {
        components.push_back({'U', 6, 'U', 'U', 'S', length, 732, 2000});
    }
    for (const Component& c : components) {
        SCOPED_TRACE(std::string(1, c.kind) + std::to_string(c.type) + " " +
                     std::to_string(c.length) + " x " + std::to_string(c.width) + " x " +
                     std::to_string(c.height));
        CatConstrucRec rec{};
        rec.Manufact_No = kManufacturer, rec.System_No = kSystem, rec.Ext_Kind = c.kind;
        rec.Ext_Typ = c.type, rec.L_Kind = c.l_kind, rec.W_Kind = c.w_kind, rec.H_Kind = c.h_kind;
        rec.Length = c.length, rec.Width = c.width, rec.Height = c.height;
        // EXPECT reports each missing construction in one run, and the trace above tells which one
        // it was.
        EXPECT_EQ(DBConstruc_GetRecord(CAT_MODE_CONSTRUCTION, &rec), CAT_OK);
    }
}

// Every construction article turns into articles of both article tables
// for every deck variant, access variant and wrench size.
TEST_F(BuiltCatalogue, EveryConstructionArticleIsAPricedArticle) {
    ASSERT_EQ(DBConstruc_Init(db(), "Construc"), CAT_OK);
    // Both tables stay open together. Each keeps its own position, so the inner walk through the
    // relations does not disturb the outer one through the constructions.
    ASSERT_EQ(DBArt_Rel_Init(db(), "Art_Rel"), CAT_OK);
    // Many constructions lead to the same article; the set has each one checked only once per
    // language.
    std::set<std::pair<int32_t, std::string>> articles;
    int constructions = 0;
    CatConstrucRec c{};
    for (int r = DBConstruc_GetRecord(0, &c); r == CAT_OK;
         r = DBConstruc_FindNext() == CAT_OK ? DBConstruc_GetRecord(0, &c) : CAT_END) {
        ++constructions;
        for (const int32_t ext_no : {1, 2, 3, 4}) {
            std::set<int32_t> wrench_sizes;
            int relations = 0;
            // Built anew for each variant, because the inner loop overwrites the key with the
            // records it reads.
            CatArtRelRec rel{};
            rel.Manufact_No = c.Art_Manufact_No;
            // Copies at most the size of the field and always ends it with a zero.
            std::snprintf(rel.Article_ID, sizeof rel.Article_ID, "%s", c.Article_ID);
            rel.Ext_No = ext_no, rel.Ext_Kind = c.Ext_Kind, rel.Ext_Typ = c.Ext_Typ;
            for (int q = DBArt_Rel_GetRecord(CAT_MODE_RELATIONS, &rel); q == CAT_OK;
                 q = DBArt_Rel_FindNext() == CAT_OK ? DBArt_Rel_GetRecord(0, &rel) : CAT_END) {
                ++relations;
                // In relations of kind W, Rel_Value holds the wrench size.
                if (rel.Rel_Kind == 'W') wrench_sizes.insert(rel.Rel_Value);
                articles.emplace(rel.Rel_Manufact_No, rel.Rel_Article_ID);
            }
            EXPECT_GT(relations, 0) << c.Article_ID;
            // An article without such relations passes. One that has them must offer both sizes,
            // since 19 alone would leave the choice of 22 without parts.
            if (!wrench_sizes.empty()) {
                EXPECT_EQ(wrench_sizes, (std::set<int32_t>{19, 22})) << c.Article_ID;
            }
        }
    }
    // Without this, an empty or cut-off table would pass, because the loops above would have
    // little or nothing to check.
    EXPECT_GT(constructions, 100);
    for (const char* table : {"Art_DE", "Art_EN"}) {
        ASSERT_EQ(DBArt_X_Init(db(), table), CAT_OK);
        for (const auto& [manufacturer, id] : articles) {
            SCOPED_TRACE(std::string(table) + " " + id);
            // The call takes the manufacturer through a pointer to non-const, while the entries of
            // the set are constant, so it gets a copy.
            int32_t m = manufacturer;
            char name[CAT_TEXT_SIZE];
            // Starting at zero makes the checks below fail if the call reports success without
            // filling a value.
            float weight = 0, time = 0, price = 0;
            // Must end the test on failure, because name is not initialised and is read right
            // after.
            ASSERT_EQ(DBArt_X_GetRec(CAT_MODE_EXACT, &m, id.c_str(), name, &weight, &time, &price),
                      CAT_OK);
            EXPECT_STRNE(name, "");
            EXPECT_GT(weight, 0.0f);
            EXPECT_GT(time, 0.0f);
            EXPECT_GT(price, 0.0f);
        }
        DBArt_X_Done();
    }
}

TEST_F(BuiltCatalogue, ListCommandShowsTheKernelsEndBayOrder) {
    // Runs the list program as a process of its own, so its arguments, output and exit status are
    // tested as a user meets them. Its error output is discarded and only standard output is
    // compared.
    const std::string command = std::string(CATALOGUE_LIST) + " --db " + db() +
                                " Measur --manufacturer 1 --system 2 --kind L --letter A"
                                " --caller program 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> lines;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) lines.emplace_back(line);
    // pclose waits for the program and returns its wait status, which is 0 only for a normal exit
    // with code 0.
    ASSERT_EQ(pclose(pipe), 0);
    // The heading and six end bays. The assertion guards the access to lines[6].
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0],
              "Manufact_No\tSystem_No\tKind\tLetter\tMeasurement\tAnchor_Grid\tPriority\t"
              "Service_No\n");
    EXPECT_EQ(lines[1], "1\t2\tL\tA\t3072\t1\t1\t0\n");
    // From the first row to the last the length falls from 3072 to 732 while the priority rises
    // from 1 to 6.
    EXPECT_EQ(lines[6], "1\t2\tL\tA\t732\t0\t6\t0\n");

    FILE* refused = popen(
        (std::string(CATALOGUE_LIST) + " --db " + db() + " Serv_XYZW 2>/dev/null").c_str(), "r");
    ASSERT_NE(refused, nullptr);
    // Reads to the end and drops the text. Closing the pipe early could end the program by a
    // signal while it writes, and the exit code would be lost.
    while (std::fgets(line, sizeof line, refused) != nullptr) {
    }
    // The exit code is only a part of the wait status: on Linux an exit with 1 arrives as 256, so
    // it has to be extracted before comparing.
    EXPECT_EQ(WEXITSTATUS(pclose(refused)), 1);
}

}  // namespace
}  // namespace catalogue_test
