// The C entry points every companion library exports from this layer.  They
// are compiled into each library directly (the object library
// common_exports), and the library's version script decides which of them
// it exports.
#include <cstdint>

#include "common/environment.h"
#include "common/export_guard.h"

extern "C" {

COMMON_EXPORT int32_t GetData(char* dest, int32_t size) {
    return common::CopyData(dest, size);
}

COMMON_EXPORT int32_t GetError(char* dest, int32_t size) {
    return common::CopyError(dest, size);
}

COMMON_EXPORT int32_t GetEnvironment() {
    return common::GuardExport([] { return common::EnvironmentJson(); });
}

}  // extern "C"
