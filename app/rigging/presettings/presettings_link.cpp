// The presettings link's state, the show routines of the three kernel
// dialogs, the presettings callback and the refresh when a document closes.
#include "app/rigging/presettings/presettings_link.h"

#include <cstdio>
#include <limits>

#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/doc/log_file.h"
#include "app/doc/messages.h"
#include "app/rigging/presettings/presettings_state.h"
#include "platform/ui/application.h"
#include "platform/ui/frame.h"
#include "rigging/bravik.h"

namespace presettings_detail {

// The one state record all three dialogs share: open flags, the current record and kind code
// table, the list text, and the document and stripe the dialogs belong to. As a function-local
// static it is constructed on first use, so a caller running during static initialisation still
// finds it ready.
LinkStateData& LinkState() {
    static LinkStateData state;
    return state;
}

// Starts out with the real kernel exports and is handed out by reference, so a kernel stored
// through SetPresettingsKernel is what later calls reach.
PresettingsKernel& LinkKernel() {
    static PresettingsKernel kernel = KernelPresettingsExports();
    return kernel;
}

// Gives the main window's handle as the kernel's 32-bit slot, or 0 without an application or main
// window. A handle that does not fit also becomes 0 instead of being truncated, since a cut-off
// value could name a different window: 2147483647 passes, 2147483648 gives 0.
int32_t MainWindowSlot() {
    const platform::Application* app = platform::Application::Current();
    const platform::Frame* main = app ? app->GetMainWnd() : nullptr;
    if (!main) return 0;
    const auto handle = main->Handle();
    return handle <= static_cast<platform::WindowHandle>(std::numeric_limits<int32_t>::max())
               ? static_cast<int32_t>(handle)
               : 0;
}

// Returns settings only while the current document is the one the dialogs belong to and a dialog
// stripe is set. doc is assigned even when the result is null, so callers must test the returned
// pointer, not doc.
TStripeSettings* DialogSettings(CVELMDoc*& doc) {
    LinkStateData& s = LinkState();
    doc = g_CurrentDoc;
    if (!doc || doc != s.dialogDoc || s.dialogStripe < 0) return nullptr;
    return doc->GetStripeSettings(s.dialogStripe);
}

// Appends the stripe's own field from the list text, found by position: stripe 2 starts at byte 2
// * kStripeListFieldWidth. The product is taken in 64 bits so a large stripe number cannot
// overflow before the range check. A negative stripe, or one past the end of the list, leaves the
// text unchanged.
std::string UndoText(const std::string& text, int32_t stripe) {
    const std::string& list = LinkState().listText;
    const int64_t at = int64_t{stripe} * kStripeListFieldWidth;
    if (stripe < 0 || at + kStripeListFieldWidth > static_cast<int64_t>(list.size())) return text;
    return text + list.substr(static_cast<size_t>(at), kStripeListFieldWidth);
}

// The kernel answers a 32-bit slot where these exports take an address;
// this process's addresses do not fit, so the kernel gets 0 there.  Its
// dialogs are stubs that read nothing.
constexpr int32_t kNoAddress = 0;

// The list text is built on the first show call and kept.
void EnsureStripeList(const CVELMDoc& doc, int stripe) {
    LinkStateData& s = LinkState();
    // A null Text marks the list as not built. ResetPresettingsTexts restores that mark, so the
    // next show call builds the list afresh.
    if (s.listBlock.Text == nullptr) {
        s.listText = BuildStripeListText(doc);
        s.listBlock.FieldWidth = kStripeListFieldWidth;
        s.listBlock.TextLength = static_cast<int32_t>(s.listText.size());
        // Points into listText's own buffer, so listText must not change while this pointer is in
        // use.
        s.listBlock.Text = s.listText.c_str();
    }
    s.listBlock.CurrentStripe = stripe;
}

// Cuts to at most the given number of bytes without splitting a UTF-8 character, stepping back
// while the first dropped byte is a continuation byte. "aé" is 61 C3 A9; cut to 2 bytes, A9 is a
// continuation, so the cut moves to C3 and only "a" remains.
std::string CutUtf8(std::string text, size_t bytes) {
    if (text.size() <= bytes) return text;
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

// A dialog reports: apply its result and/or close it.
void DialogReports(int32_t stripeOfText, int32_t dialog, int32_t action) {
    LinkStateData& s = LinkState();
    // Action 0 applies and keeps the dialog open, 1 applies and closes, and any other value closes
    // without applying.
    const bool apply = action == 0 || action == 1;
    const bool close = action != 0;
    CVELMDoc* doc = g_CurrentDoc;
    bool applied = false;
    std::string text;
    switch (dialog) {
        case 1:
            // A scaffold report is also accepted while only the extension dialog is open, because
            // that dialog is shown with the same record.
            if (!s.scaffoldDlgOpen && !s.extensionDlgOpen) return;
            if (apply && doc) applied = ApplyScaffoldDialogRecord(*doc, s.record);
            text = GetTranslatedString(344, "Scaffold presettings");
            if (close) s.scaffoldDlgOpen = false;
            break;
        case 2:
            if (!s.extensionDlgOpen) return;
            // The table has to be applied before the close branch below releases it.
            if (apply && doc && s.table) applied = ApplyKindCodeTable(*doc, *s.table);
            text = GetTranslatedString(345, "Extensions presettings");
            if (close) {
                s.table.reset();
                s.extensionDlgOpen = false;
            }
            break;
        case 3:
            if (!s.measuresDlgOpen) return;
            if (apply && doc) applied = TakeMeasurementsBack(*doc);
            text = GetTranslatedString(346, "Lengths presettings");
            if (close) s.measuresDlgOpen = false;
            break;
        default:
            LogPrintf("Vorgabendialog %d unbekannt", dialog);
            return;
    }
    // applied can only be true when doc was not null, so the pointer needs no second test. A
    // report that changed nothing adds no undo step.
    if (applied) doc->SaveUndoState(UndoText(text, stripeOfText));
}

// A stripe was selected in a dialog (or the document's current stripe
// changed while a dialog is open).
void StripeSelected(int32_t stripe, int32_t* a, int32_t* b) {
    CVELMDoc* doc = g_CurrentDoc;
    if (!doc || stripe >= doc->m_StripeSettings.GetSize() || !doc->GetStripeSettings(stripe)) {
        *a = -1;
        return;
    }
    // Runs before the settings are read, so the numbers returned and the data sent to open dialogs
    // include what was imported.
    if (*a < 0) ImportStripePresettings(*doc, stripe);
    const TStripeSettings* settings = doc->GetStripeSettings(stripe);
    if (!settings) {  // the import cannot remove settings; still checked
        *a = -1;
        return;
    }
    *a = settings->Manufact_No;
    *b = settings->System_No;
    LinkStateData& s = LinkState();
    s.listBlock.CurrentStripe = stripe;
    PresettingsKernel& kernel = LinkKernel();
    if (s.scaffoldDlgOpen) {
        // In each branch the shared data is renewed before the refresh call, so the dialog does
        // not redraw from the previous stripe.
        FillScaffoldDialogRecord(*doc, stripe);
        CallKernel(kernel.scaffoldRefresh);
    }
    if (s.extensionDlgOpen) {
        BuildKindCodeTable(*doc, stripe);
        // With the scaffold dialog open, the branch above has already filled the record for this
        // stripe.
        if (!s.scaffoldDlgOpen) FillScaffoldDialogRecord(*doc, stripe);
        CallKernel(kernel.extensionRefresh, *a, *b);
    }
    if (s.measuresDlgOpen) {
        SendMeasurements(*doc, stripe);
        CallKernel(kernel.measuresRefresh, *a, *b);
    }
}

}  // namespace presettings_detail

namespace pd = presettings_detail;

// ------------------------------------------------------------ the kernel

PresettingsKernel KernelPresettingsExports() {
    // The wrappers with unnamed pointer parameters drop the record or table and pass kNoAddress. A
    // kernel installed through SetPresettingsKernel receives the real pointers in the same calls.
    PresettingsKernel k;
    k.scaffoldShow = [](int32_t window, ScaffoldDialogRecord*) {
        return ScaffoldSettingsDlg_Show(window, pd::kNoAddress);
    };
    k.scaffoldRefresh = [] { ScaffoldSettingsDlg_Refresh(); };
    k.extensionShow = [](int32_t window, int32_t manufact, int32_t system, KindCodeTable*,
                         ScaffoldDialogRecord*) {
        return ExtensionSettingsDlg_Show(window, manufact, system, pd::kNoAddress, pd::kNoAddress);
    };
    k.extensionRefresh = [](int32_t m, int32_t s) { ExtensionSettingsDlg_Refresh(m, s); };
    k.transferMeasurements = [](MeasurementTransferRec*) {
        return Transfer_Measurements(pd::kNoAddress);
    };
    k.measuresShow = [](int32_t window, int32_t m, int32_t s) {
        return MeasuresSettingsDlg_Show(window, m, s);
    };
    k.measuresRefresh = [](int32_t m, int32_t s) { MeasuresSettingsDlg_Refresh(m, s); };
    k.setDbLanguage = [](const char* language) { setDB_Language(language); };
    return k;
}

// Hands back the replaced kernel so that the caller can restore it later. The open flags are not
// touched by the exchange.
PresettingsKernel SetPresettingsKernel(PresettingsKernel kernel) {
    PresettingsKernel previous = std::move(pd::LinkKernel());
    pd::LinkKernel() = std::move(kernel);
    return previous;
}

// --------------------------------------------------------------- state

PresettingsDialogsOpen OpenPresettingsDialogs() {
    const pd::LinkStateData& s = pd::LinkState();
    return {s.scaffoldDlgOpen, s.extensionDlgOpen, s.measuresDlgOpen};
}

int32_t PresettingsDialogStripe() {
    return pd::LinkState().dialogStripe;
}

void ResetPresettingsTexts() {
    pd::LinkStateData& s = pd::LinkState();
    s.listBlock.FieldWidth = -1;
    s.listBlock.TextLength = 0;
    // Clearing the pointer both keeps it from outliving the text emptied below and makes
    // EnsureStripeList rebuild.
    s.listBlock.Text = nullptr;
    s.listText.clear();
}

void ResetPresettingsStripe() {
    // With -1 here DialogSettings returns null, even though dialogDoc stays set.
    pd::LinkState().dialogStripe = -1;
}

// Refers to the live block, whose Text is null until a dialog has been shown and again after
// ResetPresettingsTexts.
const StripeListBlock& GetStripeListBlock() {
    return pd::LinkState().listBlock;
}

// The link keeps ownership; the pointer is null without a table and must not be kept past the
// closing of the extension dialog.
const KindCodeTable* CurrentKindCodeTable() {
    return pd::LinkState().table.get();
}

// Each stripe takes exactly kStripeListFieldWidth bytes, and one without settings gets a blank
// field. Skipping it would shift all later stripes and break the lookup by position in UndoText.
std::string BuildStripeListText(const CVELMDoc& doc) {
    std::string text;
    for (int n = 0; n < doc.m_StripeSettings.GetSize(); ++n) {
        std::string field;
        if (doc.GetStripeSettings(n)) {
            if (n == 0) {
                field = " " + GetTranslatedString(144, "DEFAULT");
            } else {
                char number[32];
                // Stripe 7 gives " [ 7]" before padding.
                std::snprintf(number, sizeof number, " [ %d]", n);
                field = number;
            }
        }
        field = pd::CutUtf8(std::move(field), kStripeListFieldWidth);
        // Padding follows the cut because cutting at a character boundary can leave the field
        // shorter than its width.
        field.resize(kStripeListFieldWidth, ' ');
        text += field;
    }
    return text;
}

// ------------------------------------------------------------- dialogs

void ShowScaffoldSettingsDlg(CVELMDoc& doc, int stripe) {
    // The document becomes current even if the stripe has no settings and no dialog is shown.
    g_CurrentDoc = &doc;
    if (!doc.GetStripeSettings(stripe)) return;
    pd::LinkStateData& s = pd::LinkState();
    pd::EnsureStripeList(doc, stripe);
    pd::FillScaffoldDialogRecord(doc, stripe);
    // Only a kernel answer of 1 counts as open; later reports and refreshes depend on this flag.
    s.scaffoldDlgOpen =
        pd::CallKernel(pd::LinkKernel().scaffoldShow, pd::MainWindowSlot(), &s.record) == 1;
}

void ShowExtensionSettingsDlg(CVELMDoc& doc, int stripe) {
    g_CurrentDoc = &doc;
    const TStripeSettings* settings = doc.GetStripeSettings(stripe);
    if (!settings) return;
    pd::LinkStateData& s = pd::LinkState();
    // A table the open dialog holds is reused as it is.
    if (!s.table) pd::BuildKindCodeTable(doc, stripe);
    pd::EnsureStripeList(doc, stripe);
    // An open scaffold dialog is using this record, so it is left as it stands.
    if (!s.scaffoldDlgOpen) pd::FillScaffoldDialogRecord(doc, stripe);
    s.extensionDlgOpen =
        pd::CallKernel(pd::LinkKernel().extensionShow, pd::MainWindowSlot(), settings->Manufact_No,
                       settings->System_No, s.table.get(), &s.record) == 1;
    // The table belongs to an open dialog; a dialog that did not open
    // leaves none behind to be shown stale later.
    if (!s.extensionDlgOpen) s.table.reset();
}

void ShowMeasuresSettingsDlg(CVELMDoc& doc, int stripe) {
    g_CurrentDoc = &doc;
    const TStripeSettings* settings = doc.GetStripeSettings(stripe);
    if (!settings) return;
    pd::LinkStateData& s = pd::LinkState();
    PresettingsKernel& kernel = pd::LinkKernel();
    // A first opening calls the kernel with -1 and 0, then sends the measurements, and only then
    // shows the real manufacturer and system. A dialog already open skips both preparatory steps.
    if (!s.measuresDlgOpen) {
        pd::CallKernel(kernel.measuresShow, pd::MainWindowSlot(), -1, 0);
        pd::SendMeasurements(doc, stripe);
    }
    pd::EnsureStripeList(doc, stripe);
    s.measuresDlgOpen = pd::CallKernel(kernel.measuresShow, pd::MainWindowSlot(),
                                       settings->Manufact_No, settings->System_No) == 1;
}

void ShowPresettingsDialog(CVELMDoc& doc, int stripe, char kind) {
    switch (kind) {
        case 'S':
            ShowScaffoldSettingsDlg(doc, stripe);
            break;
        case 'M':
            ShowMeasuresSettingsDlg(doc, stripe);
            break;
        case 'E':
            ShowExtensionSettingsDlg(doc, stripe);
            break;
        default:
            break;
    }
}

// Each open dialog is refreshed with -1 in place of a manufacturer, whichever document is closing.
// The dialogs stay marked open; only the link to the document is cut, and only if it is the
// closing one.
void RefreshPresettingsDialogs(CVELMDoc& closing) {
    pd::LinkStateData& s = pd::LinkState();
    PresettingsKernel& kernel = pd::LinkKernel();
    if (s.scaffoldDlgOpen) {
        // The scaffold refresh takes no arguments, so the -1 has to travel in the record and be
        // set before the call.
        s.record.Manufact_No = -1;
        pd::CallKernel(kernel.scaffoldRefresh);
    }
    if (s.measuresDlgOpen) pd::CallKernel(kernel.measuresRefresh, -1, -1);
    if (s.extensionDlgOpen) pd::CallKernel(kernel.extensionRefresh, -1, -1);
    // What the dialogs still report must not reach a document that is gone.
    if (s.dialogDoc == &closing) {
        s.dialogDoc = nullptr;
        s.dialogStripe = -1;
    }
}

// The signs choose the meaning of the arguments. A negative mode shows the dialog named by *a;
// otherwise a negative stripe means a dialog report, with mode as the stripe for the undo text, *a
// the dialog and *b the action. Mode 4, stripe -1, *a 1, *b 1 applies and closes the scaffold
// dialog for stripe 4. With neither negative, the stripe was selected.
void PresettingsCallback(int32_t mode, int32_t stripe, int32_t* a, int32_t* b) {
    if (!a || !b) {
        LogPrintf("PresettingsCallback ohne Argumente");
        return;
    }
    if (mode < 0) {
        CVELMDoc* doc = g_CurrentDoc;
        if (!doc) return;
        if (*a == 2) ShowExtensionSettingsDlg(*doc, stripe);
        if (*a == 3) ShowMeasuresSettingsDlg(*doc, stripe);
        return;
    }
    if (stripe < 0) {
        pd::DialogReports(mode, *a, *b);
        return;
    }
    pd::StripeSelected(stripe, a, b);
}

// Must run before the document code can reach the dialogs through g_DocumentServices. The lambdas
// capture nothing and look up state and kernel when called, so a kernel exchanged afterwards still
// takes effect.
void InstallPresettingsLink() {
    DocumentServices& services = g_DocumentServices;
    services.resetPresettingsStripe = [] { ResetPresettingsStripe(); };
    services.presettingsDialogOpen = [] {
        const PresettingsDialogsOpen open = OpenPresettingsDialogs();
        return open.scaffold || open.extension || open.measures;
    };
    services.presettingsCallback = [](int mode, int stripe, int& manufacturer, int& system) {
        PresettingsCallback(mode, stripe, &manufacturer, &system);
    };
    services.refreshPresettingsDialogs = [](CVELMDoc& closing) {
        RefreshPresettingsDialogs(closing);
    };
    services.setDbLanguage = [](const std::string& country) {
        pd::CallKernel(pd::LinkKernel().setDbLanguage, country.c_str());
    };
}
