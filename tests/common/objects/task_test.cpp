/*
 * Takes tasks and their ownerships through JSON, CSV, the task file and the Tasks table, and
 * checks what survives each way. In memory a description has CRLF line breaks, while JSON and the
 * database hold <br>. The ownership list is optional: a new task has none, and creating it or
 * reading a non-empty JSON array brings it into being. Reading differs in strictness, since
 * SetAsJson replaces missing members with empty values while the task file loader throws. Database
 * calls take a project id, and the table must be created before the first save.
 */
#include "common/objects/task.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/objects/object_text.h"
#include "platform/base/guid.h"
#include "test_support.h"

namespace {

using namespace common;
using objects_test::ScratchTest;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

constexpr const char* kTaskFile = R"([
  {"actiontime": 2459786, "status": 3, "Name": "Aufbau", "ShortDescription": "Gerüst stellen",
   "Description": "Erste Zeile<br>Zweite Zeile", "ManufactNo": 1, "SystemNo": 2, "ServiceNo": 116,
   "PriceArticle": 1250.5, "Weight": 812.25, "TimeHandling": 3600, "TimeLift": 600,
   "PriceRent": 90, "LiftName": "Handtransport", "LKWName": "LKW1", "PriceTransport": 45.5,
   "TimeTransport": 1800},
  {"actiontime": 2459800, "status": 4, "Name": "Abbau", "ShortDescription": "", "Description": "",
   "ManufactNo": 1, "SystemNo": 2, "ServiceNo": 116, "PriceArticle": 0, "Weight": 0,
   "TimeHandling": 0, "TimeLift": 0, "PriceRent": 0, "LiftName": "", "LKWName": "",
   "PriceTransport": 0, "TimeTransport": 0}
])";

TEST(Task, ANewTaskHasItsStartValues) {
    // The clock has to be fixed before the task is built, because the constructor takes TaskTime
    // from it.
    const platform::ScopedTestClock clock(platform::EncodeDateTime(2022, 7, 25, 10, 30, 0));
    TAAWriterObject writer;
    const TAATask task(&writer);
    EXPECT_EQ(task.Status, 201);
    EXPECT_EQ(task.ServiceNo, 201);
    EXPECT_EQ(task.Name, "Default");
    EXPECT_EQ(task.Description, "Test");
    EXPECT_EQ(task.TaskTime, platform::EncodeDateTime(2022, 7, 25, 10, 30, 0));
    EXPECT_TRUE(platform::IsGuidText(task.ProjectID));
    EXPECT_TRUE(platform::IsGuidText(task.TaskID));
    EXPECT_NE(task.ProjectID, task.TaskID);
    EXPECT_EQ(task.OwnerShipList(), nullptr);
}

TEST(Task, DescriptionLineBreaksAndTheirTextForm) {
    TAAWriterObject writer;
    TAATask task(&writer);
    // Two breaks in a row must stay two, so that the empty line between b and c survives both
    // directions.
    task.SetDescriptionText("a<br>b<br><br>c");
    EXPECT_EQ(task.Description, "a\r\nb\r\n\r\nc");
    EXPECT_EQ(task.DescriptionText(), "a<br>b<br><br>c");
}

TEST(Task, JsonFormWithAndWithoutOwnerships) {
    TAAWriterObject writer;
    TAATask task(&writer);
    task.MaterialID = "M";
    task.Weight = 812.25;
    task.Description = "Zeile 1\r\nZeile 2";
    const Json plain = Json::parse(task.GetAsJson());
    EXPECT_FALSE(plain.contains("Ownerships"));
    // The weight goes out under another key, TotalWeight, and the task's own id under Id.
    EXPECT_EQ(plain["TotalWeight"], 812.25);
    EXPECT_FALSE(plain.contains("Weight"));
    EXPECT_EQ(plain["Id"], task.TaskID);
    EXPECT_EQ(plain["Description"], "Zeile 1<br>Zeile 2");
    EXPECT_EQ(plain["TaskTime"], FormatIsoDate(task.TaskTime));

    task.CreateOwnerShipList();
    const Json owned = Json::parse(task.GetAsJson());
    ASSERT_TRUE(owned.contains("Ownerships"));
    // A created list already has one entry. It is an ownership by linking, so it appears in the
    // short form with three members.
    EXPECT_EQ(owned["Ownerships"],
              Json::parse(R"([{"_owner": "a480029a-7abd-0000-90e7-639f214f0627",
                                                    "_ownerModuleID": "Projects",
                                                    "_isOwnerByLinking": true}])"));

    // Read back into a fresh task: every field, the ownership list included.
    TAATask copy(&writer);
    copy.SetAsJson(task.GetAsJson());
    // The CSV line shows TaskTime as a day only, so a difference in the time of day would not be
    // seen here.
    EXPECT_EQ(copy.GetAsCSV(), task.GetAsCSV());
    ASSERT_NE(copy.OwnerShipList(), nullptr);
    EXPECT_EQ(copy.OwnerShipList()->Count(), 1);
}

TEST(Task, SettingJsonDecidesAboutTheOwnershipList) {
    TAAWriterObject writer;
    TAATask task(&writer);
    task.CreateOwnerShipList();
    task.SetAsJson(R"({"Name": "x", "Ownerships": []})");
    // An empty array removes an existing list, and so does a text without the member, as the next
    // step shows.
    EXPECT_EQ(task.OwnerShipList(), nullptr);

    task.CreateOwnerShipList();
    task.SetAsJson(R"({"Name": "x"})");
    EXPECT_EQ(task.OwnerShipList(), nullptr);

    // This creates a list only because the step before left none. With a list in place the array
    // is not read, which is why owner C never arrives below.
    task.SetAsJson(
        R"({"Ownerships": [{"_owner": "A"}, {"_owner": "B", "_isOwnerByLinking": true}]})");
    ASSERT_NE(task.OwnerShipList(), nullptr);
    EXPECT_EQ(task.OwnerShipList()->Count(), 2);

    // A list that exists stays as it is.
    task.SetAsJson(R"({"Ownerships": [{"_owner": "C"}]})");
    EXPECT_EQ(task.OwnerShipList()->Count(), 2);
    EXPECT_EQ((*task.OwnerShipList())[0].Owner, "A");
}

TEST(Task, SettingJsonToleratesMissingMembersButNotWrongKinds) {
    TAAWriterObject writer;
    TAATask task(&writer);
    const double before = task.TaskTime;
    // The unreadable date keeps the old time, but members that are absent are reset: Name goes
    // from "Default" to empty and ServiceNo from 201 to 0.
    task.SetAsJson(R"({"TaskTime": "25.07.2022", "Status": 7})");
    EXPECT_EQ(task.TaskTime, before);  // a date that does not parse changes nothing
    EXPECT_EQ(task.Status, 7);
    EXPECT_EQ(task.Name, "");
    EXPECT_EQ(task.ServiceNo, 0);
    task.SetAsJson(R"({"TaskTime": "2021-03-04"})");
    EXPECT_EQ(task.TaskTime, platform::EncodeDate(2021, 3, 4));
    // A member of the wrong kind throws instead of being reset, and so does a text whose root is
    // an array.
    EXPECT_THROW(task.SetAsJson(R"({"Status": "seven"})"), Exception);
    EXPECT_THROW(task.SetAsJson("[]"), Exception);
}

TEST(Task, CsvLine) {
    TAAWriterObject writer;
    TAATask task(&writer);
    // Fixed ids, since a new task draws fresh GUIDs for project and task that no literal could
    // match.
    task.MaterialID = "M";
    task.ProjectID = "P";
    task.TaskID = "T";
    task.TaskTime = platform::EncodeDateTime(2022, 7, 25, 13, 0, 0);
    task.PriceArticle = 1.125;  // exact in binary: the half goes away from zero
    EXPECT_EQ(
        task.GetAsCSV(),
        "M,P,T,2022-07-25,201,Default,Test,Test,1,1,201,1.13,0.00,0.00,0.00,0.00,,,0.00,0.00");
    EXPECT_THAT(task.GetCSVHeader(), HasSubstr("ShortDescription, Description,"));
}

TEST(Ownership, JsonForms) {
    TAAWriterObject writer;
    TAAOwnerShip linked(&writer);
    linked.Owner = "O";
    linked.OwnerModuleID = "Projects";
    linked.IsOwnerByLinking = true;
    // Linked ownerships leave out the four rights. The role is added as a fourth member only once
    // it is set.
    EXPECT_EQ(linked.GetJson().size(), 3u);
    linked.LinkRole = "Viewer";
    EXPECT_EQ(linked.GetJson()["_linkRole"], "Viewer");

    TAAOwnerShip direct(&writer);
    direct.AllowsReading = true;
    EXPECT_EQ(direct.GetJson(), Json::parse(R"({"_owner": "", "_ownerModuleID": "",
        "_allowsReading": true, "_allowsWriting": false, "_allowsAdministration": false,
        "_includeChildren": false})"));
    // GetAsJson does not choose between the forms: it writes eight members, as many as the linked
    // and direct forms have between them.
    EXPECT_EQ(Json::parse(direct.GetAsJson()).size(), 8u);

    // Setting the text reads three members; the others keep their values.
    direct.SetAsJson(R"({"_owner": "N", "_allowsReading": false, "_linkRole": "R"})");
    EXPECT_EQ(direct.Owner, "N");
    EXPECT_TRUE(direct.AllowsReading);
    EXPECT_EQ(direct.LinkRole, "");
    EXPECT_FALSE(direct.IsOwnerByLinking);
}

TEST(TaskList, ReadsTheTaskFile) {
    TAATaskList tasks;
    tasks.LoadFromText(kTaskFile, "P-1");
    ASSERT_EQ(tasks.Count(), 2);
    const TAATask& first = tasks[0];
    // The project id comes from the argument. The file has no ids, so material and task get new
    // GUIDs while loading.
    EXPECT_EQ(first.ProjectID, "P-1");
    EXPECT_TRUE(platform::IsGuidText(first.MaterialID));
    EXPECT_TRUE(platform::IsGuidText(first.TaskID));
    // The file's actiontime is a Julian day number: 2459786 is 25 July 2022.
    EXPECT_EQ(first.TaskTime, platform::EncodeDate(2022, 7, 25));
    EXPECT_EQ(first.Description, "Erste Zeile\r\nZweite Zeile");
    EXPECT_EQ(first.Weight, 812.25);
    EXPECT_EQ(first.LKWName, "LKW1");
    EXPECT_EQ(first.TimeTransport, 1800);
    EXPECT_EQ(tasks[1].Name, "Abbau");

    // A missing member ends the load; the tasks before it stay.
    Json broken = Json::parse(kTaskFile);
    broken[1].erase("Weight");
    TAATaskList partial;
    // Tasks are added one by one, so the first is already in the list when the second fails for
    // its missing Weight. Callers that catch the exception hold a partial list.
    EXPECT_THROW(partial.LoadFromText(broken.dump(), "P-1"), Exception);
    EXPECT_EQ(partial.Count(), 1);
    EXPECT_THROW(partial.LoadFromText("{}", "P-1"), Exception);
}

TEST(TaskList, JsonTextOfTheListReadsBack) {
    TAATaskList tasks;
    tasks.LoadFromText(kTaskFile, "P-1");
    // Only the first task gets a list, so one round trip covers both the present and the absent
    // case.
    tasks[0].CreateOwnerShipList();
    TAATaskList copy;
    copy.SetAsJson(tasks.GetAsJson());
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.GetAsCSV(), tasks.GetAsCSV());
    EXPECT_NE(copy[0].OwnerShipList(), nullptr);
    EXPECT_EQ(copy[1].OwnerShipList(), nullptr);
}

class TaskStore : public ScratchTest {};

TEST_F(TaskStore, TasksGoInPerProjectWithTheirDescriptionOnOneLine) {
    const fs::path db = Path("dynamic.sqlite");
    TAATaskList tasks;
    tasks.LoadFromText(kTaskFile, "P-1");
    ASSERT_TRUE(tasks.CreateTable(db));
    tasks.SaveToDatabase(db, "P-1");
    {
        // The inner block closes this reading connection before the next saves open the file
        // again.
        platform::Database connection = platform::Database::Open(db, platform::OpenMode::ReadOnly);
        EXPECT_EQ(
            connection.QueryValue("select Description from Tasks where Name = 'Aufbau'")->AsText(),
            "Erste Zeile<br>Zweite Zeile");
        // The TimeTrans column holds the lift time: the sample has TimeLift 600 and TimeTransport
        // 1800.
        EXPECT_EQ(
            connection.QueryValue("select TimeTrans from Tasks where Name = 'Aufbau'")->AsReal(),
            600);
    }

    TAATaskList other;
    other.AddNew().ProjectID = "P-2";
    other.SaveToDatabase(db, "P-2");
    // Saving appends and does not replace: 2 rows, 1 of the other project and 2 again make 5, of
    // which 4 belong to P-1.
    tasks.SaveToDatabase(db, "P-1");  // rows saved before stay
    EXPECT_EQ(RowCount(db, "Tasks"), 5);

    TAATaskList loaded;
    loaded.LoadFromDatabase(db, "P-1");
    ASSERT_EQ(loaded.Count(), 4);
    EXPECT_EQ(loaded[0].Description, "Erste Zeile\r\nZweite Zeile");
    EXPECT_EQ(loaded[0].GetAsCSV(), tasks[0].GetAsCSV());

    // The second argument is a project id, not a task id, so all 4 rows of P-1 go and the one of
    // P-2 stays.
    EXPECT_TRUE(loaded.DeleteTask(db, "P-1"));  // every task of the project
    EXPECT_EQ(RowCount(db, "Tasks"), 1);
    EXPECT_TRUE(loaded.DeleteProject(db, "P-2"));
    EXPECT_EQ(RowCount(db, "Tasks"), 0);
}

}  // namespace
