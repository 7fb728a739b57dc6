// The layout of JSON answers: a compact JSON text laid out on lines with a
// two-space indent and CR LF line ends, character by character, so strings
// (with their braces, commas and escaped quotes) pass through unchanged.
#pragma once

#include <string>
#include <string_view>

namespace fwutil {

struct TJsonHelper {
    // compactJson is the text of one JSON value without white space between
    // its tokens.  The result has no space after a colon and ends with a line
    // break after the last closing brace or bracket.
    static std::string Format(std::string_view compactJson);
};

}  // namespace fwutil
