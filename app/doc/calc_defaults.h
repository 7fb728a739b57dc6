// The company rates the costing rests on, read once at start-up from
// CALCULAT.INI (section "Calculation") into one program-wide record.  New
// documents and new construction sections copy some of the values; the
// costing reads the others directly.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/base/numbers.h"

struct TCalcDefaults {
    std::string Company;
    std::string Company_currency;             // UTF-8, e.g. "€"
    std::int32_t BasicAvailabilityWeeks = 0;  // rent weeks included in an item price
    float Erection_Factor = 0.0f;             // percent of assembly time falling to erection
    float Time_decrease = 0.0f;               // percent off the summed article times
    float Rent_per_week = 0.0f;               // percent of the new price per week
    float Horizontal_time_per_t = 0.0f;       // hours per tonne (the file gives minutes)
    platform::Currency Assembly_Wage_per_hour;
    platform::Currency Carrier_wage_per_hour;
    float Daily_working_hours = 0.0f;
    std::int32_t Assembly_persons = 0;
    std::int32_t Carrier_persons = 0;
    platform::Currency V_transport_price_per_t_km;
    float V_loading_time_per_t = 0.0f;  // hours per tonne (the file gives minutes)
    float V_average_capacity_in_t = 0.0f;

    // Every field to its default (the values a missing file leaves).
    void SetDefaults();

    // Fills the record from the file.  A missing file shows message 208; a
    // missing, empty or malformed value keeps its default, and any of them
    // shows message 252 once at the end.  Numbers take '.' or ',' as decimal
    // point; text after a number makes it malformed.  Returns true when every
    // value was read.
    bool ReadCalculationIni(const std::filesystem::path& path);
};

// The record of the running program; empty (all zero) until the start-up
// reads the file.
extern TCalcDefaults g_CalcDefaults;
