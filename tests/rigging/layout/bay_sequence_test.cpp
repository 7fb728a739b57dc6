// The bay sequence search on hand-made stripes: preference keys and angle
// classes, costs and the staircase penalty, the stretch search on plain
// stretches (hand-checked), at a staircase, on long and pathological
// stretches and on a curved wall, and the inner search over a window.
#include "rigging/layout/bay_sequence.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/rigging/layout/layout_support.h"

namespace bravik {
namespace {

using layouttest::Lengths;
using layouttest::Texts;
using ::testing::ElementsAre;

// The shipped system's lengths on a straight stripe, rated as the settings
// check rates them against the standard bay 3072.
struct StraightStripe {
    LengthList s = Rated({3072, 2572, 2072, 1572}, {1, 5, 2, 1});
    LengthList e = Rated({3072, 2572, 2072}, {1, 5, 2});
    LengthList r;
    LengthList u = Anchored({6144, 5144, 4144}, 2);
    LengthList a = Lengths({3072, 2572, 2072, 1572, 1088, 732});
    SearchSetup setup;

    static LengthList Rated(std::initializer_list<int32_t> values, std::vector<uint8_t> ratings) {
        LengthList list = Lengths(values);
        for (size_t i = 0; i < list.size(); ++i) list[i].Bewertung = ratings[i];
        return list;
    }
    static LengthList Anchored(std::initializer_list<int32_t> values, int32_t grid) {
        LengthList list = Lengths(values);
        for (TMaszWertung& e : list) e.Ankerraster = grid;
        return list;
    }

    explicit StraightStripe(int32_t lineLength) {
        setup.S = &s;
        setup.E = &e;
        setup.R = &r;
        setup.U = &u;
        setup.A = &a;
        BayLengths& b = setup.Bays;
        b.StandardLength = 3072;
        b.MinStandardLength = 1572;
        b.FirstELength = 3072;
        b.BridgeLength = 3072;
        b.MaxELength = 2572;
        b.MaxEIndex = 1;
        setup.MinALength = 3072;
        setup.SysWidthKey = 200;
        setup.SysValue2 = 10;
        setup.SysValue3 = 500;
        setup.LineLength = lineLength;
    }

    // The stretch from 0 to `end` between two free ends (the start edge's
    // clearances 1572 behind, 100 ahead; the end edge's 100 behind, 1572
    // ahead).
    StretchBest Search(int32_t end) {
        BaySearch search(setup);
        search.StartPlanning();
        search.ResetSearch();
        search.SetBay(0, ' ', 0, 0);
        search.SearchBaysPieces(
            1, NextAccessPosition(0, setup.Bays.AccessStart, setup.Bays.AccessSpacing), 0,
            StretchTarget{end, end - 200, end + 3144});
        cut = search.cut;
        return search.stretch;
    }
    bool cut = false;
};

TEST(BaySearchRules, PreferenceKeysAngleClassesAndEndBayFit) {
    EXPECT_EQ(PreferenceKey(2500, 2500), 0);
    EXPECT_EQ(PreferenceKey(2500, 2000), 500);
    EXPECT_EQ(PreferenceKey(2500, 3000), 1000);  // longer: + 500
    EXPECT_EQ(PreferenceKey(2500, 1000), 6500);  // below 1250: + 5000

    struct Class {
        int32_t angle, cls;
    };
    for (const Class c : {Class{0, 0}, Class{2699, 0}, Class{2700, 1}, Class{3399, 1},
                          Class{3400, 2}, Class{4599, 3}, Class{4600, 4}, Class{8500, 4},
                          Class{8501, -1}, Class{27000, -1}, Class{33000, 1}, Class{-3000, 1}}) {
        EXPECT_EQ(AngleClass(c.angle), c.cls) << c.angle;
    }
    EXPECT_EQ(PreferredLength(2), 2500);
    EXPECT_EQ(PreferredLength(0), 0);

    const LengthList a = Lengths({3072, 2572, 2072, 1572, 1088, 732});
    struct Fit {
        int64_t m;
        int32_t index;
    };
    for (const Fit f : {Fit{5000, 0}, Fit{3072, 0}, Fit{2572, 0}, Fit{2500, 1}, Fit{2000, 2},
                        Fit{1572, 2}, Fit{800, 4}, Fit{732, 4}, Fit{700, 5}, Fit{-5, 5}}) {
        EXPECT_EQ(AFit(a, f.m), f.index) << f.m;
    }
}

TEST(BaySearchRules, StaircasePositionsNeverOverflow) {
    EXPECT_EQ(NextAccessPosition(0, 3000, 6000), 3000);
    EXPECT_EQ(NextAccessPosition(3000, 3000, 6000), 9000);
    EXPECT_EQ(NextAccessPosition(20000, 3000, 6000), 21000);
    EXPECT_EQ(NextAccessPosition(5000, 3000, 0), 3000);  // no spacing: the first only
    EXPECT_EQ(NextAccessPosition(0, kMaxInt, 0x3FFFFFFF), kMaxInt);
    // Far beyond a staircase with the "no spacing" value: clamped, not wrapped.
    EXPECT_EQ(MoveAccessPast(2000000000, 2100000000, 0x3FFFFFFF), kMaxInt);
    EXPECT_EQ(MoveAccessPast(3000, 9500, 1), 9501);  // one step, however many it takes
}

TEST(BaySearchRules, CostsAndTheStaircasePenalty) {
    StraightStripe stripe(10000);
    BaySearch search(stripe.setup);
    // S bay of index 3 as the second distinct length: (T(2) + 3 + 1) × 10.
    EXPECT_EQ(search.SBayCost(3, 2), 70);
    EXPECT_EQ(search.EBayCost(1), 50);      // (T(2) + 1 + 1) × 10
    EXPECT_EQ(search.FirstBayCost(0), 20);  // (T(1) + 0 + 1) × 10
    EXPECT_EQ(search.UBayCost(0), 1000);    // anchor grid 2 × 500

    // A bay from 3900 to 4200 across the staircase at 4000.
    uint8_t status = 0;
    EXPECT_EQ(search.AccessPenalty(4000, 3900, 4200, status), 1000);
    EXPECT_EQ(status, 4);
    for (const auto& [p, from, to] : {std::tuple{4000, 4000, 4200}, std::tuple{4000, 3700, 3999},
                                      std::tuple{0, -100, 200}, std::tuple{10000, 9900, 10100}}) {
        uint8_t unchanged = 0;
        EXPECT_EQ(search.AccessPenalty(p, from, to, unchanged), 0) << p << " " << from;
        EXPECT_EQ(unchanged, 0);
    }
    stripe.setup.LayoutStatus = 3;  // no access bays
    BaySearch without(stripe.setup);
    status = 0;
    without.AccessPenalty(4000, 3900, 4200, status);
    EXPECT_EQ(status, 3);
}

TEST(BaySearchRules, SlopesSortTheListsByPreference) {
    StraightStripe stripe(10000);
    BaySearch search(stripe.setup);
    search.SetPreferredBay(2);  // 2500: keys 1072, 572, 428, 928
    std::vector<int> order;
    for (int32_t i = 0; i < search.SCount(); ++i) order.push_back(search.SEntry(i).Source);
    EXPECT_THAT(order, ElementsAre(2, 1, 3, 0));
}

TEST(StretchSearch, TenMetresBetweenFreeEnds) {
    // End 10000; the end test starts at 10000 - 3072 = 6928; earliest end
    // 9800, latest 13144.  Costs (step 10, penalty 500, half width 100):
    // first-bay rule S0 20; further S bays (T(distinct) + i + 1) × 10.
    // Gaps g = joint - 10000 cost |g|, and - 100 when |g| ≤ 100, + 250 when
    // |g| > 300, + 500 before the earliest end.
    // Joints near 10000 (all lengths end in 72): four bays give 9788 or
    // 10288, five 9860 or 10360, six 9932.
    //  - 10288 (g 288): cheapest 4 × 2572 = 30 × 4 = 120, value 408
    //    (3072 ×2 + 2072 ×2: 160, 448);
    //  - 9860 (g -140): 2072 ×4 + 1572 = 40 × 4 + 70 = 230, value 370;
    //  - 9932 (g -68, within 100): 2072 + 1572 ×5 = 40 + 70 × 5 = 390,
    //    value 390 - 100 + 68 = 358.
    // The rhythm rule allows the 2072 (rating 2) at depth 1 since the
    // standard bays reached depth 4 (2 + 1 ≥ 4 - 1), and 1572 (rating 1)
    // from depth 2 on.  The sequence ends with its last bay, 68 short.
    StraightStripe stripe(10000);
    const StretchBest best = stripe.Search(10000);
    EXPECT_THAT(Texts(best.Entries), ElementsAre("_@0", "S2@2072", "S3@3644", "S3@5216", "S3@6788",
                                                 "S3@8360", "S3@9932"));
    EXPECT_EQ(best.Value, 358);
    EXPECT_EQ(best.Shift, -68);
    EXPECT_FALSE(stripe.cut);
}

TEST(StretchSearch, EqualTotalsPreferFewerDifferentLengths) {
    // 10288 = 4 × 2572 = 2 × 3072 + 2 × 2072; exact end: value cost - 100.
    // One length: 4 × 30 = 120 → 20; two lengths: 20 + 20 + 60 + 60 → 60.
    StraightStripe stripe(10288);
    const StretchBest best = stripe.Search(10288);
    EXPECT_THAT(Texts(best.Entries),
                ElementsAre("_@0", "S1@2572", "S1@5144", "S1@7716", "S1@10288"));
    EXPECT_EQ(best.Value, 20);
    EXPECT_EQ(best.Shift, 0);
}

TEST(StretchSearch, ShortStretchesCloseWithAnEndBay) {
    struct Case {
        int32_t end;
        std::vector<std::string> bays;
        int32_t value, shift;
    };
    for (const Case& c : {
             // 2.00 m: 2072 ends 72 beyond (40 → 1, + 72).
             Case{2000, {"_@0", "S2@2072"}, 73, 72},
             // 0.50 m: no bay fits; the end test at the start: g = -500,
             // before the earliest end (500 + 500), m = 400 → AFit 732
             // (not below 500): an end bay to the end position.
             Case{500, {"_@0", "A5@500"}, 1000, 0},
         }) {
        StraightStripe stripe(c.end);
        const StretchBest best = stripe.Search(c.end);
        EXPECT_EQ(Texts(best.Entries), c.bays) << c.end;
        EXPECT_EQ(best.Value, c.value) << c.end;
        EXPECT_EQ(best.Shift, c.shift) << c.end;
    }
}

TEST(StretchSearch, AStaircaseGetsAnAccessBay) {
    // Staircase at 4000: 2072 + E 3072 spans it (E bay 20, no penalty);
    // then 1572 × 3 to 9860 (70 each): 40 + 20 + 210 = 270, g = -140: 410.
    StraightStripe stripe(10000);
    stripe.setup.Bays.AccessStart = 4000;
    const StretchBest best = stripe.Search(10000);
    EXPECT_THAT(Texts(best.Entries),
                ElementsAre("_@0", "S2@2072", "E0@5144", "S3@6716", "S3@8288", "S3@9860"));
    EXPECT_EQ(best.Value, 410);
    EXPECT_EQ(best.Status, 0);
}

TEST(StretchSearch, LongStretchesLayStandardBaysUpTo25mBeforeTheEnd) {
    StraightStripe stripe(100000);
    const StretchBest best = stripe.Search(100000);
    ASSERT_TRUE(best.Found());
    // 24 × 3072 = 73728 < 75000 ≤ 25 × 3072: 25 standard bays before the
    // search.
    for (int32_t i = 1; i <= 25; ++i) {
        EXPECT_EQ(Texts({best.Entries[static_cast<size_t>(i)]})[0],
                  "S0@" + std::to_string(i * 3072));
    }
    const int32_t end = best.Entries.back().Pos;
    EXPECT_GE(end, 99800);
    EXPECT_LE(end, 103144);
    EXPECT_FALSE(stripe.cut);
}

TEST(StretchSearch, PathologicalListsStopAtTheStepBound) {
    // 200 lengths a millimetre apart, all rated high: every mixture fits the
    // rhythm, so the number of sequences explodes.  The search stops at its
    // step bound and keeps the best complete sequence it found.
    StraightStripe stripe(30000);
    stripe.s.clear();
    for (int32_t i = 0; i < 200; ++i) {
        stripe.s.emplace_back(3072 - i, 0, static_cast<uint8_t>(i == 0 ? 1 : 200));
    }
    stripe.setup.StepBudget = 20000;
    const StretchBest best = stripe.Search(30000);
    EXPECT_TRUE(stripe.cut);
    ASSERT_TRUE(best.Found());
    EXPECT_GE(best.Entries.back().Pos, 29800);
}

TEST(StretchSearch, AStretchLongerThanTheBayBoundGetsNoSequence) {
    // 20 km would need 6511 standard bays; a stretch holds at most 4000.
    StraightStripe stripe(20000000);
    EXPECT_FALSE(stripe.Search(20000000).Found());
    EXPECT_TRUE(stripe.cut);
    // 1 km still fits (326 bays, a value far below 32767).
    StraightStripe oneKm(1000000);
    const StretchBest best = oneKm.Search(1000000);
    ASSERT_TRUE(best.Found());
    EXPECT_FALSE(oneKm.cut);
    EXPECT_GE(best.Entries.back().Pos, 999800);
}

TEST(StretchSearch, BaysWithoutLengthOrTooManyLevelsEndCleanly) {
    StraightStripe zero(10000);
    zero.s = Lengths({3072, 0, 1572});
    const StretchBest best = zero.Search(10000);
    ASSERT_TRUE(best.Found());
    for (const TFeld& f : best.Entries) EXPECT_FALSE(f.Art == 'S' && f.Ind == 1);

    // A standard bay of 1 mm would need thousands of levels: no sequence.
    StraightStripe tiny(10000);
    tiny.s = Lengths({1});
    tiny.s[0].Bewertung = 1;
    tiny.setup.Bays.StandardLength = 1;
    EXPECT_FALSE(tiny.Search(10000).Found());
    EXPECT_TRUE(tiny.cut);
}

TEST(StretchSearch, OnACurvedWallEveryBayIsFollowedByARoundingBay) {
    StraightStripe stripe(20000);
    stripe.setup.Curved = true;
    stripe.setup.EngerKreis = true;
    stripe.r = Lengths({2572, 2072, 1572, 1088, 732, 70});
    stripe.setup.Bays.CurveMode = 2;
    stripe.setup.Bays.RoundingIndex = 5;
    stripe.setup.Bays.RoundingLength = 70;
    stripe.setup.Bays.LastRoundingLength = 70;
    const StretchBest best = stripe.Search(20000);
    ASSERT_TRUE(best.Found());
    const std::vector<TFeld>& e = best.Entries;
    for (size_t i = 1; i + 1 < e.size(); i += 2) {
        EXPECT_NE(e[i].Art, 'R') << i;
        EXPECT_EQ(e[i + 1].Art == 'R' || (i + 2 == e.size() && e[i + 1].Art == 'A'), true) << i;
    }
}

TEST(InnerSearch, ABaySpansTheWindowBetweenItsEdges) {
    // A window from 1000 to 2200 (half width 100, width 200): edges at 900
    // (100 ahead, 300 behind) and 2300 (300 ahead, 100 behind).  Only the
    // 1572 bay reaches the far edge's zone [2200, 2600]: joint 2472, cost
    // 50.  The deviation search moves the sequence back by 172 so the joint
    // meets the far edge (equal deviation 172 × 1500, weights 3000 / 2
    // edges): 172.  Value 50 + 172.
    StraightStripe stripe(10000);
    std::vector<TKante> edges(2);
    edges.push_back(TKante{0, 1, 900, 1500, 100, 300});
    edges.push_back(TKante{0, 1, 2300, 1500, 300, 100});
    edges.push_back(TKante{});
    BaySearch search(stripe.setup);
    search.StartPlanning();
    search.SearchInner(edges, 4);
    const InnerBest& inner = search.inner;
    EXPECT_THAT(Texts(inner.Entries), ElementsAre("_@900", "S3@2472"));
    EXPECT_EQ(inner.Last, 1);
    EXPECT_EQ(inner.Value, 222);
    EXPECT_EQ(inner.EndGap, 172);
    EXPECT_EQ(inner.TotalShift, -172);
    EXPECT_EQ(inner.Back, 100);
    EXPECT_EQ(inner.Forward, 272);
    EXPECT_EQ(edges[3].ZKante, 2);  // reached by the bay at depth 1
}

TEST(InnerSearch, EdgesTooCloseForAnyBayLeaveNoSequence) {
    StraightStripe stripe(10000);
    std::vector<TKante> edges(2);
    edges.push_back(TKante{0, 1, 3900, 400, 100, 300});
    edges.push_back(TKante{0, 1, 4500, 400, 300, 100});
    edges.push_back(TKante{});
    BaySearch search(stripe.setup);
    search.StartPlanning();
    search.SearchInner(edges, 4);
    EXPECT_FALSE(search.inner.HasBays());
    EXPECT_EQ(search.inner.Value, kUnevaluated);
    EXPECT_EQ(search.inner.Back, 300);  // the first inner edge's slack stays
    EXPECT_EQ(search.inner.Forward, 100);
}

TEST(InnerSearch, AgainAcrossOpeningsAnEndBayCrossesANarrowOpeningToItsClosingEdge) {
    // A window 0.5 m wide from 1000 (edges at 900 and 1600, zones [600,
    // 1000] and [1500, 1900]) and one 1.2 m wide from 6000 (zones [5600,
    // 6000] and [7200, 7600]).  From 900 no standard bay reaches [1500,
    // 1900] nor the second window's zone: no sequence.  Searching again
    // across openings, an end bay crosses the narrow window into its
    // closing zone, and the bays after it keep to the second window's edges.
    // (With the second window nearer, a standard bay from 900 would cross
    // the narrow one into the second one's opening zone.)
    StraightStripe stripe(10000);
    std::vector<TKante> edges(2);
    edges.push_back(TKante{0, 1, 900, 1250, 100, 300});
    edges.push_back(TKante{0, 1, 1600, 1250, 300, 100});
    edges.push_back(TKante{0, 2, 5900, 1250, 100, 300});
    edges.push_back(TKante{0, 2, 7300, 1250, 300, 100});
    edges.push_back(TKante{});
    BaySearch search(stripe.setup);
    search.StartPlanning();
    search.SearchInner(edges, 6);
    EXPECT_FALSE(search.inner.HasBays());

    for (TKante& e : edges) e.ZKante = 0;
    search.SearchInner(edges, 6, true);
    const InnerBest& inner = search.inner;
    // 0.732 from 900 to 1632, then 3.072 to 4704 and 2.572 across the
    // second window to 7276, in its closing zone; no shift.
    EXPECT_THAT(Texts(inner.Entries), ElementsAre("_@900", "A5@1632", "S0@4704", "S1@7276"));
    EXPECT_EQ(inner.TotalShift, 0);

    // An end bay that passes the closing zone ends nowhere else: with end
    // bays of 2.572 m and more the narrow window alone gets no sequence.
    StraightStripe longEnds(10000);
    longEnds.a = Lengths({3072, 2572});
    std::vector<TKante> one(edges.begin(), edges.begin() + 4);
    one.push_back(TKante{});
    for (TKante& e : one) e.ZKante = 0;
    BaySearch again(longEnds.setup);
    again.StartPlanning();
    again.SearchInner(one, 4, true);
    EXPECT_FALSE(again.inner.HasBays());
}

TEST(EdgeDeviation, NoEdgeMetLeavesTheDeviationUnweighted) {
    StraightStripe stripe(10000);
    std::vector<TKante> edges(2);
    edges.push_back(TKante{0, 0, 5000, 1000, 100, 100});
    edges.push_back(TKante{0, 0, 8000, 1000, 100, 100});
    edges.push_back(TKante{});
    BaySearch search(stripe.setup);
    search.SetBay(0, ' ', 0, 0);
    search.SetBay(1, 'S', 0, 3072);
    int64_t forward = 50, back = 50, shift = 0;
    EXPECT_EQ(search.EdgeDeviation(edges, 4, 2, forward, back, shift), 0);
    EXPECT_EQ(shift, 0);
}

}  // namespace
}  // namespace bravik
