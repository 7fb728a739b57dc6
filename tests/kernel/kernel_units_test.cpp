// The kernel service library's parts without a database or a second
// process: the YAML scanner, the command queue, anchors, DIN frame areas,
// display lists and the print form (drawn into its raster), the field
// transfer's elements, the measurement YAML, edit fields, progress, boxes,
// resource paths and window placements.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "common/debug_output.h"
#include "common/globals.h"
#include "common/values_checker.h"
#include "kernel/anker.h"
#include "kernel/aufmass.h"
#include "kernel/aufmass_dialog.h"
#include "kernel/command_queue.h"
#include "kernel/dialogs.h"
#include "kernel/din_frame.h"
#include "kernel/field_transfer.h"
#include "kernel/library.h"
#include "kernel/print_form.h"
#include "kernel/yaml_dialogs.h"
#include "kernel/yaml_scanner.h"
#include "platform/base/files.h"
#include "platform/ini/ini_file.h"
#include "platform/registry/registry.h"
#include "platform/ui/application.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/message_box.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using namespace oskel;

// The lambda runs while the globals are initialised, before any test body, so the debug output is
// already silent when kernel code first writes to it.
const bool kQuietKernelTrace = [] {
    common::TheDebugOutput().SetIsSilent(true);
    return true;
}();

// An application on the headless backend for the forms, and the queue
// emptied before and after.
class HeadlessTest : public ::testing::Test {
protected:
    // The queue is shared by the whole process, so a command left by an earlier test would shift
    // the counts and the order that Take() sees here.
    void SetUp() override { TheCommandQueue().Clear(); }
    // TearDown runs before the fixture's members are destroyed, so the forms close while app_
    // still exists. The queue is cleared last, which also removes a command queued during closing.
    void TearDown() override {
        ClosePrintForm();
        ModelessDialogHide();
        TheCommandQueue().Clear();
    }
    platform::HeadlessBackend& Backend() { return platform::Headless(); }

    // Declared before boxes_, so it is constructed first and destroyed last: the message box scope
    // lives entirely inside the application's lifetime.
    platform::Application app_{"KernelUnits"};
    platform::ScopedHeadlessMessageBoxes boxes_;
};

// ---------------------------------------------------------------------------
// YAML scanner

using Member = std::vector<std::string>;

// Runs the scanner with the three-argument callback and keeps each call as {class, name, value},
// in call order. A member for which the callback is not called leaves no entry, which is how the
// tests see dropped members.
std::vector<Member> MemberForm(std::string_view text) {
    std::vector<Member> members;
    TYamlScanner scanner;
    scanner.Execute(TYamlScannerCallBack1(
                        [&](const std::string& c, const std::string& n, const std::string& v) {
                            members.push_back({c, n, v});
                        }),
                    text);
    return members;
}

// Same idea with the five-argument callback: each entry is the list's name followed by its four
// values. The explicit callback type at the call selects this form of Execute.
std::vector<Member> ListForm(std::string_view text) {
    std::vector<Member> members;
    TYamlScanner scanner;
    scanner.Execute(
        TYamlScannerCallBack2([&](const std::string& n, const std::string& a, const std::string& b,
                                  const std::string& c, const std::string& d) {
            members.push_back({n, a, b, c, d});
        }),
        text);
    return members;
}

TEST(YamlScanner, MemberForm) {
    // The class comes from the header line and is repeated for each member. Names keep their
    // colon, so a lookup has to use "a:", not "a".
    EXPECT_THAT(MemberForm("--- !ruby/object:Foo\na: 1\nb: 2.5\n"),
                ElementsAre(Member{"Foo", "a:", "1"}, Member{"Foo", "b:", "2.5"}));
    // A value is one token: its rest becomes the next member's name.
    EXPECT_THAT(MemberForm("--- !ruby/object:Foo\r\nx: hello world\r\nnext: 3\r\n"),
                ElementsAre(Member{"Foo", "x:", "hello"}, Member{"Foo", "world", "next:"}));
    // A tab separates nothing: name and value form one token without value.
    EXPECT_TRUE(MemberForm("--- !ruby/object:Foo\na:\t1\n").empty());
    // Follows from the case above: "a:<tab>1" is taken as the name, the next token "b:" as its
    // value, and the "2" left over has no value, so no second call is made.
    EXPECT_THAT(MemberForm("--- !ruby/object:Foo\na:\t1\nb: 2\n"),
                ElementsAre(Member{"Foo", "a:\t1", "b:"}));
    // Without the header or the class nothing is read.
    EXPECT_TRUE(MemberForm("a: 1\n").empty());
    // The three dashes alone are not enough; the "!ruby/object:" mark must follow them.
    EXPECT_TRUE(MemberForm("--- a: 1\n").empty());
    // The class name must stand directly after the colon. With a blank there it is empty, and the
    // members behind it are not read.
    EXPECT_TRUE(MemberForm("--- !ruby/object: a: 1\n").empty());
    EXPECT_TRUE(MemberForm("").empty());
}

TEST(YamlScanner, ListForm) {
    // The layout is "---", a name line, then four lines starting with "- ". The single quotes
    // around Höhe are dropped, and "a|b|c" stays one value because the bars do not split it.
    EXPECT_THAT(ListForm("---\nHoehe\n- 1\n- 'Höhe'\n- 2.5\n- a|b|c\n"),
                ElementsAre(Member{"Hoehe", "1", "Höhe", "2.5", "a|b|c"}));
    // Quotes go wherever they stand; blanks at both ends are trimmed.
    EXPECT_THAT(ListForm("---\nName\n- 2\n- 'Peter's \"Haus\"'  \n- x\n- \n"),
                ElementsAre(Member{"Name", "2", "Peters Haus", "x", ""}));
    // Fewer than four lines drop the member; the next one is still read.
    EXPECT_THAT(ListForm("---\nshort\n- 1\n- 2\nfull\n- 1\n- 2\n- 3\n- 4\n"),
                ElementsAre(Member{"full", "1", "2", "3", "4"}));
    // A "-" without its blank is passed over, never a hang.
    EXPECT_THAT(ListForm("---\nbad\n-x\n-y\nok\n- 1\n- 2\n- 3\n- 4"),
                ElementsAre(Member{"ok", "1", "2", "3", "4"}));
    // Two dashes are no header, so even a complete group of four lines gives nothing.
    EXPECT_TRUE(ListForm("--\nx\n- 1\n- 2\n- 3\n- 4\n").empty());
}

TEST(YamlScanner, Primitives) {
    TYamlScanner s;
    // ReadToken compares character by character: two dashes match, the blank does not, and the
    // scanner is left standing on that blank. A caller cannot retry another token from the old
    // position.
    s.SetText("-- x");
    EXPECT_FALSE(s.ReadToken("---"));
    EXPECT_EQ(s.C, ' ');  // what matched stays consumed
    // An empty token has nothing to compare, so it succeeds even right after a failed read.
    EXPECT_TRUE(s.ReadToken(""));

    // Starts at 9 so that the 0 checked after the exception proves ReadFloat wrote to it.
    double v = 9;
    s.SetText("1.5");
    try {
        s.ReadFloat(v);
        FAIL() << "no error without '-'";
    } catch (const EYamlConvertError& e) {
        EXPECT_STREQ(e.what(), "'-' erwartet");
    }
    EXPECT_EQ(v, 0);  // set before the check
    // Several blanks after the dash are skipped. After the number, the line break and the
    // indentation are skipped too, so the scanner already stands on the next item's dash and the
    // reads can be chained.
    s.SetText("-  2.5\n  - 3");
    s.ReadFloat(v);
    EXPECT_EQ(v, 2.5);
    EXPECT_EQ(s.C, '-');
    // The file format uses a decimal point; a comma makes the item invalid instead of cutting it
    // to 1.
    s.SetText("- 1,5");
    EXPECT_THROW(s.ReadFloat(v), EYamlConvertError);

    int32_t n = 0;
    // The whole token "12x" is judged and named in the message; the leading 12 is not taken as a
    // partial result.
    s.SetText("12x");
    try {
        s.ReadMemberValue(n);
        FAIL();
    } catch (const EYamlConvertError& e) {
        EXPECT_STREQ(e.what(), "'12x' is not a valid integer value");
    }
    // The end of the text is not an error: the method returns false and does not throw, unlike the
    // malformed number above.
    s.SetText("");
    EXPECT_FALSE(s.ReadMemberValue(n));

    double x = 0, y = 0, z = 0;
    // Each item holds two words that are read over and then the number, here "!ruby/float f" or "a
    // b". Signs and exponents are accepted, so 3e1 gives 30. Afterwards the scanner stands on the
    // colon of the next member.
    s.SetText("- !ruby/float f 1.5\n- a b -2\n- a b 3e1\n:geo:");
    s.ReadXYZ(x, y, z);
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(y, -2);
    EXPECT_EQ(z, 30);
    EXPECT_EQ(s.C, ':');

    // IsQuote does more than test: it consumes the empty quote pair and the blank behind it, so
    // the scanner ends on the "r" of "rest".
    s.SetText("'' rest");
    EXPECT_TRUE(s.IsQuote());
    EXPECT_EQ(s.C, 'r');
    std::string line;
    // A list line needs the dash and a blank; "-x" is refused with false.
    s.SetText("-x");
    EXPECT_FALSE(s.ReadLine(line));
}

// ---------------------------------------------------------------------------
// Command queue

TEST(CommandQueue, YamlOfTheOldestCommand) {
    TheCommandQueue().Clear();
    // An empty queue has length 0 and copies nothing, so a caller can poll without handling an
    // error.
    EXPECT_EQ(MsgGetDataLen(), 0);
    char buffer[256] = {};
    EXPECT_EQ(MsgGetData(buffer, sizeof(buffer)), 0);

    // Two commands are queued so that the test can see which one is answered and when it leaves
    // the queue.
    TheCommandQueue().AddCommand(2, 0, "{\n  \"Text\": \"ä\"\n}");
    TheCommandQueue().AddCommand(1, 5, "");
    const std::string yaml =
        "--- !ruby/object:Hallmoor::TMsg\nMsg: 2\nValue: 0\nParam: {\n  \"Text\": \"ä\"\n}\n";
    // ä is two bytes: the length is one more than the characters.
    EXPECT_EQ(MsgGetDataLen(), static_cast<int32_t>(yaml.size()));
    // Asked twice on purpose: reading the length does not remove the command.
    EXPECT_EQ(MsgGetDataLen(), static_cast<int32_t>(yaml.size()));
    // MsgGetData copies at most the given size but returns the full length. The command leaves the
    // queue even when it was cut to 10 bytes, so a caller must fetch the length first and bring a
    // buffer that large.
    EXPECT_EQ(MsgGetData(buffer, 10), static_cast<int32_t>(yaml.size()));
    EXPECT_EQ(std::string(buffer, 10), yaml.substr(0, 10));
    // Worked out: 32 bytes for the header line, 7 for "Msg: 1", 9 for "Value: 5" and 8 for "Param:
    // ", each with its line feed, make 56.
    EXPECT_EQ(MsgGetDataLen(), 56);  // now the second command
    const int32_t length = MsgGetData(buffer, sizeof(buffer));
    EXPECT_EQ(std::string(buffer, length),
              "--- !ruby/object:Hallmoor::TMsg\nMsg: 1\nValue: 5\nParam: \n");
    EXPECT_EQ(MsgGetDataLen(), 0);
}

// ---------------------------------------------------------------------------
// Anchors

class Anchors : public ::testing::Test {
protected:
    // The folder is rebuilt so that no Anker.ini of an earlier run is found. The buffer is global,
    // and assigning a new one brings back the built-in list and drops cached lists and the last
    // result.
    void SetUp() override {
        folder_ = fs::current_path() / "anker";
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        TheAnkerBuffer() = TAnkerBuffer();
    }
    void TearDown() override { TheAnkerBuffer() = TAnkerBuffer(); }
    // AnkerGetResult is told no size and copies the whole result, so the string must be given the
    // result's length before the call.
    std::string Result() const {
        std::string text(AnkerResult().size(), '\0');
        AnkerGetResult(text.data());
        return text;
    }
    // A file that does not exist reads as an empty text, so comparisons work before the first save
    // too.
    std::string IniText() const { return platform::ReadFile(folder_ / "Anker.ini").value_or(""); }

    fs::path folder_;
    platform::ScopedHeadlessMessageBoxes boxes_;
};

TEST_F(Anchors, BuiltInListByPointAndIndent) {
    // The query's "ident" filters by the anchors' "indent": with 2, two of the list's four anchors
    // remain. They are sorted by distance to the query point, so from z 0 the one at 4/3 comes
    // before the one at 2.
    const int32_t length =
        AnkerLoad(R"({"name": "L.B30.S.020.100", "x0": 0, "y0": 0, "z0": 0, "ident": 2})");
    ASSERT_GT(length, 0);
    const auto json = nlohmann::json::parse(Result());
    EXPECT_EQ(json["name"], "L.B30.S.020.100");
    ASSERT_EQ(json["pnts"].size(), 2u);
    EXPECT_DOUBLE_EQ(json["pnts"][0]["z0"].get<double>(), 4.0 / 3.0);
    EXPECT_DOUBLE_EQ(json["pnts"][1]["z0"].get<double>(), 2.0);
    EXPECT_EQ(json["pnts"][0]["indent"], 2);
    EXPECT_EQ(json["pnts"][0]["ry"], 1.0);

    // Nearest first from the top: all four, reversed.
    AnkerLoad(R"({"name": "L.B30.S.020.100", "z0": 3, "ident": 0})");
    const auto all = nlohmann::json::parse(Result());
    ASSERT_EQ(all["pnts"].size(), 4u);
    EXPECT_DOUBLE_EQ(all["pnts"][0]["z0"].get<double>(), 2.0);
    EXPECT_DOUBLE_EQ(all["pnts"][3]["z0"].get<double>(), 0.0);

    // The sized copy never writes past its size; the unsized one copies all.
    char small[8] = {};
    // The return value is the full length, not the 4 bytes copied, so a caller can tell that its
    // buffer was too small. The byte behind the copied part keeps its zero.
    EXPECT_EQ(AnkerGetResultSized(small, 4), static_cast<int32_t>(AnkerResult().size()));
    EXPECT_EQ(std::string(small, 4), AnkerResult().substr(0, 4));
    EXPECT_EQ(small[4], '\0');

    // Unknown list: -1 and the buffer keeps the last result.
    const std::string before = AnkerResult();
    EXPECT_EQ(AnkerLoad(R"({"name": "L.NONE"})"), -1);
    EXPECT_EQ(AnkerResult(), before);
    // Text that is no JSON, and a name of the wrong type, come back as -1; no exception leaves the
    // function.
    EXPECT_EQ(AnkerLoad("not json"), -1);
    EXPECT_EQ(AnkerLoad(R"({"name": 5})"), -1);
}

TEST_F(Anchors, IniFileRoundTripAndItsRules) {
    // The folder must exist; otherwise the call answers -1.
    EXPECT_EQ(AnkerSetPath((folder_ / "missing").string()), -1);
    EXPECT_EQ(AnkerSetPath(folder_.string()), 0);
    // SetPath empties the cache, the built-in list too.
    EXPECT_EQ(AnkerLoad(R"({"name": "L.B30.S.020.100"})"), -1);

    // Numbers are written with three decimals, so 1.0004 becomes 1.000. The second anchor has no
    // "main", which is stored as 0 in the last field.
    EXPECT_EQ(AnkerSave(R"({"name": "Wand 1", "pnts": [
        {"x0": 1.0004, "y0": 2, "z0": 3, "rx": 0, "ry": 1, "rz": 0, "indent": 2, "main": 1},
        {"x0": 0, "y0": 0, "z0": 0.5, "rx": 1, "ry": 0, "rz": 0, "indent": 1}]})"),
              0);
    EXPECT_THAT(IniText(),
                ::testing::HasSubstr("[Wand 1]\nA1=1.000,2.000,3.000,0.000,1.000,0.000,2,1\n"
                                     "A2=0.000,0.000,0.500,1.000,0.000,0.000,1,0\n"));
    // Seen from the origin, the second saved anchor is 0.5 away and the first about 3.74, so they
    // come back in the opposite order and the main anchor is at index 1.
    ASSERT_GT(AnkerLoad(R"({"name": "Wand 1", "x0": 0, "y0": 0, "z0": 0})"), 0);
    const auto json = nlohmann::json::parse(Result());
    EXPECT_EQ(json["pnts"][0]["main"], 0);
    EXPECT_EQ(json["pnts"][1]["main"], 1);  // Main 1 read back

    // An empty list changes nothing; a bad anchor fails and the file keeps
    // its list (the section is not erased first).
    const std::string saved = IniText();
    EXPECT_EQ(AnkerSave(R"({"name": "Wand 1", "pnts": []})"), 0);
    // The second anchor has no direction, which fails the whole save. The valid first one must not
    // reach the file either, so the checks have to be finished before anything is written.
    EXPECT_EQ(AnkerSave(R"({"name": "Wand 1", "pnts": [
        {"x0": 5, "rx": 1, "indent": 1}, {"x0": 6, "indent": 1}]})"),
              -1);
    // Without "indent" the value is 0, which is not a valid anchor.
    EXPECT_EQ(AnkerSave(R"({"name": "Wand 1", "pnts": [{"x0": 5, "rx": 1}]})"), -1);
    EXPECT_EQ(IniText(), saved);

    // Names that would break the file's sections.
    for (const char* name : {"a]b", "[x", "a=b", "a\\nb", "a\\rb", ""}) {
        // The escapes in the list are JSON's: "a\\nb" reaches the parser as a\nb, and the parsed
        // name then holds a real line feed. The brackets, the equals sign and the empty name are
        // passed on as they are.
        const std::string query = std::string(R"({"name": ")") + name + R"(", "pnts": [
            {"rx": 1, "indent": 1}]})";
        // Save and load refuse the same names, so a name that cannot be written cannot be asked
        // for either.
        EXPECT_EQ(AnkerSave(query), -1) << name;
        EXPECT_EQ(AnkerLoad(std::string(R"({"name": ")") + name + "\"}"), -1) << name;
    }
    EXPECT_EQ(IniText(), saved);
}

TEST_F(Anchors, ReadingStopsAtTheFirstGapAndSkipsBadLines) {
    // In [L], A2 has a zero direction and A3 an Indent of 0. Such lines are skipped and reading
    // goes on, while the missing A5 ends the section before A6. In [Gap] the missing A3 does the
    // same to A4.
    platform::WriteFileAtomic(folder_ / "Anker.ini",
                              "[L]\nA1=0,0,1,0,0,1,1,0\nA2=0,0,2,0,0,0,1,0\nA3=0,0,3,1,0,0,0,0\n"
                              "A4=0,0,4,1,0,0,1,0\nA6=0,0,6,1,0,0,1,0\n"
                              "[Gap]\nA1=0,0,1,0,0,1,1,0\nA2=0,0,2,0,0,1,1,0\nA4=0,0,4,0,0,1,1,0\n"
                              "[Bad]\nA1=x,y,z,0,0,0,0,0\n");
    AnkerSetPath(folder_.string());
    ASSERT_GT(AnkerLoad(R"({"name": "Gap"})"), 0);
    EXPECT_EQ(nlohmann::json::parse(Result())["pnts"].size(), 2u);  // A4 is never read
    // Cleared so that the count below covers the reading of [L] alone.
    boxes_->Clear();
    ASSERT_GT(AnkerLoad(R"({"name": "L"})"), 0);
    EXPECT_EQ(nlohmann::json::parse(Result())["pnts"].size(), 2u);  // A1 and A4; A5 missing
    // One box for each rejected line, in file order and with the line's own text; the user learns
    // which anchor was left out while the load still succeeds.
    ASSERT_EQ(boxes_->Shown().size(), 2u);
    EXPECT_EQ(boxes_->Shown()[0].text, "Anker not valid in IniFile (0,0,2,0,0,0,1,0)");
    EXPECT_EQ(boxes_->Shown()[1].text, "Anker not valid in IniFile (0,0,3,1,0,0,0,0)");
    // A section without a valid anchor is no list.
    EXPECT_EQ(AnkerLoad(R"({"name": "Bad"})"), -1);
    // Lists read stay cached until a save of the same name.
    platform::WriteFileAtomic(folder_ / "Anker.ini", "");
    // The file is empty by now, so this answer can come only from the cache. Changes made to the
    // file from outside stay unseen for a list that was already read.
    EXPECT_GT(AnkerLoad(R"({"name": "Gap"})"), 0);
}

TEST_F(Anchors, TheShippedFileHoldsTheBuiltInList) {
    // Setting the path drops the built-in list, so what follows is read from the file in the
    // source tree.
    ASSERT_EQ(AnkerSetPath((fs::path(CORVANE_SOURCE_DIR) / "data" / "install").string()), 0);
    ASSERT_GT(AnkerLoad(R"({"name": "L.B30.S.020.100", "z0": 2, "ident": 2})"), 0);
    const auto json = nlohmann::json::parse(Result());
    ASSERT_EQ(json["pnts"].size(), 2u);
    EXPECT_DOUBLE_EQ(json["pnts"][0]["z0"].get<double>(), 2.0);
    // The file holds three decimals, hence 1.333 where the built-in list has exactly 4/3.
    EXPECT_DOUBLE_EQ(json["pnts"][1]["z0"].get<double>(), 1.333);
    // No box means that no line read for this list was rejected.
    EXPECT_TRUE(boxes_->Shown().empty());
}

TEST(AnkerText, EightFieldsTheLastToTheEnd) {
    TAnker a;
    // The fields are x0, y0, z0, rx, ry, rz, Indent and Main, in this order.
    a.SetIniText("1.5,2,3,0,0,1,7,1");
    EXPECT_EQ(a.x0, 1.5);
    EXPECT_EQ(a.Indent, 7);
    EXPECT_EQ(a.Main, 1);
    a.SetIniText("1,2,3,0,0,1,7,1,9");  // the eighth field is "1,9": not a number
    EXPECT_EQ(a.Main, 0);
    EXPECT_THROW(a.SetIniText("1,2,3,0,0,1"), EAnkerError);      // Indent 0
    EXPECT_THROW(a.SetIniText("1,2,3,0,0,0,7,0"), EAnkerError);  // no direction
    // IniText applies the same rule before writing. The failed reads above did change the anchor,
    // which was valid before them, so after an EAnkerError the object must not be used further
    // without a new successful read.
    EXPECT_THROW(a.IniText(), EAnkerError);
    // Main may be missing and is then 0, while a missing Indent, as above, is an error.
    a.SetIniText("1,2,3,0,0,1,7");
    EXPECT_EQ(a.IniText(), "1.000,2.000,3.000,0.000,0.000,1.000,7,0");
    // Rounding to the even digit would give 0.000 here; the format gives 0.001.
    a.x0 = 0.0005;  // halves away from zero
    EXPECT_EQ(a.IniText().substr(0, 5), "0.001");
}

// ---------------------------------------------------------------------------
// DIN frame areas

struct DinCase {
    // Printed with a failed check, since the loop below runs the same checks for the different
    // outlines.
    const char* name;
    std::vector<TDinPoint> outline;
    // The expected first area: the part above the lower edge of the roof, without the overlaps.
    std::vector<TDinPoint> triangle;
    double triangleSize;
    // The expected second area, widened by the overlap on the left and on the right.
    std::vector<TDinPoint> rectangle;
    double rectangleSize;
};

TEST(DinFrame, AreasOfOutlines) {
    // With eaves at 5 and the top at 8 over a width of 10, the triangle is 10 * 3 / 2 = 15. The
    // overlaps of 1 widen the rectangle to 12, giving 12 * 5 = 60. A shed's rectangle reaches up
    // to the higher side, 12 * 8 = 96. A flat top still yields a triangle, of size 0, so that the
    // result keeps two areas.
    const DinCase cases[] = {
        {"gable",
         {{0, 0}, {10, 0}, {10, 5}, {5, 8}, {0, 5}},
         {{0, 5}, {10, 5}, {5, 8}},
         15,
         {{-1, 0}, {11, 0}, {11, 5}, {-1, 5}},
         60},
        {"gable from the top",
         {{5, 8}, {0, 5}, {0, 0}, {10, 0}, {10, 5}},
         {{0, 5}, {10, 5}, {5, 8}},
         15,
         {{-1, 0}, {11, 0}, {11, 5}, {-1, 5}},
         60},
        {"shed",
         {{0, 0}, {10, 0}, {10, 8}, {0, 5}},
         {{0, 5}, {10, 5}, {10, 8}},
         15,
         {{-1, 0}, {11, 0}, {11, 8}, {-1, 8}},
         96},
        {"rectangle",
         {{0, 0}, {10, 0}, {10, 5}, {0, 5}},
         {{0, 5}, {10, 5}, {10, 5}},
         0,
         {{-1, 0}, {11, 0}, {11, 5}, {-1, 5}},
         60},
    };
    for (const DinCase& c : cases) {
        // The last two arguments are the left and right overlaps. The order of the result is
        // fixed: triangle first, rectangle second, whatever point the outline starts from.
        const auto areas = CalcFrameAreas(c.outline, 1, 1);
        ASSERT_EQ(areas.size(), 2u) << c.name;
        EXPECT_EQ(areas[0].Pnts, c.triangle) << c.name;
        EXPECT_DOUBLE_EQ(areas[0].Size, c.triangleSize) << c.name;
        EXPECT_EQ(areas[1].Pnts, c.rectangle) << c.name;
        EXPECT_DOUBLE_EQ(areas[1].Size, c.rectangleSize) << c.name;
    }
    // Two points enclose nothing, so the result is empty, not two areas of size 0.
    EXPECT_TRUE(CalcFrameAreas({{0, 0}, {1, 1}}, 1, 1).empty());
}

TEST(DinFrame, ExportsKeepTheResult) {
    // The gable from the case table again, now passed as JSON. The return value is the length of
    // the stored result, which stays available for fetching afterwards.
    const int32_t length = DINCalcWorkingFrame(R"({"No": 7, "LeftOverlaping": 1,
        "RightOverlaping": 1, "Areas": [{"Pnts": [{"x": 0, "y": 0}, {"x": 10, "y": 0},
        {"x": 10, "y": 5}, {"x": 5, "y": 8}, {"x": 0, "y": 5}]}]})");
    EXPECT_EQ(length, static_cast<int32_t>(DinResult().size()));
    const auto json = nlohmann::json::parse(DinResult());
    EXPECT_EQ(json["No"], 7);
    EXPECT_EQ(json["Areas"][0]["Size"], 15.0);
    // The rectangle's third corner: 10 plus the right overlap of 1, at the height of the eaves.
    EXPECT_EQ(json["Areas"][1]["Pnts"][2], (nlohmann::json{{"x", 11.0}, {"y", 5.0}}));
    char copy[16] = {};
    // Copies 5 bytes but returns the full length. The array was zeroed and is longer than 5, so
    // the copy can be read as a terminated string.
    EXPECT_EQ(DINGetResult(copy, 5), length);
    EXPECT_EQ(std::string(copy), DinResult().substr(0, 5));

    // Two points: a result without areas; a malformed text: no areas, No 0.
    DINCalcSecurityFrame(R"({"No": 3, "LeftOverlaping": 0, "RightOverlaping": 0,
        "Areas": [{"Pnts": [{"x": 0, "y": 0}, {"x": 1, "y": 0}]}]})");
    EXPECT_EQ(nlohmann::json::parse(DinResult()),
              (nlohmann::json{{"No", 3}, {"Areas", nlohmann::json::array()}}));
    for (const char* bad : {"", "[1]", R"({"No": 1})", R"({"No": 1, "LeftOverlaping": 0,
         "RightOverlaping": 0, "Areas": [{"Pnts": [{"x": "a", "y": 0}]}]})"}) {
        // The return value does not reveal bad input, as a result text is built in that case too.
        // A caller has to look at the empty "Areas".
        EXPECT_GT(DINCalcSecurityFrame(bad), 0);
        EXPECT_EQ(nlohmann::json::parse(DinResult())["Areas"].size(), 0u) << bad;
    }
}

// ---------------------------------------------------------------------------
// Display lists and the print form

TEST(DisplayLists, ExtentAndScaling) {
    TDisplayList list;
    // The first argument is the line type, the others are the two end points. The extent grows as
    // elements are added, and the order of the end points does not matter: MaxX is 100 from the
    // first point.
    list.AddLine(0, 100, 0, 0, 0);
    EXPECT_EQ(list.Painter.MinX(), 0);
    EXPECT_EQ(list.Painter.MaxX(), 100);
    // The extent covers the circle's full radius, not just its centre: 500 + 500 = 1000.
    list.AddCircle(0, 500, 500, 500);
    EXPECT_EQ(list.Painter.MaxX(), 1000);
    EXPECT_EQ(list.Painter.MaxY(), 1000);
    // A margin of 10 on each side leaves 380 x 280. The extent is square, so the smaller side
    // decides and the picture is 280 x 280, centred at left (400 - 280) / 2 = 60 and top 10. The
    // scale is therefore 0.28 pixels per unit, the same in both directions.
    list.Painter.SetWindow(0, 0, 400, 300);
    EXPECT_EQ(list.Painter.cw, 280);
    EXPECT_EQ(list.Painter.ch, 280);
    EXPECT_EQ(list.Painter.cl, 60);
    EXPECT_EQ(list.Painter.ct, 10);
    EXPECT_EQ(list.Painter.Xw2c(0), 60);
    EXPECT_EQ(list.Painter.Xw2c(1000), 340);
    EXPECT_EQ(list.Painter.Yw2c(1000), 10);  // y points up
    EXPECT_EQ(list.Painter.Yw2c(0), 290);

    // Without extent in a direction the list is drawn in the middle.
    TDisplayList flat;
    // Both end points are the same, so the extent is 0 wide and high and no scale can be computed
    // from it. The mapping has to handle this case apart instead of dividing by 0.
    flat.AddLine(0, 5, 7, 5, 7);
    flat.Painter.SetWindow(0, 0, 400, 300);
    EXPECT_EQ(flat.Painter.Xw2c(5), flat.Painter.cl + flat.Painter.cw / 2);
    TRasterCanvas canvas(400, 300);
    flat.Painter.Canvas = &canvas;
    EXPECT_NO_THROW(flat.Paint());
    TDisplayList empty;
    // 10 pixels less two margins of 10 leave a negative drawing size, which must not make painting
    // fail.
    empty.Painter.SetWindow(0, 0, 10, 10);  // narrower than its margins
    EXPECT_NO_THROW(empty.Paint());

    TDisplayList bad;
    // Types run from 0 to 11, and adding does not check them. The error appears when the list is
    // painted, far from the call that caused it.
    bad.AddLine(12, 0, 0, 10, 10);  // accepted when added
    bad.Painter.Canvas = &canvas;
    EXPECT_THROW(bad.Paint(), std::out_of_range);
    TDisplayLists lists;
    // Creates the four lists shown until a caller supplies its own; the first two span 7 and 9
    // units of 1750.
    lists.SetDefaultList();
    EXPECT_EQ(lists.Count(), 4);
    EXPECT_EQ(lists.Items(0).Painter.MaxX(), 7 * 1750);
    EXPECT_EQ(lists.Items(1).Painter.MaxX(), 9 * 1750);
    EXPECT_THROW(lists.Items(4), std::out_of_range);
}

TEST_F(HeadlessTest, PrintFormSelectorQueuesManualChanges) {
    // Without a form, showing a list and hiding the form answer -2, while opening lists and adding
    // to them answer -1. A caller has to know both codes.
    EXPECT_EQ(DPLShow(0), -2);
    EXPECT_EQ(DPLAddLine(0, 0, 0, 0, 1, 1), -1);
    EXPECT_EQ(DPLOpen(1), -1);
    EXPECT_EQ(PrintFormHide(), -2);
    ASSERT_EQ(PrintFormShow("Vorschau"), 0);
    EXPECT_EQ(PrintFormShow("Vorschau"), 0);  // shown again
    TPrintForm& form = *ThePrintForm();
    EXPECT_EQ(form.GetWindowText(), "Vorschau");
    EXPECT_EQ(form.DisplayLists().Count(), 4);  // the default picture
    EXPECT_EQ(TheCommandQueue().Count(), 0u);

    // Opening three lists replaces the default picture. The selector stays disabled until the
    // first DPLShow, so the user cannot choose a list while they are still being filled.
    EXPECT_EQ(DPLOpen(3), 0);
    platform::Control* edit = form.GetDlgItem(kIdWallNo);
    EXPECT_FALSE(edit->IsWindowEnabled());
    EXPECT_FALSE(form.GetDlgItem(kIdWallSpin)->IsWindowEnabled());
    EXPECT_EQ(DPLAddLine(0, 2, 0, 0, 1000, 1000), 0);
    EXPECT_EQ(DPLAddLine(5, 2, 0, 0, 1000, 1000), 0);  // out of range: still 0
    EXPECT_EQ(DPLAddCircle(2, 11, 500, 500, 100), 0);
    EXPECT_EQ(TheCommandQueue().Count(), 0u);

    // List indices count from 0, while the edit field and the spin control count from 1: index 2
    // shows as "3".
    EXPECT_EQ(DPLShow(2), 0);
    // Edit field and spin control both change here, yet one command is queued, not one for each
    // control.
    ASSERT_EQ(TheCommandQueue().Count(), 1u);
    EXPECT_EQ(TheCommandQueue().Take()->Value, 2);
    EXPECT_EQ(edit->GetWindowText(), "3");  // the shown list stays selected
    EXPECT_EQ(form.WallNo(), 2);
    EXPECT_EQ(form.GetDlgItem(kIdWallSpin)->GetPos(), 3);
    EXPECT_TRUE(edit->IsWindowEnabled());
    EXPECT_EQ(form.GetDlgItem(kIdWallSpin)->GetRangeMax(), 3);
    // With three lists the highest index is 2. The selection stays and no command is queued, so
    // the host is not told of a change that did not happen.
    EXPECT_EQ(DPLShow(3), -1);  // no such list: nothing changes
    EXPECT_EQ(form.WallNo(), 2);
    EXPECT_EQ(TheCommandQueue().Count(), 0u);

    // Each typed text queues a command of its own. The first is taken and dropped; the second
    // carries Msg 1 and the index 3 - 1 = 2.
    edit->UserType("1");
    edit->UserType("3");
    ASSERT_EQ(TheCommandQueue().Count(), 2u);
    TheCommandQueue().Take();
    const TCommand typed = *TheCommandQueue().Take();
    EXPECT_EQ(typed.Msg, 1);
    EXPECT_EQ(typed.Value, 2);
    // The spin control leads to the same kind of command as typing: position 1 is index 0.
    form.GetDlgItem(kIdWallSpin)->UserSetPos(1);
    EXPECT_EQ(TheCommandQueue().Take()->Value, 0);
    edit->UserType("x");  // not a number: the first list
    EXPECT_EQ(TheCommandQueue().Take()->Value, 0);

    // A line type outside 0..11 fails when the list is drawn.
    EXPECT_EQ(DPLAddLine(1, 12, 0, 0, 10, 10), 0);
    // Adding to list 1 succeeded, and the exception that painting such a line raises arrives here
    // as the return value -1.
    EXPECT_EQ(DPLShow(1), -1);
    // Hiding gives up the form, so the second call finds none and answers -2.
    EXPECT_EQ(PrintFormHide(), 0);
    EXPECT_EQ(PrintFormHide(), -2);
}

TEST_F(HeadlessTest, PrintFormPicture) {
    // A local form, not the one behind the exported functions, so the test can call its methods
    // directly and read the raster.
    TPrintForm form;
    form.SetCaption("X");
    form.DPLOpen(1);
    form.DPLAddLine(0, 3, 0, 0, 1000, 0);        // red, along the bottom
    form.DPLAddLine(0, 0, 0, 1000, 1000, 1000);  // black, along the top
    form.DPLAddCircle(0, 11, 500, 500, 100);     // filled green
    // Must succeed before PrepareBitmap, since it makes list 0 the one that is drawn.
    ASSERT_TRUE(form.DPLShow(0));
    form.PrepareBitmap(400, 300);
    const TRasterCanvas& bmp = form.Bitmap();
    // Screen: 280 x 280 at (60, 10).
    EXPECT_EQ(bmp.Pixel(200, 290), Rgb(255, 0, 0));
    EXPECT_EQ(bmp.Pixel(200, 10), clBlack);
    EXPECT_EQ(bmp.Pixel(200, 150), Rgb(0, 128, 0));
    EXPECT_EQ(bmp.Pixel(5, 5), clWhite);

    // The sheet is fitted to the height less 15 at the top and bottom, 270 pixels, and its left
    // edge is (400 - 191) / 2, cut to 104. It ends at x 295 and y 285, so (296, 290) lies beyond
    // both edges, in the shadow.
    form.SetProfile(1);  // Din A4: sheet 270 x 382 -> 191 x 270, centred
    form.PrepareBitmap(400, 300);
    EXPECT_EQ(form.Bitmap().Pixel(5, 5), Rgb(208, 208, 208));
    EXPECT_EQ(form.Bitmap().Pixel(104, 16), clWhite);              // the sheet from 104, 15
    EXPECT_EQ(form.Bitmap().Pixel(296, 290), Rgb(160, 160, 160));  // its shadow
    const std::string png = form.Bitmap().EncodePng();
    // A PNG file starts with one non-text byte, then these three letters, so the comparison begins
    // at index 1.
    EXPECT_EQ(png.substr(1, 3), "PNG");

    // The watermark: only while the caption fits, then half the width.
    if (TFontFace::Shared().Available()) {
        // The watermark is text and needs a font face; on a machine without one this part is left
        // out.
        form.SetProfile(0);
        form.SetCaption("Wand");
        // Opening no lists empties the picture, so a pixel that is not white on the middle row can
        // come only from the watermark.
        form.DPLOpen(0);
        form.PrepareBitmap(400, 300);
        int grey = 0;
        for (int x = 0; x < 400; ++x) grey += form.Bitmap().Pixel(x, 150) != clWhite;
        EXPECT_GT(grey, 0);
        // 200 wide letters cannot fit into 400 pixels, so the watermark is left out and the row is
        // white again.
        form.SetCaption(std::string(200, 'W'));
        form.PrepareBitmap(400, 300);
        grey = 0;
        for (int x = 0; x < 400; ++x) grey += form.Bitmap().Pixel(x, 150) != clWhite;
        EXPECT_EQ(grey, 0);
    }

    // The vector copy is SVG text, put on the clipboard and also kept in the form. The bitmap copy
    // below replaces the kept picture with PNG bytes.
    form.CopyMetafile();
    EXPECT_THAT(form.LastCopiedPicture(), ::testing::HasSubstr("<svg"));
    EXPECT_EQ(Backend().GetClipboardText(), form.LastCopiedPicture());
    form.CopyBitmap();
    EXPECT_EQ(form.LastCopiedPicture().substr(1, 3), "PNG");
}

TEST_F(HeadlessTest, PrintFormPopupMenu) {
    ASSERT_EQ(PrintFormShow("P"), 0);
    // Has to be queued before the click: the menu is opened and answered while OnControlNotify is
    // running.
    Backend().QueuePopupMenuAnswer(kCmdCopyMetafile);
    ThePrintForm()->OnControlNotify(kIdPaintBox, kNotifyRightClick);
    ASSERT_EQ(Backend().ShownPopupMenus().size(), 1u);
    EXPECT_EQ(Backend().ShownPopupMenus()[0].GetMenuString(0, 0x400), "BMP -> Zwischenspeicher");
    // The chosen command took effect: the clipboard holds SVG, though the menu's first entry is
    // the bitmap copy.
    EXPECT_THAT(Backend().GetClipboardText().value_or(""), ::testing::HasSubstr("<svg"));
}

// ---------------------------------------------------------------------------
// Field transfer

TEST(FieldTransfer, ElementsOfLines) {
    // The suffix goes in front of the extension. The second path shows that a dot in a folder name
    // is not taken for one.
    EXPECT_EQ(FieldFileOf("D:\\p\\house.csv"), "D:\\p\\house_FRS.csv");
    EXPECT_EQ(FieldFileOf("/p.q/house"), "/p.q/house_FRS.csv");  // no extension

    // Fifteen fields fill an element of 34 members; the project name comes from the argument. An
    // article has Type "0", a field below has Type "1".
    const auto article =
        ArticleElement("S2,3,1,2,RA,400,sym,1.5,2,3,0,90,0,0.25,1", "P-7", "h.xml");
    ASSERT_TRUE(article);
    EXPECT_EQ((*article)["System"], "S2");
    EXPECT_EQ((*article)["columnno"], 1);
    EXPECT_EQ((*article)["KostenStelle"], 400);
    EXPECT_EQ((*article)["wY"], 90.0);
    EXPECT_EQ((*article)["Spiegel"], 1);
    EXPECT_EQ((*article)["Type"], "0");
    EXPECT_EQ((*article)["project_name"], "P-7");
    EXPECT_EQ(article->size(), 34u);
    EXPECT_FALSE(ArticleElement("System,Wall,Column,Row,Art", "P", "f"));  // a header line
    EXPECT_FALSE(ArticleElement("S2,3,1", "P", "f"));                      // fields missing

    // The two IDs are copied into the element as they stand; FieldElement does not count them up.
    // The reduction date uses the default offset of 30 days.
    TBauValues bau;
    bau.BuildupID = 4;
    bau.ReductionID = -4;
    // The order of the fields is not the order one expects: after wall, column and row come x0,
    // z0, wY and then y0, followed by B. The area is the product of the next two, 3.07 * 2.0 =
    // 6.14.
    const auto field = FieldElement("F,3,0,2,1,0.5,0.3,90,1.2,0.73,3.07,2.0,N,N,N,N,3,1,1,1,0",
                                    "P-7", "h.xml", bau, platform::EncodeDate(2024, 1, 31));
    ASSERT_TRUE(field);
    EXPECT_EQ((*field)["wallno"], 3);
    EXPECT_EQ((*field)["columnno"], 2);
    EXPECT_EQ((*field)["rowno"], 1);
    EXPECT_EQ((*field)["x0"], 0.5);
    EXPECT_EQ((*field)["z0"], 0.3);
    EXPECT_EQ((*field)["wY"], 90.0);
    EXPECT_EQ((*field)["y0"], 1.2);
    EXPECT_EQ((*field)["B"], 0.73);
    EXPECT_DOUBLE_EQ((*field)["area"].get<double>(), 6.14);
    EXPECT_EQ((*field)["BuildupDate"], "20240131");
    // January 31 plus 30 days: 29 days reach February 29, one more gives March 1.
    EXPECT_EQ((*field)["ReductionDate"], "20240301");  // a leap year
    EXPECT_EQ((*field)["BuildupID"], 4);
    EXPECT_EQ((*field)["Type"], "1");
}

TEST(FieldTransfer, TransfersCountAndEndAlways) {
    const fs::path dir = fs::current_path() / "transfer";
    fs::create_directories(dir);
    platform::WriteFileAtomic(dir / "house.csv", "S2,3,1,2,RA,400,sym,1.5,2,3,0,90,0,0.25,1\r\n");
    // DBSendCSV finds this second file through its name. Of its lines only the "F" line becomes an
    // element; the "W", comment and "C" lines add nothing and do not stop the reading.
    platform::WriteFileAtomic(
        dir / "house_FRS.csv",
        "W,1,2\r\n# "
        "comment\r\nF,3,0,2,1,0.5,0.3,90,1.2,0.73,3.07,2.0,N,N,N,N,3,1,1,1,0\r\nC,1\r\n");
    // The registry path must be set before the values are read, as they come from below it. Both
    // are shared by the process, so the test sets them itself and does not rely on what an earlier
    // one left.
    common::SetResourceRegistryPath("Software\\Test\\Host\\");
    Library().bau = ReadBauValues();
    std::vector<nlohmann::json> sent;
    // Plays the peer: it keeps each message as parsed JSON, and true tells the transfer to go on.
    auto send = [&](std::string_view text) {
        sent.push_back(nlohmann::json::parse(text));
        return true;
    };
    EXPECT_EQ(DBSendCSV((dir / "house.csv").string(), "P-1", "house.xml", send), 0);
    EXPECT_EQ(DBSendCSV((dir / "house.csv").string(), "P-1", "house.xml", send), 0);
    // Each transfer sends three messages: start (11), elements (5) and end (12). Index 4 is
    // therefore the element message of the second transfer.
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[0], (nlohmann::json{{"MsgNo", 11}, {"project_ID", "P-1"}, {"Worker", 0}}));
    EXPECT_EQ(sent[1]["MsgNo"], 5);
    ASSERT_EQ(sent[1]["Elements"].size(), 2u);  // one article, one field
    // The IDs are counted once per transfer and before sending: from 0 to 1 and -1, then to 2 and
    // -2 in the second one.
    EXPECT_EQ(sent[1]["Elements"][1]["BuildupID"], 1);
    EXPECT_EQ(sent[1]["Elements"][1]["ReductionID"], -1);
    EXPECT_EQ(sent[4]["Elements"][1]["BuildupID"], 2);
    EXPECT_EQ(sent[4]["Elements"][1]["ReductionID"], -2);
    EXPECT_EQ(sent[5]["MsgNo"], 12);
    // The count is written back to the registry, so a later process goes on from 2 and does not
    // reuse an ID.
    EXPECT_EQ(platform::Registry::ReadDword(platform::Hive::CurrentUser,
                                            "Software\\Test\\Host\\BAU", "BuildupID"),
              2u);

    // A header line ends the reading: the end message still goes, the
    // answer is 1; missing files add nothing.
    sent.clear();
    platform::WriteFileAtomic(dir / "head.csv",
                              "System,Wall\r\nS2,3,1,2,RA,400,s,1,2,3,0,90,0,0,1\r\n");
    EXPECT_EQ(DBSendCSV((dir / "head.csv").string(), "P", "f", send), 1);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1]["Elements"].size(), 0u);
    EXPECT_EQ(sent[2]["MsgNo"], 12);
    sent.clear();
    // Neither the article file nor its field file exists. This counts as success with an empty
    // element message, so the return value does not tell a caller that the path was wrong.
    EXPECT_EQ(DBSendCSV((dir / "none.csv").string(), "P", "f", send), 0);
    EXPECT_EQ(sent[1]["Elements"].size(), 0u);
    // No peer: nothing after the start message.
    int calls = 0;
    EXPECT_EQ(DBSendCSV((dir / "house.csv").string(), "P", "f",
                        [&](std::string_view) {
                            ++calls;
                            return false;
                        }),
              1);
    EXPECT_EQ(calls, 1);
}

TEST(FieldTransfer, TextLinesByByteOrderMark) {
    EXPECT_THAT(ReadTextLines("a,1\r\nb,2\n"), ElementsAre("a,1", "b,2"));
    EXPECT_THAT(ReadTextLines("\xEF\xBB\xBFx\n"), ElementsAre("x"));
    // UTF-16 with the low byte first. The length 10 is given because the text contains zero bytes,
    // at which a plain literal would end.
    EXPECT_THAT(ReadTextLines(std::string("\xFF\xFE"
                                          "a\0,\0\xE4\0\n\0",
                                          10)),
                ElementsAre("a,ä"));
    // The same with the high byte first: the zero comes before the "b".
    EXPECT_THAT(ReadTextLines(std::string("\xFE\xFF\0b", 4)), ElementsAre("b"));
    // A lone E4 is not valid UTF-8, so without a byte order mark the text is read in the Windows
    // code page.
    EXPECT_THAT(ReadTextLines("\xE4\n"), ElementsAre("ä"));  // Windows-1252
    EXPECT_TRUE(ReadTextLines("").empty());
}

// ---------------------------------------------------------------------------
// Measurement list

constexpr const char* kAufmassYaml = R"(---
- !ruby/object:Aufmass
  :wnum: 1
  :sub: 0
  :norm: 2
  :reb: 0
  :rebpara: ''
  :formula: "3,00*4,00"
  :area: 15500.0
  :areaunit: 1.0
  :pnts:
  - - x x 0.0
    - y y 0.0
    - z z 0.0
  - - x x 3.0
    - y y 0.0
    - z z 4.0
  :geo: 'EG'
  :faceaddr: f1
- !ruby/object:Aufmass
  :wnum: 1
  :sub: 2
  :norm: 3
  :rebpara:
  - 0.5
  - 1.5
  :formula: 1*2
  :area: 4650
  :pnts: ''
  :faceaddr: f2
- !ruby/object:Aufmass
  :wnum: 2
  :sub: 0
  :area: 7750
  :faceaddr: f3
)";

TEST(Aufmass, YamlItems) {
    TAAAufmassList list;
    // Set before the text is read, because the items take the project ID over while they are
    // created.
    list.ProjectID = "P";
    list.SetAsYAML(kAufmassYaml);
    ASSERT_EQ(list.Count(), 3);
    const TAAAufmass& a = list[0];
    EXPECT_EQ(a.ProjectID, "P");
    EXPECT_EQ(a.wnum, 1);
    EXPECT_EQ(a.norm, 2);
    EXPECT_EQ(a.formula, "3,00*4,00");  // double quotes removed
    // The text gives square inches and the item holds square metres: 0.0254 * 0.0254 = 0.00064516,
    // so 15500 becomes 9.99998.
    EXPECT_DOUBLE_EQ(a.area, 15500 * 0.00064516);
    EXPECT_EQ(a.geo, "EG");
    EXPECT_THAT(a.pnts, ElementsAre(TAufmass3DPoint{0, 0, 0}, TAufmass3DPoint{3, 0, 4}));
    EXPECT_EQ(a.faceaddr, "f1");
    EXPECT_EQ(list[1].rebpara.x, 0.5);
    EXPECT_EQ(list[1].rebpara.y, 1.5);
    // An empty pair of quotes in place of the point lines means no points, not an error.
    EXPECT_TRUE(list[1].pnts.empty());
    // Only items with sub 0 are added. The second item has sub 2, and its 4650 would otherwise
    // enter the total: 15500 + 7750 gives 14.99997.
    EXPECT_DOUBLE_EQ(list.TotalSumme(), (15500 + 7750) * 0.00064516);

    // 1550 square inches are 0.999998 square metres.
    list.SetAsYAML("---\n- x\n  :area: 1550\n  :faceaddr: a\n");
    EXPECT_NEAR(list[0].area, 0.999998, 1e-12);
    // Without :faceaddr: the item runs to the end and takes what follows.
    list.SetAsYAML("---\n- x\n  :wnum: 1\n- y\n  :wnum: 2\n");
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0].wnum, 2);
    // Without the "---" line nothing is read, and the items of the previous text are gone as well.
    list.SetAsYAML("wnum: 1");
    EXPECT_EQ(list.Count(), 0);
    // A bad number is not skipped like a missing header: the exception leaves SetAsYAML, so
    // callers have to catch it.
    EXPECT_THROW(list.SetAsYAML("---\n- x\n  :wnum: eins\n"), EYamlConvertError);
    try {
        list.SetAsYAML("---\n- x\n  :rebpara:\n  0.5\n");
        FAIL();
    } catch (const EYamlConvertError& e) {
        EXPECT_STREQ(e.what(), "'-' erwartet");
    }
}

TEST(Aufmass, PointStream) {
    TAAAufmass a(nullptr);
    a.pnts = {{1, 2, 3}, {-4, 5.5, 6}};
    const std::string stream = a.PntsSaveToStream();
    // A count of 4 bytes and two points of three 8-byte numbers: 4 + 2 * 24 = 52. The next check
    // fixes the byte order of the count, low byte first.
    ASSERT_EQ(stream.size(), 52u);
    EXPECT_EQ(stream.substr(0, 4), std::string("\x02\0\0\0", 4));
    TAAAufmass b(nullptr);
    b.PntsLoadFromStream(stream);
    EXPECT_EQ(b.pnts, a.pnts);
    // A count that does not fit the bytes is refused; nothing changes.
    std::string lying = stream;
    // Three points would need 76 bytes, but 52 are there.
    lying[0] = '\x03';
    EXPECT_THROW(b.PntsLoadFromStream(lying), common::Exception);
    // The count is the largest positive 32-bit number. It has to be checked against the bytes
    // present before memory is reserved, and the check itself must not overflow.
    EXPECT_THROW(b.PntsLoadFromStream(std::string("\xff\xff\xff\x7f", 4)), common::Exception);
    // Too short even for the count. Only a completely empty stream is accepted, and it stands for
    // no points.
    EXPECT_THROW(b.PntsLoadFromStream("ab"), common::Exception);
    EXPECT_EQ(b.pnts, a.pnts);
    b.PntsLoadFromStream("");
    EXPECT_TRUE(b.pnts.empty());
}

TEST_F(HeadlessTest, AufmassTableAndClicks) {
    TDlgAufmass dialog(nullptr, nullptr);
    dialog.AAAufmassList().SetAsYAML(kAufmassYaml);
    // Three items and one row for the total.
    EXPECT_EQ(dialog.RowCount(), 4);
    EXPECT_EQ(dialog.CellText(0, 2), "");  // sub 0: no count, norm or formula
    EXPECT_EQ(dialog.CellText(0, 4), "EG");
    // The cell shows two decimals, so 9.99998 reads as 10.00; the stored value is not rounded.
    EXPECT_EQ(dialog.CellText(0, 6), "10.00");
    EXPECT_EQ(dialog.CellText(1, 2), "2");
    EXPECT_EQ(dialog.CellText(1, 3), "3");
    EXPECT_EQ(dialog.CellText(1, 5), "1*2");
    // The first column numbers the rows from 1, the total row included.
    EXPECT_EQ(dialog.CellText(3, 0), "4");
    EXPECT_EQ(dialog.CellText(3, 6), "15.00");  // 10 + 5, the sub row not counted
    // Rows with sub 0 and the total row have a background of their own; a sub row answers nullopt
    // and keeps the default colour.
    EXPECT_EQ(dialog.RowColor(0), Rgb(242, 222, 222));
    EXPECT_EQ(dialog.RowColor(1), std::nullopt);
    EXPECT_EQ(dialog.RowColor(3), Rgb(226, 206, 206));

    int32_t answer = 0;
    // Static, so that the callbacks below can write to it without capturing anything.
    static std::string data;
    // The script is queued before the dialog opens, because ExecuteLoadFromText returns only after
    // the dialog has been closed. Its last step must close the dialog.
    Backend().QueueDialogScript([&](platform::Dialog& d) {
        platform::Control* tree = d.GetDlgItem(kIdAufmassTree);
        EXPECT_EQ(tree->GetItemCount(), 4);
        EXPECT_EQ(tree->GetColumnHeading(6), "Area [m²]");
        EXPECT_EQ(tree->GetItemText(3, 6), "15.00");
        tree->UserClickItem(1);  // the planner's click on a row
        tree->UserClickItem(3);  // the total row queues nothing
        d.GetDlgItem(kIdAufmassAbort)->UserClick();
    });
    TDlgAufmass shown(nullptr, [](std::string_view text) {
        data = std::string(text);
        return static_cast<int32_t>(text.size());
    });
    answer = shown.ExecuteLoadFromText(kAufmassYaml);
    // The dialog reports how it was closed as a text to the callback and returns what the callback
    // answers, here the 5 characters of "ABORT".
    EXPECT_EQ(data, "ABORT");
    EXPECT_EQ(answer, 5);
    ASSERT_EQ(TheCommandQueue().Count(), 1u);
    const TCommand click = *TheCommandQueue().Take();
    // The command names the clicked item by its data: Value 1 and Param "2" match the :wnum: and
    // :sub: of the second item.
    EXPECT_EQ(click.Msg, 3);
    EXPECT_EQ(click.Value, 1);
    EXPECT_EQ(click.Param, "2");

    Backend().QueueDialogScript(
        [](platform::Dialog& d) { d.GetDlgItem(kIdAufmassOk)->UserClick(); });
    TDlgAufmass ok(nullptr, [](std::string_view text) {
        data = std::string(text);
        return 2;
    });
    // The callback answers 2 whatever it is given, which shows that its answer is passed on. A
    // list without items can still be confirmed.
    EXPECT_EQ(ok.ExecuteLoadFromText("---\n"), 2);
    EXPECT_EQ(data, "OK");
}

// ---------------------------------------------------------------------------
// Edit fields

TEST(EditFields, ConversionFollowsTheUsersSeparator) {
    TEditField f;
    f.ValueArt = common::TValueArt::vaFloat;
    f.Digits = 2;
    // The separator is shared by the process, which is why the test puts the point back before it
    // ends.
    platform::GetDataExchangeTexts().decimalSeparator = '.';
    // I2E turns the stored form, which has a point, into the text for the edit field; E2I goes the
    // other way. Both format to the field's Digits.
    EXPECT_EQ(f.I2E("2.5"), "2.50");
    EXPECT_EQ(f.I2E("x"), "0.00");
    EXPECT_EQ(f.E2I("2.5", false), "2.50");
    // The flag decides about an empty text: with false it stays empty, with true it becomes a
    // zero.
    EXPECT_EQ(f.E2I("", false), "");
    EXPECT_EQ(f.E2I("", true), "0.00");
    platform::GetDataExchangeTexts().decimalSeparator = ',';
    EXPECT_EQ(f.I2E("2.5"), "2,50");
    EXPECT_EQ(f.E2I("2,5", true), "2.50");
    EXPECT_EQ(f.E2I("2.5", true), "0.00");  // not a number in this locale
    platform::GetDataExchangeTexts().decimalSeparator = '.';
    f.ValueArt = common::TValueArt::vaString;
    EXPECT_EQ(f.I2E("2.5"), "2.5");
    // For strings both directions pass the text on, and the flag does not turn an empty text into
    // "0.00".
    EXPECT_EQ(f.E2I("", true), "");
}

TEST(EditFields, KeyFilters) {
    EXPECT_TRUE(DigitFilterAccepts('7'));
    // Backspace arrives as a character too and has to pass, or the user could not delete.
    EXPECT_TRUE(DigitFilterAccepts('\b'));
    EXPECT_FALSE(DigitFilterAccepts('-'));
    struct Key {
        const char* text;
        // Where the typed character would go, counted from 0.
        int caret;
        // The number of selected characters, which the typed one would replace.
        int selection;
        char key;
        bool passes;
    };
    // The verdict depends on where the key lands. A "4" at the end of 1.23 would be a third
    // decimal, a "9" at its start only lengthens the whole part, and with a character selected the
    // same "4" passes. A minus passes at the start of a text that has none, and the comma fails
    // because the separator given is the point.
    const Key keys[] = {
        {"1.2", 3, 0, '3', true},   {"1.23", 4, 0, '4', false},  // a third decimal
        {"1.23", 0, 0, '9', true},  {"1.2", 1, 0, '.', false},   // a second separator
        {"12", 0, 0, '-', true},    {"12", 1, 0, '-', false},   {"-12", 0, 0, '-', false},
        {"1.23", 4, 0, '\b', true}, {"1.23", 4, 1, '4', true},  {"1", 1, 0, 'a', false},
        {"1", 1, 0, ',', false},
    };
    for (const Key& k : keys) {
        EXPECT_EQ(NumberFilterAccepts(k.text, k.caret, k.selection, k.key, '.', 2), k.passes)
            << k.text << " + " << k.key << " at " << k.caret;
    }
    // These judge a whole text by the same rules: at most the given decimals, one separator, and a
    // minus at the front only.
    EXPECT_TRUE(NumberTextAcceptable("-12.34", '.', 2));
    EXPECT_FALSE(NumberTextAcceptable("12.345", '.', 2));
    EXPECT_FALSE(NumberTextAcceptable("1.2.3", '.', 2));
    EXPECT_FALSE(NumberTextAcceptable("1-2", '.', 2));
    // Leading zeros are allowed; the check looks at the characters, not at the value.
    EXPECT_TRUE(IntegerTextAcceptable("0123"));
    EXPECT_FALSE(IntegerTextAcceptable("1a"));
}

// ---------------------------------------------------------------------------
// Progress, boxes, resources, placements

TEST(Progress, CountsAndEndsItsThread) {
    EXPECT_EQ(StopProgress(), 0);  // no counter: at once
    EXPECT_EQ(CallProgress(), 0);
    EXPECT_EQ(StartProgress(), 0);
    ASSERT_TRUE(Library().progress);
    EXPECT_TRUE(Library().progress->Running());
    // Not checked for exactly 0, as a slow machine may let a second pass between the two calls.
    EXPECT_LE(CallProgress(), 1);
    EXPECT_EQ(StartProgress(), 0);  // the earlier counter ends first
    EXPECT_EQ(StopProgress(), 0);
    EXPECT_FALSE(Library().progress->Running());  // joined, not left behind
    // A stopped counter still answers with its value. It is 0 because this one was stopped before
    // its first second was over.
    EXPECT_EQ(CallProgress(), 0);
    // The counter belongs to the shared library object, so it is removed for the tests that
    // follow.
    Library().progress.reset();
}

TEST(Progress, CountsOnceASecondUntilStopped) {
    // The counter adds one after every second: wait for it, however long a
    // loaded machine takes (the bound only ends a broken counter's test).
    ASSERT_EQ(StartProgress(), 0);
    // A steady clock, so that a change of the system time neither shortens nor prolongs the wait.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (CallProgress() < 1 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(CallProgress(), 1);
    EXPECT_EQ(StopProgress(), 0);
    EXPECT_GE(CallProgress(), 1);  // a stopped counter keeps its value
    EXPECT_FALSE(Library().progress->Running());
    Library().progress.reset();
    // With the counter object gone, the answer is 0 again and not the last value.
    EXPECT_EQ(CallProgress(), 0);
}

TEST(MyBoxTest, CaptionNamesProcessAndHostWindow) {
    const platform::ScopedHeadlessMessageBoxes boxes;
    Library().processId = 4711;
    Library().hostWindow = 1234;
    // Queued first, because MyBox takes its answer at once and does not wait for a user.
    boxes->QueueAnswer(platform::IDNO);
    EXPECT_EQ(MyBox("Text", "Info", platform::MB_YESNO), platform::IDNO);
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].caption, "Info 4711 1234");
    // The host window's number is used twice, as text in the caption and as the owner of the box.
    EXPECT_EQ(boxes->Shown()[0].owner, 1234u);
}

TEST(Resources, FilePathAndRegistryPath) {
    // The answer 1 reports the missing folder, but the path is still taken over, with a slash
    // added at its end.
    EXPECT_EQ(SetResourceFilePath("missing/folder"), 1);
    EXPECT_EQ(common::ResourcePath(), "missing/folder/");
    fs::create_directories("res");
    // The key joins class and member with a point, "Foo" and "b:". The value lists the kind (F for
    // float), the length, the digits and the unit.
    platform::WriteFileAtomic("res/Types.ini", "[Types]\nFoo.b:=F,8,2,m\n");
    EXPECT_EQ(SetResourceFilePath("res"), 0);
    common::TValueArt art;
    int32_t len = 0, digits = 0;
    std::string units;
    common::TheValuesChecker().GetText("Foo", "b:", art, len, digits, units);
    EXPECT_EQ(art, common::TValueArt::vaFloat);
    EXPECT_EQ(digits, 2);

    // The key does not exist yet, hence the 1. The path is kept all the same and the values have
    // their defaults, such as 30 days.
    EXPECT_EQ(SetResourceRegistryPath("Software\\Host\\Planner"), 1);
    EXPECT_EQ(common::ResourceRegistryPath(), "Software\\Host\\Planner\\");
    EXPECT_EQ(Library().bau.ReductionDateOffset, 30);
    platform::Registry::WriteDword("Software\\Host\\Planner\\BAU", "ReductionDateOffset", 14);
    platform::Registry::WriteString("Software\\Host\\Planner\\BAU", "BuildupID", "7");
    // The values are read when the path is set, so writing to the registry has no effect until
    // this call. ReductionID was not written and stays 0.
    EXPECT_EQ(SetResourceRegistryPath("Software\\Host\\Planner\\"), 0);
    EXPECT_EQ(Library().bau.ReductionDateOffset, 14);
    EXPECT_EQ(Library().bau.BuildupID, 7);  // a value stored as text
    EXPECT_EQ(Library().bau.ReductionID, 0);
}

class Placement : public HeadlessTest {
protected:
    void SetUp() override {
        // The base class has to run first: it empties the queue, and this class only adds to it.
        HeadlessTest::SetUp();
        // One screen of fixed size, on which the expected coordinates below depend.
        Backend().SetMonitors({{0, 0, 1920, 1080}});
        common::SetResourceRegistryPath("Software\\Host\\");
    }
    // The place is stored in a subkey of the resource path, which is named after the dialog's
    // class without its leading T.
    static std::string Key() { return "Software\\Host\\CustomModelessDialog"; }
};

TEST_F(Placement, FirstShowCentredThenAsStored) {
    {
        TCustomModelessDialog dialog;
        // Has to come before showing, as it decides where the window appears. Nothing is stored
        // yet, so the dialog is centred.
        dialog.LoadWindowPosition(0, common::ResourceRegistryPath());
        ASSERT_TRUE(dialog.ShowModeless());
        // The design size is 573 x 523: (1920 - 573) / 2 gives 673 and (1080 - 523) / 2 gives 278,
        // both cut to whole pixels.
        EXPECT_EQ(dialog.GetWindowRect(), (platform::Rect{673, 278, 1246, 801}));
        dialog.MoveWindow({100, 50, 700, 450});
    }  // freeing stores the place
    using platform::Registry;
    EXPECT_EQ(Registry::ReadString(platform::Hive::CurrentUser, Key(), "IsSave"), "1");
    // Stored is the width, 700 - 100, not the right edge.
    EXPECT_EQ(Registry::ReadDword(platform::Hive::CurrentUser, Key(), "Width"), 600u);
    EXPECT_EQ(Registry::ReadString(platform::Hive::CurrentUser, Key(), "InitMax"), "0");

    TCustomModelessDialog again;
    again.LoadWindowPosition(0, common::ResourceRegistryPath());
    again.ShowModeless();
    EXPECT_EQ(again.GetWindowRect(), (platform::Rect{100, 50, 700, 450}));

    // Without size the design size stays, whatever is stored.
    TCustomModelessDialog fixed;
    // Set before loading. The stored corner (100, 50) is used with the design size: 100 + 573 =
    // 673 and 50 + 523 = 573.
    fixed.DoSaveSize = false;
    fixed.LoadWindowPosition(0, common::ResourceRegistryPath());
    EXPECT_EQ(fixed.CurrentRect(), (platform::Rect{100, 50, 673, 573}));
}

TEST_F(Placement, OffScreenPlacesMoveToThePrimaryScreen) {
    using platform::Registry;
    Registry::WriteString(Key(), "IsSave", "1");
    Registry::WriteDword(Key(), "Top", 100);
    // Far to the right of the only screen, which ends at 1920.
    Registry::WriteDword(Key(), "Left", 5000);
    Registry::WriteDword(Key(), "Width", 600);
    Registry::WriteString(Key(), "Height", "400");  // stored as text before
    TCustomModelessDialog dialog;
    dialog.LoadWindowPosition(0, common::ResourceRegistryPath());
    // The size is kept and the window centred: (1920 - 600) / 2 = 660 and (1080 - 400) / 2 = 340.
    // The height given as text was read like a number.
    EXPECT_EQ(dialog.CurrentRect(), (platform::Rect{660, 340, 1260, 740}));

    // Exactly 100 pixels of overlap is not enough.
    Registry::WriteDword(Key(), "Left", 1820);
    dialog.LoadWindowPosition(0, common::ResourceRegistryPath());
    EXPECT_EQ(dialog.CurrentRect().left, 660);
    Registry::WriteDword(Key(), "Left", 1819);
    dialog.LoadWindowPosition(0, common::ResourceRegistryPath());
    EXPECT_EQ(dialog.CurrentRect().left, 1819);

    dialog.SaveWindowPosition(common::ResourceRegistryPath());
    EXPECT_EQ(Registry::ReadString(platform::Hive::CurrentUser, Key(), "Height"), "400");
    // No path: nothing is stored below the root.
    dialog.ResourceRegistryPath.clear();
}

TEST_F(Placement, BareModelessDialogExports) {
    // No dialog exists yet; -2 is the same answer the print form gives.
    EXPECT_EQ(ModelessDialogHide(), -2);
    EXPECT_EQ(ModelessDialogShow("Fenster"), 0);
    EXPECT_EQ(TheModelessDialog()->GetWindowText(), "Fenster");
    // Showing again while the dialog is open succeeds too, so the host need not keep track of it.
    EXPECT_EQ(ModelessDialogShow("Fenster"), 0);
    EXPECT_EQ(ModelessDialogHide(), 0);
    EXPECT_EQ(ModelessDialogHide(), -2);
    // Hiding also frees the dialog, since the second hide finds none, and with that its place is
    // stored.
    EXPECT_EQ(platform::Registry::ReadString(platform::Hive::CurrentUser, Key(), "IsSave"), "1");
}

}  // namespace
