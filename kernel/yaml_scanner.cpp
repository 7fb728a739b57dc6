/*
 * Scans text with one character of lookahead: C is the character under examination and i already
 * points past it. SetText loads the text and the first character; after that the reading methods
 * consume from C onwards and leave C on the first character they did not take. Both Execute
 * overloads are built from these methods, require the "---" head and hand complete members to the
 * callback. The position persists between calls, so the methods must be called in the order the
 * text is laid out.
 */
#include "kernel/yaml_scanner.h"

#include "platform/base/numbers.h"

namespace oskel {

bool IsYamlBlank(char c) {
    return c == '\n' || c == '\r' || c == ' ';
}

void TYamlScanner::SetText(std::string_view text) {
    FText = std::string(text);
    i = 1;
    Len = static_cast<int64_t>(FText.size());
    GetChar();
}

void TYamlScanner::GetChar() {
    if (i > Len) {
        // At the end C becomes 0 and i stays at Len + 1, so further calls change nothing and the
        // reading loops can stop on C alone.
        C = 0;
        return;
    }
    C = FText[static_cast<size_t>(i - 1)];
    ++i;
}

void TYamlScanner::ReadWhiteSpace() {
    while (C != 0 && IsYamlBlank(C)) GetChar();
}

bool TYamlScanner::ReadToken(std::string_view token) {
    for (const char t : token) {
        if (C != t) return false;
        GetChar();
    }
    return true;
}

std::string TYamlScanner::ReadTokenText() {
    std::string token;
    while (C != 0 && !IsYamlBlank(C)) {
        token += C;
        GetChar();
    }
    return token;
}

bool TYamlScanner::ReadClass(std::string& className) {
    className = ReadTokenText();
    return !className.empty();
}

bool TYamlScanner::ReadMemberName(std::string& name) {
    name = ReadTokenText();
    ReadWhiteSpace();
    return !name.empty();
}

bool TYamlScanner::ReadMemberValue(std::string& value) {
    return ReadMemberName(value);
}

// Without a token the result is false and value keeps its old content, so a caller can preset a
// default.
bool TYamlScanner::ReadMemberValue(double& value) {
    std::string token;
    if (!ReadMemberName(token)) return false;
    const auto number = platform::ParseDouble(token, '.');
    if (!number) throw EYamlConvertError("'" + token + "' is not a valid floating point value");
    value = *number;
    return true;
}

bool TYamlScanner::ReadMemberValue(int32_t& value) {
    std::string token;
    if (!ReadMemberName(token)) return false;
    const auto number = platform::ParseInt(token);
    // The range is tested before the cast, so 2147483648 throws instead of wrapping to a negative
    // number.
    if (!number || *number < INT32_MIN || *number > INT32_MAX) {
        throw EYamlConvertError("'" + token + "' is not a valid integer value");
    }
    value = static_cast<int32_t>(*number);
    return true;
}

bool TYamlScanner::IsMinus() {
    if (C != '-') return false;
    GetChar();
    ReadWhiteSpace();
    return true;
}

bool TYamlScanner::IsQuote() {
    if (C != '\'') return false;
    GetChar();
    GetChar();
    ReadWhiteSpace();
    return true;
}

void TYamlScanner::ReadFloat(double& value) {
    value = 0;
    if (C != '-') throw EYamlConvertError("'-' erwartet");
    GetChar();
    ReadWhiteSpace();
    const std::string token = ReadTokenText();
    const auto number = platform::ParseDouble(token, '.');
    if (!number) throw EYamlConvertError("'" + token + "' is not a valid floating point value");
    value = *number;
    ReadWhiteSpace();
}

void TYamlScanner::ReadXYZ(double& x, double& y, double& z) {
    for (double* coordinate : {&x, &y, &z}) {
        if (C != '-') throw EYamlConvertError("'-' erwartet");
        GetChar();
        ReadWhiteSpace();
        std::string first;
        std::string second;
        const bool hasFirst = ReadMemberValue(first);
        const bool hasSecond = hasFirst && ReadMemberValue(second);
        // The first two tokens are only labels and are dropped: "- a b 1.5" stores 1.5. If the
        // text ends early, the coordinate keeps its old value.
        if (hasFirst && hasSecond) ReadMemberValue(*coordinate);
    }
}

bool TYamlScanner::ReadLine(std::string& line) {
    line.clear();
    // Since i is one past C, this looks at the character after '-' without consuming it. On false
    // the position is unchanged, which lets Execute still see the '-'.
    if (C != '-' || i > Len || FText[static_cast<size_t>(i - 1)] != ' ') return false;
    GetChar();  // '-'
    GetChar();  // ' '
    std::string raw;
    while (C != 0 && C != '\n' && C != '\r') {
        raw += C;
        GetChar();
    }
    for (const char c : raw) {
        if (c != '\'' && c != '"') line += c;
    }
    const size_t first = line.find_first_not_of(' ');
    // A line of nothing but quotes or blanks becomes empty but still counts as read, so "- ''"
    // keeps its place among the four lines.
    if (first == std::string::npos) {
        line.clear();
    } else {
        line = line.substr(first, line.find_last_not_of(' ') - first + 1);
    }
    return true;
}

void TYamlScanner::Execute(const TYamlScannerCallBack1& callBack, std::string_view text) {
    SetText(text);
    if (!ReadToken("---")) return;
    ReadWhiteSpace();
    std::string className;
    if (!ReadToken("!ruby/object:") || !ReadClass(className)) return;
    ReadWhiteSpace();
    while (!Eof()) {
        std::string name;
        ReadMemberName(name);
        ReadWhiteSpace();
        std::string value;
        // A last name with no token after it is dropped without a callback.
        if (ReadMemberValue(value)) {
            ReadWhiteSpace();
            callBack(className, name, value);
        }
    }
}

void TYamlScanner::Execute(const TYamlScannerCallBack2& callBack, std::string_view text) {
    SetText(text);
    if (!ReadToken("---")) return;
    ReadWhiteSpace();
    while (!Eof()) {
        std::string name;
        ReadMemberName(name);
        ReadWhiteSpace();
        std::string lines[4];
        int read = 0;
        while (read < 4 && ReadLine(lines[read])) {
            ++read;
            ReadWhiteSpace();
        }
        // Only a full set of four reaches the callback. With fewer, the member is dropped and the
        // scan resumes with the next token as a name.
        if (read == 4) {
            callBack(name, lines[0], lines[1], lines[2], lines[3]);
        } else if (C == '-') {
            // A "-" without its blank: the line is passed over.
            while (C != 0 && C != '\n' && C != '\r') GetChar();
            ReadWhiteSpace();
        }
    }
}

}  // namespace oskel
