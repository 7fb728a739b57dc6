// The 3-D view in the program's windows under a display: the sample house
// rigged with F2 and shown in perspective, a left drag turning the camera
// and the 3-D settings sheet opened from the main frame; screenshots kept
// in test-artifacts.  Skipped without a display.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/frame/doc_commands.h"
#include "app/frame/frame_services.h"
#include "app/frame/main_frame.h"
#include "app/frame/velm_app.h"
#include "app/shell/program_services.h"
#include "app/shell/window_services.h"
#include "app/views/scaffold_drawing.h"
#include "app/views/scene/presentation_view.h"
#include "app/views/scene/scene_settings_sheet.h"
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

class SceneWindows : public WindowProgramTest {
protected:
    void PrepareInstall() override {
        fs::copy_file(CORVANE_CATALOGUE_DB, install_ / "Corvane.sqlite",
                      fs::copy_options::skip_existing);
    }
    CPresentationView* Scene() const { return FindView<CPresentationView>(); }
};

TEST_F(SceneWindows, TheRiggedHouseInThreeD) {
    ASSERT_TRUE(app_->SendCommand(cmd::kRigging));
    ASSERT_TRUE(Doc().m_bScaffoldExists);
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::k3DView));
    CPresentationView* scene = Scene();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(drv::WaitUntil([&] { return scene->Paints() > 2; }));
    drv::ProcessEvents(200);
    const platform::Image picture = drv::Grab(*scene);
    KeepScreenshot(picture, "scene-rigged-house.png");
    KeepScreenshot(drv::Grab(*g_MainFrame), "scene-rigged-house-frame.png");
    // Sky at the top, the house's lit south wall in the middle.
    const auto sky = ColourAt(picture, picture.width / 2, 2);
    EXPECT_GT(sky.b, sky.r + 40);
    const auto wall = scene->ToWindow(t_Point{5, -0.05, 3.5});
    ASSERT_TRUE(wall.has_value());
    const auto lit = ColourAt(picture, wall->x, wall->y);
    EXPECT_GT(lit.r, lit.b + 30);
    // In front of the south wall the scaffold shows in its own colours:
    // steel tubes and timber decks, far from the wall's sand colour.
    const auto low = scene->ToWindow(t_Point{1, -0.05, 0.5});
    const auto high = scene->ToWindow(t_Point{9, -0.05, 5.5});
    ASSERT_TRUE(low && high);
    const auto near = [](const auto& c, const std::array<float, 3>& part) {
        return std::abs(c.r - int(part[0] * 255)) < 16 && std::abs(c.g - int(part[1] * 255)) < 16 &&
               std::abs(c.b - int(part[2] * 255)) < 16;
    };
    int tubes = 0, decks = 0, sand = 0;
    for (int y = high->y; y <= low->y; ++y)
        for (int x = low->x; x <= high->x; ++x) {
            const auto c = ColourAt(picture, x, y);
            if (near(c, scaffolddraw::kTubeColour)) ++tubes;
            if (near(c, scaffolddraw::kDeckColour)) ++decks;
            if (c.r > c.b + 30 && c.r > 150) ++sand;
        }
    EXPECT_GT(tubes, 300) << "steel between " << low->x << "," << high->y << " and " << high->x
                          << "," << low->y;
    EXPECT_GT(decks, 100);
    EXPECT_GT(sand, tubes) << "the wall still shows between the parts";
    // Under the lowest deck (0.7 m) the base parts stand on the post lines
    // at the outer standards (1.0 m in front of the wall), from the
    // adjusting level's foot (0.3 m) up, one at each of the south face's
    // post lines, in the fittings' colour.
    const auto foot = scene->ToWindow(t_Point{-1, -1.0, 0.3});
    const auto knee = scene->ToWindow(t_Point{11, -1.0, 0.6});
    ASSERT_TRUE(foot && knee);
    int fittings = 0;
    std::vector<bool> columns(std::size_t(picture.width), false);
    for (int y = knee->y; y <= foot->y; ++y)
        for (int x = foot->x; x <= knee->x; ++x)
            if (near(ColourAt(picture, x, y), scaffolddraw::kFittingColour)) {
                ++fittings;
                columns[std::size_t(x)] = true;
            }
    int posts = 0;
    for (std::size_t x = 1; x < columns.size(); ++x) posts += columns[x] && !columns[x - 1];
    EXPECT_GE(posts, 4) << fittings << " pixels between " << foot->x << "," << knee->y << " and "
                        << knee->x << "," << foot->y;

    // A left drag in orbit mode (the start mode) turns the scene about its
    // vertical axis: 30 pixels give 9 degrees, 13.5 with the turning factor.
    ASSERT_FALSE(scene->IsFirstNavigationMode());
    const platform::Point mid{scene->GetClientRect().Width() / 2,
                              scene->GetClientRect().Height() / 2};
    drv::Mouse(*scene, drv::MouseAction::Press, mid);
    drv::Mouse(*scene, drv::MouseAction::Move, {mid.x + 30, mid.y});
    drv::Mouse(*scene, drv::MouseAction::Release, {mid.x + 30, mid.y});
    const int paints = scene->Paints();
    ASSERT_TRUE(drv::WaitUntil([&] { return scene->Paints() > paints + 1; }));
    EXPECT_FLOAT_EQ(scene->renderer.camera.m_turn2, 9.0f);
    const c_Matrix4f turned = scene->renderer.camera.ModelView();
    EXPECT_NEAR(turned.m[0], std::cos(13.5f * 3.1415927f / 180.0f), 1e-4f);
    KeepScreenshot(drv::Grab(*scene), "scene-rigged-house-turned.png");
}

TEST_F(SceneWindows, AnIdleViewIsNotRedrawnATurningOneIs) {
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::k3DView));
    CPresentationView* scene = Scene();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(drv::WaitUntil([&] { return scene->Paints() > 0; }));
    drv::ProcessEvents(300);
    // Render-on-idle is on (the default), but nothing moves.
    ASSERT_EQ(g_GLSettings.m_3dscene.modeRenderOnIdle, 1);
    const int idle = scene->Paints();
    drv::ProcessEvents(700);
    EXPECT_EQ(scene->Paints(), idle);
    // The rotation button of the navigation bar turns the camera on idle.
    ASSERT_TRUE(drv::ClickToolButton(g_MainFrame->m_wndNavigationBar, cmd::kRotateZ));
    ASSERT_TRUE(scene->IProjectView::m_rotateZ);
    drv::ProcessEvents(700);
    EXPECT_GT(scene->Paints(), idle + 5);
    ASSERT_TRUE(drv::ClickToolButton(g_MainFrame->m_wndNavigationBar, cmd::kRotateZ));
    ASSERT_FALSE(scene->IProjectView::m_rotateZ);
    drv::ProcessEvents(300);
    const int stopped = scene->Paints();
    drv::ProcessEvents(700);
    EXPECT_EQ(scene->Paints(), stopped);
}

// The pixels in the colours of the scaffold's parts between two window
// points of a picture.
int ScaffoldPixels(const platform::Image& picture, platform::Point a, platform::Point b) {
    const auto near = [](const auto& c, const std::array<float, 3>& part) {
        return std::abs(c.r - int(part[0] * 255)) < 16 && std::abs(c.g - int(part[1] * 255)) < 16 &&
               std::abs(c.b - int(part[2] * 255)) < 16;
    };
    int n = 0;
    for (int y = std::max(0, std::min(a.y, b.y)); y <= std::min(picture.height - 1, std::max(a.y, b.y));
         ++y)
        for (int x = std::max(0, std::min(a.x, b.x));
             x <= std::min(picture.width - 1, std::max(a.x, b.x)); ++x) {
            const auto c = ColourAt(picture, x, y);
            if (near(c, scaffolddraw::kTubeColour) || near(c, scaffolddraw::kDeckColour)) ++n;
        }
    return n;
}

// Tiled windows, the rigging undone from the menu while the facade editor
// is active: the 3-D view beside it drops the scaffold at once, without
// being clicked or turned.
TEST_F(SceneWindows, AnInactiveViewRedrawsWhenTheRiggingIsUndone) {
    ASSERT_TRUE(app_->SendCommand(cmd::kRigging));
    ASSERT_TRUE(Doc().m_bScaffoldExists);
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::k3DView));
    CPresentationView* scene = Scene();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kFacadeWallFirst + 1));
    ASSERT_TRUE(drv::ChooseMenuItem(platform::ID_WINDOW_TILE_VERT));
    drv::ProcessEvents(300);
    platform::Frame* active = g_MainFrame->MDIGetActive();
    ASSERT_NE(active, nullptr);
    ASSERT_NE(active->GetActiveView(), scene) << "the facade editor is the active one";
    ASSERT_TRUE(drv::WaitUntil([&] { return scene->Paints() > 0; }));
    drv::ProcessEvents(300);
    const auto low = scene->ToWindow(t_Point{1, -0.05, 0.5});
    const auto high = scene->ToWindow(t_Point{9, -0.05, 5.5});
    ASSERT_TRUE(low && high);
    const int rigged = ScaffoldPixels(drv::Grab(*scene), *low, *high);
    EXPECT_GT(rigged, 300);
    KeepScreenshot(drv::Grab(*g_MainFrame), "scene-tiled-rigged.png");

    // The menu names what it undoes.
    bool named = false;
    for (int menu = 0; menu < 8 && !named; ++menu)
        for (const auto& item : drv::OpenMenu({menu}))
            if (item.id == platform::ID_EDIT_UNDO)
                named = item.text.find("Rückgängig: Rüstung") != std::string::npos;
    EXPECT_TRUE(named);
    const int paints = scene->Paints();
    ASSERT_TRUE(drv::ChooseMenuItem(platform::ID_EDIT_UNDO));
    ASSERT_FALSE(Doc().m_bScaffoldExists);
    ASSERT_TRUE(drv::WaitUntil([&] { return scene->Paints() > paints; }));
    drv::ProcessEvents(200);
    EXPECT_NE(g_MainFrame->MDIGetActive()->GetActiveView(), scene);
    const platform::Image undone = drv::Grab(*scene);
    KeepScreenshot(drv::Grab(*g_MainFrame), "scene-tiled-undone.png");
    EXPECT_LT(ScaffoldPixels(undone, *low, *high), rigged / 20);
}

TEST_F(SceneWindows, TheSettingsSheetComesUpAndCancelKeepsTheRecord) {
    const GL_Settings before = g_GLSettings;
    std::vector<std::string> texts;
    drv::WhenModal(
        [&] {
            texts = drv::ActiveModalTexts();
            KeepScreenshot(drv::GrabActiveModal(), "scene-settings-sheet.png");
            if (!drv::ClickModalButton("Abbrechen")) drv::CloseActiveModal();
        },
        60000);
    ASSERT_TRUE(app_->SendCommand(32804));
    EXPECT_EQ(g_GLSettings, before);
    EXPECT_FALSE(texts.empty());
}

}  // namespace
