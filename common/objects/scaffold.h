// The scaffold parts (articles placed in bays) of a rigged scaffold, read
// from the main program's polling export XML, with manufacturer and system
// numbers from the static database's "PollingPath" table, and kept per
// project and scaffold in the dynamic database's table "Scaffold".
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/objects/aa_classes.h"

namespace platform {
struct XmlScanHandlers;
}

namespace common {

class TAAScaffold : public TAAObject {
public:
    using TAAObject::TAAObject;

    std::string ProjectID;
    std::string ScaffoldID;
    std::string Indent;  // the article's part name
    int32_t ManufactNo = 0;
    int32_t SystemNo = 0;
    int32_t ServiceNo = 0;
    std::string SystemUI;  // not stored in the database
    int32_t WallNo = 0;
    int32_t ColumnNo = 0;
    int32_t RowNo = 0;
    double Height = 0;  // the level height

    // "ProjectID,ScaffoldID,Indent,ManufactNo,SystemNo,ServiceNo,WallNo,ColumnNo,RowNo,Height"
    std::string GetCSVHeader() const override;
    std::string GetAsCSV() const override;
};

class TAAScaffoldList : public TAAObjectList<TAAScaffold> {
public:
    std::string ProjectID;
    std::string ScaffoldID;
    // The last polling-path lookup.
    std::string SystemUI;
    int32_t ManufactNo = 0;
    int32_t SystemNo = 0;

    std::string GetTableName() const override { return "Scaffold"; }

    using TAAObjectListBase::LoadFromFile;
    // Reads the file (UTF-8, or Windows-1252 when it is not UTF-8) as
    // LoadFromText reads a text.  staticDataBase is the database of the
    // polling paths.
    void LoadFromFile(const std::filesystem::path& staticDataBase,
                      const std::filesystem::path& fileName, std::string_view projectID = {},
                      std::string_view scaffoldID = {});
    // Stores the ids, empties the list and reads the parts of the export
    // (root "Tekrin"; Stripe, Scaffold, Depth, Column, Level, Component,
    // Article).  Malformed XML, another root, a document type declaration,
    // or a numeric attribute that is missing or not a number throws.
    void LoadFromText(const std::filesystem::path& staticDataBase, std::string_view text,
                      std::string_view projectID = {}, std::string_view scaffoldID = {});

    // What ForEachPartInFile hands on instead of adding to the list.
    struct PartVisitor {
        // Forget the parts handed on so far: called before the first, when
        // the file is read again from its start in another encoding, and
        // before the error of a text that is not well-formed.
        std::function<void()> reset;
        // One part; the walk fills the same object again for the next.
        std::function<void(TAAScaffold&)> part;
    };
    // Reads the file as LoadFromFile does, handing each part to the visitor
    // instead of keeping it: an export of a large building holds hundreds of
    // thousands of parts, and a caller that needs a few of their numbers
    // need not hold them all as objects.  The list keeps no part; it takes
    // the two ids and the last polling-path lookup, as LoadFromFile does.
    void ForEachPartInFile(const std::filesystem::path& staticDataBase,
                           const std::filesystem::path& fileName, std::string_view projectID,
                           std::string_view scaffoldID, const PartVisitor& visit);

    // The first index above no whose part has these numbers, or -1; pass -1
    // to search from the start.
    int Find(int no, int32_t wallNo, int32_t columnNo, int32_t rowNo) const;

    using TAAObjectListBase::LoadFromDatabase;
    using TAAObjectListBase::SaveToDatabase;
    // Replaces the rows of the project and scaffold, in one transaction.
    void SaveToDatabase(const std::filesystem::path& dataBaseName, std::string_view projectID,
                        std::string_view scaffoldID);
    void LoadFromDatabase(const std::filesystem::path& dataBaseName, std::string_view projectID,
                          std::string_view scaffoldID);
    bool DeleteProject(const std::filesystem::path& dataBaseName, std::string_view projectID);
    bool DeleteTask(const std::filesystem::path& dataBaseName, std::string_view projectID,
                    std::string_view scaffoldID);

    // Looks the host's system identifier up in "PollingPath" of the static
    // database (opened read only); the numbers of the last matching row
    // replace manufactNo and systemNo, which stay unchanged without a match.
    void LookupPollingPath(const std::filesystem::path& dataBaseName, std::string_view systemUI,
                           int32_t& manufactNo, int32_t& systemNo);

protected:
    using Scan = std::function<void(const platform::XmlScanHandlers&)>;
    // The walk over the start tags that scan hands to its handlers.
    void WalkScan(const std::filesystem::path& staticDataBase, const Scan& scan,
                  std::string_view projectID, std::string_view scaffoldID,
                  const PartVisitor& visit);
    // A visitor that keeps every part in the list.
    PartVisitor Keeper();
    // The numbers of the last "PollingPath" row of the system identifier, or
    // nullopt without one; one database cycle.
    std::optional<std::pair<int32_t, int32_t>> QueryPollingPath(
        const std::filesystem::path& dataBaseName, std::string_view systemUI);
    void DoCreateTable(TDatabaseCycle& cycle) override;
    void DoSaveToDatabase(TDatabaseCycle& cycle) override;
    void DoLoadFromDatabase(TDatabaseCycle& cycle) override;
};

}  // namespace common
