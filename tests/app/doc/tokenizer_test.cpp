/*
 * Runs the scanner over short inputs and checks what comes back: tokens, values, errors with their
 * lines, line counts and byte offsets. Most tests repeat an input with several read sizes and
 * expect the same result, so a token cut by a buffer refill must not differ from one read whole. A
 * subclass stores errors in lists, and Describe turns the current token into a short string that
 * tables can compare. The scanner holds one current token: NextToken must load the first before a
 * value reader, Accept or Expect is called, and Describe then shows where that call stopped.
 */
#include "app/doc/tokenizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/numbers.h"
#include "platform/ui/message_box.h"

namespace {

// Records every error as "number@line".
class RecordingLexic : public c_MemoryLexic {
public:
    using c_MemoryLexic::c_MemoryLexic;
    // Entry i of both lists belongs to the same error; the tables compare the compact form, while
    // single tests also check the wording.
    void ReportError(int number, int line, const std::string& text) override {
        errors.push_back(std::to_string(number) + "@" + std::to_string(line));
        texts.push_back(text);
    }
    std::vector<std::string> errors;
    std::vector<std::string> texts;
};

// Looks at the current token without moving on, so it can follow a reader call to show which token
// that call left.
std::string Describe(const c_Lexic& lex) {
    switch (lex.Token()) {
        case c_Token::SY_IDENT:
            return "id:" + lex.TextValue();
        case c_Token::SY_STRING:
            return "str:" + lex.TextValue();
        case c_Token::SY_INTEGER:
            return "int:" + std::to_string(lex.IntValue());
        case c_Token::SY_REAL:
            // Ten significant digits without trailing zeros: 3.25e-2 gives "real:0.0325" and "2."
            // gives "real:2".
            return "real:" + platform::CFormat("%.10g", lex.RealValue());
        case c_Token::SY_NONE:
            return "none";
        case c_Token::SY_EOF:
            return "eof";
        default:
            // Takes the character between the quotes of a name such as '}', so a token whose name
            // is not a quoted mark needs a case of its own above.
            return c_Lexic::TokenName(lex.Token()).substr(1, 1);  // the punctuation mark
    }
}

struct Scanned {
    std::vector<std::string> tokens;
    std::vector<std::string> errors;
    int lines;
};

Scanned ScanAll(const std::string& input, int chunk) {
    RecordingLexic lex(input, chunk);
    Scanned out;
    // A scanner that never reaches the end stops here after 10000 tokens, and the token list then
    // fails to match instead of the test hanging.
    for (int guard = 0; guard < 10000; ++guard) {
        lex.NextToken();
        out.tokens.push_back(Describe(lex));
        if (lex.Token() == c_Token::SY_EOF) break;
    }
    // This extra call comes before the errors are copied, so an error raised by reading past the
    // end would show up in the comparison too.
    EXPECT_EQ(lex.NextToken(), c_Token::SY_EOF) << "end of file repeats";
    out.errors = lex.errors;
    out.lines = lex.LineCount();
    return out;
}

// Whole buffer, one byte per read (every refill path) and an odd chunk size.
constexpr int kChunks[] = {0, 1, 7};

struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> tokens;
    std::vector<std::string> errors;
    int lines;
};

std::vector<Case> Cases() {
    // Longer than the 255 characters an identifier token holds; a string must still arrive as one
    // token.
    const std::string s600(600, 'x');
    const std::string id300(300, 'a');
    // Each token list ends in "eof" because ScanAll keeps the end token. Hex digits fill 32 signed
    // bits, so $FFFFFFFF is -1, while a large decimal stops at 2147483647 without an error. A bad
    // binary digit is reported and dropped: 0i102 gives binary 10, which is 2. CR LF is one line
    // end, but LF CR is two, hence 5 in "line ends".
    return {
        {"empty", "", {"eof"}, {}, 0},
        {"blanks only", " \t \x01 ", {"eof"}, {}, 0},
        {"assignment", "abc_1 = 12;", {"id:abc_1", "=", "int:12", ";", "eof"}, {}, 0},
        {"underscores and reals",
         "1_000 1_000.5 3.25e-2 2. 7.5E+1 1.e2",
         {"int:1000", "real:1000.5", "real:0.0325", "real:2", "real:75", "real:100", "eof"},
         {},
         0},
        {"prefixed numbers",
         "$1F 0x1f 0X1F 0o17 0i101 $FFFFFFFF",
         {"int:31", "int:31", "int:31", "int:15", "int:5", "int:-1", "eof"},
         {},
         0},
        {"lone dollar", "$", {"int:0", "eof"}, {"1@1"}, 0},
        {"binary with bad digit", "0i102 x", {"int:2", "id:x", "eof"}, {"2@1"}, 0},
        {"double point", "1..5", {"int:1", ".", ".", "int:5", "eof"}, {}, 0},
        {"exponent needs a point", "15e3", {"int:15", "id:e3", "eof"}, {}, 0},
        {"e without exponent", "2.5east", {"real:2.5", "id:east", "eof"}, {}, 0},
        {"punctuation",
         "(){}[],;=+-:.",
         {"(", ")", "{", "}", "[", "]", ",", ";", "=", "+", "-", ":", ".", "eof"},
         {},
         0},
        {"comment", "a // comment words\nb", {"id:a", "id:b", "eof"}, {}, 1},
        {"comment with CR LF", "// c\r\nx", {"id:x", "eof"}, {}, 1},
        {"comment at end", "a // x", {"id:a", "eof"}, {}, 0},
        {"single slash", "a / b", {"id:a", "none", "id:b", "eof"}, {}, 0},
        {"other characters", "a~b#\xe4", {"id:a", "none", "id:b", "none", "none", "eof"}, {}, 0},
        {"line ends", "a\r\nb\rc\nd\n\r", {"id:a", "id:b", "id:c", "id:d", "eof"}, {}, 5},
        {"escapes",
         "\"a\\tb\\\"c\\\\d\\0e\\zf\\ng\\'h\\r\\b\"",
         {"str:a\tb\"c\\def\ng'h\r\b", "eof"},
         {},
         0},
        {"both quotes", "'it' 'a\"b' \"c'd\"", {"str:it", "str:a\"b", "str:c'd", "eof"}, {}, 0},
        {"line break in string",
         "\"ab\r\ncd\" x",
         {"str:ab\r\ncd", "id:x", "eof"},
         {"4@1", "4@1"},
         0},
        {"escaped line feed", "\"a\\\nb\"", {"str:a\nb", "eof"}, {"4@1"}, 0},
        {"string to end of input", "\"abc", {"str:abc", "eof"}, {}, 0},
        {"backslash at end of input", "\"abc\\", {"str:abc", "eof"}, {}, 0},
        {"long string", "\"" + s600 + "\";", {"str:" + s600, ";", "eof"}, {}, 0},
        {"long string with escapes",
         "\"" + std::string(254, 'y') + "\\n\\t" + std::string(300, 'z') + "\"",
         {"str:" + std::string(254, 'y') + "\n\t" + std::string(300, 'z'), "eof"},
         {},
         0},
        {"identifier longer than the window",
         id300,
         {"id:" + std::string(255, 'a'), "id:" + std::string(44, 'a'), "eof"},
         {},
         0},
        {"errors carry their line",
         "a\n\"x\ny\"\n0i12",
         {"id:a", "str:x\ny", "int:1", "eof"},
         {"4@2", "2@3"},
         2},
        {"large decimal saturates", "99999999999", {"int:2147483647", "eof"}, {}, 0},
    };
}

TEST(Tokenizer, TableOfInputsWithEveryRefillPath) {
    for (const Case& c : Cases()) {
        for (const int chunk : kChunks) {
            // The same three checks serve all rows, so a failure needs the row's name and the
            // chunk size to be found.
            SCOPED_TRACE(std::string(c.name) + ", chunk " + std::to_string(chunk));
            const Scanned got = ScanAll(c.input, chunk);
            EXPECT_EQ(got.tokens, c.tokens);
            EXPECT_EQ(got.errors, c.errors);
            EXPECT_EQ(got.lines, c.lines);
        }
    }
}

// Offsets count from the start of the input, not of the buffer. CR LF takes bytes 6 and 7, the
// string counts from its opening quote at 10, and the 14 bytes up to the blank after it plus 400
// more put z at 414.
TEST(Tokenizer, TokenOffsetsCountBytesOfTheStream) {
    const std::string input = "ab  cd\r\n  \"q\" " + std::string(400, ' ') + "z";
    for (const int chunk : kChunks) {
        RecordingLexic lex(input, chunk);
        std::vector<std::uint64_t> offsets;
        while (lex.NextToken() != c_Token::SY_EOF) offsets.push_back(lex.TokenOffset());
        EXPECT_EQ(offsets, (std::vector<std::uint64_t>{0, 4, 10, 414})) << chunk;
    }
}

TEST(Tokenizer, ValueReaders) {
    enum class Op { Integer, Real, Character, Bracket };
    struct ReaderCase {
        const char* input;
        Op op;
        // A double holds every 32-bit integer exactly, so one field serves all four readers and
        // can be compared with EXPECT_EQ.
        double expected;
        std::vector<std::string> errors;
        std::string next;  // the token after the call
    };
    const std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    const std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    // The sign is a token of its own, so 2147483648 is in range only after a minus; beyond the
    // range ReadInteger clamps and reports 11, which the plain scan does not. A token of the wrong
    // kind gives 0, an error and no move. ReadBracketCount treats the bracket as optional: "{"
    // gives 0 without an error, and a missing ']' is reported but the 3 is kept.
    const ReaderCase cases[] = {
        {"42;", Op::Integer, 42, {}, ";"},
        {"-7;", Op::Integer, -7, {}, ";"},
        {"-2147483648;", Op::Integer, kMin, {}, ";"},
        {"2147483647;", Op::Integer, kMax, {}, ";"},
        {"2147483648;", Op::Integer, kMax, {"11@1"}, ";"},
        {"99999999999;", Op::Integer, kMax, {"11@1"}, ";"},
        {"-99999999999;", Op::Integer, kMin, {"11@1"}, ";"},
        {"$123456789;", Op::Integer, -1, {"11@1"}, ";"},
        {"abc", Op::Integer, 0, {"10003@1"}, "id:abc"},
        {"-3 x", Op::Real, -3.0, {}, "id:x"},
        {"-2.5e1", Op::Real, -25.0, {}, "eof"},
        {"-2147483648", Op::Real, -2147483648.0, {}, "eof"},
        {"x", Op::Real, 0.0, {"10004@1"}, "id:x"},
        {"\"\\t\";", Op::Character, 9, {}, ";"},
        {"\"\";", Op::Character, 0, {"9@1"}, ";"},
        {"\"ab\";", Op::Character, 'a', {"10@1"}, ";"},
        {"5", Op::Character, 0, {"10002@1"}, "int:5"},
        {"[3] {", Op::Bracket, 3, {}, "{"},
        {"{", Op::Bracket, 0, {}, "{"},
        {"[3 {", Op::Bracket, 3, {"10010@1"}, "{"},
    };
    for (const auto& c : cases) {
        for (const int chunk : kChunks) {
            SCOPED_TRACE(std::string(c.input) + ", chunk " + std::to_string(chunk));
            RecordingLexic lex(c.input, chunk);
            lex.NextToken();
            double got = 0;
            switch (c.op) {
                case Op::Integer:
                    got = lex.ReadInteger();
                    break;
                case Op::Real:
                    got = lex.ReadReal();
                    break;
                case Op::Character:
                    got = lex.ReadCharacter();
                    break;
                case Op::Bracket:
                    got = lex.ReadBracketCount();
                    break;
            }
            EXPECT_EQ(got, c.expected);
            EXPECT_EQ(lex.errors, c.errors);
            EXPECT_EQ(Describe(lex), c.next);
            // The override of ReportError does not call the base class, so the count has to be
            // kept outside that method.
            EXPECT_EQ(lex.ErrorCount(), static_cast<int>(c.errors.size()));
        }
    }
}

TEST(Tokenizer, ReadRealAfterMinusOnBadTokenGivesNegativeZero) {
    RecordingLexic lex("-x");
    lex.NextToken();
    const double v = lex.ReadReal();
    EXPECT_EQ(v, 0.0);
    // -0.0 equals 0.0, so only the sign bit shows that the minus was applied to the fallback
    // value.
    EXPECT_TRUE(std::signbit(v));
}

TEST(Tokenizer, ExpectReportsTokenNameAndStays) {
    RecordingLexic lex(") x");
    lex.NextToken();
    EXPECT_FALSE(lex.Expect(c_Token::SY_RBRACE));
    EXPECT_EQ(lex.errors, std::vector<std::string>{"10008@1"});
    EXPECT_EQ(lex.texts, std::vector<std::string>{"Expecting '}'"});
    EXPECT_EQ(lex.Token(), c_Token::SY_RPAREN);
    // A failed Accept must leave ')' current, or the Expect below would fail.
    EXPECT_FALSE(lex.Accept(c_Token::SY_COMMA));
    // A successful Expect also loads the following token, so x is current without a NextToken.
    EXPECT_TRUE(lex.Expect(c_Token::SY_RPAREN));
    EXPECT_EQ(Describe(lex), "id:x");
}

TEST(Tokenizer, TextsOfErrorsAndTokens) {
    EXPECT_EQ(c_Lexic::ErrorText(2), "extra garbadge on line (collecting digits)");
    EXPECT_EQ(c_Lexic::ErrorText(999), "extra garbage (EOF expected)");
    EXPECT_EQ(c_Lexic::ErrorText(12), "");
    // A number without a name gives a placeholder that contains it, not an empty string.
    EXPECT_EQ(c_Lexic::TokenName(0), "(??? sy = 0)");
    // A real number is named in the texts a user reads ("Expecting real
    // constant"), not shown as a code.
    EXPECT_EQ(c_Lexic::TokenName(4), "real constant");
    RecordingLexic lex("x");
    lex.NextToken();
    EXPECT_EQ(lex.ReadReal(), 0.0);
    EXPECT_EQ(lex.texts, std::vector<std::string>{"Expecting real constant"});
    EXPECT_EQ(c_Lexic::TokenName(18), "EOF");
    EXPECT_EQ(c_Lexic::TokenName(77), "(??? sy = 77)");
}

// The count passed to ReadHexBytes works both ways: on entry it is the most bytes to keep, on
// return the number kept. For ",0a1bFF;" with 2 declared, two bytes are kept and the third pair is
// still consumed, so ';' comes next.
TEST(Tokenizer, HexBytes) {
    struct HexCase {
        std::string input;  // the reader has just read the ',' before the data
        int declared;
        std::vector<std::uint8_t> bytes;
        std::string next;
    };
    std::string longHex;
    std::vector<std::uint8_t> longBytes;
    // 1000 bytes make 2000 digits, enough to cross refills, and i % 256 covers each byte value,
    // zero included.
    for (int i = 0; i < 1000; ++i) {
        longHex += platform::CFormat("%02x", i % 256);
        longBytes.push_back(static_cast<std::uint8_t>(i % 256));
    }
    const HexCase cases[] = {
        {",0a1bFF;", 3, {0x0a, 0x1b, 0xff}, ";"},
        {",0a1bFF;", 2, {0x0a, 0x1b}, ";"},  // further pairs read and dropped
        {",abc;", 5, {0xab}, ";"},           // a lone digit is dropped
        {",0a1b;", 0, {}, ";"},              // nothing kept
        {",4000000000000040;", 8, {0x40, 0, 0, 0, 0, 0, 0, 0x40}, ";"},  // no overflow error
        {"," + longHex + ";", 1000, longBytes, ";"},
        {",;", 4, {}, ";"},
    };
    for (const auto& c : cases) {
        for (const int chunk : kChunks) {
            SCOPED_TRACE(c.input.substr(0, 20) + ", chunk " + std::to_string(chunk));
            RecordingLexic lex(c.input, chunk);
            lex.NextToken();
            ASSERT_TRUE(lex.Accept(c_Token::SY_COMMA));
            int count = c.declared;
            const auto bytes = lex.ReadHexBytes(count);
            EXPECT_EQ(bytes, c.bytes);
            EXPECT_EQ(count, static_cast<int>(c.bytes.size()));
            // The data is read past the token scan, so the token behind it has to be loaded before
            // Describe.
            lex.NextToken();
            EXPECT_EQ(Describe(lex), c.next);
            EXPECT_TRUE(lex.errors.empty());
        }
    }
}

TEST(Tokenizer, HexBytesNeverReserveTheDeclaredCount) {
    RecordingLexic lex(",0a0b;");
    lex.NextToken();
    // This call already scans the leading 0 of the data as a token. Both pairs are still returned,
    // so ReadHexBytes starts at the current token, not behind it.
    lex.NextToken();
    int count = 2000000000;
    const auto bytes = lex.ReadHexBytes(count);
    EXPECT_EQ(count, 2);
    // The buffer must grow with the data found; reserving by the declared count would ask for
    // 2000000000 bytes to hold two.
    EXPECT_LT(bytes.capacity(), 64u);
}

TEST(Tokenizer, FileScannerShowsOnlyTheFirstTwoErrors) {
    // Has to exist before the scan, since myLexic opens its message boxes while NextToken runs.
    platform::ScopedHeadlessMessageBoxes boxes;
    std::istringstream in("0i12\n0i13\n$\n");
    myLexic lex(in, "Projekt.tkp");
    while (lex.NextToken() != c_Token::SY_EOF) {
    }
    // Counting goes on after the boxes stop: three errors, two boxes.
    EXPECT_EQ(lex.ErrorCount(), 3);
    const auto shown = boxes->Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, "Warnung!");
    EXPECT_EQ(shown[0].text,
              "Fehler beim Lesen der Tekrin-Datei 'Projekt.tkp':\r\nFehler 2 in Zeile 1\n"
              "extra garbadge on line (collecting digits)");
    EXPECT_NE(shown[1].text.find("Fehler 2 in Zeile 2\n"), std::string::npos);
}

}  // namespace
