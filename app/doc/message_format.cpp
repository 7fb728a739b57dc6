/*
 * Formats printf-style texts from a list of typed arguments rather than C varargs, so a format
 * that does not match its arguments cannot make the C library read the wrong type. SplitFormat
 * cuts the format into literals, "%%" and conversions; FormatCText walks these pieces and lets a
 * Renderer consume the arguments from left to right. Each conversion is rebuilt with a
 * specification that suits the value actually passed, and the result is cut to a byte limit. The
 * same splitter serves the check that a translation keeps the conversions of its original.
 */
#include "app/doc/message_format.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

using platform::CFormat;
using platform::FormatArg;

namespace {

bool IsFlag(char c) {
    // strchr also finds the terminating zero of its string, so '\0' must be excluded explicitly.
    return std::strchr("-+ #0", c) != nullptr && c != '\0';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsConversionLetter(char c) {
    return c != '\0' && std::strchr("diouxXeEfFgGaAcCsSp", c) != nullptr;
}

// Longer prefixes stand before their own beginnings: with "h" ahead of "hh", "%hhd" would leave an
// 'h' where the conversion letter is expected. The same holds for "ll" and "l", and for "I64" and
// "I".
std::string_view LengthAt(std::string_view f, std::size_t i) {
    static constexpr std::string_view kLengths[] = {"hh", "ll", "I64", "I32", "h", "l",
                                                    "L",  "z",  "j",   "t",   "I"};
    for (auto l : kLengths) {
        if (f.substr(i, l.size()) == l) return l;
    }
    return {};
}

// Parses the conversion that starts at f[pos] == '%'.
FormatPiece ParseConversion(std::string_view f, std::size_t pos) {
    FormatPiece p;
    std::size_t i = pos + 1;
    if (i < f.size() && f[i] == '%') {
        p.kind = FormatPiece::Kind::Percent;
        p.text = f.substr(pos, 2);
        return p;
    }
    // Takes the longest run of matching characters at i and advances i past it; the run may be
    // empty.
    auto run = [&](auto pred) {
        const std::size_t start = i;
        while (i < f.size() && pred(f[i])) ++i;
        return f.substr(start, i - start);
    };
    // Flags are read before the width, so the '0' in "%05d" is a flag and the width is 5.
    p.flags = run(IsFlag);
    if (i < f.size() && f[i] == '*') {
        p.width = f.substr(i++, 1);
    } else {
        p.width = run(IsDigit);
    }
    if (i < f.size() && f[i] == '.') {
        // Recorded separately because "%.f" has a precision with no digits, which counts as 0 and
        // not as absent.
        p.hasPrecision = true;
        ++i;
        if (i < f.size() && f[i] == '*') {
            p.precision = f.substr(i++, 1);
        } else {
            p.precision = run(IsDigit);
        }
    }
    p.length = LengthAt(f, i);
    i += p.length.size();
    if (i < f.size() && IsConversionLetter(f[i])) {
        p.kind = FormatPiece::Kind::Conversion;
        p.letter = f[i++];
    } else {
        // An unknown letter or the end of the format lands here. The piece still covers at least
        // the '%', so SplitFormat always moves forward.
        p.kind = FormatPiece::Kind::Invalid;
        if (i < f.size()) ++i;  // the unknown letter belongs to the piece
    }
    p.text = f.substr(pos, i - pos);
    return p;
}

// Digits as a number, bounded so that a huge width cannot ask for memory.
int BoundedNumber(std::string_view digits, std::size_t bound) {
    std::size_t v = 0;
    for (char c : digits) {
        // Clamping at each step keeps v * 10 small enough never to overflow. With bound 2047,
        // "99999" runs 9, 99, 999, 2047, 2047.
        v = std::min(v * 10 + static_cast<std::size_t>(c - '0'), bound);
    }
    return static_cast<int>(v);
}

// The plain form of an argument, used when its kind does not suit the conversion letter.
std::string ArgAsText(const FormatArg& a) {
    switch (a.kind()) {
        case FormatArg::Kind::Int:
            return a.isUnsigned() ? CFormat("%llu", static_cast<unsigned long long>(a.intValue()))
                                  : CFormat("%lld", static_cast<long long>(a.intValue()));
        case FormatArg::Kind::Float:
            return CFormat("%g", a.floatValue());
        case FormatArg::Kind::Money:
            return platform::Currency::FromRaw(a.intValue()).ToString();
        case FormatArg::Kind::Text:
            return a.text();
        case FormatArg::Kind::Pointer:
            return CFormat("%p",
                           reinterpret_cast<void*>(static_cast<std::uintptr_t>(a.intValue())));
    }
    return {};
}

// Holds the position in the argument list, so one Renderer must serve a whole format and see its
// conversions in order.
class Renderer {
public:
    Renderer(std::span<const FormatArg> args, std::size_t maxBytes)
        : args_(args), bound_(std::min<std::size_t>(maxBytes, 1 << 20)) {}

    // Consumes arguments in C order: a '*' width, a '*' precision, then the value. "%*.*f" with 8,
    // 2 and 3.14159 gives "    3.14". When the arguments run out, the conversion's own text is
    // returned unchanged.
    std::string Render(const FormatPiece& p) {
        std::string flags(p.flags);
        int width = -1;
        if (p.width == "*") {
            const FormatArg* a = Next();
            if (!a) return std::string(p.text);
            width = a->kind() == FormatArg::Kind::Int ? ClampInt(a->intValue()) : 0;
            // A negative '*' width means left-aligned, as in C. ClampInt has limited the value, so
            // negating it cannot overflow.
            if (width < 0) {
                flags += '-';
                width = -width;
            }
        } else if (!p.width.empty()) {
            width = BoundedNumber(p.width, bound_);
        }
        int precision = -1;
        if (p.hasPrecision) {
            if (p.precision == "*") {
                const FormatArg* a = Next();
                if (!a) return std::string(p.text);
                precision = a->kind() == FormatArg::Kind::Int ? ClampInt(a->intValue()) : 0;
                if (precision < 0) precision = -1;  // as if none were given
            } else {
                precision = BoundedNumber(p.precision, bound_);
            }
        }
        const FormatArg* a = Next();
        if (!a) return std::string(p.text);
        // The value -1, meaning none given, passes through both limits unchanged.
        width = std::min(width, static_cast<int>(bound_));
        precision = std::min(precision, static_cast<int>(bound_));
        return Convert(p, flags, width, precision, *a);
    }

private:
    const FormatArg* Next() { return next_ < args_.size() ? &args_[next_++] : nullptr; }

    int ClampInt(std::int64_t v) const {
        const auto b = static_cast<std::int64_t>(bound_);
        return static_cast<int>(std::clamp<std::int64_t>(v, -b, b));
    }

    // The length comes from the caller, not from the format, because it must match the C type that
    // is handed to CFormat. Negative width or precision is left out.
    static std::string Spec(const std::string& flags, int width, int precision,
                            std::string_view length, char letter) {
        std::string s = "%" + flags;
        if (width >= 0) s += std::to_string(width);
        if (precision >= 0) s += "." + std::to_string(precision);
        s += length;
        s += letter;
        return s;
    }

    std::string Convert(const FormatPiece& p, const std::string& flags, int width, int precision,
                        const FormatArg& a) const {
        using K = FormatArg::Kind;
        const char c = p.letter;
        const bool isInt = a.kind() == K::Int;
        switch (c) {
            case 'd':
            case 'i':
                if (!isInt) break;
                // A wide integer is printed in full whatever length the format gives, so "%d" does
                // not truncate a 64-bit value.
                if (a.isWide()) {
                    return CFormat(Spec(flags, width, precision, "ll", 'd').c_str(),
                                   static_cast<long long>(a.intValue()));
                }
                return CFormat(Spec(flags, width, precision, "", 'd').c_str(),
                               NarrowSigned(p.length, a.intValue()));
            case 'u':
            case 'o':
            case 'x':
            case 'X':
                if (!isInt) break;
                if (a.isWide()) {
                    return CFormat(Spec(flags, width, precision, "ll", c).c_str(),
                                   static_cast<unsigned long long>(a.intValue()));
                }
                return CFormat(Spec(flags, width, precision, "", c).c_str(),
                               NarrowUnsigned(p.length, a.intValue()));
            case 'c':
            case 'C': {
                int ch = -1;
                // Only the low byte counts: 321 prints as 'A' (65).
                if (isInt) ch = static_cast<unsigned char>(a.intValue());
                if (a.kind() == K::Text && !a.text().empty())
                    ch = static_cast<unsigned char>(a.text()[0]);
                // A zero byte would end the text early, so it goes to the fallback: the integer 0
                // is shown as "0", and an empty text as nothing but padding.
                if (ch <= 0) break;
                return CFormat(Spec(flags, width, -1, "", 'c').c_str(), ch);
            }
            case 'e':
            case 'E':
            case 'f':
            case 'F':
            case 'g':
            case 'G':
            case 'a':
            case 'A': {
                double v = 0.0;
                if (a.kind() == K::Float) {
                    v = a.floatValue();
                } else if (isInt) {
                    // The value is stored as signed 64 bits; without this cast a large unsigned
                    // one would come out negative.
                    v = a.isUnsigned()
                            ? static_cast<double>(static_cast<std::uint64_t>(a.intValue()))
                            : static_cast<double>(a.intValue());
                } else if (a.kind() == K::Money) {
                    // Money is held as a scaled integer, so dividing by kScale gives the amount in
                    // whole units.
                    v = static_cast<double>(a.intValue()) / platform::Currency::kScale;
                } else {
                    break;
                }
                return CFormat(Spec(flags, width, precision, "", c).c_str(), v);
            }
            case 's':
            case 'S':
                // Anything but text falls through to the fallback, so "%5s" with the integer 42
                // gives "   42" and never treats a number as an address.
                if (a.kind() != K::Text) break;
                return CFormat(Spec(flags, width, precision, "", 's').c_str(), a.text().c_str());
            case 'p':
                if (a.kind() != K::Pointer && !isInt) break;
                return CFormat(Spec(flags, width, -1, "", 'p').c_str(),
                               reinterpret_cast<void*>(static_cast<std::uintptr_t>(a.intValue())));
            default:
                break;
        }
        // The argument does not fit the conversion: show it as text.
        const std::string left = flags.find('-') != std::string::npos ? "-" : "";
        // Of the flags only '-' survives, as the others have no defined meaning for %s. The
        // precision is dropped too, since it would cut characters off the text.
        return CFormat(Spec(left, width, -1, "", 's').c_str(), ArgAsText(a).c_str());
    }

    // Reproduces what C does with a short length: "%hd" with 70000 prints 4464 (70000 - 65536).
    // Without "hh" or "h" the low 32 bits are kept.
    static int NarrowSigned(std::string_view length, std::int64_t v) {
        if (length == "hh") return static_cast<signed char>(v);
        if (length == "h") return static_cast<short>(v);
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    }
    static unsigned NarrowUnsigned(std::string_view length, std::int64_t v) {
        if (length == "hh") return static_cast<unsigned char>(v);
        if (length == "h") return static_cast<unsigned short>(v);
        return static_cast<std::uint32_t>(v);
    }

    std::span<const FormatArg> args_;
    std::size_t next_ = 0;
    std::size_t bound_;
};

}  // namespace

std::vector<FormatPiece> SplitFormat(std::string_view format) {
    std::vector<FormatPiece> pieces;
    std::size_t i = 0;
    while (i < format.size()) {
        const std::size_t percent = format.find('%', i);
        // A '%' directly at i yields no literal, so empty literals never appear. With no '%' left,
        // the rest of the format is the last piece.
        if (percent != i) {
            FormatPiece lit;
            lit.text = format.substr(
                i, percent == std::string_view::npos ? std::string_view::npos : percent - i);
            pieces.push_back(lit);
            if (percent == std::string_view::npos) break;
        }
        pieces.push_back(ParseConversion(format, percent));
        i = percent + pieces.back().text.size();
    }
    return pieces;
}

std::vector<std::string> FormatConversions(std::string_view format) {
    std::vector<std::string> out;
    for (const auto& p : SplitFormat(format)) {
        // Invalid pieces count as well, so a translation that damages a conversion is noticed.
        // "%%" is skipped because it takes no argument: "50%% of %s" gives just "%s".
        if (p.kind == FormatPiece::Kind::Conversion || p.kind == FormatPiece::Kind::Invalid)
            out.emplace_back(p.text);
    }
    return out;
}

bool CheckFormatParameters(std::string_view original, std::string_view translated) {
    // Compares spelling and order, as arguments are matched by position: "%d %s" differs from "%s
    // %d", and "%5d" from "%d".
    return FormatConversions(original) == FormatConversions(translated);
}

void CutUtf8(std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return;
    std::size_t end = maxBytes;
    // Step back over continuation bytes so no character is cut in half.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
}

std::string FormatCText(std::string_view format, std::span<const FormatArg> args,
                        std::size_t maxBytes) {
    Renderer renderer(args, maxBytes);
    std::string out;
    for (const auto& p : SplitFormat(format)) {
        switch (p.kind) {
            case FormatPiece::Kind::Literal:
            // An invalid conversion is copied as written and consumes no argument, so later
            // conversions keep theirs.
            case FormatPiece::Kind::Invalid:
                out += p.text;
                break;
            case FormatPiece::Kind::Percent:
                out += '%';
                break;
            case FormatPiece::Kind::Conversion:
                out += renderer.Render(p);
                break;
        }
        // Stops only beyond the limit, not at it; later pieces could add nothing that survives the
        // cut.
        if (out.size() > maxBytes) break;
    }
    CutUtf8(out, maxBytes);
    return out;
}
