/*
 * Computes page and picture sizes in device pixels, collects pictures per page, and writes a
 * finished job as a PDF. WritePdf checks the job, packs each picture through DeflatedRgb, and
 * assembles the whole document in memory with PdfBuilder before touching the file. Positions stay
 * in device pixels with the origin at the top until WritePdf converts them to points.
 */
#include "platform/ui/print.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "platform/base/files.h"

namespace platform {

PageGeometry A4Page(int dpi) {
    // A resolution of zero or less counts as 1, so the page stays valid. At 300 dpi, 210 mm gives
    // 2480 pixels and 297 mm gives 3508.
    dpi = std::max(dpi, 1);
    const auto pixels = [dpi](double mm) { return static_cast<int>(std::lround(mm / 25.4 * dpi)); };
    return {pixels(210.0), pixels(297.0), dpi, dpi};
}

void PrintDC::DrawImage(Image image, const Rect& target) {
    if (image.IsEmpty() || target.IsEmpty()) return;
    // Makes sure there is a last page to add to. The check above comes first, so an empty picture
    // does not start a page.
    if (pages_.empty()) StartPage();
    pages_.back().pictures.push_back({std::move(image), target});
}

PageRaster RasterFor(const PageGeometry& page, int maxDpi, int maxSide) {
    if (!page.IsValid() || maxDpi < 1 || maxSide < 1) return {};
    // The picture takes the finer of the two resolutions' sizes, then
    // shrinks to the limits with its proportions kept.
    const int dpi = std::max(page.dpiX, page.dpiY);
    // Capped at 1, so a page is never enlarged. A4 at 1200 dpi is 9921 x 14031; 300 dpi gives a
    // scale of 0.25, the side limit of 4096 would allow about 0.29, so the result is 2480 x 3508
    // at 300 dpi.
    double scale = std::min(1.0, static_cast<double>(maxDpi) / dpi);
    // Brings both axes to the finer resolution, so the picture has square pixels: on a 600 x 1200
    // dpi device the width is doubled and the height kept.
    const double w = page.width * (static_cast<double>(dpi) / page.dpiX);
    const double h = page.height * (static_cast<double>(dpi) / page.dpiY);
    scale = std::min(scale, maxSide / std::max(w, h));
    PageRaster raster;
    raster.width = std::max(1, static_cast<int>(std::lround(w * scale)));
    raster.height = std::max(1, static_cast<int>(std::lround(h * scale)));
    raster.dpi = std::max(1, static_cast<int>(std::lround(dpi * scale)));
    return raster;
}

namespace {

// A number in a PDF: fixed point, no exponent, '.' whatever the locale.
std::string Num(double v) {
    char text[48];
    std::snprintf(text, sizeof text, "%.4f", v);
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

// The picture's pixels as RGB rows from the top, on white where it is
// transparent, deflated.
bool DeflatedRgb(const Image& image, std::string& out) {
    std::string rgb;
    // Sized from the dimensions while the loop walks argb, so the image must hold exactly width x
    // height pixels.
    rgb.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3);
    std::size_t i = 0;
    for (const uint32_t argb : image.argb) {
        const unsigned a = argb >> 24;
        for (const int shift : {16, 8, 0}) {
            const unsigned c = (argb >> shift) & 0xFF;
            // Blends onto white, with 127 added to round to nearest. Alpha 255 keeps the colour,
            // alpha 0 gives 255, and black at alpha 128 gives 127. The colour is taken as not
            // premultiplied.
            rgb[i++] = static_cast<char>((c * a + 255 * (255 - a) + 127) / 255);
        }
    }
    uLongf size = compressBound(static_cast<uLong>(rgb.size()));
    out.resize(size);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(rgb.data()), static_cast<uLong>(rgb.size()),
                  Z_BEST_SPEED) != Z_OK)
        return false;
    // compress2 has replaced the worst-case bound in size with the real length; the unused tail
    // must not reach the stream.
    out.resize(size);
    return true;
}

// Assembles the PDF text and remembers where each object starts. Numbers are reserved before
// bodies are written, so objects can refer to each other in any order. Every reserved number needs
// its Object or Stream call before Finish, or its table entry keeps offset 0.
class PdfBuilder {
public:
    PdfBuilder() { text_ = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"; }
    // Reserves an object number.
    int Reserve() {
        offsets_.push_back(0);
        return static_cast<int>(offsets_.size());
    }
    void Object(int number, std::string_view body) {
        offsets_[static_cast<std::size_t>(number - 1)] = text_.size();
        text_ += std::to_string(number) + " 0 obj\n";
        text_ += body;
        text_ += "\nendobj\n";
    }
    void Stream(int number, std::string dictionary, std::string_view data) {
        // The dictionary arrives opened but not closed; the length is added and the bracket closed
        // here.
        dictionary += " /Length " + std::to_string(data.size()) + " >>\nstream\n";
        dictionary += data;
        dictionary += "\nendstream";
        Object(number, dictionary);
    }
    std::string Finish(int root) {
        const std::size_t xref = text_.size();
        text_ += "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n";
        text_ += "0000000000 65535 f \n";
        char line[24];
        for (const std::size_t offset : offsets_) {
            // A table entry must be exactly 20 bytes, hence the zero padding and the space before
            // the line break. The fixed entry for object 0 is why the counts are one higher than
            // offsets_.
            std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
            text_ += line;
        }
        text_ += "trailer\n<< /Size " + std::to_string(offsets_.size() + 1) + " /Root " +
                 std::to_string(root) + " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
        return std::move(text_);
    }

private:
    std::string text_;
    std::vector<std::size_t> offsets_;
};

}  // namespace

bool WritePdf(const std::filesystem::path& file, const PrintJob& job, std::string* error) {
    const auto fail = [&](std::string why) {
        if (error != nullptr) *error = std::move(why);
        return false;
    };
    const PageGeometry& page = job.info.page;
    if (!page.IsValid()) return fail("the page has no size");
    if (job.pages.empty()) return fail("the job has no page");
    // Points (1/72 inch) of a device pixel.
    const double px = 72.0 / page.dpiX, py = 72.0 / page.dpiY;
    const double pageW = page.width * px, pageH = page.height * py;

    PdfBuilder pdf;
    const int catalog = pdf.Reserve();
    // Reserved ahead of the pages because each page names this object as its parent, while the
    // page list can only be written once all pages are known.
    const int pages = pdf.Reserve();
    std::string kids;
    for (const PrintedPage& printed : job.pages) {
        const int pageObject = pdf.Reserve();
        const int contents = pdf.Reserve();
        std::string resources, drawing;
        int n = 0;
        for (const PrintedPicture& picture : printed.pictures) {
            std::string data;
            if (!DeflatedRgb(picture.image, data)) return fail("a picture could not be packed");
            const int imageObject = pdf.Reserve();
            pdf.Stream(imageObject,
                       "<< /Type /XObject /Subtype /Image /Width " +
                           std::to_string(picture.image.width) + " /Height " +
                           std::to_string(picture.image.height) +
                           " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode",
                       data);
            const std::string name = "/Im" + std::to_string(++n);
            resources += name + " " + std::to_string(imageObject) + " 0 R ";
            // Device pixels count from the top; PDF from the bottom.
            const Rect& t = picture.target;
            // An image fills a unit square, so the matrix scales it to the target size and moves
            // its lower left corner. On a page 841.92 points high, a target bottom at pixel 1000
            // with 0.24 points each lands at 601.92. The q and Q pair keeps the matrix from
            // affecting the next picture.
            drawing += "q " + Num(t.Width() * px) + " 0 0 " + Num(t.Height() * py) + " " +
                       Num(t.left * px) + " " + Num(pageH - t.bottom * py) + " cm " + name +
                       " Do Q\n";
        }
        pdf.Stream(contents, "<<", drawing);
        pdf.Object(pageObject, "<< /Type /Page /Parent " + std::to_string(pages) +
                                   " 0 R /MediaBox [0 0 " + Num(pageW) + " " + Num(pageH) +
                                   "] /Resources << /XObject << " + resources + ">> >> /Contents " +
                                   std::to_string(contents) + " 0 R >>");
        kids += std::to_string(pageObject) + " 0 R ";
    }
    pdf.Object(pages, "<< /Type /Pages /Kids [ " + kids + "] /Count " +
                          std::to_string(job.pages.size()) + " >>");
    pdf.Object(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
    try {
        // The first file access: a failure further up leaves an existing file untouched.
        WriteFileAtomic(file, pdf.Finish(catalog));
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    return true;
}

}  // namespace platform
