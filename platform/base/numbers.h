// Locale-free numbers: plain texts for files and JSON, C printf formatting,
// Delphi Format semantics, Delphi's banker's Round and the Currency type.
// Nothing here reads the process locale, which the GUI toolkit changes.
#pragma once

#include <compare>
#include <concepts>
#include <cstdarg>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/base/format_settings.h"

namespace platform {

// A format text that does not fit its arguments, or a number out of range.
class FormatError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// ---------------------------------------------------------------------------
// Plain number texts.

// Shortest text that reads back as the same double ("0.1", "2.5", "1e+20");
// "nan", "inf", "-inf" for the special values.
std::string FormatDouble(double value);
std::string FormatInt(int64_t value);

// Whole text as a number: optional blanks around it, optional sign, digits
// with decimalSeparator as the point, optional exponent.  nullopt for
// anything else, for an empty text, and for values that overflow a double.
std::optional<double> ParseDouble(std::string_view text, char decimalSeparator = '.');
// Whole text as a decimal integer (optional blanks around it, optional
// sign); nullopt for anything else or when it overflows int64.
std::optional<int64_t> ParseInt(std::string_view text);

// ---------------------------------------------------------------------------
// C printf formatting, always with the C locale (so "%.2f" writes '.').
// Full C semantics: flags, width, precision, length modifiers, and C's
// rounding (the exact binary value, ties to even).

std::string CFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string CFormatV(const char* format, va_list args);

// ---------------------------------------------------------------------------
// Currency: a fixed-point amount with four decimals, kept as an int64 count
// of ten-thousandths.

class Currency {
public:
    static constexpr int64_t kScale = 10000;

    constexpr Currency() = default;
    static constexpr Currency FromRaw(int64_t tenThousandths) {
        Currency c;
        c.raw_ = tenThousandths;
        return c;
    }
    // Nearest ten-thousandth of the double's exact value, exact halves to
    // even (the conversion rule of the floating-point unit).  Throws
    // FormatError for NaN, infinities and values outside the range.
    static Currency FromDouble(double value);
    // Text like "12.5", "-0.0001", "3" ('.' point, optional sign, exponent
    // and blanks around).  More decimals than four round to the nearest
    // ten-thousandth like FromDouble.  nullopt for anything else or when the
    // amount is outside the range.
    static std::optional<Currency> Parse(std::string_view text);

    constexpr int64_t Raw() const { return raw_; }
    double ToDouble() const { return static_cast<double>(raw_) / kScale; }
    // Shortest text: up to four decimals, trailing zeros and the point dropped
    // ("12.5", "3", "-0.0001").
    std::string ToString() const;

    constexpr Currency operator+(Currency o) const { return FromRaw(raw_ + o.raw_); }
    constexpr Currency operator-(Currency o) const { return FromRaw(raw_ - o.raw_); }
    constexpr Currency operator-() const { return FromRaw(-raw_); }
    constexpr Currency operator*(int64_t n) const { return FromRaw(raw_ * n); }
    Currency& operator+=(Currency o) {
        raw_ += o.raw_;
        return *this;
    }
    Currency& operator-=(Currency o) {
        raw_ -= o.raw_;
        return *this;
    }
    // The product computed in double and converted back (FromDouble).
    Currency MultipliedBy(double factor) const;

    constexpr auto operator<=>(const Currency&) const = default;

private:
    int64_t raw_ = 0;
};

// ---------------------------------------------------------------------------
// Delphi semantics.

// Delphi's Round: nearest integer, exact halves to the even neighbour
// (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).  Throws FormatError for NaN, infinities
// and values outside int64.
int64_t DelphiRound(double value);

// One argument of DelphiFormat: an integer (remembering whether it was 32 or
// 64 bits wide, which decides the digits of a negative "%x"), a floating
// value, a Currency, a text or a pointer.
class FormatArg {
public:
    enum class Kind { Int, Float, Money, Text, Pointer };

    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) FormatArg(T v)
        : kind_(Kind::Int),
          int_(static_cast<int64_t>(v)),
          wide_(sizeof(T) > 4),
          unsigned_(std::is_unsigned_v<T>) {}
    FormatArg(bool) = delete;  // a bool is not a number here; say which one
    FormatArg(char c) : kind_(Kind::Text), text_(1, c) {}
    FormatArg(double v) : kind_(Kind::Float), float_(v) {}
    FormatArg(float v) : kind_(Kind::Float), float_(v) {}
    FormatArg(Currency v) : kind_(Kind::Money), int_(v.Raw()) {}
    FormatArg(const char* s) : kind_(Kind::Text), text_(s ? s : "") {}
    FormatArg(std::string_view s) : kind_(Kind::Text), text_(s) {}
    FormatArg(const std::string& s) : kind_(Kind::Text), text_(s) {}
    FormatArg(const void* p)
        : kind_(Kind::Pointer), int_(static_cast<int64_t>(reinterpret_cast<uintptr_t>(p))) {}

    Kind kind() const { return kind_; }
    int64_t intValue() const { return int_; }
    bool isWide() const { return wide_; }
    bool isUnsigned() const { return unsigned_; }
    double floatValue() const { return float_; }
    const std::string& text() const { return text_; }

private:
    Kind kind_;
    int64_t int_ = 0;
    bool wide_ = false;
    bool unsigned_ = false;
    double float_ = 0;
    std::string text_;
};

// Delphi's Format.  Specifiers: "%" [index ":"] ["-"] [width] ["." precision]
// type, where index, width and precision may be "*" (taken from the next
// argument).  Types (either case):
//   d  decimal integer; precision = minimum digits, zero-filled
//   u  as d, a negative argument taken as unsigned of its width
//   x  hexadecimal, upper-case digits; precision = minimum digits
//   f  fixed point, precision decimals (default 2)
//   n  as f with thousands separators
//   e  scientific, precision significant digits (default 15): "1.5000E+003"
//   g  general, precision significant digits (default 15): fixed point while
//      the value is at least 0.00001 and has no more digits before the point
//      than the precision, else "2.5E-6" / "1E20"; trailing zeros dropped
//   s  text; precision = maximum characters
//   p  pointer as 16 upper-case hexadecimal digits
//   %% a percent sign
// Floating values are rounded from their exact binary value with halves away
// from zero; a value that rounds to zero prints without a minus sign; NaN and
// infinities print as "NAN", "INF", "-INF".  Integers are accepted where a
// floating value is expected.  A floating value or text for "%d", a number
// for "%s", a missing argument or an unknown type throws FormatError.
std::string DelphiFormat(std::string_view format, std::initializer_list<FormatArg> args);
std::string DelphiFormat(std::string_view format, std::span<const FormatArg> args);
std::string DelphiFormat(const FormatSettings& settings, std::string_view format,
                         std::span<const FormatArg> args);

// Delphi's FloatToStr: "%g" with 15 significant digits.
std::string FloatToStr(double value, const FormatSettings& settings = InvariantFormatSettings());

}  // namespace platform
