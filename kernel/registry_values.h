// Integer values of the library's registry keys (window places, the "BAU"
// counters).  A value may have been stored as a number or as decimal text;
// both are read, and a value that exists as text stays text when written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace oskel {

// The current user's value as a 32-bit integer (a number's bits taken as
// signed, or text that is a whole decimal number); nullopt when missing or
// not a number.
std::optional<int32_t> ReadRegistryInteger(std::string_view key, std::string_view name);
int32_t ReadRegistryInteger(std::string_view key, std::string_view name, int32_t defaultValue);
// Writes a number, or decimal text when the value exists as text.
void WriteRegistryInteger(std::string_view key, std::string_view name, int32_t value);

// A key path below the current user with one trailing backslash.
std::string WithTrailingBackslash(std::string_view path);

}  // namespace oskel
