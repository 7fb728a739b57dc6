// The layout planner: admissible end variants, end clearances, the edges of
// corners, windows and connections, positions along the scaffold line, and
// whole runs: hand-checked layouts of free walls and of a stripe of the
// four-wall house, and what every layout of the house and the L-shaped
// building must satisfy.
#include "rigging/layout/layout_planner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "rigging/layout/layout_steps.h"
#include "tests/rigging/layout/layout_support.h"

namespace bravik {
namespace {

using layouttest::ManualContext;
using layouttest::OpenSession;
using layouttest::Texts;
using rigtest::Fixture;
using rigtest::KernelSession;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(AdmissibleVariant, NegativeEndsNeedANeighbour) {
    struct Case {
        int32_t right, left;
        bool rightNb, leftNb;
        std::array<bool, 4> admissible;
    };
    for (const Case& c : {
             Case{0, 0, false, false, {true, false, false, false}},
             Case{0, 0, true, true, {true, true, true, true}},
             Case{-50, 0, true, true, {false, true, false, true}},
             Case{0, -50, true, true, {false, false, true, true}},
             Case{50, 50, true, true, {true, false, false, false}},
             Case{-50, -50, false, false, {true, false, false, false}},
         }) {
        for (int32_t v = 1; v <= 4; ++v) {
            EXPECT_EQ(AdmissibleVariant(v, c.right, c.left, c.rightNb, c.leftNb),
                      c.admissible[static_cast<size_t>(v - 1)])
                << v << ": " << c.right << " " << c.left << " " << c.rightNb << c.leftNb;
        }
    }
}

// A stripe along wall 1 from (0, 0) to (10000, 0), width key 200 (half
// 100), shortest standard bay 1572.
struct Planning : ManualContext {
    TWall* wall = nullptr;
    TRuestung* stripe = nullptr;

    Planning() {
        model.SysWidthKey = 200;
        run.Layout.Bays.MinStandardLength = 1572;
        auto w = std::make_unique<TWall>();
        w->Wall_No = 1;
        w->Wall_End = {10000, 0};
        wall = w.get();
        model.WallList.push_back(std::move(w));
        model.CurrentWall = wall;
        auto s = std::make_unique<TRuestung>(1, 0, 0, 0);
        stripe = s.get();
        model.StripeList.push_back(std::move(s));
        run.CurrentStripe = stripe;
        run.WallDirFrom = wall->Wall_Begin;
        run.WallDirTo = wall->Wall_End;
    }
    LineFrame Frame() { return ScaleToScaffoldLine(*wall, *stripe, run); }
    TRuestung& AddStripe(int32_t no) {
        model.StripeList.push_back(std::make_unique<TRuestung>(no, 0, 0, 0));
        return *model.StripeList.back();
    }
    TRelation& Relate(int32_t prim, int32_t sec, char primKind, char secKind, TPoint inner,
                      TPoint outer, int32_t cornerAngle) {
        auto rel = std::make_unique<TRelation>();
        rel->Prim_Stripe_No = prim;
        rel->Sec_Stripe_No = sec;
        rel->Prim_Connect_Kind = primKind;
        rel->Sec_Connect_Kind = secKind;
        rel->Inner_Int = inner;
        rel->Outer_Int = outer;
        rel->CornerAngle = cornerAngle;
        model.RelationList.push_back(std::move(rel));
        return *model.RelationList.back();
    }
};

// "position (KMinus, KPlus)" of the inner edges.
std::vector<std::string> InnerEdges(const EdgeList& list) {
    std::vector<std::string> out;
    for (int32_t i = 2; i < list.EdgeCount; ++i) {
        const TKante& e = list.Edges[static_cast<size_t>(i)];
        out.push_back(std::to_string(e.KLaenge) + " (" + std::to_string(e.KMinus) + ", " +
                      std::to_string(e.KPlus) + ")");
    }
    return out;
}

TEST(EndClearances, ByEndSignNeighbourAndOffset) {
    Planning free;
    SetEndClearances(free.ctx);
    EndClearances& c = free.run.Layout.Clearances;
    EXPECT_EQ(c[kLeft][1], (Clearance{1572, 100}));  // positive: the shortest bay behind
    EXPECT_EQ(c[kLeft][0], (Clearance{70, 300}));    // negative without neighbour: W + H ahead
    EXPECT_EQ(c[kRight][1], (Clearance{100, 1572}));
    EXPECT_EQ(c[kRight][0], (Clearance{300, 70}));

    Planning corner;
    TRuestung& other = corner.AddStripe(2);
    corner.run.NbStripe[kLeft] = corner.run.NbStripe[kRight] = &other;
    corner.run.NbShort[kLeft] = true;
    corner.stripe->Local_Int_Offset[kRight] = -30;
    SetEndClearances(corner.ctx);
    EndClearances& d = corner.run.Layout.Clearances;
    EXPECT_EQ(d[kLeft][1], (Clearance{100, 100}));  // a short neighbour: half the width
    EXPECT_EQ(d[kLeft][0], (Clearance{70, 1572}));  // with a neighbour: the shortest bay
    EXPECT_EQ(d[kRight][1], (Clearance{100, 1572}));
    EXPECT_EQ(d[kRight][0], (Clearance{130, 70}));  // a negative offset: W - 70

    Planning closed;
    closed.run.Closed = true;
    SetEndClearances(closed.ctx);
    EndClearances& e = closed.run.Layout.Clearances;
    EXPECT_EQ(e[kLeft][1], (Clearance{0, 0}));
    EXPECT_EQ(e[kLeft][0], (Clearance{70, 1572}));
    EXPECT_EQ(e[kRight][1], (Clearance{1572, 70}));
    EXPECT_EQ(e[kRight][0], (Clearance{1572, 70}));
}

TEST(BuildEdges, CornersAndWindowsInPositionOrder) {
    Planning p;
    p.wall->Polyline_1 = {TWallPoint{{0, 3000}}, TWallPoint{{4000, 3000}, 9000},
                          TWallPoint{{6000, 5000}, 27000}, TWallPoint{{10000, 5000}}};
    p.wall->Polyline_2 = {TWallPoint{{10000, 0}}, TWallPoint{{0, 0}}};
    p.wall->Rectangles = {TWallRect{{1000, 2500, 2200, 1000}},
                          TWallRect{{7000, 2500, 8000, 1000}, 0, true}};
    const EdgeList list = BuildEdges(p.ctx, p.Frame(), 1);
    ASSERT_TRUE(list.Possible);
    EXPECT_EQ(list.EdgeCount, 8);
    EXPECT_THAT(InnerEdges(list), ElementsAre("900 (300, 100)",    // window: H + W behind
                                              "2300 (100, 300)",   // and ahead
                                              "4200 (1572, 100)",  // 9000 corner: X + W
                                              "5800 (100, 1572)",  // 27000 corner: X - W
                                              "6900 (1000, 100)",  // right-hand window
                                              "8100 (100, 1000)"));
    EXPECT_EQ(list.Edges[2].EKante, 1);
    EXPECT_EQ(list.Edges[2].KHoehe, 1500);
    EXPECT_EQ(list.Edges[4].KHoehe, 0);      // the step's height difference
    EXPECT_EQ(list.Edges[5].KHoehe, -2000);  // 27000: the point before minus the point
    EXPECT_EQ(list.Edges[6].EKante, 2);
}

TEST(BuildEdges, InternalConnectionsTakenOrNotByTheMask) {
    Planning p;
    p.stripe->AnzInternVerb = 2;
    p.wall->Polyline_1 = {TWallPoint{{0, 3000}}, TWallPoint{{3000, 3000}, 9000, 2},
                          TWallPoint{{10000, 3000}}};
    p.wall->Polyline_2 = {TWallPoint{{10000, 0}}, TWallPoint{{7000, 0}, 27000, 3},
                          TWallPoint{{0, 0}}};
    TRuestung& two = p.AddStripe(2);
    p.AddStripe(3);
    p.Relate(2, 1, 'E', 'I', {3100, -300}, {2900, -1032}, 13500);
    p.Relate(1, 3, 'I', 'E', {7100, -300}, {6900, -1032}, 9000);
    struct Case {
        int32_t mask;
        std::vector<std::string> edges;
    };
    for (const Case& c : {
             Case{1, {"2900 (1572, 100)", "7100 (100, 100)"}},  // neither taken
             Case{2, {"2900 (1572, 100)", "6900 (1572, 70)"}},  // the second taken
             Case{3, {"3100 (70, 1572)", "7100 (100, 100)"}},   // the first taken
             Case{4, {"3100 (70, 1572)", "6900 (1572, 70)"}},   // both
         }) {
        const EdgeList list = BuildEdges(p.ctx, p.Frame(), c.mask);
        EXPECT_TRUE(list.Possible) << c.mask;
        EXPECT_EQ(InnerEdges(list), c.edges) << c.mask;
    }
    // A taken connection needs the other stripe's end not negative, one not
    // taken needs it not positive.
    two.Local_Int_Offset[kRight] = -5;
    EXPECT_TRUE(BuildEdges(p.ctx, p.Frame(), 1).Possible);
    EXPECT_FALSE(BuildEdges(p.ctx, p.Frame(), 3).Possible);
    // A connection that is not internal for this stripe: no combination.
    p.model.RelationList[0]->Sec_Connect_Kind = 'E';
    EXPECT_FALSE(BuildEdges(p.ctx, p.Frame(), 1).Possible);
}

TEST(ScaffoldLine, PositionsAlongStraightAndCurvedWalls) {
    Planning p;
    p.wall->Wall_Begin = {1000, 1000};
    p.wall->Wall_End = {1000, 6000};
    p.run.WallDirFrom = p.wall->Wall_Begin;
    p.run.WallDirTo = p.wall->Wall_End;
    const LineFrame straight = p.Frame();
    EXPECT_EQ(straight.LineLength, 5000);
    EXPECT_DOUBLE_EQ(straight.LineScale, 1.0);
    EXPECT_EQ(WallPosition(straight, {700, 3000}), 2000);  // projected across the wall
    EXPECT_EQ(WallPosition(straight, {1000, 0}), -1000);   // behind the begin
    EXPECT_EQ(WallPosition(straight, {1300, 7000}, true), 1000);

    // A quarter arc of radius 5000 with the scaffold outside at 5300:
    // 9000 / 5729.578 rad; lengths round(5300 × 1.5708) and round(5000 ×
    // 1.5708); the compensation 409 shared by the two ends.
    Planning arc;
    arc.wall->Wall_Begin = {5000, 0};
    arc.wall->Wall_End = {0, 5000};
    arc.wall->Wall_Centre = {0, 0};
    arc.wall->RightArc = true;
    arc.run.Curved = true;
    arc.stripe->GeruestRadius = 5300;
    arc.stripe->RundungAusgl = 409;
    const LineFrame curved = arc.Frame();
    EXPECT_EQ(curved.LineLength, 8325);
    EXPECT_EQ(curved.WallLength, 7854);
    EXPECT_EQ(curved.Comp[kLeft], 204);
    EXPECT_EQ(curved.Comp[kRight], 204);
    EXPECT_EQ(WallPosition(curved, {3536, 3536}), 4163);  // 45 degrees at 5300
    EXPECT_EQ(WallPosition(curved, {5000, -100}), -106);  // just before the begin

    arc.wall->Wall_End = arc.wall->Wall_Begin;  // closed
    arc.run.Closed = true;
    const LineFrame closed = arc.Frame();
    EXPECT_EQ(closed.LineLength, 33301);  // round(5300 × 2π)
    EXPECT_EQ(closed.Comp[kRight], 409);
    EXPECT_EQ(closed.Comp[kLeft], 0);

    Planning point;  // a wall without length keeps the scale 1
    point.wall->Wall_End = point.wall->Wall_Begin;
    EXPECT_DOUBLE_EQ(point.Frame().LineScale, 1.0);
}

// ---- whole runs ------------------------------------------------------------------

std::unique_ptr<KernelSession> Rigged(const std::string& fixture, int32_t mode = 0) {
    auto session = OpenSession(KernelSession::FixtureFile(fixture));
    session->host.Rig(mode);
    return session;
}

std::vector<std::string> Bays(const TArt& alt) {
    return Texts(alt.RahmenColl, static_cast<size_t>(alt.AnzFeld) + 1);
}

TEST(PlanStripe, FreeWallsHandChecked) {
    // The bay sequences of the search (see the stretch search tests), then
    // joined with the end shift: variant 1 without a left neighbour shifts
    // towards the start: a sequence that ends short by e moves forward by
    // min(e, 100) (the start's clearance ahead), one that ends beyond moves
    // back by min(e, 1572).
    auto session = Rigged("free_walls.txt");
    EXPECT_THAT(session->Messages(), IsEmpty());
    InputModel& model = session->kernel.Model();
    struct Case {
        int32_t stripe;
        std::vector<std::string> bays;
        int32_t value, offset;
    };
    for (const Case& c : {
             // 10.00 m: 2072 + 5 × 1572 = 9932, 68 short: forward by 68.
             Case{1,
                  {"_@68", "S2@2140", "S3@3712", "S3@5284", "S3@6856", "S3@8428", "S3@10000"},
                  358,
                  68},
             // 7.30 m: 2 × 2572 + 2072 = 7216 (30 + 30 + 60 = 120, g -84:
             // 120 - 100 + 84 = 104), 84 short: forward by 84.
             Case{2, {"_@84", "S1@2656", "S1@5228", "S2@7300"}, 104, 84},
             // 2.00 m: one 2072 (40 → 1, + 72), 72 beyond: back by 72.
             Case{3, {"_@-72", "S2@2000"}, 73, -72},
             // 10.00 m with a staircase at 4.00 m: 2072, access bay 3072
             // across it, 3 × 1572 = 9860 (410), 140 short: forward by 100.
             Case{4, {"_@100", "S2@2172", "E0@5244", "S3@6816", "S3@8388", "S3@9960"}, 410, 100},
         }) {
        const TRuestung& stripe = *model.FindStripe(c.stripe);
        EXPECT_EQ(stripe.Ruestplan, 1) << c.stripe;
        const TArt& alt = stripe.Art(1);
        EXPECT_EQ(Bays(alt), c.bays) << c.stripe;
        EXPECT_EQ(alt.Wert, c.value) << c.stripe;
        EXPECT_EQ(alt.Offset, c.offset) << c.stripe;
        EXPECT_EQ(alt.Ruestkante[kLeft], 0);
        for (AIndex v = 2; v <= 4; ++v) {  // no neighbours: only variant 1
            EXPECT_EQ(stripe.Art(v).Wert, kUnevaluated);
            EXPECT_EQ(stripe.Art(v).Abweich, kUnevaluated);
        }
    }
    const TArt& ten = model.FindStripe(1)->Art(1);
    EXPECT_EQ(ten.Ruestkante[kRight], 10000);
    EXPECT_EQ(ten.Ausgleich[kLeft], 68);
    EXPECT_EQ(ten.Ausgleich[kRight], 0);
    EXPECT_EQ(ten.Abweich, 68);
    EXPECT_EQ(ten.Verbind, 0);
}

TEST(PlanStripe, TheEastGableOfTheHouseUnderVariant3) {
    // Stripe 2 runs along wall 2 from (10000, 0) to (10000, 8000) between
    // stripe 1 (left) and stripe 3 (right), scaffold 300 out, 732 wide.
    // Variant 3: the left end is negative: its inner snap point (10300,
    // -300) lies 300 before the wall's begin, + 70 (system 2 is even): start
    // edge -230 with 70 behind and 1572 ahead.  The right end is positive:
    // the outer snap point (10300, 9032): end edge 9032, 100 behind, 1572
    // ahead.  The piece -230 → 9032 may end from 7360 to 10674; the left end
    // needs no closing bay.  3 × 3072 ends at 8986: g = -46 (within 100):
    // cost 60 → 1, + 46 = 47; no other sum gets as close as cheaply (four
    // bays: 9058, g 26, costs 160 and more).  It closes with an end-bay mark
    // 1 mm on (8987), which variant 3 moves to the front.  Ending 46 short
    // it stays where it is (g = -min(100, 46), f = 0).
    auto session = Rigged("four_wall_house.txt");
    const TArt& alt = session->kernel.Model().FindStripe(2)->Art(3);
    EXPECT_THAT(Bays(alt), ElementsAre("_@-230", "A5@-229", "S0@2843", "S0@5915", "S0@8987"));
    EXPECT_EQ(alt.Wert, 47);
    EXPECT_EQ(alt.Ruestkante[kLeft], -230);
    EXPECT_EQ(alt.Ruestkante[kRight], 9032);
    EXPECT_EQ(alt.Abweich, 45);
}

// What every chosen layout of a run must satisfy.
void ExpectSoundLayouts(KernelSession& session, int32_t stripes) {
    Kernel& kernel = session.kernel;
    InputModel& model = kernel.Model();
    int64_t sum = 0;
    for (int32_t no = 1; no <= stripes; ++no) {
        const TRuestung& stripe = *model.FindStripe(no);
        const TArt& chosen = stripe.Art(stripe.Ruestplan);
        SCOPED_TRACE("stripe " + std::to_string(no));
        ASSERT_LT(chosen.Wert, kUnevaluated);
        ASSERT_GT(chosen.AnzFeld, 0);
        sum += chosen.Wert;
        // Joints in order, from near the start edge to near the end edge.
        const std::vector<TFeld>& bays = chosen.RahmenColl;
        for (size_t i = 1; i < bays.size(); ++i) EXPECT_LE(bays[i - 1].Pos, bays[i].Pos);
        EXPECT_LE(std::abs(chosen.Offset), 1572);
        EXPECT_LE(chosen.Abweich, 2 * 1572);
        // No joint inside an opening of the wall.
        for (const TWallRect& r : model.FindWall(no)->Rectangles) {
            for (const TFeld& f : bays) {
                EXPECT_FALSE(f.Pos > r.WRect.Left && f.Pos < r.WRect.Right) << f.Pos;
            }
        }
    }
    // Where two stripes meet, their ends take opposite signs.
    for (const auto& rel : model.RelationList) {
        const TRuestung* prim = model.FindStripe(rel->Prim_Stripe_No);
        const TRuestung* sec = model.FindStripe(rel->Sec_Stripe_No);
        const bool primRightPositive = prim->Ruestplan % 2 == 1;
        const bool secLeftPositive = sec->Ruestplan <= 2;
        EXPECT_NE(primRightPositive, secLeftPositive)
            << rel->Prim_Stripe_No << "-" << rel->Sec_Stripe_No;
    }
    // The search's best total is the sum of the chosen values.
    EXPECT_EQ(kernel.Run().RunBest, sum);
}

TEST(PlanStripe, EveryStripeOfTheFourWallHouseIsLaid) {
    auto session = Rigged("four_wall_house.txt");
    EXPECT_THAT(session->Messages(), IsEmpty());
    ExpectSoundLayouts(*session, 4);
    // The south wall's staircases at 3000 and 9000 each get an access bay.
    const TRuestung& south = *session->kernel.Model().FindStripe(1);
    const std::vector<TFeld>& bays = south.Art(south.Ruestplan).RahmenColl;
    for (const int32_t stair : {3000, 9000}) {
        bool spanned = false;
        for (size_t i = 1; i < bays.size(); ++i) {
            if (bays[i - 1].Pos < stair && bays[i].Pos >= stair) spanned = bays[i].Art == 'E';
        }
        EXPECT_TRUE(spanned) << stair;
    }
}

TEST(PlanStripe, EveryStripeOfTheLShapedBuildingIsLaid) {
    auto session = Rigged("l_shaped_building.txt");
    EXPECT_THAT(session->Messages(), IsEmpty());
    ExpectSoundLayouts(*session, 6);
}

// Moves the right end of every stripe to `right` along the wall after the
// check, as a stripe squeezed between its neighbours would have it.
class SqueezedSteps final : public LayoutSteps {
public:
    explicit SqueezedSteps(int32_t right) : right_(right) {}
    bool CheckSettings(RunContext& ctx) override {
        const bool ok = LayoutSteps::CheckSettings(ctx);
        ctx.run.StripeRec.RightSnapMax = {right_, ctx.run.StripeRec.RightSnapMax.Y};
        return ok;
    }

private:
    int32_t right_;
};

TEST(PlanStripe, EndsThatOverlapGetOneEndBayOrNothing) {
    const std::string fixture = R"(
placeholder layer=-1
defaults manufact=1 system=2 wall_distance=300
lf Z H height=2000 width=732 wkind=S
lengths S 3072 2572 2072 1572
lengths E 3072
wall 1 layer=0 begin=0,0 end=10000,0
upper 0,3000 10000,3000
lower 10000,0 0,0
)";
    // The end edge 50 before the start edge (0), less than the half width
    // (100): one end bay in the middle, value 1.
    auto overlap = OpenSession(Fixture::Parse(fixture));
    overlap->kernel.SetDriverSteps(std::make_unique<SqueezedSteps>(-50));
    overlap->host.Rig(0);
    const TArt& one = overlap->kernel.Model().FindStripe(1)->Art(1);
    EXPECT_THAT(Bays(one), ElementsAre("_@-25", "A5@-24"));
    EXPECT_EQ(one.Wert, 1);
    // 150 before it: no layout for the variant.
    auto apart = OpenSession(Fixture::Parse(fixture));
    apart->kernel.SetDriverSteps(std::make_unique<SqueezedSteps>(-150));
    apart->host.Rig(0);
    EXPECT_EQ(apart->kernel.Model().FindStripe(1)->Art(1).Wert, kUnevaluated);
}

TEST(PlanStripe, InternalConnectionsArePlannedInEveryCombination) {
    auto session = OpenSession(Fixture::Parse(R"(
placeholder layer=-1
defaults manufact=1 system=2 wall_distance=300
lf Z H height=2000 width=732 wkind=S
lengths S 3072 2572 2072 1572
lengths E 3072
relations none
relation 2 1 sec_kind=I
relation 1 3 prim_kind=I
wall 1 layer=0 begin=0,0 end=12000,0
upper 0,3000 4000,3000,9000,2 12000,3000
lower 12000,0 8000,0,27000,3 0,0
wall 2 layer=0 begin=4000,-3000 end=4000,0
upper 0,3000 3000,3000
lower 3000,0 0,0
wall 3 layer=0 begin=8000,0 end=8000,-3000
upper 0,3000 3000,3000
lower 3000,0 0,0
)"));
    session->host.Rig(0);
    const TRuestung& stripe = *session->kernel.Model().FindStripe(1);
    EXPECT_EQ(stripe.AnzInternVerb, 2);
    // Each of the four combinations reads both connected stripes (before the
    // final pass reads every stripe again to rig it).
    std::vector<std::string> calls = session->host.Calls();
    calls.erase(std::find_if(calls.begin(), calls.end(),
                             [](const std::string& c) { return c.starts_with("PutField"); }),
                calls.end());
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "GetStripe 2"), 1 + 4);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "GetStripe 3"), 1 + 4);
    // Only variant 1 is admissible (no neighbours at the ends); the best
    // combination is kept with its mask.
    const TArt& alt = stripe.Art(1);
    EXPECT_LT(alt.Wert, kUnevaluated);
    EXPECT_GE(alt.Verbind, 1);
    EXPECT_LE(alt.Verbind, 4);
}

TEST(PlanStripe, ReRiggingOneStripeWithOneGivenEntryLetsThePlannerLayIt) {
    auto session = OpenSession(Fixture::Parse(R"(
placeholder layer=-1
defaults manufact=1 system=2 wall_distance=300
lf Z H height=2000 width=732 wkind=S
lengths S 3072 2572 2072 1572
lengths E 3072
stripe 1
fields _,0,0
wall 1 layer=0 begin=0,0 end=10000,0
upper 0,3000 10000,3000
lower 10000,0 0,0
)"));
    session->host.Rig(1);
    const TRuestung& stripe = *session->kernel.Model().FindStripe(1);
    const TArt& alt = stripe.Art(stripe.Ruestplan);
    EXPECT_GT(alt.AnzFeld, 0);
    EXPECT_LT(alt.Wert, kUnevaluated);
    EXPECT_EQ(alt.RahmenColl.back().Pos, 10000);
}

}  // namespace
}  // namespace bravik
