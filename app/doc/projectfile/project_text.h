// Value encodings of the project text file: quoted texts and characters,
// dates, millimetre integers and real numbers.  Everything here is
// locale-free ('.' as decimal point whatever the process locale says).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// A damaged project file that cannot be read on (a date or time out of
// range).  The reader throws it after keeping everything it read before.
class ProjectFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text between quotes, escaped so that the tokenizer reads it back
// unchanged.  Double quotes unless the text holds a double quote and no
// single quote; the chosen quote and the backslash are escaped, line feed,
// carriage return, tab and NUL become \n \r \t \0.
std::string QuoteText(std::string_view text);

// A character between single quotes.  NUL, tab, line feed and carriage
// return are escaped; so are the single quote and the backslash, which the
// tokenizer could not read back bare.
std::string QuoteChar(char c);

// "%4d-%02d-%2d %02d:%02d:%02d" of the local time of `seconds` (seconds
// since 1970); 0 for the date and -1 for the time when the conversion fails.
std::string DateTimeText(std::int64_t seconds);

// strftime of the local time of `seconds` with a format of plain numeric
// fields ("%d %m %Y"); an empty text when the conversion fails.
std::string DateText(std::int64_t seconds, const char* format);

// floor(v * 1000 + 0.5): metres (or degrees) as whole thousandths.  NaN
// gives 0; values beyond 32 bits saturate.
std::int32_t FileMillimetres(double v);

// A number read as thousandths, back to metres as a 32-bit real.
inline float FromFileMillimetres(double thousandths) {
    return static_cast<float>(thousandths / 1000.0);
}

// printf of one real with a "%.3f", "%f", "%g", "%.5g", "%.2f" or "%e" style
// format in the C locale.  Values the tokenizer cannot read back are written
// in a form it can: NaN and infinities as 0, and an exponent form without a
// decimal point ("1e+05") with one ("1.0e+05").
std::string RealText(const char* format, double v);

// RealText, unless its text reads back more than 1e-9 away from v: then the
// shortest text that reads back as v exactly.  For values that the file's
// fixed decimals would change (a wall's normal beyond three decimals), so
// that a document reads back as it was written.
std::string ExactRealText(const char* format, double v);

// The time value of a local date and time (daylight saving as the C library
// decides); nullopt-like failure is reported as false.
bool LocalTimeValue(int year, int month, int day, int hour, int minute, int second,
                    std::int64_t& seconds);
