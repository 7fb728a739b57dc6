// Weights, times and prices of the field records and the two article lists,
// with a stand-in parts reader and article table.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/base/files.h"
#include "rigging/storage/field_store.h"
#include "tests/rigging/storage/storage_fixture.h"

namespace {

namespace fs = std::filesystem;
using bravik::Article;
using bravik::TFieldRecC;
using bravik::TFieldRecStorage;
using storagetest::Field;
using storagetest::Part;

Article MakeArticle(std::string id, std::string part, std::string text, std::string number,
                    int32_t group1, int32_t group2, double weight, double time, double price) {
    Article a;
    a.ID = std::move(id);
    a.Part = std::move(part);
    a.ManufactNo = 1;
    a.SystemNo = 2;
    a.Articel = std::move(text);
    a.ArticelNo = std::move(number);
    a.Group_No1 = group1;
    a.Group_No2 = group2;
    a.Weight = weight;
    a.Time = time;
    a.Price = price;
    a.Count = 99;  // a loaded article starts counting at 0
    return a;
}

class StorageWeights : public storagetest::InstallTest {
protected:
    void SetUp() override {
        InstallTest::SetUp();
        parts_ = std::make_shared<storagetest::FakeParts>();
        articles_ = std::make_shared<storagetest::FakeArticles>();
        articles_->Put(MakeArticle("A-1", "RST200073", "Stahlrahmen 2,00 x 0,73 m", "R2073", 1, 5,
                                   18.6, 36, 96.5));
        articles_->Put(
            MakeArticle("A-2", "BST307", "Stahlboden 3,07 m", "B307", 1, 7, 22.6, 18, 61.5));
        articles_->Put(
            MakeArticle("A-3", "GEL", "Geländer \"neu\"", "G1", 0, 2, 4.0, 12, 10.0));
        // A stripe of columns 0 to 2 and one level, a bay and a post line.
        store_.Add(Field(1, 1, 3, 1));
        store_.Add(Field(1, 0, 1, 0));
        store_.Add(Field(1, 0, 2, 0));
        storagetest::WriteText(Import("polling.XML"), "<Tekrin/>");  // found in any case
    }

    void Update(const std::string& isSchutz = "") {
        store_.UpdateWeightTimePrice(base_, "de-DE", isSchutz, {parts_, articles_});
    }
    const TFieldRecC& Rec(int32_t depth, int32_t column, int32_t level) {
        return *store_.FindFieldRec(1, depth, column, level);
    }

    std::shared_ptr<storagetest::FakeParts> parts_;
    std::shared_ptr<storagetest::FakeArticles> articles_;
    TFieldRecStorage store_;
};

TEST_F(StorageWeights, PartsAreTotalledOnTheirRecordsAndListedOnce) {
    parts_->Parts = {
        Part("RST200073", 1, 1, 0), Part("RST200073", 1, 1, 0), Part("BST307", 1, 1, 0),
        Part("RST200073", 1, 2, 0),
        Part("GEL", 1, 3, 1),        // the stripe record's counts: it collects this part
        Part("RST200073", 2, 1, 0),  // no record at this place
    };
    Update();

    const TFieldRecC& bay = Rec(0, 1, 0);
    EXPECT_DOUBLE_EQ(bay.Weight, 2 * 18.6 + 22.6);
    EXPECT_DOUBLE_EQ(bay.Time, 2 * 36 + 18);
    EXPECT_DOUBLE_EQ(bay.Price, 2 * 96.5 + 61.5);
    EXPECT_DOUBLE_EQ(Rec(0, 2, 0).Weight, 18.6);
    EXPECT_DOUBLE_EQ(Rec(1, 3, 1).Price, 10.0);
    EXPECT_EQ(articles_->Calls, 3);  // each article looked up once
    EXPECT_EQ(articles_->LastTitle, "de-DE");
    EXPECT_EQ(parts_->LastDatabase, base_ / "control" / "CorVaneData_system.sqlite");
    EXPECT_EQ(store_.SystemDatabaseName(), parts_->LastDatabase);

    // Ascending first group, descending second; quotes in a text doubled.
    EXPECT_EQ(storagetest::ReadText(Export("Artcles.csv")),
              "ID,Indent,ManufactNo,SystemNo,Articel,ArticelNo,ArticelNoUser,Time,TimeUser,"
              "Weight,WeightUser,Price,PriceUser,Count\r\n"
              "\"A-3\",\"GEL\",1,2,\"Geländer \"\"neu\"\"\",\"G1\",12.00,4.00,10.00,1\r\n"
              "\"A-2\",\"BST307\",1,2,\"Stahlboden 3,07 m\",\"B307\",18.00,22.60,61.50,1\r\n"
              "\"A-1\",\"RST200073\",1,2,\"Stahlrahmen 2,00 x 0,73 m\",\"R2073\",36.00,18.60,"
              "96.50,3\r\n");
    EXPECT_EQ(storagetest::ReadText(Export("MissingArtcles.txt")), "");
}

TEST_F(StorageWeights, SumsStartFromWhatTheRecordsHold) {
    store_.GetItems(1).Weight = 1.0;
    parts_->Parts = {Part("BST307", 1, 1, 0)};
    Update();
    EXPECT_DOUBLE_EQ(Rec(0, 1, 0).Weight, 23.6);
}

TEST_F(StorageWeights, PartsWithoutArticleAreListedOncePerPart) {
    parts_->Parts = {Part("XYZ", 1, 1, 0), Part("XYZ", 1, 1, 0), Part("Q\"1", 1, 2, 0)};
    Update();
    EXPECT_EQ(storagetest::ReadText(Export("MissingArtcles.txt")),
              "1,2,=\"XYZ\"\r\n1,2,=\"XYZ\"\r\n1,2,=\"Q\"\"1\"\r\n");
    EXPECT_EQ(storagetest::ReadText(Export("Artcles.csv")), "");  // no header either
    EXPECT_EQ(Rec(0, 1, 0).Weight, 0.0);
}

TEST_F(StorageWeights, ProtectivePartsMarkTheirRecords) {
    parts_->Parts = {Part("BST307", 1, 1, 0, 23), Part("BST307", 1, 2, 0, 116),
                     Part("XYZ", 1, 3, 1, 17)};  // counts without an article too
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
    fs::remove(Import("polling.XML"));
    Update("17");
    EXPECT_EQ(parts_->Calls, 0);
    EXPECT_EQ(Rec(0, 1, 0).Weight, 0.0);
    EXPECT_EQ(storagetest::ReadText(Export("Artcles.csv")), "");
    EXPECT_EQ(storagetest::ReadText(Export("MissingArtcles.txt")), "");
}

TEST_F(StorageWeights, AFailedLoadStillWritesWhatWasFound) {
    // The parts cannot be read at all.
    parts_->Failure = "export unreadable";
    EXPECT_THROW(
        {
            try {
                Update();
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "export unreadable");
                throw;
            }
        },
        std::runtime_error);
    EXPECT_EQ(storagetest::ReadText(Export("Artcles.csv")), "");

    // The article table fails on the third lookup: the two articles found
    // before are listed.
    parts_->Failure.clear();
    parts_->Parts = {Part("GEL", 1, 3, 1), Part("RST200073", 1, 1, 0), Part("BST307", 1, 1, 0)};
    articles_->FailOn = "BST307";
    EXPECT_THROW(Update(), std::runtime_error);
    const std::string list = storagetest::ReadText(Export("Artcles.csv"));
    EXPECT_NE(list.find("\"GEL\""), std::string::npos);
    EXPECT_NE(list.find("\"RST200073\""), std::string::npos);
    EXPECT_EQ(list.find("\"BST307\""), std::string::npos);
    EXPECT_DOUBLE_EQ(Rec(0, 1, 0).Weight, 18.6);
}

TEST_F(StorageWeights, NoSourcesInstalledIsAnError) {
    parts_->Parts = {Part("BST307", 1, 1, 0)};
    EXPECT_THROW(store_.UpdateWeightTimePrice(base_, "de-DE", "", {}), bravik::StorageError);
    EXPECT_THROW(store_.UpdateWeightTimePrice(base_, "de-DE", "", {parts_, nullptr}),
                 bravik::StorageError);
    EXPECT_EQ(storagetest::ReadText(Export("Artcles.csv")), "");
}

TEST_F(StorageWeights, AMissingExportFolderIsReported) {
    fs::remove_all(base_ / "Export");
    parts_->Parts = {Part("BST307", 1, 1, 0)};
    EXPECT_THROW(Update(), platform::IoError);
    EXPECT_FALSE(fs::exists(base_ / "Export"));

    // Both failures are told when the lists cannot be written after a
    // failed load.
    parts_->Failure = "export unreadable";
    try {
        Update();
        ADD_FAILURE() << "no error";
    } catch (const bravik::StorageError& e) {
        EXPECT_NE(std::string(e.what()).find("export unreadable"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("Artcles.csv"), std::string::npos) << e.what();
    }
}

}  // namespace
