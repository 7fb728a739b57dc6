// The scanner of the small YAML texts the design host passes.  Not a YAML
// library: it reads two line-oriented forms and offers the primitives the
// measurement list builds its own reading on.
//
// Member form (the YAML dialog):
//   --- !ruby/object:ClassName
//   name: value
//   ...                          (a member name keeps its colon; a value is
//                                 one token: "x: hello world" gives x: =
//                                 hello and a member "world")
// List form (the system dialog): "---", then per member a line with its
// name and four lines "- " + text (number, caption, value, choices).
//
// Blanks are line feed, carriage return and space; a tab is an ordinary
// character.  A token ends before a blank or at the end of the text.
// Characters are bytes of UTF-8 text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/exception.h"

namespace oskel {

// A token that is not the number it must be, or a missing "-".
class EYamlConvertError : public common::Exception {
public:
    using common::Exception::Exception;
};

using TYamlScannerCallBack1 = std::function<void(
    const std::string& className, const std::string& memberName, const std::string& memberValue)>;
using TYamlScannerCallBack2 =
    std::function<void(const std::string& memberName, const std::string& l1, const std::string& l2,
                       const std::string& l3, const std::string& l4)>;

class TYamlScanner {
public:
    // Writing the text restarts the scan at its first character.
    void SetText(std::string_view text);
    const std::string& Text() const { return FText; }
    bool Eof() const { return C == 0; }

    void GetChar();
    void ReadWhiteSpace();
    // Matches the token's characters one by one, advancing on each match;
    // false at the first mismatch (what matched stays consumed).
    bool ReadToken(std::string_view token);
    bool ReadClass(std::string& className);
    // A token, then the blanks after it; false when there is none.
    bool ReadMemberName(std::string& name);
    bool ReadMemberValue(std::string& value);
    // The same, converted with '.' as decimal separator (or as a decimal
    // integer); EYamlConvertError for a token that is not one.
    bool ReadMemberValue(double& value);
    bool ReadMemberValue(int32_t& value);
    // If the current character is '-', skips it and the blanks after it.
    bool IsMinus();
    // If the current character is a single quote, skips it, the character
    // after it (an empty quoted text '') and the blanks after them.
    bool IsQuote();
    // "-", blanks, a number, blanks; EYamlConvertError "'-' erwartet"
    // without the "-".
    void ReadFloat(double& value);
    // Three lines "- <token> <token> <number>".
    void ReadXYZ(double& x, double& y, double& z);
    // "- " and the rest of the line, without any quote characters and
    // trimmed; false unless the line starts with "- ".
    bool ReadLine(std::string& line);

    void Execute(const TYamlScannerCallBack1& callBack, std::string_view text);
    void Execute(const TYamlScannerCallBack2& callBack, std::string_view text);

    // The state, as the primitives see it: i is the 1-based position of the
    // next character, C the current one (0 at the end).
    int64_t i = 1;
    int64_t Len = 0;
    char C = 0;
    std::string FText;

private:
    std::string ReadTokenText();
};

bool IsYamlBlank(char c);

}  // namespace oskel
