/*
 * Works on the one printer the backend keeps and on the print dialog that is the active modal
 * widget. The two dialog functions need that dialog to be up, so a test calls them from inside its
 * nested event loop, for example from an action queued with WhenModal.
 */
#include "platform/ui/qt/qt_print_driver.h"

#include <QApplication>
#include <QComboBox>
#include <QPrintDialog>
#include <QPrinter>

#include "platform/ui/qt/qt_backend.h"
#include "platform/ui/qt/qt_internal.h"

namespace platform::qt::testing {

void UseFilePrinter(const std::string& path) {
    QtBackend* backend = CurrentQtBackend();
    if (backend == nullptr) return;
    QPrinter& printer = backend->Printer();
    // Setting the format explicitly gives PDF even for a path without a .pdf suffix.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(ToQ(path));
}

std::vector<std::string> PrintDialogPrinters() {
    std::vector<std::string> names;
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return names;
    // The dialog's printer list (Qt names it "printers").
    auto* list = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
    if (list == nullptr) return names;
    for (int i = 0; i < list->count(); ++i) names.push_back(FromQ(list->itemText(i)));
    return names;
}

bool ConfirmPrintDialog() {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return false;
    dialog->accept();
    return true;
}

}  // namespace platform::qt::testing
