/*
 * Presents the endpoints of the platform's endpoint directory as a list of host windows, each with
 * the handle, title, process id and class name of its endpoint; a failed listing is swallowed
 * rather than passed to the caller, and every icon query answers 0.
 */
#include "kernel/endpoint_windows.h"

#include "platform/ipc/endpoint_directory.h"

namespace oskel {

namespace {

class EndpointWindowProvider : public common::HostWindowProvider {
public:
    std::vector<common::HostWindowInfo> TopLevelWindows() override {
        std::vector<common::HostWindowInfo> windows;
        try {
            for (const platform::EndpointInfo& info : platform::ListEndpoints()) {
                windows.push_back({info.handle, 0, info.title, info.pid, info.className});
            }
        } catch (const std::exception&) {  // no usable runtime folder: no windows
        }
        return windows;
    }
    common::IconHandle QueryIcon(common::WindowHandle, common::IconQuery, int) override {
        return 0;
    }
};

}  // namespace

std::shared_ptr<common::HostWindowProvider> MakeEndpointWindowProvider() {
    return std::make_shared<EndpointWindowProvider>();
}

}  // namespace oskel
