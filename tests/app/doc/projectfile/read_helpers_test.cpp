/*
 * Checks the small readers that the block parsers build on: attributes, times, column lists, dates
 * and kind characters. A test puts a recording tokenizer on a short text, calls a reader and
 * compares, as the case needs, the value, the recorded errors and the token on which the reader
 * stopped. The stop token matters because the next reader carries on from there. Tests that tie
 * calendar fields to a number of seconds pin the time zone first, since the conversions work in
 * local time.
 */
#include "app/doc/projectfile/read_helpers.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "app/doc/projectfile/project_text.h"
#include "projectfile_test_support.h"

namespace {

using pftest::RecordingLexic;
using pftest::ScopedTimeZone;

using pftest::Start;

// Names the current token without advancing, so a table can state where a reader stopped. A real
// number gives just "real": after the integer reader has refused "W = 3.5" the result is "real",
// not the value.
std::string Rest(c_Lexic& lex) {
    switch (lex.Token()) {
        case c_Token::SY_EOF:
            return "eof";
        case c_Token::SY_IDENT:
            return lex.TextValue();
        case c_Token::SY_INTEGER:
            return std::to_string(lex.IntValue());
        case c_Token::SY_REAL:
            return "real";
        default:
            return c_Lexic::TokenName(lex.Token());
    }
}

TEST(ReadAttributes, TextForms) {
    struct Case {
        const char* text;
        const char* value;
        bool found;
        const char* rest;
    };
    const Case cases[] = {
        {"Name = \"House\"; x", "House", true, "x"},
        {"Name \"House\" x", "House", true, "x"},  // '=' and ';' are optional
        {"Name = ; x", "", false, "x"},            // no string: nothing taken
        {"Info = \"a\"; x", "", false, "Info"},    // another name: nothing consumed
        {"; x", "", false, "x"},                   // the ';' is accepted in every case
    };
    for (const Case& c : cases) {
        auto lex = Start(c.text);
        // The preset shows whether the reader wrote to its output: without a string after the
        // name, "old" has to survive.
        std::string out = "old";
        EXPECT_EQ(ReadTextAttributeTo("Name", out, *lex), c.found) << c.text;
        EXPECT_EQ(out, c.found ? c.value : "old") << c.text;
        EXPECT_EQ(Rest(*lex), c.rest) << c.text;
        // The first tokenizer has already moved on, so the returning form gets a fresh one. It has
        // no output to leave alone and answers "not found" with an empty string, which is why the
        // table holds "" in those rows.
        auto again = Start(c.text);
        EXPECT_EQ(ReadTextAttribute("Name", *again), c.value) << c.text;
        EXPECT_TRUE(lex->errors.empty()) << c.text;
    }
}

TEST(ReadAttributes, NumbersTakeTheirOwnKindOnly) {
    struct Case {
        const char* text;
        bool isFloat;
        bool found;
        double value;
        const char* rest;
    };
    // 7 is the preset of both outputs, so a row with found = false and value 7 means the output
    // was left untouched. In those rows the name and the '=' are consumed, but the number of the
    // wrong kind stays as the current token.
    const Case cases[] = {
        {"W = 3; x", false, true, 3, "x"},
        {"W = -3; x", false, true, -3, "x"},  // written with a sign, read with it
        {"W = 3.5; x", false, false, 7, "real"},
        {"W = 1.25; x", true, true, 1.25, "x"},
        {"W = -1.50; x", true, true, -1.5, "x"},
        {"W = 1; x", true, false, 7, "1"},  // an integer is no erection factor
    };
    for (const Case& c : cases) {
        auto lex = Start(c.text);
        if (c.isFloat) {
            float out = 7.0f;
            EXPECT_EQ(ReadFloatAttribute("W", out, *lex), c.found) << c.text;
            EXPECT_FLOAT_EQ(out, float(c.value)) << c.text;
        } else {
            std::int32_t out = 7;
            EXPECT_EQ(ReadIntAttribute("W", out, *lex), c.found) << c.text;
            EXPECT_EQ(out, int(c.value)) << c.text;
        }
        EXPECT_EQ(Rest(*lex), c.rest) << c.text;
        EXPECT_TRUE(lex->errors.empty()) << c.text;
    }
}

TEST(ReadTimeAttribute, ReadsTheWrittenFormAsLocalTime) {
    // POSIX counts offsets west of Greenwich as positive, so CET-1 is one hour ahead of UTC. In
    // July the summer rule makes it two.
    ScopedTimeZone cest("CET-1CEST,M3.5.0,M10.5.0/3");
    auto lex = Start("Created = 2022-07- 5 09:03:07; // YMD HMS\nx");
    std::int64_t t = 0;
    ReadTimeAttribute(*lex, t, "Created");
    // 09:03:07 summer time is 07:03:07 UTC on 5 July 2022, which is 1657004587. Reading the fields
    // as UTC would give 7200 more.
    EXPECT_EQ(t, 1657004587);
    EXPECT_EQ(DateTimeText(t), "2022-07- 5 09:03:07");
    EXPECT_EQ(Rest(*lex), "x");
    EXPECT_TRUE(lex->errors.empty());
}

TEST(ReadTimeAttribute, MissingNameGivesNow) {
    auto lex = Start("Modified = 2022-07- 5 09:03:07;");
    std::int64_t t = 0;
    // The clock may tick during the call, so the result is held between a time taken before and
    // one taken after it.
    const std::int64_t before = std::time(nullptr);
    ReadTimeAttribute(*lex, t, "Created");
    EXPECT_GE(t, before);
    EXPECT_LE(t, std::time(nullptr));
    EXPECT_EQ(Rest(*lex), "Modified");
}

TEST(ReadTimeAttribute, MissingTimeNumbersAreZero) {
    ScopedTimeZone utc("UTC0");
    auto lex = Start("Created = 2022-07-05;");
    std::int64_t t = 0;
    ReadTimeAttribute(*lex, t, "Created");
    EXPECT_EQ(DateTimeText(t), "2022-07- 5 00:00:00");
}

TEST(ReadTimeAttribute, OutOfRangeThrows) {
    // Each text has exactly one field just outside its range, so a single missing check makes its
    // own row fail.
    const char* texts[] = {
        "Created = 1899-12-31 10:00:00;", "Created = 2022-13-01 10:00:00;",
        "Created = 2022-01-32 10:00:00;", "Created = 2022-01-00 10:00:00;",
        "Created = 2022-01-01 24:00:00;", "Created = 2022-01-01 10:60:00;",
        "Created = 2022-01-01 10:00:60;",
    };
    for (const char* text : texts) {
        auto lex = Start(text);
        std::int64_t t = 5;
        EXPECT_THROW(ReadTimeAttribute(*lex, t, "Created"), ProjectFileError) << text;
        // The range check comes before the assignment: a caller that catches the exception still
        // has its old value.
        EXPECT_EQ(t, 5) << text;
    }
}

TEST(SkipColumnList, SkipsHeadersOfEveryShape) {
    struct Case {
        const char* text;
        int rest;
    };
    const Case cases[] = {
        // On the '(' of the header: the whole header.
        {"(A,B(C,D(E)),(F,G),H) {", c_Token::SY_LBRACE},
        // On the first name inside: stops before the closing ')'.
        {"A,B(C),(D,E) ) {", c_Token::SY_RPAREN},
        {"{", c_Token::SY_LBRACE},
    };
    for (const Case& c : cases) {
        auto lex = Start(c.text);
        SkipColumnList(*lex);
        EXPECT_EQ(lex->Token(), c.rest) << c.text;
        EXPECT_TRUE(lex->errors.empty()) << c.text;
    }
}

TEST(SkipColumnList, DeepNestingIsAnErrorNotAStackOverflow) {
    // No parenthesis is ever closed here. A reader that recursed once per '(' without a limit
    // would need 200000 stack frames.
    auto lex = Start(std::string(200000, '('));
    SkipColumnList(*lex);
    ASSERT_FALSE(lex->errors.empty());
    // Errors are recorded as "number@line", so the first two characters fix the number 6 and leave
    // the line open.
    EXPECT_EQ(lex->errors.front().substr(0, 2), "6@");
}

TEST(ReadDate, FormsAndNormalisation) {
    ScopedTimeZone utc("UTC0");
    struct Case {
        const char* text;
        std::int64_t noon;
    };
    // The dates stand for noon UTC. A day of 1 to 31 is accepted whatever the month and then
    // carried over: February 2022 has 28 days, so day 31 becomes 3 March, and with 29 days in 2024
    // it becomes 2 March.
    const Case cases[] = {
        {"05 07 2022", 1657022400}, {"05-07-2022", 1657022400},
        {"5,7,2022", 1657022400},   {"31 02 2022", 1646308800},  // 3 March
        {"31 02 2024", 1709380800},                              // leap year: 2 March
    };
    for (const Case& c : cases) {
        auto lex = Start(c.text);
        EXPECT_EQ(ReadDate(*lex), c.noon) << c.text;
        EXPECT_TRUE(lex->errors.empty()) << c.text;
    }
}

TEST(ReadDate, OutOfRangeThrowsAndEarlierErrorsGiveTheFallback) {
    for (const char* text : {"05 07 1899", "00 07 2022", "32 07 2022", "05 13 2022"}) {
        auto lex = Start(text);
        EXPECT_THROW(ReadDate(*lex), ProjectFileError) << text;
    }
    ScopedTimeZone utc("UTC0");
    auto lex = Start("05 07 1899");
    // The same text threw in the loop above. Once the tokenizer has an error on record, the range
    // is no longer judged and noon of 1 January 2002 comes back instead.
    lex->Error(c_Lexic::ERR_DESCRIPTION);
    EXPECT_EQ(DateText(ReadDate(*lex), "%d %m %Y %H"), "01 01 2002 12");
    // A number missing in the date is a reported error, not a range failure.
    auto broken = Start("05 x 2022");
    EXPECT_EQ(DateText(ReadDate(*broken), "%d %m %Y"), "01 01 2002");
    EXPECT_EQ(broken->errors.size(), 1u);
    // "5.7" is one real number to the tokenizer: an error, not a date.
    auto points = Start("5.7.2022");
    EXPECT_EQ(DateText(ReadDate(*points), "%d %m %Y"), "01 01 2002");
    EXPECT_EQ(points->errors.size(), 1u);
}

TEST(ReadKindCharacter, EmptyStringIsNul) {
    auto lex = Start("'\\0' 'H' 'ab' x");
    EXPECT_EQ(ReadKindCharacter(*lex), '\0');
    EXPECT_EQ(ReadKindCharacter(*lex), 'H');
    EXPECT_TRUE(lex->errors.empty());
    // With two characters the first one is still returned, next to the error.
    EXPECT_EQ(ReadKindCharacter(*lex), 'a');
    EXPECT_EQ(lex->errors.size(), 1u);  // two characters: error 10
    EXPECT_EQ(ReadKindCharacter(*lex), '\0');
    EXPECT_EQ(lex->errors.size(), 2u);  // no string at all
}

}  // namespace
