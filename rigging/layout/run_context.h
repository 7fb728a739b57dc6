// What the steps of a run work on: the input model, the program's callbacks,
// the run state and the message hook.
#pragma once

#include "rigging/layout/run_state.h"
#include "rigging/model/host_link.h"
#include "rigging/model/input_model.h"
#include "rigging/model/messages.h"

namespace bravik {

struct RunContext {
    InputModel& model;
    HostLink& host;
    RunState& run;
    const MessageHook& message;
    // False inside a bracket of runs (BeginRuesten): the final pass then
    // writes no result files.  Null counts as true.
    const bool* ownResultFiles = nullptr;

    // Shows the kernel's message through the hook.
    void ShowMessage(std::string_view text) const { message(kMessageCaption, text); }
};

}  // namespace bravik
