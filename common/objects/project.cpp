/*
 * Turns project ids into text and back, and stores projects in their table. An id is the first day
 * of a month plus a count, so the setters here reduce a date to its month and refuse text that
 * names none. GetNewProjectID puts the wanted date in NewProjectDate and runs DoReserveProjectID,
 * which finds the month's highest count, inserts the next one and only then publishes the id in
 * newProjectID_. Saving and loading share one column list, whose order ties values to fields.
 */
#include "common/objects/project.h"

#include <cctype>
#include <limits>

#include "common/debug_output.h"
#include "common/objects/object_text.h"

namespace common {

namespace {

// The order is a contract: DoReserveProjectID and DoSaveToDatabase add their values in it, and
// DoLoadFromDatabase reads by these positions.
const std::vector<std::string_view>& ProjectColumns() {
    static const std::vector<std::string_view> columns = {
        "ID_Date CHAR(7) NOT NULL", "ID_Count SMALLINT", "CustomerID CHAR(20)"};
    return columns;
}

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        // isdigit is undefined for negative values, which a plain char can hold for non-ASCII
        // bytes, hence the cast.
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// "yyyy-mm" at the start of text as the first day of that month.
platform::TDateTime MonthOf(std::string_view text, std::string_view whole) {
    const auto bad = [&] {
        return Exception("'" + std::string(whole) + "' is not a project month");
    };
    // The length test comes first because the index and both substr calls rely on it. "2022-7"
    // fails here with six characters.
    if (text.size() != 7 || text[4] != '-' || !AllDigits(text.substr(0, 4)) ||
        !AllDigits(text.substr(5, 2)))
        throw bad();
    const int year = std::stoi(std::string(text.substr(0, 4)));
    const int month = std::stoi(std::string(text.substr(5, 2)));
    // "2022-13" has the right form and gets this far; the calendar check refuses it.
    const auto date = platform::TryEncodeDate(year, month, 1);
    if (!date) throw bad();
    return *date;
}

}  // namespace

// ---------------------------------------------------------------------------
// TAAProjectID

TAAProjectID::TAAProjectID() {
    SetDate(platform::Clock::Now());
}

void TAAProjectID::SetDate(platform::TDateTime value) {
    const platform::DateParts parts = platform::DecodeDate(value);
    // The day and time of day are dropped: 19 July 2022, 14:30 becomes 1 July 2022.
    date_ = platform::EncodeDate(parts.year, parts.month, 1);
}

std::string TAAProjectID::AsDateStr() const {
    return platform::FormatDateTime("yyyy-mm", date_);
}

void TAAProjectID::SetAsDateStr(std::string_view value) {
    date_ = MonthOf(value, value);
}

std::string TAAProjectID::AsString() const {
    // Padding only fills up to four digits: count 3 gives "2022-07-0003", count 12345 gives
    // "2022-07-12345".
    return FormatEnUs("%s-%.4d", {AsDateStr(), count_});
}

void TAAProjectID::SetAsString(std::string_view value) {
    // Nine characters are the minimum: seven for the month, the dash and one digit.
    if (value.size() < 9 || value[7] != '-' || !AllDigits(value.substr(8)))
        throw Exception("'" + std::string(value) + "' is not a project id");
    const platform::TDateTime date = MonthOf(value.substr(0, 7), value);
    const auto count = platform::ParseInt(value.substr(8));
    if (!count || *count > std::numeric_limits<int32_t>::max())
        throw Exception("'" + std::string(value) + "' is not a project id");
    // Both parts are assigned only after both have been checked, so a refused text leaves the id
    // as it was.
    date_ = date;
    count_ = static_cast<int32_t>(*count);
}

// ---------------------------------------------------------------------------
// TAAProject

void TAAProject::Assign(const TAAProject& value) {
    // Copies the project data only; the TAAObject part of the target is not touched.
    ProjectID.Assign(value.ProjectID);
    CustomerID = value.CustomerID;
}

std::string TAAProject::GetCSVHeader() const {
    return "ID_Date,ID_Count,CustomerID";
}

std::string TAAProject::GetAsCSV() const {
    return FormatEnUs("%s,%d,%s", {ProjectID.AsDateStr(), ProjectID.Count(), CustomerID});
}

// ---------------------------------------------------------------------------
// TAAProjectList

const TAAProjectID& TAAProjectList::GetNewProjectID(const std::filesystem::path& dataBaseName,
                                                    platform::TDateTime date) {
    COMMON_TRACE_METHOD("TAAProjectList.GetNewProjectID");
    SetDataBaseName(dataBaseName);
    // Must be set before the database call, since DoReserveProjectID takes the month from it.
    NewProjectDate = date;
    ExecuteOnDatabase([&](TDatabaseCycle& cycle) { DoReserveProjectID(cycle); },
                      platform::OpenMode::ReadWrite);
    // The reference is valid until the next successful reservation replaces the object or the list
    // is destroyed.
    return *newProjectID_;
}

void TAAProjectList::DoReserveProjectID(TDatabaseCycle& cycle) {
    auto id = std::make_unique<TAAProjectID>();
    id->SetDate(NewProjectDate);
    id->SetCount(1);
    // The write transaction starts before the read, so no other process can
    // take the same count between the two.
    platform::Transaction transaction(cycle.dbMain);
    platform::Statement counts =
        cycle.dbMain.Prepare("select ID_Count from Project where ID_Date = ?");
    counts.BindAll({id->AsDateStr()});
    while (counts.Step()) {
        // Computed in 64 bits so that a stored count of 2147483647 gives 2147483648 and is caught
        // below instead of wrapping.
        const int64_t next = counts.Int64(0) + 1;
        if (next > std::numeric_limits<int32_t>::max())
            throw Exception("no free project count left");
        // Keeps the highest count plus one, whatever the row order: 1, 5, 2 gives 6, so gaps are
        // not filled. With no rows the count stays 1.
        if (next > id->Count()) id->SetCount(static_cast<int32_t>(next));
    }
    cycle.SSL.Clear();
    cycle.SSL.AddFormat("insert into %s values (", {platform::QuoteIdentifier(GetTableName())});
    cycle.SSL.AddValue(id->AsDateStr());
    cycle.SSL.AddValue(id->Count());
    cycle.SSL.AddValue(std::string_view());
    cycle.SSL.Add(");");
    cycle.RunSSL();
    transaction.Commit();
    // Published only after the commit, so on an exception NewProjectID still gives the previous
    // id, or null if there was none.
    newProjectID_ = std::move(id);
}

void TAAProjectList::DoCreateTable(TDatabaseCycle& cycle) {
    CreateTableWith(cycle, ProjectColumns());
}

void TAAProjectList::DoSaveToDatabase(TDatabaseCycle& cycle) {
    ForEach([&](const TAAProject& project) {
        BeginInsert(cycle);
        cycle.SSL.AddValue(project.ProjectID.AsDateStr());
        cycle.SSL.AddValue(project.ProjectID.Count());
        cycle.SSL.AddValue(project.CustomerID);
        FinishInsert(cycle);
    });
}

void TAAProjectList::DoLoadFromDatabase(TDatabaseCycle& cycle) {
    platform::Statement rows = SelectColumns(cycle, ProjectColumns());
    while (rows.Step()) {
        std::unique_ptr<TAAProject> project = NewItem();
        // Throws if the stored month is not "yyyy-mm", which ends the load at that row.
        project->ProjectID.SetAsDateStr(rows.Text(0));
        project->ProjectID.SetCount(rows.Int(1));
        project->CustomerID = rows.Text(2);
        Add(std::move(project));
    }
}

}  // namespace common
