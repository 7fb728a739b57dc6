// Printing through the framework on the headless backend: the print steps
// of a view, the dialog's answer, the file printer's PDF read back by a
// PDF reader, and jobs that fail printing nothing but telling why.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/ui/print.h"
#include "tests/platform/ui/framework_fixture.h"
#include "tests/platform/ui/pdf_raster.h"

namespace platform::testing {
namespace {

namespace fs = std::filesystem;

std::array<int, 3> ColourOf(const Image& image, int x, int y) {
    const uint32_t p = image.Pixel(x, y);
    return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
}

// A view that prints one picture per page: the page red on its left half
// and blue on its right, or fails the page it is told to.
class PageView : public View {
public:
    int failPage = 0;
    int pages = 1;
    std::vector<std::string> steps;

protected:
    bool OnPreparePrinting(PrintInfo& info) override {
        info.maxPage = pages;
        return DoPreparePrinting(info);
    }
    void OnBeginPrinting(PrintDC&, PrintInfo&) override { steps.push_back("begin"); }
    void OnPrint(PrintDC& dc, PrintInfo& info) override {
        steps.push_back("page " + std::to_string(info.currentPage));
        if (info.currentPage == failPage) {
            info.error = "no picture";
            return;
        }
        Image picture{40, 20, std::vector<uint32_t>(800, 0xFFFF0000u)};
        for (int y = 0; y < 20; ++y)
            for (int x = 20; x < 40; ++x)
                picture.argb[static_cast<std::size_t>(y * 40 + x)] = 0xFF0000FFu;
        dc.DrawImage(std::move(picture), dc.PageRect());
    }
    void OnEndPrinting(PrintDC&, PrintInfo&) override { steps.push_back("end"); }
};

class PrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc_.SetAutoDelete(false);
        doc_.SetTitle("house.tkp");
        doc_.AddView(view_);
        Headless().SetPrinterPage(A4Page(72));
        out_ = fs::current_path() / "print_test";
        fs::remove_all(out_);
        fs::create_directories(out_);
    }
    void TearDown() override { doc_.RemoveView(view_); }

    ScopedHeadlessMessageBoxes boxes_;
    TestApp app_;
    TextDoc doc_;
    PageView view_;
    fs::path out_;
};

TEST_F(PrintTest, TheFilePrinterWritesThePagesAsAPdfAReaderShows) {
    view_.pages = 2;
    Headless().QueuePrintAnswer("", (out_ / "plan.pdf").string());
    view_.OnFilePrint();
    EXPECT_EQ(Headless().ShownPrintDialogs(), 1);
    EXPECT_EQ(view_.steps, (std::vector<std::string>{"begin", "page 1", "page 2", "end"}));
    EXPECT_TRUE(boxes_->Shown().empty());

    const std::vector<Image> pages = RasterisePdf(out_ / "plan.pdf", 72);
    ASSERT_EQ(pages.size(), 2u) << "pdftoppm (poppler-utils) reads the file";
    for (const Image& page : pages) {
        // A4 at 72 dpi, the picture stretched over the whole page.
        EXPECT_NEAR(page.width, 595, 1);
        EXPECT_NEAR(page.height, 842, 1);
        const auto left = ColourOf(page, page.width / 4, page.height / 2);
        const auto right = ColourOf(page, page.width * 3 / 4, page.height / 2);
        EXPECT_GT(left[0], 200);
        EXPECT_LT(left[2], 60);
        EXPECT_GT(right[2], 200);
        EXPECT_LT(right[0], 60);
    }
}

// What a job does when it cannot be printed or is not wanted: the file
// printer keeps the old file, and the user hears why (or nothing when he
// cancelled).
TEST_F(PrintTest, AJobThatFailsOrIsCancelledPrintsNothing) {
    struct Case {
        const char* what;
        int failPage;
        bool cancel;
        const char* file;  // under out_
        const char* box;   // the reason shown, "" for no box
    };
    const Case cases[] = {
        {"second page fails", 2, false, "plan.pdf", "Failed to print house.tkp.\nno picture"},
        {"dialog cancelled", 0, true, "plan.pdf", ""},
        {"folder missing", 0, false, "missing/plan.pdf", "Failed to print house.tkp."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes_->Clear();
        std::ofstream(out_ / "plan.pdf") << "old";
        view_.pages = 2;
        view_.failPage = c.failPage;
        if (c.cancel)
            Headless().QueuePrintCancel();
        else
            Headless().QueuePrintAnswer("", (out_ / c.file).string());
        view_.OnFilePrint();
        std::ifstream in(out_ / "plan.pdf");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
        const auto shown = boxes_->Shown();
        if (*c.box == '\0') {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text.rfind(c.box, 0), 0u) << shown[0].text;
        }
    }
    EXPECT_TRUE(Headless().PrintedJobs().empty());
}

TEST_F(PrintTest, DirectPrintingAndThePreviewTakeTheCurrentPrinterWithoutADialog) {
    Headless().SetPrinters({"Plotter"});
    Headless().SetCurrentPrinter("Plotter");
    view_.OnFilePrintDirect();
    view_.OnFilePrintPreview();
    EXPECT_EQ(Headless().ShownPrintDialogs(), 0);
    ASSERT_EQ(Headless().PrintedJobs().size(), 1u);
    EXPECT_EQ(Headless().PrintedJobs()[0].info.printerName, "Plotter");
    EXPECT_EQ(Headless().PrintedJobs()[0].title, "house.tkp");
    ASSERT_EQ(Headless().ShownPreviews().size(), 1u);
    EXPECT_EQ(Headless().ShownPreviews()[0].pages.size(), 1u);

    // Unattended, nobody is asked for a printer.
    MessageBoxService::SetUnattended(true);
    Headless().QueuePrintAnswer("Plotter");
    view_.OnFilePrint();
    MessageBoxService::SetUnattended(false);
    EXPECT_EQ(Headless().ShownPrintDialogs(), 0);
    EXPECT_EQ(Headless().PrintedJobs().size(), 1u);
}

TEST(PageRasterTest, APageIsDrawnAtTheDevicesResolutionUpToItsLimits) {
    struct Case {
        PageGeometry page;
        PageRaster raster;
    };
    const Case cases[] = {
        {A4Page(150), {1240, 1754, 150}},
        {A4Page(1200), {2480, 3508, 300}},           // a fine printer gets 300 dpi
        {{600, 300, 300, 150}, {600, 600, 300}},     // square pixels
        {{20000, 1000, 100, 100}, {4096, 205, 20}},  // a banner: the side limit
        {{0, 100, 300, 300}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const PageRaster r = RasterFor(c.page);
        EXPECT_EQ(r.width, c.raster.width);
        EXPECT_EQ(r.height, c.raster.height);
        EXPECT_EQ(r.dpi, c.raster.dpi);
    }
}

}  // namespace
}  // namespace platform::testing
