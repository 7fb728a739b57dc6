/*
 * Turns rows of database values into the JSON text of a query's answer. The writer opens the array
 * when constructed, appends one object per row and closes the array in Finish, so the calls run in
 * that order and Finish comes once. For each value FieldValueText picks the form by the field's
 * group: the numeric groups convert what the database delivered, even text, and throw when it is
 * no number, while the Text group quotes and escapes. All rows gather in one string that is handed
 * over at the end.
 */
#include "sql/result_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

#include "common/exception.h"
#include "platform/base/numbers.h"

namespace quorsql {

namespace {

using platform::DbValue;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The whole text must be one integer within 64 bits: " 12 " gives 12, while "12a", "2.0", blanks
// alone and "9223372036854775808" give nullopt.
std::optional<int64_t> WholeInteger(std::string_view text) {
    text = Trim(text);
    // from_chars takes a minus sign but no plus sign.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<double> WholeNumber(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan"; isfinite turns those away, so they count as text that
    // is no number.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::string Quoted(std::string_view text) {
    return "\"" + JsonEscape(text) + "\"";
}

// "%g" in the fixed en-US format: '.' as decimal point, 15 significant
// digits, trailing zeros dropped, 2.0 as "2".
std::string General(double value) {
    const std::array<platform::FormatArg, 1> args{platform::FormatArg(value)};
    return platform::DelphiFormat(platform::InvariantFormatSettings(), "%g", args);
}

// A floating value without quotes.  JSON has no infinities: those stay
// text ("INF", "-INF") rather than break the document.
std::string Float(double value) {
    return std::isfinite(value) ? General(value) : Quoted(General(value));
}

// Reals that hold a whole number in an integer field are written as
// integers; any other real keeps its fraction rather than losing it.
std::string IntegerOfReal(double value) {
    // Casting a value outside the int64_t range is undefined; 9.2e18 lies just under its end of
    // about 9.223e18. So 3.0 is written as 3, while 2.5 and 1e19 go on to Float.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.2e18) {
        return std::to_string(static_cast<int64_t>(value));
    }
    return Float(value);
}

std::string Hex(const platform::Blob& blob) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(blob.bytes.size() * 2);
    for (const uint8_t b : blob.bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

// Because this never returns, the Text cases of IntegerField and FloatField can end with it and do
// not run on into the Blob case.
[[noreturn]] void NotANumber(const FieldDef& field, std::string_view what) {
    throw common::Exception("Field \"" + field.name + "\": " + std::string(what) +
                            " is not a number");
}

std::string IntegerField(const FieldDef& field, const DbValue& value) {
    switch (value.kind()) {
        case DbValue::Kind::Null:
            return "0";
        case DbValue::Kind::Integer:
            return std::to_string(value.AsInteger());
        case DbValue::Kind::Real:
            return IntegerOfReal(value.AsReal());
        case DbValue::Kind::Text:
            // The integer reading comes first because it is exact: "9007199254740993" would turn
            // into 9007199254740992 as a double. "1e3" fails here, is then read as the real 1000
            // and is written as 1000.
            if (const auto i = WholeInteger(value.AsText())) return std::to_string(*i);
            if (const auto d = WholeNumber(value.AsText())) return IntegerOfReal(*d);
            NotANumber(field, "\"" + value.AsText() + "\"");
        case DbValue::Kind::Blob:
            break;
    }
    NotANumber(field, "a binary value");
}

std::string FloatField(const FieldDef& field, const DbValue& value) {
    switch (value.kind()) {
        case DbValue::Kind::Null:
            return "0";
        case DbValue::Kind::Integer:
            // An integer takes the same %g form as a real here, so one with more than 15 digits is
            // rounded.
            return Float(double(value.AsInteger()));
        case DbValue::Kind::Real:
            return Float(value.AsReal());
        case DbValue::Kind::Text:
            if (const auto d = WholeNumber(value.AsText())) return Float(*d);
            NotANumber(field, "\"" + value.AsText() + "\"");
        case DbValue::Kind::Blob:
            break;
    }
    NotANumber(field, "a binary value");
}

std::string BooleanText(bool value) {
    return value ? "True" : "False";
}

// A Boolean field shows NULL as "" and not as False. Its text values count by their number, so "0"
// gives False and "1.0" gives True, but text that is no number, such as "yes", stays as it came.
// Blobs are written as hexadecimal digits even there.
std::string TextOf(const FieldDef& field, const DbValue& value) {
    switch (value.kind()) {
        case DbValue::Kind::Null:
            return "";
        case DbValue::Kind::Integer:
            return field.boolean ? BooleanText(value.AsInteger() != 0)
                                 : std::to_string(value.AsInteger());
        case DbValue::Kind::Real:
            return field.boolean ? BooleanText(value.AsReal() != 0)
                                 : platform::FloatToStr(value.AsReal());
        case DbValue::Kind::Text:
            if (field.boolean) {
                if (const auto d = WholeNumber(value.AsText())) return BooleanText(*d != 0);
            }
            return value.AsText();
        case DbValue::Kind::Blob:
            return Hex(value.AsBlob());
    }
    return "";
}

}  // namespace

std::string JsonEscape(std::string_view text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += "\\u00";
                    out += kDigits[(c >> 4) & 15];
                    out += kDigits[c & 15];
                } else {
                    out += c;
                }
        }
    }
    return out;
}

std::string FieldValueText(const FieldDef& field, const DbValue& value) {
    switch (field.group) {
        case FieldGroup::Integer:
            return IntegerField(field, value);
        case FieldGroup::Float:
            return FloatField(field, value);
        case FieldGroup::Text:
            break;
    }
    return Quoted(TextOf(field, value));
}

ResultTextWriter::ResultTextWriter(std::vector<FieldDef> fields) : fields_(std::move(fields)) {
    text_ = "[\r\n";
}

void ResultTextWriter::AddRow(std::span<const DbValue> values) {
    // Checked before anything is appended, so a refused row leaves the text as it was; it also
    // keeps values[i] in range below.
    if (values.size() != fields_.size()) {
        throw common::Exception("a row has " + std::to_string(values.size()) + " values for " +
                                std::to_string(fields_.size()) + " fields");
    }
    // The separator goes in front of each row but the first, since AddRow cannot know whether
    // another row will follow.
    if (rows_ > 0) text_ += "   ,\r\n";
    text_ += "   {\r\n";
    for (size_t i = 0; i < fields_.size(); ++i) {
        text_ += "      \"";
        text_ += JsonEscape(fields_[i].name);
        text_ += "\": ";
        // An exception from here leaves the row half written, so the writer cannot go on after it.
        text_ += FieldValueText(fields_[i], values[i]);
        text_ += i + 1 < fields_.size() ? ",\r\n" : "\r\n";
    }
    text_ += "   }\r\n";
    ++rows_;
}

std::string ResultTextWriter::Finish() {
    // Without any rows the result is an empty array, its brackets on two lines.
    text_ += "]\r\n";
    return std::move(text_);
}

}  // namespace quorsql
