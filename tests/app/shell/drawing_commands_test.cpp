// The drawing layer's frame services through the program's commands,
// headless: the editor-settings sheet (32803) with its pages, colour and
// random buttons, Apply, OK and Cancel; the presettings export (32850) and
// import (32851) round trip with a failed import that changes nothing; the
// viewer export (32871).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/dialogs/editor_settings_sheet.h"
#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/doc/log_file.h"
#include "app/frame/doc_commands.h"
#include "app/frame/frame_services.h"
#include "app/frame/main_frame.h"
#include "app/frame/velm_app.h"
#include "app/model/gl_settings.h"
#include "app/shell/program_services.h"
#include "platform/base/files.h"
#include "platform/registry/registry.h"
#include "platform/ui/application.h"
#include "platform/ui/archive.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/message_box.h"

namespace {

namespace fs = std::filesystem;
using platform::Registry;

// Each test starts the whole program on a private install folder with house.tkp open, queues the
// answers a user would give, and then sends a command. Answers must be queued first, because the
// dialog takes them while SendCommand is still running.
class DrawingCommands : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::current_path() / "drawing-commands";
        // Leftovers of an aborted run have to go, since copy_file without an overwrite option
        // throws when the target exists.
        fs::remove_all(root_);
        install_ = root_ / "install";
        fs::create_directories(install_ / "Designer");
        for (const char* f : {"CALCULAT.INI", "LIFTS.INI", "LANGUAGE.INI", "standard.tks"})
            fs::copy_file(fs::path(CORVANE_SOURCE_DIR) / "data/install" / f, install_ / f);
        fs::copy_file(CORVANE_CATALOGUE_DB, install_ / "Corvane.sqlite");
        Registry::EnsureStore();
        // Dropping the key first keeps settings saved by an earlier run from reaching this one;
        // the install path is then written before InitInstance.
        Registry::DeleteKey(kSettingsKey);
        Registry::WriteString(kSettingsKey, "InstallPath2020", install_.string());
        // The reset precedes InstallProgramServices; in the other order it would wipe whatever
        // that call had put there.
        g_FrameServices = FrameServices{};
        tekrin_shell::InstallProgramServices(install_ / "Corvane.sqlite");
        StartOptions o;
        o.programFile = (install_ / "tekrin").string();
        o.hidden = false;  // a user at the (headless) screen answers the dialogs
        app_ = std::make_unique<CVELMApp>(std::move(o));
        ASSERT_TRUE(app_->InitInstance());
        doc_ = dynamic_cast<CVELMDoc*>(
            app_->OpenDocumentFile(std::string(CORVANE_SOURCE_DIR) + "/data/samples/house.tkp"));
        ASSERT_NE(doc_, nullptr);
        // Messages raised during start-up or opening are dropped, so Texts() holds just what a
        // test itself causes.
        boxes->Clear();
    }
    void TearDown() override {
        // The program ends first, while its services and registry key are still in place. doc_
        // came from it and must not be used afterwards. The log is closed before the folder is
        // removed.
        app_.reset();
        g_Log.Close();
        g_FrameServices = FrameServices{};
        g_DocumentServices = DocumentServices{};
        g_GLSettings = GL_Settings{};
        Registry::DeleteKey(kSettingsKey);
        fs::remove_all(root_);
    }
    // The project text without its modification stamp.
    std::string ProjectTextOf() {
        // Two snapshots of an unchanged project would otherwise differ whenever the stamp's time
        // moved on. Each stamp is cut from its leading blank through the semicolon, and the search
        // resumes at the same position because the following text has moved up there. A stamp
        // without a semicolon ends the loop instead of erasing to the end.
        auto ar = platform::Archive::ForStoring();
        doc_->Serialize(ar);
        std::string text = ar.TakeBytes();
        constexpr std::string_view kStamp = " Modified = ";
        for (size_t at = text.find(kStamp); at != std::string::npos; at = text.find(kStamp, at)) {
            const size_t end = text.find(';', at + kStamp.size());
            if (end == std::string::npos) break;
            text.erase(at, end + 1 - at);
        }
        return text;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (const auto& r : boxes->Shown()) t.push_back(r.text);
        return t;
    }
    // Runs the editor-settings command with `script` on its sheet.
    void EditorSettings(std::function<void(EdSettPropSheet&)> script) {
        // A failed ASSERT inside the script leaves just the script, not the test. The script may
        // capture the caller's locals by reference, as it runs before SendCommand returns.
        platform::Headless().QueueSheetScript([script](platform::PropertySheet& sheet) {
            auto* ours = dynamic_cast<EdSettPropSheet*>(&sheet);
            ASSERT_NE(ours, nullptr);
            script(*ours);
        });
        ASSERT_TRUE(app_->SendCommand(kCmdEditorSettings));
        // A script still pending means no sheet was opened, and the expectations inside it would
        // have been skipped silently.
        EXPECT_EQ(platform::Headless().PendingScripts(), 0u);
    }

    // Declared first, so it is in place before SetUp starts the program and outlives app_.
    platform::ScopedHeadlessMessageBoxes boxes;
    fs::path root_, install_;
    std::unique_ptr<CVELMApp> app_;
    CVELMDoc* doc_ = nullptr;
};

// ------------------------------------------------------------- the sheet

TEST_F(DrawingCommands, SettingsSheetWritesBackOnlyWhatWasChanged) {
    // Chosen to have more digits than the page displays: writing the shown 0.123457 back would
    // change the value, so a needless write is detected.
    g_GLSettings.m_plan.sceneMilimetersPerUnit = 0.1234567f;
    g_GLSettings.m_tv.walls_color = 0x80FF0000u;  // alpha 0x80
    g_GLSettings.m_common.modeAnimatedZoom = 1;
    const GL_Settings before = g_GLSettings;
    platform::Headless().QueueColorAnswer(platform::Rgb(1, 2, 3));
    std::string shownUnits;
    EditorSettings([&](EdSettPropSheet& sheet) {
        EXPECT_EQ(sheet.GetCaption(), "Editor-Einstellungen");
        ASSERT_EQ(sheet.GetPageCount(), 6);
        EXPECT_EQ(sheet.GetPage(0)->GetCaption(), "Grundriss-Editor");
        EXPECT_EQ(sheet.GetPage(5)->GetCaption(), "Wand Vorgaben");
        EXPECT_TRUE(sheet.ApplyEnabled());  // before any change
        // Plan editor: the background through the colour dialog; the swatch
        // shows it.
        sheet.m_topView.GetDlgItem(1123)->UserClick();
        EXPECT_EQ(sheet.m_topView.GetDlgItem(1105)->GetColors().background,
                  std::optional<uint32_t>(platform::Rgb(1, 2, 3)));
        // Common page: animated zoom off.
        ASSERT_TRUE(sheet.SetActivePage(2));
        sheet.m_common.GetDlgItem(1004)->UserClick();
        // Plan size page shown, its numbers untouched.
        ASSERT_TRUE(sheet.SetActivePage(4));
        shownUnits = sheet.m_planSize.GetDlgItemText(1084);
        sheet.PressOK();
    });
    EXPECT_EQ(shownUnits, "0.123457");
    // The first Rgb argument sits in the lowest byte: 1, 2, 3 becomes 0x030201, and the picked
    // colour is stored with alpha 0xFF.
    EXPECT_EQ(g_GLSettings.m_tv.background_color, 0xFF030201u);
    EXPECT_EQ(g_GLSettings.m_common.modeAnimatedZoom, 0);
    // Untouched values keep their exact value and alpha.
    EXPECT_EQ(g_GLSettings.m_plan.sceneMilimetersPerUnit, 0.1234567f);
    EXPECT_EQ(g_GLSettings.m_tv.walls_color, 0x80FF0000u);
    // Comparing the whole structure against the old copy plus two edits also catches a page that
    // overwrites some field not named here.
    GL_Settings expected = before;
    expected.m_tv.background_color = 0xFF030201u;
    expected.m_common.modeAnimatedZoom = 0;
    EXPECT_TRUE(g_GLSettings == expected);
}

TEST_F(DrawingCommands, SettingsSheetAppliesAndCancelRestores) {
    const GL_Settings before = g_GLSettings;
    uint32_t applied = 0;
    EditorSettings([&](EdSettPropSheet& sheet) {
        sheet.m_topView.GetDlgItem(1114)->UserClick();  // random background
        ASSERT_TRUE(sheet.PressApply());
        // Copied while the sheet is open, because Cancel takes back even what Apply has already
        // written.
        applied = g_GLSettings.m_tv.background_color;
        sheet.PressCancel();
    });
    // The colour is random, so its alpha byte is the one part with a known value.
    EXPECT_EQ(applied >> 24, 0xFFu);
    EXPECT_TRUE(g_GLSettings == before);
}

TEST_F(DrawingCommands, SettingsSheetRefusesATextThatIsNoNumber) {
    EditorSettings([&](EdSettPropSheet& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(5));
        sheet.m_wall.GetDlgItem(1087)->UserType("hoch");
        sheet.PressOK();
        EXPECT_FALSE(sheet.IsEnded());  // refused, the page stays
        sheet.m_wall.GetDlgItem(1087)->UserType("7.5");
        sheet.PressOK();
        EXPECT_TRUE(sheet.IsEnded());
    });
    // One message for the refused OK; the second OK with 7.5 adds none.
    EXPECT_EQ(Texts().size(), 1u);
    EXPECT_EQ(g_GLSettings.m_wall.wallDefHeight, 7.5f);
}

// ----------------------------------------------------------- presettings

TEST_F(DrawingCommands, PresettingsGoOutAndComeBackAndAFailedImportChangesNothing) {
    TStripeSettings* s0 = doc_->GetStripeSettings(0);
    ASSERT_NE(s0, nullptr);
    const int32_t wrench = s0->Wrench_Size;
    const fs::path file = root_ / "out.tks";
    platform::Headless().QueueFileAnswer(file.string());
    ASSERT_TRUE(app_->SendCommand(cmd::kExportPresettings));
    const auto& asked = platform::Headless().ShownFileDialogs();
    ASSERT_FALSE(asked.empty());
    // The name is the one offered in the dialog; the file is written to the queued path, out.tks.
    EXPECT_NE(asked.back().fileName.find("m1-s02.tks"), std::string::npos)
        << asked.back().fileName;
    const std::string text = platform::ReadFile(file).value_or("");
    EXPECT_NE(text.find("Stripes"), std::string::npos);

    // The scaffold part changes; the import brings it back with an undo state.
    s0->Wrench_Size = wrench + 3;
    const int undoBefore = doc_->GetUndoCount();
    platform::Headless().QueueFileAnswer(file.string());
    ASSERT_TRUE(app_->SendCommand(cmd::kImportPresettings));
    // Fetched from the document again, so the check does not depend on s0 still pointing at the
    // current settings after the import.
    EXPECT_EQ(doc_->GetStripeSettings(0)->Wrench_Size, wrench);
    EXPECT_EQ(doc_->GetUndoCount(), undoBefore + 1);
    EXPECT_TRUE(Texts().empty());

    // A file without settings: message 208, no change, no undo state.
    const fs::path broken = root_ / "broken.tks";
    platform::WriteFileAtomic(broken, "Version { 1;01 };\nnothing here\n");
    doc_->GetStripeSettings(0)->Wrench_Size = wrench + 5;
    // Taken after the edit to wrench + 5, so the later comparison expects that edit to survive the
    // failed import.
    const std::string project = ProjectTextOf();
    const int undoAfter = doc_->GetUndoCount();
    platform::Headless().QueueFileAnswer(broken.string());
    // SendCommand returns true although the import fails, so success has to be judged from the
    // messages and the document.
    ASSERT_TRUE(app_->SendCommand(cmd::kImportPresettings));
    // The reader tells where the file breaks, then message 208.
    ASSERT_FALSE(Texts().empty());
    EXPECT_NE(Texts().back().find("Fehler beim Öffnen der Datei"), std::string::npos);
    EXPECT_NE(Texts().back().find("broken.tks"), std::string::npos);
    EXPECT_EQ(doc_->GetStripeSettings(0)->Wrench_Size, wrench + 5);
    EXPECT_EQ(doc_->GetUndoCount(), undoAfter);
    EXPECT_EQ(ProjectTextOf(), project);
    // Cancelling the dialog does nothing either.
    platform::Headless().QueueFileCancel();
    // The undo count is compared with the value from before the failed import, so neither attempt
    // may have added a state.
    ASSERT_TRUE(app_->SendCommand(cmd::kImportPresettings));
    EXPECT_EQ(doc_->GetUndoCount(), undoAfter);
}

TEST_F(DrawingCommands, ViewerExportOffersTheProjectsNameInTheProgramFolder) {
    const fs::path file = root_ / "view.slv";
    platform::Headless().QueueFileAnswer(file.string());
    ASSERT_TRUE(app_->SendCommand(cmd::kExportViewer));
    const auto& asked = platform::Headless().ShownFileDialogs();
    ASSERT_FALSE(asked.empty());
    // The offered name derives from house.tkp with its extension exchanged, whereas the export
    // itself goes to the answered view.slv.
    EXPECT_EQ(fs::path(asked.back().fileName).filename(), "house.slv");
    EXPECT_EQ(asked.back().defaultExt, "slv");
    const std::string text = platform::ReadFile(file).value_or("");
    EXPECT_NE(text.find("wall (1)"), std::string::npos);
    // Exporting is no edit: the project must not ask to be saved because of it.
    EXPECT_FALSE(doc_->IsModified());
}

}  // namespace
