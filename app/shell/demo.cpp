#include "app/shell/demo.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "app/costing/calc_details.h"
#include "app/costing/section_costing.h"
#include "app/doc/document/document.h"
#include "app/doc/number_texts.h"
#include "app/frame/velm_app.h"
#include "app/model/scaffold/scaffold_grid.h"
#include "app/model/stripes/stripe.h"
#include "app/rigging/link/rigging_link.h"
#include "app/rigging/records/material_merge.h"
#include "app/shell/build_folders.h"
#include "app/shell/demo_polling.h"
#include "app/shell/program_services.h"
#include "platform/base/files.h"
#include "platform/base/numbers.h"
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

// What a rigging run left in the stripes' scaffold grids.
struct GridCount {
    int bays = 0;
    int components = 0;
    std::map<char, int> kinds;  // components by kind letter
};

struct StripeGrid {
    std::vector<std::pair<char, float>> bays;  // kind letter and length (m)
    int levels = 0;
    std::map<char, int> kinds;
    int components = 0;
};

StripeGrid ReadGrid(const TStripe& stripe) {
    StripeGrid g;
    if (!stripe.Scaffold) return g;
    for (int d = 0; d < stripe.Scaffold->Depths.GetSize(); ++d) {
        const TDepth* depth = stripe.Scaffold->Depths.GetAt(d);
        if (!depth) continue;
        for (int k = 0; k < depth->Columns.GetSize(); ++k) {
            const TColumn* column = depth->Columns.GetAt(k);
            if (!column) continue;
            // Odd columns are bays, even ones post lines.
            if (k % 2 == 1) g.bays.emplace_back(column->L_Kind, column->Length);
            g.levels = std::max(g.levels, column->Levels.GetSize());
            for (int j = 0; j < column->Levels.GetSize(); ++j) {
                const TLevel* level = column->Levels.GetAt(j);
                if (!level) continue;
                for (int c = 0; c < level->Components.GetSize(); ++c) {
                    ++g.kinds[level->Components[c]->Ext_Kind];
                    ++g.components;
                }
            }
        }
    }
    return g;
}

std::string KindsText(const std::map<char, int>& kinds) {
    std::string text;
    for (const auto& [kind, count] : kinds) {
        if (!text.empty()) text += ' ';
        text += std::string(1, kind) + ":" + std::to_string(count);
    }
    return text.empty() ? "none" : text;
}

// Rigs an open project with the kernel and reports, per stripe, what the
// kernel measured and what came back into the scaffold grid: the bays with
// their kind and length, the levels and the components by kind.
GridCount RigProject(CVELMDoc& doc, std::ostream& out, bool& failed) {
    GridCount total;
    // A run the kernel abandons shows its message (the program's box, which
    // goes to standard error in the unattended demo); the first one counts.
    TakeKernelMessages();
    const bool ran = RunRigging(doc, 0);
    const std::vector<std::string> messages = TakeKernelMessages();
    const std::string message = messages.empty() ? std::string() : messages.front();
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
        const StripeGrid g = ReadGrid(*stripe);
        total.bays += static_cast<int>(g.bays.size());
        total.components += g.components;
        for (const auto& [kind, count] : g.kinds) total.kinds[kind] += count;
        out << "  stripe " << stripe->Wall_No << ": ";
        if (settings)
            out << "wall length " << settings->WandLaenge << " mm, mean height "
                << settings->DurchWandHoehe << " mm, highest " << settings->MaxWandHoehe << " mm\n";
        out << "    " << g.bays.size() << " bays";
        char length[32];
        for (size_t b = 0; b < g.bays.size(); ++b) {
            std::snprintf(length, sizeof length, "%s%c %.3f", b == 0 ? ": " : ", ", g.bays[b].first,
                          static_cast<double>(g.bays[b].second));
            out << length;
        }
        out << "\n    " << g.levels << " levels, " << g.components
            << " components: " << KindsText(g.kinds) << "\n";
    }
    return total;
}

// The text and blanks up to `width` characters (not bytes).
std::string PadRight(const std::string& text, std::size_t width) {
    std::size_t chars = 0;
    for (const char c : text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return chars >= width ? text : text + std::string(width - chars, ' ');
}

// The material list of a rigged project (the erection sections together
// hold every level once) and its costing totals, as the costing command
// computes them.
void PrintMaterialAndCosting(CVELMDoc& doc, std::ostream& out) {
    PrepareCosting(doc);
    TSection material("", true);
    MergeMaterialLists(material, doc.m_Erections);
    const TMaterialList& list = material.MaterialList;
    if (list.GetCount() == 0) {
        out << "  material list: empty (no bays in the grids)\n";
    } else {
        out << "  material list (" << list.GetCount() << " articles):\n";
        double total = 0.0;
        for (int i = 0; i < list.GetCount(); ++i) {
            const TMaterialListObject* row = list.GetObject(i);
            if (row == nullptr || row->Article == nullptr) continue;
            const TArticle& a = *row->Article;
            const double weight = row->Amount * a.Weight;
            total += weight;
            out << "    " << PadRight(a.Article_ID, 12) << ' ' << PadRight(a.Article_Name, 44)
                << platform::CFormat(" %6d %10.1f kg\n", row->Amount, weight);
        }
        out << platform::CFormat("    total weight %.1f kg\n", total);
    }
    TSectionCosting costing(doc);
    costing.LoadServiceTable();
    costing.RebuildSections();
    const CostingTotals t = ComputeCostingTotals(costing);
    const std::string currency = " " + doc.m_LanguageName;
    out << "  costing: erection " << FormatAmount(t.erection.Raw()) << currency
        << ", dismantlement " << FormatAmount(t.dismantlement.Raw()) << currency << ", rent "
        << FormatAmount(t.rent.Raw()) << currency << ", transport "
        << FormatAmount(t.transport.Raw()) << currency << ", sum " << FormatAmount(t.sum.Raw())
        << currency << '\n';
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
    int projects = 0;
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
        if (doc->ReadWithErrors()) {
            // Only what was read before the errors is open: never rigged,
            // never saved, the file is named as failed.
            out << "project " << file.filename().string()
                << ": FAILED, read with errors, not saved: " << CVELMDoc::LastOpenFailure() << '\n';
            failed.push_back(file.filename().string());
            doc->OnCloseDocument();
            continue;
        }
        out << "project " << file.filename().string() << ": " << doc->m_Walls.GetCount()
            << " walls, " << doc->m_Stripes.GetCount() << " stripes read\n";
        bool rigFailed = false;
        const GridCount c = RigProject(*doc, out, rigFailed);
        if (rigFailed) failed.push_back(file.filename().string() + " (rigging)");
        PrintMaterialAndCosting(*doc, out);
        ++projects;
        rigged.bays += c.bays;
        rigged.components += c.components;
        for (const auto& [kind, count] : c.kinds) rigged.kinds[kind] += count;
        if (c.components == 0) out << "  rigging: no component reached the scaffold grid\n";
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
    // The design host's way in: its requests are reported, not counted as
    // failures of the demonstration.
    RunPollingRound(app, install, samples, out);
    out << "rigging: " << projects << " projects, " << rigged.bays << " bays, " << rigged.components
        << " components placed\n";
    out << "components by kind: " << KindsText(rigged.kinds) << "\n";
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
    // The libraries write paths with '\' (as the host passes them).
    if (s.install_path) s.install_path = platform::NormalizeSeparators(*s.install_path);
    if (s.sqlite_name) s.sqlite_name = platform::NormalizeSeparators(*s.sqlite_name);
    return s;
}

fs::path BuiltDataDir() {
    if (const char* env = std::getenv("CORVANE_BUILT_DATA_DIR"); env && *env) return fs::path(env);
    return fs::path(tekrin_shell::BuiltDataFolderOfTheBuild());
}

fs::path DataDir() {
    if (const char* env = std::getenv("CORVANE_DATA_DIR"); env && *env) return fs::path(env);
    return fs::path(tekrin_shell::SourceDataFolderOfTheBuild());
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
