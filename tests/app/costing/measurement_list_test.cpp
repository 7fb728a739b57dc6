// The measurement list for the clipboard: facade areas under the scaffold
// cut into trapezoids, and the quantities of the other services.
#include <gtest/gtest.h>

#include <cmath>

#include "app/costing/calc_details.h"
#include "app/costing/measurement_list.h"
#include "app/costing/section_costing.h"
#include "costing_fixture.h"

namespace costing_test {
namespace {

std::vector<std::string> Formulas(const c_Wall& wall) {
    std::vector<std::string> texts;
    for (const Trapezoid& t : OutlineTrapezoids(wall))
        texts.push_back(CommaNumber(t.width) + " *((" + CommaNumber(t.startHeight) + " + " +
                        CommaNumber(t.endHeight) + ")/2)");
    return texts;
}

TEST_F(CostingTest, OutlinesAreWalkedLeftToRightInTrapezoids) {
    c_Wall& wall = *doc->GetWall(1);
    EXPECT_EQ(Formulas(wall), std::vector<std::string>{"5,00 *((4,00 + 4,00)/2)"});

    // A gable: 4 m at the ends, 6 m in the middle -> two trapezoids of 25 m^2.
    ASSERT_TRUE(wall.InsertPoint(t_Point{2.5, 6.0, 0.0}, 0, 0, 0));
    wall.UpdateContour();
    EXPECT_EQ(Formulas(wall),
              (std::vector<std::string>{"2,50 *((4,00 + 6,00)/2)", "2,50 *((6,00 + 4,00)/2)"}));

    // A step in the upper edge: a vertical edge has no width and gives a
    // line of nothing, never a division by zero.
    c_Wall& step = *doc->GetWall(1);
    step.SetPoint(t_Point{2.5, 4.0, 0.0}, 0, 1);
    ASSERT_TRUE(step.InsertPoint(t_Point{2.5, 6.0, 0.0}, 0, 1, 0));
    step.SetPoint(t_Point{5.0, 6.0, 0.0}, 0, 3);
    step.UpdateContour();
    const std::vector<Trapezoid> pieces = OutlineTrapezoids(step);
    for (const Trapezoid& t : pieces) {
        EXPECT_TRUE(std::isfinite(t.startHeight) && std::isfinite(t.endHeight));
    }
    EXPECT_EQ(Formulas(step),
              (std::vector<std::string>{"2,50 *((4,00 + 4,00)/2)", "0,00 *((4,00 + 6,00)/2)",
                                        "2,50 *((6,00 + 6,00)/2)"}))
        << "the lower edge rises at the right end";
}

TEST_F(CostingTest, MeasurementListOfTheCostedProject) {
    RigAndLoad();
    // A second wall without a scaffold of its own, 4 m by 3 m.
    doc->m_NewWallPoints = {t_Point{5, 0, 0}, t_Point{5, 0, 3}, t_Point{5, 4, 0}, t_Point{5, 4, 3}};
    ASSERT_TRUE(doc->NewWall(nullptr));
    doc->GetWall(2)->m_scaffold = 0;
    PrepareCosting(*doc);
    TSectionCosting costing(*doc);
    costing.LoadServiceTable();
    costing.RebuildSections();

    const std::vector<MeasurementLine> lines =
        BuildMeasurementLines(*doc, costing.Services(), &Erection());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].serviceNo, 116);
    EXPECT_FLOAT_EQ(lines[0].value, 20.0f);
    EXPECT_EQ(lines[1].serviceNo, 161);
    EXPECT_EQ(lines[2].serviceNo, 260);
    const std::string text = MeasurementText(lines);
    const auto golden = platform::ReadFile(fs::path(CORVANE_SOURCE_DIR) /
                                           "tests/golden/costing/measurement_list.txt");
    ASSERT_TRUE(golden.has_value());
    EXPECT_EQ(text, *golden);
}

TEST_F(CostingTest, WallsSortTogetherByServiceAndCarryTheirTotals) {
    // Two walls of the same own service: their area lines run together and
    // the last one carries the service total.
    doc->m_NewWallPoints = {t_Point{5, 0, 0}, t_Point{5, 0, 3}, t_Point{5, 4, 0}, t_Point{5, 4, 3}};
    ASSERT_TRUE(doc->NewWall(nullptr));
    doc->GetStripeSettings(2)->Main_Service_No = 116;
    ServiceTable services;
    LoadServiceTable(*doc, services);
    const std::vector<MeasurementLine> lines = BuildMeasurementLines(*doc, services, nullptr);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].subtotal, "20,00");
    EXPECT_EQ(lines[0].serviceTotal, "");
    EXPECT_EQ(lines[1].place, "Seite  2");
    EXPECT_EQ(lines[1].subtotal, "12,00");
    EXPECT_EQ(lines[1].serviceTotal, "32,00");
    EXPECT_EQ(lines[1].serviceTotalUnit, "qm");

    // Names are cut to 30 characters, never inside a character.
    std::string name = std::string(28, 'x') + "äöü";
    services.GetObject(1)->Service_No = 116;
    ServiceTable renamed;
    renamed.AddObject(" < alle > ", std::make_unique<TServiceData>(0, "", true));
    renamed.AddObject(name, std::make_unique<TServiceData>(116, "qm", false));
    const std::vector<MeasurementLine> cut = BuildMeasurementLines(*doc, renamed, nullptr);
    EXPECT_EQ(cut[0].name, std::string(28, 'x') + "äö");
}

}  // namespace
}  // namespace costing_test
