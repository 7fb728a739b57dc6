/*
 * Holds what the business objects and their lists have in common: the text forms (CSV, grid, JSON)
 * and the database operations. A list operation stores the database name and hands a step to
 * ExecuteOnDatabase, which opens a connection, lends it to the step together with an empty
 * statement list, and drops both afterwards. The steps are the Do... methods; apart from
 * DoDeleteTable they throw EAssertionFailed here, so a derived list supplies the ones it needs.
 * The list owns its items, and the items point at the list's writer object.
 */
#include "common/objects/aa_classes.h"

#include <algorithm>
#include <stdexcept>

#include "common/connection_helper.h"
#include "common/debug_output.h"
#include "common/objects/object_text.h"
#include "platform/ui/message_box.h"

namespace common {

// Must never return: the refusing methods below that have a result consist of this call alone and
// have no return statement.
void AssertionFailure(std::string_view text, int line) {
    throw EAssertionFailed(std::string(text) + " (AAClasses, line " + std::to_string(line) + ")");
}

void ShowExceptionMessage(std::string_view message) {
    const std::string text = std::string(kExceptionMessagePrefix) + std::string(message);
    try {
        // The message goes in as an argument and not as the format, so a percent sign in it is not
        // read as a conversion.
        TheDebugOutput().SendError("%s", {text});
    } catch (...) {  // tracing never fails its caller
    }
    platform::MessageBoxService::Show(text, "", platform::MB_OK);
}

// ---------------------------------------------------------------------------
// TAAWriterObject

TAAWriterObject::TAAWriterObject() = default;

TAAWriterObject::TAAWriterObject(char gridLN, char gridSplit, bool gridDoHeader)
    : gridLN_(gridLN),
      gridSplit_(gridSplit),
      gridDoHeader_(gridDoHeader),
      titlesDelimiter_(gridSplit) {}

void TAAWriterObject::SetGridSplit(char value) {
    gridSplit_ = value;
    // The titles delimiter follows the grid split. Titles already split stay as they are and are
    // joined with the new character from now on.
    titlesDelimiter_ = value;
}

void TAAWriterObject::SetTitlesDelimitedText(std::string_view text) {
    Titles.clear();
    // Empty text means no titles, not one empty title.
    if (text.empty()) return;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(titlesDelimiter_, start);
        // Empty parts are kept: with '~', "a~~b" gives three titles and "a~" gives "a" and an
        // empty one. In the last case start equals the text's length, which substr still accepts.
        Titles.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
}

// The reverse of SetTitlesDelimitedText, except that a single empty title gives empty text, which
// reads back as no titles.
std::string TAAWriterObject::TitlesDelimitedText() const {
    std::string text;
    for (size_t i = 0; i < Titles.size(); ++i) {
        if (i > 0) text += titlesDelimiter_;
        text += Titles[i];
    }
    return text;
}

bool TAAWriterObject::HasTitle(std::string_view title) const {
    return std::find(Titles.begin(), Titles.end(), title) != Titles.end();
}

// ---------------------------------------------------------------------------
// TAAObject: every form is refused unless a derived object supports it.

std::string TAAObject::GetCSVHeader() const {
    AssertionFailure("GetCSVHeader not here", __LINE__);
}
std::string TAAObject::GetAsCSV() const {
    AssertionFailure("GetAsCSV not here", __LINE__);
}
void TAAObject::SetAsCSV(std::string_view) {
    AssertionFailure("SetAsCSV not here", __LINE__);
}
std::string TAAObject::GetAsGrid() const {
    AssertionFailure("GetAsGrid not here", __LINE__);
}
std::string TAAObject::GetGridHeader() const {
    AssertionFailure("GetGridHeader not here", __LINE__);
}
void TAAObject::SetAsGrid(std::string_view) {
    AssertionFailure("SetAsGrid not here", __LINE__);
}
std::string TAAObject::GetAsJson() const {
    AssertionFailure("GetAsJson not here", __LINE__);
}
void TAAObject::SetAsJson(std::string_view) {
    // The list's SetAsJson calls this for each element, so an item type without its own version
    // fails at the first one.
    AssertionFailure("SetAsJson not here", __LINE__);
}
Json TAAObject::GetJson() const {
    AssertionFailure("GetJson not here", __LINE__);
}
void TAAObject::SetJson(const Json&) {
    AssertionFailure("SetJson not here", __LINE__);
}
std::string TAAObject::GetAsYAML() const {
    AssertionFailure("GetYAML not here", __LINE__);
}
void TAAObject::SetAsYAML(std::string_view) {
    AssertionFailure("SetYAML not here", __LINE__);
}

TAAWriterObject& TAAObject::Writer() const {
    // An item without a writer object ends in a clear exception here and not in a null
    // dereference.
    if (!writer_) AssertionFailure("no writer object", __LINE__);
    return *writer_;
}

// ---------------------------------------------------------------------------
// TDatabaseCycle

namespace {

platform::Params ToParams(const std::vector<SqlParam>& values) {
    platform::Params params;
    params.reserve(values.size());
    for (const SqlParam& value : values) {
        // Visiting the variant passes each value on with its own type; the order of the values is
        // kept.
        std::visit([&](const auto& v) { params.emplace_back(v); }, value);
    }
    return params;
}

// The first word of a column definition, quoted: "Column SMALLINT" gives
// "\"Column\"".
std::string ColumnName(std::string_view definition) {
    // A definition of one word has no blank; find then gives npos and the whole text is taken as
    // the name.
    const size_t end = definition.find(' ');
    return platform::QuoteIdentifier(definition.substr(0, end));
}

}  // namespace

void TDatabaseCycle::RunSSL() {
    // The statement list is not emptied by running it, which is why the methods that build a
    // statement start with SSL.Clear().
    dbMain.ExecScript(SSL.Text(), ToParams(SSL.Params()));
}

// The statement belongs to this cycle's connection, so its rows have to be read before the step
// returns.
platform::Statement TDatabaseCycle::QuerySSL() {
    platform::Statement statement = dbMain.Prepare(SSL.Text());
    statement.BindAll(ToParams(SSL.Params()));
    return statement;
}

// ---------------------------------------------------------------------------
// TAAObjectListBase

TAAObjectListBase::TAAObjectListBase()
    : writer_(std::make_unique<TAAWriterObject>('^', '~', false)) {}

TAAObjectListBase::~TAAObjectListBase() {
    // Items point at the writer object: they go first.
    objects_.clear();
}

void TAAObjectListBase::Delete(int index) {
    if (index < 0 || index >= Count()) throw std::out_of_range("list index out of bounds");
    // Erasing destroys the item, so references from ObjectAt to it end here; the items behind it
    // move down by one index.
    objects_.erase(objects_.begin() + index);
}

TAAObject& TAAObjectListBase::ObjectAt(int index) const {
    if (index < 0 || index >= Count()) throw std::out_of_range("list index out of bounds");
    return *objects_[static_cast<size_t>(index)];
}

void TAAObjectListBase::AddObject(std::unique_ptr<TAAObject> object) {
    // The loops over objects_ dereference each item without a check, so null has to be kept out
    // here.
    if (!object) throw std::invalid_argument("no object to add");
    objects_.push_back(std::move(object));
}

void TAAObjectListBase::ExecuteOnDatabase(const Step& step, platform::OpenMode mode) {
    // The connection and the statement list live for this cycle only; both
    // are gone when the cycle ends, whichever way it ends.
    platform::Database connection;
    // When opening throws, the step never runs and the exception goes to the caller of
    // ExecuteOnDatabase.
    OpenEncrypt(connection, dataBaseName_, mode);
    TDataBaseSqlStringList ssl;
    TDatabaseCycle cycle{connection, ssl};
    step(cycle);
}

bool TAAObjectListBase::CreateTable(const std::filesystem::path& dataBaseName) {
    COMMON_TRACE_METHOD("TAAObjectList.CreateTable");
    dataBaseName_ = dataBaseName;
    bool created = true;
    ExecuteOnDatabase([&](TDatabaseCycle& cycle) {
        // The try stands inside the cycle: only a failure of DoCreateTable is shown and answered
        // with false, while a failure to open the database reaches the caller as an exception.
        try {
            DoCreateTable(cycle);
        } catch (const EAssertionFailed&) {
            // EAssertionFailed tells of a step the derived list does not offer. It goes on to the
            // caller instead of ending as a message box, so this handler must stand before the
            // general one.
            throw;
        } catch (const std::exception& e) {
            ShowExceptionMessage(e.what());
            created = false;
        }
    });
    return created;
}

bool TAAObjectListBase::DeleteTable(const std::filesystem::path& dataBaseName) {
    COMMON_TRACE_METHOD("TAAObjectList.DeleteTable");
    dataBaseName_ = dataBaseName;
    bool dropped = true;
    ExecuteOnDatabase(
        [&](TDatabaseCycle& cycle) {
            try {
                DoDeleteTable(cycle);
            } catch (const EAssertionFailed&) {
                throw;
            } catch (const std::exception& e) {
                ShowExceptionMessage(e.what());
                dropped = false;
            }
        },
        platform::OpenMode::ReadWrite);
    return dropped;
}

void TAAObjectListBase::SaveToDatabase(const std::filesystem::path& dataBaseName) {
    COMMON_TRACE_METHOD("TAAObjectList.SaveToDatabase");
    dataBaseName_ = dataBaseName;
    ExecuteOnDatabase([&](TDatabaseCycle& cycle) {
        platform::Transaction transaction(cycle.dbMain);
        DoSaveToDatabase(cycle);
        // Reached only when DoSaveToDatabase came through; an exception from it skips the commit.
        transaction.Commit();
    });
}

void TAAObjectListBase::LoadFromDatabase(const std::filesystem::path& dataBaseName) {
    COMMON_TRACE_METHOD("TAAObjectList.LoadFromDatabase");
    dataBaseName_ = dataBaseName;
    // Emptied before the database is opened, so a failed load does not leave the former items in
    // place.
    Clear();
    ExecuteOnDatabase([&](TDatabaseCycle& cycle) { DoLoadFromDatabase(cycle); },
                      platform::OpenMode::ReadOnly);
}

bool TAAObjectListBase::CheckLanguage(const std::filesystem::path& dataBaseName) {
    COMMON_TRACE_METHOD("TAAObjectList.CheckLanguage");
    // DoCheckLanguage returns nothing and answers through this member; the reset makes false the
    // answer of a step that does not set it.
    checkLanguageResult_ = false;
    dataBaseName_ = dataBaseName;
    ExecuteOnDatabase([&](TDatabaseCycle& cycle) { DoCheckLanguage(cycle); },
                      platform::OpenMode::ReadOnly);
    return checkLanguageResult_;
}

std::string TAAObjectListBase::GetTableName() const {
    // The bare name: the statements below put it through QuoteIdentifier, so it must not carry
    // quotes of its own.
    return "Lift";
}

std::string TAAObjectListBase::GetAsCSV() const {
    std::string text;
    for (size_t i = 0; i < objects_.size(); ++i) {
        // The header comes from the first item, so an empty list gives empty text without a
        // header; two items give three lines.
        if (i == 0) text += objects_[i]->GetCSVHeader() + "\n";
        text += objects_[i]->GetAsCSV() + "\n";
    }
    return text;
}

void TAAObjectListBase::SetAsCSV(std::string_view) {
    AssertionFailure("SetCSV not here", __LINE__);
}

std::string TAAObjectListBase::GetAsGrid() const {
    const TAAWriterObject& writer = AAWriterObject();
    std::string text;
    for (size_t i = 0; i < objects_.size(); ++i) {
        // With the constructor's settings ('^', '~', no header) two items give "row1^row2^": the
        // last row is closed by the line character too.
        if (i == 0 && writer.GridDoHeader()) text += objects_[i]->GetGridHeader() + writer.GridLN();
        text += objects_[i]->GetAsGrid() + writer.GridLN();
    }
    return text;
}

std::string TAAObjectListBase::GetAsJson() const {
    std::string text = "[\r\n";
    for (size_t i = 0; i < objects_.size(); ++i) {
        // The comma goes before each element but the first, so none trails; an empty list gives
        // just the brackets with two line breaks between them.
        if (i > 0) text += ",\r\n";
        text += objects_[i]->GetAsJson();
    }
    text += "\r\n]";
    return text;
}

void TAAObjectListBase::SetAsJson(std::string_view value) {
    COMMON_TRACE_METHOD("TAAObjectList.SetAsJson");
    // Cleared before parsing, so a failure leaves the list empty or with the elements read up to
    // then.
    Clear();
    const Json array = ParseJson(value, "list text");
    RequireArray(array, "list text");
    for (const Json& element : array) {
        std::unique_ptr<TAAObject> object = NewObject();
        // Items take their JSON as text, so the parsed element is written out again. It joins the
        // list only after it was read without an exception.
        object->SetAsJson(JsonCompactAscii(element));
        objects_.push_back(std::move(object));
    }
}

Json TAAObjectListBase::GetJson() const {
    AssertionFailure("GetJson not here", __LINE__);
}
void TAAObjectListBase::SetJson(const Json&) {
    AssertionFailure("SetJson not here", __LINE__);
}
std::string TAAObjectListBase::GetAsYAML() const {
    AssertionFailure("GetYAML not here", __LINE__);
}
void TAAObjectListBase::SetAsYAML(std::string_view) {
    AssertionFailure("SetYAML not here", __LINE__);
}
void TAAObjectListBase::LoadFromFile(const std::filesystem::path&) {
    AssertionFailure("Methode not overide", __LINE__);
}
void TAAObjectListBase::SortMe() {
    AssertionFailure("Methode not overide", __LINE__);
}

void TAAObjectListBase::SaveToCSV(const std::filesystem::path& fileName) const {
    COMMON_TRACE_METHOD("TAAObjectList.SaveToCSV");
    // The whole text is made before SaveCrLfLines is called, so an item that refuses its CSV form
    // leaves the file untouched.
    SaveCrLfLines(fileName, GetAsCSV());
}

void TAAObjectListBase::SaveToJson(const std::filesystem::path& fileName) const {
    COMMON_TRACE_METHOD("TAAObjectList.SaveToJson");
    SaveCrLfLines(fileName, GetAsJson());
}

void TAAObjectListBase::DoCreateTable(TDatabaseCycle&) {
    AssertionFailure("Methode not ovveride", __LINE__);
}

void TAAObjectListBase::DoDeleteTable(TDatabaseCycle& cycle) {
    cycle.SSL.Clear();
    // With "if exists" a table that is not there is no error, and DeleteTable then answers true.
    cycle.SSL.AddFormat("DROP Table if exists %s", {platform::QuoteIdentifier(GetTableName())});
    cycle.RunSSL();
}

void TAAObjectListBase::DoSaveToDatabase(TDatabaseCycle&) {
    AssertionFailure("Methode not overide", __LINE__);
}
void TAAObjectListBase::DoLoadFromDatabase(TDatabaseCycle&) {
    AssertionFailure("Methode not overide", __LINE__);
}
void TAAObjectListBase::DoCheckLanguage(TDatabaseCycle&) {
    AssertionFailure("Methode not ovveride", __LINE__);
}

// The columns are whole definitions such as "Column SMALLINT" and go into the statement as given;
// the same list can serve SelectColumns, which takes the first words. An existing table keeps its
// old columns because of "if not exists".
void TAAObjectListBase::CreateTableWith(TDatabaseCycle& cycle,
                                        const std::vector<std::string_view>& columns) {
    cycle.SSL.Clear();
    cycle.SSL.AddFormat("create table if not exists %s (",
                        {platform::QuoteIdentifier(GetTableName())});
    for (const std::string_view column : columns) cycle.SSL.AddMember(column);
    cycle.SSL.Add(")");
    cycle.RunSSL();
}

void TAAObjectListBase::BeginInsert(TDatabaseCycle& cycle) const {
    cycle.SSL.Clear();
    // No columns are named, so the values added before FinishInsert must match the table's columns
    // in number and order.
    cycle.SSL.AddFormat("insert into %s values (", {platform::QuoteIdentifier(GetTableName())});
}

// Closes the bracket BeginInsert opened and runs the statement; the next row has to start with
// BeginInsert again.
void TAAObjectListBase::FinishInsert(TDatabaseCycle& cycle) {
    cycle.SSL.Add(");");
    cycle.RunSSL();
}

platform::Statement TAAObjectListBase::SelectColumns(TDatabaseCycle& cycle,
                                                     const std::vector<std::string_view>& columns,
                                                     std::string_view whereClause,
                                                     const platform::Params& params) const {
    std::string sql = "select ";
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) sql += ", ";
        // Only the quoted name is taken: "A SMALLINT" and "B TEXT" on the table Lift give select
        // "A", "B" from "Lift".
        sql += ColumnName(columns[i]);
    }
    sql += " from " + platform::QuoteIdentifier(GetTableName());
    // Only a blank is put in front, so the clause has to bring its own keyword, as in "where ..."
    // or "order by ...".
    if (!whereClause.empty()) sql += " " + std::string(whereClause);
    platform::Statement statement = cycle.dbMain.Prepare(sql);
    statement.BindAll(params);
    return statement;
}

bool TAAObjectListBase::DeleteRows(const std::filesystem::path& dataBaseName,
                                   std::string_view whereClause, const platform::Params& params) {
    COMMON_TRACE_METHOD("TAAObjectList.DeleteRows");
    dataBaseName_ = dataBaseName;
    // Here the try encloses the whole cycle, unlike in DeleteTable, so a failure to open the
    // database is also shown and answered with false.
    try {
        ExecuteOnDatabase(
            [&](TDatabaseCycle& cycle) {
                // The clause again brings its own "where"; an empty one deletes all rows of the
                // table.
                cycle.dbMain.Exec("delete from " + platform::QuoteIdentifier(GetTableName()) + " " +
                                      std::string(whereClause),
                                  params);
            },
            platform::OpenMode::ReadWrite);
        return true;
    } catch (const std::exception& e) {
        ShowExceptionMessage(e.what());
        return false;
    }
}

void TAAObjectListBase::ReplaceRows(const std::filesystem::path& dataBaseName,
                                    std::string_view whereClause, const platform::Params& params) {
    COMMON_TRACE_METHOD("TAAObjectList.ReplaceRows");
    dataBaseName_ = dataBaseName;
    ExecuteOnDatabase([&](TDatabaseCycle& cycle) {
        // Deletion and insertion share one transaction, so the old rows are not given up for good
        // when writing the new ones fails. Exceptions go to the caller, without a box.
        platform::Transaction transaction(cycle.dbMain);
        cycle.dbMain.Exec("delete from " + platform::QuoteIdentifier(GetTableName()) + " " +
                              std::string(whereClause),
                          params);
        // This step is not told the clause, so the list should hold just the rows that take the
        // place of the deleted ones.
        DoSaveToDatabase(cycle);
        transaction.Commit();
    });
}

}  // namespace common
