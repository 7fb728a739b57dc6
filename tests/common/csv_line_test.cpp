/*
 * Reads delimited lines field by field with TCSVLine. The object holds the unread rest of the
 * line, and each reader cuts one field off its front and converts it, so the order of calls
 * decides which field is read. Text that can't be converted gives zero or false instead of an
 * error. Number formats come from the settings passed in, independently of the delimiter.
 */
#include "common/csv_line.h"

#include <gtest/gtest.h>

#include "common/globals.h"

namespace {

// Changes a copy of the en-US settings, so only the decimal separator differs from them.
platform::FormatSettings CommaDecimal() {
    platform::FormatSettings settings = common::EnUsFormatSettings();
    settings.decimalSeparator = ',';
    return settings;
}

TEST(CsvLine, FieldsComeOneByOneAndEmptyAfterTheEnd) {
    common::TCSVLine line("a;b;", common::EnUsFormatSettings(), ';');
    EXPECT_EQ(line.GetString(), "a");
    // Value shows what is still unread: "a;b;" has lost "a" and its delimiter.
    EXPECT_EQ(line.Value(), "b;");
    EXPECT_EQ(line.GetString(), "b");
    EXPECT_EQ(line.GetString(), "");
    EXPECT_EQ(line.GetString(), "");
    EXPECT_EQ(line.GetInt(), 0);

    // No quoting: a delimiter inside quotation marks still ends the field.
    common::TCSVLine quoted("\"x;y\";z", common::EnUsFormatSettings(), ';');
    EXPECT_EQ(quoted.GetString(), "\"x");
    EXPECT_EQ(quoted.GetString(), "y\"");
    EXPECT_EQ(quoted.GetString(), "z");
}

TEST(CsvLine, TypedFields) {
    struct Case {
        const char* field;
        int32_t asInt;
        double asFloat;
        char asChar;
        bool asBool;
    };
    // The expected bool follows the integer reading: true just where asInt is not zero. "1.5" is
    // therefore false, although its float is not zero.
    const Case cases[] = {
        {"12", 12, 12.0, '1', true},
        {"-7", -7, -7.0, '-', true},
        {"0", 0, 0.0, '0', false},
        {"2", 2, 2.0, '2', true},
        {"", 0, 0.0, 0, false},
        {" 5", 0, 5.0, ' ', false},  // a blank before the digits is no integer
        {"5a", 0, 0.0, '5', false},
        {"1.5", 0, 1.5, '1', false},
        {"2147483648", 0, 2147483648.0, '2', false},  // beyond 32 bits
        {"H", 0, 0.0, 'H', false},
        {"\xC3\x84rger", 0, 0.0, '\xC4', false},  // "Ärger": one Windows-1252 byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // The second field lets the end of the loop show that exactly one field was taken, even
        // when the first is empty or no number.
        const std::string text = std::string(c.field) + ";rest";
        const auto& settings = common::EnUsFormatSettings();
        // Each reader gets a fresh line, because reading uses the field up.
        EXPECT_EQ(common::TCSVLine(text, settings, ';').GetInt(), c.asInt);
        EXPECT_DOUBLE_EQ(common::TCSVLine(text, settings, ';').GetFloat(), c.asFloat);
        EXPECT_EQ(common::TCSVLine(text, settings, ';').GetChar(), c.asChar);
        EXPECT_EQ(common::TCSVLine(text, settings, ';').GetBool(), c.asBool);
        common::TCSVLine line(text, settings, ';');
        line.GetInt();
        EXPECT_EQ(line.Value(), "rest");  // every reader consumes one field
    }
}

TEST(CsvLine, FloatsFollowTheGivenDecimalSeparator) {
    EXPECT_DOUBLE_EQ(common::TCSVLine("1.5", common::EnUsFormatSettings(), ';').GetFloat(), 1.5);
    // A point is no decimal separator here, so the whole field fails and gives 0.0, not 1.0.
    EXPECT_DOUBLE_EQ(common::TCSVLine("1.5", CommaDecimal(), ';').GetFloat(), 0.0);
    EXPECT_DOUBLE_EQ(common::TCSVLine("1,5", CommaDecimal(), ';').GetFloat(), 1.5);
    // With ',' as delimiter too, the field ends before any decimal comma.
    common::TCSVLine line("3,25", CommaDecimal(), ',');
    // "3,25" is cut into "3" and "25" before any number is converted.
    EXPECT_DOUBLE_EQ(line.GetFloat(), 3.0);
    EXPECT_EQ(line.GetInt(), 25);
}

}  // namespace
