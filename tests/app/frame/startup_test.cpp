// Start-up of the application object headless against a temporary install
// tree, the document commands routed through the main frame, and the
// instance lock.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/doc/document/document_services.h"
#include "app/doc/log_file.h"
#include "app/doc/messages.h"
#include "app/frame/about_dlg.h"
#include "app/frame/doc_commands.h"
#include "app/frame/main_frame.h"
#include "app/frame/stand_in_views.h"
#include "app/frame/velm_app.h"
#include "app/model/gl_settings.h"
#include "platform/base/files.h"
#include "platform/registry/registry.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/menu.h"
#include "platform/ui/window.h"

namespace {

namespace fs = std::filesystem;
using platform::Hive;
using platform::Rect;
using platform::Registry;

// Records what the start hands to the kernel hooks: the path of the latest call, and the callback
// kinds in the order they were registered.
struct KernelCalls {
    std::string path;
    std::vector<int32_t> kinds;
};

// Prepares an install tree and registry key but does not start the application. Each test calls
// Start itself, so it can first change settings, services or files that the start reads. The
// kernel is replaced by hooks that record into kernel_.
class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the folder, so each test has a tree of its own.
        root_ = fs::current_path() /
                ("startup-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        install_ = root_ / "install";
        fs::create_directories(install_ / "Designer");
        for (const char* f : {"CALCULAT.INI", "LIFTS.INI", "LANGUAGE.INI", "standard.tks"})
            fs::copy_file(fs::path(CORVANE_SOURCE_DIR) / "data/install" / f, install_ / f);
        Registry::EnsureStore();
        // Deleting the whole key also drops values that only some tests write, such as
        // CorVaneSqliteName.
        Registry::DeleteKey(kSettingsKey);
        Registry::WriteString(kSettingsKey, "InstallPath2020", install_.string());
        Registry::WriteDword(kSettingsKey, "CorVaneMode", 7);
        g_FrameServices = FrameServices{};
        // Only the rigging hook is cleared. The file paths in the same struct are set again by the
        // start, as the first test checks.
        g_DocumentServices.rigAllStripes = nullptr;
    }
    void TearDown() override {
        // The application holds hooks that capture this fixture, so it is destroyed before
        // anything else is taken down.
        app_.reset();
        g_Log.Close();
        g_FrameServices = FrameServices{};
        g_DocumentServices.rigAllStripes = nullptr;
        Registry::DeleteKey(kSettingsKey);
        fs::remove_all(root_);
    }

    // Creates the application and runs InitInstance, whose result must equal expectOk. The
    // reference stays valid until TearDown or another Start. Even after a failed start the object
    // is kept, so a test can still ask for its exit code.
    CVELMApp& Start(std::vector<std::string> args, bool expectOk = true) {
        StartOptions o;
        o.args = std::move(args);
        // Its folder is the second way to the install tree, used when the registry gives no
        // install path.
        o.programFile = (install_ / "tekrin").string();
        o.hidden = true;
        o.kernel.setMainPathScaf = [this](const char* p, int32_t) {
            kernel_.path = p;
            return 0;
        };
        o.kernel.setRuestungCallback = [this](int32_t kind, void*) {
            kernel_.kinds.push_back(kind);
        };
        app_ = std::make_unique<CVELMApp>(std::move(o));
        // EXPECT rather than ASSERT: a fatal assertion needs a function returning void.
        EXPECT_EQ(app_->InitInstance(), expectOk);
        return *app_;
    }

    // Needs a preceding Start. Gives null when the file does not open or the document is of
    // another class, so callers assert on it before use.
    CVELMCmdDoc* OpenSample(const char* name) {
        platform::Document* d =
            app_->OpenDocumentFile(std::string(CORVANE_SOURCE_DIR) + "/data/samples/" + name);
        return dynamic_cast<CVELMCmdDoc*>(d);
    }

    static CStandInView* Active() { return dynamic_cast<CStandInView*>(ActiveProjectView()); }

    fs::path root_, install_;
    KernelCalls kernel_;
    std::unique_ptr<CVELMApp> app_;
};

TEST_F(Startup, ReadsSettingsBuildsPathsSetsUpKernelAndTemplates) {
    int marker = 0;
    // The address only makes the service non-null, so that its callback counts as existing; the
    // test never looks at the value.
    g_FrameServices.putField = &marker;
    fs::path watched;
    // Returning true reports a running watcher, which m_PollingStarted must show afterwards. The
    // path is kept for comparison.
    g_FrameServices.startExchangeWatcher = [&](const fs::path& f) {
        watched = f;
        return true;
    };
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the start, which has to empty the file.
    std::ofstream(install_ / "Designer" / "Polling_import.tmp") << "old";
    CVELMApp& app = Start({});

    EXPECT_EQ(g_InstallPath, install_.string());
    EXPECT_EQ(app.m_Mode, 7u);
    // SetUp writes no database name, so it stays empty and the path falls back to Corvane.sqlite
    // in the install folder. Only the path is compared; this fixture copies no such file.
    EXPECT_EQ(app.m_SqliteName, "");
    EXPECT_EQ(app.m_DatabasePath, (install_ / "Corvane.sqlite").string());
    EXPECT_EQ(app.m_CalculatIniPath, install_ / "CALCULAT.INI");
    EXPECT_EQ(g_DocumentServices.liftsIniPath, install_ / "LIFTS.INI");
    EXPECT_EQ(g_DocumentServices.languageIniPath, install_ / "LANGUAGE.INI");
    EXPECT_EQ(g_DocumentServices.standardPresettingsPath, install_ / "standard.tks");

    // The kernel gets the database path, then only the callbacks that exist.
    EXPECT_EQ(kernel_.path, app.m_DatabasePath);
    // Compares the whole list, so an additional kind, a missing one or another order fails.
    EXPECT_EQ(kernel_.kinds, (std::vector<int32_t>{1, 99}));

    // Fatal, since the next lines index the templates. Their order counts too: plan, facade, 3-D.
    ASSERT_EQ(app.GetDocTemplates().size(), 3u);
    EXPECT_EQ(app.GetDocTemplates()[0], app.m_PlanTemplate);
    EXPECT_EQ(app.GetDocTemplates()[1], app.m_FacadeTemplate);
    EXPECT_EQ(app.GetDocTemplates()[2], app.m_View3DTemplate);
    EXPECT_EQ(app.m_PlanTemplate->GetDocString(platform::DocTemplate::filterExt), ".tkp");

    ASSERT_NE(g_MainFrame, nullptr);
    EXPECT_EQ(g_StatusBar, &g_MainFrame->m_wndStatusBar);
    EXPECT_EQ(g_MainFrame->m_wndNavigationBar.GetItemID(5), 32771u);
    // An empty command line starts without a document.
    EXPECT_TRUE(app.GetDocuments().empty());

    EXPECT_EQ(watched, install_ / "Designer" / "Polling_export.txt");
    EXPECT_TRUE(app.m_PollingStarted);
    // The fallback "x" separates a missing file from an empty one; only an existing, emptied file
    // passes.
    EXPECT_EQ(platform::ReadFile(install_ / "Designer" / "Polling_import.tmp").value_or("x"), "");
}

TEST_F(Startup, SettingsFallBackWhenTheKeyLacksTheInstallPath) {
    Registry::DeleteKey(kSettingsKey);
    // Writing one value creates the key again, so the key exists but holds no install path. That
    // is a different case from having no key at all.
    Registry::WriteString(kSettingsKey, "CorVaneSqliteName", "/elsewhere/db.sqlite");
    StartOptions o;
    CVELMApp& app = Start({"/D"});
    EXPECT_EQ(g_InstallPath, kDefaultInstallPath);
    EXPECT_EQ(app.m_SqliteName, "");  // not read without the install path
    // The install path is now the default, yet database and log still lie in the test's tree: they
    // follow the folder of the program file.
    EXPECT_EQ(app.m_DatabasePath, (install_ / "Corvane.sqlite").string());
    const std::string log = platform::ReadFile(install_ / "VelmLog.txt").value_or("");
    // 2 is the Windows error code for "not found", which a registry query gives for a missing
    // value.
    EXPECT_NE(log.find("Fehler bei RegQueryValueEx (InstallPath): 2"), std::string::npos) << log;
    // The literal is split after \xBC because a hex escape takes in every hex digit that follows,
    // and the "be" of "ber" would be read as part of it.
    EXPECT_NE(log.find("Keine Info (_stat()) \xC3\xBC"
                       "ber Polling-Pfad: C:\\Rampel"),
              std::string::npos)
        << log;
}

TEST_F(Startup, LogSwitchInAnyCaseOpensTheLog) {
    using Args = std::vector<std::string>;
    struct Case {
        Args args;
        bool logSwitch;
        platform::CommandLineInfo::ShellCommand shell;
        std::string file;
    };
    using platform::CommandLineInfo;
    const Case cases[] = {
        {{}, false, CommandLineInfo::FileNothing, ""},
        {{"/D"}, true, CommandLineInfo::FileNothing, ""},
        {{"/d"}, true, CommandLineInfo::FileNothing, ""},
        {{"/D", "/data/house.tkp"}, true, CommandLineInfo::FileOpen, "/data/house.tkp"},
        // A path with a folder starting with 'd' is no switch.
        {{"/data/d.tkp"}, false, CommandLineInfo::FileOpen, "/data/d.tkp"},
        {{"/x", "/d"}, true, CommandLineInfo::FileNew, ""},
    };
    for (const Case& c : cases) {
        // A copy, because TakeLogSwitch removes the switch from the list it is given, and the
        // messages still print the original arguments.
        Args args = c.args;
        EXPECT_EQ(CVELMApp::TakeLogSwitch(args), c.logSwitch) << ::testing::PrintToString(c.args);
        // Must run after TakeLogSwitch. With {"/x", "/d"} the first call takes "/d", and the
        // remaining "/x" gives FileNew. A lone "/D" leaves an empty list and so FileNothing; left
        // in place it would count as an unknown switch like "/x".
        const CommandLineInfo info = CVELMApp::ParseShellCommand(args);
        EXPECT_EQ(info.shellCommand, c.shell) << ::testing::PrintToString(c.args);
        EXPECT_EQ(info.fileName, c.file);
    }

    CVELMApp& app = Start({"/d"});
    EXPECT_TRUE(app.m_LogSwitch);
    EXPECT_TRUE(app.GetDocuments().empty());
    // Read while the application is still running, so the entries must already have reached the
    // disk.
    const std::string log = platform::ReadFile(install_ / "VelmLog.txt").value_or("");
    EXPECT_NE(log.find("RampelPath       : " + install_.string()), std::string::npos) << log;
    EXPECT_NE(log.find("Starte Polling von " + (install_ / "Designer").string()), std::string::npos)
        << log;
}

TEST_F(Startup, LogSwitchAndAFileNameOpenThatFile) {
    CVELMApp& app = Start({"/D", std::string(CORVANE_SOURCE_DIR) + "/data/samples/house.tkp"});
    ASSERT_EQ(app.GetDocuments().size(), 1u);
    auto* doc = dynamic_cast<CVELMCmdDoc*>(app.GetDocuments()[0]);
    ASSERT_NE(doc, nullptr);
    EXPECT_GT(doc->m_Walls.GetCount(), 0);
    EXPECT_TRUE(fs::exists(install_ / "VelmLog.txt"));
}

TEST_F(Startup, AFileThatCannotBeOpenedEndsTheStart) {
    // SetUp has just rebuilt root_, so this file cannot exist. InitInstance is expected to return
    // false.
    CVELMApp& app = Start({(root_ / "missing.tkp").string()}, false);
    EXPECT_EQ(app.ExitInstance(), 1) << "the program ends with a failure";
}

TEST_F(Startup, NewUndoRedoAndRiggingAreRoutedToTheDocument) {
    CVELMApp& app = Start({});
    ASSERT_TRUE(app.SendCommand(platform::ID_FILE_NEW));
    ASSERT_EQ(app.GetDocuments().size(), 1u);
    auto* fresh = dynamic_cast<CVELMCmdDoc*>(app.GetDocuments()[0]);
    ASSERT_NE(fresh, nullptr);
    // A new project comes with one plan editor already open.
    EXPECT_EQ(fresh->m_nPlanEditors, 1);
    // Without walls rigging is disabled (the command through the rigging
    // link is tested with the kernel in rigging_command_test.cpp).
    EXPECT_FALSE(app.SendCommand(cmd::kRigging));

    CVELMCmdDoc* doc = OpenSample("house.tkp");
    ASSERT_NE(doc, nullptr);
    // Two documents are open now. Commands go to the active one, so the sample must be in front or
    // the checks below would test the empty project.
    ASSERT_EQ(ActiveProjectView()->GetDocument(), doc);

    // Undo: disabled with only the initial state, then named by the change.
    platform::CmdUI before(platform::ID_EDIT_UNDO);
    g_MainFrame->OnUpdateEditUndo(before);
    EXPECT_FALSE(before.Enabled());
    doc->m_bShowStripes = true;
    // Undo needs a state to go back to: the initial one and the one saved here make two. The name
    // given here appears in the menu text.
    ASSERT_TRUE(doc->SaveUndoState("Punkt einf\xC3\xBCgen"));
    platform::CmdUI after(platform::ID_EDIT_UNDO);
    g_MainFrame->OnUpdateEditUndo(after);
    EXPECT_TRUE(after.Enabled());
    // The text is put together from the command's name, the name of the saved change and, after
    // the tab, the shortcut.
    EXPECT_EQ(after.Text(),
              "&R\xC3\xBC"
              "ckg\xC3\xA4ngig: Punkt einf\xC3\xBCgen\tStrg+Z");

    ASSERT_TRUE(app.SendCommand(platform::ID_EDIT_UNDO));
    EXPECT_EQ(Active()->LastHint(), kHintAfterUndo);
    EXPECT_TRUE(doc->CanRedo());
    // Overwrites the recorded hint. Undo and redo send the same one, so without this the check
    // after the redo would pass on the hint left by the undo.
    Active()->OnUpdate(nullptr, -1, nullptr);
    ASSERT_TRUE(app.SendCommand(platform::ID_EDIT_REDO));
    EXPECT_EQ(Active()->LastHint(), kHintAfterUndo);
    EXPECT_FALSE(doc->CanRedo());
}

TEST_F(Startup, TheStripeBeepSoundsThroughTheBackend) {
    CVELMApp& app = Start({});
    CVELMCmdDoc* doc = OpenSample("house.tkp");
    ASSERT_NE(doc, nullptr);
    // The counter belongs to the shared backend and may already hold beeps of other tests, so only
    // the difference is checked.
    const int before = platform::Headless().Beeps();
    doc->m_nCurrentStripe = 0;
    EXPECT_FALSE(app.SendCommand(cmd::kStripeBeep));  // no stripe: disabled
    // Any number above 0 selects a stripe; 0 means that none is current.
    doc->m_nCurrentStripe = 2;
    EXPECT_TRUE(app.SendCommand(cmd::kStripeBeep));
    EXPECT_EQ(platform::Headless().Beeps(), before + 1);
}

TEST_F(Startup, DisplaySwitchesFollowTheirRules) {
    CVELMApp& app = Start({});
    CVELMCmdDoc* doc = OpenSample("house.tkp");
    ASSERT_NE(doc, nullptr);

    // Stripes reach every view; disabled as soon as a scaffold exists.
    ASSERT_TRUE(app.SendCommand(cmd::kStripes));
    EXPECT_TRUE(doc->m_bShowStripes);
    EXPECT_TRUE(Active()->m_showStripes);
    // Set by hand, without rigging: the flag alone has to disable the command.
    doc->m_bScaffoldExists = true;
    EXPECT_FALSE(app.SendCommand(cmd::kStripes));

    // Field dimensions: Shift and Control held give 3, the next press 0.
    auto& keys = platform::Headless();
    keys.SetKeyDown(platform::VK_SHIFT, true);
    keys.SetKeyDown(platform::VK_CONTROL, true);
    ASSERT_TRUE(app.SendCommand(cmd::kFieldDimensions));
    EXPECT_EQ(doc->m_nFieldDimensions, 3);
    // Both keys are still down, yet the result is 0 and not 3 again: a press with dimensions
    // showing switches them off whatever keys are held.
    ASSERT_TRUE(app.SendCommand(cmd::kFieldDimensions));
    EXPECT_EQ(doc->m_nFieldDimensions, 0);
    // The key state lives in the shared backend and would otherwise still be held in later tests.
    keys.SetKeyDown(platform::VK_SHIFT, false);
    keys.SetKeyDown(platform::VK_CONTROL, false);

    // Measurement only from a facade editor: the plan editor is active.
    EXPECT_FALSE(app.SendCommand(cmd::kMeasurement));
    EXPECT_EQ(doc->m_nMeasurement, -2);

    // Stepping past the last wall of the plan editor wraps to the first.
    int last = 0, first = -1;
    // The wall array can have empty slots, so its size is no wall count. The loop finds the lowest
    // and highest used slot; with walls in slots 1 to 4 it gives first 1 and last 4. Stepping has
    // to wrap between these two and never stop on an empty slot.
    for (int n = 0; n < doc->m_Walls.GetSize(); ++n)
        if (doc->m_Walls.GetAt(n)) {
            if (first < 0) first = n;
            last = n;
        }
    Active()->SetCurrentWall(last);
    ASSERT_TRUE(app.SendCommand(cmd::kNextWall));
    EXPECT_EQ(Active()->CurrentWall(), first);
    ASSERT_TRUE(app.SendCommand(cmd::kPrevWall));
    EXPECT_EQ(Active()->CurrentWall(), last);
}

TEST_F(Startup, FacadeEditorsToggleAndTheSingleModeRetargets) {
    CVELMApp& app = Start({});
    CVELMCmdDoc* doc = OpenSample("house.tkp");
    ASSERT_NE(doc, nullptr);
    // A global setting that the fixture does not reset, so the test sets the mode it needs and
    // puts 0 back at the end.
    g_GLSettings.m_common.modeSingleSideView = 0;
    // The command number is the base plus the wall number, so this is wall 1.
    ASSERT_TRUE(app.SendCommand(cmd::kFacadeWallFirst + 1));
    EXPECT_EQ(doc->m_nFacadeEditors, 1);
    ASSERT_TRUE(app.SendCommand(cmd::kFacadeWallFirst + 2));
    EXPECT_EQ(doc->m_nFacadeEditors, 2);
    // A second click on wall 1 closes its editor.
    ASSERT_TRUE(app.SendCommand(cmd::kFacadeWallFirst + 1));
    // The editor's closing is completed by pending work, so the count is read only after that has
    // run.
    app.RunUntilIdle();
    EXPECT_EQ(doc->m_nFacadeEditors, 1);

    // Single mode: the open editor shows the next wall chosen.
    g_GLSettings.m_common.modeSingleSideView = 1;
    // Wall 2 still has the one open editor. It moves to wall 3 instead of a second one opening, so
    // the count stays 1.
    ASSERT_TRUE(app.SendCommand(cmd::kFacadeWallFirst + 3));
    EXPECT_EQ(doc->m_nFacadeEditors, 1);
    // Stays 0 if no facade view is found, which the check below would report.
    int shown = 0;
    for (platform::View* v : doc->GetViews())
        if (IsViewKind(v, ProjectViewKind::Facade)) shown = AsProjectView(v)->CurrentWall();
    EXPECT_EQ(shown, 3);
    g_GLSettings.m_common.modeSingleSideView = 0;
}

TEST(FrameRules, StepsAndPlanTurn) {
    // In the fast range the result is 200 / ms in whole numbers: 4 ms gives 50, 5 ms gives 40. 0
    // ms must give 50 as well instead of dividing by zero. Slow frames drop to a single step: 70
    // ms gives 1, where the quotient would be 2.
    const std::pair<uint32_t, int> steps[] = {{4, 50}, {5, 40}, {70, 1}, {201, 1}, {0, 50}};
    for (const auto& [ms, n] : steps) EXPECT_EQ(CVELMCmdDoc::StepsForFrameTime(ms), n) << ms;

    std::array<float, 3> a{0.5f, 10.0f, 359.0f};
    // A turn takes one degree off each axis whose flag is set and wraps below zero: 0.5 - 1 =
    // -0.5, which becomes 359.5. The second axis has no flag and keeps its 10. The result is true
    // because something turned.
    EXPECT_TRUE(TurnPlanAngles(a, {true, false, false}));
    EXPECT_FLOAT_EQ(a[0], 359.5f);
    EXPECT_FLOAT_EQ(a[1], 10.0f);
    std::array<float, 3> off{1e30f, 0, 0};
    // Nothing turns, hence false, but the angle is still brought below 360. At 1e30 a float does
    // not change when 360 is subtracted, so this value fails any reduction by repeated
    // subtraction.
    EXPECT_FALSE(TurnPlanAngles(off, {false, false, false}));
    EXPECT_LT(off[0], 360.0f);
}

TEST_F(Startup, TheProjectMenuNamesTheStripeAndListsTheWalls) {
    using platform::MF_BYPOSITION;
    CVELMApp& app = Start({});
    // Without a project the frame's own menu; nothing of a project in it.
    platform::Menu* bar = g_MainFrame->OpenMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetMenuItemCount(), 3);

    CVELMCmdDoc* doc = OpenSample("house.tkp");
    ASSERT_NE(doc, nullptr);
    // GetMenuState returns a set of bits, so the grey bit has to be masked out.
    const auto grayed = [](const platform::Menu& m, int pos) {
        return (m.GetMenuState(static_cast<unsigned>(pos), MF_BYPOSITION) & platform::MF_GRAYED) !=
               0;
    };
    doc->m_nCurrentStripe = 0;
    // Texts and grey states are brought up to date when the menu bar is opened, so it is opened
    // again after each change and the pointer fetched anew.
    bar = g_MainFrame->OpenMenuBar();
    // Fatal, as the submenu at position 3 is used next. The frame's own menu had only positions 0
    // to 2.
    ASSERT_EQ(bar->GetMenuString(3, MF_BYPOSITION), "&Projekt");
    EXPECT_TRUE(grayed(*bar->GetSubMenu(3), 5));
    doc->m_nCurrentStripe = 3;
    bar = g_MainFrame->OpenMenuBar();
    EXPECT_FALSE(grayed(*bar->GetSubMenu(3), 5));
    EXPECT_EQ(bar->GetSubMenu(3)->GetMenuString(5, MF_BYPOSITION),
              "3 R\xC3\xBCstbahn-Einstellungen");
    EXPECT_NE(bar->GetSubMenu(3)->GetSubMenu(5), nullptr) << "the submenu keeps its items";

    // One item per wall, in wall order, above the two commands.
    platform::Menu* facades = bar->GetSubMenu(2)->GetSubMenu(7);
    ASSERT_NE(facades, nullptr);
    EXPECT_FALSE(grayed(*bar->GetSubMenu(2), 7));
    // The 3 are the fixed entries below the walls; they remain when a project has no walls, as the
    // end of this test shows.
    ASSERT_EQ(facades->GetMenuItemCount(), doc->m_Walls.GetCount() + 3);
    EXPECT_EQ(facades->GetMenuItemID(0), cmd::kFacadeWallFirst + 1);
    EXPECT_EQ(facades->GetMenuString(0, MF_BYPOSITION),
              "S\xC3\xBC"
              "d");
    // Opening the menu again does not add them twice; an open facade
    // editor's wall is marked.
    g_GLSettings.m_common.modeSingleSideView = 0;
    ASSERT_TRUE(app.SendCommand(cmd::kFacadeWallFirst + 2));
    bar = g_MainFrame->OpenMenuBar();
    facades = bar->GetSubMenu(2)->GetSubMenu(7);
    EXPECT_EQ(facades->GetMenuItemCount(), doc->m_Walls.GetCount() + 3);
    // Looked up by command number, so the check does not depend on the item's position.
    EXPECT_TRUE(facades->GetMenuState(cmd::kFacadeWallFirst + 2, platform::MF_BYCOMMAND) &
                platform::MF_CHECKED);
    EXPECT_FALSE(facades->GetMenuState(cmd::kFacadeWallFirst + 1, platform::MF_BYCOMMAND) &
                 platform::MF_CHECKED);

    // A maximised child window moves the menus one place to the right.
    g_MainFrame->MDIMaximize(g_MainFrame->MDIGetActive());
    bar = g_MainFrame->OpenMenuBar();
    EXPECT_EQ(bar->GetMenuString(4, MF_BYPOSITION), "&Projekt");
    EXPECT_EQ(bar->GetSubMenu(4)->GetMenuString(5, MF_BYPOSITION),
              "3 R\xC3\xBCstbahn-Einstellungen");
    // Undoes the shift, since the checks below count on the View position 2 again.
    g_MainFrame->MDIRestore(g_MainFrame->MDIGetActive());

    // A project without walls: the facade editors are greyed and listed none.
    ASSERT_TRUE(app.SendCommand(platform::ID_FILE_NEW));
    bar = g_MainFrame->OpenMenuBar();
    EXPECT_TRUE(grayed(*bar->GetSubMenu(2), 7));
    EXPECT_EQ(bar->GetSubMenu(2)->GetSubMenu(7)->GetMenuItemCount(), 3);
}

TEST_F(Startup, FrameBarsCursorsAndTheToggleBarsGridButton) {
    CVELMApp& app = Start({});
    CMainFrame& f = *g_MainFrame;
    // The scaffold, toggle and navigation bars share the standard bar's row.
    for (const platform::ToolBar* bar :
         {&f.m_wndScaffoldBar, &f.m_wndToggleBar, &f.m_wndNavigationBar})
        EXPECT_EQ(bar->GetDockRow(), f.m_wndToolBar.GetDockRow());
    const Rect standard = f.m_wndToolBar.GetWindowRect();
    EXPECT_EQ(f.m_wndScaffoldBar.GetWindowRect().top, standard.top);
    // The left edge equals the standard bar's right edge: the bars follow each other without a
    // gap.
    EXPECT_EQ(f.m_wndScaffoldBar.GetWindowRect().left, standard.right);
    // Check boxes, bitmaps and tips.
    const auto style = [](const platform::ToolBar& bar, platform::CommandId id) {
        return bar.GetButtonStyle(bar.CommandToIndex(id));
    };
    EXPECT_EQ(style(f.m_wndNavigationBar, cmd::kRotateX), platform::TBBS_CHECKBOX);
    EXPECT_EQ(style(f.m_wndNavigationBar, cmd::kRotateZ), platform::TBBS_CHECKBOX);
    EXPECT_EQ(style(f.m_wndNavigationBar, cmd::kPan), platform::TBBS_BUTTON);
    EXPECT_EQ(style(f.m_wndToggleBar, cmd::kGrid), platform::TBBS_CHECKBOX);
    const platform::Image image = f.m_wndToolBar.GetButtonImage(0);
    EXPECT_EQ(image.width, 16);
    EXPECT_EQ(image.height, 15);
    EXPECT_EQ(
        f.m_wndNavigationBar.GetButtonTip(f.m_wndNavigationBar.CommandToIndex(cmd::kPrevWall)),
        "Vorherige Wand");
    // The ten application cursors: system cursors or registered resources.
    for (const int cursor : CVELMApp::m_Cursors)
        EXPECT_TRUE(cursor >= platform::IDC_ARROW ||
                    platform::FindCursorResource(cursor) != nullptr)
            << cursor;

    // The grid button's right click opens the grid dialog of the active
    // plan editor; other buttons do nothing.
    CVELMCmdDoc* doc = OpenSample("house.tkp");
    ASSERT_NE(doc, nullptr);
    f.m_wndToggleBar.UserRightClickButton(f.m_wndToggleBar.CommandToIndex(cmd::kGrid), {40, 50});
    f.m_wndToggleBar.UserRightClickButton(f.m_wndToggleBar.CommandToIndex(cmd::kWalls), {1, 2});
    // Comparing the whole list also shows that the click on the walls button added no second
    // entry.
    EXPECT_EQ(Active()->gridDialogsAt, (std::vector<platform::Point>{{40, 50}}));

    // The coordinate bar reaches the frames of the views.
    g_GLSettings.m_common.modeKeyboardInput = 0;
    ASSERT_TRUE(app.SendCommand(cmd::kCoordinateBar));
    auto* frame = dynamic_cast<CStandInFrame*>(Active()->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->coordinatesBarShown);
    ASSERT_TRUE(app.SendCommand(cmd::kCoordinateBar));
    EXPECT_FALSE(frame->coordinatesBarShown);

    // Side by side: two child windows share the area in columns.
    ASSERT_TRUE(app.SendCommand(cmd::kNewPlanEditor));
    ASSERT_TRUE(app.SendCommand(kCmdTileVertical));
    const auto children = f.GetChildren();
    ASSERT_EQ(children.size(), 2u);
    // Left edge at 0, a shared edge in the middle and the right edge at the client width: together
    // the two fill the area with neither gap nor overlap.
    EXPECT_EQ(children[0]->GetWindowRect().left, 0);
    EXPECT_EQ(children[0]->GetWindowRect().right, children[1]->GetWindowRect().left);
    EXPECT_EQ(children[1]->GetWindowRect().right, f.GetMdiClientRect().Width());
}

TEST_F(Startup, AboutBoxIdleRedrawAndRedrawTiming) {
    CVELMApp& app = Start({});
    CVELMCmdDoc* doc = OpenSample("house.tkp");
    ASSERT_NE(doc, nullptr);

    // The about box comes up and its OK button ends it.
    platform::MessageBoxService::SetUnattended(false);
    std::string caption;
    // Queued before the command, because the box is modal: SendCommand returns only once the
    // script has pressed OK.
    platform::Headless().QueueDialogScript([&](platform::Dialog& d) {
        caption = d.GetWindowText();
        d.ClickButton(platform::IDOK);
    });
    ASSERT_TRUE(app.SendCommand(platform::ID_APP_ABOUT));
    EXPECT_EQ(caption,
              "Info \xC3\xBC"
              "ber TEKRIN");
    platform::MessageBoxService::SetUnattended(true);

    // A 3-D view is redrawn on every idle pass, turning or not.
    ASSERT_TRUE(app.SendCommand(cmd::k3DView));
    platform::View* scene = ActiveProjectView();
    ASSERT_TRUE(IsViewKind(scene, ProjectViewKind::Scene3D));
    const int before = scene->InvalidateCount();
    app.OnIdle(0);
    EXPECT_EQ(scene->InvalidateCount(), before + 1);

    // The redraw time: n redraws, the time of one, the steps from it.
    auto t = std::chrono::steady_clock::now();
    // Each reading moves the time on by 35 ms, so a measurement between two readings takes exactly
    // 35 ms, however many redraws lie between them.
    app.SetClock([&t] { return t += std::chrono::milliseconds(35); });
    uint32_t ms = 0;
    // 35 / 5 gives 7 ms per redraw, and 200 / 7 in whole numbers gives 28 steps.
    EXPECT_EQ(doc->MeasureRedrawTime(*scene, 5, ms), 28);  // 35 ms over 5 redraws
    EXPECT_EQ(ms, 7u);
    // A count of 0 is raised to 1, so the one redraw takes the whole 35 ms, and 200 / 35 gives 5
    // steps.
    EXPECT_EQ(doc->MeasureRedrawTime(*scene, 0, ms), 5);  // at least one redraw
    EXPECT_EQ(ms, 35u);
    // One redraw from the idle pass, five from the first measurement and one from the second make
    // 7.
    EXPECT_GE(scene->InvalidateCount(), before + 7);
    // The clock refers to the local t and must be taken out before t goes out of scope.
    app.SetClock(nullptr);
}

TEST_F(Startup, AMinimisedFrameMovesNothingAndItsBoxesGoToTheLog) {
    // The log has to be open, because the text of the suppressed box is looked up there.
    Start({"/D"});
    CMainFrame& f = *g_MainFrame;
    f.SetShowState(platform::Window::ShowState::Minimized);
    const Rect before = f.m_wndNavigationBar.GetWindowRect();
    // The new side is accepted, but the bar keeps its rectangle as long as the frame is minimised.
    // Only the layout after the restore moves it.
    f.DockControlBar(f.m_wndNavigationBar, platform::DockSide::Bottom);
    EXPECT_EQ(f.m_wndNavigationBar.GetWindowRect(), before);
    // The message hooks of the frame: no box over a minimised frame.
    platform::ScopedHeadlessMessageBoxes boxes;
    TranslatedMessageBox(NO_TEXT_NUMBER, "Nichts zu sehen");
    EXPECT_TRUE(boxes->Shown().empty());
    const std::string log = platform::ReadFile(install_ / "VelmLog.txt").value_or("");
    EXPECT_NE(log.find("statt MessageBox: Nichts zu sehen"), std::string::npos) << log;
    f.SetShowState(platform::Window::ShowState::Normal);
    f.RecalcLayout();
    EXPECT_NE(f.m_wndNavigationBar.GetWindowRect(), before) << "restored: laid out again";
}

TEST_F(Startup, TheMainFrameHoldsTheInstanceLockWhileItExists) {
    CVELMApp& app = Start({});
    EXPECT_TRUE(g_MainFrame->HoldsInstanceLock());
    EXPECT_TRUE(CInstanceLock::IsHeld(kInstanceLockName));
    CInstanceLock second;
    // The lock also refuses a second holder within the same process, which lets the test do
    // without a second program.
    EXPECT_FALSE(second.Acquire(kInstanceLockName));
    // Only the window goes; the application object still exists. The lock becomes free all the
    // same, so it is tied to the main frame's lifetime.
    app.DestroyMainWnd();
    EXPECT_FALSE(CInstanceLock::IsHeld(kInstanceLockName));
    EXPECT_TRUE(second.Acquire(kInstanceLockName));
}

}  // namespace
