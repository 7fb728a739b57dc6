/*
 * Checks the reads that turn catalogue tables into model data: a system record, an ordered list of
 * lengths, and a service number or anchor grid found by width. The fixture opens both tables
 * before each of its tests and closes them afterwards. The last test runs without the fixture, so
 * it depends on the tables having been closed again.
 */
#include "rigging/model/catalogue_access.h"

#include <gtest/gtest.h>

#include "platform/catalogue/catalogue.h"
#include "tests/rigging/driver/session.h"

namespace bravik {
namespace {

// Opens the test catalogue's two tables for one test, as a run does.
class CatalogueTables : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string folder = rigtest::TestCatalogue().string();
        // gtest runs TearDown even when an ASSERT here fails, so the Done calls can follow a
        // failed open.
        ASSERT_EQ(DBScaf_X_Init(folder.c_str(), "SCAFF_DE"), CAT_OK);
        ASSERT_EQ(DBMeasur_Init(folder.c_str(), "MEASUR"), CAT_OK);
    }
    void TearDown() override {
        DBMeasur_Done();
        DBScaf_X_Done();
    }
};

TEST_F(CatalogueTables, SystemRecordIsReadOrLeftAsItWas) {
    InputModel model;
    ASSERT_TRUE(ReadSystemRecord(model, 1, 4));
    EXPECT_EQ(model.SystemRecord.Manufact_No, 1);
    EXPECT_EQ(model.SystemRecord.System_No, 4);
    EXPECT_EQ(model.SystemRecord.SysValue, (std::array<int32_t, 7>{250, 11, 400, 310, 1, -5, 0}));
    EXPECT_EQ(model.SystemRecord.SysLetter, (std::array<char, 4>{'R', 'A', 'X', 'Y'}));

    // A miss must not clear or half fill the record of system 4 read above.
    EXPECT_FALSE(ReadSystemRecord(model, 1, 9));
    EXPECT_EQ(model.SystemRecord.System_No, 4);
    EXPECT_EQ(model.SystemRecord.SysValue[0], 250);
}

TEST_F(CatalogueTables, MeasureListIsOrderedByTheLowByteOfThePriority) {
    LengthList list;
    ReadMeasureList(1, 2, 'L', 'A', list);
    // Priorities 1, 2, 3 and 256 (low byte 0); the negative length is left out.
    std::vector<std::pair<int32_t, int32_t>> got;
    for (const TMaszWertung& m : list) {
        got.emplace_back(m.Wert, m.Ankerraster);
        EXPECT_EQ(m.OrgWert, m.Wert);
        EXPECT_EQ(m.Bewertung, 0);
    }
    EXPECT_EQ(got, (std::vector<std::pair<int32_t, int32_t>>{
                       {1572, 0}, {3072, 1}, {2072, 0}, {2572, 1}}));

    // The list still holds four entries, so an empty result shows that old entries are dropped
    // even when nothing matches.
    ReadMeasureList(1, 2, 'L', 'Q', list);
    EXPECT_TRUE(list.empty());
    ReadMeasureList(1, 2, 'L', 'G', list);
    EXPECT_EQ(list.size(), 2u);
}

TEST_F(CatalogueTables, WidthRecordsGiveServiceNumberAndAnchorGrid) {
    EXPECT_EQ(ServiceOfWidth(1, 2, 732, 'S'), 116);
    EXPECT_EQ(ServiceOfWidth(1, 2, 1088, 'S'), 117);
    // Width 1088 exists for system 2, but the system and the letter must match as well, otherwise
    // the result is -1.
    EXPECT_EQ(ServiceOfWidth(1, 4, 1088, 'S'), -1);
    EXPECT_EQ(ServiceOfWidth(1, 2, 732, 'K'), -1);
    EXPECT_EQ(MeasureB1(1, 2, 1088, 'S'), 2);
    EXPECT_EQ(MeasureB1(1, 2, 1000, 'S'), 1);
}

TEST(CatalogueReads, WithoutOpenTablesNothingIsFound) {
    InputModel model;
    EXPECT_FALSE(ReadSystemRecord(model, 1, 2));
    EXPECT_EQ(ServiceOfWidth(1, 2, 732, 'S'), -1);
    // The entry placed here must be gone although no table is open.
    LengthList list{{3000, 0, 0}};
    ReadMeasureList(1, 2, 'L', 'A', list);
    EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace bravik
