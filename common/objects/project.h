// Projects of the dynamic database, numbered per month: an id is the year
// and month of creation and a running count in that month, "2022-07-0003".
// The project list keeps the table "Project" and hands out the next free id,
// reserving it in the table before it is handed out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "common/objects/aa_classes.h"
#include "platform/base/datetime.h"

namespace common {

class TAAProjectID {
public:
    // The first day of the current month, count 1.
    TAAProjectID();

    void Assign(const TAAProjectID& value) { *this = value; }

    platform::TDateTime Date() const { return date_; }
    // Keeps the year and month of value; the day becomes 1.
    void SetDate(platform::TDateTime value);
    int32_t Count() const { return count_; }
    void SetCount(int32_t value) { count_ = value; }

    // "yyyy-mm".  Writing takes a text of that form; anything else throws
    // common::Exception.
    std::string AsDateStr() const;
    void SetAsDateStr(std::string_view value);
    // "yyyy-mm-" and the count with at least four digits: 2022-07-0003.
    // Writing takes "yyyy-mm-" followed by the count's digits (any number of
    // them, so a five-digit count reads back as written).
    std::string AsString() const;
    void SetAsString(std::string_view value);

private:
    platform::TDateTime date_ = 0;
    int32_t count_ = 1;
};

class TAAProject : public TAAObject {
public:
    using TAAObject::TAAObject;

    TAAProjectID ProjectID;
    std::string CustomerID;

    void Assign(const TAAProject& value);

    // "ID_Date,ID_Count,CustomerID"
    std::string GetCSVHeader() const override;
    std::string GetAsCSV() const override;
};

class TAAProjectList : public TAAObjectList<TAAProject> {
public:
    platform::TDateTime NewProjectDate = 0;

    std::string GetTableName() const override { return "Project"; }

    // The next free id of date's month, already entered in the table (with
    // an empty customer).  The database must exist and hold the table.  The
    // count is read and the row written in one write transaction, so two
    // processes never get the same id.  The id stays owned by the list.
    const TAAProjectID& GetNewProjectID(const std::filesystem::path& dataBaseName,
                                        platform::TDateTime date);
    const TAAProjectID* NewProjectID() const { return newProjectID_.get(); }

protected:
    void DoCreateTable(TDatabaseCycle& cycle) override;
    void DoSaveToDatabase(TDatabaseCycle& cycle) override;
    void DoLoadFromDatabase(TDatabaseCycle& cycle) override;
    // The reservation of a new id.
    virtual void DoReserveProjectID(TDatabaseCycle& cycle);

private:
    std::unique_ptr<TAAProjectID> newProjectID_;
};

}  // namespace common
