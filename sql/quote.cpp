/*
 * Builds the literal in one pass, adding a second quotation mark right after each inner one.
 */
#include "sql/quote.h"

namespace quorsql {

std::string QuoteString(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    for (const char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    out += '\'';
    return out;
}

}  // namespace quorsql
