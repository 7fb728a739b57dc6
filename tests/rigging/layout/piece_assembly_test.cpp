// Finishing and joining pieces: the end shift of a piece, the moves of its
// closing end bay and connection bays under each piece variant, merged
// rounding bays, K bays, the connection bay before the search, and the
// standard-bay alignment.
#include "rigging/layout/piece_assembly.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/rigging/layout/layout_support.h"

namespace bravik {
namespace {

using layouttest::Lengths;
using layouttest::Texts;
using ::testing::ElementsAre;

StretchBest Piece(std::vector<TFeld> entries, int32_t shift = 0, int32_t value = 100) {
    StretchBest p;
    p.Last = static_cast<int32_t>(entries.size()) - 1;
    p.Entries = std::move(entries);
    p.Shift = shift;
    p.Value = value;
    return p;
}

// A search object that only carries the lists and connection bays.
struct Finishing {
    LengthList s = Lengths({3072, 2572, 2072, 1572, 1088});
    LengthList a = Lengths({3072, 2572, 2072, 1572, 1088, 732});
    SearchSetup setup;
    EndFacts facts;
    std::unique_ptr<BaySearch> search;

    Finishing() {
        setup.S = &s;
        setup.A = &a;
        setup.Bays.SBayIndex[kRight] = 4;
        setup.Bays.SBayKind[kRight] = 'S';
        setup.Bays.SBayLength[kRight] = 1088;
        setup.Bays.KBayIndex = {1, 1};
        setup.Bays.KBayKind = {'K', 'K'};
        setup.Bays.KBayLength = {732, 732};
        search = std::make_unique<BaySearch>(setup);
    }
    std::vector<std::string> Finish(StretchBest piece, int32_t t, int32_t rightSBay = 0) {
        search->stretch = std::move(piece);
        search->rightSBay = rightSBay;
        FinishEnds(*search, facts, t);
        return Texts(search->stretch.Entries);
    }
};

TEST(ApplyEndShift, MovesThePieceWithinTheSlackOfItsEnds) {
    struct Case {
        int32_t variant;
        bool front;
        int32_t e, a, b, c, d;
        int32_t f, g;  // the piece's move and its last joint's move
    };
    for (const Case k : {
             Case{1, true, -68, 100, 1572, 100, 1572, 68, 0},    // forward by the missing 68
             Case{1, false, -68, 100, 1572, 100, 1572, 0, -68},  // the end stays short
             Case{2, false, -300, 100, 100, 200, 100, 200, -100},
             Case{3, false, -300, 100, 100, 200, 100, 100, -200},
             Case{4, true, 120, 100, 50, 100, 100, -50, 70},
             Case{2, false, 120, 100, 300, 100, 100, -120, 0},
             Case{3, false, 120, 100, 100, 100, 80, -40, 80},
         }) {
        Assembled assembled;
        ApplyEndShift(assembled, Piece({{' ', 0, 0}, {'S', 0, 3000}}, k.e), k.variant, k.front,
                      false, k.a, k.b, k.c, k.d);
        ASSERT_EQ(assembled.Entries.size(), 2U);
        EXPECT_EQ(assembled.Entries[0].Pos, k.f) << k.variant << " " << k.e;
        EXPECT_EQ(assembled.Entries[1].Pos, 3000 + k.f) << k.variant << " " << k.e;
        EXPECT_EQ(assembled.Back, std::min(k.c + k.g, k.b + k.f));
        EXPECT_EQ(assembled.Forward, std::min(k.d - k.g, k.a - k.f));
        EXPECT_EQ(assembled.Last, 1);
        EXPECT_EQ(assembled.Value, 100);
    }
}

TEST(ApplyEndShift, JoinsBehindAndInFrontOfWhatIsAssembled) {
    Assembled assembled;
    assembled.Entries = {{' ', 0, 5000}, {'S', 0, 8072}};
    assembled.Last = 1;
    assembled.Value = 40;
    // Behind: variant 3 with e = 30 moves by f = -20 (g = min(d = 10, 30));
    // everything assembled moves with it, the piece's start entry goes.
    ApplyEndShift(assembled, Piece({{' ', 0, 8072}, {'S', 1, 10644}}, 30, 50), 3, false, false, 500,
                  500, 100, 10);
    EXPECT_THAT(Texts(assembled.Entries), ElementsAre("_@4980", "S0@8052", "S1@10624"));
    EXPECT_EQ(assembled.Last, 2);
    EXPECT_EQ(assembled.Value, 90);
    // In front: variant 2 with e = -60 moves by f = min(c = 40, 60) = 40, its
    // last joint by g = -20: the assembled entries after the first move by g.
    ApplyEndShift(assembled, Piece({{' ', 0, 2000}, {'S', 2, 4920}}, -60, 5), 2, false, true, 500,
                  500, 40, 500);
    EXPECT_THAT(Texts(assembled.Entries), ElementsAre("_@2040", "S2@4960", "S0@8032", "S1@10604"));
    EXPECT_EQ(assembled.Last, 3);
    EXPECT_EQ(assembled.Value, 95);
}

TEST(FinishEnds, TheClosingEndBayMovesToTheSecondPlace) {
    Finishing fin;
    // Variant 1: the closing bay (732, 52 short of the end) becomes the
    // second bay with 784, the bays behind it move forward by 784.
    EXPECT_THAT(
        fin.Finish(
            Piece({{' ', 0, 0}, {'S', 0, 3072}, {'S', 0, 6144}, {'S', 0, 9216}, {'A', 5, 9948}},
                  -52),
            1),
        ElementsAre("_@0", "S0@3072", "A5@3856", "S0@6928", "S0@10000"));
    EXPECT_EQ(fin.search->stretch.Shift, 0);
    // With the right end's S connection bay at 1: the end bay goes to 3 and
    // the S bay to the very end.
    EXPECT_THAT(
        fin.Finish(
            Piece({{' ', 0, 0}, {'S', 4, 1088}, {'S', 0, 4160}, {'S', 0, 7232}, {'A', 5, 7964}}), 1,
            1),
        ElementsAre("_@0", "S0@3072", "A5@3804", "S0@6876", "S4@7964"));
    // Variant 3 with the S bay: the end bay takes the first place, the S bay
    // the last.
    EXPECT_THAT(
        fin.Finish(
            Piece({{' ', 0, 0}, {'S', 4, 1088}, {'S', 0, 4160}, {'S', 0, 7232}, {'A', 5, 7964}}), 3,
            1),
        ElementsAre("_@0", "A5@732", "S0@3804", "S0@6876", "S4@7964"));
    // Variant 3 without it: the end bay moves to the front.
    EXPECT_THAT(fin.Finish(Piece({{' ', 0, 0}, {'S', 0, 3072}, {'S', 0, 6144}, {'A', 5, 6876}}), 3),
                ElementsAre("_@0", "A5@732", "S0@3804", "S0@6876"));
    // Variant 4: a 1 mm end-bay mark in front, the start 1 mm back.
    EXPECT_THAT(fin.Finish(Piece({{' ', 0, 0}, {'S', 0, 3072}}), 4),
                ElementsAre("_@-1", "A5@0", "S0@3072"));
    // Too short to move anything: unchanged.
    EXPECT_THAT(fin.Finish(Piece({{' ', 0, 0}, {'S', 0, 3072}, {'A', 5, 3804}}), 1),
                ElementsAre("_@0", "S0@3072", "A5@3804"));
}

TEST(FinishEnds, KBaysAtInnerCornersOfStraightStripesOnly) {
    Finishing fin;
    fin.facts.InnerCorner = {true, true};
    // Left: entry 1, ending at the start, which moves back by its length;
    // the bays behind keep their positions.
    EXPECT_THAT(fin.Finish(Piece({{' ', 0, 0}, {'S', 0, 3072}}), 2),
                ElementsAre("_@-732", "K1@0", "S0@3072"));
    // Right: after the last joint.
    EXPECT_THAT(fin.Finish(Piece({{' ', 0, 0}, {'S', 0, 3072}}), 3),
                ElementsAre("_@0", "S0@3072", "K1@3804"));
    for (const auto change :
         {+[](EndFacts& f) {
              f.CornerFlag = {true, true};
          },
          +[](EndFacts& f) { f.KurzeBahn = true; }, +[](EndFacts& f) { f.Curved = true; },
          +[](EndFacts& f) {
              f.NbShort = {true, true};
          }}) {
        Finishing none;
        none.facts.InnerCorner = {true, true};
        change(none.facts);
        EXPECT_THAT(none.Finish(Piece({{' ', 0, 0}, {'S', 0, 3072}}), 2),
                    ElementsAre("_@0", "S0@3072"));
    }
    // Outer corners only for manufacturers 16 and 22 with an even system,
    // under variant 1.
    Finishing outer;
    outer.facts.OuterCorner = {true, true};
    EXPECT_THAT(outer.Finish(Piece({{' ', 0, 0}, {'S', 0, 3072}}), 1),
                ElementsAre("_@0", "S0@3072"));
    outer.facts.Manufact_No = 16;
    outer.facts.System_No = 2;
    EXPECT_THAT(outer.Finish(Piece({{' ', 0, 0}, {'S', 0, 3072}}), 1),
                ElementsAre("_@-732", "K1@0", "S0@3072", "K1@3804"));
}

TEST(MergeRoundingBay, TheRoundingBayBecomesTheEndBay) {
    const LengthList a = Lengths({3072, 2572, 2072, 1572, 1088, 732});
    // From the joint before the rounding bay (3072) to the end (5500), plus
    // the 30 mm the piece ended short: 2458 → the 2572 end bay.
    StretchBest piece = Piece({{' ', 0, 0}, {'S', 0, 3072}, {'R', 1, 5144}, {'A', 2, 5500}}, -30);
    MergeRoundingBay(piece, a);
    EXPECT_THAT(Texts(piece.Entries), ElementsAre("_@0", "S0@3072", "A1@5500"));
    EXPECT_EQ(piece.Last, 2);
    EXPECT_EQ(piece.Shift, 0);
    // A closing bay of the last (shortest) index only goes.
    StretchBest last = Piece({{' ', 0, 0}, {'S', 0, 3072}, {'R', 1, 5144}, {'A', 5, 5145}});
    MergeRoundingBay(last, a);
    EXPECT_THAT(Texts(last.Entries), ElementsAre("_@0", "S0@3072", "R1@5144"));
}

TEST(PieceVariant, ObtuseCornersAndDividedStripes) {
    EndFacts obtuse;
    obtuse.CornerFlag = {true, true};
    obtuse.CornerAngle = {13500, 13500};
    EXPECT_EQ(PieceVariant(4, obtuse, false, true, true, 0, false), 1);
    obtuse.CornerAngle[kRight] = 9000;  // only the left end is obtuse
    EXPECT_EQ(PieceVariant(4, obtuse, false, true, true, 0, false), 2);
    obtuse.CornerAngle = {13500, 9000};
    EXPECT_EQ(PieceVariant(4, obtuse, false, true, true, 0, false), 3);
    obtuse.InnerCorner[kRight] = true;  // an inner corner is never obtuse
    EXPECT_EQ(PieceVariant(4, obtuse, false, true, true, 0, false), 4);

    const EndFacts plain;
    struct Case {
        int32_t v;
        bool atStart, atEnd;
        int32_t inner;
        bool innerBays;
        int32_t t;
    };
    for (const Case c : {Case{1, true, false, 1, false, 2}, Case{4, true, false, 2, true, 3},
                         Case{2, true, false, 1, false, 2}, Case{1, false, true, 1, false, 3},
                         Case{4, false, true, 2, true, 2}, Case{1, false, true, 2, false, 4},
                         Case{3, false, true, 3, false, 4}}) {
        EXPECT_EQ(PieceVariant(c.v, plain, true, c.atStart, c.atEnd, c.inner, c.innerBays), c.t)
            << c.v << c.atStart << c.inner;
    }
}

TEST(AddEndBay, TheNeighboursWidthAsTheNextBay) {
    Finishing fin;
    fin.facts.InnerCorner = {true, true};
    fin.search->ResetSearch();
    fin.search->SetBay(0, ' ', 0, 100);
    int32_t depth = 1;
    AddEndBay(*fin.search, fin.facts, kRight, 5000, depth);
    EXPECT_EQ(depth, 2);
    EXPECT_EQ(fin.search->rightSBay, 1);
    EXPECT_THAT(Texts(fin.search->Work(), 2), ElementsAre("_@100", "S4@1188"));
    AddEndBay(*fin.search, fin.facts, kRight, 2000, depth);  // would end beyond 2000
    EXPECT_EQ(depth, 2);

    Finishing closed;
    closed.facts.InnerCorner = {true, true};
    closed.facts.Closed = true;
    closed.search->ResetSearch();
    closed.search->SetBay(0, ' ', 0, 0);
    depth = 1;
    AddEndBay(*closed.search, closed.facts, kLeft, 5000, depth);
    EXPECT_EQ(depth, 1);                   // never a connection bay on a closed wall ...
    EXPECT_TRUE(closed.search->noEndBay);  // ... the end needs no closing bay instead
}

TEST(AlignStandardBays, TheShortBayComesFirst) {
    const LengthList s = Lengths({3072, 2572, 2072, 1572});
    StretchBest piece = Piece({{' ', 0, 0}, {'S', 0, 3072}, {'S', 0, 6144}, {'S', 2, 8216}});
    AlignStandardBays(piece, s, true);
    EXPECT_THAT(Texts(piece.Entries), ElementsAre("_@0", "S2@2072", "S0@5144", "S0@8216"));
    StretchBest second = Piece({{' ', 0, 0}, {'S', 0, 3072}, {'S', 0, 6144}, {'S', 2, 8216}});
    AlignStandardBays(second, s, false);  // from the second S bay on
    EXPECT_THAT(Texts(second.Entries), ElementsAre("_@0", "S0@3072", "S2@5144", "S0@8216"));
}

TEST(CopyCandidate, TakesTheInnerStretchMovedByItsShift) {
    InnerBest inner;
    inner.Entries = {{' ', 0, 900}, {'S', 3, 2472}};
    inner.Last = 1;
    inner.Value = 222;
    inner.TotalShift = -172;
    inner.Back = 100;
    inner.Forward = 272;
    Assembled assembled;
    CopyCandidate(inner, assembled);
    EXPECT_THAT(Texts(assembled.Entries), ElementsAre("_@728", "S3@2300"));
    EXPECT_EQ(assembled.Last, 1);
    EXPECT_EQ(assembled.Value, 222);
    EXPECT_EQ(assembled.Back, 100);
    EXPECT_EQ(assembled.Forward, 272);

    Assembled empty;
    InnerBest none;
    none.Back = 300;
    none.Forward = 100;
    CopyCandidate(none, empty);
    EXPECT_TRUE(empty.Entries.empty());  // only the slacks
    EXPECT_EQ(empty.Back, 300);
    EXPECT_EQ(empty.Forward, 100);
}

}  // namespace
}  // namespace bravik
