/*
 * Turns numbers into exact decimal digits, rounds those digits and writes them as fixed-point
 * text. A Decimal is made by ExactDecimal, ScaledDecimal or IntegerDecimal, goes through
 * RoundDigits or RoundDecimals, and ends in RenderFixed. Because rounding looks at the true digits
 * and not at a double, a half is only treated as one when it is exact. RenderFixed does not round:
 * digits past the requested places are dropped, so rounding has to come first.
 */
#include "platform/base/decimal.h"

#include <bit>
#include <charconv>
#include <cmath>

namespace platform::detail {

namespace {

// Restores the form the other functions rely on. Zero ends up with exponent 0 and no sign, so
// -0.001 rounded to two places does not print a minus.
void Trim(Decimal& d) {
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) {
        d.exponent = 0;
        d.negative = false;
    }
}

// Builds a Decimal from a plain digit string whose point sits after
// pointPos characters.
Decimal FromDigitString(bool negative, const std::string& s, int pointPos) {
    Decimal d;
    d.negative = negative;
    const size_t first = s.find_first_not_of('0');
    if (first == std::string::npos) return d;
    d.digits = s.substr(first);
    // Each leading zero dropped moves the point: 0.00125 arrives as "000125" with pointPos 1,
    // three zeros go, and the exponent is -2.
    d.exponent = pointPos - static_cast<int>(first);
    Trim(d);
    return d;
}

}  // namespace

Decimal ExactDecimal(double value) {
    const bool negative = std::signbit(value);
    const double a = std::fabs(value);
    if (a == 0) return Decimal{};
    // a = m * 2^e with m odd: the expansion has exactly max(0, -e) decimals.
    int ex = 0;
    const double f = std::frexp(a, &ex);
    // The 53-bit significand as an integer; its trailing zero bits are counted into e. 0.375 is 3
    // * 2^-3, so three decimals hold it exactly.
    const auto m = static_cast<uint64_t>(std::ldexp(f, 53));
    const int e = ex - 53 + std::countr_zero(m);
    const int decimals = e < 0 ? -e : 0;
    char buf[1200];
    const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, decimals);
    std::string s(buf, r.ptr);
    const size_t point = s.find('.');
    int pointPos = static_cast<int>(s.size());
    if (point != std::string::npos) {
        pointPos = static_cast<int>(point);
        s.erase(point, 1);
    }
    return FromDigitString(negative, s, pointPos);
}

Decimal ScaledDecimal(int64_t value, int decimals) {
    const bool negative = value < 0;
    // Negating in unsigned arithmetic also works for the lowest int64_t, whose magnitude does not
    // fit the signed type.
    const uint64_t mag = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    const std::string s = std::to_string(mag);
    return FromDigitString(negative, s, static_cast<int>(s.size()) - decimals);
}

Decimal IntegerDecimal(int64_t value) {
    return ScaledDecimal(value, 0);
}

void RoundDigits(Decimal& d, int keep, Ties ties) {
    if (keep >= static_cast<int>(d.digits.size())) return;
    if (keep < 0) {
        d.digits.clear();
        Trim(d);
        return;
    }
    const char next = d.digits[keep];
    bool up = next > '5' || (next == '5' && static_cast<int>(d.digits.size()) > keep + 1);
    if (next == '5' && static_cast<int>(d.digits.size()) == keep + 1) {
        // An exact half.
        const bool previousOdd = keep > 0 && (d.digits[keep - 1] - '0') % 2 == 1;
        up = ties == Ties::AwayFromZero || previousOdd;
    }
    d.digits.resize(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
        if (i >= 0) {
            ++d.digits[i];
        } else {
            // No kept digit could take the carry. "9996" with exponent 2, kept to three digits,
            // becomes "000" and then "1000" with exponent 3, which is 100. With keep 0, 0.6
            // becomes 1 the same way.
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    Trim(d);
}

void RoundDecimals(Decimal& d, int decimals, Ties ties) {
    if (d.IsZero()) return;
    RoundDigits(d, d.exponent + decimals, ties);
}

std::string RenderFixed(const Decimal& d, int decimals, char point, char thousands) {
    const int n = static_cast<int>(d.digits.size());
    auto digitAt = [&](int i) { return i >= 0 && i < n ? d.digits[i] : '0'; };
    std::string whole;
    if (d.exponent <= 0) {
        whole = "0";
    } else {
        for (int i = 0; i < d.exponent; ++i) whole += digitAt(i);
    }
    std::string out;
    if (d.negative && !d.IsZero()) out += '-';
    if (thousands) {
        const size_t len = whole.size();
        for (size_t i = 0; i < len; ++i) {
            if (i > 0 && (len - i) % 3 == 0) out += thousands;
            out += whole[i];
        }
    } else {
        out += whole;
    }
    if (decimals > 0) {
        out += point;
        for (int i = 0; i < decimals; ++i) out += digitAt(d.exponent + i);
    }
    return out;
}

}  // namespace platform::detail
