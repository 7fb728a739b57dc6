// The frame of every export of the companion libraries:
//
//   extern "C" COMMON_EXPORT int32_t DoThing(const char* file, int32_t mode) {
//       return common::GuardExport("DoThing", [&] {
//           const std::string name = common::ArgText(file);
//           ...
//           return std::string("OK");          // goes through SetData
//       });
//   }
//
// Whatever the work throws, the libraries' own exceptions, any other
// std::exception or anything else, becomes SetError of its message, so no
// exception crosses the C boundary.  Only the forced unwinding of a cancelled
// thread passes on, as it must.  Argument conversion belongs inside the work.
#pragma once

#include <cxxabi.h>

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "common/debug_output.h"
#include "common/result_exchange.h"

// Gives a C entry point default visibility so the version script can export
// it from a library built with hidden symbols.
#define COMMON_EXPORT __attribute__((visibility("default")))

namespace common {

// A text argument of an export: a zero-terminated UTF-8 string; a null
// pointer reads as an empty text.  Throws common::Exception for bytes that
// are not UTF-8, so the host learns about it instead of getting a guess.
std::string ArgText(const char* utf8);

// The text for an exception that is not a std::exception.
std::string UnknownExceptionText();

namespace detail {

template <class Work>
int32_t RunGuarded(Work& work) {
    try {
        using Result = std::invoke_result_t<Work&>;
        if constexpr (std::is_integral_v<Result>) {
            return static_cast<int32_t>(work());
        } else {
            return SetData(std::string_view(work()));
        }
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (const std::exception& e) {
        return SetError(e.what());
    } catch (...) {
        return SetError(UnknownExceptionText());
    }
}

}  // namespace detail

// Runs work; a text result goes through SetData and its length is returned,
// an integer result is returned as it is; every exception becomes SetError.
template <class Work>
int32_t GuardExport(Work&& work) {
    return detail::RunGuarded(work);
}

// The same, entered and left through the trace channel under traceName.
template <class Work>
int32_t GuardExport(std::string_view traceName, Work&& work) {
    std::optional<TraceMethod> trace;
    try {
        trace.emplace(traceName);
    } catch (...) {  // tracing never fails its caller
    }
    return detail::RunGuarded(work);
}

}  // namespace common
