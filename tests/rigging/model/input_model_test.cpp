/*
 * Checks the model that receives a host's input record by record and keeps it in lists. The calls
 * depend on earlier state: points and rectangles go to the current wall, and answers go to the
 * list that a target pointer names, or are refused while it is null. Wall calls return their
 * outcome directly, while the other Put calls return the new index, or -1 with the reason in an
 * output argument. Further tests cover the lookups, the mapping of types and counts, and the text
 * written for walls.
 */
#include "rigging/model/input_model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "rigging/model/catalogue_access.h"
#include "rigging/model/walls_file.h"

namespace bravik {
namespace {

// Builds a zeroed record with thickness 365 and the surround flag set. Tests rely on these
// defaults, either by overriding them or by finding 365 in the written text.
TWallRec Wall(int32_t no, int32_t layer, TRecPoint begin, TRecPoint end) {
    TWallRec rec{};
    rec.Wall_No = no;
    rec.Layer_No = layer;
    rec.Wall_Begin = begin;
    rec.Wall_End = end;
    rec.Wall_Centre = begin;
    rec.Thickness = 365;
    rec.Surround_by_Scaff = 1;
    return rec;
}

// The poly number chooses the outline: 1 goes to Polyline_1, and other values go to Polyline_2.
TWallPointRec Point(int32_t poly, int32_t x, int32_t y, int32_t connect = 0) {
    TWallPointRec rec{};
    rec.Poly = poly;
    rec.X = x;
    rec.Y = y;
    rec.Connect_to_Wall_No = connect;
    return rec;
}

TEST(PutWall, SameNumberAgainReplacesFieldsAndDropsEarlierPointsAndRectangles) {
    InputModel model;
    model.PutWall(Wall(3, 0, {0, 0}, {5000, 0}));
    model.PutWallPoint(Point(1, 0, 3000));
    model.PutWallPoint(Point(2, 5000, 0));
    model.PutWallRect(TWallRectRec{100, 200, 300, 50, 10, 0, 1});
    model.PutWall(Wall(4, 0, {5000, 0}, {5000, 4000}));

    // Every field checked below differs from the first wall 3, so a value that was not replaced
    // would show up.
    TWallRec again = Wall(3, 2, {10, 20}, {6000, 20});
    again.RightArc = 1;
    again.Surround_by_Scaff = 0;
    again.Thickness = 240;
    model.PutWall(again);
    model.PutWallPoint(Point(1, 0, 2500));
    model.PutWallPoint(Point(7, 6000, 0));  // any Poly but 1 is the lower outline

    ASSERT_EQ(model.WallList.size(), 2u);
    const TWall& wall = *model.WallList[0];
    // Wall 3 keeps its place at the front of the list but becomes current again, although wall 4
    // was put in between.
    EXPECT_EQ(model.CurrentWall, &wall);
    EXPECT_EQ(wall.Layer_No, 2);
    EXPECT_EQ(wall.Wall_Begin, (TPoint{10, 20}));
    EXPECT_EQ(wall.Thickness, 240);
    EXPECT_TRUE(wall.RightArc);
    EXPECT_FALSE(wall.Surround_by_Scaff);
    // One point, not two: the earlier one at height 3000 went when the wall was put again.
    ASSERT_EQ(wall.Polyline_1.size(), 1u);
    EXPECT_EQ(wall.Polyline_1[0].WPoint.Y, 2500);
    ASSERT_EQ(wall.Polyline_2.size(), 1u);
    EXPECT_EQ(wall.Polyline_2[0].WPoint.X, 6000);
    EXPECT_TRUE(wall.Rectangles.empty());

    // The wall lookup is indexed and follows the list: cleared and put anew.
    EXPECT_EQ(model.FindWall(4), model.WallList[1].get());
    EXPECT_EQ(model.FindWall(5), nullptr);
    model.ClearWalls();
    EXPECT_EQ(model.FindWall(3), nullptr);
    // The walls return in reverse order, so wall 3 moves from position 0 to 1. A lookup still
    // using the old positions would give the wrong wall.
    model.PutWall(Wall(4, 0, {0, 0}, {1000, 0}));
    model.PutWall(Wall(3, 0, {0, 0}, {1000, 0}));
    EXPECT_EQ(model.FindWall(3), model.WallList[1].get());
    EXPECT_EQ(model.WallList.size(), 2u);
}

TEST(PutWall, PointsAndRectanglesWithoutACurrentWallAreDropped) {
    InputModel model;
    EXPECT_EQ(model.PutWallPoint(Point(1, 0, 0)), PutResult::NoCurrentWall);
    EXPECT_EQ(model.PutWallRect(TWallRectRec{}), PutResult::NoCurrentWall);
    model.PutWall(Wall(1, 0, {0, 0}, {1000, 0}));
    // Clearing must also reset the current wall, otherwise the next point would go to a wall the
    // list no longer holds.
    model.ClearWalls();
    EXPECT_EQ(model.PutWallPoint(Point(1, 0, 0)), PutResult::NoCurrentWall);
    EXPECT_TRUE(model.WallList.empty());
}

TEST(PutWall, CoordinatesOutsideTenKilometresAreRefused) {
    InputModel model;
    // The limit is inclusive on both sides: 10000000 is taken and 10000001 is refused, for either
    // sign and for X as well as Y.
    EXPECT_EQ(model.PutWall(Wall(1, 0, {-10000000, 0}, {10000000, 0})), PutResult::Done);
    EXPECT_EQ(model.PutWallPoint(Point(1, 10000000, -10000000)), PutResult::Done);
    EXPECT_EQ(model.PutWallPoint(Point(1, 10000001, 0)), PutResult::OutOfRange);
    EXPECT_EQ(model.PutWallPoint(Point(2, 0, -10000001)), PutResult::OutOfRange);
    EXPECT_EQ(model.PutWallRect(TWallRectRec{0, 10000001, 10, 0, 0, 0, 1}), PutResult::OutOfRange);
    // Only the point exactly on the limit was stored; the refused ones left nothing behind.
    EXPECT_EQ(model.WallList[0]->Polyline_1.size(), 1u);

    // A refused wall leaves no current wall: its points are not given to the
    // wall before it.
    EXPECT_EQ(model.PutWall(Wall(2, 0, {0, 0}, {2147483647, 0})), PutResult::OutOfRange);
    EXPECT_EQ(model.CurrentWall, nullptr);
    EXPECT_EQ(model.PutWallPoint(Point(1, 0, 0)), PutResult::NoCurrentWall);
    EXPECT_EQ(model.WallList.size(), 1u);
    EXPECT_EQ(model.WallList[0]->Polyline_1.size(), 1u);
}

TEST(PutScaffolds, EndMarkersBecomeZeroAndOffsetsAreChecked) {
    InputModel model;
    PutResult why{};
    // Only an answer to the stripe question is taken.
    EXPECT_EQ(model.PutScaffolds(1, 0, 0, 0, why), -1);
    EXPECT_EQ(why, PutResult::NoTarget);
    model.StripeTarget = &model.StripeList;
    // The two -1 values are treated differently: as a stripe number it is refused, while as a
    // layer it is accepted in the next call.
    EXPECT_EQ(model.PutScaffolds(-1, -1, 0, 0, why), -1);
    EXPECT_EQ(why, PutResult::OutOfRange);
    EXPECT_TRUE(model.StripeList.empty());
    EXPECT_EQ(model.PutScaffolds(0, -1, 0, 0, why), 0);
    // The largest and smallest 32-bit values serve as end markers and are turned into 0 before the
    // range check, which would refuse them. The smallest is written as a subtraction because
    // 2147483648 does not fit an int.
    EXPECT_EQ(model.PutScaffolds(3, 0, 2147483647, -2147483647 - 1, why), 1);
    const TRuestung& stripe = *model.StripeList[1];
    EXPECT_EQ(stripe.Stripe_No, 3);
    EXPECT_EQ(stripe.Local_Int_Offset[kRight], 0);
    EXPECT_EQ(stripe.Local_Int_Offset[kLeft], 0);
    EXPECT_EQ(model.PutScaffolds(4, 0, 250, -10, why), 2);
    EXPECT_EQ(model.StripeList[2]->Local_Int_Offset[kRight], 250);
    EXPECT_EQ(model.StripeList[2]->Local_Int_Offset[kLeft], -10);
    // 20000000 is no marker, just an offset beyond the limit, so the call fails and the list stays
    // at three stripes.
    EXPECT_EQ(model.PutScaffolds(5, 0, 20000000, 0, why), -1);
    EXPECT_EQ(why, PutResult::OutOfRange);
    EXPECT_EQ(model.StripeList.size(), 3u);
}

TEST(TRuestung, StartsWithVariantOneAndUnevaluatedAlternatives) {
    const TRuestung stripe(7, 2, 30, -40);
    EXPECT_EQ(stripe.Ruestplan, 1);
    EXPECT_EQ(stripe.TempRuestplan, 1);
    // Alternatives are numbered from 1 to 4, and access is checked: 5 throws instead of reading
    // past the end.
    for (AIndex a = 1; a <= 4; ++a) {
        EXPECT_EQ(stripe.Art(a).Wert, kUnevaluated);
        EXPECT_EQ(stripe.Art(a).Abweich, kUnevaluated);
        EXPECT_EQ(stripe.Art(a).Bisher, 0);
        EXPECT_TRUE(stripe.Art(a).RahmenColl.empty());
    }
    EXPECT_THROW(stripe.Art(5), std::out_of_range);
}

TEST(PutRelations, CopiesTheRecordAndTheAngleMode) {
    InputModel model;
    // No target is set here: unlike the answers to questions, relations are taken at any time.
    const TRelationRec rec{1, 2, 'E', 'I', 'D', 0, {100, 200}, {300, 400}, 8900, 3000};
    PutResult why{};
    EXPECT_EQ(model.PutRelations(rec, why), 0);
    const TRelation& r = *model.RelationList[0];
    EXPECT_EQ(r.Prim_Connect_Kind, 'E');
    EXPECT_EQ(r.Sec_Connect_Kind, 'I');
    EXPECT_EQ(r.Outer_Int, (TPoint{300, 400}));
    EXPECT_EQ(r.CornerAngle, 8900);
    EXPECT_EQ(r.Angle_Mode, 3000);
    EXPECT_FALSE(r.InwardCorner);

    // One coordinate of the second point is over the limit by 1, which is enough to refuse the
    // whole relation.
    const TRelationRec far{1, 3, 'E', 'B', 'D', 0, {100, 200}, {300, 10000001}, 0, 0};
    EXPECT_EQ(model.PutRelations(far, why), -1);
    EXPECT_EQ(why, PutResult::OutOfRange);
}

TEST(Answers, AreRefusedWhileNoQuestionIsPending) {
    InputModel model;
    PutResult why{};
    EXPECT_EQ(model.PutLengths(3000, 1, why), -1);
    EXPECT_EQ(why, PutResult::NoTarget);
    EXPECT_EQ(model.PutExtensions('R', 1, 2, 300, why), -1);
    EXPECT_EQ(model.PutStaircases(3000, why), -1);
    EXPECT_EQ(model.PutFields('S', 2500, 0, why), -1);
    EXPECT_EQ(why, PutResult::NoTarget);

    LengthList lengths;
    ExtensionList extensions;
    std::vector<TStaircase> staircases;
    // The model only borrows these local lists, so they must live as long as the targets point to
    // them.
    model.LengthTarget = &lengths;
    model.ExtensionTarget = &extensions;
    model.StaircaseTarget = &staircases;
    EXPECT_EQ(model.PutLengths(3000, 1, why), 0);
    EXPECT_EQ(model.PutLengths(2500, 2, why), 1);
    // A refused value uses up no index and adds no entry; the list still has two lengths at the
    // end.
    EXPECT_EQ(model.PutLengths(10000001, 0, why), -1);
    EXPECT_EQ(model.PutExtensions('R', 1, 2, 300, why), 0);
    EXPECT_EQ(model.PutStaircases(-10000001, why), -1);
    EXPECT_EQ(model.PutStaircases(3000, why), 0);
    ASSERT_EQ(lengths.size(), 2u);
    // The length given is stored as the original value too, and the rating starts at 0.
    EXPECT_EQ(lengths[1].OrgWert, 2500);
    EXPECT_EQ(lengths[1].Ankerraster, 2);
    EXPECT_EQ(lengths[1].Bewertung, 0);
    EXPECT_EQ(extensions[0].Service_No, 300);
    EXPECT_EQ(staircases.size(), 1u);
}

TEST(PutFields, TakesTheShortestLengthThatIsLongEnough) {
    InputModel model;
    // The duplicate 3000 is deliberate: the search must stop at the first match, index 1, and not
    // at index 2.
    for (const int32_t v : {2500, 3000, 3000}) model.LengthListS.emplace_back(v, 0, 0);
    model.LengthListA.emplace_back(3072, 1, 0);
    model.LengthListG.emplace_back(3072, 0, 0);
    FieldList fields;
    model.FieldTarget = &fields;
    struct Case {
        char art;
        int32_t length;
        uint8_t ind;
    };
    // Ind is the position of the first length not below the one asked for: 2600 skips 2500 and
    // gives 1. It is also 0 when nothing is long enough, as for 3100, or when the letter has no
    // list, as for X, so 0 alone does not prove a match.
    const Case cases[] = {{'S', 2600, 1}, {'S', 3100, 0}, {'S', 3000, 1},
                          {'S', 2500, 0}, {'S', 0, 0},    {'A', 3000, 0},
                          {'G', 3000, 0}, {'X', 3000, 0}, {' ', 0, 0}};
    PutResult why{};
    for (const Case& c : cases) {
        const int32_t index = model.PutFields(c.art, c.length, 1234, why);
        // Even a field without a matching length is stored, with its letter and position
        // unchanged, so the index is never negative here.
        ASSERT_GE(index, 0);
        EXPECT_EQ(fields[static_cast<size_t>(index)].Ind, c.ind) << c.art << " " << c.length;
        EXPECT_EQ(fields[static_cast<size_t>(index)].Art, c.art);
        EXPECT_EQ(fields[static_cast<size_t>(index)].Pos, 1234);
    }
}

TEST(Lookups, RelationsStripesWallsLayersAndExtensions) {
    InputModel model;
    PutResult why{};
    // The first two numbers are the stripes joined, and the first two letters are the kinds of
    // connection on the primary and the secondary side.
    model.PutRelations({1, 2, 'E', 'B', 'D', 0, {}, {}, 0, 4500}, why);
    model.PutRelations({3, 2, 'I', 'B', 'D', 0, {}, {}, 0, 4500}, why);
    model.PutRelations({2, 4, 'E', 'I', 'D', 0, {}, {}, 0, 4500}, why);
    // The relation was stored as 1 and 2, so asking for 2 and 1 shows that the order does not
    // matter.
    EXPECT_EQ(model.FindRelation(2, 1), model.RelationList[0].get());
    EXPECT_EQ(model.FindRelation(2, 3), model.RelationList[1].get());
    EXPECT_EQ(model.FindRelation(2, 2), nullptr);
    EXPECT_EQ(model.FindRelation(1, 4), nullptr);
    EXPECT_EQ(model.CountInternalConnections(3), 1);
    EXPECT_EQ(model.CountInternalConnections(4), 1);
    EXPECT_EQ(model.CountInternalConnections(2), 0);

    model.StripeTarget = &model.StripeList;
    for (const auto& [no, layer] : std::vector<std::pair<int, int>>{
             {0, -1}, {1, 0}, {2, 0}, {5, 2}, {6, 2}, {7, 0}, {8, 3}}) {
        model.PutScaffolds(no, layer, 0, 0, why);
    }
    // The field first is a position in the list, not a stripe number: layer 2 begins with stripe
    // 5, which stands at position 3.
    struct Case {
        int32_t layer, count, first;
    };
    // Layer 0 stops at the first stripe of a higher layer: stripe 7 is not
    // counted; layer 1 has none.
    for (const Case c : {Case{0, 2, 1}, Case{1, 0, -1}, Case{2, 2, 3}, Case{3, 1, 6},
                         Case{-1, 1, 0}, Case{4, 0, -1}}) {
        // Starting from 99 proves that the call writes -1 itself when a layer has no stripes.
        int32_t first = 99;
        EXPECT_EQ(model.LayerRange(c.layer, first), c.count) << c.layer;
        EXPECT_EQ(first, c.first) << c.layer;
    }
    EXPECT_EQ(model.FindStripe(6), model.StripeList[4].get());
    EXPECT_EQ(model.FindStripe(9), nullptr);
    // The stripe lookup is indexed and must follow the list: reordered in
    // place, appended to, and cleared and filled again.
    std::swap(model.StripeList[1], model.StripeList[4]);
    // The swap changes neither the size nor the set of stripes, so a lookup that noticed only a
    // changed size would return the wrong one.
    EXPECT_EQ(model.FindStripe(6), model.StripeList[1].get());
    EXPECT_EQ(model.FindStripe(1), model.StripeList[4].get());
    model.PutScaffolds(9, 3, 0, 0, why);
    EXPECT_EQ(model.FindStripe(9), model.StripeList.back().get());
    model.StripeList.clear();
    EXPECT_EQ(model.FindStripe(6), nullptr);
    model.PutScaffolds(6, 0, 0, 0, why);
    // Stripe 6 is now a new object at position 0; a remembered pointer or position from before the
    // clear would be stale.
    EXPECT_EQ(model.FindStripe(6), model.StripeList[0].get());

    const ExtensionList extensions{{300, 1, 1, 'R'}, {301, 2, 1, 'K'}, {302, 3, 1, 'K'}};
    // Two entries have kind K and the first one wins. The result points into the caller's list and
    // is valid only as long as that list is unchanged.
    EXPECT_EQ(InputModel::FindExtension(extensions, 'K'), &extensions[1]);
    EXPECT_EQ(InputModel::FindExtension(extensions, 'Z'), nullptr);
}

TEST(AdaptType, RailingAndDeckTypesPerManufacturerAndSystem) {
    struct Case {
        int32_t manufact, system, ladder, type, count;
        char kind, variant;
        AdaptedType expected;
    };
    // Many rows sit on either side of a threshold. With ladder distance 1000, type 450 gives 416,
    // but with 999 it gives 201; for manufacturer 16, type 357 gives 526 and 358 gives 506. The
    // count can change too: in the G rows with variant A or S, 3 becomes 1, while variant X leaves
    // both type and count alone.
    const Case cases[] = {
        // kind B, variant A
        {1, 2, 0, 201, 5, 'B', 'A', {201, 5}},
        {1, 2, 0, 206, 1, 'B', 'A', {201, 1}},
        {1, 2, 0, 205, 3, 'B', 'A', {201, 1}},
        {1, 2, 0, 205, 2, 'B', 'A', {201, 2}},
        // kind B, other variants above 211
        {1, 1, 1000, 450, 2, 'B', 'S', {416, 1}},
        {1, 1, 1000, 500, 2, 'B', 'S', {201, 2}},
        {1, 1, 999, 450, 2, 'B', 'S', {201, 2}},
        {6, 2, 0, 300, 4, 'B', 'S', {206, 2}},
        {2, 2, 0, 300, 4, 'B', 'S', {201, 1}},
        {2, 2, 0, 211, 4, 'B', 'S', {211, 4}},
        // other kinds, variant A
        {1, 1, 0, 211, 3, 'G', 'A', {511, 1}},
        {1, 3, 0, 212, 3, 'G', 'A', {512, 1}},
        {1, 1, 0, 262, 3, 'G', 'A', {501, 1}},
        {1, 2, 0, 266, 3, 'G', 'A', {511, 1}},
        {1, 2, 0, 262, 3, 'G', 'A', {512, 1}},
        {4, 4, 0, 200, 3, 'G', 'A', {507, 1}},
        {9, 2, 0, 200, 3, 'G', 'A', {501, 1}},
        {16, 2, 0, 357, 3, 'G', 'A', {526, 1}},
        {16, 2, 0, 358, 3, 'G', 'A', {506, 1}},
        {3, 2, 0, 200, 3, 'G', 'A', {506, 1}},
        // other kinds, variant S
        {9, 1, 0, 211, 3, 'G', 'S', {241, 1}},
        {9, 1, 0, 300, 3, 'G', 'S', {231, 1}},
        {1, 1, 0, 212, 3, 'G', 'S', {412, 1}},
        {1, 1, 0, 300, 3, 'G', 'S', {401, 1}},
        {9, 2, 0, 267, 3, 'G', 'S', {242, 1}},
        {9, 2, 0, 300, 3, 'G', 'S', {231, 1}},
        {1, 2, 0, 261, 3, 'G', 'S', {411, 1}},
        {1, 2, 0, 267, 3, 'G', 'S', {406, 1}},
        {4, 4, 0, 300, 3, 'G', 'S', {407, 1}},
        {16, 4, 0, 361, 3, 'G', 'S', {426, 1}},
        {16, 4, 0, 300, 3, 'G', 'S', {406, 1}},
        // anything else
        {1, 2, 0, 300, 3, 'G', 'X', {300, 3}},
    };
    for (const Case& c : cases) {
        // Only the manufacturer and the ladder distance are set in the record; the system number
        // is passed as a separate argument.
        TStripeRec stripe{};
        stripe.Manufact_No = c.manufact;
        stripe.Ladder_Access_Distance = c.ladder;
        EXPECT_EQ(AdaptType(stripe, c.system, c.type, c.count, c.kind, c.variant), c.expected)
            << c.manufact << "/" << c.system << " " << c.type << " " << c.kind << c.variant;
    }
}

TEST(WallsText, OneLinePerWallPointAndRectangle) {
    InputModel model;
    EXPECT_EQ(WallsText(model), "");
    TWallRec wall = Wall(7, 1, {-5, 10}, {2000, 10});
    wall.Surround_by_Scaff = 0;
    model.PutWall(wall);
    // The point of outline 2 is put first, yet the text lists outline 1 first: the order follows
    // the outlines, not the calls.
    model.PutWallPoint(Point(2, 2000, 0, 8));
    model.PutWallPoint(Point(1, 0, 900, 6));
    model.PutWallRect(TWallRectRec{1, 2, 3, 4, 5, 1, 0});
    // Lines end in CR LF, including the last, and flags are written as words. In a point line the
    // last number is the connected wall, here 6 and 8. The rectangle's fifth value, 5, does not
    // appear.
    EXPECT_EQ(WallsText(model),
              "7 : 1 (-5, 10) - (2000, 10), 365, FALSE\r\n"
              "  Poly 1: (0, 900), 0, 6\r\n"
              "  Poly 2: (2000, 0), 0, 8\r\n"
              "  Rect: (1, 2), (3, 4), FALSE\r\n");
}

}  // namespace
}  // namespace bravik
