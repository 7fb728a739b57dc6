// The scaffold fields (bays) a task acts on, read from the host's JSON field
// file and kept per project and task in the dynamic database's table
// "Actions".
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/objects/aa_classes.h"
#include "platform/base/datetime.h"

namespace common {

class TAAField : public TAAObject {
public:
    using TAAObject::TAAObject;

    std::string ProjectID;
    std::string TaskID;
    std::string Name;
    std::string Comp;
    platform::TDateTime TaskTime = 0;
    int32_t Status = 0;
    int32_t FileID = 0;
    int32_t WallNo = 0;
    int32_t ColumnNo = 0;
    int32_t RowNo = 0;

    // "ProjectID,TaskID,Name,Comp,TaskTime,Status,FileID,WallNo,ColumnNo,RowNo"
    std::string GetCSVHeader() const override;
    // The values in that order, the date as "yyyy-mm-dd".
    std::string GetAsCSV() const override;
};

class TAAFieldList : public TAAObjectList<TAAField> {
public:
    // The ids of the current operation.
    std::string ProjectID;
    std::string TaskID;

    std::string GetTableName() const override { return "Actions"; }

    using TAAObjectListBase::LoadFromFile;
    // Sets the ids, reads the file as UTF-8 text and calls LoadFromText.
    void LoadFromFile(const std::filesystem::path& fileName, std::string_view projectID,
                      std::string_view taskID);
    // Sets the ids and appends one field per member of the JSON object text
    // (the list is not emptied).  Each member's value is an object with
    // "comp", "actiontime" (a Julian day number), "status", "fileid" and
    // "ident" ([wall, column, row]); a field gets the list's ids and the
    // name "1".  A missing member or a value that is not an object throws
    // and ends the load; the fields appended before stay.
    void LoadFromText(std::string_view text, std::string_view projectID, std::string_view taskID);

    using TAAObjectListBase::LoadFromDatabase;
    using TAAObjectListBase::SaveToDatabase;
    // Replaces the rows of the project and task by the list's fields, all in
    // one transaction (a failure changes nothing and throws).
    void SaveToDatabase(const std::filesystem::path& dataBaseName, std::string_view projectID,
                        std::string_view taskID);
    // Empties the list and reads the rows of the project and task.
    void LoadFromDatabase(const std::filesystem::path& dataBaseName, std::string_view projectID,
                          std::string_view taskID);
    // Delete the rows of the project (and task); a failure is shown and
    // false returned.
    bool DeleteProject(const std::filesystem::path& dataBaseName, std::string_view projectID);
    bool DeleteTask(const std::filesystem::path& dataBaseName, std::string_view projectID,
                    std::string_view taskID);

protected:
    void DoCreateTable(TDatabaseCycle& cycle) override;
    void DoSaveToDatabase(TDatabaseCycle& cycle) override;
    void DoLoadFromDatabase(TDatabaseCycle& cycle) override;
};

}  // namespace common
