// The document sent to the real kernel: the measuring pass and a full run,
// with the kernel's questions and placements observed on their way through
// the link's callbacks; the sample house rigged through the library on the
// shipped catalogue.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/objects/field_records.h"
#include "platform/registry/registry.h"
#include "rigging/storage/result_files.h"
#include "tests/app/rigging/link/link_fixture.h"

namespace {

struct Observed {
    std::vector<std::string> questions;  // kind, subkind, flag letter
    int fields = 0;
    int comps = 0;
    int callsDuringMeasuring = 0;
    int stripeRecordsRefused = 0;
    std::vector<std::string> records;  // every field and component record, as bytes
};
Observed g_observed;

uint8_t ObservePutField(const TFieldRec* rec) {
    ++g_observed.fields;
    g_observed.records.emplace_back(reinterpret_cast<const char*>(rec), sizeof *rec);
    if (MeasuringPass) ++g_observed.callsDuringMeasuring;
    const uint8_t ok = PutField(rec);
    if (!ok) ++g_observed.stripeRecordsRefused;
    return ok;
}

uint8_t ObservePutComp(const TCompRec* rec) {
    ++g_observed.comps;
    g_observed.records.emplace_back(reinterpret_cast<const char*>(rec), sizeof *rec);
    if (MeasuringPass) ++g_observed.callsDuringMeasuring;
    const uint8_t ok = PutComp(rec);
    if (!ok) ++g_observed.stripeRecordsRefused;
    return ok;
}

uint8_t ObserveAskForData(int32_t stripe, char kind, char subKind, uint8_t flag) {
    std::string q(1, kind);
    if (kind == 'L' || kind == 'E') q += subKind;
    if (kind == 'E') q += static_cast<char>(flag);
    if (kind != 'S' && kind != 'R') q += std::to_string(stripe);
    g_observed.questions.push_back(q);
    return AskForData(stripe, kind, subKind, flag);
}

}  // namespace

// Outside the anonymous namespace: the tests derive from it, and in a
// unity build an anonymous base would give them internal linkage too.
class RiggingRunTest : public RiggingLinkTest {
protected:
    void SetUp() override {
        RiggingLinkTest::SetUp();
        g_observed = Observed{};
        setRuestungCallback(BRAVIK_CALLBACK_PUT_FIELD, reinterpret_cast<void*>(&ObservePutField));
        setRuestungCallback(BRAVIK_CALLBACK_PUT_COMP, reinterpret_cast<void*>(&ObservePutComp));
        setRuestungCallback(BRAVIK_CALLBACK_ASK_FOR_DATA,
                            reinterpret_cast<void*>(&ObserveAskForData));
    }
    void TearDown() override {
        RegisterRiggingCallbacks();
        RiggingLinkTest::TearDown();
    }
};

TEST_F(RiggingRunTest, MeasuringPassFillsTheWallMeasurementsOfEveryStripe) {
    ASSERT_EQ(doc->m_Stripes.GetCount(), 4);
    for (const TStripe* stripe : doc->m_Stripes.Elements()) {
        doc->GetStripeSettings(stripe->Wall_No)->WandLaenge = -7;
    }
    // Only a scaffold read from a project is measured.
    RigAllStripes(*doc);
    EXPECT_EQ(doc->GetStripeSettings(1)->WandLaenge, -7);
    EXPECT_TRUE(g_observed.questions.empty());

    doc->m_bScaffoldKept = true;
    g_DocumentServices.rigAllStripes(*doc);
    EXPECT_EQ(doc->m_nRigSelection, -1);
    EXPECT_FALSE(MeasuringPass);
    EXPECT_FALSE(g_observed.questions.empty()) << "the kernel ran";
    EXPECT_EQ(g_observed.fields + g_observed.comps, g_observed.callsDuringMeasuring);
    for (const TStripe* stripe : doc->m_Stripes.Elements()) {
        SCOPED_TRACE(stripe->Wall_No);
        const TStripeSettings& settings = *doc->GetStripeSettings(stripe->Wall_No);
        EXPECT_GT(settings.WandLaenge, 0);
        EXPECT_GT(settings.DurchWandHoehe, 0);
        EXPECT_EQ(stripe->Scaffold, nullptr) << "the measuring pass builds no scaffold";
    }
    // The long walls are 10 m, the short ones 8 m.
    EXPECT_EQ(doc->GetStripeSettings(1)->WandLaenge / 100,
              doc->GetStripeSettings(3)->WandLaenge / 100);
    EXPECT_GT(doc->GetStripeSettings(1)->WandLaenge, doc->GetStripeSettings(2)->WandLaenge);
    EXPECT_TRUE(Messages().empty());
}

int ComponentsOf(const TStripe& stripe) {
    int components = 0;
    const TScaffold& scaffold = *stripe.Scaffold;
    for (int d = 0; d < scaffold.Depths.GetSize(); ++d) {
        const TDepth& depth = *scaffold.Depths[d];
        for (int c = 0; c < depth.Columns.GetSize(); ++c) {
            const TColumn& column = *depth.Columns[c];
            for (int l = 0; l < column.Levels.GetSize(); ++l)
                components += column.Levels[l]->Components.GetSize();
        }
    }
    return components;
}

TEST_F(RiggingRunTest, FullRunAnswersEveryQuestionInTheKernelsOrder) {
    ASSERT_TRUE(RunRigging(*doc, 0));
    EXPECT_TRUE(doc->m_bScaffoldExists);
    EXPECT_FALSE(doc->m_bScaffoldKept);
    EXPECT_TRUE(doc->m_bListsDirty);
    EXPECT_EQ(doc->m_nRigSelection, 0);
    EXPECT_FALSE(doc->m_bRigPass);

    const auto& q = g_observed.questions;
    ASSERT_GE(q.size(), 2u);
    EXPECT_EQ(q[0], "S");
    EXPECT_EQ(q[1], "R");
    // Preparing each stripe asks for its staircases and its lengths; the
    // final pass then asks each stripe for its extensions of every level and
    // field kind and again for its lengths.
    std::vector<std::string> expected;
    for (int n = 1; n <= 4; ++n) {
        expected.push_back("A" + std::to_string(n));
        for (const char kind : {'U', 'S', 'R', 'E', 'K'})
            expected.push_back(std::string("L") + kind + std::to_string(n));
    }
    for (int n = 1; n <= 4; ++n) {
        for (const char* lf : {"AH", "AA", "AI", "ZH", "ZA", "ZI", "GH", "GA"})
            expected.push_back(std::string("E") + lf + std::to_string(n));
        for (const char kind : {'U', 'S', 'R', 'E', 'K'})
            expected.push_back(std::string("L") + kind + std::to_string(n));
    }
    EXPECT_EQ(std::vector<std::string>(q.begin() + 2, q.end()), expected);

    // Every stripe got its bays and its components; what the kernel placed
    // went through the storage callbacks without a refusal.
    EXPECT_EQ(g_observed.stripeRecordsRefused, 0);
    EXPECT_EQ(g_observed.callsDuringMeasuring, 0);
    int components = 0;
    for (const TStripe* stripe : doc->m_Stripes.Elements()) {
        SCOPED_TRACE(stripe->Wall_No);
        ASSERT_NE(stripe->Scaffold, nullptr);
        EXPECT_GT(doc->GetStripeSettings(stripe->Wall_No)->WandLaenge, 0);
        ASSERT_EQ(stripe->Scaffold->Depths.GetSize(), 1);
        const int columns = stripe->Scaffold->Depths[0]->Columns.GetSize();
        EXPECT_GE(columns, 3);  // a post line, a bay, a post line at least
        EXPECT_EQ(columns % 2, 1);
        EXPECT_GT(ComponentsOf(*stripe), 0);
        components += ComponentsOf(*stripe);
    }
    EXPECT_EQ(components, g_observed.comps);
    EXPECT_GT(doc->m_Constructions.GetSize(), 0);

    // The second press removes the scaffold without asking the kernel.
    g_observed.questions.clear();
    ASSERT_TRUE(RunRigging(*doc, 0));
    EXPECT_FALSE(doc->m_bScaffoldExists);
    EXPECT_TRUE(g_observed.questions.empty());
    for (const TStripe* stripe : doc->m_Stripes.Elements()) EXPECT_EQ(stripe->Scaffold, nullptr);
}

TEST_F(RiggingRunTest, RunsThatCannotStartAreRefused) {
    EXPECT_FALSE(RunRigging(*doc, -1));
    doc->m_bRigPass = true;
    EXPECT_FALSE(RunRigging(*doc, 0));
    doc->m_bScaffoldKept = true;
    RigAllStripes(*doc);
    doc->m_bRigPass = false;
    EXPECT_TRUE(g_observed.questions.empty());
    EXPECT_FALSE(doc->m_bScaffoldExists);
}

TEST_F(RiggingRunTest, SingleStripeRunEmptiesOnlyThatStripeAndKeepsTheEnds) {
    ASSERT_TRUE(RunRigging(*doc, 0));
    // Hand-made bays on stripes 1 and 2, as a planner's edit would leave them.
    for (int n : {1, 2}) {
        TFieldRec shape{};
        shape.StripeNo = n;
        shape.DepthNo = 1;
        shape.ColumnNo = 2;
        shape.LevelNo = 1;
        shape.W_Kind = 'X';
        ASSERT_TRUE(PutField(&shape));
        TFieldRec bay{};
        bay.StripeNo = n;
        bay.ColumnNo = 1;
        bay.LevelNo = -1;
        bay.Length = 2.572f;
        bay.L_Kind = 'S';
        ASSERT_TRUE(PutField(&bay));
        TCompRec comp{};
        comp.StripeNo = n;
        comp.ColumnNo = 1;
        comp.ExtKind = 'R';
        comp.FieldKind = 'H';
        ASSERT_TRUE(PutComp(&comp));
        doc->GetStripe(n)->Scaffold->Depths[0]->Marker = 5.0f;
    }
    TStripe& other = *doc->GetStripe(2);
    const int32_t otherLeft = other.LeftOverstand;
    const int32_t otherRight = other.RightOverstand;
    g_observed = Observed{};

    ASSERT_TRUE(RunRigging(*doc, 1));
    EXPECT_EQ(doc->m_nRigSelection, 1);
    const TScaffold& rigged = *doc->GetStripe(1)->Scaffold;
    const TScaffold& kept = *other.Scaffold;
    EXPECT_EQ(kept.GetLevel(0, 1, 0)->Components.GetSize(), 1) << "other stripes keep their bays";
    EXPECT_FLOAT_EQ(kept.Depths[0]->Marker, 5.0f);
    EXPECT_EQ(other.LeftOverstand, otherLeft);
    EXPECT_EQ(other.RightOverstand, otherRight);
    // The existing bays of the stripe are prescribed, and the kernel lays
    // the stripe on them anew: only stripe 1 is reported, its hand-made
    // component is gone and the placed ones are there.
    EXPECT_NE(std::find(g_observed.questions.begin(), g_observed.questions.end(), "F1"),
              g_observed.questions.end())
        << ::testing::PrintToString(g_observed.questions) << " "
        << ::testing::PrintToString(Messages());
    EXPECT_GT(g_observed.fields, 0);
    EXPECT_GT(g_observed.comps, 0);
    EXPECT_EQ(g_observed.stripeRecordsRefused, 0);
    ASSERT_EQ(rigged.Depths.GetSize(), 1);
    EXPECT_EQ(ComponentsOf(*doc->GetStripe(1)), g_observed.comps);
    const TColumn& bay = *rigged.Depths[0]->Columns[1];
    EXPECT_GT(bay.Length, 0.0f);
    EXPECT_NE(bay.L_Kind, 'X');
}

// ---- the sample house through the library on the shipped catalogue ----------------------

class SampleHouseTest : public RiggingRunTest {
protected:
    void SetUp() override {
        RiggingRunTest::SetUp();
        namespace fs = std::filesystem;
        const fs::path catalogue = SHIPPED_CATALOGUE_DIR;
        SetRiggingCatalogueFolder(catalogue);
        setMain_Path_Scaf(catalogue.string().c_str(), 0);
        // The install tree the kernel writes its field file into, with the
        // name of a polled project.
        install_ = fs::current_path() /
                   ("install-" +
                    std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(install_);
        for (const char* dir : {"Designer", "Import", "Export"})
            fs::create_directories(install_ / dir);
        platform::WriteFileAtomic(install_ / "Designer" / "Polling_export.txt", "house.xml\r\n");
        platform::Registry::WriteString("Software\\Fernwald\\corvane\\Settings", "InstallPath2020",
                                        install_.string());
        sample_ = std::make_unique<CVELMDoc>();
        ASSERT_TRUE(
            sample_->OnOpenDocument(std::string(CORVANE_SOURCE_DIR) + "/data/samples/house.tkp"));
        g_CurrentDoc = sample_.get();
    }
    void TearDown() override {
        g_CurrentDoc = doc.get();
        sample_.reset();
        RiggingRunTest::TearDown();
    }

    std::filesystem::path install_;
    std::unique_ptr<CVELMDoc> sample_;
};

// The lengths a stripe's bays may have: its own lengths of each kind and the
// catalogue's end bays.
std::set<int32_t> LengthsOf(const TStripeSettings& settings, char kind) {
    std::set<int32_t> lengths;
    if (kind == 'A') {
        lengths = {3072, 2572, 2072, 1572, 1088, 732};  // the catalogue's end bays
        return lengths;
    }
    if (const TLengthKind* k = settings.FindLengthKind(kind)) {
        for (int i = 0; i < k->Lengths.GetSize(); ++i) lengths.insert(k->Lengths[i]->Measurement);
    }
    return lengths;
}

TEST_F(SampleHouseTest, IsRiggedWithCatalogueBaysOverItsWallsAndItsFieldFileReadsBack) {
    CVELMDoc& house = *sample_;
    ASSERT_EQ(house.m_Stripes.GetCount(), 4);
    ASSERT_TRUE(RunRigging(house, 0));
    EXPECT_EQ(g_observed.stripeRecordsRefused, 0);
    EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
    std::map<char, int> kinds;
    for (const TStripe* stripe : house.m_Stripes.Elements()) {
        SCOPED_TRACE(stripe->Wall_No);
        const TStripeSettings& settings = *house.GetStripeSettings(stripe->Wall_No);
        ASSERT_NE(stripe->Scaffold, nullptr);
        const TScaffold& scaffold = *stripe->Scaffold;
        ASSERT_EQ(scaffold.Depths.GetSize(), 1);
        const TDepth& depth = *scaffold.Depths[0];
        // Bays of the stripe's lengths, together as long as the stripe
        // between its ends: a free or corner end may lie within the shortest
        // standard bay of its joint.
        double total = 0;
        int bays = 0;
        for (int c = 1; c < depth.Columns.GetSize(); c += 2) {
            const TColumn& column = *depth.Columns[c];
            const int32_t length = static_cast<int32_t>(std::lround(column.Length * 1000.0));
            EXPECT_TRUE(LengthsOf(settings, column.L_Kind).contains(length))
                << column.L_Kind << " " << length;
            total += length;
            ++bays;
        }
        EXPECT_GT(bays, 0);
        const double dx = stripe->RightEndPoint.x - stripe->LeftEndPoint.x;
        const double dy = stripe->RightEndPoint.y - stripe->LeftEndPoint.y;
        const double span = std::hypot(dx, dy);
        ASSERT_GT(span, 0.0);
        const double first = ((scaffold.X_Abs * 1000.0 - stripe->LeftEndPoint.x) * dx +
                              (scaffold.Z_Abs * 1000.0 - stripe->LeftEndPoint.y) * dy) /
                             span;
        const std::set<int32_t> standard = LengthsOf(settings, 'S');
        const double tolerance = *standard.begin();
        EXPECT_NEAR(first, 0.0, tolerance);
        EXPECT_NEAR(first + total, span, tolerance);
        // Levels from the base up to the wall top: the top deck lies within
        // one level height below the eaves and no more than one above the
        // highest point of the wall.
        const TLF_Kind* main = settings.FindLFKind('Z', 'H');
        ASSERT_NE(main, nullptr);
        const double wallTop = stripe->Wall->m_planStart.z * 1000.0 - settings.Eaves_Distance;
        double topDeck = -1e18;
        for (int c = 0; c < depth.Columns.GetSize(); ++c) {
            const TColumn& column = *depth.Columns[c];
            double bottom = scaffold.Y_Abs * 1000.0;
            for (int l = 0; l < column.Levels.GetSize(); ++l) {
                const TLevel& level = *column.Levels[l];
                for (int k = 0; k < level.Components.GetSize(); ++k) {
                    ++kinds[level.Components[k]->Ext_Kind];
                    if (level.Components[k]->Ext_Kind == 'B') topDeck = std::max(topDeck, bottom);
                }
                bottom += level.Y_Rel * 1000.0;
            }
        }
        EXPECT_GE(topDeck, wallTop - main->Height);
        EXPECT_LE(topDeck, settings.MaxWandHoehe + main->Height);
    }
    // Frames, decks, railings and anchors reached the grid.
    for (const char kind : {'R', 'B', 'G', 'V'}) EXPECT_GT(kinds[kind], 0) << kind;

    // The kernel's field file of the run reads back with the grid's bays.
    const auto sizes = bravik::LoadFieldRecordSizes(install_ / "Import" / "house_FRS.csv");
    int bayRecords = 0;
    for (const common::TFieldRecordSize& s : sizes) {
        if (s.ColumnNo % 2 != 1 || s.LevelNo != -1) continue;
        ++bayRecords;
        const TColumn* column =
            house.GetStripe(s.StripeNo)->Scaffold->Depths[0]->Columns[s.ColumnNo];
        ASSERT_NE(column, nullptr);
        EXPECT_NEAR(s.Length, column->Length, 1e-6);
    }
    EXPECT_GT(bayRecords, 0);

    // The command's second press removes the scaffold; rigging again
    // reports the same records in the same order.
    const std::vector<std::string> firstRun = g_observed.records;
    ASSERT_TRUE(RunRigging(house, 0));
    EXPECT_FALSE(house.m_bScaffoldExists);
    g_observed.records.clear();
    ASSERT_TRUE(RunRigging(house, 0));
    EXPECT_EQ(g_observed.records, firstRun);
}

TEST_F(SampleHouseTest, EveryLevelWithAFrameStandsOnTheGroundOrAboveIt) {
    // The house stands on level ground (height 0); its walls' tops 4.7 m
    // below the eaves lie 2 x 2 m + 0.4 m above the 0.3 m base height, so
    // every post line stands on jacks 0.7 m high, its first frames rise
    // from 0.7 m, and the level below them is the adjusting level on the
    // post lines and the base level in the bays.  No level the grid keeps
    // as a scaffold level (a level kind and a height kind other than 'X',
    // a height) reaches below the ground, and every column's ground level
    // 'G' of 2 m is its first frame level, the lowest that holds decks.
    CVELMDoc& house = *sample_;
    ASSERT_TRUE(RunRigging(house, 0));
    for (const TStripe* stripe : house.m_Stripes.Elements()) {
        SCOPED_TRACE(stripe->Wall_No);
        const TScaffold& scaffold = *stripe->Scaffold;
        EXPECT_NEAR(scaffold.Y_Abs, -1.3, 1e-6);
        const TDepth& depth = *scaffold.Depths[0];
        for (int c = 0; c < depth.Columns.GetSize(); ++c) {
            SCOPED_TRACE(c);
            const TColumn& column = *depth.Columns[c];
            double top = scaffold.Y_Abs;
            int ground = -1, firstDeck = -1;
            for (int l = 0; l < column.Levels.GetSize(); ++l) {
                const TLevel& level = *column.Levels[l];
                top += level.Y_Rel;
                if (level.Level_Kind != 'X' && level.H_Kind != 'X' && level.Height > 0.0f) {
                    EXPECT_GE(top - level.Height, -1e-6) << "level " << l;
                }
                if (ground < 0 && level.Level_Kind == 'G' && level.Height > 0.0f) {
                    ground = l;
                    EXPECT_NEAR(top - level.Height, 0.7, 1e-6);
                }
                for (int k = 0; k < level.Components.GetSize() && firstDeck < 0; ++k)
                    if (level.Components[k]->Ext_Kind == 'B') firstDeck = l;
            }
            EXPECT_EQ(ground, 3);
            // A bay before the window of the south wall starts its decks
            // higher.
            if (c % 2 == 1) {
                EXPECT_GE(firstDeck, 3);
            }
        }
    }
}

// ---- a second storey standing on a wall below it ------------------------------------

// The ground-floor wall 1 (layer 0) runs 12 m east from the origin, two
// storeys high (6 m) west of x = 6 m and one storey (3 m) east of it; the
// upper floor's wall 2 (layer 1) starts on it at the step, at (6, 0), and
// runs 8 m at `angle` degrees from east, standing on the lower roof.  The
// document joins them as it finds them: wall 2's start at the vertical
// edge of wall 1's top, relation 'I'/'B', and wall 1's outline carries the
// internal connection.  The corner angle of the relation is `angle`.
class TwoStoreyTest : public RiggingRunTest {
protected:
    void TearDown() override {
        g_CurrentDoc = doc.get();
        building_.reset();
        RiggingRunTest::TearDown();
    }

    // A wall through the given world points (counter-clockwise seen from its
    // front), on the given layer, with its stripe settings.
    c_Wall* AddContour(CVELMDoc& d, int number, int layer, const std::vector<t_Point>& points) {
        auto wall = std::make_unique<c_FlatWall>(number, &d);
        for (const t_Point& p : points) wall->AppendPoint(p, 1, -1);
        wall->m_layer = layer;
        if (!wall->NormalFromFirstPoints(false)) return nullptr;
        wall->CalcPlacementFromNormal();
        c_Wall* w = wall.get();
        if (!d.m_Walls.Add(wall)) return nullptr;
        if (d.AddStripeSettings(*w) == nullptr) return nullptr;
        return w;
    }

    void Build(double angle, double step = 6.0) {
        building_ = std::make_unique<CVELMDoc>();
        ASSERT_TRUE(building_->OnNewDocument());
        g_CurrentDoc = building_.get();
        const double a = angle * 3.14159265358979323846 / 180.0;
        const double ex = step + 8.0 * std::cos(a), ey = 8.0 * std::sin(a);
        c_Wall* lower =
            AddContour(*building_, 1, 0,
                       {{0, 0, 0}, {12, 0, 0}, {12, 0, 3}, {step, 0, 3}, {step, 0, 6}, {0, 0, 6}});
        ASSERT_NE(lower, nullptr);
        building_->ModelChanged(nullptr, lower, 0);
        c_Wall* upper =
            AddContour(*building_, 2, 1, {{step, 0, 3}, {ex, ey, 3}, {ex, ey, 6}, {step, 0, 6}});
        ASSERT_NE(upper, nullptr);
        building_->ModelChanged(nullptr, upper, 0);
    }

    std::unique_ptr<CVELMDoc> building_;
};

// One row per corner class of the upper stripe's start, the connection
// taken by the lower stripe's layout (its start offset comes back as the
// computed limit, above 0) and not taken (below 0; -1 where the corner
// counts it as k).  The step sits at 6 m where that gives the case, else
// where the lower layout's joints do.  Either way every stripe stands
// within the building's extent: its reference point and its far post line
// within 3 m of the walls, every bay with its posts apart.
TEST_F(TwoStoreyTest, EveryCornerClassOfAnUpperStripeStartingOnALowerWallIsPlacedOnTheBuilding) {
    struct Case {
        const char* name;
        double angle;  // of wall 2, degrees from east: also the corner angle
        double step;   // where wall 2 starts on wall 1, m
        bool taken;
    } const cases[] = {
        {"acute, taken", 60, 6.0, true},         {"acute, not taken", 60, 7.0, false},
        {"right, taken", 90, 6.0, true},         {"right, not taken", 90, 8.0, false},
        {"obtuse, taken", 120, 6.5, true},       {"obtuse, not taken", 120, 6.0, false},
        {"inner obtuse, taken", 225, 6.0, true}, {"inner obtuse, not taken", 225, 5.0, false},
        {"reflex, taken", 300, 6.0, true},       {"reflex, not taken", 300, 8.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.angle, c.step);
        CVELMDoc& d = *building_;
        ASSERT_EQ(d.m_Stripes.GetCount(), 2);
        const c_Wall& upper = *d.GetWall(2);
        ASSERT_NEAR(upper.m_planStart.x, c.step, 1e-9);
        ASSERT_NEAR(upper.m_planStart.y, 0.0, 1e-9);
        const TRelation* relation = d.m_Relations.Lookup(1, 2);
        ASSERT_NE(relation, nullptr);
        EXPECT_EQ(relation->Prim_Connect_Kind, 'I');
        EXPECT_EQ(relation->Sec_Connect_Kind, 'B');
        EXPECT_NEAR(relation->CornerAngle, c.angle, 0.01);

        g_observed = Observed{};
        ASSERT_TRUE(RunRigging(d, 0));
        EXPECT_EQ(g_observed.stripeRecordsRefused, 0);
        const int32_t start = d.GetStripe(2)->LeftOverstand;
        EXPECT_NE(start, std::numeric_limits<int32_t>::min());
        EXPECT_EQ(start > 0, c.taken) << start;
        const bool countedAsK = c.angle >= 90 && c.angle < 270;
        if (!c.taken && countedAsK) {
            EXPECT_EQ(start, -1);
        }

        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
        for (int n = 1; n <= 2; ++n) {
            for (const t_Point& p : {d.GetWall(n)->m_planStart, d.GetWall(n)->m_planEnd}) {
                minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
            }
        }
        const auto within = [&](double x, double y) {
            return x >= minX - 3 && x <= maxX + 3 && y >= minY - 3 && y <= maxY + 3;
        };
        for (const TStripe* stripe : d.m_Stripes.Elements()) {
            SCOPED_TRACE(stripe->Wall_No);
            ASSERT_NE(stripe->Scaffold, nullptr);
            const TScaffold& s = *stripe->Scaffold;
            EXPECT_TRUE(within(s.X_Abs, s.Z_Abs)) << s.X_Abs << ", " << s.Z_Abs;
            ASSERT_GE(s.Depths.GetSize(), 1);
            const TDepth& depth = *s.Depths[0];
            double along = 0;
            int bays = 0;
            for (int col = 1; col < depth.Columns.GetSize(); col += 2) {
                const TColumn& bay = *depth.Columns[col];
                if (bay.L_Kind == 'X') continue;
                ++bays;
                EXPECT_GT(bay.X_Rel, 0.0f) << "bay " << col;
                along += bay.X_Rel;
            }
            EXPECT_GT(bays, 0);
            const double turn = s.Y_Turn_Abs * 3.14159265358979323846 / 180.0;
            const double farX = s.X_Abs + std::cos(turn) * along;
            const double farY = s.Z_Abs + std::sin(turn) * along;
            EXPECT_TRUE(within(farX, farY)) << farX << ", " << farY;
        }
        EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
    }
}
