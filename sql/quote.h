// SQL string literals.
#pragma once

#include <string>
#include <string_view>

namespace quorsql {

// The text between single quotation marks, each inner one doubled:
// O'Neil -> 'O''Neil'.
std::string QuoteString(std::string_view text);

}  // namespace quorsql
