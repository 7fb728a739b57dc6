/*
 * Carries the traffic between the kernel and the program through the registered callbacks. A
 * question empties its list, then calls the program, which answers by calling the put exports
 * before the callback returns; these append to the list the model's target points to. Results go
 * the other way: each record is stored first and then handed to the program. The askers drop the
 * program's yes or no, so a refused question shows only as a list that stayed empty or short.
 */
#include "rigging/model/host_link.h"

#include <cstring>

#include "common/debug_output.h"

namespace bravik {

namespace {

// Points a target of the model at a list for the length of one question.
template <class List>
class TargetScope {
public:
    // Remembers the target found on entry, so that a question asked inside another one hands the
    // outer list back when it ends, and the outermost one restores what was there before.
    TargetScope(List*& target, List& list) : target_(target), previous_(target) { target_ = &list; }
    ~TargetScope() { target_ = previous_; }
    // A copy would restore the target a second time, possibly after another question has set it.
    TargetScope(const TargetScope&) = delete;
    TargetScope& operator=(const TargetScope&) = delete;

private:
    List*& target_;
    List* previous_;
};

void AppendTraceCode(std::string& out, uint8_t code) {
    // Codes 65 to 122 span the letters and the few signs between 'Z' and 'a'. Others are written
    // as '$' and two hex digits: the digit '1', code 49, becomes $31.
    if (code >= 65 && code <= 122) {
        out += static_cast<char>(code);
        return;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '$';
    out += kHex[code >> 4];
    out += kHex[code & 0x0F];
}

}  // namespace

// A null proc is accepted as well and takes the callback of that kind away again.
bool HostLink::SetCallback(int32_t kind, void* proc) {
    switch (kind) {
        case BRAVIK_CALLBACK_PUT_FIELD:
            putField_ = reinterpret_cast<TPutFieldProc>(proc);
            return true;
        case BRAVIK_CALLBACK_PUT_COMP:
            putComp_ = reinterpret_cast<TPutCompProc>(proc);
            return true;
        case BRAVIK_CALLBACK_GET_STRIPE:
            getStripe_ = reinterpret_cast<TGetStripeProc>(proc);
            return true;
        case BRAVIK_CALLBACK_ASK_FOR_DATA:
            askForData_ = reinterpret_cast<TAskForDataProc>(proc);
            return true;
        case BRAVIK_CALLBACK_PRESETTINGS:
            presettings_ = proc;
            return true;
        case BRAVIK_CALLBACK_MESSAGE:
            message_ = reinterpret_cast<TMessageProc>(proc);
            return true;
        case BRAVIK_CALLBACK_PROJECT_NAME:
            projectName_ = reinterpret_cast<TProjectNameProc>(proc);
            return true;
        case BRAVIK_CALLBACK_NO_OPERATION:
            noOperation_ = proc;
            return true;
        default:
            return false;
    }
}

bool HostLink::HasRequiredCallbacks() const {
    // The message and project name callbacks are not required, since their wrappers cope with a
    // missing one.
    return putField_ != nullptr && putComp_ != nullptr && getStripe_ != nullptr &&
           askForData_ != nullptr;
}

bool HostLink::PutField(const TFieldRec& rec) {
    common::TDebugOutput& trace = common::TheDebugOutput();
    trace.EnterMethod("PutField", "(%d,%d,%d,%d)",
                      {rec.StripeNo, rec.DepthNo, rec.ColumnNo, rec.LevelNo});
    // The destructor runs after the return value is worked out, so the exit is traced after the
    // program's callback has returned, on every way out.
    struct Leave {
        common::TDebugOutput& trace;
        ~Leave() { trace.ExitMethod("Putfield"); }
    } leave{trace};
    // Stored before the program is asked, so the record is kept even when the callback is missing
    // or refuses it.
    store_->AddField(rec);
    return putField_ != nullptr && putField_(&rec) != 0;
}

bool HostLink::PutComp(const TCompRec& rec) {
    common::TDebugOutput& trace = common::TheDebugOutput();
    trace.EnterMethod("PutComp", "(%d,%d,%d,%d,%d)",
                      {rec.StripeNo, rec.DepthNo, rec.ColumnNo, rec.LevelNo, rec.ServiceNo});
    struct Leave {
        common::TDebugOutput& trace;
        ~Leave() { trace.ExitMethod("PutComp"); }
    } leave{trace};
    store_->AddComp(rec);
    return putComp_ != nullptr && putComp_(&rec) != 0;
}

bool HostLink::ShowMessage(std::string_view caption, std::string_view text) const {
    if (message_ == nullptr) return false;
    // Zero-terminated copies: the views may not end where the texts do.
    const std::string c(caption);
    const std::string t(text);
    return message_(c.c_str(), t.c_str()) != 0;
}

std::string HostLink::ProjectName() const {
    if (projectName_ == nullptr) return {};
    // A name longer than the buffer is cut by the program; the longest
    // plain file name fits.
    char name[kProjectNameSize] = {};
    if (projectName_(name, static_cast<int32_t>(sizeof name)) == 0) return {};
    // Ends the text even if the program filled all 260 bytes; 259 characters are then left.
    name[sizeof name - 1] = '\0';
    return name;
}

bool HostLink::GetStripe(int32_t no, TStripeRec& rec) {
    common::TDebugOutput& trace = common::TheDebugOutput();
    trace.EnterMethod("GetStripe", "NO=%d", {no});
    struct Leave {
        common::TDebugOutput& trace;
        ~Leave() { trace.ExitMethod("GetStripe"); }
    } leave{trace};
    // A record the program leaves partly unfilled must not carry the values
    // of the stripe read before.
    std::memset(&rec, 0, sizeof rec);
    return getStripe_ != nullptr && getStripe_(no, &rec) != 0;
}

bool HostLink::AskForData(int32_t stripe, char kind, char subKind, uint8_t flag) {
    const std::string name = AskTraceName(kind, subKind, flag);
    const common::TraceMethod trace(name);
    return askForData_ != nullptr && askForData_(stripe, kind, subKind, flag) != 0;
}

std::string HostLink::AskTraceName(char kind, char subKind, uint8_t flag) {
    std::string name = "AskForData (";
    AppendTraceCode(name, static_cast<uint8_t>(kind));
    AppendTraceCode(name, static_cast<uint8_t>(subKind));
    AppendTraceCode(name, flag);
    name += ')';
    return name;
}

// ---- questions -------------------------------------------------------------------

void HostLink::AskStripes() {
    // This destroys the stripe objects, so pointers to stripes of an earlier question must not be
    // used any more.
    model_.StripeList.clear();
    const TargetScope scope(model_.StripeTarget, model_.StripeList);
    AskForData(0, 'S', 0, 0);
}

void HostLink::AskRelations() {
    model_.RelationList.clear();
    // A new relation may be created at the address of a freed one, which would hide the change
    // from the index's own pointer test. Relations need no target: their put export appends
    // straight to the model's list.
    model_.InvalidateRelationIndex();
    AskForData(0, 'R', 0, 0);
}

void HostLink::AskStaircases(int32_t stripe) {
    // The list is created at the first question and stays in place from then on, even when the
    // stripe has no staircase.
    if (!model_.StaircaseList) model_.StaircaseList.emplace();
    model_.StaircaseList->clear();
    const TargetScope scope(model_.StaircaseTarget, *model_.StaircaseList);
    AskForData(stripe, 'A', 0, 0);
}

bool HostLink::AskLengths(int32_t stripe, char kind, uint8_t flag) {
    LengthList* list = model_.LengthListOf(kind);
    if (list == nullptr) return false;
    AskLengths(stripe, kind, flag, *list);
    return true;
}

void HostLink::AskLengths(int32_t stripe, char kind, uint8_t flag, LengthList& list) {
    list.clear();
    const TargetScope scope(model_.LengthTarget, list);
    AskForData(stripe, 'L', kind, flag);
}

void HostLink::AskExtensions(int32_t stripe, char levelKind, char fieldKind, ExtensionList& list) {
    list.clear();
    const TargetScope scope(model_.ExtensionTarget, list);
    // The field kind travels in the flag byte, since the question has room for one sub-kind only.
    AskForData(stripe, 'E', levelKind, static_cast<uint8_t>(fieldKind));
}

// The length lists have to be filled before this question: the put export turns each bay length
// into an index into them, and with an empty list that index is 0.
void HostLink::AskFields(int32_t stripe, FieldList& list) {
    list.clear();
    const TargetScope scope(model_.FieldTarget, list);
    AskForData(stripe, 'F', 0, 0);
}

}  // namespace bravik
