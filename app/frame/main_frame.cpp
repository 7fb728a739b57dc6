#include "app/frame/main_frame.h"

#include "app/doc/document/document.h"
#include "app/doc/log_file.h"
#include "app/doc/messages.h"
#include "app/frame/frame_services.h"
#include "app/model/gl_settings.h"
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
constexpr const char* kRedoCaption = "&Wiederherstellen\tStrg+Y";

struct BarSpec {
    int id;
    const char* title;
    const char* failure;
    std::vector<CommandId> buttons;
};

const std::vector<BarSpec>& BarSpecs() {
    static const std::vector<BarSpec> specs = {
        {128,
         "Standard",
         "Failed to create toolbar IDR_MAINFRAME.",
         {57600, 57601, 57603, 0, 57607, 0, 57643, 57644, 0, 57635, 57634, 57637, 0, 32783, 32784}},
        {179, "Scaff", "Failed to create toolbar IDR_SCAFFOLDING.", {32807, 0, 32838, 32840}},
        {175,
         "Navigate",
         "Failed to create toolbar IDR_NAVIGATION.",
         {32793, 32794, 32798, 32795, 0, 32771, 32773, 0, 32842, 32843}},
        {177,
         "Toggle",
         "Failed to create toolbar IDR_TOGGLE.",
         {32826, 32828, 0, 32810, 32825, 32868, 0, 32818, 32820, 32819}},
    };
    return specs;
}

}  // namespace

void RegisterMainFrameResources() {
    static const bool done = [] {
        for (const BarSpec& s : BarSpecs())
            platform::RegisterToolBarLayout(platform::ToolBarLayout{s.id, {16, 15}, s.buttons});
        return true;
    }();
    (void)done;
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
}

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
    }

    if (!m_wndStatusBar.Create(*this) ||
        !m_wndStatusBar.SetIndicators({platform::ID_SEPARATOR, 101, 102, 103})) {
        LogPrintf("Failed to create status bar");
        return -1;
    }
    g_StatusBar = &m_wndStatusBar;
    EnableDocking(platform::CBRS_ALIGN_ANY);
    for (platform::ToolBar* bar : bars) DockControlBar(*bar, platform::DockSide::Top);
    for (int pane = 1; pane <= 3; ++pane) {
        m_wndStatusBar.SetPaneInfo(pane, static_cast<CommandId>(100 + pane), platform::SBPS_NORMAL,
                                   80);
        m_wndStatusBar.SetPaneText(pane, "");
    }

    g_MainFrame = this;
    LoadBarState(kBarStateSection);
    // The shared rendering context, outline font, textures and ground list
    // belong to the drawing layer, which sets them up when it is linked.

    // The lock only marks a running instance; a second instance runs on.
    if (!lock_.Acquire(kInstanceLockName))
        LogPrintf("Instanz-Sperre %s ist schon belegt", kInstanceLockName);
    return 0;
}

void CMainFrame::OnDestroy() {
    lock_.Release();
    if (auto* app = platform::Application::Current(); app && app->HasProfile()) {
        app->WriteProfileInt("", "maximized", IsZoomed() ? 1 : 0);
        SaveBarState(kBarStateSection);
        g_GLSettings.Exchange(app->GetProfile(), GL_Settings::kSave);
    }
    if (g_MainFrame == this) {
        g_MainFrame = nullptr;
        g_StatusBar = nullptr;
    }
    platform::MainFrame::OnDestroy();
}

void CMainFrame::OnSetText(std::string_view text) {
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
    if (text.empty()) text = id == platform::ID_EDIT_REDO ? kRedoCaption : kUndoCaption;
    if (text.size() > 100) text.resize(100);
    const std::size_t tab = text.find('\t');
    if (tab == std::string::npos) {
        WarningBox("Error in Undo/Redo- menu!");
        return;
    }
    label = text.substr(0, tab);
    key = text.substr(tab);
}

void CMainFrame::RunSettingsSheet(bool scene) {
    const GL_Settings kept = g_GLSettings;
    const auto& sheet =
        scene ? g_FrameServices.sceneSettingsSheet : g_FrameServices.editorSettingsSheet;
    const bool ok = sheet && sheet();
    auto* app = platform::Application::Current();
    if (ok) {
        if (app && app->HasProfile()) g_GLSettings.Exchange(app->GetProfile(), GL_Settings::kSave);
    } else {
        // The sheet may have applied changes while it was open.
        g_GLSettings = kept;
    }
    if (CVELMDoc* doc = ActiveDocument()) doc->UpdateAllViews(nullptr, kHintEverything);
}

void CMainFrame::OnEditorSettings() {
    RunSettingsSheet(false);
}
void CMainFrame::On3DSettings() {
    RunSettingsSheet(true);
}
