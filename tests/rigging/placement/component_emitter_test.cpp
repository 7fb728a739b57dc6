/*
 * Checks how one request for a component at a column and level turns into reported records. The
 * fixture's state holds the stripe, the extension lists by level kind and field, and the flags;
 * PutComponent and PutExtensionV read it and their records arrive in f.comps. One request may give
 * no record, one, or a main component followed by companions, and the kind reported can differ
 * from the kind asked for. State stays in the fixture between calls, so tests clear the records
 * before a second request, and some rely on the order of calls.
 */
#include "rigging/placement/component_emitter.h"

#include <gtest/gtest.h>

#include "tests/rigging/placement/placement_support.h"

namespace bravik::test {
namespace {

using Strings = std::vector<std::string>;

TEST(ComponentColumnNo, PostKindsOnThePostLineOthersInTheBay) {
    struct Case {
        char kind;
        int32_t column, first, expected;
    } const cases[] = {
        {'R', 3, 0, 6},
        {'F', 3, 0, 6},
        {'V', 5, 2, 6},
        {'B', 3, 0, 5},
        {'G', 3, 0, 5},
        {'D', 1, 1, -1},
        {'R', 2147483647, -2147483647 - 1, 2147483647},
    };
    // The post kinds 'R', 'F' and 'V' get twice the distance from the first column: (5 - 2) x 2 =
    // 6. The bay kinds get one less, so 'D' in the first column itself gives -1. In the last row
    // the difference does not fit into 32 bits, and the result stops at the largest value.
    for (const Case& c : cases)
        EXPECT_EQ(ComponentColumnNo(c.kind, c.column, c.first), c.expected) << c.kind << c.column;
}

TEST(PutComponent, FillsTheRecordFromTheStepList) {
    PlacementFixture f;
    f.s.CurColumn = 3;
    PutComponent(f.s, false, 'Z', 'R', 4, 3, ' ');
    // ASSERT ends the test here if the count is wrong; with EXPECT the next line would index an
    // empty vector.
    ASSERT_EQ(f.comps.size(), 1u);
    const TCompRec& r = f.comps[0];
    EXPECT_EQ(r.StripeNo, 7);
    EXPECT_EQ(r.DepthNo, 0);
    EXPECT_EQ(r.ColumnNo, 6);
    EXPECT_EQ(r.LevelNo, 4);
    EXPECT_EQ(r.ExtKind, 'R');
    EXPECT_EQ(r.FExtTyp, 201);
    EXPECT_EQ(r.ServiceNo, 100);  // no own service: the stripe's main service
    EXPECT_EQ(r.AI_Width, 700);
    EXPECT_EQ(r.W_Kind, 'S');
    EXPECT_EQ(r.FieldKind, 'H');

    f.comps.clear();
    PutComponent(f.s, false, 'Z', 'B', 4, 3, ' ');
    ASSERT_FALSE(f.comps.empty());
    EXPECT_EQ(f.comps[0].ColumnNo, 5);
}

TEST(PutComponent, LevelKindOutsideZGAReportsNothing) {
    PlacementFixture f;
    // The comparison is case-sensitive: 'z' is not taken for 'Z'.
    for (const char lk : {'X', ' ', 'z', '\0'}) PutComponent(f.s, false, lk, 'R', 2, 1, ' ');
    EXPECT_TRUE(f.comps.empty());
}

TEST(PutComponent, MissingExtensionReportsNothing) {
    PlacementFixture f;
    // A kind that its list lacks is dropped without an error, so a caller learns of it only from
    // the missing record.
    PutComponent(f.s, false, 'Z', 'Q', 2, 1, ' ');
    PutComponent(f.s, false, 'A', 'D', 2, 1, ' ');
    EXPECT_TRUE(f.comps.empty());
}

TEST(PutComponent, NodeKindNFallsBackToTheFrame) {
    PlacementFixture f;
    PutComponent(f.s, false, 'Z', 'N', 2, 1, ' ');
    ASSERT_EQ(f.comps.size(), 1u);
    EXPECT_EQ(f.comps[0].ExtKind, 'R');
    EXPECT_EQ(f.comps[0].FExtTyp, 201);

    f.comps.clear();
    // With its own entry the node supplies the type, 250, but the record still says 'R'. ExtKind
    // alone therefore does not tell a node from a frame.
    f.s.Ext.ZH.push_back(Ext('N', 250));
    PutComponent(f.s, false, 'Z', 'N', 2, 1, ' ');
    ASSERT_EQ(f.comps.size(), 1u);
    EXPECT_EQ(f.comps[0].ExtKind, 'R');
    EXPECT_EQ(f.comps[0].FExtTyp, 250);
}

TEST(PutComponent, PostUAtTheGroundPartTakesTheUpperListsU) {
    PlacementFixture f;
    f.s.WidthU1 = 2500;
    f.s.WidthU2 = 5000;
    // The request for 'T' is answered with kind 'U', type 601 and the width of WidthU2. WidthU1 is
    // set to a different value so that a mix-up of the two would show.
    PutComponent(f.s, false, 'G', 'T', 2, 1, ' ');
    ASSERT_EQ(f.comps.size(), 1u);  // no 'u' companion for a 'T'
    EXPECT_EQ(f.comps[0].ExtKind, 'U');
    EXPECT_EQ(f.comps[0].FExtTyp, 601);
    EXPECT_EQ(f.comps[0].W_Kind, 'U');
    EXPECT_EQ(f.comps[0].AI_Width, 5000);

    f.comps.clear();
    // Asked for directly at an upper level, 'U' brings a companion 'u' of the same type and level.
    PutComponent(f.s, false, 'Z', 'U', 2, 1, ' ');
    EXPECT_EQ(f.Summary(), (Strings{"U601@2", "u601@2"}));
}

TEST(PutComponent, MirroredRailingIsReportedUnmirroredWithItsOwnType) {
    PlacementFixture f;
    PutComponent(f.s, true, 'Z', 'G', 3, 1, ' ');
    ASSERT_EQ(f.comps.size(), 1u);
    // The railing expresses the mirroring through its type, 351, so the flag in the record is
    // cleared.
    EXPECT_EQ(f.comps[0].LRMirror, 0);
    EXPECT_EQ(f.comps[0].FExtTyp, 351);

    // Kinds without a mirror rule keep the caller's flag.
    f.comps.clear();
    PutComponent(f.s, true, 'Z', 'D', 3, 1, ' ');
    ASSERT_EQ(f.comps.size(), 1u);
    EXPECT_EQ(f.comps[0].LRMirror, 1);
}

TEST(PutComponent, RaiseTableBumpsAnUnmirroredNodeStep) {
    struct Case {
        int32_t manufact, type;
        bool mirror;
        int32_t expected;
    } const cases[] = {
        {5, 258, false, 259}, {5, 268, false, 269},  {5, 258, true, 258},
        {3, 258, false, 258}, {22, 296, false, 297}, {8, 258, false, 258},
    };
    // A raised type is exactly one higher, as 258 to 259, and this depends on manufacturer, type
    // and mirroring together. Manufacturers 3 and 8 leave 258 alone, and so does a mirrored step
    // for manufacturer 5.
    for (const Case& c : cases) {
        PlacementFixture f;
        f.s.Stripe.Manufact_No = c.manufact;
        f.s.Ext.ZH = {Ext('S', c.type)};
        f.s.EndMark = '*';
        PutComponent(f.s, c.mirror, 'Z', 'S', 2, 1, ' ');
        ASSERT_EQ(f.comps.size(), 1u) << c.manufact;
        EXPECT_EQ(f.comps[0].FExtTyp, c.expected) << c.manufact << " " << c.type;
    }
}

TEST(PutComponent, FrameCodesChangeTheUpperFrameType) {
    struct Case {
        int32_t system, type;
        uint8_t code;
        int32_t expected;
    } const cases[] = {
        {1, 201, 5, 163}, {1, 201, 1, 161}, {1, 350, 5, 363},
        {1, 350, 3, 361}, {2, 201, 5, 503}, {2, 201, 9, 501},
    };
    // System and list type choose the group and the column code the last digit. In system 1, 201
    // leads to 161 or 163 and 350 to 361 or 363; in system 2, 201 leads to 501 or 503. Code 5
    // gives the 3, the other codes tried here give the 1.
    for (const Case& c : cases) {
        PlacementFixture f;
        f.s.Stripe.System_No = c.system;
        f.s.Ext.ZH = {Ext('R', c.type)};
        f.s.ColumnCode = c.code;
        PutComponent(f.s, false, 'Z', 'R', 2, 1, ' ');
        ASSERT_EQ(f.comps.size(), 1u);
        EXPECT_EQ(f.comps[0].FExtTyp, c.expected) << c.system << " " << int(c.code);
    }
}

TEST(PutComponent, CompanionsFollowTheMainComponentInOrder) {
    PlacementFixture f;
    // The fourth argument of Ext is the entry's own service; where it is omitted, the service has
    // to come from the stripe.
    f.s.Ext.ZH = {Ext('R', 201), Ext('A', 71), Ext('Q', 90, 2)};
    f.s.Ext.ZA = {Ext('R', 801), Ext('Q', 810, 3, 9)};
    f.s.Stripe.Width_ZA = 400;
    PutComponent(f.s, false, 'Z', 'R', 2, 1, ' ');
    // The components of the upper list come first, then those of the outer list. The entry 'A' of
    // the upper list is reported as 'C'.
    EXPECT_EQ(f.Summary(), (Strings{"R201@2", "C71@2", "Q90@2", "R801@2", "Q810@2"}));
    ASSERT_EQ(f.comps.size(), 5u);
    EXPECT_EQ(f.comps[2].ExtNo, 2);
    EXPECT_EQ(f.comps[3].FieldKind, 'A');
    EXPECT_EQ(f.comps[3].W_Kind, 'K');
    // The expected number is the width plus the character code of the width kind, 400 + 75 = 475
    // in ASCII, so a wrong width and a wrong kind both show. The next record has a service of its
    // own, 9, which takes precedence.
    EXPECT_EQ(f.comps[3].ServiceNo, 400 + 'K');  // width service of the outer list
    EXPECT_EQ(f.comps[4].ServiceNo, 9);
}

TEST(PutComponent, GroundRailingsOnlyWithTheRailingFlag) {
    PlacementFixture f;
    f.s.GRailFlag = false;
    PutComponent(f.s, false, 'G', 'G', 2, 1, ' ');
    EXPECT_TRUE(f.comps.empty());
    f.s.GRailFlag = true;
    PutComponent(f.s, false, 'G', 'G', 2, 1, ' ');
    EXPECT_EQ(f.Summary(), (Strings{"G311@2"}));
}

TEST(PutComponent, OuterDeckAtTheGroundTopGoesTwoLevelsUp) {
    PlacementFixture f;
    f.s.Ext.GA = {Ext('B', 901)};
    f.s.Stripe.Width_GA = 300;
    f.s.TopLevel = 6;
    PutComponent(f.s, false, 'G', 'G', 5, 1, ' ');  // not the top: nothing from (G,A)
    EXPECT_EQ(f.Summary(), (Strings{"G311@5"}));
    f.comps.clear();
    PutComponent(f.s, false, 'G', 'G', 6, 1, ' ');
    // The deck entry 'B' of the outer list is reported as kind 'G', at level 6 + 2 = 8.
    EXPECT_EQ(f.Summary(), (Strings{"G311@6", "G901@8"}));
}

TEST(PutComponent, OuterFrameDroppedWhenTheRoofStandsOutBeyondTheScaffold) {
    PlacementFixture f;
    f.s.GapA = 999;  // short of wall distance 300 + width 700
    PutComponent(f.s, false, 'A', 'R', 9, 1, ' ');
    EXPECT_EQ(f.Summary(), (Strings{"R221@9"}));
    f.comps.clear();
    // Equality already counts as beyond: 300 + 700 = 1000 drops the frame, while 999 kept it.
    f.s.GapA = 1000;
    PutComponent(f.s, false, 'A', 'R', 9, 1, ' ');
    EXPECT_TRUE(f.comps.empty());
    // The flag overrides the gap: GapA is still 1000, yet the frame is reported again.
    f.s.GapFlagA = true;
    PutComponent(f.s, false, 'A', 'R', 9, 1, ' ');
    EXPECT_EQ(f.Summary(), (Strings{"R221@9"}));
}

TEST(PutComponent, TopEndNodeTakesItsOwnArticleUnlessTheRoofSendsItToTheFrame) {
    // Wall distance 300 + width 700: a roof standing out 1000 or more
    // reaches beyond the scaffold.
    struct Case {
        bool halfLevelUp;
        int32_t outstand;
        bool withN;
        const char* expected;  // "" when nothing is reported
    } const cases[] = {
        {true, 0, true, "R231@9"},     // free top: the node's own article
        {true, 1500, true, "R231@9"},  // a half level up keeps it
        {false, 999, true, "R221@9"},  // a roof short of the outer edge: the frame
        {false, 1000, true, ""},       // beyond it: no frame at all
        {true, 0, false, "R221@9"},    // no node article: the frame
    };
    // The node's article needs both the flag and an 'N' entry. Otherwise the request becomes one
    // for the frame and is then subject to the frame's own outstand rule, which is why 1000
    // reports nothing although an 'N' entry exists.
    for (const Case& c : cases) {
        PlacementFixture f;
        if (c.withN) f.s.Ext.AH.push_back(Ext('N', 231));
        f.s.GapFlagA = c.halfLevelUp;
        f.s.GapA = c.outstand;
        PutComponent(f.s, false, 'A', 'N', 9, 1, ' ');
        // An empty text must become an empty list; Strings{""} would hold one empty string and
        // never equal a summary without records.
        const Strings expected = *c.expected ? Strings{c.expected} : Strings{};
        EXPECT_EQ(f.Summary(), expected) << c.halfLevelUp << " " << c.outstand << " " << c.withN;
    }
}

TEST(PutExtensionV, ConnectorOfTheLevelKind) {
    PlacementFixture f;
    // The column is taken over as given, 4 stays 4, whereas PutComponent would double it for a
    // 'V'.
    PutExtensionV(f.s, 'Z', 'Z', ' ', 4, 2);
    PutExtensionV(f.s, 'A', 'A', ' ', 5, 2);
    PutExtensionV(f.s, 'G', 'A', ' ', 5, 2);  // no connector at the ground part
    ASSERT_EQ(f.comps.size(), 2u);
    EXPECT_EQ(f.comps[0].ExtKind, 'V');
    EXPECT_EQ(f.comps[0].ColumnNo, 4);
    EXPECT_EQ(f.comps[0].ServiceNo, 55);
    EXPECT_EQ(f.comps[1].FExtTyp, 721);
    EXPECT_EQ(f.comps[1].ServiceNo, 100);
    EXPECT_EQ(f.comps[1].AI_Width, 700);
}

TEST(PutExtensionV, ServiceByVariantWithoutOwnService) {
    PlacementFixture f;
    f.s.Ext.AA = {Ext('A', 76, 1, 42)};
    f.s.Stripe.Width_AI = 250;
    // A value none of the variants produces, so a service left over from before the first call
    // would be noticed.
    f.s.Comp.ServiceNo = -7;
    PutExtensionV(f.s, 'A', 'A', 'P', 1, 1);
    PutExtensionV(f.s, 'A', 'A', 'K', 1, 1);
    // The service is kept in the shared state. This call repeats 250 + 'K' only because the 'K'
    // call came directly before it; after the 'P' call it would be 42.
    PutExtensionV(f.s, 'A', 'A', 'x', 1, 1);  // other variants keep the last value
    ASSERT_EQ(f.comps.size(), 3u);
    EXPECT_EQ(f.comps[0].ServiceNo, 42);
    EXPECT_EQ(f.comps[1].ServiceNo, 250 + 'K');
    EXPECT_EQ(f.comps[2].ServiceNo, 250 + 'K');
}

}  // namespace
}  // namespace bravik::test

namespace bravik::test {
namespace {

TEST(PutComponent, PostFootFollowsThePost) {
    struct Case {
        int32_t manufact, system;
        uint8_t code;
        int32_t expected;
    } const cases[] = {
        {3, 2, 0, 101},
        {3, 2, 3, 111},
        {16, 2, 0, 140},
        {3, 1, 0, 111},
    };
    // The post is reported first and its foot 'Y' second. Manufacturer, system and column code
    // decide the foot's type: code 3 turns 101 into 111 for manufacturer 3 in system 2, and system
    // 1 gives 111 without a code.
    for (const Case& c : cases) {
        PlacementFixture f;
        f.s.Stripe.Manufact_No = c.manufact;
        f.s.Stripe.System_No = c.system;
        f.s.ColumnCode = c.code;
        f.s.MeasureGrid = 40;
        f.s.Ext.GH = {Ext('M', 107)};
        PutComponent(f.s, false, 'G', 'M', 2, 1, ' ');
        ASSERT_EQ(f.comps.size(), 2u) << c.manufact;
        EXPECT_EQ(f.comps[1].ExtKind, 'Y');
        EXPECT_EQ(f.comps[1].FExtTyp, c.expected) << c.manufact << "/" << c.system;
        EXPECT_EQ(f.comps[1].ExtNo, 1);
        // The foot goes through the same shared record as the post, so later code that reads the
        // type from the state must find 107 there again.
        EXPECT_EQ(f.s.Comp.FExtTyp, 107);  // the post's type is put back
    }
}

}  // namespace
}  // namespace bravik::test

namespace bravik {
namespace {

// The fixed deck part ('x' without an extension of its own) and its
// neighbour letters at the stripe's ends.
TEST(PutComponent, FixedDeckPartCarriesTheLettersOfTheEndsItCloses) {
    struct Case {
        int32_t manufacturer, system, column, plan;
        bool endFlagStart, innerStart, endFlagEnd, innerEnd;
        const char* want;  // the letters of the reports, '_' for a blank
    };
    const Case cases[] = {
        // 8/1: the first bay at an end closed by its end flag: 'P'; at an
        // inner corner of a start that the variant begins with: 'N'.
        {8, 1, 1, 1, true, false, false, false, "P"},
        {8, 1, 1, 1, false, true, false, false, "N"},
        {8, 1, 1, 3, false, true, false, false, "_"},  // variant 3 begins beyond the corner
        {8, 1, 5, 3, false, false, false, true, "N"},  // odd variant ends at the far corner
        {8, 1, 5, 2, false, false, false, true, "_"},
        {8, 1, 5, 2, false, false, true, false, "P"},
        {8, 1, 3, 1, true, false, true, false, "_"},  // not an end bay
        // Other systems: the stripe's letter.
        {3, 1, 1, 1, true, false, false, false, "_"},
    };
    for (const Case& c : cases) {
        test::PlacementFixture f;
        f.s.Stripe.Manufact_No = c.manufacturer;
        f.s.Stripe.System_No = c.system;
        f.s.Ext.GH.clear();
        f.s.Ext.GH.push_back(test::Ext('R', 211));  // (G,H) is not empty, holds no 'x'
        f.s.Ruestplan = c.plan;
        // Index 1 is the start of the stripe and index 0 its far end.
        f.s.EndFlag[1] = c.endFlagStart;
        f.s.InnerCorner[1] = c.innerStart;
        f.s.EndFlag[0] = c.endFlagEnd;
        f.s.InnerCorner[0] = c.innerEnd;
        f.s.CurColumn = c.column;
        PutComponent(f.s, false, 'G', 'x', 3, c.column, 'S');
        std::string letters;
        // The letters of all records are joined before the count is checked, so a part reported
        // twice shows up as a text that is too long.
        for (const TCompRec& r : f.comps)
            letters += r.Neighbour_Kind == ' ' ? '_' : r.Neighbour_Kind;
        EXPECT_EQ(letters, c.want)
            << c.manufacturer << "/" << c.system << " column " << c.column << " variant " << c.plan;
        ASSERT_EQ(f.comps.size(), 1u);
        // The request for 'x' is reported as a deck 'B'. Its type, 101, cannot come from the list,
        // which holds only the frame 211.
        EXPECT_EQ(f.comps[0].ExtKind, 'B');
        EXPECT_EQ(f.comps[0].FExtTyp, 101);
    }
}

}  // namespace
}  // namespace bravik
