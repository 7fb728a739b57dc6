/*
 * Cuts one field at a time off the front of the stored line, so the order of calls is the order of
 * columns, and a typed read uses up its field even when the text does not convert.
 */
#include "common/csv_line.h"

#include <limits>
#include <utility>

#include "platform/base/numbers.h"
#include "platform/base/text.h"

namespace common {

TCSVLine::TCSVLine(std::string_view value, const platform::FormatSettings& formatSettings,
                   char delimiter)
    : delimiter_(delimiter), value_(value), formatSettings_(formatSettings) {}

std::string TCSVLine::GetString() {
    const auto at = value_.find(delimiter_);
    // The last field has no delimiter behind it. With ';' the line "a;b" gives "a", then "b", then
    // empty texts.
    if (at == std::string::npos) return std::exchange(value_, std::string());
    std::string field = value_.substr(0, at);
    value_.erase(0, at + 1);
    return field;
}

int32_t TCSVLine::GetInt() {
    const std::string field = GetString();
    // Blanks are not part of a number here, though the general parser
    // allows them around one.
    if (field.empty() || field.find_first_of(" \t") != std::string::npos) return 0;
    const auto value = platform::ParseInt(field);
    // Tested before the cast, so 2147483648 gives 0 instead of a wrapped negative number.
    if (!value || *value < std::numeric_limits<int32_t>::min() ||
        *value > std::numeric_limits<int32_t>::max()) {
        return 0;
    }
    return static_cast<int32_t>(*value);
}

double TCSVLine::GetFloat() {
    return platform::ParseDouble(GetString(), formatSettings_.decimalSeparator).value_or(0.0);
}

char TCSVLine::GetChar() {
    const std::string field = GetString();
    if (field.empty()) return 0;
    return platform::Utf8ToCp1252(field).front();
}

bool TCSVLine::GetBool() {
    return GetInt() != 0;
}

}  // namespace common
