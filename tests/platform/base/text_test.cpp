/*
 * Checks the conversions between UTF-8, UTF-16 and Windows-1252, the UTF-8 validity checks and the
 * ASCII case helpers against fixed byte strings. Bytes that cannot be decoded must turn into
 * U+FFFD, or into a question mark on the way to Windows-1252, and never stop a conversion.
 * IsValidUtf8 is first tested on its own and then serves as the yardstick for Utf8Check, which
 * reads the same text in pieces. The tests share only one constant, so they can run in any order.
 */
#include "platform/base/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace platform;

// U+FFFD in UTF-8: its bits 1111 111111 111101 fill three bytes as EF BF BD.
const std::string kReplacement = "\xEF\xBF\xBD";

TEST(Text, Utf8AndUtf16RoundTripIncludingSurrogatePairs) {
    // One character of each encoded length, 1 + 2 + 3 + 4 = 10 bytes, so each length is converted
    // in both directions.
    const std::string utf8 = "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80";  // a ä € U+1F600
    const std::u16string utf16 = u"a\u00E4\u20AC\U0001F600";
    EXPECT_EQ(Utf8ToUtf16(utf8), utf16);
    EXPECT_EQ(utf16.size(), 5u);  // the emoji takes a surrogate pair
    EXPECT_EQ(Utf16ToUtf8(utf16), utf8);
    EXPECT_EQ(Utf8ToUtf16(""), u"");
}

TEST(Text, InvalidUtf8BecomesOneReplacementPerBadSequence) {
    struct Case {
        std::string in;
        std::u16string out;
    };
    // A sequence that was well-formed until it broke off counts as one error: E2 82 gives one
    // U+FFFD. A byte that cannot follow its lead ends the sequence at once: after E0 only A0 to BF
    // may come, so E0 80 AF gives three. Some literals are split because a hex escape takes in all
    // hex digits after it, and "\x82a" would be a single escape.
    const Case cases[] = {
        {"x\xC3", u"x\uFFFD"},  // truncated at the end
        {"\xE2\x82"
         "a",
         u"\uFFFDa"},                                       // truncated before ASCII
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong '/'
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},            // overlong, three bytes
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\x80"
         "b",
         u"\uFFFDb"},  // lone continuation byte
        {"\xFF", u"\uFFFD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.in), c.out) << c.in;
        // The converter and the check must agree: input that needs a replacement is not valid
        // UTF-8.
        EXPECT_FALSE(IsValidUtf8(c.in)) << c.in;
    }
}

TEST(Text, UnpairedSurrogatesInUtf16BecomeReplacement) {
    // Built from a number because a literal may not name a lone surrogate. The "a" after it must
    // survive and not be swallowed as the missing second half.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"a"), kReplacement + "a");
    EXPECT_EQ(Utf16ToUtf8(u"a" + std::u16string(1, char16_t(0xDC00))), "a" + kReplacement);
}

TEST(Text, ValidUtf8IsRecognised) {
    // The edges of the valid range: the empty text, U+FFFF, which is a noncharacter but
    // well-formed, and U+10FFFF, the highest code point.
    for (const std::string s :
         {"", "plain", "\xC3\xA4", "\xEF\xBF\xBF", "\xF4\x8F\xBF\xBF", "\xF0\x9F\x98\x80 ok"}) {
        EXPECT_TRUE(IsValidUtf8(s)) << s;
    }
}

// Long ASCII runs are checked a word at a time: a character before, across
// or after a word's end is judged as on its own.
// A text read in pieces: wherever the pieces are cut (inside a character
// too), the check judges the whole text as IsValidUtf8 does.
TEST(Text, Utf8CheckOfPiecesJudgesTheWholeText) {
    for (const std::string& text :
         {std::string("ab\xC3\xA4z\xF0\x9F\x98\x80.\xE2\x82\xAC"), std::string("x\xE2\x82"),
          std::string("\xC3"), std::string("ok\xC0\xAF"), std::string("\xED\xA0\x80 "),
          std::string("a\xF4\x90\x80\x80"), std::string("\x80tail"), std::string("end\xFF"),
          std::string("\xF0\x9F"), std::string(""), std::string(20, 'a') + "\xC3\xA4"}) {
        const bool valid = IsValidUtf8(text);
        for (size_t a = 0; a <= text.size(); ++a) {
            // With a <= b the text falls into three pieces, some of them empty. A one-byte text is
            // cut at (0,0), (0,1) and (1,1).
            for (size_t b = a; b <= text.size(); ++b) {
                Utf8Check check;
                check.Feed(text.substr(0, a));
                check.Feed(text.substr(a, b - a));
                // An empty piece must neither complete nor discard a character that is still
                // waiting for bytes.
                check.Feed("");
                check.Feed(text.substr(b));
                // Valid() also has to refuse a text that ends inside a character, such as "x"
                // followed by E2 82.
                EXPECT_EQ(check.Valid(), valid) << text << " cut at " << a << " and " << b;
            }
        }
    }
    // Once invalid, it stays so.
    Utf8Check check;
    EXPECT_FALSE(check.Feed("\xFF"));
    EXPECT_FALSE(check.Feed("fine"));
    EXPECT_FALSE(check.Valid());
}

TEST(Text, Utf8ValidityHoldsAtEveryPlaceInALongAsciiText) {
    for (const std::string inner : {"\xC3\xA4", "\xF0\x9F\x98\x80", "\xE2\x82", "\x80", "\xFF",
                                     "\xED\xA0\x80"}) {
        const bool valid = IsValidUtf8(inner);
        // Twenty offsets put the inner bytes at each position of an eight-byte block at least
        // twice.
        for (size_t before = 0; before < 20; ++before) {
            // The tail is empty, shorter than eight bytes, exactly eight, or two blocks and one
            // byte long.
            for (size_t after : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(17)}) {
                const std::string s = std::string(before, 'a') + inner + std::string(after, 'b');
                EXPECT_EQ(IsValidUtf8(s), valid) << before << " " << after;
            }
        }
    }
    EXPECT_TRUE(IsValidUtf8(std::string(4099, 'x')));
    // 4099 is 8 * 512 + 3, so the bad byte lies in the remainder after the last full eight-byte
    // block.
    EXPECT_FALSE(IsValidUtf8(std::string(4099, 'x') + "\xC3"));
}

TEST(Text, Cp1252HighRangeMapsToItsCharacters) {
    // The 0x80-0x9F block differs from Latin-1; the rest equals it.
    const struct {
        unsigned char byte;
        char32_t cp;
    } cases[] = {{0x80, 0x20AC}, {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E}, {0x85, 0x2026},
                 {0x89, 0x2030}, {0x8A, 0x0160}, {0x8C, 0x0152}, {0x8E, 0x017D}, {0x91, 0x2018},
                 {0x93, 0x201C}, {0x96, 0x2013}, {0x97, 0x2014}, {0x99, 0x2122}, {0x9A, 0x0161},
                 {0x9C, 0x0153}, {0x9E, 0x017E}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xC4, 0x00C4},
                 {0xDF, 0x00DF}, {0xE4, 0x00E4}, {0xFF, 0x00FF}, {0x81, 0x0081}, {0x9D, 0x009D}};
    // 81 and 9D have no character in Windows-1252 and are expected to pass through as the control
    // codes with the same numbers.
    for (const auto& c : cases) {
        const std::string utf8 = Cp1252ToUtf8(std::string(1, static_cast<char>(c.byte)));
        const std::u16string utf16 = Utf8ToUtf16(utf8);
        // The expected characters all lie below U+10000, so one UTF-16 unit is the code point
        // itself. The assertion also guards the access to utf16[0].
        ASSERT_EQ(utf16.size(), 1u);
        EXPECT_EQ(static_cast<char32_t>(utf16[0]), c.cp) << std::hex << int(c.byte);
    }
}

TEST(Text, EveryCp1252ByteSurvivesTheRoundTrip) {
    std::string all;
    // The counter is an int because an unsigned char would wrap to 0 before reaching 256.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string utf8 = Cp1252ToUtf8(all);
    EXPECT_TRUE(IsValidUtf8(utf8));
    // This holds only if no two bytes share a character, the unassigned ones included.
    EXPECT_EQ(Utf8ToCp1252(utf8), all);
}

// Each character gives one question mark however many bytes it has: four for U+1F600, two for the
// omega and the single FF make three in all.
TEST(Text, CharactersOutsideCp1252BecomeQuestionMarks) {
    // € ä U+1F600 Ω, then an invalid byte
    EXPECT_EQ(Utf8ToCp1252("\xE2\x82\xAC\xC3\xA4\xF0\x9F\x98\x80\xCE\xA9\xFF"), "\x80\xE4???");
    EXPECT_EQ(Utf8ToCp1252("M\xC3\xBCller"), "M\xFCller");
}

TEST(Text, DecodeTextPrefersUtf8AndFallsBackToCp1252) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // One invalid byte sends the whole text to Windows-1252, not just that byte. The BOM has to go
    // before that, or its three bytes would come out as characters of their own.
    const Case cases[] = {
        {"M\xC3\xBCller", "M\xC3\xBCller"},              // valid UTF-8 stays
        {"\xEF\xBB\xBFM\xC3\xBCller", "M\xC3\xBCller"},  // BOM dropped
        {"M\xFCller", "M\xC3\xBCller"},                  // Windows-1252
        {"\x80 5", "\xE2\x82\xAC 5"},                    // euro sign
        {"\xEF\xBB\xBF"
         "caf\xE9",
         "caf\xC3\xA9"},  // BOM, then 1252 bytes
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeText(c.bytes), c.text) << c.bytes;
}

TEST(Text, AsciiCaseHelpersLeaveOtherBytesAlone) {
    EXPECT_EQ(ToLowerAscii("\xC3\x84"
                           "BC-x"),
              "\xC3\x84"
              "bc-x");
    EXPECT_EQ(ToUpperAscii("\xC3\xA4"
                           "bc-X"),
              "\xC3\xA4"
              "BC-X");
    EXPECT_TRUE(EqualsNoCase("Settings", "SETTINGS"));
    // These are ä and Ä, which differ only in bytes outside A to Z and therefore stay different.
    EXPECT_FALSE(EqualsNoCase("\xC3\xA4", "\xC3\x84"));
    EXPECT_FALSE(EqualsNoCase("abc", "abcd"));
    EXPECT_LT(CompareNoCase("abc", "ABD"), 0);
    // A text that is a prefix of the other sorts first; only the sign of the result counts.
    EXPECT_LT(CompareNoCase("ab", "ABC"), 0);
    EXPECT_GT(CompareNoCase("b", "A"), 0);
    EXPECT_EQ(CompareNoCase("KEY", "key"), 0);
    EXPECT_TRUE(StartsWithNoCase("Software\\Fernwald", "SOFTWARE\\"));
    EXPECT_TRUE(EndsWithNoCase("project.XML", ".xml"));
    // The suffix is longer than the text, which must give false and not a look before its start.
    EXPECT_FALSE(EndsWithNoCase("ml", ".xml"));
}

TEST(Text, OneLineFoldsLineBreaksIntoOneBlank) {
    EXPECT_EQ(OneLine("Rüstbahn 2:\r\n\nwird nicht gerüstet"), "Rüstbahn 2: wird nicht gerüstet");
    // A blank next to the break merges with it, so one blank remains and not two.
    EXPECT_EQ(OneLine("a \nb"), "a b");
    // Breaks at either end vanish without leaving a blank.
    EXPECT_EQ(OneLine("\nx\r"), "x");
}

}  // namespace
