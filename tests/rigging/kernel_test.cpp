// The kernel behind its exports: refusals, guards and files.
#include "rigging/kernel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/debug_output.h"
#include "platform/base/files.h"
#include "platform/base/trace_sink.h"
#include "platform/catalogue/catalogue.h"
#include "rigging/model/walls_file.h"
#include "tests/rigging/driver/session.h"

namespace bravik {
namespace {

using rigtest::CallbackEvent;
using rigtest::KernelSession;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Captures the kernel's trace lines for the life of a test.
class TraceCapture {
public:
    // The member sink_ is built before this body runs and destroyed after the destructor's body,
    // so the output is only let through while there is a sink.
    TraceCapture() { common::TheDebugOutput().SetIsSilent(false); }
    ~TraceCapture() { common::TheDebugOutput().SetIsSilent(true); }
    std::vector<std::string> Lines() const { return sink_.Lines(); }

private:
    platform::MemoryTraceSink sink_;
};

// Stands in for the kernel's store and writes the name of each call into a vector the test owns.
// The kernel takes the store over by unique_ptr, so the test reads the order of calls from that
// vector and not from the store.
class RecordingStore final : public ResultStore {
public:
    explicit RecordingStore(std::vector<std::string>& log) : log_(log) {}
    void AddField(const TFieldRec&) override { log_.push_back("field"); }
    void AddComp(const TCompRec&) override { log_.push_back("comp"); }
    void Clear() override {
        log_.push_back("clear");
        // The name is logged before the throw, so a clear that fails still counts as a call.
        if (throwOnClear) throw std::runtime_error("store broken");
    }
    void WriteBracketResults() override { log_.push_back("write"); }
    bool throwOnClear = false;

private:
    std::vector<std::string>& log_;
};

// Probes by opening: the result is true only if both inits return CAT_OK. Both are tried even when
// the first fails, and each one that succeeds is paired with its Done, so the probe itself leaves
// neither table open.
bool TablesClosed() {
    const std::string folder = rigtest::TestCatalogue().string();
    const int32_t systems = DBScaf_X_Init(folder.c_str(), "SCAFF_DE");
    if (systems == CAT_OK) DBScaf_X_Done();
    const int32_t measures = DBMeasur_Init(folder.c_str(), "MEASUR");
    if (measures == CAT_OK) DBMeasur_Done();
    return systems == CAT_OK && measures == CAT_OK;
}

// Binary mode keeps line endings as they are, so a comparison is byte for byte. A file that can't
// be opened yields an empty string, not an error.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Kernel, AnswersOutsideTheirQuestionAreIgnored) {
    Kernel kernel;
    TraceCapture trace;
    EXPECT_EQ(kernel.PutLengths(3072, 1), -1);
    EXPECT_EQ(kernel.PutExtensions('R', 1, 2, 300), -1);
    EXPECT_EQ(kernel.PutFields('S', 3072, 0), -1);
    EXPECT_EQ(kernel.PutStaircases(3000), -1);
    EXPECT_EQ(kernel.PutScaffolds(1, 0, 0, 0), -1);
    EXPECT_TRUE(kernel.Model().StripeList.empty());
    const auto lines = trace.Lines();
    for (const char* what :
         {"putLengths", "putExtensions", "putFields", "putStaircases", "putScaffolds"}) {
        // AllOf ties both parts to the same trace line: an error marker on one line and the name
        // on another would not match.
        EXPECT_THAT(lines, Contains(AllOf(
                               HasSubstr(" E | "),
                               HasSubstr(std::string(what) + " outside its AskForData question"))));
    }
}

TEST(Kernel, OutOfRangeInputIsRefusedAndTraced) {
    Kernel kernel;
    TraceCapture trace;
    TWallRec wall{};
    wall.Wall_No = 1;
    // One beyond the limit of 10000000. A refused wall does not become the current one, which is
    // why the point that follows has no wall to join.
    wall.Wall_End = {10000001, 0};
    kernel.PutWall(&wall);
    const TWallPointRec point{1, 0, 3000, 0, 0, 0, 0, 0, 0, 0};
    kernel.PutWallPoint(&point);  // no current wall: dropped
    EXPECT_TRUE(kernel.Model().WallList.empty());
    kernel.Model().StripeTarget = &kernel.Model().StripeList;  // as inside the "S" question
    EXPECT_EQ(kernel.PutScaffolds(1, 0, -10000001, 0), -1);
    // The limit itself is still accepted: -10000000 passes where -10000001 was refused just
    // before. The fourth argument takes kMaxInt without being refused, so that limit does not
    // apply to it.
    EXPECT_EQ(kernel.PutScaffolds(1, 0, -10000000, kMaxInt), 0);
    const TRelationRec relation{1, 2, 'E', 'B', 'D', 0, {0, 0}, {0, -20000000}, 0, 4500};
    EXPECT_EQ(kernel.PutRelations(&relation), -1);
    EXPECT_THAT(trace.Lines(), Contains(HasSubstr("putWall(1): coordinate out of range")));
    EXPECT_THAT(trace.Lines(), Contains(HasSubstr("putScaffolds: value out of range")));
    EXPECT_THAT(trace.Lines(), Contains(HasSubstr("putRelations: value out of range")));
}

TEST(Kernel, NullRecordsAreIgnored) {
    Kernel kernel;
    kernel.PutWall(nullptr);
    kernel.PutWallPoint(nullptr);
    kernel.PutWallRect(nullptr);
    kernel.GetStripeWallMeasurements(nullptr);
    EXPECT_EQ(kernel.PutRelations(nullptr), -1);
    // A null folder gives 0 whatever length comes with it, and the catalogue folder keeps its
    // value ".".
    EXPECT_EQ(kernel.SetMainPathScaf(nullptr, 5), 0);
    EXPECT_EQ(kernel.Model().CatalogueFolder, ".");
}

// An offset of 0 is answered with an extreme value whose sign depends on Ruestplan: the right one
// is kMinInt for 2 and 4, the left one for 3 and 4, otherwise kMaxInt. Offsets that are set, such
// as 250 and -30 under plan 4, come back unchanged.
TEST(Kernel, MeasurementOffsetsFollowTheChosenEndVariant) {
    Kernel kernel;
    struct Case {
        int32_t plan, right, left, wantRight, wantLeft;
    };
    const Case cases[] = {
        {1, 0, 0, kMaxInt, kMaxInt}, {2, 0, 0, kMinInt, kMaxInt}, {3, 0, 0, kMaxInt, kMinInt},
        {4, 0, 0, kMinInt, kMinInt}, {4, 250, -30, 250, -30},
    };
    for (const Case& c : cases) {
        // Every case uses stripe number 5, so the list is emptied first; otherwise the lookup
        // could meet the stripe of an earlier case.
        kernel.Model().StripeList.clear();
        kernel.Model().StripeList.push_back(std::make_unique<TRuestung>(5, 0, c.right, c.left));
        kernel.Model().StripeList.back()->Ruestplan = c.plan;
        TStripeMeasureRec rec{};
        rec.Stripe_No = 5;
        kernel.GetStripeWallMeasurements(&rec);
        EXPECT_EQ(rec.Stripe_No, 5);
        EXPECT_EQ(rec.Right_Offset, c.wantRight) << c.plan;
        EXPECT_EQ(rec.Left_Offset, c.wantLeft) << c.plan;
    }
}

// The log in order: the first reset clears, BeginRuesten clears, the reset inside the bracket adds
// nothing, the second BeginRuesten clears again and EndRuesten writes. That makes three clears and
// one write.
TEST(Kernel, TheWallResetEmptiesTheStoresOnlyOutsideABracket) {
    Kernel kernel;
    std::vector<std::string> log;
    kernel.SetResultStore(std::make_unique<RecordingStore>(log));
    TWallRec reset{};
    reset.Wall_No = -1;
    kernel.PutWall(&reset);
    EXPECT_TRUE(kernel.OwnResultFiles());
    kernel.BeginRuesten();
    EXPECT_FALSE(kernel.OwnResultFiles());
    kernel.PutWall(&reset);
    kernel.BeginRuesten();
    kernel.EndRuesten();
    EXPECT_THAT(log, ElementsAre("clear", "clear", "clear", "write"));
}

TEST(Kernel, NoExceptionLeavesAnExport) {
    Kernel kernel;
    std::vector<std::string> log;
    auto store = std::make_unique<RecordingStore>(log);
    // Must be set before the move below, after which the kernel owns the store and this pointer is
    // null.
    store->throwOnClear = true;
    kernel.SetResultStore(std::move(store));
    TraceCapture trace;
    TWallRec wall{};
    wall.Wall_No = 1;
    // Puts a wall in first, so that the empty WallList checked below shows the reset emptied the
    // model although the store threw.
    kernel.PutWall(&wall);
    wall.Wall_No = -1;
    EXPECT_NO_THROW(kernel.PutWall(&wall));
    EXPECT_TRUE(kernel.Model().WallList.empty());
    // BeginRuesten clears the store as well, so it meets the same exception by a second route.
    EXPECT_NO_THROW(kernel.BeginRuesten());
    EXPECT_THAT(trace.Lines(), Contains(HasSubstr("Exception=\"store broken\"")));
}

// ---- runs through the test host ---------------------------------------------------------

class KernelRun : public ::testing::Test {
protected:
    void SetUp() override {
        session =
            std::make_unique<KernelSession>(KernelSession::FixtureFile("four_wall_house.txt"));
        session->Start();
    }
    rigtest::TestHost& Host() { return session->host; }
    std::unique_ptr<KernelSession> session;
};

TEST_F(KernelRun, CallsThatWouldFreeTheListsOfARunAreRefusedDuringIt) {
    TWallRec reset{};
    reset.Wall_No = -1;
    int calls = 0;
    Host().onCallback = [&](const CallbackEvent& e) {
        // Rig(-1) goes through all four stripes; waiting for stripe 2 makes the calls happen once,
        // in the middle of the run, with stripes still to come.
        if (e.kind != CallbackEvent::Kind::GetStripe || e.stripe != 2) return;
        ++calls;
        Host().Kernel().Ruesten(0);
        Host().Kernel().putWall(&reset);
        Host().Kernel().BeginRuesten();
    };
    TraceCapture trace;
    Host().Rig(-1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(session->kernel.Model().WallList.size(), 4u);
    // Still true because the refused BeginRuesten opened no bracket. Lengths for stripes 3 and 4
    // below show that the run went on after the refusals.
    EXPECT_TRUE(session->kernel.OwnResultFiles());
    for (int32_t stripe = 1; stripe <= 4; ++stripe) {
        EXPECT_GT(Host().Measurements(stripe).WandLaenge, 0) << stripe;
    }
    const auto lines = trace.Lines();
    EXPECT_THAT(lines, Contains(HasSubstr("Ruesten(0) refused: a run is in progress")));
    EXPECT_THAT(lines, Contains(HasSubstr("putWall(-1) refused: a run is in progress")));
    EXPECT_THAT(lines, Contains(HasSubstr("BeginRuesten refused: a run is in progress")));
}

TEST_F(KernelRun, AMissingCallbackEndsTheRunAtOnce) {
    // A complete run first, so that there are stripes whose disappearance can be seen after the
    // second one.
    Host().Rig(-1);
    ASSERT_EQ(Host().Measurements(1).Stripe_No, 1);
    // Without this the callbacks of the first run would still be in the log, and the check for an
    // empty log would fail.
    Host().ClearLog();

    Host().Kernel().setRuestungCallback(8, nullptr);  // an unknown kind changes nothing
    Host().Kernel().setRuestungCallback(BRAVIK_CALLBACK_ASK_FOR_DATA, nullptr);
    TraceCapture trace;
    Host().Rig(-1);
    EXPECT_THAT(Host().Log(), IsEmpty());
    EXPECT_EQ(Host().Measurements(1).Stripe_No, 0);  // the earlier run's stripes are gone
    EXPECT_THAT(trace.Lines(), Contains(HasSubstr("the callbacks 1 to 4 are not all set")));
    EXPECT_TRUE(TablesClosed());
}

TEST_F(KernelRun, AnExceptionFromTheProgramEndsTheRunWithTheMessage) {
    Host().onCallback = [](const CallbackEvent& e) {
        if (e.kind == CallbackEvent::Kind::GetStripe && e.stripe == 2) {
            throw std::runtime_error("boom");
        }
    };
    EXPECT_NO_THROW(Host().Rig(-1));
    EXPECT_THAT(session->Messages(),
                ElementsAre("Fehler bei Rüstung|Die Rüstung wurde wegen eines Fehlers "
                            "abgebrochen.\r\n\nboom"));
    EXPECT_FALSE(session->kernel.Run().InProgress);
    EXPECT_TRUE(TablesClosed());
    EXPECT_EQ(session->kernel.Model().StaircaseList, std::nullopt);

    // An int is not a std::exception and has no text to pass on, so the message carries a general
    // wording instead.
    Host().onCallback = [](const CallbackEvent&) { throw 42; };
    EXPECT_NO_THROW(Host().Rig(-1));
    EXPECT_THAT(session->Messages().back(), HasSubstr("unknown exception"));

    // The same session then rigs to the end, which shows that the two aborted runs left nothing
    // behind that blocks a later one.
    Host().onCallback = nullptr;
    Host().Rig(-1);
    EXPECT_EQ(Host().Measurements(4).WandLaenge, 8000);
}

// What the program's message callback received, and what it answers.
std::vector<std::string> g_programBoxes;
uint8_t g_programTakes = 1;
// The callback is handed over as a bare pointer, so it can't capture anything; what it receives
// and answers goes through the globals above. A nonzero answer means the program has taken the
// message.
uint8_t ProgramMessage(const char* caption, const char* text) {
    g_programBoxes.push_back(std::string(caption) + "|" + text);
    return g_programTakes;
}

TEST_F(KernelRun, TheProgramsMessageCallbackReceivesTheKernelsMessage) {
    g_programBoxes.clear();
    Host().Kernel().setRuestungCallback(BRAVIK_CALLBACK_MESSAGE,
                                        reinterpret_cast<void*>(&ProgramMessage));
    TraceCapture trace;
    Host().Rig(9);  // no stripe 9: the run ends with the message
    const std::string box =
        "Fehler bei Rüstung|Rüstbahn 9 nicht gefunden.\r\n\nDie Rüstung wird abgebrochen. "
        "(Bitte prüfen Sie die Einstellungen)";
    EXPECT_THAT(g_programBoxes, ElementsAre(box));
    EXPECT_THAT(session->Messages(), IsEmpty());  // taken by the program
    // The trace has a space where the box has line breaks, so the message stays on one line.
    EXPECT_THAT(trace.Lines(), Contains(HasSubstr("Rüstbahn 9 nicht gefunden. Die Rüstung")));

    // A program that does not take it leaves it to the kernel's own hook.
    g_programTakes = 0;
    Host().Rig(9);
    // The global outlives this test, so its default is put back.
    g_programTakes = 1;
    // The second message reached the program too: the kernel asks it first and turns to its own
    // hook only after the answer 0.
    EXPECT_EQ(g_programBoxes.size(), 2u);
    EXPECT_THAT(session->Messages(), ElementsAre(box));
}

TEST_F(KernelRun, WallsFileMatchesTheGoldenFile) {
    TWallRec command{};
    command.Wall_No = -2;
    Host().Kernel().putWall(&command);
    const std::filesystem::path file = platform::CorvaneHome() / "log" / "walls.txt";
    EXPECT_EQ(WallsFilePath(), file);
    // Needed before the comparison, since ReadAll gives an empty string for a missing file.
    ASSERT_TRUE(std::filesystem::exists(file));
    const std::filesystem::path golden = std::filesystem::path(CORVANE_SOURCE_DIR) /
                                         "tests/golden/rigging/walls_four_wall_house.txt";
    EXPECT_EQ(ReadAll(file), ReadAll(golden));
    EXPECT_EQ(session->kernel.Model().WallList.size(), 4u);  // nothing else changes
}

TEST_F(KernelRun, AnUnwritableWallsFileIsTracedAndChangesNothing) {
    // A plain file is placed where the home folder is expected, so no log folder can be created
    // beneath it.
    const std::filesystem::path blocker = std::filesystem::absolute("not-a-folder");
    std::ofstream(blocker) << "x";
    const char* home = std::getenv("CORVANE_HOME");
    // Copied because setenv may invalidate the pointer getenv returned. Whether it was set at all
    // is kept in home, so an unset variable is unset again and not left empty.
    const std::string saved = home != nullptr ? home : "";
    ::setenv("CORVANE_HOME", blocker.c_str(), 1);
    TraceCapture trace;
    TWallRec command{};
    command.Wall_No = -2;
    EXPECT_NO_THROW(Host().Kernel().putWall(&command));
    if (home != nullptr) {
        ::setenv("CORVANE_HOME", saved.c_str(), 1);
    } else {
        ::unsetenv("CORVANE_HOME");
    }
    std::filesystem::remove(blocker);
    EXPECT_THAT(trace.Lines(), Contains(HasSubstr("walls.txt not written")));
    EXPECT_EQ(session->kernel.Model().WallList.size(), 4u);
}

// One lock serialises the exports: a put answered from inside a callback on
// the run's own thread goes through, an export from another thread waits
// until the run has returned.
TEST(Kernel, ExportsFromAnotherThreadWaitForTheRunningOne) {
    KernelSession session(KernelSession::FixtureFile("plain_face.txt"));
    session.Start();
    std::atomic<int> callbacks{0};
    std::atomic<bool> started{false};
    // Needs no atomic: the other thread writes it, and this one reads it only after join.
    int seenByOther = -1;
    std::thread other;
    session.host.onCallback = [&](const CallbackEvent& e) {
        ++callbacks;
        // Once the thread exists it is joinable, so later GetStripe callbacks don't start a second
        // one.
        if (e.kind != CallbackEvent::Kind::GetStripe || other.joinable()) return;
        other = std::thread([&] {
            started = true;
            TWallRec reset{};
            reset.Wall_No = -1;
            session.kernel.PutWall(&reset);  // would empty the walls of the run
            seenByOther = callbacks.load();
        });
        while (!started) std::this_thread::yield();
        // The flag is set just before the export is called, so these yields give the other thread
        // time to reach the lock while the run still holds it.
        for (int i = 0; i < 10000; ++i) std::this_thread::yield();
    };
    session.host.Rig(0);
    other.join();
    // The other thread's call returned only after the run's last callback,
    // and its reset was not refused as one inside a run: it came after it.
    EXPECT_EQ(seenByOther, callbacks.load());
    // More than one PutField event means the run got past its questions, so the puts answered
    // inside callbacks were not held up by the lock.
    EXPECT_GT(std::count_if(
                  session.host.Events().begin(), session.host.Events().end(),
                  [](const CallbackEvent& e) { return e.kind == CallbackEvent::Kind::PutField; }),
              1);
    EXPECT_TRUE(session.kernel.Model().WallList.empty());
}

}  // namespace
}  // namespace bravik
