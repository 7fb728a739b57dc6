// The rigging kernel: the whole state behind libbravik.so's exports in one
// object.  The library forwards its exports to one process-wide Kernel; tests
// make fresh ones.  Every export-level method catches whatever the work
// throws and traces it, so nothing escapes to the program.
//
// While a run is in progress (the program is inside a callback), Ruesten,
// putWall(-1) and BeginRuesten are refused: they would free lists the run is
// using.
//
// One lock serialises the exports: every export holds it for its whole
// length, a run for the whole run.  It is recursive, so the put exports the
// program calls from inside a callback on the run's own thread go through;
// an export called from another thread waits until the running one returns.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "rigging/bravik.h"
#include "rigging/layout/driver_steps.h"
#include "rigging/layout/run_context.h"
#include "rigging/layout/run_state.h"
#include "rigging/model/host_link.h"
#include "rigging/model/input_model.h"
#include "rigging/model/messages.h"
#include "rigging/model/result_store.h"

namespace bravik {

class Kernel {
public:
    Kernel();
    ~Kernel();
    Kernel(const Kernel&) = delete;
    Kernel& operator=(const Kernel&) = delete;

    // ---- the exports --------------------------------------------------------
    void SetRuestungCallback(int32_t kind, void* proc);
    void Ruesten(int32_t mode);
    void PutWall(const TWallRec* rec);
    void PutWallPoint(const TWallPointRec* rec);
    void PutWallRect(const TWallRectRec* rec);
    int32_t PutScaffolds(int32_t stripeNo, int32_t layerNo, int32_t rightOffset,
                         int32_t leftOffset);
    int32_t PutRelations(const TRelationRec* rec);
    int32_t PutLengths(int32_t wert, int32_t ankerraster);
    int32_t PutExtensions(char extKind, int32_t extTyp, int32_t extNo, int32_t serviceNo);
    int32_t PutStaircases(int32_t wallOffset);
    int32_t PutFields(char art, int32_t length, int32_t pos);
    int32_t SetMainPathScaf(const char* path, int32_t reserved);
    void GetStripeWallMeasurements(TStripeMeasureRec* rec);
    void BeginRuesten();
    void EndRuesten();

    // ---- configuration ---------------------------------------------------
    // The receiver of the kernel's message box when the program registered
    // no message callback (kind 6) or did not take the message; an empty
    // hook restores the default (trace and stderr).
    void SetMessageHook(MessageHook hook);
    // The steps the layout and the final pass bring; null restores the
    // default, the stripe layout with the final pass (PassSteps).
    void SetDriverSteps(std::unique_ptr<DriverSteps> steps);
    // Where the kernel keeps its results; null restores the empty store.
    void SetResultStore(std::unique_ptr<ResultStore> store);

    // ---- state -----------------------------------------------------------------
    InputModel& Model() { return model_; }
    RunState& Run() { return run_; }
    HostLink& Host() { return host_; }
    RunContext& Context() { return context_; }
    // True until the first BeginRuesten: the kernel then writes its own result
    // files and the wall reset empties its stores.
    bool OwnResultFiles() const { return ownResultFiles_; }

private:
    InputModel model_;
    RunState run_;
    std::unique_ptr<ResultStore> store_;
    HostLink host_;
    MessageHook message_;
    // The program's message callback first, then message_.
    MessageHook dispatch_;
    std::unique_ptr<DriverSteps> steps_;
    bool ownResultFiles_ = true;
    RunContext context_;
    int32_t reserved_ = 0;
    std::recursive_mutex mutex_;
};

}  // namespace bravik
