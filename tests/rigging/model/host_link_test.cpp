/*
 * Checks the link between the model and a host program reached through registered callbacks. The
 * fake callbacks and the recording store write to one shared log, so a test can compare the order
 * of calls across both. Results go to the store first and then to the callback. Questions run the
 * other way: the link sets a target list in the model, the callback fills it through the model's
 * Put methods, and the target is null again afterwards.
 */
#include "rigging/model/host_link.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/debug_output.h"
#include "platform/base/trace_sink.h"

namespace bravik {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The callbacks are plain functions with no context argument, so they reach the running fixture's
// log through this pointer. It is null outside SetUp and TearDown, and a callback made then would
// dereference null.
std::vector<std::string>* g_log = nullptr;

uint8_t PutField(const TFieldRec* rec) {
    g_log->push_back("host field " + std::to_string(rec->ColumnNo));
    return 1;
}
// Returns 0 where PutField returns 1, so a test can tell that the link hands back the callback's
// own answer.
uint8_t PutComp(const TCompRec* rec) {
    g_log->push_back("host comp " + std::to_string(rec->ServiceNo));
    return 0;
}
// Logs the width before writing to the record, which reveals what the link passed in.
uint8_t GetStripe(int32_t no, TStripeRec* rec) {
    g_log->push_back("host stripe " + std::to_string(no) + " width " +
                     std::to_string(rec->Width_ZH));
    rec->Stripe_No = no;
    return 1;
}
uint8_t AskForData(int32_t, char, char, uint8_t) {
    g_log->push_back("host ask");
    return 1;
}

class RecordingStore final : public ResultStore {
public:
    void AddField(const TFieldRec& rec) override {
        g_log->push_back("store field " + std::to_string(rec.ColumnNo));
    }
    void AddComp(const TCompRec& rec) override {
        g_log->push_back("store comp " + std::to_string(rec.ServiceNo));
    }
    void Clear() override {}
    void WriteBracketResults() override {}
};

class HostLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log = &log;
        // The setting belongs to a shared object and would outlast the test, so TearDown silences
        // it again.
        common::TheDebugOutput().SetIsSilent(false);
    }
    void TearDown() override {
        common::TheDebugOutput().SetIsSilent(true);
        g_log = nullptr;
    }
    void RegisterAll() {
        // The cast removes the signature, so the compiler cannot check that a number goes with the
        // right function type. A wrong pairing would only show when the link makes the call.
        link.SetCallback(1, reinterpret_cast<void*>(&PutField));
        link.SetCallback(2, reinterpret_cast<void*>(&PutComp));
        link.SetCallback(3, reinterpret_cast<void*>(&GetStripe));
        link.SetCallback(4, reinterpret_cast<void*>(&AskForData));
    }

    std::vector<std::string> log;
    InputModel model;
    RecordingStore store;
    // Members are built in the order of declaration, so model and store must stay above the link
    // that refers to them.
    HostLink link{model, store};
};

TEST_F(HostLinkTest, OnlyTheKnownCallbackKindsAreKept) {
    EXPECT_FALSE(link.SetCallback(8, reinterpret_cast<void*>(&PutField)));
    EXPECT_FALSE(link.SetCallback(0, reinterpret_cast<void*>(&PutField)));
    EXPECT_TRUE(link.SetCallback(5, reinterpret_cast<void*>(&PutField)));
    EXPECT_TRUE(link.SetCallback(99, reinterpret_cast<void*>(&PutField)));
    // Kinds 5 and 99 are accepted but do not count as required; adding 1 to 4 completes the set,
    // and clearing 3 alone breaks it again.
    EXPECT_FALSE(link.HasRequiredCallbacks());
    RegisterAll();
    EXPECT_TRUE(link.HasRequiredCallbacks());
    link.SetCallback(3, nullptr);  // a later call replaces
    EXPECT_FALSE(link.HasRequiredCallbacks());
    TStripeRec rec{};
    // With its callback cleared, the question fails instead of calling through null.
    EXPECT_FALSE(link.GetStripe(2, rec));
}

TEST_F(HostLinkTest, ResultsGoToTheStoreBeforeTheProgramAndAreTraced) {
    RegisterAll();
    platform::MemoryTraceSink sink;
    TFieldRec field{};
    field.StripeNo = 1;
    field.ColumnNo = 3;
    field.LevelNo = -1;
    TCompRec comp{};
    comp.StripeNo = 1;
    comp.ServiceNo = 116;
    EXPECT_TRUE(link.PutField(field));
    EXPECT_FALSE(link.PutComp(comp));  // the program's answer is passed on
    EXPECT_THAT(log,
                ElementsAre("store field 3", "host field 3", "store comp 116", "host comp 116"));
    const std::vector<std::string> lines = sink.Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_THAT(lines[0], HasSubstr(" > PutField (1,0,3,-1)"));
    // The match is case-sensitive: the closing line has a small f in Putfield, unlike the opening
    // one.
    EXPECT_THAT(lines[1], HasSubstr(" < Putfield"));
    EXPECT_THAT(lines[2], HasSubstr(" > PutComp (1,0,0,0,116)"));
    EXPECT_THAT(lines[3], HasSubstr(" < PutComp"));
}

TEST_F(HostLinkTest, GetStripeHandsOverAZeroedRecord) {
    RegisterAll();
    platform::MemoryTraceSink sink;
    TStripeRec rec{};
    rec.Width_ZH = 732;  // left from the stripe read before
    EXPECT_TRUE(link.GetStripe(4, rec));
    EXPECT_THAT(log, ElementsAre("host stripe 4 width 0"));
    EXPECT_THAT(sink.Lines(),
                ElementsAre(HasSubstr(" > GetStripe NO=4"), HasSubstr(" < GetStripe")));
}

TEST_F(HostLinkTest, QuestionsAreTracedByTheirLetters) {
    struct Case {
        char kind, subKind;
        uint8_t flag;
        const char* name;
    };
    // Letters appear as themselves and other values as $ with two hex digits. The characters @
    // (40) and { (7B) lie just outside A to Z and a to z, so they test both edges. The value FF
    // must stay two digits even where char is signed.
    const Case cases[] = {
        {'S', 0, 0, "AskForData (S$00$00)"},     {'L', 'U', 0, "AskForData (LU$00)"},
        {'L', 'S', 1, "AskForData (LS$01)"},     {'E', 'A', 'H', "AskForData (EAH)"},
        {'@', '{', 'z', "AskForData ($40$7Bz)"}, {'A', '\xFF', 122, "AskForData (A$FFz)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HostLink::AskTraceName(c.kind, c.subKind, c.flag), c.name);

    RegisterAll();
    platform::MemoryTraceSink sink;
    link.AskForData(0, 'L', 'U', 0);
    EXPECT_THAT(sink.Lines(), ElementsAre(HasSubstr(" > AskForData (LU$00)"),
                                          HasSubstr(" < AskForData (LU$00)")));
}

TEST_F(HostLinkTest, AQuestionOpensItsListOnlyWhileItIsAsked) {
    int32_t answer = 0;
    // A lambda that becomes a plain function pointer cannot capture, so the model and the answer
    // are passed through statics that are set anew on each run.
    static InputModel* s_model = nullptr;
    static int32_t* s_answer = nullptr;
    s_model = &model;
    s_answer = &answer;
    const auto ask = +[](int32_t, char kind, char, uint8_t) -> uint8_t {
        PutResult why{};
        // The letter in kind tells which question is pending, and so which Put method has a
        // target.
        if (kind == 'L') *s_answer = s_model->PutLengths(2572, 1, why);
        if (kind == 'F') *s_answer = s_model->PutFields('S', 2000, 500, why);
        if (kind == 'A') *s_answer = s_model->PutStaircases(3000, why);
        if (kind == 'E') *s_answer = s_model->PutExtensions('K', 1, 2, 3, why);
        return 1;
    };
    link.SetCallback(4, reinterpret_cast<void*>(ask));
    platform::MemoryTraceSink sink;

    model.LengthListS.emplace_back(1, 1, 1);  // emptied before the question
    link.AskLengths(2, 'S', 0);
    // Index 0 shows that the old entry was removed before the callback ran, not after it.
    EXPECT_EQ(answer, 0);
    ASSERT_EQ(model.LengthListS.size(), 1u);
    EXPECT_EQ(model.LengthListS[0].Wert, 2572);
    EXPECT_FALSE(link.AskLengths(2, 'Q', 0));  // no list of that kind

    // The caller's list is emptied as well: only the field at position 500 remains.
    FieldList fields{{'A', 1, 1}};
    link.AskFields(2, fields);
    EXPECT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].Pos, 500);

    link.AskStaircases(2);
    ASSERT_TRUE(model.StaircaseList.has_value());
    EXPECT_EQ(model.StaircaseList->size(), 1u);

    ExtensionList extensions;
    link.AskExtensions(2, 'Z', 'A', extensions);
    EXPECT_EQ(extensions.size(), 1u);

    // A target left set would let a late answer into a list, perhaps a local one that no longer
    // exists.
    EXPECT_EQ(model.LengthTarget, nullptr);
    EXPECT_EQ(model.FieldTarget, nullptr);
    EXPECT_EQ(model.StaircaseTarget, nullptr);
    EXPECT_EQ(model.ExtensionTarget, nullptr);
}

}  // namespace
}  // namespace bravik
