// Printing in the framework: what a print job knows (PrintInfo), the page
// device a view prints on (PrintDC), the finished job the backend hands to
// a printer or a preview (PrintJob), and the writer of a job as a PDF file.
//
// A view draws its pages as pictures; the pictures are kept until every
// page is done, so a job whose page could not be drawn reaches no printer
// (the user is told why instead of getting empty pages).  Nothing here
// draws or needs a toolkit.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/image.h"

namespace platform {

// The printable area of a page and the device's resolution, in device
// pixels; a page of zero size means none was chosen yet.
struct PageGeometry {
    int width = 0;   // printable width in device pixels
    int height = 0;  // printable height in device pixels
    int dpiX = 0;
    int dpiY = 0;
    bool IsValid() const { return width > 0 && height > 0 && dpiX > 0 && dpiY > 0; }
};

// The A4 page a printer without a page of its own prints on (the headless
// backend, a preview without printer): 210 x 297 mm at `dpi`.
PageGeometry A4Page(int dpi);

struct PrintInfo {
    bool direct = false;   // printed without the dialog (the current printer)
    bool preview = false;  // drawn for the preview
    // The pages of the document and the one being drawn (1-based).
    int minPage = 1;
    int maxPage = 1;
    int currentPage = 1;
    // Filled by the dialog (or the current printer when printing direct).
    std::string printerName;  // empty when the pages go to a file
    std::string outputFile;   // the file of a file printer
    PageGeometry page;
    // A view sets this when it cannot draw its page; the job then prints
    // nothing and the text is shown to the user.
    std::string error;
};

// One picture placed on a page: `target` is in device pixels of the
// printable area.
struct PrintedPicture {
    Image image;
    Rect target;
};
struct PrintedPage {
    std::vector<PrintedPicture> pictures;
};

// The device a view prints on: one page at a time.
class PrintDC {
public:
    explicit PrintDC(const PageGeometry& page) : page_(page) {}

    // As a device context answers "is this a printer".
    bool IsPrinting() const { return true; }
    const PageGeometry& Page() const { return page_; }
    Rect PageRect() const { return {0, 0, page_.width, page_.height}; }

    // Starts the next page (the framework calls it before each OnPrint).
    void StartPage() { pages_.emplace_back(); }
    // Puts a picture on the current page, scaled into `target`.
    void DrawImage(Image image, const Rect& target);
    const std::vector<PrintedPage>& Pages() const { return pages_; }
    std::vector<PrintedPage> TakePages() { return std::move(pages_); }

private:
    PageGeometry page_;
    std::vector<PrintedPage> pages_;
};

// A finished job: its title (the document's), what the dialog chose, and
// the pages.
struct PrintJob {
    std::string title;
    PrintInfo info;
    std::vector<PrintedPage> pages;
};

// The size a page is drawn at as a picture: the printable area at the
// device's resolution, but at most `maxDpi` dots per inch and `maxSide`
// pixels a side (a 1200-dpi printer gets a picture it scales, not one of
// 140 million pixels).  `dpi` is the resolution the picture has on paper.
struct PageRaster {
    int width = 0;
    int height = 0;
    int dpi = 0;
};
PageRaster RasterFor(const PageGeometry& page, int maxDpi = 300, int maxSide = 4096);

// Writes the job as a PDF file: each page the size of its printable area
// (device pixels at the device's resolution), each picture an RGB image
// (deflated) at its place.  Written atomically; false with the reason when
// the job has no page or the file cannot be written (the old file stays).
bool WritePdf(const std::filesystem::path& file, const PrintJob& job, std::string* error);

}  // namespace platform
