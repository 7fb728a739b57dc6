/*
 * Runs the rigging driver from start to finish against a test host and checks what it asks the
 * host, in which order it calls its steps and what state it leaves behind. A fixture describes
 * walls, stripes and relations. Open builds a session from it, installs a RecordingSteps as the
 * driver's steps and starts the kernel, and Host().Rig(n) then makes a run: -1 only measures, 0
 * rigs all stripes, a positive number re-rigs that one stripe. The recorder writes into the steps
 * vector of the test, which keeps its lines from run to run until it is cleared. Hooks and results
 * are set on the recorder between Open and Rig, because Open installs a new one.
 */
#include "rigging/layout/driver.h"
#include "rigging/layout/layout_state.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/debug_output.h"
#include "platform/base/trace_sink.h"
#include "platform/catalogue/catalogue.h"
#include "tests/rigging/driver/session.h"

namespace bravik {
namespace {

using rigtest::Fixture;
using rigtest::KernelSession;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Shared end of the two failure messages tested below, for a stripe and for a table. It is
// compared character by character, mixed line breaks included, so a change to the driver's message
// text has to be repeated here.
constexpr std::string_view kTail =
    " nicht gefunden.\r\n\nDie Rüstung wird abgebrochen. (Bitte prüfen Sie die Einstellungen)";

// Stands in for the steps the layout and the final pass bring: records when
// the driver calls each, and lets a test look at the run state then.
class RecordingSteps final : public DriverSteps {
public:
    // Keeps a reference, not a copy, so the vector has to outlive the recorder.
    explicit RecordingSteps(std::vector<std::string>& log) : log_(log) {}

    void CalcEndCorner(RunContext& c, Side side) override {
        Note(c, "CalcEndCorner", side == kLeft ? " left" : " right");
    }
    bool CheckSettings(RunContext& c) override {
        Note(c, "CheckSettings");
        // The hook runs before LayoutStatus is set, so it sees the run state as the driver
        // prepared it. A LayoutStatus written by the hook itself would be overwritten by the next
        // statement.
        if (atCheck) atCheck(c);
        c.run.LayoutStatus = layoutStatus;
        return checkResult;
    }
    void SetEndClearances(RunContext& c) override { Note(c, "SetEndClearances"); }
    void PlanLayout(RunContext& c) override { Note(c, "PlanLayout"); }
    // Logs its three arguments and no stripe number, as the search is called once for a layer and
    // not for a stripe.
    void SearchEndVariants(RunContext& c, int32_t start, int32_t variant, int32_t sum) override {
        log_.push_back("SearchEndVariants " + std::to_string(start) + " " +
                       std::to_string(variant) + " " + std::to_string(sum));
        // Imitates a search that found something. With a gain of 1, RunBest drops below RunBound
        // and the driver goes on to the final pass; with the default 0 the two stay equal and it
        // does not.
        c.run.RunBest -= searchGain;
    }
    void AdjustBetweenLayers(RunContext&, int32_t layer) override {
        log_.push_back("AdjustBetweenLayers " + std::to_string(layer));
    }
    void FinalPass(RunContext&) override { log_.push_back("FinalPass"); }

    std::function<void(RunContext&)> atCheck;
    uint8_t layoutStatus = 0;
    bool checkResult = true;
    int32_t searchGain = 0;

private:
    // Builds lines such as "CalcEndCorner 3 left". It dereferences CurrentStripe, so it is only
    // for steps the driver calls while a stripe is being worked on; the per-layer steps and
    // FinalPass write to the log directly.
    void Note(RunContext& c, const char* step, const char* more = "") {
        log_.push_back(std::string(step) + " " + std::to_string(c.run.CurrentStripe->Stripe_No) +
                       more);
    }
    std::vector<std::string>& log_;
};

class DriverTest : public ::testing::Test {
protected:
    // The steps have to be installed before Start. A second Open within a test replaces session
    // and recorder, so hooks and results set earlier are gone, while lines already in steps
    // remain.
    void Open(Fixture fixture) {
        session = std::make_unique<KernelSession>(std::move(fixture));
        auto recording = std::make_unique<RecordingSteps>(steps);
        // The raw pointer is taken before the move, since the kernel owns the recorder afterwards.
        // It is valid only as long as the session that holds this kernel.
        recorder = recording.get();
        session->kernel.SetDriverSteps(std::move(recording));
        session->Start();
    }
    void OpenFile(const std::string& name) { Open(KernelSession::FixtureFile(name)); }

    rigtest::TestHost& Host() { return session->host; }
    InputModel& Model() { return session->kernel.Model(); }
    // The order of the two numbers counts: a relation stored as 4, 3 is not found by asking for 3,
    // 4. The first match is returned and still belongs to the model, or null if there is none.
    TRelation* Relation(int32_t prim, int32_t sec) {
        for (const auto& r : Model().RelationList) {
            if (r->Prim_Stripe_No == prim && r->Sec_Stripe_No == sec) return r.get();
        }
        return nullptr;
    }
    // The steps log without the per-end and per-stripe lines.
    std::vector<std::string> RunSteps() const {
        std::vector<std::string> out;
        for (const std::string& s : steps) {
            // Most lines carry numbers and are matched by their beginning; FinalPass has none and
            // is compared whole. CheckSettings stays in because it shows which stripes the run
            // reached and in which order.
            if (s.rfind("CheckSettings", 0) == 0 || s.rfind("Search", 0) == 0 ||
                s.rfind("Adjust", 0) == 0 || s == "FinalPass") {
                out.push_back(s);
            }
        }
        return out;
    }
    // Whether the run left both catalogue tables closed.
    static bool TablesClosed() {
        // Probes by opening: an Init that does not return CAT_OK counts as a table the run left
        // open. Whatever this opens it closes again, so that the probe does not disturb a later
        // run. The second table is tried even if the first one failed.
        const std::string folder = rigtest::TestCatalogue().string();
        const int32_t systems = DBScaf_X_Init(folder.c_str(), "SCAFF_DE");
        if (systems == CAT_OK) DBScaf_X_Done();
        const int32_t measures = DBMeasur_Init(folder.c_str(), "MEASUR");
        if (measures == CAT_OK) DBMeasur_Done();
        return systems == CAT_OK && measures == CAT_OK;
    }

    // Declared before session on purpose. Members are destroyed in reverse order, so the session
    // and the recorder in its kernel go first, while the vector they refer to still exists.
    std::vector<std::string> steps;
    RecordingSteps* recorder = nullptr;
    std::unique_ptr<KernelSession> session;
};

// One row of expected measurements, comparable and printable as a whole so that a failure shows
// all values. The ten members have the same type, so a swapped pair would compile: their order has
// to agree with the list in Read and with the tables in the tests.
struct Measures {
    int32_t stripe, service, length, meanHeight, meanLevel, maxDifference, highest, lowest, right,
        left;
    friend bool operator==(const Measures&, const Measures&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Measures& m) {
        return out << m.stripe << ": " << m.service << " " << m.length << " " << m.meanHeight << " "
                   << m.meanLevel << " " << m.maxDifference << " " << m.highest << " " << m.lowest
                   << " " << m.right << " " << m.left;
    }
};

// A stripe the kernel has no measurements of comes back with stripe number 0, which several tests
// below use as the sign that it was skipped or forgotten.
Measures Read(rigtest::TestHost& host, int32_t stripe) {
    const TStripeMeasureRec r = host.Measurements(stripe);
    return {r.Stripe_No,       r.Main_Service_No, r.WandLaenge,   r.DurchWandHoehe,
            r.DurchWandNiveau, r.MaxWandDistanz,  r.MaxWandHoehe, r.MinWandNiveau,
            r.Right_Offset,    r.Left_Offset};
}

// ---- measuring pass ------------------------------------------------------------------

TEST_F(DriverTest, MeasuringPassOfTheFourWallHouse) {
    OpenFile("four_wall_house.txt");
    Host().Rig(-1);

    // Log holds the questions and, indented, the answers with their results, whereas Calls holds
    // only the questions. The results are list indices: the placeholder takes index 0, so stripes
    // 1 to 4 land at 1 to 4, while the relations start at 0.
    EXPECT_THAT(
        Host().Log(),
        ElementsAre("AskForData 0 S $00 $00", "  putScaffolds(0,-1,0,0)=0",
                    "  putScaffolds(1,0,0,0)=1", "  putScaffolds(2,0,0,0)=2",
                    "  putScaffolds(3,0,2147483647,-2147483648)=3", "  putScaffolds(4,0,0,0)=4",
                    "AskForData 0 R $00 $00", "  putRelations(1,2)=0", "  putRelations(2,3)=1",
                    "  putRelations(3,4)=2", "  putRelations(4,1)=3", "GetStripe 1", "GetStripe 2",
                    "GetStripe 3", "GetStripe 4"));
    EXPECT_THAT(steps, IsEmpty());  // nothing prepared beyond the measurements

    // After a measuring pass both end offsets read kMaxInt, for stripe 3 too, although the program
    // sent markers for it. Only the re-rigging of stripe 3 further below reports real offsets, 732
    // and -10.
    const int32_t max = kMaxInt;
    const Measures expected[] = {
        {1, 116, 10000, 6000, 0, 6000, 6000, 0, max, max},
        {2, 116, 8000, 7500, 0, 9000, 9000, 0, max, max},
        {3, 116, 10000, 6000, 0, 6000, 6000, 0, max, max},  // markers arrive as 0
        {4, 116, 8000, 7500, 0, 9000, 9000, 0, max, max},
    };
    for (const Measures& m : expected) EXPECT_EQ(Read(Host(), m.stripe), m);
    EXPECT_TRUE(TablesClosed());
}

TEST_F(DriverTest, MeasuringPassOfTheLShapedBuilding) {
    OpenFile("l_shaped_building.txt");
    Host().Rig(-1);
    const int32_t max = kMaxInt;
    // The columns check each other. The greatest difference is highest minus lowest, for stripe 1
    // 6000 - (-600) = 6600. Mean height counts from the mean base level, so their sum is the mean
    // level of the top edge: 6200 - 200 = 6000.
    const Measures expected[] = {
        {1, 116, 12000, 6200, -200, 6600, 6000, -600, max, max},  // bent base
        {2, 116, 5000, 7350, -600, 8100, 7500, -600, max, max},   // small gable
        {3, 116, 7000, 6425, -425, 6600, 6000, -600, max, max},   // sloping base
        {4, -1, 5000, 7250, -250, 7250, 7000, -250, max, max},    // system 4 has no 1088 width
        {5, 116, 5000, 7125, -125, 7250, 7000, -250, max, max},
        {6, 116, 10000, 6500, 0, 7000, 7000, 0, max, max},  // steps down
    };
    for (const Measures& m : expected) EXPECT_EQ(Read(Host(), m.stripe), m);
}

TEST_F(DriverTest, AStripeTheKernelDoesNotHaveIsAnsweredWithNumberZero) {
    OpenFile("four_wall_house.txt");
    Host().Rig(-1);
    // The record serves both ways: its number selects the stripe on the way in and tells on the
    // way out whether there was an answer. The 77 is an arbitrary mark that shows the other
    // members are not written.
    TStripeMeasureRec rec{};
    rec.Stripe_No = 9;
    rec.WandLaenge = 77;
    Host().Kernel().GetStripeWallMeasurements(&rec);
    EXPECT_EQ(rec.Stripe_No, 0);
    EXPECT_EQ(rec.WandLaenge, 77);  // the rest untouched
}

// ---- full runs -------------------------------------------------------------------------

TEST_F(DriverTest, FullRunPreparesEveryStripeWithItsNeighbours) {
    OpenFile("four_wall_house.txt");
    std::vector<std::string> seen;
    // The neighbours belong to the stripe being worked on and change with the next one, so they
    // are noted during the run and compared afterwards.
    recorder->atCheck = [&](RunContext& c) {
        const RunState& run = c.run;
        const TRuestung& s = *run.CurrentStripe;
        seen.push_back(std::to_string(s.Stripe_No) + ": left " +
                       std::to_string(run.NbStripe[kLeft]->Stripe_No) + " right " +
                       std::to_string(run.NbStripe[kRight]->Stripe_No) + " short " +
                       std::to_string(run.NbShort[kLeft]) + std::to_string(run.NbShort[kRight]) +
                       std::to_string(s.KurzeBahn) + " bisher " + std::to_string(s.Art(4).Bisher));
    };
    Host().Rig(0);

    // Each stripe is fetched first, then its left and its right neighbour. The relations form a
    // ring, so stripe 1 has 4 on its left and stripe 4 has 1 on its right.
    EXPECT_THAT(Host().Calls(), ElementsAre("AskForData 0 S $00 $00", "AskForData 0 R $00 $00",  //
                                            "GetStripe 1", "GetStripe 4", "GetStripe 2",         //
                                            "GetStripe 2", "GetStripe 1", "GetStripe 3",         //
                                            "GetStripe 3", "GetStripe 2", "GetStripe 4",         //
                                            "GetStripe 4", "GetStripe 3", "GetStripe 1"));
    std::vector<std::string> perStripe;
    for (const char* n : {"1", "2", "3", "4"}) {
        for (const std::string step :
             {"CalcEndCorner %s left", "CalcEndCorner %s right", "CheckSettings %s",
              "SetEndClearances %s", "PlanLayout %s"}) {
            // Replaces the two characters %s by the stripe number: "CalcEndCorner %s left" becomes
            // "CalcEndCorner 2 left". Where %s ends the text, the second substr starts exactly at
            // the end and yields an empty string.
            perStripe.push_back(step.substr(0, step.find('%')) + n +
                                step.substr(step.find('%') + 2));
        }
    }
    perStripe.push_back("SearchEndVariants 0 1 0");  // from the placeholder, no final pass
    EXPECT_THAT(steps, ElementsAreArray(perStripe));
    EXPECT_THAT(seen, ElementsAre("1: left 4 right 2 short 000 bisher 131068",
                                  "2: left 1 right 3 short 000 bisher 131068",
                                  "3: left 2 right 4 short 000 bisher 131068",
                                  "4: left 3 right 1 short 000 bisher 131068"));
    const RunState& run = session->kernel.Run();
    // The bound is one kUnevaluated per stripe, 4 * 32767 = 131068, the same number the hook saw
    // in Bisher. RunBest still equal to it means that no layout was found, which is why the final
    // pass is missing from the steps.
    EXPECT_EQ(run.RunBound, 4 * kUnevaluated);
    EXPECT_EQ(run.RunBest, run.RunBound);
    EXPECT_EQ(run.TopLayer, 0);
    EXPECT_FALSE(run.InProgress);
    EXPECT_EQ(Model().StaircaseList, std::nullopt);  // only during a run
    EXPECT_EQ(Model().FindStripe(2)->TempRuestplan, 1);
    EXPECT_TRUE(TablesClosed());
}

TEST_F(DriverTest, TheFinalPassRunsOnceTheSearchFoundALayout) {
    OpenFile("four_wall_house.txt");
    // RunBest becomes 131067 against a bound of 131068; an improvement of one is enough for the
    // final pass.
    recorder->searchGain = 1;
    Host().Rig(0);
    EXPECT_THAT(RunSteps(), Contains("FinalPass"));
    EXPECT_EQ(steps.back(), "FinalPass");
}

TEST_F(DriverTest, AFailedSettingsCheckEndsTheRun) {
    OpenFile("four_wall_house.txt");
    // A false result ends the whole run and not just the stripe: stripe 2 is not checked and no
    // layer is searched, yet the tables are closed.
    recorder->checkResult = false;
    Host().Rig(0);
    EXPECT_THAT(RunSteps(), ElementsAre("CheckSettings 1"));
    EXPECT_TRUE(TablesClosed());
}

TEST_F(DriverTest, AStripeWithoutUsableBaysGetsNoLayout) {
    OpenFile("four_wall_house.txt");
    // The recorder writes the status into the run state during CheckSettings. Values 1 and 2 keep
    // the driver from calling PlanLayout for the stripe, 3 does not. The log is cleared per status
    // so that each run is judged alone.
    for (const uint8_t status : {1, 2, 3}) {
        steps.clear();
        recorder->layoutStatus = status;
        Host().Rig(0);
        const bool planned = std::find(steps.begin(), steps.end(), "PlanLayout 1") != steps.end();
        // The cast makes a failure print the number; a uint8_t would be printed as a character.
        EXPECT_EQ(planned, status == 3) << int(status);
    }
}

TEST_F(DriverTest, LayersAreWalkedUpwardsAndSearchedFromTheEntryBefore) {
    const std::string walls =
        "wall 1 begin=0,0 end=5000,0\nupper 0,3000 5000,3000\nlower 5000,0 0,0\n"
        "wall 2 begin=0,5000 end=5000,5000\nupper 0,3000 5000,3000\nlower 5000,0 0,0\n"
        "wall 3 begin=0,9000 end=5000,9000\nupper 0,3000 5000,3000\nlower 5000,0 0,0\n";
    // Stripes 1 and 2 stay in layer 0 and stripe 3 moves to layer 2, which leaves layer 1 empty
    // between them.
    const std::string settings =
        "defaults manufact=1 system=2 wall_distance=300\nlf Z H height=2000 width=732\n"
        "stripe 3 layer=2\n";
    Open(Fixture::Parse("placeholder layer=-1\n" + settings + walls));
    Host().Rig(0);
    // Layer 1 has no stripe; the search of layer 2 starts from stripe 2, the
    // last stripe of layer 0, with the bound of layer 0.
    EXPECT_THAT(RunSteps(), ElementsAre("CheckSettings 1", "CheckSettings 2",
                                        "SearchEndVariants 0 1 0", "AdjustBetweenLayers 0",
                                        "CheckSettings 3", "SearchEndVariants 2 1 65534"));

    steps.clear();
    // The first argument of the search is the list index just before the layer's first stripe.
    // Without the placeholder everything moves down by one, so layer 0 starts from -1 and layer 2
    // from 1. The sum stays 2 * 32767 = 65534, because it depends on the two stripes of layer 0
    // and not on indices.
    Open(Fixture::Parse(settings + walls));  // no placeholder
    Host().Rig(0);
    EXPECT_THAT(RunSteps(), ElementsAre("CheckSettings 1", "CheckSettings 2",
                                        "SearchEndVariants -1 1 0", "AdjustBetweenLayers 0",
                                        "CheckSettings 3", "SearchEndVariants 1 1 65534"));

    steps.clear();
    Host().Rig(-1);  // a measuring pass searches nothing
    EXPECT_THAT(steps, IsEmpty());
}

TEST_F(DriverTest, ModesBelowMinusOneRunInFullWithTheWholeTableName) {
    struct Case {
        int32_t mode;
        const char* name;
    };
    // The name is SCAFF_ plus the language as given, without a change of case. Only modes below -1
    // append .db.
    for (const Case c : {Case{-1, "SCAFF_DE"}, Case{0, "SCAFF_DE"}, Case{7, "SCAFF_DE"},
                         Case{-2, "SCAFF_DE.db"}, Case{-5, "SCAFF_DE.db"}}) {
        EXPECT_EQ(RiggingDriver::SystemTableName("DE", c.mode), c.name) << c.mode;
    }
    EXPECT_EQ(RiggingDriver::SystemTableName("en", 0), "SCAFF_en");

    OpenFile("four_wall_house.txt");
    // Proves that the longer name opens the table as well: no message appears and the layer is
    // searched as in mode 0.
    Host().Rig(-5);
    EXPECT_THAT(session->Messages(), IsEmpty());
    EXPECT_THAT(RunSteps(), Contains("SearchEndVariants 0 1 0"));
}

TEST_F(DriverTest, CornerAnglesMissingOrAtInternalConnectionsAreComputed) {
    Fixture fixture = KernelSession::FixtureFile("l_shaped_building.txt");
    // The last value is the corner angle in hundredths of a degree, and 0 means it is missing. The
    // next entry does carry an angle, 1, but is of kind I, so that value is replaced by the
    // computed 9000.
    fixture.relations.push_back({3, 4, {}, {}, {}, 0});
    fixture.relations.push_back({5, 6, 'I', {}, {}, 1});
    Open(std::move(fixture));
    std::map<int32_t, int32_t> internal;
    recorder->atCheck = [&](RunContext& c) {
        internal[c.run.CurrentStripe->Stripe_No] = c.run.CurrentStripe->AnzInternVerb;
    };
    Host().Rig(0);
    EXPECT_EQ(Relation(3, 4)->CornerAngle, 27000);  // the inside corner
    EXPECT_EQ(Relation(5, 6)->CornerAngle, 9000);
    EXPECT_EQ(Relation(1, 2)->CornerAngle, 9000);  // given by the program, kept
    // An internal connection counts only for the primary stripe of its relation: 5 gets one, 6
    // none.
    EXPECT_EQ(internal,
              (std::map<int32_t, int32_t>{{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 1}, {6, 0}}));
}

TEST_F(DriverTest, ACornerWithoutItsNeighbourStripeKeepsItsAngleUndefined) {
    // Wall 4 carries no scaffold, so the relation of its corner with wall 1
    // names a stripe the run does not have.
    Fixture fixture = KernelSession::FixtureFile("four_wall_house.txt");
    for (rigtest::WallEntry& wall : fixture.walls) {
        if (wall.rec.Wall_No == 4) wall.rec.Surround_by_Scaff = 0;
    }
    fixture.relations.push_back({4, 1, {}, {}, {}, 0});
    Open(std::move(fixture));
    // The trace lines reach the sink only while the debug output is not silent. That switch is
    // shared by the whole program, so it is set back right after the run, before an ASSERT could
    // leave the test early.
    common::TheDebugOutput().SetIsSilent(false);
    platform::MemoryTraceSink sink;
    Host().Rig(0);
    common::TheDebugOutput().SetIsSilent(true);
    ASSERT_NE(Relation(4, 1), nullptr);
    EXPECT_EQ(Relation(4, 1)->CornerAngle, 0);  // not measured against an empty record
    EXPECT_EQ(Relation(1, 2)->CornerAngle, 9000);
    EXPECT_THAT(sink.Lines(),
                Contains(HasSubstr("stripe 1: neighbour stripe 4 of its relation is not in the "
                                   "run; corner angle left undefined")));
}

TEST_F(DriverTest, InternalConnectionsAreCountedUpToThirty) {
    Fixture fixture = KernelSession::FixtureFile("four_wall_house.txt");
    // 100 to 130 inclusive gives 31 relations, one more than are counted. None of these stripes is
    // in the run, and the connections count all the same.
    for (int32_t other = 100; other <= 130; ++other)
        fixture.relations.push_back({1, other, 'I', {}, {}, 9000});
    Open(std::move(fixture));
    std::map<int32_t, int32_t> internal;
    recorder->atCheck = [&](RunContext& c) {
        internal[c.run.CurrentStripe->Stripe_No] = c.run.CurrentStripe->AnzInternVerb;
    };
    common::TheDebugOutput().SetIsSilent(false);
    platform::MemoryTraceSink sink;
    Host().Rig(0);
    common::TheDebugOutput().SetIsSilent(true);
    EXPECT_EQ(internal[1], 30);
    EXPECT_THAT(sink.Lines(),
                Contains(HasSubstr("stripe 1: 31 internal connections, counted as 30")));
    // The weight 2^(count - j) of the j-th connection corner stays within 32
    // bits; a corner beyond the counted ones weighs nothing.
    EXPECT_EQ(ConnectionWeight(3, 1), 4);
    EXPECT_EQ(ConnectionWeight(3, 3), 1);
    EXPECT_EQ(ConnectionWeight(3, 4), 0);
    EXPECT_EQ(ConnectionWeight(30, 0), int64_t{1} << 30);
    // A count above 30 is treated as 30, so 40 gives 2^30 and not 2^40, which would not fit into
    // 32 bits.
    EXPECT_EQ(ConnectionWeight(40, 0), int64_t{1} << 30);
}

TEST_F(DriverTest, CurvedAndClosedWallsSetRadiusAndEnds) {
    // The radius is the distance from centre to wall begin plus the stripe's distance. Wall 1: the
    // root of 5000² + 3000² is 5831, plus 300 gives 6131. Stripe 4, the one with manufact=5, is
    // forced and takes 5000 + 300 = 5300 instead of its own -100. Stripe 6 would get 5000 - 9000,
    // below zero, so its radius is 0 although the wall still counts as curved. Wall 3 begins and
    // ends at one point and is closed.
    Open(Fixture::Parse(R"(
defaults manufact=1 system=2 wall_distance=300
lf Z H height=2000 width=732
stripe 2 circle_distance=-400
stripe 4 manufact=5 circle_distance=-100
stripe 6 circle_distance=9000
wall 1 begin=0,0 end=10000,0 centre=5000,-3000 right_arc=1
wall 2 begin=0,5000 end=10000,5000 centre=5000,2000
wall 3 begin=0,20000 end=0,20000 centre=0,25000 right_arc=1
wall 4 begin=0,30000 end=8000,30000 centre=4000,27000 right_arc=1
wall 5 begin=0,40000 end=8000,40000
wall 6 begin=0,50000 end=8000,50000 centre=4000,47000
)"));
    std::vector<std::string> seen;
    recorder->atCheck = [&](RunContext& c) {
        const RunState& r = c.run;
        seen.push_back(std::to_string(r.CurrentStripe->Stripe_No) + ": radius " +
                       std::to_string(r.CurrentStripe->GeruestRadius) + " curved " +
                       std::to_string(r.Curved) + " closed " + std::to_string(r.Closed) +
                       " forced " + std::to_string(r.Forced));
    };
    Host().Rig(0);
    EXPECT_THAT(seen, ElementsAre("1: radius 6131 curved 1 closed 0 forced 0",  // 5831 + 300
                                  "2: radius 5431 curved 1 closed 0 forced 0",  // 5831 - 400
                                  "3: radius 5300 curved 1 closed 1 forced 0",
                                  "4: radius 5300 curved 1 closed 0 forced 1",
                                  "5: radius 0 curved 0 closed 0 forced 0",
                                  "6: radius 0 curved 1 closed 0 forced 0"));  // 5000 - 9000
    // The closed wall's ends are one point: no end-corner calculation.
    EXPECT_THAT(steps, Not(Contains(HasSubstr("CalcEndCorner 3"))));
    EXPECT_THAT(steps, Contains("CalcEndCorner 4 left"));
}

TEST_F(DriverTest, AClosedWallCopiesItsLeftSnapPointsToTheRightEnd) {
    Open(Fixture::Parse(R"(
defaults manufact=1 system=2 wall_distance=300
lf Z H height=2000 width=732
wall 3 begin=0,20000 end=0,20000 centre=0,25000 right_arc=1
)"));
    // Each left value is different, so a mix-up of points or coordinates would show. The 99s have
    // to be gone afterwards. The project can still be changed here because the kernel fetches the
    // stripe only during Rig.
    session->host.GetProject().stripes[3].LeftSnapMax = {11, 12};
    session->host.GetProject().stripes[3].LeftSnapInt = {13, 14};
    session->host.GetProject().stripes[3].LeftSnapMin = {15, 16};
    session->host.GetProject().stripes[3].RightSnapMax = {99, 99};
    session->host.GetProject().stripes[3].RightSnapMin = {99, 99};
    recorder->atCheck = [&](RunContext& c) {
        const RunState& r = c.run;
        EXPECT_EQ(r.StripeRec.RightSnapMax.X, 11);
        EXPECT_EQ(r.StripeRec.RightSnapInt.Y, 14);
        EXPECT_EQ(r.StripeRec.RightSnapMin.X, 15);
        EXPECT_EQ(r.InnerCorner, (Bool_Flag_Array{true, true}));
        EXPECT_EQ(r.CornerFlag, (Bool_Flag_Array{true, true}));
        EXPECT_EQ(r.OuterCorner, (Bool_Flag_Array{false, false}));
        EXPECT_FALSE(r.CurrentStripe->KurzeBahn);
        // Begin and end coincide and give no direction along the wall; the point expected here is
        // the centre of the arc from the fixture.
        EXPECT_EQ(r.WallDirTo, (TPoint{0, 25000}));
    };
    Host().Rig(0);
    // Guards the checks in the hook: had CheckSettings not been called for stripe 3, they would
    // not have run and the test would pass without testing anything.
    EXPECT_THAT(RunSteps(), Contains("CheckSettings 3"));
}

// ---- one stripe -------------------------------------------------------------------------

TEST_F(DriverTest, ReRiggingOneStripeAsksForItsBaysAndRunsTheFinalPass) {
    OpenFile("four_wall_house.txt");
    Host().Rig(3);
    // Only stripe 3 and its two neighbours are fetched, then its bays are asked for. A bay is
    // given by kind, width and end position: 3072, 6144, then 6144 + 1088 = 7232. The first entry
    // has width 0 and only marks the start, so four entries make three bays.
    EXPECT_THAT(
        Host().Log(),
        ElementsAre("AskForData 0 S $00 $00", "  putScaffolds(0,-1,0,0)=0",
                    "  putScaffolds(1,0,0,0)=1", "  putScaffolds(2,0,0,0)=2",
                    "  putScaffolds(3,0,732,-10)=3", "  putScaffolds(4,0,0,0)=4",
                    "AskForData 0 R $00 $00", "  putRelations(1,2)=0", "  putRelations(2,3)=1",
                    "  putRelations(3,4)=2", "  putRelations(4,1)=3", "GetStripe 3", "GetStripe 2",
                    "GetStripe 4", "AskForData 3 F $00 $00", "  putFields( ,0,0)=0",
                    "  putFields(S,3072,3072)=1", "  putFields(S,3072,6144)=2",
                    "  putFields(A,1088,7232)=3"));
    // Four prescribed entries: the planner is not needed.
    EXPECT_THAT(steps, ElementsAre("CalcEndCorner 3 left", "CalcEndCorner 3 right",
                                   "CheckSettings 3", "SetEndClearances 3", "FinalPass"));
    // The variant follows from the signs of the end offsets the program sent, 732 on the right and
    // -10 on the left: positive right and negative left is variant 3. The bays are stored under
    // that variant.
    const TRuestung& stripe = *Model().FindStripe(3);
    EXPECT_EQ(stripe.Ruestplan, 3);  // left end offset negative
    EXPECT_EQ(stripe.TempRuestplan, 3);
    EXPECT_EQ(stripe.Art(3).AnzFeld, 3);
    ASSERT_EQ(stripe.Art(3).RahmenColl.size(), 4u);
    EXPECT_EQ(stripe.Art(3).RahmenColl[3].Art, 'A');
    EXPECT_EQ(stripe.Art(3).RahmenColl[3].Pos, 7232);
    EXPECT_EQ(session->kernel.Run().Selection, 3);
    EXPECT_EQ(stripe.Art(1).Bisher, 0);  // only a full run sets the bound

    const Measures m = Read(Host(), 3);
    EXPECT_EQ(m.right, 732);
    EXPECT_EQ(m.left, -10);
}

TEST_F(DriverTest, OneDepthStartAloneLetsThePlannerLayTheStripe) {
    Fixture fixture = KernelSession::FixtureFile("four_wall_house.txt");
    // A lone start entry describes no bay, so it does not count as a prescribed layout and the
    // planner is called.
    fixture.stripes[3].fields = {{' ', 0, 0}};
    Open(std::move(fixture));
    Host().Rig(3);
    EXPECT_THAT(steps, Contains("PlanLayout 3"));
}

TEST_F(DriverTest, AStripeNumberGivenTwiceReRigsTheLaterEntry) {
    OpenFile("four_wall_house.txt");
    Host().afterAnswer = [&](const rigtest::CallbackEvent& e) {
        // After the program's own answers: stripe 2 again, at index 5.
        if (e.question == 'S') {
            Host().Kernel().putScaffolds(2, 0, 0, 0);
        }
    };
    Host().Rig(2);
    // Selection is an index into the stripe list, not a stripe number. Indices 2 and 5 both hold
    // stripe 2, and the later one is taken.
    EXPECT_EQ(session->kernel.Run().Selection, 5);
    EXPECT_THAT(RunSteps(), ElementsAre("CheckSettings 2", "FinalPass"));
}

TEST_F(DriverTest, ReRiggingAStripeThatIsNotSuppliedRigsNothing) {
    OpenFile("four_wall_house.txt");
    // Whether stripe 7 exists is known only after the program has answered, so both questions are
    // asked before the message appears. No stripe is fetched.
    Host().Rig(7);
    EXPECT_THAT(Host().Calls(), ElementsAre("AskForData 0 S $00 $00", "AskForData 0 R $00 $00"));
    EXPECT_THAT(steps, IsEmpty());
    EXPECT_THAT(session->Messages(),
                ElementsAre("Fehler bei Rüstung|Rüstbahn 7" + std::string(kTail)));
    EXPECT_TRUE(TablesClosed());
}

TEST_F(DriverTest, ReRiggingTheFirstEntryRigsNothing) {
    Fixture fixture = KernelSession::FixtureFile("four_wall_house.txt");
    fixture.placeholderLayer.reset();  // stripe 1 becomes the first entry
    Open(std::move(fixture));
    // Stripe 1 now sits at index 0, which the driver does not accept as a selection. Stripe 2 at
    // index 1 is re-rigged as usual.
    Host().Rig(1);
    EXPECT_THAT(steps, IsEmpty());
    EXPECT_EQ(session->Messages().size(), 1u);
    Host().Rig(2);
    EXPECT_THAT(RunSteps(), ElementsAre("CheckSettings 2", "FinalPass"));
}

// ---- failures ---------------------------------------------------------------------------

TEST_F(DriverTest, AnUnusableSystemTableShowsTheMessageAndForgetsTheLastRun) {
    OpenFile("four_wall_house.txt");
    Host().Rig(-1);
    // Makes sure the first run left measurements; otherwise the 0 expected at the end would prove
    // nothing.
    ASSERT_EQ(Read(Host(), 1).stripe, 1);
    Host().ClearLog();

    Host().SetCatalogue("/nonexistent/catalogue");
    Host().Rig(-1);
    EXPECT_THAT(Host().Log(), IsEmpty());  // not even a question
    EXPECT_THAT(
        session->Messages(),
        ElementsAre("Fehler bei Rüstung|Gerüstsystem-Tabelle SCAFF_DE" + std::string(kTail)));
    EXPECT_EQ(Read(Host(), 1).stripe, 0);  // no answer from the earlier run
}

TEST_F(DriverTest, AnEmptyStripeAnswerWorksOnNoLayer) {
    // The only wall carries no scaffold and there is no placeholder, so the stripe list stays
    // empty. TopLayer is then -1, whereas a run whose stripes all lie in layer 0 ends with 0.
    Open(Fixture::Parse("wall 1 begin=0,0 end=5000,0 scaffold=0\n"));
    Host().Rig(0);
    EXPECT_THAT(Host().Calls(), ElementsAre("AskForData 0 S $00 $00", "AskForData 0 R $00 $00"));
    EXPECT_THAT(steps, IsEmpty());
    EXPECT_EQ(session->kernel.Run().TopLayer, -1);
}

TEST_F(DriverTest, StripesWithoutNumberOrMainFieldAreSkipped) {
    Fixture fixture = KernelSession::FixtureFile("four_wall_house.txt");
    // Gives stripe 2 settings of its own as a copy of the defaults, so that the main field can be
    // removed for this stripe alone.
    fixture.stripes[2] = fixture.defaults;
    fixture.stripes[2].lf.erase({'Z', 'H'});  // no main field: the record keeps zeros
    Open(std::move(fixture));
    Host().afterAnswer = [&](const rigtest::CallbackEvent& e) {
        // After the program's own answers: a stripe it has no settings of.
        if (e.question == 'S') {
            Host().Kernel().putScaffolds(9, 0, 0, 0);
        }
    };
    common::TheDebugOutput().SetIsSilent(false);
    platform::MemoryTraceSink sink;
    Host().Rig(-1);
    common::TheDebugOutput().SetIsSilent(true);

    EXPECT_EQ(Read(Host(), 1).length, 10000);
    EXPECT_EQ(Read(Host(), 2).stripe, 0);
    EXPECT_EQ(Read(Host(), 3).length, 10000);  // not carried from stripe 2
    EXPECT_EQ(Read(Host(), 9).stripe, 0);
    EXPECT_THAT(sink.Lines(), Contains(AllOf(HasSubstr("stripe 2 skipped"),
                                             HasSubstr("main field height 0 and width 0"))));
    EXPECT_THAT(sink.Lines(), Contains(HasSubstr("stripe 9 skipped: the program's record has "
                                                 "number 0")));

    steps.clear();
    // The full run skips the same stripes as the measuring pass: the hook adds stripe 9 again, and
    // neither 2 nor 9 reaches CheckSettings. The layer is still searched, from the placeholder at
    // index 0.
    Host().Rig(0);
    EXPECT_THAT(RunSteps(), ElementsAre("CheckSettings 1", "CheckSettings 3", "CheckSettings 4",
                                        "SearchEndVariants 0 1 0"));
}

}  // namespace
}  // namespace bravik
