/*
 * Reads and writes 32-bit integers below the current user's hive, in whichever form a value
 * already has. Reading tries a DWORD first and decimal text second; the overload with a default
 * adds only the fallback.
 */
#include "kernel/registry_values.h"

#include "platform/base/numbers.h"
#include "platform/registry/registry.h"

namespace oskel {

std::optional<int32_t> ReadRegistryInteger(std::string_view key, std::string_view name) {
    using platform::Hive;
    using platform::Registry;
    if (const auto number = Registry::ReadDword(Hive::CurrentUser, key, name)) {
        return static_cast<int32_t>(*number);
    }
    if (const auto text = Registry::ReadString(Hive::CurrentUser, key, name)) {
        const auto value = platform::ParseInt(*text);
        if (value && *value >= INT32_MIN && *value <= INT32_MAX)
            return static_cast<int32_t>(*value);
    }
    return std::nullopt;
}

int32_t ReadRegistryInteger(std::string_view key, std::string_view name, int32_t defaultValue) {
    return ReadRegistryInteger(key, name).value_or(defaultValue);
}

void WriteRegistryInteger(std::string_view key, std::string_view name, int32_t value) {
    using platform::Registry;
    // The stored kind is looked up before each write: -1 over existing text is stored as the text
    // "-1", while a missing value or a number becomes the DWORD 0xFFFFFFFF.
    if (Registry::KindOf(platform::Hive::CurrentUser, key, name) == platform::ValueKind::String) {
        Registry::WriteString(key, name, std::to_string(value));
    } else {
        Registry::WriteDword(key, name, static_cast<uint32_t>(value));
    }
}

std::string WithTrailingBackslash(std::string_view path) {
    std::string text(path);
    if (text.empty() || text.back() != '\\') text += '\\';
    return text;
}

}  // namespace oskel
