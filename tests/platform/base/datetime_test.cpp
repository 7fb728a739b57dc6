/*
 * Pins the date and time arithmetic, where a moment is a double whose whole part counts days from
 * 1899-12-30 and whose fraction is the time of day. Encoding and decoding are checked against each
 * other first; formatting, Julian and Unix conversion, parsing and the clock then use encoded
 * values as their expected results. Nearly all comparisons are exact, so a result that is off by
 * one bit fails. Only the readings of the system clock are given a tolerance.
 */
#include "platform/base/datetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace {

using namespace platform;

constexpr double kMsPerDay = 86400000.0;

TEST(DateTime, EncodesTheDayCountFromTheEpoch) {
    const struct {
        int y, m, d;
        double value;
    } cases[] = {
        {1899, 12, 30, 0},       {1899, 12, 31, 1},    {1900, 1, 1, 2},      {1899, 12, 29, -1},
        {2000, 1, 1, 36526},     {1970, 1, 1, 25569},  {2022, 7, 25, 44767}, {1, 1, 1, -693593},
        {9999, 12, 31, 2958465}, {2024, 2, 29, 45351}, {2000, 2, 29, 36585},
    };
    // Each row runs both ways. Day 0 is 1899-12-30, so 1900-01-01 is 2 and earlier days are
    // negative; 25569, the value of 1970-01-01, is the offset the Unix conversions need.
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.value) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(DecodeDate(c.value), (DateParts{c.y, c.m, c.d})) << c.value;
    }
}

TEST(DateTime, RejectsDaysAndTimesThatDoNotExist) {
    // 1900 is divisible by 100 but not by 400, so it has no February 29, while 2000-02-29 encodes
    // above. Years 0 and 10000 lie one step outside the range 1 to 9999.
    const struct {
        int y, m, d;
    } badDates[] = {{2023, 2, 29}, {1900, 2, 29}, {2024, 2, 30}, {2024, 4, 31}, {2024, 13, 1},
                    {2024, 0, 1},  {2024, 1, 0},  {0, 1, 1},     {10000, 1, 1}};
    for (const auto& c : badDates) {
        EXPECT_FALSE(TryEncodeDate(c.y, c.m, c.d).has_value()) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_THROW(EncodeDate(c.y, c.m, c.d), DateTimeError);
    }
    // Each field is one step past its limit. 24:00 is refused rather than taken as the next
    // midnight, and a second of 60 is refused too.
    EXPECT_THROW(EncodeTime(24, 0, 0), DateTimeError);
    EXPECT_THROW(EncodeTime(0, 60, 0), DateTimeError);
    EXPECT_THROW(EncodeTime(0, 0, 60), DateTimeError);
    EXPECT_THROW(EncodeTime(0, 0, 0, 1000), DateTimeError);
    EXPECT_THROW(EncodeTime(-1, 0, 0), DateTimeError);
    EXPECT_EQ(EncodeTime(12, 0, 0), 0.5);
    EXPECT_EQ(EncodeTime(6, 0, 0), 0.25);
}

TEST(DateTime, DaysBeforeTheEpochCountTheirTimeForwards) {
    // The day is -1 and the quarter day is added to its magnitude, which gives -1.25 and not
    // -0.75.
    const TDateTime v = EncodeDateTime(1899, 12, 29, 6, 0, 0);
    EXPECT_EQ(v, -1.25);
    EXPECT_EQ(DecodeDate(v), (DateParts{1899, 12, 29}));
    EXPECT_EQ(DecodeTime(v), (TimeParts{6, 0, 0, 0}));
    EXPECT_EQ(DateOf(v), -1.0);
    EXPECT_EQ(TimeOf(v), 0.25);
    // Plain addition would give -1.25 + 2 = 0.75, which is 18:00 on 1899-12-30. The day and the
    // time have to move separately to reach 06:00 on 1899-12-31.
    EXPECT_EQ(IncDay(v, 2), 1.25);
    // Between -1 and 0 lies 1899-12-30 itself: -0.5 is its noon.
    EXPECT_EQ(DecodeDate(-0.5), (DateParts{1899, 12, 30}));
    EXPECT_EQ(DecodeTime(-0.5), (TimeParts{12, 0, 0, 0}));
}

TEST(DateTime, RoundTripsOverTheWholeRange) {
    // Steps of 997 days take some 3,660 samples from year 1 to year 9999 instead of 3.65 million.
    for (double day = -693593; day <= 2958465; day += 997) {
        const DateParts d = DecodeDate(day);
        EXPECT_EQ(EncodeDate(d.year, d.month, d.day), day);
    }
    // Near day 2958465 neighbouring doubles are about 0.04 ms apart, so a single millisecond
    // survives, but only if decoding rounds to the nearest one instead of truncating.
    const TimeParts times[] = {{0, 0, 0, 0}, {23, 59, 59, 999}, {12, 34, 56, 789}, {8, 0, 0, 1}};
    for (const double day : {-693593.0, -2.0, 0.0, 44767.0, 2958465.0}) {
        for (const auto& t : times) {
            // A plain sum would be wrong for the negative days: noon on day -2 is -2.5, not -1.5.
            const TDateTime v =
                CombineDateTime(day, EncodeTime(t.hour, t.minute, t.second, t.millisecond));
            EXPECT_EQ(DecodeTime(v), t) << day;
            EXPECT_EQ(DateOf(v), day);
        }
    }
}

TEST(DateTime, TimeJustBeforeMidnightRoundsToTheNextDay) {
    // The time is 86399999.6 ms, which rounds to a full day of 86400000. The carry must reach the
    // date as well, or the result would be midnight of the 25th, a day too early.
    const TDateTime v = EncodeDate(2022, 7, 25) + (kMsPerDay - 0.4) / kMsPerDay;
    EXPECT_EQ(DecodeDate(v), (DateParts{2022, 7, 26}));
    EXPECT_EQ(DecodeTime(v), (TimeParts{0, 0, 0, 0}));
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", v), "2022-07-26 00:00:00");
}

TEST(DateTime, DayOfWeekStartsOnSunday) {
    EXPECT_EQ(DayOfWeek(EncodeDate(2022, 7, 25)), 2);  // Monday
    EXPECT_EQ(DayOfWeek(EncodeDate(2022, 7, 24)), 1);  // Sunday
    EXPECT_EQ(DayOfWeek(0), 7);                        // 1899-12-30, Saturday
    // The day is the whole part cut towards zero, here -1. Rounding down would give -2, a
    // Thursday.
    EXPECT_EQ(DayOfWeek(-1.75), 6);                    // 1899-12-29, Friday
}

TEST(DateTime, JulianDayNumberNamesTheCalendarDayAtAnyTime) {
    const TDateTime day = EncodeDate(2022, 7, 25);
    // A Julian date turns over at noon, but the day number must stay the same from midnight to the
    // last millisecond: 44767 + 2415019 = 2459786 throughout.
    for (const double time : {0.0, 1.0 / 3, 0.5, 0.75, (kMsPerDay - 1) / kMsPerDay}) {
        EXPECT_EQ(JulianDayNumber(day + time), 2459786) << time;
    }
    // The midnight of an odd-numbered day: rounding the Julian date
    // (2459784.5) half-to-even would give the day before.
    EXPECT_EQ(JulianDayNumber(EncodeDate(2022, 7, 24)), 2459785);
    EXPECT_EQ(JulianDayNumber(EncodeDate(2022, 7, 29)), 2459790);
    EXPECT_EQ(JulianDayNumber(EncodeDate(2000, 1, 1)), 2451545);
    EXPECT_EQ(JulianDayNumber(0), 2415019);
    // The whole day is taken before the offset is added: -1 + 2415019 = 2415018.
    EXPECT_EQ(JulianDayNumber(-1.25), 2415018);
    // Day 0 begins at midnight, half a day before the noon that carries the integer 2415019.
    EXPECT_EQ(DateTimeToJulianDate(0), 2415018.5);
    EXPECT_EQ(DateTimeToJulianDate(EncodeDateTime(2000, 1, 1, 12, 0, 0)), 2451545.0);
    EXPECT_EQ(JulianDayNumberToDate(2459786), day);
    // An integer Julian date is the day's noon; hours are placed from there.
    EXPECT_EQ(JulianDateToDateTime(2459786), day + 0.5);
    // 08:00 is four hours before noon, hence the negative fraction (8 - 12) / 24.
    EXPECT_EQ(
        FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", JulianDateToDateTime(2459786 + (8 - 12) / 24.0)),
        "2022-07-25 08:00:00.000");
    EXPECT_EQ(JulianDayNumber(JulianDayNumberToDate(1721426)), 1721426);  // 0001-01-01
}

TEST(DateTime, JulianDatesOutsideTheCalendarFail) {
    EXPECT_FALSE(TryJulianDateToDateTime(1e9).has_value());
    EXPECT_FALSE(TryJulianDateToDateTime(0).has_value());
    // This is the lowest accepted value: 1721425.5 - 2415018.5 = -693593, the first day of year 1.
    // A tenth of a day less falls into year 0.
    EXPECT_TRUE(TryJulianDateToDateTime(1721425.5).has_value());  // 0001-01-01 00:00
    EXPECT_FALSE(TryJulianDateToDateTime(1721425.4).has_value());
    // The message is checked as well as the type, so the exception is caught by hand, and FAIL
    // covers the case where nothing is thrown.
    try {
        JulianDateToDateTime(1e9);
        FAIL() << "no error";
    } catch (const DateTimeError& e) {
        EXPECT_STREQ(e.what(), "1000000000.000000 Julian cannot be represented as a DateTime");
    }
    // 5373485 - 2415019 = 2958466, one day past 9999-12-31.
    EXPECT_THROW(JulianDayNumberToDate(5373485), DateTimeError);  // 10000-01-01
}

TEST(DateTime, UnixSeconds) {
    EXPECT_EQ(UnixToDateTime(0), 25569);
    // 44767 - 25569 = 19198 days of 86400 s, plus 28800 s for eight hours.
    EXPECT_EQ(DateTimeToUnix(EncodeDateTime(2022, 7, 25, 8, 0, 0)), 1658736000);
    EXPECT_EQ(UnixToDateTime(1658736000), EncodeDateTime(2022, 7, 25, 8, 0, 0));
    EXPECT_EQ(DateTimeToUnix(EncodeDateTime(1969, 12, 31, 12, 0, 0)), -43200);
    // This is -25569.75 days. Adding 25569 directly would give -0.75, which means 18:00 on
    // 1899-12-30; the day -1 and its 06:00 must be put together as -1.25.
    EXPECT_EQ(UnixToDateTime(-2209226400), -1.25);  // 1899-12-29 06:00
}

TEST(FormatDateTime, Patterns) {
    // Month and minute differ in both values (7 and 5, 3 and 7), so an mm read the wrong way shows
    // up. The early one also covers zero padding and the hour 0 that becomes 12 AM.
    const TDateTime late = EncodeDateTime(2022, 7, 25, 13, 5, 9, 7);
    const TDateTime early = EncodeDateTime(2022, 3, 5, 0, 7, 0, 250);
    const struct {
        const char* pattern;
        TDateTime value;
        const char* text;
    } cases[] = {
        {"yyyy-mm-dd", late, "2022-07-25"},
        {"hh:mm:ss", late, "13:05:09"},  // mm right after hh means minutes
        {"hh:nn:ss", late, "13:05:09"},
        {"dd.mm.yyyy hh:mm", early, "05.03.2022 00:07"},
        {"yyyy-mm", late, "2022-07"},
        {"yyyymmdd", early, "20220305"},
        {"yyyy'-'mm'-'dd'T'hh':'nn':'ss'.'zzz'Z'", late, "2022-07-25T13:05:09.007Z"},
        {"yyyy'-'mm'-'dd'T'hh':'nn':'ss'Z'", early, "2022-03-05T00:07:00Z"},
        {"yyyy-mm-dd HH:nn", late, "2022-07-25 13:05"},
        {"dd-MMM-yyyy", late, "25-Jul-2022"},
        {"d/m/yy", early, "5/3/22"},
        {"ddd dddd mmmm", early, "Sat Saturday March"},
        {"h:nn am/pm", late, "1:05 pm"},
        {"hh:nn AM/PM", early, "12:07 AM"},
        {"h a/p", late, "1 p"},
        {"h ampm", early, "12 AM"},
        {"z zzz", early, "250 250"},
        {"z", late, "7"},
        {"c", late, "2022-07-25 13:05:09"},
        {"c", EncodeDate(2022, 7, 25), "2022-07-25"},
        {"ddddd t", late, "2022-07-25 13:05:09"},
        {"\"at\" h 'o''clock'", late, "at 13 oclock"},
        {"yyyy-mm-dd hh:nn", -1.25, "1899-12-29 06:00"},
        {"yyyy-mm-dd", EncodeDate(1, 1, 1), "0001-01-01"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDateTime(c.pattern, c.value), c.text) << c.pattern;
    }
    FormatSettings dotted;
    // A slash in a pattern stands for this setting; with the defaults it writes a slash, as in the
    // 5/3/22 row.
    dotted.dateSeparator = '.';
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy", late, dotted), "25.07.2022");
}

TEST(DateTime, ParsesTheExchangeForms) {
    const TDateTime day = EncodeDate(2022, 7, 25);
    const struct {
        const char* text;
        // ParseIsoDate refuses text that carries a time, while ParseIsoDateTime takes a bare date
        // as its midnight.
        std::optional<TDateTime> date;
        std::optional<TDateTime> dateTime;
    } cases[] = {
        {"2022-07-25", day, day},
        {" 2022-7-5 ", EncodeDate(2022, 7, 5), EncodeDate(2022, 7, 5)},
        {"2022-07-25T08:00:00Z", std::nullopt, day + 8 / 24.0},
        {"2022-07-25 08:30", std::nullopt, day + EncodeTime(8, 30, 0)},
        {"2022-07-25T08:00:00.5", std::nullopt, day + EncodeTime(8, 0, 0, 500)},
        {"2022-02-30", std::nullopt, std::nullopt},
        {"22-07-25", std::nullopt, std::nullopt},
        {"2022/07/25", std::nullopt, std::nullopt},
        {"2022-07-25x", std::nullopt, std::nullopt},
        {"2022-07-25 24:00", std::nullopt, std::nullopt},
        {"2022-07-25T08", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // A trailing Z is accepted without shifting the hour, and .5 means 500 ms, not 5.
        EXPECT_EQ(ParseIsoDate(c.text), c.date) << c.text;
        EXPECT_EQ(ParseIsoDateTime(c.text), c.dateTime) << c.text;
    }
}

TEST(Clock, TestClockReplacesTheSystemClock) {
    const TDateTime fixed = EncodeDateTime(2022, 7, 25, 23, 59, 0);
    {
        // The enclosing block matters: the system clock returns when this object is destroyed, and
        // the checks after the block depend on that.
        ScopedTestClock clock(fixed);
        EXPECT_EQ(Clock::Now(), fixed);
        EXPECT_EQ(Clock::Today(), EncodeDate(2022, 7, 25));
        clock.AdvanceSeconds(90);
        EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", Clock::Now()), "2022-07-26 00:00:30");
    }
    // Back on the system clock.
    const int64_t utc = DateTimeToUnix(Clock::NowUtc());
    // The two clocks are read one after the other, so the second may change in between.
    EXPECT_LE(std::llabs(utc - static_cast<int64_t>(std::time(nullptr))), 2);
    EXPECT_LT(std::fabs(Clock::Now() - Clock::NowUtc()), 1.0);  // time zones are within a day
}

}  // namespace
