/*
 * Picks the host's main window from the windows a provider lists and asks that provider for the
 * window's icon. The provider and the excluded class names share one state behind a mutex. Lookups
 * copy them under the lock and go on with the copies, so the provider is questioned without the
 * lock held.
 */
#include "common/host_window.h"

#include <mutex>

#include "common/debug_output.h"

namespace common {

namespace {

constexpr int kIconTimeoutMs = 1000;
constexpr size_t kMaxClassName = 255;

struct HostWindowState {
    std::mutex lock;
    std::shared_ptr<HostWindowProvider> provider;
    std::vector<std::string> excluded;
};

HostWindowState& State() {
    static HostWindowState state;
    return state;
}

std::shared_ptr<HostWindowProvider> Provider() {
    auto& state = State();
    const std::lock_guard guard(state.lock);
    // The copied shared_ptr keeps the provider alive through a lookup even when another one is
    // installed meanwhile.
    return state.provider;
}

std::vector<std::string> Excluded() {
    auto& state = State();
    const std::lock_guard guard(state.lock);
    return state.excluded;
}

}  // namespace

void SetHostWindowProvider(std::shared_ptr<HostWindowProvider> provider) {
    auto& state = State();
    const std::lock_guard guard(state.lock);
    // The old provider may be destroyed here under the lock, so its destructor must not call back
    // into these functions.
    state.provider = std::move(provider);
}

void SetExcludedHostWindowClasses(std::vector<std::string> classNames) {
    auto& state = State();
    const std::lock_guard guard(state.lock);
    state.excluded = std::move(classNames);
}

WindowHandle WindowFromProcessID(int32_t processId) {
    COMMON_TRACE_METHOD("WindowFromProcessID");
    const auto provider = Provider();
    if (!provider) return 0;
    const auto excluded = Excluded();
    for (const auto& window : provider->TopLevelWindows()) {
        if (window.owner != 0 || window.title.empty() || window.processId != processId) continue;
        // The name is cut before it is compared, so an excluded name longer than 255 characters
        // never matches.
        const std::string className = window.className.substr(0, kMaxClassName);
        TheDebugOutput().SendFmtMsg("ClassName: %s", {className});
        bool isProxy = false;
        for (const auto& name : excluded) isProxy = isProxy || name == className;
        // Exclusion outranks the "Afx:" prefix; it needs the whole name in the same case.
        if (isProxy || !className.starts_with("Afx:")) continue;
        TheDebugOutput().SendFmtMsg("FoundHandle=%d %x", {window.handle, window.handle});
        return window.handle;
    }
    return 0;
}

IconHandle GetWindowIcon(WindowHandle window) {
    const auto provider = Provider();
    if (!provider || window == 0) return 0;
    for (const auto query :
         {IconQuery::SmallIcon2, IconQuery::SmallIcon, IconQuery::BigIcon,
          IconQuery::ClassSmallIcon, IconQuery::ClassIcon, IconQuery::DragIcon}) {
        if (const IconHandle icon = provider->QueryIcon(window, query, kIconTimeoutMs)) {
            return icon;
        }
    }
    return 0;
}

}  // namespace common
