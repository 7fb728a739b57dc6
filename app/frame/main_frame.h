// The main window: four tool bars, the status bar, Undo/Redo with the
// description of the last change, the two settings sheets on the global
// view settings, and the instance lock held while the window exists.
#pragma once

#include <memory>
#include <string>

#include "app/frame/frame_gl.h"
#include "app/frame/instance_lock.h"
#include "platform/ui/frame.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/toolbar.h"

class CVELMDoc;

inline constexpr const char* kInstanceLockName = "Tekrin2021";
inline constexpr const char* kBarStateSection = "MainFrame-Bars\\Tool";
inline constexpr int kMainFrameResource = 128;
inline constexpr platform::CommandId kCmdEditorSettings = 32803;
inline constexpr platform::CommandId kCmd3DSettings = 32804;

inline constexpr platform::CommandId kCmdTileVertical = 57652;
inline constexpr platform::CommandId kCmdGridButton = 32828;

// Registers the program's resources (menus, tool bar layouts with their
// bitmaps, accelerators, cursors, about box), once.
void RegisterMainFrameResources();

class CMainFrame : public platform::MainFrame {
public:
    CMainFrame();
    ~CMainFrame() override;

    int OnCreate(const platform::CreateStruct& cs) override;
    void OnDestroy() override;
    // The frame's minimised window lays out nothing.
    void RecalcLayout() override;
    // The dynamic parts of the project menu: the caption of the stripe
    // presettings, the facade-editor items of the walls and their marks.
    void OnInitMenu(platform::Menu& menu) override;

    void OnEditUndo();
    void OnEditRedo();
    void OnUpdateEditUndo(platform::CmdUI& ui);
    void OnUpdateEditRedo(platform::CmdUI& ui);
    void OnEditorSettings();
    void On3DSettings();
    // Label (before the tab) and key text (from the tab on) of a menu item;
    // without a tab a warning and both left unchanged.
    void GetUndoRedoMenuText(platform::CommandId id, std::string& label, std::string& key) const;

    // Docks `bar` in the row of `neighbour`, directly right of it.
    void DockControlBarLeftOf(platform::ControlBar& bar, platform::ControlBar& neighbour);
    // The toggle bar's button callback: the grid button opens the grid
    // dialog of the active plan or facade editor at the point.
    void OnToggleBarButton(platform::CommandId id, platform::Point screen);

    // The frame's GL (when the drawing layer is there).
    void CreateOutlineFont(bool printing);
    void LoadTextures();
    void BuildGroundList();
    void DrawGroundQuad();
    IFrameGl* Gl() const { return gl_.get(); }

    // The document of the active child frame, or null.
    CVELMDoc* ActiveDocument() const;
    bool HoldsInstanceLock() const { return lock_.Held(); }

    // Told on the UI thread after the title changed (the program's main
    // endpoint carries the title to other processes).
    std::function<void()> m_TitleChanged;
    void OnSetText(std::string_view text) override;

    platform::StatusBar m_wndStatusBar;
    platform::ToolBar m_wndToolBar;
    platform::ToolBar m_wndNavigationBar;
    platform::ToolBar m_wndToggleBar;
    platform::ToolBar m_wndScaffoldBar;

private:
    void UpdateUndoRedo(platform::CmdUI& ui, bool redo);
    void RunSettingsSheet(bool scene);

    std::string undoLabel_, undoKey_, redoLabel_, redoKey_;
    CInstanceLock lock_;
    std::unique_ptr<IFrameGl> gl_;
};

extern CMainFrame* g_MainFrame;
extern platform::StatusBar* g_StatusBar;
