// The settings check of a stripe: ratings, effective lengths on arcs, the
// staircase slots, the catalogue's lengths and the messages when the system
// or its end-bay lengths are missing, the connection bays at the ends, and
// the values of curved stripes.
#include "rigging/layout/settings_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "rigging/layout/layout_steps.h"
#include "tests/rigging/layout/layout_support.h"

namespace bravik {
namespace {

using layouttest::OpenSession;
using rigtest::Fixture;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::string_view kTail =
    " nicht gefunden.\r\n\nDie Rüstung wird abgebrochen. (Bitte prüfen Sie die Einstellungen)";

const std::string kSettings = R"(
placeholder layer=-1
defaults manufact=1 system=2 wall_distance=300 circle_mode=1500
lf Z H height=2000 width=732 wkind=S
lengths S 3072:1 2572:2 2072:2 1572:2
lengths E 3072:1 2572:1 2072:1
lengths R 2572 2072 1572 1088 732 70
lengths K 1088 732
lengths U 6144:2 5144:2 4144:2
)";

const std::string kWall = R"(
wall 1 layer=0 begin=0,0 end=10000,0
upper 0,3000 10000,3000
lower 10000,0 0,0
)";

const StripeLayoutRecord& RecordOf(Kernel& kernel, int32_t stripeNo) {
    const auto& list = kernel.Model().StripeList;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]->Stripe_No == stripeNo) {
            return kernel.Run().Layout.Stripes.at(static_cast<int32_t>(i));
        }
    }
    throw std::runtime_error("no stripe " + std::to_string(stripeNo));
}

std::vector<int32_t> Values(const LengthList& list) {
    std::vector<int32_t> out;
    for (const TMaszWertung& e : list) out.push_back(e.Wert);
    return out;
}

std::vector<int> Ratings(const LengthList& list) {
    std::vector<int> out;
    for (const TMaszWertung& e : list) out.push_back(e.Bewertung);
    return out;
}

TEST(RateLength, CountsTheBaysThatMatchTheReferenceWithin450mm) {
    struct Case {
        int32_t length, reference;
        int expected;
    };
    for (const Case c : {
             Case{2500, 2500, 1},    // equal
             Case{0, 2500, 0},       // no length
             Case{2000, 2500, 4},    // 4 × 2500 = 5 × 2000
             Case{1500, 2500, 2},    // 2 × 2500 ≥ 3 × 1500
             Case{3000, 2500, 5},    // 5 × 3000 = 6 × 2500
             Case{2070, 2500, 4},    // |4 × 2500 - 5 × 2070| = 350
             Case{2572, 3072, 5},    // |5 × 3072 - 6 × 2572| = 72
             Case{1572, 3072, 1},    // |3072 - 2 × 1572| = 72
             Case{3071, 3072, 255},  // would need thousands: held in one byte
         }) {
        EXPECT_EQ(RateLength(c.length, c.reference), c.expected) << c.length << " " << c.reference;
    }
}

TEST(ArcBayLength, UsableOnlyWithRoomForTheSagitta) {
    // Radius 2000, chord 3000: sagitta round(2000 - sqrt(2000² - 1500²)) = 677
    // > 300 mm of room.
    EXPECT_EQ(ArcBayLength(3000, 2000, 2000, 300), 0);
    // Radius 5300, chord 3072: sagitta 227 ≤ 300; length
    // round(sqrt(227² × 16/3 + 3072²)) = round(3116.4).
    EXPECT_EQ(ArcBayLength(3072, 5300, 5300, 300), 3116);
    EXPECT_EQ(ArcBayLength(3072, 1536, 1536, 5000), 0);  // radius = half the chord
    // A length radius shorter than half the chord has no arc: 0, never a
    // square root of a negative number.
    EXPECT_EQ(ArcBayLength(3072, 5300, 1000, 300), 0);
    EXPECT_EQ(ArcBayLength(3072, 0, 1000, 300, false), 0);
}

TEST(SettingsCheck, StaircaseSlotsFromTheFirstTwoStaircases) {
    struct Case {
        std::string stairs;
        int32_t distance, offset;
    };
    for (const Case& c : {Case{"", kMaxInt, 0x3FFFFFFF}, Case{"staircases 3000", 3000, 0x3FFFFFFF},
                          Case{"staircases 3000 9000", 3000, 6000},
                          // 300 - 500 is negative: no spacing
                          Case{"staircases 500 300 900", 500, 0x3FFFFFFF}}) {
        auto session = OpenSession(Fixture::Parse(kSettings + "stripe 1\n" + c.stairs + kWall));
        session->host.Rig(0);
        const RunState& run = session->kernel.Run();
        EXPECT_EQ(run.StripeRec.Ladder_Access_Distance, c.distance) << c.stairs;
        EXPECT_EQ(run.StripeRec.Ladder_Access_Offset, c.offset) << c.stairs;
        EXPECT_EQ(run.Layout.Bays.AccessStart, c.distance);
        EXPECT_EQ(run.Layout.Bays.AccessSpacing, c.offset);
    }
}

TEST(SettingsCheck, AClosedWallWithoutStaircaseGetsOneAt1000mm) {
    auto session = OpenSession(Fixture::Parse(kSettings + R"(
wall 1 layer=0 begin=0,0 end=0,0 centre=0,5000 right_arc=1
upper 0,3000 31416,3000
lower 31416,0 0,0
)"));
    session->host.Rig(0);
    EXPECT_EQ(session->kernel.Run().StripeRec.Ladder_Access_Distance, 1000);
    EXPECT_EQ(session->kernel.Run().StripeRec.Ladder_Access_Offset, 0x3FFFFFFF);
}

TEST(SettingsCheck, CatalogueAndProgramLengthsWithTheirRatings) {
    auto session = OpenSession(Fixture::Parse(kSettings + kWall));
    session->host.Rig(0);
    EXPECT_THAT(session->Messages(), IsEmpty());
    Kernel& kernel = session->kernel;
    const InputModel& model = kernel.Model();
    const StripeLayoutRecord& r = RecordOf(kernel, 1);
    // From the catalogue, ordered by priority: longest first.
    EXPECT_THAT(Values(r.A), ElementsAre(3072, 2572, 2072, 1572, 1088, 732));
    EXPECT_THAT(Values(model.LengthListG), ElementsAre(3072, 2572, 2072, 1572, 1088, 732));
    // From the program's answers, in the order given, rated against 3072.
    EXPECT_THAT(Values(r.S), ElementsAre(3072, 2572, 2072, 1572));
    EXPECT_THAT(Ratings(r.S), ElementsAre(1, 5, 2, 1));
    EXPECT_THAT(Values(r.E), ElementsAre(3072, 2572, 2072));
    EXPECT_THAT(Ratings(r.E), ElementsAre(1, 5, 2));
    EXPECT_THAT(Values(r.R), ElementsAre(2572, 2072, 1572, 1088, 732, 70));
    EXPECT_THAT(Values(r.U), ElementsAre(6144, 5144, 4144));
    EXPECT_THAT(Values(r.K), ElementsAre(1088, 732));

    const SystemLengths& sys = kernel.Run().Layout.System;
    EXPECT_EQ(sys.MinALength, 3072);  // the first (longest) end bay
    EXPECT_EQ(sys.MaxALength, 732);
    EXPECT_EQ(sys.AnchorRunEnd, 2);  // 3072, 2572 and 2072 may carry anchors
    EXPECT_EQ(model.SysWidthKey, 200);

    const BayLengths& b = r.Bays;
    EXPECT_EQ(r.LayoutStatus, 0);
    EXPECT_EQ(b.CurveMode, 1);
    EXPECT_EQ(b.StandardIndex, 0);
    EXPECT_EQ(b.StandardLength, 3072);
    EXPECT_EQ(b.MinStandardLength, 1572);
    EXPECT_EQ(b.FirstELength, 3072);
    EXPECT_EQ(b.BridgeLength, 3072);
    EXPECT_EQ(b.MaxELength, 2572);
    EXPECT_EQ(b.MaxEIndex, 1);
    EXPECT_EQ(b.FitSLength, 0);  // the first access bay is not shorter than the standard
    EXPECT_EQ(b.LastRoundingLength, 0);
}

TEST(SettingsCheck, ShortAccessBaysBringAFittingStandardBayAndNoneLeaveStatus3) {
    auto session =
        OpenSession(Fixture::Parse(kSettings + "stripe 1\nlengths E 2072 1572\n" + kWall));
    session->host.Rig(0);
    const BayLengths& b = RecordOf(session->kernel, 1).Bays;
    EXPECT_EQ(b.FirstELength, 2072);
    EXPECT_EQ(b.BridgeLength, 3072);
    EXPECT_EQ(b.FitSLength, 2072);  // the longest S bay after the standard one up to 2072
    EXPECT_EQ(b.FitSIndex, 2);
    EXPECT_EQ(b.MaxELength, 1572);

    auto none = OpenSession(Fixture::Parse(kSettings + "stripe 1\nlengths E\n" + kWall));
    none->host.Rig(0);
    EXPECT_EQ(RecordOf(none->kernel, 1).LayoutStatus, 3);  // still laid out, without access bays
    EXPECT_EQ(none->kernel.Model().FindStripe(1)->Art(1).Wert < kUnevaluated, true);

    auto noStandard = OpenSession(Fixture::Parse(kSettings + "stripe 1\nlengths S\n" + kWall));
    noStandard->host.Rig(0);
    EXPECT_EQ(RecordOf(noStandard->kernel, 1).LayoutStatus, 1);
    EXPECT_EQ(noStandard->kernel.Model().FindStripe(1)->Art(1).Wert, kUnevaluated);
}

TEST(SettingsCheck, AMissingSystemOrEndBayListEndsTheRunWithTheMessage) {
    struct Case {
        std::string stripe2, missing;
    };
    // The tests' catalogue has no system 7, and no end-bay lengths of
    // system 4.
    for (const Case& c : {Case{"stripe 2 system=7\n", "Gerüstsystem"},
                          Case{"stripe 2 system=4\n", "Wichtige Längen-Einstellungen"}}) {
        auto session = OpenSession(Fixture::Parse(kSettings + c.stripe2 + kWall + R"(
wall 2 layer=0 begin=0,5000 end=10000,5000
upper 0,3000 10000,3000
lower 10000,0 0,0
wall 3 layer=0 begin=0,9000 end=10000,9000
upper 0,3000 10000,3000
lower 10000,0 0,0
)"),
                                   false);
        session->host.Rig(0);
        EXPECT_THAT(session->Messages(),
                    ElementsAre("Fehler bei Rüstung|" + c.missing + std::string(kTail)));
        // Stripe 1 was checked; the run stopped at stripe 2.
        EXPECT_EQ(session->kernel.Run().Layout.Stripes.size(), 1U);
        EXPECT_EQ(session->kernel.Run().Layout.Stripes.begin()->second.Stripe_No, 1);
    }
}

// Sets the end flags the end-corner calculation would set.
class CornerSteps final : public LayoutSteps {
public:
    void CalcEndCorner(RunContext& ctx, Side side) override {
        if (side == kRight) ctx.run.InnerCorner[kRight] = true;
        if (side == kLeft) ctx.run.OuterCorner[kLeft] = true;
    }
};

TEST(SettingsCheck, ConnectionBaysMatchTheNeighboursWidths) {
    // Stripe 1 meets stripe 2 at its right end (an inside corner here) and
    // stripe 3 at its left end (an outside corner).
    auto session = OpenSession(Fixture::Parse(kSettings + R"(
stripe 1
lengths S 3072 2572 2072 1572 1088
stripe 2
lf Z H height=2000 width=1088
lf Z I height=2000 width=732
stripe 3
lf A A height=2000 width=1088
wall 3 layer=0 begin=0,-10000 end=0,0 next=1
upper 0,3000 10000,3000
lower 10000,0 0,0
wall 1 layer=0 begin=0,0 end=10000,0 next=2
upper 0,3000 10000,3000
lower 10000,0 0,0
wall 2 layer=0 begin=10000,0 end=10000,10000
upper 0,3000 10000,3000
lower 10000,0 0,0
)"));
    session->kernel.SetDriverSteps(std::make_unique<CornerSteps>());
    session->host.Rig(0);
    const BayLengths& b = RecordOf(session->kernel, 1).Bays;
    // Right end, inner corner: K of the neighbour's inner console width 732;
    // S of its working width 1088.
    EXPECT_EQ(b.KBayKind[kRight], 'K');
    EXPECT_EQ(b.KBayIndex[kRight], 1);
    EXPECT_EQ(b.KBayLength[kRight], 732);
    EXPECT_EQ(b.SBayKind[kRight], 'S');
    EXPECT_EQ(b.SBayIndex[kRight], 4);
    EXPECT_EQ(b.SBayLength[kRight], 1088);
    // Left end, outer corner: K of the neighbour's outer console width 1088;
    // its working width 732 is no S length.
    EXPECT_EQ(b.KBayKind[kLeft], 'K');
    EXPECT_EQ(b.KBayIndex[kLeft], 0);
    EXPECT_EQ(b.KBayLength[kLeft], 1088);
    EXPECT_EQ(b.SBayKind[kLeft], ' ');
    EXPECT_EQ(b.SBayLength[kLeft], 0);
}

TEST(SettingsCheck, TightArcBaysOnAnOutsideArc) {
    // Wall radius 5000, scaffold outside: radius v = 5300, room 300 mm.
    // Sagittas at 5300: 227, 158, 102, 59, all within the room; lengths
    // round(sqrt(s² × 16/3 + c²)): 3116, 2598, 2085, 1578.  Bay angle
    // round(3072 / 5300 × 5729.578) = 3321 ≥ 1500: tight bays.  Other line:
    // d = sqrt(5300² - 1536²) + 732 = 5804.5, R = sqrt(1536² + d²) = 6004.3,
    // b = round(3072 / R × 5729.578) = 2931: deviation 390, compensation
    // round(6004.3 × 390 / 5729.578) = 409.
    auto session = OpenSession(Fixture::Parse(kSettings + R"(
wall 1 layer=0 begin=0,-5000 end=5000,0 centre=0,0 right_arc=1
upper 0,3000 7854,3000
lower 7854,0 0,0
)"));
    session->host.Rig(0);
    Kernel& kernel = session->kernel;
    const StripeLayoutRecord& r = RecordOf(kernel, 1);
    const TRuestung& stripe = *kernel.Model().FindStripe(1);
    EXPECT_THAT(Values(r.S), ElementsAre(3116, 2598, 2085, 1578));
    EXPECT_TRUE(stripe.EngerKreis);
    EXPECT_EQ(r.Bays.CurveMode, 2);
    EXPECT_EQ(stripe.GeruestRadius, 5300);  // lengths stay those at the scaffold radius
    EXPECT_EQ(stripe.AbweichWinkel, 390);
    EXPECT_EQ(stripe.RundungAusgl, 409);
    EXPECT_EQ(r.Bays.StandardLength, 3116);
    EXPECT_EQ(r.Bays.RoundingIndex, 5);  // tight: the last rounding bay
    EXPECT_EQ(r.Bays.RoundingLength, 70);
    EXPECT_EQ(r.Bays.LastRoundingLength, 70);
    EXPECT_THAT(Values(r.E), ElementsAre(3116, 2598, 2085));
    EXPECT_EQ(r.LayoutStatus, 0);
}

TEST(SettingsCheck, WideArcBaysOnAnInsideArc) {
    // Radius 20000 inside the arc: v = 20000, bay angle 880 < 1500: wide
    // bays.  d = sqrt(20000² - 1536²) - 732, R = 19270.2: the radius becomes
    // 19270 and the lengths those of the sagittas at R (3075, 2574, 2073,
    // 1572); b = 913, deviation 33, compensation -111 (inside).  The first
    // rounding bay (2572) is usable: 2574.
    auto session = OpenSession(Fixture::Parse(kSettings + R"(
wall 1 layer=0 begin=20000,0 end=0,20000 centre=0,0
upper 0,3000 31416,3000
lower 31416,0 0,0
)"));
    session->host.Rig(0);
    const StripeLayoutRecord& r = RecordOf(session->kernel, 1);
    const TRuestung& stripe = *session->kernel.Model().FindStripe(1);
    EXPECT_FALSE(stripe.EngerKreis);
    EXPECT_EQ(r.Bays.CurveMode, 4);
    EXPECT_EQ(stripe.GeruestRadius, 19270);
    EXPECT_THAT(Values(r.S), ElementsAre(3075, 2574, 2073, 1572));
    EXPECT_EQ(stripe.AbweichWinkel, 33);
    EXPECT_EQ(stripe.RundungAusgl, -111);
    EXPECT_EQ(r.Bays.RoundingIndex, 0);
    EXPECT_EQ(r.Bays.RoundingLength, 2574);
    EXPECT_EQ(r.Bays.LastRoundingLength, 0);
}

TEST(SettingsCheck, AnArcTooTightForEveryBayHasNoStandardBay) {
    // Radius 1000 with 300 mm of room: every bay's sagitta is too large.
    auto session = OpenSession(Fixture::Parse(kSettings + R"(
wall 1 layer=0 begin=0,-700 end=700,0 centre=0,0 right_arc=1
upper 0,3000 1500,3000
lower 1500,0 0,0
)"));
    session->host.Rig(0);
    EXPECT_EQ(RecordOf(session->kernel, 1).LayoutStatus, 1);
    EXPECT_EQ(session->kernel.Model().FindStripe(1)->Art(1).Wert, kUnevaluated);
}

}  // namespace
}  // namespace bravik
