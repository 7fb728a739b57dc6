#include "common/objects/scaffold.h"

#include <limits>
#include <optional>

#include "common/debug_output.h"
#include "common/objects/object_text.h"
#include "platform/xml/xml_document.h"

namespace common {

namespace {

const std::vector<std::string_view>& ScaffoldColumns() {
    static const std::vector<std::string_view> columns = {"ProjectID CHAR(40) NOT NULL",
                                                          "ScaffoldID CHAR(40) NOT NULL",
                                                          "Indent CHAR(15) NOT NULL",
                                                          "Manufact_No SMALLINT",
                                                          "System_No SMALLINT",
                                                          "ServiceNo SMALLINT",
                                                          "WallNo SMALLINT",
                                                          "ColumnNo SMALLINT",
                                                          "RowNo SMALLINT",
                                                          "Height FLOAT"};
    return columns;
}

constexpr std::string_view kWhereProjectAndScaffold = "where ProjectID = ? and ScaffoldID = ?";
constexpr std::string_view kWhereProject = "where ProjectID = ?";

// The values the walk through the export carries from element to element:
// what an element sets stays set for everything visited after it.
struct WalkState {
    int32_t manufactNo = 0;
    int32_t systemNo = 0;
    int32_t serviceNo = 0;
    std::string systemUI;
    int32_t wallNo = 0;
    int32_t columnNo = 0;
    int32_t rowNo = 0;
    double height = 0;
};

std::string AttributeText(const platform::XmlElement& element, std::string_view name) {
    const auto value = element.Attribute(name);
    if (!value) {
        throw Exception("polling export: element " + element.Name() + " lacks the attribute " +
                        std::string(name));
    }
    return *value;
}

int32_t IntAttribute(const platform::XmlElement& element, std::string_view name) {
    const std::string text = AttributeText(element, name);
    const auto value = platform::ParseInt(text);
    if (!value || *value < std::numeric_limits<int32_t>::min() ||
        *value > std::numeric_limits<int32_t>::max()) {
        throw Exception("polling export: '" + text + "' is not a valid integer value (" +
                        element.Name() + " " + std::string(name) + ")");
    }
    return static_cast<int32_t>(*value);
}

double FloatAttribute(const platform::XmlElement& element, std::string_view name) {
    const std::string text = AttributeText(element, name);
    const auto value = platform::ParseDouble(text, '.');
    if (!value) {
        throw Exception("polling export: '" + text + "' is not a valid floating point value (" +
                        element.Name() + " " + std::string(name) + ")");
    }
    return *value;
}

}  // namespace

std::string TAAScaffold::GetCSVHeader() const {
    return "ProjectID,ScaffoldID,Indent,ManufactNo,SystemNo,ServiceNo,WallNo,ColumnNo,RowNo,Height";
}

std::string TAAScaffold::GetAsCSV() const {
    return FormatEnUs("%s,%s,%s,%d,%d,%d,%d,%d,%d,%f",
                      {ProjectID, ScaffoldID, Indent, ManufactNo, SystemNo, ServiceNo, WallNo,
                       ColumnNo, RowNo, Height});
}

void TAAScaffoldList::LoadFromFile(const std::filesystem::path& staticDataBase,
                                   const std::filesystem::path& fileName,
                                   std::string_view projectID, std::string_view scaffoldID) {
    LoadFromText(staticDataBase, ReadTextFile(fileName), projectID, scaffoldID);
}

void TAAScaffoldList::LoadFromText(const std::filesystem::path& staticDataBase,
                                   std::string_view text, std::string_view projectID,
                                   std::string_view scaffoldID) {
    COMMON_TRACE_METHOD("TAAScaffoldList.LoadFromText");
    ProjectID = projectID;
    ScaffoldID = scaffoldID;
    Clear();
    // The XML layer's errors reach callers as the business objects' own.
    std::optional<platform::XmlDocument> parsed;
    try {
        parsed.emplace(platform::XmlDocument::Parse(text, "polling export"));
    } catch (const platform::XmlError& e) {
        throw Exception(e.what());
    }
    const platform::XmlDocument& document = *parsed;
    if (!document.HasRoot()) throw Exception("XML document without a root element");
    const platform::XmlElement root = document.Root();
    if (root.Name() != "Tekrin")
        throw Exception("polling export: the root element is " + root.Name() + ", not Tekrin");

    WalkState state;
    for (const platform::XmlElement& stripe : root.Children("Stripe")) {
        state.wallNo = IntAttribute(stripe, "Related_Wall");
        if (const auto systemUI = stripe.Attribute("System_ui")) {
            state.systemUI = *systemUI;
            LookupPollingPath(staticDataBase, state.systemUI, state.manufactNo, state.systemNo);
        } else {
            state.manufactNo = IntAttribute(stripe, "Manufact_No");
            state.systemNo = IntAttribute(stripe, "System_No");
        }
        for (const platform::XmlElement& scaffold : stripe.Children("Scaffold")) {
            for (const platform::XmlElement& depth : scaffold.Children("Depth")) {
                for (const platform::XmlElement& column : depth.Children("Column")) {
                    state.columnNo = IntAttribute(column, "index");
                    for (const platform::XmlElement& level : column.Children("Level")) {
                        state.rowNo = IntAttribute(level, "index");
                        state.height = FloatAttribute(level, "Z");
                        for (const platform::XmlElement& component : level.Children("Component")) {
                            state.serviceNo = IntAttribute(component, "Service_No");
                            for (const platform::XmlElement& article :
                                 component.Children("Article")) {
                                std::string indent = article.Attribute("name").value_or("");
                                // Parts the export could not name carry "X._".
                                if (indent.starts_with("X._")) continue;
                                std::unique_ptr<TAAScaffold> part = NewItem();
                                part->ProjectID = ProjectID;
                                part->ScaffoldID = ScaffoldID;
                                part->Indent = std::move(indent);
                                part->ManufactNo = state.manufactNo;
                                part->SystemNo = state.systemNo;
                                part->ServiceNo = state.serviceNo;
                                part->SystemUI = state.systemUI;
                                part->WallNo = state.wallNo;
                                part->ColumnNo = state.columnNo;
                                part->RowNo = state.rowNo;
                                part->Height = state.height;
                                Add(std::move(part));
                            }
                        }
                    }
                }
            }
        }
    }
}

int TAAScaffoldList::Find(int no, int32_t wallNo, int32_t columnNo, int32_t rowNo) const {
    for (int i = no < -1 ? 0 : no + 1; i < Count(); ++i) {
        const TAAScaffold& part = Items(i);
        if (part.WallNo == wallNo && part.ColumnNo == columnNo && part.RowNo == rowNo) return i;
    }
    return -1;
}

void TAAScaffoldList::SaveToDatabase(const std::filesystem::path& dataBaseName,
                                     std::string_view projectID, std::string_view scaffoldID) {
    ProjectID = projectID;
    ScaffoldID = scaffoldID;
    ReplaceRows(dataBaseName, kWhereProjectAndScaffold, {ProjectID, ScaffoldID});
}

void TAAScaffoldList::LoadFromDatabase(const std::filesystem::path& dataBaseName,
                                       std::string_view projectID, std::string_view scaffoldID) {
    ProjectID = projectID;
    ScaffoldID = scaffoldID;
    LoadFromDatabase(dataBaseName);
}

bool TAAScaffoldList::DeleteProject(const std::filesystem::path& dataBaseName,
                                    std::string_view projectID) {
    return DeleteRows(dataBaseName, kWhereProject, {std::string(projectID)});
}

bool TAAScaffoldList::DeleteTask(const std::filesystem::path& dataBaseName,
                                 std::string_view projectID, std::string_view scaffoldID) {
    return DeleteRows(dataBaseName, kWhereProjectAndScaffold,
                      {std::string(projectID), std::string(scaffoldID)});
}

void TAAScaffoldList::LookupPollingPath(const std::filesystem::path& dataBaseName,
                                        std::string_view systemUI, int32_t& manufactNo,
                                        int32_t& systemNo) {
    COMMON_TRACE_METHOD("TAAScaffoldList.LookupPollingPath");
    SetDataBaseName(dataBaseName);
    SystemUI = systemUI;
    ManufactNo = manufactNo;
    SystemNo = systemNo;
    ExecuteOnDatabase(
        [&](TDatabaseCycle& cycle) {
            platform::Statement rows = cycle.dbMain.Prepare(
                "select Manufact_No, System_No from PollingPath where System_ui = ?");
            rows.BindAll({SystemUI});
            while (rows.Step()) {
                ManufactNo = rows.Int(0);
                SystemNo = rows.Int(1);
            }
        },
        platform::OpenMode::ReadOnly);
    manufactNo = ManufactNo;
    systemNo = SystemNo;
}

void TAAScaffoldList::DoCreateTable(TDatabaseCycle& cycle) {
    CreateTableWith(cycle, ScaffoldColumns());
}

void TAAScaffoldList::DoSaveToDatabase(TDatabaseCycle& cycle) {
    ForEach([&](const TAAScaffold& part) {
        BeginInsert(cycle);
        cycle.SSL.AddValue(part.ProjectID);
        cycle.SSL.AddValue(part.ScaffoldID);
        cycle.SSL.AddValue(part.Indent);
        cycle.SSL.AddValue(part.ManufactNo);
        cycle.SSL.AddValue(part.SystemNo);
        cycle.SSL.AddValue(part.ServiceNo);
        cycle.SSL.AddValue(part.WallNo);
        cycle.SSL.AddValue(part.ColumnNo);
        cycle.SSL.AddValue(part.RowNo);
        cycle.SSL.AddValue(part.Height);
        FinishInsert(cycle);
    });
}

void TAAScaffoldList::DoLoadFromDatabase(TDatabaseCycle& cycle) {
    platform::Statement rows =
        SelectColumns(cycle, ScaffoldColumns(), kWhereProjectAndScaffold, {ProjectID, ScaffoldID});
    while (rows.Step()) {
        std::unique_ptr<TAAScaffold> part = NewItem();
        part->ProjectID = rows.Text(0);
        part->ScaffoldID = rows.Text(1);
        part->Indent = rows.Text(2);
        part->ManufactNo = rows.Int(3);
        part->SystemNo = rows.Int(4);
        part->ServiceNo = rows.Int(5);
        part->WallNo = rows.Int(6);
        part->ColumnNo = rows.Int(7);
        part->RowNo = rows.Int(8);
        part->Height = rows.Double(9);
        Add(std::move(part));
    }
}

}  // namespace common
