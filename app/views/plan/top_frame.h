// The ground-plan editor's child frame: the plan view, the plan tools tool
// bar (docked left) and the coordinates bar hosting the coordinate form.
// It forwards the plan commands to its view and sets its own title, size
// and bar layout.
#pragma once

#include "app/frame/project_view.h"
#include "app/views/bars/form_bar.h"
#include "app/views/bars/tool_bar.h"
#include "platform/ui/frame.h"

class c_TopView;

inline constexpr int kPlanToolBar = 130;
inline constexpr int kCoordFormDialog = 163;

class c_TopFrm : public platform::Frame, public IProjectFrame {
public:
    c_TopFrm();
    ~c_TopFrm() override;

    c_ToolBar m_wndToolBar;
    c_FormBar m_wndCoordBar;
    c_TopView* m_planView = nullptr;
    int m_windowNumber = 0;

    // Plan frames open in the program.
    static int s_openFrames;

    void ShowCoordinatesBar(bool show) override;

    bool PreCreateWindow(platform::CreateStruct& cs) override;
    bool OnCreateClient(const platform::CreateStruct& cs,
                        platform::CreateContext* context) override;
    int OnCreate(const platform::CreateStruct& cs) override;
    void OnDestroy() override;
    void OnGetMinMaxInfo(platform::MinMaxInfo& info) override;
    void ActivateFrame(int showCommand = -1) override;
    void OnSetText(std::string_view text) override;
    void OnUpdateFrameTitle(bool addToTitle) override;
    // Keys typed into the coordinate form go to the form first.
    bool TranslateAccelerator(unsigned key, unsigned modifiers) override;

    // The wall commands: from the keyboard unless the tool bar's last left
    // release was this very button.
    void OnWallCommand(bool circular);
};

// The right-button callback of the plan tool bar: the grid button opens the
// grid settings of the frame's view at the point.
bool TopFrmToolButton(platform::CommandId id, void* context, int screenX, int screenY);

// Registers the plan editor's resources (tool bar 130, dialogs 163 and 165).
void RegisterPlanResources();
