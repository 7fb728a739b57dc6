// The registry store is a text file in the user's folder that other tools
// may edit: any bytes must parse or fail with RegistryError, and a store
// that parsed must write out and read back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/registry/registry.h"
#include "platform/registry/registry_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace reg = platform::registry_detail;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    reg::RegKey root;
    try {
        root = reg::Parse(text, "fuzz");
    } catch (const platform::RegistryError&) {
        return 0;
    }
    const std::string once = reg::Serialize(root);
    const std::string twice = reg::Serialize(reg::Parse(once, "fuzz (written)"));
    if (once != twice) std::abort();  // the store would change on every save
    return 0;
}
