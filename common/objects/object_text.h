// Text helpers of the business objects: the fixed en-US line formats, time
// spans as "hh:mm:ss", quoted CSV fields, file reading and writing with the
// line ends of the exchange files, and strict access to members of JSON
// objects written by the host.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "common/objects/aa_classes.h"
#include "platform/base/datetime.h"
#include "platform/base/numbers.h"

namespace common {

// Delphi Format with the fixed en-US settings ('.' decimal point; "%f" has
// two decimals).
std::string FormatEnUs(std::string_view format, std::initializer_list<platform::FormatArg> args);

// A span of seconds as "hh:mm:ss" (whole seconds after rounding to the
// millisecond).  Spans of a day or more keep counting hours ("27:03:00")
// instead of starting again at 00; negative spans get a leading "-".
std::string FormatDuration(double seconds, char timeSeparator = ':');

// The date as "yyyy-mm-dd".
std::string FormatIsoDate(platform::TDateTime value);
// The date-time as ISO 8601 with milliseconds and "Z": "2022-07-25T10:11:12.000Z".
std::string FormatIso8601Utc(platform::TDateTime value);

// The text in double quotes, inner double quotes doubled.
std::string CsvQuoted(std::string_view text);

// The whole file as UTF-8 text: a UTF-16 byte-order mark (either byte
// order) selects UTF-16; otherwise a UTF-8 byte-order mark is dropped and
// bytes that are not UTF-8 are read as Windows-1252.  Throws platform::IoError
// naming the file when it cannot be read.
std::string ReadTextFile(const std::filesystem::path& fileName);

// The text as lines each ended by CR LF: CR, LF and CR LF in text all end a
// line, and a line end at the very end adds no empty line.
std::string ToCrLfLines(std::string_view text);
// ToCrLfLines(text) written atomically to the file (UTF-8, no byte-order
// mark).  Throws platform::IoError.
void SaveCrLfLines(const std::filesystem::path& fileName, std::string_view text);

// JSON texts of the objects: indented with non-ASCII characters kept, or
// compact with non-ASCII characters escaped.  Bytes that are not UTF-8
// become U+FFFD instead of failing.
std::string JsonIndented(const Json& value);
std::string JsonCompactAscii(const Json& value);
// Parses JSON text; a syntax error throws common::Exception naming what.
Json ParseJson(std::string_view text, std::string_view what);

// Members of JSON objects.  Require* throw common::Exception naming the
// member when it is missing or has the wrong kind; Optional* give the
// default for a missing or null member and throw for a wrong kind.  Numbers
// read as integers must be whole and within 32 bits.
const Json& RequireMember(const Json& object, std::string_view name);
std::string RequireText(const Json& object, std::string_view name);
int32_t RequireInt(const Json& object, std::string_view name);
double RequireNumber(const Json& object, std::string_view name);
std::string OptionalText(const Json& object, std::string_view name, std::string_view def = {});
int32_t OptionalInt(const Json& object, std::string_view name, int32_t def = 0);
double OptionalNumber(const Json& object, std::string_view name, double def = 0);
bool OptionalBool(const Json& object, std::string_view name, bool def = false);
// A JSON value as a 32-bit integer (throws naming what).
int32_t JsonToInt(const Json& value, std::string_view what);
// The object itself, or a common::Exception naming what when it is none.
const Json& RequireObject(const Json& value, std::string_view what);
const Json& RequireArray(const Json& value, std::string_view what);

// The calendar day of a Julian day number given as a JSON number (member
// name, for the message), at midnight.  A day outside the years 1 to 9999
// throws platform::DateTimeError.
platform::TDateTime DateFromJulianDay(const Json& object, std::string_view name);

// A number read from a database column, 0 when the column holds text that
// is not a number.
int32_t ColumnIntOrZero(const platform::Statement& statement, int column);
double ColumnDoubleOrZero(const platform::Statement& statement, int column);

}  // namespace common
