// The kernel's side of the program's callbacks.  The kernel never calls a
// callback directly: the four wrappers here trace every call, and PutField
// and PutComp first keep their record in the kernel's result store.  The
// askers empty the list a question fills, open that list to the answering
// put export for the length of the question only, and ask.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rigging/bravik.h"
#include "rigging/model/input_model.h"
#include "rigging/model/result_store.h"

namespace bravik {

class HostLink {
public:
    HostLink(InputModel& model, ResultStore& store) : model_(model), store_(&store) {}
    HostLink(const HostLink&) = delete;
    HostLink& operator=(const HostLink&) = delete;

    // The buffer the program's project name is copied into.
    static constexpr int32_t kProjectNameSize = 260;

    // Kinds 1 to 7 and 99 are kept (a later call replaces); other kinds
    // are ignored.  False for an ignored kind.
    bool SetCallback(int32_t kind, void* proc);
    // Whether PutField, PutComp, GetStripe and AskForData are all set.
    bool HasRequiredCallbacks() const;
    void SetResultStore(ResultStore& store) { store_ = &store; }
    ResultStore& Store() { return *store_; }

    // The wrappers.  Each answers what the program answered (False when the
    // callback is missing).
    bool PutField(const TFieldRec& rec);
    bool PutComp(const TCompRec& rec);
    // Zero-fills rec before the program fills it.
    bool GetStripe(int32_t no, TStripeRec& rec);
    bool AskForData(int32_t stripe, char kind, char subKind, uint8_t flag);
    // The program's message box (kind 6): false when there is none or the
    // program did not take the message.
    bool ShowMessage(std::string_view caption, std::string_view text) const;
    // The name of the project the program serves (kind 7); empty when there
    // is no callback or the program gave none.
    std::string ProjectName() const;

    // The questions, each filling the list it names.
    void AskStripes();                   // "S": StripeList
    void AskRelations();                 // "R": RelationList
    void AskStaircases(int32_t stripe);  // "A": StaircaseList
    // "L" with SubKind kind: the model's list of that kind; false (and no
    // question) for a letter without one.
    bool AskLengths(int32_t stripe, char kind, uint8_t flag);
    void AskLengths(int32_t stripe, char kind, uint8_t flag, LengthList& list);
    // "E" with level kind and field kind.
    void AskExtensions(int32_t stripe, char levelKind, char fieldKind, ExtensionList& list);
    // "F": the prescribed bays.
    void AskFields(int32_t stripe, FieldList& list);

    // The trace name of a question: "AskForData (S$00$00)".
    static std::string AskTraceName(char kind, char subKind, uint8_t flag);

private:
    InputModel& model_;
    ResultStore* store_;
    TPutFieldProc putField_ = nullptr;
    TPutCompProc putComp_ = nullptr;
    TGetStripeProc getStripe_ = nullptr;
    TAskForDataProc askForData_ = nullptr;
    void* presettings_ = nullptr;
    TMessageProc message_ = nullptr;
    TProjectNameProc projectName_ = nullptr;
    void* noOperation_ = nullptr;
};

}  // namespace bravik
