// printf-style formatting of the program's user texts and log lines, safe
// against texts that do not fit their arguments.  A format is split into its
// conversions; each conversion is checked against the argument it takes and
// rendered on its own through platform::CFormat (locale-free), so no text
// from a table or a file ever reaches printf as a format.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/numbers.h"

// One piece of a format text: a literal run, a "%%", or a conversion
// "%[flags][width][.precision][length]letter".  A '%' that starts no valid
// conversion (an unknown letter, '%' at the end, "%n") is an invalid piece;
// it is printed as it stands.
struct FormatPiece {
    enum class Kind { Literal, Percent, Conversion, Invalid };
    Kind kind = Kind::Literal;
    std::string_view text;  // the piece as it stands in the format
    // For conversions: the parts, as written.
    std::string_view flags;
    std::string_view width;      // digits, "*" or empty
    std::string_view precision;  // digits after '.', "*", or empty
    bool hasPrecision = false;
    std::string_view length;  // hh, h, l, ll, L, z, j, t, I, I32, I64 or empty
    char letter = 0;
};

std::vector<FormatPiece> SplitFormat(std::string_view format);

// The conversions (and invalid '%' pieces) of a format, each as its whole
// text, in order; "%%" is not listed since it takes no argument.
std::vector<std::string> FormatConversions(std::string_view format);

// True when both texts have the same conversions in the same order, each
// identical as a whole: flags, width, precision, length and letter ("%.2f"
// and "%.3f" differ, as do "%d" and "%s").  A translation that passes can be
// formatted with the arguments meant for the original.
bool CheckFormatParameters(std::string_view original, std::string_view translated);

// Formats with C printf rules in the C locale.  An argument that does not
// fit its conversion (a text for "%d", a number for "%s") is shown as text;
// a conversion without an argument is printed as it stands; arguments left
// over are ignored.  Widths and precisions are bounded by maxBytes.  The
// result is cut to at most maxBytes bytes, never inside a UTF-8 character.
std::string FormatCText(std::string_view format, std::span<const platform::FormatArg> args,
                        std::size_t maxBytes = 1 << 20);

// Cuts text to at most maxBytes bytes at a UTF-8 character boundary.
void CutUtf8(std::string& text, std::size_t maxBytes);

template <class... A>
std::string FormatText(std::string_view format, const A&... args) {
    const platform::FormatArg list[] = {platform::FormatArg(args)..., platform::FormatArg(0)};
    return FormatCText(format, std::span<const platform::FormatArg>(list, sizeof...(A)));
}
