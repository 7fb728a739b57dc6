/*
 * Carries out the export calls on one shared state. The put methods fill model_, Ruesten hands
 * model, host link and run state through context_ to a driver built for that run, and results
 * collect in the object behind store_. Each export method has the same frame: take mutex_, then
 * work inside Guarded, which turns a thrown exception into a trace line and a fixed answer.
 * ownResultFiles_ links the calls over time: until BeginRuesten clears it, a wall reset also
 * empties the store; afterwards the store outlives wall resets and EndRuesten writes what has
 * collected.
 */
#include "rigging/kernel.h"
#include "rigging/model/kernel_numbers.h"

#include <cxxabi.h>

#include <exception>
#include <string>

#include "common/debug_output.h"
#include "rigging/layout/driver.h"
#include "rigging/model/walls_file.h"
#include "rigging/placement/pass_steps.h"

namespace bravik {

namespace {

// Runs inside the catch handlers of Guarded, so an exception leaving here would leave the export
// as well. The inner catch stops it; at worst the trace line is lost.
void TraceException(std::string_view what) {
    try {
        Trace().SendError("Exception=\"%s\"", {what});
    } catch (...) {  // tracing never fails its caller
    }
}

// Runs work; an exception is traced and the fallback returned.  onError runs
// after the trace (the message of a failed run).
template <class Result, class Work, class OnError>
Result Guarded(Result fallback, Work&& work, OnError&& onError) {
    try {
        return work();
    } catch (abi::__forced_unwind&) {
        // The runtime throws this when a thread is cancelled or calls pthread_exit. It has to
        // travel on: a catch (...) that ends without rethrowing it makes the runtime abort the
        // process. This handler must therefore stay ahead of the catch (...) below.
        throw;
    } catch (const std::exception& e) {
        TraceException(e.what());
        onError(std::string_view(e.what()));
    } catch (...) {
        TraceException("unknown exception");
        onError(std::string_view("unknown exception"));
    }
    // Reached only after a handled exception, since the normal path returns from inside the try.
    return fallback;
}

template <class Result, class Work>
Result Guarded(Result fallback, Work&& work) {
    return Guarded(fallback, std::forward<Work>(work), [](std::string_view) {});
}

template <class Work>
void GuardedVoid(Work&& work) {
    // Guarded has to return a value, so the void work is wrapped to yield a 0 that is then
    // dropped.
    Guarded(0, [&] {
        work();
        return 0;
    });
}

// The index a put answered, traced when it refused.  (Call it with the
// index computed first: `why` is set by that call.)
int32_t Answer(std::string_view what, int32_t index, PutResult why) {
    // Done leaves no trace line. In the two refusal cases the trace only explains the answer: the
    // index goes back as the model gave it.
    if (why == PutResult::NoTarget) {
        Trace().SendError("%s outside its AskForData question: ignored", {what});
    } else if (why == PutResult::OutOfRange) {
        Trace().SendError("%s: value out of range: refused", {what});
    }
    return index;
}

}  // namespace

// The members are built in the order the header declares them, not the order written here. host_
// takes model_ and *store_, and context_ takes host_, run_, dispatch_ and the address of
// ownResultFiles_, so these must stay declared before their users. dispatch_ captures this, which
// ties it to this one object.
Kernel::Kernel()
    : store_(std::make_unique<NullResultStore>()),
      host_(model_, *store_),
      message_(DefaultMessageHook),
      dispatch_([this](std::string_view caption, std::string_view text) {
          // message_ is read when a message arrives, not when dispatch_ is built, so a hook set
          // later takes effect at once. A message the host took is still handed to TraceMessage.
          if (!host_.ShowMessage(caption, text)) {
              message_(caption, text);
          } else {
              TraceMessage(caption, text);
          }
      }),
      steps_(std::make_unique<PassSteps>()),
      context_{model_, host_, run_, dispatch_, &ownResultFiles_} {}

Kernel::~Kernel() = default;

void Kernel::SetMessageHook(MessageHook hook) {
    // message_ must not be left empty, because dispatch_ calls it without a test.
    message_ = hook ? std::move(hook) : MessageHook(DefaultMessageHook);
}

void Kernel::SetDriverSteps(std::unique_ptr<DriverSteps> steps) {
    // Ruesten dereferences steps_ without a test, so null is replaced here.
    steps_ = steps ? std::move(steps) : std::make_unique<PassSteps>();
}

void Kernel::SetResultStore(std::unique_ptr<ResultStore> store) {
    // This assignment destroys the previous store while host_ still refers to it, so the rebinding
    // on the next line has to follow directly.
    store_ = store ? std::move(store) : std::make_unique<NullResultStore>();
    host_.SetResultStore(*store_);
}

// ---- exports -----------------------------------------------------------------------

void Kernel::SetRuestungCallback(int32_t kind, void* proc) {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    GuardedVoid([&] {
        Trace().EnterMethod("setRuestungCallback", "Kind=%d", {kind});
        // A destructor writes the exit line, so enter and exit stay paired even when SetCallback
        // throws.
        struct Leave {
            ~Leave() { Trace().ExitMethod("setRuestungCallback"); }
        } leave;
        if (!host_.SetCallback(kind, proc)) {
            Trace().SendFmtMsg("callback kind %d ignored", {kind});
        }
    });
}

void Kernel::Ruesten(int32_t mode) {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Among the exports only this one passes an error handler: a failed run also shows a message,
    // while the others leave just the trace line.
    Guarded(
        0,
        [&] {
            // The field files of the run carry the name of the project the
            // program serves, read once before the run.
            store_->SetProjectName(host_.ProjectName());
            RiggingDriver driver(context_, *steps_);
            driver.Run(mode);
            return 0;
        },
        [&](std::string_view what) {
            context_.ShowMessage("Die Rüstung wurde wegen eines Fehlers abgebrochen.\r\n\n" +
                                 std::string(what));
        });
}

void Kernel::PutWall(const TWallRec* rec) {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    GuardedVoid([&] {
        COMMON_TRACE_METHOD("putWall");
        if (rec == nullptr) {
            Trace().SendError("putWall without a record: ignored", {});
            return;
        }
        Trace().SendFmtMsg("Wall_No=%d", {rec->Wall_No});
        // Wall_No doubles as a command: -2 writes the walls file, -1 resets the walls, and other
        // values go to the model as a wall.
        if (rec->Wall_No == -2) {
            // The inner try reports a failed write as such; Guarded alone would trace only the
            // bare exception text.
            try {
                WriteWallsFile(model_);
                Trace().SendFmtMsg("wrote %s", {WallsFilePath().string()});
            } catch (const std::exception& e) {
                Trace().SendError("walls.txt not written: %s", {e.what()});
            }
            return;
        }
        if (rec->Wall_No == -1) {
            if (run_.InProgress) {
                Trace().SendError("putWall(-1) refused: a run is in progress", {});
                return;
            }
            model_.ClearWalls();
            // Before the first BeginRuesten, new walls also start new results. Afterwards the
            // results of several wall sets gather in the store, and clearing it here would lose
            // the earlier ones.
            if (ownResultFiles_) store_->Clear();
            return;
        }
        if (model_.PutWall(*rec) == PutResult::OutOfRange) {
            Trace().SendError("putWall(%d): coordinate out of range: refused, no current wall",
                              {rec->Wall_No});
        }
    });
}

void Kernel::PutWallPoint(const TWallPointRec* rec) {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    GuardedVoid([&] {
        COMMON_TRACE_METHOD("putWallPoint");
        if (rec == nullptr) return;
        if (model_.PutWallPoint(*rec) == PutResult::OutOfRange) {
            Trace().SendError("putWallPoint(%d, %d): coordinate out of range: refused",
                              {rec->X, rec->Y});
        }
    });
}

void Kernel::PutWallRect(const TWallRectRec* rec) {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    GuardedVoid([&] {
        COMMON_TRACE_METHOD("putWallRect");
        if (rec == nullptr) return;
        if (model_.PutWallRect(*rec) == PutResult::OutOfRange) {
            Trace().SendError("putWallRect: coordinate out of range: refused", {});
        }
    });
}

int32_t Kernel::PutScaffolds(int32_t stripeNo, int32_t layerNo, int32_t rightOffset,
                             int32_t leftOffset) {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    return Guarded(-1, [&] {
        Trace().EnterMethod("putScaffolds", "(%d,%d,%d,%d)",
                            {stripeNo, layerNo, rightOffset, leftOffset});
        struct Leave {
            ~Leave() { Trace().ExitMethod("putScaffolds"); }
        } leave;
        PutResult why = PutResult::Done;
        const int32_t index = model_.PutScaffolds(stripeNo, layerNo, rightOffset, leftOffset, why);
        return Answer("putScaffolds", index, why);
    });
}

int32_t Kernel::PutRelations(const TRelationRec* rec) {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    return Guarded(-1, [&] {
        COMMON_TRACE_METHOD("putRelations");
        // A null record gives the same -1 as an exception, but without an error line.
        if (rec == nullptr) return -1;
        PutResult why = PutResult::Done;
        const int32_t index = model_.PutRelations(*rec, why);
        return Answer("putRelations", index, why);
    });
}

int32_t Kernel::PutLengths(int32_t wert, int32_t ankerraster) {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    return Guarded(-1, [&] {
        COMMON_TRACE_METHOD("putLengths");
        PutResult why = PutResult::Done;
        const int32_t index = model_.PutLengths(wert, ankerraster, why);
        return Answer("putLengths", index, why);
    });
}

int32_t Kernel::PutExtensions(char extKind, int32_t extTyp, int32_t extNo, int32_t serviceNo) {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    return Guarded(-1, [&] {
        COMMON_TRACE_METHOD("putExtensions");
        PutResult why = PutResult::Done;
        const int32_t index = model_.PutExtensions(extKind, extTyp, extNo, serviceNo, why);
        return Answer("putExtensions", index, why);
    });
}

int32_t Kernel::PutStaircases(int32_t wallOffset) {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    return Guarded(-1, [&] {
        COMMON_TRACE_METHOD("putStaircases");
        PutResult why = PutResult::Done;
        const int32_t index = model_.PutStaircases(wallOffset, why);
        return Answer("putStaircases", index, why);
    });
}

int32_t Kernel::PutFields(char art, int32_t length, int32_t pos) {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    return Guarded(-1, [&] {
        COMMON_TRACE_METHOD("putFields");
        PutResult why = PutResult::Done;
        const int32_t index = model_.PutFields(art, length, pos, why);
        return Answer("putFields", index, why);
    });
}

int32_t Kernel::SetMainPathScaf(const char* path, int32_t reserved) {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    return Guarded(0, [&] {
        COMMON_TRACE_METHOD("setMain_Path_Scaf");
        // A null path selects the current directory.
        model_.CatalogueFolder = path != nullptr ? path : ".";
        reserved_ = reserved;
        Trace().SendFmtMsg("Path=\"%s\"", {model_.CatalogueFolder});
        return 0;
    });
}

void Kernel::GetStripeWallMeasurements(TStripeMeasureRec* rec) {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    GuardedVoid([&] {
        COMMON_TRACE_METHOD("GetStripeWallMeasurements");
        if (rec == nullptr) return;
        // Stripe_No is both question and answer: it comes back as 0 when no riggable stripe has
        // that number, and the other fields then keep what the caller put there.
        const TRuestung* stripe = model_.FindStripe(rec->Stripe_No);
        if (stripe == nullptr || !stripe->Riggable) {
            rec->Stripe_No = 0;
            return;
        }
        rec->Main_Service_No = stripe->Main_Service_No;
        rec->WandLaenge = stripe->WandLaenge;
        rec->DurchWandHoehe = stripe->DurchWandHoehe;
        rec->DurchWandNiveau = stripe->DurchWandNiveau;
        rec->MaxWandDistanz = stripe->MaxWandDistanz;
        rec->MaxWandHoehe = stripe->MaxWandHoehe;
        rec->MinWandNiveau = stripe->MinWandNiveau;
        const int32_t plan = stripe->Ruestplan;
        rec->Right_Offset = stripe->Local_Int_Offset[kRight];
        // A zero offset goes out as an extreme value chosen by Ruestplan. With both offsets 0,
        // plan 1 gives kMaxInt on both sides, plan 2 kMinInt right and kMaxInt left, plan 3
        // kMaxInt right and kMinInt left, and plan 4 kMinInt on both.
        if (rec->Right_Offset == 0) rec->Right_Offset = plan % 2 != 0 ? kMaxInt : kMinInt;
        rec->Left_Offset = stripe->Local_Int_Offset[kLeft];
        if (rec->Left_Offset == 0) rec->Left_Offset = (plan == 1 || plan == 2) ? kMaxInt : kMinInt;
    });
}

void Kernel::BeginRuesten() {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    GuardedVoid([&] {
        COMMON_TRACE_METHOD("BeginRuesten");
        if (run_.InProgress) {
            Trace().SendError("BeginRuesten refused: a run is in progress", {});
            return;
        }
        // EndRuesten does not set this back. context_ was given its address, so later runs can see
        // the change.
        ownResultFiles_ = false;
        store_->Clear();
    });
}

void Kernel::EndRuesten() {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    GuardedVoid([&] {
        COMMON_TRACE_METHOD("EndRuesten");
        // The name is read again because EndRuesten can be called without a Ruesten before it.
        store_->SetProjectName(host_.ProjectName());
        store_->WriteBracketResults();
    });
}

}  // namespace bravik
