/*
 * Converts calendar dates, clock times, Julian dates, Unix seconds and text to and from TDateTime,
 * a double counting days from 1899-12-30 with the time of day as its fraction. Below zero the
 * fraction still counts the time forwards while the value runs away from zero, so shifts go
 * through Linear and back through FromLinear. Decoding goes through SplitValue, which rounds once
 * to the millisecond so that date and time agree. Formatting walks a pattern and expands its
 * letter runs; parsing passes one index from reader to reader. The clock functions ask a
 * replaceable test function first and the system otherwise.
 */
#include "platform/base/datetime.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/base/numbers.h"

namespace platform {

namespace {

constexpr int64_t kMsPerDay = 86400000;
constexpr int64_t kUnixEpochDay = 25569;       // 1970-01-01 as a TDateTime
constexpr int64_t kJulianDayOfZero = 2415019;  // Julian day number of 1899-12-30
constexpr int64_t kMinDay = -693593;           // 0001-01-01
constexpr int64_t kMaxDay = 2958465;           // 9999-12-31

// Days from 1970-01-01 to a proleptic Gregorian date (H. Hinnant's method).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March here, so January and February belong to the year before and a
    // leap day is the last day of its year.
    y -= m <= 2;
    // The offset of 399 turns the truncating division into a floor for negative years, which keeps
    // yoe within 0..399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // The (153 * n + 2) / 5 term gives the days before the nth month after March: 0 for March, 31
    // for April, 61 for May.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days. 719468 is the distance from 0000-03-01 to 1970-01-01,
    // so that 1970-01-01 gives 0.
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, with the same eras and the same years starting in March.
DateParts CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Leap days are taken out before dividing by 365. On the last day of an era, 146096 - 100 + 4
    // - 1 = 145999 gives year 399; without the last term it would be 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

// Rounds towards minus infinity, where C++ division rounds towards zero: FloorDiv(-1, 86400) is
// -1, not 0. The remainder a caller computes from it is therefore never negative for a positive b.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// The value on a continuous day axis: the whole days plus the time of day
// counted forwards, so -1.25 (1899-12-29 06:00) becomes -0.75.
double Linear(TDateTime value) {
    const double day = std::trunc(value);
    return day + std::fabs(value - day);
}

TDateTime FromLinear(double linear) {
    // Undoes Linear: -0.75 has the floor -1 and the rest 0.25, which combine to -1.25 again.
    const double day = std::floor(linear);
    return CombineDateTime(day, linear - day);
}

// A value split into whole days since 1899-12-30 and milliseconds of the day,
// rounded to the millisecond.
struct Split {
    int64_t day;
    int64_t ms;
};

Split SplitValue(TDateTime value) {
    // Rounding the total before splitting carries into the day: a value a fraction of a
    // millisecond before midnight becomes the next day at 0 ms, not a time of 24:00.
    const auto total = static_cast<int64_t>(std::llround(Linear(value) * kMsPerDay));
    const int64_t day = FloorDiv(total, kMsPerDay);
    return {day, total - day * kMsPerDay};
}

std::string Pad(int64_t n, int digits) {
    // digits is a minimum width, so longer numbers are not cut. The sign goes in front of the
    // zeros: Pad(-5, 2) gives "-05".
    std::string s = std::to_string(n < 0 ? -n : n);
    if (static_cast<int>(s.size()) < digits) s.insert(0, digits - s.size(), '0');
    return n < 0 ? "-" + s : s;
}

bool IsAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// what must be lower case, since only s is folded, and i must not exceed s.size() or the unsigned
// subtraction wraps.
bool StartsWithLower(std::string_view s, size_t i, std::string_view what) {
    if (s.size() - i < what.size()) return false;
    for (size_t k = 0; k < what.size(); ++k) {
        if (Lower(s[i + k]) != what[k]) return false;
    }
    return true;
}

// True when the pattern (outside quoted text) holds an am/pm marker, which
// turns h and hh into the 12-hour clock.
bool HasAmPm(std::string_view p) {
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i] == '\'' || p[i] == '"') {
            const size_t end = p.find(p[i], i + 1);
            // After an unclosed quote the rest of the pattern is literal text, so no marker can
            // follow; Append treats it the same way.
            if (end == std::string_view::npos) return false;
            i = end;
        } else if (StartsWithLower(p, i, "am/pm") || StartsWithLower(p, i, "a/p") ||
                   StartsWithLower(p, i, "ampm")) {
            return true;
        }
    }
    return false;
}

// Splits the value once and then serves the pattern and the patterns nested in it from the same
// parts. The settings are held by reference and must outlive the formatter.
class DateFormatter {
public:
    DateFormatter(TDateTime value, const FormatSettings& settings)
        : settings_(settings), split_(SplitValue(value)) {
        date_ = CivilFromDays(split_.day - kUnixEpochDay);
        const auto ms = split_.ms;
        hour_ = static_cast<int>(ms / 3600000);
        minute_ = static_cast<int>(ms / 60000 % 60);
        second_ = static_cast<int>(ms / 1000 % 60);
        milli_ = static_cast<int>(ms % 1000);
        // Day 0 was a Saturday and gives 13 % 7 = 6. The remainder can be as low as -6, and adding
        // 13 keeps the sum positive: day -1 gives 12 % 7 = 5, Friday.
        dayOfWeek_ = static_cast<int>(((split_.day % 7) + 13) % 7);  // 0 = Sunday
    }

    void Append(std::string_view p, std::string& out, int depth) {
        // Decided anew for each pattern, so a nested time format uses the 12-hour clock only if it
        // holds a marker itself.
        const bool twelveHour = HasAmPm(p);
        char last = 0;
        size_t i = 0;
        while (i < p.size()) {
            const char c = p[i];
            if (c == '\'' || c == '"') {
                const size_t end = p.find(c, i + 1);
                // A missing closing quote makes the text run to the end of the pattern.
                const size_t stop = end == std::string_view::npos ? p.size() : end;
                out.append(p.substr(i + 1, stop - i - 1));
                i = stop + 1;
                continue;
            }
            if (!IsAlpha(c)) {
                out += c == '/' ? settings_.dateSeparator : c == ':' ? settings_.timeSeparator : c;
                ++i;
                continue;
            }
            char token = Lower(c);
            if (token == 'a') {
                AmPm(p, i, out);
                continue;
            }
            size_t count = 1;
            while (i + count < p.size() && Lower(p[i + count]) == token) ++count;
            i += count;
            // An m run directly after an h run means minutes. Separators and quoted text leave
            // last alone, so in "yyyy-mm-dd hh:mm" the first mm follows y and is the month, the
            // second follows h and is the minute.
            if (token == 'm' && last == 'h') token = 'n';
            last = token;
            Token(token, static_cast<int>(count), twelveHour, out, depth);
        }
    }

private:
    void Token(char token, int count, bool twelveHour, std::string& out, int depth) {
        const FormatSettings& s = settings_;
        switch (token) {
            case 'y':
                // One or two letters give the last two digits of the year, three or more give at
                // least four.
                out += count <= 2 ? Pad(date_.year % 100, 2) : Pad(date_.year, 4);
                break;
            case 'm':
                if (count <= 2)
                    out += Pad(date_.month, count);
                else
                    out += (count == 3 ? s.shortMonthNames : s.longMonthNames)[date_.month - 1];
                break;
            // One or two letters give the number, three and four the day names, five the short
            // date format and more the long one.
            case 'd':
                if (count <= 2)
                    out += Pad(date_.day, count);
                else if (count == 3)
                    out += s.shortDayNames[dayOfWeek_];
                else if (count == 4)
                    out += s.longDayNames[dayOfWeek_];
                else
                    Nested(count == 5 ? s.shortDateFormat : s.longDateFormat, out, depth);
                break;
            case 'h': {
                int h = hour_;
                // Hours 0 and 12 both show as 12, and 13 shows as 1.
                if (twelveHour) h = h % 12 == 0 ? 12 : h % 12;
                out += Pad(h, std::min(count, 2));
                break;
            }
            case 'n':
                out += Pad(minute_, std::min(count, 2));
                break;
            case 's':
                out += Pad(second_, std::min(count, 2));
                break;
            case 'z':
                // The count is only a minimum width: 7 ms is "7" with z and "007" with zzz.
                out += Pad(milli_, std::min(count, 3));
                break;
            case 't':
                Nested(count == 1 ? s.shortTimeFormat : s.longTimeFormat, out, depth);
                break;
            case 'c':
                Nested(s.shortDateFormat, out, depth);
                // The time is left out at exactly midnight, judged after rounding to the
                // millisecond.
                if (split_.ms != 0) {
                    out += ' ';
                    Nested(s.longTimeFormat, out, depth);
                }
                break;
            default:  // letters without a meaning are copied
                out.append(static_cast<size_t>(count), token);
        }
    }

    void Nested(const std::string& pattern, std::string& out, int depth) {
        // A format setting may contain letters that expand to itself, such as c in the short date
        // format. Two levels below the caller's pattern are expanded and deeper ones write
        // nothing, which ends the recursion.
        if (depth < 2) Append(pattern, out, depth + 1);
    }

    void AmPm(std::string_view p, size_t& i, std::string& out) {
        const bool pm = hour_ >= 12;
        if (StartsWithLower(p, i, "am/pm")) {
            // The marker is copied from the pattern and so keeps its case: "AM/PM" gives "PM" and
            // "am/pm" gives "pm". The "ampm" form gives upper case.
            out.append(p.substr(pm ? i + 3 : i, 2));
            i += 5;
        } else if (StartsWithLower(p, i, "a/p")) {
            out += p[pm ? i + 2 : i];
            i += 3;
        } else if (StartsWithLower(p, i, "ampm")) {
            out += pm ? "PM" : "AM";
            i += 4;
        } else {
            // An a that starts no marker is copied as it stands; i must move on here too, or
            // Append would loop on it.
            out += p[i++];
        }
    }

    const FormatSettings& settings_;
    Split split_;
    DateParts date_;
    int hour_ = 0, minute_ = 0, second_ = 0, milli_ = 0, dayOfWeek_ = 0;
};

// Reads 1..maxDigits digits (at least minDigits) at text[i].
std::optional<int> Digits(std::string_view text, size_t& i, size_t minDigits, size_t maxDigits) {
    size_t n = 0;
    int v = 0;
    // The cap leaves further digits for the next reader, and with the callers' limit of four
    // digits v cannot overflow.
    while (i < text.size() && n < maxDigits && text[i] >= '0' && text[i] <= '9') {
        v = v * 10 + (text[i++] - '0');
        ++n;
    }
    if (n < minDigits) return std::nullopt;
    return v;
}

// Moves i only on a match, so a failed call can be followed by a test for another character, or
// ignored when the character is optional.
bool Expect(std::string_view text, size_t& i, char c) {
    if (i >= text.size() || text[i] != c) return false;
    ++i;
    return true;
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The year needs four digits while month and day may have one, as in 2024-1-5. On success i stands
// after the day and the caller decides what may follow. Dates that do not exist, such as
// 2023-02-29, give nullopt.
std::optional<TDateTime> ParseDatePart(std::string_view text, size_t& i) {
    const auto y = Digits(text, i, 4, 4);
    if (!y || !Expect(text, i, '-')) return std::nullopt;
    const auto m = Digits(text, i, 1, 2);
    if (!m || !Expect(text, i, '-')) return std::nullopt;
    const auto d = Digits(text, i, 1, 2);
    if (!d) return std::nullopt;
    return TryEncodeDate(*y, *m, *d);
}

std::mutex& ClockMutex() {
    static std::mutex m;
    return m;
}

// Access needs ClockMutex held, because the function object can be replaced by another thread.
std::function<TDateTime()>& TestClock() {
    static std::function<TDateTime()> f;
    return f;
}

std::function<TDateTime()> CurrentTestClock() {
    std::lock_guard<std::mutex> lock(ClockMutex());
    // Returns a copy, so the function runs outside the lock and stays valid even if it is replaced
    // during the call.
    return TestClock();
}

}  // namespace

bool IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::optional<TDateTime> TryEncodeDate(int year, int month, int day) {
    // The month needs no test of its own: DaysInMonth returns 0 for a bad one, so any day from 1
    // up is too large.
    if (year < 1 || year > 9999 || day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
    return static_cast<TDateTime>(DaysFromCivil(year, month, day) + kUnixEpochDay);
}

TDateTime EncodeDate(int year, int month, int day) {
    const auto v = TryEncodeDate(year, month, day);
    if (!v) throw DateTimeError("Invalid argument to date encode");
    return *v;
}

std::optional<TDateTime> TryEncodeTime(int hour, int minute, int second, int millisecond) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        millisecond < 0 || millisecond > 999) {
        return std::nullopt;
    }
    const int64_t ms = ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
    // The result lies in [0, 1): 12:00 is 43200000 / 86400000 = 0.5.
    return static_cast<double>(ms) / kMsPerDay;
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
    const auto v = TryEncodeTime(hour, minute, second, millisecond);
    if (!v) throw DateTimeError("Invalid argument to time encode");
    return *v;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int millisecond) {
    return CombineDateTime(EncodeDate(year, month, day),
                           EncodeTime(hour, minute, second, millisecond));
}

// Expects whole days in date and a fraction of 0 or more in time. For negative days the fraction
// is subtracted: -1 with 06:00 gives -1.25, which Linear reads back as 06:00 on day -1.
TDateTime CombineDateTime(TDateTime date, TDateTime time) {
    return date < 0 ? date - time : date + time;
}

DateParts DecodeDate(TDateTime value) {
    return CivilFromDays(SplitValue(value).day - kUnixEpochDay);
}

TimeParts DecodeTime(TDateTime value) {
    const int64_t ms = SplitValue(value).ms;
    return {static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60),
            static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000)};
}

int DayOfWeek(TDateTime value) {
    const int64_t day = SplitValue(value).day;  // day 0 was a Saturday
    // The same calculation as in DateFormatter, shifted to 1 = Sunday through 7 = Saturday.
    return static_cast<int>(((day % 7) + 13) % 7) + 1;
}

TDateTime DateOf(TDateTime value) {
    return static_cast<double>(SplitValue(value).day);
}

TDateTime TimeOf(TDateTime value) {
    // Not negative even for values before day 0: -1.25 gives 0.25.
    return static_cast<double>(SplitValue(value).ms) / kMsPerDay;
}

TDateTime IncDay(TDateTime value, int days) {
    // Adding to the raw value would go wrong across day 0: -1.25 plus 2 is 0.75, or 18:00, while
    // the linear axis gives 1.25 and keeps 06:00.
    return FromLinear(Linear(value) + days);
}

double DateTimeToJulianDate(TDateTime value) {
    // Julian dates change at noon, so midnight of day 0 lies half a day below its Julian day
    // number 2415019.
    return Linear(value) + 2415018.5;
}

std::optional<TDateTime> TryJulianDateToDateTime(double julianDate) {
    const double linear = julianDate - 2415018.5;
    // Written as a negated range test so that NaN is refused as well. The upper bound is the
    // midnight after kMaxDay, exclusive, which admits times on the last day.
    if (!(linear >= static_cast<double>(kMinDay) && linear < static_cast<double>(kMaxDay + 1))) {
        return std::nullopt;
    }
    return FromLinear(linear);
}

TDateTime JulianDateToDateTime(double julianDate) {
    const auto v = TryJulianDateToDateTime(julianDate);
    if (!v)
        throw DateTimeError(CFormat("%f Julian cannot be represented as a DateTime", julianDate));
    return *v;
}

int64_t JulianDayNumber(TDateTime value) {
    // Counts whole calendar days and drops the time of day, unlike DateTimeToJulianDate.
    return SplitValue(value).day + kJulianDayOfZero;
}

TDateTime JulianDayNumberToDate(int64_t julianDayNumber) {
    const int64_t day = julianDayNumber - kJulianDayOfZero;
    if (day < kMinDay || day > kMaxDay) {
        throw DateTimeError(CFormat("%f Julian cannot be represented as a DateTime",
                                    static_cast<double>(julianDayNumber)));
    }
    return static_cast<double>(day);
}

TDateTime UnixToDateTime(int64_t seconds) {
    // Flooring keeps rest within 0..86399 for times before 1970: -1 second becomes day -1 with
    // rest 86399, that is 1969-12-31 23:59:59.
    const int64_t day = FloorDiv(seconds, 86400);
    const int64_t rest = seconds - day * 86400;
    return CombineDateTime(static_cast<double>(day + kUnixEpochDay), rest / 86400.0);
}

int64_t DateTimeToUnix(TDateTime value) {
    const Split s = SplitValue(value);
    // Rounds to the nearest second. From 23:59:59.500 on, the quotient is 86400, which carries
    // into the next day by plain addition.
    return (s.day - kUnixEpochDay) * 86400 + FloorDiv(s.ms + 500, 1000);
}

std::string FormatDateTime(std::string_view pattern, TDateTime value,
                           const FormatSettings& settings) {
    std::string out;
    DateFormatter(value, settings).Append(pattern, out, 0);
    return out;
}

std::optional<TDateTime> ParseIsoDate(std::string_view text) {
    text = TrimBlanks(text);
    size_t i = 0;
    const auto date = ParseDatePart(text, i);
    if (!date || i != text.size()) return std::nullopt;
    return date;
}

std::optional<TDateTime> ParseIsoDateTime(std::string_view text) {
    text = TrimBlanks(text);
    size_t i = 0;
    const auto date = ParseDatePart(text, i);
    if (!date) return std::nullopt;
    // A date alone is accepted and means midnight.
    if (i == text.size()) return date;
    if (!Expect(text, i, ' ') && !Expect(text, i, 'T')) return std::nullopt;
    const auto h = Digits(text, i, 1, 2);
    if (!h || !Expect(text, i, ':')) return std::nullopt;
    const auto n = Digits(text, i, 2, 2);
    if (!n) return std::nullopt;
    // Seconds and milliseconds are optional and count as 0 when absent; a fraction is read only
    // after seconds.
    std::optional<int> s = 0, ms = 0;
    if (Expect(text, i, ':')) {
        s = Digits(text, i, 2, 2);
        if (!s) return std::nullopt;
        if (Expect(text, i, '.')) {
            const size_t start = i;
            ms = Digits(text, i, 1, 3);
            if (!ms) return std::nullopt;
            // Scales a short fraction to milliseconds: ".5" reads 5 with one digit and becomes
            // 500, ".25" becomes 250.
            for (size_t k = i - start; k < 3; ++k) *ms *= 10;
        }
    }
    // The Z may be present or not and does not change the result; no time zone conversion takes
    // place.
    Expect(text, i, 'Z');
    if (i != text.size()) return std::nullopt;
    const auto time = TryEncodeTime(*h, *n, *s, *ms);
    if (!time) return std::nullopt;
    return CombineDateTime(*date, *time);
}

TDateTime Clock::Now() {
    if (const auto test = CurrentTestClock()) return test();
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    // tm counts years from 1900 and months from 0. A leap second can show as 60, which EncodeTime
    // would refuse with an exception, so it is held at 59.
    return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                          local.tm_min, std::min(local.tm_sec, 59),
                          static_cast<int>(ts.tv_nsec / 1000000));
}

TDateTime Clock::NowUtc() {
    // The test clock's value is returned as it is, so under test Now and NowUtc agree, without a
    // time zone offset.
    if (const auto test = CurrentTestClock()) return test();
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    const double ms = static_cast<double>(ts.tv_nsec / 1000000);
    // The milliseconds are added on the linear axis because UnixToDateTime takes whole seconds
    // only.
    return FromLinear(Linear(UnixToDateTime(ts.tv_sec)) + ms / kMsPerDay);
}

// An empty function brings the system clock back.
void SetClockForTest(std::function<TDateTime()> now) {
    std::lock_guard<std::mutex> lock(ClockMutex());
    TestClock() = std::move(now);
}

ScopedTestClock::ScopedTestClock(TDateTime now) : now_(std::make_shared<std::atomic<double>>(now)) {
    // The installed function shares ownership of the time, so a copy another thread has already
    // fetched can still run after this object is gone.
    auto shared = now_;
    SetClockForTest([shared] { return shared->load(); });
}

ScopedTestClock::~ScopedTestClock() {
    // Returns to the system clock, not to a test clock that was installed before this one.
    SetClockForTest({});
}

void ScopedTestClock::Set(TDateTime now) {
    now_->store(now);
}

void ScopedTestClock::AdvanceSeconds(double seconds) {
    // Goes through the linear axis so that a step also works before and across day 0; a negative
    // number of seconds moves the clock back.
    now_->store(FromLinear(Linear(now_->load()) + seconds / 86400.0));
}

}  // namespace platform
