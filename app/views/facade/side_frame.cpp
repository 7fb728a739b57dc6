/*
 * Builds the window around one facade wall: a tool bar, the facade view and three dockable bars,
 * each hosting a form attached to the same document. OnCreateClient makes the bars and their
 * forms; OnCreate then docks, restores the saved layout and decides what is visible, and OnDestroy
 * saves the layout again. SetWall passes the wall on to the view and the coordinate form, and
 * OnSetText reads it for the title. Commands are mapped in the constructor, before a view exists,
 * so their handlers test m_view when they run.
 */
#include "app/views/facade/side_frame.h"

#include <algorithm>

#include "app/doc/document/document.h"
#include "app/doc/messages.h"
#include "app/model/gl_settings.h"
#include "app/views/facade/coordinate_form.h"
#include "app/views/facade/extensions_bar.h"
#include "app/views/facade/sections_bar.h"
#include "app/views/facade/side_view.h"
#include "platform/ui/document.h"

int c_SideFrm::s_openFrames = 0;

namespace {

// The fallback for a tool bar resource that cannot be loaded. A 0 stands for a separator, and the
// grid command is not in the list.
const std::vector<platform::CommandId>& SideToolButtons() {
    static const std::vector<platform::CommandId> buttons = {
        32860, 0, 32787, 32786, 32788, 0, 32797, 0, 32855, 0, 32864, 32866, 0, 32808, 32809};
    return buttons;
}

// The tool bar's right-button release: the grid button opens the view's
// grid dialog at the release point.
bool SideFrmToolButton(platform::CommandId id, void* context, int screenX, int screenY) {
    // The context is the frame that OnCreate stored in m_rightContext, so the cast is valid only
    // as long as that pairing is kept.
    auto* frame = static_cast<c_SideFrm*>(context);
    if (!frame || id != c_SideFrm::kCmdGrid) return false;
    frame->ToolButtonCallback(id, {screenX, screenY});
    return true;
}

// The tips of the facade tool bar's buttons (the backend shows them where
// the buttons have no images).
const char* SideToolTip(platform::CommandId id) {
    switch (id) {
        case 32860:
            return "Bildkoordinaten";
        case 32787:
            return "Punkt einfügen";
        case 32786:
            return "Senkrechte Kante einfügen";
        case 32788:
            return "Freilassung einfügen";
        case 32797:
            return "Linie löschen";
        case 32855:
            return "Leitergang einfügen";
        case 32864:
            return "Bauabschnitte";
        case 32866:
            return "Ausbauten";
        case 32808:
            return "Rüstung dieser Seite";
        case 32809:
            return "Rüstbahn dieser Seite";
        default:
            // Separators and unknown buttons give an empty string, never null, so OnCreate may
            // test the first character directly.
            return "";
    }
}

}  // namespace

c_SideFrm::c_SideFrm() {
    MapCommands();
}

c_SideFrm::~c_SideFrm() {
    // Only a frame that got to the end of OnCreate was counted, so a failed creation does not
    // lower the count.
    if (m_counted) --s_openFrames;
}

// The view and the form may not exist yet; the number is kept in m_wall either way.
void c_SideFrm::SetWall(int wall) {
    if (wall == m_wall) return;
    m_wall = wall;
    if (m_view) m_view->SetCurrentWall(wall);
    if (m_coord) m_coord->SetWall(wall);
}

// While the sections or extensions bar is visible the call does nothing, for hiding as well as for
// showing, which keeps the coordinates bar from appearing beside them.
void c_SideFrm::ShowCoordinatesBar(bool show) {
    if (m_extensionsBar.IsCreated() && m_extensionsBar.IsShown()) return;
    if (m_sectionsBar.IsCreated() && m_sectionsBar.IsShown()) return;
    if (!m_coordBar.IsCreated()) return;
    ShowControlBar(m_coordBar, show);
}

void c_SideFrm::ShowSectionsBar(bool show) {
    if (!m_sectionsBar.IsCreated()) return;
    // Each showing docks the bar again on the coordinates bar's side, top or else bottom, so a
    // position the user dragged it to is not kept.
    if (show)
        DockControlBar(m_sectionsBar, (m_coordBar.GetBarStyle() & platform::CBRS_ALIGN_TOP)
                                          ? platform::DockSide::Top
                                          : platform::DockSide::Bottom);
    ShowControlBar(m_sectionsBar, show);
}

void c_SideFrm::ShowExtensionsBar(bool show) {
    if (!m_extensionsBar.IsCreated()) return;
    if (show)
        DockControlBar(m_extensionsBar, (m_coordBar.GetBarStyle() & platform::CBRS_ALIGN_TOP)
                                            ? platform::DockSide::Top
                                            : platform::DockSide::Bottom);
    ShowControlBar(m_extensionsBar, show);
}

void c_SideFrm::ToolButtonCallback(platform::CommandId command, platform::Point screen) {
    if (command == kCmdGrid && m_view) m_view->EditGridSettings(screen);
}

// A starting size of 400 by 400; OnCreate replaces it when no other facade frame is open.
bool c_SideFrm::PreCreateWindow(platform::CreateStruct& cs) {
    cs.rect.right = cs.rect.left + 400;
    cs.rect.bottom = cs.rect.top + 400;
    return Frame::PreCreateWindow(cs);
}

template <class Form>
Form* c_SideFrm::HostForm(platform::SizingControlBar& bar, platform::CreateContext* context) {
    // The form joins the document before Create, so it can already reach its document while its
    // window is made. If Create fails, the local pointer destroys the form and null is returned.
    // On success AdoptView takes ownership, and the returned pointer is only a borrowed one.
    auto owned = std::make_unique<Form>();
    Form* form = owned.get();
    if (context && context->document) context->document->AddView(*form);
    platform::CreateStruct cs;
    cs.parent = &bar;
    cs.style = platform::WS_CHILD | platform::WS_VISIBLE;
    cs.rect = bar.GetClientRect();
    if (!form->Create(cs)) return nullptr;
    AdoptView(std::move(owned));
    return form;
}

// Returning false reports that the client could not be made. The IsCreated and null tests let a
// repeated call keep the bars and forms it finds.
bool c_SideFrm::OnCreateClient(const platform::CreateStruct& cs, platform::CreateContext* context) {
    const unsigned style = platform::WS_CHILD | platform::WS_VISIBLE | platform::CBRS_TOP;
    const unsigned barStyle =
        platform::CBRS_TOOLTIPS | platform::CBRS_FLYBY | platform::CBRS_SIZE_DYNAMIC;
    if (!m_coordBar.IsCreated()) {
        if (!m_coordBar.Create(TranslatedFormat(61767, "Coordinates"), *this, {400, 74}, false,
                               kCoordinatesBarId, style))
            return false;
        m_coordBar.SetBarStyle(m_coordBar.GetBarStyle() | barStyle);
        m_coordBar.EnableDocking(platform::CBRS_ALIGN_TOP | platform::CBRS_ALIGN_BOTTOM);
        // The same key is written in OnDestroy; the two have to stay equal for the bar's state to
        // come back.
        m_coordBar.LoadState("SideView");
        m_coord = HostForm<c_SideCoord>(m_coordBar, context);
    }
    // Makes one of the two panel bars, or accepts it as it is when already created. The height
    // serves for creation, horizontal docking and floating alike, as with 400 by 78 for the
    // sections.
    const auto makeBar = [&](platform::SizingControlBar& bar, const std::string& title, int height,
                             int id) {
        if (bar.IsCreated()) return true;
        if (!bar.Create(title, *this, {400, height}, false, id, style)) {
            WarningBox("Failed to create dialog bar\n");
            return false;
        }
        bar.SetHorzSize({400, height});
        bar.SetFloatSize({400, height});
        bar.SetBarStyle(bar.GetBarStyle() | barStyle);
        bar.EnableDocking(platform::CBRS_ALIGN_TOP | platform::CBRS_ALIGN_BOTTOM);
        return true;
    };
    if (!makeBar(m_sectionsBar, TranslatedFormat(61768, "Sections"), 78, kSectionsBarId))
        return false;
    if (!m_sections) m_sections = HostForm<c_SectionsBar>(m_sectionsBar, context);
    if (!makeBar(m_extensionsBar, TranslatedFormat(61769, "Extentions"), 90, kExtensionsBarId))
        return false;
    if (!m_extensions) m_extensions = HostForm<c_ExtentionsBar>(m_extensionsBar, context);
    // A form that failed in HostForm shows up here as null and ends the creation.
    if (!m_coord || !m_sections || !m_extensions) return false;
    if (!Frame::OnCreateClient(cs, context)) return false;
    // The facade view, not a panel, is the frame's active view.
    if (m_view) SetActiveView(m_view, false);
    return true;
}

int c_SideFrm::OnCreate(const platform::CreateStruct& cs) {
    if (Frame::OnCreate(cs) == -1) return -1;
    const unsigned style = platform::WS_CHILD | platform::WS_VISIBLE | platform::CBRS_TOP |
                           platform::CBRS_GRIPPER | platform::CBRS_TOOLTIPS | platform::CBRS_FLYBY |
                           platform::CBRS_SIZE_DYNAMIC;
    // A missing tool bar is tolerated: the frame then opens without it.
    if (m_wndToolBar.CreateEx(*this, platform::TBSTYLE_FLAT, style, kToolBarId)) {
        if (!m_wndToolBar.LoadToolBar(kToolBarId)) m_wndToolBar.SetButtons(SideToolButtons());
        for (int i = 0; i < m_wndToolBar.GetCount(); ++i)
            if (*SideToolTip(m_wndToolBar.GetItemID(i)) != 0)
                m_wndToolBar.SetButtonTip(i, SideToolTip(m_wndToolBar.GetItemID(i)));
        m_wndToolBar.m_rightCallback = SideFrmToolButton;
        m_wndToolBar.m_rightContext = this;
        m_wndToolBar.EnableDocking(platform::CBRS_ALIGN_ANY);
        // The frame has to allow docking before a bar can be docked to it.
        EnableDocking(platform::CBRS_ALIGN_ANY);
        DockControlBar(m_wndToolBar, platform::DockSide::Left);
        const int grid = m_wndToolBar.CommandToIndex(kCmdGrid);
        // The index is negative when the loaded buttons lack the grid command, as the fallback
        // list does.
        if (grid >= 0) m_wndToolBar.SetButtonStyle(grid, platform::TBBS_CHECKBOX);
    }
    if (m_coordBar.IsCreated())
        DockControlBar(m_coordBar, (m_coordBar.GetDockingMask() & platform::CBRS_ALIGN_TOP)
                                       ? platform::DockSide::Top
                                       : platform::DockSide::Bottom);
    // The editor's keys: F8 insert point, F9 insert vertical edge, F3 and F6
    // previous and next wall.
    for (const auto& [key, id] : {std::pair{0x77u, platform::CommandId{32787}},
                                  {0x78u, platform::CommandId{32786}},
                                  {unsigned{platform::VK_F3}, platform::CommandId{32842}},
                                  {unsigned{platform::VK_F6}, platform::CommandId{32843}}})
        Accelerators().push_back({key, 0, id});
    LoadBarState("SideFrame\\Bar");
    // The restored state may have left these bars visible, so visibility is set after
    // LoadBarState: both panels start hidden, and the coordinates bar follows the keyboard input
    // setting.
    ShowControlBar(m_sectionsBar, false);
    ShowControlBar(m_extensionsBar, false);
    ShowControlBar(m_coordBar, g_GLSettings.m_common.modeKeyboardInput != 0);
    // The count is raised further down, so 0 means that no other facade frame is open; later
    // frames are not placed here.
    if (s_openFrames == 0) {
        // The bars' shown states reach the window first: its minimum size
        // counts only the bars it shows.
        UpdateWindow();
        if (platform::MainFrame* main = GetMainFrame()) {
            const platform::Rect client = main->GetMdiClientRect();
            // The right half, widened to the left where its bars need more
            // (known now that they are made), so that it stays inside.
            const int width =
                std::min(client.Width(), std::max(client.Width() / 2, GetMinTrackSize().x));
            MoveWindow({client.Width() - width, 0, client.Width(), client.Height()});
        }
    }
    ++s_openFrames;
    m_counted = true;
    return 0;
}

void c_SideFrm::OnDestroy() {
    // The states are saved before the base class takes the window down, while the bars still
    // exist.
    SaveBarState("SideFrame\\Bar");
    if (m_coordBar.IsCreated()) m_coordBar.SaveState("SideView");
    Frame::OnDestroy();
}

void c_SideFrm::OnSetText(std::string_view text) {
    // Replaces the given text once the wall is known: a wall named "A" in a document titled
    // "House" gives "Side A   (House)". Without a document, a positive wall number or a matching
    // wall, the text passes through unchanged.
    auto* doc = dynamic_cast<CVELMDoc*>(GetActiveDocument());
    if (!doc && m_view) doc = m_view->Doc();
    const c_Wall* wall = doc && m_wall > 0 ? doc->GetWall(m_wall) : nullptr;
    if (wall) {
        const std::string title =
            GetTranslatedString(173, "Side") + " " + wall->m_name + "   (" + doc->GetTitle() + ")";
        Frame::OnSetText(title);
        return;
    }
    Frame::OnSetText(text);
}

void c_SideFrm::OnGetMinMaxInfo(platform::MinMaxInfo& info) {
    // The larger value wins in each direction: a bar minimum of 400 by 74 gives 410 across, but
    // 200 down, because 79 is less.
    info.minTrackSize = {200, 200};
    // The coordinates bar adds its own limits.
    if (m_coordBar.IsCreated()) {
        const platform::Size min = m_coordBar.GetMinSize();
        info.minTrackSize.x = std::max(info.minTrackSize.x, min.cx + 10);
        info.minTrackSize.y = std::max(info.minTrackSize.y, min.cy + 5);
    }
    Frame::OnGetMinMaxInfo(info);
}

bool c_SideFrm::TranslateAccelerator(unsigned key, unsigned modifiers) {
    const platform::Window* focus = platform::Window::GetFocus();
    // The form is asked only when the focus is on one of its direct children and no modifier is
    // held. A key it does not use goes on to the frame's accelerators.
    if (m_coord && modifiers == 0 && focus && focus->GetParent() == &m_coord->GetForm() &&
        m_coord->PreTranslateKey(key))
        return true;
    return Frame::TranslateAccelerator(key, modifiers);
}

void c_SideFrm::MapCommands() {
    MapCommand(kCmdCoordinatesBar, [this] { ShowCoordinatesBar(!m_coordBar.IsShown()); });
    MapUpdateUI(kCmdCoordinatesBar, [this](platform::CmdUI& ui) {
        ui.SetCheck(m_coordBar.IsCreated() && m_coordBar.IsShown());
    });
    MapCommand(kCmdGrid, [this] {
        // The grid mode is a global setting, not one of this frame, so the check mark in other
        // facade frames follows it too.
        g_GLSettings.m_grid.modeShowGrid = !g_GLSettings.m_grid.modeShowGrid;
        if (m_view) m_view->Invalidate(true);
    });
    MapUpdateUI(kCmdGrid, [this](platform::CmdUI& ui) {
        if (m_view) ui.SetCheck(g_GLSettings.m_grid.modeShowGrid != 0);
    });
    // The picture-wall entry of the rigging library does nothing.
    MapCommand(kCmdPictureCoordinates, [] {});
    MapUpdateUI(kCmdPictureCoordinates, [this](platform::CmdUI& ui) {
        // The entry is disabled without a view and while the view's project shows its scaffold.
        ui.Enable(m_view && !m_view->ProjectShowsScaffold());
    });
}
