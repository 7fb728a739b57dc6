/*
 * Moves presettings and viewer data between the document and files picked by the user. An import
 * reads the whole file before it touches the document, then merges, rebuilds the stripes if needed
 * and pushes an undo state, in that order. The two exports differ only in proposed name, filter
 * and file kind; both write from the document's file source.
 */
#include "app/dialogs/presettings_files.h"

#include <filesystem>
#include <memory>
#include <optional>

#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/doc/messages.h"
#include "app/doc/projectfile/presettings.h"
#include "platform/ui/file_dialog.h"

namespace {

// Shared by the open and save dialogs. OFN_NOCHANGEDIR keeps browsing from changing the process's
// current directory.
constexpr unsigned kPresettingsDialogFlags =
    platform::OFN_HIDEREADONLY | platform::OFN_OVERWRITEPROMPT | platform::OFN_NOCHANGEDIR |
    platform::OFN_PATHMUSTEXIST | platform::OFN_FILEMUSTEXIST;

// The save dialog offering `proposed`; the chosen path, empty on cancel.
std::string AskSavePath(const std::filesystem::path& proposed, const char* ext,
                        uint32_t filterText, std::string_view filter) {
    platform::FileDialog dialog(false, ext, proposed.string(), kPresettingsDialogFlags,
                                GetTranslatedString(filterText, filter));
    if (dialog.DoModal() != platform::IDOK) return {};
    return dialog.GetPathName();
}

// The width of the stripe's main field kind (Z, H), when there is one.
std::optional<int32_t> MainFieldWidth(const CVELMDoc& doc, int stripe) {
    // Stripe 0 stands for the whole project and has no width here, so an import for it takes the
    // rebuild path.
    const TStripeSettings* s = stripe > 0 ? doc.GetStripeSettings(stripe) : nullptr;
    const TLF_Kind* lf = s ? s->FindLFKind('Z', 'H') : nullptr;
    if (lf == nullptr) return std::nullopt;
    return lf->Width;
}

}  // namespace

bool ImportPresettings(CVELMDoc& doc, int stripe, const std::string* path) {
    std::string file;
    if (path == nullptr) {
        platform::FileDialog dialog(
            true, "tks", g_DocumentServices.standardPresettingsPath.string(),
            kPresettingsDialogFlags,
            GetTranslatedString(
                61227,
                "Scaffold Files (*.tks)|*.tks|Project Files (*.tkp)|*.tkp|All Files (*.*)|*.*||"));
        if (dialog.DoModal() != platform::IDOK) return false;
        file = dialog.GetPathName();
    } else {
        file = *path;
    }
    if (file.empty()) return false;

    // Read first: a file that gives no settings changes nothing.
    std::unique_ptr<TStripeSettings> loaded = ReadPresettingsFile(file);
    if (!loaded) {
        TranslatedMessageBox(208, "Error Opening File  '%s'", file);
        return false;
    }
    // Must be taken before the merge, which changes the settings it is read from.
    const std::optional<int32_t> before = MainFieldWidth(doc, stripe);
    // An optional hook; it runs only once the file has proved readable.
    if (g_DocumentServices.resetPresettingsStripe) g_DocumentServices.resetPresettingsStripe();
    MergePresettings(doc.m_StripeSettings, std::move(loaded), stripe);
    // For stripe 2, a width of 700 before and after skips the rebuild; 700 turning into 1000, or a
    // width missing on either side, does not.
    const std::optional<int32_t> after = MainFieldWidth(doc, stripe);
    // A stripe that keeps the width of its main field keeps its stripes.
    if (!(stripe > 0 && before && after && *before == *after)) {
        doc.RebuildStripes();
        doc.UpdateAllViews(nullptr, kHintEverything);
    }
    // Pushed last, so that it follows the merge and any rebuild, and also when the rebuild was
    // skipped.
    doc.SaveUndoState(GetTranslatedString(301, "Import Scaffold Settings"));
    return true;
}

bool ExportPresettings(CVELMDoc& doc) {
    // The settings of stripe 0, the project's own, supply the proposed name.
    const std::filesystem::path proposed =
        PresettingsExportPath(g_DocumentServices.programFolder, doc.GetStripeSettings(0));
    const std::string path =
        AskSavePath(proposed, "tks", 61225, "Scaffold Files (*.tks)|*.tks||");
    if (path.empty()) return false;
    return ExportProjectFile(path, doc.MakeFileSource(), ProjectFileKind::Presettings);
}

bool ExportViewerFile(CVELMDoc& doc) {
    // Here the document's title supplies the proposed name.
    const std::filesystem::path proposed =
        ViewerExportPath(g_DocumentServices.programFolder, doc.GetTitle());
    const std::string path = AskSavePath(proposed, "slv", 61226, "SolVue Files (*.slv)|*.slv||");
    if (path.empty()) return false;
    return ExportProjectFile(path, doc.MakeFileSource(), ProjectFileKind::Viewer);
}
