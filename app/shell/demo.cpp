#include "app/shell/demo.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "app/doc/document/document.h"
#include "app/model/scaffold/scaffold_grid.h"
#include "app/model/stripes/stripe.h"
#include "app/frame/velm_app.h"
#include "app/rigging/link/rigging_link.h"
#include "app/shell/program_services.h"
#include "platform/base/files.h"
#include "platform/db/database.h"
#include "platform/registry/profile.h"
#include "platform/registry/registry.h"

namespace tekrin_shell {

namespace fs = std::filesystem;
using platform::Hive;
using platform::Registry;

namespace {

constexpr const char* kNotSet = "(not set)";

void PrintTree(const std::string& title, const fs::path& root, std::ostream& out) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        out << title << ": " << root.string() << " (folder missing)\n";
        return;
    }
    const auto entries = ListTree(root);
    out << title << ": " << root.string() << " (" << entries.size()
        << (entries.size() == 1 ? " entry)\n" : " entries)\n");
    for (const std::string& entry : entries) out << "  " << entry << '\n';
}

// A copy that is either whole or not there: the bytes go to a temporary in
// the target's folder, are synced and renamed over the target, with the
// source's permissions.  A kill mid-way leaves the target as it was.
void CopyFileAtomic(const fs::path& from, const fs::path& to) {
    const std::string bytes = platform::ReadFileOrThrow(from);
    std::error_code ec;
    const fs::perms mode = fs::status(from, ec).permissions() & fs::perms::all;
    platform::MakeDirectories(to.parent_path());
    platform::WriteFileAtomic(to, bytes,
                              ec ? fs::perms::owner_read | fs::perms::owner_write : mode);
}

// The tables of a database file, in name order; throws when it cannot be read.
std::vector<std::string> DatabaseTables(const fs::path& file) {
    platform::Database db = platform::Database::Open(file, platform::OpenMode::ReadOnly);
    std::vector<std::string> tables;
    auto rows = db.Prepare("select name from sqlite_master where type = 'table' order by name");
    while (rows.Step()) tables.push_back(rows.Text(0));
    return tables;
}

// What keeps file from counting as an installed copy of a database with
// these tables: empty when it opens and holds all of them.
std::string MissingTables(const fs::path& file, const std::vector<std::string>& tables) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return "missing";
    if (fs::is_regular_file(file, ec) && fs::file_size(file, ec) == 0 && !ec) return "empty";
    try {
        const std::vector<std::string> present = DatabaseTables(file);
        std::string missing;
        for (const std::string& t : tables)
            if (!std::binary_search(present.begin(), present.end(), t))
                missing += (missing.empty() ? "without table " : ", ") + t;
        return missing;
    } catch (const std::exception& e) {
        return std::string("unreadable: ") + e.what();
    }
}

// On first use the install tree is made from the template and its path is
// stored, as the installer of the utility library would.
void EnsureInstallTree(std::ostream& out) {
    const fs::path from = DataDir() / "install";
    std::error_code ec;
    if (Registry::KindOf(Hive::CurrentUser, kSettingsKey, "InstallPath2020")) {
        out << "install path: stored in the registry, reused\n";
        // Files an interrupted copy of an earlier version left empty are
        // filled again; nothing else of the tree is touched.
        const auto stored =
            Registry::ReadString(Hive::CurrentUser, kSettingsKey, "InstallPath2020");
        if (stored && fs::is_directory(*stored, ec) && fs::is_directory(from, ec)) {
            if (const int n = CopyTemplate(from, fs::path(*stored), true); n > 0)
                out << "install path: " << n << " empty file(s) replaced from the template\n";
        }
        return;
    }
    if (!fs::is_directory(from, ec))
        throw platform::IoError("install template " + from.string() + " is missing");
    // Every file is copied whole (temporary and rename) before the path is
    // stored: a run killed mid-way stores nothing, and the next run copies
    // again.
    const fs::path target = platform::CorvaneHome() / "install";
    CopyTemplate(from, target);
    Registry::WriteString(kSettingsKey, "InstallPath2020", target.string());
    out << "install path: created " << target.string() << " from the template " << from.string()
        << '\n';
}

// The databases built with the program go into the install tree under the
// names the program and the libraries open.  A database there counts as
// installed only when it opens and holds every table of the built one;
// anything else (missing, empty, cut short by a kill, not a database) is
// replaced, atomically.  One that holds the tables is kept (the user's data).
void InstallBuiltDatabases(const fs::path& install, std::ostream& out) {
    const fs::path built = BuiltDataDir();
    const std::pair<const char*, fs::path> files[] = {
        {"catalogue.db", install / "Corvane.sqlite"},
        {"system.db", install / "control" / "CorVaneData_system.sqlite"},
    };
    for (const auto& [name, target] : files) {
        const fs::path from = built / name;
        std::error_code ec;
        if (!fs::exists(from, ec)) {
            out << "database " << target.filename().string() << ": " << from.string()
                << " was not built\n";
            continue;
        }
        const std::vector<std::string> tables = DatabaseTables(from);
        if (tables.empty())
            throw platform::IoError("built database " + from.string() + " holds no tables");
        const std::string missing = MissingTables(target, tables);
        if (missing.empty()) continue;
        const bool existed = fs::exists(target, ec);
        CopyFileAtomic(from, target);
        if (const std::string still = MissingTables(target, tables); !still.empty())
            throw platform::IoError("database " + target.string() +
                                    " is unusable after the copy: " + still);
        out << "database " << target.string() << ": installed from " << from.string();
        if (existed) out << " (replaced: " << missing << ")";
        out << '\n';
    }
}

// Standard error while the kernel runs: what was written is passed on when
// the watch ends, and the kernel's message (caption "Fehler bei Rüstung")
// is picked out of it.
class KernelMessageWatch {
public:
    KernelMessageWatch() {
        std::fflush(stderr);
        file_ = std::tmpfile();
        saved_ = file_ ? ::dup(STDERR_FILENO) : -1;
        if (saved_ >= 0 && ::dup2(::fileno(file_), STDERR_FILENO) < 0) {
            ::close(saved_);
            saved_ = -1;
        }
    }
    ~KernelMessageWatch() { Finish(); }
    KernelMessageWatch(const KernelMessageWatch&) = delete;
    KernelMessageWatch& operator=(const KernelMessageWatch&) = delete;

    // Restores standard error, writes what was caught to it and returns the
    // kernel's first message line, empty without one.
    std::string Finish() {
        if (!file_) return {};
        std::string caught;
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
            saved_ = -1;
            std::rewind(file_);
            char buf[4096];
            for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, file_)) > 0;)
                caught.append(buf, n);
            std::fwrite(caught.data(), 1, caught.size(), stderr);
            std::fflush(stderr);
        }
        std::fclose(file_);
        file_ = nullptr;
        constexpr std::string_view kCaption = "Fehler bei Rüstung";
        for (std::size_t pos = 0; pos < caught.size();) {
            const std::size_t end = std::min(caught.find('\n', pos), caught.size());
            const std::string_view line(caught.data() + pos, end - pos);
            if (line.starts_with(kCaption)) return std::string(line);
            pos = end + 1;
        }
        return {};
    }

private:
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

// Counts what a rigging run left in the stripes' scaffold grids.
struct GridCount {
    int bays = 0;
    int components = 0;
};

GridCount CountGrid(const TStripe& stripe) {
    GridCount c;
    if (!stripe.Scaffold) return c;
    for (int d = 0; d < stripe.Scaffold->Depths.GetSize(); ++d) {
        const TDepth* depth = stripe.Scaffold->Depths.GetAt(d);
        if (!depth) continue;
        for (int k = 0; k < depth->Columns.GetSize(); ++k) {
            const TColumn* column = depth->Columns.GetAt(k);
            if (!column) continue;
            if (k % 2 == 1) ++c.bays;  // odd columns are bays, even ones post lines
            for (int j = 0; j < column->Levels.GetSize(); ++j)
                if (const TLevel* level = column->Levels.GetAt(j))
                    c.components += level->Components.GetSize();
        }
    }
    return c;
}

// Rigs an open project with the kernel and reports, per stripe, what the
// kernel measured and what came back into the scaffold grid.
GridCount RigProject(CVELMDoc& doc, std::ostream& out, bool& failed) {
    GridCount total;
    // The kernel has no window: a run it abandons shows its message on
    // standard error, which is watched while it runs.
    KernelMessageWatch watch;
    const bool ran = RunRigging(doc, 0);
    const std::string message = watch.Finish();
    if (!ran) {
        out << "  rigging run: FAILED, refused\n";
        failed = true;
        return total;
    }
    int unmeasured = 0;
    for (const TStripe* stripe : doc.m_Stripes.Elements()) {
        const TStripeSettings* settings = doc.GetStripeSettings(stripe->Wall_No);
        if (!settings || settings->WandLaenge <= 0) ++unmeasured;
    }
    if (!message.empty()) {
        out << "  rigging run: FAILED, " << message << '\n';
        failed = true;
    } else if (unmeasured > 0) {
        out << "  rigging run: FAILED, the kernel measured " << unmeasured << " of the "
            << doc.m_Stripes.GetCount() << " stripes not\n";
        failed = true;
    }
    for (const TStripe* stripe : doc.m_Stripes.Elements()) {
        const TStripeSettings* settings = doc.GetStripeSettings(stripe->Wall_No);
        const GridCount c = CountGrid(*stripe);
        total.bays += c.bays;
        total.components += c.components;
        out << "  stripe " << stripe->Wall_No << ": ";
        if (settings)
            out << "wall length " << settings->WandLaenge << " mm, mean height "
                << settings->DurchWandHoehe << " mm, highest " << settings->MaxWandHoehe
                << " mm; ";
        out << c.bays << " bays, " << c.components << " components in the grid\n";
    }
    return total;
}

// Starts the program hidden on the install tree, opens every sample
// project through the document, rigs it, reports what was read and rigged
// and saves it into the install tree's Import folder.  Returns the number
// of failures.
int OpenSamples(const fs::path& install, const fs::path& samples, std::ostream& out,
                std::ostream& err) {
    std::error_code ec;
    if (!fs::is_directory(samples, ec)) return 0;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(samples, ec))
        if (e.path().extension() == ".tkp") files.push_back(e.path());
    std::sort(files.begin(), files.end());

    InstallBuiltDatabases(install, out);
    InstallProgramServices(install / "Corvane.sqlite");
    StartOptions options;
    options.programFolder = install;
    options.hidden = true;
    CVELMApp app(std::move(options));
    if (!app.InitInstance()) {
        out << "start-up: failed\n";
        return 1;
    }
    out << "start-up: hidden, database " << app.m_DatabasePath << ", "
        << app.GetDocTemplates().size() << " document templates\n";
    std::vector<std::string> failed;
    GridCount rigged;
    for (const fs::path& file : files) {
        auto* doc = dynamic_cast<CVELMDoc*>(app.OpenDocumentFile(file.string()));
        if (!doc) {
            // Nothing of it is open, so nothing partial is saved anywhere.
            const std::string why = CVELMDoc::LastOpenFailure();
            out << "project " << file.filename().string() << ": FAILED, not opened: "
                << (why.empty() ? "the document could not be created" : why) << '\n';
            failed.push_back(file.filename().string());
            continue;
        }
        out << "project " << file.filename().string() << ": " << doc->m_Walls.GetCount()
            << " walls, " << doc->m_Stripes.GetCount() << " stripes read\n";
        bool rigFailed = false;
        const GridCount c = RigProject(*doc, out, rigFailed);
        if (rigFailed) failed.push_back(file.filename().string() + " (rigging)");
        rigged.bays += c.bays;
        rigged.components += c.components;
        const fs::path target = install / "Import" / file.filename();
        platform::MakeDirectories(target.parent_path());
        if (doc->OnSaveDocument(target.string())) {
            out << "  saved to " << target.string() << '\n';
        } else {
            out << "  saving to " << target.string() << " FAILED\n";
            failed.push_back(file.filename().string() + " (saving)");
        }
        doc->OnCloseDocument();
    }
    if (rigged.components == 0)
        out << "rigging: the kernel measured the stripes and chose their bay layouts; placing "
               "bays and components is not built yet, so no scaffold reached the grids\n";
    else
        out << "rigging: " << rigged.bays << " bays, " << rigged.components
            << " components placed\n";
    if (!failed.empty()) {
        std::string list;
        for (const std::string& f : failed) list += (list.empty() ? "" : ", ") + f;
        err << "tekrin: " << failed.size() << (failed.size() == 1 ? " failure: " : " failures: ")
            << list << '\n';
    }
    return static_cast<int>(failed.size());
}

}  // namespace

StartSettings ReadStartSettings() {
    StartSettings s;
    if (Registry::KeyExists(Hive::CurrentUser, kSettingsKey)) {
        s.install_path = Registry::ReadString(Hive::CurrentUser, kSettingsKey, "InstallPath2020");
        if (s.install_path) {
            s.source = "current user, InstallPath2020";
            s.sqlite_name =
                Registry::ReadString(Hive::CurrentUser, kSettingsKey, "CorVaneSqliteName");
            s.mode = Registry::ReadDword(Hive::CurrentUser, kSettingsKey, "CorVaneMode");
        }
    } else {
        s.install_path = Registry::ReadString(Hive::LocalMachine, kSettingsKey, "InstallPath");
        if (s.install_path) s.source = "local machine, InstallPath";
    }
    return s;
}

fs::path BuiltDataDir() {
    if (const char* env = std::getenv("CORVANE_BUILT_DATA_DIR"); env && *env) return fs::path(env);
    return fs::path(TEKRIN_BUILT_DATA_DIR);
}

fs::path DataDir() {
    if (const char* env = std::getenv("CORVANE_DATA_DIR"); env && *env) return fs::path(env);
    return fs::path(TEKRIN_DEFAULT_DATA_DIR);
}

int CopyTemplate(const fs::path& from, const fs::path& target, bool emptyOnly) {
    if (!emptyOnly) platform::MakeDirectories(target);
    int copied = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(from, ec), end; it != end; it.increment(ec)) {
        if (ec) break;
        const fs::path rel = fs::relative(it->path(), from);
        const fs::path to = target / rel;
        if (it->is_directory()) {
            if (!emptyOnly) platform::MakeDirectories(to);
        } else if (it->path().filename() != ".keep") {
            // A file there with content is the user's (settings are edited
            // in place); an empty one is what a copy cut short left.
            std::error_code probe;
            const bool exists = fs::exists(to, probe);
            const bool empty =
                exists && fs::is_regular_file(to, probe) && fs::file_size(to, probe) == 0 && !probe;
            if (empty || (!exists && !emptyOnly)) {
                CopyFileAtomic(it->path(), to);
                ++copied;
            }
        }
    }
    if (ec) throw platform::IoError("cannot read template " + from.string() + ": " + ec.message());
    return copied;
}

std::vector<std::string> ListTree(const fs::path& root) {
    std::vector<std::string> entries;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::string rel = fs::relative(it->path(), root).generic_string();
        if (it->is_directory()) rel += '/';
        entries.push_back(std::move(rel));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

int RunDemo(const fs::path& samples, std::ostream& out, std::ostream& err) {
    try {
        const fs::path home = platform::CorvaneHome();
        platform::MakeDirectories(home);
        Registry::EnsureStore();
        out << "home: " << home.string() << '\n';
        out << "registry store: " << Registry::StoreFile(Hive::CurrentUser).string() << '\n';
        EnsureInstallTree(out);

        const StartSettings s = ReadStartSettings();
        out << "settings key: " << kSettingsKey << '\n';
        out << "  install path      : " << s.install_path.value_or(kNotSet);
        if (!s.source.empty()) out << "  [" << s.source << ']';
        out << '\n';
        out << "  database file name: " << s.sqlite_name.value_or(kNotSet) << '\n';
        out << "  mode              : " << (s.mode ? std::to_string(*s.mode) : kNotSet) << '\n';
        const platform::Profile profile("Brannholt Software", "TEKRIN");
        out << "profile: " << profile.AppKey()
            << ", maximized = " << profile.GetProfileInt("", "maximized", 1) << '\n';

        if (s.install_path) PrintTree("install tree", fs::path(*s.install_path), out);
        PrintTree("samples", samples, out);
        const int failures =
            s.install_path ? OpenSamples(fs::path(*s.install_path), samples, out, err) : 0;
        return failures == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        err << "tekrin: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace tekrin_shell
