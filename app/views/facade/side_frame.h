// The facade editor's frame: one wall per frame, the facade tool bar, and
// three docking bars (the coordinate form, the sections panel and the
// extensions panel) of which one at a time is meant to be visible.  It routes
// the facade commands to its view and builds its title from the wall.
#pragma once

#include <memory>

#include "app/frame/project_view.h"
#include "app/views/bars/form_bar.h"
#include "app/views/bars/tool_bar.h"
#include "platform/ui/frame.h"
#include "platform/ui/sizing_bar.h"

class c_SideView;
class c_SideCoord;
class c_SectionsBar;
class c_ExtentionsBar;

class c_SideFrm : public platform::Frame, public IProjectFrame {
public:
    enum : platform::CommandId {
        kCmdCoordinatesBar = 32826,
        kCmdGrid = 32828,
        kCmdPictureCoordinates = 32860,
    };
    enum : int {
        kToolBarId = 134,
        kCoordinatesBarId = 163,
        kSectionsBarId = 191,
        kExtensionsBarId = 192,
    };
    // The open facade frames of the process.
    static int s_openFrames;

    c_SideFrm();
    ~c_SideFrm() override;

    void SetWall(int wall);
    void ShowCoordinatesBar(bool show) override;
    void ShowSectionsBar(bool show);
    void ShowExtensionsBar(bool show);
    void ToolButtonCallback(platform::CommandId command, platform::Point screen);

    c_SideCoord* Coord() const { return m_coord; }
    c_SectionsBar* Sections() const { return m_sections; }
    c_ExtentionsBar* Extensions() const { return m_extensions; }

    bool PreCreateWindow(platform::CreateStruct& cs) override;
    bool OnCreateClient(const platform::CreateStruct& cs,
                        platform::CreateContext* context) override;
    int OnCreate(const platform::CreateStruct& cs) override;
    void OnDestroy() override;
    void OnSetText(std::string_view text) override;
    void OnGetMinMaxInfo(platform::MinMaxInfo& info) override;
    // Keys typed in the coordinate form go to the form first (R, P, F12,
    // Enter, Esc without Shift, Ctrl or Alt).
    bool TranslateAccelerator(unsigned key, unsigned modifiers) override;

    c_ToolBar m_wndToolBar;
    // Form bars without a form class: the frame places each bar's form.
    c_FormBar m_coordBar{164, {}};
    c_FormBar m_sectionsBar{191, {}};
    c_FormBar m_extensionsBar{192, {}};
    c_SideView* m_view = nullptr;
    int m_wall = 0;

private:
    void MapCommands();
    // A form hosted by a bar, made a view of the frame's document.
    template <class Form>
    Form* HostForm(platform::SizingControlBar& bar, platform::CreateContext* context);

    c_SideCoord* m_coord = nullptr;
    c_SectionsBar* m_sections = nullptr;
    c_ExtentionsBar* m_extensions = nullptr;
    bool m_counted = false;
};
