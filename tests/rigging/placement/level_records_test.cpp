/*
 * Checks the level records and components that PutColumnLevels, PutBayLevels and PutFillers report
 * for one column or bay. LevelFixture adds a second recorder to the shared stripe, so records land
 * in fields and components in comps, and Levels turns the records into short strings. The lists
 * are compared in order, so a change in the order of reporting fails a test as well.
 */
#include "rigging/placement/level_records.h"

#include <gtest/gtest.h>

#include "tests/rigging/placement/placement_support.h"

namespace bravik::test {
namespace {

using Strings = std::vector<std::string>;

// Level records as "level:H_Kind:Y_Pos:Height:Level_Kind" with millimetres.
struct LevelFixture : PlacementFixture {
    std::vector<TFieldRec> fields;
    LevelFixture() {
        s.PutField = [this](const TFieldRec& r) { fields.push_back(r); };
        s.Field.StripeNo = 7;
        s.HeightsA = {0, 1500, 1000, 500};
        s.CurColumn = 2;
        s.CurLevel = 4;
        s.EndColumn = 3;
    }
    // Positions and heights arrive in metres as floats. Adding 0.5 before the cast rounds to the
    // nearest millimetre, so a product just below a whole number does not lose one; this works for
    // values from zero up only.
    Strings Levels() const {
        Strings out;
        for (const TFieldRec& r : fields)
            out.push_back(std::to_string(r.LevelNo) + ":" + r.H_Kind + ":" +
                          std::to_string(static_cast<int>(r.Y_Pos * 1000 + 0.5f)) + ":" +
                          std::to_string(static_cast<int>(r.Height * 1000 + 0.5f)) + ":" +
                          r.Level_Kind);
        return out;
    }
};

TEST(PutColumnLevels, SameKindsNoBaseOrTopButFullFillers) {
    LevelFixture f;
    ColumnLevelsArgs a;
    a.UpperCount = 1;
    a.EntryCount = 1;
    a.LevelPlan = {TEbene{}, TEbene{0}};  // index 0 is the first standard height
    f.s.HeightsS = {2000};
    PutColumnLevels(f.s, a);
    // Plan entry 1 has index 0, so no first standard level; the ground kind
    // equals the upper kind: no base level.  Adjusting height 0: two full
    // fillers down to level 1.
    EXPECT_EQ(f.Levels(),
              (Strings{"5:S:2000:2000:G", "3:A:0:0:G", "2:X:2000:0:X", "1:X:2000:0:X"}));
    for (const TFieldRec& r : f.fields) {
        // CurColumn is 2: the column's own records carry number 4, while the bay records of
        // PutBayLevels carry 3.
        EXPECT_EQ(r.ColumnNo, 4);
        EXPECT_EQ(r.L_Kind, 'X');
        EXPECT_EQ(r.StripeNo, 7);
    }
    // One above the highest level reported, which is 5.
    EXPECT_EQ(f.s.LevelBound, 6);
}

TEST(PutColumnLevels, BaseAndTopWhenTheGroundKindDiffers) {
    LevelFixture f;
    f.s.Stripe.W_Kind_GH = 'T';
    f.s.Stripe.Height_GH = 1000;
    f.s.HeightsS = {2000, 1000};
    ColumnLevelsArgs a;
    a.UpperCount = 1;
    a.EntryCount = 1;
    a.LevelPlan = {TEbene{}, TEbene{1}};
    a.AdjustHeight = 1200;
    a.Nodes = true;
    a.Column = 2;
    // The steps of levels 1 to 3 add up to 2000 + 1800 + 1200 = 5000, two level heights of 2000
    // plus the adjusting frame of 1000. The upper filler is 200 short because the adjustment of
    // 1200 exceeds its frame by 200.
    PutColumnLevels(f.s, a);
    EXPECT_EQ(f.Levels(), (Strings{"2:S:2000:2000:X", "4:S:1000:1000:G", "5:T:1000:1000:G",
                                   "3:A:1200:1000:G", "2:X:1800:0:X", "1:X:2000:0:X"}));
    EXPECT_EQ(f.Summary(), (Strings{"R211@4", "M111@4", "Y101@4"}));
}

TEST(PutColumnLevels, NoFrameKeepsTheRecordsButDropsFramesAndPosts) {
    LevelFixture f;
    f.s.HeightsS = {2000};
    ColumnLevelsArgs a;
    a.UpperCount = 1;
    a.EntryCount = 1;
    a.LevelPlan = {TEbene{}, TEbene{0}};
    a.Nodes = true;
    a.NoFrame = true;
    PutColumnLevels(f.s, a);
    EXPECT_FALSE(f.fields.empty());
    EXPECT_TRUE(f.comps.empty());

    // The same arguments without an upper part: NoFrame must hold back the components on this path
    // too.
    LevelFixture g;
    a.UpperCount = 0;
    a.TopLevelNo = 9;
    PutColumnLevels(g.s, a);
    EXPECT_FALSE(g.fields.empty());
    EXPECT_TRUE(g.comps.empty());
}

TEST(PutBayLevels, FillersOnlyForANegativeHeight) {
    LevelFixture f;
    f.s.HeightsS = {2000};
    PutBayLevels(f.s, false, 2000, 0);
    EXPECT_EQ(f.Levels(), (Strings{"4:S:2000:2000:G"}));
    ASSERT_FALSE(f.fields.empty());
    EXPECT_EQ(f.fields[0].ColumnNo, 3);

    LevelFixture n;
    n.s.HeightsS = {2000};
    n.s.CurLevel = 2;
    // The sign only asks for fillers; the record itself still shows 2000. From level 2 there is
    // room for one filler, at level 1.
    PutBayLevels(n.s, false, -2000, 0);
    EXPECT_EQ(n.Levels(), (Strings{"2:S:2000:2000:G", "1:X:2000:0:X"}));
}

TEST(PutBayLevels, PlatformLevelBelowAStep) {
    LevelFixture f;
    f.s.HeightsS = {2000};
    f.s.HeightsP = {1500};
    // With a step of 500 the record moves down from level 4 to 3 and takes the platform height.
    // Here fillers follow although the height is positive.
    PutBayLevels(f.s, false, 1500, 500);
    EXPECT_EQ(f.Levels(), (Strings{"3:P:1500:1500:G", "2:X:2000:0:X", "1:X:2000:0:X"}));
}

TEST(PutFillers, ZeroLevelHeightReportsNothing) {
    LevelFixture f;
    f.s.Stripe.Height_ZH = 0;
    PutFillers(f.s, 3, 5000);
    EXPECT_TRUE(f.fields.empty());
}

}  // namespace
}  // namespace bravik::test
