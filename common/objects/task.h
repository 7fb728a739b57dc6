// Tasks: one job on a project (erecting or dismantling a scaffold, for
// example) with the totals of its material.  Read from the host's task
// file, kept in the dynamic database's table "Tasks", written as JSON and
// CSV.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/objects/aa_classes.h"
#include "common/objects/ownership.h"
#include "platform/base/datetime.h"

namespace common {

struct TAATaskData {
    std::string MaterialID;
    std::string ProjectID;
    std::string TaskID;
    platform::TDateTime TaskTime = 0;
    int32_t Status = 0;
    std::string Name;
    std::string ShortDescription;
    std::string Description;  // line breaks as CR LF
    int32_t ManufactNo = 0;
    int32_t SystemNo = 0;
    int32_t ServiceNo = 0;
    double PriceArticle = 0;
    double Weight = 0;
    double TimeHandling = 0;  // seconds
    double TimeLift = 0;      // seconds
    double PriceRent = 0;
    std::string LiftName;
    std::string LKWName;
    double PriceTransport = 0;
    double TimeTransport = 0;  // seconds
};

class TAATask : public TAAObject, public TAATaskData {
public:
    // The owner that CreateOwnerShipList enters.
    static constexpr std::string_view kDefaultOwner = "a480029a-7abd-0000-90e7-639f214f0627";

    // Calls Clear.
    explicit TAATask(TAAWriterObject* writer);

    // New ids for project and task, now, status 201, "Default", "Test",
    // system 1/1, service 201, zero amounts, no ownership list.  MaterialID
    // keeps its value.
    void Clear();
    // Copies every field but the ownership list.
    void Assign(const TAATask& value);

    // Description with CR LF as "<br>", and back.
    std::string DescriptionText() const;
    void SetDescriptionText(std::string_view value);

    TAAOwnerShipList* OwnerShipList() const { return ownerShipList_.get(); }
    // A new ownership list with one ownership: the default owner, module
    // "Projects", owned by linking.
    void CreateOwnerShipList();
    void FreeOwnerShipList() { ownerShipList_.reset(); }

    std::string GetCSVHeader() const override;
    std::string GetAsCSV() const override;
    std::string GetAsJson() const override;
    // Reads the members back (missing texts empty, missing numbers 0; a date
    // that does not parse keeps the current one).  "Ownerships" missing or
    // empty frees the ownership list; present while the task has none makes
    // one; an existing list stays as it is.
    void SetAsJson(std::string_view value) override;

private:
    std::unique_ptr<TAAOwnerShipList> ownerShipList_;
};

class TAATaskList : public TAAObjectList<TAATask> {
public:
    std::string ProjectID;
    std::vector<std::string> LogList;

    std::string GetTableName() const override { return "Tasks"; }

    using TAAObjectListBase::LoadFromFile;
    // Reads the file (UTF-8, or Windows-1252 when it is not UTF-8) and calls
    // LoadFromText.
    void LoadFromFile(const std::filesystem::path& fileName, std::string_view projectID);
    // Appends one task per element of the JSON array (the list is not
    // emptied), with new material and task ids.  Every member must be
    // present; a missing one throws and ends the load (tasks appended
    // before stay).
    void LoadFromText(std::string_view text, std::string_view projectID);

    using TAAObjectListBase::LoadFromDatabase;
    using TAAObjectListBase::SaveToDatabase;
    // Adds the tasks as rows (rows saved before stay), all or none.
    void SaveToDatabase(const std::filesystem::path& dataBaseName, std::string_view projectID);
    void LoadFromDatabase(const std::filesystem::path& dataBaseName, std::string_view projectID);
    // Both delete every task row of the project; a failure is shown and
    // false returned.
    bool DeleteProject(const std::filesystem::path& dataBaseName, std::string_view projectID);
    bool DeleteTask(const std::filesystem::path& dataBaseName, std::string_view projectID);

protected:
    void DoCreateTable(TDatabaseCycle& cycle) override;
    void DoSaveToDatabase(TDatabaseCycle& cycle) override;
    void DoLoadFromDatabase(TDatabaseCycle& cycle) override;
};

}  // namespace common
