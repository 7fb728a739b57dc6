/*
 * Converts single values between their memory form and the project text: quoted texts, local
 * times, thousandths and reals. The functions keep no state between calls; both date formatters go
 * through ToLocal, and ExactRealText starts from RealText. Numbers that the text or the integer
 * type cannot hold are replaced or saturated without a report, whereas LocalTimeValue tells its
 * caller about a failure.
 */
#include "app/doc/projectfile/project_text.h"

#include <cerrno>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>

#include "platform/base/numbers.h"

std::string QuoteText(std::string_view text) {
    const bool hasDouble = text.find('"') != std::string_view::npos;
    const bool hasSingle = text.find('\'') != std::string_view::npos;
    // The text 5" goes out in single quotes with nothing escaped and it's in double quotes; a text
    // holding both kinds gets double quotes, with its own double quotes escaped.
    const char quote = hasDouble && !hasSingle ? '\'' : '"';
    std::string out;
    out.reserve(text.size() + 2);
    out += quote;
    for (const char c : text) {
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\0':
                out += "\\0";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                if (c == quote) out += '\\';
                out += c;
        }
    }
    out += quote;
    return out;
}

std::string QuoteChar(char c) {
    switch (c) {
        case '\0':
            return "'\\0'";
        case '\t':
            return "'\\t'";
        case '\n':
            return "'\\n'";
        case '\r':
            return "'\\r'";
        case '\'':
            return "'\\''";
        case '\\':
            return "'\\\\'";
        default:
            return std::string{'\'', c, '\''};
    }
}

namespace {

// The range check matters where time_t is narrower than 64 bits, since the cast would change the
// value. localtime_r can still fail when the year does not fit an int.
bool ToLocal(std::int64_t seconds, std::tm& out) {
    if (seconds < std::numeric_limits<std::time_t>::min() ||
        seconds > std::numeric_limits<std::time_t>::max()) {
        return false;
    }
    const std::time_t t = static_cast<std::time_t>(seconds);
    return localtime_r(&t, &out) != nullptr;
}

}  // namespace

std::string DateTimeText(std::int64_t seconds) {
    std::tm tm{};
    if (!ToLocal(seconds, tm)) return "   0-00- 0 -1:-1:-1";
    return platform::CFormat("%4d-%02d-%2d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                             tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::string DateText(std::int64_t seconds, const char* format) {
    std::tm tm{};
    if (!ToLocal(seconds, tm)) return {};
    char buffer[128];
    // strftime returns 0 when the text and its terminator do not fit the buffer, which gives an
    // empty string.
    const std::size_t n = std::strftime(buffer, sizeof buffer, format, &tm);
    return std::string(buffer, n);
}

std::int32_t FileMillimetres(double v) {
    // Halves go upward, not away from zero: 0.0625 gives 63, while -0.0625 gives -62. NaN and the
    // limits are settled before the cast, because converting a double that does not fit is
    // undefined.
    const double t = std::floor(v * 1000.0 + 0.5);
    if (std::isnan(t)) return 0;
    if (t <= double(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (t >= double(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(t);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
std::string RealText(const char* format, double v) {
    if (!std::isfinite(v)) v = 0.0;
    std::string text = platform::CFormat(format, v);
    const std::size_t e = text.find_first_of("eE");
    if (e != std::string::npos && text.find('.') == std::string::npos) text.insert(e, ".0");
    return text;
}
#pragma GCC diagnostic pop

std::string ExactRealText(const char* format, double v) {
    std::string text = RealText(format, v);
    const std::optional<double> back = platform::ParseDouble(text);
    // With "%.3f", 0.70710678 becomes 0.707, about 1e-4 off, so the exact text replaces it; 0.25
    // stays 0.250. NaN and infinities keep the zero from RealText.
    if (!std::isfinite(v) || (back && std::fabs(*back - v) <= 1e-9)) return text;
    text = platform::FormatDouble(v);
    const std::size_t e = text.find_first_of("eE");
    if (text.find('.') == std::string::npos) {
        text.insert(e == std::string::npos ? text.size() : e, ".0");
    }
    return text;
}

bool LocalTimeValue(int year, int month, int day, int hour, int minute, int second,
                    std::int64_t& seconds) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    errno = 0;
    // mktime carries surplus days into the next month, so 31 February 2023 becomes 3 March. A
    // successful call need not reset errno, hence the clearing before it.
    const std::time_t t = std::mktime(&tm);
    // -1 is also a real second (1969-12-31 23:59:59 UTC); mktime then leaves
    // errno alone and fills the fields.
    if (t == static_cast<std::time_t>(-1) && errno != 0) return false;
    seconds = static_cast<std::int64_t>(t);
    return true;
}
