/*
 * Walks the text once and decides line breaks and indent from each character and a few flags,
 * without parsing or checking the JSON. For example, {"a":1} becomes an opening brace, an indented
 * line with "a":1 and a closing brace, each ended by a line break.
 */
#include "utility/json_helper.h"

namespace fwutil {

std::string TJsonHelper::Format(std::string_view compactJson) {
    static constexpr std::string_view kStep = "  ";
    static constexpr std::string_view kLineBreak = "\r\n";
    std::string out;
    out.reserve(compactJson.size() * 2);
    std::string indent;
    bool inString = false;
    bool escaped = false;
    // Starts as true so that the first brace or bracket is not preceded by an empty line.
    bool lineEnded = true;
    for (const char c : compactJson) {
        const bool opening = c == '{' || c == '[';
        const bool closing = c == '}' || c == ']';
        if (!inString && opening) {
            if (!lineEnded) out += kLineBreak;
            out += indent;
            out += c;
            out += kLineBreak;
            indent += kStep;
            out += indent;
            lineEnded = true;
        } else if (!inString && c == ',') {
            out += c;
            out += kLineBreak;
            out += indent;
            lineEnded = false;
        } else if (inString || !closing) {
            out += c;
            lineEnded = false;
        } else {
            // The size check keeps a surplus closing character from shrinking the indent below
            // zero.
            if (indent.size() >= kStep.size()) indent.resize(indent.size() - kStep.size());
            if (!lineEnded) out += kLineBreak;
            out += indent;
            out += c;
            out += kLineBreak;
            lineEnded = true;
        }
        // The string and escape flags follow the character just written.
        if (c == '"') {
            if (!escaped) inString = !inString;
            escaped = false;
        } else if (c == '\\') {
            // Toggling pairs up backslashes: after two of them a quote ends the string, after one
            // it does not.
            escaped = !escaped;
        } else {
            escaped = false;
        }
    }
    return out;
}

}  // namespace fwutil
