// The material list of the rigged sample house in the program's windows
// under a display: the tree of sections shows its images (the summaries as
// open folders, the sections with the arrow), and a summary the user closes
// with the keyboard shows the closed folder until it is opened again.
// Pictures of the dialog are kept in the test's output.  Skipped without a
// display.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/dialogs/costing/material_list_dialog.h"
#include "app/doc/document/document.h"
#include "app/frame/doc_commands.h"
#include "app/rigging/link/rigging_link.h"
#include "platform/ui/dialog.h"
#include "platform/ui/qt/qt_test_driver.h"
#include "tests/app/shell/window_program_fixture.h"
#include "tests/platform/ui/gui_test_support.h"

namespace {

namespace drv = platform::qt::testing;
using platform::testing::KeepScreenshot;

class MaterialListWindow : public WindowProgramTest {
protected:
    void PrepareInstall() override { UseCatalogueIn(SHIPPED_CATALOGUE_DIR); }
};

// How often the opaque pixels of `image` appear in `screen`, exactly.
int Occurrences(const platform::Image& screen, const platform::Image& image) {
    int found = 0;
    for (int top = 0; top + image.height <= screen.height; ++top)
        for (int left = 0; left + image.width <= screen.width; ++left) {
            bool match = true;
            for (int y = 0; y < image.height && match; ++y)
                for (int x = 0; x < image.width && match; ++x) {
                    const uint32_t p = image.Pixel(x, y);
                    if ((p >> 24) == 0) continue;
                    match = (screen.Pixel(left + x, top + y) | 0xFF000000u) == p;
                }
            if (match) ++found;
        }
    return found;
}

TEST_F(MaterialListWindow, TheTreeShowsItsImagesAndASummaryClosedShowsTheClosedFolder) {
    ASSERT_NO_FATAL_FAILURE(RigWith(SHIPPED_CATALOGUE_DIR));
    if (HasFatalFailure()) return;
    bool seen = false;
    drv::WhenModal([&] {
        auto* d = dynamic_cast<MaterialListDlg*>(drv::ActiveModalWindow());
        ASSERT_NE(d, nullptr);
        seen = true;
        platform::Control& tree = *d->GetDlgItem(material_ids::kTree);
        const platform::ImageList& images = tree.GetImageList();
        ASSERT_EQ(images.GetImageCount(), 6);
        const platform::TreeItem erections = tree.GetChildItem(platform::TVI_ROOT);
        int sections = 0;
        for (platform::TreeItem summary = erections; summary != 0;
             summary = tree.GetNextSiblingItem(summary))
            for (platform::TreeItem s = tree.GetChildItem(summary); s != 0;
                 s = tree.GetNextSiblingItem(s))
                ++sections;
        ASSERT_GE(sections, 2);
        // What the screen shows: both summaries open, every section with
        // its arrow, no closed folder.
        const auto counts = [&](const char* screenshot) {
            drv::ProcessEvents(100);
            // The dialog as it paints itself (other tests' windows may
            // cover it on the display).
            const platform::Image screen = drv::GrabActiveModal();
            KeepScreenshot(screen, screenshot);
            return std::vector<int>{Occurrences(screen, images.GetImage(0)),
                                    Occurrences(screen, images.GetImage(1)),
                                    Occurrences(screen, images.GetImage(2))};
        };
        EXPECT_EQ(counts("material-list-tree.png"), (std::vector<int>{0, 2, sections}));

        // The erection summary is the current item: Left closes it, Right
        // opens it again.
        ASSERT_EQ(tree.GetSelectedItem(), erections);
        const int erectionSections = [&] {
            int n = 0;
            for (platform::TreeItem s = tree.GetChildItem(erections); s != 0;
                 s = tree.GetNextSiblingItem(s))
                ++n;
            return n;
        }();
        drv::PressKey(tree, platform::VK_LEFT);
        EXPECT_FALSE(tree.IsExpanded(erections));
        int image = -1;
        int selected = -1;
        tree.GetTreeItemImage(erections, image, selected);
        EXPECT_EQ(image, 0);
        EXPECT_EQ(selected, 0);
        EXPECT_EQ(counts("material-list-tree-closed.png"),
                  (std::vector<int>{1, 1, sections - erectionSections}));
        drv::PressKey(tree, platform::VK_RIGHT);
        EXPECT_TRUE(tree.IsExpanded(erections));
        EXPECT_EQ(counts("material-list-tree-opened.png"), (std::vector<int>{0, 2, sections}));
        drv::CloseActiveModal();
    });
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kMaterialList));
    EXPECT_TRUE(seen);
}

}  // namespace
