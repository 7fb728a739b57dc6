/*
 * Checks how GL_Settings moves a whole settings record between memory and a registry-backed
 * profile. One call, Exchange, works in both directions, with its mode choosing load or save. The
 * tests look at the stored values directly through Registry, so the exact text format is pinned as
 * well as the round trip. Loading from an empty section also writes the defaults, so a load is not
 * read-only. Each test starts from a section that SetUp has emptied, and the tests depend on that.
 */
#include "app/model/gl_settings.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/registry/profile.h"
#include "platform/registry/registry.h"

namespace {

using platform::Hive;
using platform::Registry;

// Each test works on a profile of its own, emptied first (the store lives in
// the test program's home folder and outlives a single test).
class ViewSettings : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string app = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        profile = std::make_unique<platform::Profile>("Corvane Tests", app);
        Registry::DeleteKey(profile->AppKey());
    }
    std::string Section() const { return profile->SectionKey("GL_Settings"); }
    // Reads past Exchange and the profile, so a test sees the raw text. The result is optional, so
    // a missing key fails a comparison with a string instead of passing as empty text.
    std::optional<std::string> Stored(std::string_view key) const {
        return Registry::ReadString(Hive::CurrentUser, Section(), key);
    }
    void Store(std::string_view key, std::string_view text) const {
        profile->WriteProfileString("GL_Settings", key, text);
    }

    std::unique_ptr<platform::Profile> profile;
};

TEST_F(ViewSettings, FirstLoadWritesEveryKeyWithItsDefault) {
    GL_Settings s;
    s.m_wall.wallDefWidth = 9.0f;  // loading replaces whatever was there
    s.Exchange(*profile, GL_Settings::kLoad);
    EXPECT_EQ(s, GL_Settings());
    EXPECT_FLOAT_EQ(s.m_wall.wallDefWidth, 0.365f);
    // The total covers texts and integer switches together, so adding or removing a setting
    // changes this number.
    EXPECT_EQ(Registry::ValueNames(Hive::CurrentUser, Section()).size(), 100u);

    // One sample or more for each text form: unsigned numbers carry a trailing d, packed colours
    // are hex without a prefix, single floats have six decimals, colour components two and vector
    // components four.
    const struct {
        const char* key;
        const char* text;
    } texts[] = {
        {"m_common.modeAnimatedZoom", "1"},
        {"m_wall.wallRoofOverstand", "200d"},
        {"m_wall.wallGroundOverstand", "1d"},
        {"m_tv.walls_color", "ffff0000"},
        {"m_grid.rulerStipple", "aaaa"},
        {"m_wall.wallDefWidth", "0.365000"},
        {"m_plan.sceneMilimetersPerUnit", "1000.000000"},
        {"m_wall.wallGroundOverstandColor", "0.50 0.40 0.00 1.00"},
        {"m_plan.sceneSizeMin", "-100.0000 -100.0000 1.1000"},
        {"m_3dtexture.skyTexFile", "sky.bmp"},
        {"m_3dwall.sideTickness", "0.020000"},
    };
    for (const auto& t : texts) EXPECT_EQ(Stored(t.key), std::string(t.text)) << t.key;
    // Switches are profile integers, not texts.
    EXPECT_EQ(Registry::ReadDword(Hive::CurrentUser, Section(), "m_tv.lineGrid"), 0u);
    EXPECT_EQ(Registry::ReadDword(Hive::CurrentUser, Section(), "m_sv.lineGrid"), 0u);

    // A second load reads the same record back.
    GL_Settings again;
    // This object already holds the defaults, so the comparison shows that the written texts parse
    // back to exactly those values, for example "0.365000" to 0.365f.
    again.Exchange(*profile, GL_Settings::kLoad);
    EXPECT_EQ(again, s);
}

// The leading number counts and the rest is dropped, so "500d" gives 500 and "12.5m" gives 12.5.
// Text without a number gives 0, and so does an empty text: a value that is present but empty does
// not fall back to the default. Missing colour components become 0 except alpha, which becomes 1,
// so "0.25 0.5" loads as 0.25, 0.5, 0, 1; a fifth component is ignored.
TEST_F(ViewSettings, StoredTextsAreParsedLikeTheCLibrary) {
    Store("m_wall.wallRoofOverstand", "150");
    Store("m_wall.wallGroundOverstand", "500d");
    Store("m_common.modeAnimatedZoom", "abc");
    Store("m_common.modeKeyboardInput", "");
    Store("m_common.modeUseDrawLists", "  -7 apples");
    Store("m_wall.wallBalconyColor", "");
    Store("m_wall.wallRoofOverstandColor", "0.25 0.5");
    Store("m_3dscene.L0_ColorAmbient", "0.1 0.2 0.3 0.4 0.5");
    Store("m_tv.axis_color", "FF00ff");
    Store("m_grid.rulerStipple", "zz");
    Store("m_wall.wallDefHeight", "12.5m");
    Store("m_wall.wallSnapDistance", "");
    Store("m_plan.sceneMargins", "1 -2 3e1");
    Store("m_plan.sceneSizeMax", "");
    Store("m_3dtexture.groundTexFile", "");
    Store("m_3dtexture.skyTexFile", "clouds.png");
    profile->WriteProfileInt("GL_Settings", "m_tv.lineGrid", 5);
    profile->WriteProfileInt("GL_Settings", "m_sv.lineGrid", 0);

    GL_Settings s;
    s.Exchange(*profile, GL_Settings::kLoad);
    EXPECT_EQ(s.m_wall.wallRoofOverstand, 150u);
    EXPECT_EQ(s.m_wall.wallGroundOverstand, 500u);
    EXPECT_EQ(s.m_common.modeAnimatedZoom, 0);
    EXPECT_EQ(s.m_common.modeKeyboardInput, 0);
    EXPECT_EQ(s.m_common.modeUseDrawLists, -7);
    EXPECT_EQ(s.m_wall.wallBalconyColor, (GL_Rgba{0, 0, 0, 1}));
    EXPECT_EQ(s.m_wall.wallRoofOverstandColor, (GL_Rgba{0.25f, 0.5f, 0, 1}));
    EXPECT_EQ(s.m_3dscene.L0_ColorAmbient, (GL_Rgba{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(s.m_tv.axis_color, 0xFF00FFu);
    EXPECT_EQ(s.m_grid.rulerStipple, 0u);
    EXPECT_FLOAT_EQ(s.m_wall.wallDefHeight, 12.5f);
    EXPECT_EQ(s.m_wall.wallSnapDistance, 0.0f);
    EXPECT_EQ(s.m_plan.sceneMargins, (GL_Vec3{1, -2, 30}));
    EXPECT_EQ(s.m_plan.sceneSizeMax, (GL_Vec3{0, 0, 0}));
    EXPECT_EQ(s.m_3dtexture.groundTexFile, "");
    EXPECT_EQ(s.m_3dtexture.skyTexFile, "clouds.png");
    EXPECT_TRUE(s.m_tv.lineGrid);
    EXPECT_FALSE(s.m_sv.lineGrid);
    // Stored texts other than the default are left as they are.
    EXPECT_EQ(Stored("m_common.modeAnimatedZoom"), "abc");
}

TEST_F(ViewSettings, SaveAndLoadRoundTripWithoutTheLocale) {
    // A decimal-comma locale, when the system has one, must not change the
    // texts.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string that the returned
    // pointer refers to.
    const std::string saved = old ? old : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");

    GL_Settings s;
    // The values survive the decimals of their text form, otherwise the equality below would fail:
    // 0.125 needs three decimals and would be lost in the two-decimal colour format. The packed
    // colour has its top bit set, so it must be parsed as unsigned.
    s.m_wall.wallDefWidth = 0.24f;
    s.m_wall.wallRoofOverstand = 350;
    s.m_tv.walls_color = 0x80112233;
    s.m_tv.lineGrid = true;
    s.m_plan.sceneSizeMin = {-12.5f, 3.25f, 0.125f};
    s.m_3dground.groundColor = {0.25f, 0.5f, 0.75f, 1.0f};
    s.m_3dtexture.frontWallTexFile = "Ziegel Fassade.bmp";
    s.Exchange(*profile, GL_Settings::kSave);
    EXPECT_EQ(Stored("m_wall.wallDefWidth"), "0.240000");
    EXPECT_EQ(Stored("m_wall.wallRoofOverstand"), "350d");
    EXPECT_EQ(Stored("m_tv.walls_color"), "80112233");
    EXPECT_EQ(Stored("m_3dground.groundColor"), "0.25 0.50 0.75 1.00");
    EXPECT_EQ(Registry::ReadDword(Hive::CurrentUser, Section(), "m_tv.lineGrid"), 1u);

    GL_Settings back;
    back.Exchange(*profile, GL_Settings::kLoad);
    EXPECT_EQ(back, s);
    // The locale belongs to the whole process. The checks above are EXPECT, not ASSERT, so a
    // failed one still reaches this line.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST_F(ViewSettings, OtherModesDoNothingAndCopiesAreWhole) {
    GL_Settings s;
    s.Exchange(*profile, 1);
    // Neither mode may write defaults as a load does, so the section has to stay empty.
    s.Exchange(*profile, 2);
    EXPECT_TRUE(Registry::ValueNames(Hive::CurrentUser, Section()).empty());

    GL_Settings copy = s;
    copy.m_3dtexture.skyTexFile = "night.bmp";
    copy.m_tv.normal_color = 1;
    EXPECT_EQ(s.m_3dtexture.skyTexFile, "sky.bmp");
    s = copy;
    EXPECT_EQ(s, copy);
    EXPECT_EQ(s.m_section, "GL_Settings");
}

}  // namespace
