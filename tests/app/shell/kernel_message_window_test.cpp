// The kernel's message in the program's windows: a rigging run (the menu's
// "&Rüstung") on a project with a stripe the kernel cannot rig brings up
// the kernel's box over the main frame, as the planner sees it; the other
// stripes are rigged.  Screenshot kept in test-artifacts.  Skipped without
// a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/frame/doc_commands.h"
#include "app/frame/main_frame.h"
#include "app/model/scaffold/scaffold_grid.h"
#include "tests/app/shell/unriggable_house.h"
#include "tests/app/shell/window_program_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace drv = platform::qt::testing;
using platform::testing::KeepScreenshot;

class KernelMessageWindows : public WindowProgramTest {
protected:
    void PrepareInstall() override {
        fs::copy_file(CORVANE_CATALOGUE_DB, install_ / "Corvane.sqlite",
                      fs::copy_options::skip_existing);
    }
    void PrepareStart(StartOptions& options) override {
        options.args = {WriteUnriggableHouse(fs::current_path() / "projects").string()};
    }
};

TEST_F(KernelMessageWindows, AStripeThatCannotBeRiggedShowsTheKernelsBox) {
    platform::qt::InstallQtBackend(*app_);  // the program's own Qt boxes
    std::string title;
    std::vector<std::string> texts;
    drv::WhenModal([&] {
        title = drv::ActiveModalTitle();
        texts = drv::ActiveModalTexts();
        KeepScreenshot(drv::GrabActiveModal(), "kernel-message-box.png");
        EXPECT_TRUE(drv::ClickModalButton("OK"));
    });
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kRigging));
    EXPECT_EQ(title, "Fehler bei Rüstung");
    const auto shown = std::find_if(texts.begin(), texts.end(), [](const std::string& t) {
        return t.starts_with("Rüstbahn 2: Lagenhöhe 0.");
    });
    ASSERT_NE(shown, texts.end());
    EXPECT_NE(shown->find("Die Rüstbahn wird nicht gerüstet."), std::string::npos);
    // The box came once; the stripes that can be rigged are.
    EXPECT_EQ(drv::ActiveModalTitle(), "");
    EXPECT_TRUE(Doc().m_bScaffoldExists);
    for (int n : {1, 3, 4}) {
        const TStripe* stripe = Doc().GetStripe(n);
        ASSERT_NE(stripe, nullptr);
        EXPECT_TRUE(stripe->Scaffold && stripe->Scaffold->Depths.GetSize() > 0) << n;
    }
    drv::ProcessEvents(200);
    KeepScreenshot(drv::Grab(*g_MainFrame), "kernel-message-after-run.png");
}

}  // namespace
