/*
 * Loads the costing rates from one INI section into a TCalcDefaults record. ReadCalculationIni
 * sets the defaults first, then sends each key through a Reader, which replaces a field only when
 * its text parses and otherwise marks the run incomplete. The parse helpers report bad text as an
 * empty optional, so one bad value does not stop the reads that follow. Problems with the file and
 * with its fields are shown in separate messages.
 */
#include "app/doc/calc_defaults.h"

#include <fstream>
#include <limits>
#include <optional>
#include <string_view>

#include "app/doc/messages.h"
#include "app/doc/number_texts.h"
#include "platform/ini/ini_file.h"

TCalcDefaults g_CalcDefaults;

namespace {

constexpr std::string_view kSection = "Calculation";

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The range is checked before the cast, so a text such as "3000000000" is refused instead of
// turning into a wrong 32-bit number.
std::optional<std::int32_t> ParseWhole(std::string_view text) {
    const auto v = platform::ParseInt(Trim(text));
    if (!v || *v < std::numeric_limits<std::int32_t>::min() ||
        *v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*v);
}

// A number with '.' or ',' as decimal point (the planner types either).
std::optional<float> ParseFloat(std::string_view text) {
    const std::string_view t = Trim(text);
    auto v = platform::ParseDouble(t, '.');
    // "0,45" fails with the point and succeeds here as 0.45.
    if (!v) v = platform::ParseDouble(t, ',');
    // Checked while the value is still a double, because converting one beyond the float range is
    // undefined.
    if (!v || *v > std::numeric_limits<float>::max() || *v < -std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(*v);
}

// An amount: '.' or ',' as decimal point, or the user's own notation with
// its thousands separator ("1.234,50" in a German locale).
std::optional<platform::Currency> ParseAmount(std::string_view text) {
    const std::string t(Trim(text));
    // The plain notation has priority: a text accepted here never reaches the user's separators
    // below.
    if (auto v = platform::Currency::Parse(t)) return v;
    std::string comma = t;
    // "12,50" is retried as "12.50". "1.234,50" holds both signs and goes on to the user's
    // notation.
    if (comma.find('.') == std::string::npos && comma.find(',') != std::string::npos) {
        comma.replace(comma.find(','), 1, ".");
        if (auto v = platform::Currency::Parse(comma)) return v;
    }
    const UserNumberFormat user = CurrentUserNumberFormat();
    // An empty separator would match at every position without moving i on, and the loop below
    // would never end.
    if (user.thousandSeparator.empty()) return std::nullopt;
    std::string plain;
    // With '.' for thousands and ',' for decimals, "1.234,50" loses its point, gets '.' for the
    // comma and is parsed as "1234.50". Separators are compared as strings, so they can be longer
    // than one byte.
    for (std::size_t i = 0; i < t.size();) {
        if (t.compare(i, user.thousandSeparator.size(), user.thousandSeparator) == 0) {
            i += user.thousandSeparator.size();
        } else if (t.compare(i, user.decimalSeparator.size(), user.decimalSeparator) == 0) {
            plain += '.';
            i += user.decimalSeparator.size();
        } else {
            plain += t[i++];
        }
    }
    return platform::Currency::Parse(plain);
}

class Reader {
public:
    explicit Reader(const std::optional<platform::IniFile>& ini) : ini_(ini) {}

    bool Complete() const { return complete_; }

    // Replaces `field` when the key has a value that parses; otherwise the
    // field keeps its default and the file counts as incomplete.
    template <class T, class Parse>
    void Read(std::string_view key, T& field, Parse parse) {
        const std::optional<std::string> text = ini_ ? ini_->Read(kSection, key) : std::nullopt;
        // AsText accepts any text, so this test is what keeps a blank company name from replacing
        // the default.
        if (!text || Trim(*text).empty()) {
            complete_ = false;
            return;
        }
        if (auto v = parse(*text)) {
            field = *v;
        } else {
            complete_ = false;
        }
    }

private:
    // A reference, not a copy: the optional given to the constructor must outlive the reader.
    const std::optional<platform::IniFile>& ini_;
    // Goes from true to false and never back, so one bad key marks the whole run.
    bool complete_ = true;
};

// The file gives minutes; the record keeps hours.
std::optional<float> ParseMinutesAsHours(std::string_view text) {
    auto v = ParseFloat(text);
    // "20" becomes 20 / 60, a third of an hour, which equals the default of Horizontal_time_per_t.
    if (v) *v /= 60.0f;
    return v;
}

// Wraps the text in an optional so that Read can treat it like the number parsers; surrounding
// blanks are kept.
std::optional<std::string> AsText(const std::string& text) {
    return text;
}

}  // namespace

void TCalcDefaults::SetDefaults() {
    Company = "Muster Gerüstbau GmbH";
    Company_currency = "\u20ac";
    BasicAvailabilityWeeks = 4;
    Erection_Factor = 60.0f;
    Time_decrease = 0.0f;
    Rent_per_week = 0.45f;
    Horizontal_time_per_t = 1.0f / 3.0f;
    Assembly_Wage_per_hour = {};
    Carrier_wage_per_hour = {};
    Daily_working_hours = 9.0f;
    Assembly_persons = 3;
    Carrier_persons = 0;
    V_transport_price_per_t_km = {};
    V_loading_time_per_t = 0.5f;
    V_average_capacity_in_t = 4.0f;
}

bool TCalcDefaults::ReadCalculationIni(const std::filesystem::path& path) {
    const std::string name = path.string();
    std::optional<platform::IniFile> ini;
    // Some platforms let a directory be opened as a stream, so is_open alone does not prove that
    // this is a file.
    if (std::ifstream(path).is_open() && !std::filesystem::is_directory(path)) {
        try {
            ini.emplace(path);
        } catch (const platform::IniError&) {
            ini.reset();
        }
    }
    // Reading goes on without a file: each Read then fails, the defaults stay, and message 252
    // follows this one.
    if (!ini) TranslatedMessageBox(208, "Error openning File %s", name);

    // Must come before the reads, because a failed Read leaves its field untouched and would
    // otherwise keep the value of an earlier call.
    SetDefaults();
    Reader r(ini);
    r.Read("Company", Company, AsText);
    r.Read("Company_currency", Company_currency, AsText);
    r.Read("BasicAvailabilityWeeks", BasicAvailabilityWeeks, ParseWhole);
    r.Read("Erection_Factor", Erection_Factor, ParseFloat);
    r.Read("Time_decrease", Time_decrease, ParseFloat);
    r.Read("Rent_per_week", Rent_per_week, ParseFloat);
    r.Read("Horizontal_time_per_t", Horizontal_time_per_t, ParseMinutesAsHours);
    r.Read("Assembly_Wage_per_hour", Assembly_Wage_per_hour, ParseAmount);
    r.Read("Carrier_wage_per_hour", Carrier_wage_per_hour, ParseAmount);
    r.Read("Daily_working_hours", Daily_working_hours, ParseFloat);
    r.Read("Assembly_persons", Assembly_persons, ParseWhole);
    r.Read("Carrier_persons", Carrier_persons, ParseWhole);
    r.Read("V_transport_price_per_t_km", V_transport_price_per_t_km, ParseAmount);
    r.Read("V_loading_time_per_t", V_loading_time_per_t, ParseMinutesAsHours);
    r.Read("V_average_capacity_in_t", V_average_capacity_in_t, ParseFloat);

    if (!r.Complete()) TranslatedMessageBox(252, "Missing or bad fields in file <%s>!", name);
    return ini.has_value() && r.Complete();
}
