// The sun of the 3-D view: a directional light whose direction follows from
// a date and time at a fixed site, a constant fill light, and the ground grid
// drawn under the scene.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class GL_Settings;
class CPresentationView;

// A calendar moment as the C run-time's broken-down time keeps it, with
// microseconds.  Days are carried into months by a table without leap years.
struct TimeOfDay {
    int32_t seconds = 0;     // 0-59
    int32_t minutes = 0;     // 0-59
    int32_t hours = 0;       // 0-23
    int32_t dayOfMonth = 1;  // 1-31
    int32_t month = 0;       // 0-11
    int32_t year = 0;        // years since 1900
    int32_t weekday = 0;     // 0-6, 0 = Sunday
    int32_t dayOfYear = 0;   // 0-364
    int32_t daylightSaving = 0;
    int32_t microseconds = 0;  // 0-999999

    static constexpr std::array<int32_t, 12> kDaysPerMonth = {31, 28, 31, 30, 31, 30,
                                                              31, 31, 30, 31, 30, 31};

    // The local date and time of the system clock.
    static TimeOfDay Now();
    // A copy with every field carried into range: negative fields borrow
    // from the next larger one, overflowing ones carry; days are carried
    // into months only when the hours overflow.
    TimeOfDay Normalized() const;
};

// Sun direction, fill light and ground grid of one 3-D renderer.
class SunLight {
public:
    // The site the 3-D view is lit for (degrees).
    static constexpr float kLongitude = -93.0f;
    static constexpr float kLatitude = 45.0f;

    const GL_Settings* settings = nullptr;
    CPresentationView* owner = nullptr;
    TimeOfDay time;
    // Light 0's position: the sun direction in model axes (z up), w = 0.
    std::array<float, 4> position{0.0f, 0.0f, 1.0f, 0.0f};

    // Today at hour:minute: computes the direction and sets up both lights
    // in the current context.
    void SetTime(int hour, int minute);
    // The same for a given day (tests, and SetTime with today).
    void SetTimeOf(const TimeOfDay& day, int hour, int minute);
    const float* GetPosition() const { return position.data(); }

    // The unit direction towards the sun for `time` at the site, w = 0.  The
    // horizontal part is not scaled by the cosine of the altitude, so the
    // light never stands steeper than 45 degrees.  Always finite: a time
    // outside the calendar is brought into it and a degenerate site gives
    // the zenith.
    static std::array<float, 4> ComputeSunDirection(TimeOfDay time, float longitude,
                                                    float latitude);
    // Light 0 (the sun, on while it is above the horizon) and light 1 (the
    // fill light) from the view settings; a context must be current.
    void SetupLights() const;
    // The grid lines in the plane z = 0 over the scene size of the settings,
    // one line per metre, the axes and every tenth line lighter.
    void DrawGroundGrid() const;
};

// The grid positions DrawGroundGrid uses along one axis: from min truncated
// towards zero in steps of 1 while below max (bounded, so an absurd scene
// size cannot stall drawing).
std::vector<float> GroundGridPositions(float min, float max);
// The grey of a grid line at a position.
float GroundGridGrey(float position);
