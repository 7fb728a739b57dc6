// The Qt windows under a display: the main frame with its menus, tool bars
// and status bar, dialogs and sheets driven through their widgets, boxes,
// the loop with posted work, timers and idle passes, and exceptions in
// handlers.  Skipped without a display.
#include <gtest/gtest.h>

#include <locale.h>
#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "platform/ui/application.h"
#include "platform/ui/color_dialog.h"
#include "platform/ui/dialog.h"
#include "platform/ui/doc_template.h"
#include "platform/ui/document.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/form_view.h"
#include "platform/ui/frame.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/qt/qt_test_driver.h"
#include "platform/ui/qt/qt_ui.h"
#include "platform/ui/sizing_bar.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/view.h"
#include "tests/platform/ui/gui_test_support.h"

namespace {

using namespace platform;
namespace drv = platform::qt::testing;

// Hello counts its runs, Toggle flips a check mark, and Grey is disabled by its update handler, so
// its command handler can stay empty.
constexpr CommandId kCmdHello = 40001;
constexpr CommandId kCmdToggle = 40002;
constexpr CommandId kCmdGrey = 40003;

// Records what the Qt window passes on to the view, so a test can drive the widget and then
// compare the events in their order.
class GuiView : public View {
public:
    int paints = 0;
    int clicks = 0;
    Point lastClick;
    bool throwOnClick = false;
    std::vector<std::pair<unsigned, unsigned>> keys;  // key, flags
    std::string chars;
    void OnPaint() override { ++paints; }
    void OnKeyDown(unsigned key, unsigned, unsigned flags) override {
        keys.emplace_back(key, flags);
    }
    // Narrowing to one byte is enough for the ASCII characters the key test types.
    void OnChar(unsigned ch, unsigned, unsigned) override { chars += static_cast<char>(ch); }
    void OnLButtonDown(unsigned, Point p) override {
        // Counted before the throw, so a refused click counts as well: the exception test expects
        // 2 after one refused and one accepted click.
        ++clicks;
        lastClick = p;
        if (throwOnClick) throw std::runtime_error("the view refused the click");
    }
    // Scroll codes with their positions.  The horizontal bar is answered as
    // a scrolling view does (a line is 1, a page the page, the thumb stays
    // where it is dropped); the vertical one is left as it is.
    Point size;
    std::vector<std::pair<unsigned, int>> hscrolls;
    std::vector<std::pair<unsigned, int>> vscrolls;
    void OnSize(unsigned, int cx, int cy) override { size = {cx, cy}; }
    void OnHScroll(unsigned code, int position) override {
        hscrolls.emplace_back(code, position);
        // Line and page codes arrive with position 0, so the step starts from the stored position:
        // 40 becomes 41 after a line forward, and a page of 10 back from there gives 31.
        ScrollBarInfo info = GetScrollInfo(SB_HORZ);
        if (code == SB_LINELEFT) info.pos -= 1;
        if (code == SB_LINERIGHT) info.pos += 1;
        if (code == SB_PAGELEFT) info.pos -= info.page;
        if (code == SB_PAGERIGHT) info.pos += info.page;
        if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) info.pos = position;
        // Needs no range check of its own, since SetScrollInfo limits the position. Codes without
        // a branch above write the old position back.
        SetScrollInfo(SB_HORZ, info);
    }
    void OnVScroll(unsigned code, int position) override { vscrolls.emplace_back(code, position); }
};

// A child frame whose minimum tests set (0: none of its own).
class GuiFrame : public Frame {
public:
    Point minimum{0, 0};
    // The width alone decides: with x at 0 the info stays as it came, whatever y holds.
    void OnGetMinMaxInfo(MinMaxInfo& info) override {
        if (minimum.x > 0) info.minTrackSize = minimum;
    }
};

// A document whose command table tests fill.
class DocumentWithTable : public Document {
public:
    // Lets a test add handlers from outside, after the template has made the document.
    void Map(CommandId id, std::function<void()> handler) { MapCommand(id, std::move(handler)); }
};

// Main frame with two tool bars docked side by side and a status bar. Its counters and flag tell
// the tests which commands and menu openings reached it, whether they came from a menu, a button
// or a key.
class GuiMainFrame : public MainFrame {
public:
    GuiMainFrame() {
        MapCommand(kCmdHello, [this] { ++hello; });
        MapCommand(kCmdToggle, [this] { toggled = !toggled; });
        MapUpdateUI(kCmdToggle, [this](CmdUI& ui) { ui.SetCheck(toggled); });
        MapCommand(kCmdGrey, [] {});
        MapUpdateUI(kCmdGrey, [](CmdUI& ui) { ui.Enable(false); });
    }
    int OnCreate(const CreateStruct& cs) override {
        // The bars become children of this frame, so the base class has to finish first; its -1 is
        // passed on and no bar is made.
        if (MainFrame::OnCreate(cs) == -1) return -1;
        standard.CreateEx(*this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER,
                          501);
        // Takes the layout registered under the same number, so RegisterResources must have run
        // before the frame is created.
        standard.LoadToolBar(501);
        standard.SetWindowText("Standard");
        second.CreateEx(*this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER, 502);
        second.LoadToolBar(502);
        second.SetWindowText("Second");
        status.Create(*this);
        // The separator entry comes first, which makes it pane 0, the one the test writes its text
        // to.
        status.SetIndicators({ID_SEPARATOR, 101});
        // Docking is allowed for the frame and for both bars before any bar is docked. The second
        // bar is placed relative to the first, so the first must already be docked; the test then
        // finds both on one line.
        EnableDocking(CBRS_ALIGN_ANY);
        standard.EnableDocking(CBRS_ALIGN_ANY);
        second.EnableDocking(CBRS_ALIGN_ANY);
        DockControlBar(standard, DockSide::Top);
        DockControlBarNextTo(second, standard);
        return 0;
    }
    void OnInitMenu(Menu& menu) override {
        // The count goes into the label, so reading "&Hallo 1" after the first opening shows that
        // this ran once for it.
        ++initMenus;
        // The frame renames an item when the menu bar opens.
        menu.SetMenuItemText(kCmdHello, MF_BYCOMMAND, "&Hallo " + std::to_string(initMenus));
    }
    ToolBar standard;
    ToolBar second;
    StatusBar status;
    int hello = 0;
    bool toggled = false;
    int initMenus = 0;
};

// Registers menus, tool bars and keys under the numbers that LoadFrame, LoadToolBar and the
// document template ask for later, which is why GuiApp calls it first. Each GuiApp registers the
// same numbers again.
void RegisterResources() {
    Menu bar;
    Menu& file = bar.AddPopup("&Datei");
    file.Add(kCmdHello, "&Hallo\tF7");
    file.AddSeparator();
    file.Add(kCmdToggle, "&Umschalten");
    // The separator counts as an item, so this popup is item 3 of the menu and the test opens it
    // by the path {0, 3}.
    Menu& more = file.AddPopup("&Mehr");
    more.Add(kCmdGrey, "&Grau");
    bar.AddPopup("&Ansicht").Add(ID_WINDOW_TILE_VERT, "&Nebeneinander");
    RegisterMenuResource(128, bar);
    RegisterMenuResource(129, bar);
    // Makes a black-edged picture of 16 by 15 pixels, the button size given in both layouts.
    const auto square = [](uint32_t colour) {
        return ImageFromRows(
            {"xxxxxxxxxxxxxxxx", "x..............x", "x..............x", "x..............x",
             "x..............x", "x..............x", "x..............x", "x..............x",
             "x..............x", "x..............x", "x..............x", "x..............x",
             "x..............x", "x..............x", "xxxxxxxxxxxxxxxx"},
            {{'x', 0xFF000000u}, {'.', colour}});
    };
    ToolBarLayout standard{501, {16, 15}, {kCmdHello, ID_SEPARATOR, kCmdToggle}, {}};
    // One picture for each button and none for the separator, so two pictures serve the three
    // entries.
    standard.bitmap = JoinImages({square(0xFFFF0000u), square(0xFF00FF00u)});
    RegisterToolBarLayout(standard);
    RegisterToolBarLayout(ToolBarLayout{502, {16, 15}, {kCmdGrey}, {}});
    // VK_F1 + 6 is F7, the key the menu text shows behind its tab. The menu text alone does not
    // bind the key.
    RegisterAccelerators(128, {{VK_F1 + 6, 0, kCmdHello}});
}

// Application on the Qt backend with the main frame shown and message boxes recorded. The steps of
// the constructor build on each other: resources and backend have to be in place before LoadFrame
// makes the windows.
class GuiApp : public Application {
public:
    GuiApp() : Application("GUI") {
        RegisterResources();
        platform::qt::InstallQtBackend(*this);
        // Comes after InstallQtBackend, which brings Qt's own boxes: the recording ones replace
        // them, so an error box does not stop a test to wait for a click.
        MessageBoxService::SetBackend(boxes);
        docTemplate = &AddDocTemplate(std::make_unique<DocTemplate>(
            129, "\nTest\nTest\n\n\n\n", [] { return std::make_unique<DocumentWithTable>(); },
            [] { return std::make_unique<GuiFrame>(); },
            [] { return std::make_unique<GuiView>(); }));
        auto main = std::make_unique<GuiMainFrame>();
        // Taken before the move, since the unique_ptr is empty afterwards and the application owns
        // the frame.
        frame = main.get();
        SetMainWnd(std::move(main));
        frame->LoadFrame(128, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr);
        frame->ShowWindow(true);
        drv::ProcessEvents();
    }
    // The service is static and outlives this object, so the boxes of a finished test are taken
    // out of it.
    ~GuiApp() override { MessageBoxService::SetBackend(nullptr); }

    // Members are initialised before the constructor body runs, so the boxes exist when the body
    // hands them to the service. Tests read the recorded boxes through this same pointer.
    std::shared_ptr<HeadlessMessageBoxes> boxes = std::make_shared<HeadlessMessageBoxes>();
    DocTemplate* docTemplate = nullptr;
    GuiMainFrame* frame = nullptr;
};

class QtBackendTest : public ::testing::Test {
protected:
    // GTEST_SKIP in SetUp also keeps the test body from running, so without a display no GuiApp is
    // made.
    void SetUp() override { CORVANE_REQUIRE_DISPLAY(); }
};

// A plain TEST, because the fixture's SetUp would start Qt before LC_ALL is set. Qt starts once
// per process, so the test shows something only as long as no earlier test has started it; keep it
// ahead of the others.
TEST(QtLocale, TheProcessKeepsTheCNumberFormatsUnderAGermanUser) {
    // Qt takes the process locale from the environment; the program's own
    // number texts must not follow it.
    locale_t german = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
    // The locale is made just to see whether the system has it. Without it the setting below would
    // change nothing and the test would pass without having checked anything.
    if (german == static_cast<locale_t>(nullptr)) GTEST_SKIP() << "de_DE.UTF-8 is not generated";
    freelocale(german);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    CORVANE_REQUIRE_DISPLAY();
    // Qt has read the environment by now, and the tests that follow should not inherit the
    // setting.
    unsetenv("LC_ALL");
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char text[16];
    // With German number formats this would print "1,50", and strtod below would stop at the point
    // and return 2.
    std::snprintf(text, sizeof text, "%.2f", 1.5);
    EXPECT_STREQ(text, "1.50");
    EXPECT_DOUBLE_EQ(std::strtod("2.25", nullptr), 2.25);
}

TEST_F(QtBackendTest, MainFrameShowsMenusToolBarsAndStatusBarAndRunsTheirCommands) {
    GuiApp app;
    GuiMainFrame& f = *app.frame;
    EXPECT_TRUE(drv::ReadWidget(f).visible);
    EXPECT_EQ(drv::MenuBarTitles(), (std::vector<std::string>{"&Datei", "&Ansicht"}));

    // Opening the menu runs OnInitMenu once and update-UI for the popup.
    auto items = drv::OpenMenu({0});
    // The four items are Hello, the separator, Toggle and the popup with Grey in it.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].text, "&Hallo 1");
    EXPECT_TRUE(items[0].enabled);
    EXPECT_TRUE(items[1].separator);
    EXPECT_FALSE(items[2].checked);
    EXPECT_TRUE(items[3].popup);
    const auto more = drv::OpenMenu({0, 3});
    ASSERT_EQ(more.size(), 1u);
    EXPECT_FALSE(more[0].enabled);  // greyed by its update handler

    EXPECT_TRUE(drv::ChooseMenuItem(kCmdHello));
    EXPECT_EQ(f.hello, 1);
    EXPECT_TRUE(drv::ChooseMenuItem(kCmdToggle));
    EXPECT_TRUE(f.toggled);
    // The driver reports false for an item that cannot be chosen, so a greyed command cannot be
    // run from the menu.
    EXPECT_FALSE(drv::ChooseMenuItem(kCmdGrey));
    // The menu is opened again because the check mark is set by the update handler when the popup
    // opens.
    EXPECT_TRUE(drv::OpenMenu({0})[2].checked);

    // Tool bars: one line, bitmaps, states from update-UI on idle.
    drv::ProcessEvents(50);
    EXPECT_EQ(drv::ToolBarLines(f),
              (std::vector<std::vector<std::string>>{{"Standard", "Second"}}));
    const auto buttons = drv::ToolButtons(f.standard);
    // The layout has three entries, but the separator is not listed as a button, so index 1 is
    // Toggle.
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_TRUE(buttons[0].hasIcon);
    EXPECT_TRUE(buttons[1].checked);
    EXPECT_FALSE(drv::ToolButtons(f.second)[0].enabled);
    EXPECT_TRUE(drv::ClickToolButton(f.standard, kCmdHello));
    EXPECT_EQ(f.hello, 2);

    // An accelerator of the frame's table.
    drv::PressKey(f, VK_F1 + 6);
    // The third run: the first came from the menu, the second from the tool button, this one from
    // the key.
    EXPECT_EQ(f.hello, 3);

    // The status bar shows the model's panes.
    f.status.SetPaneText(0, "Bereit");
    EXPECT_EQ(drv::StatusPaneTexts(f.status)[0], "Bereit");
}

TEST_F(QtBackendTest, ChildFramesTileAndTheirViewsGetPaintAndMouse) {
    GuiApp app;
    Document* a = app.docTemplate->OpenDocumentFile(nullptr, true);
    Document* b = app.docTemplate->OpenDocumentFile(nullptr, true);
    ASSERT_TRUE(a && b);
    drv::ProcessEvents(100);
    auto* va = static_cast<GuiView*>(a->GetViews().front());
    auto* vb = static_cast<GuiView*>(b->GetViews().front());
    EXPECT_TRUE(drv::ReadWidget(*va).visible);
    // One child frame may cover the other, so it is left open which of the two views was painted.
    EXPECT_GT(va->paints + vb->paints, 0);
    // The document opened last has the active frame.
    EXPECT_EQ(app.frame->MDIGetActive(), vb->GetParentFrame());

    // Tiling side by side: the model's rectangles reach the windows.
    app.frame->SendCommand(ID_WINDOW_TILE_VERT);
    drv::ProcessEvents(50);
    const Rect ra = drv::ReadWidget(*va->GetParentFrame()).geometry;
    const Rect rb = drv::ReadWidget(*vb->GetParentFrame()).geometry;
    EXPECT_EQ(ra.top, rb.top);
    // Tiled frames may meet in one shared column of pixels, hence the + 1; a larger overlap fails.
    EXPECT_LE(ra.right, rb.left + 1);
    // The view's size follows its frame.
    EXPECT_GT(va->GetWindowRect().Width(), 10);

    drv::Mouse(*va, drv::MouseAction::Press, {7, 9});
    EXPECT_EQ(va->clicks, 1);
    EXPECT_EQ(va->lastClick, (Point{7, 9}));

    // Closing a child frame through its window closes the document.
    a->OnCloseDocument();
    drv::ProcessEvents(50);
    EXPECT_EQ(app.docTemplate->GetDocuments().size(), 1u);
}

// A child frame the program placed gets its place back whenever its
// minimum allows again, also after it once stood there: a minimum too large
// for a moment (a bar measured before its layout) must not leave the frame
// wider than the program placed it, whatever the order of the two.
TEST_F(QtBackendTest, AChildFrameGetsItsPlaceBackWheneverItsMinimumAllows) {
    GuiApp app;
    Document* doc = app.docTemplate->OpenDocumentFile(nullptr, true);
    ASSERT_NE(doc, nullptr);
    auto* frame = static_cast<GuiFrame*>(doc->GetViews().front()->GetParentFrame());
    const Rect place{300, 0, 600, 400};
    frame->MoveWindow(place, true);
    drv::ProcessEvents(50);
    // An ASSERT, since the rounds below compare with this place and would mean nothing if the
    // first move had not reached the window.
    ASSERT_EQ(drv::ReadWidget(*frame).geometry, place);
    for (int round = 0; round < 3; ++round) {
        // The place runs from 300 to 600 and so is 300 wide: a minimum of 800 forces the frame to
        // grow, and the later 100 fits into the place again.
        frame->minimum = {800, 100};
        // Writing the field tells nobody. Setting the title gives the frame a reason to ask for
        // its minimum again, and the round number makes each title differ from the one before.
        frame->SetWindowText("wide " + std::to_string(round));
        drv::ProcessEvents(50);
        EXPECT_GE(drv::ReadWidget(*frame).geometry.Width(), 800) << round;
        frame->minimum = {100, 100};
        frame->SetWindowText("narrow " + std::to_string(round));
        drv::ProcessEvents(50);
        EXPECT_EQ(drv::ReadWidget(*frame).geometry, place) << round;
        // The framework's rectangle is checked beside the Qt widget's, because the two could drift
        // apart while each looks right alone.
        EXPECT_EQ(frame->GetWindowRect(), place) << round;
    }
}

// A view's scroll bars: the client area is what they leave, they show the
// window's values, and clicks and drags on them reach the view as scroll
// codes; the view, not the bar, decides where the thumb stays.
TEST_F(QtBackendTest, ViewScrollBarsShowTheWindowsValuesAndSendScrollCodes) {
    GuiApp app;
    Document* doc = app.docTemplate->OpenDocumentFile(nullptr, true);
    ASSERT_NE(doc, nullptr);
    auto* view = static_cast<GuiView*>(doc->GetViews().front());
    drv::ProcessEvents(100);
    EXPECT_FALSE(drv::ReadScrollBar(*view, SB_HORZ).exists);
    // Removes no style and adds both; the check before it shows that the view has no horizontal
    // bar until the style asks for one.
    view->ModifyStyle(0, WS_HSCROLL | WS_VSCROLL);
    drv::ProcessEvents(50);
    const auto h = drv::ReadScrollBar(*view, SB_HORZ);
    const auto v = drv::ReadScrollBar(*view, SB_VERT);
    ASSERT_TRUE(h.visible && v.visible);
    const Rect whole = view->GetWindowRect();
    const Rect client = view->GetClientRect();
    EXPECT_GT(v.geometry.Width(), 5);
    // The vertical bar costs the client area width, the horizontal one height. OnSize has to
    // report the reduced size as well, or the view would lay itself out under its bars.
    EXPECT_EQ(client.Width(), whole.Width() - v.geometry.Width());
    EXPECT_EQ(client.Height(), whole.Height() - h.geometry.Height());
    EXPECT_EQ(view->size, (Point{client.Width(), client.Height()}));
    // The bars are placed in the view's own coordinates, so each begins exactly where the client
    // area ends.
    EXPECT_EQ(h.geometry.top, client.Height());
    EXPECT_EQ(v.geometry.left, client.Width());

    // Range 0..99 with a page of 10: the thumb runs from 0 to 90.
    EXPECT_EQ(view->SetScrollInfo(SB_HORZ, {0, 99, 10, 95}), 90);
    auto hs = drv::ReadScrollBar(*view, SB_HORZ);
    EXPECT_EQ((std::vector<int>{hs.minimum, hs.maximum, hs.pageStep, hs.value}),
              (std::vector<int>{0, 90, 10, 90}));
    EXPECT_TRUE(hs.enabled);
    // A page over the whole range leaves nothing to scroll.
    view->SetScrollInfo(SB_VERT, {-50, 50, 101, 0});
    EXPECT_FALSE(drv::ReadScrollBar(*view, SB_VERT).enabled);

    using Codes = std::vector<std::pair<unsigned, int>>;
    view->SetScrollInfo(SB_HORZ, {0, 99, 10, 40});
    ASSERT_TRUE(drv::ClickScrollBar(*view, SB_HORZ, drv::ScrollBarPart::LineForward));
    // A click sends its code and then SB_ENDSCROLL, both with position 0; the new value 41 comes
    // from the view's answer.
    EXPECT_EQ(view->hscrolls, (Codes{{SB_LINERIGHT, 0}, {SB_ENDSCROLL, 0}}));
    EXPECT_EQ(drv::ReadScrollBar(*view, SB_HORZ).value, 41);
    view->hscrolls.clear();
    ASSERT_TRUE(drv::ClickScrollBar(*view, SB_HORZ, drv::ScrollBarPart::PageBack));
    EXPECT_EQ(view->hscrolls, (Codes{{SB_PAGELEFT, 0}, {SB_ENDSCROLL, 0}}));
    EXPECT_EQ(drv::ReadScrollBar(*view, SB_HORZ).value, 31);

    // A bar the view leaves alone keeps its thumb.
    view->SetScrollInfo(SB_VERT, {0, 199, 50, 20});
    ASSERT_TRUE(drv::ClickScrollBar(*view, SB_VERT, drv::ScrollBarPart::PageForward));
    ASSERT_TRUE(drv::ClickScrollBar(*view, SB_VERT, drv::ScrollBarPart::LineBack));
    EXPECT_EQ(view->vscrolls,
              (Codes{{SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}, {SB_LINEUP, 0}, {SB_ENDSCROLL, 0}}));
    EXPECT_EQ(drv::ReadScrollBar(*view, SB_VERT).value, 20);

    // Dragging the thumb tracks it, then drops it where it was let go.
    view->hscrolls.clear();
    ASSERT_TRUE(drv::DragScrollThumb(*view, SB_HORZ, h.geometry.Width() / 4));
    // At least one SB_THUMBTRACK, then SB_THUMBPOSITION and SB_ENDSCROLL. How many track codes
    // come depends on the drag, so just the lower limit and the ends are checked.
    ASSERT_GE(view->hscrolls.size(), 3u);
    const auto& codes = view->hscrolls;
    EXPECT_EQ(codes.front().first, SB_THUMBTRACK);
    EXPECT_EQ(codes[codes.size() - 2].first, SB_THUMBPOSITION);
    EXPECT_EQ(codes.back().first, SB_ENDSCROLL);
    // The entry before the last is the drop. Its position depends on the width of the bar on the
    // screen, so it is compared with what the bar and the view hold afterwards; 31 is where the
    // page step had left the thumb.
    const int dropped = codes[codes.size() - 2].second;
    EXPECT_GT(dropped, 31);
    EXPECT_EQ(drv::ReadScrollBar(*view, SB_HORZ).value, dropped);
    EXPECT_EQ(view->GetScrollPos(SB_HORZ), dropped);

    // The ends, as the bar's context menu reaches them.
    view->hscrolls.clear();
    // The last argument picks the end: true sends SB_BOTTOM, false SB_TOP. The view has no branch
    // for SB_BOTTOM, so the horizontal thumb stays at the dropped position.
    ASSERT_TRUE(drv::ScrollBarToEnd(*view, SB_HORZ, true));
    ASSERT_TRUE(drv::ScrollBarToEnd(*view, SB_VERT, false));
    // Unlike a click on the bar, a jump to the end is not followed by SB_ENDSCROLL.
    EXPECT_EQ(view->hscrolls, (Codes{{SB_BOTTOM, 0}}));
    ASSERT_FALSE(view->vscrolls.empty());
    // The vertical list still holds the codes of the earlier clicks, so just its last entry is
    // compared.
    EXPECT_EQ(view->vscrolls.back(), (std::pair<unsigned, int>{SB_TOP, 0}));
    EXPECT_EQ(drv::ReadScrollBar(*view, SB_HORZ).value, dropped) << "the view stays where it is";
    platform::testing::KeepScreenshot(drv::Grab(*app.frame), "qt-view-scroll-bars.png");
}

// Keys reach the view with the extended-key flag (0x100) as the view code
// expects it: the navigation block's Insert and arrows carry it, the
// keypad's Insert and letters do not; digits come with their characters.
TEST_F(QtBackendTest, KeysCarryTheExtendedFlagOfTheirBlock) {
    GuiApp app;
    Document* doc = app.docTemplate->OpenDocumentFile(nullptr, true);
    drv::ProcessEvents(50);
    auto* view = static_cast<GuiView*>(doc->GetViews().front());
    drv::PressKey(*view, VK_INSERT);
    // The last argument asks for the keypad's key: the same key code then arrives without the
    // 0x100 that the call before it produced.
    drv::PressKey(*view, VK_INSERT, false, false, true);
    drv::PressKey(*view, VK_DELETE, false, false, true);
    drv::PressKey(*view, VK_LEFT);
    drv::PressKey(*view, 'A');
    drv::PressKey(*view, '2');
    const std::vector<std::pair<unsigned, unsigned>> expected = {
        {VK_INSERT, 0x100}, {VK_INSERT, 0}, {VK_DELETE, 0}, {VK_LEFT, 0x100}, {'A', 0}, {'2', 0}};
    EXPECT_EQ(view->keys, expected);
    // The letter arrives as key code 'A' but as character 'a', since no shift key is held; Insert,
    // Delete and the arrow add no character.
    EXPECT_EQ(view->chars, "a2");
}

TEST_F(QtBackendTest, ExceptionInAHandlerIsShownAndTheProgramGoesOn) {
    GuiApp app;
    Document* doc = app.docTemplate->OpenDocumentFile(nullptr, true);
    drv::ProcessEvents(50);
    auto* view = static_cast<GuiView*>(doc->GetViews().front());
    // The view throws while Qt is delivering the mouse event, and Qt does not support exceptions
    // passing through its event handling. The framework has to catch it on the way and turn it
    // into a box.
    view->throwOnClick = true;
    drv::Mouse(*view, drv::MouseAction::Press, {3, 3});
    const auto shown = app.boxes->Shown();
    ASSERT_EQ(shown.size(), 1u);
    // Searched for and not compared as a whole, so the box may put other words around the
    // exception's text.
    EXPECT_NE(shown[0].text.find("the view refused the click"), std::string::npos);
    view->throwOnClick = false;
    drv::Mouse(*view, drv::MouseAction::Press, {4, 4});
    EXPECT_EQ(view->clicks, 2);
}

TEST_F(QtBackendTest, PostedWorkFromAnotherThreadRunsInTheLoopAndEndsIt) {
    GuiApp app;
    std::atomic<bool> ran{false};
    // The post may come before the loop starts or while it is waiting for events; it has to run
    // and end the loop in both cases.
    std::thread worker([&] {
        app.Post([&] {
            ran = true;
            app.Quit(3);
        });
    });
    const int code = app.RunApplication();
    worker.join();
    EXPECT_TRUE(ran);
    // RunApplication returns the code that was given to Quit.
    EXPECT_EQ(code, 3);
}

// Ends the loop from inside its own timer handler, so the test needs no time limit of its own but
// does rely on the timer firing.
class TimerWindow : public Window {
public:
    int fired = 0;
    void OnTimer(unsigned id) override {
        // The id is tested first, so a call for another timer would not be counted.
        if (id == 7 && ++fired == 3) {
            // Killed before Quit, so no fourth call can come while the loop is ending; the test
            // expects exactly three.
            KillTimer(7);
            Application::Current()->Quit(0);
        }
    }
};

TEST_F(QtBackendTest, TimersFireAndIdlePassesRunFromTheLoop) {
    GuiApp app;
    TimerWindow w;
    w.Create(CreateStruct{"timer", {0, 0, 10, 10}, 0, 0, nullptr, nullptr});
    w.SetTimer(7, 10);
    app.RunApplication();
    EXPECT_EQ(w.fired, 3);
    w.DestroyWindow();
}

// ----------------------------------------------------------------- dialogs

constexpr int kEditWidth = 1001;
constexpr int kCheckRoof = 1002;
constexpr int kComboKind = 1003;
constexpr int kListNames = 1004;

// Holds one control for each kind of exchange in GridDlg, with a label and the two buttons that
// close the dialog.
DialogTemplate GridDialog() {
    return DialogTemplate{
        300,
        "Raster",
        {0, 0, 180, 120},
        {
            {ControlKind::Static, IDC_STATIC, "&Breite:", {7, 9, 50, 17}},
            {ControlKind::Edit, kEditWidth, "", {55, 7, 120, 19}, WS_VISIBLE | WS_TABSTOP},
            {ControlKind::CheckBox, kCheckRoof, "&Dach", {7, 25, 100, 35}},
            {ControlKind::DropDownList, kComboKind, "", {7, 40, 120, 90}},
            {ControlKind::ListBox, kListNames, "", {7, 60, 120, 95}},
            {ControlKind::DefPushButton, IDOK, "OK", {20, 100, 70, 114}},
            {ControlKind::PushButton, IDCANCEL, "Abbrechen", {80, 100, 140, 114}},
        }};
}

// Dialog whose members travel to the controls when it opens and back when OK is accepted.
// DoDataExchange serves both directions, so the two cannot differ in which control belongs to
// which member.
class GridDlg : public Dialog {
public:
    GridDlg() : Dialog(GridDialog()) {}
    double width = 1.25;
    bool roof = false;
    int kind = 1;
    // -1 means that no entry is selected.
    int name = -1;
    bool OnInitDialog() override {
        // The lists are filled before the base class call, which moves the members into the
        // controls: selecting kind 1 needs "Rundung" to be in the list already.
        for (const char* k : {"Standard", "Rundung", "Treppe"})
            GetDlgItem(kComboKind)->AddString(k);
        for (const char* n : {"Nord", "Süd"}) GetDlgItem(kListNames)->AddString(n);
        return Dialog::OnInitDialog();
    }
    void DoDataExchange(DataExchange& dx) override {
        DDX_Text(dx, kEditWidth, width);
        // Has to follow the DDX_Text of the same control, because it checks the value just read:
        // 12.5 is above 10 and is refused.
        DDV_MinMaxDouble(dx, width, 0.0, 10.0);
        DDX_Check(dx, kCheckRoof, roof);
        DDX_CBIndex(dx, kComboKind, kind);
        DDX_LBIndex(dx, kListNames, name);
    }
};

TEST_F(QtBackendTest, DialogIsDrivenThroughItsWidgetsBothWays) {
    GuiApp app;
    // The setting is shared by the whole process and is put back after the dialog; the form view
    // test further down reads and types its numbers with a point.
    GetDataExchangeTexts().decimalSeparator = ',';
    GridDlg dlg;
    // The states are copied while the dialog is open, since its widgets are gone once DoModal has
    // returned.
    std::vector<drv::WidgetState> seen;
    // DoModal does not return until the dialog closes, so the steps are handed over beforehand and
    // run when it is up. They have to end by closing it.
    drv::WhenModal([&] {
        // The members reached the widgets, the number in the user's notation.
        seen.push_back(drv::ReadWidget(*dlg.GetDlgItem(kEditWidth)));
        seen.push_back(drv::ReadWidget(*dlg.GetDlgItem(kComboKind)));
        seen.push_back(drv::ReadWidget(dlg));
        drv::TypeText(*dlg.GetDlgItem(kEditWidth), "12,5");
        drv::Click(*dlg.GetDlgItem(IDOK));  // out of range: a box, the dialog stays
        drv::TypeText(*dlg.GetDlgItem(kEditWidth), "2,75");
        drv::Click(*dlg.GetDlgItem(kCheckRoof));
        // Indexes count from 0, so this picks "Treppe" and the next line "Süd".
        drv::ChooseIndex(*dlg.GetDlgItem(kComboKind), 2);
        drv::ChooseIndex(*dlg.GetDlgItem(kListNames), 1);
        seen.push_back(drv::ReadWidget(*dlg.GetDlgItem(kCheckRoof)));
        drv::Click(*dlg.GetDlgItem(IDOK));
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    GetDataExchangeTexts().decimalSeparator = '.';
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].text, "1,25");
    EXPECT_EQ(seen[1].text, "Rundung");
    EXPECT_EQ(seen[1].items.size(), 3u);
    EXPECT_EQ(seen[2].text, "Raster");
    EXPECT_EQ(seen[3].check, 1);
    // Exactly one box: the first OK was refused for 12,5, and the second went through with 2,75.
    ASSERT_EQ(app.boxes->Shown().size(), 1u);
    EXPECT_NE(app.boxes->Shown()[0].text.find("0 and 10"), std::string::npos);
    EXPECT_DOUBLE_EQ(dlg.width, 2.75);
    EXPECT_TRUE(dlg.roof);
    EXPECT_EQ(dlg.kind, 2);
    EXPECT_EQ(dlg.name, 1);
}

TEST_F(QtBackendTest, EscapeCancelsADialogAndItsMembersStay) {
    GuiApp app;
    GridDlg dlg;
    drv::WhenModal([&] {
        drv::TypeText(*dlg.GetDlgItem(kEditWidth), "3");
        // Sent to the edit control and not to the dialog, so the key also has to find its way from
        // the field being typed in to the cancel.
        drv::PressKey(*dlg.GetDlgItem(kEditWidth), VK_ESCAPE);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The 3 stays behind in the control, because cancelling does not copy the controls into the
    // members.
    EXPECT_DOUBLE_EQ(dlg.width, 1.25);
}

// A page with one edit control, numbered 1; the applied counter tells how often the sheet called
// OnApply.
class ZoomPage : public PropertyPage {
public:
    ZoomPage() : PropertyPage(DialogTemplate{201, "Zoom", {}, {{ControlKind::Edit, 1, "", {}}}}) {}
    int zoom = 4;
    int applied = 0;
    void DoDataExchange(DataExchange& dx) override { DDX_Text(dx, 1, zoom); }
    bool OnApply() override {
        ++applied;
        return PropertyPage::OnApply();
    }
};

TEST_F(QtBackendTest, PropertySheetPagesComeWithTheirTabsAndApply) {
    GuiApp app;
    // The sheet takes the pages by reference. Declared before it, they are destroyed after it.
    ZoomPage first;
    ZoomPage second;
    PropertySheet sheet("Einstellungen", app.frame);
    sheet.AddPage(first);
    sheet.AddPage(second);
    bool secondMade = false;
    drv::WhenModal([&] {
        EXPECT_EQ(drv::ActiveModalTitle(), "Einstellungen");
        drv::TypeText(*first.GetDlgItem(1), "7");
        // Marks the page as changed, which has to enable the Apply button; Flush lets the change
        // take effect before that is checked.
        first.SetModified();
        drv::Flush();
        EXPECT_TRUE(sheet.ApplyEnabled());
        sheet.SetActivePage(1);
        // Read at this moment because the page has its window while the sheet is open; the check
        // itself follows after DoModal.
        secondMade = second.IsCreated();
        EXPECT_TRUE(drv::ClickModalButton("OK"));
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_TRUE(secondMade);
    EXPECT_EQ(first.zoom, 7);
    // Apply itself was never pressed, so this one call comes from OK.
    EXPECT_EQ(first.applied, 1);
}

TEST_F(QtBackendTest, MessageBoxesAreShownAsQtBoxes) {
    GuiApp app;
    // As long as the recording boxes of GuiApp are set, no Qt box opens and the steps below would
    // find nothing to act on.
    MessageBoxService::SetBackend(nullptr);
    platform::qt::InstallQtBackend(app);  // the Qt boxes again
    std::vector<std::string> texts;
    std::string title;
    drv::WhenModal([&] {
        title = drv::ActiveModalTitle();
        texts = drv::ActiveModalTexts();
        // The button is found by its caption including the mnemonic sign, while the answer is
        // compared by its id.
        drv::ClickModalButton("&No");
    });
    const auto answer = MessageBoxService::Show("Weiter?\r\nSicher", "Bitte bestätigen",
                                                MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(title, "Bitte bestätigen");
    // The line break goes in as \r\n and has to be shown as a plain \n, without the carriage
    // return.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Weiter?\nSicher"), texts.end());
}

TEST_F(QtBackendTest, FileColourAndContextMenuAnswersAndTheClipboard) {
    GuiApp app;
    // The file dialog: the path the user picks, the extension added by the
    // framework.
    const std::string target = (std::filesystem::current_path() / "plan").string();
    drv::WhenModal([&] { EXPECT_TRUE(drv::AnswerFileDialog(target)); });
    FileDialog save(false, "tkp", "", OFN_OVERWRITEPROMPT, "Projekt (*.tkp)|*.tkp||", app.frame);
    ASSERT_EQ(save.DoModal(), IDOK);
    // The picked name "plan" has no extension, so the default one given to the constructor is
    // appended.
    EXPECT_EQ(save.GetPathName(), target + ".tkp");

    drv::WhenModal([&] { EXPECT_TRUE(drv::AnswerColorDialog(Rgb(10, 200, 30))); });
    // Starts with red, so the expected green can come only from the answer given in the dialog.
    ColorDialog colour(Rgb(255, 0, 0), 0, app.frame);
    ASSERT_EQ(colour.DoModal(), IDOK);
    EXPECT_EQ(colour.GetColor(), Rgb(10, 200, 30));

    // A context menu: its update-UI, the chosen command run.
    Menu context;
    context.Add(kCmdHello, "&Hallo");
    context.Add(kCmdGrey, "&Grau");
    drv::WhenModal([&] { EXPECT_TRUE(drv::ChooseInContextMenu(kCmdHello)); });
    // The chosen id is returned and the command is run on the frame as well: hello goes from 0 to
    // 1.
    EXPECT_EQ(TrackPopupMenu(context, {100, 100}, *app.frame), kCmdHello);
    EXPECT_EQ(app.frame->hello, 1);
    // The frame's update handler greys the item in the Menu object itself, so the state can still
    // be read after the menu has closed.
    EXPECT_TRUE(context.GetMenuState(kCmdGrey, MF_BYCOMMAND) & MF_GRAYED);

    app.Backend().SetClipboardText("Wand 1\t10,5");
    EXPECT_EQ(app.Backend().GetClipboardText(), "Wand 1\t10,5");
}

// Form view with one number field and one button. The field's changes are counted here, while the
// button has no handler in the view.
class CoordForm : public FormView {
public:
    CoordForm()
        : FormView(
              DialogTemplate{163,
                             {},
                             {0, 0, 200, 30},
                             {{ControlKind::Edit, 1403, "", {10, 8, 60, 22}},
                              {ControlKind::PushButton, 1435, "Vorh. Wand", {70, 8, 130, 22}}}}) {
        MapNotify(1403, EN_CHANGE, [this] { ++changes; });
    }
    double x = 1.5;
    int changes = 0;
    void DoDataExchange(DataExchange& dx) override { DDX_Text(dx, 1403, x); }
};

TEST_F(QtBackendTest, AFormViewInAChildFramesBarTakesInputThroughItsWidgets) {
    GuiApp app;
    Document* doc = app.docTemplate->OpenDocumentFile(nullptr, true);
    ASSERT_NE(doc, nullptr);
    Frame* frame = doc->GetViews().front()->GetParentFrame();
    SizingControlBar bar;
    ASSERT_TRUE(
        bar.Create("Koordinaten", *frame, {300, 40}, false, 163, WS_CHILD | WS_VISIBLE | CBRS_TOP));
    auto owned = std::make_unique<CoordForm>();
    CoordForm* form = owned.get();
    doc->AddView(*form);
    CreateStruct cs;
    // The window's parent is the bar, although the frame is the one that will own the view object.
    cs.parent = &bar;
    cs.style = WS_CHILD | WS_VISIBLE;
    ASSERT_TRUE(form->Create(cs));
    // The frame owns the view from here on; form stays a plain pointer to it and is valid until
    // the document is closed below.
    frame->AdoptView(std::move(owned));
    // Called by hand because this view joined a document that was already open. It brings x into
    // the edit control, where the test reads "1.5".
    form->OnInitialUpdate();
    drv::ProcessEvents(50);
    const auto edit = drv::ReadWidget(*form->GetDlgItem(1403));
    EXPECT_TRUE(edit.visible);
    EXPECT_EQ(edit.text, "1.5");
    drv::TypeText(*form->GetDlgItem(1403), "2.25");
    // How many change notices typing causes depends on the widget, so any number above 0 will do.
    EXPECT_GT(form->changes, 0);
    // True copies from the widgets into the members, so the typed 2.25 reaches x.
    EXPECT_TRUE(form->UpdateData(true));
    EXPECT_DOUBLE_EQ(form->x, 2.25);
    // Its button's command goes to the document.
    int previous = 0;
    // The cast holds because the template of GuiApp makes documents of this class.
    static_cast<DocumentWithTable*>(doc)->Map(1435, [&] { ++previous; });
    drv::Click(*form->GetDlgItem(1435));
    EXPECT_EQ(previous, 1);
    // Closed while the bar still exists, as the form's window is a child of it. At the end of the
    // test the local bar is destroyed before the application.
    doc->OnCloseDocument();
    drv::ProcessEvents(20);
}

TEST_F(QtBackendTest, DockingBarsDockShowAndHide) {
    GuiApp app;
    SizingControlBar bar;
    ASSERT_TRUE(bar.Create("Koordinaten", *app.frame, {180, 120}, true, 601,
                           WS_CHILD | WS_VISIBLE | CBRS_LEFT));
    // As with the tool bars, the bar has to permit docking before the frame is asked to dock it.
    bar.EnableDocking(CBRS_ALIGN_ANY);
    app.frame->DockControlBar(bar, DockSide::Left);
    drv::ProcessEvents(50);
    const auto shown = drv::ReadWidget(bar);
    EXPECT_TRUE(shown.visible);
    EXPECT_EQ(shown.text, "Koordinaten");
    app.frame->ShowControlBar(bar, false);
    // Read without processing events first, so hiding has to reach the widget within the call
    // itself.
    EXPECT_FALSE(drv::ReadWidget(bar).visible);
    // The bar is a local object, so its window is taken down here while the frame it is docked in
    // still exists.
    bar.DestroyWindow();
}

}  // namespace
