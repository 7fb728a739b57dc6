// The presettings link's process-wide state, shared by its source files.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "app/rigging/presettings/presettings_link.h"

namespace presettings_detail {

struct LinkStateData {
    bool scaffoldDlgOpen = false;
    bool extensionDlgOpen = false;
    bool measuresDlgOpen = false;
    // The stripe the dialogs show (-1: none) and its document.
    int32_t dialogStripe = -1;
    CVELMDoc* dialogDoc = nullptr;
    StripeListBlock listBlock;
    std::string listText;
    ScaffoldDialogRecord record{};
    // The buffers the record's project texts point into.
    std::array<std::vector<char>, 5> textBuffers;
    std::unique_ptr<KindCodeTable> table;
};

LinkStateData& LinkState();
PresettingsKernel& LinkKernel();

// The main window's handle as the kernel's 32-bit window slot takes it.
int32_t MainWindowSlot();
// The settings and the document the dialogs' results go to; null when the
// dialogs show nothing or that document is not the callback document.
TStripeSettings* DialogSettings(CVELMDoc*& doc);
// Fills the scaffold record for a stripe and makes it the dialogs' stripe.
void FillScaffoldDialogRecord(CVELMDoc& doc, int stripe);
// Builds the kind-code table for a stripe (allocating it when missing).
void BuildKindCodeTable(CVELMDoc& doc, int stripe);
// Hands the stripe's measurements to the measures dialog.
void SendMeasurements(CVELMDoc& doc, int stripe);
// Calls a kernel export of the port; a missing one answers 0 (nothing).
template <class F, class... A>
auto CallKernel(const F& f, A... args) {
    using R = decltype(f(args...));
    if (!f) return R();
    return f(args...);
}

// Cuts a UTF-8 text to at most `bytes` bytes without splitting a character.
std::string CutUtf8(std::string text, size_t bytes);

// The undo text of a dialog's result: the text, then the list field of
// `stripe` (nothing when the list has no such field).
std::string UndoText(const std::string& text, int32_t stripe);

}  // namespace presettings_detail
