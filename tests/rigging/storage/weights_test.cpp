// Weights, times and prices of the field records and the two article lists,
// from an export file and a small system database written by each test.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "rigging/storage/field_store.h"
#include "tests/rigging/storage/storage_fixture.h"

namespace {

namespace fs = std::filesystem;
using bravik::TFieldRecC;
using bravik::TFieldRecStorage;
using storagetest::ExportPart;
using storagetest::Field;
using storagetest::ReadText;

class StorageWeights : public storagetest::InstallTest {
protected:
    void SetUp() override {
        InstallTest::SetUp();
        MakeDb();
        // A stripe of columns 0 to 2 and one level, a bay and a post line.
        store_.Add(Field(1, 1, 3, 1));
        store_.Add(Field(1, 0, 1, 0));
        store_.Add(Field(1, 0, 2, 0));
    }

    void MakeDb() {
        fs::remove(SystemDb());
        storagetest::MakeSystemDb(
            SystemDb(),
            {
                {"L.RST200073", "RST200073", "Stahlrahmen 2,00 x 0,73 m", 2, 1, 5, 18.6, 216, 96.5},
                {"L.BST307", "BST307", "Stahlboden 3,07 m", 2, 1, 7, 22.6, 108, 61.5},
                {"L.GEL", "GEL", "Geländer \"neu\"", 2, 0, 2, 4.0, 72, 10.0},
                {"L.BST307", "BST307A", "Alu-Boden 3,07 m", 4, 1, 7, 9.5, 90, 80.0},
            });
    }

    // The export under a name the reader finds in any letter case.
    void Export(const std::vector<ExportPart>& parts) {
        storagetest::WriteText(Import("polling.XML"), storagetest::PollingXml(parts));
    }
    void Update(const std::string& isSchutz = "", const std::string& title = "de-DE") {
        store_.UpdateWeightTimePrice(base_, title, isSchutz);
    }
    const TFieldRecC& Rec(int32_t depth, int32_t column, int32_t level) {
        return *store_.FindFieldRec(1, depth, column, level);
    }
    std::string Articles() const { return ReadText(InstallTest::Export("Artcles.csv")); }
    std::string Missing() const { return ReadText(InstallTest::Export("MissingArtcles.txt")); }

    TFieldRecStorage store_;
};

TEST_F(StorageWeights, PartsAreTotalledOnTheirRecordsAndListedOnce) {
    Export({
        {1, 1, 0, "L.RST200073"},
        {1, 1, 0, "L.RST200073"},
        {1, 1, 0, "L.BST307"},
        {1, 2, 0, "L.RST200073"},
        {1, 3, 1, "L.GEL"},             // the stripe record's counts: it collects this part
        {1, 1, 0, "L.BST307", 116, 4},  // another system's article of the same part name
        {2, 1, 0, "L.RST200073"},       // no record at this place
    });
    Update();

    const TFieldRecC& bay = Rec(0, 1, 0);
    EXPECT_DOUBLE_EQ(bay.Weight, 2 * 18.6 + 22.6 + 9.5);
    EXPECT_DOUBLE_EQ(bay.Time, 2 * 216 + 108 + 90);
    EXPECT_DOUBLE_EQ(bay.Price, 2 * 96.5 + 61.5 + 80.0);
    EXPECT_DOUBLE_EQ(Rec(0, 2, 0).Weight, 18.6);
    EXPECT_DOUBLE_EQ(Rec(1, 3, 1).Price, 10.0);
    EXPECT_EQ(store_.SystemDatabaseName(), SystemDb());

    // Ascending first group, descending second; quotes in a text doubled.
    EXPECT_EQ(Articles(),
              "ID,Indent,ManufactNo,SystemNo,Articel,ArticelNo,Time,Weight,Price,Count\r\n"
              "\"\",\"L.GEL\",1,2,\"Geländer \"\"neu\"\"\",\"GEL\",72.00,4.00,10.00,1\r\n"
              "\"\",\"L.BST307\",1,2,\"Stahlboden 3,07 m\",\"BST307\",108.00,22.60,61.50,1\r\n"
              "\"\",\"L.BST307\",1,4,\"Alu-Boden 3,07 m\",\"BST307A\",90.00,9.50,80.00,1\r\n"
              "\"\",\"L.RST200073\",1,2,\"Stahlrahmen 2,00 x 0,73 m\",\"RST200073\",216.00,18.60,"
              "96.50,3\r\n");
    EXPECT_EQ(Missing(), "");
}

// An export found not to be plain UTF-8 only after its parts (a Windows-1252
// byte at the end) is read again from the start: each part still counts once.
TEST_F(StorageWeights, AnExportReadAgainCountsEachPartOnce) {
    std::string xml = storagetest::PollingXml(
        {{1, 1, 0, "L.BST307"}, {1, 1, 0, "L.BST307"}, {1, 2, 0, "L.XYZ"}});
    xml.insert(xml.rfind("</Tekrin>"),
               "<!--" + std::string(300000, '.') + "--><!-- Gr\xFC\xDF" "e -->");
    storagetest::WriteText(Import("polling.XML"), xml);
    Update();
    EXPECT_DOUBLE_EQ(Rec(0, 1, 0).Weight, 2 * 22.6);
    EXPECT_EQ(Missing(), "1,2,=\"L.XYZ\"\r\n");
    EXPECT_NE(Articles().find("\"BST307\",108.00,22.60,61.50,2\r\n"), std::string::npos)
        << Articles();
}

TEST_F(StorageWeights, SumsStartFromWhatTheRecordsHold) {
    store_.GetItems(1).Weight = 1.0;
    Export({{1, 1, 0, "L.BST307"}});
    Update();
    EXPECT_DOUBLE_EQ(Rec(0, 1, 0).Weight, 23.6);
}

TEST_F(StorageWeights, PartsWithoutArticleAreListedOncePerPart) {
    Export({{1, 1, 0, "L.XYZ"},
            {1, 1, 0, "L.XYZ"},
            {1, 2, 0, "L.Q&quot;1"},
            {1, 2, 0, "L.RST200073", 116, 4}});  // the article exists for system 2 only
    Update();
    EXPECT_EQ(Missing(),
              "1,2,=\"L.XYZ\"\r\n1,2,=\"L.XYZ\"\r\n1,2,=\"L.Q\"\"1\"\r\n"
              "1,4,=\"L.RST200073\"\r\n");
    EXPECT_EQ(Articles(), "");  // no article found: not even a header
    EXPECT_EQ(Rec(0, 1, 0).Weight, 0.0);
}

TEST_F(StorageWeights, ProtectivePartsMarkTheirRecords) {
    Export({{1, 1, 0, "L.BST307", 23},
            {1, 2, 0, "L.BST307", 116},
            {1, 3, 1, "L.XYZ", 17}});  // counts without an article too
    struct Case {
        std::string isSchutz;
        bool bay, post, stripe;
    };
    for (const Case& c : {Case{"17, 23", true, false, true}, Case{"", false, false, false},
                          Case{"x", false, false, false}}) {
        for (size_t i = 0; i < store_.Count(); ++i) store_.GetItems(i).IsSchutz = false;
        Update(c.isSchutz);
        EXPECT_EQ(Rec(0, 1, 0).IsSchutz, c.bay) << c.isSchutz;
        EXPECT_EQ(Rec(0, 2, 0).IsSchutz, c.post) << c.isSchutz;
        EXPECT_EQ(Rec(1, 3, 1).IsSchutz, c.stripe) << c.isSchutz;
    }
}

TEST_F(StorageWeights, WithoutTheExportNothingChangesAndBothListsAreEmpty) {
    fs::remove(SystemDb());  // not needed then
    Update("17");
    EXPECT_EQ(Rec(0, 1, 0).Weight, 0.0);
    EXPECT_EQ(Articles(), "");
    EXPECT_EQ(Missing(), "");
}

TEST_F(StorageWeights, AFailedLoadStillWritesTheLists) {
    struct Case {
        std::string what;
        std::function<void()> breakIt;
        std::string title;
    };
    const std::vector<Case> cases = {
        {"export is no XML", [&] { storagetest::WriteText(Import("polling.XML"), "<Tekrin"); },
         "de-DE"},
        {"no system database", [&] { fs::remove(SystemDb()); }, "de-DE"},
        {"a language without column", [] {}, "fr-FR"},
    };
    for (const Case& c : cases) {
        MakeDb();
        Export({{1, 1, 0, "L.BST307"}, {1, 1, 0, "L.XYZ"}});
        storagetest::WriteText(InstallTest::Export("Artcles.csv"), "old");
        storagetest::WriteText(InstallTest::Export("MissingArtcles.txt"), "old");
        c.breakIt();
        EXPECT_ANY_THROW(Update("", c.title)) << c.what;
        EXPECT_EQ(Articles(), "") << c.what;
        EXPECT_EQ(Missing(), "") << c.what;
        EXPECT_EQ(Rec(0, 1, 0).Weight, 0.0) << c.what;
    }
}

TEST_F(StorageWeights, WithoutALanguageTheGermanTextsAreRead) {
    MakeDb();
    Export({{1, 1, 0, "L.BST307"}, {1, 1, 0, "L.XYZ"}});
    Update("", "");
    EXPECT_EQ(Articles(),
              "ID,Indent,ManufactNo,SystemNo,Articel,ArticelNo,Time,Weight,Price,Count\r\n"
              "\"\",\"L.BST307\",1,2,\"Stahlboden 3,07 m\",\"BST307\",108.00,22.60,61.50,1\r\n");
    EXPECT_EQ(Missing(), "1,2,=\"L.XYZ\"\r\n");
    EXPECT_DOUBLE_EQ(Rec(0, 1, 0).Weight, 22.6);
}

TEST_F(StorageWeights, AMissingExportFolderIsReported) {
    fs::remove_all(base_ / "Export");
    Export({{1, 1, 0, "L.BST307"}});
    EXPECT_THROW(Update(), platform::IoError);
    EXPECT_FALSE(fs::exists(base_ / "Export"));

    // Both failures are told when the lists cannot be written after a
    // failed load.
    storagetest::WriteText(Import("polling.XML"), "<Tekrin");
    try {
        Update();
        ADD_FAILURE() << "no error";
    } catch (const bravik::StorageError& e) {
        EXPECT_NE(std::string(e.what()).find("Artcles.csv"), std::string::npos) << e.what();
    }
}

}  // namespace
