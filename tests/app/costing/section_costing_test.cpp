// The costing of the hand-rigged stripe, worked out by hand from the test
// catalogue, the test's CALCULAT.INI and its lift (costing_fixture.h):
// details, service sums, section figures, summaries and priced rows.
#include <gtest/gtest.h>

#include <cmath>

#include "app/costing/calc_details.h"
#include "app/costing/section_costing.h"
#include "app/doc/number_texts.h"
#include "costing_fixture.h"

namespace costing_test {
namespace {

constexpr double kMinute = 1.0 / 60.0;

const TCalc_Detail& DetailOf(const TSection& s, int service) {
    return *s.FindCalcService(service)->Details[0];
}

class CostedProject : public CostingTest {
protected:
    void SetUp() override {
        CostingTest::SetUp();
        RigAndLoad();
        Erection().Travelling_time = 1.0f;  // one hour's drive per working day
    }

    // The costing command's model part (no measuring pass in these tests).
    void Details() { PrepareCosting(*doc); }
};

TEST_F(CostedProject, DetailsCarryWeightTimeAndPriceOfTheMaterial) {
    Details();
    EXPECT_TRUE(boxes->Shown().empty());
    // Service 116 by kind ('A' top level, 'Z' the three below):
    //   'A': 2 ledgers 7 kg, 4 posts 1.50 m 32 kg, 2 decks 37 kg = 76 kg
    //   'Z': 12 posts 126, 6 ledgers 21, tie 3, coupler 1.25, 6 decks 111 = 262.25 kg
    const TCalc_Detail& main = DetailOf(Erection(), 116);
    EXPECT_EQ(main.Weight, (std::array<double, 3>{76.0, 262.25, 0.0}));
    // Half of every article time falls to the erection (Erection_Factor 50):
    //   'A': (2 x 0.0625 + 4 x 0.125 + 2 x 0.0625) / 2 = 0.375 h
    //   'Z': (12 x 0.125 + 6 x 0.0625 + 0.125 + 0.0625 + 6 x 0.0625) / 2 = 1.21875 h
    EXPECT_EQ(main.Time, (std::array<double, 3>{0.375, 1.21875, 0.0}));
    EXPECT_EQ(main.Price[0].Raw(), 1810000);  // 17 + 64 + 100
    EXPECT_EQ(main.Price[1].Raw(), 6040000);  // 240 + 51 + 9 + 4 + 300
    // The stripe's own service shares the wall area, 5 m x 4 m = 20 m^2,
    // out over its amounts (2500 and 7500 mm): factor 2.
    EXPECT_EQ(main.CostedAmount, (std::array<int32_t, 3>{5000, 15000, 0}));
    // Any other service is costed by its amount.
    const TCalc_Detail& guard = DetailOf(Erection(), 161);
    EXPECT_EQ(guard.Weight[0], 15.0);
    EXPECT_EQ(guard.CostedAmount, (std::array<int32_t, 3>{2500, 0, 0}));
    // The dismantlement takes the other half of the times.
    EXPECT_EQ(DetailOf(Dismantlement(), 116).Time, main.Time);

    // Clearing twice and computing again gives the same details.
    ClearCalcDetails(Erection());
    ClearCalcDetails(Erection());
    EXPECT_EQ(DetailOf(Erection(), 116).Weight, (std::array<double, 3>{}));
    EXPECT_EQ(DetailOf(Erection(), 116).Amount, (std::array<int32_t, 3>{2500, 7500, 0}));
    CalcServiceDetails(*doc, Erection(), '+');
    EXPECT_EQ(DetailOf(Erection(), 116).Weight, main.Weight);
    EXPECT_EQ(DetailOf(Erection(), 116).CostedAmount, main.CostedAmount);
}

TEST_F(CostedProject, TheWallLengthCountsInMetresWithItsFraction) {
    // 5.5 m x 4 m = 22 m^2, not 5 m x 4 m: the length is not cut to metres.
    settings->WandLaenge = 5500;
    Details();
    const TCalc_Detail& main = DetailOf(Erection(), 116);
    EXPECT_EQ(main.CostedAmount, (std::array<int32_t, 3>{5500, 16500, 0}));
}

TEST_F(CostedProject, SectionFiguresFollowTheRatesOfTheIniFile) {
    Details();
    TSectionCosting costing(*doc);
    ASSERT_TRUE(costing.LoadServiceTable());
    ASSERT_TRUE(costing.CalcSection(Erection()));
    const TSection& S = Erection();
    // The lift: 2 persons, 50 kg per trip, 20 m/min, no slow-down (mode 2),
    // 2 minutes loading per trip, 0.5 h to put it up, 5 rails of 0.1 h.
    EXPECT_EQ(S.Lift_persons, 2);
    EXPECT_EQ(S.Rail_count, 5);
    // Lift mounting: (0.5 + 5 x 0.1) x (1 x 50 + 1 x 50) / 100 = 1 h.
    EXPECT_NEAR(S.LiftMountTime, 1.0, 1e-9);

    ASSERT_EQ(S.ServiceSums.GetSize(), 2);
    const TServiceSum& main = *S.ServiceSums.GetAt(0);
    EXPECT_EQ(main.ServiceIndex, 1);  // 116, first in the service table
    EXPECT_DOUBLE_EQ(main.Weight, 338.25);
    // 0.375 + 1.21875 = 1.59375 h less 20 % = 1.275 h, cut to 76 minutes.
    EXPECT_NEAR(main.Time, 76 * kMinute, 1e-9);
    // Lift hours: 'A' 76 kg to H0 = 4000 mm: 2 trips x 2 x 4 m / 20 m/min
    // = 0.8 min + 1.52 trips x 2 min = 3.84 min, x 2 persons = 7.68 -> 7
    // minutes; 'Z' 262.25 kg to H1 = 2000 mm: 6 trips x 2 x 2 / 20 = 1.2
    // min x 2 = 2.4 -> 2 minutes.
    EXPECT_NEAR(DetailOf(S, 116).LiftTime[0], 7 * kMinute, 1e-6);
    EXPECT_NEAR(DetailOf(S, 116).LiftTime[1], 2 * kMinute, 1e-6);
    EXPECT_NEAR(main.LiftTime, 9 * kMinute, 1e-9);
    EXPECT_EQ(main.Price.Raw(), 7850000);
    EXPECT_EQ(main.Amount, 20000);
    const TServiceSum& guard = *S.ServiceSums.GetAt(1);
    EXPECT_EQ(guard.ServiceIndex, 3);
    EXPECT_NEAR(guard.Time, 4 * kMinute, 1e-9);      // 0.09375 x 0.8 = 0.075 h
    EXPECT_NEAR(guard.LiftTime, 2 * kMinute, 1e-9);  // 1 trip: 0.4 + 0.6 min, x 2
    EXPECT_EQ(guard.Amount, 2500);

    EXPECT_DOUBLE_EQ(S.TotalWeight, 353.25);
    EXPECT_EQ(S.TotalPrice.Raw(), 8190000);
    EXPECT_NEAR(S.AssemblyTime, 80 * kMinute, 1e-9);
    EXPECT_NEAR(S.LiftTime, 11 * kMinute, 1e-9);
    // Trucks of 0.1 t: 3.5325 loads, 4 trucks, used to 353.25/10/4/0.1 %.
    EXPECT_NEAR(S.Vehicle_loadings, 3.5325f, 1e-5f);
    EXPECT_NEAR(S.TransportUse, 88.3125, 1e-4);
    // Days: (11 + 80 minutes + 1 h) / 2 persons / (9 - 1 h) -> 1 day.
    EXPECT_FLOAT_EQ(S.Assembly_working_days, 1.0f);
    EXPECT_NEAR(S.AssemblyUse, (91 * kMinute + 1.0) * 100.0 / 1 / 2 / 8, 1e-9);
    EXPECT_NEAR(S.TransportDriveTime, 4.0, 1e-9);       // 1 driver x 4 loads x 1 h
    EXPECT_NEAR(S.LoadingTime, 21 * kMinute, 1e-9);     // 0.35325 t x 1 h/t
    EXPECT_NEAR(S.HorizontalTime, 10 * kMinute, 1e-9);  // 0.35325 t x 0.5 h/t
    EXPECT_NEAR(S.AssemblyDriveTime, 2.0, 1e-9);        // 1 h x 2 persons x 1 day
}

TEST_F(CostedProject, ServiceRowsArePricedWithLabourRentAndUnitPrices) {
    Details();
    TSectionCosting costing(*doc);
    costing.LoadServiceTable();
    costing.CalcSection(Erection());
    const PricedSection priced = costing.PriceSection(Erection());
    ASSERT_EQ(priced.rows.size(), 2u);
    // Extra hours: 2 (travel) + 21 min + 4 h (transport) + 10 min + 1 h = 451 minutes.
    // Service 116: 451/60 x 338.25/353.25 + 76/60 + 9/60 = 8.61415 h;
    // labour 40 x 8.6142 = 344.568; rent 785 x 0.5 % = 3.925 a week; item
    // total 344.568 + 4 x 3.925 = 360.268; per 20 m^2: 18.0134.
    const PricedRow& r1 = priced.rows[0];
    EXPECT_EQ(r1.serviceNo, 116);
    EXPECT_EQ(r1.name, "Fassadengerüst W06");
    EXPECT_EQ(r1.code, "qm");
    EXPECT_NEAR(r1.hours, 8.614154, 1e-6);
    EXPECT_EQ(r1.labour.Raw(), 3445680);
    EXPECT_EQ(r1.rentPerWeek.Raw(), 39250);
    EXPECT_EQ(r1.rentPerWeekAndUnit->Raw(), 1962);
    EXPECT_EQ(r1.itemTotal.Raw(), 3602680);
    EXPECT_EQ(r1.unitPrice->Raw(), 180134);
    EXPECT_DOUBLE_EQ(r1.quantity, 20.0);
    // Service 161: 451/60 x 15/353.25 + 4/60 + 2/60 = 0.41918 h; labour
    // 40 x 0.4192 = 16.768; rent 0.17; total 17.448; per 2.5 m: 6.9792.
    const PricedRow& r2 = priced.rows[1];
    EXPECT_EQ(r2.labour.Raw(), 167680);
    EXPECT_EQ(r2.rentPerWeek.Raw(), 1700);
    EXPECT_EQ(r2.itemTotal.Raw(), 174480);
    EXPECT_EQ(r2.unitPrice->Raw(), 69792);
    EXPECT_DOUBLE_EQ(r2.quantity, 2.5);
    EXPECT_EQ(priced.total.Raw(), 3777160);
    EXPECT_NEAR(priced.hours, 451 * kMinute + 80 * kMinute + 11 * kMinute, 1e-9);
    EXPECT_EQ(FormatHours(priced.hours), "9:02");

    // Without vertical transport the lift hours leave the rows and the total.
    costing.vertical = false;
    const PricedSection noLift = costing.PriceSection(Erection());
    EXPECT_NEAR(noLift.rows[0].hours, 391.0 / 60 * 338.25 / 353.25 + 76 * kMinute, 1e-6);
    EXPECT_NEAR(noLift.hours, 391 * kMinute + 80 * kMinute, 1e-9);
}

TEST_F(CostedProject, SummariesAndTotalsOverTheSections) {
    Details();
    TSectionCosting costing(*doc);
    costing.LoadServiceTable();
    costing.RebuildSections();
    // One erection and one dismantlement section: only "< all >".
    ASSERT_NE(costing.AllSummary(), nullptr);
    EXPECT_EQ(costing.ErectionSummary(), nullptr);
    EXPECT_EQ(costing.DismantlementSummary(), nullptr);
    EXPECT_EQ(costing.Current(), costing.AllSummary());
    const TSection& all = *costing.AllSummary();
    EXPECT_EQ(all.Section_No, 0);
    // Weights and prices of the erections, hours of both.
    EXPECT_DOUBLE_EQ(all.TotalWeight, 353.25);
    EXPECT_EQ(all.TotalPrice.Raw(), 8190000);
    EXPECT_NEAR(all.AssemblyTime, Erection().AssemblyTime + Dismantlement().AssemblyTime, 1e-9);
    EXPECT_FLOAT_EQ(all.Vehicle_loadings, 8.0f);  // 4 + 4 loads
    EXPECT_FLOAT_EQ(all.Assembly_working_days, 2.0f);
    ASSERT_EQ(all.ServiceSums.GetSize(), 2);
    EXPECT_NEAR(all.ServiceSums.GetAt(0)->Time,
                Erection().ServiceSums.GetAt(0)->Time + Dismantlement().ServiceSums.GetAt(0)->Time,
                1e-9);
    EXPECT_DOUBLE_EQ(all.ServiceSums.GetAt(0)->Weight, 338.25);

    // The project's totals: erection, dismantlement, rent and transport add
    // up to the sum of all item totals.
    const CostingTotals t = ComputeCostingTotals(costing);
    EXPECT_EQ((t.erection + t.dismantlement + t.rent + t.transport).Raw(), t.sum.Raw());
    EXPECT_EQ(t.rent.Raw(), (39250 + 1700) * 4);
    EXPECT_GT(t.transport.Raw(), 0);
    EXPECT_EQ(t.sum.Raw(), costing.PriceSection(Erection()).total.Raw() +
                               costing.PriceSection(Dismantlement()).total.Raw());
}

TEST_F(CostedProject, SummariesOfSeveralSectionsOfAKind) {
    // Levels 2 and 3 in a second erection section: the wall area is
    // shared out 1/2 : 1/2 between the two (amounts 5000 and 5000).
    for (int c = 0; c < 3; ++c) Level(c, 2)->Erection_No = Level(c, 3)->Erection_No = 2;
    doc->RebuildScaffoldLists();
    Details();
    ASSERT_EQ(doc->m_Erections.GetSize(), 2);
    const TCalc_Detail& first = DetailOf(*doc->m_Erections.GetAt(0), 116);
    const TCalc_Detail& second = DetailOf(*doc->m_Erections.GetAt(1), 116);
    EXPECT_EQ(first.CostedAmount, (std::array<int32_t, 3>{0, 10000, 0}));
    EXPECT_EQ(second.CostedAmount, (std::array<int32_t, 3>{5000, 5000, 0}));

    TSectionCosting costing(*doc);
    costing.LoadServiceTable();
    costing.RebuildSections();
    ASSERT_NE(costing.ErectionSummary(), nullptr);
    EXPECT_EQ(costing.DismantlementSummary(), nullptr);
    // The totals come from every erection section; without a window the
    // service sums of the summary are those of the first erection section
    // (with the dialog's selector they are of all, see the dialog tests).
    EXPECT_DOUBLE_EQ(costing.ErectionSummary()->TotalWeight, 353.25);
    EXPECT_EQ(costing.ErectionSummary()->ServiceSums.GetAt(0)->Amount, 10000);
}

TEST(LiftTimeTest, TripsTravelAndLoadingPerPerson) {
    struct Case {
        double weight;
        int d, p, m, H, h, s, v;
        double capacity, loading, hours;
    };
    const Case cases[] = {
        // 5 trips: 5 x 6 m / 20 = 1.5 min travel, 5 x 1.5 = 7.5 min loading.
        {1000, 0, 2, 1, 6000, 2000, 15, 20, 200, 1.5, 9.0 * 2 / 60},
        // Up to 3 m no loading term.
        {1000, 0, 2, 1, 3000, 2000, 15, 20, 200, 1.5, 0.75 * 2 / 60},
        // Slow-down 2 per level, step 10, 3 levels: mean 3, speed 17.
        {1000, 2, 1, 1, 6000, 2000, 10, 20, 200, 0.0, 5 * 6.0 / 17 / 60},
        // From the step on the lift slows by v - d.
        {200, 5, 1, 1, 8000, 2000, 2, 20, 200, 0.0, 1 * 8.0 / (20 - (5 * 1 + 3 * 15) / 5) / 60},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(LiftTime(c.weight, c.d, c.p, c.m, c.H, c.h, c.s, c.v, c.capacity, c.loading),
                    c.hours, 1e-12)
            << c.weight << " " << c.H;
    }
}

TEST(LiftTimeTest, FormulasWithoutValueGiveZero) {
    EXPECT_EQ(LiftTime(1000, 0, 2, 1, 6000, 0, 15, 20, 200, 1.5), 0.0);    // level height 0
    EXPECT_EQ(LiftTime(1000, 0, 2, 1, 6000, 2000, 15, 20, 0, 1.5), 0.0);   // no capacity
    EXPECT_EQ(LiftTime(1000, 0, 2, 1, 6000, 2000, 15, 0, 200, 1.5), 0.0);  // no speed
    // A slow-down eating the whole speed.
    EXPECT_EQ(LiftTime(1000, 30, 1, 1, 6000, 2000, 10, 20, 200, 0), 0.0);
}

TEST_F(CostedProject, DegenerateRatesGiveZerosNeverNumbersThatAreNone) {
    Details();
    TSection& S = Erection();
    S.V_average_capacity_in_t = 0.0f;  // no truck load
    S.Assembly_persons = 0;            // no crew
    S.Travelling_time = 9.0f;          // the day is all travel
    settings->WandLaenge = 0;          // no area measured
    Details();
    TSectionCosting costing(*doc);
    costing.LoadServiceTable();
    const std::string log = LogOf([&] { ASSERT_TRUE(costing.CalcSection(S)); });
    for (const double v :
         {S.TransportUse, S.AssemblyUse, S.AssemblyDriveTime,
          static_cast<double>(S.Vehicle_loadings), static_cast<double>(S.Assembly_working_days)}) {
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_EQ(v, 0.0);
    }
    EXPECT_EQ(DetailOf(S, 116).CostedAmount, (std::array<int32_t, 3>{0, 0, 0}));
    EXPECT_NE(log.find("ohne Nutzlast"), std::string::npos) << log;
    EXPECT_NE(log.find("ohne Montagekolonne"), std::string::npos) << log;

    // No weight: the extra hours have nobody to go to.
    for (auto& sum : S.ServiceSums) sum->Weight = 0.0;
    S.TotalWeight = 0.0;
    for (const PricedRow& row : costing.PriceSection(S).rows) EXPECT_TRUE(std::isfinite(row.hours));

    // Amount 0: no unit price instead of a division by zero.
    S.ServiceSums.GetAt(0)->Amount = 0;
    const PricedSection priced = costing.PriceSection(S);
    EXPECT_FALSE(priced.rows[0].unitPrice.has_value());
    EXPECT_FALSE(priced.rows[0].rentPerWeekAndUnit.has_value());
}

TEST_F(CostedProject, SectionsWithoutALiftTakeTheFirstLiftOfTheProject) {
    Details();
    // The project's only lift is numbered 4 here.
    doc->m_Lifts.front()->Lift_No = 4;
    TSection& S = Erection();
    S.Lift_No = 0;
    TSectionCosting costing(*doc);
    costing.LoadServiceTable();
    ASSERT_TRUE(costing.CalcSection(S));
    EXPECT_EQ(S.Lift_No, 4);
    EXPECT_TRUE(boxes->Shown().empty());  // found: no warning about lift 1
    EXPECT_NEAR(S.LiftMountTime, 1.0, 1e-9);

    // A lift number no lift has: the warning and the built-in values.
    S.Lift_No = 9;
    ASSERT_TRUE(costing.CalcSection(S));
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].text, "Lift #9 could not be found in Lifts.INI");
    EXPECT_EQ(S.Rail_count, 0);

    // No lifts at all.
    boxes->Clear();
    doc->m_Lifts.clear();
    EXPECT_FALSE(costing.CalcSection(S));
    EXPECT_EQ(boxes->Shown()[0].text, "no lifts");
    EXPECT_EQ(S.ServiceSums.GetSize(), 0);
}

TEST_F(CostedProject, MaterialWithoutCostingDetailIsReported) {
    // An anchor of service 131 on a post line: its pieces are listed under
    // 131, but no bay length counts for 131, so it has no costing detail.
    TLevel* level = Level(0, 1);
    level->Components.GetAt(1)->Service_No = 131;
    doc->RebuildScaffoldLists();
    Details();
    // Tie and coupler, in both sections.
    ASSERT_EQ(boxes->Shown().size(), 4u);
    EXPECT_NE(boxes->Shown()[0].text.find("Leistung Nr. 131, Rüstbahn 1"), std::string::npos)
        << boxes->Shown()[0].text;
    EXPECT_DOUBLE_EQ(DetailOf(Erection(), 116).Weight[1], 262.25 - 4.25);
}

}  // namespace
}  // namespace costing_test
