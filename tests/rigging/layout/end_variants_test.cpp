// The end-variant search of a layer and the adjustment between layers, on
// models built by hand.
#include "rigging/layout/end_variants.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/rigging/driver/building.h"
#include "tests/rigging/driver/project.h"
#include "tests/rigging/layout/layout_support.h"

namespace bravik {
namespace {

using layouttest::ManualContext;
using ::testing::ElementsAre;

// A layer 0 of stripes with the given values per variant, after a
// placeholder entry; RunBest and RunBound as the driver leaves them.
struct Layer : ManualContext {
    explicit Layer(std::vector<std::array<int32_t, 4>> values) {
        model.StripeList.push_back(std::make_unique<TRuestung>(0, -1, 0, 0));
        int32_t no = 1;
        for (const auto& v : values) {
            auto stripe = std::make_unique<TRuestung>(no++, 0, 0, 0);
            for (AIndex a = 1; a <= 4; ++a) {
                stripe->Art(a).Wert = v[static_cast<size_t>(a - 1)];
                stripe->Art(a).Bisher = kUnevaluated * static_cast<int32_t>(values.size());
            }
            model.StripeList.push_back(std::move(stripe));
        }
        run.LayerFirst = 1;
        run.LayerCount = static_cast<int32_t>(values.size());
        run.RunBound = run.RunBest = kUnevaluated * run.LayerCount;
    }
    void Relate(int32_t prim, int32_t sec) {
        auto rel = std::make_unique<TRelation>();
        rel->Prim_Stripe_No = prim;
        rel->Sec_Stripe_No = sec;
        model.RelationList.push_back(std::move(rel));
    }
    void Search() { SearchEndVariants(ctx, 0, 1, 0); }
    std::vector<int32_t> Plans() {
        std::vector<int32_t> out;
        for (size_t i = 1; i < model.StripeList.size(); ++i)
            out.push_back(model.StripeList[i]->Ruestplan);
        return out;
    }
};

TEST(FreeEndOrder, TiesAreBrokenTowardsVariants3And4) {
    struct Case {
        std::array<int32_t, 4> values;
        std::array<int32_t, 4> order;
        std::array<int32_t, 4> after;
    };
    for (const Case& c : {
             Case{{5, 9, 5, 9}, {1, 3, 2, 4}, {5, 9, 4, 8}},  // W3 = W1 = 5: W3 becomes 4
             Case{{0, 7, 0, 9}, {1, 3, 4, 2}, {1, 7, 0, 9}},  // W3 = W1 = 0: W1 becomes 1
             Case{{10, 20, 5, 15}, {1, 3, 2, 4}, {10, 20, 5, 15}},
             Case{{20, 10, 5, 8}, {2, 4, 1, 3}, {20, 10, 5, 8}},
             Case{{10, 20, 5, 25}, {1, 3, 4, 2}, {10, 20, 5, 25}},
             Case{{30, 20, 5, 25}, {4, 2, 1, 3}, {30, 20, 5, 25}},
             Case{{10, 20, 15, 5}, {3, 1, 2, 4}, {10, 20, 15, 5}},
             Case{{10, 20, 30, 5}, {2, 4, 3, 1}, {10, 20, 30, 5}},
             Case{{10, 20, 15, 25}, {3, 1, 4, 2}, {10, 20, 15, 25}},
             Case{{10, 20, 30, 22}, {4, 2, 3, 1}, {10, 20, 30, 22}},
             // Never evaluated: no nudge, so no layout never looks better
             Case{{32767, 32767, 32767, 32767}, {4, 2, 3, 1}, {32767, 32767, 32767, 32767}},
         }) {
        std::array<int32_t, 4> values = c.values;
        EXPECT_EQ(FreeEndOrder(values), c.order) << c.values[0] << " " << c.values[2];
        EXPECT_EQ(values, c.after);
    }
}

TEST(SearchEndVariants, OneStripeTakesItsCheapestVariant) {
    Layer layer({{500, 300, 400, 200}});
    layer.Search();
    EXPECT_THAT(layer.Plans(), ElementsAre(4));
    EXPECT_EQ(layer.run.RunBest, 200);
    EXPECT_EQ(layer.model.StripeList[1]->Art(1).Bisher, 200);  // all four of the last stripe
}

TEST(SearchEndVariants, NeighboursTakeOppositeSignsWhereTheyMeet) {
    // A's right end meets B's left end.  A prefers 1 (right end positive),
    // B prefers 1 and 2 (left end positive): 1 + 1 is not allowed.  A1 + B3
    // = 310 beats A2 + B1 = 501 and A4 + B1 (A4 nudged from 500 to 499).
    Layer layer({{10, 500, 500, 500}, {1, 1, 300, 400}});
    layer.Relate(1, 2);
    layer.Search();
    EXPECT_THAT(layer.Plans(), ElementsAre(1, 3));
    EXPECT_EQ(layer.run.RunBest, 310);
    EXPECT_EQ(layer.model.StripeList[1]->Art(4).Wert, 499);  // the nudge stays

    // A ring of three: every meeting pair has opposite signs.
    Layer ring({{10, 20, 30, 40}, {10, 20, 30, 40}, {10, 20, 30, 40}});
    ring.Relate(1, 2);
    ring.Relate(2, 3);
    ring.Relate(3, 1);
    ring.Search();
    const std::vector<int32_t> plans = ring.Plans();
    const auto rightPositive = [](int32_t v) { return v % 2 == 1; };
    const auto leftPositive = [](int32_t v) { return v <= 2; };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NE(rightPositive(plans[i]), leftPositive(plans[(i + 1) % 3])) << i;
    }
    int32_t sum = 0;
    for (size_t i = 1; i <= 3; ++i) {
        sum += ring.model.StripeList[i]->Art(ring.model.StripeList[i]->Ruestplan).Wert;
    }
    EXPECT_EQ(ring.run.RunBest, sum);
}

TEST(SearchEndVariants, ALayerWithoutLayoutsKeepsVariant1) {
    Layer layer({{32767, 32767, 32767, 32767}, {32767, 32767, 32767, 32767}});
    layer.Relate(1, 2);
    layer.Search();
    EXPECT_THAT(layer.Plans(), ElementsAre(1, 1));
    EXPECT_EQ(layer.run.RunBest, layer.run.RunBound);
}

// The program's stripe records for the adjustment test.
uint8_t ConnectedStripeRecord(int32_t no, TStripeRec* rec) {
    rec->Stripe_No = no;
    rec->Wall_No = no;
    rec->Wall_Distance = 300;
    rec->Width_ZH = 732;
    return 1;
}

TEST(AdjustBetweenLayers, TheChosenConnectionSetsTheEndOfTheStripeAbove) {
    struct Case {
        int32_t verbind;
        int32_t offset, field;
    };
    // Stripe 1 (one internal connection) meets stripe 2 of the next layer at
    // x 5000, looking back: e = 5000 - (300 + 0 + 366) = 4334; the first
    // bay ending at or beyond it is 2 (6144), the one before ends at 3072:
    // distance 4334 - 0 - 366 - 3072 = 896.  Mask 2 takes the connection
    // (weight 1 < 2), mask 1 does not.
    for (const Case c : {Case{2, kMaxInt, 2}, Case{1, kMinInt, -2}}) {
        ManualContext m;
        m.host.SetCallback(BRAVIK_CALLBACK_GET_STRIPE,
                           reinterpret_cast<void*>(&ConnectedStripeRecord));
        auto wall = std::make_unique<TWall>();
        wall->Wall_No = 1;
        wall->Polyline_1 = {TWallPoint{{0, 3000}}, TWallPoint{{5000, 3000}, 9000, 2},
                            TWallPoint{{10000, 3000}}};
        m.model.WallList.push_back(std::move(wall));
        auto lower = std::make_unique<TRuestung>(1, 0, 0, 0);
        lower->AnzInternVerb = 1;
        TArt& chosen = lower->Art(1);
        chosen.Verbind = c.verbind;
        chosen.RahmenColl = {{' ', 0, 0}, {'S', 0, 3072}, {'S', 0, 6144}, {'S', 0, 9216}};
        chosen.AnzFeld = 3;
        m.model.StripeList.push_back(std::move(lower));
        m.model.StripeList.push_back(std::make_unique<TRuestung>(2, 1, 0, 0));
        m.run.LayerFirst = 0;
        m.run.LayerCount = 1;
        AdjustBetweenLayers(m.ctx, 0);
        const TRuestung& upper = *m.model.StripeList[1];
        EXPECT_EQ(upper.VerbindAbstand[kRight], 896);
        EXPECT_EQ(upper.Local_Int_Offset[kRight], c.offset) << c.verbind;
        EXPECT_EQ(upper.VerbindFeld[kRight], c.field);
        EXPECT_EQ(upper.Local_Int_Offset[kLeft], 0);  // the other end is not touched
    }
}

}  // namespace
}  // namespace bravik

namespace bravik {
namespace {

// The neighbours as the search found them before they were computed once
// per layer: for each stripe a scan of the layer through FindRelation.
LayerNeighbours ScannedNeighbours(InputModel& model, int32_t first, int32_t last) {
    LayerNeighbours scanned;
    for (int32_t n = first; n <= last; ++n) {
        int32_t left = -1;
        int32_t right = -1;
        const int32_t number = model.StripeList[static_cast<size_t>(n)]->Stripe_No;
        for (int32_t j = first; j <= last; ++j) {
            const int32_t other = model.StripeList[static_cast<size_t>(j)]->Stripe_No;
            const TRelation* rel = model.FindRelation(number, other);
            if (rel == nullptr) continue;
            if (left < 0 && rel->Prim_Stripe_No == other) left = j;
            if (right < 0 && rel->Sec_Stripe_No == other) right = j;
        }
        scanned.Left.push_back(left);
        scanned.Right.push_back(right);
    }
    return scanned;
}

// Generated buildings from 10 to 400 walls, each a ring of corner
// relations, with the irregular cases a program may send: a stripe number
// given twice, a pair related twice in both orders, relations to stripes
// outside the layer and of a stripe with itself.
TEST(LayerNeighbours, AreThoseTheScanOfTheLayerFinds) {
    for (const int32_t walls : {10, 40, 100, 400}) {
        SCOPED_TRACE(walls);
        const rigtest::Fixture fixture = rigtest::Building({walls, 7000, 6000, false});
        const rigtest::Project project(fixture);
        layouttest::ManualContext m;
        m.model.StripeList.push_back(std::make_unique<TRuestung>(0, -1, 0, 0));
        for (const auto& [no, rec] : project.stripes)
            m.model.StripeList.push_back(std::make_unique<TRuestung>(no, 0, 0, 0));
        m.model.StripeList.push_back(std::make_unique<TRuestung>(3, 0, 0, 0));  // 3 again
        PutResult why{};
        for (const TRelationRec& rec : project.relations) m.model.PutRelations(rec, why);
        TRelationRec extra = project.relations[4];
        std::swap(extra.Prim_Stripe_No, extra.Sec_Stripe_No);
        m.model.PutRelations(extra, why);                                      // 5-6 again, turned
        m.model.PutRelations({7, 7, 'E', 'B', 'D', 0, {}, {}, 0, 4500}, why);  // with itself
        m.model.PutRelations({2, 9999, 'E', 'B', 'D', 0, {}, {}, 0, 4500}, why);  // outside
        const int32_t first = 1;
        const int32_t last = static_cast<int32_t>(m.model.StripeList.size()) - 1;
        const LayerNeighbours found = FindLayerNeighbours(m.model, first, last);
        const LayerNeighbours scanned = ScannedNeighbours(m.model, first, last);
        EXPECT_EQ(found.Left, scanned.Left);
        EXPECT_EQ(found.Right, scanned.Right);
        // A ring: every stripe has both neighbours.
        EXPECT_EQ(std::count(found.Left.begin(), found.Left.end(), -1), 0);
    }
}

}  // namespace
}  // namespace bravik
