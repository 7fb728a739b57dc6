/*
 * Runs the window around one plan view: it turns menu, tool bar and key commands into calls on
 * m_planView, docks the tool bar and the coordinates bar, and composes the title. The constructor
 * maps the commands and registers the resources that OnCreate later loads; OnCreateClient notes
 * the document without which OnCreate makes no coordinates bar. Handlers test for a missing view
 * or document before using it. OnDestroy stores the bar layout under the same names OnCreate reads
 * it from.
 */
#include "app/views/plan/top_frame.h"

#include <map>
#include <string_view>
#include <vector>

#include "app/doc/document/document.h"
#include "app/doc/messages.h"
#include "app/model/gl_settings.h"
#include "app/views/plan/coord_form.h"
#include "app/views/plan/grid_dialog.h"
#include "app/views/plan/top_view.h"

using platform::CmdUI;

// Raised at the end of a successful OnCreate and lowered in OnDestroy, so it is still 0 while the
// first frame is being created.
int c_TopFrm::s_openFrames = 0;

// The plan tool bar's buttons, 16 x 15 pixels each: a straight wall, a
// circular wall, a wall being deleted, a facade turned round.
static platform::Image PlanToolBarBitmap() {
    const std::map<char, uint32_t> palette = {
        {'#', 0xFF202020}, {'o', 0xFF909090}, {'r', 0xFFD02020}, {'b', 0xFF2040C0}};
    // The order must match the commands in the layout registered below. The separator there has no
    // picture, so four drawings serve five entries.
    const std::vector<std::vector<std::string_view>> art = {
        {"", "", "", "", "", "##############", "#oooooooooooo#", "#oooooooooooo#", "##############",
         "", "", "", "", "", ""},
        {"", "", "     ######", "   ##oooooo##", "  #oo####ooo#", " #o##    ##o#", " #o#       #o#",
         "#o#         #o#", "#o#         #o#", "###         ###", "", "", "", "", ""},
        {"", "r          r", " r        r", "  r      r", "   r    r", "##############",
         "#ooooorroooooo#", "#oooorooroooo#", "######  ######", "  r      r", " r        r",
         "r          r", "", "", ""},
        {"", "      b", "     bbb", "    b b b", "      b", "      b", "##############",
         "#oooooooooooo#", "##############", "      b", "      b", "    b b b", "     bbb",
         "      b", ""},
    };
    std::vector<platform::Image> images;
    for (const auto& rows : art) {
        // Every button the full 16 x 15, whatever its rows leave out.
        const platform::Image drawn = platform::ImageFromRows(rows, palette);
        platform::Image sized;
        sized.width = 16;
        sized.height = 15;
        sized.argb.assign(16 * 15, 0);
        // Pixels are stored row by row, so x = 3, y = 2 goes to index 2 * 16 + 3 = 35.
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 16; ++x) sized.argb[y * 16 + x] = drawn.Pixel(x, y);
        images.push_back(std::move(sized));
    }
    return platform::JoinImages(images);
}

void RegisterPlanResources() {
    // The static's initialiser runs on the first call only. Every frame's constructor can
    // therefore call this function without registering anything twice.
    static const bool done = [] {
        platform::RegisterToolBarLayout(
            platform::ToolBarLayout{kPlanToolBar,
                                    {16, 15},
                                    {plancmd::kWall, plancmd::kCircularWall, plancmd::kDeleteWall,
                                     platform::ID_SEPARATOR, plancmd::kReverseFacade},
                                    PlanToolBarBitmap()});
        RegisterGridDialogTemplate();
        RegisterCoordFormTemplate();
        return true;
    }();
    (void)done;
}

// Installed by OnCreate as the tool bar's right callback. The context must be the c_TopFrm stored
// there, because static_cast does not check the type. Returns true only after the grid settings
// were opened at the given screen position.
bool TopFrmToolButton(platform::CommandId id, void* context, int screenX, int screenY) {
    auto* frame = static_cast<c_TopFrm*>(context);
    if (id != plancmd::kGrid || frame == nullptr || frame->m_planView == nullptr) return false;
    frame->m_planView->EditGridSettings({screenX, screenY});
    return true;
}

c_TopFrm::c_TopFrm()
    : m_wndCoordBar(kCoordFormDialog, [] { return std::make_unique<c_CoordForm>(); }) {
    RegisterPlanResources();
    // Reads m_planView when a command runs, not when it is mapped, so the handlers follow later
    // changes of the pointer and must cope with null.
    auto view = [this] { return m_planView; };
    // Shared by the reverse and delete buttons. Wall numbers count from 1 here: a current wall of
    // 0 or less disables both, as do locked walls or a missing view.
    auto usable = [this](CmdUI& ui) {
        ui.Enable(m_planView != nullptr && m_planView->m_currentWall >= 1 &&
                  !m_planView->WallsLocked());
    };
    MapCommand(plancmd::kWall, [this] { OnWallCommand(false); });
    MapUpdateUI(plancmd::kWall, [this](CmdUI& ui) {
        if (m_planView) m_planView->UpdateWallToolButton(ui, 0);
    });
    MapCommand(plancmd::kCircularWall, [this] { OnWallCommand(true); });
    MapUpdateUI(plancmd::kCircularWall, [this](CmdUI& ui) {
        if (m_planView) m_planView->UpdateWallToolButton(ui, 1);
    });
    MapCommand(plancmd::kReverseFacade, [view] {
        if (view()) view()->ReverseFacade();
    });
    MapUpdateUI(plancmd::kReverseFacade, usable);
    MapCommand(plancmd::kDeleteWall, [view] {
        c_TopView* v = view();
        CVELMDoc* doc = v != nullptr ? v->GetDoc() : nullptr;
        if (doc == nullptr) return;
        // The wall count shows whether anything was really deleted. Going from 5 to 4 saves an
        // undo state, while 5 staying 5 saves none, so a deletion that did not happen leaves no
        // undo step.
        const int before = doc->m_Walls.GetCount();
        v->DeleteCurrentWall();
        if (doc->m_Walls.GetCount() != before)
            doc->SaveUndoState(GetTranslatedString(338, "Delete wall"));
    });
    MapUpdateUI(plancmd::kDeleteWall, usable);
    MapCommand(plancmd::kZoomIn, [view] {
        if (view()) view()->OnZoomInCommand();
    });
    MapCommand(plancmd::kZoomOut, [view] {
        if (view()) view()->OnZoomOutCommand();
    });
    MapCommand(plancmd::kPan, [view] {
        if (view()) view()->TogglePanMode();
    });
    MapUpdateUI(plancmd::kPan, [view](CmdUI& ui) {
        if (view()) view()->UpdatePanButton(ui);
    });
    MapCommand(plancmd::kFreeZoom, [view] {
        if (view()) view()->ToggleZoomMode();
    });
    MapUpdateUI(plancmd::kFreeZoom, [view](CmdUI& ui) {
        if (view()) view()->UpdateZoomButton(ui);
    });
    MapCommand(plancmd::kStripes, [view] {
        if (c_TopView* v = view()) {
            // The qualified name selects the member of the IProjectView base even if a class
            // nearer to c_TopView has one of the same name. The flag belongs to the view, unlike
            // the grid flag below.
            v->IProjectView::m_showStripes = !v->IProjectView::m_showStripes;
            v->Invalidate(true);
        }
    });
    MapUpdateUI(plancmd::kStripes, [view](CmdUI& ui) {
        ui.SetCheck(view() != nullptr && view()->IProjectView::m_showStripes ? 1 : 0);
    });
    MapCommand(plancmd::kCoordinateBar, [this] {
        if (GetActiveDocument() == nullptr) return;
        ShowCoordinatesBar(!m_wndCoordBar.IsShown());
    });
    MapUpdateUI(plancmd::kCoordinateBar, [this](CmdUI& ui) {
        ui.Enable(GetActiveDocument() != nullptr);
        ui.SetCheck(m_wndCoordBar.IsShown() ? 1 : 0);
    });
    MapCommand(plancmd::kGrid, [view] {
        // The flag lives in the global settings, so it changes even without a view. Any nonzero
        // value counts as on: 2 becomes 0, and the next call gives 1.
        g_GLSettings.m_grid.modeShowAxis = g_GLSettings.m_grid.modeShowAxis != 0 ? 0 : 1;
        if (view()) view()->Invalidate(true);
    });
    MapUpdateUI(plancmd::kGrid,
                [](CmdUI& ui) { ui.SetCheck(g_GLSettings.m_grid.modeShowAxis != 0 ? 1 : 0); });
    for (const platform::CommandId id : {plancmd::kRotateX, plancmd::kRotateY, plancmd::kRotateZ})
        MapCommand(id, [] {});
}

// Destroying the window here rather than in a base destructor matters for virtual calls too: they
// still reach this class's overrides as long as this body runs.
c_TopFrm::~c_TopFrm() {
    // The window goes while the frame is whole, so its view and bars never
    // see a half-destroyed frame.
    if (IsCreated()) DestroyWindow();
    // Plan views still listed after that are told to drop their link to this frame, which is about
    // to disappear. Views of other kinds are passed over.
    for (platform::View* v : GetViews())
        if (auto* plan = dynamic_cast<c_TopView*>(v)) plan->ForgetFrame();
    m_planView = nullptr;
}

// Tells a tool bar click from a key press by comparing the button last released with this
// command's id. If they match and MK_RBUTTON was set, the view gets (false, true, circular). With
// F4 and no recorded release it gets (true, false, false).
void c_TopFrm::OnWallCommand(bool circular) {
    if (m_planView != nullptr) {
        const int id = static_cast<int>(circular ? plancmd::kCircularWall : plancmd::kWall);
        const bool fromKeyboard = m_wndToolBar.m_leftReleaseId != id;
        const bool right = (m_wndToolBar.m_leftReleaseFlags & platform::MK_RBUTTON) != 0;
        m_planView->OnWallTool(fromKeyboard, !fromKeyboard && right, circular);
    }
    // Forgetting the click, even when there is no view, keeps a later F4 or F5 from being taken
    // for a tool bar click.
    m_wndToolBar.m_leftReleaseId = -1;
    m_wndToolBar.m_leftPressCopy = -1;
}

bool c_TopFrm::PreCreateWindow(platform::CreateStruct& cs) {
    if (platform::MainFrame* main = GetMainFrame()) {
        const platform::Rect client = main->GetMdiClientRect();
        if (client.Width() > 0 && client.Height() > 0) {
            cs.rect.right = cs.rect.left + client.Width() / 2;
            // Multiplying before dividing keeps the integer result useful: a client height of 900
            // gives 600, whereas 2 / 3 alone would be 0. Without a main frame or with an empty
            // client area the proposed rectangle stays as it was.
            cs.rect.bottom = cs.rect.top + client.Height() * 2 / 3;
        }
    }
    return platform::Frame::PreCreateWindow(cs);
}

bool c_TopFrm::OnCreateClient(const platform::CreateStruct& cs, platform::CreateContext* context) {
    if (!platform::Frame::OnCreateClient(cs, context)) return false;
    if (context != nullptr) m_wndCoordBar.m_document = context->document;
    return true;
}

int c_TopFrm::OnCreate(const platform::CreateStruct& cs) {
    if (platform::Frame::OnCreate(cs) == -1) return -1;
    // The first frame takes the left half at full height instead of the size from PreCreateWindow.
    // In a 1200 x 900 client area that is 600 x 900, while further frames start from 600 x 600.
    if (s_openFrames == 0) {
        if (platform::MainFrame* main = GetMainFrame()) {
            const platform::Rect client = main->GetMdiClientRect();
            if (client.Width() > 0 && client.Height() > 0)
                MoveWindow({0, 0, client.Width() / 2, client.Height()});
        }
    }
    if (m_wndCoordBar.m_document != nullptr) {
        if (!m_wndCoordBar.Create(TranslatedFormat(61767, "Coordinates"), *this, {400, 74}, false,
                                  kCoordFormDialog,
                                  platform::WS_CHILD | platform::WS_VISIBLE | platform::CBRS_TOP))
            return -1;
        // The flags are added to the current style so that the bits already set, such as its
        // alignment, survive.
        m_wndCoordBar.SetBarStyle(m_wndCoordBar.GetBarStyle() | platform::CBRS_TOOLTIPS |
                                  platform::CBRS_FLYBY | platform::CBRS_SIZE_DYNAMIC);
        m_wndCoordBar.EnableDocking(platform::CBRS_ALIGN_TOP | platform::CBRS_ALIGN_BOTTOM);
        m_wndCoordBar.LoadState("TopView");
    }
    if (!m_wndToolBar.CreateEx(*this, platform::TBSTYLE_FLAT,
                               platform::WS_CHILD | platform::WS_VISIBLE | platform::CBRS_GRIPPER |
                                   platform::CBRS_TOP | platform::CBRS_TOOLTIPS |
                                   platform::CBRS_FLYBY | platform::CBRS_SIZE_DYNAMIC) ||
        !m_wndToolBar.LoadToolBar(kPlanToolBar))
        return -1;
    // Indices follow the registered layout, where the separator takes a place as well, so index 4
    // is the reverse button. Entries without text are skipped.
    const char* tips[] = {"Gerade Wand erfassen", "Runde Wand erfassen", "Wand löschen", "",
                          "Fassade umkehren"};
    for (int i = 0; i < m_wndToolBar.GetCount() && i < 5; ++i)
        if (*tips[i] != 0) m_wndToolBar.SetButtonTip(i, tips[i]);
    m_wndToolBar.m_rightCallback = TopFrmToolButton;
    m_wndToolBar.m_rightContext = this;
    m_wndToolBar.EnableDocking(platform::CBRS_ALIGN_ANY);
    EnableDocking(platform::CBRS_ALIGN_ANY);
    DockControlBar(m_wndToolBar, platform::DockSide::Left);
    if (m_wndCoordBar.IsCreated()) {
        // The style is read after LoadState, so the side follows the style in force by then.
        // Without the top bit the bar goes to the bottom.
        const bool top = (m_wndCoordBar.GetBarStyle() & platform::CBRS_ALIGN_TOP) != 0;
        DockControlBar(m_wndCoordBar, top ? platform::DockSide::Top : platform::DockSide::Bottom);
    }
    // Comes after the default docking so that a stored layout can replace it. The keyboard input
    // setting is applied last and decides whether the coordinates bar is visible.
    LoadBarState("TopFrame\\Bar");
    if (m_wndCoordBar.IsCreated())
        ShowControlBar(m_wndCoordBar, g_GLSettings.m_common.modeKeyboardInput != 0);
    Accelerators().push_back({platform::VK_F4, 0, plancmd::kWall});
    Accelerators().push_back({platform::VK_F5, 0, plancmd::kCircularWall});
    // Reached only when every step succeeded; the earlier returns of -1 leave the count alone.
    ++s_openFrames;
    return 0;
}

void c_TopFrm::OnDestroy() {
    // Both states are saved before the base class handles the destruction, while the bars are
    // still in place.
    SaveBarState("TopFrame\\Bar");
    if (m_wndCoordBar.IsCreated()) m_wndCoordBar.SaveState("TopView");
    if (s_openFrames > 0) --s_openFrames;
    platform::Frame::OnDestroy();
}

void c_TopFrm::OnGetMinMaxInfo(platform::MinMaxInfo& info) {
    // The minimum is set first, so the coordinates bar and then the base class receive it and can
    // adjust it.
    info.minTrackSize = {200, 200};
    if (m_wndCoordBar.IsCreated()) m_wndCoordBar.OnGetMinMaxInfo(info);
    platform::Frame::OnGetMinMaxInfo(info);
}

void c_TopFrm::ActivateFrame(int showCommand) {
    platform::Frame::ActivateFrame(showCommand);
    // The number is the document's count of plan editors at this moment, kept for the title. If
    // the count is 2 now, this window is titled as number 2 whenever several are open.
    if (const auto* doc = dynamic_cast<const CVELMDoc*>(GetActiveDocument()))
        m_windowNumber = doc->m_nPlanEditors;
}

// Ignores the text passed in and builds the title from the document. For a document titled House,
// the untranslated result is "Ground Plan    (House)" with one editor and "Ground Plan:2
// (House)" for window 2 of several.
void c_TopFrm::OnSetText(std::string_view /*text*/) {
    std::string title = GetTranslatedString(165, "Ground Plan");
    const auto* doc = dynamic_cast<const CVELMDoc*>(GetActiveDocument());
    const std::string docTitle = doc != nullptr ? doc->GetTitle() : std::string();
    if (doc == nullptr || doc->m_nPlanEditors <= 1)
        title += "    (" + docTitle + ")";
    else
        title += ":" + std::to_string(m_windowNumber) + "   (" + docTitle + ")";
    platform::Frame::OnSetText(title);
}

void c_TopFrm::OnUpdateFrameTitle(bool /*addToTitle*/) {
    // The argument does not matter, since OnSetText composes the title itself.
    SetWindowText("");
}

bool c_TopFrm::TranslateAccelerator(unsigned key, unsigned modifiers) {
    auto* form = dynamic_cast<c_CoordForm*>(m_wndCoordBar.m_form);
    const platform::Window* focus = platform::Window::GetFocus();
    // The coordinate form sees a key first only while a direct child of it has the focus. If it
    // declines the key, or the focus is elsewhere, the frame's accelerators such as F4 get their
    // turn.
    if (form != nullptr && focus != nullptr && focus->GetParent() == &form->GetForm() &&
        form->PreTranslateKey(key, modifiers))
        return true;
    return platform::Frame::TranslateAccelerator(key, modifiers);
}

void c_TopFrm::ShowCoordinatesBar(bool show) {
    // The bar exists only if a document was known at creation, so a request without one is
    // silently dropped.
    if (GetActiveDocument() == nullptr || !m_wndCoordBar.IsCreated()) return;
    ShowControlBar(m_wndCoordBar, show);
}
