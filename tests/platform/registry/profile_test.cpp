/*
 * Checks that program settings, addressed by section and entry, land in the registry of the
 * current user below a company and an application key. The tests write through a Profile and read
 * back either through it or directly through Registry, which shows where and in what form a value
 * is stored. Both paths work on the same store, so a value written by one is visible to the other.
 * Update groups several reads and writes into one step on an editor.
 */
#include "platform/registry/profile.h"

#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "tests/platform/registry/registry_test_support.h"

namespace {

using platform::Hive;
using platform::Profile;
using platform::Registry;

class ProfileTest : public testsupport::FreshHome {};

TEST_F(ProfileTest, SectionsLieBelowCompanyAndApplication) {
    const Profile profile("Brannholt Software", "TEKRIN");
    EXPECT_EQ(profile.AppKey(), "Software\\Brannholt Software\\TEKRIN");
    EXPECT_EQ(profile.SectionKey("GL_Settings"),
              "Software\\Brannholt Software\\TEKRIN\\GL_Settings");
    // An empty section means the application key itself, with no trailing backslash.
    EXPECT_EQ(profile.SectionKey(""), profile.AppKey());

    profile.WriteProfileInt("", "maximized", 0);
    profile.WriteProfileString("Font", "FaceName", "Arial");
    profile.WriteProfileInt("MainFrame-Bars\\Tool-Summary", "Bars", 3);

    EXPECT_EQ(
        Registry::ReadDword(Hive::CurrentUser, "Software\\Brannholt Software\\TEKRIN", "maximized"),
        0u);
    // Read with other upper and lower case than written, since key and value names ignore case.
    EXPECT_EQ(Registry::ReadString(Hive::CurrentUser, "software\\brannholt software\\tekrin\\font",
                                   "facename"),
              "Arial");
    // A backslash in a section name makes nested keys. Tool-Summary lies one level deeper and
    // maximized is a value, so neither is listed here.
    EXPECT_EQ(Registry::SubKeys(Hive::CurrentUser, "Software\\Brannholt Software\\TEKRIN"),
              (std::vector<std::string>{"Font", "MainFrame-Bars"}));
    EXPECT_EQ(profile.GetProfileInt("mainframe-bars\\tool-summary", "BARS", -1), 3);
}

TEST_F(ProfileTest, DefaultsForMissingEntriesAndForTheOtherKind) {
    const Profile profile("Brannholt Software", "TEKRIN");
    profile.WriteProfileString("GL_Settings", "m_wall.height", "2.75");
    profile.WriteProfileInt("GL_Settings", "m_tv.lineGrid", 5);

    struct Case {
        const char* section;
        const char* entry;
        const char* text;  // GetProfileString with default "dflt"
        int number;        // GetProfileInt with default -1
    };
    const Case cases[] = {
        {"GL_Settings", "m_wall.height", "2.75", -1},  // text: no number from it
        {"GL_Settings", "m_tv.lineGrid", "dflt", 5},   // number: no text from it
        {"GL_Settings", "missing", "dflt", -1},
        {"NoSection", "m_wall.height", "dflt", -1},
    };
    for (const Case& c : cases) {
        // Both getters run on every row, so an entry of one kind is also asked for as the other
        // and must give the default.
        EXPECT_EQ(profile.GetProfileString(c.section, c.entry, "dflt"), c.text) << c.entry;
        EXPECT_EQ(profile.GetProfileInt(c.section, c.entry, -1), c.number) << c.entry;
    }
    // Reading never creates a key.
    EXPECT_FALSE(Registry::KeyExists(Hive::CurrentUser, profile.SectionKey("NoSection")));
}

TEST_F(ProfileTest, IntegersKeepTheirBitsThroughTheUnsignedStore) {
    const Profile profile("Brannholt Software", "TEKRIN");
    // The smallest int is written as a subtraction because 2147483648 does not fit an int literal.
    // The default 12345 is none of the tested values, so a lost entry cannot pass.
    for (const int v : {0, 1, -1, 2147483647, -2147483647 - 1}) {
        profile.WriteProfileInt("S", "v", v);
        EXPECT_EQ(profile.GetProfileInt("S", "v", 12345), v);
    }
    // The loop ended with the smallest int, whose bits read as unsigned are 0x80000000.
    EXPECT_EQ(Registry::ReadDword(Hive::CurrentUser, profile.SectionKey("S"), "v"), 0x80000000u);
}

TEST_F(ProfileTest, ProfilesOfDifferentProgramsAreApart) {
    const Profile a("Brannholt Software", "TEKRIN");
    const Profile b("Brannholt Software", "OTHER");
    a.WriteProfileString("S", "e", "a");
    EXPECT_EQ(b.GetProfileString("S", "e", "none"), "none");
    EXPECT_EQ(a.GetProfileString("s", "E", "none"), "a");
}

// The load pattern of a settings record: read each entry with its default
// text and write the default back when it was missing, all in one step.
TEST_F(ProfileTest, UpdateLoadsDefaultsAndWritesThemBackOnce) {
    const Profile profile("Brannholt Software", "TEKRIN");
    profile.WriteProfileString("GL_Settings", "m_wall.height", "3.5");
    std::vector<std::string> loaded;
    profile.Update([&](platform::ProfileEditor& e) {
        for (const char* entry : {"m_wall.height", "m_wall.thickness"}) {
            // The height is stored as 3.5 and comes back as such; the thickness is missing, so it
            // yields 0.24 and is written back.
            const std::string v = e.GetProfileString("GL_Settings", entry, "0.24");
            // Equality with the default stands for "missing". An entry that really holds 0.24 is
            // rewritten with the same text, which changes nothing.
            if (v == "0.24") e.WriteProfileString("GL_Settings", entry, v);
            loaded.push_back(v);
        }
        // Here a negative result marks the missing entry, so 1 is stored.
        if (e.GetProfileInt("GL_Settings", "m_tv.lineGrid", -1) < 0)
            e.WriteProfileInt("GL_Settings", "m_tv.lineGrid", 1);
    });
    EXPECT_EQ(loaded, (std::vector<std::string>{"3.5", "0.24"}));
    // Names come in the order in which they were first written: the height before the update, the
    // other two during it.
    EXPECT_EQ(Registry::ValueNames(Hive::CurrentUser, profile.SectionKey("GL_Settings")),
              (std::vector<std::string>{"m_wall.height", "m_wall.thickness", "m_tv.lineGrid"}));
    EXPECT_EQ(profile.GetProfileInt("GL_Settings", "m_tv.lineGrid", -1), 1);
}

}  // namespace
