#include "app/model/stripes/stripe_host.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Few documents are open at once; a short list beats a map.  The model runs
// on the UI thread only, so no lock.
std::vector<std::pair<const CVELMDoc*, c_StripeHost*>>& Hosts() {
    static std::vector<std::pair<const CVELMDoc*, c_StripeHost*>> hosts;
    return hosts;
}

auto Find(const CVELMDoc* doc) {
    return std::find_if(Hosts().begin(), Hosts().end(),
                        [doc](const auto& entry) { return entry.first == doc; });
}

}  // namespace

void AttachStripeHost(const CVELMDoc* doc, c_StripeHost* host) {
    if (doc == nullptr) return;
    if (host == nullptr) {
        DetachStripeHost(doc);
        return;
    }
    const auto it = Find(doc);
    if (it != Hosts().end()) {
        it->second = host;
    } else {
        Hosts().emplace_back(doc, host);
    }
}

void DetachStripeHost(const CVELMDoc* doc) {
    const auto it = Find(doc);
    if (it != Hosts().end()) Hosts().erase(it);
}

c_StripeHost* StripeHostOf(const CVELMDoc* doc) {
    if (doc == nullptr) return nullptr;
    const auto it = Find(doc);
    return it == Hosts().end() ? nullptr : it->second;
}
