// Decoding of INI file bytes.  Internal to the INI reader.
#pragma once

#include <string>
#include <string_view>

namespace platform::ini_detail {

// A leading UTF-8 byte-order mark is dropped; the rest is taken as UTF-8
// when valid, else as Windows-1252.  The result is UTF-8.
std::string DecodeIniText(std::string_view bytes);

}  // namespace platform::ini_detail
