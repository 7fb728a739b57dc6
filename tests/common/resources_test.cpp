// Language.ini texts and Types.ini field rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/globals.h"
#include "common/language.h"
#include "common/values_checker.h"
#include "platform/base/files.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own empty folder under the system's temp directory, named after the test,
// and removes it afterwards. dir_ is the path files are written to; folder_ is the same place as
// text with a trailing slash, the form the tests hand to SetResourcePath.
class ResourceFolder : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("common_resources_" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left: a stale Language.ini or Types.ini would
        // let the first SetResourcePath, which is expected to fail, succeed.
        fs::remove_all(dir_);
        platform::MakeDirectories(dir_);
        folder_ = dir_.string() + "/";
    }
    void TearDown() override { fs::remove_all(dir_); }
    void Write(const char* name, std::string_view text) {
        platform::WriteFileAtomic(dir_ / name, text);
    }

    fs::path dir_;
    std::string folder_;
};

// Takes one TLanguage through its states in order: nothing loaded, EN, DE, then a failed switch to
// FR. Each block relies on the state the one before it left, so they can't be reordered.
TEST_F(ResourceFolder, LanguageTextsAndTheirFallbacks) {
    common::TLanguage language;
    EXPECT_EQ(language.GetText("TForm1", "Caption"), "Caption");  // nothing loaded yet
    EXPECT_EQ(language.GetText("Token"), "Token");
    EXPECT_FALSE(language.SetResourcePath(folder_));

    // The button text stands under [DE] only, and Empty has a key but no value, so the lookups
    // below can tell a missing key from an empty text.
    Write("Language.ini",
          "[DE]\r\n"
          "Caption=Titel\r\n"
          "TForm1.btnOk=Übernehmen\r\n"
          "Empty=\r\n"
          "[EN]\r\n"
          "Caption=Title\r\n");
    EXPECT_TRUE(language.SetResourcePath(folder_));
    EXPECT_TRUE(language.SetLanguage("EN"));
    EXPECT_EQ(language.GetText("Caption"), "Title");
    EXPECT_EQ(language.GetText("caption"), "Title");  // keys ignore case
    // [EN] has no TForm1.btnOk, so the answer falls back to the bare name and not to the text of
    // the other section.
    EXPECT_EQ(language.GetText("TForm1", "btnOk"), "btnOk");

    EXPECT_TRUE(language.SetLanguage("de"));
    EXPECT_EQ(language.GetText("TForm1", "btnOk"), "Übernehmen");
    EXPECT_EQ(language.GetTextDef("Empty", "default"), "");  // present but empty
    EXPECT_EQ(language.GetTextDef("Missing", "default"), "default");

    // A language without a section keeps the texts loaded before.
    EXPECT_FALSE(language.SetLanguage("FR"));
    EXPECT_EQ(language.GetText("Caption"), "Titel");
}

TEST_F(ResourceFolder, LanguageFileNameIsExactAndWindowsSeparatorsAreRead) {
    // The install tree also holds the program's LANGUAGE.INI (country codes).
    Write("LANGUAGE.INI", "[DE]\nCaption=wrong file\n");
    common::TLanguage language;
    EXPECT_FALSE(language.SetResourcePath(folder_));
    EXPECT_FALSE(language.SetLanguage("DE"));
    EXPECT_EQ(language.GetText("Caption"), "Caption");

    Write("Language.ini", "[DE]\nCaption=Titel\n");
    std::string windowsStyle = folder_;
    // Turns "/tmp/x/" into "\tmp\x\", trailing separator included. LANGUAGE.INI is still in the
    // folder, so reading "Titel" and not "wrong file" also shows which of the two was opened.
    for (auto& c : windowsStyle) c = c == '/' ? '\\' : c;
    EXPECT_TRUE(language.SetResourcePath(windowsStyle));
    EXPECT_TRUE(language.SetLanguage("DE"));
    EXPECT_EQ(language.GetText("Caption"), "Titel");
}

// A list reads as kind, length, digits and unit, split at commas with blanks trimmed. A bad number
// does not spoil the rest: "F, x, 2.5, m" gives 0 and 0 but keeps the unit m. In " X , a, b" the
// trimmed letter sets the kind, and a and b end up in none of the other fields.
TEST(ValuesChecker, RulesFromTheirLists) {
    struct Case {
        const char* list;
        common::TValueArt art;
        int32_t len;
        int32_t digits;
        const char* units;
    };
    using A = common::TValueArt;
    const Case cases[] = {
        {"F, 8, 2, kg", A::vaFloat, 8, 2, "kg"},
        {"F,8", A::vaFloat, 8, 0, ""},
        {"F, x, 2.5, m", A::vaFloat, 0, 0, "m"},  // numbers that are not integers read 0
        {"S, 20", A::vaString, 20, 0, ""},
        {"s, 20", A::vaUnknown, 0, 0, ""},  // lower case
        {"SS, 20", A::vaUnknown, 0, 0, ""},
        {"", A::vaUnknown, 0, 0, ""},
        {"I, 5", A::vaInteger, 0, 0, ""},  // only texts and numbers carry a length
        {"C", A::vaChar, 0, 0, ""},
        {" X , a, b", A::vaComboBox, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        const auto rule = common::TValuesChecker::ParseRule("Key", c.list);
        EXPECT_EQ(rule.Art, c.art);
        EXPECT_EQ(rule.Len, c.len);
        EXPECT_EQ(rule.Digits, c.digits);
        EXPECT_EQ(rule.Units, c.units);
    }
}

TEST_F(ResourceFolder, TypesLookupsKeepFileOrderAndFirstReadRules) {
    common::TValuesChecker checker;
    EXPECT_FALSE(checker.SetResourcePath(folder_));
    // Weight also stands in [Other], ahead of the real rule, so a reader that ignored sections
    // would answer vaString with length 1. [Types] itself holds three rules.
    Write("Types.ini",
          "[Other]\nWeight=S, 1\n"
          "[Types]\nWeight=F, 8, 2, kg\nTForm1.edName=S, 30\nCount=I\n");
    EXPECT_TRUE(checker.SetResourcePath(folder_));

    common::TValueArt art = common::TValueArt::vaUnknown;
    // Start values that differ from every expected result, so an output that was not written shows
    // up.
    int32_t len = -1, digits = -1;
    std::string units = "unchanged";
    checker.GetText("Weight", art, len, digits, units);
    EXPECT_EQ(art, common::TValueArt::vaFloat);
    EXPECT_EQ(len, 8);
    EXPECT_EQ(digits, 2);
    EXPECT_EQ(units, "kg");

    checker.GetText("TForm1", "edName", art, len, digits, units);
    EXPECT_EQ(art, common::TValueArt::vaString);
    EXPECT_EQ(len, 30);
    // A rule that is found but names no unit replaces the "kg" of the call before with an empty
    // text; a lookup without a rule leaves the unit alone.
    EXPECT_EQ(units, "");

    // No rule (names compare with case): vaString, 0, 0, unit untouched.
    units = "unchanged";
    checker.GetText("weight", art, len, digits, units);
    EXPECT_EQ(art, common::TValueArt::vaString);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(digits, 0);
    EXPECT_EQ(units, "unchanged");

    // A second read appends; the rules read first still win.
    Write("Types.ini", "[Types]\nWeight=I\nExtra=C\n");
    EXPECT_TRUE(checker.SetResourcePath(folder_));
    checker.GetText("Weight", art, len, digits, units);
    EXPECT_EQ(art, common::TValueArt::vaFloat);
    checker.GetText("Extra", art, len, digits, units);
    EXPECT_EQ(art, common::TValueArt::vaChar);
    // Three rules from the first read plus two from the second: both Weight rules are kept, and
    // the lookup takes the earlier one.
    EXPECT_EQ(checker.Values().size(), 5u);
}

TEST(Globals, FixedFormatAndResourceSettings) {
    const auto& enUs = common::EnUsFormatSettings();
    EXPECT_EQ(enUs.decimalSeparator, '.');
    EXPECT_EQ(enUs.thousandSeparator, ',');
    EXPECT_EQ(enUs.shortDateFormat, "yyyy-mm-dd");
    EXPECT_EQ(enUs.longTimeFormat, "hh:mm:ss");
    EXPECT_EQ(common::DotFormatSettings().decimalSeparator, '.');
    // A locale the system does not know gives the fixed format.
    EXPECT_EQ(common::FormatSettingsOfLocale("xx_NOWHERE.UTF-8").shortDateFormat, "yyyy-mm-dd");

    // The paths are set through free functions and so outlive this test; the getters must return
    // them unchanged, closing separators included.
    common::SetResourcePath("/opt/res/");
    common::SetResourceRegistryPath("Software\\Host\\Forms\\");
    EXPECT_EQ(common::ResourcePath(), "/opt/res/");
    EXPECT_EQ(common::ResourceRegistryPath(), "Software\\Host\\Forms\\");
    EXPECT_EQ(common::TheLanguage().GetText("Anything"), "Anything");
}

}  // namespace
