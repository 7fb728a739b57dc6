/*
 * Turns a calendar time into a unit vector towards the sun, loads it with the light colours into
 * the fixed-function OpenGL lights, and draws the ground grid. SetTime adds today's date and hands
 * over to SetTimeOf, which stores the time, computes position and only then calls SetupLights,
 * because the height in position decides whether light 0 is on. Lights and grid both read the
 * settings pointer and use a default-constructed record when it is null. Both issue OpenGL calls,
 * so a context must be current.
 */
#include "app/views/scene/sun_light.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

#include "app/model/gl_settings.h"

namespace {

constexpr float kDegPerRad = 57.2957763671875f;
constexpr float kPi = 3.1415927410125732f;
constexpr float kTilt = 0.40840706739076243f;  // 23.4 degrees
// The equation of time in degrees, one value per 30 days from 1 January.
constexpr std::array<float, 14> kEquationOfTime = {0.82f,  3.35f,  3.08f, 1.02f, -0.71f,
                                                   -0.62f, 0.87f,  1.6f,  0.28f, -2.28f,
                                                   -4.03f, -3.15f, 0.19f, 2.02f};
// More grid lines than any sensible scene needs.
constexpr int kMaxGridLines = 20000;

// Integer division in C++ truncates towards zero, so a remainder with differing signs lowers the
// quotient by one: -1 / 60 gives 0 and becomes -1. The borrowing steps in Normalized need this; b
// must not be zero.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

TimeOfDay TimeOfDay::Now() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    TimeOfDay r;
    r.seconds = tm.tm_sec;
    r.minutes = tm.tm_min;
    r.hours = tm.tm_hour;
    r.dayOfMonth = tm.tm_mday;
    r.month = tm.tm_mon;
    r.year = tm.tm_year;
    r.weekday = tm.tm_wday;
    r.dayOfYear = tm.tm_yday;
    r.daylightSaving = tm.tm_isdst;
    r.microseconds = static_cast<int32_t>(ms) * 1000;
    return r;
}

TimeOfDay TimeOfDay::Normalized() const {
    // 64 bits inside, so no field overflows while carrying.
    int64_t usec = microseconds, sec = seconds, min = minutes, hour = hours;
    int64_t mday = dayOfMonth, mon = month, yr = year, wday = weekday, yday = dayOfYear;

    // Borrowing for negative fields.
    if (usec < 0) {
        const int64_t k = FloorDiv(usec, 1000000);  // negative
        sec += k;
        usec -= k * 1000000;
    }
    if (sec < 0) {
        // Rounds the borrow up to whole minutes: -1 gives k = 1 and leaves 59, -60 gives 1 and
        // leaves 0, -61 gives 2 and leaves 59.
        const int64_t k = (-sec - 1) / 60 + 1;
        sec += 60 * k;
        min -= k;
    }
    if (min < 0) {
        const int64_t k = FloorDiv(min, 60);
        hour += k;
        min -= k * 60;
    }
    if (hour < 0) {
        const int64_t k = -FloorDiv(hour, 24);  // days borrowed
        mday -= k;
        yday -= k;
        // Each borrowed day steps the weekday back, 0 wrapping to 6.
        wday = ((wday - k) % 7 + 7) % 7;
        hour += k * 24;
    }
    if (mon < 0 || yr < 0 || yday < 0) mon = yr = yday = 0;

    // Carrying.
    sec += usec / 1000000;
    usec %= 1000000;
    min += sec / 60;
    sec %= 60;
    hour += min / 60;
    min %= 60;
    if (hour >= 24) {
        const int64_t n = hour / 24;
        hour %= 24;
        wday = (wday + n) % 7;
        mday += n;
        yday = (yday + n) % 365;
        // A month beyond the table first goes into the year, so the table is
        // never read outside its twelve entries.
        yr += mon / 12;
        mon %= 12;
        // Whole years first (the table has no leap years, so 365 days bring
        // the same day back), so a huge carry does not loop for long.
        if (mday > 365) {
            // Subtracting 1 first keeps the result within 1 to 365: day 366 becomes day 1 one year
            // on, while day 730 becomes day 365.
            const int64_t k = (mday - 1) / 365;
            mday -= 365 * k;
            yr += k;
        }
        while (mday > kDaysPerMonth[static_cast<std::size_t>(mon)]) {
            mday -= kDaysPerMonth[static_cast<std::size_t>(mon)];
            if (++mon >= 12) {
                mon = 0;
                ++yr;
            }
        }
    }
    TimeOfDay r = *this;
    r.microseconds = Clamp32(usec);
    r.seconds = Clamp32(sec);
    r.minutes = Clamp32(min);
    r.hours = Clamp32(hour);
    r.dayOfMonth = Clamp32(mday);
    r.month = Clamp32(mon);
    r.year = Clamp32(yr);
    r.weekday = Clamp32(wday);
    r.dayOfYear = Clamp32(yday);
    return r;
}

std::array<float, 4> SunLight::ComputeSunDirection(TimeOfDay time, float longitude,
                                                   float latitude) {
    const int32_t keptMicroseconds = time.microseconds;
    time.microseconds = 0;
    time = time.Normalized();
    time.microseconds = keptMicroseconds;

    const float H = static_cast<float>(time.hours) + static_cast<float>(time.minutes) / 60.0f;
    // Day of the year counted from 1 with the hour as a fraction: noon on 1 March is 1.5 + 31 + 28
    // = 60.5 once the months are added.
    float D = static_cast<float>(time.dayOfMonth) + H / 24.0f;
    // A month the normalisation left outside the calendar (its days were not
    // carried) counts as the last one it can be.
    const int month = std::clamp(time.month, 0, 11);
    for (int m = 0; m < month; ++m) D += static_cast<float>(TimeOfDay::kDaysPerMonth[m]);

    // Equation of time; a day outside the year reads the nearest table end.
    const float t = (D - 1.0f) / 30.0f;
    float E = 0.0f;
    if (std::isfinite(t)) {
        // The index stops at 12 because entry i + 1 is read as well and the table ends at 13. D =
        // 46 gives t = 1.5, halfway between 3.35 and 3.08, so E = 3.215.
        const int i = std::clamp(static_cast<int>(t), 0, 12);
        const float frac = std::clamp(t - static_cast<float>(i), 0.0f, 1.0f);
        E = kEquationOfTime[i] + frac * (kEquationOfTime[i + 1] - kEquationOfTime[i]);
    }

    // Hour angle: 15 degrees per hour from noon, shifted by the distance from the meridian 90
    // degrees west and by E. At longitude -93, noon gives -3 degrees before E is taken off;
    // morning values are negative.
    const float HA = ((H - 12.0f) * 15.0f + longitude + 90.0f - E) / kDegPerRad;
    const float s = std::sin(kTilt) * std::sin(((D - 80.0f) * 360.0f / 365.25f) / kDegPerRad);
    // Rounding may put |s| a hair above 1; the root must stay real.
    const float dec = std::atan2(s, std::sqrt(std::max(0.0f, 1.0f - s * s)));
    const float lat = latitude * kPi / 180.0f;
    const float sinAlt =
        std::cos(lat) * std::cos(dec) * std::cos(HA) + std::sin(lat) * std::sin(dec);
    const float az =
        std::atan2(-std::cos(dec) * std::sin(HA),
                   std::sin(dec) * std::cos(lat) - std::sin(lat) * std::cos(dec) * std::cos(HA));
    const float alt = std::atan2(sinAlt, std::sqrt(std::max(0.0f, 1.0f - sinAlt * sinAlt)));
    (void)alt;  // the vector uses sin(alt) as it stands

    float x = std::cos(az);
    float y = std::sin(az);
    float z = sinAlt;
    // x and y already form a unit circle, so for finite input the length lies between 1 and about
    // 1.414. Dividing by it keeps the sign of z, which SetupLights tests. sinAlt = 0.5 gives z =
    // 0.447.
    const float length = std::sqrt(x * x + y * y + z * z);
    if (!std::isfinite(length) || length < 1e-6f) return {0.0f, 0.0f, 1.0f, 0.0f};
    x /= length;
    y /= length;
    z /= length;
    return {x, y, z, 0.0f};
}

void SunLight::SetTime(int hour, int minute) {
    SetTimeOf(TimeOfDay::Now(), hour, minute);
}

void SunLight::SetTimeOf(const TimeOfDay& day, int hour, int minute) {
    time = day;
    time.hours = hour;
    time.minutes = minute;
    time.seconds = 0;
    time.microseconds = 0;
    position = ComputeSunDirection(time, kLongitude, kLatitude);
    SetupLights();
}

void SunLight::SetupLights() const {
    const GL_Settings defaults;
    const GL_3DSceneSettings& s = (settings != nullptr ? *settings : defaults).m_3dscene;
    glLightfv(GL_LIGHT0, GL_AMBIENT, s.L0_ColorAmbient.data());
    glLightfv(GL_LIGHT0, GL_DIFFUSE, s.L0_ColorDiffuse.data());
    glLightfv(GL_LIGHT0, GL_SPECULAR, s.L0_ColorSpecular.data());
    // An enable persists in the context, so a sun at or below the horizon has to be switched off
    // explicitly.
    if (position[2] > 0.0f)
        glEnable(GL_LIGHT0);
    else
        glDisable(GL_LIGHT0);
    glLightfv(GL_LIGHT1, GL_AMBIENT, s.L1_ColorAmbient.data());
    glLightfv(GL_LIGHT1, GL_DIFFUSE, s.L1_ColorDiffuse.data());
    glLightfv(GL_LIGHT1, GL_SPECULAR, s.L1_ColorSpecular.data());
    glEnable(GL_LIGHT1);
    // OpenGL transforms a light position by the model-view matrix current at this call, so the
    // camera's matrix must be loaded beforehand for the direction to hold in model axes.
    glLightfv(GL_LIGHT0, GL_POSITION, position.data());
}

std::vector<float> GroundGridPositions(float min, float max) {
    std::vector<float> out;
    if (!std::isfinite(min) || !std::isfinite(max)) return out;
    // Truncating puts the positions on whole numbers, which the exact comparisons in
    // GroundGridGrey rely on: -2.5 to 3 gives -2, -1, 0, 1, 2. The line limit also ends the loop
    // for values so large that adding 1 no longer changes a float.
    for (float x = std::trunc(min); x < max && static_cast<int>(out.size()) < kMaxGridLines;
         x += 1.0f)
        out.push_back(x);
    return out;
}

float GroundGridGrey(float position) {
    if (position == 0.0f) return 0.6f;
    // Negative tens match too, as fmod(-20, 10) is -0 and compares equal to 0.
    if (std::fmod(position, 10.0f) == 0.0f) return 0.55f;
    return 0.4f;
}

void SunLight::DrawGroundGrid() const {
    const GL_Settings defaults;
    const GL_PlanSettings& p = (settings != nullptr ? *settings : defaults).m_plan;
    const float minX = p.sceneSizeMin[0], minY = p.sceneSizeMin[1];
    const float maxX = p.sceneSizeMax[0], maxY = p.sceneSizeMax[1];
    glBegin(GL_LINES);
    for (const float x : GroundGridPositions(minX, maxX)) {
        const float g = GroundGridGrey(x);
        glColor3f(g, g, g);
        glVertex3f(x, minY, 0.0f);
        glVertex3f(x, maxY, 0.0f);
    }
    for (const float y : GroundGridPositions(minY, maxY)) {
        const float g = GroundGridGrey(y);
        glColor3f(g, g, g);
        glVertex3f(minX, y, 0.0f);
        glVertex3f(maxX, y, 0.0f);
    }
    glEnd();
}
