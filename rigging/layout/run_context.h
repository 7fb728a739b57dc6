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

    // The place of stripe in the model's stripe list, or -1: the place the
    // driver noted for the current stripe, else a search.
    int32_t IndexOf(const TRuestung* stripe) const {
        const auto& list = model.StripeList;
        const int32_t known = run.CurrentIndex;
        if (known >= 0 && static_cast<size_t>(known) < list.size() &&
            list[static_cast<size_t>(known)].get() == stripe)
            return known;
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].get() == stripe) return static_cast<int32_t>(i);
        }
        return -1;
    }
};

}  // namespace bravik
