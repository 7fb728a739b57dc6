#include "app/doc/projectfile/project_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "projectfile_test_support.h"

namespace {

using pftest::RecordingLexic;
using pftest::ScopedTimeZone;

// What the tokenizer reads back from a quoted text.
std::string ScanString(const std::string& quoted) {
    RecordingLexic lex(quoted);
    lex.NextToken();
    EXPECT_EQ(lex.Token(), c_Token::SY_STRING) << quoted;
    std::string text = lex.TextValue();
    lex.NextToken();
    EXPECT_EQ(lex.Token(), c_Token::SY_EOF) << quoted;
    EXPECT_TRUE(lex.errors.empty()) << quoted;
    return text;
}

TEST(QuoteText, ChoosesTheQuoteAndEscapes) {
    struct Case {
        std::string text;
        std::string written;
    };
    const Case cases[] = {
        {"ab", "\"ab\""},
        {"", "\"\""},
        {"say \"hi\"", "'say \"hi\"'"},          // double quotes only: single quotes
        {"it's \"x\"", "\"it's \\\"x\\\"\""},    // both: double quotes, escaped
        {"it's", "\"it's\""},                    // the other quote stays bare
        {"a\nb\r\tc", "\"a\\nb\\r\\tc\""},       // one line
        {"back\\slash", "\"back\\\\slash\""},    // the backslash is escaped
        {"'\\\"", "\"'\\\\\\\"\""},              // both quotes and a backslash
        {"M\xC3\xBCller", "\"M\xC3\xBCller\""},  // UTF-8 bytes as they are
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QuoteText(c.text), c.written) << c.text;
        EXPECT_EQ(ScanString(c.written), c.text) << c.written;
    }
}

TEST(QuoteText, NulIsWrittenAsEscape) {
    // The tokenizer drops "\0", as it always did; the writer keeps the text
    // on one line and the rest of the file intact.
    const std::string text("a\0b", 3);
    EXPECT_EQ(QuoteText(text), "\"a\\0b\"");
    EXPECT_EQ(ScanString(QuoteText(text)), "ab");
}

TEST(QuoteChar, EveryCharacterReadsBack) {
    struct Case {
        char c;
        const char* written;
    };
    const Case cases[] = {
        {'H', "'H'"},    {' ', "' '"},    {'\t', "'\\t'"},  {'\n', "'\\n'"},
        {'\r', "'\\r'"}, {'\'', "'\\''"}, {'\\', "'\\\\'"}, {'"', "'\"'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QuoteChar(c.c), c.written);
        EXPECT_EQ(ScanString(c.written), std::string(1, c.c)) << c.written;
    }
    EXPECT_EQ(QuoteChar('\0'), "'\\0'");
    EXPECT_EQ(ScanString("'\\0'"), "");  // read back by the kind reader as NUL
}

TEST(DateTimeText, PadsTheDayWithABlank) {
    {
        ScopedTimeZone utc("UTC0");
        EXPECT_EQ(DateTimeText(1657011787), "2022-07- 5 09:03:07");
        EXPECT_EQ(DateTimeText(0), "1970-01- 1 00:00:00");
    }
    {
        // Local time: the same clock reading two hours earlier in UTC.
        ScopedTimeZone cest("CET-1CEST,M3.5.0,M10.5.0/3");
        EXPECT_EQ(DateTimeText(1657004587), "2022-07- 5 09:03:07");
    }
}

TEST(DateTimeText, UnconvertibleTimeKeepsItsShape) {
    EXPECT_EQ(DateTimeText(std::numeric_limits<std::int64_t>::max()), "   0-00- 0 -1:-1:-1");
}

TEST(DateText, FormatsLocalDay) {
    ScopedTimeZone utc("UTC0");
    EXPECT_EQ(DateText(1657022400, "%d %m %Y"), "05 07 2022");
    EXPECT_EQ(DateText(std::numeric_limits<std::int64_t>::max(), "%d %m %Y"), "");
}

TEST(FileMillimetres, RoundsHalfUpAndSaturates) {
    EXPECT_EQ(FileMillimetres(1.2345f), 1235);  // 1234.5 rounds up
    EXPECT_FLOAT_EQ(FromFileMillimetres(1235), 1.235f);
    EXPECT_EQ(FileMillimetres(-0.0015), -1);  // floor(-1.5 + 0.5)
    EXPECT_EQ(FileMillimetres(90.0f), 90000);
    EXPECT_EQ(FileMillimetres(std::nan("")), 0);
    EXPECT_EQ(FileMillimetres(1e30), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(FileMillimetres(-1e30), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(FileMillimetres(std::numeric_limits<double>::infinity()),
              std::numeric_limits<std::int32_t>::max());
}

TEST(RealText, WritesOnlyWhatTheTokenizerReads) {
    struct Case {
        const char* format;
        double v;
        const char* text;
    };
    const Case cases[] = {
        {"%.3f", 1.5, "1.500"},         {"%.3f", -0.0004, "-0.000"},
        {"%g", 0.365f, "0.365"},        {"%g", 2.0, "2"},
        {"%g", 1e-5, "1.0e-05"},  // "%g" alone would give 1e-05
        {"%.5g", 100000.0, "1.0e+05"},  {"%.5g", 123456.0, "1.2346e+05"},
        {"%.5g", 12.34567, "12.346"},   {"%e", 0.25, "2.500000e-01"},
        {"%.2f", std::nan(""), "0.00"}, {"%g", std::numeric_limits<double>::infinity(), "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RealText(c.format, c.v), c.text) << c.format << " " << c.v;
        RecordingLexic lex(c.text);
        lex.NextToken();
        const double back = lex.ReadReal();
        EXPECT_EQ(lex.Token(), c_Token::SY_EOF) << c.text;
        EXPECT_TRUE(lex.errors.empty()) << c.text;
        EXPECT_EQ(RealText(c.format, back), c.text) << "stable after reading back";
    }
}

}  // namespace
