// Identifier texts: 8-4-4-4-12 hexadecimal digits, 36 characters, no braces.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class LetterCase { Upper, Lower };

// A new random identifier from the system's UUID generator.  Identifiers of
// projects, tasks and materials use upper-case digits (the default).
std::string NewGuidText(LetterCase letters = LetterCase::Upper);

// True for exactly 36 characters in the 8-4-4-4-12 form, hex digits of
// either case, no braces.
bool IsGuidText(std::string_view text);

}  // namespace platform
