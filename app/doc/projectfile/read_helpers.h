// Small readers that the project-file blocks share: keyword tests, the
// attribute lines of the "Project" block, column headers, dates and kind
// characters.  All take the tokenizer standing on the first token of what
// they read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/doc/tokenizer.h"

// The current token is the identifier `name` (whole text, case-sensitive).
bool IsIdent(const c_Lexic& lex, std::string_view name);

// name [=] string [;].  The text of the string, or an empty text when the
// name or the string is missing.  The ';' is accepted in every case.
std::string ReadTextAttribute(std::string_view name, c_Lexic& lex);
// As ReadTextAttribute, but `out` changes only when a string was found.
bool ReadTextAttributeTo(std::string_view name, std::string& out, c_Lexic& lex);
// name [=] integer [;]: `out` takes only an integer (with an optional '-').
bool ReadIntAttribute(std::string_view name, std::int32_t& out, c_Lexic& lex);
// name [=] real [;]: `out` takes only a number with a decimal point (with an
// optional '-'); an integer is left standing.
bool ReadFloatAttribute(std::string_view name, float& out, c_Lexic& lex);
// name [=] year - month - day [,] [;] hour : minute : second [;] as local
// time.  Without the name: the current time.  A missing number of the date
// takes today's value, one of the time 0.  Throws ProjectFileError for a
// year below 1900, a month outside 1..12, a day outside 1..31, an hour above
// 23 or a minute or second above 59.
void ReadTimeAttribute(c_Lexic& lex, std::int64_t& out, std::string_view name);

// Skips a column header: names, each with an optional nested list in
// parentheses, separated by commas, and nested lists without a name.  Called
// on the '(' of a header it skips the whole header; called on the first name
// inside it stops before the closing ')'.  Nesting deeper than 64 lists is
// an error (no header is that deep; a damaged file must not exhaust the
// stack).
void SkipColumnList(c_Lexic& lex);

// day [, -] month [, -] year as local noon of that day.  (A point between
// the numbers does not work: the tokenizer reads "5.7" as one real number,
// which is reported as an error.)  Returns 1 January
// 2002 when an error was counted before.  Throws ProjectFileError for a year
// below 1900, a month outside 1..12, a day outside 1..31 or a date the C
// library cannot represent.
std::int64_t ReadDate(c_Lexic& lex);

// A kind letter: a string of one character.  The empty string stands for
// the NUL character (a kind never set, written as '\0') and reads without an
// error, so such a record reads back as it was written.
char ReadKindCharacter(c_Lexic& lex);

// The path of the file a myLexic reads; empty for other tokenizers.
std::string LexicPath(const c_Lexic& lex);
