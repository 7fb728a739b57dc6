/*
 * Pins down how TAAMaterialList merges, sorts, writes, reads and computes part lines, with the
 * text forms checked to the character. The first tests fill lists in memory, and MaterialStore
 * adds files and a database in a scratch directory. MaterialCalculation stores fields and scaffold
 * parts first and lets Calculate combine them with the system database. MaterialGeneration writes
 * an XML export and a field file, from which Generate builds lines per part and service plus
 * totals. Both fixtures lean on the same system data: one frame costs 96.5 and weighs 18.6, so two
 * must show 193 and 37.2.
 */
#include "common/objects/material.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "common/objects/fields.h"
#include "common/objects/object_text.h"
#include "common/objects/rates.h"
#include "common/objects/scaffold.h"
#include "common/tools.h"
#include "platform/base/guid.h"
#include "test_support.h"

namespace {

using namespace common;
using objects_test::ScratchTest;
using objects_test::SystemDb;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
namespace fs = std::filesystem;

// Builds a line that is not yet in the list; the caller owns it until Update takes it over. Weight
// is a tenth of the price and the other amounts are fixed, so sums can be worked out by hand:
// prices 10 and 20 give weights 1 and 2, together 3. Both heights start equal, so a later spread
// can only come from merging.
std::unique_ptr<TAAMaterial> Material(TAAMaterialList& list, const std::string& indent,
                                      int32_t service, double height, double price) {
    std::unique_ptr<TAAMaterial> m = list.NewItem();
    m->Indent = indent;
    m->ServiceNo = service;
    m->Count = 1;
    m->MinHeight = height;
    m->MaxHeight = height;
    m->PriceArticle = price;
    m->Weight = price / 10;
    m->TimeHandling = 60;
    m->TimeLift = 5;
    m->FieldLength = 3;
    m->FieldArea = 6;
    return m;
}

TEST(MaterialList, UpdateMergesByPartNameAndOptionallyService) {
    TAAMaterialList list;
    auto first = Material(list, "L.A", 116, 2.3, 10);
    list.Update(first, true);
    // Update takes the pointer by reference and leaves it null even when the line is only merged
    // into an older one, so the caller must not use it afterwards.
    EXPECT_EQ(first, nullptr);  // taken over
    ASSERT_EQ(list.Count(), 1);

    // The lower height 0.3 comes second on purpose: the merge has to pull MinHeight down from 2.3
    // and leave MaxHeight alone. Service 117 below shares the name but must open a second line,
    // because the flag is true.
    auto same = Material(list, "L.A", 116, 0.3, 20);
    list.Update(same, true);
    EXPECT_EQ(same, nullptr);
    auto otherService = Material(list, "L.A", 117, 4.3, 30);
    list.Update(otherService, true);
    ASSERT_EQ(list.Count(), 2);

    // Amounts add up: price 10 + 20 = 30, weight 1 + 2 = 3, handling 60 + 60 = 120, length 3 + 3
    // and area 6 + 6. The line for service 117 with its price of 30 and height of 4.3 must leave
    // no mark here.
    const TAAMaterial& merged = list[0];
    EXPECT_EQ(merged.Count, 2);
    EXPECT_EQ(merged.PriceArticle, 30);
    EXPECT_EQ(merged.Weight, 3);
    EXPECT_EQ(merged.TimeHandling, 120);
    EXPECT_EQ(merged.FieldLength, 6);
    EXPECT_EQ(merged.FieldArea, 12);
    EXPECT_EQ(merged.MinHeight, 0.3);
    EXPECT_EQ(merged.MaxHeight, 2.3);
    EXPECT_EQ(merged.TimeLift, 5);  // lift times are not merged

    // Without the service check the part name alone decides.
    auto anyService = Material(list, "L.A", 999, 1, 1);
    // Service 999 matches neither line, so a check of the service would have added a third. The
    // name matches both lines and the first one wins, which takes its count from 2 to 3.
    list.Update(anyService, false);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0].Count, 3);

    EXPECT_EQ(list.FindIdent("L.A"), 0);
    // Part names are compared with case, and a miss is reported as -1, so the result must be
    // tested before it is used as an index.
    EXPECT_EQ(list.FindIdent("l.a"), -1);
    EXPECT_EQ(list.FindIdentAndServiceNo("L.A", 117), 1);
    EXPECT_EQ(list.FindIdentAndServiceNo("L.A", 118), -1);
}

TEST(MaterialList, SumsAndHeights) {
    TAAMaterialList list;
    // The empty list answers with the lowest double, the neutral start of a search for a maximum.
    // Callers have to expect this value rather than 0.
    EXPECT_EQ(list.MaxHeight(), -std::numeric_limits<double>::max());
    TAAWriterObject writer;
    // A new line starts with its range inside out, the minimum at the largest double and the
    // maximum at the lowest. Comparing with a first height such as 2.3 then sets both ends without
    // a special case.
    const TAAMaterial fresh(&writer);
    EXPECT_EQ(fresh.MinHeight, std::numeric_limits<double>::max());
    EXPECT_EQ(fresh.MaxHeight, -std::numeric_limits<double>::max());

    auto a = Material(list, "L.A", 116, 2.3, 10);
    auto b = Material(list, "L.B", 116, 6.3, 20);
    list.Update(a, true);
    list.Update(b, true);
    EXPECT_EQ(list.PriceArticle(), 30);
    EXPECT_EQ(list.Weight(), 3);
    EXPECT_EQ(list.TimeHandling(), 120);
    // Lift times do add up across lines, 5 + 5 = 10, although Update does not add them when it
    // merges two lines into one.
    EXPECT_EQ(list.TimeLift(), 10);
    EXPECT_EQ(list.MaxHeight(), 6.3);
    EXPECT_EQ(list[1].MeanHeight(), 6.3);
}

TEST(MaterialList, SortsByArticleNumberThenService) {
    TAAMaterialList list;
    // The input mixes case, empty numbers and descending services so that each sort rule shows. An
    // empty number sorts first, "B" sorts before "b" by character code, and the service only
    // decides between equal numbers: "B/2" stays ahead of "b/0" despite its higher service.
    for (const auto& [number, service] : std::vector<std::pair<std::string, int>>{
             {"b", 1}, {"", 131}, {"B", 2}, {"", 116}, {"b", 0}}) {
        TAAMaterial& m = list.AddNew();
        m.ArticelNo = number;
        m.ServiceNo = service;
    }
    list.SortArticleNoServiceNo();
    std::vector<std::string> order;
    list.ForEach([&](const TAAMaterial& m) {
        order.push_back(m.ArticelNo + "/" + std::to_string(m.ServiceNo));
    });
    EXPECT_THAT(order, ElementsAre("/116", "/131", "B/2", "b/0", "b/1"));
}

TEST(MaterialList, TextForms) {
    TAAMaterialList list;
    TAAMaterial& m = list.AddNew();
    m.ManufactNo = 1;
    m.SystemNo = 2;
    m.Indent = "L.RST200073";
    m.ArticelNo = "101001";
    m.Article = "Stahlrahmen \"S\" 2,00 x 0,73 m";
    m.Count = 2;
    m.PriceArticle = 193;
    m.Weight = 37.2;
    m.TimeHandling = 432;
    // Text columns are quoted and quotes inside them doubled, which also protects the comma in
    // "2,00". Price, weight and time carry two decimals with a point, and the time stays in
    // seconds. There is no total row here, unlike in the grid.
    EXPECT_EQ(
        list.GetAsCSV(),
        "ManufactNo,SystemNo,Indent,ArticelNo,Article,Count,PriceArticle,Weight,TimeHandling\n"
        "1,2,\"L.RST200073\",\"101001\",\"Stahlrahmen \"\"S\"\" 2,00 x 0,73 "
        "m\",2,193.00,37.20,432.00\n");
    // Cells end at "~" and rows at "^", with no quoting. The time is written as a clock value: 432
    // s are 7 min 12 s. The second row is the total, with six empty cells before the price. That
    // price is 193 and not 386, because a line's price already covers its count of 2.
    EXPECT_EQ(list.GetAsGrid(),
              "1~2~L.RST200073~101001~Stahlrahmen \"S\" 2,00 x 0,73 m~2~193.00~37.20~00:07:12^"
              "~~~~~~193.00~37.20~00:07:12^");
    // "~" whatever the writer's column separator.
    list.AAWriterObject().SetGridSplit(';');
    list.AAWriterObject().SetGridDoHeader(true);
    EXPECT_THAT(
        list.GetAsGrid(),
        testing::StartsWith("ManufactNo~SystemNo~Indent~ArticelNo~Article~Count~PriceArticle~"
                            "Weight~TimeHandling^1~2~"));
}

TEST(MaterialList, JsonTextReadsBackWithTheArticleNumber) {
    TAAMaterialList list;
    TAAMaterial& m = list.AddNew();
    m.MaterialID = "M";
    m.TaskTime = platform::EncodeDate(2022, 7, 25);
    m.Indent = "L.GEL307";
    m.ArticelNo = "104001";
    m.Article = "Geländer 3,07 m";
    m.ServiceNo = 116;
    m.MinHeight = 0.3;
    m.MaxHeight = 8.3;
    m.FieldLength = 3.072;

    // The field is spelled ArticelNo but written under the key "ArticleNo". The date is written
    // without a time of day.
    const Json json = Json::parse(m.GetAsJson());
    EXPECT_EQ(json["ArticleNo"], "104001");
    EXPECT_EQ(json["TaskTime"], "2022-07-25");

    TAAMaterialList copy;
    copy.SetAsJson(list.GetAsJson());
    ASSERT_EQ(copy.Count(), 1);
    EXPECT_EQ(copy[0].ArticelNo, "104001");
    EXPECT_EQ(copy[0].Article, "");  // the text is not read back
    EXPECT_EQ(copy[0].MaxHeight, 8.3);
    EXPECT_EQ(copy[0].FieldLength, 3.072);
    // Equality holds because the date was set without a time of day; the written text has no place
    // for one.
    EXPECT_EQ(copy[0].TaskTime, m.TaskTime);

    TAAWriterObject writer;
    TAAMaterial other(&writer);
    // Both spellings of the key are given here, and the one spelled like the field wins over
    // "ArticleNo", whatever the latter holds.
    other.SetAsJson(R"({"TaskTime": "2022-07-25", "ArticelNo": "A", "ArticleNo": "B"})");
    EXPECT_EQ(other.ArticelNo, "A");
    // Only the year-first form of the date is taken, and leaving the date out is an error as well,
    // so TaskTime is mandatory in this text.
    EXPECT_THROW(other.SetAsJson(R"({"TaskTime": "25.07.2022"})"), Exception);
    EXPECT_THROW(other.SetAsJson(R"({"Indent": "x"})"), Exception);  // no date
}

TEST(MaterialList, ToJsonNamesTheMembersAfterTheFields) {
    // The clock is held still so that Now() gives a value that can be compared as text below.
    const platform::ScopedTestClock clock(platform::EncodeDateTime(2022, 7, 25, 10, 11, 12));
    TAAMaterialList list;
    TAAMaterial& m = list.AddNew();
    m.TaskTime = platform::Clock::Now();
    m.FieldLength = 3.072;
    list.AAWriterObject().Titles = {"Part"};
    const Json json = list.ToJson();
    ASSERT_EQ(json.size(), 1u);
    std::vector<std::string> keys;
    for (const auto& [key, value] : json[0].items()) keys.push_back(key);
    // The keys are the field names with a small first letter, except that a leading F is dropped:
    // FieldLength becomes "ieldLength". Names and order are both part of the expectation, so
    // renaming or moving a field changes this output. This form also differs from GetAsJson, which
    // writes "TaskTime" and "ArticleNo".
    EXPECT_THAT(keys,
                ElementsAreArray({"aAWriterObject", "materialID",   "projectID", "taskID",
                                  "taskTime",       "status",       "indent",    "manufactNo",
                                  "systemNo",       "serviceNo",    "article",   "articelNo",
                                  "count",          "priceArticle", "weight",    "timeHandling",
                                  "minHeight",      "maxHeight",    "timeLift",  "ieldLength",
                                  "ieldArea"}));
    EXPECT_EQ(json[0]["taskTime"], "2022-07-25T10:11:12.000Z");
    EXPECT_EQ(json[0]["ieldLength"], 3.072);
    EXPECT_EQ(
        json[0]["aAWriterObject"],
        Json::parse(
            R"({"gridLN": "^", "gridSplit": "~", "gridDoHeader": false, "titles": ["Part"]})"));
    // The heights of this line were never set and still hold the largest and lowest double. Those
    // are finite and can be written as numbers; infinities would have no JSON number and would end
    // up as null.
    EXPECT_EQ(list.ToJson().dump().find("null"), std::string::npos);  // no number becomes null
}

constexpr const char* kMaterialFile = R"([
  {"actiontime": 2459786, "status": 1, "Indent": "L.RST200073", "ManufactNo": 1, "SystemNo": 2,
   "ArticelNo": "101001", "ServiceNo": 116, "MinHeight": 0.3, "MaxHeight": 8.3, "Count": 12,
   "PriceArticle": 1158, "Weight": 223.2, "TimeHandling": 2592, "TimeLift": 600},
  {"actiontime": 2459786, "status": 1, "Indent": "L._FREI", "ManufactNo": 1, "SystemNo": 2,
   "ArticelNo": "_X1", "ServiceNo": 116, "MinHeight": 0, "MaxHeight": 0, "Count": 1,
   "PriceArticle": 0, "Weight": 0, "TimeHandling": 0, "TimeLift": 0}
])";

class MaterialStore : public ScratchTest {};

// The day number 2459786 in the text is read as 25 July 2022. Project and task come from the
// arguments and the material id is made while loading, since the text holds none of them. Of the
// two entries only the frame line survives.
TEST_F(MaterialStore, TheMaterialFileDropsLinesWithoutArticle) {
    Write(Path("material.json"), kMaterialFile);
    TAAMaterialList list;
    list.LoadFromFile(Path("material.json"), "P-1", "T-1");
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0].ProjectID, "P-1");
    EXPECT_TRUE(platform::IsGuidText(list[0].MaterialID));
    EXPECT_EQ(list[0].TaskTime, platform::EncodeDate(2022, 7, 25));
    EXPECT_EQ(list[0].Count, 12);

    Json broken = Json::parse(kMaterialFile);
    // A missing number is an error and is not read as 0. The count of 1 afterwards shows that the
    // failed load neither emptied the list nor added to it.
    broken[0].erase("TimeLift");
    EXPECT_THROW(list.LoadFromText(broken.dump(), "P", "T"), Exception);
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(MaterialStore, MaterialsArePerProjectAndTaskAndFilesHaveCrLfLines) {
    const fs::path db = Path("dynamic.sqlite");
    TAAMaterialList list;
    list.LoadFromText(kMaterialFile, "P-1", "T-1");
    ASSERT_TRUE(list.CreateTable(db));
    list.SaveToDatabase(db, "P-1", "T-1");
    // Saving the same project and task a second time must replace the rows; plain inserts would
    // leave two.
    list.SaveToDatabase(db, "P-1", "T-1");
    EXPECT_EQ(RowCount(db, "Material"), 1);

    TAAMaterialList loaded;
    loaded.LoadFromDatabase(db, "P-1", "T-1");
    ASSERT_EQ(loaded.Count(), 1);
    // Comparing the JSON text covers many fields at once, but not the article text, which that
    // form does not read back.
    EXPECT_EQ(loaded[0].GetAsJson(), list[0].GetAsJson());
    EXPECT_TRUE(loaded.DeleteProject(db, "P-1"));
    EXPECT_EQ(RowCount(db, "Material"), 0);

    list.SaveToCVS(Path("material.csv"));
    // The strings from GetAsCSV and GetAsGrid end lines with a bare line feed or none, while the
    // files get CR LF. The article is an empty quoted cell because the loaded text had none. In
    // the grid the line break follows only the last "^", and 2592 s appear as 43 min 12 s.
    EXPECT_EQ(
        platform::ReadFile(Path("material.csv")),
        "ManufactNo,SystemNo,Indent,ArticelNo,Article,Count,PriceArticle,Weight,TimeHandling\r\n"
        "1,2,\"L.RST200073\",\"101001\",\"\",12,1158.00,223.20,2592.00\r\n");
    list.SaveToGrid(Path("material.grid"));
    EXPECT_EQ(
        platform::ReadFile(Path("material.grid")),
        "1~2~L.RST200073~101001~~12~1158.00~223.20~00:43:12^~~~~~~1158.00~223.20~00:43:12^\r\n");
}

// ---------------------------------------------------------------------------
// Calculate: fields and parts of a task from the dynamic database.

class MaterialCalculation : public ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        db_ = Path("dynamic.sqlite");
        TAAFieldList fields;
        fields.CreateTable(db_);
        // The task acts on wall 3, column 0, rows 0 and 1. Status 5 is set here and not on the
        // parts, so the Status expected of the result has its source in these fields.
        fields.LoadFromText(R"({
            "a": {"comp": "B", "actiontime": 2459786, "status": 5, "fileid": 1, "ident": [3, 0, 0]},
            "b": {"comp": "B", "actiontime": 2459786, "status": 5, "fileid": 1, "ident": [3, 0, 1]}})",
                            "P-1", "T-1");
        fields.SaveToDatabase(db_, "P-1", "T-1");

        TAAScaffoldList parts;
        parts.CreateTable(db_);
        // Adds one scaffold part on wall 3. Only the values that differ between parts are
        // parameters; project and scaffold id must match those given to SaveToDatabase and later
        // to Calculate.
        const auto part = [&](const std::string& indent, int row, double height, int service) {
            TAAScaffold& p = parts.AddNew();
            p.ProjectID = "P-1";
            p.ScaffoldID = "S-1";
            p.Indent = indent;
            p.ManufactNo = 1;
            p.SystemNo = 2;
            p.ServiceNo = service;
            p.WallNo = 3;
            p.RowNo = row;
            p.Height = height;
        };
        // The frame stands on both rows at 0.3 and 2.3, which gives one merged line with count 2
        // and that height range. The part on row 7 must not show up in a result, since the fields
        // end at row 1.
        part("L.RST200073", 0, 0.3, 116);
        part("L.GHA095", 0, 0.3, 131);
        part("L.RST200073", 1, 2.3, 116);
        part("L.UNBEKANNT", 1, 2.3, 116);
        part("L.BST307", 7, 2.3, 116);  // on a field the task does not act on
        parts.SaveToDatabase(db_, "P-1", "S-1");
    }

    fs::path db_;
    // Shared by the calculation, crew and lift objects, which are built with its address. As a
    // fixture member it outlives the locals of a test body.
    TAAWriterObject writer_;
};

TEST_F(MaterialCalculation, PartsMergeByNameAndGetLiftTimes) {
    const TAACalculation calculation(&writer_);
    TAAPersonal crew(&writer_);
    crew.AssemblyPersons = 4;
    TAALift byHand(&writer_);  // carried by hand: 3 persons, 2 per level slower
    TAAMaterialList list;
    // The result is false as soon as a part is unknown to the system database, but the list is
    // filled all the same: the unknown part gets a line and a log entry.
    EXPECT_FALSE(list.Calculate(SystemDb(), db_, "P-1", "T-1", "S-1", calculation, crew, byHand));
    EXPECT_THAT(list.LogList, ElementsAre("Not Found: 1,2,L.UNBEKANNT"));
    ASSERT_EQ(list.Count(), 3);

    const TAAMaterial& frames = list[0];
    EXPECT_EQ(frames.Indent, "L.RST200073");
    EXPECT_EQ(frames.Count, 2);
    // Two frames at 96.5 and 18.6 each. Price and weight are calculated and compared with a
    // tolerance, while the heights are passed through and compared exactly.
    EXPECT_DOUBLE_EQ(frames.PriceArticle, 193);
    EXPECT_DOUBLE_EQ(frames.Weight, 37.2);
    EXPECT_EQ(frames.MinHeight, 0.3);
    EXPECT_EQ(frames.MaxHeight, 2.3);
    EXPECT_EQ(frames.ArticelNo, "101001");
    EXPECT_EQ(frames.Article, "Stahlrahmen 2,00 x 0,73 m");
    EXPECT_EQ(frames.ProjectID, "P-1");
    EXPECT_EQ(frames.TaskID, "T-1");
    EXPECT_EQ(frames.Status, 5);
    // The lift time is worked out for the merged line and not per piece: the weight of 37.2 goes
    // in as 37, and 1.3 is the mean of the heights 0.3 and 2.3.
    EXPECT_DOUBLE_EQ(frames.TimeLift, CalcLiftTime(37, 2, 3, 1.3, 2.0, 15, 20, 0));

    // One material id for the whole run.
    EXPECT_TRUE(platform::IsGuidText(frames.MaterialID));
    list.ForEach([&](const TAAMaterial& m) { EXPECT_EQ(m.MaterialID, frames.MaterialID); });

    const TAAMaterial& missing = list[2];
    EXPECT_EQ(missing.Indent, "L.UNBEKANNT");
    EXPECT_EQ(missing.ArticelNo, "");
    // The scaffold part was stored with service 116, yet the line for an unknown part shows 0, so
    // its service cannot be relied on.
    EXPECT_EQ(missing.ServiceNo, 0);
    EXPECT_EQ(missing.Count, 1);
    EXPECT_EQ(missing.Weight, 0);
    EXPECT_EQ(missing.TimeLift, 0);  // weight 0: no lift time
}

TEST_F(MaterialCalculation, LiftPersonsComeFromTheLiftTheCrewOrAtLeastOne) {
    const TAACalculation calculation(&writer_);
    TAAPersonal crew(&writer_);
    crew.AssemblyPersons = 4;
    const auto frameLiftTime = [&](const TAALift& lift) {
        TAAMaterialList list;
        list.Calculate(SystemDb(), db_, "P-1", "T-1", "S-1", calculation, crew, lift);
        return list[0].TimeLift;
    };
    TAALift byHandNoPersons(&writer_);
    byHandNoPersons.Lift_persons = 0;
    // With 0 persons on a lift that works by hand, the assembly crew of 4 steps in; the other
    // arguments stay as in the test above.
    EXPECT_DOUBLE_EQ(frameLiftTime(byHandNoPersons), CalcLiftTime(37, 2, 4, 1.3, 2.0, 15, 20, 0));

    TAALift hoist(&writer_);
    hoist.Lift_persons = 0;
    hoist.Deceleration_per_level = 0;
    hoist.Speed_in_m_per_min = 54;
    hoist.Average_capacity_in_kg = 30;
    hoist.Carriage_loading_time = 2;
    // With the hoist's settings the same 0 persons count as 1, and the crew of 4 is not used. The
    // hoist's speed 54, capacity 30 and loading time 2 replace 15, 20 and 0.
    EXPECT_DOUBLE_EQ(frameLiftTime(hoist), CalcLiftTime(37, 0, 1, 1.3, 2.0, 54, 30, 2));

    TAALift broken(&writer_);
    // A capacity of 0 has to end in an exception and not in an endless or invalid lift time.
    broken.Average_capacity_in_kg = 0;
    TAAMaterialList list;
    EXPECT_THROW(list.Calculate(SystemDb(), db_, "P-1", "T-1", "S-1", calculation, crew, broken),
                 Exception);
}

// ---------------------------------------------------------------------------
// Generate: the polling files of a run.

constexpr const char* kPollingExport = R"(<?xml version="1.0" ?>
<Tekrin>
<Stripe Stripe_No="1" Related_Wall="3" System_ui="Stahl-Rahmengerüst 0,73 / 1,09 m">
<Scaffold><Depth index="0">
<Column index="0">
<Level index="0" Z="0.300">
<Component Service_No="116"><Article name="L.RST200073"/><Article name="L.UNBEKANNT"/></Component>
<Component Service_No="131"><Article name="L.GHA095"/></Component>
</Level>
</Column>
<Column index="1">
<Level index="0" Z="0.300">
<Component Service_No="117"><Article name="L.RST200073"/></Component>
</Level>
</Column>
<Column index="2">
<Level index="0" Z="0.300">
<Component Service_No="116"><Article name="L.RST200073"/></Component>
</Level>
</Column>
</Depth></Scaffold>
</Stripe>
</Tekrin>
)";

// One field for each column of the export on wall 3. All three are acted on, but Records() has
// sizes for the first two only, which separates "no size" from "not part of the task".
constexpr const char* kPollingFields = R"({
  "f1": {"comp": "R", "actiontime": 2459786, "status": 0, "fileid": 1, "ident": [3, 0, 0]},
  "f2": {"comp": "R", "actiontime": 2459786, "status": 0, "fileid": 1, "ident": [3, 1, 0]},
  "f3": {"comp": "R", "actiontime": 2459786, "status": 0, "fileid": 1, "ident": [3, 2, 0]}
})";

class MaterialGeneration : public ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        Write(Path("Polling.xml"), kPollingExport);
        Write(Path("fields.json"), kPollingFields);
    }
    // The bays of columns 0 and 1; column 2 has no record.
    std::vector<TFieldRecordSize> Records() const {
        // Wall, column, row, length and height of a bay. Length times height gives the area
        // expected later: 3.072 x 2.0 = 6.144.
        return {{3, 0, 0, 3.072, 2.0}, {3, 1, 0, 2.572, 2.0}};
    }
};

TEST_F(MaterialGeneration, OneLinePerPartAndServiceAndOneTotalPerService) {
    TAAMaterialList list;
    fs::path asked;
    // The loader stands in for reading the CSV file, which is never written here. It must receive
    // the path exactly as it was passed in.
    list.Generate(SystemDb(), Path("Polling.xml"), Path("Polling_FRS.csv"), Path("fields.json"),
                  [&](const fs::path& file) {
                      asked = file;
                      return Records();
                  });
    EXPECT_EQ(asked, Path("Polling_FRS.csv"));

    std::vector<std::string> lines;
    list.ForEach([&](const TAAMaterial& m) {
        lines.push_back(m.ArticelNo + "/" + std::to_string(m.ServiceNo) + "/" + m.Indent + "/" +
                        std::to_string(m.Count));
    });
    // Totals first (no article number), by service; the unknown part is
    // left out without a trace.
    EXPECT_THAT(lines, ElementsAre("/116//0", "/117//0", "/131//0", "101001/116/L.RST200073/2",
                                   "101001/117/L.RST200073/1", "106055/131/L.GHA095/1"));

    const TAAMaterial& frames116 = list[3];
    // The count of 2 comes from columns 0 and 2, but only column 0 adds length and area. A bay
    // without a size still delivers its parts.
    EXPECT_DOUBLE_EQ(frames116.FieldLength, 3.072);  // column 2 has no record: nothing added
    EXPECT_DOUBLE_EQ(frames116.FieldArea, 6.144);
    EXPECT_DOUBLE_EQ(frames116.PriceArticle, 193);
    // Generate is given no project or task, so the ids stay empty, whereas Calculate fills them.
    EXPECT_EQ(frames116.MaterialID, "");
    EXPECT_EQ(frames116.ProjectID, "");
    EXPECT_EQ(frames116.Article, "Stahlrahmen 2,00 x 0,73 m");

    const TAAMaterial& total116 = list[0];
    EXPECT_DOUBLE_EQ(total116.FieldLength, 3.072);
    EXPECT_DOUBLE_EQ(total116.FieldArea, 6.144);
    EXPECT_DOUBLE_EQ(total116.PriceArticle, 193);
    EXPECT_DOUBLE_EQ(total116.Weight, 37.2);
    EXPECT_DOUBLE_EQ(total116.MinHeight, 0.3);

    const TAAMaterial& total117 = list[1];
    EXPECT_DOUBLE_EQ(total117.FieldLength, 2.572);
    // One frame at 96.5, half of the 193 for service 116: equal parts are kept apart by service
    // before the totals are formed.
    EXPECT_DOUBLE_EQ(total117.PriceArticle, 96.5);

    const TAAMaterial& total131 = list[2];  // the anchor shares the first bay
    // The length of a bay counts once for each service working in it, 3.072 here and again for
    // 116. Adding up the service totals would therefore count this bay twice.
    EXPECT_DOUBLE_EQ(total131.FieldLength, 3.072);
    EXPECT_DOUBLE_EQ(total131.PriceArticle, 9.8);
    EXPECT_TRUE(list.LogList.empty());
}

TEST_F(MaterialGeneration, MissingOrBrokenFilesFail) {
    TAAMaterialList list;
    const auto records = Records();
    // Uses the overload that takes the sizes directly, so the named file is the only thing that
    // can fail.
    EXPECT_THROW(list.Generate(SystemDb(), Path("none.xml"), records, Path("fields.json")),
                 platform::IoError);
    EXPECT_THROW(list.Generate(SystemDb(), Path("Polling.xml"), records, Path("none.json")),
                 platform::IoError);
    Write(Path("broken.json"), "{\"f1\": ");
    EXPECT_THROW(list.Generate(SystemDb(), Path("Polling.xml"), records, Path("broken.json")),
                 Exception);
    EXPECT_THROW(list.Generate(SystemDb(), Path("Polling.xml"), Path("x.csv"), Path("fields.json"),
                               [](const fs::path&) -> std::vector<TFieldRecordSize> {
                                   // An error thrown by the loader must reach the caller with its
                                   // type intact.
                                   throw platform::IoError("cannot read x.csv");
                               }),
                 platform::IoError);
    EXPECT_THROW(list.Generate(SystemDb(), Path("Polling.xml"), Path("x.csv"), Path("fields.json"),
                               FieldRecordLoader()),
                 Exception);
}

}  // namespace
