// The document's construction, lifecycle, accessors and the set-up of a new
// project.  Reading and writing the project text is in document_file.cpp.
#include "app/doc/document/document.h"

#include <algorithm>
#include <ctime>

#include "app/doc/calc_defaults.h"
#include "app/doc/document/document_services.h"
#include "app/doc/log_file.h"
#include "app/doc/messages.h"
#include "app/model/gl_settings.h"
#include "platform/base/heap.h"
#include "platform/base/files.h"

CVELMDoc* g_CurrentDoc = nullptr;
DocumentServices g_DocumentServices;

namespace {

constexpr int kUndoLevels = 8;
constexpr uint32_t kUndoGrowSize = 32768;

// The hook is optional; without it the call does nothing.
void ResetPresettingsStripe() {
    if (g_DocumentServices.resetPresettingsStripe) g_DocumentServices.resetPresettingsStripe();
}

}  // namespace

// The two rates are copied from g_CalcDefaults at this moment, so the record must be filled before
// a document is created; a later change to it does not reach these copies by itself.
CVELMDoc::CVELMDoc()
    : CUndo(kUndoLevels, kUndoGrowSize),
      Erection_Factor(g_CalcDefaults.Erection_Factor),
      BasicAvailabilityWeeks(g_CalcDefaults.BasicAvailabilityWeeks),
      m_hostAttachment(this, this) {
    const double height = g_GLSettings.m_wall.wallDefHeight;
    m_NewWallPoints[1].z = height;
    m_NewWallPoints[3].z = height;
}

CVELMDoc::~CVELMDoc() {
    // The callbacks must never reach a document that is gone.
    if (g_CurrentDoc == this) g_CurrentDoc = nullptr;
}

// -------------------------------------------------------------- lifecycle

bool CVELMDoc::IsModified() {
    return platform::Document::IsModified();
}

void CVELMDoc::SetModifiedFlag(bool modified) {
    platform::Document::SetModifiedFlag(modified);
    m_Project.Modified = static_cast<int64_t>(std::time(nullptr));
}

void CVELMDoc::DeleteContents() {
    m_Walls.DeleteAll();
    // Must run before the stripes are deleted: DeleteScaffolds reaches the scaffolds and their
    // display lists through the stripes.
    DeleteScaffolds();
    m_Stripes.DeleteAll();
    m_StripeSettings.DeleteAll();
    // Imported stripes point at walls of the document; with the walls gone
    // they would point at freed memory.
    m_ImportedStripes.DeleteAll();
    m_Erections.Clear();
    m_Dismantlements.Clear();
    // The scaffolds went with the stripes.  A project read next (or an undo
    // state) sets both again; a stale "kept" flag would ask the planner
    // about a scaffold that no longer exists.
    m_bScaffoldExists = false;
    m_bScaffoldKept = false;
}

bool CVELMDoc::OnNewDocument() {
    if (!platform::Document::OnNewDocument()) return false;
    InitNewProject();
    // Taken after the set-up, so that the first undo state holds the complete new project and not
    // an empty one.
    SaveUndoState("");
    return true;
}

namespace {

// One text for the whole process, shared by all documents; each OnOpenDocument clears it first, so
// it describes the latest open only.
std::string g_lastOpenFailure;

}  // namespace

const std::string& CVELMDoc::LastOpenFailure() {
    return g_lastOpenFailure;
}

void CVELMDoc::FailOpen(const std::string& path, const std::string& reason,
                        const ProjectReadReport& report) {
    g_lastOpenFailure = "Error reading Tekrin File '" + path + "': " + reason;
    // The count appears only from two errors on: with three, the text ends in "(3 errors in all);
    // the file was not opened".
    if (report.errors > 1)
        g_lastOpenFailure += " (" + std::to_string(report.errors) + " errors in all)";
    g_lastOpenFailure += "; the file was not opened";
    LogNotice(g_lastOpenFailure);
}

// Writes to the same text as FailOpen although the open goes on, so a filled LastOpenFailure does
// not prove a failed open; the result of OnOpenDocument does.
void CVELMDoc::NoteReadErrors(const std::string& path, const ProjectReadReport& report) {
    g_lastOpenFailure = "Error reading Tekrin File '" + path + "': " + report.firstError;
    if (report.errors > 1)
        g_lastOpenFailure += " (" + std::to_string(report.errors) + " errors in all)";
    g_lastOpenFailure += "; opened with what was read before the error, without its file name";
    LogNotice(g_lastOpenFailure);
}

// m_bForgoOpenedPath works once: the first path given after an open with read errors is reduced to
// a title and not passed on to the base class, and the next one is stored normally.
void CVELMDoc::SetPathName(std::string_view path, bool addToMru) {
    if (!m_bForgoOpenedPath) {
        platform::Document::SetPathName(path, addToMru);
        return;
    }
    m_bForgoOpenedPath = false;
    ClearPathName();
    const std::string normalized = platform::NormalizeSeparators(path);
    // Only '/' is searched, which relies on the separators having been normalized. "jobs/hall.txt"
    // gives the title "hall.txt"; a path without a slash is used whole.
    const auto slash = normalized.find_last_of('/');
    SetTitle(slash == std::string::npos ? normalized : normalized.substr(slash + 1));
}

bool CVELMDoc::OnOpenDocument(const std::string& path) {
    // The failure text and both flags are reset before the base call, because the code after it
    // judges this open by them.
    g_lastOpenFailure.clear();
    m_bReadWithErrors = false;
    m_bForgoOpenedPath = false;
    const bool opened = platform::Document::OnOpenDocument(path);
    if (!opened) {
        // A reason recorded during the read is more exact and is kept. Otherwise the file is read
        // a second time just to obtain the error text, and its content is thrown away.
        if (g_lastOpenFailure.empty()) {
            // The framework could not read the file; say why.
            try {
                (void)platform::ReadFileOrThrow(platform::NormalizeSeparators(path));
                // Reached when the second read succeeds, so that a failed open still has a reason.
                g_lastOpenFailure = "cannot open " + path;
            } catch (const platform::IoError& e) {
                g_lastOpenFailure = e.what();
            }
            LogNotice(g_lastOpenFailure);
        }
        return false;
    }
    if (GetStripeSettings(0) == nullptr) {
        // An empty file: the framework read nothing.  It opens as a new,
        // unmodified project, so that the project presettings exist.
        InitNewProject();
        // Calls the base class directly, because the document's own SetModifiedFlag would stamp
        // the Modified time again even when clearing the flag.
        platform::Document::SetModifiedFlag(false);
    }
    if (m_bReadWithErrors) {
        // Only part of the file is here: a save must ask for a name.
        SetModifiedFlag(true);
        // Takes effect in the next SetPathName, which would otherwise store the path of the
        // damaged file.
        m_bForgoOpenedPath = true;
    }
    SaveUndoState("");
    return true;
}

bool CVELMDoc::OnSaveDocument(const std::string& path) {
    if (!platform::Document::OnSaveDocument(path)) return false;
    // The host's export follows only a save that succeeded.
    if (!path.empty() && g_DocumentServices.exportForHost) {
        g_DocumentServices.exportForHost(*this, path);
    }
    return true;
}

void CVELMDoc::OnCloseDocument() {
    // Runs before the base call, since the hook receives *this and the document may not exist
    // afterwards.
    if (g_DocumentServices.refreshPresettingsDialogs) {
        g_DocumentServices.refreshPresettingsDialogs(*this);
    }
    platform::Document::OnCloseDocument();
    // A closed project's memory goes back to the system (the document may
    // be gone here).
    platform::ReleaseHeap();
}

// ----------------------------------------------------------- new project

void CVELMDoc::InitNewProject() {
    // Read once, so that Created and Modified of a new project are exactly equal.
    const auto now = static_cast<int64_t>(std::time(nullptr));
    m_Project.Name = GetTitle();
    m_Project.Author = GetTranslatedString(166, "Unknown");
    m_Project.Info.clear();
    m_Project.Reference.clear();
    m_Project.Client.clear();
    m_Project.Created = now;
    m_Project.Modified = now;

    // Each set-up reads the lists afresh rather than appending to the last.
    m_Languages.clear();
    ReadLanguagesIni(g_DocumentServices.languageIniPath, g_CalcDefaults.Company_currency,
                     m_Languages, Project_Country_KZ, m_LanguageName);

    m_bNewWallCircular = false;
    const double height = g_GLSettings.m_wall.wallDefHeight;
    m_NewWallPoints[0].z = 0.0;
    m_NewWallPoints[2].z = 0.0;
    m_NewWallPoints[1].z = height;
    m_NewWallPoints[3].z = height;

    InitSections();

    m_Lifts.clear();
    ReadLiftsIni(g_DocumentServices.liftsIniPath, m_Lifts);

    const std::string standard = g_DocumentServices.standardPresettingsPath.string();
    // A null path selects the built-in presettings. Stripe 0 stands for the project presettings,
    // which AddStripeSettings copies from and OnOpenDocument uses to recognise an empty file.
    LoadPresettingsFile(standard.empty() ? nullptr : &standard, 0);

    // Comes last, so that the hook gets the country code as the steps above have left it.
    if (g_DocumentServices.setDbLanguage) g_DocumentServices.setDbLanguage(Project_Country_KZ);
}

void CVELMDoc::InitSections() {
    // Dates count in seconds. The shifts are added to the dates the constructor gives: one day for
    // the erection, 25 days (2160000 seconds) for the dismantlement.
    constexpr int64_t kDay = 86400;
    auto erection = std::make_unique<TSection>(GetTranslatedString(170, "First Errection"), true);
    erection->Section_No = TSection::kFirstErectionNo;
    erection->Begin_Date += kDay;
    erection->End_Date += kDay;
    auto dismantlement =
        std::make_unique<TSection>(GetTranslatedString(171, "Last Dismantlement"), false);
    dismantlement->Section_No = TSection::kLastDismantlementNo;
    dismantlement->Begin_Date += 25 * kDay;
    dismantlement->End_Date += 25 * kDay;
    // Plain pointers are enough here because the unique_ptrs still own both sections; the loop
    // must stay above the moves that empty them.
    for (TSection* s : {erection.get(), dismantlement.get()}) {
        s->Horizontal_time_per_t = g_CalcDefaults.Horizontal_time_per_t;
        s->Assembly_persons = g_CalcDefaults.Assembly_persons;
        s->Carrier_persons = g_CalcDefaults.Carrier_persons;
        s->V_average_capacity_in_t = g_CalcDefaults.V_average_capacity_in_t;
        s->Lift_persons = 0;
        s->Travelling_time = 0.0f;
        s->Lift_No = 1;
        s->Lift_erections = 1;
        s->Lift_dismantlements = 1;
    }
    // Adds to the lists rather than replacing their content, so they should be empty on entry, as
    // DeleteContents leaves them.
    m_Erections.Add(std::move(erection));
    m_Dismantlements.Add(std::move(dismantlement));
    m_bListsDirty = true;
}

// ------------------------------------------------------------- accessors

c_Wall* CVELMDoc::GetWall(int n) const {
    return m_Walls.GetAt(n);
}

TStripe* CVELMDoc::GetStripe(int n) const {
    return m_Stripes.GetAt(n);
}

TStripeSettings* CVELMDoc::GetStripeSettings(int n) const {
    return m_StripeSettings.GetAt(n);
}

TRelation* CVELMDoc::GetRelation(int a, int b) const {
    return m_Relations.Lookup(a, b);
}

void CVELMDoc::SetCurrentStripe(int n) {
    if (n == m_nCurrentStripe) return;
    // Stored before the hooks run, so a hook that sets the same stripe again returns at the test
    // above instead of recursing.
    m_nCurrentStripe = n;
    const DocumentServices& services = g_DocumentServices;
    if (n > 0 && services.presettingsDialogOpen && services.presettingsDialogOpen() &&
        services.presettingsCallback) {
        // The callback is given a stripe number but no document; g_CurrentDoc tells it which
        // document is meant. The two numbers it receives by name are not used afterwards.
        g_CurrentDoc = this;
        int manufacturer = 0;
        int system = 0;
        services.presettingsCallback(0, n, manufacturer, system);
    }
    // The facade editor follows the current stripe only while exactly one is open; with several,
    // none is switched.
    if (g_GLSettings.m_common.modeSingleSideView != 0 && m_nFacadeEditors == 1 &&
        services.openFacadeEditor) {
        services.openFacadeEditor(*this, n, true, false);
    }
}

void CVELMDoc::DeleteStripeSettings(int n) {
    m_StripeSettings.Delete(n);
    ResetPresettingsStripe();
}

// Null has three causes: no project presettings, a wall without the scaffold flag, or a slot that
// is already taken. A returned pointer stays owned by m_StripeSettings, so the caller must not
// delete it.
TStripeSettings* CVELMDoc::AddStripeSettings(const c_Wall& wall) {
    const TStripeSettings* project = GetStripeSettings(0);
    if (project == nullptr || wall.m_scaffold == 0) return nullptr;
    auto settings = std::make_unique<TStripeSettings>(wall.m_number, wall.m_layer);
    settings->CopySystemSettings(*project);
    // Fetched before Add, because `settings` no longer holds the object once the array has taken
    // it over.
    TStripeSettings* added = settings.get();
    // A taken slot keeps its settings; the new ones are dropped.
    if (!m_StripeSettings.Add(settings)) return nullptr;
    ResetPresettingsStripe();
    return added;
}

bool CVELMDoc::GetWallsExtent(t_Point& min, t_Point& max) const {
    if (m_Walls.GetCount() == 0) return false;
    constexpr double kFar = 9.999999680285692e37;  // 1e38 as a 32-bit real
    // The box starts inside out, so the first wall replaces all six limits. Walls spanning x 0 to
    // 5 and 3 to 12 then give min.x 0 and max.x 12.
    min = {kFar, kFar, kFar};
    max = {-kFar, -kFar, -kFar};
    for (const c_Wall* w : m_Walls.Elements()) {
        min.x = std::min(min.x, w->m_boxMin.x);
        min.y = std::min(min.y, w->m_boxMin.y);
        min.z = std::min(min.z, w->m_boxMin.z);
        max.x = std::max(max.x, w->m_boxMax.x);
        max.y = std::max(max.y, w->m_boxMax.y);
        max.z = std::max(max.z, w->m_boxMax.z);
    }
    return true;
}
