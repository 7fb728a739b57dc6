/*
 * Turns numbers into text and back independently of the process locale, and converts to and from
 * the four-decimal Currency. Plain numbers go through std::to_chars and std::from_chars. CFormat
 * wraps CFormatV, which tries FormatCommon first and falls back to vsnprintf under the C locale.
 * FromDouble and Parse both build a detail::Decimal and meet in ToTenThousandths, so they share
 * one rounding and range rule; the first reports failure by FormatError, the second by nullopt.
 */
#include "platform/base/numbers.h"

#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/base/decimal.h"

namespace platform {

namespace {

// Strips spaces and tabs only, so a number followed by a line break is refused by the parsers. The
// result is a view into the caller's text.
std::string_view TrimNumberBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Unlike std::isdigit this ignores the locale and accepts a negative char.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The C locale, made once; uselocale() switches only the calling thread.
locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// The common conversions of CFormat without the C library's stream
// machinery: "%d", "%i", "%s", "%c", "%%", "%f" and "%.<n>f" without flags
// or width.  std::to_chars writes a fixed-point value exactly as printf does
// in the C locale (the exact binary value, ties to even), and much faster.
// False for anything else (then nothing of `out` counts), including texts
// printf writes specially: a null "%s", infinities and NaN.
bool FormatCommon(const char* format, va_list args, std::string& out) {
    // The loop has no step of its own: each branch must move p past what it handled.
    for (const char* p = format; *p != '\0';) {
        const char* percent = std::strchr(p, '%');
        if (percent == nullptr) {
            out.append(p);
            return true;
        }
        out.append(p, percent);
        p = percent + 1;
        char buf[128];
        switch (*p) {
            case '%':
                out.push_back('%');
                ++p;
                continue;
            case 'd':
            case 'i': {
                const auto r = std::to_chars(buf, buf + sizeof buf, va_arg(args, int));
                out.append(buf, r.ptr);
                ++p;
                continue;
            }
            case 'c':
                // Variadic calls promote char to int, so int is the type to fetch.
                out.push_back(static_cast<char>(static_cast<unsigned char>(va_arg(args, int))));
                ++p;
                continue;
            case 's': {
                const char* text = va_arg(args, const char*);
                if (text == nullptr) return false;
                out.append(text);
                ++p;
                continue;
            }
            default:
                break;
        }
        // printf's default precision is 6, while a point without digits, as in "%.f", means 0.
        int precision = 6;
        if (*p == '.') {
            ++p;
            precision = 0;
            for (int digits = 0; IsDigit(*p); ++p, ++digits) {
                if (digits == 2) return false;
                precision = precision * 10 + (*p - '0');
            }
        }
        // Flags, widths, length modifiers, other types and a lone '%' at the end all arrive here
        // and go to vsnprintf.
        if (*p != 'f') return false;
        ++p;
        const double value = va_arg(args, double);
        if (!std::isfinite(value)) return false;
        const auto r =
            std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
        // A value such as 1e200 needs 201 digits before the point and does not fit; vsnprintf then
        // writes it.
        if (r.ec != std::errc()) return false;  // too long for the buffer
        out.append(buf, r.ptr);
    }
    return true;
}

}  // namespace

std::string FormatDouble(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // The shortest form of a double takes at most 24 characters, so to_chars cannot run out of
    // room here.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string FormatInt(int64_t value) {
    return std::to_string(value);
}

std::optional<double> ParseDouble(std::string_view text, char decimalSeparator) {
    text = TrimNumberBlanks(text);
    std::string s(text);
    if (!s.empty() && s.front() == '+') {
        // std::from_chars accepts no leading plus, so it is removed here; without the next test
        // "+-5" would then read as -5.
        s.erase(0, 1);
        if (!s.empty() && s.front() == '-') return std::nullopt;
    }
    // Only digits may follow the sign: no "inf", "nan" or hexadecimal.
    const size_t start = !s.empty() && s.front() == '-' ? 1 : 0;
    if (start >= s.size() || !(IsDigit(s[start]) || s[start] == decimalSeparator)) {
        return std::nullopt;
    }
    if (decimalSeparator != '.') {
        // With ',' as separator "1,5" becomes "1.5" for from_chars, but a text that already holds
        // '.' is refused instead of being read with the wrong point.
        if (s.find('.') != std::string::npos) return std::nullopt;
        for (char& c : s) {
            if (c == decimalSeparator) c = '.';
        }
    }
    double value = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
    // The end pointer must reach the end of the text: "12abc" or "1.2.3" parses in part and is
    // refused.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return value;
}

std::optional<int64_t> ParseInt(std::string_view text) {
    text = TrimNumberBlanks(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    int64_t value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::string CFormatV(const char* format, va_list args) {
    {
        std::string out;
        va_list copy;
        // FormatCommon consumes arguments even when it gives up, so it works on a copy and the
        // fallback starts again at the first argument.
        va_copy(copy, args);
        const bool done = FormatCommon(format, copy, out);
        va_end(copy);
        if (done) return out;
    }
    const locale_t previous = uselocale(CLocale());
    va_list copy;
    va_copy(copy, args);
    char small[256];
    // n is the length of the full text without its terminator: 255 characters still fit in small,
    // 256 need the second pass.
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    std::string out;
    if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
        out.assign(small, static_cast<size_t>(n));
    } else if (n >= 0) {
        std::vector<char> big(static_cast<size_t>(n) + 1);
        // The original args can be used here, as both earlier passes read copies.
        std::vsnprintf(big.data(), big.size(), format, args);
        out.assign(big.data(), static_cast<size_t>(n));
    }
    uselocale(previous);
    // Thrown only after the caller's locale is back in place.
    if (n < 0) throw FormatError(std::string("invalid C format \"") + format + "\"");
    return out;
}

std::string CFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    try {
        std::string out = CFormatV(format, args);
        va_end(args);
        return out;
    } catch (...) {
        va_end(args);
        throw;
    }
}

// ---------------------------------------------------------------------------
// Currency

namespace {

// Rounds d to four decimals (exact halves to even) and returns the count of
// ten-thousandths; nullopt outside int64.
std::optional<int64_t> ToTenThousandths(detail::Decimal d) {
    detail::RoundDecimals(d, 4, detail::Ties::ToEven);
    if (d.IsZero()) return 0;
    // The digits stand behind an implied "0.", scaled by the exponent: 12.5 is "125" with exponent
    // 2, so places is 6 and zero-filling gives "125000" ten-thousandths. Rounding to four decimals
    // first keeps the digits from outnumbering places, which the subtraction below relies on.
    const int places = d.exponent + 4;  // digits before the scaled point
    // INT64_MAX has 19 digits; anything longer is out of range, and 19 digits always fit in
    // uint64.
    if (places > 19) return std::nullopt;
    std::string s = d.digits;
    s.append(static_cast<size_t>(places) - s.size(), '0');
    uint64_t mag = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), mag);
    if (r.ec != std::errc()) return std::nullopt;
    // The negative side reaches one further: -922337203685477.5808 is valid, its positive
    // counterpart is not.
    const uint64_t limit = static_cast<uint64_t>(INT64_MAX) + (d.negative ? 1 : 0);
    if (mag > limit) return std::nullopt;
    // Negating in unsigned arithmetic reaches INT64_MIN without signed overflow.
    return d.negative ? static_cast<int64_t>(0 - mag) : static_cast<int64_t>(mag);
}

}  // namespace

// Works on the double's exact binary value: 0.03125 is 312.5 ten-thousandths, a true half, and
// becomes 0.0312.
Currency Currency::FromDouble(double value) {
    if (!std::isfinite(value)) throw FormatError("currency value is not a finite number");
    const auto raw = ToTenThousandths(detail::ExactDecimal(value));
    if (!raw) throw FormatError("value " + FormatDouble(value) + " is out of the currency range");
    return FromRaw(*raw);
}

// Reads the decimal text directly, never through a double, so "0.00015" is an exact half and
// rounds to 0.0002. pointPos counts the digits before the point and the exponent then shifts it:
// "0.05e1" collects "005" with pointPos 1, moved to 2; dropping two leading zeros leaves "5" with
// exponent 0, which is 0.5.
std::optional<Currency> Currency::Parse(std::string_view text) {
    text = TrimNumberBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::string digits;
    int pointPos = -1;
    size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            digits += c;
        } else if (c == '.' && pointPos < 0) {
            pointPos = static_cast<int>(digits.size());
        } else {
            break;
        }
    }
    if (digits.empty()) return std::nullopt;
    if (pointPos < 0) pointPos = static_cast<int>(digits.size());
    if (i < text.size()) {
        if (text[i] != 'e' && text[i] != 'E') return std::nullopt;
        const std::string_view expText = text.substr(i + 1);
        const size_t signLen = !expText.empty() && (expText[0] == '-' || expText[0] == '+');
        // One to three exponent digits are required, which keeps the sum with pointPos small and
        // guarantees that ParseInt below returns a value.
        if (expText.size() == signLen || expText.size() > signLen + 3) return std::nullopt;
        for (size_t k = signLen; k < expText.size(); ++k) {
            if (!IsDigit(expText[k])) return std::nullopt;
        }
        const auto exp = ParseInt(expText);
        pointPos += static_cast<int>(*exp);
    }
    detail::Decimal d;
    d.negative = negative;
    const size_t first = digits.find_first_not_of('0');
    if (first != std::string::npos) {
        d.digits = digits.substr(first);
        d.exponent = pointPos - static_cast<int>(first);
        while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    }
    const auto raw = ToTenThousandths(d);
    if (!raw) return std::nullopt;
    return FromRaw(*raw);
}

std::string Currency::ToString() const {
    const detail::Decimal d = detail::ScaledDecimal(raw_, 4);
    // Digits left of the point are subtracted: "125" with exponent 2 has one decimal, while "3"
    // with exponent 3 (300) would give -2 and is raised to 0.
    const int decimals = std::max(0, static_cast<int>(d.digits.size()) - d.exponent);
    return detail::RenderFixed(d, decimals, '.', 0);
}

Currency Currency::MultipliedBy(double factor) const {
    return FromDouble(ToDouble() * factor);
}

}  // namespace platform
