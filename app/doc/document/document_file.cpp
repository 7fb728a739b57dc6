// The document's project text in both directions: files (projects, XML
// projects through the importer), presettings files, and undo snapshots,
// which carry the display state besides the text.
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <stdexcept>

#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/doc/log_file.h"
#include "app/doc/projectfile/presettings.h"
#include "app/doc/projectfile/project_file.h"
#include "app/doc/projectfile/project_text.h"
#include "app/model/gl_settings.h"
#include "app/model/stripes/stripe_hooks.h"
#include "platform/base/files.h"

namespace {

// Shows the wait cursor (when the program installed one) and leaves it up
// until the program's loop runs again: a save goes on with the host's
// export, a load with the views' first drawing.
class WaitCursor {
public:
    WaitCursor() {
        if (g_DocumentServices.waitCursor) g_DocumentServices.waitCursor(true);
    }
};

// The last four characters are ".xml" in any case.
bool IsXmlFileName(const std::string& name) {
    if (name.size() < 4) return false;
    const std::string tail = name.substr(name.size() - 4);
    static constexpr char kXml[] = ".xml";
    for (std::size_t i = 0; i < 4; ++i) {
        const char c = tail[i];
        const char lower = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        if (lower != kXml[i]) return false;
    }
    return true;
}

int32_t SaturatingTrunc(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// The end position an import left as an open marker, as signed millimetres:
// at least 10 mm towards the marked snap point.
int32_t ImportedEndOffset(const TStripe& stripe, StripeSide side, int32_t value) {
    if (value == kOverstandAtMin) {
        const float d = float(PointDistance(stripe.SnapMin(side), stripe.SnapInt(side)));
        return SaturatingTrunc(-std::max(d, 10.0f));
    }
    if (value == kOverstandAtMax) {
        const float d = float(PointDistance(stripe.SnapMax(side), stripe.SnapInt(side)));
        return SaturatingTrunc(std::max(d, 10.0f));
    }
    return value;
}

// A presettings file that cannot be read (or is damaged) yields nothing.
std::unique_ptr<TStripeSettings> ReadPresettings(const std::string& path) {
    try {
        return ReadPresettingsFile(path);
    } catch (const std::exception& e) {
        LogPrintf("Presettings '%s' not read: %s", path, e.what());
        return nullptr;
    }
}

}  // namespace

void CVELMDoc::Serialize(platform::Archive& ar) {
    if (ar.IsStoring()) {
        StoreProject(ar);
    } else {
        LoadProject(ar);
    }
}

// ---------------------------------------------------------------- storing

ProjectFileSource CVELMDoc::MakeFileSource() const {
    ProjectFileSource source;
    source.project = &m_Project;
    source.countryCode = Project_Country_KZ;
    source.basicAvailabilityWeeks = BasicAvailabilityWeeks;
    source.erectionFactor = Erection_Factor;
    source.modularFrameOptimization = ModularFrameOptimization;
    for (const c_Wall* w : m_Walls.Elements()) source.walls.push_back(w);
    source.stripeSettings = &m_StripeSettings;
    source.stripeSlots = m_Stripes.GetSize();
    source.stripeEnds = [this](int n) -> std::optional<StripeEnds> {
        const TStripe* s = GetStripe(n);
        if (s == nullptr) return std::nullopt;
        return StripeEnds{s->LeftOverstand, s->RightOverstand, s->LeftLocked, s->RightLocked};
    };
    source.stripeScaffold = [this](int n) -> const TScaffold* {
        const TStripe* s = GetStripe(n);
        return s != nullptr ? s->Scaffold.get() : nullptr;
    };
    source.erections = &m_Erections;
    source.dismantlements = &m_Dismantlements;
    // A project file keeps a scaffold only when it may hold manual changes
    // (a fresh rig is the kernel's to make again); an undo snapshot keeps
    // every scaffold there is, so that undoing a step that dropped the rig
    // brings it back as it was.
    source.scaffoldKept = m_bScaffoldKept || (IsUndoBusy() && m_bScaffoldExists);
    source.articles = &m_Articles;
    source.constructions = &m_Constructions;
    return source;
}

void CVELMDoc::StoreProject(platform::Archive& ar) {
    WaitCursor wait;
    std::string text;
    WriteProjectFile(text, MakeFileSource(), ProjectFileKind::Project);
    ar.WriteString(text);
    // The host's export follows a real save (OnSaveDocument), never a
    // snapshot.
    if (TUndoState* state = CurrentUndoState()) SaveViewState(state->view);
}

void CVELMDoc::SaveViewState(TUndoViewState& state) const {
    state.modified = const_cast<CVELMDoc*>(this)->IsModified() ? 1 : 0;
    state.scaffoldExists = m_bScaffoldExists;
    state.listsDirty = m_bListsDirty;
    state.scaffoldKept = m_bScaffoldKept;
    state.showLevelNumbers = m_bShowLevelNumbers;
    state.fieldDimensions = m_nFieldDimensions;
    state.showStripes = m_bShowStripes;
    state.showWallPhotos = m_bShowWallPhotos;
    state.editorSwitchD = m_bEditorSwitchD;
    state.show3DWalls = m_bShow3DWalls;
    state.showFacadeWalls = m_bShowFacadeWalls;
    state.facadeSelection = m_FacadeSelection[2];
    state.currentStripe = m_nCurrentStripe;
    if (m_nCurrentStripe == 0 && g_GLSettings.m_common.modeSingleSideView != 0 &&
        g_DocumentServices.lastFacadeEditorWall) {
        const int wall = g_DocumentServices.lastFacadeEditorWall(*this);
        if (wall >= 0) state.currentStripe = wall;
    }
}

void CVELMDoc::RestoreViewState(const TUndoViewState& state) {
    SetModifiedFlag(state.modified != 0);
    m_bScaffoldExists = state.scaffoldExists;
    m_bListsDirty = state.listsDirty;
    m_bScaffoldKept = state.scaffoldKept;
    m_bShowLevelNumbers = state.showLevelNumbers;
    m_nFieldDimensions = state.fieldDimensions;
    m_bShowStripes = state.showStripes;
    m_bShowWallPhotos = state.showWallPhotos;
    m_bEditorSwitchD = state.editorSwitchD;
    m_bShow3DWalls = state.show3DWalls;
    m_bShowFacadeWalls = state.showFacadeWalls;
    m_FacadeSelection[2] = state.facadeSelection;
    m_nCurrentStripe = state.currentStripe;
}

// ---------------------------------------------------------------- loading

void CVELMDoc::LoadProject(platform::Archive& ar) {
    WaitCursor wait;
    const bool restoring = IsUndoBusy();
    bool xml = false;
    if (!restoring) {
        InitNewProject();
        xml = IsXmlFileName(ar.GetFileName());
    }
    if (xml) {
        ImportXmlProject(ar);
    } else {
        ProjectReadReport report;
        try {
            ReadProjectInto(ar, report);
        } catch (const ProjectFileError& e) {
            // A damaged date or time: the reader stopped at once.
            if (!restoring) FailOpen(ar.GetFilePath(), e.what(), report);
            throw;
        }
        // A file with read errors keeps what was read before them (the
        // reader has shown the errors); the open marks the document so that
        // it cannot be saved over the file unasked.  An undo state is the
        // program's own text and keeps what it could read.
        if (!restoring && report.errors > 0) {
            NoteReadErrors(ar.GetFilePath(), report);
            m_bReadWithErrors = true;
        }
    }
    AddSettingsForOldFile();
    if (g_DocumentServices.setDbLanguage) g_DocumentServices.setDbLanguage(Project_Country_KZ);
    RebuildWalls(false, nullptr);
    RebuildStripes();
    AttachParkedScaffolds();
    if (xml) PlaceImportedStripeEnds();
    if (m_bScaffoldKept) PrepareKeptScaffold();
    if (restoring) {
        if (const TUndoState* state = CurrentUndoState()) RestoreViewState(state->view);
    }
}

void CVELMDoc::ReadProjectInto(platform::Archive& ar, ProjectReadReport& report) {
    IdArrayWallStore<c_WallArray> walls(m_Walls);
    ProjectFileTarget target;
    target.doc = this;
    target.project = &m_Project;
    target.countryCode = &Project_Country_KZ;
    target.languageName = &m_LanguageName;
    target.basicAvailabilityWeeks = &BasicAvailabilityWeeks;
    target.erectionFactor = &Erection_Factor;
    target.modularFrameOptimization = &ModularFrameOptimization;
    target.languages = &m_Languages;
    target.walls = &walls;
    target.stripeSettings = &m_StripeSettings;
    target.erections = &m_Erections;
    target.dismantlements = &m_Dismantlements;
    target.articles = &m_Articles;
    target.constructions = &m_Constructions;
    ReadProjectText(ar.Bytes(), ar.GetFilePath(), target, false, &report);
}

void CVELMDoc::ImportXmlProject(platform::Archive& ar) {
    const std::string name = ar.GetFileName();
    m_Project.Name = name.substr(0, name.size() - 4);
    // A project that cannot be read fails the open (the framework shows it
    // and drops the new document); it never opens as an empty project.
    if (!g_DocumentServices.importXml)
        throw std::runtime_error("no XML importer for " + ar.GetFilePath());
    const bool before = ModularFrameOptimization;
    ModularFrameOptimization = true;
    if (!g_DocumentServices.importXml(*this, ar.GetFilePath())) {
        ModularFrameOptimization = before;
        throw std::runtime_error("XML project not read: " + ar.GetFilePath());
    }
    for (int i = 1; i < m_ImportedStripes.GetSize(); ++i) {
        const TStripe* stripe = m_ImportedStripes.GetAt(i);
        if (stripe == nullptr) continue;
        if (c_Wall* wall = GetWall(stripe->Wall_No); wall != nullptr && wall->m_scaffold == 0) {
            wall->m_scaffold = 1;
        }
    }

    const TStripeSettings* modular = nullptr;
    for (int i = 1; i < m_StripeSettings.GetSize() && modular == nullptr; ++i) {
        const TStripeSettings* s = GetStripeSettings(i);
        if (s != nullptr && (s->System_No == 1 || s->System_No == 3)) modular = s;
    }
    if (modular == nullptr) {
        ModularFrameOptimization = false;
        return;
    }
    char fileName[32];
    std::snprintf(fileName, sizeof fileName, "Sys%02x%02x.tks",
                  unsigned(modular->Manufact_No) & 0xffu, unsigned(modular->System_No) & 0xffu);
    const std::filesystem::path& folder = g_DocumentServices.programFolder;
    // The program's files were named on a case-insensitive file system.
    const auto found = platform::FindCaseInsensitive(folder, fileName);
    const std::string path = (found ? *found : folder / fileName).string();
    if (auto loaded = ReadPresettings(path)) {
        if (TStripeSettings* project = GetStripeSettings(0)) project->CopySystemSettings(*loaded);
    }
    LogPrintf("System-Einstellung für Modulgerüst (Stripe_0) einlesen:  %s   optimieren?  %d", path,
              ModularFrameOptimization ? 1 : 0);
}

void CVELMDoc::AddSettingsForOldFile() {
    // Older files carry only the project presettings.
    if (m_StripeSettings.GetCount() != 1) return;
    for (c_Wall* wall : m_Walls.Elements()) {
        if (wall->m_scaffold == 0) continue;
        if (TStripeSettings* s = AddStripeSettings(*wall)) {
            s->Y_Abs = SaturatingTrunc(wall->m_planStart.z * 1000.0 - s->Eaves_Distance);
        }
    }
    SetModifiedFlag(true);
}

void CVELMDoc::AttachParkedScaffolds() {
    for (int i = 1; i < m_Stripes.GetSize(); ++i) {
        TStripe* stripe = GetStripe(i);
        TStripeSettings* settings = GetStripeSettings(i);
        if (stripe == nullptr || settings == nullptr) continue;
        stripe->Scaffold = std::move(settings->ParkedScaffold);
        if (stripe->Scaffold) m_bScaffoldKept = true;
        if (!settings->OverstandsRead) continue;
        stripe->SetEndPosition(StripeSide::Left, settings->LeftOverstand);
        stripe->SetEndPosition(StripeSide::Right, settings->RightOverstand);
        if (settings->LeftLocked) stripe->LeftLocked = true;
        if (settings->RightLocked) stripe->RightLocked = true;
        if (c_Wall* wall = GetWall(i)) CalcStripeRectangle(*wall);
    }
}

void CVELMDoc::PlaceImportedStripeEnds() {
    for (int i = 1; i < m_Stripes.GetSize(); ++i) {
        TStripe* stripe = GetStripe(i);
        const TStripeSettings* settings = GetStripeSettings(i);
        if (stripe == nullptr || settings == nullptr) continue;
        const c_Wall* wall = GetWall(i);

        const int32_t left = ImportedEndOffset(*stripe, StripeSide::Left, settings->LeftOverstand);
        stripe->LeftLocked = left != 0;
        stripe->SetEndPosition(StripeSide::Left, left);
        if (wall != nullptr && wall->m_prevWall != nullptr && wall->m_prevWall->m_scaffold != 0) {
            if (TStripe* prev = GetStripe(wall->m_prevWall->m_number)) {
                prev->RightLocked = stripe->LeftLocked;
            }
        }

        const int32_t right =
            ImportedEndOffset(*stripe, StripeSide::Right, settings->RightOverstand);
        stripe->RightLocked = right != 0;
        stripe->SetEndPosition(StripeSide::Right, right);
        if (wall != nullptr && wall->m_nextWall != nullptr && wall->m_nextWall->m_scaffold != 0) {
            if (TStripe* next = GetStripe(wall->m_nextWall->m_number)) {
                next->LeftLocked = stripe->RightLocked;
            }
        }
    }
}

void CVELMDoc::PrepareKeptScaffold() {
    m_bScaffoldExists = true;
    WaitCursor wait;
    const DocumentServices& services = g_DocumentServices;
    if (services.rigAllStripes) services.rigAllStripes(*this);
    // Level kinds and the optimisation are model work; only the 'D' lists
    // need the rendering context.
    const bool context = MakeContextCurrent();
    const auto updateLevelKinds = [this](int i) {
        TStripe* stripe = GetStripe(i);
        const TStripeSettings* settings = GetStripeSettings(i);
        if (stripe == nullptr || !stripe->Scaffold || settings == nullptr) return;
        if (const TLF_Kind* g = settings->FindLFKind('G', 'H')) {
            stripe->Scaffold->UpdateLevelKinds(g->Height);
        }
    };
    const auto buildDisplayList = [&](int i) {
        if (context && services.buildScaffoldList) services.buildScaffoldList(*this, 'D', i);
    };
    if (m_Constructions.GetSize() == 0) {
        if (services.loadConstructions && services.loadConstructions(*this)) {
            for (int i = 1; i < m_Stripes.GetSize(); ++i) {
                if (GetStripe(i) == nullptr) continue;
                updateLevelKinds(i);
                if (services.optimiseModularPosts) services.optimiseModularPosts(*this, i);
                buildDisplayList(i);
            }
        }
    } else {
        if (context) CompileConstructionLists(m_Constructions.GetSize());
        for (int i = 1; i < m_Stripes.GetSize(); ++i) {
            if (GetStripe(i) == nullptr) continue;
            updateLevelKinds(i);
            buildDisplayList(i);
        }
    }
    if (context) ReleaseContext();
}

// ------------------------------------------------------------ presettings

TStripeSettings* CVELMDoc::LoadPresettingsFile(const std::string* path, int stripe) {
    if (g_DocumentServices.resetPresettingsStripe) g_DocumentServices.resetPresettingsStripe();
    const std::filesystem::path file = path != nullptr ? *path : std::string();
    return ::LoadPresettingsFile(m_StripeSettings, path != nullptr ? &file : nullptr, stripe,
                                 g_GLSettings.m_wall.wallDefHeight);
}
