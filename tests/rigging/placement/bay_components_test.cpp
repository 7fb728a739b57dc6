#include "rigging/placement/bay_components.h"

#include <gtest/gtest.h>

#include "rigging/placement/placement_lists.h"
#include "tests/rigging/placement/placement_support.h"

namespace bravik::test {
namespace {

using Strings = std::vector<std::string>;

// A standard bay at column 1 in the lower part: levels 3 and 4 below
// ToLevel 5, full adjusting height.
struct BayFixture : PlacementFixture {
    BayFixture() {
        s.CurLevel = 3;
        s.ToLevel = 5;
        s.StartLow = 1;
        s.NextLow = 1;
        s.AdjustHeight = 2000;
        s.SysLetter4 = 'I';
    }
};

TEST(DiagParity, CheckerboardForwardColumnOnlyBackward) {
    BayFixture f;
    f.s.DiagStep = 1;
    const bool a = DiagParity(f.s, 3, 1);
    EXPECT_NE(DiagParity(f.s, 3, 2), a);  // next column
    EXPECT_NE(DiagParity(f.s, 4, 1), a);  // next level
    EXPECT_EQ(DiagParity(f.s, 4, 2), a);

    BayFixture b;
    b.s.DiagStep = -1;
    const bool c = DiagParity(b.s, 3, 1);
    EXPECT_NE(DiagParity(b.s, 3, 2), c);
    EXPECT_EQ(DiagParity(b.s, 4, 1), c);  // levels do not alternate
}

TEST(DeckParity, ColumnOnlyForManufacturerSix) {
    BayFixture f;
    f.s.Stripe.Manufact_No = 6;
    const bool c = DeckParity(f.s, 3, 1);
    EXPECT_EQ(DeckParity(f.s, 4, 1), c);
    EXPECT_NE(DeckParity(f.s, 4, 2), c);
}

TEST(PutBayRailings, StandardBayRailingsThenDiagonalPair) {
    BayFixture f;
    PutBayRailings(f.s, false);
    EXPECT_EQ(f.Summary(), (Strings{"G311@3", "g312@3", "D511@3m", "d512@3m"}));
    EXPECT_TRUE(f.s.DiagPlaced);
    ASSERT_NE(LevelEntry(f.s.LevelMarks, f.s.LevelMarkBase, 3), nullptr);
    EXPECT_EQ(LevelEntry(f.s.LevelMarks, f.s.LevelMarkBase, 3)->Ebene, 1);
    EXPECT_EQ(f.s.EndCode, 'X');
    EXPECT_FALSE(f.s.UpperZ);

    // Two columns further on the same level with a step of two: too close.
    f.comps.clear();
    f.s.DiagStep = 2;
    f.s.CurColumn = 2;
    PutBayRailings(f.s, false);
    EXPECT_EQ(f.Summary(), (Strings{"G311@3", "g312@3"}));
    EXPECT_FALSE(f.s.DiagPlaced);
}

TEST(PutBayRailings, AccessFlagsAndTopPart) {
    BayFixture f;
    f.s.BayFlag1 = true;  // end bay at an inner corner: no railing, no diagonals
    PutBayRailings(f.s, false);
    EXPECT_EQ(f.Summary(), (Strings{"g312@3"}));

    BayFixture top;
    top.s.CurLevel = 5;  // from ToLevel on the railings belong to the outer part
    PutBayRailings(top.s, false);
    EXPECT_EQ(top.Summary(), (Strings{"G321@5"}));  // inner rail dropped without its gap flag

    BayFixture below;
    below.s.CurLevel = 1;
    below.s.ToLevel = 1;  // not in the bay's working range
    PutBayRailings(below.s, false);
    EXPECT_TRUE(below.comps.empty());
}

TEST(PutBayDiagonals, PlatformLevels) {
    struct Case {
        int32_t manufact, height, step;
        Strings expected;
    } const cases[] = {
        {3, 1500, 1, {"D511@2", "d512@2"}},
        {9, 1500, 1, {}},  // never at platform heights
        {3, 1500, 0, {}},  // no step below
        {3, 1200, 1, {}},  // not a platform height
        {3, 2000, 0, {"D511@3", "d512@3"}},
        {3, 2000, 2000, {"D511@2", "d512@2"}},
    };
    for (const Case& c : cases) {
        BayFixture f;
        f.s.Stripe.Manufact_No = c.manufact;
        PutBayDiagonals(f.s, c.height, c.step);
        EXPECT_EQ(f.Summary(), c.expected) << c.manufact << " " << c.height << " " << c.step;
        EXPECT_FALSE(f.s.UpperZ);
    }
    BayFixture p;
    PutBayDiagonals(p.s, -1500, 1);
    EXPECT_EQ(p.s.EndCode, 'P');
}

TEST(PutBayDecks, FixedDeckBlockedAtHalfMetreOnBlockedSystems) {
    BayFixture f;
    f.s.Stripe.System_No = 1;
    f.s.AdjustHeight = 500;
    f.s.DiagBlock = true;
    PutBayDecks(f.s, false);
    EXPECT_TRUE(f.comps.empty());

    f.s.DiagBlock = false;
    PutBayDecks(f.s, false);
    EXPECT_EQ(f.Summary(), (Strings{"B101@2"}));
}

TEST(PutBayDecks, DeckOfTheOuterPartAndLadderDeck) {
    BayFixture f;
    f.s.CurLevel = 5;
    PutBayDecks(f.s, false);
    EXPECT_EQ(f.Summary(), (Strings{"B421@5"}));

    BayFixture u;
    u.s.CurLevel = 5;
    u.s.FlagU = true;
    u.s.Ext.AH.push_back(Ext('E', 480));
    PutBayDecks(u.s, false);
    ASSERT_FALSE(u.comps.empty());
    EXPECT_EQ(u.comps[0].ExtKind, 'E');
    EXPECT_EQ(u.comps[0].LevelNo, 5);
}

TEST(PutZwischGelaender, SwitchesToTheOuterPartAtToLevel) {
    BayFixture f;
    f.s.CurLevel = 4;
    PutZwischGelaender(f.s);
    EXPECT_EQ(f.Summary(), (Strings{"G301@4", "g302@4", "D501@4", "d502@4"}));
    EXPECT_FALSE(f.s.DiagPlaced);

    BayFixture t;
    t.s.CurLevel = 5;
    t.s.RailGapFlagA = true;
    PutZwischGelaender(t.s);
    // A brace of the outer list in place of the diagonals.
    EXPECT_EQ(t.Summary(), (Strings{"G321@5", "g322@5", "H105@5"}));
}

TEST(PutZwischGelaender, RoundingBayOnTheLastArcLengthGetsNoRailing) {
    BayFixture f;
    f.s.BayArt = 'R';
    f.s.BayLengthIndex = 2;
    f.s.LastLengthIndexR = 2;
    f.s.ArcOutside = true;
    PutZwischGelaender(f.s);
    EXPECT_TRUE(f.comps.empty());
    f.s.ArcOutside = false;
    PutZwischGelaender(f.s);
    ASSERT_EQ(f.comps.size(), 2u);
    EXPECT_EQ(f.comps[0].ExtKind, 'G');
    EXPECT_EQ(f.comps[1].ExtKind, 'g');
}

TEST(PutZwischBelag, LadderDecksAlternateTheirMirror) {
    BayFixture f;
    f.s.FlagU = true;
    f.s.Ext.ZH.push_back(Ext('E', 450));
    PutZwischBelag(f.s, false);
    f.s.CurColumn = 2;
    PutZwischBelag(f.s, false);
    EXPECT_EQ(f.Summary(), (Strings{"E450@3m", "B401@3m", "E450@3", "B401@3"}));

    BayFixture n;
    PutZwischBelag(n.s, false);
    n.s.CurLevel = 5;
    PutZwischBelag(n.s, false);
    EXPECT_EQ(n.Summary(), (Strings{"B401@3", "B421@5"}));
}

TEST(PutZwischBelag, ConsoleDeckAtAnInnerCorner) {
    BayFixture f;
    f.s.BayArt = 'K';
    f.s.BayMirror1 = true;
    f.s.InnerCorner[1] = true;
    f.s.Ext.ZI = {Ext('B', 431)};
    f.s.Stripe.Width_ZI = 300;
    PutZwischBelag(f.s, false);
    EXPECT_TRUE(f.comps.empty());  // the neighbour has no inner width
    f.s.NbRecord[1].Width_ZI = 300;
    PutZwischBelag(f.s, false);
    // The mirrored console deck takes + 2 in both lists, unmirrored.
    EXPECT_EQ(f.Summary(), (Strings{"B403@3", "B433@3", "H202@3"}));
    ASSERT_EQ(f.comps.size(), 3u);
    EXPECT_EQ(f.comps[1].FieldKind, 'I');
}

}  // namespace
}  // namespace bravik::test
