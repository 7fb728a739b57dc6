/*
 * Checks the project id, a month plus a running count, from its text form to the exported
 * functions that hand it out. TAAProjectID parses and formats the text, and TAAProjectList finds
 * the next count in the Project table and stores the new row in the same call, which the thread
 * test puts under load. The exports keep the last id in a buffer separate from the general result,
 * so GenerateProjectID has to run before GetProjectID. The closing part compares the tables of the
 * shipped database with those the lists create.
 */
#include "common/objects/project.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "common/objects/fields.h"
#include "common/objects/material.h"
#include "common/objects/scaffold.h"
#include "common/objects/task.h"
#include "common/result_exchange.h"
#include "test_support.h"

// Declared by hand with C linkage. Such names carry no parameter types, so the linker would not
// notice if these lines and the definitions drifted apart.
extern "C" int32_t GenerateProjectID(const char* dataBaseName);
extern "C" int32_t GetProjectID(char* dest, int32_t size);

namespace {

using namespace common;
using objects_test::ScratchTest;
namespace fs = std::filesystem;

TEST(ProjectId, TextForms) {
    // Must stand before the first id, because a new id takes its month from the clock. The day is
    // cut to the first: 25 July becomes 2022-07-01.
    const platform::ScopedTestClock clock(platform::EncodeDateTime(2022, 7, 25, 10, 0, 0));
    TAAProjectID id;
    EXPECT_EQ(id.Date(), platform::EncodeDate(2022, 7, 1));
    EXPECT_EQ(id.Count(), 1);
    EXPECT_EQ(id.AsString(), "2022-07-0001");

    // Four digits are a minimum width and not a limit, so 12345 is neither cut nor refused.
    id.SetCount(12345);
    EXPECT_EQ(id.AsString(), "2022-07-12345");
    TAAProjectID back;
    back.SetAsString(id.AsString());  // five digits read back as written
    EXPECT_EQ(back.Count(), 12345);

    id.SetAsString("2021-11-0042");
    EXPECT_EQ(id.Date(), platform::EncodeDate(2021, 11, 1));
    EXPECT_EQ(id.Count(), 42);
    EXPECT_EQ(id.AsDateStr(), "2021-11");

    id.SetDate(platform::EncodeDateTime(2023, 2, 28, 23, 59, 0));
    EXPECT_EQ(id.Date(), platform::EncodeDate(2023, 2, 1));
    id.SetAsDateStr("1999-12");
    EXPECT_EQ(id.Date(), platform::EncodeDate(1999, 12, 1));

    // Covers a month out of range, missing parts, a short year, a stray letter, a wrong separator
    // and a count too large for 32 bits. After each failure the id must still hold its former
    // value, so nothing may be assigned before the whole text has been accepted.
    for (const std::string bad : {"2021-13-0001", "2021-11", "2021-11-", "21-11-0001",
                                  "2021-11-00x1", "2021/11-0001", "2021-11-99999999999"}) {
        TAAProjectID unchanged;
        EXPECT_THROW(unchanged.SetAsString(bad), Exception) << bad;
        EXPECT_EQ(unchanged.AsString(), "2022-07-0001") << bad;
    }
    EXPECT_THROW(id.SetAsDateStr("1999-1"), Exception);
}

TEST(Project, CsvAndAssign) {
    TAAWriterObject writer;
    TAAProject project(&writer);
    project.ProjectID.SetAsString("2022-07-0003");
    project.CustomerID = "K-17";
    EXPECT_EQ(project.GetCSVHeader(), "ID_Date,ID_Count,CustomerID");
    EXPECT_EQ(project.GetAsCSV(), "2022-07,3,K-17");
    TAAProject copy(&writer);
    copy.Assign(project);
    EXPECT_EQ(copy.GetAsCSV(), project.GetAsCSV());
}

class ProjectIds : public ScratchTest {
protected:
    fs::path MakeDb() {
        const fs::path db = Path("dynamic.sqlite");
        TAAProjectList projects;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
        // compile in a function that returns one.
        EXPECT_TRUE(projects.CreateTable(db));
        return db;
    }
    // Writes a row past the list class, so a test can set up gaps and other months. The month is
    // stored as text like "2022-07", the count as a number.
    void AddRow(const fs::path& db, const std::string& month, int count) {
        platform::Database::Open(db, platform::OpenMode::ReadWrite)
            .Exec("insert into Project values (?, ?, '')", {month, count});
    }
};

TEST_F(ProjectIds, TheNextIdFollowsTheHighestCountOfItsMonth) {
    const fs::path db = MakeDb();
    TAAProjectList projects;
    EXPECT_EQ(projects.GetNewProjectID(db, platform::EncodeDate(2022, 7, 25)).AsString(),
              "2022-07-0001");

    // The rows leave a gap at 2 and put a higher count into June. The next July id must be 4, so
    // gaps are not filled and other months do not count.
    AddRow(db, "2022-07", 3);
    AddRow(db, "2022-06", 9);
    EXPECT_EQ(projects.GetNewProjectID(db, platform::EncodeDate(2022, 7, 2)).AsString(),
              "2022-07-0004");
    EXPECT_EQ(projects.GetNewProjectID(db, platform::EncodeDate(2022, 7, 2)).AsString(),
              "2022-07-0005");
    EXPECT_EQ(projects.GetNewProjectID(db, platform::EncodeDate(2022, 8, 1)).AsString(),
              "2022-08-0001");
    ASSERT_NE(projects.NewProjectID(), nullptr);

    // Every id handed out is in the table.
    TAAProjectList loaded;
    loaded.LoadFromDatabase(db);
    // Four ids handed out and two rows added by hand, in the order they were inserted. The list
    // object made the first four requests without a separate save.
    EXPECT_EQ(
        loaded.GetAsCSV(),
        "ID_Date,ID_Count,CustomerID\n2022-07,1,\n2022-07,3,\n2022-06,9,\n2022-07,4,\n2022-07,5,\n"
        "2022-08,1,\n");
}

TEST_F(ProjectIds, ProjectsAreStoredAndLoaded) {
    const fs::path db = MakeDb();
    TAAProjectList projects;
    TAAProject& project = projects.AddNew();
    project.ProjectID.SetAsString("2022-07-0003");
    project.CustomerID = "K-17";
    projects.SaveToDatabase(db);
    TAAProjectList loaded;
    loaded.LoadFromDatabase(db);
    EXPECT_EQ(loaded.GetAsCSV(), projects.GetAsCSV());
}

TEST_F(ProjectIds, ConcurrentRequestsNeverShareAnId) {
    const fs::path db = MakeDb();
    constexpr int kThreads = 4;
    constexpr int kEach = 10;
    std::vector<std::vector<std::string>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop goes on changing t. Each thread
        // appends only to its own vector, and the outer vector already has its final size, so no
        // lock is needed.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                TAAProjectList projects;  // a list per request, as the export makes it
                ids[size_t(t)].push_back(
                    projects.GetNewProjectID(db, platform::EncodeDate(2022, 7, 1)).AsString());
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::set<std::string> unique;
    for (const auto& list : ids) unique.insert(list.begin(), list.end());
    // 4 x 10 = 40 different ids. If reading the highest count and inserting the next were separate
    // steps, two threads could read the same count. The last id being 0040 also shows that no
    // number was skipped.
    EXPECT_EQ(unique.size(), size_t(kThreads * kEach));
    EXPECT_EQ(*unique.rbegin(), "2022-07-0040");
}

TEST_F(ProjectIds, TheExportsHandOutTheIdThroughTheirOwnBuffer) {
    const platform::ScopedTestClock clock(platform::EncodeDateTime(2022, 7, 25, 10, 0, 0));
    const fs::path db = MakeDb();
    AddRow(db, "2022-07", 2);
    SetData("kept result");

    // Success returns the length of the id, 12 characters for "2022-07-0003", and not the id
    // itself.
    EXPECT_EQ(GenerateProjectID(db.c_str()), 12);
    char buffer[32] = {};
    EXPECT_EQ(GetProjectID(buffer, sizeof buffer), 12);
    EXPECT_EQ(std::string(buffer, 12), "2022-07-0003");
    char small[4] = {'x', 'x', 'x', 'x'};
    // A short buffer gets only the characters that fit, while the return value stays the full
    // length. The fourth character is still 'x', so no terminator is written past the given size.
    // A null buffer may be used to ask for the length.
    EXPECT_EQ(GetProjectID(small, 3), 12);
    EXPECT_EQ(std::string(small, 4), "202x");
    EXPECT_EQ(GetProjectID(nullptr, 10), 12);

    // The result buffer of the other exports is untouched.
    char data[32] = {};
    EXPECT_EQ(CopyData(data, sizeof data), 11);
    EXPECT_EQ(std::string(data, 11), "kept result");

    // A failure is an error text, and the former id is gone.
    const fs::path missing = Path("missing.sqlite");
    const int32_t failed = GenerateProjectID(missing.c_str());
    EXPECT_LT(failed, 0);
    // A negative result is the length of the error text with its sign turned, which gives the size
    // of the buffer to fetch it with.
    std::string message(size_t(-failed), '\0');
    CopyError(message.data(), -failed);
    EXPECT_THAT(message, testing::HasSubstr("file not found"));
    EXPECT_EQ(GetProjectID(buffer, sizeof buffer), 0);
    // Asking for an id must not create an empty database under a mistyped path.
    EXPECT_FALSE(fs::exists(missing));

    EXPECT_EQ(GenerateProjectID(db.c_str()), 12);
    EXPECT_EQ(GetProjectID(buffer, sizeof buffer), 12);
    // The count goes on from the stored 0003, so the failed call in between used up no number.
    EXPECT_EQ(std::string(buffer, 12), "2022-07-0004");
}

}  // namespace

// ---------------------------------------------------------------------------
// The shipped empty dynamic database has the tables the lists create.

namespace {

std::vector<std::string> ColumnsOf(const std::filesystem::path& file, const std::string& table) {
    platform::Database connection = platform::Database::Open(file, platform::OpenMode::ReadOnly);
    platform::Statement info =
        connection.Prepare("select name, type, \"notnull\" from pragma_table_info(?)");
    info.BindAll({table});
    std::vector<std::string> columns;
    while (info.Step()) columns.push_back(info.Text(0) + " " + info.Text(1) + " " + info.Text(2));
    return columns;
}

template <class List>
void ExpectShippedTable(const std::filesystem::path& scratch) {
    List list;
    const std::filesystem::path created = scratch / (list.GetTableName() + ".sqlite");
    ASSERT_TRUE(list.CreateTable(created));
    const auto columns = ColumnsOf(created, list.GetTableName());
    // Without this check a table missing on both sides would compare as equal.
    EXPECT_FALSE(columns.empty());
    EXPECT_EQ(ColumnsOf(objects_test::DynamicDb(), list.GetTableName()), columns)
        << list.GetTableName();
    // The shipped table takes the list's rows.
    list.LoadFromDatabase(objects_test::DynamicDb());
    // Loading proves that the list can read the shipped table, and the count of 0 that it ships
    // without rows.
    EXPECT_EQ(list.Count(), 0);
}

class ShippedDynamicDatabase : public ScratchTest {};

TEST_F(ShippedDynamicDatabase, HasTheTablesOfTheKeyedLists) {
    // A failed ASSERT in the helper leaves only that call, so the remaining tables are still
    // compared. A changed column in one of these lists fails here until the shipped database has
    // the same column.
    ExpectShippedTable<TAAProjectList>(dir_);
    ExpectShippedTable<TAAFieldList>(dir_);
    ExpectShippedTable<TAAScaffoldList>(dir_);
    ExpectShippedTable<TAATaskList>(dir_);
    ExpectShippedTable<TAAMaterialList>(dir_);
}

}  // namespace
