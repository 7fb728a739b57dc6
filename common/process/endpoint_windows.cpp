/*
 * Answers window questions by listing the endpoints afresh on each call, so nothing is cached
 * between calls and a failed listing looks the same as an empty one.
 */
#include "common/process/endpoint_windows.h"

#include "platform/ipc/endpoint_directory.h"

namespace common {

namespace {

class EndpointWindowProvider : public HostWindowProvider {
public:
    std::vector<HostWindowInfo> TopLevelWindows() override {
        std::vector<HostWindowInfo> windows;
        try {
            for (const platform::EndpointInfo& info : platform::ListEndpoints()) {
                // The 0 stands where the owner goes, so a caller sees each entry as ownerless.
                windows.push_back({info.handle, 0, info.title, info.pid, info.className});
            }
        } catch (const std::exception&) {  // no usable runtime folder: no windows
        }
        return windows;
    }
    IconHandle QueryIcon(WindowHandle, IconQuery, int) override { return 0; }
};

}  // namespace

std::shared_ptr<HostWindowProvider> MakeEndpointWindowProvider() {
    return std::make_shared<EndpointWindowProvider>();
}

}  // namespace common
