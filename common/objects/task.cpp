/*
 * Keeps tasks in memory and converts them to and from JSON, CSV and database rows. A single task
 * reads and writes its own JSON, while the list imports a task file with other key names and gives
 * every imported task new ids. Line breaks in the description are CR LF in memory and "<br>" in
 * JSON and in the database; DescriptionText and SetDescriptionText convert between the two. The
 * list's ProjectID selects the rows to load, so it has to be set before the query runs.
 */
#include "common/objects/task.h"

#include "common/debug_output.h"
#include "common/objects/object_text.h"
#include "common/tools.h"

namespace common {

namespace {

// Saving adds values in this order and loading reads by position in it, so both must follow any
// change here. One name differs from the field it holds: TimeTrans, at position 14, stores
// TimeLift.
const std::vector<std::string_view>& TaskColumns() {
    static const std::vector<std::string_view> columns = {"MaterialID CHAR(40) NOT NULL",
                                                          "ProjectID CHAR(40) NOT NULL",
                                                          "TaskID CHAR(40) NOT NULL",
                                                          "TaskTime FLOAT",
                                                          "Status SMALLINT",
                                                          "Name CHAR(20)",
                                                          "ShortDescription CHAR(40)",
                                                          "Description CHAR(250)",
                                                          "ManufactNo SMALLINT",
                                                          "SystemNo SMALLINT",
                                                          "ServiceNo SMALLINT",
                                                          "PriceArticle FLOAT",
                                                          "Weight FLOAT",
                                                          "TimeHandling FLOAT",
                                                          "TimeTrans FLOAT",
                                                          "PriceRent FLOAT",
                                                          "LiftName CHAR(20)",
                                                          "LKWName CHAR(20)",
                                                          "PriceTransport FLOAT",
                                                          "TimeTransport FLOAT"};
    return columns;
}

// The one placeholder takes the project id; loading and deleting both use this condition.
constexpr std::string_view kTaskWhereProject = "where ProjectID = ?";

// Scans from left to right and does not look again at text it has inserted. The search text must
// not be empty: an empty one is found at every start without moving on, and the loop would not
// end.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string result;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(from, start);
        if (at == std::string_view::npos) break;
        result.append(text.substr(start, at - start));
        result.append(to);
        // Goes on behind the match. For "a\r\nb" the match is at 1, "a" and the replacement are
        // appended, start becomes 3, and the "b" left over is appended after the loop.
        start = at + from.size();
    }
    result.append(text.substr(start));
    return result;
}

}  // namespace

TAATask::TAATask(TAAWriterObject* writer) : TAAObject(writer) {
    Clear();
}

// Gives the task its starting values, not empty ones: fresh project and task ids, the current time
// and placeholder texts. The constructor relies on it, and calling it on a task in use changes the
// identity of that task.
void TAATask::Clear() {
    ProjectID = NewGuidText();
    TaskID = NewGuidText();
    TaskTime = platform::Clock::Now();
    Status = 201;
    Name = "Default";
    ShortDescription = "Test";
    Description = "Test";
    ManufactNo = 1;
    SystemNo = 1;
    ServiceNo = 201;
    PriceArticle = 0;
    Weight = 0;
    TimeHandling = 0;
    TimeLift = 0;
    PriceRent = 0;
    LiftName.clear();
    LKWName.clear();
    PriceTransport = 0;
    TimeTransport = 0;
    // The ownership list is optional; none exists until CreateOwnerShipList or SetAsJson makes
    // one.
    ownerShipList_.reset();
}

void TAATask::Assign(const TAATask& value) {
    // The cast limits the copy to the TAATaskData part; what TAATask itself adds is not assigned.
    static_cast<TAATaskData&>(*this) = value;
}

// Only the pair CR LF is turned into "<br>"; a lone line feed stays as it is. Each break makes the
// text two characters longer, four in place of two.
std::string TAATask::DescriptionText() const {
    return ReplaceAll(Description, "\r\n", "<br>");
}

// The reverse of DescriptionText. A "<br>" that was typed as text also becomes a line break, as
// the two cannot be told apart.
void TAATask::SetDescriptionText(std::string_view value) {
    Description = ReplaceAll(value, "<br>", "\r\n");
}

void TAATask::CreateOwnerShipList() {
    // Replaces a list that is already there, so the task ends up with exactly this one default
    // owner.
    ownerShipList_ = std::make_unique<TAAOwnerShipList>();
    TAAOwnerShip& ownership = ownerShipList_->AddNew();
    ownership.Owner = kDefaultOwner;
    ownership.OwnerModuleID = "Projects";
    ownership.IsOwnerByLinking = true;
}

std::string TAATask::GetCSVHeader() const {
    return "MaterialID,ProjectID,TaskID,TaskTime,Status,Name,ShortDescription, Description,"
           "ManufactNo,SystemNo,ServiceNo,PriceArticle,Weight,TimeHandling,TimeLift,PriceRent,"
           "LiftName,LKWName,PriceTransport,TimeTransport";
}

// The values are matched to the specifiers by position and follow the header's order. TaskTime is
// formatted as date text first, which is why its specifier is %s.
std::string TAATask::GetAsCSV() const {
    return FormatEnUs("%s,%s,%s,%s,%d,%s,%s,%s,%d,%d,%d,%f,%f,%f,%f,%f,%s,%s,%f,%f",
                      {MaterialID, ProjectID,    TaskID,           FormatIsoDate(TaskTime),
                       Status,     Name,         ShortDescription, Description,
                       ManufactNo, SystemNo,     ServiceNo,        PriceArticle,
                       Weight,     TimeHandling, TimeLift,         PriceRent,
                       LiftName,   LKWName,      PriceTransport,   TimeTransport});
}

// SetAsJson reads these same keys, so a renamed key must change in both. Two differ from the field
// names: "Id" holds TaskID and "TotalWeight" holds Weight.
std::string TAATask::GetAsJson() const {
    Json object = Json::object();
    object["MaterialID"] = MaterialID;
    object["ProjectID"] = ProjectID;
    object["Id"] = TaskID;
    object["TaskTime"] = FormatIsoDate(TaskTime);
    object["Status"] = Status;
    object["Name"] = Name;
    object["ShortDescription"] = ShortDescription;
    object["Description"] = DescriptionText();
    object["ManufactNo"] = ManufactNo;
    object["SystemNo"] = SystemNo;
    object["ServiceNo"] = ServiceNo;
    object["PriceArticle"] = PriceArticle;
    object["TotalWeight"] = Weight;
    object["TimeHandling"] = TimeHandling;
    object["TimeLift"] = TimeLift;
    object["PriceRent"] = PriceRent;
    object["LiftName"] = LiftName;
    object["LKWName"] = LKWName;
    object["PriceTransport"] = PriceTransport;
    object["TimeTransport"] = TimeTransport;
    // Without an ownership list the key is left out altogether, which SetAsJson reads as having
    // none.
    if (ownerShipList_) object["Ownerships"] = ownerShipList_->GetJson();
    return JsonIndented(object);
}

void TAATask::SetAsJson(std::string_view value) {
    const Json object = ParseJson(value, "task");
    // Parsing and the object check come before the first assignment, so text rejected by either
    // leaves the task as it was.
    RequireObject(object, "task");
    MaterialID = OptionalText(object, "MaterialID");
    ProjectID = OptionalText(object, "ProjectID");
    TaskID = OptionalText(object, "Id");
    // A date that is missing or cannot be read leaves TaskTime at its former value.
    if (const auto date = platform::ParseIsoDate(OptionalText(object, "TaskTime")))
        TaskTime = *date;
    Status = OptionalInt(object, "Status");
    Name = OptionalText(object, "Name");
    ShortDescription = OptionalText(object, "ShortDescription");
    // Goes through the setter because the JSON text carries "<br>" where the field holds line
    // breaks.
    SetDescriptionText(OptionalText(object, "Description"));
    ManufactNo = OptionalInt(object, "ManufactNo");
    SystemNo = OptionalInt(object, "SystemNo");
    ServiceNo = OptionalInt(object, "ServiceNo");
    PriceArticle = OptionalNumber(object, "PriceArticle");
    Weight = OptionalNumber(object, "TotalWeight");
    TimeHandling = OptionalNumber(object, "TimeHandling");
    TimeLift = OptionalNumber(object, "TimeLift");
    PriceRent = OptionalNumber(object, "PriceRent");
    LiftName = OptionalText(object, "LiftName");
    LKWName = OptionalText(object, "LKWName");
    PriceTransport = OptionalNumber(object, "PriceTransport");
    TimeTransport = OptionalNumber(object, "TimeTransport");

    const auto ownerships = object.find("Ownerships");
    // A missing key, null and an empty array or object all count as no ownerships. The test
    // against end() must stay first, since the other two look at the value found.
    const bool none = ownerships == object.end() || ownerships->is_null() || ownerships->empty();
    if (none) {
        ownerShipList_.reset();
    } else if (!ownerShipList_) {
        auto list = std::make_unique<TAAOwnerShipList>();
        // Filled before it is handed to the task, so an exception while reading leaves the task
        // without a half-filled list.
        list->SetFromJson(*ownerships);
        ownerShipList_ = std::move(list);
    }
}

// ---------------------------------------------------------------------------

void TAATaskList::LoadFromFile(const std::filesystem::path& fileName, std::string_view projectID) {
    LoadFromText(ReadTextFile(fileName), projectID);
}

// Reads a JSON array of task objects. The key names are those of the task file, not of GetAsJson:
// "status" and "actiontime" are in lower case and the weight is "Weight", so text written by
// GetAsJson does not fit here.
void TAATaskList::LoadFromText(std::string_view text, std::string_view projectID) {
    COMMON_TRACE_METHOD("TAATaskList.LoadFromText");
    ProjectID = projectID;
    const Json tasks = ParseJson(text, "task file");
    RequireArray(tasks, "task file");
    for (const Json& element : tasks) {
        RequireObject(element, "task");
        std::unique_ptr<TAATask> task = NewItem();
        // Material and task ids are made up here and the project id comes from the caller, so
        // reading the same file twice gives tasks with different ids.
        task->MaterialID = NewGuidText();
        task->ProjectID = ProjectID;
        task->TaskID = NewGuidText();
        // The file holds the time as a Julian day number, which is converted to the program's date
        // value.
        task->TaskTime = DateFromJulianDay(element, "actiontime");
        task->Status = RequireInt(element, "status");
        task->Name = RequireText(element, "Name");
        task->ShortDescription = RequireText(element, "ShortDescription");
        task->SetDescriptionText(RequireText(element, "Description"));
        task->ManufactNo = RequireInt(element, "ManufactNo");
        task->SystemNo = RequireInt(element, "SystemNo");
        task->ServiceNo = RequireInt(element, "ServiceNo");
        task->PriceArticle = RequireNumber(element, "PriceArticle");
        task->Weight = RequireNumber(element, "Weight");
        task->TimeHandling = RequireNumber(element, "TimeHandling");
        task->TimeLift = RequireNumber(element, "TimeLift");
        task->PriceRent = RequireNumber(element, "PriceRent");
        task->LiftName = RequireText(element, "LiftName");
        task->LKWName = RequireText(element, "LKWName");
        task->PriceTransport = RequireNumber(element, "PriceTransport");
        task->TimeTransport = RequireNumber(element, "TimeTransport");
        // A task joins the list only after all its fields have been read; if one of them throws,
        // the unfinished task is freed with its unique_ptr.
        Add(std::move(task));
    }
}

void TAATaskList::SaveToDatabase(const std::filesystem::path& dataBaseName,
                                 std::string_view projectID) {
    // Sets the list's project only. The tasks keep their own ProjectID, and that is what
    // DoSaveToDatabase writes.
    ProjectID = projectID;
    SaveToDatabase(dataBaseName);
}

void TAATaskList::LoadFromDatabase(const std::filesystem::path& dataBaseName,
                                   std::string_view projectID) {
    // Must come before the load, because DoLoadFromDatabase binds this member in its query.
    ProjectID = projectID;
    LoadFromDatabase(dataBaseName);
}

// Works on the rows of the given project; the ProjectID held by the list is neither used nor
// changed here.
bool TAATaskList::DeleteProject(const std::filesystem::path& dataBaseName,
                                std::string_view projectID) {
    return DeleteRows(dataBaseName, kTaskWhereProject, {std::string(projectID)});
}

bool TAATaskList::DeleteTask(const std::filesystem::path& dataBaseName,
                             std::string_view projectID) {
    return DeleteRows(dataBaseName, kTaskWhereProject, {std::string(projectID)});
}

void TAATaskList::DoCreateTable(TDatabaseCycle& cycle) {
    CreateTableWith(cycle, TaskColumns());
}

// One insert per task, with the values in the order of TaskColumns.
void TAATaskList::DoSaveToDatabase(TDatabaseCycle& cycle) {
    ForEach([&](const TAATask& task) {
        BeginInsert(cycle);
        TDataBaseSqlStringList& ssl = cycle.SSL;
        ssl.AddValue(task.MaterialID);
        ssl.AddValue(task.ProjectID);
        ssl.AddValue(task.TaskID);
        ssl.AddValue(task.TaskTime);
        ssl.AddValue(task.Status);
        ssl.AddValue(task.Name);
        ssl.AddValue(task.ShortDescription);
        // Stored with "<br>" for line breaks; DoLoadFromDatabase turns them back, so the two calls
        // must stay a pair.
        ssl.AddValue(task.DescriptionText());
        ssl.AddValue(task.ManufactNo);
        ssl.AddValue(task.SystemNo);
        ssl.AddValue(task.ServiceNo);
        ssl.AddValue(task.PriceArticle);
        ssl.AddValue(task.Weight);
        ssl.AddValue(task.TimeHandling);
        // Goes into the column TimeTrans, the fifteenth value added.
        ssl.AddValue(task.TimeLift);
        ssl.AddValue(task.PriceRent);
        ssl.AddValue(task.LiftName);
        ssl.AddValue(task.LKWName);
        ssl.AddValue(task.PriceTransport);
        ssl.AddValue(task.TimeTransport);
        FinishInsert(cycle);
    });
}

// The numbers below are positions in TaskColumns, from 0 for MaterialID to 19 for TimeTransport.
// Ownerships have no column, so this load does not bring them back.
void TAATaskList::DoLoadFromDatabase(TDatabaseCycle& cycle) {
    platform::Statement rows = SelectColumns(cycle, TaskColumns(), kTaskWhereProject, {ProjectID});
    while (rows.Step()) {
        std::unique_ptr<TAATask> task = NewItem();
        task->MaterialID = rows.Text(0);
        task->ProjectID = rows.Text(1);
        task->TaskID = rows.Text(2);
        task->TaskTime = rows.Double(3);
        task->Status = rows.Int(4);
        task->Name = rows.Text(5);
        task->ShortDescription = rows.Text(6);
        task->SetDescriptionText(rows.Text(7));
        task->ManufactNo = rows.Int(8);
        task->SystemNo = rows.Int(9);
        task->ServiceNo = rows.Int(10);
        task->PriceArticle = rows.Double(11);
        task->Weight = rows.Double(12);
        task->TimeHandling = rows.Double(13);
        task->TimeLift = rows.Double(14);
        task->PriceRent = rows.Double(15);
        task->LiftName = rows.Text(16);
        task->LKWName = rows.Text(17);
        task->PriceTransport = rows.Double(18);
        task->TimeTransport = rows.Double(19);
        Add(std::move(task));
    }
}

}  // namespace common
