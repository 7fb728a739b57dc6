// Dates and times as the old run-time keeps them: TDateTime is a double
// counting days since 1899-12-30 00:00; the fraction is the time of day.
// Values before that day are negative, and their fraction still counts
// forwards from midnight: -1.25 is 1899-12-29 06:00.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/base/format_settings.h"

namespace platform {

using TDateTime = double;

// A date or time that does not exist or cannot be held (years 1 to 9999).
class DateTimeError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

struct DateParts {
    int year = 0;
    int month = 0;
    int day = 0;
    bool operator==(const DateParts&) const = default;
};

struct TimeParts {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    bool operator==(const TimeParts&) const = default;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);  // 0 for a month outside 1..12

std::optional<TDateTime> TryEncodeDate(int year, int month, int day);
TDateTime EncodeDate(int year, int month, int day);  // throws DateTimeError
// A fraction of a day; hour 0..23, minute 0..59, second 0..59, ms 0..999.
std::optional<TDateTime> TryEncodeTime(int hour, int minute, int second, int millisecond = 0);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond = 0);  // throws
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int millisecond = 0);  // throws DateTimeError
// Joins a whole-day value and a time fraction (also for days before 1899-12-30).
TDateTime CombineDateTime(TDateTime date, TDateTime time);

// Times are taken to the nearest millisecond, so 23:59:59.9996 decodes as the
// next day's 00:00:00.000, never as hour 24.
DateParts DecodeDate(TDateTime value);
TimeParts DecodeTime(TDateTime value);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime value);
// The day without its time, and the time without its day.
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);
TDateTime IncDay(TDateTime value, int days);

// Astronomical Julian dates (days counted from noon): 1899-12-30 00:00 is
// 2415018.5.
double DateTimeToJulianDate(TDateTime value);
// Throws DateTimeError "<jd> Julian cannot be represented as a DateTime"
// (jd with six decimals) outside years 1 to 9999.
TDateTime JulianDateToDateTime(double julianDate);
std::optional<TDateTime> TryJulianDateToDateTime(double julianDate);
// The Julian day number of the calendar day holding value, whatever its time
// of day: floor(Julian date + 0.5).  2022-07-25 gives 2459786.
int64_t JulianDayNumber(TDateTime value);
// The midnight that starts the day with that Julian day number.
TDateTime JulianDayNumberToDate(int64_t julianDayNumber);  // throws DateTimeError

// Seconds since 1970-01-01 00:00 (no time zone involved).
TDateTime UnixToDateTime(int64_t seconds);
int64_t DateTimeToUnix(TDateTime value);  // rounded to the nearest second

// Delphi's FormatDateTime.  Letters are case-insensitive:
//   d dd        day (1..31 / 01..31)     ddd dddd  short / long day name
//   ddddd       short date format        dddddd    long date format
//   m mm        month, or minutes right after an h/hh
//   mmm mmmm    short / long month name
//   yy yyyy     two- / four-digit year   h hh      hour
//   n nn        minute                   s ss      second
//   z zzz       millisecond              t tt      short / long time format
//   c           short date, then the long time unless it is midnight
//   am/pm a/p   12-hour clock with that marker
//   / :         the date / time separator of the settings
//   '...' "..." literal text; any other character is copied.
std::string FormatDateTime(std::string_view pattern, TDateTime value,
                           const FormatSettings& settings = InvariantFormatSettings());

// Strict parsers of the exchange forms: "yyyy-mm-dd" (one- or two-digit month
// and day accepted); ParseIsoDateTime also takes that date followed by ' ' or
// 'T', "hh:nn", optional ":ss" and ".zzz", optional 'Z' (ignored: the time is
// kept as written).  Blanks around the text are allowed.  nullopt when the
// text is not such a date or names a day or time that does not exist.
std::optional<TDateTime> ParseIsoDate(std::string_view text);
std::optional<TDateTime> ParseIsoDateTime(std::string_view text);

// The clock behind Now(): the local wall-clock time as a TDateTime.  Tests
// replace it with SetClockForTest or a ScopedTestClock.
class Clock {
public:
    static TDateTime Now();     // local time
    static TDateTime NowUtc();  // UTC
    static TDateTime Today() { return DateOf(Now()); }
};

// Installs a function answering Clock::Now() (local time); an empty function
// restores the system clock.  While a test clock is installed NowUtc()
// returns the same value as Now().
void SetClockForTest(std::function<TDateTime()> now);

// RAII test clock standing at a fixed time until moved.
class ScopedTestClock {
public:
    explicit ScopedTestClock(TDateTime now);
    ~ScopedTestClock();
    ScopedTestClock(const ScopedTestClock&) = delete;
    ScopedTestClock& operator=(const ScopedTestClock&) = delete;
    void Set(TDateTime now);
    void AdvanceSeconds(double seconds);

private:
    std::shared_ptr<std::atomic<double>> now_;
};

}  // namespace platform
