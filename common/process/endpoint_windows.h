// The host-window questions of the library units (common/host_window.h)
// answered from the user's endpoints (platform/ipc): every endpoint is a
// top-level window without owner, with its title, process and class.  No
// endpoint carries an icon, so icon questions answer none.
#pragma once

#include <memory>

#include "common/host_window.h"

namespace common {

std::shared_ptr<HostWindowProvider> MakeEndpointWindowProvider();

}  // namespace common
