/*
 * Checks which object gets to run a command, which one decides the state of its menu item or
 * button, and which accelerator table answers a key. Handlers are mapped on the application, main
 * frame, child frame, document or view, and record their runs in local variables. Commands then go
 * in through SendCommand or TranslateAccelerator, and state requests through UpdateCommandUI. The
 * routes are linked: a command that its update handler disables does not run, whether sent
 * directly or by key. The last test covers key state and the print setup dialog of the headless
 * backend.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework_fixture.h"

namespace platform::testing {
namespace {

// The chain a menu command takes: view, document, child frame, main frame,
// application.  Each case maps the command on some targets and names the
// one that must win.
TEST(CommandRouting, FirstTargetOfTheChainWins) {
    TestApp app;
    TextDoc* doc = app.NewDoc();
    ASSERT_NE(doc, nullptr);
    RecordingView* view = FirstView(*doc);
    TestFrame* child = FrameOf(*doc);
    ASSERT_EQ(app.mainFrame->MDIGetActive(), child);

    // Each target is one bit, so mappedOn can name a set: kDoc | kApp is 2 + 16 = 18 and leaves
    // out the two frames between them.
    enum Target { kView = 1, kDoc = 2, kChild = 4, kMain = 8, kApp = 16 };
    struct Case {
        CommandId id;
        int mappedOn;
        std::string winner;
    };
    const std::vector<Case> cases = {
        {40001, kView | kDoc | kChild | kMain | kApp, "view"},
        {40002, kDoc | kChild | kMain | kApp, "doc"},
        {40003, kChild | kMain | kApp, "child"},
        {40004, kMain | kApp, "main"},
        {40005, kApp, "app"},
        {40006, kDoc | kApp, "doc"},
        {40007, 0, ""},
    };
    std::vector<std::string> ran;
    for (const Case& c : cases) {
        // The returned handler keeps its own copy of who, since the parameter ends with the call,
        // but refers to ran, which lives as long as the test.
        auto record = [&ran](std::string who) { return [&ran, who] { ran.push_back(who); }; };
        if (c.mappedOn & kView) view->MapCommand(c.id, record("view"));
        if (c.mappedOn & kDoc) doc->MapCommand(c.id, record("doc"));
        if (c.mappedOn & kChild) child->MapCommand(c.id, record("child"));
        if (c.mappedOn & kMain) app.mainFrame->MapCommand(c.id, record("main"));
        if (c.mappedOn & kApp) app.MapCommand(c.id, record("app"));
    }
    for (const Case& c : cases) {
        ran.clear();
        const bool handled = app.SendCommand(c.id);
        EXPECT_EQ(handled, !c.winner.empty()) << c.id;
        if (c.winner.empty()) {
            EXPECT_TRUE(ran.empty()) << c.id;
        } else {
            // Comparing the whole list also shows that no second target ran after the winner.
            EXPECT_EQ(ran, std::vector<std::string>{c.winner}) << c.id;
        }
    }
}

TEST(CommandRouting, OnlyTheActiveChildFrameIsAsked) {
    TestApp app;
    TextDoc* first = app.NewDoc();
    TextDoc* second = app.NewDoc();
    int firstRuns = 0;
    first->MapCommand(40010, [&] { ++firstRuns; });
    ASSERT_EQ(app.mainFrame->MDIGetActive(), FrameOf(*second));

    // The second document's frame is active, so the first document's handler is not asked although
    // it exists.
    EXPECT_FALSE(app.SendCommand(40010));
    app.mainFrame->MDIActivate(FrameOf(*first));
    EXPECT_TRUE(app.SendCommand(40010));
    EXPECT_EQ(firstRuns, 1);
}

TEST(CommandRouting, LaterMappingOverridesEarlierOneOfTheSameObject) {
    TestApp app;
    std::string ran;
    app.MapCommand(40020, [&] { ran = "base"; });
    app.MapCommand(40020, [&] { ran = "derived"; });
    app.SendCommand(40020);
    EXPECT_EQ(ran, "derived");
}

TEST(CommandRouting, RangeHandlerSeesTheIdAndPostedData) {
    TestApp app;
    std::vector<CommandId> ids;
    // Both ends belong to the range: 30000 and 30999 reach the handler, while 31000 finds none.
    app.MapCommandRange(30000, 30999, [&](const Command& c) { ids.push_back(c.id); });
    app.SendCommand(30000);
    app.SendCommand(30999);
    EXPECT_FALSE(app.SendCommand(31000));
    EXPECT_EQ(ids, (std::vector<CommandId>{30000, 30999}));
}

TEST(CommandUpdateUI, DisabledCommandDoesNotRun) {
    TestApp app;
    TextDoc* doc = app.NewDoc();
    int runs = 0;
    bool enabled = false;
    doc->MapCommand(40030, [&] { ++runs; });
    doc->MapUpdateUI(40030, [&](CmdUI& ui) { ui.Enable(enabled); });

    // The document does map the command, yet the update handler turns it off, so SendCommand
    // reports it as not handled.
    EXPECT_FALSE(app.SendCommand(40030));
    EXPECT_EQ(runs, 0);
    enabled = true;
    EXPECT_TRUE(app.SendCommand(40030));
    EXPECT_EQ(runs, 1);
}

TEST(CommandUpdateUI, StateComesFromTheFirstUpdateHandlerOfTheChain) {
    TestApp app;
    TextDoc* doc = app.NewDoc();
    RecordingView* view = FirstView(*doc);
    doc->MapCommand(40040, [] {});
    // The view looks first but lets the document decide.
    int viewAsked = 0;
    view->MapUpdateUI(40040, [&](CmdUI& ui) {
        // ContinueRouting passes the request on to the next target. Without it the view's handler
        // would be the one to decide.
        ++viewAsked;
        ui.ContinueRouting();
    });
    doc->MapUpdateUI(40040, [](CmdUI& ui) {
        ui.SetCheck(1);
        ui.SetText("&Raster");
    });
    // The document has already answered, so this handler is not reached; otherwise the element
    // would be disabled below.
    app.mainFrame->MapUpdateUI(40040, [](CmdUI& ui) { ui.Enable(false); });

    CmdUI ui(40040, UiElementKind::MenuItem, "old");
    UpdateCommandUI(app.CommandEntry(), ui);
    EXPECT_EQ(viewAsked, 1);
    EXPECT_TRUE(ui.Enabled());
    EXPECT_EQ(ui.Check(), 1);
    EXPECT_EQ(ui.Text(), "&Raster");
    EXPECT_TRUE(ui.TextSet());
}

TEST(CommandUpdateUI, WithoutUpdateHandlerEnabledExactlyWhenSomeoneHandlesIt) {
    TestApp app;
    TextDoc* doc = app.NewDoc();
    doc->MapCommand(40050, [] {});
    struct Case {
        CommandId id;
        bool disableIfNoHandler;
        bool enabled;
    };
    // The flag matters only when no one handles the command: 40051 is disabled with it and stays
    // enabled without it.
    for (const Case& c :
         {Case{40050, true, true}, Case{40051, true, false}, Case{40051, false, true}}) {
        CmdUI ui(c.id, UiElementKind::ToolButton);
        UpdateCommandUI(app.CommandEntry(), ui, c.disableIfNoHandler);
        EXPECT_EQ(ui.Enabled(), c.enabled) << c.id << " " << c.disableIfNoHandler;
    }
}

TEST(CommandUpdateUI, FrameworkFileCommandsAreHandledByDocumentAndApplication) {
    TestApp app;
    // No document is open yet, so these commands must be answered without one.
    for (CommandId id : {ID_FILE_NEW, ID_FILE_OPEN, ID_APP_EXIT}) {
        CmdUI ui(id);
        UpdateCommandUI(app.CommandEntry(), ui);
        EXPECT_TRUE(ui.Enabled()) << id;
    }
    // Save needs a document.
    CmdUI save(ID_FILE_SAVE);
    UpdateCommandUI(app.CommandEntry(), save);
    EXPECT_FALSE(save.Enabled());
    app.NewDoc();
    CmdUI saveWithDoc(ID_FILE_SAVE);
    UpdateCommandUI(app.CommandEntry(), saveWithDoc);
    EXPECT_TRUE(saveWithDoc.Enabled());
}

}  // namespace
}  // namespace platform::testing

namespace platform::testing {
namespace {

TEST(Accelerators, ActiveChildTableFirstThenMainTable) {
    // Both tables bind Ctrl+Z, to 40060 for the child and to undo for the main frame, so the key
    // shows which table was asked first.
    RegisterAccelerators(kTemplateId, {{VK_F3, 0, 32842}, {'Z', FCONTROL, 40060}});
    RegisterAccelerators(128, {{'Z', FCONTROL, ID_EDIT_UNDO}, {'N', FCONTROL, ID_FILE_NEW}});
    TestApp app;  // loads table 128 for its main frame
    TextDoc* doc = app.NewDoc();
    std::vector<std::string> ran;
    bool stepEnabled = true;
    doc->MapCommand(32842, [&] { ran.push_back("previous wall"); });
    doc->MapUpdateUI(32842, [&](CmdUI& ui) { ui.Enable(stepEnabled); });
    app.mainFrame->MapCommand(ID_EDIT_UNDO, [&] { ran.push_back("undo"); });

    struct Case {
        unsigned key;
        unsigned modifiers;
        bool used;
    };
    // Modifiers must match exactly, so F3 with Shift finds no entry. Ctrl+Z counts as used because
    // the child's table has it, although 40060 runs nothing.
    for (const Case& c : {Case{VK_F3, 0, true}, Case{VK_F3, FSHIFT, false},
                          Case{'Z', FCONTROL, true}, Case{'Q', FCONTROL, false}}) {
        EXPECT_EQ(app.mainFrame->TranslateAccelerator(c.key, c.modifiers), c.used) << c.key;
    }
    // The child's Ctrl+Z (40060, no handler) hides the main frame's undo.
    EXPECT_EQ(ran, std::vector<std::string>{"previous wall"});

    // A disabled command's key is used up without running it.
    stepEnabled = false;
    EXPECT_TRUE(app.mainFrame->TranslateAccelerator(VK_F3, 0));
    // The list still holds only the run from the loop above, so the key was taken but the step did
    // not run.
    EXPECT_EQ(ran.size(), 1u);

    // Without an active child the main table answers.
    FrameOf(*doc)->OnClose();
    app.RunUntilIdle();
    EXPECT_TRUE(app.mainFrame->TranslateAccelerator('Z', FCONTROL));
    EXPECT_EQ(ran.back(), "undo");
}

TEST(Keys, ModifierStateComesFromTheBackend) {
    TestApp app;
    EXPECT_FALSE(IsKeyDown(VK_SHIFT));
    // The key state is set in the backend, and setting Shift must leave Control up.
    Headless().SetKeyDown(VK_SHIFT, true);
    EXPECT_TRUE(IsKeyDown(VK_SHIFT));
    EXPECT_FALSE(IsKeyDown(VK_CONTROL));
    // No answer was queued, so the dialog is cancelled, but its flags are still recorded
    // unchanged.
    EXPECT_EQ(app.DoPrintDialog(PD_PRINTSETUP | PD_NOSELECTION), IDCANCEL);
    EXPECT_EQ(Headless().ShownPrintSetups(), std::vector<unsigned>{PD_PRINTSETUP | PD_NOSELECTION});
}

}  // namespace
}  // namespace platform::testing
