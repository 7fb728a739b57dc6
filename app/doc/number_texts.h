// Numbers as the user reads them (the user's locale), amounts and hours, the
// reading of a number typed with a decimal comma, and the rounding helpers
// of the costing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// How the user's locale writes numbers.
struct UserNumberFormat {
    std::string decimalSeparator = ".";
    std::string thousandSeparator = ",";
    int groupSize = 3;  // digits per group; 0 for no grouping
    int decimals = 2;   // decimals shown by FormatLocaleNumber
};

// The format of the user's locale (LC_NUMERIC of the environment); the
// conventions of US English when the environment names none or the C locale.
UserNumberFormat UserNumberFormatFromEnvironment();
// What the functions below use; taken from the environment on first use.
UserNumberFormat CurrentUserNumberFormat();
// Replaces it (tests, or a settings dialog); returns the previous one.
UserNumberFormat SetUserNumberFormat(UserNumberFormat format);

// The value written with three decimals, then shown with the locale's
// decimals (rounded half away from zero), separator and grouping.  At most
// 20 characters; empty when it does not fit or is not a number.
std::string FormatLocaleNumber(double value);
// As FormatLocaleNumber without the thousands separators.
std::string FormatLocaleNumberUngrouped(double value);

// A currency amount in ten-thousandths, rounded to hundredths (halves away
// from zero): "1,234.57", "-1,234.57", "0.00".  The whole 64-bit range.
std::string FormatAmount(std::int64_t amount);

// Hours as "h:mm" ("1:45" for 1.75), minutes rounded; negative times get a
// leading '-' ("-1:45").
std::string FormatHours(double hours);

// Every ',' read as '.', then the longest leading decimal number (leading
// white space skipped); 0 when there is none.  "1,5" gives 1.5, "1.000,5"
// gives 1.0.
double ParseDecimalComma(std::string_view text);

// value := whole part (toward zero) of value * 60, divided by 60.
double RoundToSixtieth(double& value);
float RoundToSixtiethF(float& value);
// value := floor(value * 100 + 0.5) / 100.
float RoundToHundredthF(float& value);
