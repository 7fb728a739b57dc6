/*
 * Checks the helpers that turn amounts, hours and decimals into text, read decimals back and bring
 * values onto a fixed step. The cases gather where rounding, signs and overflow meet. The user's
 * number format is shared state that FormatLocaleNumber reads at each call, so the last test
 * restores it at the end.
 */
#include "app/doc/number_texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

TEST(NumberTexts, FormatAmountInSixtyFourBits) {
    struct Case {
        std::int64_t amount;
        const char* expected;
    };
    // Amounts carry four decimals and are shown with two, halves going away from zero: 50 gives
    // 0.01 and -50 gives -0.01. A value that rounds to zero loses its minus. The smallest 64-bit
    // value is included because its positive counterpart does not fit the type.
    const Case cases[] = {
        {0, "0.00"},
        {12345678, "1,234.57"},
        {99950, "10.00"},
        {1234567890123, "123,456,789.01"},
        {-12345678, "-1,234.57"},
        {49, "0.00"},
        {50, "0.01"},
        {-50, "-0.01"},
        {-1, "0.00"},
        {1000000000000000, "100,000,000,000.00"},  // beyond 32 bits of whole units
        {std::numeric_limits<std::int64_t>::max(), "922,337,203,685,477.58"},
        {std::numeric_limits<std::int64_t>::min(), "-922,337,203,685,477.58"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatAmount(c.amount), c.expected) << c.amount;
}

TEST(NumberTexts, FormatHours) {
    struct Case {
        double hours;
        const char* expected;
    };
    // Minutes are rounded and carry into the hour: 0.999 hours are 59.94 minutes, shown as 1:00.
    const Case cases[] = {
        {1.75, "1:45"},   {0.999, "1:00"},  {0.0, "0:00"},          {12.5, "12:30"},
        {-1.75, "-1:45"}, {-0.001, "0:00"}, {std::nan(""), "0:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatHours(c.hours), c.expected) << c.hours;
}

TEST(NumberTexts, ParseDecimalComma) {
    struct Case {
        const char* text;
        double expected;
    };
    // Reading stops at the first character that cannot continue the number, so a unit may follow.
    // Text without a number gives 0, and so does one too small for a double.
    const Case cases[] = {
        {"1,5", 1.5}, {"1.000,5", 1.0}, {"  -2,25kg", -2.25}, {"abc", 0.0},    {"", 0.0},
        {",5", 0.5},  {"+3", 3.0},      {"1e3", 1000.0},      {"1e-400", 0.0},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseDecimalComma(c.text), c.expected) << c.text;
}

TEST(NumberTexts, RoundingHelpers) {
    double d = 1.999;
    // The value is changed in place and also returned. It is cut towards zero, not rounded to the
    // nearest: 1.999 * 60 is 119.94 and gives 119 sixtieths.
    EXPECT_DOUBLE_EQ(RoundToSixtieth(d), 119.0 / 60.0);
    EXPECT_DOUBLE_EQ(d, 119.0 / 60.0);
    d = -0.01;
    EXPECT_EQ(RoundToSixtieth(d), 0.0);
    float f = 1.999f;
    EXPECT_FLOAT_EQ(RoundToSixtiethF(f), 119.0f / 60.0f);
    float h = 2.345f;
    EXPECT_FLOAT_EQ(RoundToHundredthF(h), 2.35f);
    h = -0.125f;  // exactly half a hundredth: rounded up
    EXPECT_FLOAT_EQ(RoundToHundredthF(h), -0.12f);
}

TEST(NumberTexts, LocaleNumbersFollowTheUserFormat) {
    const UserNumberFormat us;  // '.' and ',' in groups of three, two decimals
    UserNumberFormat german;
    german.decimalSeparator = ",";
    german.thousandSeparator = ".";
    struct Case {
        const UserNumberFormat* format;
        double value;
        const char* grouped;
        const char* ungrouped;
    };
    // As a double, 1.005 lies slightly below its decimal value and would round directly to 1.00;
    // going through three decimals gives 1.01.
    const Case cases[] = {
        {&us, 1234.5678, "1,234.57", "1234.57"},
        {&us, 1.005, "1.01", "1.01"},  // three decimals first, then rounded half up
        {&us, -0.001, "0.00", "0.00"},
        {&german, 1234567.5, "1.234.567,50", "1234567,50"},
        {&german, -12.345, "-12,35", "-12,35"},
        {&us, 1e20, "", ""},  // longer than 20 characters
        {&us, std::nan(""), "", ""},
    };
    // The setter returns the format it replaces, which is kept for restoring after the loop.
    const UserNumberFormat previous = SetUserNumberFormat(us);
    for (const auto& c : cases) {
        SetUserNumberFormat(*c.format);
        EXPECT_EQ(FormatLocaleNumber(c.value), c.grouped) << c.value;
        EXPECT_EQ(FormatLocaleNumberUngrouped(c.value), c.ungrouped) << c.value;
    }
    SetUserNumberFormat(previous);
}

}  // namespace
