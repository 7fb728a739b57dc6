// The 3-D settings sheet through the main frame's command 32804, with a
// user at the headless screen: its four pages, the colour conversion of OK
// without changes, Apply then Cancel, the colour dialog and the random
// colours, and a zoom that is no number.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/doc/log_file.h"
#include "app/frame/frame_services.h"
#include "app/frame/velm_app.h"
#include "app/model/gl_settings.h"
#include "app/shell/program_services.h"
#include "app/shell/scene_services.h"
#include "app/views/scene/scene_settings_sheet.h"
#include "platform/registry/registry.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/message_box.h"

namespace {

namespace fs = std::filesystem;
constexpr platform::CommandId kCmd3DSettings = 32804;

// Each test gets a scratch install directory, a freshly started program with the sample house
// open, and default GL settings. The program talks to process-wide globals and the registry, so
// SetUp fills them before InitInstance and TearDown resets them for the next test.
class SceneSheet : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::current_path() / "scene-sheet";
        // A run that broke off may have left its directory behind, and copy_file fails on a file
        // that already exists.
        fs::remove_all(root_);
        install_ = root_ / "install";
        fs::create_directories(install_);
        for (const char* f : {"CALCULAT.INI", "LIFTS.INI", "LANGUAGE.INI", "standard.tks"})
            fs::copy_file(fs::path(CORVANE_SOURCE_DIR) / "data/install" / f, install_ / f);
        platform::Registry::EnsureStore();
        platform::Registry::WriteString(kSettingsKey, "InstallPath2020", install_.string());
        // Emptied before the two Install calls, so no service of an earlier test stays in place.
        g_FrameServices = FrameServices{};
        tekrin_shell::InstallProgramServices(install_ / "Corvane.sqlite");
        tekrin_shell::InstallSceneServices();
        StartOptions o;
        o.programFile = (install_ / "tekrin").string();
        o.hidden = false;  // a user at the (headless) screen answers
        o.kernel.setMainPathScaf = [](const char*, int32_t) { return 0; };
        o.kernel.setRuestungCallback = [](int32_t, void*) {};
        app_ = std::make_unique<CVELMApp>(std::move(o));
        // A failed ASSERT here skips the test body but not TearDown, which therefore has to cope
        // with a half-finished SetUp.
        ASSERT_TRUE(app_->InitInstance());
        ASSERT_NE(
            app_->OpenDocumentFile(std::string(CORVANE_SOURCE_DIR) + "/data/samples/house.tkp"),
            nullptr);
        // Set last, so that the tests start from the defaults whatever the start and the opened
        // document did to the settings.
        g_GLSettings = GL_Settings{};
    }
    void TearDown() override {
        // The program goes first, while the services, settings and files it may use still exist;
        // the directory goes last.
        app_.reset();
        g_Log.Close();
        g_FrameServices = FrameServices{};
        g_DocumentServices = DocumentServices{};
        g_GLSettings = GL_Settings{};
        platform::Registry::DeleteKey(kSettingsKey);
        fs::remove_all(root_);
    }
    // The script has to be queued before the command, because the sheet opens and is answered
    // inside SendCommand. An ASSERT in the script leaves only the script, and the test goes on
    // after Run.
    void Run(std::function<void(DScenePropSheet&)> script) {
        platform::Headless().QueueSheetScript([script](platform::PropertySheet& sheet) {
            auto* ours = dynamic_cast<DScenePropSheet*>(&sheet);
            ASSERT_NE(ours, nullptr);
            script(*ours);
        });
        ASSERT_TRUE(app_->SendCommand(kCmd3DSettings));
        // Zero pending scripts proves that the sheet really opened; otherwise the checks in the
        // script would be skipped unnoticed.
        EXPECT_EQ(platform::Headless().PendingScripts(), 0u);
    }

    // Constructed with the fixture, so it also covers message boxes raised during SetUp.
    platform::ScopedHeadlessMessageBoxes boxes;
    fs::path root_, install_;
    std::unique_ptr<CVELMApp> app_;
};

TEST_F(SceneSheet, OkWithoutChangesRoundsColoursToBytesAndSetsAlpha) {
    // 0.65 * 255 is 165.75 and becomes 165, so the fraction is cut off, not rounded to nearest.
    // The alpha of 0.5 is there to show that OK replaces it with 1.
    g_GLSettings.m_3dwall.backWallColor = {0.65f, 0.65f, 0.65f, 0.5f};
    Run([](DScenePropSheet& sheet) {
        EXPECT_EQ(sheet.GetCaption(), "3D-Einstellungen");
        ASSERT_EQ(sheet.GetPageCount(), 4);
        EXPECT_EQ(sheet.GetPage(0)->GetCaption(), "3D Boden");
        EXPECT_EQ(sheet.GetPage(1)->GetCaption(), "3D Szene");
        EXPECT_EQ(sheet.GetPage(2)->GetCaption(), "3D Textur");
        EXPECT_EQ(sheet.GetPage(3)->GetCaption(), "3D Wand");
        EXPECT_TRUE(sheet.ApplyEnabled());
        EXPECT_EQ(sheet.wall.Row(1284)->value, platform::Rgb(165, 165, 165));
        // The swatch shows its colour.
        ASSERT_TRUE(sheet.SetActivePage(3));
        EXPECT_EQ(sheet.wall.GetDlgItem(1284)->GetColors().background,
                  std::optional<uint32_t>(platform::Rgb(165, 165, 165)));
        sheet.PressOK();
    });
    const GL_Rgba& c = g_GLSettings.m_3dwall.backWallColor;
    EXPECT_FLOAT_EQ(c[0], 165.0f / 255.0f);
    EXPECT_FLOAT_EQ(c[3], 1.0f);
    EXPECT_FLOAT_EQ(g_GLSettings.m_3dwall.frontWallColor[0], 178.0f / 255.0f);  // 0.7
    EXPECT_EQ(g_GLSettings.m_3dscene.modeRenderOnIdle, 1);                      // not on the sheet
}

TEST_F(SceneSheet, ApplyThenCancelRestoresTheRecord) {
    const GL_Settings before = g_GLSettings;
    GL_Settings applied;
    // Capturing by reference is sound because the script has finished when Run returns. The copy
    // is taken between Apply and Cancel, the only moment when the applied record can be seen.
    Run([&](DScenePropSheet& sheet) {
        sheet.ground.GetDlgItem(1235)->UserClick();  // ground off
        ASSERT_TRUE(sheet.PressApply());
        applied = g_GLSettings;
        sheet.PressCancel();
    });
    EXPECT_EQ(applied.m_3dground.modeShowGround, 0);
    EXPECT_TRUE(g_GLSettings == before);
}

TEST_F(SceneSheet, ColourDialogAndRandomColours) {
    // Waits in the queue until the first "Set ..." click opens the colour dialog.
    platform::Headless().QueueColorAnswer(platform::Rgb(10, 20, 30));
    Run([](DScenePropSheet& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(1));
        D_3DScene_Dlg& page = sheet.scene;
        page.GetDlgItem(1357)->UserClick();  // L0 ambient "Set ..."
        EXPECT_EQ(page.Row(1354)->value, platform::Rgb(10, 20, 30));
        EXPECT_EQ(page.GetDlgItem(1354)->GetColors().background,
                  std::optional<uint32_t>(platform::Rgb(10, 20, 30)));
        // A cancelled colour dialog keeps the colour.
        platform::Headless().QueueColorCancel();
        const platform::ColorRef diffuse = page.Row(1355)->value;
        page.GetDlgItem(1361)->UserClick();
        EXPECT_EQ(page.Row(1355)->value, diffuse);
        // Random twice: two colours, no dialog.
        page.GetDlgItem(1365)->UserClick();
        const platform::ColorRef first = page.Row(1363)->value;
        page.GetDlgItem(1365)->UserClick();
        EXPECT_NE(page.Row(1363)->value, first);
        sheet.PressOK();
    });
    // Blue is checked because 30 differs from the red 10, so swapped channels would show.
    EXPECT_FLOAT_EQ(g_GLSettings.m_3dscene.L0_ColorAmbient[2], 30.0f / 255.0f);
}

TEST_F(SceneSheet, AZoomThatIsNoNumberKeepsTheSheetOpen) {
    Run([](DScenePropSheet& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(2));
        // The text cannot be read as a number, so the first OK must leave the sheet open for
        // correction.
        sheet.texture.GetDlgItem(1259)->UserType("gross");
        sheet.PressOK();
        EXPECT_FALSE(sheet.IsEnded());
        sheet.texture.GetDlgItem(1259)->UserType("2.5");
        sheet.PressOK();
        EXPECT_TRUE(sheet.IsEnded());
    });
    // Exactly one box: the first OK complains, the second does not, and the start of the program
    // showed none.
    EXPECT_EQ(boxes->Shown().size(), 1u);
    EXPECT_FLOAT_EQ(g_GLSettings.m_3dtexture.frontWallTexZoom, 2.5f);
}

}  // namespace
