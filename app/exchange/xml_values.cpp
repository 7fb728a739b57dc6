/*
 * Turns the texts of the project's attributes and USERDATA elements into numbers and stripe
 * settings. The two scanners read a number from the start of a text, ignore what follows it and
 * return nothing when there is none. Metre texts pass from decimal comma to point, through the
 * float scan, to whole millimetres, and a step that fails leaves the target untouched. The element
 * readers pick USERDATA entries by name, the last one winning. Nothing is kept between calls.
 */
#include "app/exchange/xml_values.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <memory>

#include "app/model/scaffold/stripe_settings.h"

namespace exchange {

namespace {

// A fixed set of characters, so the result does not depend on the locale, and a negative char is
// no problem as it would be for isspace.
bool IsBlankChar(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDigitChar(char c) {
    return c >= '0' && c <= '9';
}

std::string_view SkipBlanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlankChar(text[i])) ++i;
    return text.substr(i);
}

std::string CommasToPoints(std::string_view text) {
    std::string s(text);
    for (char& c : s) {
        if (c == ',') c = '.';
    }
    return s;
}

// Millimetres of a metre value as int32, or none when they do not fit.
std::optional<int32_t> MetresToMillimetres(float metres) {
    // Cuts toward zero rather than rounding: 1.2345 gives 1234.
    const double mm = std::trunc(double(metres) * 1000.0);
    // Written as a negated range so that NaN fails as well; casting a value outside int32 would be
    // undefined.
    if (!(mm >= -2147483648.0 && mm <= 2147483647.0)) return std::nullopt;
    return static_cast<int32_t>(mm);
}

}  // namespace

// Reads like "%d": "12.7" gives 12, while "abc" or a lone sign gives nothing. Numbers too large
// for int32 end at its limits.
std::optional<int32_t> ScanInt(std::string_view text) {
    text = SkipBlanks(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || !IsDigitChar(text[i])) return std::nullopt;
    int64_t value = 0;
    for (; i < text.size() && IsDigitChar(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        // Holding the value at 2^32 keeps the next multiplication far inside int64 however many
        // digits follow, and it still lies outside int32 for either sign.
        if (value > int64_t(1) << 32) value = int64_t(1) << 32;  // saturates below
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

std::optional<float> ScanFloat(std::string_view text) {
    text = SkipBlanks(text);
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && IsDigitChar(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigitChar(text[i])) ++i, ++digits;
    }
    // Digits on one side of the point are enough, so ".5" and "5." pass, but a lone point or sign
    // does not.
    if (digits == 0) return std::nullopt;
    // An exponent counts only with a digit after its sign.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // i moves past the exponent only if it is complete: "2e3" is 2000, while "2e" is read as
        // 2.
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && IsDigitChar(text[j])) {
            while (j < text.size() && IsDigitChar(text[j])) ++j;
            i = j;
        }
    }
    // from_chars takes no '+'.
    std::string_view number = text.substr(0, i);
    if (number[0] == '+') number.remove_prefix(1);
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // A number beyond the range of float, such as "1e99", counts as unreadable.
    if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// "1,25" gives 1250.
void MetresTextToMm(std::string_view text, int32_t& target) {
    const std::optional<float> v = ScanFloat(CommasToPoints(text));
    if (!v) return;
    if (const auto mm = MetresToMillimetres(*v)) target = *mm;
}

void EndOffsetTextToMm(std::string_view text, int32_t& target) {
    target = 0;
    std::string_view trimmed = SkipBlanks(text);
    while (!trimmed.empty() && IsBlankChar(trimmed.back())) trimmed.remove_suffix(1);
    // A lone sign stands for an extreme rather than a length. With digits after it, it is an
    // ordinary sign: "+0,5" gives 500.
    if (trimmed == "+") {
        target = std::numeric_limits<int32_t>::max();
    } else if (trimmed == "-") {
        target = std::numeric_limits<int32_t>::min();
    } else {
        MetresTextToMm(trimmed, target);
    }
}

void ReadStaircaseList(std::string_view text, TStripeSettings& settings) {
    // Must outlive the loop, since each part is a view into it.
    const std::string all = CommasToPoints(text);
    std::size_t start = 0;
    for (int piece = 1;; ++piece) {
        const std::size_t cut = all.find(';', start);
        const std::string_view part = std::string_view(all).substr(
            start, cut == std::string::npos ? std::string::npos : cut - start);
        if (const std::optional<float> v = ScanFloat(part)) {
            const std::optional<int32_t> mm = MetresToMillimetres(*v);
            if (mm && *mm > 0) {
                // piece counts positions, not accepted values. "2,5;0;7" sets the ladder distance
                // to 2500 and adds staircases at 2500 and 7000; ";4" adds one at 4000 and leaves
                // the ladder distance alone.
                if (piece == 1) settings.Ladder_Access_Distance = *mm;
                auto staircase = std::make_unique<TStaircase>();
                staircase->Wall_Offset = *mm;
                settings.Staircases.Add(std::move(staircase));
            }
        }
        if (cut == std::string::npos) break;
        start = cut + 1;
    }
}

// A missing attribute compares unequal too, so only the exact text "1" counts as chosen.
bool IsChosen(const platform::XmlElement& item) {
    return item.Attribute("checked") == std::optional<std::string>("1");
}

std::optional<std::pair<std::string, std::string>> UserData(const platform::XmlElement& e) {
    if (e.Name() != "USERDATA") return std::nullopt;
    std::optional<std::string> name = e.Attribute("name");
    if (!name) return std::nullopt;
    return std::make_pair(std::move(*name), e.Text());
}

// Hands back the raw texts, so a caller can tell an absent entry from one that does not parse.
ValueAndGrid ReadValueAndGrid(const platform::XmlElement& item) {
    ValueAndGrid r;
    for (const platform::XmlElement& child : item.Children()) {
        const auto data = UserData(child);
        if (!data) continue;
        if (data->first == "value") r.value = data->second;
        if (data->first == "anchorGrid") r.anchorGrid = data->second;
    }
    return r;
}

// Reads the entries of the item's chosen child ITEMs, not its own as ReadValueAndGrid does. The
// last value that parses wins.
std::optional<int32_t> ReadItemValue(const platform::XmlElement& item) {
    std::optional<int32_t> value;
    for (const platform::XmlElement& child : item.Children("ITEM")) {
        if (!IsChosen(child)) continue;
        for (const platform::XmlElement& data : child.Children()) {
            const auto entry = UserData(data);
            if (!entry || entry->first != "value") continue;
            if (const auto v = ScanInt(entry->second)) value = *v;
        }
    }
    return value;
}

}  // namespace exchange
