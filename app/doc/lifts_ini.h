// The lifts (hoists) and countries a new project starts with, read from
// LIFTS.INI and LANGUAGE.INI in the program folder, with built-in lists for
// files that are missing or unusable.  The program never writes these files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct TLift {
    std::int32_t Lift_No = 0;  // sections refer to their lift by this number
    std::string Lift_Name;
    std::int32_t Lift_persons = 0;
    std::int32_t Max_using_height_in_m = 0;
    float Average_capacity_in_kg = 0.0f;
    float Carriage_loading_time = 0.0f;  // as the file gives it
    float Lift_erection_time = 0.0f;     // hours (the file gives minutes)
    float Rail_erection_time = 0.0f;     // hours (the file gives minutes)
    std::int32_t Speed_in_m_per_min = 0;
    std::int32_t Deceleration_per_level = 0;
    std::int32_t Rail_length = 0;
};

// A country code (also the language of the catalogue tables, such as "DE")
// and the currency symbol of that country (UTF-8).
struct TLanguage {
    std::string Country;
    std::string Currency;
};

using TLiftArray = std::vector<std::unique_ptr<TLift>>;
using TLanguageArray = std::vector<TLanguage>;

// The four lifts used when LIFTS.INI cannot be used; the first is named by
// text 169 ("Manual Transport").
std::vector<TLift> BuiltInLifts();
// "US" with "$", "DE" with "€", "UK" with "£".
std::vector<TLanguage> BuiltInLanguages();

// Appends the lifts of the file (one section per lift, the first section's
// name beginning with "Lift") to `lifts`.  A missing file (message 208) or
// one without a first "Lift..." section (message 252) gives the built-in
// lifts; a key with an empty value leaves 0 in its field and gives message
// 252 once, after all lifts.
void ReadLiftsIni(const std::filesystem::path& path, TLiftArray& lifts);

// Appends the pairs of section "Languages" (key: country code, value:
// currency symbol) to `languages`, or the built-in pairs when the file is
// missing (208) or has no keys there (252).  Then the first pair of the whole
// list whose currency equals companyCurrency (ASCII case ignored) sets
// countryCode and currencySymbol; without a match both stay.
void ReadLanguagesIni(const std::filesystem::path& path, std::string_view companyCurrency,
                      TLanguageArray& languages, std::string& countryCode,
                      std::string& currencySymbol);
