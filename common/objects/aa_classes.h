// The base of every business object of the libraries and the owning list
// that holds them.  An object offers its text forms (CSV line, grid line,
// JSON text, JSON value, YAML text) as virtual operations; the base refuses
// each one with a fixed assertion text, so a form an object does not support
// fails loudly instead of giving an empty text.  The list turns a whole list
// into CSV, grid and JSON text, rebuilds itself from a JSON array, and keeps
// itself in a table of an SQLite database through one database cycle per
// operation: open, run one step, close.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/exception.h"
#include "common/sql_string_list.h"
#include "platform/db/database.h"

namespace common {

// JSON values of the business objects; members keep the order they were
// written in, so the texts read the same on every run.
using Json = nlohmann::ordered_json;

// A form or step that an object or list does not support.  The message is
// the fixed text followed by " (AAClasses, line N)".
class EAssertionFailed : public Exception {
public:
    using Exception::Exception;
};

[[noreturn]] void AssertionFailure(std::string_view text, int line);

// The text a database failure of table creation, dropping or row deletion
// is shown with before the operation goes on.
inline constexpr std::string_view kExceptionMessagePrefix = "Exception message = ";

// Shows "Exception message = " + the message in a modal box (or, while the
// program runs unattended, in its log) and traces it.
void ShowExceptionMessage(std::string_view message);

// Separators and column titles that a list and its items use for grid text.
class TAAWriterObject {
public:
    // Line feed after each grid line, "," between columns, with a header.
    TAAWriterObject();
    TAAWriterObject(char gridLN, char gridSplit, bool gridDoHeader);

    char GridLN() const { return gridLN_; }
    void SetGridLN(char value) { gridLN_ = value; }
    char GridSplit() const { return gridSplit_; }
    // Also becomes the delimiter of Titles.
    void SetGridSplit(char value);
    bool GridDoHeader() const { return gridDoHeader_; }
    void SetGridDoHeader(bool value) { gridDoHeader_ = value; }

    // The column titles that select and order the columns of an article's
    // grid line.
    std::vector<std::string> Titles;
    char TitlesDelimiter() const { return titlesDelimiter_; }
    // Replaces Titles by the parts of text between delimiters (no quoting).
    void SetTitlesDelimitedText(std::string_view text);
    // Titles joined by the delimiter.
    std::string TitlesDelimitedText() const;
    // Titles holds exactly this text (case-sensitive).
    bool HasTitle(std::string_view title) const;

private:
    char gridLN_ = '\n';
    char gridSplit_ = ',';
    bool gridDoHeader_ = true;
    char titlesDelimiter_ = ',';
};

class TAAObject {
public:
    // The writer object belongs to the list that made the object; it may be
    // null for an object made on its own (forms that need it then fail).
    explicit TAAObject(TAAWriterObject* writer) : writer_(writer) {}
    virtual ~TAAObject() = default;
    TAAObject(const TAAObject&) = delete;
    TAAObject& operator=(const TAAObject&) = delete;

    TAAWriterObject* AAWriterObject() const { return writer_; }

    virtual std::string GetCSVHeader() const;
    virtual std::string GetAsCSV() const;
    virtual void SetAsCSV(std::string_view value);
    virtual std::string GetAsGrid() const;
    virtual std::string GetGridHeader() const;
    virtual void SetAsGrid(std::string_view value);
    virtual std::string GetAsJson() const;
    virtual void SetAsJson(std::string_view value);
    virtual Json GetJson() const;
    virtual void SetJson(const Json& value);
    virtual std::string GetAsYAML() const;
    virtual void SetAsYAML(std::string_view value);

protected:
    // The writer object, or an EAssertionFailed when there is none.
    TAAWriterObject& Writer() const;

private:
    TAAWriterObject* writer_;
};

// What a step of a list works with during one database cycle.
struct TDatabaseCycle {
    platform::Database& dbMain;
    TDataBaseSqlStringList& SSL;

    // Runs SSL's statements with its bound values (the script runner: the
    // first failing statement throws).
    void RunSSL();
    // Prepares SSL's single statement with its bound values, for reading.
    platform::Statement QuerySSL();
};

// The part of the list that does not depend on the item class.  The list
// owns its items and its writer object; items keep a pointer to the writer
// object and must not outlive the list.
class TAAObjectListBase {
public:
    using Step = std::function<void(TDatabaseCycle&)>;

    // An empty list whose writer object writes "^" after each grid line and
    // "~" between columns, without a header.
    TAAObjectListBase();
    virtual ~TAAObjectListBase();
    TAAObjectListBase(const TAAObjectListBase&) = delete;
    TAAObjectListBase& operator=(const TAAObjectListBase&) = delete;

    TAAWriterObject& AAWriterObject() const { return *writer_; }
    const std::filesystem::path& DataBaseName() const { return dataBaseName_; }
    bool CheckLanguageResult() const { return checkLanguageResult_; }

    int Count() const { return static_cast<int>(objects_.size()); }
    bool Empty() const { return objects_.empty(); }
    void Clear() { objects_.clear(); }
    // Removes and frees the item at index (out of range throws).
    void Delete(int index);

    // One database cycle on DataBaseName: opens it (plain or enciphered) in
    // the given mode, runs step, closes it, also when step throws (the
    // exception then passes on).
    void ExecuteOnDatabase(const Step& step,
                           platform::OpenMode mode = platform::OpenMode::ReadWriteCreate);

    // Creates the list's table; a failure of the statement is shown
    // ("Exception message = ") and false returned, the operation goes on.
    bool CreateTable(const std::filesystem::path& dataBaseName);
    // Drops the list's table; a failure of the statement is shown and false
    // returned.  A database that does not exist is an error (nothing is made).
    bool DeleteTable(const std::filesystem::path& dataBaseName);
    // Adds the items as rows, all of them or none: a failure rolls back and
    // throws.
    virtual void SaveToDatabase(const std::filesystem::path& dataBaseName);
    // Empties the list, then reads its rows.  The database is opened read
    // only: a missing file is an error and is never created.
    virtual void LoadFromDatabase(const std::filesystem::path& dataBaseName);
    virtual bool CheckLanguage(const std::filesystem::path& dataBaseName);

    virtual std::string GetTableName() const;

    // The first item's CSV header and a line feed, then every item's CSV
    // line and a line feed; empty for an empty list.
    virtual std::string GetAsCSV() const;
    // Not supported by a list: throws "SetCSV not here".
    void SetAsCSV(std::string_view value);
    // With GridDoHeader the first item's grid header and GridLN, then every
    // item's grid line and GridLN.
    virtual std::string GetAsGrid() const;
    // Does nothing.
    void SetAsGrid(std::string_view) {}
    // "[" CR LF, the items' JSON texts separated by "," CR LF, CR LF "]".
    virtual std::string GetAsJson() const;
    // Empties the list and makes one item per element of the JSON array,
    // each filled from the element's compact text.
    virtual void SetAsJson(std::string_view value);
    virtual Json GetJson() const;
    virtual void SetJson(const Json& value);
    virtual std::string GetAsYAML() const;
    virtual void SetAsYAML(std::string_view value);
    virtual void LoadFromFile(const std::filesystem::path& fileName);
    virtual void SortMe();

    // AsCSV (AsJson) written to the file as lines ending in CR LF, UTF-8
    // without byte-order mark, replacing the file atomically.
    void SaveToCSV(const std::filesystem::path& fileName) const;
    void SaveToJson(const std::filesystem::path& fileName) const;

protected:
    virtual void DoCreateTable(TDatabaseCycle& cycle);
    virtual void DoDeleteTable(TDatabaseCycle& cycle);
    virtual void DoSaveToDatabase(TDatabaseCycle& cycle);
    virtual void DoLoadFromDatabase(TDatabaseCycle& cycle);
    virtual void DoCheckLanguage(TDatabaseCycle& cycle);

    // A new item of the list's class made with the list's writer object.
    virtual std::unique_ptr<TAAObject> NewObject() = 0;

    void SetDataBaseName(const std::filesystem::path& name) { dataBaseName_ = name; }
    void SetCheckLanguageResult(bool value) { checkLanguageResult_ = value; }

    // The usual step bodies of the derived lists.
    // "create table if not exists <table> (" + the definitions + ")", run;
    // a failure is shown and the cycle goes on.
    void CreateTableWith(TDatabaseCycle& cycle, const std::vector<std::string_view>& columns);
    // SSL := "insert into <table> values (", no values yet; the caller adds
    // them and calls FinishInsert.
    void BeginInsert(TDatabaseCycle& cycle) const;
    static void FinishInsert(TDatabaseCycle& cycle);
    // "select <the columns' names> from <table>" + whereClause (a constant
    // text with "?" markers) with params bound.
    platform::Statement SelectColumns(TDatabaseCycle& cycle,
                                      const std::vector<std::string_view>& columns,
                                      std::string_view whereClause = {},
                                      const platform::Params& params = {}) const;
    // Deletes the rows matching whereClause (a constant text with "?"
    // markers) in a cycle of its own; a failure, also of the opening, is
    // shown and false returned.
    bool DeleteRows(const std::filesystem::path& dataBaseName, std::string_view whereClause,
                    const platform::Params& params);
    // One cycle that deletes the rows matching whereClause and inserts the
    // items, in one transaction: a failure rolls everything back and throws,
    // so the rows saved before stay as they were.
    void ReplaceRows(const std::filesystem::path& dataBaseName, std::string_view whereClause,
                     const platform::Params& params);

    TAAObject& ObjectAt(int index) const;
    void AddObject(std::unique_ptr<TAAObject> object);
    std::vector<std::unique_ptr<TAAObject>>& Objects() { return objects_; }
    const std::vector<std::unique_ptr<TAAObject>>& Objects() const { return objects_; }

private:
    std::vector<std::unique_ptr<TAAObject>> objects_;
    std::unique_ptr<TAAWriterObject> writer_;
    std::filesystem::path dataBaseName_;
    bool checkLanguageResult_ = false;
};

// The owning list of items of class T (derived from TAAObject, with a
// constructor taking the writer object).
template <class T>
class TAAObjectList : public TAAObjectListBase {
public:
    T& Items(int index) const { return static_cast<T&>(ObjectAt(index)); }
    T& operator[](int index) const { return Items(index); }

    // Appends item (the list takes it over) and returns it.
    T& Add(std::unique_ptr<T> item) {
        T& added = *item;
        AddObject(std::move(item));
        return added;
    }
    // Makes an item with the list's writer object (the "virtual
    // constructor"), appends it and returns it.
    T& AddNew() { return Add(NewItem()); }
    std::unique_ptr<T> NewItem() { return std::make_unique<T>(&AAWriterObject()); }

    // Items in a new order; less compares two items.
    template <class Less>
    void SortBy(Less less) {
        std::stable_sort(
            Objects().begin(), Objects().end(),
            [&](const std::unique_ptr<TAAObject>& a, const std::unique_ptr<TAAObject>& b) {
                return less(static_cast<const T&>(*a), static_cast<const T&>(*b));
            });
    }

    template <class Visit>
    void ForEach(Visit visit) const {
        for (int i = 0; i < Count(); ++i) visit(Items(i));
    }

protected:
    std::unique_ptr<TAAObject> NewObject() override { return NewItem(); }
};

}  // namespace common
