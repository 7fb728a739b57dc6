/*
 * Reads the starting lifts and the country/currency pairs from two INI files and appends them to
 * lists the caller owns. Both readers share one path: Load turns an unreadable or unparsable file
 * into an empty optional, the reader checks for usable content, and otherwise a message is shown
 * and a built-in list is appended instead. Numbers are parsed by local helpers that accept
 * trailing text and do not depend on the locale. Nothing is cleared first, so entries already in
 * the lists stay.
 */
#include "app/doc/lifts_ini.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <limits>
#include <optional>

#include "app/doc/messages.h"
#include "platform/base/text.h"
#include "platform/ini/ini_file.h"

namespace {

// Each text has one %s, which the readers fill with the path.
constexpr std::string_view kOpenError = "Error openning File %s";
constexpr std::string_view kBadFields = "Missing or bad fields in file <%s>!";

bool Readable(const std::filesystem::path& path) {
    std::ifstream in(path);
    // On POSIX systems a stream can open a directory without an error, hence the second test. It
    // runs only after a successful open.
    return in.is_open() && !std::filesystem::is_directory(path);
}

// A file that cannot be opened and one the INI parser rejects give the same empty result, so
// callers report both with message 208.
std::optional<platform::IniFile> Load(const std::filesystem::path& path) {
    if (!Readable(path)) return std::nullopt;
    try {
        return platform::IniFile(path);
    } catch (const platform::IniError&) {
        return std::nullopt;
    }
}

std::string_view SkipBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

// The leading decimal integer, as the C library reads it ("12abc" is 12,
// "abc" is 0); saturated to 32 bits.
std::int32_t LeadingInt(std::string_view text) {
    // std::from_chars skips no blanks and accepts no '+', so both are removed by hand; a '-' it
    // handles itself.
    std::string_view s = SkipBlanks(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    long long v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // Here the digits exceed even 64 bits and v is left unset, so the sign character picks the
    // limit. A value such as 3000000000 still fits long long and is clamped below to 2147483647.
    if (r.ec == std::errc::result_out_of_range) {
        return s.front() == '-' ? std::numeric_limits<std::int32_t>::min()
                                : std::numeric_limits<std::int32_t>::max();
    }
    if (r.ec != std::errc()) return 0;
    return static_cast<std::int32_t>(std::clamp<long long>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The leading decimal fraction with '.' as point, whatever the locale.
float LeadingFloat(std::string_view text) {
    std::string_view s = SkipBlanks(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double v = 0.0;
    // These two formats together accept "2.5" and "1e3" but no hexadecimal. Parsing stops at a
    // comma, so "1,5" gives 1.
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v,
                                   std::chars_format::fixed | std::chars_format::scientific);
    // Unlike LeadingInt, a number out of range gives 0 here, not the nearest limit.
    if (r.ec != std::errc()) return 0.0f;
    return static_cast<float>(v);
}

void AppendBuiltIns(TLiftArray& lifts) {
    for (const TLift& lift : BuiltInLifts()) lifts.push_back(std::make_unique<TLift>(lift));
}

}  // namespace

std::vector<TLift> BuiltInLifts() {
    std::vector<TLift> lifts(4);
    // The initialisers are positional and follow the field order of TLift, so reordering that
    // struct silently changes these values. The name is looked up at each call.
    lifts[0] = {
        1, GetTranslatedString(169, "Manual Transport"), 3, 12, 20.0f, 0.0f, 0.0f, 0.0f, 15, 1, 0};
    // Erection times are written as minutes / 60 because the fields hold hours: 52 minutes become
    // about 0.87.
    lifts[1] = {2, "Geda Mini 60 S", 2, 25, 30.0f, 2.0f, 52.0f / 60.0f, 0.0f, 54, 0, 0};
    lifts[2] = {
        3, "Layher Gerüst-Lift 200", 2, 40, 200.0f, 7.0f, 200.0f / 60.0f, 10.0f / 60.0f, 20, 0, 2};
    lifts[3] = {
        4, "Layher Multi-Lift 300", 2, 100, 300.0f, 10.0f, 265.0f / 60.0f, 15.0f / 60.0f, 32, 0, 4};
    return lifts;
}

std::vector<TLanguage> BuiltInLanguages() {
    return {{"US", "$"}, {"DE", "\u20ac"}, {"UK", "\u00a3"}};
}

void ReadLiftsIni(const std::filesystem::path& path, TLiftArray& lifts) {
    const std::string name = path.string();
    const auto ini = Load(path);
    if (!ini) {
        TranslatedMessageBox(208, kOpenError, name);
        AppendBuiltIns(lifts);
        return;
    }
    const std::vector<std::string> sections = ini->Sections();
    // A case-sensitive prefix test on the first section only. Later sections become lifts whatever
    // their names are.
    if (sections.empty() || sections.front().rfind("Lift", 0) != 0) {
        TranslatedMessageBox(252, kBadFields, name);
        AppendBuiltIns(lifts);
        return;
    }
    bool faulty = false;
    for (const std::string& section : sections) {
        // The value of a key, its default when the key is missing; an empty
        // value marks the file as faulty.
        auto value = [&](std::string_view key, std::string_view fallback) {
            // A missing key takes its fallback silently, while a key that is present but empty is
            // returned as it is and parses to 0.
            const std::optional<std::string> v = ini->Read(section, key);
            if (!v) return std::string(fallback);
            if (v->empty()) faulty = true;
            return *v;
        };
        auto lift = std::make_unique<TLift>();
        // The temporary string lives until the end of the full statement, so the helper may safely
        // view it. Numbers are not checked for duplicates.
        lift->Lift_No = LeadingInt(value("Lift_No", "1"));
        lift->Lift_Name = value("Lift_Name", "Default Manual Transport");
        lift->Lift_persons = LeadingInt(value("Lift_persons", "3"));
        lift->Max_using_height_in_m = LeadingInt(value("Max_using_height_in_m", "12"));
        lift->Average_capacity_in_kg = LeadingFloat(value("Average_capacity_in_kg", "20"));
        lift->Carriage_loading_time = LeadingFloat(value("Carriage_loading_time", "0"));
        // Minutes to hours: "90" is stored as 1.5. The loading time above is stored unconverted.
        lift->Lift_erection_time = LeadingFloat(value("Lift_erection_time", "0")) / 60.0f;
        lift->Rail_erection_time = LeadingFloat(value("Rail_erection_time", "0")) / 60.0f;
        lift->Speed_in_m_per_min = LeadingInt(value("Speed_in_m_per_min", "15"));
        lift->Deceleration_per_level = LeadingInt(value("Deceleration_per_level", "1"));
        lift->Rail_length = LeadingInt(value("Rail_length", "0"));
        lifts.push_back(std::move(lift));
    }
    if (faulty) TranslatedMessageBox(252, kBadFields, name);
}

void ReadLanguagesIni(const std::filesystem::path& path, std::string_view companyCurrency,
                      TLanguageArray& languages, std::string& countryCode,
                      std::string& currencySymbol) {
    const std::string name = path.string();
    const auto ini = Load(path);
    // Stays true on both failure branches, so they share the fallback below.
    bool builtIn = true;
    if (!ini) {
        TranslatedMessageBox(208, kOpenError, name);
    } else if (const auto keys = ini->Keys("Languages"); keys.empty()) {
        TranslatedMessageBox(252, kBadFields, name);
    } else {
        for (const std::string& key : keys) {
            languages.push_back({key, ini->ReadString("Languages", key, "XXX")});
        }
        builtIn = false;
    }
    if (builtIn) {
        for (const TLanguage& language : BuiltInLanguages()) languages.push_back(language);
    }
    // Runs over the final list, including entries present before the call, and stops at the first
    // match: with the built-in pairs, "€" selects "DE".
    for (const TLanguage& language : languages) {
        if (platform::EqualsNoCase(language.Currency, companyCurrency)) {
            countryCode = language.Country;
            currencySymbol = language.Currency;
            break;
        }
    }
}
