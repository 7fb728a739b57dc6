// Reads the fields of one delimited line from left to right, one field per
// call.  There is no quoting: the delimiter always ends a field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/format_settings.h"

namespace common {

class TCSVLine {
public:
    TCSVLine(std::string_view value, const platform::FormatSettings& formatSettings,
             char delimiter);

    // The text before the next delimiter (which is consumed), or the whole
    // rest when there is none; empty once the line is used up.
    std::string GetString();
    // The next field as a decimal integer (optional sign, nothing else, in
    // the 32-bit range); 0 when it is not one.
    int32_t GetInt();
    // The next field as a number with the stored decimal separator; 0 when
    // it is not one.
    double GetFloat();
    // The first character of the next field as a Windows-1252 byte ('?'
    // when it has none); 0 for an empty field.
    char GetChar();
    // GetInt() != 0.
    bool GetBool();

    const std::string& Value() const { return value_; }
    void SetValue(std::string_view value) { value_ = value; }
    char Delimiter() const { return delimiter_; }

private:
    char delimiter_;
    std::string value_;
    platform::FormatSettings formatSettings_;
};

}  // namespace common
