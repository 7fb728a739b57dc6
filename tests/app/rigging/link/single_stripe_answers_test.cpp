// What the link sends the kernel when one stripe is re-rigged and when all
// are: the stripes' end markers turned into distances, the relations' corner
// angles in whole degrees, and the allowed lengths from the catalogue's
// measure table, also when the table is open already.
#include <dlfcn.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/catalogue/catalogue.h"
#include "tests/app/rigging/link/link_fixture.h"

// ------------------------------------------------ what the kernel is sent
//
// These definitions sit in front of the library's exports and pass every
// call on, so the test sees what the kernel was given.

namespace {

struct SentScaffold {
    int32_t stripe, layer, right, left;
};
std::vector<SentScaffold> g_scaffolds;
std::vector<int32_t> g_cornerAngles;
// The lengths of the last answer to each "L" question, by length kind.
std::map<char, std::vector<int32_t>> g_lengths;
std::vector<int32_t>* g_answer = nullptr;

uint8_t ObserveAskForData(int32_t stripe, char kind, char subKind, uint8_t flag) {
    g_answer = nullptr;
    if (kind == 'L') {
        g_answer = &g_lengths[subKind];
        g_answer->clear();
    }
    return AskForData(stripe, kind, subKind, flag);
}

template <typename F>
F KernelExport(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int32_t putScaffolds(int32_t Stripe_No, int32_t Layer_No, int32_t Right_Offset,
                                int32_t Left_Offset) {
    using Put = int32_t (*)(int32_t, int32_t, int32_t, int32_t);
    static const Put put = KernelExport<Put>("putScaffolds");
    g_scaffolds.push_back({Stripe_No, Layer_No, Right_Offset, Left_Offset});
    return put(Stripe_No, Layer_No, Right_Offset, Left_Offset);
}

extern "C" int32_t putRelations(const TRelationRec* Rec) {
    using Put = int32_t (*)(const TRelationRec*);
    static const Put put = KernelExport<Put>("putRelations");
    g_cornerAngles.push_back(Rec->CornerAngle);
    return put(Rec);
}

extern "C" int32_t putLengths(int32_t Wert, int32_t Ankerraster) {
    using Put = int32_t (*)(int32_t, int32_t);
    static const Put put = KernelExport<Put>("putLengths");
    if (g_answer != nullptr) g_answer->push_back(Wert);
    return put(Wert, Ankerraster);
}

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

}  // namespace

class SingleStripeAnswersTest : public RiggingLinkTest {
protected:
    void SetUp() override {
        RiggingLinkTest::SetUp();
        g_scaffolds.clear();
        g_cornerAngles.clear();
        g_lengths.clear();
        setRuestungCallback(BRAVIK_CALLBACK_ASK_FOR_DATA,
                            reinterpret_cast<void*>(&ObserveAskForData));
    }
    void TearDown() override {
        RegisterRiggingCallbacks();
        RiggingLinkTest::TearDown();
    }
    // The putScaffolds call of stripe n in the last run.
    SentScaffold Sent(int32_t n) const {
        for (const SentScaffold& s : g_scaffolds)
            if (s.stripe == n) return s;
        ADD_FAILURE() << "stripe " << n << " not sent";
        return {};
    }
};

TEST_F(SingleStripeAnswersTest, EndMarkersBecomeDistancesOnlyWhenOneStripeIsReRigged) {
    ASSERT_EQ(doc->m_Stripes.GetCount(), 4);
    // Stripe 2: far snap point 250 mm from the intersection (150, 200);
    // start marked "min" with its scaffold starting at (500, 250), 142.8 mm
    // from the start's intersection (truncated).
    TStripe& two = *doc->GetStripe(2);
    two.RightOverstand = kMax;
    two.RightSnapMax = {two.RightSnapInt.x + 150, two.RightSnapInt.y + 200};
    two.LeftOverstand = kMin;
    two.LeftSnapInt = {400, 148};
    two.Scaffold = std::make_unique<TScaffold>();
    two.Scaffold->X_Abs = 0.5f;
    two.Scaffold->Z_Abs = 0.25f;
    // Stripe 3: the max point on the intersection counts as 10; a start
    // marker without a scaffold goes as it is.
    TStripe& three = *doc->GetStripe(3);
    three.RightOverstand = kMax;
    three.RightSnapMax = three.RightSnapInt;
    three.LeftOverstand = kMax;
    three.Scaffold.reset();
    // Stripe 4: the min point 3 mm away, at least 10.
    TStripe& four = *doc->GetStripe(4);
    four.RightOverstand = kMin;
    four.RightSnapMin = {four.RightSnapInt.x + 3, four.RightSnapInt.y};
    four.LeftOverstand = 120;

    ASSERT_TRUE(RunRigging(*doc, 1));
    ASSERT_GE(g_scaffolds.size(), 5u);
    EXPECT_EQ(g_scaffolds.front().stripe, 0);  // the project's defaults first
    EXPECT_EQ(g_scaffolds.front().right, 0);
    EXPECT_EQ(g_scaffolds.front().left, 0);
    struct Case {
        int32_t stripe, right, left;
    } const single[] = {{2, 250, -142}, {3, 10, kMax}, {4, -10, 120}};
    for (const Case& c : single) {
        EXPECT_EQ(Sent(c.stripe).right, c.right) << c.stripe;
        EXPECT_EQ(Sent(c.stripe).left, c.left) << c.stripe;
    }

    // A run of all stripes sends the markers as stored.
    g_scaffolds.clear();
    doc->m_bScaffoldExists = false;
    ASSERT_TRUE(RunRigging(*doc, 0));
    const Case all[] = {{2, kMax, kMin}, {3, kMax, kMax}, {4, kMin, 120}};
    for (const Case& c : all) {
        EXPECT_EQ(Sent(c.stripe).right, c.right) << c.stripe;
        EXPECT_EQ(Sent(c.stripe).left, c.left) << c.stripe;
    }
}

TEST_F(SingleStripeAnswersTest, CornerAnglesGoInWholeDegrees) {
    ASSERT_GE(doc->GetRelationCount(), 2);
    doc->GetRelationAt(0)->CornerAngle = 89.9f;
    doc->GetRelationAt(1)->CornerAngle = -135.99f;
    ASSERT_TRUE(RunRigging(*doc, 1));
    ASSERT_GE(g_cornerAngles.size(), 2u);
    EXPECT_EQ(g_cornerAngles[0], 8900);
    EXPECT_EQ(g_cornerAngles[1], -13500);
}

TEST_F(SingleStripeAnswersTest, LengthsComeFromTheMeasureTableWhichStaysAsItWasFound) {
    // The measure table's lengths of manufacturer 1, system 2 per kind, in
    // the catalogue's order (the link's catalogue.sql).
    const std::map<char, std::vector<int32_t>> catalogue = {{'U', {6144, 5144}},
                                                            {'S', {3072, 2572, 2072}},
                                                            {'R', {2572, 1572, 732}},
                                                            {'E', {3072, 2572}},
                                                            {'K', {1088, 732}}};
    ASSERT_TRUE(RunRigging(*doc, 0));  // the stripes get bays to re-rig
    const std::string folder = RiggingCatalogueFolder().string();

    // Closed before: the answer opens the table and closes it again.
    g_lengths.clear();
    ASSERT_TRUE(RunRigging(*doc, 1));
    EXPECT_EQ(g_lengths, catalogue);
    ASSERT_EQ(DBMeasur_Init(folder.c_str(), "Measur"), CAT_OK);

    // Open before: the same lengths, and the table is still open afterwards.
    g_lengths.clear();
    ASSERT_TRUE(RunRigging(*doc, 1));
    EXPECT_EQ(g_lengths, catalogue);
    EXPECT_EQ(DBMeasur_Init(folder.c_str(), "Measur"), CAT_ALREADY_OPEN);
    DBMeasur_Done();
}
