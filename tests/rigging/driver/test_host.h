// Stands in for the program at the kernel's boundary: registers the four
// callbacks, sends a fixture's walls, answers GetStripe and the AskForData
// questions from the fixture (calling the put exports from inside the
// question, as the program does), and records every callback and every
// answer for assertions.
//
// Answers follow the program's rules in simplified form:
//   "S"  the placeholder (when the fixture has one), then every stripe in
//        ascending number; when re-rigging one stripe (target > 0) the end
//        markers are sent as distances from the intersection snap point
//        (at least 10 mm);
//   "R"  the project's relations in order;
//   "A"  the stripe's staircases;  "L" its lengths of that kind;
//   "E"  its extensions of that level and field kind;
//   "F"  its fixed bays, only when re-rigging one stripe.
// A stripe without settings in the fixture gets no answer and a zero record.
//
// The kernel's callbacks are plain C functions, so one TestHost at a time is
// the active one (the newest alive).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rigging/bravik.h"
#include "tests/rigging/driver/kernel_port.h"
#include "tests/rigging/driver/project.h"

namespace rigtest {

// One call of a callback, recorded as it arrived.
struct CallbackEvent {
    enum class Kind { PutField, PutComp, GetStripe, AskForData };
    Kind kind = Kind::GetStripe;
    int32_t stripe = 0;  // GetStripe: the number; AskForData: the Stripe argument
    char question = 0;   // AskForData: Kind
    char subKind = 0;
    uint8_t flag = 0;
    TFieldRec field{};
    TCompRec comp{};
};

class TestHost {
public:
    TestHost(Project project, KernelPort& kernel);
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    // setRuestungCallback for kinds 1 to 4 (the program also registers 5 and
    // 99; so does this host).
    void RegisterCallbacks();
    // setMain_Path_Scaf.
    void SetCatalogue(const std::string& folder);
    // putWall(-1), then every wall with its points and rectangles.
    void SendWalls();
    // Ruesten(mode); the answers treat mode > 0 as re-rigging that stripe.
    void Rig(int32_t mode);
    // GetStripeWallMeasurements for a stripe number.
    TStripeMeasureRec Measurements(int32_t stripeNo);

    // Everything in the order it happened: one line per callback
    // ("GetStripe 2", "AskForData 0 S $00 $00", "PutField 1 0 3 -1",
    // "PutComp 1 0 3 0 116") followed by the answers given from inside it
    // ("  putScaffolds(1,0,0,0)=1").
    const std::vector<std::string>& Log() const { return log_; }
    // Only the callback lines (answers left out).
    std::vector<std::string> Calls() const;
    const std::vector<CallbackEvent>& Events() const { return events_; }
    void ClearLog();

    // Runs inside every callback, after it was recorded and before it is
    // answered: lets a test misbehave as a faulty program would.
    std::function<void(const CallbackEvent&)> onCallback;
    // Runs inside every AskForData after the host's own answers (adds to
    // them).
    std::function<void(const CallbackEvent&)> afterAnswer;

    KernelPort& Kernel() { return kernel_; }
    Project& GetProject() { return project_; }

    // The callback entry points (public so tests can register them alone).
    static uint8_t PutFieldProc(const TFieldRec* rec);
    static uint8_t PutCompProc(const TCompRec* rec);
    static uint8_t GetStripeProc(int32_t no, TStripeRec* rec);
    static uint8_t AskForDataProc(int32_t stripe, char kind, char subKind, uint8_t flag);

private:
    void Answer(int32_t stripe, char kind, char subKind, uint8_t flag);
    void AnswerStripes();
    void Note(std::string line) { log_.push_back(std::move(line)); }
    int32_t Logged(std::string call, int32_t result);

    Project project_;
    KernelPort& kernel_;
    int32_t target_ = 0;
    std::vector<std::string> log_;
    std::vector<CallbackEvent> events_;
};

}  // namespace rigtest
