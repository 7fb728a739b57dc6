/*
 * Pins how numbers become text and text becomes numbers, for Delphi-style and C-style formats, a
 * fixed-point currency and plain parsing. Most tests are tables of inputs with exact expected
 * results. Rounding of exact halves depends on the function: DelphiFormat goes away from zero,
 * while DelphiRound, CFormat and the conversions to Currency go to the even neighbour. The last
 * test changes the locale of the whole process and sets it back to C before it checks anything, so
 * the tests that run after it are not affected.
 */
#include "platform/base/numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace platform;

constexpr double kInf = std::numeric_limits<double>::infinity();
// NaN is unequal even to itself, so the tests check it by its text or by the exception it causes.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct FormatCase {
    const char* format;
    // The C++ type of each argument counts: -1 passed as int gives eight Fs under %x, as int64_t
    // sixteen.
    std::vector<FormatArg> args;
    const char* expected;
};

void ExpectFormats(const std::vector<FormatCase>& cases) {
    for (const auto& c : cases) {
        // A failure is reported at this line for every table, so the format is printed to identify
        // the row. EXPECT lets the remaining rows run.
        EXPECT_EQ(DelphiFormat(c.format, c.args), c.expected) << c.format;
    }
}

TEST(DelphiFormat, GeneralFormatUsesFifteenSignificantDigits) {
    // Trailing zeros are dropped after rounding: 2.57f holds 2.56999993324279..., which is
    // 2.56999993324280 to fifteen digits and so prints one digit less. With %.3g, 1234 has four
    // digits before the point, more than the precision, and takes the exponent form.
    ExpectFormats({
        // A single-precision measure shows its binary value.
        {"%g", {2.57f}, "2.5699999332428"},
        {"%.3f", {2.57f}, "2.570"},
        {"%g", {0.1}, "0.1"},
        {"%g", {-2.5}, "-2.5"},
        {"%g", {100.0}, "100"},
        {"%g", {0.0}, "0"},
        {"%g", {1.0 / 3}, "0.333333333333333"},
        {"%g", {2.0 / 3}, "0.666666666666667"},
        // Fixed point down to 0.00001, exponent form below it.
        {"%g", {0.00001}, "0.00001"},
        {"%g", {0.0000123}, "0.0000123"},
        {"%g", {0.00000999}, "9.99E-6"},
        {"%g", {1e-6}, "1E-6"},
        {"%g", {-4.5e-7}, "-4.5E-7"},
        // Fixed point while the digits before the point fit the precision.
        {"%g", {999999999999999.0}, "999999999999999"},
        {"%g", {1e15}, "1E15"},
        {"%g", {1234567890123456.0}, "1.23456789012346E15"},
        {"%g", {1e20}, "1E20"},
        // Rounding that carries into a new digit before the limit check.
        {"%g", {999999999999999.9}, "1E15"},
        {"%.3g", {1234.0}, "1.23E3"},
        {"%.3g", {0.0012345}, "0.00123"},
        {"%g", {12}, "12"},
    });
    EXPECT_EQ(FloatToStr(2.57f), "2.5699999332428");
    EXPECT_EQ(FloatToStr(0.5), "0.5");
}

TEST(DelphiFormat, FixedPointRoundsHalvesAwayFromZero) {
    // Rounding looks at the exact binary value, not at the short decimal text: 2.675 is stored as
    // 2.67499999... and gives 2.67, while 0.125 is a true half and gives 0.13. Width is a minimum
    // and never cuts digits. Grouping follows rounding, so -999.5 becomes -1,000.
    ExpectFormats({
        // Exact binary halves round away from zero.
        {"%.2f", {0.125}, "0.13"},
        {"%.2f", {-0.125}, "-0.13"},
        {"%.0f", {0.5}, "1"},
        {"%.0f", {1.5}, "2"},
        {"%.0f", {2.5}, "3"},
        {"%.0f", {-2.5}, "-3"},
        {"%.1f", {0.25}, "0.3"},
        // Values whose binary form lies below the half round down.
        {"%.2f", {2.675}, "2.67"},
        {"%.2f", {1.005}, "1.00"},
        {"%.3f", {1.0005}, "1.000"},
        // ... and above it round up.
        {"%.2f", {2.345}, "2.35"},
        {"%f", {3.14159}, "3.14"},  // two decimals by default
        {"%.0f", {999.5}, "1000"},
        {"%.2f", {9.995}, "9.99"},
        {"%.2f", {9.996}, "10.00"},
        // A value rounding to zero has no minus sign.
        {"%.2f", {-0.001}, "0.00"},
        {"%.0f", {-0.4}, "0"},
        {"%7.3f", {3.14159}, "  3.142"},
        {"%7.0f", {1234.0}, "   1234"},
        {"%7.2f", {-12345.678}, "-12345.68"},  // wider than the field
        {"%.3f", {1e-9}, "0.000"},
        {"%.3f", {123456789.0}, "123456789.000"},
        {"%f", {7}, "7.00"},  // integers are accepted
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%.0n", {-999.5}, "-1,000"},
        {"%n", {12.0}, "12.00"},
    });
}

TEST(DelphiFormat, CurrencyIsFormattedFromItsExactDecimals) {
    // The raw value counts ten-thousandths, so 10050 is exactly 1.005 and rounds to 1.01, where
    // the double 1.005 gave 1.00 above. Going through a double would lose that half. INT64_MAX is
    // 922337203685477.5807, which %g rounds to fifteen digits.
    ExpectFormats({
        {"%n", {Currency::FromRaw(12345678)}, "1,234.57"},
        {"%.2f", {Currency::FromRaw(10050)}, "1.01"},  // 1.005 exactly
        {"%.2f", {Currency::FromRaw(-10050)}, "-1.01"},
        {"%f", {Currency::FromRaw(99950)}, "10.00"},
        {"%g", {Currency::FromRaw(1)}, "0.0001"},
        {"%g", {Currency::FromRaw(INT64_MAX)}, "922337203685478"},
    });
}

TEST(DelphiFormat, IntegersTextsAndLayout) {
    // Precision pads an integer with zeros but cuts a text. An index such as %0:s also moves the
    // position for what follows, so the plain %s after it takes argument 1 and the result is "b a
    // b". A star takes its number from the list just before the value: 5 is the width for 42, 3
    // for 7, and 1 is the precision for 2.25.
    ExpectFormats({
        {"%d,%d,%d,%d", {1, -2, 30, 0}, "1,-2,30,0"},
        {"%2d|%2d|%3d", {5, 123, -4}, " 5|123| -4"},
        {"%.3d|%.3d", {7, -7}, "007|-007"},
        {"%-4d|", {5}, "5   |"},
        {"%d", {int64_t{-9223372036854775807LL - 1}}, "-9223372036854775808"},
        {"%d", {std::numeric_limits<uint64_t>::max()}, "18446744073709551615"},
        {"%u", {-1}, "4294967295"},
        {"%x|%x|%.4x", {255, 0, 65}, "FF|0|0041"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%x", {int64_t{-1}}, "FFFFFFFFFFFFFFFF"},
        {"%X", {48879}, "BEEF"},
        {"%s|%5s|%-5s|%.2s", {"abc", "ab", "ab", "abcdef"}, "abc|   ab|ab   |ab"},
        // Width and precision count characters, not UTF-8 bytes.
        {"%3s|%.1s", {"\xC3\xA4", "\xC3\xA4x"}, "  \xC3\xA4|\xC3\xA4"},
        {"%s%s", {'A', std::string("bc")}, "Abc"},
        {"%1:s %0:s %s", {"a", "b", "c"}, "b a b"},
        {"%*d|%-*d|%.*f", {5, 42, 3, 7, 1, 2.25}, "   42|7  |2.3"},
        {"100%% of %d", {3}, "100% of 3"},
        {"%p", {reinterpret_cast<const void*>(uintptr_t{0xBEEF})}, "000000000000BEEF"},
        {"no arguments", {}, "no arguments"},
    });
}

// Formats come from language files and hosts: a width or precision of
// billions, written or passed through "*", is cut to 65536 instead of
// building a text of gigabytes.
TEST(DelphiFormat, HugeWidthsAndPrecisionsAreBounded) {
    EXPECT_EQ(DelphiFormat("%*d", {int64_t{2025163541}, 1}).size(), 65536u);
    // The padded text is cut to 65536 characters and the bar after it makes one more.
    EXPECT_EQ(DelphiFormat("%-*s|", {int64_t{1} << 40, "x"}).size(), 65537u);
    EXPECT_EQ(DelphiFormat("%99999999999d", {1}).size(), 65536u);
    // Only an upper limit is checked, with a few characters to spare for the digit and the point
    // before the decimals.
    EXPECT_LE(DelphiFormat("%.*f", {std::numeric_limits<int32_t>::max(), 1.5}).size(), 65540u);
    // A negative width passed through the star means no padding here, whereas C would left-align
    // in five columns.
    EXPECT_EQ(DelphiFormat("%*d", {int64_t{-5}, 42}), "42");
}

TEST(DelphiFormat, ExponentFormAndSpecialValues) {
    // Precision counts all significant digits, not decimals as in C: %.3e gives 1.23 and the
    // default is fifteen digits. Rounding may raise the exponent, as 9.99 to two digits becomes
    // 1.0E+001.
    ExpectFormats({
        {"%e", {1234.5}, "1.23450000000000E+003"},
        {"%.3e", {-0.000123456}, "-1.23E-004"},
        {"%.2e", {9.99}, "1.0E+001"},
        {"%e", {0.0}, "0.00000000000000E+000"},
        {"%g|%f|%e", {kNaN, kInf, -kInf}, "NAN|INF|-INF"},
        {"%8g|", {kInf}, "     INF|"},
    });
}

TEST(DelphiFormat, MismatchedArgumentsAndBadFormatsThrow) {
    // The rows cover a wrong argument type, too few arguments, an unknown letter, a format that
    // ends inside a specifier, a star fed with a fraction and an index past the end. The expected
    // text stays empty because nothing is returned.
    const std::vector<FormatCase> bad = {
        {"%d", {2.5}, ""},     {"%x", {"1"}, ""},    {"%s", {1}, ""},         {"%f", {"1.5"}, ""},
        {"%d %d", {1}, ""},    {"%k", {1}, ""},      {"trailing %", {1}, ""}, {"%5", {1}, ""},
        {"%*d", {1.5, 2}, ""}, {"%3:d", {1, 2}, ""},
    };
    for (const auto& c : bad) {
        EXPECT_THROW(DelphiFormat(c.format, c.args), FormatError) << c.format;
    }
}

TEST(DelphiFormat, SettingsChooseTheSeparators) {
    FormatSettings german;
    german.decimalSeparator = ',';
    german.thousandSeparator = '.';
    const std::vector<FormatArg> args = {1234567.891, 2.57f, 1.5};
    // %n uses both separators, while %g and %f use only the decimal one and never group.
    EXPECT_EQ(DelphiFormat(german, "%n %g %.1f", args), "1.234.567,89 2,5699999332428 1,5");
    EXPECT_EQ(FloatToStr(0.25, german), "0,25");
}

TEST(DelphiRound, HalvesGoToTheEvenNeighbour) {
    // 4503599627370497 is 2^52 + 1, where adding 0.5 and rounding down would already give the next
    // number up. -2^63 is the lowest int64_t and must pass.
    const struct {
        double in;
        int64_t out;
    } cases[] = {
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {3.5, 4},
        {-0.5, 0},
        {-1.5, -2},
        {-2.5, -2},
        {2.4999999, 2},
        {2.5000001, 3},
        {-2.5000001, -3},
        {1e15 + 0.5, 1000000000000000},
        {4503599627370497.0, 4503599627370497},
        {-9223372036854775808.0, std::numeric_limits<int64_t>::min()},
    };
    for (const auto& c : cases) EXPECT_EQ(DelphiRound(c.in), c.out) << c.in;
    // 2^63 is one more than the largest int64_t. Converting such a value with a cast is undefined
    // in C++, so the range has to be checked first.
    for (const double v : {kNaN, kInf, -kInf, 9223372036854775808.0, 1e19, -1e19}) {
        EXPECT_THROW(DelphiRound(v), FormatError) << v;
    }
}

TEST(Currency, ConvertsFromDoublesToTheNearestTenThousandth) {
    // The double is scaled by 10000 and rounded: 0.03125 becomes 312.5 and goes to 312, 0.09375
    // becomes 937.5 and goes to 938.
    const struct {
        double in;
        int64_t raw;
    } cases[] = {
        {1.23456, 12346},      {-1.23456, -12346}, {0.1, 1000},
        {1234.5678, 12345678}, {0.00005, 1},  // the double lies just above the half
        {0.03125, 312},                       // an exact half goes to even ...
        {0.09375, 938},                       // ... in both directions
        {-0.03125, -312},      {0.0, 0},           {922337203685477.0, 9223372036854770000},
    };
    for (const auto& c : cases) EXPECT_EQ(Currency::FromDouble(c.in).Raw(), c.raw) << c.in;
    // 1e15 would need a raw value of 1e19, above the int64_t limit of about 9.22e18.
    for (const double v : {kNaN, kInf, 1e15, -1e15}) {
        EXPECT_THROW(Currency::FromDouble(v), FormatError) << v;
    }
}

TEST(Currency, TextRoundTrips) {
    // Parsing works on the decimal digits, not through a double: "0.00005" is an exact half here
    // and gives 0, while the double 0.00005 gave 1 above. The two longest accepted numbers are the
    // ends of the raw range, and one ten-thousandth more is refused.
    const struct {
        const char* text;
        std::optional<int64_t> raw;
        const char* shown;  // ToString of the parsed value
    } cases[] = {
        {"12.5", 125000, "12.5"},
        {"-0.0001", -1, "-0.0001"},
        {" 3 ", 30000, "3"},
        {"+1e3", 10000000, "1000"},
        {"0.00005", 0, "0"},  // a decimal half goes to even
        {"0.00015", 2, "0.0002"},
        {"922337203685477.5807", INT64_MAX, "922337203685477.5807"},
        {"-922337203685477.5808", INT64_MIN, "-922337203685477.5808"},
        {"922337203685477.5808", std::nullopt, ""},
        {"", std::nullopt, ""},
        {"1.2.3", std::nullopt, ""},
        {"1e", std::nullopt, ""},
        {"abc", std::nullopt, ""},
        {"1,5", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const auto parsed = Currency::Parse(c.text);
        // ASSERT ends the test on a mismatch, so an empty result is not dereferenced below when a
        // value was expected.
        ASSERT_EQ(parsed.has_value(), c.raw.has_value()) << c.text;
        if (!parsed) continue;
        EXPECT_EQ(parsed->Raw(), *c.raw) << c.text;
        EXPECT_EQ(parsed->ToString(), c.shown) << c.text;
    }
}

TEST(Currency, ArithmeticStaysExact) {
    Currency total;
    // Ten doubles of 0.1 add up to slightly less than 1; ten raw values of 1000 give exactly
    // 10000.
    for (int i = 0; i < 10; ++i) total += Currency::FromDouble(0.1);
    EXPECT_EQ(total, Currency::FromRaw(10000));
    EXPECT_EQ((Currency::FromRaw(15000) * 3 - Currency::FromRaw(5000)).ToString(), "4");
    EXPECT_EQ(Currency::FromRaw(12345).MultipliedBy(2.0).Raw(), 24690);
    EXPECT_LT(Currency::FromRaw(-1), Currency());
    EXPECT_DOUBLE_EQ(Currency::FromRaw(12345).ToDouble(), 1.2345);
}

TEST(PlainNumbers, ParseDoubleAcceptsOnlyWholeNumbers) {
    // The whole text must be a decimal number with the given separator; only blanks around it are
    // ignored. Forms that strtod would accept, such as inf, nan and 0x10, are refused, and so is
    // 1e400, which no finite double can hold.
    const struct {
        const char* text;
        char separator;
        std::optional<double> value;
    } cases[] = {
        {"1.5", '.', 1.5},
        {" -2.25 ", '.', -2.25},
        {"+3", '.', 3.0},
        {"1e3", '.', 1000.0},
        {".5", '.', 0.5},
        {"1,5", ',', 1.5},
        {"", '.', std::nullopt},
        {"  ", '.', std::nullopt},
        {"1,5", '.', std::nullopt},
        {"1.5", ',', std::nullopt},
        {"abc", '.', std::nullopt},
        {"1.5x", '.', std::nullopt},
        {"inf", '.', std::nullopt},
        {"nan", '.', std::nullopt},
        {"0x10", '.', std::nullopt},
        {"1e400", '.', std::nullopt},
        {"--1", '.', std::nullopt},
        {"+-1", '.', std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseDouble(c.text, c.separator), c.value) << c.text;
}

TEST(PlainNumbers, ParseIntAndRoundTripOfShortestText) {
    EXPECT_EQ(ParseInt(" -7 "), -7);
    EXPECT_EQ(ParseInt("+5"), 5);
    EXPECT_EQ(ParseInt("9223372036854775807"), INT64_MAX);
    for (const char* bad : {"", "1.0", "9223372036854775808", "+-1", "1 2", "x"}) {
        EXPECT_FALSE(ParseInt(bad).has_value()) << bad;
    }
    EXPECT_EQ(FormatDouble(0.1), "0.1");
    EXPECT_EQ(FormatDouble(2.5), "2.5");
    EXPECT_EQ(FormatDouble(kNaN), "nan");
    EXPECT_EQ(FormatDouble(-kInf), "-inf");
    // The text must read back as the very same double. 0.1 + 0.2 needs seventeen digits for that,
    // and -4.9e-324 is the negative value closest to zero.
    for (const double v : {0.1 + 0.2, 1.0 / 3, 2.57f * 1.0, 1e300, -4.9e-324, 123456.789}) {
        EXPECT_EQ(ParseDouble(FormatDouble(v)), v) << FormatDouble(v);
    }
    EXPECT_EQ(FormatInt(-42), "-42");
}

TEST(CFormat, FollowsCRulesWithTheCLocale) {
    EXPECT_EQ(CFormat("%.2f %.2f %.2f %.2f", 1.0, -2.5, 0.125, 1e3), "1.00 -2.50 0.12 1000.00");
    // C rounds an exact half to even, unlike DelphiFormat.
    EXPECT_EQ(CFormat("%.1f", 0.25), "0.2");
    EXPECT_EQ(DelphiFormat("%.1f", {0.25}), "0.3");
    EXPECT_EQ(CFormat("%d|%5d|%-5d|%05d|%i|%u", 1, -2, 3, 4, 5, 6u), "1|   -2|3    |00004|5|6");
    EXPECT_EQ(CFormat("%x|%X|%02x|%#x", 255u, 255u, 10u, 16u), "ff|FF|0a|0x10");
    EXPECT_EQ(CFormat("%c%s%%", 'a', "bc"), "abc%");
    EXPECT_EQ(CFormat("%g|%g|%.5g|%e", 0.0001, 1e-5, 2.57, 1234.5),
              "0.0001|1e-05|2.57|1.234500e+03");
    // A long argument must come through whole, not cut to the size of some fixed buffer.
    const std::string longText(1000, 'x');
    EXPECT_EQ(CFormat("<%s>", longText.c_str()), "<" + longText + ">");
}

// The conversions the exports use most take a path of their own; it must
// write exactly what the C library writes, for every value.
TEST(CFormat, FastConversionsWriteWhatTheCLibraryWrites) {
    // The reference result. The longest text, -1.5e300 with fifteen decimals, takes 318 characters
    // and fits the buffer.
    const auto c = [](const char* format, double v) {
        char buf[512];
        std::snprintf(buf, sizeof buf, format, v);
        return std::string(buf);
    };
    // Signed zeros and small negatives matter because C keeps the sign: -0.0004 prints as -0.000
    // under %.3f, where DelphiFormat drops the minus. 0.0625 is an exact half at the third
    // decimal.
    std::vector<double> values = {0.0,           -0.0,     0.0005, -0.0005,    0.0015, 0.0625,
                                  -0.0625,       2.5,      0.125,  -0.0004,    1e-300, 1e15,
                                  1.5e300,       -1.5e300, kInf,   -kInf,      kNaN,   -kNaN,
                                  double(2.57f), 3336.6,   1e21,   123456.7895};
    // Floats as the scaffold model holds them, positions of a large plan.
    uint64_t state = 12345;
    // The fixed start value gives the same 2000 numbers on every run, so a failure can be
    // repeated. The unsigned product wraps modulo 2^64, which is well defined.
    for (int i = 0; i < 2000; ++i) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        // The shift leaves 44 bits, so the cast stays positive and the result lies between -5000
        // and 14999.999 in steps of 0.001.
        const double v = double(int64_t(state >> 20) % 20000000) / 1000.0 - 5000.0;
        // Odd rows take the nearest float; even rows are moved by half a thousandth, close to the
        // rounding limit of %.3f.
        values.push_back(i % 2 ? double(float(v)) : v + 0.0005);
    }
    for (const double v : values) {
        for (const char* f : {"%.3f", "%.0f", "%.1f", "%f", "%.2f", "%.15f", "x=%.3f;"}) {
            // ASSERT stops at the first difference; a broken conversion could otherwise report
            // thousands of the 14,154 comparisons.
            ASSERT_EQ(CFormat(f, v), c(f, v)) << f << " of " << v;
        }
    }
    // %c with 0 writes a real zero byte, so the expected string needs its length of 15 spelled out
    // or it would end there.
    EXPECT_EQ(CFormat("%i%c%s%%%d", -2147483647 - 1, 0, "x", 7),
              std::string("-2147483648\0x%7", 15));
    EXPECT_EQ(CFormat("%.f|%5.1f|%+.1f|%ld", 2.5, 1.25, 1.25, 3L), "2|  1.2|+1.2|3");
}

// Numbers in files never depend on the process locale, which the GUI toolkit
// sets from the user's settings.  A German locale is built on the fly when
// the system has the locale sources.
TEST(CFormat, ProcessLocaleWithDecimalCommaChangesNothing) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "corvane_locale_test";
    fs::create_directories(dir);
    const std::string cmd =
        "localedef -i de_DE -f UTF-8 " + (dir / "de_DE.UTF-8").string() + " >/dev/null 2>&1";
    // The folder is kept between runs, so the locale is built only when it is not there yet. A
    // failing localedef skips the test instead of failing it.
    if (!fs::exists(dir / "de_DE.UTF-8") && std::system(cmd.c_str()) != 0) {
        GTEST_SKIP() << "cannot build a German locale here";
    }
    // The C library looks in this folder only while the locale is loaded, so the variable is
    // removed again right after setlocale.
    setenv("LOCPATH", dir.c_str(), 1);
    const char* set = std::setlocale(LC_ALL, "de_DE.UTF-8");
    unsetenv("LOCPATH");
    if (!set) GTEST_SKIP() << "German locale not loadable";
    char probe[32];
    // The probe shows that plain snprintf now writes a comma. Without it the checks below could
    // pass although the locale had no effect.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    const std::string localeText = probe;
    const std::string c = CFormat("%.2f %g", 1.5, 0.25);
    const std::string delphi = DelphiFormat("%.2f %g %n", {1.5, 0.25, 1234.5});
    const auto parsed = ParseDouble("2.75");
    const std::string shortest = FormatDouble(0.5);
    // All results are collected before this reset, so a failing check cannot leave the German
    // locale active.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(localeText, "1,5");  // the locale is really active
    EXPECT_EQ(c, "1.50 0.25");
    EXPECT_EQ(delphi, "1.50 0.25 1,234.50");
    EXPECT_EQ(parsed, 2.75);
    EXPECT_EQ(shortest, "0.5");
}

}  // namespace
