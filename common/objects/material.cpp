/*
 * Builds material lists by joining three sources: the fields of a task, the scaffold parts
 * standing in each field, and the catalogue article of each part. Generate works from files and
 * adds a total line per service number; Calculate works from the database, reports parts without
 * an article and ends with the lift times. Both create one line per part and hand it to Update,
 * which merges equal lines, so counts, weights and prices grow there. The rest converts the list
 * to CSV, grid, JSON and table rows, where the ids stored in the list select the rows to load or
 * replace.
 */
#include "common/objects/material.h"

#include <algorithm>
#include <cmath>

#include "common/debug_output.h"
#include "common/objects/article.h"
#include "common/objects/fields.h"
#include "common/objects/object_text.h"
#include "common/objects/rates.h"
#include "common/objects/scaffold.h"
#include "common/tools.h"

namespace common {

namespace {

// Inserts and selects go by position: DoSaveToDatabase adds its values and DoLoadFromDatabase
// reads indices 0 to 16 in this order, so all three change together. The article text, FieldLength
// and FieldArea have no column, so a list loaded from the database does not get them back.
const std::vector<std::string_view>& MaterialColumns() {
    static const std::vector<std::string_view> columns = {"MaterialID CHAR(40) NOT NULL",
                                                          "ProjectID CHAR(40) NOT NULL",
                                                          "TaskID CHAR(40) NOT NULL",
                                                          "TaskTime FLOAT",
                                                          "Status SMALLINT",
                                                          "Indent CHAR(15) NOT NULL",
                                                          "ManufactNo SMALLINT",
                                                          "SystemNo SMALLINT",
                                                          "ArticleNo CHAR(12) NOT NULL",
                                                          "ServiceNo SMALLINT",
                                                          "MinHeight FLOAT",
                                                          "MaxHeight FLOAT",
                                                          "Count SMALLINT",
                                                          "PriceArticle FLOAT",
                                                          "Weight FLOAT",
                                                          "TimeHandling FLOAT",
                                                          "TimeLift FLOAT"};
    return columns;
}

constexpr std::string_view kMaterialWhereProjectAndTask = "where ProjectID = ? and TaskID = ?";
constexpr std::string_view kMaterialWhereProject = "where ProjectID = ?";

// The level height that lift times count with, in metres.
constexpr double kLevelHeight = 2.0;

// The lift calculation takes whole kilograms in 32 bits. The limit is tested on the 64-bit value
// before the cast, so a merged weight above 2147483647 throws instead of wrapping to a wrong
// number. Only the upper end is tested, as CalcLiftTimes calls this for weights above 0 only.
int32_t WeightForLift(double weight) {
    const int64_t rounded = platform::DelphiRound(weight);
    if (rounded > std::numeric_limits<int32_t>::max())
        throw Exception("weight too large for a lift time");
    return static_cast<int32_t>(rounded);
}

}  // namespace

// ---------------------------------------------------------------------------
// TAAMaterial

std::string TAAMaterial::GetCSVHeader() const {
    return "ManufactNo,SystemNo,Indent,ArticelNo,Article,Count,PriceArticle,Weight,TimeHandling";
}

std::string TAAMaterial::GetAsCSV() const {
    // The three texts go through CsvQuoted one by one, so a comma inside an article text does not
    // start a new column; this is why the line is put together from pieces and not from one format
    // string.
    return FormatEnUs("%d,%d,", {ManufactNo, SystemNo}) + CsvQuoted(Indent) + "," +
           CsvQuoted(ArticelNo) + "," + CsvQuoted(Article) + "," +
           FormatEnUs("%d,%f,%f,%f", {Count, PriceArticle, Weight, TimeHandling});
}

std::string TAAMaterial::GetGridHeader() const {
    return "ManufactNo~SystemNo~Indent~ArticelNo~Article~Count~PriceArticle~Weight~TimeHandling";
}

std::string TAAMaterial::GetAsGrid() const {
    // The handling time is written as a duration text here, while the CSV form keeps the plain
    // number.
    return FormatEnUs("%d~%d~%s~%s~%s~%d~%f~%f~%s",
                      {ManufactNo, SystemNo, Indent, ArticelNo, Article, Count, PriceArticle,
                       Weight, FormatDuration(TimeHandling)});
}

std::string TAAMaterial::GetAsJson() const {
    Json object = Json::object();
    object["MaterialID"] = MaterialID;
    object["ProjectID"] = ProjectID;
    object["TaskID"] = TaskID;
    // Only the date is kept, so a TaskTime that holds a time of day loses it when the object goes
    // through GetAsJson and SetAsJson.
    object["TaskTime"] = FormatIsoDate(TaskTime);
    object["Status"] = Status;
    object["Indent"] = Indent;
    object["ManufactNo"] = ManufactNo;
    object["SystemNo"] = SystemNo;
    object["ArticleNo"] = ArticelNo;
    object["Article"] = Article;
    object["ServiceNo"] = ServiceNo;
    object["MinHeight"] = MinHeight;
    object["MaxHeight"] = MaxHeight;
    object["Count"] = Count;
    object["PriceArticle"] = PriceArticle;
    object["Weight"] = Weight;
    object["TimeHandling"] = TimeHandling;
    object["TimeLift"] = TimeLift;
    object["FieldLength"] = FieldLength;
    object["FieldArea"] = FieldArea;
    return JsonIndented(object);
}

void TAAMaterial::SetAsJson(std::string_view value) {
    const Json object = ParseJson(value, "material");
    RequireObject(object, "material");
    MaterialID = OptionalText(object, "MaterialID");
    ProjectID = OptionalText(object, "ProjectID");
    TaskID = OptionalText(object, "TaskID");
    const std::string date = OptionalText(object, "TaskTime");
    // The date is the one member checked for its format here. A text that does not parse throws
    // after the three ids were already replaced, so the object is then partly changed and should
    // not be used further.
    const auto parsed = platform::ParseIsoDate(date);
    if (!parsed) throw Exception("'" + date + "' is not a valid date");
    TaskTime = *parsed;
    Status = OptionalInt(object, "Status");
    Indent = OptionalText(object, "Indent");
    ManufactNo = OptionalInt(object, "ManufactNo");
    SystemNo = OptionalInt(object, "SystemNo");
    // Two spellings are accepted: GetAsJson writes "ArticleNo", while the material file read by
    // LoadFromText uses "ArticelNo". When both are present, "ArticelNo" wins.
    ArticelNo = object.contains("ArticelNo") ? OptionalText(object, "ArticelNo")
                                             : OptionalText(object, "ArticleNo");
    ServiceNo = OptionalInt(object, "ServiceNo");
    MinHeight = OptionalNumber(object, "MinHeight");
    MaxHeight = OptionalNumber(object, "MaxHeight");
    Count = OptionalInt(object, "Count");
    PriceArticle = OptionalNumber(object, "PriceArticle");
    Weight = OptionalNumber(object, "Weight");
    TimeHandling = OptionalNumber(object, "TimeHandling");
    TimeLift = OptionalNumber(object, "TimeLift");
    FieldLength = OptionalNumber(object, "FieldLength");
    FieldArea = OptionalNumber(object, "FieldArea");
}

// ---------------------------------------------------------------------------
// TAAMaterialList: sums, lookups, merging

double TAAMaterialList::PriceArticle() const {
    double sum = 0;
    ForEach([&](const TAAMaterial& m) { sum += m.PriceArticle; });
    return sum;
}

double TAAMaterialList::Weight() const {
    double sum = 0;
    ForEach([&](const TAAMaterial& m) { sum += m.Weight; });
    return sum;
}

double TAAMaterialList::TimeHandling() const {
    double sum = 0;
    ForEach([&](const TAAMaterial& m) { sum += m.TimeHandling; });
    return sum;
}

double TAAMaterialList::TimeLift() const {
    double sum = 0;
    ForEach([&](const TAAMaterial& m) { sum += m.TimeLift; });
    return sum;
}

double TAAMaterialList::MaxHeight() const {
    // Starts at the lowest double and not at 0, so that a list with only negative heights still
    // gives its true maximum. An empty list returns this start value, which a caller has to
    // expect.
    double highest = -std::numeric_limits<double>::max();
    ForEach([&](const TAAMaterial& m) { highest = std::max(highest, m.MaxHeight); });
    return highest;
}

// Returns the first match in list order, or -1. The search is linear and compares the text
// exactly; ManufactNo and SystemNo play no part in it.
int TAAMaterialList::FindIdent(std::string_view indent) const {
    for (int i = 0; i < Count(); ++i) {
        if (Items(i).Indent == indent) return i;
    }
    return -1;
}

// Serves the lists kept apart by service number: the same Indent under services 1 and 2 counts as
// two different lines here, where FindIdent would stop at the first.
int TAAMaterialList::FindIdentAndServiceNo(std::string_view indent, int32_t serviceNo) const {
    for (int i = 0; i < Count(); ++i) {
        if (Items(i).Indent == indent && Items(i).ServiceNo == serviceNo) return i;
    }
    return -1;
}

// Takes the material over in every case: it is either moved into the list or added to an existing
// line and freed, and the caller's pointer is null afterwards. On a merge the amounts are summed
// and the height range is widened, while ids, status, date, article data and service number stay
// those of the first line. Two parts of 12 kg at heights 2 and 6 become one line with Count 2,
// Weight 24, MinHeight 2 and MaxHeight 6. TimeLift is not merged; CalcLiftTimes sets it
// afterwards.
void TAAMaterialList::Update(std::unique_ptr<TAAMaterial>& material, bool checkServiceNo) {
    if (!material) return;
    const int found = checkServiceNo ? FindIdentAndServiceNo(material->Indent, material->ServiceNo)
                                     : FindIdent(material->Indent);
    if (found < 0) {
        Add(std::move(material));
        material.reset();
        return;
    }
    TAAMaterial& target = Items(found);
    target.Count += material->Count;
    target.PriceArticle += material->PriceArticle;
    target.Weight += material->Weight;
    target.TimeHandling += material->TimeHandling;
    target.FieldLength += material->FieldLength;
    target.FieldArea += material->FieldArea;
    target.MinHeight = std::min(target.MinHeight, material->MinHeight);
    target.MaxHeight = std::max(target.MaxHeight, material->MaxHeight);
    material.reset();
}

void TAAMaterialList::SortArticleNoServiceNo() {
    // Article numbers are compared as text, so "10" comes before "9" and an empty number comes
    // before all others. The service number decides only between lines of the same article number.
    SortBy([](const TAAMaterial& a, const TAAMaterial& b) {
        if (a.ArticelNo != b.ArticelNo) return a.ArticelNo < b.ArticelNo;
        return a.ServiceNo < b.ServiceNo;
    });
}

// ---------------------------------------------------------------------------
// Text forms and files

std::string TAAMaterialList::GetAsGrid() const {
    // Appends a sum line below the rows of the base class. The six leading separators skip the
    // columns ManufactNo to Count, so that the sums stand under PriceArticle, Weight and
    // TimeHandling; a column added to the grid before PriceArticle needs one more here.
    return TAAObjectListBase::GetAsGrid() +
           FormatEnUs("~~~~~~%f~%f~%s",
                      {PriceArticle(), Weight(), FormatDuration(TimeHandling())}) +
           AAWriterObject().GridLN();
}

void TAAMaterialList::SaveToCVS(const std::filesystem::path& fileName) const {
    COMMON_TRACE_METHOD("TAAMaterialList.SaveToCVS");
    TheDebugOutput().SendFmtMsg("FileName= \"%s\"", {fileName.string()});
    SaveCrLfLines(fileName, GetAsCSV());
}

void TAAMaterialList::SaveToGrid(const std::filesystem::path& fileName) const {
    COMMON_TRACE_METHOD("TAAMaterialList.SaveToGrid");
    TheDebugOutput().SendFmtMsg("FileName= \"%s\"", {fileName.string()});
    SaveCrLfLines(fileName, GetAsGrid());
}

Json TAAMaterialList::ToJson() const {
    const TAAWriterObject& writer = AAWriterObject();
    // Built once before the loop, since the same writer settings are repeated in each element. The
    // two separator characters are wrapped in one-character strings because a bare char would end
    // up in the JSON as a number.
    Json writerJson = Json::object();
    writerJson["gridLN"] = std::string(1, writer.GridLN());
    writerJson["gridSplit"] = std::string(1, writer.GridSplit());
    writerJson["gridDoHeader"] = writer.GridDoHeader();
    writerJson["titles"] = writer.Titles;

    Json array = Json::array();
    ForEach([&](const TAAMaterial& m) {
        Json object = Json::object();
        object["aAWriterObject"] = writerJson;
        object["materialID"] = m.MaterialID;
        object["projectID"] = m.ProjectID;
        object["taskID"] = m.TaskID;
        // Unlike GetAsJson, this form keeps the time of day.
        object["taskTime"] = FormatIso8601Utc(m.TaskTime);
        object["status"] = m.Status;
        object["indent"] = m.Indent;
        object["manufactNo"] = m.ManufactNo;
        object["systemNo"] = m.SystemNo;
        object["serviceNo"] = m.ServiceNo;
        object["article"] = m.Article;
        object["articelNo"] = m.ArticelNo;
        object["count"] = m.Count;
        object["priceArticle"] = m.PriceArticle;
        object["weight"] = m.Weight;
        object["timeHandling"] = m.TimeHandling;
        object["minHeight"] = m.MinHeight;
        object["maxHeight"] = m.MaxHeight;
        object["timeLift"] = m.TimeLift;
        object["ieldLength"] = m.FieldLength;
        object["ieldArea"] = m.FieldArea;
        array.push_back(std::move(object));
    });
    return array;
}

// ---------------------------------------------------------------------------
// Files and database

void TAAMaterialList::LoadFromFile(const std::filesystem::path& fileName,
                                   std::string_view projectID, std::string_view taskID) {
    ProjectID = projectID;
    TaskID = taskID;
    LoadFromText(ReadTextFile(fileName), projectID, taskID);
}

void TAAMaterialList::LoadFromText(std::string_view text, std::string_view projectID,
                                   std::string_view taskID) {
    COMMON_TRACE_METHOD("TAAMaterialList.LoadFromText");
    // Needed here as well as in LoadFromFile, because this method can be called on its own and the
    // loop below copies the list's ids into each material.
    ProjectID = projectID;
    TaskID = taskID;
    const Json materials = ParseJson(text, "material file");
    RequireArray(materials, "material file");
    for (const Json& element : materials) {
        RequireObject(element, "material");
        // Every member is read before the article number is tested, so a line that is going to be
        // skipped must still be complete, or it throws. A skipped material is freed by its
        // unique_ptr. The list is not emptied first, and materials added before an error stay in
        // it.
        std::unique_ptr<TAAMaterial> m = NewItem();
        // The file brings no id for its lines, so each gets a new one; Calculate, by contrast,
        // gives one id to the whole list.
        m->MaterialID = NewGuidText();
        m->ProjectID = ProjectID;
        m->TaskID = TaskID;
        m->TaskTime = DateFromJulianDay(element, "actiontime");
        m->Status = RequireInt(element, "status");
        m->Indent = RequireText(element, "Indent");
        m->ManufactNo = RequireInt(element, "ManufactNo");
        m->SystemNo = RequireInt(element, "SystemNo");
        m->ArticelNo = RequireText(element, "ArticelNo");
        m->ServiceNo = RequireInt(element, "ServiceNo");
        m->MinHeight = RequireNumber(element, "MinHeight");
        m->MaxHeight = RequireNumber(element, "MaxHeight");
        m->Count = RequireInt(element, "Count");
        m->PriceArticle = RequireNumber(element, "PriceArticle");
        m->Weight = RequireNumber(element, "Weight");
        m->TimeHandling = RequireNumber(element, "TimeHandling");
        m->TimeLift = RequireNumber(element, "TimeLift");
        // Article numbers beginning with "_" mark lines that are no article.
        if (m->ArticelNo.starts_with("_")) continue;
        Add(std::move(m));
    }
}

void TAAMaterialList::SaveToDatabase(const std::filesystem::path& dataBaseName,
                                     std::string_view projectID, std::string_view taskID) {
    ProjectID = projectID;
    TaskID = taskID;
    // The rows to replace are chosen by the list's ids, but the inserts use the ids in each
    // material. Lines made by Generate carry no project or task id of this call, so they need
    // theirs set before they are saved here.
    ReplaceRows(dataBaseName, kMaterialWhereProjectAndTask, {ProjectID, TaskID});
}

void TAAMaterialList::LoadFromDatabase(const std::filesystem::path& dataBaseName,
                                       std::string_view projectID, std::string_view taskID) {
    ProjectID = projectID;
    TaskID = taskID;
    // The inherited load ends up in DoLoadFromDatabase, which reads the ids just stored; calling
    // it without setting them first would select the rows of the previous project and task.
    LoadFromDatabase(dataBaseName);
}

bool TAAMaterialList::DeleteProject(const std::filesystem::path& dataBaseName,
                                    std::string_view projectID) {
    return DeleteRows(dataBaseName, kMaterialWhereProject, {std::string(projectID)});
}

bool TAAMaterialList::DeleteTask(const std::filesystem::path& dataBaseName,
                                 std::string_view projectID, std::string_view taskID) {
    return DeleteRows(dataBaseName, kMaterialWhereProjectAndTask,
                      {std::string(projectID), std::string(taskID)});
}

void TAAMaterialList::DoCreateTable(TDatabaseCycle& cycle) {
    CreateTableWith(cycle, MaterialColumns());
}

void TAAMaterialList::DoSaveToDatabase(TDatabaseCycle& cycle) {
    ForEach([&](const TAAMaterial& m) {
        BeginInsert(cycle);
        TDataBaseSqlStringList& ssl = cycle.SSL;
        ssl.AddValue(m.MaterialID);
        ssl.AddValue(m.ProjectID);
        ssl.AddValue(m.TaskID);
        ssl.AddValue(m.TaskTime);
        ssl.AddValue(m.Status);
        ssl.AddValue(m.Indent);
        ssl.AddValue(m.ManufactNo);
        ssl.AddValue(m.SystemNo);
        ssl.AddValue(m.ArticelNo);
        ssl.AddValue(m.ServiceNo);
        ssl.AddValue(m.MinHeight);
        ssl.AddValue(m.MaxHeight);
        ssl.AddValue(m.Count);
        ssl.AddValue(m.PriceArticle);
        ssl.AddValue(m.Weight);
        ssl.AddValue(m.TimeHandling);
        ssl.AddValue(m.TimeLift);
        FinishInsert(cycle);
    });
}

void TAAMaterialList::DoLoadFromDatabase(TDatabaseCycle& cycle) {
    platform::Statement rows =
        SelectColumns(cycle, MaterialColumns(), kMaterialWhereProjectAndTask, {ProjectID, TaskID});
    while (rows.Step()) {
        std::unique_ptr<TAAMaterial> m = NewItem();
        m->MaterialID = rows.Text(0);
        m->ProjectID = rows.Text(1);
        m->TaskID = rows.Text(2);
        m->TaskTime = rows.Double(3);
        m->Status = rows.Int(4);
        m->Indent = rows.Text(5);
        m->ManufactNo = rows.Int(6);
        m->SystemNo = rows.Int(7);
        m->ArticelNo = rows.Text(8);
        m->ServiceNo = rows.Int(9);
        m->MinHeight = rows.Double(10);
        m->MaxHeight = rows.Double(11);
        m->Count = rows.Int(12);
        m->PriceArticle = rows.Double(13);
        m->Weight = rows.Double(14);
        m->TimeHandling = rows.Double(15);
        m->TimeLift = rows.Double(16);
        Add(std::move(m));
    }
}

// ---------------------------------------------------------------------------
// Generate and Calculate

void TAAMaterialList::Generate(const std::filesystem::path& staticDataBase,
                               const std::filesystem::path& pollingXml,
                               const std::filesystem::path& pollingFrs,
                               const std::filesystem::path& fieldsJson,
                               const FieldRecordLoader& loadFieldRecords) {
    // Calling an empty std::function would throw std::bad_function_call; this check gives a
    // readable message instead, before any file is opened.
    if (!loadFieldRecords) throw Exception("no reader for the field file");
    Generate(staticDataBase, pollingXml, loadFieldRecords(pollingFrs), fieldsJson);
}

void TAAMaterialList::Generate(const std::filesystem::path& staticDataBase,
                               const std::filesystem::path& pollingXml,
                               const std::vector<TFieldRecordSize>& fieldRecords,
                               const std::filesystem::path& fieldsJson) {
    COMMON_TRACE_METHOD("TAAMaterialList.Generate");
    TAAScaffoldList parts;
    parts.LoadFromFile(staticDataBase, pollingXml);
    TAAFieldList fields;
    // The ids stay empty because the fields only serve to look up parts by wall, column and row in
    // this run.
    fields.LoadFromFile(fieldsJson, "", "");
    TAAArticleList articles;

    // The service numbers of each field record, and of the run in order of
    // first appearance.
    std::vector<std::vector<int32_t>> recordServices(fieldRecords.size());
    std::vector<int32_t> services;
    // Keeps the order of first appearance and drops repeats. The lists hold few numbers each, one
    // per distinct service, so a linear search will do.
    const auto addOnce = [](std::vector<int32_t>& list, int32_t number) {
        if (std::find(list.begin(), list.end(), number) == list.end()) list.push_back(number);
    };
    // Gives the index and not the record, because the same index leads to the record's entry in
    // recordServices. If several records share stripe, column and level, the first one is used.
    const auto findRecord = [&](int32_t stripe, int32_t column, int32_t level) -> int {
        for (size_t i = 0; i < fieldRecords.size(); ++i) {
            const TFieldRecordSize& r = fieldRecords[i];
            if (r.StripeNo == stripe && r.ColumnNo == column && r.LevelNo == level) return int(i);
        }
        return -1;
    };

    fields.ForEach([&](const TAAField& field) {
        // Find continues behind the index it is given, so -1 starts the search and passing p back
        // moves on to the next part of the same field. A negative result ends the loop, and a
        // field without parts adds nothing.
        for (int p = parts.Find(-1, field.WallNo, field.ColumnNo, field.RowNo); p >= 0;
             p = parts.Find(p, field.WallNo, field.ColumnNo, field.RowNo)) {
            const TAAScaffold& part = parts[p];
            // A field that the field file does not know serves no length or
            // area.
            const int record = findRecord(field.WallNo, field.ColumnNo, field.RowNo);
            const TAAArticle* article = articles.FindByPart(
                staticDataBase, LocalTitle, part.ManufactNo, part.SystemNo, part.Indent);
            // A part without an article leaves no trace here: no line, no log entry and no service
            // number. Calculate keeps such parts instead.
            if (!article) continue;
            std::unique_ptr<TAAMaterial> m = NewItem();
            // The line carries the catalogue id of its article, and a merge in Update keeps the id
            // of the first part.
            m->MaterialID = article->ID;
            m->Article = article->Articel;
            m->ArticelNo = article->ArticelNo;
            m->TaskTime = platform::Clock::Now();
            m->Status = 0;
            m->Indent = part.Indent;
            m->ManufactNo = part.ManufactNo;
            m->SystemNo = part.SystemNo;
            m->ServiceNo = part.ServiceNo;
            m->MinHeight = part.Height;
            m->MaxHeight = part.Height;
            m->Count = 1;
            m->PriceArticle = article->Price;
            m->Weight = article->Weight;
            m->TimeHandling = article->Time;
            m->TimeLift = 0;
            // Length and area are added per part, so they repeat for each part of a field, while
            // the totals below count a record once per service. With a bay 2.5 m long and 2 m high
            // and two equal parts of one service, the merged line shows 5 m and 10 square metres,
            // the total 2.5 m and 5 square metres.
            if (record >= 0) {
                m->FieldLength = fieldRecords[size_t(record)].Length;
                m->FieldArea = fieldRecords[size_t(record)].Area();
                addOnce(recordServices[size_t(record)], part.ServiceNo);
            }
            addOnce(services, part.ServiceNo);
            // Merges only within one service number, which the totals below rely on when they pick
            // the lines of a service.
            Update(m, true);
        }
    });

    // One total line per service number that got at least one line above. It is added only after
    // its sums are complete, and a total already in the list has another service number, so no
    // total is counted in a later one.
    for (const int32_t service : services) {
        std::unique_ptr<TAAMaterial> total = NewItem();
        total->ServiceNo = service;
        // A total stands for no part of its own, so it must not raise the number of pieces.
        total->Count = 0;
        total->TaskTime = platform::Clock::Now();
        total->MinHeight = 0;
        total->MaxHeight = 0;
        for (size_t i = 0; i < fieldRecords.size(); ++i) {
            const auto& numbers = recordServices[i];
            // Skips the bays in which this service placed no part with a known article.
            if (std::find(numbers.begin(), numbers.end(), service) == numbers.end()) continue;
            total->FieldLength += fieldRecords[i].Length;
            total->FieldArea += fieldRecords[i].Area();
        }
        ForEach([&](const TAAMaterial& m) {
            if (m.ServiceNo != service) return;
            total->PriceArticle += m.PriceArticle;
            total->Weight += m.Weight;
            total->TimeHandling += m.TimeHandling;
            total->MinHeight += m.MinHeight;
            total->MaxHeight += m.MaxHeight;
            total->TimeLift += m.TimeLift;
        });
        // The total has no Indent, so it does not merge with a part's line but stands as a line of
        // its own for that service.
        Update(total, true);
    }
    // The totals have no article number either, so sorting puts them at the front, ordered by
    // service number.
    SortArticleNoServiceNo();
}

bool TAAMaterialList::Calculate(const std::filesystem::path& staticDataBase,
                                const std::filesystem::path& dataBaseName,
                                std::string_view projectID, std::string_view taskID,
                                std::string_view scaffoldID,
                                const TAACalculation& /*calculation: no part of the lift times*/,
                                const TAAPersonal& personal, const TAALift& lift) {
    COMMON_TRACE_METHOD("TAAMaterialList.Calculate");
    // Calculate starts from an empty list, whereas Generate adds to whatever the list already
    // holds.
    Clear();
    bool allFound = true;
    // Created once outside the loop, so that all lines of this calculation share one id.
    const std::string materialID = NewGuidText();

    TAAFieldList fields;
    fields.LoadFromDatabase(dataBaseName, projectID, taskID);
    TAAScaffoldList parts;
    parts.LoadFromDatabase(dataBaseName, projectID, scaffoldID);
    TAAArticleList articles;

    fields.ForEach([&](const TAAField& field) {
        for (int p = parts.Find(-1, field.WallNo, field.ColumnNo, field.RowNo); p >= 0;
             p = parts.Find(p, field.WallNo, field.ColumnNo, field.RowNo)) {
            const TAAScaffold& part = parts[p];
            std::unique_ptr<TAAMaterial> m = NewItem();
            m->MaterialID = materialID;
            m->ProjectID = projectID;
            m->TaskID = taskID;
            m->TaskTime = field.TaskTime;
            m->Status = field.Status;
            m->Indent = part.Indent;
            m->ManufactNo = part.ManufactNo;
            m->SystemNo = part.SystemNo;
            m->ServiceNo = part.ServiceNo;
            m->MinHeight = part.Height;
            m->MaxHeight = part.Height;
            m->Count = 1;
            // The article list keeps what it found, so a part name that occurs in many fields is
            // read from the database once. LocalTitle is passed by reference and may come back
            // changed, which then applies to the following parts too.
            const TAAArticle* article = articles.FindByPart(
                staticDataBase, LocalTitle, part.ManufactNo, part.SystemNo, part.Indent);
            if (article) {
                m->ArticelNo = article->ArticelNo;
                m->Article = article->Articel;
                m->PriceArticle = article->Price;
                m->Weight = article->Weight;
                m->TimeHandling = article->Time;
            } else {
                // Logged once per part and not per name, so a missing article used in three places
                // gives three entries. The line itself stays in the list with its Indent and Count
                // but without price, weight or handling time, and the result turns false.
                LogList.push_back(FormatEnUs("Not Found: %d,%d,%s",
                                             {part.ManufactNo, part.SystemNo, part.Indent}));
                m->ServiceNo = 0;
                allFound = false;
            }
            m->TimeLift = 0;
            // Merges by Indent alone: the same part under services 1 and 2 becomes one line with
            // Count 2 and the service number met first. Generate would keep two lines.
            Update(m, false);
        }
    });
    // Has to follow the loop, since the lift time is worked out from the merged weight and height
    // range of a line and not summed part by part.
    CalcLiftTimes(personal, lift);
    return allFound;
}

void TAAMaterialList::CalcLiftTimes(const TAAPersonal& personal, const TAALift& lift) {
    // Transport by hand without a number of its own uses the assembly team, and the result is at
    // least 1. With Lift_persons 0 and AssemblyPersons 3, hand transport counts with 3 persons and
    // any other lift with 1.
    int32_t persons = lift.Lift_persons;
    if (lift.IsHandTransport() && lift.Lift_persons <= 0) persons = personal.AssemblyPersons;
    persons = std::max(persons, 1);
    for (int i = 0; i < Count(); ++i) {
        TAAMaterial& m = Items(i);
        // A line without weight, such as a part whose article was not found, gets 0 and is not
        // passed to the calculation.
        m.TimeLift =
            m.Weight > 0
                ? CalcLiftTime(WeightForLift(m.Weight), lift.Deceleration_per_level, persons,
                               m.MeanHeight(), kLevelHeight, lift.Speed_in_m_per_min,
                               lift.Average_capacity_in_kg, lift.Carriage_loading_time)
                : 0;
    }
}

}  // namespace common
