// Delphi's Format, FloatToStr and Round.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/base/decimal.h"
#include "platform/base/numbers.h"

namespace platform {

namespace {

using detail::Decimal;
using detail::Ties;

constexpr int kMaxPrecision = 18;  // the widest the old run-time prints

// "%g": fixed point while 0.00001 <= |value| and the digits before the point
// fit the precision; otherwise one digit, the point and "E" with the bare
// exponent ("2.5E-6", "1E20").  Trailing zeros never show.
std::string RenderGeneral(Decimal d, int precision, char point) {
    // Rounding comes before the choice of form because a carry can raise the exponent: 999999.5 at
    // precision 6 becomes 1000000, which needs seven digits and so prints as "1E6".
    detail::RoundDigits(d, precision, Ties::AwayFromZero);
    if (d.IsZero()) return "0";
    const int size = static_cast<int>(d.digits.size());
    if (d.exponent <= precision && d.exponent >= -4) {
        // Just the decimals the digits need: "15" with exponent 1 gives one place, "1.5". "12"
        // with exponent 4 gives none, and RenderFixed fills up to "1200".
        return detail::RenderFixed(d, std::max(0, size - d.exponent), point, 0);
    }
    std::string out = d.negative ? "-" : "";
    out += d.digits[0];
    if (size > 1) {
        out += point;
        out.append(d.digits, 1);
    }
    out += 'E';
    out += std::to_string(d.exponent - 1);
    return out;
}

// "%e": precision significant digits, "E", sign and at least three exponent
// digits: "1.50000000000000E+003".
std::string RenderExponent(Decimal d, int precision, char point) {
    detail::RoundDigits(d, precision, Ties::AwayFromZero);
    std::string out = d.negative && !d.IsZero() ? "-" : "";
    const int exponent = d.IsZero() ? 0 : d.exponent - 1;
    // Rounding trimmed the trailing zeros, and zero has no digits at all; this brings back the
    // full count. precision must be at least 1, since the first digit is read next. Float clamps
    // it so.
    d.digits.resize(static_cast<size_t>(precision), '0');
    out += d.digits[0];
    if (precision > 1) {
        out += point;
        out.append(d.digits, 1);
    }
    char exp[16];
    std::snprintf(exp, sizeof exp, "E%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return out + exp;
}

std::string HexDigits(uint64_t v, int minDigits) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    // The body runs once even for 0, which therefore gives "0" and not an empty text.
    do {
        out.insert(out.begin(), kHex[v & 0xF]);
        v >>= 4;
    } while (v);
    if (static_cast<int>(out.size()) < minDigits) out.insert(0, minDigits - out.size(), '0');
    return out;
}

std::string ZeroFill(bool negative, std::string digits, int minDigits) {
    // The minimum counts digits without the sign: -5 with a minimum of three gives "-005".
    if (static_cast<int>(digits.size()) < minDigits)
        digits.insert(0, minDigits - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

size_t CountCodePoints(std::string_view s) {
    size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx; counting the other bytes counts one per
    // character.
    for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// The first maxChars characters of a UTF-8 text.
std::string_view FirstCodePoints(std::string_view s, size_t maxChars) {
    size_t count = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            // Cuts at the first byte of the character that is one too many, so a multi-byte
            // character is never split.
            if (count == maxChars) return s.substr(0, i);
            ++count;
        }
    }
    return s;
}

// Walks the format once: Run copies plain text and hands each '%' to Spec, which reads the fields,
// has Convert make the text and pads it. Spec and its helpers share the position i by reference.
// next_ carries the argument position from one specifier to the next, so an object serves a single
// Run. Settings, format and arguments are only referenced and must outlive it.
class Formatter {
public:
    Formatter(const FormatSettings& settings, std::string_view format,
              std::span<const FormatArg> args)
        : settings_(settings), format_(format), args_(args) {}

    std::string Run() {
        std::string out;
        size_t i = 0;
        while (i < format_.size()) {
            const char c = format_[i++];
            if (c != '%') {
                out += c;
                continue;
            }
            if (i < format_.size() && format_[i] == '%') {
                out += '%';
                ++i;
                continue;
            }
            out += Spec(i);
        }
        return out;
    }

private:
    [[noreturn]] void Invalid() const {
        throw FormatError("Format '" + std::string(format_) +
                          "' invalid or incompatible with argument");
    }

    const FormatArg& NextArg() {
        if (next_ >= args_.size()) {
            throw FormatError("No argument for format '" + std::string(format_) + "'");
        }
        return args_[next_++];
    }

    // Widths, precisions and indexes beyond this are cut to it: a format
    // from a file or an argument must not make a text of gigabytes.
    static constexpr int kMaxNumber = 1 << 16;

    // A number or "*" at format_[i]; -1 when there is none.
    int Number(size_t& i) {
        if (i < format_.size() && format_[i] == '*') {
            ++i;
            const FormatArg& a = NextArg();
            if (a.kind() != FormatArg::Kind::Int) Invalid();
            // A negative argument becomes -1, the same as no number given. Clamping before the
            // cast keeps a large 64-bit value from wrapping into a small int.
            return static_cast<int>(std::clamp<int64_t>(a.intValue(), -1, kMaxNumber));
        }
        if (i >= format_.size() || format_[i] < '0' || format_[i] > '9') return -1;
        int n = 0;
        while (i < format_.size() && format_[i] >= '0' && format_[i] <= '9') {
            // Capping after every digit keeps n * 10 within int however long the run of digits is.
            n = std::min(n * 10 + (format_[i++] - '0'), kMaxNumber);
        }
        return n;
    }

    // One specifier; i points behind its '%'.
    std::string Spec(size_t& i) {
        // The first number may be an argument index or a width; only a following ':' tells which.
        // In "%1:-8s" the 1 selects the second argument, and the width 8 is read after the '-'.
        int width = Number(i);
        if (i < format_.size() && format_[i] == ':') {
            ++i;
            if (width < 0) Invalid();
            // Later specifiers go on from here: after "%0:s" a plain "%s" takes argument 1. An
            // index past the end is reported by NextArg.
            next_ = static_cast<size_t>(width);
            width = -1;
        }
        bool left = false;
        if (width < 0 && i < format_.size() && format_[i] == '-') {
            left = true;
            ++i;
        }
        if (width < 0) width = Number(i);
        int precision = -1;
        if (i < format_.size() && format_[i] == '.') {
            ++i;
            // A '.' without digits means precision 0, unlike no '.' at all, which leaves -1 and
            // lets the conversion use its default.
            precision = std::max(0, Number(i));
        }
        if (i >= format_.size()) Invalid();
        // Setting bit 0x20 turns an ASCII capital into its small letter, so "%D" and "%d" are the
        // same.
        const char type = static_cast<char>(format_[i++] | 0x20);
        std::string text = Convert(type, precision);
        // Width is measured in characters, not bytes, so columns with accented letters still line
        // up. Text longer than the width is left whole.
        const auto len = static_cast<int>(CountCodePoints(text));
        if (width > len) {
            const std::string fill(static_cast<size_t>(width - len), ' ');
            text = left ? text + fill : fill + text;
        }
        return text;
    }

    std::string Convert(char type, int precision) {
        // The argument is taken before the type is looked at, so with none left even an unknown
        // letter reports a missing argument.
        const FormatArg& a = NextArg();
        using K = FormatArg::Kind;
        switch (type) {
            case 'd':
            case 'u':
            case 'x': {
                if (a.kind() != K::Int) Invalid();
                const int64_t v = a.intValue();
                // Arguments that are not wide are cut to 32 bits, so -1 prints with 'x' as
                // FFFFFFFF and not as sixteen digits.
                const uint64_t bits =
                    a.isWide() ? static_cast<uint64_t>(v) : static_cast<uint32_t>(v);
                const int minDigits = std::max(precision, 0);
                if (type == 'x') return HexDigits(bits, minDigits);
                if (type == 'u' || a.isUnsigned() || v >= 0) {
                    return ZeroFill(false,
                                    std::to_string(type == 'u' ? bits : static_cast<uint64_t>(v)),
                                    minDigits);
                }
                // Subtracting from 0 as unsigned gives the magnitude of the lowest int64_t too;
                // ZeroFill adds the sign.
                return ZeroFill(true, std::to_string(0 - static_cast<uint64_t>(v)), minDigits);
            }
            case 'p':
                if (a.kind() != K::Pointer && a.kind() != K::Int) Invalid();
                return HexDigits(static_cast<uint64_t>(a.intValue()), 16);
            case 's':
                if (a.kind() != K::Text) Invalid();
                if (precision >= 0) {
                    return std::string(FirstCodePoints(a.text(), static_cast<size_t>(precision)));
                }
                return a.text();
            case 'e':
            case 'f':
            case 'g':
            case 'n':
                return Float(type, precision, a);
            default:
                Invalid();
        }
    }

    std::string Float(char type, int precision, const FormatArg& a) {
        Decimal d;
        switch (a.kind()) {
            case FormatArg::Kind::Float: {
                const double v = a.floatValue();
                // Neither has decimal digits, and ExactDecimal needs a finite value, so both are
                // answered here. The precision is ignored, but Spec still pads the text.
                if (std::isnan(v)) return "NAN";
                if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
                d = detail::ExactDecimal(v);
                break;
            }
            case FormatArg::Kind::Money:
                // The amount is a count of ten-thousandths, so its digits never pass through a
                // double.
                d = detail::ScaledDecimal(a.intValue(), 4);
                break;
            case FormatArg::Kind::Int:
                // An unsigned value that reads as negative is too large for int64_t;
                // IntegerDecimal would give it a minus sign and the wrong digits.
                if (a.isUnsigned() && a.intValue() < 0) Invalid();
                d = detail::IntegerDecimal(a.intValue());
                break;
            default:
                Invalid();
        }
        const char point = settings_.decimalSeparator;
        if (type == 'g' || type == 'e') {
            // Significant digits, not places after the point. A precision of 0 is raised to 1
            // because both renderers need a digit to print.
            const int digits = precision < 0 ? 15 : std::clamp(precision, 1, kMaxPrecision);
            return type == 'g' ? RenderGeneral(d, digits, point) : RenderExponent(d, digits, point);
        }
        const int decimals = precision < 0 ? 2 : std::min(precision, kMaxPrecision);
        // Halves are judged on the exact value. The double 1.005 lies just below its half and
        // gives 1.00 with two places, while a Money amount of 1.005 is a true half and gives 1.01.
        detail::RoundDecimals(d, decimals, Ties::AwayFromZero);
        return detail::RenderFixed(d, decimals, point,
                                   type == 'n' ? settings_.thousandSeparator : '\0');
    }

    const FormatSettings& settings_;
    std::string_view format_;
    std::span<const FormatArg> args_;
    size_t next_ = 0;
};

}  // namespace

std::string DelphiFormat(const FormatSettings& settings, std::string_view format,
                         std::span<const FormatArg> args) {
    return Formatter(settings, format, args).Run();
}

std::string DelphiFormat(std::string_view format, std::span<const FormatArg> args) {
    return DelphiFormat(InvariantFormatSettings(), format, args);
}

std::string DelphiFormat(std::string_view format, std::initializer_list<FormatArg> args) {
    // The span points into the list's own array, which lives until the caller's full expression
    // ends, long enough for this call.
    return DelphiFormat(InvariantFormatSettings(), format,
                        std::span<const FormatArg>(args.begin(), args.size()));
}

std::string FloatToStr(double value, const FormatSettings& settings) {
    const FormatArg arg(value);
    // "%g" without a precision rounds to 15 significant digits, which hides the binary tail of a
    // value such as 0.1.
    return DelphiFormat(settings, "%g", std::span<const FormatArg>(&arg, 1));
}

// Rounds to nearest with exact halves going to the even neighbour, unlike the formatting above,
// which takes them away from zero. NaN, infinities and values outside int64_t throw FormatError.
int64_t DelphiRound(double value) {
    // 2^63 is exactly representable; every double below it fits int64.
    constexpr double kLimit = 9223372036854775808.0;
    if (!std::isfinite(value) || value >= kLimit || value < -kLimit) {
        throw FormatError("value cannot be rounded to a 64-bit integer");
    }
    const double floor = std::floor(value);
    const double rest = value - floor;  // exact for every double
    double result = floor;
    // 2.5 has floor 2, which is even, and stays 2; 3.5 has floor 3 and goes to 4. For -2.5 the
    // floor is -3, odd, so the result is -2.
    if (rest > 0.5 || (rest == 0.5 && std::fmod(floor, 2.0) != 0)) result = floor + 1;
    if (result >= kLimit) throw FormatError("value cannot be rounded to a 64-bit integer");
    return static_cast<int64_t>(result);
}

}  // namespace platform
