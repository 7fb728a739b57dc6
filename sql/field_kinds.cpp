/*
 * Sorts database columns into the groups of the result text, from a declared type, a first value
 * or an ODBC description. Each way starts from a plain Text field and changes it only for a type
 * it recognises, so an unknown type ends up as quoted text. A declared type is split into
 * upper-case words, and the first word found in one of the tables decides. A declared type without
 * words yields no field, which leaves the choice to the first value.
 */
#include "sql/field_kinds.h"

#include <array>
#include <string>
#include <vector>

#include "platform/base/text.h"

namespace quorsql {

namespace {

// The words of a declared type before any "(": "UNSIGNED BIG INT(8)" gives
// UNSIGNED, BIG, INT.
std::vector<std::string> Words(std::string_view declType) {
    declType = declType.substr(0, std::min(declType.find('('), declType.size()));
    std::vector<std::string> words;
    std::string word;
    for (const char c : declType) {
        const bool letter =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (letter) {
            word += platform::ToUpperAscii(c);
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            // A moved-from string has an unspecified value, so it is emptied before the next word
            // starts.
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

template <size_t N>
bool OneOf(const std::string& word, const std::array<std::string_view, N>& set) {
    for (const auto s : set) {
        if (word == s) return true;
    }
    return false;
}

// The digit counts bytes in INT8, as in INT2 and INT4 below, but bits in INT64, so both names
// stand for 64-bit types.
constexpr std::array<std::string_view, 5> kWide = {"BIGINT", "INT8", "INT64", "LARGEINT",
                                                   "UBIGINT"};
constexpr std::array<std::string_view, 13> kWhole = {
    "INT",  "INTEGER",  "TINYINT", "SMALLINT", "MEDIUMINT", "INT2", "INT4",
    "BYTE", "SHORTINT", "WORD",    "LONGWORD", "UINT",      "INT32"};
constexpr std::array<std::string_view, 5> kBoolean = {"BOOL", "BOOLEAN", "BIT", "LOGICAL", "YESNO"};
constexpr std::array<std::string_view, 8> kFloat = {"REAL",  "FLOAT",    "DOUBLE",     "SINGLE",
                                                    "MONEY", "CURRENCY", "SMALLMONEY", "FLOAT8"};

}  // namespace

std::optional<FieldDef> FieldOfDeclaredType(std::string_view name, std::string_view declType) {
    const std::vector<std::string> words = Words(declType);
    if (words.empty()) return std::nullopt;
    FieldDef field{std::string(name), FieldGroup::Text, false};
    // "UNSIGNED BIG INT" is SQLite's spelling of a 64-bit integer.
    bool big = false;
    // Words without a table entry are passed over: UNSIGNED INT becomes Integer by its second
    // word, while VARCHAR(20) runs out of words and stays Text.
    for (const std::string& word : words) {
        if (word == "BIG") {
            big = true;
            continue;
        }
        // Must come before the plain kWhole test, or UNSIGNED BIG INT would end as Integer at INT.
        // As Text, a 64-bit value keeps its digits even for JSON readers that hold numbers as
        // doubles, which are exact only up to 9007199254740992.
        if (OneOf(word, kWide) || (big && OneOf(word, kWhole))) return field;
        if (OneOf(word, kWhole)) {
            field.group = FieldGroup::Integer;
            return field;
        }
        if (OneOf(word, kBoolean)) {
            field.boolean = true;
            return field;
        }
        if (OneOf(word, kFloat)) {
            field.group = FieldGroup::Float;
            return field;
        }
    }
    return field;  // texts, dates, decimals, blobs and names we do not know
}

FieldDef FieldOfExpression(std::string_view name, platform::DbValue::Kind firstValue) {
    FieldDef field{std::string(name), FieldGroup::Text, false};
    // The choice holds for the whole column: if the first value is NULL the field is Text, and
    // reals in later rows are quoted.
    if (firstValue == platform::DbValue::Kind::Real) field.group = FieldGroup::Float;
    return field;
}

FieldDef FieldOfOdbcColumn(const platform::OdbcColumn& column) {
    using platform::OdbcType;
    FieldDef field{column.name, FieldGroup::Text, false};
    switch (column.type) {
        case OdbcType::TinyInt:
        case OdbcType::SmallInt:
        case OdbcType::Integer:
            if (!column.autoIncrement) field.group = FieldGroup::Integer;
            break;
        case OdbcType::Real:
        case OdbcType::Double:
            field.group = FieldGroup::Float;
            break;
        case OdbcType::Decimal:
            // SQL Server's money types come as decimals; they are currency.
            if (platform::EqualsNoCase(column.typeName, "money") ||
                platform::EqualsNoCase(column.typeName, "smallmoney")) {
                field.group = FieldGroup::Float;
            }
            break;
        case OdbcType::Bit:
            field.boolean = true;
            break;
        default:
            break;
    }
    return field;
}

}  // namespace quorsql
