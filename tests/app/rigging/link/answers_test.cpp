// The bays prescribed when one stripe is re-rigged on its existing layout.
#include <memory>

#include "tests/app/rigging/link/link_fixture.h"

// Outside the anonymous namespace: the tests derive from it, and in a
// unity build an anonymous base would give them internal linkage too.
class PrescribedBaysTest : public RiggingLinkTest {
protected:
    // Stripe 1 with one depth whose columns have the given kinds and
    // lengths, placed so that the depth starts 1 m along the wall.  The
    // settings name no wall, so positions count from the stripe's left end,
    // which lies at the scaffold's origin: every value stays exact.
    TStripeSettings& StripeWithBays(std::initializer_list<std::pair<char, float>> columns) {
        TStripe& stripe = *doc->GetStripe(1);
        TStripeSettings& settings = *doc->GetStripeSettings(1);
        settings.Wall_No = 999;
        stripe.LeftEndPoint = {0, 0};
        stripe.Scaffold = std::make_unique<TScaffold>();
        TScaffold& scaffold = *stripe.Scaffold;
        TDepth& depth = *scaffold.Depths.Add(std::make_unique<TDepth>());
        depth.X_Rel = 1.0f;
        for (const auto& [kind, length] : columns) {
            TColumn& column = *depth.Columns.Add(std::make_unique<TColumn>());
            column.L_Kind = kind;
            column.Length = length;
        }
        return settings;
    }
};

TEST_F(PrescribedBaysTest, BaysCarryTheirLengthAndEndAlongTheWall) {
    const TStripeSettings& settings =
        StripeWithBays({{'X', 0.0f}, {'S', 2.5f}, {'X', 0.0f}, {'A', 0.75f}});
    const std::vector<PrescribedBay> expected = {
        {' ', 0, 1000}, {'S', 2500, 3500}, {'A', 740, 4240}};
    EXPECT_EQ(PrescribedBays(*doc, settings), expected);

    // A single-precision 0.7 lies below 0.7: truncation gives 699 - 10.
    const TStripeSettings& short_ = StripeWithBays({{'A', 0.7f}});
    EXPECT_EQ(PrescribedBays(*doc, short_)[1], (PrescribedBay{'A', 689, 1689}));
}

TEST_F(PrescribedBaysTest, StandardBaysPastTheNextStaircaseBecomeStaircaseBays) {
    struct Case {
        std::vector<int32_t> staircases;
        std::string arts;
    };
    const Case cases[] = {
        {{}, " SSSS"},
        {{3000}, " ESSS"},
        {{3000, 9000}, " ESSE"},
    };
    for (const Case& c : cases) {
        TStripeSettings& settings =
            StripeWithBays({{'S', 2.5f}, {'S', 2.5f}, {'S', 2.5f}, {'S', 2.5f}});
        settings.Staircases.Clear();
        for (int32_t offset : c.staircases)
            settings.Staircases.Add(std::make_unique<TStaircase>())->Wall_Offset = offset;
        std::string arts;
        for (const PrescribedBay& bay : PrescribedBays(*doc, settings)) arts += bay.art;
        EXPECT_EQ(arts, c.arts) << c.staircases.size() << " staircases";
    }
}

TEST_F(PrescribedBaysTest, NothingToPrescribeWithoutAScaffold) {
    doc->GetStripe(1)->Scaffold.reset();
    EXPECT_TRUE(PrescribedBays(*doc, *doc->GetStripeSettings(1)).empty());
}
