// Helpers of the stripe-layout tests: a kernel session on the shipped
// catalogue, a run context without a kernel for tests that build the model
// by hand, and short texts of bay sequences.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "rigging/kernel.h"
#include "rigging/layout/layout_state.h"
#include "rigging/layout/run_context.h"
#include "rigging/model/result_store.h"
#include "tests/rigging/driver/session.h"

namespace bravik::layouttest {

// The folder of the catalogue the build ships (manufacturer 1, systems 2 and
// 4, the lengths 3.07 ... 0.73 m, longest first).
inline std::string ShippedCatalogue() {
    return SHIPPED_CATALOGUE_DIR;
}

// A kernel session on a fixture, started on the shipped catalogue (or the
// tests' own catalogue when `shipped` is false).
inline std::unique_ptr<rigtest::KernelSession> OpenSession(rigtest::Fixture fixture,
                                                           bool shipped = true) {
    auto session = std::make_unique<rigtest::KernelSession>(std::move(fixture));
    session->host.RegisterCallbacks();
    session->host.SetCatalogue(shipped ? ShippedCatalogue() : rigtest::TestCatalogue().string());
    session->host.SendWalls();
    return session;
}

// A run context over a model built by hand (no program, no catalogue).
struct ManualContext {
    InputModel model;
    NullResultStore store;
    HostLink host{model, store};
    RunState run;
    std::vector<std::string> messages;
    MessageHook hook = [this](std::string_view, std::string_view text) {
        messages.emplace_back(text);
    };
    RunContext ctx{model, host, run, hook};
};

// "S1@3072": kind (index) and far joint; the start entry as "_@pos".
inline std::string Text(const TFeld& f) {
    if (f.Art == ' ') return "_@" + std::to_string(f.Pos);
    return std::string(1, f.Art) + std::to_string(int(f.Ind)) + "@" + std::to_string(f.Pos);
}

inline std::vector<std::string> Texts(const std::vector<TFeld>& bays, size_t count = SIZE_MAX) {
    std::vector<std::string> out;
    for (size_t i = 0; i < bays.size() && i < count; ++i) out.push_back(Text(bays[i]));
    return out;
}

inline LengthList Lengths(std::initializer_list<int32_t> values) {
    LengthList list;
    for (const int32_t v : values) list.emplace_back(v, 0, 0);
    return list;
}

}  // namespace bravik::layouttest
