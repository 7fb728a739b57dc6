// Values of the XML project format: how numbers in attributes and texts are
// read, the metre texts of the settings tree, and the small element helpers
// the readers share (chosen items, user data).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/xml/xml_document.h"

class TStripeSettings;

namespace exchange {

// An integer as "%d" reads it: white space skipped, an optional sign, the
// decimal digits up to the first other character.  None without a digit.
// Values beyond 32 bits saturate.
std::optional<int32_t> ScanInt(std::string_view text);
// A decimal as "%f" reads it, in single precision: white space skipped, an
// optional sign, digits with '.' as the point, an optional exponent; a
// comma (or any other character) ends the number.  None without a digit and
// for values that do not fit a float (no infinities, no NaN).
std::optional<float> ScanFloat(std::string_view text);

// Metres of a settings text (',' read as '.') as whole millimetres, value
// times 1000 truncated toward zero.  target is left alone when the text
// does not read or the millimetres do not fit 32 bits.
void MetresTextToMm(std::string_view text, int32_t& target);
// An end offset: target first 0; "+" (blanks around allowed) 2147483647,
// "-" -2147483648, otherwise as MetresTextToMm.
void EndOffsetTextToMm(std::string_view text, int32_t& target);
// Staircase positions cut at ';': each piece read as metres; a positive
// value is appended to the staircases, and the first piece's also becomes
// the ladder access distance.  The list is not emptied first.
void ReadStaircaseList(std::string_view text, TStripeSettings& settings);

// Element helpers.  An ITEM is chosen when its "checked" is exactly "1".
bool IsChosen(const platform::XmlElement& item);
// A USERDATA child counts when it has a "name"; its value is its text.
// nullopt for another element or one without a name.
std::optional<std::pair<std::string, std::string>> UserData(const platform::XmlElement& e);
// The "value" and "anchorGrid" texts among the counting USERDATA children
// (the last of each name wins).
struct ValueAndGrid {
    std::optional<std::string> value;
    std::optional<std::string> anchorGrid;
};
ValueAndGrid ReadValueAndGrid(const platform::XmlElement& item);
// For every chosen child ITEM, every counting USERDATA "value" that reads
// as an integer is the value (the last wins); none when there is none.
std::optional<int32_t> ReadItemValue(const platform::XmlElement& item);

}  // namespace exchange
