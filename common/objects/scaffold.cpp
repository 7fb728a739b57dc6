/*
 * Turns a polling export into scaffold parts and moves them between memory and the database. File
 * and text loading both end in WalkScan, which receives start and end tags from the XML scanner,
 * carries numbers down from outer elements in a WalkState and hands one reused part to a
 * PartVisitor per accepted article. Loading uses the visitor from Keeper, which copies that part
 * into the list; other callers bring their own. System identifiers are resolved through the static
 * database during the walk. The list's ProjectID and ScaffoldID select the rows to load or
 * replace, so they are set before the database work starts.
 */
#include "common/objects/scaffold.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <limits>
#include <map>
#include <optional>

#include "common/debug_output.h"
#include "common/objects/object_text.h"
#include "platform/base/files.h"
#include "platform/base/text.h"
#include "platform/xml/xml_scanner.h"

namespace common {

namespace {

// The order here is a contract: DoSaveToDatabase adds its values in this order, and
// DoLoadFromDatabase reads by position in it, so Height, the tenth entry, is column 9. A column
// that is added, removed or moved must change in all three places. SystemUI has no column.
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

// The placeholders are bound by position, so the project id must come first in the value list and
// the scaffold id second.
constexpr std::string_view kWhereProjectAndScaffold = "where ProjectID = ? and ScaffoldID = ?";
constexpr std::string_view kWhereProject = "where ProjectID = ?";

// The values the walk through the export carries from element to element:
// what an element sets stays set for everything visited after it.
struct WalkState {
    // Both numbers start at 0 and are replaced by a stripe's attributes or by a matching polling
    // path. If the first stripe names an identifier without a row, its parts carry 0 and 0.
    int32_t manufactNo = 0;
    int32_t systemNo = 0;
    int32_t serviceNo = 0;
    std::string systemUI;
    int32_t wallNo = 0;
    int32_t columnNo = 0;
    int32_t rowNo = 0;
    // Taken from the "Z" attribute of the level, in the same step as its row number, so the two
    // belong together.
    double height = 0;
};

// For attributes the walk cannot do without: absence throws, with the element and attribute named
// in the message. Optional attributes are asked for directly on the element instead.
std::string AttributeText(const platform::XmlStartTag& element, std::string_view name) {
    const auto value = element.Attribute(name);
    if (!value) {
        throw Exception("polling export: element " + std::string(element.Name()) +
                        " lacks the attribute " + std::string(name));
    }
    return *value;
}

int32_t IntAttribute(const platform::XmlStartTag& element, std::string_view name) {
    const std::string text = AttributeText(element, name);
    const auto value = platform::ParseInt(text);
    // The range is tested before the narrowing cast below, so 2147483648 is reported as invalid
    // instead of turning into another number. Text that does not parse takes the same path.
    if (!value || *value < std::numeric_limits<int32_t>::min() ||
        *value > std::numeric_limits<int32_t>::max()) {
        throw Exception("polling export: '" + text + "' is not a valid integer value (" +
                        std::string(element.Name()) + " " + std::string(name) + ")");
    }
    return static_cast<int32_t>(*value);
}

double FloatAttribute(const platform::XmlStartTag& element, std::string_view name) {
    const std::string text = AttributeText(element, name);
    // The decimal separator is fixed to a point, so the export reads the same whatever the
    // regional settings: "2.5" is two and a half.
    const auto value = platform::ParseDouble(text, '.');
    if (!value) {
        throw Exception("polling export: '" + text + "' is not a valid floating point value (" +
                        std::string(element.Name()) + " " + std::string(name) + ")");
    }
    return *value;
}

// The elements the walk visits, by depth (the root is depth 1): below each
// visited element only its children of the next name.
constexpr std::array<std::string_view, 9> kWalkNames = {
    "", "Tekrin", "Stripe", "Scaffold", "Depth", "Column", "Level", "Component", "Article"};

}  // namespace

std::string TAAScaffold::GetCSVHeader() const {
    return "ProjectID,ScaffoldID,Indent,ManufactNo,SystemNo,ServiceNo,WallNo,ColumnNo,RowNo,Height";
}

// Ten format specifiers take ten values by position, in the order of GetCSVHeader. A new field
// needs a specifier, a value and a header name at the same place.
std::string TAAScaffold::GetAsCSV() const {
    return FormatEnUs("%s,%s,%s,%d,%d,%d,%d,%d,%d,%f",
                      {ProjectID, ScaffoldID, Indent, ManufactNo, SystemNo, ServiceNo, WallNo,
                       ColumnNo, RowNo, Height});
}

// A file that is not UTF-8 without a byte-order mark, found while it is read.
struct NotPlainUtf8 {};

void TAAScaffoldList::LoadFromFile(const std::filesystem::path& staticDataBase,
                                   const std::filesystem::path& fileName,
                                   std::string_view projectID, std::string_view scaffoldID) {
    // Loading is the visitor walk with a visitor that adds to this list, so both ways of reading
    // share their encoding handling and their errors.
    ForEachPartInFile(staticDataBase, fileName, projectID, scaffoldID, Keeper());
}

void TAAScaffoldList::ForEachPartInFile(const std::filesystem::path& staticDataBase,
                                        const std::filesystem::path& fileName,
                                        std::string_view projectID, std::string_view scaffoldID,
                                        const PartVisitor& visit) {
    // The export runs to a hundred megabytes.  UTF-8 without a byte-order
    // mark, what the program writes, is scanned while it is read, a piece at
    // a time; a file found to be anything else is read whole and decoded
    // first, and the walk starts again.
    std::error_code error;
    std::ifstream in;
    // The error_code overload reports a missing path as false instead of throwing. The stream then
    // stays closed and the file goes straight to ReadTextFile below.
    if (std::filesystem::is_regular_file(fileName, error))
        in.open(fileName, std::ios::binary);
    if (in.is_open()) {
        platform::Utf8Check check;
        bool first = true;
        const platform::XmlTextReader read = [&](char* buffer, std::size_t size) -> std::size_t {
            in.read(buffer, std::streamsize(size));
            // The last piece is usually shorter than asked for. A read after it delivers nothing,
            // so n becomes 0, which marks the end of the input.
            const auto n = static_cast<std::size_t>(in.gcount());
            // Reaching the end of the file sets only the eof and fail bits; bad() singles out a
            // real read error.
            if (in.bad()) throw platform::IoError("cannot read file \"" + fileName.string() + "\"");
            const std::string_view piece(buffer, n);
            // A UTF-8 byte-order mark is dropped by the whole-file reading
            // (UTF-16's marks are no UTF-8 and fail the check).
            if (first && n > 0) {
                first = false;
                constexpr std::string_view kBom = "\xEF\xBB\xBF";
                // The first piece may be shorter than the mark, so only as many bytes as arrived
                // are compared. A first piece of just EF counts as a possible mark; if it was not
                // one, the only cost is the second reading.
                if (piece.starts_with(kBom.substr(0, std::min(kBom.size(), n))))
                    throw NotPlainUtf8{};
            }
            // A multi-byte character may be split between two pieces, so completeness is asked for
            // only at the end, when n is 0. A file that stops in the middle of a character
            // therefore also goes to the second reading.
            if (!check.Feed(piece) || (n == 0 && !check.Valid())) throw NotPlainUtf8{};
            return n;
        };
        // NotPlainUtf8 can come after parts have already been handed on. That works because the
        // second WalkScan begins with visit.reset(), which tells the visitor to forget them. Other
        // exceptions leave the method without a second attempt.
        try {
            WalkScan(
                staticDataBase,
                [&](const platform::XmlScanHandlers& handlers) {
                    platform::ScanXml(read, "polling export", handlers);
                },
                projectID, scaffoldID, visit);
            return;
        } catch (const NotPlainUtf8&) {
        }
    }
    const std::string text = ReadTextFile(fileName);
    WalkScan(
        staticDataBase,
        [&](const platform::XmlScanHandlers& handlers) {
            platform::ScanXml(text, "polling export", handlers);
        },
        projectID, scaffoldID, visit);
}

void TAAScaffoldList::LoadFromText(const std::filesystem::path& staticDataBase,
                                   std::string_view text, std::string_view projectID,
                                   std::string_view scaffoldID) {
    WalkScan(
        staticDataBase,
        [&](const platform::XmlScanHandlers& handlers) {
            platform::ScanXml(text, "polling export", handlers);
        },
        projectID, scaffoldID, Keeper());
}

// The visitor captures this, so it must not be used after the list is gone.
TAAScaffoldList::PartVisitor TAAScaffoldList::Keeper() {
    PartVisitor keep;
    keep.reset = [this] { Clear(); };
    keep.part = [this](TAAScaffold& part) {
        std::unique_ptr<TAAScaffold> item = NewItem();
        item->ProjectID = part.ProjectID;
        item->ScaffoldID = part.ScaffoldID;
        // Only Indent may be moved out, because the walk assigns it anew before each part.
        // ProjectID and ScaffoldID are set once for the whole walk; moving them would leave every
        // later part without ids.
        item->Indent = std::move(part.Indent);
        item->ManufactNo = part.ManufactNo;
        item->SystemNo = part.SystemNo;
        item->ServiceNo = part.ServiceNo;
        item->SystemUI = part.SystemUI;
        item->WallNo = part.WallNo;
        item->ColumnNo = part.ColumnNo;
        item->RowNo = part.RowNo;
        item->Height = part.Height;
        Add(std::move(item));
    };
    return keep;
}

void TAAScaffoldList::WalkScan(const std::filesystem::path& staticDataBase, const Scan& scan,
                               std::string_view projectID, std::string_view scaffoldID,
                               const PartVisitor& visit) {
    COMMON_TRACE_METHOD("TAAScaffoldList.LoadFromText");
    ProjectID = projectID;
    ScaffoldID = scaffoldID;
    // Comes before the first tag is read, so a visitor starts empty even when this is the second
    // walk over the same file.
    visit.reset();
    // The export runs to tens of thousands of elements: it is read start tag
    // by start tag, never held as a document.  The XML layer's errors reach
    // callers as the business objects' own; a text that is not well-formed
    // hands on nothing, whatever was read before the fault.
    WalkState state;
    // The part handed on, filled again for each.
    std::unique_ptr<TAAScaffold> part = NewItem();
    // Set once, not per article, so a visitor has to leave both ids in the part as they are.
    part->ProjectID = ProjectID;
    part->ScaffoldID = ScaffoldID;
    // The depth of the innermost element the walk is in.
    int visited = 0;
    // An identifier without a row is remembered too, as nullopt, so it is not queried again. The
    // map lives for one walk; a new walk asks the database afresh.
    std::map<std::string, std::optional<std::pair<int32_t, int32_t>>, std::less<>> pollingPaths;
    platform::XmlScanHandlers handlers;
    handlers.start = [&](const platform::XmlStartTag& element) {
        const int depth = element.Depth();
        if (depth == 1 && element.Name() != "Tekrin") {
            throw Exception("polling export: the root element is " + std::string(element.Name()) +
                            ", not Tekrin");
        }
        // An element counts only directly below the innermost visited one and under the name
        // expected at its depth. With visited 1, an unknown element at depth 2 is passed over, and
        // its children at depth 3 fail because 3 is not 1 + 1. The size test comes before the
        // lookup: below an article, depth 9 would index past the nine names.
        if (depth != visited + 1 || depth >= int(kWalkNames.size()) ||
            element.Name() != kWalkNames[std::size_t(depth)])
            return;
        visited = depth;
        switch (depth) {
            case 2:  // Stripe
                state.wallNo = IntAttribute(element, "Related_Wall");
                // An identifier takes precedence: when it is present, Manufact_No and System_No
                // are not read and may be missing. Without it both are required.
                if (auto systemUI = element.Attribute("System_ui")) {
                    state.systemUI = std::move(*systemUI);
                    // Each system identifier is looked up once per export
                    // (every stripe names one); the list keeps the last
                    // lookup as LookupPollingPath leaves it.
                    auto known = pollingPaths.find(state.systemUI);
                    if (known == pollingPaths.end()) {
                        known = pollingPaths
                                    .emplace(state.systemUI,
                                             QueryPollingPath(staticDataBase, state.systemUI))
                                    .first;
                    }
                    SystemUI = state.systemUI;
                    // Without a row the numbers of the stripe before stay in force. If the first
                    // stripe resolved to 3 and 7 and the second names an unknown identifier, the
                    // parts of the second also get 3 and 7, and the list's members below show the
                    // same.
                    if (known->second) {
                        state.manufactNo = known->second->first;
                        state.systemNo = known->second->second;
                    }
                    ManufactNo = state.manufactNo;
                    SystemNo = state.systemNo;
                } else {
                    state.manufactNo = IntAttribute(element, "Manufact_No");
                    state.systemNo = IntAttribute(element, "System_No");
                }
                break;
            case 5:  // Column
                state.columnNo = IntAttribute(element, "index");
                break;
            case 6:  // Level
                state.rowNo = IntAttribute(element, "index");
                state.height = FloatAttribute(element, "Z");
                break;
            case 7:  // Component
                state.serviceNo = IntAttribute(element, "Service_No");
                break;
            case 8: {  // Article
                // A missing name is no error, unlike the numeric attributes: the part is handed on
                // with an empty Indent.
                std::string indent = element.Attribute("name").value_or("");
                // Parts the export could not name carry "X._".
                if (indent.starts_with("X._")) break;
                // Every field that comes from the walk is assigned again here, so nothing a
                // visitor moved out or changed in them reaches the next part.
                part->Indent = std::move(indent);
                part->ManufactNo = state.manufactNo;
                part->SystemNo = state.systemNo;
                part->ServiceNo = state.serviceNo;
                part->SystemUI = state.systemUI;
                part->WallNo = state.wallNo;
                part->ColumnNo = state.columnNo;
                part->RowNo = state.rowNo;
                part->Height = state.height;
                visit.part(*part);
                break;
            }
            default:
                break;
        }
    };
    handlers.end = [&](int depth) {
        // Passed-over elements lie deeper than visited, so their end tags change nothing. Only the
        // end of the visited element itself steps back to its parent, which lets its next sibling
        // match again.
        if (depth == visited) --visited;
    };
    try {
        scan(handlers);
    } catch (const platform::XmlError& e) {
        visit.reset();
        throw Exception(e.what());
    }
}

// To go through all matches, pass the last result back in: Find(4, ...) starts at index 5. Stop at
// -1, since passing that back starts over from index 0. Values below -1 also start at 0, which
// keeps the index from being negative.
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
    // The list's two ids choose the rows that are replaced, while DoSaveToDatabase writes the ids
    // held by each part. The two should agree, or the new rows belong to a project or scaffold
    // other than the one replaced.
    ReplaceRows(dataBaseName, kWhereProjectAndScaffold, {ProjectID, ScaffoldID});
}

void TAAScaffoldList::LoadFromDatabase(const std::filesystem::path& dataBaseName,
                                       std::string_view projectID, std::string_view scaffoldID) {
    // The ids must be in place before the load, because DoLoadFromDatabase binds them in its
    // query.
    ProjectID = projectID;
    ScaffoldID = scaffoldID;
    LoadFromDatabase(dataBaseName);
}

// Removes the rows of all scaffolds of the project. The ids held by the list are not changed here.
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
    SystemUI = systemUI;
    // The caller's numbers are put into the members first and copied back at the end, so without a
    // match they return as they came: 5 and 6 in, 5 and 6 out.
    ManufactNo = manufactNo;
    SystemNo = systemNo;
    if (const auto found = QueryPollingPath(dataBaseName, SystemUI)) {
        ManufactNo = found->first;
        SystemNo = found->second;
    }
    manufactNo = ManufactNo;
    systemNo = SystemNo;
}

std::optional<std::pair<int32_t, int32_t>> TAAScaffoldList::QueryPollingPath(
    const std::filesystem::path& dataBaseName, std::string_view systemUI) {
    // Makes the polling-path database the list's current one. This also happens in the middle of a
    // walk, at each identifier not met before.
    SetDataBaseName(dataBaseName);
    const std::string key(systemUI);
    std::optional<std::pair<int32_t, int32_t>> found;
    ExecuteOnDatabase(
        [&](TDatabaseCycle& cycle) {
            platform::Statement rows = cycle.dbMain.Prepare(
                "select Manufact_No, System_No from PollingPath where System_ui = ?");
            rows.BindAll({key});
            while (rows.Step()) found = std::pair(rows.Int(0), rows.Int(1));
        },
        platform::OpenMode::ReadOnly);
    return found;
}

void TAAScaffoldList::DoCreateTable(TDatabaseCycle& cycle) {
    CreateTableWith(cycle, ScaffoldColumns());
}

// One insert per part, with the values in the order of ScaffoldColumns.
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

// Column numbers are positions in ScaffoldColumns. SystemUI is not among them, so loaded parts do
// not get it back.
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
