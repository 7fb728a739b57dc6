// The libraries' own exception.  Inside a library failures are thrown; every
// export turns whatever arrives into an error text (export_guard.h).
#pragma once

#include <stdexcept>
#include <string>

namespace common {

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace common
