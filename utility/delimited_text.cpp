/*
 * Splits host texts into entries. SplitDelimited walks the text with one index that stands on a
 * delimiter or at the end after each entry, while SplitTildeList cuts at '~' and gives quotes no
 * special meaning.
 */
#include "utility/delimited_text.h"

namespace fwutil {

std::vector<std::string> SplitDelimited(std::string_view text, char delimiter) {
    std::vector<std::string> entries;
    std::size_t i = 0;
    while (i < text.size()) {
        std::string entry;
        if (text[i] == '"') {
            ++i;
            while (i < text.size()) {
                if (text[i] == '"') {
                    // A doubled quote stands for one quote and a single one closes the value:
                    // "a""b~c"x~d split at '~' gives a"b~c and d. Without a closing quote the
                    // value runs to the end of the text.
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        entry += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                entry += text[i++];
            }
            // Anything between the closing quote and the delimiter is dropped.
            while (i < text.size() && text[i] != delimiter) ++i;
        } else {
            while (i < text.size() && text[i] != delimiter) entry += text[i++];
        }
        entries.push_back(std::move(entry));
        if (i < text.size()) {
            ++i;  // the delimiter
            // The loop ends here, so the empty entry after a final delimiter must be added now: a~
            // gives a and an empty entry.
            if (i == text.size()) entries.emplace_back();
        }
    }
    return entries;
}

std::vector<std::string> SplitTildeList(std::string_view text) {
    std::vector<std::string> entries;
    while (!text.empty()) {
        const std::size_t end = text.find('~');
        const std::string_view entry = text.substr(0, end);
        if (entry.empty()) break;
        entries.emplace_back(entry);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return entries;
}

}  // namespace fwutil
