/*
 * Reads single attributes, dates and column lists from the tokenizer's current position.
 * Attributes are optional: when the name is not the current token, the output keeps its value or
 * gets a default, and at most a semicolon standing there is consumed, so callers ask for
 * attributes in file order. Malformed tokens are counted by the tokenizer, while dates and times
 * out of range throw ProjectFileError and so leave the whole reading at once.
 */
#include "app/doc/projectfile/read_helpers.h"

#include <ctime>
#include <optional>

#include "app/doc/projectfile/project_text.h"
#include "platform/base/numbers.h"

// Only looks at the current token and consumes nothing. The comparison is exact, so erections does
// not match Erections.
bool IsIdent(const c_Lexic& lex, std::string_view name) {
    return lex.Token() == c_Token::SY_IDENT && lex.TextValue() == name;
}

namespace {

// Advances past the identifier `name` and an optional '='; false (nothing
// consumed) when the name is not there.
bool EnterAttribute(std::string_view name, c_Lexic& lex) {
    if (!IsIdent(lex, name)) return false;
    lex.NextToken();
    lex.Accept(c_Token::SY_EQUAL);
    return true;
}

// The integer token's value, advancing; nullopt (nothing consumed) for any
// other token.
std::optional<int> TakeInteger(c_Lexic& lex) {
    if (lex.Token() != c_Token::SY_INTEGER) return std::nullopt;
    const int v = lex.IntValue();
    lex.NextToken();
    return v;
}

std::int64_t Now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

}  // namespace

std::string ReadTextAttribute(std::string_view name, c_Lexic& lex) {
    std::string text;
    ReadTextAttributeTo(name, text, lex);
    return text;
}

// When something other than a string follows the name, the name and its '=' are already consumed;
// the odd token stays for the next reader, and the output is unchanged.
bool ReadTextAttributeTo(std::string_view name, std::string& out, c_Lexic& lex) {
    bool found = false;
    if (EnterAttribute(name, lex) && lex.Token() == c_Token::SY_STRING) {
        out = lex.TextValue();
        lex.NextToken();
        found = true;
    }
    lex.Accept(c_Token::SY_SEMICOLON);
    return found;
}

bool ReadIntAttribute(std::string_view name, std::int32_t& out, c_Lexic& lex) {
    bool found = false;
    // The writer prints negative values with a '-': take it, or a file with
    // a negative value would lose everything after this line.
    if (EnterAttribute(name, lex) &&
        (lex.Token() == c_Token::SY_INTEGER || lex.Token() == c_Token::SY_MINUS)) {
        out = lex.ReadInteger();
        found = true;
    }
    lex.Accept(c_Token::SY_SEMICOLON);
    return found;
}

bool ReadFloatAttribute(std::string_view name, float& out, c_Lexic& lex) {
    bool found = false;
    if (EnterAttribute(name, lex)) {
        // Once the sign is taken, a token that is not a real gets reported. Without a sign it is
        // left in place unreported, and the output keeps its value.
        const bool negative = lex.Accept(c_Token::SY_MINUS);
        if (lex.Token() == c_Token::SY_REAL) {
            out = static_cast<float>(negative ? -lex.RealValue() : lex.RealValue());
            lex.NextToken();
            found = true;
        } else if (negative) {
            lex.ExpectError(c_Token::SY_REAL);
        }
    }
    lex.Accept(c_Token::SY_SEMICOLON);
    return found;
}

// Accepts a date and time with parts missing. The separators are optional, and a comma or
// semicolon may stand between date and time, so a lone date ended by a semicolon is read as well.
void ReadTimeAttribute(c_Lexic& lex, std::int64_t& out, std::string_view name) {
    if (!EnterAttribute(name, lex)) {
        out = Now();
        return;
    }
    const auto year = TakeInteger(lex);
    lex.Accept(c_Token::SY_MINUS);
    const auto month = TakeInteger(lex);
    lex.Accept(c_Token::SY_MINUS);
    const auto day = TakeInteger(lex);
    lex.Accept(c_Token::SY_COMMA);
    lex.Accept(c_Token::SY_SEMICOLON);
    const auto hour = TakeInteger(lex);
    lex.Accept(c_Token::SY_COLON);
    const auto minute = TakeInteger(lex);
    lex.Accept(c_Token::SY_COLON);
    const auto second = TakeInteger(lex);
    lex.Accept(c_Token::SY_SEMICOLON);

    std::tm today{};
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &today);
    // Missing date parts come from today and missing time parts are 0: 2024-05; gives today's day
    // of the month in May 2024, at midnight.
    const int y = year.value_or(today.tm_year + 1900);
    const int mo = month.value_or(today.tm_mon + 1);
    const int d = day.value_or(today.tm_mday);
    const int h = hour.value_or(0);
    const int mi = minute.value_or(0);
    const int s = second.value_or(0);
    if (y < 1900 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) {
        // The name is a string_view and need not end in a NUL, so its length is passed along with
        // the pointer.
        throw ProjectFileError(platform::CFormat(
            "%.*s: date or time out of range (%d-%d-%d %d:%d:%d) on line %d",
            static_cast<int>(name.size()), name.data(), y, mo, d, h, mi, s, lex.LineCount() + 1));
    }
    if (!LocalTimeValue(y, mo, d, h, mi, s, out)) {
        throw ProjectFileError(platform::CFormat("%.*s: date %d-%d-%d cannot be represented",
                                                 static_cast<int>(name.size()), name.data(), y, mo,
                                                 d));
    }
}

namespace {

// Bounds the recursion, so that a file with endless opening parentheses ends in an error and not
// in an exhausted stack. The outermost list has depth 0; the 65th nested parenthesis is refused.
constexpr int kMaxColumnNesting = 64;

// Each pass consumes a name or a parenthesised group, or returns, so the loop cannot stand still.
// In Name, Size (W, H) { the inner call stops at the closing parenthesis, which its caller takes,
// and the outer call stops at the brace and leaves it there.
void SkipColumns(c_Lexic& lex, int depth) {
    if (depth > kMaxColumnNesting) {
        lex.Error(c_Lexic::ERR_DESCRIPTION);
        return;
    }
    while (lex.ErrorCount() == 0) {
        if (lex.Token() == c_Token::SY_IDENT) {
            lex.NextToken();
            if (lex.Accept(c_Token::SY_LPAREN)) {
                SkipColumns(lex, depth + 1);
                lex.Expect(c_Token::SY_RPAREN);
            }
        } else if (lex.Accept(c_Token::SY_LPAREN)) {
            SkipColumns(lex, depth + 1);
            lex.Expect(c_Token::SY_RPAREN);
        } else {
            return;
        }
        lex.Accept(c_Token::SY_COMMA);
    }
}

}  // namespace

void SkipColumnList(c_Lexic& lex) {
    SkipColumns(lex, 0);
}

// Takes day, month, year in that order, with an optional period, comma or minus between them: 7 3
// 2024 is noon on 7 March 2024, local time. Unlike in ReadTimeAttribute, no part may be missing.
std::int64_t ReadDate(c_Lexic& lex) {
    std::int64_t seconds = 0;
    // After a tokenizer error the caller still gets a usable value, noon on 1 January 2002, and
    // has to look at the error count to tell it from a date that was read.
    auto fallback = [&seconds] {
        LocalTimeValue(2002, 1, 1, 12, 0, 0, seconds);
        return seconds;
    };
    if (lex.ErrorCount() != 0) return fallback();
    auto separator = [&lex] {
        if (!lex.Accept(c_Token::SY_PERIOD) && !lex.Accept(c_Token::SY_COMMA)) {
            lex.Accept(c_Token::SY_MINUS);
        }
    };
    // A number that is missing is reported once; the reading stops there like
    // after any other error.
    const int day = lex.ReadInteger();
    if (lex.ErrorCount() != 0) return fallback();
    separator();
    const int month = lex.ReadInteger();
    if (lex.ErrorCount() != 0) return fallback();
    separator();
    const int year = lex.ReadInteger();
    if (lex.ErrorCount() != 0) return fallback();
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31) {
        throw ProjectFileError(platform::CFormat("date out of range (%d %d %d) on line %d", day,
                                                 month, year, lex.LineCount() + 1));
    }
    if (!LocalTimeValue(year, month, day, 12, 0, 0, seconds)) {
        throw ProjectFileError(platform::CFormat("date %d %d %d cannot be represented on line %d",
                                                 day, month, year, lex.LineCount() + 1));
    }
    return seconds;
}

// An empty quoted text counts as the NUL character and is consumed here, before ReadCharacter sees
// it.
char ReadKindCharacter(c_Lexic& lex) {
    if (lex.Token() == c_Token::SY_STRING && lex.TextValue().empty()) {
        lex.NextToken();
        return '\0';
    }
    return lex.ReadCharacter();
}

std::string LexicPath(const c_Lexic& lex) {
    // The pointer form of dynamic_cast gives null for a tokenizer of another type; such a reading
    // has no path, and messages show an empty one.
    if (const auto* file = dynamic_cast<const myLexic*>(&lex)) return file->Path();
    return {};
}
