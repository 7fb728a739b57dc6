// The program in its windows under a display: the main frame with its
// menus, tool bars and status bar, the sample house in its views drawn
// where the model puts the walls, the 3-D view over the ground, the about
// box, and screenshots kept in build/test-artifacts.  Skipped without a
// display.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/frame/doc_commands.h"
#include "app/frame/frame_services.h"
#include "app/frame/main_frame.h"
#include "app/frame/velm_app.h"
#include "app/shell/program_services.h"
#include "app/shell/window_services.h"
#include "app/views/plan/top_view.h"
#include "app/views/scene/presentation_view.h"
#include "platform/registry/profile.h"
#include "platform/registry/registry.h"
#include "platform/ui/message_box.h"
#include "platform/ui/qt/qt_test_driver.h"
#include "platform/ui/qt/qt_ui.h"
#include "tests/platform/ui/gui_test_support.h"

namespace {

namespace fs = std::filesystem;
namespace drv = platform::qt::testing;
using platform::testing::ColourAt;
using platform::testing::KeepScreenshot;

class TekrinWindows : public ::testing::Test {
protected:
    void SetUp() override {
        CORVANE_REQUIRE_DISPLAY();
        install_ = fs::current_path() / "install";
        fs::create_directories(install_);
        for (const char* f : {"CALCULAT.INI", "LIFTS.INI", "LANGUAGE.INI", "standard.tks"})
            fs::copy_file(fs::path(CORVANE_SOURCE_DIR) / "data/install" / f, install_ / f,
                          fs::copy_options::skip_existing);
        platform::Registry::EnsureStore();
        platform::Registry::WriteString(kSettingsKey, "InstallPath2020", install_.string());
        // A window of known size: not maximised.
        platform::Profile("Brannholt Software", "TEKRIN").WriteProfileInt("", "maximized", 0);

        tekrin_shell::InstallProgramServices(install_ / "Corvane.sqlite");
        tekrin_shell::InstallWindowServices();
        g_FrameServices.loadTexture = [this](uint32_t id, const fs::path& file, TextureLoad) {
            textures_.push_back(file.filename().string());
            // The second marker's file is missing: its texture stays 0.
            return id != 0 && file.filename() != "piron2.bmp";
        };
        StartOptions options;
        options.args = {std::string(CORVANE_SOURCE_DIR) + "/data/samples/house.tkp"};
        options.programFolder = install_;
        options.kernel.setMainPathScaf = [](const char*, int32_t) { return 0; };
        options.kernel.setRuestungCallback = [](int32_t, void*) {};
        app_ = std::make_unique<CVELMApp>(std::move(options));
        platform::qt::InstallQtBackend(*app_);
        platform::MessageBoxService::SetBackend(boxes_);
        ASSERT_TRUE(app_->InitInstance());
        drv::ProcessEvents(300);
    }
    void TearDown() override {
        app_.reset();
        platform::MessageBoxService::SetBackend(nullptr);
        tekrin_shell::RemoveWindowServices();
        g_FrameServices = FrameServices{};
        g_DocumentServices.buildWallDisplayLists = nullptr;
        g_DocumentServices.makeContextCurrent = nullptr;
        g_DocumentServices.releaseContext = nullptr;
    }

    CVELMDoc& Doc() const { return *dynamic_cast<CVELMDoc*>(app_->GetDocuments().front()); }
    fs::path install_;
    std::unique_ptr<CVELMApp> app_;
    std::shared_ptr<platform::HeadlessMessageBoxes> boxes_ =
        std::make_shared<platform::HeadlessMessageBoxes>();
    std::vector<std::string> textures_;
};

// The darkest grey level within r pixels of (x, y).
int DarkestNear(const platform::Image& image, platform::Point p, int r) {
    int darkest = 255;
    for (int y = p.y - r; y <= p.y + r; ++y)
        for (int x = p.x - r; x <= p.x + r; ++x) {
            const auto c = ColourAt(image, x, y);
            darkest = std::min(darkest, (c.r + c.g + c.b) / 3);
        }
    return darkest;
}

TEST_F(TekrinWindows, TheSampleHouseOpensInTheMainFrame) {
    CMainFrame& frame = *g_MainFrame;
    EXPECT_TRUE(drv::ReadWidget(frame).visible);
    EXPECT_EQ(drv::ReadWidget(frame).text, "TEKRIN - house.tkp");
    EXPECT_EQ(drv::MenuBarTitles(), (std::vector<std::string>{"&Datei", "&Bearbeiten", "&Ansicht",
                                                              "&Projekt", "&Fenster", "&?"}));
    EXPECT_EQ(drv::ToolBarLines(frame),
              (std::vector<std::vector<std::string>>{{"Standard", "Scaff", "Toggle", "Navigate"}}));
    const auto buttons = drv::ToolButtons(frame.m_wndToolBar);
    ASSERT_FALSE(buttons.empty());
    EXPECT_TRUE(buttons[0].hasIcon);
    EXPECT_EQ(buttons[0].tip, "Neu");
    EXPECT_EQ(drv::StatusPaneTexts(frame.m_wndStatusBar).size(), 4u);

    // The frame's GL: font, ground list and the textures the loader took.
    ASSERT_NE(frame.Gl(), nullptr);
    EXPECT_GT(frame.Gl()->GlyphHeight(false), 0.5f);
    EXPECT_NE(frame.Gl()->GroundList(), 0u);
    EXPECT_NE(frame.Gl()->Texture(3), 0u);
    EXPECT_EQ(frame.Gl()->Texture(4), 0u);
    EXPECT_EQ(textures_.size(), 5u);

    // The plan view draws the walls where the model has them.
    c_TopView* plan = nullptr;
    for (platform::View* v : Doc().GetViews())
        if (auto* p = dynamic_cast<c_TopView*>(v)) plan = p;
    ASSERT_NE(plan, nullptr);
    ASSERT_TRUE(drv::WaitUntil([&] { return plan->Paints() > 0; }));
    KeepScreenshot(drv::Grab(frame), "tekrin-main-frame.png");
    const platform::Image picture = drv::Grab(*plan);
    KeepScreenshot(picture, "tekrin-plan-view.png");
    for (const t_Point wall :
         {t_Point{5, 0, 0}, t_Point{10, 4, 0}, t_Point{5, 8, 0}, t_Point{0, 4, 0}})
        EXPECT_LT(DarkestNear(picture, plan->ModelToClient(wall.x, wall.y), 3), 100)
            << wall.x << ", " << wall.y;
    // Between the grid points in the middle of the house: background.
    EXPECT_GT(DarkestNear(picture, plan->ModelToClient(5.25, 4.25), 2), 200)
        << "the middle of the house is empty";

    // The menus the frame builds when the user opens them.
    Doc().m_nCurrentStripe = 2;
    const auto project = drv::OpenMenu({3});
    ASSERT_GT(project.size(), 5u);
    EXPECT_EQ(project[5].text, "2 R\xC3\xBCstbahn-Einstellungen");
    EXPECT_TRUE(project[5].enabled);
    const auto facades = drv::OpenMenu({2, 7});
    ASSERT_GE(facades.size(), 4u);
    EXPECT_EQ(facades[0].text,
              "S\xC3\xBC"
              "d");
    EXPECT_EQ(facades[0].id, cmd::kFacadeWallFirst + 1);
}

TEST_F(TekrinWindows, TheThreeDViewShowsTheHouseOverTheGround) {
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::k3DView));
    CPresentationView* scene = nullptr;
    for (platform::View* v : Doc().GetViews())
        if (auto* p = dynamic_cast<CPresentationView*>(v)) scene = p;
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(drv::ChooseMenuItem(kCmdTileVertical));
    ASSERT_TRUE(drv::WaitUntil([&] { return scene->Paints() > 1; }));
    drv::ProcessEvents(100);
    KeepScreenshot(drv::Grab(*g_MainFrame), "tekrin-plan-and-3d.png");
    const platform::Image picture = drv::Grab(*scene);
    KeepScreenshot(picture, "tekrin-3d-view.png");
    // The sky above (blue at the top), the ground grid below, the house's
    // lit south wall (red over blue) between them.
    const auto sky = ColourAt(picture, picture.width / 2, 2);
    EXPECT_GT(sky.b, sky.r + 40);
    const auto ground = ColourAt(picture, 3, picture.height - 4);
    EXPECT_LT(ground.b, 140);
    const auto wall = scene->ToWindow(t_Point{2, -0.05, 4});
    ASSERT_TRUE(wall.has_value());
    const auto lit = ColourAt(picture, wall->x, wall->y);
    EXPECT_GT(lit.r, 120) << "a lit wall, not the ground";
    EXPECT_GT(lit.r, lit.b + 40);

    // The redraw time of the 3-D view: n redraws at once.
    const int before = scene->Paints();
    uint32_t ms = 0;
    EXPECT_GE(dynamic_cast<CVELMCmdDoc&>(Doc()).MeasureRedrawTime(*scene, 3, ms), 1);
    EXPECT_GE(scene->Paints(), before + 3);
}

TEST_F(TekrinWindows, TheAboutBoxComesUpAndItsButtonEndsIt) {
    std::vector<std::string> texts;
    drv::WhenModal([&] {
        texts = drv::ActiveModalTexts();
        KeepScreenshot(drv::GrabActiveModal(), "tekrin-about-box.png");
        EXPECT_EQ(drv::ActiveModalTitle(),
                  "Info \xC3\xBC"
                  "ber TEKRIN");
        EXPECT_TRUE(drv::ClickModalButton("OK"));
    });
    ASSERT_TRUE(drv::ChooseMenuItem(platform::ID_APP_ABOUT));
    EXPECT_NE(std::find(texts.begin(), texts.end(), "TEKRIN Version " TEKRIN_VERSION), texts.end());
    EXPECT_EQ(drv::ActiveModalTitle(), "");

    // The printer set-up comes up too; closed, nothing changes.
    bool shown = false;
    drv::WhenModal([&] {
        shown = true;
        drv::CloseActiveModal();
    });
    ASSERT_TRUE(drv::ChooseMenuItem(platform::ID_FILE_PRINT_SETUP));
    EXPECT_TRUE(shown);
}

}  // namespace
