// The program's side of the rigging kernel: the callbacks the kernel calls
// during a run (stripe supply, result storage, answers to its questions),
// the wall transfer, and the document's rigging runs.
//
// The callbacks take no document: they work on g_CurrentDoc, which the run
// functions set before every kernel call.  Everything runs on the thread that
// called the kernel.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "rigging/bravik.h"

class CVELMDoc;
class c_Wall;
class TStripeSettings;

// True only while the measuring pass waits for the kernel; the storage
// callbacks then return at once and change nothing.
extern bool MeasuringPass;
// Set by the facade editor when the user asks for a new division of the bays
// of a re-rigged stripe: the run is then answered like a full run.
extern bool g_NewFieldDivision;

// ------------------------------------------------------------- callbacks
// The data of stripe `no` into `rec`; false (record untouched) when the
// stripe has no settings.
uint8_t GetStripe(int32_t no, TStripeRec* rec);
// Stores a stripe or element record in the stripe's scaffold grid.
uint8_t PutField(const TFieldRec* rec);
// Appends a component to its level and lists its construction.
uint8_t PutComp(const TCompRec* rec);
// Answers a question of the kernel through the put exports; always true.
uint8_t AskForData(int32_t stripe, char kind, char subKind, uint8_t flag);

// The kernel's message box (caption "Fehler bei Rüstung"): shown to the
// planner with windows (and logged), to the log and standard error in an
// unattended run; always true.
uint8_t KernelMessage(const char* caption, const char* text);
// The kernel's messages since the last call, each as "caption: text" on
// one line (the latest 64), and forgets them.
std::vector<std::string> TakeKernelMessages();
// The polled XML file name of the request being served, for the kernel's
// field file; false outside a request (the kernel reads the polling file).
uint8_t ServedProjectName(char* name, int32_t size);

// Names the polling request being served (its polled XML file name) for the
// length of the scope: the kernel's field file and weights then belong to it.
class ServedProjectScope {
public:
    explicit ServedProjectScope(std::string polledName);
    ~ServedProjectScope();
    ServedProjectScope(const ServedProjectScope&) = delete;
    ServedProjectScope& operator=(const ServedProjectScope&) = delete;

private:
    std::string previous_;
};

// A bay prescribed to the kernel when one stripe is re-rigged: kind letter
// (' ' starts a depth), length and end position in mm along the wall.
struct PrescribedBay {
    char art;
    int32_t length;
    int32_t end;
    bool operator==(const PrescribedBay&) const = default;
};
// The existing bays of the stripe with these settings, last depth first;
// empty without stripe or scaffold.
std::vector<PrescribedBay> PrescribedBays(const CVELMDoc& doc, const TStripeSettings& settings);

// Registers the callbacks with the kernel (kinds 1 to 4, 6 and 7).
void RegisterRiggingCallbacks();
// Fills the document's rigging hooks (release rectangles, measuring pass).
void InstallRiggingLink();
// The catalogue database (its file; a folder stands for its catalogue.db)
// that the answers read the allowed bay lengths from when one stripe is
// re-rigged, and that the editors' catalogue tables come from.
void SetRiggingCatalogueFolder(const std::filesystem::path& folder);
const std::filesystem::path& RiggingCatalogueFolder();

// ------------------------------------------------------ document's runs
// Hands every wall of the document to the kernel; always true.
bool SendWallsToKernel(CVELMDoc& doc);
void SendWallPoints(CVELMDoc& doc, const c_Wall& wall);
// The measuring pass over all stripes of a document read with its scaffold.
void RigAllStripes(CVELMDoc& doc);
// A rigging run: 0 all stripes (or removal of an existing scaffold), n > 0
// re-rigs stripe n.  False when the planner kept an edited scaffold, when
// the selection is negative or a run is already in progress, or when the
// constructions could not be loaded.
bool RunRigging(CVELMDoc& doc, int32_t selection);

// Metres to whole millimetres, truncated toward zero; NaN gives 0 and values
// beyond the 32-bit range give its limits.
int32_t MetresToMm(double metres);
