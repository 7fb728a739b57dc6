// Lists the host passes as one text: entries between delimiters, where an
// entry that begins with a double quote is a quoted value (enclosing quotes
// removed, doubled quotes made single, delimiters inside kept).  Every
// delimiter counts, so consecutive delimiters and one at the very end give
// empty entries; an empty text gives none.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fwutil {

std::vector<std::string> SplitDelimited(std::string_view text, char delimiter);

// The host's '~' lists of file names and texts: the entries before the first
// empty one (an empty text gives none, "a~~b" gives only "a").
std::vector<std::string> SplitTildeList(std::string_view text);

}  // namespace fwutil
