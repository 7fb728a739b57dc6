/*
 * Builds the main window and keeps its menus in step with the active document. OnCreate makes and
 * docks the bars, publishes the two global pointers, restores the bar state, then sets up the
 * shared GL and takes the lock; OnDestroy saves the settings and gives all of this back. In
 * between, the menu, Undo/Redo and settings handlers look up the active child's document each time
 * they run, so no document pointer is kept that could go stale.
 */
#include "app/frame/main_frame.h"

#include "app/doc/document/document.h"
#include "app/doc/log_file.h"
#include "app/doc/messages.h"
#include "app/frame/doc_commands.h"
#include "app/frame/frame_resources.h"
#include "app/frame/frame_services.h"
#include "app/model/gl_settings.h"
#include "app/model/wall.h"
#include "platform/ui/application.h"
#include "platform/ui/menu.h"

CMainFrame* g_MainFrame = nullptr;
platform::StatusBar* g_StatusBar = nullptr;

namespace {

using platform::CommandId;

// Default captions of Undo and Redo when no menu resource names them.
constexpr const char* kUndoCaption =
    "&R\xC3\xBC"
    "ckg\xC3\xA4ngig\tStrg+Z";
// The tab parts the label from the key text. GetUndoRedoMenuText cuts there, so a default caption
// without one would end in its warning.
constexpr const char* kRedoCaption = "&Wiederherstellen\tStrg+Y";

// `id` goes to both CreateEx and LoadToolBar; `failure` is logged when either of them fails.
struct BarSpec {
    int id;
    const char* title;
    const char* failure;
};

// In the order the bars are made.
const std::vector<BarSpec>& BarSpecs() {
    // OnCreate pairs entry i with entry i of its own array `bars`, so both lists must keep the
    // same order and length.
    static const std::vector<BarSpec> specs = {
        {128, "Standard", "Failed to create toolbar IDR_MAINFRAME."},
        {179, "Scaff", "Failed to create toolbar IDR_SCAFFOLDING."},
        {175, "Navigate", "Failed to create toolbar IDR_NAVIGATION."},
        {177, "Toggle", "Failed to create toolbar IDR_TOGGLE."},
    };
    return specs;
}

// Menu positions of the project menu (one further right while the active
// child window is maximised).
constexpr int kViewMenu = 2;
// The item constants are positions inside their own submenu, not command ids: inserting an item
// above one of them in the menu resource means changing the number here.
constexpr int kFacadeEditorItem = 7;
constexpr int kProjectMenu = 3;
constexpr int kStripeSettingsItem = 5;
// A wall's command id is this base plus its number, so wall 12 has 30012 and numbers up to 999 fit
// the range.
constexpr CommandId kFacadeWallFirst = 30000;
constexpr CommandId kFacadeWallLast = 30999;

}  // namespace

void RegisterMainFrameResources() {
    RegisterProgramResources();
}

CMainFrame::CMainFrame() {
    RegisterMainFrameResources();
    MapCommand(platform::ID_EDIT_UNDO, [this] { OnEditUndo(); });
    MapUpdateUI(platform::ID_EDIT_UNDO, [this](platform::CmdUI& ui) { OnUpdateEditUndo(ui); });
    MapCommand(platform::ID_EDIT_REDO, [this] { OnEditRedo(); });
    MapUpdateUI(platform::ID_EDIT_REDO, [this](platform::CmdUI& ui) { OnUpdateEditRedo(ui); });
    MapUpdateUI(platform::ID_FILE_NEW, [](platform::CmdUI& ui) { ui.Enable(true); });
    MapCommand(kCmdEditorSettings, [this] { OnEditorSettings(); });
    MapCommand(kCmd3DSettings, [this] { On3DSettings(); });
    MapCommand(kCmdTileVertical, [this] { MDITile(true); });
}

// OnDestroy normally clears the pointers; this covers a frame that goes without it. The comparison
// leaves them alone when they already belong to another frame.
CMainFrame::~CMainFrame() {
    if (g_MainFrame == this) {
        g_MainFrame = nullptr;
        g_StatusBar = nullptr;
    }
}

int CMainFrame::OnCreate(const platform::CreateStruct& cs) {
    if (platform::MainFrame::OnCreate(cs) == -1) return -1;
    auto* app = platform::Application::Current();
    if (app) app->BeginWaitCursor();
    // Ends the wait cursor on every way out of OnCreate, the early -1 returns included.
    struct EndWait {
        platform::Application* app;
        ~EndWait() {
            if (app) app->EndWaitCursor();
        }
    } endWait{app};

    platform::ToolBar* bars[] = {&m_wndToolBar, &m_wndScaffoldBar, &m_wndNavigationBar,
                                 &m_wndToggleBar};
    const unsigned style = platform::WS_CHILD | platform::WS_VISIBLE | platform::CBRS_TOP |
                           platform::CBRS_GRIPPER | platform::CBRS_TOOLTIPS | platform::CBRS_FLYBY |
                           platform::CBRS_SIZE_DYNAMIC;
    for (std::size_t i = 0; i < BarSpecs().size(); ++i) {
        const BarSpec& layout = BarSpecs()[i];
        if (!bars[i]->CreateEx(*this, platform::TBSTYLE_FLAT, style, layout.id) ||
            !bars[i]->LoadToolBar(layout.id)) {
            LogPrintf("%s", layout.failure);
            return -1;
        }
        bars[i]->SetWindowText(layout.title);
        bars[i]->EnableDocking(platform::CBRS_ALIGN_ANY);
        for (int b = 0; b < bars[i]->GetCount(); ++b)
            bars[i]->SetButtonTip(b, ButtonTip(bars[i]->GetItemID(b)));
    }
    // The rotation buttons and the grid button are check boxes.
    for (const CommandId id : {32771u, 32772u, 32773u}) {
        // A bar without the button yields a negative index, and the style is then not touched.
        const int index = m_wndNavigationBar.CommandToIndex(id);
        if (index >= 0) m_wndNavigationBar.SetButtonStyle(index, platform::TBBS_CHECKBOX);
    }
    if (const int index = m_wndToggleBar.CommandToIndex(kCmdGridButton); index >= 0)
        m_wndToggleBar.SetButtonStyle(index, platform::TBBS_CHECKBOX);
    m_wndToggleBar.SetButtonCallback(
        [this](CommandId id, platform::Point screen) { OnToggleBarButton(id, screen); });

    // Pane 0 is the separator; panes 1 to 3 carry the ids 101 to 103, which the loop below derives
    // as 100 + pane.
    if (!m_wndStatusBar.Create(*this) ||
        !m_wndStatusBar.SetIndicators({platform::ID_SEPARATOR, 101, 102, 103})) {
        LogPrintf("Failed to create status bar");
        return -1;
    }
    g_StatusBar = &m_wndStatusBar;
    EnableDocking(platform::CBRS_ALIGN_ANY);
    // The standard bar at the top; the scaffold, toggle and navigation bars
    // in one row to its right.
    DockControlBar(m_wndToolBar, platform::DockSide::Top);
    // Each bar docks against the one placed just before it, so these calls must stay in this
    // order. The row reads scaffold, toggle, navigation, which differs from the order the bars
    // were made in.
    DockControlBarLeftOf(m_wndScaffoldBar, m_wndToolBar);
    DockControlBarLeftOf(m_wndToggleBar, m_wndScaffoldBar);
    DockControlBarLeftOf(m_wndNavigationBar, m_wndToggleBar);
    for (int pane = 1; pane <= 3; ++pane) {
        m_wndStatusBar.SetPaneInfo(pane, static_cast<CommandId>(100 + pane), platform::SBPS_NORMAL,
                                   80);
        m_wndStatusBar.SetPaneText(pane, "");
    }

    g_MainFrame = this;
    // Comes after the default docking, so that a saved arrangement can replace it.
    LoadBarState(kBarStateSection);
    // The hooks read g_MainFrame when they are called instead of capturing `this`, so they give
    // "not minimised" and a zero handle once the frame has cleared it.
    SetMessageHooks(MessageHooks{
        [] { return g_MainFrame != nullptr && g_MainFrame->IsIconic(); },
        [] { return g_MainFrame != nullptr ? g_MainFrame->Handle() : platform::WindowHandle{0}; },
        g_FrameServices.renderingContextCurrent});

    // The rendering context all views share lists with, the outline font,
    // the textures and the ground list (when the drawing layer is there).
    if (g_FrameServices.makeFrameGl) {
        // The factory may return null and the frame then runs without GL, but a SetUp that fails
        // ends the creation.
        gl_ = g_FrameServices.makeFrameGl();
        if (gl_ && !gl_->SetUp()) return -1;
    }

    // The lock only marks a running instance; a second instance runs on.
    if (!lock_.Acquire(kInstanceLockName))
        LogPrintf("Instanz-Sperre %s ist schon belegt", kInstanceLockName);
    return 0;
}

void CMainFrame::OnDestroy() {
    lock_.Release();
    SetMessageHooks({});
    // Must run before the base class's OnDestroy, while the window and its bars can still be asked
    // for their state. The start-up reads "maximized" back to choose how the frame is first shown.
    if (auto* app = platform::Application::Current(); app && app->HasProfile()) {
        app->WriteProfileInt("", "maximized", IsZoomed() ? 1 : 0);
        SaveBarState(kBarStateSection);
        g_GLSettings.Exchange(app->GetProfile(), GL_Settings::kSave);
    }
    // Cleared before the base class takes the window down, so that code testing g_MainFrame, such
    // as the idle handler, no longer uses this frame.
    if (g_MainFrame == this) {
        g_MainFrame = nullptr;
        g_StatusBar = nullptr;
    }
    platform::MainFrame::OnDestroy();
    // The views are gone; the shared context goes last.
    if (gl_) gl_->TearDown();
    gl_.reset();
}

void CMainFrame::RecalcLayout() {
    if (IsIconic()) return;
    platform::MainFrame::RecalcLayout();
}

void CMainFrame::DockControlBarLeftOf(platform::ControlBar& bar, platform::ControlBar& neighbour) {
    // Brings the neighbour to its docked place first, since the new bar is positioned relative to
    // it.
    RecalcLayout();
    DockControlBarNextTo(bar, neighbour);
}

void CMainFrame::OnToggleBarButton(CommandId id, platform::Point screen) {
    if (id != kCmdGridButton) return;
    platform::View* view = ActiveProjectView();
    // IsViewKind is false for a null view and for one that is no project view, so the cast below
    // cannot give null.
    if (IsViewKind(view, ProjectViewKind::Plan) || IsViewKind(view, ProjectViewKind::Facade))
        AsProjectView(view)->EditGridSettings(screen);
}

// This and the three calls after it do nothing while gl_ is empty: before OnCreate has made it,
// after OnDestroy, or when no factory is installed.
void CMainFrame::CreateOutlineFont(bool printing) {
    if (gl_) gl_->CreateOutlineFont(printing);
}
void CMainFrame::LoadTextures() {
    if (gl_) gl_->LoadTextures();
}
void CMainFrame::BuildGroundList() {
    if (gl_) gl_->BuildGroundList();
}
void CMainFrame::DrawGroundQuad() {
    if (gl_) gl_->DrawGroundQuad();
}

void CMainFrame::OnInitMenu(platform::Menu& menu) {
    bool maximised = false;
    platform::Frame* child = MDIGetActive(&maximised);
    auto* doc = child != nullptr ? dynamic_cast<CVELMDoc*>(child->GetActiveDocument()) : nullptr;
    if (doc == nullptr) return;
    // With a maximised child the view menu is looked up at position 3 and the project menu at 4,
    // instead of 2 and 3.
    const unsigned shift = maximised ? 1u : 0u;

    // The stripe presettings name the current stripe.
    if (platform::Menu* project = menu.GetSubMenu(static_cast<int>(kProjectMenu + shift))) {
        // Stripes count from 1 here; below that there is no current stripe, and the item is greyed
        // with its caption left as it was.
        if (doc->m_nCurrentStripe >= 1) {
            project->SetMenuItemText(
                kStripeSettingsItem, platform::MF_BYPOSITION,
                GetTranslatedString(145, "Stripe-%d Settings", int(doc->m_nCurrentStripe)));
            project->EnableMenuItem(kStripeSettingsItem, platform::MF_BYPOSITION);
        } else {
            project->EnableMenuItem(kStripeSettingsItem,
                                    platform::MF_BYPOSITION | platform::MF_GRAYED);
        }
    }

    // One facade-editor item per wall, in wall order.
    platform::Menu* view = menu.GetSubMenu(static_cast<int>(kViewMenu + shift));
    if (view == nullptr) return;
    const bool walls = doc->m_Walls.GetCount() > 0;
    view->EnableMenuItem(kFacadeEditorItem,
                         platform::MF_BYPOSITION | (walls ? 0u : platform::MF_GRAYED));
    platform::Menu* facades = view->GetSubMenu(kFacadeEditorItem);
    if (facades == nullptr) return;
    // Runs from the end because removing an item moves the later ones up. Items outside the wall
    // range stay.
    for (int pos = facades->GetMenuItemCount() - 1; pos >= 0; --pos) {
        const CommandId id = facades->GetMenuItemID(pos);
        if (id >= kFacadeWallFirst && id <= kFacadeWallLast)
            facades->RemoveMenu(static_cast<unsigned>(pos), platform::MF_BYPOSITION);
    }
    // Each wall at its place among the walls (a gap in the numbers leaves
    // no gap in the menu).
    unsigned at = 0;
    // Walls numbered 1 and 4 get the ids 30001 and 30004 but the menu positions 0 and 1, since
    // `at` only advances for an inserted item.
    for (const c_Wall* wall : doc->m_Walls.Elements()) {
        if (wall == nullptr) continue;
        const CommandId id = kFacadeWallFirst + static_cast<CommandId>(wall->m_number);
        // An id past the range would not be found by the removal loop above and would pile up with
        // each opening of the menu, so such a wall gets no item.
        if (id > kFacadeWallLast) continue;
        facades->InsertMenu(at++, platform::MF_BYPOSITION | platform::MF_STRING, id, wall->m_name);
    }
    // The items were just inserted anew and carry no old marks, so marks only need setting. In
    // single-side mode the wall gets a radio mark that excludes the others; otherwise each open
    // facade view checks its own wall.
    for (platform::View* v : doc->GetViews()) {
        IProjectView* pv = AsProjectView(v);
        if (pv == nullptr || pv->ProjectKind() != ProjectViewKind::Facade) continue;
        const CommandId id = kFacadeWallFirst + static_cast<CommandId>(pv->CurrentWall());
        if (g_GLSettings.m_common.modeSingleSideView)
            facades->CheckMenuRadioItem(kFacadeWallFirst, kFacadeWallFirst + 1000, id,
                                        platform::MF_BYCOMMAND);
        else
            facades->CheckMenuItem(id, platform::MF_BYCOMMAND | platform::MF_CHECKED);
    }
}

void CMainFrame::OnSetText(std::string_view text) {
    // The base class goes first, so the callback runs with the new title already set.
    platform::MainFrame::OnSetText(text);
    if (m_TitleChanged) m_TitleChanged();
}

CVELMDoc* CMainFrame::ActiveDocument() const {
    platform::Frame* child = MDIGetActive();
    return child ? dynamic_cast<CVELMDoc*>(child->GetActiveDocument()) : nullptr;
}

void CMainFrame::OnEditUndo() {
    if (CVELMDoc* doc = ActiveDocument()) {
        doc->Undo();
        // The null sender leaves no view out, so the active one is refreshed too.
        doc->UpdateAllViews(nullptr, kHintAfterUndo);
    }
}

void CMainFrame::OnEditRedo() {
    if (CVELMDoc* doc = ActiveDocument()) {
        doc->Redo();
        doc->UpdateAllViews(nullptr, kHintAfterUndo);
    }
}

void CMainFrame::OnUpdateEditUndo(platform::CmdUI& ui) {
    UpdateUndoRedo(ui, false);
}
void CMainFrame::OnUpdateEditRedo(platform::CmdUI& ui) {
    UpdateUndoRedo(ui, true);
}

// Sets caption and state together. With a description "Wall" the default Redo caption becomes
// "&Wiederherstellen: Wall", followed by the tab and "Strg+Y"; without a step to redo the
// description is dropped and the item disabled.
void CMainFrame::UpdateUndoRedo(platform::CmdUI& ui, bool redo) {
    CVELMDoc* doc = ActiveDocument();
    if (!doc) {
        ui.Enable(false);
        return;
    }
    const bool has = redo ? doc->CanRedo() : doc->CanUndo();
    const std::string description =
        has ? (redo ? doc->GetRedoDescription() : doc->GetUndoDescription()) : std::string();
    std::string& label = redo ? redoLabel_ : undoLabel_;
    std::string& key = redo ? redoKey_ : undoKey_;
    // The menu is read only until a label is known. SetText below puts the description into the
    // item, so reading it again later would take the old description for part of the label.
    if (label.empty())
        GetUndoRedoMenuText(redo ? platform::ID_EDIT_REDO : platform::ID_EDIT_UNDO, label, key);
    if (has) {
        ui.SetText(label + ": " + description + key);
        ui.Enable(true);
    } else {
        ui.SetText(label + key);
        ui.Enable(false);
    }
}

void CMainFrame::GetUndoRedoMenuText(CommandId id, std::string& label, std::string& key) const {
    std::string text;
    if (const platform::Menu* menu = GetCurrentMenu())
        text = menu->GetMenuString(id, platform::MF_BYCOMMAND);
    // Serves both a frame without a menu and a menu without this item.
    if (text.empty()) text = id == platform::ID_EDIT_REDO ? kRedoCaption : kUndoCaption;
    // Limits the text in bytes before the tab is sought: a tab beyond the first 100 is lost and
    // leads to the warning.
    if (text.size() > 100) text.resize(100);
    const std::size_t tab = text.find('\t');
    if (tab == std::string::npos) {
        WarningBox("Error in Undo/Redo- menu!");
        return;
    }
    label = text.substr(0, tab);
    // The key keeps its leading tab, so the caller can simply append it to whatever stands before
    // it.
    key = text.substr(tab);
}

void CMainFrame::RunSettingsSheet(bool scene) {
    // A full copy, because the sheets work on the global settings themselves.
    const GL_Settings kept = g_GLSettings;
    const auto& sheet =
        scene ? g_FrameServices.sceneSettingsSheet : g_FrameServices.editorSettingsSheet;
    // A sheet that is not installed counts as cancelled.
    const bool ok = sheet && sheet();
    auto* app = platform::Application::Current();
    if (ok) {
        if (app && app->HasProfile()) g_GLSettings.Exchange(app->GetProfile(), GL_Settings::kSave);
    } else {
        // The sheet may have applied changes while it was open.
        g_GLSettings = kept;
    }
    // Also needed after a cancel: the views may have drawn with values that have just been taken
    // back.
    if (CVELMDoc* doc = ActiveDocument()) doc->UpdateAllViews(nullptr, kHintEverything);
}

void CMainFrame::OnEditorSettings() {
    RunSettingsSheet(false);
}
void CMainFrame::On3DSettings() {
    RunSettingsSheet(true);
}
