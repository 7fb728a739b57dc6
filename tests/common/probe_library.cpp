// A small companion library built only for the tests: its exports exercise
// the result exchange and the export guard across a real C boundary.
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>

#include "common/exception.h"
#include "common/export_guard.h"

namespace {

struct NotAnException {
    int code;
};

}  // namespace

extern "C" {

// The text argument as the result.
COMMON_EXPORT int32_t ProbeData(const char* text) {
    return common::GuardExport([&] { return common::ArgText(text); });
}

// The text argument repeated count times, through a traced export.
COMMON_EXPORT int32_t ProbeRepeat(const char* text, int32_t count) {
    return common::GuardExport("ProbeRepeat", [&] {
        std::string result;
        const std::string part = common::ArgText(text);
        for (int32_t i = 0; i < count; ++i) result += part;
        return result;
    });
}

// SetError straight with the text argument (also an empty one).
COMMON_EXPORT int32_t ProbeSetError(const char* text) {
    return common::SetError(text == nullptr ? "" : text);
}

// Throws by kind: 1 the libraries' exception, 2 another std::exception,
// 3 out of memory, 4 a thrown int, 5 a thrown struct; otherwise "OK".
COMMON_EXPORT int32_t ProbeThrow(int32_t kind, const char* message) {
    return common::GuardExport([&]() -> std::string {
        const std::string text = common::ArgText(message);
        switch (kind) {
            case 1:
                throw common::Exception(text);
            case 2:
                throw std::out_of_range(text);
            case 3:
                throw std::bad_alloc();
            case 4:
                throw 42;
            case 5:
                throw NotAnException{7};
            default:
                return "OK";
        }
    });
}

// An export with an integer result of its own.
COMMON_EXPORT int32_t ProbeAdd(int32_t a, int32_t b) {
    return common::GuardExport([&] { return a + b; });
}

}  // extern "C"
