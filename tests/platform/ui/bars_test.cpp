/*
 * Checks control bars, menus, a form view, common dialogs and the arrangement of MDI child frames
 * by calling their entry points directly, with no user present. Apart from the one on plain menu
 * editing, the tests run on a TestApp and let its main frame, child frames and documents route the
 * commands. Idle processing brings toolbar buttons and status panes up to date, while menu items
 * take their state when a menu is opened. Answers for modal dialogs and context menus are queued
 * at Headless() beforehand, and what was shown is read back there afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework_fixture.h"
#include "platform/ui/color_dialog.h"
#include "platform/ui/form_view.h"
#include "platform/ui/menu.h"
#include "platform/ui/sizing_bar.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/toolbar.h"

namespace platform::testing {
namespace {

constexpr CommandId kGrid = 32828;
// No target maps this command in these tests, so its button and its menu item have to come out
// disabled.
constexpr CommandId kNoHandler = 32829;
constexpr CommandId kMainOnly = 32830;
constexpr CommandId kIndicator = 59500;

class BarsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(toolbar.CreateEx(*app.mainFrame, TBSTYLE_FLAT,
                                     WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER));
        // Separators count as positions. The tests therefore find ID_FILE_NEW at 0, the separator
        // at 1, kGrid at 2 and kNoHandler at 3.
        toolbar.SetButtons({ID_FILE_NEW, ID_SEPARATOR, kGrid, kNoHandler});
        ASSERT_TRUE(status.Create(*app.mainFrame));
        // Pane 0, the ID_SEPARATOR entry, is the one that receives message text. kIndicator is
        // pane 1 and the caps indicator pane 2.
        status.SetIndicators({ID_SEPARATOR, kIndicator, ID_INDICATOR_CAPS});
        // The handler reads level each time it is called, so a test changes the pane by setting
        // level and running idle again, without a new mapping.
        app.mainFrame->MapUpdateUI(
            kIndicator, [this](CmdUI& ui) { ui.SetText("Lage " + std::to_string(level)); });
    }

    // Members are destroyed in reverse order, so declaring app first keeps it and its main frame
    // alive until both bars are gone.
    TestApp app;
    ToolBar toolbar;
    StatusBar status;
    int level = 3;
};

TEST_F(BarsTest, IdleGivesButtonsAndPanesTheirState) {
    app.RunIdle();
    EXPECT_TRUE(toolbar.IsButtonEnabled(0));   // the application creates documents
    EXPECT_FALSE(toolbar.IsButtonEnabled(1));  // a separator is no button
    EXPECT_FALSE(toolbar.IsButtonEnabled(2));  // no document yet handles the grid
    EXPECT_FALSE(toolbar.IsButtonEnabled(3));
    EXPECT_EQ(status.GetPaneText(1), "Lage 3");
    EXPECT_TRUE(status.GetPaneStyle(2) & SBPS_DISABLED);  // no handler: the indicator is off

    TextDoc* doc = app.NewDoc();
    bool grid = true;
    // Mapping the command is what enables button 2. The handler never runs here, so grid stays
    // true and the update handler sets the check to 1.
    doc->MapCommand(kGrid, [&] { grid = !grid; });
    doc->MapUpdateUI(kGrid, [&](CmdUI& ui) { ui.SetCheck(grid ? 1 : 0); });
    level = 4;
    app.RunIdle();
    EXPECT_TRUE(toolbar.IsButtonEnabled(2));
    EXPECT_EQ(toolbar.GetButtonCheck(2), 1);
    EXPECT_EQ(status.GetPaneText(1), "Lage 4");

    FrameOf(*doc)->OnClose();
    // With the frame closed, no document in the chain handles kGrid any more. The idle run lets
    // the button take up that state before it is checked.
    app.RunUntilIdle();
    EXPECT_FALSE(toolbar.IsButtonEnabled(2));
}

TEST_F(BarsTest, ClickSendsCommandOnlyWhenReleasedOnThePressedButton) {
    TextDoc* doc = app.NewDoc();
    int runs = 0;
    doc->MapCommand(kGrid, [&] { ++runs; });
    // A press needs an enabled button, so the idle pass must come after the document has mapped
    // kGrid.
    app.RunIdle();
    const Rect grid = toolbar.GetItemRect(2);
    const Rect other = toolbar.GetItemRect(3);
    const Point inGrid{grid.left + 3, grid.top + 3};
    const Point inOther{other.left + 3, other.top + 3};
    const Rect gap = toolbar.GetItemRect(1);

    toolbar.OnLButtonDown(MK_LBUTTON, inGrid);
    // The press began on button 2 but ends over button 3, so it is dropped and kGrid does not run.
    toolbar.OnLButtonUp(0, inOther);
    EXPECT_EQ(runs, 0);
    toolbar.OnLButtonDown(MK_LBUTTON, inGrid);
    EXPECT_TRUE(toolbar.IsButtonPressed(2));
    toolbar.OnLButtonUp(0, inGrid);
    EXPECT_EQ(runs, 1);
    // Separators and points outside the bar give the same answer, -1, so a caller needs one test
    // for "no button here".
    EXPECT_EQ(toolbar.HitTest({gap.left + 1, gap.top + 1}), -1);
    EXPECT_EQ(toolbar.HitTest({-5, -5}), -1);
    // A disabled button takes no press.
    toolbar.OnLButtonDown(MK_LBUTTON, inOther);
    EXPECT_FALSE(toolbar.IsButtonPressed(3));
}

TEST_F(BarsTest, ButtonsFollowEachOtherAlongTheDockedSide) {
    const Rect first = toolbar.GetItemRect(0);
    // The bar was created with CBRS_GRIPPER, so the first button starts behind the space kept for
    // the gripper and not at 0.
    EXPECT_EQ(first.left, ToolBar::kGripperSpace);
    EXPECT_EQ(first.GetSize(), (Size{23, 22}));
    EXPECT_EQ(toolbar.GetItemRect(1).Width(), ToolBar::kSeparatorWidth);
    EXPECT_EQ(toolbar.GetItemRect(2).left, first.right + ToolBar::kSeparatorWidth);

    // Docking has to be enabled on the frame and on the bar before DockControlBar can succeed.
    app.mainFrame->EnableDocking(CBRS_ALIGN_ANY);
    toolbar.EnableDocking(CBRS_ALIGN_ANY);
    ASSERT_TRUE(app.mainFrame->DockControlBar(toolbar, DockSide::Left));
    // SetButtons replaces the whole list. Without the separator, index 1 is now kGrid and must
    // touch the button before it.
    toolbar.SetButtons({ID_FILE_NEW, kGrid});
    // On the left side the buttons run downwards: the next top equals the previous bottom, and the
    // left edge stays the same.
    EXPECT_EQ(toolbar.GetItemRect(1).top, toolbar.GetItemRect(0).bottom);
    EXPECT_EQ(toolbar.GetItemRect(1).left, toolbar.GetItemRect(0).left);
}

TEST_F(BarsTest, ChildFrameBarCommandsReachMainFrameAndApplication) {
    TextDoc* doc = app.NewDoc();
    TestFrame* child = FrameOf(*doc);
    ToolBar childBar;
    ASSERT_TRUE(childBar.CreateEx(*child));
    childBar.SetButtons({kMainOnly, ID_FILE_NEW});
    int mainRuns = 0;
    app.mainFrame->MapCommand(kMainOnly, [&] { ++mainRuns; });
    app.RunIdle();
    // The document and the child frame do not map kMainOnly, so an enabled button shows that the
    // child bar's route goes on to the main frame. ID_FILE_NEW shows the same for the application.
    EXPECT_TRUE(childBar.IsButtonEnabled(0));
    EXPECT_TRUE(childBar.IsButtonEnabled(1));

    const Point p{childBar.GetItemRect(0).left + 1, childBar.GetItemRect(0).top + 1};
    childBar.OnLButtonDown(MK_LBUTTON, p);
    childBar.OnLButtonUp(0, p);
    EXPECT_EQ(mainRuns, 1);
    EXPECT_TRUE(child->SendCommand(ID_FILE_NEW));
    // One document was opened at the start and ID_FILE_NEW, sent through the child frame, made the
    // second.
    EXPECT_EQ(app.GetDocuments().size(), 2u);
}

TEST_F(BarsTest, MessageTextGoesToTheMainFramesFirstPane) {
    TextDoc* doc = app.NewDoc();
    // The text is set on the child frame but appears in the status bar of the main frame, and the
    // child frame can still read it back.
    FrameOf(*doc)->SetMessageText("Punkt einfügen");
    EXPECT_EQ(status.GetPaneText(0), "Punkt einfügen");
    EXPECT_EQ(FrameOf(*doc)->GetMessageText(), "Punkt einfügen");
}

TEST_F(BarsTest, BarLayoutSurvivesSaveAndLoad) {
    app.SetRegistryKey("Test Company");
    app.mainFrame->EnableDocking(CBRS_ALIGN_ANY);
    toolbar.EnableDocking(CBRS_ALIGN_ANY);
    ASSERT_TRUE(app.mainFrame->DockControlBar(toolbar, DockSide::Right));
    app.mainFrame->ShowControlBar(status, false);
    app.mainFrame->SaveBarState("TopFrame\\Bar");

    // Both settings are changed after the save, so the checks at the end can pass only if
    // LoadBarState really puts the saved ones back.
    ASSERT_TRUE(app.mainFrame->DockControlBar(toolbar, DockSide::Top));
    app.mainFrame->ShowControlBar(status, true);
    // An entry naming a bar that does not exist, and a side out of range.
    app.WriteProfileInt("TopFrame\\Bar-Summary", "Bars", 4);
    // The count of 4 written above makes this entry and the next part of the set to load. The
    // unknown ID must not stop the loading of the others.
    app.WriteProfileInt("TopFrame\\Bar-Bar2", "BarID", 4711);
    // This entry names the toolbar a second time, with a side that does not exist. The toolbar
    // must still end up on the right, as it was saved.
    app.WriteProfileInt("TopFrame\\Bar-Bar3", "BarID", toolbar.GetDlgCtrlID());
    app.WriteProfileInt("TopFrame\\Bar-Bar3", "Docking", 99);

    app.mainFrame->LoadBarState("TopFrame\\Bar");
    EXPECT_EQ(toolbar.GetDockSide(), DockSide::Right);
    EXPECT_FALSE(status.IsShown());
    EXPECT_TRUE(toolbar.IsShown());
}

TEST_F(BarsTest, LayoutGivesBarsTheirSidesAndTheRestToTheViews) {
    app.mainFrame->MoveWindow({0, 0, 800, 600});
    // The toolbar's own height is asked for, not written as a number, so the expected rectangles
    // follow if the button size changes.
    const int toolHeight = toolbar.CalcFixedLayout(false, true).cy;
    EXPECT_EQ(toolbar.GetWindowRect(), (Rect{0, 0, 800, toolHeight}));
    const Rect statusRect = status.GetWindowRect();
    EXPECT_EQ(statusRect.bottom, 600);
    // A Rect holds left, top, right and bottom edges. The MDI area therefore runs from the
    // toolbar's lower edge to the status bar's upper edge, over the full width of 800.
    EXPECT_EQ(app.mainFrame->GetMdiClientRect(), (Rect{0, toolHeight, 800, statusRect.top}));

    // In a child frame the view takes what the frame's own bars leave.
    TextDoc* doc = app.NewDoc();
    TestFrame* child = FrameOf(*doc);
    ToolBar childBar;
    child->EnableDocking(CBRS_ALIGN_ANY);
    ASSERT_TRUE(childBar.CreateEx(*child, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_LEFT));
    childBar.SetButtons({kGrid});
    // Sizing the frame after the bar has its buttons makes the layout work with the bar's final
    // width.
    child->MoveWindow({0, 0, 400, 300});
    const Rect viewRect = FirstView(*doc)->GetWindowRect();
    EXPECT_EQ(viewRect, (Rect{childBar.GetWindowRect().right, 0, 400, 300}));
    // Hiding the bar gives its room to the view.
    child->ShowControlBar(childBar, false);
    // There is no MoveWindow between hiding the bar and this check, so ShowControlBar must lay out
    // the frame again by itself.
    EXPECT_EQ(FirstView(*doc)->GetWindowRect(), (Rect{0, 0, 400, 300}));
}

TEST_F(BarsTest, DockingNeedsFrameAndBarToAgree) {
    app.mainFrame->EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
    toolbar.EnableDocking(CBRS_ALIGN_ANY);
    // The bar would accept any side, but the frame allows top and bottom only. The refusal leaves
    // the bar where it was.
    EXPECT_FALSE(app.mainFrame->DockControlBar(toolbar, DockSide::Left));
    EXPECT_EQ(toolbar.GetDockSide(), DockSide::Top);
    EXPECT_TRUE(app.mainFrame->DockControlBar(toolbar, DockSide::Bottom));
    // A successful docking replaces the alignment bits in the bar's style: the bottom bit is set
    // and the old top bit is cleared.
    EXPECT_TRUE(toolbar.GetBarStyle() & CBRS_ALIGN_BOTTOM);
    EXPECT_FALSE(toolbar.GetBarStyle() & CBRS_ALIGN_TOP);
}

TEST(SizingBar, SizesRespectTheMinimumAndComeBackFromTheProfile) {
    TestApp app;
    app.SetRegistryKey("Test Company");
    SizingControlBar bar;
    // The number 163 is the bar's ID and becomes part of its profile key, as in
    // "TopView-SCBar-163" below.
    ASSERT_TRUE(bar.Create("Coordinates", *app.mainFrame, {400, 74}, false, 163));
    bar.SetMinSize({310, 10});
    // Each dimension is limited by itself: the width 100 is below 310 and is raised to 310, while
    // the height 90 is above 10 and stays.
    bar.UserResize({100, 90});
    EXPECT_EQ(bar.GetHorzSize(), (Size{310, 90}));
    // Docked at the top it spans the frame and takes its own height.
    EXPECT_EQ(bar.GetWindowRect(), (Rect{0, 0, app.mainFrame->GetClientRect().Width(), 90}));
    bar.SaveState("TopView");

    SizingControlBar again;
    // The second bar has the same ID, so it finds the entry that the first one saved. Before
    // loading it would have the size {400, 74}.
    ASSERT_TRUE(again.Create("Coordinates", *app.mainFrame, {400, 74}, false, 163));
    again.LoadState("TopView");
    EXPECT_EQ(again.GetHorzSize(), (Size{310, 90}));
    // Nonsense in the profile keeps the present size.
    app.WriteProfileInt("TopView-SCBar-163", "sizeVertCX", -5);
    again.LoadState("TopView");
    // UserResize changed only the horizontal size of the first bar, so the vertical size is still
    // the {400, 74} passed to Create.
    EXPECT_EQ(again.GetVertSize(), (Size{400, 74}));
}

// ---------------------------------------------------------------------------
// Menus

Menu DocumentMenu() {
    // The tests address these popups by position: &Datei is 0, &Bearbeiten 1 and &Ansicht 2.
    // Inside &Ansicht the grid item is 0, the separator 1 and the nested popup 2. A new entry in
    // between would shift those numbers.
    Menu menu;
    Menu& file = menu.AddPopup("&Datei");
    file.Add(ID_FILE_NEW, "&Neu\tStrg+N").Add(ID_FILE_SAVE, "&Speichern\tStrg+S");
    Menu& edit = menu.AddPopup("&Bearbeiten");
    edit.Add(ID_EDIT_UNDO, "&Rückgängig\tStrg+Z");
    Menu& view = menu.AddPopup("&Ansicht");
    view.Add(kGrid, "&Raster").AddSeparator();
    view.AddPopup("&Fassaden-Editor").Add(32790, "Alle an&zeigen");
    return menu;
}

TEST(Menus, PopupItemsTakeTheirStateWhenOpened) {
    TestApp app;
    // The menu is registered under the template's ID before the document is opened, so that the
    // new child frame can get it.
    RegisterMenuResource(kTemplateId, DocumentMenu());
    TextDoc* doc = app.NewDoc();
    bool grid = false;
    doc->MapCommand(kGrid, [] {});
    doc->MapUpdateUI(kGrid, [&](CmdUI& ui) { ui.SetCheck(grid); });
    app.mainFrame->MapUpdateUI(
        ID_EDIT_UNDO, [](CmdUI& ui) { ui.SetText("&Rückgängig: Punkt einfügen\tStrg+Z"); });

    Menu* bar = app.mainFrame->OpenMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar, FrameOf(*doc)->GetMenu());  // the active child's menu
    // The value changes after the menu bar was opened and before the popup is. The check mark
    // below shows that the state is fetched by OpenPopup.
    grid = true;
    Menu* view = app.mainFrame->OpenPopup(2);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetMenuState(kGrid, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(view->GetMenuState(1, MF_BYPOSITION), MF_SEPARATOR);
    Menu* edit = app.mainFrame->OpenPopup(1);
    // Undo has an update handler that leaves it enabled, with new text.
    EXPECT_EQ(edit->GetMenuString(ID_EDIT_UNDO, MF_BYCOMMAND),
              "&Rückgängig: Punkt einfügen\tStrg+Z");
    // A state of 0 means enabled and unchecked. No target maps the undo command here, so the
    // update handler alone keeps the item from being grey.
    EXPECT_EQ(edit->GetMenuState(0, MF_BYPOSITION), 0u);
    EXPECT_TRUE(app.mainFrame->ChooseMenuItem(kGrid));
}

TEST(Menus, MaximisedChildShiftsTheProgramsPopupsRight) {
    TestApp app;
    RegisterMenuResource(kTemplateId, DocumentMenu());
    TextDoc* doc = app.NewDoc();
    Frame* child = FrameOf(*doc);

    app.mainFrame->MDIMaximize(child);
    // Maximising puts the child's system menu at position 0. The three popups become four entries
    // and &Ansicht moves from 2 to 3, so positions taken earlier no longer fit.
    Menu* bar = app.mainFrame->OpenMenuBar();
    EXPECT_EQ(bar->GetMenuItemCount(), 4);
    EXPECT_EQ(bar->GetMenuString(3, MF_BYPOSITION), "&Ansicht");
    EXPECT_EQ(bar->GetMenuState(0, MF_BYPOSITION) & MF_SYSMENU, MF_SYSMENU);

    app.mainFrame->MDIRestore(child);
    // The bar is fetched again because the system menu goes away with the restore, which moves
    // &Ansicht back to position 2.
    bar = app.mainFrame->OpenMenuBar();
    EXPECT_EQ(bar->GetMenuItemCount(), 3);
    EXPECT_EQ(bar->GetMenuString(2, MF_BYPOSITION), "&Ansicht");
}

TEST(Menus, EditingItemsByPositionAndCommand) {
    Menu menu = DocumentMenu();
    // The pointer leads into the local menu, so changes made through view are seen by the later
    // calls on menu.
    Menu* view = menu.GetSubMenu(2);
    // The sub-menu keeps its items when its caption changes.
    EXPECT_TRUE(view->SetMenuItemText(2, MF_BYPOSITION, "3 Rüstbahn-Einstellungen"));
    ASSERT_NE(view->GetSubMenu(2), nullptr);
    EXPECT_EQ(view->GetSubMenu(2)->GetMenuItemCount(), 1);
    // The return value is the state before the call, and 0 says that the item was not grey. The
    // new state, read next, also carries MF_POPUP.
    EXPECT_EQ(view->EnableMenuItem(2, MF_BYPOSITION | MF_GRAYED), 0u);
    EXPECT_EQ(view->GetMenuState(2, MF_BYPOSITION), MF_POPUP | MF_GRAYED);

    // Wall items: remove a range, insert by position, mark one as radio.
    Menu* walls = view->GetSubMenu(2);
    // The new items go to positions 0, 1 and 2, ahead of the entry 32790 that the popup already
    // holds.
    for (CommandId id : {30001u, 30002u, 30003u})
        walls->InsertMenu(id - 30001, MF_BYPOSITION, id, "Wand");
    // Counting down keeps the remaining positions valid, since a removal shifts only the items
    // behind it. From 30001, 30002, 30003, 32790 the loop removes positions 2 and 0 and leaves
    // 30002 and 32790.
    for (int pos = walls->GetMenuItemCount() - 1; pos >= 0; --pos) {
        const CommandId id = walls->GetMenuItemID(pos);
        if (id >= 30000 && id <= 30999 && id != 30002) walls->RemoveMenu(pos, MF_BYPOSITION);
    }
    EXPECT_EQ(walls->GetMenuItemCount(), 2);
    // The call is made on the top menu although the item sits two popups deeper, so a search by
    // command goes through the sub-menus.
    EXPECT_TRUE(menu.CheckMenuRadioItem(30000, 31000, 30002, MF_BYCOMMAND));
    EXPECT_EQ(menu.GetMenuState(30002, MF_BYCOMMAND), MF_CHECKED | MFT_RADIOCHECK);
    // The range is valid but holds no item 30009, so the call fails.
    EXPECT_FALSE(menu.CheckMenuRadioItem(30000, 31000, 30009, MF_BYCOMMAND));
    EXPECT_EQ(menu.GetMenuState(4711, MF_BYCOMMAND), kMenuNotFound);
    EXPECT_FALSE(menu.RemoveMenu(17, MF_BYPOSITION));
    EXPECT_EQ(menu.GetMenuItemID(0), kMenuNotFound);  // a popup has no command
}

TEST(Menus, ContextMenuRunsTheChosenCommandThroughTheView) {
    TestApp app;
    TextDoc* doc = app.NewDoc();
    int runs = 0;
    doc->MapCommand(kGrid, [&] { ++runs; });
    Menu popup;
    popup.Add(kGrid, "&Raster").Add(kNoHandler, "Nichts");
    RecordingView* view = FirstView(*doc);

    // The answer must be queued first, because TrackPopupMenu asks for it during the call.
    Headless().QueuePopupMenuAnswer(kGrid);
    // The call returns the chosen ID and also runs the command. Only the view is passed in, and
    // the document's handler is reached from there.
    EXPECT_EQ(TrackPopupMenu(popup, {100, 100}, *view), kGrid);
    EXPECT_EQ(runs, 1);
    // An item no one handles is grey and cannot be chosen.
    Headless().QueuePopupMenuAnswer(kNoHandler);
    EXPECT_EQ(TrackPopupMenu(popup, {100, 100}, *view), 0u);
    EXPECT_EQ(popup.GetMenuState(kNoHandler, MF_BYCOMMAND), MF_GRAYED);
    // The refused choice counts as well, since the menu was shown both times.
    EXPECT_EQ(Headless().ShownPopupMenus().size(), 2u);
}

// ---------------------------------------------------------------------------
// A form view in a bar

enum : int { IDC_X = 1403, IDC_PREV = 1435 };

class CoordForm : public FormView {
public:
    CoordForm()
        : FormView(DialogTemplate{
              163,
              {},
              {0, 0, 400, 74},
              {{ControlKind::Edit, IDC_X, "", {10, 10, 60, 24}},
               {ControlKind::PushButton, IDC_PREV, "Vorh. Wand", {70, 10, 130, 24}}}}) {
        // The count covers the edit field's change notifications since construction, which lets
        // the test see whether filling the field by program adds to it.
        MapNotify(IDC_X, EN_CHANGE, [this] { ++changes; });
    }
    double x = 1.5;
    int changes = 0;
    std::vector<long> hints;
    // One exchange function serves both directions: it fills the field from x on the initial
    // update and reads it back into x on UpdateData(true).
    void DoDataExchange(DataExchange& dx) override { DDX_Text(dx, IDC_X, x); }
    void OnUpdate(View*, long hint, void*) override { hints.push_back(hint); }
};

TEST(FormViews, FormInABarIsAViewOfTheDocument) {
    TestApp app;
    TextDoc* doc = app.NewDoc();
    TestFrame* frame = FrameOf(*doc);
    SizingControlBar bar;
    ASSERT_TRUE(bar.Create("Coordinates", *frame, {400, 74}, false, 163));
    auto owned = std::make_unique<CoordForm>();
    // The plain pointer is taken now because owned is empty once it has been moved into AdoptView.
    CoordForm* form = owned.get();
    // The form is attached to the document first, then created as a child window of the bar,
    // handed to the frame and finally given its initial update.
    doc->AddView(*form);
    CreateStruct cs;
    cs.parent = &bar;
    cs.style = WS_CHILD | WS_VISIBLE;
    ASSERT_TRUE(form->Create(cs));
    frame->AdoptView(std::move(owned));
    form->OnInitialUpdate();
    EXPECT_EQ(form->GetDlgItem(IDC_X)->GetWindowText(), "1.5");
    EXPECT_EQ(form->GetParentFrame(), frame);

    doc->UpdateAllViews(FirstView(*doc), 11);
    // The initial update recorded the 0 and UpdateAllViews the 11. The first view is passed as the
    // sender, and the form is still told.
    EXPECT_EQ(form->hints, (std::vector<long>{0, 11}));

    form->GetDlgItem(IDC_X)->UserType("2.25");
    // Exactly one notification has come since construction, so filling in "1.5" at the start did
    // not count. The typed text reaches x only through UpdateData.
    EXPECT_EQ(form->changes, 1);
    EXPECT_TRUE(form->UpdateData(true));
    EXPECT_DOUBLE_EQ(form->x, 2.25);

    // Its button's command goes along the form's own chain: the document.
    int prev = 0;
    doc->MapCommand(IDC_PREV, [&] { ++prev; });
    form->ClickButton(IDC_PREV);
    EXPECT_EQ(prev, 1);

    // Closing the document takes the form with it.
    doc->OnCloseDocument();
    // This check uses the form object, so it stands before the idle run that follows the close.
    EXPECT_FALSE(form->IsCreated());
    app.RunUntilIdle();
}

// ---------------------------------------------------------------------------
// File and colour dialogs

TEST(FileDialogs, MissingFileIsRefusedUntilTheUserPicksOne) {
    TestApp app;
    ScopedHeadlessMessageBoxes boxes;
    // The temporary stream closes at the end of the statement, so the file exists before the
    // dialog looks for it. No gone.tks is created.
    std::ofstream("there.tks") << "x";
    // OFN_FILEMUSTEXIST makes the dialog refuse this answer with a message box and ask again.
    // Hence one box and two shown dialogs are expected below.
    Headless().QueueFileAnswer("gone.tks");
    Headless().QueueFileAnswer("there");  // the default extension is added
    FileDialog dlg(true, "tks", "standard.tks", OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                   "Rüstvorgaben (*.tks)|*.tks|Alle Dateien (*.*)|*.*||");
    dlg.request.initialFolder = std::filesystem::current_path().generic_string();
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetFileName(), "there.tks");
    EXPECT_EQ(dlg.GetFileTitle(), "there");
    EXPECT_EQ(dlg.GetFileExt(), "tks");
    EXPECT_EQ(boxes->Shown().size(), 1u);
    ASSERT_EQ(Headless().ShownFileDialogs().size(), 2u);
    // The filter string holds pairs of caption and pattern parted by bars and ends with a double
    // bar, so its four pieces make two filters.
    const auto& filters = Headless().ShownFileDialogs()[0].filters;
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].patterns, std::vector<std::string>{"*.tks"});
}

TEST(ColorDialogs, AnswerOrCancel) {
    TestApp app;
    ColorDialog dlg(Rgb(255, 0, 0));
    Headless().QueueColorAnswer(Rgb(0, 128, 128));
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetColor(), Rgb(0, 128, 128));
    EXPECT_EQ(GetGValue(dlg.GetColor()), 128u);
    EXPECT_EQ(Headless().ShownColorDialogs()[0].initial, Rgb(255, 0, 0));
    // The single queued answer was used up by the first call. Cancelling keeps the colour accepted
    // last, not the red the dialog started with.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);  // nobody answers
    EXPECT_EQ(dlg.GetColor(), Rgb(0, 128, 128));
}

// Frames with a minimum size, as the program's editors have.
class LimitedFrame : public Frame {
public:
    Point minimum{200, 150};
    // The minimum is read on every call, so a test can change it after the frame has been made.
    void OnGetMinMaxInfo(MinMaxInfo& info) override { info.minTrackSize = minimum; }
};

class MdiArrangement : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterMenuResource(kTemplateId + 1, WindowMenu());
        // The application takes over the template, and limited only points to it.
        limited = &app.AddDocTemplate(std::make_unique<DocTemplate>(
            kTemplateId + 1, kDocString, [] { return std::make_unique<TextDoc>(); },
            [] { return std::make_unique<LimitedFrame>(); },
            [] { return std::make_unique<RecordingView>(); }));
        // These are edges, so the area is 1000 wide and 600 high. Child rectangles count from its
        // own corner, which is why the expected tiles start at 0 and not at 30.
        app.mainFrame->SetMdiClientRect({0, 30, 1000, 630});
    }
    static Menu WindowMenu() {
        Menu menu;
        menu.AddPopup("&Datei").Add(ID_FILE_NEW, "&Neu");
        Menu& window = menu.AddPopup("&Fenster");
        window.Add(ID_WINDOW_TILE_VERT, "&Nebeneinander").Add(ID_WINDOW_CASCADE, "Ü&berlappend");
        return menu;
    }
    std::vector<Frame*> Open(int n, Point minimum) {
        std::vector<Frame*> frames;
        for (int i = 0; i < n; ++i) {
            Document* doc = limited->OpenDocumentFile(nullptr, true);
            // The cast holds because this template's frame factory makes LimitedFrame objects.
            auto* frame = static_cast<LimitedFrame*>(doc->GetViews().front()->GetParentFrame());
            frame->minimum = minimum;
            frames.push_back(frame);
        }
        return frames;
    }
    TestApp app;
    DocTemplate* limited = nullptr;
};

TEST_F(MdiArrangement, TilingFallsBackToAGridInsteadOfCuttingBelowTheMinimum) {
    struct Case {
        int frames;
        bool vertical;
        Point minimum;
        std::vector<Rect> expected;
    };
    // Tile edges are rounded down from the full width: 1000/3 gives 333 and 666, and the last
    // column ends at 1000, one pixel wider. A frame alone in its row or column fills it, so the
    // sixth of six spans all 1000 and the fifth of five all 600. The plain grid for five puts two
    // frames in the first column and three in the second.
    const std::vector<Case> cases = {
        // Three columns fit side by side.
        {3, true, {200, 150}, {{0, 0, 333, 600}, {333, 0, 666, 600}, {666, 0, 1000, 600}}},
        // Six columns of 166 do not: five columns, the sixth frame below.
        {6, true, {200, 150},
         {{0, 0, 200, 300}, {200, 0, 400, 300}, {400, 0, 600, 300}, {600, 0, 800, 300},
          {800, 0, 1000, 300}, {0, 300, 1000, 600}}},
        // One above the other: five rows of 120 do not fit, two columns of
        // four rows do.
        {5, false, {200, 150},
         {{0, 0, 500, 150}, {0, 150, 500, 300}, {0, 300, 500, 450}, {0, 450, 500, 600},
          {500, 0, 1000, 600}}},
        // No arrangement fits at the minima: the plain grid, its tiles
        // smaller than the frames' minimum, no frame over another.
        {2, true, {1200, 700}, {{0, 0, 500, 600}, {500, 0, 1000, 600}}},
        {3, true, {600, 150}, {{0, 0, 333, 600}, {333, 0, 666, 600}, {666, 0, 1000, 600}}},
        {5, true, {600, 150},
         {{0, 0, 500, 300}, {0, 300, 500, 600}, {500, 0, 1000, 200}, {500, 200, 1000, 400},
          {500, 400, 1000, 600}}},
        {3, false, {600, 250}, {{0, 0, 1000, 200}, {0, 200, 1000, 400}, {0, 400, 1000, 600}}},
    };
    for (const Case& c : cases) {
        // Frames of the previous case are closed, and the idle run finishes that, so that MDITile
        // arranges only the frames opened next.
        for (Frame* f : app.mainFrame->GetChildren()) f->GetActiveDocument()->OnCloseDocument();
        app.RunUntilIdle();
        const std::vector<Frame*> frames = Open(c.frames, c.minimum);
        app.mainFrame->MDITile(c.vertical);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            // Tiles are given out in the order of opening, so frame i is compared with rectangle
            // i.
            EXPECT_EQ(frames[i]->GetWindowRect(), c.expected[i])
                << c.frames << (c.vertical ? " side by side, frame " : " one above, frame ") << i;
            EXPECT_TRUE(frames[i]->HoldsTile()) << i;
        }
    }
    // A tile is held until the frame is moved or sized, or cascaded.
    const std::vector<Frame*> frames = app.mainFrame->GetChildren();
    // The last case leaves three frames open. Moving one releases only its own tile; cascading
    // then releases the second one's too.
    frames[0]->MoveWindow({10, 10, 700, 500});
    EXPECT_FALSE(frames[0]->HoldsTile());
    EXPECT_TRUE(frames[1]->HoldsTile());
    app.mainFrame->MDICascade();
    EXPECT_FALSE(frames[1]->HoldsTile());
}

// Side by side stays side by side (and one above the other stays so): two
// frames whose own minima fit share the area by them; two that do not even
// then take equal halves along the same direction, below their minimum,
// instead of turning into the other arrangement or overlapping.
TEST_F(MdiArrangement, TilingKeepsItsDirectionWhenTheFramesAreWide) {
    struct Case {
        bool vertical;
        std::vector<Point> minima;
        std::vector<Rect> expected;
    };
    // In the third case 200 + 350 leaves 50 of 600, so each frame gets 25 more: the heights become
    // 225 and 375, with the border at 225.
    const std::vector<Case> cases = {
        // 300 + 600 fit in 1000: each its minimum and half of the 100 left.
        {true, {{300, 150}, {600, 150}}, {{0, 0, 350, 600}, {350, 0, 1000, 600}}},
        // 600 + 600 do not: two halves of the full height.
        {true, {{600, 150}, {600, 150}}, {{0, 0, 500, 600}, {500, 0, 1000, 600}}},
        // One above the other: 200 + 350 fit in 600.
        {false, {{200, 200}, {200, 350}}, {{0, 0, 1000, 225}, {0, 225, 1000, 600}}},
        // 400 + 400 do not: two halves of the full width.
        {false, {{200, 400}, {200, 400}}, {{0, 0, 1000, 300}, {0, 300, 1000, 600}}},
    };
    for (const Case& c : cases) {
        for (Frame* f : app.mainFrame->GetChildren()) f->GetActiveDocument()->OnCloseDocument();
        app.RunUntilIdle();
        // Open gives all frames one minimum, so they start with a small one and get their own
        // before MDITile asks for it.
        std::vector<Frame*> frames = Open(static_cast<int>(c.minima.size()), {10, 10});
        for (std::size_t i = 0; i < frames.size(); ++i)
            static_cast<LimitedFrame*>(frames[i])->minimum = c.minima[i];
        app.mainFrame->MDITile(c.vertical);
        for (std::size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(frames[i]->GetWindowRect(), c.expected[i])
                << (c.vertical ? "side by side, frame " : "one above, frame ") << i << " of "
                << c.minima[0].x << "x" << c.minima[0].y;
    }
}

TEST_F(MdiArrangement, TheWindowMenuListsTheChildFramesAndActivatesThem) {
    const std::vector<Frame*> frames = Open(3, {10, 10});
    frames[1]->SetWindowText("Nord");
    Menu* window = nullptr;
    const auto open = [&] {
        // (Behind the system menu of a maximised child, one further right.)
        Menu* bar = app.mainFrame->OpenMenuBar();
        for (int i = 0; i < bar->GetMenuItemCount(); ++i)
            if (bar->GetMenuString(i, MF_BYPOSITION) == "&Fenster")
                window = app.mainFrame->OpenPopup(i);
        ASSERT_NE(window, nullptr);
    };
    open();
    // Tile, cascade, separator, three windows; the active (last made) checked.
    ASSERT_EQ(window->GetMenuItemCount(), 6);
    EXPECT_EQ(window->GetMenuState(2, MF_BYPOSITION), MF_SEPARATOR);
    // Window entries have consecutive IDs in the order of opening, and each caption is the number
    // followed by the frame's title. The second frame is therefore ID_WINDOW_FIRST_CHILD + 1 with
    // "&2".
    EXPECT_EQ(window->GetMenuString(ID_WINDOW_FIRST_CHILD + 1, MF_BYCOMMAND), "&2 Nord");
    EXPECT_EQ(window->GetMenuState(ID_WINDOW_FIRST_CHILD + 2, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(window->GetMenuState(ID_WINDOW_FIRST_CHILD, MF_BYCOMMAND), 0u);

    // Chosen while another child is maximised: it comes to the front.
    app.mainFrame->MDIMaximize(frames[2]);
    EXPECT_TRUE(app.mainFrame->ChooseMenuItem(ID_WINDOW_FIRST_CHILD + 1));
    EXPECT_EQ(app.mainFrame->MDIGetActive(), frames[1]);

    // A closed window leaves the list; opening again does not double it.
    frames[0]->GetActiveDocument()->OnCloseDocument();
    app.RunUntilIdle();
    // The popup is opened twice in a row to show that the window list is rebuilt and not appended
    // to: two commands, a separator and two windows make 5.
    open();
    open();
    ASSERT_EQ(window->GetMenuItemCount(), 5);
    // IDs and numbers belong to places in the list, not to frames. With the first frame closed,
    // "Nord" moves up from 2 to 1, and it is still the active one.
    EXPECT_EQ(window->GetMenuString(ID_WINDOW_FIRST_CHILD, MF_BYCOMMAND), "&1 Nord");
    EXPECT_EQ(window->GetMenuState(ID_WINDOW_FIRST_CHILD, MF_BYCOMMAND), MF_CHECKED);
}

}  // namespace
}  // namespace platform::testing
