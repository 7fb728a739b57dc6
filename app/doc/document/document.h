// CVELMDoc: the one document of the program.  It owns the whole model of a
// project (walls, stripes with their scaffolds, stripe settings, relations,
// sections, catalogues, lifts, languages, the project header) and the editor
// state that all views of the project share.  It rebuilds the derived model
// after every edit (walls, corner joints, stripes, relations, stripe ends),
// creates new walls, and keeps the undo snapshots of the project.
//
// Nothing here needs a display: display-list work is left to the drawing
// hooks of g_DocumentServices and skipped when they are not installed.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "app/doc/document/document_arrays.h"
#include "app/doc/document/undo.h"
#include "app/doc/document_lists.h"
#include "app/doc/lifts_ini.h"
#include "app/doc/projectfile/project_file.h"
#include "app/model/scaffold/article.h"
#include "app/model/scaffold/construction.h"
#include "app/model/scaffold/section.h"
#include "app/model/scaffold/stripe_settings.h"
#include "app/model/stripes/relation.h"
#include "app/model/stripes/stripe_host.h"
#include "app/model/vector_math.h"
#include "platform/ui/document.h"
#include "platform/ui/view.h"

// Update hints the document sends to its views.
inline constexpr long kHintEverything = 0;      // settings or display switches changed
inline constexpr long kHintWallAdded = 5;       // a wall was added
inline constexpr long kHintRiggingDone = 19;    // a rigging run finished
inline constexpr long kHintAfterUndo = 20;      // after undo or redo
inline constexpr long kHintWallsOnly = 0x1000;  // only walls changed: stripes are kept

// The join rule of a stripe corner: joined when the corner angle (degrees)
// lies below m, strictly between 180 - m and 180, or above 360 - m, where m
// is the corner tolerance angleMode / 100.  Comparisons are strict, so a
// corner of exactly 180 degrees is never joined.
bool CornerJoined(float cornerAngle, int32_t angleMode);

class CVELMDoc : public platform::Document, public CUndo, public c_StripeHost {
public:
    CVELMDoc();
    ~CVELMDoc() override;
    CVELMDoc(const CVELMDoc&) = delete;
    CVELMDoc& operator=(const CVELMDoc&) = delete;

    // ------------------------------------------------------ lifecycle
    bool IsModified() override;
    // Stores the flag and, set or cleared, stamps the header's Modified.
    void SetModifiedFlag(bool modified = true) override;
    // Deletes walls, stripes, stripe settings and sections; keeps the
    // imported stripes, relations, catalogues, lifts, languages and header.
    void DeleteContents() override;
    bool OnNewDocument() override;
    // Opens a project file.  A file that cannot be read (missing, a folder,
    // a read error) or a damaged date fails the open; the reason is reported
    // to the user (in unattended runs to the log and standard error) and
    // kept for the caller (LastOpenFailure).  A text with read errors opens
    // with what was read before the reading stopped, the errors shown as the
    // reader meets them: the document is then modified and keeps no path
    // (ReadWithErrors), so that a save asks for a name and never writes the
    // partial project over the damaged file unasked.
    bool OnOpenDocument(const std::string& path) override;
    // Why the last OnOpenDocument of this process failed, or which read
    // errors the last open met, naming the file; empty after an open
    // without either.  UI thread only, like the documents.
    static const std::string& LastOpenFailure();
    // The project was opened from a file with read errors and holds only
    // what was read before them.
    bool ReadWithErrors() const { return m_bReadWithErrors; }
    // After an open with read errors the framework's path goes: the
    // document keeps the file's name as its title only.
    void SetPathName(std::string_view path, bool addToMru = true) override;
    bool OnSaveDocument(const std::string& path) override;
    void OnCloseDocument() override;
    // The project text in and out (files and undo snapshots).
    void Serialize(platform::Archive& ar) override;

    // Sets up the non-file part of a project: header, languages, editor
    // state, sections, lifts, the project presettings.
    void InitNewProject();
    // The default erection and dismantlement sections.
    void InitSections();
    // Loads a presettings file (or the built-in presettings) and merges it
    // into the stripe settings: as settings 0 into an empty document, into
    // the scaffold part of settings `stripe` (1..), or into settings 0 and
    // the scaffold part of all others.  Returns the settings it changed.
    TStripeSettings* LoadPresettingsFile(const std::string* path, int stripe);

    // ------------------------------------------------------- accessors
    c_Wall* GetWall(int n) const override;
    TStripe* GetStripe(int n) const override;
    TStripeSettings* GetStripeSettings(int n) const;
    TRelation* GetRelation(int a, int b) const;
    int GetCurrentStripe() const { return m_nCurrentStripe; }
    void SetCurrentStripe(int n);
    // Removes settings n (when they exist) and makes the presettings
    // dialogs forget their stripe.
    void DeleteStripeSettings(int n);
    // New settings for a wall that carries a scaffold, copied from the
    // project presettings; null when there are none or the wall has no
    // scaffold flag.
    TStripeSettings* AddStripeSettings(const c_Wall& wall);
    // Bounding box of all walls; false (arguments untouched) without walls.
    bool GetWallsExtent(t_Point& min, t_Point& max) const;

    // c_StripeHost: how stripes and relations reach the document.
    TRelation* LookupRelation(int a, int b) const override { return GetRelation(a, b); }
    int GetRelationCount() const override { return m_Relations.GetSize(); }
    TRelation* GetRelationAt(int index) const override { return m_Relations.GetAt(index); }

    // ------------------------------------------- model recomputation
    // The common exit of every edit: walls, then (unless the hint carries
    // kHintWallsOnly) stripes, modified flag, views with the hint minus
    // kHintWallsOnly.  Always true.
    bool ModelChanged(platform::View* sender, c_Wall* wall, long hint, void* hintObject = nullptr);
    // Recomputes one wall and its neighbours (or all walls), the corner
    // joints and the scene centre; display lists only with a context.
    void RebuildWalls(bool contextCurrent, c_Wall* wall);
    void RecomputeWall(c_Wall& wall);
    void UpdateSceneCentre();
    // Stripes from the walls, relations between them, their ends.
    void RebuildStripes();
    void CreateStripes();
    void BuildRelations();
    void ResetStripeEnds();
    void JoinRelatedStripeEnds();
    // After the plan editor edited a stripe: re-evaluates the relations
    // around it, pulling back overlapping neighbours.
    void RemoveRelationsOf(TStripe* stripe);
    void UpdateRelationOffsets();
    // The facade editor's drag of the scaffold top (mm below the eaves).
    void SetStripeHeight(int n, int32_t value);
    // Deletes the rigged scaffold, asking first when it came from the file
    // and may hold manual changes; false when the planner declines.
    bool DiscardScaffold();
    // Deletes every stripe's scaffold with its display list (through the
    // deleteDisplayList hook).
    void DeleteScaffolds();
    void RebuildScaffoldLists();
    // Gives each of the first `count` constructions that has article
    // positions but no display list one, through the compileConstructionList
    // hook (which compiles only while a rendering context is current).
    // Always true.
    bool CompileConstructionLists(int count);
    // The facade editor's redraw after the measurement display was switched
    // on: the display counts as shown (m_nMeasurement := 1).
    void UpdateWallHeights();
    void LoadWallPhotos();
    // The wall transfer's helpers: the release rectangles of a wall that
    // count for the scaffold, and the wall connected at a contour point.
    void SendWallRects(const c_Wall& wall);
    int FindConnectedWall(const c_Wall& wall, int pointIndex, char kind) const;

    // ----------------------------------------------- corners, new walls
    // Neighbours and mitred corners of all walls.
    void ConnectWalls();
    // A new wall from the four new-wall points and the circular flag; false
    // (nothing created) for a straight wall without height or length.
    bool NewWall(platform::View* sender);
    void OnShowWallPhotos();
    // Gives every view of the document the display switches (stripes, wall
    // photos, walls in 3-D and in the facade editor) and updates the views.
    // The document with its commands does; the plain document has no
    // views that keep switches of their own.
    virtual void PushSwitchesToViews() {}

    // -------------------------------------------------------- members
    bool m_bScaffoldExists = false;
    int32_t m_nFacadeEditors = 0;
    int32_t m_n3DViews = 0;
    int32_t m_nPlanEditors = 0;
    TProject m_Project;
    std::string Project_Country_KZ = "US";
    std::string m_LanguageName = "$";
    float Erection_Factor;
    int32_t BasicAvailabilityWeeks;
    c_WallArray m_Walls;
    c_StripeArray m_Stripes;
    c_StripeArray m_ImportedStripes;
    c_StripeSettingsArray m_StripeSettings;  // 0: the project presettings
    TConstructionList m_Constructions;
    TArticleList m_Articles;
    RelationsMap m_Relations;
    SectionsArray m_Erections;
    SectionsArray m_Dismantlements;
    TLiftArray m_Lifts;
    TLanguageArray m_Languages;
    TScaffoldSystemList m_ScaffoldSystems;
    bool ModularFrameOptimization = false;
    bool m_bListsDirty = false;
    bool m_bScaffoldKept = false;
    int32_t m_nRigSelection = 0;
    // The lift number of the costing that an XML project brought
    // (CALCULATION/LIFT_NO); 0 when it brought none.
    int32_t m_nImportedLiftNo = 0;
    bool m_bRigPass = false;
    // Selection of the facade editor: two values and an index (-1: none).
    std::array<int32_t, 3> m_FacadeSelection{0, 0, -1};
    // Editor state the views interpret.  Group A: the plan editor's current
    // wall, the new-wall circular flag (reset by a new project), a switch.
    int32_t m_nEditorWall = 0;
    bool m_bNewWallCircular = false;
    bool m_bEditorSwitchA = true;
    // Group B: the four points of a new wall: start bottom, start top, end
    // bottom, end top.
    std::array<t_Point, 4> m_NewWallPoints{};
    // Keyboard entry in the plan editor: the coordinate form, not the mouse,
    // sets the new wall's points (resp. moves walls).
    bool m_bNewWallKeyboard = false;
    bool m_bMoveKeyboard = false;
    t_Point m_SceneCentre;  // centre of the box of all walls
    // Group C.
    bool m_bEditorSwitchC1 = true;
    double m_EditorValueC1 = 0.5;
    double m_EditorValueC2 = 0.5;
    bool m_bEditorSwitchC2 = true;
    double m_EditorValueC3 = 0.5;
    double m_EditorValueC4 = 0.5;
    bool m_bShowStripes = false;
    bool m_bShowLevelNumbers = false;
    bool m_bShowWallPhotos = false;
    int32_t m_nFieldDimensions = 0;  // 0 (off) to 3
    bool m_bEditorSwitchD = true;    // group D: travels with undo snapshots
    bool m_bShow3DWalls = true;
    bool m_bShowFacadeWalls = false;
    int32_t m_nMeasurement = -2;  // billing display when > 0
    // Group E; the switch and the two reals come from LIFTS.INI.
    float m_EditorValueE = 0.0f;
    bool m_bEditorSwitchE = false;
    double m_EditorValueE1 = 0.0;
    double m_EditorValueE2 = 0.0;
    int32_t m_nCurrentStripe = 0;  // 0: none

    // What the project writer reads of the document (saving and the
    // presettings and viewer exports).
    ProjectFileSource MakeFileSource() const;

private:
    // Serialize's two directions.
    void StoreProject(platform::Archive& ar);
    void LoadProject(platform::Archive& ar);
    // Reads the project text into the document; the errors counted go to
    // `report`.
    void ReadProjectInto(platform::Archive& ar, ProjectReadReport& report);
    // Records and reports why the open of `path` fails.
    static void FailOpen(const std::string& path, const std::string& reason,
                         const ProjectReadReport& report);
    // Records the read errors of an open that goes on with what was read.
    static void NoteReadErrors(const std::string& path, const ProjectReadReport& report);
    bool m_bReadWithErrors = false;
    bool m_bForgoOpenedPath = false;
    // Steps of loading after the project text was read.
    void AddSettingsForOldFile();
    void ImportXmlProject(platform::Archive& ar);
    void AttachParkedScaffolds();
    void PlaceImportedStripeEnds();
    void PrepareKeptScaffold();
    // The view state that rides with an undo snapshot.
    void SaveViewState(TUndoViewState& state) const;
    void RestoreViewState(const TUndoViewState& state);
    // Display-list work with the first OpenGL view's context; false (and
    // nothing done) without one.
    bool MakeContextCurrent();
    void ReleaseContext();
    void BuildWallLists(c_Wall* wall);
    // Joined flag of a relation from its corner angle and the primary
    // stripe's corner tolerance.
    bool IsJoined(const TRelation& relation) const;
    void AddRelation(c_Wall* primary, c_Wall* secondary, char primaryKind, char secondaryKind);
    // The kept-scaffold branch of RebuildStripes: stripes whose wall is gone
    // or lost its scaffold flag are removed, the others stay.
    void DeleteStaleStripes();

    c_StripeHostAttachment m_hostAttachment;
};

// The document the rigging callbacks and the presettings dialogs work on.
// Cleared when that document is destroyed.
extern CVELMDoc* g_CurrentDoc;
