/*
 * Checks the path of a text from format string to message box: typed formatting, comparison of
 * placeholders, lookup in the German string table, and the box or log line at the end. A
 * translation is used only if its placeholders agree with those of the English default; otherwise
 * a warning box comes first and the default is shown. The Messages fixture records boxes instead
 * of opening them and resets the global hooks and log that its tests change. FormatCText and
 * CheckFormatParameters are tested without it, since they show nothing.
 */
#include "app/doc/messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/doc/log_file.h"
#include "app/doc/string_table.h"
#include "platform/base/text.h"

namespace {

using platform::FormatArg;

TEST(MessageFormat, ConversionsAreCheckedAgainstTheirArguments) {
    struct Case {
        const char* format;
        std::vector<FormatArg> args;
        std::string expected;
    };
    // Typed constants fix the width of the argument: the same -1 prints as eight f digits from 32
    // bits and as sixteen from 64.
    const std::int32_t minusOne = -1;
    const std::int64_t wideMinusOne = -1;
    // A star takes its width from the arguments: {5, 42, -4, 1} prints 42 in width 5, then 1
    // left-aligned in width 4. The "%hd" case keeps the low 16 bits of 65537, which is 1, and "%f"
    // accepts an integer.
    const Case cases[] = {
        {"%d items", {5}, "5 items"},
        {"%5.2f|%-4d|%x", {3.14159, 7, 255u}, " 3.14|7   |ff"},
        {"%x", {minusOne}, "ffffffff"},
        {"%x", {wideMinusOne}, "ffffffffffffffff"},
        {"%.1f fps", {59.94}, "59.9 fps"},
        {"%*d|%-*d|", {5, 42, -4, 1}, "   42|1   |"},
        {"%.2s|%c|%s", {"abc", 'A', "äöü"}, "ab|A|äöü"},
        {"%f", {3}, "3.000000"},
        {"%e", {12345.678}, "1.234568e+04"},
        {"%ld %lld %hd", {7, 8, 65537}, "7 8 1"},
        {"100%% sicher", {}, "100% sicher"},
        // What does not fit is shown, never handed to printf as it stands.
        {"%s", {42}, "42"},
        {"%d", {"abc"}, "abc"},
        {"%.2s", {1.25}, "1.25"},
        {"%d and %d", {1}, "1 and %d"},
        {"%n%s", {"x"}, "%nx"},
        {"50% off", {}, "50% off"},
        {"bad %y and %", {1}, "bad %y and %"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatCText(c.format, c.args), c.expected) << c.format;
    }
}

TEST(MessageFormat, HugeWidthsAreBoundedAndCutsKeepUtf8Whole) {
    // The limit of 100 bytes holds for padding too; the width in the format would otherwise ask
    // for nearly a gigabyte.
    const std::string wide = FormatCText("%999999999d", std::vector<FormatArg>{1}, 100);
    EXPECT_EQ(wide.size(), 100u);
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "ä";
    const std::string cut = FormatCText("%s", std::vector<FormatArg>{text}, 4095);
    // Each letter takes two bytes, so a cut at 4095 would split the 2048th. The text ends before
    // it, after 2047 letters.
    EXPECT_EQ(cut.size(), 4094u);
    EXPECT_TRUE(platform::IsValidUtf8(cut));
}

TEST(MessageFormat, PlaceholdersMustMatchAsWholeConversions) {
    struct Case {
        const char* english;
        const char* translated;
        bool match;
    };
    // The conversions must agree in number, order and every part: flags, width, precision, length
    // and type. The text around them is free, so a placeholder may move within the sentence. A
    // star counts because it takes an argument of its own, and a lone percent sign never matches.
    const Case cases[] = {
        {"Stripe-%d Settings", "%d Rüstbahn-Einstellungen", true},
        {"Preview3D  [%.1f fps]", "3D-Ansicht  [%.1f fps]", true},
        {"no placeholders", "keine Platzhalter", true},
        {"100%%", "100 %%", true},
        {"100%%", "100", true},  // "%%" takes no argument
        {"%.2f", "%.3f", false},
        {"%.2f", "%.2s", false},  // would hand a double to "%s"
        {"%d", "%s", false},
        {"%d %s", "%s %d", false},
        {"%d", "%d %d", false},
        {"%d %d", "%d", false},
        {"%ld", "%d", false},
        {"%-5d", "%5d", false},
        {"%*d", "%d", false},
        {"abc", "xyz%", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckFormatParameters(c.english, c.translated), c.match)
            << c.english << " / " << c.translated;
    }
}

TEST(StringTable, EveryGermanTextKeepsThePlaceholdersOfItsDefault) {
    const auto table = StringTable();
    // Guards against an empty or nearly empty table, with which the loop below would pass without
    // checking anything.
    ASSERT_GT(table.size(), 100u);
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (i > 0) {
            // Strictly ascending, so the order also rules out duplicate numbers.
            EXPECT_LT(table[i - 1].number, table[i].number);
        }
        EXPECT_TRUE(CheckFormatParameters(table[i].english, table[i].german))
            << table[i].number << ": " << table[i].german;
        EXPECT_TRUE(platform::IsValidUtf8(table[i].german)) << table[i].number;
    }
    ASSERT_NE(FindStringTableEntry(157), nullptr);
    // The trailing blank belongs to the text; the confirm box caption below shows it as well.
    EXPECT_STREQ(FindStringTableEntry(157)->german, "Bitte bestätigen ");
    EXPECT_STREQ(FindStringTableEntry(211)->german,
                 "Außerhalb des Lagenrasters! StripeNo: %d, ColumnNo: %d, LevelNo: %d >= "
                 "LevelCount: %d\"");
    EXPECT_EQ(FindStringTableEntry(158), nullptr);
    EXPECT_EQ(FindStringTableEntry(NO_TEXT_NUMBER), nullptr);
}

class Messages : public ::testing::Test {
protected:
    void TearDown() override {
        // The hooks and g_Log are global and would otherwise carry over into the next test.
        SetMessageHooks({});
        g_Log.Close();
    }
    platform::ScopedHeadlessMessageBoxes boxes;
};

TEST_F(Messages, TranslatedStrings) {
    struct Case {
        std::uint32_t number;
        const char* english;
        int arg;
        std::string expected;
    };
    // The translation of 145 moves the placeholder to the front, which is allowed because the
    // conversion itself is unchanged.
    const Case cases[] = {
        {NO_TEXT_NUMBER, "Stripe-%d Settings", 3, "Stripe-3 Settings"},  // no lookup
        {145, "Stripe-%d Settings", 3, "3 Rüstbahn-Einstellungen"},
        {99999, "No entry %d", 3, "No entry 3"},  // no entry: default, no warning
        {154, "S. #%d", 12, "S. #12"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetTranslatedString(c.number, c.english, c.arg), c.expected);
    }
    EXPECT_TRUE(boxes->Shown().empty());
}

TEST_F(Messages, MismatchedTranslationWarnsAndFallsBackToTheDefault) {
    // The table's text of 145 has "%d"; a default with "%s" does not match it.
    EXPECT_EQ(GetTranslatedString(145, "Stripe-%s Settings", "x"), "Stripe-x Settings");
    // 326 has "%.2f" in the table; "%.2s" must not be formatted with it.
    EXPECT_EQ(GetTranslatedString(326, "Move ladder = %.2s", 1.25), "Move ladder = 1.25");
    const auto shown = boxes->Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, "Warning");
    EXPECT_EQ(shown[0].flags, unsigned(platform::MB_ICONERROR | platform::MB_OK));
    EXPECT_EQ(shown[0].text,
              "Language translation Error in String #145: \r\nFormat parameters differ, either by "
              "order or type:\r\nOriginal string = 'Stripe-%s Settings'\r\nTranslated string = "
              "'%d Rüstbahn-Einstellungen'");
}

TEST_F(Messages, MessageBoxUsesGermanTextAndCaption) {
    TranslatedMessageBox(252, "Missing or bad fields in file <%s>!", "LIFTS.INI");
    // The mismatch puts a warning box before the message itself, so these two calls show three
    // boxes.
    TranslatedMessageBox(213, "GetStripe: can't find stripeNo %s", "7");  // mismatch
    const auto shown = boxes->Shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text,
              "Es gibt fehlende oder unzulässige Feldangaben in der Datei LIFTS.INI");
    EXPECT_EQ(shown[0].caption, "Warnung!");
    EXPECT_EQ(shown[0].flags, unsigned(platform::MB_ICONERROR | platform::MB_OK));
    EXPECT_NE(shown[1].text.find("Translared string = 'GetStripe: kann"), std::string::npos);
    EXPECT_EQ(shown[2].text, "GetStripe: can't find stripeNo 7");
}

TEST_F(Messages, ConfirmBoxAsksWithQuestionMark) {
    // The second hook supplies the owner window. In the tests below the first reports a minimised
    // frame and the third a drawing context; a null hook leaves its question unanswered.
    SetMessageHooks({nullptr, [] { return platform::WindowHandle{77}; }, nullptr});
    // Queued answers are used up in order: No makes the first call return false, Yes makes the
    // second return true.
    boxes->QueueAnswer(platform::IDNO);
    boxes->QueueAnswer(platform::IDYES);
    EXPECT_FALSE(ConfirmBox(196, "This will delete manual changes in scaffold.\nContinue"));
    // The question mark is added by ConfirmBox, so default texts are written without one.
    EXPECT_TRUE(ConfirmBox(NO_TEXT_NUMBER, "Delete %d walls", 3));
    const auto shown = boxes->Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Dies löscht alle manuellen Änderungen an der Rüstung!\nWeiter?");
    EXPECT_EQ(shown[0].caption, "Bitte bestätigen ");
    EXPECT_EQ(shown[0].flags, unsigned(platform::MB_YESNO | platform::MB_ICONQUESTION));
    EXPECT_EQ(shown[0].owner, platform::WindowHandle{77});
    EXPECT_EQ(shown[1].text, "Delete 3 walls?");
}

std::string ReadWholeMessageFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST_F(Messages, MinimisedFrameOrUnattendedRunWritesTheLog) {
    const auto path = std::filesystem::current_path() / "minimised.log";
    ASSERT_TRUE(g_Log.Open(path.string(), "a+"));
    SetMessageHooks({[] { return true; }, nullptr, nullptr});
    TranslatedMessageBox(166, "Unknown");
    // Clears the minimised state, so that the two messages after it reach the log through the
    // unattended setting alone.
    SetMessageHooks({});
    platform::MessageBoxService::SetUnattended(true);
    TranslatedMessageBox(NO_TEXT_NUMBER, "Polling %d", 2);
    ConfirmBox(NO_TEXT_NUMBER, "Continue");  // no box: the default button answers
    // The setting is static and the fixture does not reset it, so it is switched back here.
    platform::MessageBoxService::SetUnattended(false);
    EXPECT_TRUE(boxes->Shown().empty());
    EXPECT_EQ(ReadWholeMessageFile(path),
              "statt MessageBox: Unbekannt\r\nstatt MessageBox: Polling 2\r\n"
              "statt MessageBox: Continue?\r\n");
}

TEST_F(Messages, DrawingPausesWhileABoxIsUpOverAContext) {
    // Stands in for the real box and notes the drawing flag inside Show, the one moment when a box
    // counts as being up.
    class Probe : public platform::MessageBoxBackend {
    public:
        platform::MessageBoxAnswer Show(const platform::MessageBoxRequest&) override {
            seen.push_back(g_b3DDrawingAllowed.load());
            return platform::IDOK;
        }
        std::vector<bool> seen;
    };
    auto probe = std::make_shared<Probe>();
    // SetBackend hands back the backend it replaces, here the fixture's recorder, which is put
    // back once both boxes are done.
    auto previous = platform::MessageBoxService::SetBackend(probe);
    TranslatedMessageBox(226, "Can't create wall display lists");
    SetMessageHooks({nullptr, nullptr, [] { return true; }});
    TranslatedMessageBox(226, "Can't create wall display lists");
    platform::MessageBoxService::SetBackend(previous);
    // The first box has no context hook and leaves drawing allowed. The second pauses it, and the
    // flag is true again after the box returns.
    EXPECT_EQ(probe->seen, (std::vector<bool>{true, false}));
    EXPECT_TRUE(g_b3DDrawingAllowed.load());
}

TEST_F(Messages, WarningBoxDoesNoLookup) {
    // 156 is the value for "%d" here, not a text number, so the text stays English.
    WarningBox("Warning! %d", 156);
    const auto shown = boxes->Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Warning! 156");
    EXPECT_EQ(shown[0].caption, "Warning");
}

}  // namespace
