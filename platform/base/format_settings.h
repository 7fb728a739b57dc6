// Separators and date/time patterns used when numbers and dates become text.
#pragma once

#include <array>
#include <string>

namespace platform {

struct FormatSettings {
    char decimalSeparator = '.';
    char thousandSeparator = ',';
    char dateSeparator = '/';  // what '/' in a date pattern becomes
    char timeSeparator = ':';  // what ':' in a date pattern becomes
    std::string shortDateFormat = "yyyy-mm-dd";
    std::string longDateFormat = "yyyy-mm-dd";
    std::string shortTimeFormat = "hh:mm:ss";
    std::string longTimeFormat = "hh:mm:ss";
    std::array<std::string, 12> shortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> longMonthNames = {"January",   "February", "March",    "April",
                                                  "May",       "June",     "July",     "August",
                                                  "September", "October",  "November", "December"};
    // Index 0 is Sunday.
    std::array<std::string, 7> shortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 7> longDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                               "Thursday", "Friday", "Saturday"};
};

// The fixed settings of every file, SQL and JSON text: '.' decimal point,
// ',' thousands, English names, dates "yyyy-mm-dd", times "hh:mm:ss".
// Never changes with the user's locale.
const FormatSettings& InvariantFormatSettings();

}  // namespace platform
