/*
 * Fills a list of fields from JSON text or database rows and writes it back to the table. The
 * calls that take ids store them in the list first (the deletes excepted), because the Do... hooks
 * get no ids as arguments and the load hook reads them from there. Table creation, inserts and
 * selects share one column list and depend on its order. Loading from text appends, so a caller
 * who wants a fresh list has to empty it first.
 */
#include "common/objects/fields.h"

#include "common/debug_output.h"
#include "common/objects/object_text.h"

namespace common {

namespace {

// The order is a contract: DoSaveToDatabase adds its values and DoLoadFromDatabase reads indices 0
// to 9 in this order, so a column moved or inserted here needs the same change in both. A field's
// ColumnNo is stored under the name Column.
const std::vector<std::string_view>& ActionsColumns() {
    static const std::vector<std::string_view> columns = {"ProjectID CHAR(40) NOT NULL",
                                                          "TaskID CHAR(40) NOT NULL",
                                                          "Name CHAR(12) NOT NULL",
                                                          "Comp CHAR(25) NOT NULL",
                                                          "TaskTime FLOAT",
                                                          "Status SMALLINT",
                                                          "FileID SMALLINT",
                                                          "WallNo SMALLINT",
                                                          "Column SMALLINT",
                                                          "RowNo SMALLINT"};
    return columns;
}

// The placeholders are filled by position, so the project id has to come first in the values
// passed with this text.
constexpr std::string_view kWhereProjectAndTask = "where ProjectID = ? and TaskID = ?";
constexpr std::string_view kWhereProject = "where ProjectID = ?";

}  // namespace

std::string TAAField::GetCSVHeader() const {
    return "ProjectID,TaskID,Name,Comp,TaskTime,Status,FileID,WallNo,ColumnNo,RowNo";
}

std::string TAAField::GetAsCSV() const {
    // TaskTime is turned into date text first, hence %s for a numeric member; its time of day does
    // not appear in this form.
    return FormatEnUs("%s,%s,%s,%s,%s,%d,%d,%d,%d,%d",
                      {ProjectID, TaskID, Name, Comp, FormatIsoDate(TaskTime), Status, FileID,
                       WallNo, ColumnNo, RowNo});
}

void TAAFieldList::LoadFromFile(const std::filesystem::path& fileName, std::string_view projectID,
                                std::string_view taskID) {
    // Set before the read, so the list carries the new ids even when reading the file throws.
    ProjectID = projectID;
    TaskID = taskID;
    LoadFromText(ReadTextFile(fileName), projectID, taskID);
}

void TAAFieldList::LoadFromText(std::string_view text, std::string_view projectID,
                                std::string_view taskID) {
    COMMON_TRACE_METHOD("TAAFieldList.LoadFromText");
    ProjectID = projectID;
    TaskID = taskID;
    const Json fields = ParseJson(text, "field file");
    RequireObject(fields, "field file");
    for (const auto& [key, value] : fields.items()) {
        RequireObject(value, "field \"" + key + "\"");
        const Json& ident = RequireArray(RequireMember(value, "ident"), "member \"ident\"");
        // Further numbers are ignored: [2, 5, 1, 9] gives wall 2, column 5 and row 1. The size is
        // checked first because the three elements are then read by index.
        if (ident.size() < 3)
            throw Exception("member \"ident\" of field \"" + key + "\" needs three numbers");
        std::unique_ptr<TAAField> field = NewItem();
        field->ProjectID = ProjectID;
        field->TaskID = TaskID;
        field->Name = "1";
        field->Comp = RequireText(value, "comp");
        field->TaskTime = DateFromJulianDay(value, "actiontime");
        field->Status = RequireInt(value, "status");
        field->FileID = RequireInt(value, "fileid");
        field->WallNo = JsonToInt(ident[0], "ident[0]");
        field->ColumnNo = JsonToInt(ident[1], "ident[1]");
        field->RowNo = JsonToInt(ident[2], "ident[2]");
        Add(std::move(field));
    }
}

void TAAFieldList::SaveToDatabase(const std::filesystem::path& dataBaseName,
                                  std::string_view projectID, std::string_view taskID) {
    ProjectID = projectID;
    TaskID = taskID;
    // The old rows are picked by the list's ids, while DoSaveToDatabase writes the ids each field
    // carries. The two have to agree, or the new rows land under another task.
    ReplaceRows(dataBaseName, kWhereProjectAndTask, {ProjectID, TaskID});
}

void TAAFieldList::LoadFromDatabase(const std::filesystem::path& dataBaseName,
                                    std::string_view projectID, std::string_view taskID) {
    ProjectID = projectID;
    TaskID = taskID;
    LoadFromDatabase(dataBaseName);
}

bool TAAFieldList::DeleteProject(const std::filesystem::path& dataBaseName,
                                 std::string_view projectID) {
    // Takes the id from the argument and leaves the ProjectID member alone, so a delete does not
    // change what a later load by the stored ids reads.
    return DeleteRows(dataBaseName, kWhereProject, {std::string(projectID)});
}

bool TAAFieldList::DeleteTask(const std::filesystem::path& dataBaseName, std::string_view projectID,
                              std::string_view taskID) {
    return DeleteRows(dataBaseName, kWhereProjectAndTask,
                      {std::string(projectID), std::string(taskID)});
}

void TAAFieldList::DoCreateTable(TDatabaseCycle& cycle) {
    CreateTableWith(cycle, ActionsColumns());
}

void TAAFieldList::DoSaveToDatabase(TDatabaseCycle& cycle) {
    ForEach([&](const TAAField& field) {
        BeginInsert(cycle);
        cycle.SSL.AddValue(field.ProjectID);
        cycle.SSL.AddValue(field.TaskID);
        cycle.SSL.AddValue(field.Name);
        cycle.SSL.AddValue(field.Comp);
        cycle.SSL.AddValue(field.TaskTime);
        cycle.SSL.AddValue(field.Status);
        cycle.SSL.AddValue(field.FileID);
        cycle.SSL.AddValue(field.WallNo);
        cycle.SSL.AddValue(field.ColumnNo);
        cycle.SSL.AddValue(field.RowNo);
        FinishInsert(cycle);
    });
}

void TAAFieldList::DoLoadFromDatabase(TDatabaseCycle& cycle) {
    // Both ids must be set by now; the three-argument load does so before it calls the inherited
    // one.
    platform::Statement rows =
        SelectColumns(cycle, ActionsColumns(), kWhereProjectAndTask, {ProjectID, TaskID});
    while (rows.Step()) {
        std::unique_ptr<TAAField> field = NewItem();
        field->ProjectID = rows.Text(0);
        field->TaskID = rows.Text(1);
        field->Name = rows.Text(2);
        field->Comp = rows.Text(3);
        field->TaskTime = rows.Double(4);
        field->Status = rows.Int(5);
        field->FileID = rows.Int(6);
        field->WallNo = rows.Int(7);
        field->ColumnNo = rows.Int(8);
        field->RowNo = rows.Int(9);
        Add(std::move(field));
    }
}

}  // namespace common
