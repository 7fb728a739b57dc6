// Printing in the program's windows: "Datei" offers printing and the
// preview beside the printer set-up, the standard bar's print button is
// enabled over an editor, both print dialogs list the system's printers
// (the file printer where there is none), and the rigged house's plan and
// south facade printed with the file printer read back from the PDF with
// walls, scaffold and labels on white.  Skipped without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "app/frame/doc_commands.h"
#include "app/frame/main_frame.h"
#include "app/views/facade/side_view.h"
#include "app/views/plan/top_view.h"
#include "app/views/scene/presentation_view.h"
#include "platform/ui/application.h"
#include "platform/ui/backend.h"
#include "platform/ui/qt/qt_print_driver.h"
#include "tests/app/shell/window_program_fixture.h"
#include "tests/platform/ui/pdf_raster.h"

namespace {

namespace fs = std::filesystem;
namespace drv = platform::qt::testing;
using platform::testing::KeepScreenshot;

class PrintWindows : public WindowProgramTest {
protected:
    void PrepareInstall() override { UseCatalogueIn(SHIPPED_CATALOGUE_DIR); }

    // Prints with the tool button or Ctrl+P into `name` with the file
    // printer, confirming the print dialog; the page read back at the
    // resolution it was drawn at (300 dpi).
    platform::Image PrintToFile(const std::string& name, const std::function<void()>& press) {
        const fs::path pdf = fs::current_path() / name;
        fs::remove(pdf);
        drv::UseFilePrinter(pdf.string());
        boxes_->Clear();
        bool asked = false;
        drv::WhenModal([&] { asked = drv::ConfirmPrintDialog(); });
        press();
        EXPECT_TRUE(asked) << "the print dialog came up";
        EXPECT_TRUE(boxes_->Shown().empty()) << boxes_->Shown().front().text;
        const auto pages = platform::testing::RasterisePdf(pdf, 300);
        EXPECT_EQ(pages.size(), 1u) << name;
        return pages.empty() ? platform::Image{} : pages.front();
    }
};

// Pixels of a page near a colour (each channel within `tolerance`).
long CountNear(const platform::Image& page, int r, int g, int b, int tolerance = 12) {
    return std::count_if(page.argb.begin(), page.argb.end(), [&](uint32_t p) {
        return std::abs(int((p >> 16) & 0xFF) - r) <= tolerance &&
               std::abs(int((p >> 8) & 0xFF) - g) <= tolerance &&
               std::abs(int(p & 0xFF) - b) <= tolerance;
    });
}

TEST_F(PrintWindows, TheFileMenuAndTheToolButtonPrintAndBothDialogsListThePrinters) {
    const auto file = drv::OpenMenu({0});
    std::vector<std::string> texts;
    for (const auto& item : file)
        if (!item.separator) texts.push_back(item.text);
    const auto at = std::find(texts.begin(), texts.end(), "&Drucken...\tStrg+P");
    ASSERT_NE(at, texts.end()) << ::testing::PrintToString(texts);
    ASSERT_LT(at + 2, texts.end());
    EXPECT_EQ(at[1], "Seiten&ansicht");
    EXPECT_EQ(at[2], "Drucker&einrichtung...");
    for (const auto& item : file) {
        if (item.id == platform::ID_FILE_PRINT || item.id == platform::ID_FILE_PRINT_PREVIEW) {
            EXPECT_TRUE(item.enabled) << item.text;
        }
    }
    const auto buttons = drv::ToolButtons(g_MainFrame->m_wndToolBar);
    const auto print = std::find_if(buttons.begin(), buttons.end(),
                                    [](const auto& b) { return b.id == platform::ID_FILE_PRINT; });
    ASSERT_NE(print, buttons.end());
    EXPECT_TRUE(print->enabled);

    // The set-up and the print dialog offer the system's printers, the file
    // printer at least.
    const std::vector<std::string> system = app_->Backend().PrinterNames();
    boxes_->Clear();
    std::vector<std::string> setUp, printing;
    drv::WhenModal([&] {
        setUp = drv::PrintDialogPrinters();
        drv::CloseActiveModal();
    });
    ASSERT_TRUE(drv::ChooseMenuItem(platform::ID_FILE_PRINT_SETUP));
    drv::WhenModal([&] {
        printing = drv::PrintDialogPrinters();
        drv::CloseActiveModal();
    });
    ASSERT_TRUE(drv::ClickToolButton(g_MainFrame->m_wndToolBar, platform::ID_FILE_PRINT));
    for (const std::string& name : system) {
        EXPECT_NE(std::find(setUp.begin(), setUp.end(), name), setUp.end()) << name;
        EXPECT_NE(std::find(printing.begin(), printing.end(), name), printing.end()) << name;
    }
    // The print dialog adds the file printer; the set-up hides it unless
    // there is no other printer.
    EXPECT_EQ(printing.size(), system.size() + 1) << ::testing::PrintToString(printing);
    if (system.empty()) {
        EXPECT_EQ(setUp, printing);
    } else {
        EXPECT_EQ(setUp.size(), system.size());
    }
    // Cancelled: nothing printed, nothing said.
    EXPECT_TRUE(boxes_->Shown().empty());
}

TEST_F(PrintWindows, ThePlanAndTheSouthFacadePrintWithWallsScaffoldAndLabelsOnWhite) {
    ASSERT_NO_FATAL_FAILURE(RigWith(SHIPPED_CATALOGUE_DIR));
    c_TopView* plan = FindView<c_TopView>();
    ASSERT_NE(plan, nullptr);
    ASSERT_TRUE(drv::WaitUntil([&] { return plan->Paints() > 0; }));
    // Labels in a colour nothing else has, so the page shows where they are.
    g_GLSettings.m_tv.normal_text = 0xFFFF00FFu;
    g_GLSettings.m_tv.selected_wall_text = 0xFFFF00FFu;

    const platform::Image planPage = PrintToFile("printed-plan.pdf", [] {
        ASSERT_TRUE(drv::ClickToolButton(g_MainFrame->m_wndToolBar, platform::ID_FILE_PRINT));
    });
    ASSERT_FALSE(planPage.IsEmpty());
    KeepScreenshot(planPage, "printed-plan.png");
    const long pixels = long(planPage.argb.size());
    EXPECT_GT(CountNear(planPage, 255, 255, 255, 3), pixels / 2) << "white paper";
    EXPECT_GT(CountNear(planPage, 0, 0, 255, 40), 2000) << "the walls' outlines";
    EXPECT_GT(CountNear(planPage, 77, 97, 128) + CountNear(planPage, 133, 87, 41), 20000)
        << "the scaffold's tubes and decks";
    EXPECT_GT(CountNear(planPage, 255, 0, 255, 40), 3000) << "the walls' labels";

    // The south facade in its own editor, printed with Ctrl+P.
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::kFacadeWallFirst + 1));
    c_SideView* south = FindView<c_SideView>();
    ASSERT_NE(south, nullptr);
    ASSERT_TRUE(drv::WaitUntil([&] { return south->Paints() > 0; }));
    // The rulers' labels are the mean of this and black.
    g_GLSettings.m_sv.axis_color = 0xFF00C800u;
    const platform::Image facadePage =
        PrintToFile("printed-south-facade.pdf", [&] { drv::PressKey(*south, 'P', false, true); });
    ASSERT_FALSE(facadePage.IsEmpty());
    KeepScreenshot(facadePage, "printed-south-facade.png");
    EXPECT_GT(CountNear(facadePage, 255, 255, 255, 3), long(facadePage.argb.size()) / 3)
        << "white paper";
    EXPECT_GT(CountNear(facadePage, 243, 231, 177, 20), 20000) << "the wall's face";
    EXPECT_GT(CountNear(facadePage, 77, 97, 128) + CountNear(facadePage, 133, 87, 41), 10000)
        << "the scaffold's tubes and decks";
    EXPECT_GT(CountNear(facadePage, 0, 100, 0, 20), 1000) << "the rulers' labels";
}

// The 3-D view prints too: "Seitenansicht" shows its page, the sky and the
// house as the camera sees them, and prints nothing.
TEST_F(PrintWindows, ThePreviewShowsTheThreeDViewsPage) {
    ASSERT_TRUE(drv::ChooseMenuItem(cmd::k3DView));
    CPresentationView* scene = FindView<CPresentationView>();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(drv::WaitUntil([&] { return scene->Paints() > 0; }));
    boxes_->Clear();
    std::string title;
    platform::Image preview;
    drv::WhenModal([&] {
        title = drv::ActiveModalTitle();
        drv::ProcessEvents(500);
        preview = drv::GrabActiveModal();
        drv::CloseActiveModal();
    });
    ASSERT_TRUE(drv::ChooseMenuItem(platform::ID_FILE_PRINT_PREVIEW));
    EXPECT_EQ(title, "Seitenansicht");
    EXPECT_TRUE(boxes_->Shown().empty());
    KeepScreenshot(preview, "print-preview-3d.png");
    const long sky = std::count_if(preview.argb.begin(), preview.argb.end(), [](uint32_t p) {
        return int(p & 0xFF) > int((p >> 16) & 0xFF) + 60;
    });
    EXPECT_GT(sky, 5000) << "the sky of the page";
}

}  // namespace
