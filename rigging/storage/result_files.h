// The kernel's result files and the bracket of runs.
//
// Folders below the install path (registry value InstallPath2020):
//   Designer/Polling_export.txt  first line: the polled project's file name
//   Import/<name>_FRS.csv        field file after Analyse (plain layout)
//   Import/<name>_FRS_Space.csv, Import/<name>_FRS_Space_Analyse.csv
//                                padded layouts before and after Analyse
//                                (only outside a bracket)
//   Import/Polling.xml           the program's export: parts on each bay
//   control/CorVaneData_system.sqlite  the article table
//   Export/Artcles.csv, Export/MissingArtcles.txt  (only at a bracket's end)
//
// Outside a bracket the final pass writes the field file and both padded
// files after every run (WriteRunResultFiles); it never replaces a plain
// field file it did not write itself, such as the one a polling run left.  BeginRuesten empties the
// stores and opens a bracket for the rest of the library's life: results of
// several runs then accumulate and EndRuesten writes them once
// (WriteBracketResultFiles).  Every file is written atomically; a failure is
// thrown (and traced by the callers that may not throw).
#pragma once

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/objects/field_records.h"
#include "rigging/model/input_model.h"
#include "rigging/model/result_store.h"
#include "rigging/storage/field_store.h"

namespace bravik {

// The registry key of the values below (current user).
inline constexpr std::string_view kSettingsKey = "Software\\Fernwald\\corvane\\Settings";

// The install folder (InstallPath2020, '\' read as '/').  Throws
// StorageError when the value is missing or empty: the files would
// otherwise land below the file system's root.
std::filesystem::path GetPollingBasePath();
// The language of the article texts (value "Language"; empty when missing).
std::string GetLocalTitle();
// The protective service numbers (value "IsSchutz"; empty when missing).
std::string GetIsSchutzServiceNo();

// name with its extension (from the last dot) replaced by extension, or
// extension appended when it has none: ("Haus12.xml", "_FRS.csv") gives
// "Haus12_FRS.csv".
std::string ChangeFileExt(std::string_view name, std::string_view extension);
// Throws StorageError unless name is a plain file name: not empty, no '/'
// or '\', not "." or "..", no control characters, at most 255 bytes.
void CheckPlainFileName(std::string_view name);

// The project's field-file name: the first line of
// base/Designer/Polling_export.txt, trimmed, with its extension replaced by
// "_FRS.csv".  Throws platform::IoError when the file cannot be read and
// StorageError when it is empty or names no plain file.
std::string GetFileName(const std::filesystem::path& base);
// The same from the bytes of Polling_export.txt; origin names the file in
// the errors.
std::string FieldFileNameFromPollingExport(std::string_view bytes, const std::string& origin);
// The field-file name of projectName (the polled XML file name the program
// gave, with the same checks), or GetFileName(base) when it is empty.
std::string FieldFileName(const std::filesystem::path& base, const std::string& projectName);

// The field records of a plain field file in file order (every depth),
// read by TFieldRecStorage::LoadFromFile: the reader the material list
// takes (common::FieldRecordLoader).  Throws platform::IoError when the
// file cannot be read.
std::vector<common::TFieldRecordSize> LoadFieldRecordSizes(const std::filesystem::path& fieldFile);

// The walls of the kernel's input model as they are now (first wall of each
// number), indexed by number.
WallLookup WallsOf(const InputModel& model);

// Outside a bracket, after the last stripe of a run: the padded file as
// reported, Analyse, the plain file, the padded file after Analyse.  The
// plain file is written only when mayReplace says so for an existing file
// (a field file of a polled project is kept); returns whether it was.
bool WriteRunResultFiles(TFieldRecStorage& store, const std::filesystem::path& base,
                         const WallLookup& walls,
                         const std::function<bool(const std::filesystem::path&)>& mayReplace = {});
// The same for the field-file name `name` (FieldFileName).
bool WriteRunResultFiles(TFieldRecStorage& store, const std::filesystem::path& base,
                         const std::string& name, const WallLookup& walls,
                         const std::function<bool(const std::filesystem::path&)>& mayReplace);

// What the end of a bracket reads besides the stores.
struct BracketSettings {
    std::filesystem::path Base;  // the install folder
    std::string LocalTitle;      // language of the article texts
    std::string IsSchutz;        // protective service numbers, comma-separated
};
// Base, Language and IsSchutz from the registry.
BracketSettings ReadBracketSettings();

// The end of a bracket: Analyse, weights, times and prices with the article
// lists, protective stripes, then the plain field file.  The first failing
// step ends the sequence and is thrown; the stores keep their content.
// projectName: the polled project's XML file name the program gave; it
// names the field file and the export the parts are read from.  Empty: the
// polling file names the field file, the parts come from Polling.xml.
void WriteBracketResultFiles(TFieldRecStorage& store, const BracketSettings& settings,
                             const WallLookup& walls, const std::string& projectName = {});

// The kernel's result store: what the PutField and PutComp wrappers report
// goes into a pair of stores (the process's by default), and the ends of a
// run and of a bracket write the files.
class KernelResultStore final : public ResultStore {
public:
    using SettingsReader = std::function<BracketSettings()>;

    // model: the kernel's input model (its walls); it must outlive this.
    explicit KernelResultStore(const InputModel& model, ResultStores& stores = GlobalResultStores(),
                               SettingsReader settings = ReadBracketSettings);

    void AddField(const TFieldRec& rec) override { stores_.Fields.Add(rec); }
    void AddComp(const TCompRec& rec) override { stores_.Fields.PutComp(rec); }
    void Clear() override { stores_.Clear(); }
    // EndRuesten: WriteBracketResultFiles; throws what it throws.
    void WriteBracketResults() override;
    // The final pass outside a bracket: WriteRunResultFiles into the
    // install folder.  Never throws: without an install path, without
    // Designer/Polling_export.txt or when a file cannot be written the step
    // is skipped with a trace.  The plain field file is written when it does
    // not exist or when a run outside a bracket wrote it, in this process or
    // an earlier one of the same user (RunFileLedger): a field file left by a
    // polling run, or by anyone else, is never replaced.
    void WriteRunResults() override;

    ResultStores& Stores() { return stores_; }

private:
    const InputModel& model_;
    ResultStores& stores_;
    SettingsReader settings_;
    // The plain field files this store wrote after runs outside a bracket.
    std::set<std::filesystem::path> ownRunFiles_;
};

// The plain field files that runs outside a bracket wrote, kept in the
// user's registry store (key kRunFileLedgerKey, one value per file: its
// path, holding the file's inode, size and modification time as written),
// so that a later process knows them.  A file counts as written by a run
// only while it is exactly as the run left it: rewritten by the end of a
// bracket or by anyone else, it is no longer ours.
inline constexpr std::string_view kRunFileLedgerKey =
    "Software\\Fernwald\\corvane\\Bravik\\RunFieldFiles";
class RunFileLedger {
public:
    // Notes file as just written by a run.  Never throws (traced).
    static void Record(const std::filesystem::path& file);
    // Whether file is as a run of this user left it.
    static bool WrittenByRun(const std::filesystem::path& file);
};

}  // namespace bravik
