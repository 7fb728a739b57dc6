/*
 * Plays the program's side of the kernel boundary for tests and records the exchange. Callbacks,
 * catalogue and walls go in first; Rig then starts a run, during which the kernel calls back into
 * the static procs. Those get no context pointer, so they look up the newest live host in a
 * process-wide list. Each proc stores the call as an event and a log line, runs the test's hook
 * and then replies. Questions go on to Answer, whose put calls re-enter the kernel before the
 * callback returns.
 */
#include "tests/rigging/driver/test_host.h"

#include <algorithm>
#include <cmath>

namespace rigtest {

namespace {

// The hosts alive, newest last; the newest answers the callbacks.
std::vector<TestHost*>& Hosts() {
    // Built on first use, so a host with static storage finds the list ready whatever the order of
    // initialisation.
    static std::vector<TestHost*> hosts;
    return hosts;
}

TestHost* Active() {
    return Hosts().empty() ? nullptr : Hosts().back();
}

// Blank and control codes become $ and two hex digits, so a log line still splits at its blanks: 0
// gives $00, 32 gives $20, while 'S' stays S.
std::string Code(uint8_t c) {
    if (c >= 33 && c <= 126) return std::string(1, static_cast<char>(c));
    static constexpr char kHex[] = "0123456789ABCDEF";
    return std::string{'$', kHex[c >> 4], kHex[c & 0x0F]};
}

std::string Join(std::initializer_list<int64_t> values) {
    std::string out;
    for (const int64_t v : values) {
        if (!out.empty()) out += ',';
        out += std::to_string(v);
    }
    return out;
}

// A re-rigged stripe's end marker as the distance from its intersection
// snap point (at least 10 mm), negative for the minimum marker.
int32_t MarkerDistance(int32_t offset, TRecPoint min, TRecPoint in, TRecPoint max) {
    // The cast drops the fraction before the lower bound applies: points 300 and 400 apart on the
    // axes give 500, points 3 and 4 apart give 5, raised to 10.
    const auto distance = [](TRecPoint a, TRecPoint b) {
        const float d = std::hypot(static_cast<float>(a.X - b.X), static_cast<float>(a.Y - b.Y));
        return std::max(static_cast<int32_t>(d), 10);
    };
    // Only the two extreme int32_t values are markers; any other offset is a real one and passes
    // unchanged.
    if (offset == 2147483647) return distance(max, in);
    if (offset == -2147483647 - 1) return -distance(min, in);
    return offset;
}

// Kinds 5 and 99: kept by the kernel, never called.
uint8_t NoOperationProc() {
    return 1;
}

}  // namespace

TestHost::TestHost(Project project, KernelPort& kernel)
    : project_(std::move(project)), kernel_(kernel) {
    // The list holds a bare pointer to this object, which is why a host cannot be copied. The
    // kernel port is held by reference and must outlive the host.
    Hosts().push_back(this);
}

TestHost::~TestHost() {
    // Erased by value, because hosts may end in any order; when the newest goes, the next newest
    // answers again.
    std::erase(Hosts(), this);
}

// The registered procs are static and name no host. With two hosts alive, calls from either one's
// kernel reach the newer.
void TestHost::RegisterCallbacks() {
    kernel_.setRuestungCallback(BRAVIK_CALLBACK_PUT_FIELD, reinterpret_cast<void*>(&PutFieldProc));
    kernel_.setRuestungCallback(BRAVIK_CALLBACK_PUT_COMP, reinterpret_cast<void*>(&PutCompProc));
    kernel_.setRuestungCallback(BRAVIK_CALLBACK_GET_STRIPE,
                                reinterpret_cast<void*>(&GetStripeProc));
    kernel_.setRuestungCallback(BRAVIK_CALLBACK_ASK_FOR_DATA,
                                reinterpret_cast<void*>(&AskForDataProc));
    kernel_.setRuestungCallback(BRAVIK_CALLBACK_NO_OPERATION,
                                reinterpret_cast<void*>(&NoOperationProc));
    kernel_.setRuestungCallback(BRAVIK_CALLBACK_PRESETTINGS,
                                reinterpret_cast<void*>(&NoOperationProc));
}

void TestHost::SetCatalogue(const std::string& folder) {
    kernel_.setMain_Path_Scaf(folder.c_str(), 0);
}

void TestHost::SendWalls() {
    TWallRec reset{};
    reset.Wall_No = -1;
    kernel_.putWall(&reset);
    for (const WallEntry& wall : project_.fixture.walls) {
        kernel_.putWall(&wall.rec);
        for (const TWallPointRec& p : wall.upper) kernel_.putWallPoint(&p);
        for (const TWallPointRec& p : wall.lower) kernel_.putWallPoint(&p);
        for (const TWallRectRec& r : wall.rects) kernel_.putWallRect(&r);
    }
}

void TestHost::Rig(int32_t mode) {
    // Set before the run starts, because the answers given during Ruesten read it. It keeps its
    // value until the next Rig.
    target_ = mode;
    kernel_.Ruesten(mode);
}

TStripeMeasureRec TestHost::Measurements(int32_t stripeNo) {
    // Zeroed first, so a field the kernel does not fill reads as 0.
    TStripeMeasureRec rec{};
    rec.Stripe_No = stripeNo;
    kernel_.GetStripeWallMeasurements(&rec);
    return rec;
}

std::vector<std::string> TestHost::Calls() const {
    std::vector<std::string> calls;
    // Two leading blanks, put there by Logged, mark an answer; rfind from position 0 tests just
    // the start of the line.
    std::copy_if(log_.begin(), log_.end(), std::back_inserter(calls),
                 [](const std::string& line) { return line.rfind("  ", 0) != 0; });
    return calls;
}

void TestHost::ClearLog() {
    log_.clear();
    events_.clear();
}

// The put call is an argument here, so it has finished before the line is written; a callback made
// from inside it is logged ahead of it.
int32_t TestHost::Logged(std::string call, int32_t result) {
    Note("  " + call + "=" + std::to_string(result));
    return result;
}

// ---- callbacks ----------------------------------------------------------------------

uint8_t TestHost::PutFieldProc(const TFieldRec* rec) {
    TestHost* host = Active();
    if (host == nullptr || rec == nullptr) return 0;
    CallbackEvent event;
    event.kind = CallbackEvent::Kind::PutField;
    event.field = *rec;
    host->events_.push_back(event);
    host->Note("PutField " + std::to_string(rec->StripeNo) + " " + std::to_string(rec->DepthNo) +
               " " + std::to_string(rec->ColumnNo) + " " + std::to_string(rec->LevelNo));
    // The hook gets the local copy, not the element in events_, so it may call ClearLog or provoke
    // another callback without losing its argument.
    if (host->onCallback) host->onCallback(event);
    return 1;
}

uint8_t TestHost::PutCompProc(const TCompRec* rec) {
    TestHost* host = Active();
    if (host == nullptr || rec == nullptr) return 0;
    CallbackEvent event;
    event.kind = CallbackEvent::Kind::PutComp;
    event.comp = *rec;
    host->events_.push_back(event);
    host->Note("PutComp " + std::to_string(rec->StripeNo) + " " + std::to_string(rec->DepthNo) +
               " " + std::to_string(rec->ColumnNo) + " " + std::to_string(rec->LevelNo) + " " +
               std::to_string(rec->ServiceNo));
    if (host->onCallback) host->onCallback(event);
    return 1;
}

uint8_t TestHost::GetStripeProc(int32_t no, TStripeRec* rec) {
    TestHost* host = Active();
    if (host == nullptr || rec == nullptr) return 0;
    CallbackEvent event;
    event.kind = CallbackEvent::Kind::GetStripe;
    event.stripe = no;
    host->events_.push_back(event);
    host->Note("GetStripe " + std::to_string(no));
    if (host->onCallback) host->onCallback(event);
    // Looked up after the hook, so a change the hook makes through GetProject already counts for
    // this question.
    const TStripeRec* stripe = host->project_.FindStripe(no);
    if (stripe == nullptr) return 0;  // no settings: the record stays as it is
    *rec = *stripe;
    return 1;
}

uint8_t TestHost::AskForDataProc(int32_t stripe, char kind, char subKind, uint8_t flag) {
    TestHost* host = Active();
    if (host == nullptr) return 0;
    CallbackEvent event;
    event.kind = CallbackEvent::Kind::AskForData;
    event.stripe = stripe;
    event.question = kind;
    event.subKind = subKind;
    event.flag = flag;
    host->events_.push_back(event);
    host->Note("AskForData " + std::to_string(stripe) + " " + Code(static_cast<uint8_t>(kind)) +
               " " + Code(static_cast<uint8_t>(subKind)) + " " + Code(flag));
    if (host->onCallback) host->onCallback(event);
    host->Answer(stripe, kind, subKind, flag);
    if (host->afterAnswer) host->afterAnswer(event);
    // Also 1 when Answer sent nothing, as for an unknown stripe or kind.
    return 1;
}

// ---- answers -------------------------------------------------------------------------

void TestHost::AnswerStripes() {
    const Fixture& fx = project_.fixture;
    // Tests for presence, not value, so layer -1 or 0 is sent too. The placeholder goes out as
    // stripe 0.
    if (fx.placeholderLayer) {
        Logged("putScaffolds(" + Join({0, *fx.placeholderLayer, 0, 0}) + ")",
               kernel_.putScaffolds(0, *fx.placeholderLayer, 0, 0));
    }
    for (const auto& [no, rec] : project_.stripes) {
        int32_t right = rec.RightOverstand;
        int32_t left = rec.LeftOverstand;
        // Applies to every stripe sent, not just the target. A right maximum marker whose point
        // lies 500 from the intersection goes out as 500; a left minimum marker 3 away goes out as
        // -10. In a full run the raw markers are sent.
        if (target_ > 0) {
            right = MarkerDistance(right, rec.RightSnapMin, rec.RightSnapInt, rec.RightSnapMax);
            left = MarkerDistance(left, rec.LeftSnapMin, rec.LeftSnapInt, rec.LeftSnapMax);
        }
        Logged("putScaffolds(" + Join({no, rec.Layer_No, right, left}) + ")",
               kernel_.putScaffolds(no, rec.Layer_No, right, left));
    }
}

void TestHost::Answer(int32_t stripe, char kind, char subKind, uint8_t flag) {
    // S and R concern the whole project and are handled before the stripe check, since they may
    // come with a stripe number that has no settings, such as 0.
    if (kind == 'S') return AnswerStripes();
    if (kind == 'R') {
        for (const TRelationRec& rel : project_.relations) {
            Logged("putRelations(" + Join({rel.Prim_Stripe_No, rel.Sec_Stripe_No}) + ")",
                   kernel_.putRelations(&rel));
        }
        return;
    }
    if (project_.FindStripe(stripe) == nullptr) return;  // no settings: no answer
    const StripeSettings& s = project_.fixture.SettingsOf(stripe);
    switch (kind) {
        case 'A':
            for (const int32_t offset : s.staircases) {
                Logged("putStaircases(" + std::to_string(offset) + ")",
                       kernel_.putStaircases(offset));
            }
            break;
        case 'L':
            // Looked up with find because the settings are const; a kind the fixture does not list
            // sends nothing.
            if (const auto list = s.lengths.find(subKind); list != s.lengths.end()) {
                for (const auto& [value, anchor] : list->second) {
                    Logged("putLengths(" + Join({value, anchor}) + ")",
                           kernel_.putLengths(value, anchor));
                }
            }
            break;
        case 'E': {
            // Level and field kind form one key, so both must match; there is no fallback to the
            // level alone.
            const auto list = s.extensions.find({subKind, static_cast<char>(flag)});
            if (list == s.extensions.end()) break;
            for (const Extension& e : list->second) {
                Logged("putExtensions(" + std::string(1, e.kind) + "," +
                           Join({e.typ, e.no, e.service}) + ")",
                       kernel_.putExtensions(e.kind, e.typ, e.no, e.service));
            }
            break;
        }
        case 'F':
            if (target_ <= 0) break;
            for (const FixedField& f : s.fields) {
                Logged("putFields(" + std::string(1, f.art) + "," + Join({f.length, f.pos}) + ")",
                       kernel_.putFields(f.art, f.length, f.pos));
            }
            break;
        default:
            break;
    }
}

}  // namespace rigtest
