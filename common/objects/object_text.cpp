/*
 * Formats numbers, time spans and dates as text, reads and writes whole text files, and converts
 * JSON members and database columns to C++ values with checks. The functions keep no state of
 * their own. A JSON read goes from Require* or Optional* through an object check and FindMember to
 * one kind check, so the error messages name the member. Require* throws for a missing member,
 * while Optional* treats missing and null alike and still throws for a wrong kind.
 */
#include "common/objects/object_text.h"

#include <cmath>
#include <limits>

#include "common/globals.h"
#include "platform/base/files.h"
#include "platform/base/text.h"

namespace common {

std::string FormatEnUs(std::string_view format, std::initializer_list<platform::FormatArg> args) {
    return platform::DelphiFormat(EnUsFormatSettings(), format,
                                  std::span<const platform::FormatArg>(args.begin(), args.size()));
}

std::string FormatDuration(double seconds, char timeSeparator) {
    // NaN and infinity must stop here, because converting them to an integer further down would be
    // undefined.
    if (!std::isfinite(seconds)) throw Exception("time span is not a number");
    const bool negative = seconds < 0;
    // Milliseconds first, as the run-time's time decoding rounds, then whole
    // seconds shown.
    const double ms = std::round(std::fabs(seconds) * 1000.0);
    // The limit keeps the cast to int64_t in range and lies below 2^53, so the double still holds
    // each whole millisecond exactly.
    if (ms > 9.0e15) throw Exception("time span out of range");
    // The division drops the remaining milliseconds: 59.9996 s rounds to 60000 ms and shows
    // 00:01:00, but 59.9994 s gives 59999 ms and shows 00:00:59.
    const auto total = static_cast<int64_t>(ms) / 1000;
    const int64_t hours = total / 3600;
    const int64_t minutes = (total / 60) % 60;
    const int64_t secs = total % 60;
    // The sign depends on the whole seconds shown, so -0.4 s gives "00:00:00" and not "-00:00:00".
    std::string text = negative && total > 0 ? "-" : "";
    text += platform::CFormat("%02lld%c%02lld%c%02lld", static_cast<long long>(hours),
                              timeSeparator, static_cast<long long>(minutes), timeSeparator,
                              static_cast<long long>(secs));
    return text;
}

std::string FormatIsoDate(platform::TDateTime value) {
    return platform::FormatDateTime("yyyy-mm-dd", value);
}

std::string FormatIso8601Utc(platform::TDateTime value) {
    // T and Z are quoted to be copied literally. No time zone conversion happens here, so the
    // value must already be in UTC.
    return platform::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss.zzz\"Z\"", value);
}

std::string CsvQuoted(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        // The extra quote goes in before the quote itself, so a"b becomes "a""b". Separators and
        // line breaks stay as they are inside the outer quotes.
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string ReadTextFile(const std::filesystem::path& fileName) {
    // Not const: the common case below moves the bytes out instead of
    // copying tens of megabytes.
    auto bytes = platform::ReadFile(fileName);
    if (!bytes) throw platform::IoError("cannot read file \"" + fileName.string() + "\"");
    // A UTF-16 byte-order mark names its byte order; anything else is UTF-8
    // or, when it is not, Windows-1252.
    const bool littleEndian = bytes->starts_with("\xFF\xFE");
    if (littleEndian || bytes->starts_with("\xFE\xFF")) {
        std::u16string units;
        units.reserve(bytes->size() / 2);
        // Starts behind the two bytes of the mark. The test on i + 1 leaves out a single odd byte
        // at the end instead of reading past the buffer.
        for (size_t i = 2; i + 1 < bytes->size(); i += 2) {
            // Going through unsigned char keeps bytes from 0x80 up from being sign-extended and
            // spoiling the other half of the unit. Little-endian 41 00 gives 0x0041.
            const auto first = static_cast<unsigned char>((*bytes)[i]);
            const auto second = static_cast<unsigned char>((*bytes)[i + 1]);
            units.push_back(littleEndian ? char16_t(first | (second << 8))
                                         : char16_t((first << 8) | second));
        }
        return platform::Utf16ToUtf8(units);
    }
    // UTF-8 without a byte-order mark, the common case, is handed on as
    // read: exports run to tens of megabytes.
    if (!bytes->starts_with("\xEF\xBB\xBF") && platform::IsValidUtf8(*bytes))
        return std::move(*bytes);
    return platform::DecodeText(*bytes);
}

std::string ToCrLfLines(std::string_view text) {
    std::string out;
    // The extra sixteenth is only a guess at the room for added CRs; text with many short lines
    // simply grows the string further.
    out.reserve(text.size() + text.size() / 16);
    size_t i = 0;
    while (i < text.size()) {
        const size_t end = text.find_first_of("\r\n", i);
        // Last line without a line end: it gets one too. Empty text never enters the loop and
        // stays empty.
        if (end == std::string_view::npos) {
            out.append(text.substr(i));
            out += "\r\n";
            break;
        }
        out.append(text.substr(i, end - i));
        out += "\r\n";
        i = end + 1;
        // Skips the LF of a CR LF pair so that it doesn't count as a second line end. The order
        // matters: LF followed by CR is two line ends, and "a\r\n\r\nb" keeps its one empty line.
        if (text[end] == '\r' && i < text.size() && text[i] == '\n') ++i;
    }
    return out;
}

void SaveCrLfLines(const std::filesystem::path& fileName, std::string_view text) {
    platform::WriteFileAtomic(fileName, ToCrLfLines(text));
}

std::string JsonIndented(const Json& value) {
    return value.dump(4, ' ', false, Json::error_handler_t::replace);
}

std::string JsonCompactAscii(const Json& value) {
    return value.dump(-1, ' ', true, Json::error_handler_t::replace);
}

Json ParseJson(std::string_view text, std::string_view what) {
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& e) {
        // Turns the library's exception into the common one, with its message kept, so callers
        // need not know the JSON library's type.
        throw Exception(std::string(what) + " is not valid JSON: " + e.what());
    }
}

namespace {

std::string Quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

// Gives null only for a missing member; a member holding JSON null gives a valid pointer. The
// pointer refers into object, so it must not outlive it. Callers check for an object first, since
// find on another kind would look like a missing member.
const Json* FindMember(const Json& object, std::string_view name) {
    const auto it = object.find(std::string(name));
    return it == object.end() ? nullptr : &*it;
}

std::string KindError(std::string_view name, std::string_view kind) {
    return "JSON member " + Quoted(name) + " is not " + std::string(kind);
}

double NumberOf(const Json& value, std::string_view name) {
    if (!value.is_number()) throw Exception(KindError(name, "a number"));
    return value.get<double>();
}

}  // namespace

// Hands back the same reference so that the check can be nested in a call; the result lives only
// as long as value.
const Json& RequireObject(const Json& value, std::string_view what) {
    if (!value.is_object()) throw Exception(std::string(what) + " is not a JSON object");
    return value;
}

const Json& RequireArray(const Json& value, std::string_view what) {
    if (!value.is_array()) throw Exception(std::string(what) + " is not a JSON array");
    return value;
}

const Json& RequireMember(const Json& object, std::string_view name) {
    RequireObject(object, "JSON value with member " + Quoted(name));
    const Json* member = FindMember(object, name);
    if (!member) throw Exception("JSON member " + Quoted(name) + " is missing");
    return *member;
}

int32_t JsonToInt(const Json& value, std::string_view what) {
    if (value.is_number_integer()) {
        // Unsigned values are compared as uint64_t first: read as int64_t, 18446744073709551615
        // would turn into -1 and pass the range check.
        if (value.is_number_unsigned()) {
            const auto u = value.get<uint64_t>();
            if (u > uint64_t(std::numeric_limits<int32_t>::max()))
                throw Exception(KindError(what, "a 32-bit integer"));
            return static_cast<int32_t>(u);
        }
        const auto i = value.get<int64_t>();
        if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
            throw Exception(KindError(what, "a 32-bit integer"));
        return static_cast<int32_t>(i);
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // 3.0 is accepted as 3, while 2.5 and 1e10 fall through to the throw. NaN fails the first
        // comparison and infinity the range, so the cast sees only values that fit.
        if (std::trunc(d) == d && d >= std::numeric_limits<int32_t>::min() &&
            d <= std::numeric_limits<int32_t>::max())
            return static_cast<int32_t>(d);
    }
    throw Exception(KindError(what, "a 32-bit integer"));
}

std::string RequireText(const Json& object, std::string_view name) {
    const Json& value = RequireMember(object, name);
    if (!value.is_string()) throw Exception(KindError(name, "a text"));
    return value.get<std::string>();
}

int32_t RequireInt(const Json& object, std::string_view name) {
    return JsonToInt(RequireMember(object, name), name);
}

double RequireNumber(const Json& object, std::string_view name) {
    return NumberOf(RequireMember(object, name), name);
}

std::string OptionalText(const Json& object, std::string_view name, std::string_view def) {
    const Json* value = FindMember(RequireObject(object, "JSON value"), name);
    if (!value || value->is_null()) return std::string(def);
    if (!value->is_string()) throw Exception(KindError(name, "a text"));
    return value->get<std::string>();
}

int32_t OptionalInt(const Json& object, std::string_view name, int32_t def) {
    const Json* value = FindMember(RequireObject(object, "JSON value"), name);
    if (!value || value->is_null()) return def;
    return JsonToInt(*value, name);
}

double OptionalNumber(const Json& object, std::string_view name, double def) {
    const Json* value = FindMember(RequireObject(object, "JSON value"), name);
    if (!value || value->is_null()) return def;
    return NumberOf(*value, name);
}

bool OptionalBool(const Json& object, std::string_view name, bool def) {
    const Json* value = FindMember(RequireObject(object, "JSON value"), name);
    if (!value || value->is_null()) return def;
    if (!value->is_boolean()) throw Exception(KindError(name, "true or false"));
    return value->get<bool>();
}

platform::TDateTime DateFromJulianDay(const Json& object, std::string_view name) {
    const double julian = RequireNumber(object, name);
    // Julian days begin at noon: 2451545 is noon on 1 January 2000, and DateOf cuts it to midnight
    // of that day.
    return platform::DateOf(platform::JulianDateToDateTime(julian));
}

// Each DbError from the read becomes 0, so a caller can't tell it from a stored 0; other
// exceptions pass through.
int32_t ColumnIntOrZero(const platform::Statement& statement, int column) {
    try {
        return statement.Int(column);
    } catch (const platform::DbError&) {
        return 0;
    }
}

double ColumnDoubleOrZero(const platform::Statement& statement, int column) {
    try {
        return statement.Double(column);
    } catch (const platform::DbError&) {
        return 0;
    }
}

}  // namespace common
