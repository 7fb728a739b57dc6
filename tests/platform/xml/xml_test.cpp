/*
 * Checks the XML reader, scanner and writer against each other on short texts held in the tests.
 * The document reader serves as the reference: helpers flatten an element tree and the scanner's
 * callbacks into the same kind of text lines, so one comparison covers names, depths, attribute
 * values and order. Texts that must be refused are compared by their error message, which has to
 * be the same from the reader, from the scanner at each piece size and from the mode for reading
 * only. The writer tests compare whole output strings and then parse them back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/xml/xml_document.h"
#include "platform/xml/xml_scanner.h"
#include "platform/xml/xml_writer.h"

namespace {

using platform::XmlDocument;
using platform::XmlElement;
using platform::XmlError;
using platform::XmlLimits;
using platform::XmlWriter;
using platform::XmlWriterOptions;
using ::testing::HasSubstr;
using ::testing::Not;

namespace fs = std::filesystem;

// Reduces elements to their names, so that one comparison covers both their number and their
// order.
std::vector<std::string> Names(const std::vector<XmlElement>& elements) {
    std::vector<std::string> names;
    for (const XmlElement& e : elements) names.push_back(e.Name());
    return names;
}

TEST(XmlReader, ElementsAttributesAndTextInDocumentOrder) {
    // The text mixes in a comment, a processing instruction, a CDATA section and white space
    // between the elements, none of which may turn up as a child.
    const XmlDocument doc = XmlDocument::Parse(
        "<?xml version=\"1.0\"?>\n"
        "<tree a=\"1\" b=\"x &amp; &quot;y&quot; &lt;z&gt;\">\n"
        "  <item id=\"2\">two<!-- note --></item>\n"
        "  <?pi data?>\n"
        "  <other/>\n"
        "  <item id=\"3\"><![CDATA[<three>]]> &#228;</item>\n"
        "</tree>",
        "sample");
    const XmlElement root = doc.Root();
    EXPECT_EQ(root.Name(), "tree");
    EXPECT_EQ(root.Attribute("b").value(), "x & \"y\" <z>");
    EXPECT_FALSE(root.Attribute("missing").has_value());
    // Attributes come as pairs in the order of the start tag, with the references in their values
    // already decoded.
    EXPECT_EQ(root.Attributes(), (std::vector<std::pair<std::string, std::string>>{
                                     {"a", "1"}, {"b", "x & \"y\" <z>"}}));
    EXPECT_EQ(Names(root.Children()), (std::vector<std::string>{"item", "other", "item"}));
    const auto items = root.Children("item");
    // ASSERT ends the test here on a wrong count, since the next lines index items[0] and
    // items[1].
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Text(), "two");
    // The CDATA section, the space and the character reference join into one text; &#228; is
    // U+00E4, which is the two bytes C3 A4 in UTF-8.
    EXPECT_EQ(items[1].Text(), "<three> \xC3\xA4");
    EXPECT_EQ(root.FirstChild("item")->Attribute("id"), "2");
    EXPECT_FALSE(root.FirstChild("none").has_value());
}

TEST(XmlReader, HostileAndBrokenTextIsRefusedWithoutReadingAnything) {
    const fs::path secret = fs::current_path() / "secret.txt";
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before a case names it by its URI. The marker in it would show in an error message if the
    // content had been loaded.
    std::ofstream(secret) << "TOPSECRET-4711";
    const std::string uri = "file://" + secret.string();
    std::string deep;
    // The 300 start tags get 300 matching end tags, so the text is well-formed and its depth is
    // the only ground for refusing it.
    for (int i = 0; i < 300; ++i) deep += "<a>";
    for (int i = 0; i < 300; ++i) deep += "</a>";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"external entity", "<!DOCTYPE r [<!ENTITY e SYSTEM \"" + uri + "\">]><r>&e;</r>"},
        {"external entity in attribute",
         "<!DOCTYPE r [<!ENTITY e SYSTEM \"" + uri + "\">]><r a=\"&e;\"/>"},
        {"external document type", "<!DOCTYPE r SYSTEM \"" + uri + "\"><r/>"},
        {"network document type", "<!DOCTYPE r SYSTEM \"http://192.0.2.1/r.dtd\"><r/>"},
        {"empty internal subset", "<!DOCTYPE r []><r/>"},
        {"entity expansion",
         "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
         "<r>&b;</r>"},
        {"undeclared entity", "<r>&e;</r>"},
        {"parameter entity", "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + uri + "\"> %p;]><r/>"},
        {"deeper than the parser allows", deep},
        {"not well-formed", "<r><a></r>"},
        {"two roots", "<r/><r/>"},
        {"empty", ""},
        {"not UTF-8", "<r>\xFF</r>"},
    };
    // ADD_FAILURE records the failure and goes on, so one accepted text does not hide the results
    // of the cases after it.
    for (const auto& [what, text] : cases) {
        try {
            XmlDocument::Parse(text, "sample");
            ADD_FAILURE() << what << ": accepted";
        } catch (const XmlError& e) {
            // The second argument of Parse names the source, and the message has to carry it so
            // that a user can tell which input was refused.
            EXPECT_THAT(e.what(), HasSubstr("sample")) << what;
            EXPECT_THAT(e.what(), Not(HasSubstr("TOPSECRET"))) << what;
        }
    }
}

// ---- the scanner ------------------------------------------------------------

// What a walk through a parsed document sees: every element as
// "depth name a=value ..." for the attributes asked for, in document order.
void WalkTree(const XmlElement& e, int depth, const std::vector<std::string>& asked,
              std::vector<std::string>& out) {
    // An attribute that is missing adds nothing, while an empty one adds its name and the equals
    // sign. So <r a=""><s/></r> gives "1 r a=" and "2 s", and the two cases stay apart.
    std::string line = std::to_string(depth) + " " + e.Name();
    for (const std::string& a : asked)
        if (const auto v = e.Attribute(a)) line += " " + a + "=" + *v;
    out.push_back(line);
    // The element's own line is pushed before its children are visited, which is the order in
    // which a scanner meets the start tags.
    for (const XmlElement& child : e.Children()) WalkTree(child, depth + 1, asked, out);
}

// Everything an element shows: name, every attribute, text; then its
// children.
void WalkAll(const XmlElement& e, int depth, std::vector<std::string>& out) {
    // The brackets around the text make an empty text or white space at its ends visible in a
    // failed comparison.
    std::string line = std::to_string(depth) + " " + e.Name();
    for (const auto& [name, value] : e.Attributes()) line += " " + name + "=" + value;
    out.push_back(line + " [" + e.Text() + "]");
    for (const XmlElement& child : e.Children()) WalkAll(child, depth + 1, out);
}

// The same seen by the scanner; each end tag as "/depth".  A piece size
// above 0 hands the text to the scanner that many bytes at a time.
std::vector<std::string> Scan(const std::string& text, const std::vector<std::string>& asked,
                              std::vector<std::string>* ends = nullptr,
                              const XmlLimits& limits = {}, std::size_t piece = 0) {
    std::vector<std::string> out;
    platform::XmlScanHandlers handlers;
    // The line has to be built exactly as in WalkTree, because the tests compare the two results
    // as they are. The handlers hold references to locals, which works because ScanXml runs inside
    // this function.
    handlers.start = [&](const platform::XmlStartTag& tag) {
        std::string line = std::to_string(tag.Depth()) + " " + std::string(tag.Name());
        for (const std::string& a : asked)
            if (const auto v = tag.Attribute(a)) line += " " + a + "=" + *v;
        out.push_back(line);
    };
    // Callers that are not interested in end tags leave ends null, and the handler then does
    // nothing.
    handlers.end = [&](int depth) {
        if (ends) ends->push_back("/" + std::to_string(depth));
    };
    // Size 0 takes the overload that gets the whole text at once; other sizes go through the
    // reader callback below.
    if (piece == 0) {
        platform::ScanXml(text, "sample", handlers, limits);
        return out;
    }
    std::size_t at = 0;
    const platform::XmlTextReader read = [&](char* buffer, std::size_t size) {
        // The smallest of three bounds: the room in the buffer, the piece size and what is left of
        // the text. With 8 bytes, pieces of 3 and a larger buffer the calls return 3, 3, 2 and
        // then 0, which marks the end. As n never exceeds the rest, the subtraction cannot wrap.
        const std::size_t n = std::min({size, piece, text.size() - at});
        std::memcpy(buffer, text.data() + at, n);
        at += n;
        return n;
    };
    platform::ScanXml(read, "sample", handlers, limits);
    return out;
}

// The piece sizes the scanner is tried with: the whole text, single bytes
// (characters and the encoding's first bytes cut), a few bytes, a page.
constexpr std::size_t kPieces[] = {0, 1, 3, 4096};

TEST(XmlScanner, SeesTheElementsAndAttributeValuesTheParsedDocumentHolds) {
    const std::vector<std::string> asked = {"a", "b", "name", "z"};
    // Some cases pin down rules that are easy to lose. A value is decoded once, so &amp;#38;
    // yields the five characters &#38; and not an ampersand. A literal tab or line break in a
    // value becomes a space under the XML rules, while the same character written as a reference
    // is kept.
    std::vector<std::pair<std::string, std::string>> cases = {
        {"nesting and order", "<r a=\"1\"><s a=\"2\"><t/></s><!-- c --><?pi x?><s b=\"3\"/></r>"},
        {"references", "<r a=\"x &amp; &quot;y&quot; &lt;z&gt; &apos;\" b=\"&#38;&#x26;&#60;&#228;\"/>"},
        {"a reference spelled out", "<r a=\"&amp;#38;&amp;amp;\" b=\"&#38;#38;\"/>"},
        {"white space in values", "<r a=\"x\ty\nz\r\nw\" b=\"&#9;&#10;&#13;\"/>"},
        {"not ASCII", "<r name=\"Alu-Rahmengerüst 0,73 m\" a=\"€ &amp; ä\"/>"},
        {"empty and missing", "<r a=\"\"><s/></r>"},
        {"prefixes", "<p:r xmlns:p=\"urn:p\" xmlns:q=\"urn:q\" q:a=\"1\" b=\"2\"><p:s q:name=\"n\"/></p:r>"},
        {"a byte-order mark", "\xEF\xBB\xBF<r a=\"1\"/>"},
        {"another encoding declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"ä\"/>"},
        {"UTF-16 declared", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><r a=\"ä\"/>"},
        {"declaration and text", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r>text<s z=\"0.3\">&amp;</s><![CDATA[<t>]]></r>"},
    };
    // Large enough that the parser reads it in many pieces.
    std::string large = "<?xml version=\"1.0\"?>\n<r>\n";
    // Each round adds three elements, so with the root the tree has 12001 lines, and the text is
    // many times longer than the largest piece of 4096 bytes.
    for (int i = 0; i < 4000; ++i) {
        large += "<s a=\"" + std::to_string(i) + "\" b=\"x &amp; y\">\n  <t name=\"L.Ä" +
                 std::to_string(i % 7) + "\" z=\"0.30\"/>\n  <u/>text\n</s>\n";
    }
    large += "</r>\n";
    cases.emplace_back("large", large);
    cases.emplace_back("mixed text", "<r> a <s>b<!-- c --><?p q?>d</s>&#228;<![CDATA[ <e> ]]><s/>\n</r>");
    cases.emplace_back("prefixes never declared", "<p:r q:a=\"1\" a=\"2\" xmlns:s=\"urn:s\" s:b=\"3\"><p:s x:name=\"n\"/></p:r>");
    cases.emplace_back("same local names", "<r xmlns:p=\"urn:p\" xmlns:q=\"urn:q\" p:a=\"1\" q:a=\"2\"><p:s/><s/></r>");
    for (const auto& [what, text] : cases) {
        // The parsed document is the reference for this text; the scanner's result is held against
        // it once per piece size.
        const XmlDocument parsed = XmlDocument::Parse(text, "sample");
        std::vector<std::string> tree;
        WalkTree(parsed.Root(), 1, asked, tree);
        for (const std::size_t piece : kPieces) {
            std::vector<std::string> ends;
            // With pieces of one byte, a character such as ä, two bytes in UTF-8, is split between
            // two calls of the reader, and the result must not change.
            EXPECT_EQ(Scan(text, asked, &ends, {}, piece), tree) << what << ", pieces of " << piece;
            // There is one end call per element, also for an empty-element tag such as <t/>.
            EXPECT_EQ(ends.size(), tree.size()) << what << ", pieces of " << piece;
        }
        // The text the scanner hands on is the root's text, in any pieces.
        std::string scanned;
        platform::XmlScanHandlers texts;
        // The handler may be called several times for one stretch of text, so it appends instead
        // of assigning.
        texts.text = [&](std::string_view piece) { scanned += piece; };
        platform::ScanXml(text, "sample", texts);
        EXPECT_EQ(scanned, parsed.Root().Text()) << what;
        // A document read for reading only holds the same.
        std::vector<std::string> all, read;
        // WalkAll does not depend on the list of asked names, so this comparison also covers
        // attributes such as q:a that the scanner comparison leaves out.
        WalkAll(parsed.Root(), 1, all);
        WalkAll(XmlDocument::ParseForReading(text, "sample").Root(), 1, read);
        EXPECT_EQ(read, all) << what;
    }
    std::vector<std::string> ends;
    EXPECT_EQ(Scan("<r><s><t/></s><s/></r>", {}, &ends),
              (std::vector<std::string>{"1 r", "2 s", "3 t", "2 s"}));
    // The number is the depth of the element that ends: t at 3, then its parent s at 2, the second
    // s at 2 and the root at 1.
    EXPECT_EQ(ends, (std::vector<std::string>{"/3", "/2", "/2", "/1"}));
}

TEST(XmlScanner, RefusesWhatTheDocumentReaderRefusesWithTheSameText) {
    std::string deep;
    for (int i = 0; i < 300; ++i) deep += "<a>";
    for (int i = 0; i < 300; ++i) deep += "</a>";
    // With a limit of 3, the element d in <a><b/><b><c><d/></c></b></a> is the first one too deep,
    // at level 4.
    XmlLimits shallow;
    shallow.maxDepth = 3;
    XmlLimits small;
    // The text <r>12345</r> has 12 bytes, one more than this allows.
    small.maxBytes = 11;
    // The two texts with NUL bytes are built with an explicit length, 12 and 8, because a string
    // made from the bare literal would end at the first NUL. The case that is too deep and then
    // broken holds two faults, so it also checks that both readers report the same one.
    const std::vector<std::tuple<std::string, std::string, XmlLimits>> cases = {
        {"document type", "<!DOCTYPE r [<!ENTITY e \"x\">]><r a=\"&e;\">&e;</r>", {}},
        {"external document type", "<!DOCTYPE r SYSTEM \"http://192.0.2.1/r.dtd\"><r/>", {}},
        {"undeclared entity", "<r a=\"&e;\"/>", {}},
        {"deeper than the parser allows", deep, {}},
        {"deeper than asked", "<a><b/><b><c><d/></c></b></a>", shallow},
        {"deeper than asked, then broken", "<a><b><c><d/></c></b><x></a>", shallow},
        {"not well-formed at the end", "<r><a></a><b></r>", {}},
        {"a double hyphen in a comment", "<r><!-- a -- b --></r>", {}},
        {"two roots", "<r/><r/>", {}},
        {"empty", "", {}},
        {"not UTF-8", "<r a=\"\xFF\"/>", {}},
        {"not UTF-8 at the start", "\xFF<r/>", {}},
        {"UTF-16 signs", std::string("<\0?\0x\0m\0l\0>\0", 12), {}},
        {"a NUL byte", std::string("<r>\0</r>", 8), {}},
        {"too large", "<r>12345</r>", small},
    };
    for (const auto& [what, text, limits] : cases) {
        std::string expected;
        // The document reader's message becomes the expected text. If it accepted the input,
        // expected would stay empty and the comparisons below would fail as well.
        try {
            XmlDocument::Parse(text, "sample", limits);
            ADD_FAILURE() << what << ": the document reader accepts it";
        } catch (const XmlError& e) {
            expected = e.what();
        }
        // The message may not depend on how the text was cut, so each size has to give the very
        // same string.
        for (const std::size_t piece : kPieces) {
            try {
                Scan(text, {"a"}, nullptr, limits, piece);
                ADD_FAILURE() << what << ": the scanner accepts it, pieces of " << piece;
            } catch (const XmlError& e) {
                EXPECT_EQ(std::string(e.what()), expected) << what << ", pieces of " << piece;
            }
        }
        try {
            XmlDocument::ParseForReading(text, "sample", limits);
            ADD_FAILURE() << what << ": read for reading only";
        } catch (const XmlError& e) {
            EXPECT_EQ(std::string(e.what()), expected) << what << ", read for reading only";
        }
    }
}

// A reader that fails ends the scan with its own fault, also in a text that
// would have been refused further on.
TEST(XmlScanner, AReadersFaultComesBackBeforeTheTexts) {
    // The first text is well-formed and the second is not, but the flaw in the second lies beyond
    // the point where the reader fails.
    for (const std::string text : {"<r><a/><b/></r>", "<r><a/><b></r>"}) {
        std::size_t at = 0;
        int starts = 0;
        platform::XmlScanHandlers handlers;
        handlers.start = [&](const platform::XmlStartTag&) { ++starts; };
        const platform::XmlTextReader read = [&](char* buffer, std::size_t size) -> std::size_t {
            // Seven bytes are exactly <r><a/>, so the scanner has received two start tags and
            // nothing of b when the fault comes.
            if (at >= 7) throw std::runtime_error("disk gone");
            const std::size_t n = std::min(size, text.size() - at);
            // One byte is handed over per call, whatever size is asked for, so that the fault
            // falls at a known place in the text.
            std::memcpy(buffer, text.data() + at, std::min<std::size_t>(n, 1));
            at += std::min<std::size_t>(n, 1);
            return std::min<std::size_t>(n, 1);
        };
        try {
            platform::ScanXml(read, "sample", handlers);
            ADD_FAILURE() << text << ": no fault";
        } catch (const std::runtime_error& e) {
            // Comparing the message tells the reader's own fault from another std::runtime_error.
            EXPECT_STREQ(e.what(), "disk gone") << text;
        }
        // An upper bound and not an exact count: r and a have arrived, but the scanner is free in
        // when it reports them.
        EXPECT_LE(starts, 2) << text;
    }
}

TEST(XmlScanner, AHandlersFaultStopsTheHandlersAndComesBackAfterTheWholeText) {
    int starts = 0;
    platform::XmlScanHandlers handlers;
    handlers.start = [&](const platform::XmlStartTag& tag) {
        // Counted before the throw, so the element bad is included: r, a and bad make 3, and c and
        // d must not add to it.
        ++starts;
        if (tag.Name() == "bad") throw std::runtime_error("handler fault");
    };
    // Well-formed: the handler's own fault, after the elements before it.
    try {
        platform::ScanXml("<r><a/><bad/><c/><d/></r>", "sample", handlers);
        ADD_FAILURE() << "no fault";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "handler fault");
    }
    EXPECT_EQ(starts, 3);
    // Not well-formed further on: the text's fault wins, as it would have
    // before any element was read.
    starts = 0;
    // The end tag </r> does not match the open d. This lies behind the handler's fault, so the
    // scanner has to read on after that fault to find it.
    EXPECT_THROW(platform::ScanXml("<r><a/><bad/><c/><d></r>", "sample", handlers), XmlError);
    EXPECT_EQ(starts, 3);
}

TEST(XmlReader, LimitsAreTheCallersToChoose) {
    XmlLimits small;
    small.maxBytes = 11;
    // The limit is inclusive: a text of exactly maxBytes bytes is accepted.
    EXPECT_NO_THROW(XmlDocument::Parse("<r>1234</r>", "s", small));  // 11 bytes
    EXPECT_THROW(XmlDocument::Parse("<r>12345</r>", "s", small), XmlError);
    // Raised so that the size can no longer be the reason for a refusal in the depth checks that
    // follow.
    small.maxBytes = 1000;
    small.maxDepth = 3;
    // The element c is at level 3, and the text inside it does not count as a further level.
    EXPECT_NO_THROW(XmlDocument::Parse("<a><b><c>x</c></b><b/></a>", "s", small));
    try {
        XmlDocument::Parse("<a><b/><b><c><d/></c></b></a>", "s", small);
        ADD_FAILURE() << "four levels accepted";
    } catch (const XmlError& e) {
        EXPECT_THAT(e.what(), HasSubstr("deeper than 3"));
    }
}

// A document read for reading only holds the same tree and refuses a change
// or a writing instead of breaking.
TEST(XmlReader, ADocumentReadForReadingOnlyHoldsTheSameTreeAndRefusesChanges) {
    std::string text = "<?xml version=\"1.0\"?>\n<r a=\"1\" name=\"a name longer than fifteen\">\n";
    // Each round adds an s and a t, so the tree has 101 elements with the root.
    for (int i = 0; i < 50; ++i)
        text += "<s a=\"" + std::to_string(i) + "\" b=\"&amp;\"><t z=\"0.3\">x</t> </s>\n";
    text += "</r>\n";
    const std::vector<std::string> asked = {"a", "b", "name", "z"};
    std::vector<std::string> tree, read;
    // The document is a temporary that lives until the end of this statement, long enough for the
    // walk over its root.
    WalkTree(XmlDocument::Parse(text, "sample").Root(), 1, asked, tree);
    const XmlDocument doc = XmlDocument::ParseForReading(text, "sample");
    WalkTree(doc.Root(), 1, asked, read);
    EXPECT_EQ(read, tree);
    EXPECT_EQ(doc.Root().Children("s")[3].Children("t")[0].Text(), "x");
    EXPECT_EQ(doc.Root().FirstChild("s")->Attributes(),
              (std::vector<std::pair<std::string, std::string>>{{"a", "0"}, {"b", "&"}}));
    EXPECT_EQ(doc.Root().Children("none").size(), 0u);
    // The t elements are grandchildren of the root, and FirstChild looks at direct children only.
    EXPECT_FALSE(doc.Root().FirstChild("t").has_value());
    EXPECT_THROW(doc.ToString(), XmlError);
    EXPECT_THROW(doc.Root().SetAttribute("a", "2"), XmlError);
    // The refused change must leave the old value in place.
    EXPECT_EQ(doc.Root().Attribute("a"), "1");
}

TEST(XmlReader, ChangedAttributesAreWrittenBackEscapedWithEverythingElseKept) {
    XmlDocument doc = XmlDocument::Parse(
        "<tree>\n  <item id=\"W1\" text=\"5\"/>\n  <!-- kept -->\n  <item "
        "id=\"W2\">t</item>\n</tree>",
        "wall data");
    // The element refers to the node inside doc, so changes made through it show in
    // doc.ToString().
    XmlElement item = doc.Root().Children("item")[0];
    // Tab and line break have to be written as &#9; and &#10;, because as plain characters in an
    // attribute value they would be read back as spaces.
    item.SetAttribute("text", "a&b <c> \"d\"\ttab\nline");
    item.SetAttribute("new", "\xC3\xBC");
    const std::string text = doc.ToString();
    // A changed attribute keeps its place and a new one goes to the end of the tag. The
    // declaration appears although the source text had none.
    EXPECT_EQ(text,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<tree>\n"
              "  <item id=\"W1\" text=\"a&amp;b &lt;c&gt; &quot;d&quot;&#9;tab&#10;line\" "
              "new=\"\xC3\xBC\"/>\n"
              "  <!-- kept -->\n"
              "  <item id=\"W2\">t</item>\n"
              "</tree>\n");
    // What was written reads back as it was set.
    const XmlDocument again = XmlDocument::Parse(text, "again");
    EXPECT_EQ(again.Root().Children("item")[0].Attribute("text"), "a&b <c> \"d\"\ttab\nline");

    // XML 1.0 has no way to hold the control character 07, not even as a reference.
    EXPECT_THROW(item.SetAttribute("text", "bell\x07"), XmlError);
    // C3 opens a two-byte UTF-8 sequence whose second byte is missing here.
    EXPECT_THROW(item.SetAttribute("text", "\xC3"), XmlError);
    EXPECT_THROW(item.SetAttribute("1bad", "x"), XmlError);
    // A refused value changes nothing.
    EXPECT_EQ(doc.ToString(), text);
}

TEST(XmlWriter, EscapesAndIndentsAndReadsBack) {
    XmlWriter w;
    w.Start("Tekrin").Attribute("Name", "A & B \"quoted\" <x>");
    // The writer nests by calls: a Start goes into the innermost open element, and End closes that
    // one.
    w.Start("Stripe").Attribute("index", "0");
    w.Element("Note", "1 < 2 & 3 > 2 \"ok\" \xE2\x82\xAC");
    // An element without text is written as a single empty tag, as is a Start followed directly by
    // End.
    w.Element("Empty");
    w.End();
    w.Start("Stripe").End();
    // Closes the root, which has to happen before Finish.
    w.End();
    const std::string text = w.Finish();
    EXPECT_EQ(text,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<Tekrin Name=\"A &amp; B &quot;quoted&quot; &lt;x&gt;\">\n"
              "  <Stripe index=\"0\">\n"
              "    <Note>1 &lt; 2 &amp; 3 &gt; 2 &quot;ok&quot; \xE2\x82\xAC</Note>\n"
              "    <Empty/>\n"
              "  </Stripe>\n"
              "  <Stripe/>\n"
              "</Tekrin>\n");
    const XmlDocument doc = XmlDocument::Parse(text, "written");
    EXPECT_EQ(doc.Root().Attribute("Name"), "A & B \"quoted\" <x>");
    EXPECT_EQ(doc.Root().Children("Stripe")[0].FirstChild("Note")->Text(),
              "1 < 2 & 3 > 2 \"ok\" \xE2\x82\xAC");
}

TEST(XmlWriter, OptionsAndMisuse) {
    XmlWriterOptions options;
    // An empty indent turns off the line breaks between elements and after the declaration too;
    // lineEnd is then used only once, at the end of the document.
    options.indent.clear();
    options.lineEnd = "\r\n";
    options.standalone = "yes";
    XmlWriter compact(options);
    compact.Start("a").Start("b").Text("x").End().End();
    EXPECT_EQ(compact.Finish(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><a><b>x</b></a>\r\n");

    // The same writer is used to the end of the test, so the final comparison also shows that the
    // refused calls left no trace in the output.
    XmlWriter w;
    EXPECT_THROW(w.Start("1a"), XmlError);
    EXPECT_THROW(w.End(), XmlError);
    EXPECT_THROW(w.Finish(), XmlError);  // no root
    w.Start("a");
    EXPECT_THROW(w.Text("\x01"), XmlError);
    EXPECT_THROW(w.Attribute("b c", "x"), XmlError);
    // Text closes the start tag, so from here on the element can take no more attributes.
    w.Text("t");
    EXPECT_THROW(w.Attribute("late", "x"), XmlError);
    EXPECT_THROW(w.Start("child"), XmlError);  // text and elements are not mixed
    EXPECT_THROW(w.Finish(), XmlError);        // still open
    w.End();
    // The root has been closed, and a document has only one.
    EXPECT_THROW(w.Start("second"), XmlError);
    EXPECT_EQ(w.Finish(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>t</a>\n");
}

}  // namespace
