/*
 * Connects the menu commands of a project document to handlers, and keeps the views of that
 * document in step with its switches. The constructor fills the command tables once; after that a
 * command changes a document flag or a global setting, opens or closes view frames, or calls a
 * hook in g_FrameServices. The four view flags exist twice, in the document and as copies in each
 * project view, so a change goes to the document first, is then copied to the views, and usually
 * ends in UpdateAll. The UI handlers derive their state afresh from views, walls and scaffold when
 * they are called.
 */
#include "app/frame/doc_commands.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "app/doc/document/document_services.h"
#include "app/doc/log_file.h"
#include "app/frame/velm_app.h"
#include "app/model/gl_settings.h"
#include "platform/ui/application.h"
#include "platform/ui/doc_template.h"
#include "platform/ui/frame.h"
#include "platform/ui/window.h"

using platform::CmdUI;
using platform::View;

// Adding 359 and reducing by 360 turns a switched axis back by one degree: 10 becomes 369 and then
// 9, while 0 becomes 359. The reduction also applies to axes that are off, so an angle of 725
// comes out as 5 even without a turn. Only the upper end is reduced; an angle that is still
// negative stays negative.
bool TurnPlanAngles(std::array<float, 3>& angles, const std::array<bool, 3>& on) {
    bool any = false;
    for (std::size_t i = 0; i < angles.size(); ++i) {
        if (on[i]) {
            angles[i] += 359.0f;
            any = true;
        }
        // fmod instead of repeated subtraction: a huge angle cannot spin the loop.
        if (angles[i] >= 360.0f) angles[i] = std::fmod(angles[i], 360.0f);
    }
    // True when at least one axis is switched on; a mere reduction of an angle does not count.
    return any;
}

// Null without a running application, and whatever GetActiveView yields otherwise, so callers must
// expect null.
View* ActiveProjectView() {
    platform::Application* app = platform::Application::Current();
    return app ? app->GetActiveView() : nullptr;
}

namespace {

// The templates belong to the application object, so without one there is nothing to open. Callers
// test the result for null.
platform::DocTemplate* TemplateOf(ProjectViewKind kind) {
    CVELMApp* app = CVELMApp::Get();
    if (!app) return nullptr;
    switch (kind) {
        case ProjectViewKind::Plan:
            return app->m_PlanTemplate;
        case ProjectViewKind::Facade:
            return app->m_FacadeTemplate;
        case ProjectViewKind::Scene3D:
            return app->m_View3DTemplate;
    }
    // Reached only by a value outside the enumeration.
    return nullptr;
}

// Holds the wait cursor for the lifetime of a local object, so that early returns, as in
// ToggleViewKind, end it too.
struct WaitCursor {
    WaitCursor() {
        if (auto* app = platform::Application::Current()) app->BeginWaitCursor();
    }
    ~WaitCursor() {
        if (auto* app = platform::Application::Current()) app->EndWaitCursor();
    }
    // A copy would call EndWaitCursor a second time for one BeginWaitCursor.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

void Toggle(bool& flag) {
    flag = !flag;
}
// The switches of the view settings are stored as integers.
void Toggle(int& flag) {
    // Any value other than 0 counts as on, so 3 goes to 0 and the next call gives 1, not 3 again.
    flag = flag ? 0 : 1;
}

}  // namespace

// The handlers mapped here capture this, so they are valid only for this very object and must not
// outlive it.
CVELMCmdDoc::CVELMCmdDoc() {
    MapViewCommands();
    MapRiggingCommands();
    MapSwitchCommands();
    MapNavigationCommands();
}

int CVELMCmdDoc::CountViews(ProjectViewKind kind) const {
    int n = 0;
    for (View* v : GetViews()) n += IsViewKind(v, kind) ? 1 : 0;
    return n;
}

// InitialUpdateFrame has to follow CreateNewFrame on the same template, with the frame just made.
// Existing views of the kind are not looked at: each call asks for a further frame.
void CVELMCmdDoc::OpenViewKind(ProjectViewKind kind) {
    platform::DocTemplate* t = TemplateOf(kind);
    if (!t) return;
    // A frame that cannot be created is skipped without a word.
    if (platform::Frame* frame = t->CreateNewFrame(*this)) t->InitialUpdateFrame(*frame, this);
}

// The number of open views decides the direction: with none, one is opened; with two plan views
// open, one command asks both frames to close.
void CVELMCmdDoc::ToggleViewKind(ProjectViewKind kind) {
    WaitCursor wait;
    if (CountViews(kind) == 0) {
        OpenViewKind(kind);
        return;
    }
    for (View* v : GetViews())
        if (IsViewKind(v, kind))
            if (platform::Frame* f = v->GetParentFrame()) f->PostClose();
}

void CVELMCmdDoc::MapViewCommands() {
    MapCommand(cmd::k3DView, [this] { ToggleViewKind(ProjectViewKind::Scene3D); });
    MapUpdateUI(cmd::k3DView,
                [this](CmdUI& ui) { ui.SetCheck(CountViews(ProjectViewKind::Scene3D) > 0); });
    MapCommand(cmd::kPlanEditor, [this] { ToggleViewKind(ProjectViewKind::Plan); });
    MapUpdateUI(cmd::kPlanEditor,
                [this](CmdUI& ui) { ui.SetCheck(CountViews(ProjectViewKind::Plan) > 0); });
    // Unlike the toggle above, this adds a further view beside the open ones, and its UI handler
    // enables it only while a view of the kind exists.
    MapCommand(cmd::kNew3DView, [this] {
        WaitCursor wait;
        OpenViewKind(ProjectViewKind::Scene3D);
    });
    MapUpdateUI(cmd::kNew3DView,
                [this](CmdUI& ui) { ui.Enable(CountViews(ProjectViewKind::Scene3D) > 0); });
    MapCommand(cmd::kNewPlanEditor, [this] {
        WaitCursor wait;
        OpenViewKind(ProjectViewKind::Plan);
    });
    MapUpdateUI(cmd::kNewPlanEditor,
                [this](CmdUI& ui) { ui.Enable(CountViews(ProjectViewKind::Plan) > 0); });

    // The distance from the first id is the wall number, so kFacadeWallFirst + 3 means wall 3.
    // With both switches false the command works as a toggle outside single mode: an editor that
    // shows the wall is closed, otherwise one is opened.
    MapCommandRange(
        cmd::kFacadeWallFirst, cmd::kFacadeWallLast, [this](const platform::Command& c) {
            OpenFacadeEditor(static_cast<int>(c.id - cmd::kFacadeWallFirst), false, false);
        });
    const auto forAllWallsDown = [this](bool activate, bool closeOnly) {
        // GetSize counts slots, including empty ones, hence the test of each slot. Slot 0 may be
        // passed on, but OpenFacadeEditor refuses numbers below 1.
        for (int n = m_Walls.GetSize() - 1; n >= 0; --n)
            if (m_Walls.GetAt(n)) OpenFacadeEditor(n, activate, closeOnly);
    };
    MapCommand(cmd::kShowAllFacades, [forAllWallsDown] { forAllWallsDown(true, false); });
    MapUpdateUI(cmd::kShowAllFacades, [this](CmdUI& ui) {
        ui.Enable(!g_GLSettings.m_common.modeSingleSideView &&
                  CountViews(ProjectViewKind::Facade) < m_Walls.GetCount());
    });
    MapCommand(cmd::kCloseAllFacades, [forAllWallsDown] { forAllWallsDown(false, true); });
    MapUpdateUI(cmd::kCloseAllFacades, [this](CmdUI& ui) {
        ui.Enable(!g_GLSettings.m_common.modeSingleSideView &&
                  CountViews(ProjectViewKind::Facade) > 0);
    });
    // Only switching the single mode on closes the open facade editors; switching it off leaves
    // the remaining editor as it is.
    MapCommand(cmd::kSingleFacadeEditor, [this, forAllWallsDown] {
        if (!g_GLSettings.m_common.modeSingleSideView) forAllWallsDown(false, true);
        Toggle(g_GLSettings.m_common.modeSingleSideView);
    });
    MapUpdateUI(cmd::kSingleFacadeEditor,
                [](CmdUI& ui) { ui.SetCheck(g_GLSettings.m_common.modeSingleSideView); });
}

// The result tells whether an editor was closed or activated, not whether one was opened: a new
// editor and a wall change in single mode both give false. Without single mode the search ends at
// the first editor showing the wall, which activate brings to the front and its absence closes.
bool CVELMCmdDoc::OpenFacadeEditor(int wall, bool activate, bool closeOnly) {
    if (wall < 1 || !GetWall(wall)) return false;
    const bool single = g_GLSettings.m_common.modeSingleSideView;
    bool closed = false;
    for (View* v : GetViews()) {
        IProjectView* pv = AsProjectView(v);
        if (!pv || pv->ProjectKind() != ProjectViewKind::Facade) continue;
        platform::Frame* frame = v->GetParentFrame();
        if (single) {
            // In single mode closeOnly ignores which wall is shown: every facade frame is asked to
            // close, so the loop goes on instead of returning at the first.
            if (closeOnly) {
                if (frame) frame->PostClose();
                closed = true;
                continue;
            }
            // The first facade view found takes over the wall, so no second frame is created. Only
            // when there is no facade view does the code below open one.
            pv->ShowWall(wall);
            return closed;
        }
        if (pv->CurrentWall() != wall) continue;
        if (!frame) return closed;
        if (activate)
            frame->ActivateFrame();
        else
            frame->PostClose();
        return true;
    }
    if (closeOnly) return closed;
    platform::DocTemplate* t = TemplateOf(ProjectViewKind::Facade);
    if (!t) return closed;
    if (platform::Frame* frame = t->CreateNewFrame(*this)) {
        // The new view is recognised by its parent frame. It gets its wall before
        // InitialUpdateFrame, so that the first update already knows which wall to show.
        for (View* v : GetViews())
            if (v->GetParentFrame() == frame)
                if (IProjectView* pv = AsProjectView(v)) pv->SetCurrentWall(wall);
        t->InitialUpdateFrame(*frame, this);
    }
    return closed;
}

void CVELMCmdDoc::MapRiggingCommands() {
    // "&Rüstung\tF2": rigs every stripe, or removes the scaffold on the
    // second press.
    MapCommand(cmd::kRigging, [this] {
        g_CurrentDoc = this;
        // Kept because the hook may change m_bScaffoldExists. From false to true or from true to
        // false counts as a change; true before and after counts only when m_bScaffoldKept is
        // false; false before and after does not.
        const bool before = m_bScaffoldExists;
        bool changed = false;
        if (g_FrameServices.runRigging) {
            g_FrameServices.runRigging(*this, 0);
            // A new scaffold, or one removed, is a change of the project:
            // it is saved on request and can be undone.  A planner who
            // keeps a scaffold with manual changes changes nothing.
            changed = before != m_bScaffoldExists || (m_bScaffoldExists && !m_bScaffoldKept);
        } else {
            LogPrintf("Rüstung nicht möglich: kein Rüstkern angebunden");
        }
        if (changed) {
            // The undo entry is named after the state reached, so it must be saved after the hook
            // has run.
            SetModifiedFlag(true);
            SaveUndoState(m_bScaffoldExists ? "Rüstung" : "Rüstung entfernt");
        }
        // Runs on every path, also when nothing changed or no hook is set.
        UpdateAll(kHintRiggingDone);
    });
    MapUpdateUI(cmd::kRigging, [this](CmdUI& ui) {
        ui.Enable(HasWalls());
        ui.SetCheck(m_bScaffoldExists);
    });

    // The project commands pass stripe 0, the stripe commands the current stripe as it is when the
    // command runs, not when it is mapped. The kind letter goes to the hook unchanged. Only the
    // stripe commands get a UI handler.
    const auto presettings = [this](platform::CommandId id, char kind, bool ofStripe) {
        MapCommand(id, [this, kind, ofStripe] {
            g_CurrentDoc = this;
            const int stripe = ofStripe ? m_nCurrentStripe : 0;
            if (ofStripe && stripe <= 0) return;
            if (g_FrameServices.showPresettingsDialog)
                g_FrameServices.showPresettingsDialog(*this, stripe, kind);
        });
        if (ofStripe) MapUpdateUI(id, [this](CmdUI& ui) { ui.Enable(HasCurrentStripe()); });
    };
    presettings(cmd::kStripeSystem, 'S', true);
    presettings(cmd::kStripeLengths, 'M', true);
    presettings(cmd::kStripeExtensions, 'E', true);
    presettings(cmd::kProjectExtensions, 'E', false);
    presettings(cmd::kProjectLengths, 'M', false);
    presettings(cmd::kProjectSystem, 'S', false);

    MapCommand(cmd::kModularOptimisation, [this] { Toggle(ModularFrameOptimization); });
    MapUpdateUI(cmd::kModularOptimisation, [this](CmdUI& ui) {
        const TStripeSettings* s = GetStripeSettings(0);
        ui.Enable(s && s->OptimiseArticles.GetSize() > 0);
        ui.SetCheck(ModularFrameOptimization);
    });

    // The costing measures the stripes before it rebuilds the lists, so its
    // hook runs the whole command; the material list shows the fresh lists.
    const auto lists = [this](platform::CommandId id,
                              std::function<void(CVELMDoc&)> FrameServices::*dialog,
                              bool hookRebuilds) {
        MapCommand(id, [this, dialog, hookRebuilds] {
            // The member pointer is captured, not the function behind it, so a hook set after this
            // document was built is still found. The material list rebuilds first and then shows;
            // the costing leaves the rebuild to its hook, and rebuilds here only when that hook is
            // missing.
            const auto& show = g_FrameServices.*dialog;
            if (!hookRebuilds || !show) RebuildScaffoldLists();
            if (show) show(*this);
        });
        MapUpdateUI(
            id, [this](CmdUI& ui) { ui.Enable(m_Stripes.GetCount() > 0 && m_bScaffoldExists); });
    };
    lists(cmd::kMaterialList, &FrameServices::showMaterialList, false);
    lists(cmd::kCosting, &FrameServices::showCosting, true);

    const auto file = [this](platform::CommandId id,
                             std::function<void(CVELMDoc&)> FrameServices::*fn) {
        // The hook is looked up when the command runs; without one the command does nothing.
        MapCommand(id, [this, fn] {
            if (g_FrameServices.*fn) (g_FrameServices.*fn)(*this);
        });
    };
    file(cmd::kImportPresettings, &FrameServices::importPresettings);
    file(cmd::kExportPresettings, &FrameServices::exportPresettings);
    file(cmd::kExportViewer, &FrameServices::exportViewerFile);

    MapCommand(cmd::kPrintSetup, [] {
        // The bits do not overlap and combine to 0x14004C. PD_PRINTSETUP is the one that asks for
        // the setup dialog instead of the print dialog.
        constexpr unsigned kFlags = 0x0 /*PD_ALLPAGES*/ | 0x40000 /*PD_USEDEVMODECOPIES*/ |
                                    0x8 /*PD_NOPAGENUMS*/ | 0x100000 /*PD_HIDEPRINTTOFILE*/ |
                                    0x4 /*PD_NOSELECTION*/ | 0x40 /*PD_PRINTSETUP*/;
        if (auto* app = platform::Application::Current()) app->DoPrintDialog(kFlags);
    });
    MapCommand(cmd::kStripeBeep, [] { platform::MessageBeep(); });
    MapUpdateUI(cmd::kStripeBeep, [this](CmdUI& ui) { ui.Enable(HasCurrentStripe()); });
}

// Views work on copies, so this has to be called after any change to one of the four flags. It
// requests no redraw itself; views that are not project views are passed over.
void CVELMCmdDoc::PushFlagsToViews() {
    for (View* v : GetViews()) {
        if (IProjectView* pv = AsProjectView(v)) {
            pv->m_showStripes = m_bShowStripes;
            pv->m_showWallPhotos = m_bShowWallPhotos;
            pv->m_showWallsFacade = m_bShowFacadeWalls;
            pv->m_showWalls3D = m_bShow3DWalls;
        }
    }
}

void CVELMCmdDoc::PushSwitchesToViews() {
    PushFlagsToViews();
    UpdateAll();
}

void CVELMCmdDoc::ToggleStripes() {
    Toggle(m_bShowStripes);
    PushFlagsToViews();
    UpdateAll();
}

// The active view picks the flag: facade and 3-D views have separate wall switches. In a plan
// view, or with no view active, no flag changes, yet the copies and the update still go out.
void CVELMCmdDoc::ToggleWalls() {
    View* active = ActiveProjectView();
    if (IsViewKind(active, ProjectViewKind::Facade))
        Toggle(m_bShowFacadeWalls);
    else if (IsViewKind(active, ProjectViewKind::Scene3D))
        Toggle(m_bShow3DWalls);
    PushFlagsToViews();
    UpdateAll();
}

// Unlike ToggleWalls, an active 3-D view changes nothing here.
void CVELMCmdDoc::ToggleFacadeWalls() {
    if (IsViewKind(ActiveProjectView(), ProjectViewKind::Facade)) Toggle(m_bShowFacadeWalls);
    PushFlagsToViews();
    UpdateAll();
}

void CVELMCmdDoc::MapSwitchCommands() {
    MapCommand(cmd::kStripes, [this] { ToggleStripes(); });
    MapUpdateUI(cmd::kStripes, [this](CmdUI& ui) {
        ui.Enable(HasWalls() && !m_bScaffoldExists);
        ui.SetCheck(m_bShowStripes);
    });
    MapCommand(cmd::kLevels, [this] {
        Toggle(m_bShowLevelNumbers);
        UpdateAll();
    });
    MapUpdateUI(cmd::kLevels, [this](CmdUI& ui) {
        ui.Enable(CountViews(ProjectViewKind::Plan) > 0);
        ui.SetCheck(m_bShowLevelNumbers);
    });
    // OnShowWallPhotos must come first, since the push copies the flag as that call leaves it.
    MapCommand(cmd::kWallPhotos, [this] {
        OnShowWallPhotos();
        PushFlagsToViews();
    });
    MapUpdateUI(cmd::kWallPhotos, [this](CmdUI& ui) {
        View* a = ActiveProjectView();
        ui.Enable(HasWalls() && (IsViewKind(a, ProjectViewKind::Facade) ||
                                 IsViewKind(a, ProjectViewKind::Scene3D)));
        ui.SetCheck(m_bShowWallPhotos);
    });
    MapCommand(cmd::kWalls, [this] { ToggleWalls(); });
    MapUpdateUI(cmd::kWalls, [this](CmdUI& ui) {
        View* a = ActiveProjectView();
        // Without an active view the item keeps the state it has.
        if (!a) return;
        if (IsViewKind(a, ProjectViewKind::Facade)) {
            ui.Enable(HasWalls());
            ui.SetCheck(m_bShowFacadeWalls);
        } else if (IsViewKind(a, ProjectViewKind::Scene3D)) {
            ui.Enable(HasWalls());
            ui.SetCheck(m_bShow3DWalls);
        } else {
            ui.Enable(false);
        }
    });
    MapCommand(cmd::kMeasurement, [this] {
        if (!IsViewKind(ActiveProjectView(), ProjectViewKind::Facade)) return;
        // The sign is the switch and the amount is kept: 0 goes to 1, then -1, then 1 again. The
        // check mark therefore tests for greater than 0, not for nonzero.
        m_nMeasurement = m_nMeasurement == 0 ? 1 : -m_nMeasurement;
        UpdateAll();
    });
    MapUpdateUI(cmd::kMeasurement, [this](CmdUI& ui) {
        View* a = ActiveProjectView();
        if (!a) return;
        if (IsViewKind(a, ProjectViewKind::Facade)) {
            ui.Enable(HasWalls());
            ui.SetCheck(m_nMeasurement > 0);
        } else {
            ui.Enable(false);
        }
    });
    MapCommand(cmd::kCoordinateBar, [this] {
        // The setting is global, but only the frames of this document are told about it.
        Toggle(g_GLSettings.m_common.modeKeyboardInput);
        ShowCoordinateBars(g_GLSettings.m_common.modeKeyboardInput != 0);
    });
    MapUpdateUI(cmd::kCoordinateBar, [](CmdUI& ui) {
        View* a = ActiveProjectView();
        ui.Enable(a && !IsViewKind(a, ProjectViewKind::Scene3D));
        ui.SetCheck(g_GLSettings.m_common.modeKeyboardInput);
    });
    MapCommand(cmd::kGrid, [this] {
        Toggle(g_GLSettings.m_grid.modeShowGrid);
        // The ground grid is set to the value of the grid, not toggled by itself, so the two agree
        // after each use even if they differed before.
        g_GLSettings.m_3dground.modeShowGroundGrid = g_GLSettings.m_grid.modeShowGrid;
        UpdateAll();
    });
    MapUpdateUI(cmd::kGrid, [](CmdUI& ui) { ui.SetCheck(g_GLSettings.m_grid.modeShowGrid); });
    MapCommand(cmd::kGround, [this] {
        Toggle(g_GLSettings.m_3dground.modeShowGround);
        UpdateAll();
    });
    MapUpdateUI(cmd::kGround, [this](CmdUI& ui) {
        ui.Enable(CountViews(ProjectViewKind::Scene3D) > 0);
        ui.SetCheck(g_GLSettings.m_3dground.modeShowGround);
    });
    // The member pointer names the wall setting, so one pair of handlers serves all three
    // commands. The setting is global, while UpdateAll is called on this document alone.
    const auto wallSwitch = [this](platform::CommandId id, int GL_WallSettings::*flag) {
        MapCommand(id, [this, flag] {
            Toggle(g_GLSettings.m_wall.*flag);
            UpdateAll();
        });
        MapUpdateUI(id, [flag](CmdUI& ui) { ui.SetCheck(g_GLSettings.m_wall.*flag != 0); });
    };
    wallSwitch(cmd::kRoofs, &GL_WallSettings::wallShowRoofOverstand);
    wallSwitch(cmd::kGroundAreas, &GL_WallSettings::wallShowGroundOverstand);
    wallSwitch(cmd::kBalconies, &GL_WallSettings::wallShowBalcony);

    MapCommand(cmd::kFieldDimensions, [this] {
        if (m_bScaffoldExists) {
            // Any active mode is first switched off, whatever keys are held; a mode is chosen only
            // from 0. Ctrl is tested before Shift, so both together give 3.
            if (m_nFieldDimensions != 0) {
                m_nFieldDimensions = 0;
            } else if (platform::IsKeyDown(platform::VK_CONTROL)) {
                m_nFieldDimensions = 3;
            } else if (platform::IsKeyDown(platform::VK_SHIFT)) {
                m_nFieldDimensions = 2;
            } else {
                m_nFieldDimensions = 1;
            }
        }
        UpdateAll();
    });
    MapUpdateUI(cmd::kFieldDimensions, [this](CmdUI& ui) {
        ui.Enable(HasWalls() && m_bScaffoldExists);
        ui.SetCheck(m_nFieldDimensions != 0);
    });
}

// A facade view does the step itself; for a plan view the wall array is searched here. The
// direction must be -1 or +1, because 0 would leave the search standing on one slot.
void CVELMCmdDoc::StepWall(int direction) {
    View* active = ActiveProjectView();
    IProjectView* pv = AsProjectView(active);
    if (pv && pv->ProjectKind() == ProjectViewKind::Facade) {
        pv->StepWall(direction);
    } else if (pv && pv->ProjectKind() == ProjectViewKind::Plan) {
        const int size = m_Walls.GetSize();
        const int c = pv->CurrentWall();
        int found = -1;
        // With size 5, walls in slots 1 and 3 and the current wall 3, a step of +1 finds slot 4
        // empty and leaves the array; the second loop starts at 0 and finds 1. A sole wall finds
        // itself again, and an empty array leaves found at -1.
        for (int n = c + direction; n >= 0 && n < size && found < 0; n += direction)
            if (m_Walls.GetAt(n)) found = n;
        // Past either end: wrap to the wall at the other end.
        for (int n = direction < 0 ? size - 1 : 0; found < 0 && n >= 0 && n < size; n += direction)
            if (m_Walls.GetAt(n)) found = n;
        if (found >= 0) {
            // The wall number also serves as the stripe number, so both selections move together.
            pv->SetCurrentWall(found);
            SetCurrentStripe(found);
        }
    }
    UpdateAll();
}

void CVELMCmdDoc::MapNavigationCommands() {
    // Reached here when no editor is active (a 3-D view or nothing is):
    // every plan and facade editor of the project switches its mode.
    const auto forEditors = [this](void (IProjectView::*toggle)()) {
        for (View* v : GetViews())
            if (IProjectView* pv = AsProjectView(v);
                pv && pv->ProjectKind() != ProjectViewKind::Scene3D)
                (pv->*toggle)();
    };
    MapCommand(cmd::kPan, [forEditors] { forEditors(&IProjectView::TogglePanMode); });
    MapCommand(cmd::kFreeZoom, [forEditors] { forEditors(&IProjectView::ToggleZoomMode); });
    MapCommand(cmd::kRotateX, [] {
        if (IProjectView* pv = AsProjectView(ActiveProjectView())) Toggle(pv->m_rotateX);
    });
    MapUpdateUI(cmd::kRotateX, [](CmdUI& ui) {
        IProjectView* pv = AsProjectView(ActiveProjectView());
        const bool plan = pv && pv->ProjectKind() == ProjectViewKind::Plan;
        ui.Enable(plan);
        // The check mark is set only for a plan view, which also keeps a null pv from being used.
        if (plan) ui.SetCheck(pv->m_rotateX);
    });
    MapCommand(cmd::kRotateZ, [] {
        if (IProjectView* pv = AsProjectView(ActiveProjectView())) Toggle(pv->m_rotateZ);
    });
    MapUpdateUI(cmd::kRotateZ, [](CmdUI& ui) {
        IProjectView* pv = AsProjectView(ActiveProjectView());
        // Turning about this axis is offered in plan and 3-D views, while kRotateX is offered in
        // plan views alone.
        const bool on = pv && pv->ProjectKind() != ProjectViewKind::Facade;
        ui.Enable(on);
        if (on) ui.SetCheck(pv->m_rotateZ);
    });
    MapCommand(cmd::kPrevWall, [this] { StepWall(-1); });
    MapCommand(cmd::kNextWall, [this] { StepWall(+1); });
    const auto moreThanOneWall = [this](CmdUI& ui) { ui.Enable(m_Walls.GetCount() > 1); };
    MapUpdateUI(cmd::kPrevWall, moreThanOneWall);
    MapUpdateUI(cmd::kNextWall, moreThanOneWall);
}

// Several views can share one frame, so frames already handled are remembered and each is told
// once. Frames without the IProjectFrame interface are skipped.
void CVELMCmdDoc::ShowCoordinateBars(bool show) {
    std::vector<platform::Frame*> done;
    for (View* v : GetViews()) {
        platform::Frame* frame = v->GetParentFrame();
        if (frame == nullptr || std::find(done.begin(), done.end(), frame) != done.end()) continue;
        done.push_back(frame);
        if (auto* pf = dynamic_cast<IProjectFrame*>(frame)) pf->ShowCoordinatesBar(show);
    }
}

// Gives the mean time per redraw in ms and returns the step count derived from it. For example, 90
// ms over 4 redraws gives 22 after integer division, and 200 / 22 gives 9 steps.
int CVELMCmdDoc::MeasureRedrawTime(platform::View& view, int n, uint32_t& ms) {
    // At least one redraw: the time is divided by the count.
    if (n < 1) n = 1;
    platform::Application* app = platform::Application::Current();
    // The application is fetched once, so start and end are read from the same clock.
    const auto now = [app] {
        return app != nullptr ? app->Now() : std::chrono::steady_clock::now();
    };
    const auto start = now();
    for (int i = 0; i < n; ++i) {
        // UpdateWindow forces the paint at once; without it the repeated invalidations could merge
        // into a single redraw and the mean would come out too small.
        view.Invalidate(false);
        view.UpdateWindow();
    }
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(now() - start).count();
    ms = static_cast<uint32_t>(static_cast<uint64_t>(elapsed) / static_cast<uint64_t>(n));
    return StepsForFrameTime(ms);
}

// Aims at about 200 ms in total: 5 ms gives 40 steps, 66 ms gives 3. From 67 ms on the quotient is
// below 3 and the result is 1, so 2 is never returned.
int CVELMCmdDoc::StepsForFrameTime(uint32_t ms) {
    // Also keeps 0 ms, a redraw too fast to measure, away from the division.
    if (ms < 5) return 50;
    const uint32_t q = 200 / ms;
    return q < 3 ? 1 : static_cast<int>(q);
}
