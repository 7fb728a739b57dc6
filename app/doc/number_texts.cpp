/*
 * Converts numbers to text for the user and reads typed numbers back. Both locale formatters run
 * through FormatLocale, which works on a copy of the shared UserNumberFormat, guarded by
 * g_formatMutex. FormatAmount, FormatHours and ParseDecimalComma do not consult that format, so
 * their results stay the same in any locale. The RoundTo functions change their argument in place
 * and return the new value as well.
 */
#include "app/doc/number_texts.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <mutex>

#include "platform/base/numbers.h"

namespace {

std::mutex g_formatMutex;

// Hands out a reference to the shared format, so callers must hold g_formatMutex for as long as
// they use it. The environment is read on the first call, even when that call comes from
// SetUserNumberFormat.
UserNumberFormat& Stored() {
    static UserNumberFormat format = UserNumberFormatFromEnvironment();
    return format;
}

// Inserts `separator` between groups of `size` digits counted from the right.
std::string Group(std::string_view digits, std::string_view separator, int size) {
    if (size <= 0 || separator.empty()) return std::string(digits);
    std::string out;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A separator goes in where the digits still to come fill whole groups: "1234567" with
        // size 3 gets one at i = 1 (6 left) and i = 4 (3 left). The test i > 0 keeps "123456" from
        // starting with one.
        if (i > 0 && (n - i) % static_cast<std::size_t>(size) == 0) out += separator;
        out += digits[i];
    }
    return out;
}

// Adds one to a string of decimal digits ("999" -> "1000").
void Increment(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so a separator of several
// bytes, such as a narrow no-break space, counts as one.
std::size_t CodePoints(std::string_view s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string FormatLocale(double value, bool grouped) {
    if (!std::isfinite(value)) return {};
    const UserNumberFormat format = CurrentUserNumberFormat();
    // First the three decimals, then the locale's own number of decimals,
    // rounded on the decimal text as the system's number formatting does.
    const std::string text = platform::CFormat("%.3f", value);
    const bool negative = text[0] == '-';
    const std::string_view body = std::string_view(text).substr(negative ? 1 : 0);
    const std::size_t point = body.find('.');
    std::string whole(body.substr(0, point));
    std::string fraction(body.substr(point + 1));
    const auto decimals = static_cast<std::size_t>(std::max(format.decimals, 0));
    // Whole part and kept decimals are rounded as one digit string so a carry can cross the point:
    // "9.996" with 2 decimals keeps "999", becomes "1000" and splits from the right into "10" and
    // "00". As the text already has three decimals, 0.0046 arrives as "0.005" and gives 0.01.
    if (decimals < fraction.size()) {
        const bool up = fraction[decimals] >= '5';
        std::string kept = whole + fraction.substr(0, decimals);
        if (up) Increment(kept);
        whole = kept.substr(0, kept.size() - decimals);
        fraction = kept.substr(kept.size() - decimals);
    } else {
        fraction.append(decimals - fraction.size(), '0');
    }
    // Tested after rounding, so -0.001 with two decimals reads "0.00" without a minus sign.
    const bool zero =
        std::all_of(whole.begin(), whole.end(), [](char c) { return c == '0'; }) &&
        std::all_of(fraction.begin(), fraction.end(), [](char c) { return c == '0'; });
    std::string out = negative && !zero ? "-" : "";
    out += grouped ? Group(whole, format.thousandSeparator, format.groupSize) : whole;
    if (decimals > 0) out += format.decimalSeparator + fraction;
    // With US conventions 1e15 takes 24 characters grouped and comes back empty, while ungrouped
    // it takes 19 and is shown.
    if (CodePoints(out) > 20) return {};
    return out;
}

}  // namespace

UserNumberFormat UserNumberFormatFromEnvironment() {
    UserNumberFormat format;
    locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (!loc) return format;
    const std::string decimal = nl_langinfo_l(RADIXCHAR, loc);
    const std::string thousands = nl_langinfo_l(THOUSEP, loc);
    // These strings belong to loc: the separators are copied, and grouping must be read before
    // freelocale. Its first byte is the size of the rightmost group; 0 or CHAR_MAX there means no
    // grouping.
    const char* grouping = nl_langinfo_l(GROUPING, loc);
    // The C locale has no thousands separator: keep the US conventions.
    if (!(decimal == "." && thousands.empty()) && !decimal.empty()) {
        format.decimalSeparator = decimal;
        format.thousandSeparator = thousands;
        const int size = grouping ? static_cast<unsigned char>(grouping[0]) : 0;
        format.groupSize = size > 0 && size < CHAR_MAX ? size : 0;
    }
    freelocale(loc);
    return format;
}

UserNumberFormat CurrentUserNumberFormat() {
    std::lock_guard lock(g_formatMutex);
    return Stored();
}

UserNumberFormat SetUserNumberFormat(UserNumberFormat format) {
    std::lock_guard lock(g_formatMutex);
    std::swap(Stored(), format);
    return format;
}

std::string FormatLocaleNumber(double value) {
    return FormatLocale(value, true);
}

std::string FormatLocaleNumberUngrouped(double value) {
    return FormatLocale(value, false);
}

std::string FormatAmount(std::int64_t amount) {
    const bool negative = amount < 0;
    // Magnitude in unsigned arithmetic, so INT64_MIN has one too.
    std::uint64_t magnitude = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(amount)
                                       : static_cast<std::uint64_t>(amount);
    // Rounds to a multiple of 100 ten-thousandths: 12345678 becomes 12345700, which splits into
    // 1234 and 57. An amount of -49 becomes 0 and loses its sign.
    magnitude = (magnitude / 100 + (magnitude % 100 >= 50 ? 1 : 0)) * 100;
    const std::uint64_t whole = magnitude / 10000;
    const unsigned hundredths = static_cast<unsigned>((magnitude % 10000) / 100);
    std::string out = negative && magnitude != 0 ? "-" : "";
    out += Group(std::to_string(whole), ",", 3);
    out += platform::CFormat(".%02u", hundredths);
    return out;
}

std::string FormatHours(double hours) {
    if (!std::isfinite(hours)) return "0:00";
    const double limit = 1e15;  // minutes beyond any working time; keeps the integer exact
    const double scaled = std::min(std::fabs(hours) * 60.0 + 0.5, limit);
    // Rounding to whole minutes comes before the split, so the minutes part cannot reach 60: 0.999
    // hours gives 60 minutes and "1:00", not "0:60".
    const auto minutes = static_cast<long long>(scaled);
    const std::string sign = hours < 0 && minutes != 0 ? "-" : "";
    return sign + platform::CFormat("%lld:%02lld", minutes / 60, minutes % 60);
}

double ParseDecimalComma(std::string_view text) {
    std::string s(text);
    std::replace(s.begin(), s.end(), ',', '.');
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
    // The sign is read by hand because from_chars does not accept a leading '+'.
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    // Keeps from_chars from seeing "inf", "nan" or a second sign, so "+-5" gives 0.
    if (i < s.size() && !(std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.'))
        return 0.0;
    double value = 0.0;
    const auto result = std::from_chars(s.data() + i, s.data() + s.size(), value,
                                        std::chars_format::fixed | std::chars_format::scientific);
    if (result.ec == std::errc::invalid_argument) return 0.0;
    // from_chars leaves value untouched here, so the result is chosen from the matched text:
    // "1e-400" gives 0 and "1e400" gives infinity.
    if (result.ec == std::errc::result_out_of_range) {
        const std::string_view rest(s.data() + i,
                                    static_cast<std::size_t>(result.ptr - s.data()) - i);
        const bool tiny =
            rest.find("e-") != std::string_view::npos || rest.find("E-") != std::string_view::npos;
        value = tiny ? 0.0 : HUGE_VAL;
    }
    return negative ? -value : value;
}

double RoundToSixtieth(double& value) {
    // Cuts rather than rounds: 1.76 hours is 105.6 minutes, kept as 105, which gives 1.75.
    value = std::trunc(value * 60.0) / 60.0;
    return value;
}

float RoundToSixtiethF(float& value) {
    value = static_cast<float>(std::trunc(static_cast<double>(value) * 60.0) / 60.0);
    return value;
}

float RoundToHundredthF(float& value) {
    // Halves go up, not away from zero: 0.125 becomes 0.13 but -0.125 becomes -0.12. The
    // arithmetic is done in double and narrowed once at the end.
    value = static_cast<float>(std::floor(static_cast<double>(value) * 100.0 + 0.5) / 100.0);
    return value;
}
