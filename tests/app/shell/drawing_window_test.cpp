// The drawing layer in the program's windows (Qt under a display; skipped
// without one): the main frame's textures through the real loaders, a
// broken and a missing texture file falling back to no texture, and the
// editor-settings sheet driven through its widgets with a screenshot.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/dialogs/editor_settings_sheet.h"
#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/frame/doc_commands.h"
#include "app/frame/frame_services.h"
#include "app/frame/main_frame.h"
#include "app/frame/velm_app.h"
#include "app/model/gl_settings.h"
#include "app/shell/program_services.h"
#include "app/shell/window_services.h"
#include "platform/registry/profile.h"
#include "platform/registry/registry.h"
#include "platform/ui/message_box.h"
#include "platform/ui/qt/qt_test_driver.h"
#include "platform/ui/qt/qt_ui.h"
#include "tests/app/shell/window_program_fixture.h"
#include "tests/platform/ui/gui_test_support.h"

namespace {

namespace fs = std::filesystem;
namespace drv = platform::qt::testing;
using platform::testing::ColourAt;
using platform::testing::KeepScreenshot;

// Runs the main window on an install folder whose texture files are partly spoiled, then drives
// its commands through real modal dialogs. The install folder is prepared before the tests use the
// frame, so the texture results and the message boxes already stand when a test body begins. The
// dialog tests queue a callback first and then send the command, since the callback has to act
// while the dialog is open. Results are read afterwards from the shared settings or the open
// document.
class DrawingWindows : public WindowProgramTest {
protected:
    void PrepareInstall() override {
        // Existing copies are overwritten because copy_file would otherwise throw on a file
        // already in the folder.
        for (const char* f : {"piron1.bmp", "piron2.bmp", "back.bmp"})
            fs::copy_file(fs::path(CORVANE_SOURCE_DIR) / "data/install" / f, install_ / f,
                          fs::copy_options::overwrite_existing);
        // The ground texture is broken, the front wall's is missing.
        std::ofstream(install_ / "grass.bmp") << "not a bitmap at all";
        fs::remove(install_ / "stone.bmp");
    }
    void PrepareStart(StartOptions& options) override { WithoutKernel(options); }
};

// A texture name of 0 means none was loaded. The frame must still exist after both failures, and
// each failure must give one message box.
TEST_F(DrawingWindows, TheFrameLoadsItsTexturesAndBrokenFilesLeaveNone) {
    CMainFrame& frame = *g_MainFrame;
    ASSERT_NE(frame.Gl(), nullptr);
    EXPECT_NE(frame.Gl()->Texture(3), 0u);  // markers
    EXPECT_NE(frame.Gl()->Texture(4), 0u);
    EXPECT_NE(frame.Gl()->Texture(1), 0u);  // back wall
    EXPECT_EQ(frame.Gl()->Texture(2), 0u);  // the broken ground
    EXPECT_EQ(frame.Gl()->Texture(0), 0u);  // the missing front wall
    std::vector<std::string> texts;
    for (const auto& r : boxes_->Shown()) texts.push_back(r.text);
    // Fatal on a wrong count, because the next lines index both entries. Their order is also
    // checked: the ground's message comes before the front wall's.
    ASSERT_EQ(texts.size(), 2u) << ::testing::PrintToString(texts);
    EXPECT_NE(texts[0].find("grass.bmp"), std::string::npos);
    EXPECT_NE(texts[1].find("stone.bmp"), std::string::npos);
}

TEST_F(DrawingWindows, TheEditorSettingsSheetIsDrivenThroughItsWidgets) {
    platform::Image shot;
    platform::Image swatch;
    uint32_t chosen = 0;
    bool sheetSeen = false;
    drv::WhenModal([&] {
        sheetSeen = drv::ActiveModalTitle() == "Editor-Einstellungen";
        EdSettPropSheet* sheet = EdSettPropSheet::Running();
        ASSERT_NE(sheet, nullptr);
        // The plan-editor page is the first; its random button for the
        // background, clicked through the widget.
        edsett::EdSettPage* page = &sheet->m_topView;
        drv::Click(*page->GetDlgItem(1114));
        drv::Flush();
        // Gives the swatch time to repaint, so the grab below shows the new colour and not the one
        // before the click.
        drv::ProcessEvents(100);
        chosen = page->Colour(1105).value;
        swatch = drv::Grab(*page->GetDlgItem(1105));
        shot = drv::GrabActiveModal();
        EXPECT_TRUE(drv::ClickModalButton("OK"));
    });
    ASSERT_TRUE(app_->SendCommand(kCmdEditorSettings));
    EXPECT_TRUE(sheetSeen);
    KeepScreenshot(shot, "editor-settings-sheet.png");
    ASSERT_FALSE(swatch.IsEmpty());
    // Red sits in the lowest byte of the chosen value: 0x402010 must show as r 0x10, g 0x20, b
    // 0x40. The centre pixel keeps clear of the swatch's border.
    const auto c = ColourAt(swatch, swatch.width / 2, swatch.height / 2);
    EXPECT_EQ(c.r, int(chosen & 0xFF));
    EXPECT_EQ(c.g, int((chosen >> 8) & 0xFF));
    EXPECT_EQ(c.b, int((chosen >> 16) & 0xFF));
    // OK stores the same value with the top byte set, so 0x402010 becomes 0xFF402010.
    EXPECT_EQ(g_GLSettings.m_tv.background_color, chosen | 0xFF000000u);
}

TEST_F(DrawingWindows, PresettingsGoOutAndComeBackThroughTheFileDialogs) {
    auto* doc = dynamic_cast<CVELMDoc*>(app_->GetDocuments().front());
    ASSERT_NE(doc, nullptr);
    TStripeSettings* s0 = doc->GetStripeSettings(0);
    ASSERT_NE(s0, nullptr);
    const int32_t wrench = s0->Wrench_Size;
    const fs::path file = install_ / "roundtrip.tks";
    // A file left by an earlier run would let the existence check pass without an export.
    fs::remove(file);
    bool answered = false;
    drv::WhenModal([&] { answered = drv::AnswerFileDialog(file.string()); });
    ASSERT_TRUE(app_->SendCommand(cmd::kExportPresettings));
    EXPECT_TRUE(answered);
    ASSERT_TRUE(fs::exists(file));

    // Moves the value away from the exported one, so only a working import can bring it back.
    s0->Wrench_Size = wrench + 3;
    // Read after the direct change, so the difference of one at the end belongs to the import
    // alone.
    const int undo = doc->GetUndoCount();
    answered = false;
    drv::WhenModal([&] { answered = drv::AnswerFileDialog(file.string()); });
    ASSERT_TRUE(app_->SendCommand(cmd::kImportPresettings));
    EXPECT_TRUE(answered);
    // The settings are fetched again, so the check does not rely on the earlier pointer still
    // being the document's after the import.
    EXPECT_EQ(doc->GetStripeSettings(0)->Wrench_Size, wrench);
    EXPECT_EQ(doc->GetUndoCount(), undo + 1);
}

}  // namespace
