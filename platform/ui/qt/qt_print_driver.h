// Driving the print dialogs of the Qt windows from a test, as a user does,
// without Qt in the test: choose the file printer, read the printers a
// print dialog offers, confirm it.  Part of platform::qt::testing.
#pragma once

#include <string>
#include <vector>

namespace platform::qt::testing {

// Makes the file printer (PDF into `path`) the current printer, as the user
// does by choosing "print to file" and typing the name in the dialog.
void UseFilePrinter(const std::string& path);
// The entries of the printer list of the print dialog that is up (the
// system's printers, then the file printer where it is offered); empty
// when no print dialog is up.
std::vector<std::string> PrintDialogPrinters();
// Confirms the print dialog that is up as its print button does; false
// when none is up.
bool ConfirmPrintDialog();

}  // namespace platform::qt::testing
