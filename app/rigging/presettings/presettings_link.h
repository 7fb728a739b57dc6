// The program's side of the kernel's presettings dialogs: scaffold system
// and distances, extensions, and field lengths of a stripe (0: the project
// presettings).  The link prepares what the dialogs show, calls their
// exports, remembers which of them are open, and takes back what a dialog
// changed when it reports through the presettings callback (kind 5).
//
// Everything the kernel hands back (callback arguments, the scaffold
// record, the kind-code table, transferred measurements, the picture
// record) is checked as a whole before any of it reaches the settings: a
// record with one bad value changes nothing.
//
// Main thread only, like every kernel call.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/rigging/presettings/presettings_records.h"

class CVELMDoc;
class c_Wall;
class TStripeSettings;

// The kernel's dialog exports as the link calls them.  They default to the
// library's exports; a test puts a kernel whose dialogs answer in their place.
struct PresettingsKernel {
    std::function<int32_t(int32_t window, ScaffoldDialogRecord* record)> scaffoldShow;
    std::function<void()> scaffoldRefresh;
    std::function<int32_t(int32_t window, int32_t manufact, int32_t system, KindCodeTable* table,
                          ScaffoldDialogRecord* record)>
        extensionShow;
    std::function<void(int32_t manufact, int32_t system)> extensionRefresh;
    // One record each call: "P" hands one over, "G" asks for the next
    // (answer > 0: the record holds one).
    std::function<int32_t(MeasurementTransferRec* record)> transferMeasurements;
    std::function<int32_t(int32_t window, int32_t manufact, int32_t system)> measuresShow;
    std::function<void(int32_t manufact, int32_t system)> measuresRefresh;
    std::function<void(const char* language)> setDbLanguage;
};
PresettingsKernel KernelPresettingsExports();
// Replaces the kernel's dialog exports (tests); returns the previous ones.
PresettingsKernel SetPresettingsKernel(PresettingsKernel kernel);

// ------------------------------------------------------------- the dialogs
// Each sets g_CurrentDoc, prepares the data and shows the kernel's dialog
// for the stripe; nothing is shown for a stripe without settings.
void ShowScaffoldSettingsDlg(CVELMDoc& doc, int stripe);
void ShowExtensionSettingsDlg(CVELMDoc& doc, int stripe);
void ShowMeasuresSettingsDlg(CVELMDoc& doc, int stripe);
// The frame's presettings commands: kind 'S' scaffold, 'M' field lengths,
// 'E' extensions.
void ShowPresettingsDialog(CVELMDoc& doc, int stripe, char kind);
// Before a document closes: the open dialogs are refreshed (they then show
// nothing), and when they showed that document they forget its stripe.
void RefreshPresettingsDialogs(CVELMDoc& closing);

// The kind-5 callback.  Mode < 0: *a = 2 opens the extension dialog, 3 the
// measures dialog, for `stripe`.  Stripe < 0: dialog *a (1 scaffold, 2
// extensions, 3 measures) reports action *b (0 apply, 1 apply and close,
// other: close).  Otherwise `stripe` was selected: *a, *b become its
// manufacturer and system (*a = -1 for a stripe without settings).
void PresettingsCallback(int32_t mode, int32_t stripe, int32_t* a, int32_t* b);

// Fills the document hooks of the presettings link (dialog state, callback
// on a stripe change, refresh on close, the kernel's database language).
void InstallPresettingsLink();

// ------------------------------------------------------------ link state
struct PresettingsDialogsOpen {
    bool scaffold = false;
    bool extension = false;
    bool measures = false;
    bool operator==(const PresettingsDialogsOpen&) const = default;
};
PresettingsDialogsOpen OpenPresettingsDialogs();
// The stripe the dialogs show; -1 when forgotten.
int32_t PresettingsDialogStripe();
// The stripe list text is built again at the next show (start-up).
void ResetPresettingsTexts();
// The dialogs forget their stripe (settings added, deleted or reloaded).
void ResetPresettingsStripe();
const StripeListBlock& GetStripeListBlock();
// The kind-code table while the extension dialog has one; null otherwise.
const KindCodeTable* CurrentKindCodeTable();

// ------------------------------------------- the pieces, for the link's use
// The stripe list text of the document's settings numbers.
std::string BuildStripeListText(const CVELMDoc& doc);
// The table entry of a level/field kind, -1 when the table has none.
int KindCodeEntryOf(char levelKind, char fieldKind);
// The table of one stripe's settings (Present stays 0).
void FillKindCodeTable(const TStripeSettings& settings, KindCodeTable& table);
// The measurements of the settings as they are handed to the measures
// dialog: the start record, then the kinds S, E, R, K, U.
std::vector<MeasurementTransferRec> MeasurementsToSend(const TStripeSettings& settings);

// Applies the dialogs' results to the settings of the stripe the dialogs
// show; true when anything changed.  A record or table that fails its check
// changes nothing (a log line says why).
bool ApplyScaffoldDialogRecord(CVELMDoc& doc, const ScaffoldDialogRecord& record);
bool ApplyKindCodeTable(CVELMDoc& doc, const KindCodeTable& table);
bool TakeMeasurementsBack(CVELMDoc& doc);

// Imports a presettings file for a stripe, asking for the file: the
// presettings import of the kernel's dialogs.
void ImportStripePresettings(CVELMDoc& doc, int stripe);

// ------------------------------------------------- picture coordinates
// The wall of the active facade editor; installed by the program.
void SetActiveFacadeWallSource(std::function<c_Wall*()> source);
// The picture coordinates dialog's answer: the wall of the active facade
// editor takes the picture as its texture and the outline drawn on it.
void PictureWallCallback(const PictureRecord* record);
