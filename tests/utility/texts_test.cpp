// The text forms of the library: the JSON layout, the host's delimited
// lists, grids as CSV, the host's answers, HTML references of translations
// and script literals of the update check.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "utility/csv_tool.h"
#include "utility/delimited_text.h"
#include "utility/json_helper.h"
#include "utility/json_update.h"
#include "utility/system_admin.h"
#include "utility/translate.h"

namespace {

using fwutil::TJsonHelper;
using Strings = std::vector<std::string>;

// Every line ends in CRLF, each level indents by two spaces, and an object that is a member's
// value opens on its own line below the key.
TEST(JsonHelper, LaysCompactJsonOutOnLines) {
    EXPECT_EQ(TJsonHelper::Format(R"({"a":{"b":1}})"),
              "{\r\n  \"a\":\r\n  {\r\n    \"b\":1\r\n  }\r\n}\r\n");
    // An empty array still takes two lines, and its closing bracket keeps the indentation of the
    // content it lacks.
    EXPECT_EQ(TJsonHelper::Format("[]"), "[\r\n  ]\r\n");
    // Strings pass through unchanged, whatever they hold.
    EXPECT_EQ(TJsonHelper::Format(R"({"k":"a{b,c]\"d\"","e":"x\\"})"),
              "{\r\n  \"k\":\"a{b,c]\\\"d\\\"\",\r\n  \"e\":\"x\\\\\"\r\n}\r\n");
    EXPECT_EQ(TJsonHelper::Format(R"({"current_system":"S","current_detail":""})"),
              "{\r\n  \"current_system\":\"S\",\r\n  \"current_detail\":\"\"\r\n}\r\n");
}

TEST(DelimitedText, EntriesQuotesAndEmptyOnes) {
    using fwutil::SplitDelimited;
    // An empty text has no entries at all, whereas separators outside quotes always give one entry
    // more than their number, so a lone '~' gives two empty ones.
    EXPECT_EQ(SplitDelimited("", '~'), Strings{});
    EXPECT_EQ(SplitDelimited("a~b", '~'), (Strings{"a", "b"}));
    EXPECT_EQ(SplitDelimited("a~~b~", '~'), (Strings{"a", "", "b", ""}));
    EXPECT_EQ(SplitDelimited("~", '~'), (Strings{"", ""}));
    // Quotes around an entry are removed, a separator between them belongs to the entry, and a
    // doubled quote stands for one.
    EXPECT_EQ(SplitDelimited(R"("a~b"~"say ""hi"""~c)", '~'), (Strings{"a~b", "say \"hi\"", "c"}));
    EXPECT_EQ(SplitDelimited(R"(3x|"*3|G"|W1)", '|'), (Strings{"3x", "*3|G", "W1"}));
    using fwutil::SplitTildeList;
    // Unlike SplitDelimited, this list ends at its first empty entry: "a~~b" gives only "a", and
    // the "b" behind the gap is not reached.
    EXPECT_EQ(SplitTildeList(""), Strings{});
    EXPECT_EQ(SplitTildeList("a.zip~b.zip"), (Strings{"a.zip", "b.zip"}));
    EXPECT_EQ(SplitTildeList("a~~b"), (Strings{"a"}));
    EXPECT_EQ(SplitTildeList("a~"), (Strings{"a"}));
}

TEST(CsvExport, SeparatorsDecimalsAndQuotes) {
    using fwutil::GridToCsv;
    struct Case {
        const char* what;
        // Rows are parted by '^' and cells by '~'; both splits honour quotes. A row that begins
        // with a quote is unquoted before its cells are split, so "whole~row" becomes two cells
        // and the text after the closing quote is lost.
        const char* grid;
        const char* separator;
        const char* header;
        // One kind per column: 'f' swaps the decimal separator, 't' leaves the cell alone. The
        // list may be shorter than the row, as in the "comma" case, where the second cell has no
        // kind and stays text.
        const char* kinds;
        // Decimals avoid the column separator: 1.5 becomes 1,5 beside ';', and 1,5 becomes 1.5
        // beside ','. Only cells holding the separator or a quote are quoted.
        const char* csv;
    };
    const Case cases[] = {
        {"semicolon", "1.5~a.b^2.25~x", ";", "N~T", "f~t", "sep=;\r\nN;T\r\n1,5;a.b\r\n2,25;x\r\n"},
        {"comma", "1,5~a,b", ",", "N~T", "f", "sep=,\r\nN,T\r\n1.5,\"a,b\"\r\n"},
        {"only the first separator changes", "1.234.5", ";", "N", "f", "sep=;\r\nN\r\n1,234.5\r\n"},
        {"empty separator means ';'", "1.5", "", "N", "f", "sep=;\r\nN\r\n1,5\r\n"},
        {"quotes doubled, an empty row", "say \"hi\"^^x;y", ";", "H", "",
         "sep=;\r\nH\r\n\"say \"\"hi\"\"\"\r\n\r\n\"x;y\"\r\n"},
        {"quoted cells", "x~\"a~b\"~2.5^\"whole~row\"~dropped", ";", "A~B~C", "t~t~f",
         "sep=;\r\nA;B;C\r\nx;a~b;2,5\r\nwhole;row\r\n"},
        {"no rows", "", "\t", "A~B", "", "sep=\t\r\nA\tB\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GridToCsv(c.grid, c.separator, c.header, c.kinds), c.csv) << c.what;
    }
}

// A text as the host's run time lays it out: code page, element size,
// reference count and length before the characters, a zero after them.
struct HostText {
    std::vector<unsigned char> bytes;
    const char* chars = nullptr;
    // Stands for the host's string variable: the address of the pointer, not of the characters. It
    // points into this object, so a copy would still refer to the original.
    const void* variable = nullptr;

    // The length is given apart from the payload so that a test can state a false one. It counts
    // elements, not bytes: the wide "OK" with its zero has 6 bytes but length 3.
    HostText(std::uint16_t codePage, const std::string& payload, std::int32_t length) {
        // The header takes 16 bytes, the first four unused; the two spare bytes at the end form a
        // terminator wide enough for two-byte characters.
        bytes.assign(16 + payload.size() + 2, 0);
        const std::uint16_t elementSize = codePage == 1200 ? 2 : 1;
        const std::int32_t refs = -1;
        std::memcpy(&bytes[4], &codePage, 2);
        std::memcpy(&bytes[6], &elementSize, 2);
        std::memcpy(&bytes[8], &refs, 4);
        std::memcpy(&bytes[12], &length, 4);
        std::memcpy(&bytes[16], payload.data(), payload.size());
        chars = reinterpret_cast<const char*>(&bytes[16]);
        variable = &chars;
    }
};

TEST(HostAnswer, LengthPrefixedTextsAreReadWithinTheirBounds) {
    using fwutil::ReadHostAnswer;
    // The explicit size 9 keeps the zero inside the payload; the answer ends there, so the "x"
    // after it is not returned.
    const HostText utf8(65001, std::string("Kn\xC3\xB6pfe\0x", 9), 9);
    EXPECT_EQ(ReadHostAnswer(utf8.variable, 9), "Kn\xC3\xB6pfe");
    const HostText wide(1200, std::string("O\0K\0\0\0", 6), 3);
    EXPECT_EQ(ReadHostAnswer(wide.variable, 6), "OK");
    const HostText ansi(1252, std::string("Gr\xFC\xDF\0", 5), 5);
    EXPECT_EQ(ReadHostAnswer(ansi.variable, 5), "Gr\xC3\xBC\xC3\x9F");
    // Without a zero character within the text the answer is empty; the
    // smaller of both lengths bounds what is read.
    EXPECT_EQ(ReadHostAnswer(utf8.variable, 4), "");
    EXPECT_EQ(ReadHostAnswer(utf8.variable, 0), "");
    // A null variable counts as an empty answer only while the stated length is zero; with length
    // 5 it is a failure.
    EXPECT_EQ(ReadHostAnswer(nullptr, 0), "");
    // Answers that cannot be read are failures.
    EXPECT_THROW(ReadHostAnswer(nullptr, 5), std::exception);
    const char* none = nullptr;
    EXPECT_THROW(ReadHostAnswer(&none, 5), std::exception);
    const HostText negative(65001, "x", -1);
    EXPECT_THROW(ReadHostAnswer(negative.variable, 5), std::exception);
    // A length of 2^30 is rejected outright, not cut down to the 5 passed beside it.
    const HostText huge(65001, "x", 1 << 30);
    EXPECT_THROW(ReadHostAnswer(huge.variable, 5), std::exception);
}

TEST(Translation, HtmlReferencesAreDecoded) {
    using fwutil::DecodeHtmlReferences;
    EXPECT_EQ(DecodeHtmlReferences("it&#39;s &amp; &lt;b&gt; &quot;q&quot; &apos;"),
              "it's & <b> \"q\" '");
    // Hexadecimal and decimal references both become UTF-8: 0x20AC gives three bytes, 228 gives
    // two.
    EXPECT_EQ(DecodeHtmlReferences("&#x20AC; &#228;"), "\xE2\x82\xAC \xC3\xA4");
    // Names outside the decoded set, the zero character, surrogates and references without a
    // semicolon stay as written, so no text is lost.
    EXPECT_EQ(DecodeHtmlReferences("&nbsp; &#0; &#xD800; & a;b &amp"),
              "&nbsp; &#0; &#xD800; & a;b &amp");
}

TEST(UpdateCheck, ScriptLiteralsCannotEndTheirStringOrRunCode) {
    using fwutil::ScriptStringContent;
    EXPECT_EQ(ScriptStringContent("Rahmen 2,00"), "Rahmen 2,00");
    EXPECT_EQ(ScriptStringContent("a\"); system(\"rm -rf /\"); (\""),
              "a\\\"); system(\\\"rm -rf /\\\"); (\\\"");
    // The backslash before '#' keeps a script language that interpolates #{...} within double
    // quotes from evaluating it.
    EXPECT_EQ(ScriptStringContent("#{`id`}"), "\\#{`id`}");
    EXPECT_EQ(ScriptStringContent("back\\slash\nline\r\t\x01"), "back\\\\slash\\nline\\r\\t\\x01");
    EXPECT_EQ(ScriptStringContent("Gel\xC3\xA4nder"), "Gel\xC3\xA4nder");
}

TEST(UpdateCheck, UpdateFilesAreReadByMemberName) {
    const fwutil::TUpdateData data = fwutil::ParseUpdateData(R"({
        "header": {"dateISO8601": "2024-03-01T10:00:00Z", "user": "planner"},
        "items": [
          {"manufact_no": 2, "system_no": 2, "article_no": "A1", "obsolete": true,
           "group_no": 4, "article_no_user": "U1", "weight": 12.5, "weight_user": 0,
           "price": 9.99, "price_user": 1,
           "description": {"de_de": "Rahmen", "en_us": "Frame"}},
          {"manufact_no": 2, "system_no": 2, "article_no": "A2"}
        ]})");
    EXPECT_EQ(data.user, "planner");
    ASSERT_EQ(data.items.size(), 2u);
    EXPECT_EQ(data.items[0].article_no_user, "U1");
    EXPECT_DOUBLE_EQ(data.items[0].weight, 12.5);
    EXPECT_EQ(data.items[0].description.en_us, "Frame");
    // The second item has no description; absent members leave their defaults instead of failing
    // the whole file.
    EXPECT_EQ(data.items[1].description.de_de, "");
    // All three values must match one item; changing a single number is enough to miss.
    EXPECT_TRUE(data.IsArticleAvailable(2, 2, "A2"));
    EXPECT_FALSE(data.IsArticleAvailable(2, 3, "A2"));
    // Valid JSON that is not an object gets the same message as text that is no JSON.
    for (const char* bad : {"[]", "not json", "\"text\""}) {
        try {
            fwutil::ParseUpdateData(bad);
            ADD_FAILURE() << bad;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "The input value is not a valid Object");
        }
    }
    // A member of the wrong type is an error, unlike an absent one: the string "2" is not
    // converted to a number.
    EXPECT_THROW(fwutil::ParseUpdateData(R"({"items":[{"manufact_no":"2"}]})"), std::exception);
}

}  // namespace
