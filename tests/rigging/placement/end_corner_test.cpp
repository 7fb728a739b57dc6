// The corner compensation of a stripe end, its end-bay allowances and the
// room test.  Expected values are worked out from the formulas: e is the
// corner angle d in radians (d / 5729.578), u = |nint(B / sin e)|,
// w = |nint(B cos e / sin e)|, c = |nint(W cos e / sin e)|,
// T = |nint(W sin e)| + 1, m = (u + 1) div 2, o = u - w.
#include <gtest/gtest.h>

#include <limits>

#include "rigging/placement/end_corner.h"

namespace bravik {
namespace {

constexpr int32_t kW = 732;  // the stripe's working width in most cases

struct Corner {
    TRuestung stripe{1, 0, 0, 0};
    TRuestung neighbour{2, 0, 0, 0};
    TRelation relation;
    EndFlags flags;

    explicit Corner(int32_t angle, int32_t angleMode = 4500) {
        relation.Prim_Stripe_No = 2;
        relation.Sec_Stripe_No = 1;
        relation.CornerAngle = angle;
        relation.Angle_Mode = angleMode;
    }
    // The start end of stripe 1 against stripe 2, without a neighbour offset
    // unless one is given.
    void Run(int32_t width = kW, int32_t nbWidth = kW, bool withNeighbour = false,
             int32_t selection = 0) {
        CalcEndCorner(kLeft, width, nbWidth, flags, withNeighbour ? &neighbour : nullptr, stripe,
                      &relation, selection);
    }
    int32_t Angle() const { return stripe.AusglWinkel[kLeft]; }
    int32_t Deck() const { return stripe.BelagAusgl[kLeft]; }
    int32_t Rail() const { return stripe.GelaenderAusgl[kLeft]; }
    int32_t Offset() const { return stripe.Local_Int_Offset[kLeft]; }
};

TEST(CalcEndCorner, RightAngledOuterCorner) {
    // d = 9000: cos e is 1.3e-8, so c = 0, u = 732, m = 366; k(0) = 1.
    Corner open(9000);
    open.Run();
    EXPECT_TRUE(open.flags.OuterCorner);
    EXPECT_FALSE(open.flags.InnerCorner);
    EXPECT_FALSE(open.flags.CornerFlag);  // 18000 - 4500 is not below 9000
    EXPECT_EQ(open.Angle(), 0);
    EXPECT_EQ(open.Deck(), 1);  // c + k
    EXPECT_EQ(open.Rail(), 1);

    // An angle mode above 9000: the full corner, half the angle and k + 600.
    Corner full(9000, 9001);
    full.Run();
    EXPECT_TRUE(full.flags.CornerFlag);
    EXPECT_EQ(full.Angle(), 4500);
    EXPECT_EQ(full.Deck(), 601);
    EXPECT_EQ(full.Rail(), 1);

    // An undefined positive offset takes the limit u + 1 = 733, which is not
    // below m = 366.
    Corner undefined(9000);
    undefined.stripe.Local_Int_Offset[kLeft] = kMaxInt;
    undefined.Run();
    EXPECT_EQ(undefined.Offset(), 733);
    EXPECT_FALSE(undefined.flags.CornerFlag);
}

TEST(CalcEndCorner, AcuteCorner) {
    // d = 6000, W = B = 732: u = 845, w = c = 423, o = 422.  Without a
    // neighbour v = c + 1 = 424; Q = nint(424 tan e) = 734 is not below
    // (W + 1) div 2 = 366: no corner, deck v, railing v - c.
    Corner open(6000);
    open.Run();
    EXPECT_TRUE(open.flags.OuterCorner);
    EXPECT_FALSE(open.flags.CornerFlag);
    EXPECT_EQ(open.Angle(), 0);
    EXPECT_EQ(open.Deck(), 424);
    EXPECT_EQ(open.Rail(), 1);

    // d below the angle mode: v = 1, Q = 2: a corner whose angle is
    // |nint(3000 (1 - 1/424))| = 2993 and whose lengths are
    // |nint(cos(2993) 2 o2)| = 731 with o2 = o = 422.
    Corner tight(6000, 6001);
    tight.Run();
    EXPECT_TRUE(tight.flags.CornerFlag);
    EXPECT_EQ(tight.Angle(), 2993);
    EXPECT_EQ(tight.Deck(), 731);
    EXPECT_EQ(tight.Rail(), 731);

    // d = 3000 with a wider neighbour (B = 1088) whose end stands out 200:
    // u = 2176, w = 1884, c = 1268, o = 292; v = min(max(|nint(200 cos e)|,
    // 1), c + 1) = 173; o2 = o + |nint(356 cos e / sin e)| = 909; Q = 100.
    Corner wide(3000);
    wide.neighbour.Local_Int_Offset[kRight] = 200;
    wide.stripe.Local_Int_Offset[kLeft] = 50;  // cleared: the neighbour's end stands out
    wide.Run(kW, 1088, true);
    EXPECT_EQ(wide.Offset(), 0);
    EXPECT_TRUE(wide.flags.CornerFlag);
    EXPECT_EQ(wide.Angle(), 1296);  // |nint(1500 (1 - 173/1269))|
    EXPECT_EQ(wide.Deck(), 1772);   // |nint(cos(1296) 2 909)|
    EXPECT_EQ(wide.Rail(), 1772);

    // Re-rigging one stripe keeps its own offset.
    Corner kept(3000);
    kept.neighbour.Local_Int_Offset[kRight] = 200;
    kept.stripe.Local_Int_Offset[kLeft] = 50;
    kept.Run(kW, 1088, true, 3);
    EXPECT_EQ(kept.Offset(), 50);
}

TEST(CalcEndCorner, ObtuseInnerCorner) {
    // d = 22500, W = B = 732: c = 732, T = 519; without neighbour no corner
    // flag, deck c + k = 733, railing k = 1.
    Corner open(22500);
    open.Run();
    EXPECT_TRUE(open.flags.InnerCorner);
    EXPECT_FALSE(open.flags.OuterCorner);
    EXPECT_FALSE(open.flags.CornerFlag);
    EXPECT_EQ(open.Deck(), 733);
    EXPECT_EQ(open.Rail(), 1);

    // A neighbour end standing out 100 (below T div 2 = 259): a corner.
    Corner close(22500);
    close.neighbour.Local_Int_Offset[kRight] = 100;
    close.Run(kW, kW, true);
    EXPECT_TRUE(close.flags.CornerFlag);
    EXPECT_EQ(close.Angle(), 0);
    EXPECT_EQ(close.Deck(), 1);
    EXPECT_EQ(close.Rail(), 1);

    // 300: no corner, the angle |nint(6750 (1 - 300/519))| = 2848.
    Corner far(22500);
    far.neighbour.Local_Int_Offset[kRight] = 300;
    far.Run(kW, kW, true);
    EXPECT_FALSE(far.flags.CornerFlag);
    EXPECT_EQ(far.Angle(), 2848);
    EXPECT_EQ(far.Deck(), 733);
    EXPECT_EQ(far.Rail(), 1);

    // A neighbour in another layer is no neighbour.
    Corner otherLayer(22500);
    otherLayer.neighbour.Layer_No = 1;
    otherLayer.neighbour.Local_Int_Offset[kRight] = 100;
    otherLayer.Run(kW, kW, true);
    EXPECT_FALSE(otherLayer.flags.CornerFlag);
    EXPECT_EQ(otherLayer.Deck(), 733);
}

TEST(CalcEndCorner, ReflexCorner) {
    // d = 27000, W = B = 732: o' = 732, w' = 1; C = w' = 1 and Wq = W: no
    // corner, both lengths C.
    Corner square(27000);
    square.Run();
    EXPECT_TRUE(square.flags.InnerCorner);
    EXPECT_FALSE(square.flags.CornerFlag);
    EXPECT_EQ(square.Deck(), 1);
    EXPECT_EQ(square.Rail(), 1);

    // d = 30000, B = 1088: u = 1256, w = 628, o = 628, t = 942, ua = 206,
    // vb = 0, o' = 834, w' = 109; C = 109 and Wq = |nint(109 tan e)| = 189
    // below 366: a corner whose deck is o' + C = 943.
    Corner wide(30000);
    wide.Run(kW, 1088);
    EXPECT_TRUE(wide.flags.CornerFlag);
    EXPECT_EQ(wide.Angle(), 0);
    EXPECT_EQ(wide.Deck(), 943);
    EXPECT_EQ(wide.Rail(), 0);

    // The program's own negative offset -100 replaces C: C < w' gives the
    // angle |nint(3000 (1 - 100/109))| = 248 and the deck
    // |nint(2 o' cos 248)| = 1666.
    Corner given(30000);
    given.stripe.Local_Int_Offset[kLeft] = -100;
    given.Run(kW, 1088);
    EXPECT_TRUE(given.flags.CornerFlag);
    EXPECT_EQ(given.Angle(), 248);
    EXPECT_EQ(given.Deck(), 1666);
    EXPECT_EQ(given.Offset(), -100);

    // An undefined negative offset takes -C.
    Corner undefined(30000);
    undefined.stripe.Local_Int_Offset[kLeft] = kMinInt;
    undefined.Run(kW, 1088);
    EXPECT_EQ(undefined.Offset(), -109);
    EXPECT_EQ(undefined.Deck(), 943);
}

// The undefined negative offset ($80000000) in every corner class, with
// no neighbour offset, a neighbour standing out (Nofs >= 1) and one standing
// back (Nofs < 1): it is written back as a defined offset, and the end then
// behaves exactly as one given that offset from the start.  Where the
// compensation counts it as k (the obtuse and inner obtuse classes) it is -1;
// the acute and reflex classes take minus their computed value; a full run
// clears it next to a neighbour standing back.
TEST(CalcEndCorner, TheUndefinedNegativeOffsetIsWrittenBackInEveryBranch) {
    constexpr int32_t kMinusComputed = 1;  // some negative value: minus w' or v
    struct Case {
        const char* name;
        int32_t angle;
        int32_t nofs;      // the neighbour's offset toward this end; 0 = none
        int32_t expected;  // the offset written back
    } const cases[] = {
        {"acute", 6000, 0, -424},        // -v, v = c + 1
        {"acute, out", 6000, 100, -50},  // -v, v = nint(cos e x 100)
        {"acute, back", 6000, -100, 0},
        {"right", 9000, 0, -1},
        {"obtuse", 12000, 0, -1},
        {"obtuse, out", 12000, 100, -1},
        {"obtuse, far out", 12000, 700, -1},
        {"obtuse, back", 12000, -100, 0},
        {"inner obtuse", 22500, 0, -1},
        {"inner obtuse, out", 22500, 100, -1},
        {"inner obtuse, far out", 22500, 300, -1},
        {"inner obtuse, back", 22500, -100, 0},
        {"reflex", 30000, 0, kMinusComputed},
        {"reflex, out", 30000, 100, kMinusComputed},
        {"reflex, back", 30000, -100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Corner undefined(c.angle);
        undefined.stripe.Local_Int_Offset[kLeft] = kMinInt;
        undefined.neighbour.Local_Int_Offset[kRight] = c.nofs;
        undefined.Run(kW, kW, c.nofs != 0);
        EXPECT_NE(undefined.Offset(), kMinInt);
        EXPECT_LE(undefined.Offset(), 0);
        if (c.expected == kMinusComputed) {
            EXPECT_LT(undefined.Offset(), 0);
        } else {
            EXPECT_EQ(undefined.Offset(), c.expected);
        }

        Corner given(c.angle);
        given.stripe.Local_Int_Offset[kLeft] = undefined.Offset();
        given.neighbour.Local_Int_Offset[kRight] = c.nofs;
        given.Run(kW, kW, c.nofs != 0);
        EXPECT_EQ(given.Offset(), undefined.Offset());
        EXPECT_EQ(given.Angle(), undefined.Angle());
        EXPECT_EQ(given.Deck(), undefined.Deck());
        EXPECT_EQ(given.Rail(), undefined.Rail());
        EXPECT_EQ(given.flags.CornerFlag, undefined.flags.CornerFlag);
        EXPECT_EQ(given.flags.OuterCorner, undefined.flags.OuterCorner);
        EXPECT_EQ(given.flags.InnerCorner, undefined.flags.InnerCorner);
    }

    // The obtuse corner without neighbour: the compensations count k = 1,
    // c + k on deck and railing (c = nint(732 cot 120 degrees) = 423).
    Corner obtuse(12000);
    obtuse.stripe.Local_Int_Offset[kLeft] = kMinInt;
    obtuse.Run();
    EXPECT_EQ(obtuse.Deck(), 424);
    EXPECT_EQ(obtuse.Rail(), 424);
}

TEST(CalcEndCorner, WithoutARelationOrAtTheStraightAngles) {
    TRuestung stripe(1, 0, 40, 0);
    stripe.BelagAusgl[kLeft] = 7;
    EndFlags flags{true, true, true};
    CalcEndCorner(kLeft, kW, kW, flags, nullptr, stripe, nullptr, 0);
    EXPECT_TRUE(flags.OuterCorner);  // kept
    EXPECT_FALSE(flags.CornerFlag);
    EXPECT_FALSE(flags.InnerCorner);
    EXPECT_EQ(stripe.BelagAusgl[kLeft], 0);

    struct Case {
        int32_t angle;
        EndFlags want;
    };
    // 0 and a full turn: a closing corner; 180 degrees: a straight joint.
    for (const Case& c :
         {Case{0, {false, true, true}}, Case{36000, {false, true, true}},
          Case{18000, {false, false, false}}, Case{-18000, {false, false, false}}}) {
        Corner corner(c.angle);
        corner.flags = EndFlags{true, false, false};
        corner.stripe.Local_Int_Offset[kLeft] = 123;
        corner.Run();
        EXPECT_EQ(corner.flags.OuterCorner, c.want.OuterCorner) << c.angle;
        EXPECT_EQ(corner.flags.CornerFlag, c.want.CornerFlag) << c.angle;
        EXPECT_EQ(corner.flags.InnerCorner, c.want.InnerCorner) << c.angle;
        EXPECT_EQ(corner.Deck(), 0) << c.angle;
        EXPECT_EQ(corner.Offset(), 123) << c.angle;  // no lengths computed
    }
    // A relation without a first stripe clears all three.
    Corner unnamed(9000);
    unnamed.relation.Prim_Stripe_No = 0;
    unnamed.flags = EndFlags{true, true, true};
    unnamed.Run();
    EXPECT_FALSE(unnamed.flags.OuterCorner || unnamed.flags.CornerFlag ||
                 unnamed.flags.InnerCorner);
}

TEST(CalcEndCorner, NearlyStraightAnglesSaturateInsteadOfOverflowing) {
    // d = 17999 with a very wide neighbour: B / sin e is far beyond 32 bits,
    // so u saturates; m = (u + 1) div 2 stays exact.  An undefined offset
    // takes l = 1 (18000 - 4500 < d), which is below m: a corner.
    Corner nearly(17999);
    nearly.stripe.Local_Int_Offset[kLeft] = kMaxInt;
    nearly.Run(kW, 1000000000);
    EXPECT_EQ(nearly.Offset(), 1);
    EXPECT_TRUE(nearly.flags.CornerFlag);

    // d = 1 (0.01 degree): c and u saturate; v = 1 (d below the angle mode),
    // the corner angle rounds to 0 and o = u - w = 0.
    Corner flat(1);
    flat.Run(2000000000, 2000000000);
    EXPECT_TRUE(flat.flags.OuterCorner);
    EXPECT_TRUE(flat.flags.CornerFlag);
    EXPECT_EQ(flat.Angle(), 0);
    EXPECT_EQ(flat.Deck(), 0);
}

TEST(CalcEndAllowances, CompensationsChooseLongerEndBaysAndShiftTheEnds) {
    const LengthList lengths{{3072, 1, 0}, {2572, 1, 0}, {2072, 1, 0},
                             {1572, 0, 0}, {1088, 0, 0}, {732, 0, 0}};
    EXPECT_EQ(EndBayIndexFor(lengths, 1600), 2);  // the shortest still longer: 2072
    EXPECT_EQ(EndBayIndexFor(lengths, 500), 5);
    EXPECT_EQ(EndBayIndexFor(lengths, 5000), 0);
    EXPECT_EQ(EndBayIndexFor({}, 500), 0);

    TRuestung stripe(1, 0, 0, 0);
    stripe.Ruestplan = 3;
    stripe.Art(3).AnzFeld = 4;
    stripe.AusglWinkel = {1500, 4500};
    stripe.BelagAusgl = {2, 602};
    stripe.GelaenderAusgl = {105, 1};
    EndAllowanceInput in;
    in.LengthsA = &lengths;
    in.Flags[kLeft] = EndFlags{true, true, false};
    in.CornerAngle = {9000, 9000};
    in.Width = kW;
    EndAllowances out;

    int32_t deck = 1000, rail = 1000;
    CalcEndAllowances(kLeft, 4, deck, rail, stripe, in, out);
    EXPECT_EQ(deck, 1600);  // 1000 + (602 - 2)
    EXPECT_EQ(out.EndDeckIndex, 2);
    EXPECT_EQ(out.EndTurn[kLeft], 31500);  // an outer corner turns the other way
    EXPECT_EQ(out.EndDeckShift[kLeft], -600);
    EXPECT_EQ(out.EndWidthShift[kLeft], kW + 7);  // variant 3 at a square outer corner
    EXPECT_EQ(rail, 1000);                        // a railing compensation of 1 adds nothing
    EXPECT_EQ(out.EndRailIndex, 4);

    // The far end: the railing compensation 105 - 2 makes 1103, whose
    // entry (1572) is 469 longer.
    deck = 1000;
    rail = 1000;
    CalcEndAllowances(kRight, 4, deck, rail, stripe, in, out);
    EXPECT_EQ(deck, 1000);
    EXPECT_EQ(out.EndDeckIndex, 4);
    EXPECT_EQ(rail, 1103);
    EXPECT_EQ(out.EndRailIndex, 3);
    EXPECT_EQ(out.EndRailShift[kRight], 1103 - 1572);
}

TEST(EndHasRoom, HalfTheEndBayHoldsBothEndGaps) {
    TRuestung stripe(1, 0, 0, 0);
    stripe.Art(1).Ausgleich[kLeft] = 300;
    stripe.GelaenderAusgl[kLeft] = 100;
    TRuestung neighbour(2, 0, 0, 0);
    neighbour.Art(1).Ausgleich[kRight] = 50;
    neighbour.GelaenderAusgl[kRight] = 500;
    EXPECT_FALSE(EndHasRoom(kLeft, 1000, stripe, &neighbour));  // 500 < 550
    neighbour.GelaenderAusgl[kRight] = 100;
    EXPECT_TRUE(EndHasRoom(kLeft, 1000, stripe, &neighbour));
    EXPECT_FALSE(EndHasRoom(kLeft, 799, stripe, &neighbour));  // 399 < 400
    EXPECT_TRUE(EndHasRoom(kLeft, 800, stripe, nullptr));
}

}  // namespace
}  // namespace bravik
