/*
 * Works out where a run's result files go and what they are called, then drives the field store
 * through saving and Analyse in the order the files need. The install path comes from the registry
 * and the field file's name from the polled project. Both are settled before either ending of
 * KernelResultStore writes a file. Analyse changes records in place, so whatever must show the
 * reported positions is saved before it. RunFileLedger carries over to later processes which plain
 * field files runs have written, and WriteRunResults consults it before replacing one.
 */
#include "rigging/storage/result_files.h"
#include "rigging/model/kernel_numbers.h"

#include <sys/stat.h>

#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include "common/debug_output.h"
#include "platform/base/files.h"
#include "platform/registry/registry.h"

namespace bravik {

namespace fs = std::filesystem;

namespace {

// A missing value and an empty one look the same to the callers.
std::string ReadSetting(std::string_view name) {
    return platform::Registry::ReadString(platform::Hive::CurrentUser, kSettingsKey, name)
        .value_or(std::string());
}

// The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there and
// count as blanks. Tabs and other control characters do count.
bool ResultIsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// The result is a view into the caller's text, which must outlive it. Text of blanks alone gives
// an empty view.
std::string_view ResultTrim(std::string_view s) {
    while (!s.empty() && ResultIsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && ResultIsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view FirstLine(std::string_view text) {
    // Without a line break find_first_of gives npos, and min turns that into the whole text. A
    // text that begins with a line break gives an empty line.
    return text.substr(0, std::min(text.find_first_of("\r\n"), text.size()));
}

}  // namespace

fs::path GetPollingBasePath() {
    COMMON_TRACE_METHOD("GetPollingBasePath");
    const std::string path = ReadSetting("InstallPath2020");
    Trace().SendFmtMsg("InstallPath2020=\"%s\"", {path});
    if (path.empty()) {
        throw StorageError("the install path (InstallPath2020) is not set");
    }
    return fs::path(platform::NormalizeSeparators(path));
}

std::string GetLocalTitle() {
    COMMON_TRACE_METHOD("GetLocalTitle");
    std::string title = ReadSetting("Language");
    Trace().SendFmtMsg("LocalTitle=\"%s\"", {title});
    return title;
}

std::string GetIsSchutzServiceNo() {
    COMMON_TRACE_METHOD("GetIsSchutzServiceNo");
    std::string numbers = ReadSetting("IsSchutz");
    Trace().SendFmtMsg("IsSchutzServiceNo=%s", {numbers});
    return numbers;
}

std::string ChangeFileExt(std::string_view name, std::string_view extension) {
    const size_t dot = name.rfind('.');
    std::string result(dot == std::string_view::npos ? name : name.substr(0, dot));
    result.append(extension);
    return result;
}

void CheckPlainFileName(std::string_view name) {
    const auto refuse = [&](std::string_view why) {
        throw StorageError("refused file name \"" + std::string(name) + "\": " + std::string(why));
    };
    if (name.empty()) refuse("empty");
    if (name.size() > 255) refuse("longer than 255 bytes");
    if (name == "." || name == "..") refuse("not a file");
    for (const char c : name) {
        if (c == '/' || c == '\\') refuse("holds a folder separator");
        // The cast lets the bytes of non-ASCII UTF-8 letters pass where char is signed.
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7f) refuse("holds a control character");
    }
}

std::string GetFileName(const fs::path& base) {
    const fs::path designer = base / "Designer";
    // When no spelling of the name is found, the usual path stands in, so that the error below can
    // name the file.
    const fs::path file = platform::FindCaseInsensitive(designer, "Polling_export.txt")
                              .value_or(designer / "Polling_export.txt");
    const std::optional<std::string> bytes = platform::ReadFile(file);
    if (!bytes) throw platform::IoError("cannot open " + file.string());
    return FieldFileNameFromPollingExport(*bytes, file.string());
}

std::string FieldFileNameFromPollingExport(std::string_view bytes, const std::string& origin) {
    const std::string text = DecodeReadText(bytes);
    if (text.empty()) throw StorageError(origin + " is empty: no project name");
    const std::string_view project = ResultTrim(FirstLine(text));
    // Checked before the extension changes, because the change would hide bad names: an empty one
    // would become "_FRS.csv" and ".." would become "._FRS.csv", both of which pass.
    CheckPlainFileName(project);
    std::string name = ChangeFileExt(project, "_FRS.csv");
    // Checked again because the name can grow: replacing ".xml" by "_FRS.csv" adds 4 bytes, so a
    // project name of 252 bytes passes above and is refused here with 256.
    CheckPlainFileName(name);
    Trace().SendMsg("FileName " + name);
    return name;
}

std::string FieldFileName(const fs::path& base, const std::string& projectName) {
    if (projectName.empty()) return GetFileName(base);
    return FieldFileNameFromPollingExport(projectName, "the program's project name");
}

std::vector<common::TFieldRecordSize> LoadFieldRecordSizes(const fs::path& fieldFile) {
    // A store of its own, with its own component store, so that reading a file leaves the
    // process's results alone.
    TFieldRecStorage store;
    store.LoadFromFile(fieldFile);
    std::vector<common::TFieldRecordSize> sizes;
    sizes.reserve(store.Count());
    for (size_t i = 0; i < store.Count(); ++i) {
        const TFieldRecC& r = store.GetItems(i);
        sizes.push_back({r.StripeNo, r.ColumnNo, r.LevelNo, r.Length, r.Height});
    }
    return sizes;
}

WallLookup WallsOf(const InputModel& model) {
    // The first wall of each number, taken once: Analyse asks for every
    // stripe's wall.
    auto first = std::make_shared<std::unordered_map<int32_t, WallLine>>();
    for (const auto& wall : model.WallList) {
        // emplace leaves an existing entry alone, which is what makes the first wall of a number
        // win.
        first->emplace(wall->Wall_No, WallLine{{wall->Wall_Begin.X, wall->Wall_Begin.Y},
                                               {wall->Wall_End.X, wall->Wall_End.Y},
                                               {wall->Wall_Centre.X, wall->Wall_Centre.Y}});
    }
    // The lambda shares ownership of the map, so copies of the lookup are cheap and stay valid
    // after this function returns. They hold the coordinates as copied here; later changes to the
    // model do not reach them.
    return [first](int32_t wallNo) -> std::optional<WallLine> {
        const auto hit = first->find(wallNo);
        if (hit == first->end()) return std::nullopt;
        return hit->second;
    };
}

bool WriteRunResultFiles(TFieldRecStorage& store, const fs::path& base, const WallLookup& walls,
                         const std::function<bool(const fs::path&)>& mayReplace) {
    return WriteRunResultFiles(store, base, GetFileName(base), walls, mayReplace);
}

bool WriteRunResultFiles(TFieldRecStorage& store, const fs::path& base, const std::string& name,
                         const WallLookup& walls,
                         const std::function<bool(const fs::path&)>& mayReplace) {
    const fs::path import = base / "Import";
    // Must come before Analyse, which overwrites the reported positions. "Haus12_FRS.csv" gives
    // "Haus12_FRS_Space.csv" here.
    store.SaveToFile(import / ChangeFileExt(name, "_Space.csv"), true);
    store.Analyse(walls);
    const fs::path plain = import / name;
    std::error_code ec;
    // An empty mayReplace counts as a no, so an existing file is then kept.
    const bool write = !fs::exists(plain, ec) || (mayReplace && mayReplace(plain));
    if (write) {
        store.SaveToFile(plain, false);
    } else {
        Trace().SendFmtMsg("%s was not written by a run: kept", {plain.string()});
    }
    store.SaveToFile(import / ChangeFileExt(name, "_Space_Analyse.csv"), true);
    return write;
}

BracketSettings ReadBracketSettings() {
    BracketSettings settings;
    settings.Base = GetPollingBasePath();
    settings.IsSchutz = GetIsSchutzServiceNo();
    settings.LocalTitle = GetLocalTitle();
    return settings;
}

void WriteBracketResultFiles(TFieldRecStorage& store, const BracketSettings& settings,
                             const WallLookup& walls, const std::string& projectName) {
    store.Analyse(walls);
    // The field file's name is checked before anything is written.
    const std::string name = FieldFileName(settings.Base, projectName);
    // An empty name must not be passed on: it would take the place of the default export name
    // "Polling.xml".
    if (projectName.empty()) {
        store.UpdateWeightTimePrice(settings.Base, settings.LocalTitle, settings.IsSchutz);
    } else {
        store.UpdateWeightTimePrice(settings.Base, settings.LocalTitle, settings.IsSchutz,
                                    projectName);
    }
    // Needs the marks that UpdateWeightTimePrice has just set on the records, so it cannot move
    // before it.
    store.UpdateIsSchutz();
    store.SaveToFile(settings.Base / "Import" / name, false);
}

// ---- KernelResultStore -------------------------------------------------------------

KernelResultStore::KernelResultStore(const InputModel& model, ResultStores& stores,
                                     SettingsReader settings)
    : model_(model),
      stores_(stores),
      settings_(settings ? std::move(settings) : SettingsReader(ReadBracketSettings)) {}

void KernelResultStore::WriteBracketResults() {
    // Settings and walls are read at this moment, not when the store was constructed.
    WriteBracketResultFiles(stores_.Fields, settings_(), WallsOf(model_), ProjectName());
}

void KernelResultStore::WriteRunResults() {
    COMMON_TRACE_METHOD("WriteRunResults");
    try {
        const fs::path base = GetPollingBasePath();
        const fs::path designer = base / "Designer";
        // Having neither a project name nor a polling file is an expected case, so it ends with a
        // plain trace instead of the error that GetFileName would throw.
        if (ProjectName().empty() &&
            !platform::FindCaseInsensitive(designer, "Polling_export.txt")) {
            Trace().SendFmtMsg("no %s: no field file written",
                               {(designer / "Polling_export.txt").string()});
            return;
        }
        const auto own = [this](const fs::path& file) {
            // The registry is asked only about paths this object has not written itself.
            return ownRunFiles_.contains(file) || RunFileLedger::WrittenByRun(file);
        };
        const std::string name = FieldFileName(base, ProjectName());
        // Must be built just as WriteRunResultFiles builds its path, since the set finds a file by
        // comparing paths.
        const fs::path plain = base / "Import" / name;
        // Only a file really written is noted. Noting a kept one would let the next run replace a
        // polling run's file.
        if (WriteRunResultFiles(stores_.Fields, base, name, WallsOf(model_), own)) {
            ownRunFiles_.insert(plain);
            RunFileLedger::Record(plain);
        }
    } catch (const std::exception& e) {
        Trace().SendError("field files not written: %s", {e.what()});
    }
}

// ---- RunFileLedger -----------------------------------------------------------------

namespace {

// inode, size and modification time in nanoseconds; empty when missing.
std::string FileStamp(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    // The inode tells a replaced file from the old one even at equal size. Widening to 64 bits
    // before multiplying avoids overflow where time_t is narrower: 5 s and 7 ns give 5000000007.
    return std::to_string(st.st_ino) + " " + std::to_string(st.st_size) + " " +
           std::to_string(int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
}

// Record and WrittenByRun must arrive at the same value name, so relative paths and "." or ".."
// parts are resolved first. Symbolic links are not followed.
std::string LedgerName(const fs::path& file) {
    std::error_code ec;
    const fs::path full = fs::absolute(file, ec);
    return (ec ? file : full).lexically_normal().string();
}

}  // namespace

// Call it only once the file is complete, as any later write changes the stamp. A missing file
// leaves an earlier entry as it was.
void RunFileLedger::Record(const fs::path& file) {
    try {
        const std::string stamp = FileStamp(file);
        if (stamp.empty()) return;
        platform::Registry::WriteString(kRunFileLedgerKey, LedgerName(file), stamp);
    } catch (const std::exception& e) {
        Trace().SendError("run field file not noted: %s", {e.what()});
    }
}

bool RunFileLedger::WrittenByRun(const fs::path& file) {
    try {
        const std::string stamp = FileStamp(file);
        // A path without an entry compares unequal to any stamp. Like a registry error below, that
        // answers false, which keeps the file.
        return !stamp.empty() &&
               platform::Registry::ReadString(platform::Hive::CurrentUser, kRunFileLedgerKey,
                                              LedgerName(file)) == stamp;
    } catch (const std::exception& e) {
        Trace().SendError("run field files not read: %s", {e.what()});
        return false;
    }
}

}  // namespace bravik
