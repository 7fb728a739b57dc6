// How the section dialog reads its edit boxes: numbers and "h:m" times.
#pragma once

#include <optional>
#include <string_view>

// A number field: digits, blanks, '.' and ',' only (anything else makes the
// field bad).  Leading blanks are skipped; the leading decimal number is
// taken, with '.' or ',' as its decimal point (a blank or a second
// separator ends it); a text without digits is 0.  Bad: another character,
// or a value that is negative or not finite.
std::optional<double> ReadSectionNumber(std::string_view text);

// A time field "h:m" in hours: two whole numbers around ':' (blanks around
// them allowed), h 0 or more, m from 0 to 59.  Bad otherwise.
std::optional<double> ReadSectionTime(std::string_view text);
