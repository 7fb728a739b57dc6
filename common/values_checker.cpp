/*
 * Loads rules from an INI file that describe how named values are typed, and looks them up by
 * name. SetResourcePath turns each key of the section into a rule through ParseRule and stores it;
 * GetText then searches the stored rules in order. Until a load succeeds, lookups give the
 * defaults for a plain string.
 */
#include "common/values_checker.h"

#include <charconv>
#include <filesystem>

#include "platform/base/files.h"
#include "platform/ini/ini_file.h"

namespace common {

namespace {

constexpr std::string_view kTypesFile = "Types.ini";
constexpr std::string_view kTypesSection = "Types";

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Splits at commas and trims each field: "F, 8, 2, kg" gives "F", "8", "2" and "kg". An empty list
// gives one empty field, so the result is never empty. The fields are views into list.
std::vector<std::string_view> SplitList(std::string_view list) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        const auto comma = list.find(',', start);
        fields.push_back(Trim(list.substr(start, comma - start)));
        if (comma == std::string_view::npos) return fields;
        start = comma + 1;
    }
}

// A whole decimal integer, else 0.
int32_t IntOrZero(std::string_view text) {
    int32_t value = 0;
    // Taken before the plus sign is removed; dropping a prefix moves only the start, so it stays
    // valid.
    const auto* end = text.data() + text.size();
    // from_chars does not accept a leading plus sign.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Trailing characters and numbers out of range also give 0.
    return ec == std::errc() && ptr == end ? value : 0;
}

TValueArt ArtOf(std::string_view letter) {
    // The letter must stand alone and in upper case; "s" or "SX" is unknown.
    if (letter.size() != 1) return TValueArt::vaUnknown;
    switch (letter.front()) {
        case 'S':
            return TValueArt::vaString;
        case 'C':
            return TValueArt::vaChar;
        case 'I':
            return TValueArt::vaInteger;
        case 'F':
            return TValueArt::vaFloat;
        case 'X':
            return TValueArt::vaComboBox;
        default:
            return TValueArt::vaUnknown;
    }
}

}  // namespace

TValue TValuesChecker::ParseRule(std::string_view name, std::string_view list) {
    const auto fields = SplitList(list);
    // A field missing at the end reads as empty, which IntOrZero turns into 0, so "F,8" is a float
    // of length 8 with 0 digits.
    const auto field = [&](size_t i) { return i < fields.size() ? fields[i] : std::string_view(); };
    TValue value;
    value.Name = name;
    value.Art = ArtOf(field(0));
    // Length is read for strings and floats only, digits and units for floats only; the other
    // kinds ignore extra fields.
    if (value.Art == TValueArt::vaString || value.Art == TValueArt::vaFloat) {
        value.Len = IntOrZero(field(1));
    }
    if (value.Art == TValueArt::vaFloat) {
        value.Digits = IntOrZero(field(2));
        value.Units = field(3);
    }
    return value;
}

bool TValuesChecker::SetResourcePath(std::string_view resourcePath) {
    resourcePath_ = platform::NormalizeSeparators(resourcePath);
    // The file name is appended directly, so the normalised path must end in a separator.
    const std::filesystem::path file(resourcePath_ + std::string(kTypesFile));
    std::error_code ec;
    // The error_code overload reports a bad path as false instead of throwing.
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    try {
        const platform::IniFile ini(file);
        for (const auto& key : ini.Keys(kTypesSection)) {
            values_.push_back(ParseRule(key, ini.Read(kTypesSection, key).value_or(std::string())));
        }
        return true;
    } catch (const platform::IniError&) {  // an unreadable file is a missing one
        return false;
    }
}

void TValuesChecker::GetText(std::string_view className, std::string_view memberName,
                             TValueArt& art, int32_t& len, int32_t& digits,
                             std::string& units) const {
    // Rules for class members are therefore keyed as "Class.Member" in the file.
    GetText(std::string(className) + "." + std::string(memberName), art, len, digits, units);
}

void TValuesChecker::GetText(std::string_view memberName, TValueArt& art, int32_t& len,
                             int32_t& digits, std::string& units) const {
    // Set before the search, so a name without a rule counts as a string with length 0 and 0
    // digits.
    art = TValueArt::vaString;
    len = 0;
    digits = 0;
    for (const auto& value : values_) {
        // The first match ends the search, so of two rules with the same name the one loaded
        // earlier applies.
        if (value.Name == memberName) {
            art = value.Art;
            len = value.Len;
            digits = value.Digits;
            units = value.Units;
            return;
        }
    }
}

}  // namespace common
