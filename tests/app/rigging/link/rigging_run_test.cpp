// The document sent to the real kernel: the measuring pass and a full run,
// with the kernel's questions and placements observed on their way through
// the link's callbacks.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/app/rigging/link/link_fixture.h"

namespace {

struct Observed {
    std::vector<std::string> questions;  // kind, subkind, flag letter
    int fields = 0;
    int comps = 0;
    int callsDuringMeasuring = 0;
    int stripeRecordsRefused = 0;
};
Observed g_observed;

uint8_t ObservePutField(const TFieldRec* rec) {
    ++g_observed.fields;
    if (MeasuringPass) ++g_observed.callsDuringMeasuring;
    const uint8_t ok = PutField(rec);
    if (!ok) ++g_observed.stripeRecordsRefused;
    return ok;
}

uint8_t ObservePutComp(const TCompRec* rec) {
    ++g_observed.comps;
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
    // Per stripe: staircases, then the length kinds, then the extensions of
    // every level and field kind, then the prescribed bays.
    const std::string order = "ALEF";
    size_t last = 0;
    int stripesAsked = 0;
    for (size_t i = 2; i < q.size(); ++i) {
        const size_t rank = order.find(q[i][0]);
        ASSERT_NE(rank, std::string::npos) << q[i];
        if (q[i][0] == 'A') {
            ++stripesAsked;
        } else {
            EXPECT_GE(rank, last) << "question " << q[i] << " after " << q[i - 1];
        }
        last = rank;
    }
    EXPECT_EQ(stripesAsked, 4);

    // Every stripe got its scaffold; what the kernel placed went through the
    // storage callbacks without a refusal.
    for (const TStripe* stripe : doc->m_Stripes.Elements()) {
        ASSERT_NE(stripe->Scaffold, nullptr) << stripe->Wall_No;
        EXPECT_GT(doc->GetStripeSettings(stripe->Wall_No)->WandLaenge, 0);
    }
    EXPECT_EQ(g_observed.stripeRecordsRefused, 0);
    EXPECT_EQ(g_observed.callsDuringMeasuring, 0);
    int components = 0;
    for (const TStripe* stripe : doc->m_Stripes.Elements()) {
        const TScaffold& scaffold = *stripe->Scaffold;
        for (int d = 0; d < scaffold.Depths.GetSize(); ++d) {
            const TDepth& depth = *scaffold.Depths[d];
            for (int c = 0; c < depth.Columns.GetSize(); ++c) {
                const TColumn& column = *depth.Columns[c];
                for (int l = 0; l < column.Levels.GetSize(); ++l) {
                    components += column.Levels[l]->Components.GetSize();
                }
            }
        }
    }
    EXPECT_EQ(components, g_observed.comps);
    EXPECT_EQ(doc->m_Constructions.GetSize() > 0, g_observed.comps > 0);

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
    if (g_observed.fields == 0) {
        // Nothing placed again: the old grid stays, emptied of components.
        ASSERT_EQ(rigged.Depths.GetSize(), 1);
        EXPECT_EQ(rigged.GetLevel(0, 1, 0)->Components.GetSize(), 0);
        EXPECT_FLOAT_EQ(rigged.Depths[0]->Marker, kUndefinedDepthMarker);
    }
    EXPECT_EQ(other.LeftOverstand, otherLeft);
    EXPECT_EQ(other.RightOverstand, otherRight);
    // The existing bays of the stripe are prescribed.
    EXPECT_NE(std::find(g_observed.questions.begin(), g_observed.questions.end(), "F1"),
              g_observed.questions.end())
        << ::testing::PrintToString(g_observed.questions) << " "
        << ::testing::PrintToString(Messages());
    EXPECT_EQ(g_observed.stripeRecordsRefused, 0);
}
