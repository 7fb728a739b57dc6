/*
 * Tests the list helpers behind the placement on small hand-made catalogues, then
 * LoadPlacementLists, which fills a whole PlacementLists from a model, a wall and two callbacks.
 * The helpers work on plain lists and report through return values or in-out arguments, so those
 * tests need no fixture. ListsFixture supplies the wall, the stripe and a joining stripe for the
 * loader and notes the questions it asks.
 */
#include "rigging/placement/placement_lists.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace bravik {
namespace {

LengthList Lengths(std::initializer_list<std::pair<int32_t, int32_t>> values) {
    LengthList list;
    for (const auto& [wert, grid] : values) list.emplace_back(wert, grid, 0);
    return list;
}

std::vector<int32_t> Plan(const std::vector<TEbene>& plan) {
    std::vector<int32_t> out;
    for (const TEbene& e : plan) out.push_back(e.Ebene);
    return out;
}

TEST(CombineLevels, FindsTheFullestCombinationWithRepeats) {
    const LengthList heights = Lengths({{2000, 0}, {1500, 0}});
    // Taking the largest height first would end at 2000 + 2000 = 4000 with 1000 unused. The search
    // has to go on to 2000 + 1500 + 1500 = 5000. Plan slot 0 is a placeholder, so the three chosen
    // indices 0, 1, 1 stand in slots 1 to 3.
    LevelCombination c;
    CombineLevels(heights, c, 0, 0, 5000, 0);
    EXPECT_EQ(c.BestSum, 5000);
    EXPECT_EQ(c.BestCount, 3);
    EXPECT_EQ(Plan(c.BestPlan), (std::vector<int32_t>{0, 0, 1, 1}));
}

TEST(CombineLevels, RestBelowEveryHeightAndZeroHeightsEnd) {
    LevelCombination c;
    // The rest is 1 short of the only height, so nothing is chosen and the plan holds just its
    // placeholder.
    CombineLevels(Lengths({{2000, 0}}), c, 0, 0, 1999, 0);
    EXPECT_EQ(c.BestSum, 0);
    EXPECT_EQ(Plan(c.BestPlan), (std::vector<int32_t>{0}));

    // A zero height would never use up the rest.
    LevelCombination z;
    CombineLevels(Lengths({{0, 0}, {1000, 0}}), z, 0, 0, 2500, 0);
    EXPECT_EQ(z.BestSum, 2000);
    EXPECT_EQ(Plan(z.BestPlan), (std::vector<int32_t>{0, 1, 1}));
}

TEST(SplitBayLength, ModuleLengths) {
    const LengthList s = Lengths({{1000, 0}, {2000, 0}, {2500, 0}, {3000, 0}});
    // With a module length the count is the grid value and the rest is what remains: 6500 - 2 x
    // 2000 = 2500. Without one the count is the quotient by the first length plus one: 3300 / 1000
    // gives 3 + 1 = 4 with rest 300, and 4000 / 1000 gives 4 + 1 = 5 with rest 0.
    struct Case {
        int32_t wert, grid;
        bool system9;
        int32_t index, count, rest;
    } const cases[] = {
        {6500, 2, true, 1, 2, 2500},  // module 2000
        {9000, 3, true, 3, 3, 0},     // module 3000
        {3300, 2, true, 0, 4, 300},   // no module: divided by the first length
        {5000, 2, false, 2, 2, 0},    // 5000 / 2
        {4000, 0, false, 0, 5, 0},    // no count: no module length
    };
    for (const Case& c : cases) {
        const LengthList u = Lengths({{c.wert, c.grid}});
        const BaySplit r = SplitBayLength(u, s, 0, c.system9, -1);
        EXPECT_TRUE(r.Valid);
        EXPECT_EQ(r.Index, c.index) << c.wert;
        EXPECT_EQ(r.Count, c.count) << c.wert;
        EXPECT_EQ(r.Rest, c.rest) << c.wert;
        EXPECT_EQ(r.Total, c.wert);
    }
}

TEST(SplitBayLength, IndexOutsideOrNoStandardLengths) {
    const LengthList u = Lengths({{5000, 2}});
    EXPECT_FALSE(SplitBayLength(u, Lengths({{2500, 0}}), 1, false, 0).Valid);
    EXPECT_FALSE(SplitBayLength(u, Lengths({{2500, 0}}), -1, false, 0).Valid);
    // Total is filled even when the split is not valid, so a caller must test Valid and not Total.
    const BaySplit none = SplitBayLength(u, {}, 0, false, 0);
    EXPECT_FALSE(none.Valid);
    EXPECT_EQ(none.Total, 5000);
}

TEST(FindLengthIndex, NextCatalogueLengthForAGap) {
    const LengthList a = Lengths({{3000, 0}, {2500, 0}, {2000, 0}, {1000, 0}});
    // The allowance is taken off the length first: 2600 - 100 and 2200 + 300 both become 2500. The
    // flag is then the index of the shortest length that still holds it, plus one, so 2500 at
    // index 1 gives 2. The last length gives 0 instead, and a length above every entry gives 1.
    struct Case {
        int32_t length, allowance;
        uint8_t flag;
        int32_t reduced;
    } const cases[] = {
        {3500, 0, 1, 3500},                        // longer than every length
        {800, 0, 0, 800},                          // fits the last length
        {1000, 0, 0, 1000},   {1500, 0, 3, 1500},  // stops at 2000 (index 2)
        {2600, 100, 2, 2500}, {2200, -300, 2, 2500},
    };
    for (const Case& c : cases) {
        // FindLengthIndex writes the reduced length back, so it gets a copy and the table row
        // stays as it is.
        int32_t length = c.length;
        EXPECT_EQ(FindLengthIndex(a, c.allowance, length), c.flag) << c.length;
        EXPECT_EQ(length, c.reduced);
    }
    int32_t length = 10;
    // An empty catalogue answers like a length that is too long.
    EXPECT_EQ(FindLengthIndex({}, 0, length), 1);
}

TEST(SetLevelEntry, GrowsAtBothEnds) {
    std::vector<TEbene> marks;
    int32_t base = 0;
    // An entry sits at base + level. The first entry, level -1, goes to slot 1 with slot 0 left
    // free, so base becomes 2. Level 2 then needs slot 4, and the slots between are filled with 0.
    SetLevelEntry(marks, base, -1, 7);
    EXPECT_EQ(base, 2);
    EXPECT_EQ(Plan(marks), (std::vector<int32_t>{0, 7}));
    SetLevelEntry(marks, base, 2, 9);
    EXPECT_EQ(Plan(marks), (std::vector<int32_t>{0, 7, 0, 0, 9}));
    SetLevelEntry(marks, base, -1, 8);
    EXPECT_EQ(Plan(marks), (std::vector<int32_t>{0, 8, 0, 0, 9}));
    ASSERT_NE(LevelEntry(marks, base, 2), nullptr);
    EXPECT_EQ(LevelEntry(marks, base, 2)->Ebene, 9);
    EXPECT_EQ(LevelEntry(marks, base, 3), nullptr);
    // Level -3 would be slot -1 and level 3 slot 5, one past the end; both give null.
    EXPECT_EQ(LevelEntry(marks, base, -3), nullptr);
}

TEST(SetLevelEntry, CorruptLevelFarAwayIsIgnored) {
    std::vector<TEbene> marks;
    int32_t base = 0;
    SetLevelEntry(marks, base, 2147483647, 1);
    // The lowest 32-bit value is written as a difference because 2147483648 does not fit an int.
    // Neither extreme may grow the list or move the base.
    SetLevelEntry(marks, base, -2147483647 - 1, 1);
    EXPECT_TRUE(marks.empty());
    EXPECT_EQ(base, 0);
}

TEST(LoadFreeAreas, CornersOfOpeningsAfterTheOrigin) {
    TWall wall;
    std::vector<TFrei> areas{{5, 5}};
    int32_t count = 99;
    // The old entry and the old count are replaced, not added to. The origin always takes slot 0
    // and is not counted, so an empty wall gives one area and count 0.
    LoadFreeAreas(wall, areas, count);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0].FLaenge, 0);
    EXPECT_EQ(count, 0);

    TWallRect window;
    window.WRect = {100, 2200, 1300, 900};
    TWallRect skipped = window;
    skipped.Depth = -9;
    wall.Rectangles = {window, skipped};
    // The window gives two corners, (100, 900) and (1300, 2200). The rectangle with depth -9 adds
    // none, which leaves count 2 and three areas.
    LoadFreeAreas(wall, areas, count);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(areas.size(), 3u);
    EXPECT_EQ(areas[1].FLaenge, 100);
    EXPECT_EQ(areas[1].FHoehe, 900);
    EXPECT_EQ(areas[2].FLaenge, 1300);
    EXPECT_EQ(areas[2].FHoehe, 2200);
}

}  // namespace
}  // namespace bravik

namespace bravik {
namespace {

TWallPoint WallPt(int32_t x, int32_t y, int32_t angle = 0, int32_t connect = 0) {
    TWallPoint p;
    p.WPoint = {x, y};
    // No test point lies at -1, so a position the loader did not set shows up.
    p.Mod_X = -1;
    p.Angle = angle;
    p.Connect_to_Wall_No = connect;
    return p;
}

struct ListsFixture {
    InputModel model;
    TWall wall;
    TRuestung stripe{3, 1, 0, 0};
    std::string asked;
    PlacementListsInput in;
    ListsFixture() {
        wall.Wall_No = 3;
        wall.Polyline_1 = {WallPt(0, 6000), WallPt(4000, 6000, 9000, 8), WallPt(9000, 6000)};
        wall.Polyline_2 = {WallPt(9000, 0), WallPt(0, 0)};
        // The input keeps pointers to members of this fixture, and a callback captures it, so the
        // fixture must not be copied and must outlive the load.
        in.Model = &model;
        in.Stripe = &stripe;
        in.Wall = &wall;
        in.WallEnd = 9000;
        // Only the 'H' list for 'S' gets entries. Its first entry brings the grid 3 that the test
        // expects as AnchorGrid, its last the 1000 expected as LastHeight.
        in.ReadMeasures = [](char kind, char letter, LengthList& list) {
            list.clear();
            if (kind == 'H' && letter == 'S')
                list = {TMaszWertung(2000, 3, 0), TMaszWertung(1000, 0, 0)};
        };
        in.AskLengths = [this](char kind, uint8_t flag) {
            asked += std::string(1, kind) + std::to_string(flag);
        };
        // Stripe 8 is the one that the middle point of Polyline_1 connects to. Its field number is
        // stored as -4 and comes out as 4 in the connection list; the offset 120 is positive,
        // which decides the face.
        auto joining = std::make_unique<TRuestung>(8, 1, 0, 0);
        joining->Local_Int_Offset[kRight] = 120;
        joining->VerbindFeld[kRight] = -4;
        model.StripeList.push_back(std::move(joining));
    }
};

TEST(LoadPlacementLists, ListsQuestionsAndPositions) {
    ListsFixture f;
    PlacementLists out;
    // A stale entry, to show that the list is emptied even when there is nothing to fill in.
    out.ConnListA.push_back({});
    LoadPlacementLists(f.in, out);
    EXPECT_EQ(out.AnchorGrid, 3);
    EXPECT_TRUE(out.AnchorGridOn);
    EXPECT_EQ(out.LastHeight, 1000);
    EXPECT_EQ(f.asked, "U0S1R0E0K0");
    EXPECT_TRUE(out.ConnListA.empty());  // no internal connections: cleared, not filled
    for (const TWallPoint& p : f.wall.Polyline_1) EXPECT_EQ(p.Mod_X, p.WPoint.X);
    for (const TWallPoint& p : f.wall.Polyline_2) EXPECT_EQ(p.Mod_X, p.WPoint.X);
}

TEST(LoadPlacementLists, JoiningStripeOnTheTopFace) {
    ListsFixture f;
    // This count alone switches the connection lists on; the wall and the joining stripe are the
    // same as in the test before.
    f.stripe.AnzInternVerb = 1;
    PlacementLists out;
    LoadPlacementLists(f.in, out);
    ASSERT_EQ(out.ConnListA.size(), 1u);
    EXPECT_EQ(out.ConnListA[0].FeldNr, 4);
    EXPECT_EQ(out.ConnListA[0].Abstand, kMinInt);
    EXPECT_EQ(out.ConnListA[0].yUnten, 6000);
    EXPECT_TRUE(out.ConnListB.empty());  // the ground face wants a negative offset
}

}  // namespace
}  // namespace bravik
