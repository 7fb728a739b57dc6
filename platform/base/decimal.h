// Exact decimal digits of binary floating values, and their rounding.  Used
// by the Delphi-style formatting and by Currency; not part of the public
// interface of the library.
#pragma once

#include <cstdint>
#include <string>

namespace platform::detail {

// value = (negative ? -1 : 1) * 0.DIGITS * 10^exponent.  digits has no
// leading or trailing zeros; an empty digits string is zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;

    bool IsZero() const { return digits.empty(); }
};

enum class Ties { AwayFromZero, ToEven };

// Every digit of a finite double's exact binary value (a double has a
// finite decimal expansion, at most 767 significant digits).
Decimal ExactDecimal(double value);
// An integer count of ten-thousandths.
Decimal ScaledDecimal(int64_t value, int decimals);
Decimal IntegerDecimal(int64_t value);

// Keeps the first `keep` significant digits (none when keep <= 0), rounding
// the rest to nearest with the given rule for exact halves.
void RoundDigits(Decimal& d, int keep, Ties ties);
// Rounds to `decimals` places after the point.
void RoundDecimals(Decimal& d, int decimals, Ties ties);

// Renders an already rounded value with exactly `decimals` places; a minus
// sign only when the value is not zero.  thousands = 0 for no grouping.
std::string RenderFixed(const Decimal& d, int decimals, char point, char thousands);

}  // namespace platform::detail
