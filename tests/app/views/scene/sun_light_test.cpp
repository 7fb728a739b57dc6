// The sun direction at dates and times worked out by hand from the sun's
// formulas, the calendar carrying of TimeOfDay, the ground grid's lines, and
// directions that stay defined for any record or site.
#include "app/views/scene/sun_light.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

TimeOfDay Day(int mday, int month, int hour, int minute) {
    TimeOfDay t;
    t.dayOfMonth = mday;
    t.month = month;
    t.year = 126;
    t.hours = hour;
    t.minutes = minute;
    return t;
}

struct SunCase {
    const char* what;
    TimeOfDay time;
    float x, y, z;
};

TEST(SunLight, DirectionAtThreeMomentsMatchesTheHandComputedValues) {
    // D, the equation of time and the declination worked out by hand for
    // the site 93 W, 45 N: 21 March noon D = 80.5, E = 1.741, dec = 0.196;
    // 21 June noon E = 0.448, dec = 23.395; 21 December 16:30 E = -0.401,
    // dec = -23.389 (the sun just below the horizon); 31 December 23:00
    // interpolates between the table's last two values (E = 0.492).
    const SunCase cases[] = {
        {"equinox noon", Day(21, 2, 12, 0), -0.8109f, 0.0954f, 0.5773f},
        {"solstice noon", Day(21, 5, 12, 0), -0.7246f, 0.1090f, 0.6804f},
        {"winter dusk", Day(21, 11, 16, 30), -0.5560f, -0.8312f, -0.0054f},
        {"new year's eve", Day(31, 11, 23, 0), 0.5679f, -0.4838f, -0.6660f},
    };
    for (const SunCase& c : cases) {
        const auto p = SunLight::ComputeSunDirection(c.time, -93.0f, 45.0f);
        EXPECT_NEAR(p[0], c.x, 2e-3) << c.what;
        EXPECT_NEAR(p[1], c.y, 2e-3) << c.what;
        EXPECT_NEAR(p[2], c.z, 2e-3) << c.what;
        EXPECT_EQ(p[3], 0.0f) << c.what;
    }
}

TEST(SunLight, DirectionIsDefinedForPolarNightAndRecordsOutOfRange) {
    TimeOfDay wild = Day(500, 40, -50, 9999);
    TimeOfDay huge = Day(INT_MAX, INT_MAX, INT_MAX, INT_MAX);
    huge.microseconds = INT_MIN;
    huge.seconds = INT_MIN;
    const struct {
        TimeOfDay t;
        float lon, lat;
    } cases[] = {
        {Day(21, 11, 12, 0), -93.0f, 90.0f},  // polar night at the pole
        {Day(21, 5, 0, 0), -93.0f, -90.0f},   // the south pole in June
        {Day(21, 11, 0, 0), 0.0f, 89.999f},   // polar midnight
        {wild, -93.0f, 45.0f},                // month and day beyond the calendar
        {huge, -93.0f, 45.0f},                // every field at its limit
        {Day(1, 0, 0, 0), NAN, NAN},          // no site at all
        {Day(1, 0, 0, 0), 1e30f, -1e30f},
    };
    for (const auto& c : cases) {
        const auto p = SunLight::ComputeSunDirection(c.t, c.lon, c.lat);
        for (float v : p) ASSERT_TRUE(std::isfinite(v));
        EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 1.0f, 1e-4f);
    }
}

TEST(TimeOfDay, NormalisationCarriesAndBorrowsAsTheCalendarTableSays) {
    // 31 January 24:00 is 1 February 0:00, a day later in the week and year.
    TimeOfDay t = Day(31, 0, 24, 0);
    t.weekday = 6;
    t.dayOfYear = 30;
    TimeOfDay n = t.Normalized();
    EXPECT_EQ(n.dayOfMonth, 1);
    EXPECT_EQ(n.month, 1);
    EXPECT_EQ(n.hours, 0);
    EXPECT_EQ(n.weekday, 0);
    EXPECT_EQ(n.dayOfYear, 31);

    // Days are only carried when the hours overflow.
    n = Day(32, 0, 10, 0).Normalized();
    EXPECT_EQ(n.dayOfMonth, 32);
    EXPECT_EQ(n.month, 0);

    // 31 December 23:59:60.5 runs into the new year.
    t = Day(31, 11, 23, 59);
    t.seconds = 60;
    t.microseconds = 500000;
    t.dayOfYear = 364;
    n = t.Normalized();
    EXPECT_EQ(n.year, 127);
    EXPECT_EQ(n.month, 0);
    EXPECT_EQ(n.dayOfMonth, 1);
    EXPECT_EQ(n.dayOfYear, 0);
    EXPECT_EQ(n.microseconds, 500000);

    // Negative fields borrow: -1 s is 59 s of the minute before; -1 h goes
    // to the day before, the weekday wrapping from Sunday to Saturday.
    t = Day(10, 3, 5, 0);
    t.seconds = -1;
    n = t.Normalized();
    EXPECT_EQ(n.hours, 4);
    EXPECT_EQ(n.minutes, 59);
    EXPECT_EQ(n.seconds, 59);
    t = Day(10, 3, -1, 0);
    t.weekday = 0;
    t.dayOfYear = 99;
    n = t.Normalized();
    EXPECT_EQ(n.hours, 23);
    EXPECT_EQ(n.dayOfMonth, 9);
    EXPECT_EQ(n.weekday, 6);
    EXPECT_EQ(n.dayOfYear, 98);
}

TEST(SunLight, GroundGridLinesAndGreys) {
    EXPECT_EQ(GroundGridPositions(-2.5f, 3.0f), (std::vector<float>{-2, -1, 0, 1, 2}));
    EXPECT_EQ(GroundGridPositions(-100.0f, 100.0f).size(), 200u);
    EXPECT_TRUE(GroundGridPositions(NAN, 3.0f).empty());
    // An absurd scene size gives a bounded number of lines.
    EXPECT_LE(GroundGridPositions(-1e9f, 1e9f).size(), 20000u);
    EXPECT_EQ(GroundGridGrey(0.0f), 0.6f);
    EXPECT_EQ(GroundGridGrey(-30.0f), 0.55f);
    EXPECT_EQ(GroundGridGrey(7.0f), 0.4f);
}

}  // namespace
