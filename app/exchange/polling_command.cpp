#include "app/exchange/polling_command.h"

#include <sys/stat.h>

#include <map>
#include <memory>
#include <system_error>

#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/doc/log_file.h"
#include "app/exchange/host_export.h"
#include "app/exchange/polling_costing.h"
#include "app/exchange/polling_watcher.h"
#include "app/frame/velm_app.h"
#include "app/model/scaffold/scaffold_grid.h"
#include "app/rigging/link/rigging_link.h"
#include "platform/base/files.h"
#include "platform/base/heap.h"
#include "platform/base/text.h"
#include "platform/ui/doc_template.h"
#include "platform/ui/message_box.h"

namespace exchange {

namespace fs = std::filesystem;

namespace {

// No box while a request is served; the previous state comes back after.
class UnattendedScope {
public:
    UnattendedScope() : before_(platform::MessageBoxService::Unattended()) {
        platform::MessageBoxService::SetUnattended(true);
    }
    ~UnattendedScope() { platform::MessageBoxService::SetUnattended(before_); }
    UnattendedScope(const UnattendedScope&) = delete;
    UnattendedScope& operator=(const UnattendedScope&) = delete;

private:
    bool before_;
};

std::unique_ptr<TColumn> NewColumn(float length, char kind) {
    auto column = std::make_unique<TColumn>();
    column->Length = length;
    column->L_Kind = kind;
    return column;
}

// Identity of a file as written: a rewrite through a temporary file and a
// rename gives a new inode, a rewrite in place a new time.
struct FileStamp {
    ino_t inode = 0;
    int64_t time = 0;
    bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> StampOf(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    return FileStamp{st.st_ino, int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// The kernel's files of a bracket: the field files in Import and the
// article list in Export.
std::map<fs::path, FileStamp> KernelFiles(const fs::path& install) {
    std::map<fs::path, FileStamp> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(install / "Import", ec)) {
        const std::string name = e.path().filename().string();
        if (name.size() > 8 && name.ends_with("_FRS.csv")) {
            if (const auto s = StampOf(e.path())) files[e.path()] = *s;
        }
    }
    if (const auto s = StampOf(install / "Export" / "Artcles.csv"))
        files[install / "Export" / "Artcles.csv"] = *s;
    return files;
}

// Whether the end of the bracket wrote its files: the article list and the
// served project's own field file are new.
bool KernelWroteFiles(const std::map<fs::path, FileStamp>& before,
                      const std::map<fs::path, FileStamp>& after, const fs::path& fieldFile,
                      const fs::path& articles) {
    const auto changed = [&](const fs::path& p) {
        const auto a = after.find(p);
        if (a == after.end()) return false;
        const auto b = before.find(p);
        return b == before.end() || !(b->second == a->second);
    };
    return changed(fieldFile) && changed(articles);
}

// The field file the kernel writes for a polled name: its extension
// replaced by "_FRS.csv".
std::string FieldFileOf(const std::string& polledName) {
    const std::size_t dot = polledName.rfind('.');
    return (dot == std::string::npos ? polledName : polledName.substr(0, dot)) + "_FRS.csv";
}

std::string ProjectNameOf(const CVELMDoc& doc) {
    return doc.m_Project.Name;
}

}  // namespace

void AddCompensationFields(CVELMDoc& doc, int stripeNo) {
    TStripe* stripe = doc.GetStripe(stripeNo);
    if (stripe == nullptr || !stripe->Scaffold || stripe->Wall == nullptr) return;
    const c_Wall& wall = *stripe->Wall;
    LogPrintf(" Scaff single wall: %s  Int_Offset(L) %d   Int_Offset(R) %d", wall.m_name,
              stripe->LeftOverstand, stripe->RightOverstand);
    TScaffold& scaffold = *stripe->Scaffold;
    TDepth* depth = scaffold.Depths.GetAt(scaffold.Depths.GetSize() - 1);
    if (depth == nullptr) return;
    const int count = depth->Columns.GetSize();
    // An undefined overstand (0x80000000) is negative too: the end stands back.
    if (wall.m_prevWall != nullptr && stripe->LeftOverstand < 0) {
        LogPrintf(" Vorgänger-Wand und die Rüstbahn steht zurück: %s.", wall.m_prevWall->m_name);
        if (count > 1) {
            const TColumn* first = depth->Columns.GetAt(1);
            LogPrintf(" linke Column(Anz. %d): %c  = %.2f", count, first->L_Kind,
                      double(first->Length));
            if (first->L_Kind != 'A') {
                LogPrintf(" füge links Ausgleichsfeld ein");
                depth->Columns.InsertAt(0, NewColumn(0.01f, 'A'));
                depth->Columns.InsertAt(0, NewColumn(0.0f, 'X'));
            }
        }
    }
    if (wall.m_nextWall != nullptr && stripe->RightOverstand < 0) {
        LogPrintf(" Nachfolger-Wand und die Rüstbahn steht zurück: %s.", wall.m_nextWall->m_name);
        if (count > 3) {
            const TColumn* last = depth->Columns.GetAt(depth->Columns.GetSize() - 2);
            LogPrintf(" rechte Column(Anz. %d): %c  = %.2f", count, last->L_Kind,
                      double(last->Length));
            if (last->L_Kind != 'A') {
                LogPrintf(" füge rechts Ausgleichsfeld ein");
                depth->Columns.Add(NewColumn(0.01f, 'A'));
                depth->Columns.Add(NewColumn(0.0f, 'X'));
            }
        }
    }
}

std::string RigAndExportForHost(CVELMDoc& doc, const fs::path& install,
                                const std::string& polledName) {
    std::string problem;
    const auto note = [&](const std::string& text) {
        LogPrintf("Polling: %s", text);
        if (problem.empty()) problem = text;
    };
    // The kernel names the field file after this request and reads the
    // article weights from its export, whatever the polling file says by
    // now (the host may already have asked for the next project).
    const ServedProjectScope served(polledName);
    BeginRuesten();
    if (!RunRigging(doc, 0)) note("rigging run refused");

    // The host's field layouts take the place of the scaffolds just rigged.
    for (int i = 1; i < doc.m_ImportedStripes.GetSize(); ++i) {
        TStripe* layout = doc.m_ImportedStripes.GetAt(i);
        TStripe* stripe = doc.GetStripe(i);
        if (layout == nullptr || stripe == nullptr) continue;
        // The scaffold just rigged may have its list compiled already (a view
        // was open); it goes with the scaffold, or every request leaks one
        // list per stripe.
        if (stripe->Scaffold && stripe->Scaffold->DisplayList != 0 &&
            g_DocumentServices.deleteDisplayList) {
            g_DocumentServices.deleteDisplayList(stripe->Scaffold->DisplayList);
            stripe->Scaffold->DisplayList = 0;
        }
        stripe->Scaffold = std::move(layout->Scaffold);
        g_NewFieldDivision = false;
        if (!stripe->Scaffold) continue;
        stripe->Scaffold->X_Abs = float(stripe->LeftEndPoint.x / 1000.0);
        stripe->Scaffold->Z_Abs = float(stripe->LeftEndPoint.y / 1000.0);
        stripe->Scaffold->Y_Abs = 0.0f;
        AddCompensationFields(doc, i);
        if (!RunRigging(doc, i)) note("rigging run of stripe " + std::to_string(i) + " refused");
    }
    doc.m_ImportedStripes.DeleteAll();
    doc.UpdateAllViews(nullptr, kHintRiggingDone);

    const fs::path temp = install / "Import" / "polling.temp";
    const HostExportResult exported = ExportForHost(doc, temp);
    if (!exported.Complete()) note("export for the host not written: " + exported.error);
    if (exported.xml) {
        // The new export replaces the one of an earlier request, so the host
        // never reads an old result under the new name.
        std::error_code ec;
        fs::rename(temp, install / "Import" / polledName, ec);
        if (ec) note("export not renamed to " + polledName + ": " + ec.message());
    }

    const auto before = KernelFiles(install);
    EndRuesten();
    const std::string fieldFile = FieldFileOf(polledName);
    if (!KernelWroteFiles(before, KernelFiles(install), install / "Import" / fieldFile,
                          install / "Export" / "Artcles.csv"))
        note("the rigging kernel wrote no field file " + fieldFile +
             " or no article list (see its trace)");
    doc.RebuildScaffoldLists();
    return problem;
}

PollingResult OnFileRampel(CVELMApp& app, const std::string& polledName) {
    LogPrintf("OnFileRampel");
    const UnattendedScope unattended;
    // What the request freed is kept for its own later steps (the kernel's
    // lists after the import) and handed back once it is done.
    struct ReleaseAtEnd {
        ~ReleaseAtEnd() { platform::ReleaseHeap(); }
    } const releaseAtEnd;
    const fs::path install = platform::NormalizeSeparators(g_InstallPath);
    const fs::path designer = install / "Designer";
    const fs::path completion = designer / "Polling_import.txt";
    // Until this request is done, no completion of an earlier one stands.
    std::error_code ec;
    fs::remove(completion, ec);

    PollingResult result;
    std::string name = polledName;
    const auto fail = [&](const std::string& problem) {
        LogPrintf("Polling-Anfrage '%s' nicht erledigt: %s", name, problem);
        result.problem = problem;
        return result;
    };
    std::string reason;
    if (name.empty()) {
        // A command without a name (the host's library posts it): the
        // polling file names the project, read as the watcher reads it.
        const fs::path pollingFile = designer / "Polling_export.txt";
        const std::optional<std::string> read = ReadPolledName(pollingFile, reason);
        if (!read) return fail("polling file " + pollingFile.string() + ": " + reason);
        name = *read;
        LogPrintf("Polling-Anfrage ohne Namen: %s nennt '%s'", pollingFile.string(), name);
    }
    const std::optional<fs::path> file = ResolvePolledFile(install / "Export", name, reason);
    if (!file) return fail(reason);

    // Older copies of the same project: closed unless modified.
    CVELMDoc* previous = nullptr;
    std::vector<CVELMDoc*> close;
    for (platform::DocTemplate* tmpl : app.GetDocTemplates()) {
        for (platform::Document* d : tmpl->GetDocuments()) {
            auto* doc = dynamic_cast<CVELMDoc*>(d);
            if (doc == nullptr) continue;
            LogPrintf("alte :  neue Datei %s : %s", ProjectNameOf(*doc), name);
            if (name.size() <= 4) continue;
            if (ProjectNameOf(*doc) == name.substr(0, name.size() - 4)) {
                if (!doc->IsModified()) close.push_back(doc);
            } else {
                previous = doc;
            }
        }
    }
    for (CVELMDoc* doc : close) doc->OnCloseDocument();

    const std::string path = file->string();
    auto* opened = app.m_PlanTemplate
                       ? dynamic_cast<CVELMDoc*>(app.m_PlanTemplate->OpenDocumentFile(&path, true))
                       : nullptr;
    if (opened == nullptr) return fail("the XML project could not be opened");
    const int32_t lift = opened->m_nImportedLiftNo;

    CVELMDoc* costed = opened;
    if (platform::EqualsNoCase(name, "PollingCalc.xml") && lift != 0) {
        // Only the costing of the project opened before, with this lift.
        if (previous == nullptr) return fail("no earlier project to cost");
        costed = previous;
        for (SectionsArray* list : {&costed->m_Erections, &costed->m_Dismantlements}) {
            for (int i = 0; i < list->GetSize(); ++i) {
                if (TSection* section = list->GetAt(i)) section->Lift_No = lift;
            }
        }
    } else {
        const std::string problem = RigAndExportForHost(*opened, install, name);
        if (!problem.empty()) return fail(problem);
    }

    const fs::path projectPath = install / "Import" / ProjectNameOf(*costed);
    std::string costingError;
    if (!WritePollingCalc(*costed, projectPath, costingError))
        return fail("costing file not written: " + costingError);

    // Completion: the polling log names the project, then takes the
    // completion file's name.
    const fs::path temp = designer / "Polling_import.tmp";
    if (!app.m_PollingLog.IsOpen()) app.m_PollingLog.Open(temp.string(), "w");
    app.m_PollingLog.WriteLine(projectPath.string());
    if (platform::ReadFile(temp).value_or("") != projectPath.string() + "\r\n")
        return fail("completion file not written");
    fs::remove(completion, ec);
    fs::rename(temp, completion, ec);
    if (ec) return fail("completion file not renamed: " + ec.message());
    LogPrintf("Polling-Anfrage '%s' erledigt: %s", name, projectPath.string());
    result.completed = true;
    return result;
}

}  // namespace exchange
