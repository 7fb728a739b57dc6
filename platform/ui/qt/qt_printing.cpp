// Printing through Qt's print support: the printer the dialogs configure,
// the system's printers (CUPS where it runs), the file printer (PDF) when
// the system offers none, jobs of pictures onto the printer and the
// preview.
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <cstring>

#include "platform/ui/application.h"
#include "platform/ui/print.h"
#include "platform/ui/qt/qt_backend.h"
#include "platform/ui/qt/qt_internal.h"

namespace platform::qt {

namespace {

bool SystemHasPrinters() {
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

// A printer that cannot print (no printer of the system behind it) becomes
// the file printer, so the dialogs offer something to print on.
void MakeUsable(QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::NativeFormat &&
        (printer.printerName().isEmpty() || !SystemHasPrinters()))
        printer.setOutputFormat(QPrinter::PdfFormat);
}

// The options of the print dialog: whole pages only; printing to a file is
// hidden only when asked for and a printer of the system is there, so
// the list is never empty.
void SetDialogOptions(QPrintDialog& dialog, unsigned flags) {
    QAbstractPrintDialog::PrintDialogOptions options = dialog.options();
    if (flags & PD_NOPAGENUMS) options &= ~QAbstractPrintDialog::PrintPageRange;
    if (flags & PD_NOSELECTION) options &= ~QAbstractPrintDialog::PrintSelection;
    if ((flags & PD_HIDEPRINTTOFILE) && SystemHasPrinters())
        options &= ~QAbstractPrintDialog::PrintToFile;
    else
        options |= QAbstractPrintDialog::PrintToFile;
    options &= ~QAbstractPrintDialog::PrintCurrentPage;
    dialog.setOptions(options);
}

PageGeometry PageOf(QPrinter& printer) {
    const QRect r = printer.pageLayout().paintRectPixels(printer.resolution());
    return {r.width(), r.height(), printer.resolution(), printer.resolution()};
}

// A page's picture, row by row (pages are large; they are opaque).
QImage PictureOf(const Image& image) {
    QImage q(image.width, image.height, QImage::Format_RGB32);
    const std::size_t row = static_cast<std::size_t>(image.width);
    for (int y = 0; y < image.height; ++y)
        std::memcpy(q.scanLine(y), image.argb.data() + row * static_cast<std::size_t>(y), row * 4);
    return q;
}

// Paints the job's pages onto a printer that has begun; pictures placed
// for the job's page are scaled to the printer's page as it is now (the
// preview may have changed it).
void PaintJob(QPrinter& printer, QPainter& painter, const PrintJob& job) {
    const PageGeometry now = PageOf(printer);
    const PageGeometry& was = job.info.page;
    const double sx = was.width > 0 ? static_cast<double>(now.width) / was.width : 1.0;
    const double sy = was.height > 0 ? static_cast<double>(now.height) / was.height : 1.0;
    // A page is a line drawing: its pixels go to a file printer as they
    // are, not as a JPEG that blurs thin lines and texts.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    bool first = true;
    for (const PrintedPage& page : job.pages) {
        if (!first) printer.newPage();
        first = false;
        for (const PrintedPicture& picture : page.pictures) {
            const Rect& t = picture.target;
            const QRectF target(t.left * sx, t.top * sy, t.Width() * sx, t.Height() * sy);
            painter.drawImage(target, PictureOf(picture.image));
        }
    }
}

}  // namespace

QPrinter& QtBackend::Printer() {
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        MakeUsable(*printer_);
    }
    return *printer_;
}

std::vector<std::string> QtBackend::PrinterNames() const {
    std::vector<std::string> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames()) names.push_back(FromQ(name));
    return names;
}

int QtBackend::RunPrintSetupDialog(unsigned flags) {
    QPrinter& printer = Printer();
    MakeUsable(printer);
    QPrintDialog dialog(&printer, ParentFor(0));
    SetDialogOptions(dialog, flags);
    dialog.setWindowTitle(QStringLiteral("Druckereinrichtung"));
    const NestedLoop nested;
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

bool QtBackend::RunPrintDialog(PrintInfo& info) {
    QPrinter& printer = Printer();
    MakeUsable(printer);
    if (!info.direct && !info.preview) {
        QPrintDialog dialog(&printer, ParentFor(0));
        SetDialogOptions(dialog, PD_NOPAGENUMS | PD_NOSELECTION);
        dialog.setWindowTitle(QStringLiteral("Drucken"));
        const NestedLoop nested;
        if (dialog.exec() != QDialog::Accepted) return false;
    }
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat;
    info.printerName = toFile ? std::string() : FromQ(printer.printerName());
    info.outputFile = toFile ? FromQ(printer.outputFileName()) : std::string();
    info.page = PageOf(printer);
    return true;
}

bool QtBackend::PrintPages(const PrintJob& job, std::string* error) {
    QPrinter& printer = Printer();
    const auto fail = [&](const char* why) {
        if (error != nullptr) *error = why;
        return false;
    };
    if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty())
        return fail("no file to print to");
    printer.setDocName(ToQ(job.title));
    QPainter painter;
    if (!painter.begin(&printer)) return fail("the printer cannot be opened");
    PaintJob(printer, painter, job);
    painter.end();
    if (printer.printerState() == QPrinter::Error) return fail("the printer reported an error");
    return true;
}

void QtBackend::RunPrintPreview(const PrintJob& job) {
    QPrinter& printer = Printer();
    QPrintPreviewDialog dialog(&printer, ParentFor(0));
    dialog.setWindowTitle(QStringLiteral("Seitenansicht"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&job](QPrinter* target) {
                         QPainter painter;
                         if (!painter.begin(target)) return;
                         PaintJob(*target, painter, job);
                     });
    const NestedLoop nested;
    dialog.exec();
}

}  // namespace platform::qt
