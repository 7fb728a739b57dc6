// The error of the endpoint layer.
#pragma once

#include <stdexcept>

namespace platform {

// A runtime folder that is not private, an endpoint that cannot be made, a
// block or frame that breaks the rules, a process that cannot be started.
// what() names the object and the reason.
class IpcError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace platform
