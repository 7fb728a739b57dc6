// The C exports of libbravik.so.  They forward to one process-wide kernel;
// each kernel method catches and traces whatever goes wrong, so no exception
// reaches the program.
#include "common/debug_output.h"
#include "rigging/bravik.h"
#include "rigging/kernel.h"
#include "rigging/storage/result_files.h"

namespace {

// The library's kernel keeps every reported field and component in the
// process-wide stores, from which it writes its result files.
bravik::Kernel& TheKernel() {
    static bravik::Kernel kernel;
    static const bool storeInstalled = [] {
        kernel.SetResultStore(std::make_unique<bravik::KernelResultStore>(kernel.Model()));
        return true;
    }();
    (void)storeInstalled;
    return kernel;
}

// Loading the library names its trace lines "BV" and reads whether it is
// silenced (IsSilent_Bravik).
__attribute__((constructor)) void StartLibrary() {
    try {
        common::InitLibraryTrace("BV", "Bravik");
        TheKernel();
    } catch (...) {  // the library loads even when tracing cannot start
    }
}

}  // namespace

extern "C" {

void setRuestungCallback(int32_t Kind, void* Proc) {
    TheKernel().SetRuestungCallback(Kind, Proc);
}
void Ruesten(int32_t Mode) {
    TheKernel().Ruesten(Mode);
}
void putWall(const TWallRec* Rec) {
    TheKernel().PutWall(Rec);
}
void putWallPoint(const TWallPointRec* Rec) {
    TheKernel().PutWallPoint(Rec);
}
void putWallRect(const TWallRectRec* Rec) {
    TheKernel().PutWallRect(Rec);
}

int32_t putScaffolds(int32_t Stripe_No, int32_t Layer_No, int32_t Right_Offset,
                     int32_t Left_Offset) {
    return TheKernel().PutScaffolds(Stripe_No, Layer_No, Right_Offset, Left_Offset);
}

int32_t putRelations(const TRelationRec* Rec) {
    return TheKernel().PutRelations(Rec);
}

int32_t putLengths(int32_t Wert, int32_t Ankerraster) {
    return TheKernel().PutLengths(Wert, Ankerraster);
}

int32_t putExtensions(char Ext_Kind, int32_t Ext_Typ, int32_t Ext_No, int32_t Service_No) {
    return TheKernel().PutExtensions(Ext_Kind, Ext_Typ, Ext_No, Service_No);
}

int32_t putStaircases(int32_t Wall_Offset) {
    return TheKernel().PutStaircases(Wall_Offset);
}

int32_t putFields(char Art, int32_t Length, int32_t Pos) {
    return TheKernel().PutFields(Art, Length, Pos);
}

int32_t setMain_Path_Scaf(const char* Path, int32_t Reserved) {
    return TheKernel().SetMainPathScaf(Path, Reserved);
}

void GetStripeWallMeasurements(TStripeMeasureRec* Rec) {
    TheKernel().GetStripeWallMeasurements(Rec);
}

int32_t ScaffoldSettingsDlg_Show(int32_t, int32_t) {
    return 0;
}
void ScaffoldSettingsDlg_Refresh(void) {}
int32_t ExtensionSettingsDlg_Show(int32_t, int32_t, int32_t, int32_t, int32_t) {
    return 0;
}
void ExtensionSettingsDlg_Refresh(int32_t, int32_t) {}
int32_t Transfer_Measurements(int32_t) {
    return 0;
}
int32_t MeasuresSettingsDlg_Show(int32_t, int32_t, int32_t) {
    return 0;
}
void MeasuresSettingsDlg_Refresh(int32_t, int32_t) {}
int32_t PictureCoordinatesDlg_Show(int32_t, int32_t) {
    return 0;
}
void setDB_Language(const char*) {}

void BeginRuesten(void) {
    TheKernel().BeginRuesten();
}
void EndRuesten(void) {
    TheKernel().EndRuesten();
}

}  // extern "C"
