/*
 * Gives test code one interface to the kernel with two implementations behind it: one calls the
 * methods of a kernel object, the other calls through function pointers looked up in a shared
 * library. Both pass arguments and results through unchanged and keep no kernel data of their own,
 * so the state and the order of calls are the kernel's concern. Callers reach the two classes
 * through the factory functions at the end, which return them as KernelPort.
 */
#include "tests/rigging/driver/kernel_port.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

#include "rigging/kernel.h"

namespace rigtest {

namespace {

// Holds the kernel by reference, so the kernel must outlive the port, and two ports on one kernel
// act on the same state.
class ObjectKernelPort final : public KernelPort {
public:
    explicit ObjectKernelPort(bravik::Kernel& k) : k_(k) {}
    void setRuestungCallback(int32_t kind, void* proc) override {
        k_.SetRuestungCallback(kind, proc);
    }
    void Ruesten(int32_t mode) override { k_.Ruesten(mode); }
    void putWall(const TWallRec* rec) override { k_.PutWall(rec); }
    void putWallPoint(const TWallPointRec* rec) override { k_.PutWallPoint(rec); }
    void putWallRect(const TWallRectRec* rec) override { k_.PutWallRect(rec); }
    // Right comes before left, as in the interface; all four are int32_t, so a swapped pair would
    // still compile.
    int32_t putScaffolds(int32_t s, int32_t l, int32_t r, int32_t left) override {
        return k_.PutScaffolds(s, l, r, left);
    }
    int32_t putRelations(const TRelationRec* rec) override { return k_.PutRelations(rec); }
    int32_t putLengths(int32_t w, int32_t a) override { return k_.PutLengths(w, a); }
    int32_t putExtensions(char kind, int32_t typ, int32_t no, int32_t service) override {
        return k_.PutExtensions(kind, typ, no, service);
    }
    int32_t putStaircases(int32_t o) override { return k_.PutStaircases(o); }
    int32_t putFields(char art, int32_t length, int32_t pos) override {
        return k_.PutFields(art, length, pos);
    }
    int32_t setMain_Path_Scaf(const char* path, int32_t reserved) override {
        return k_.SetMainPathScaf(path, reserved);
    }
    void GetStripeWallMeasurements(TStripeMeasureRec* rec) override {
        k_.GetStripeWallMeasurements(rec);
    }
    void BeginRuesten() override { k_.BeginRuesten(); }
    void EndRuesten() override { k_.EndRuesten(); }

private:
    bravik::Kernel& k_;
};

// Ports made from the same file in one process share the library's global state, because dlopen
// hands back the copy already loaded.
class LibraryKernelPort final : public KernelPort {
public:
    explicit LibraryKernelPort(const std::filesystem::path& file) {
        // RTLD_NOW resolves the library's undefined functions here, so an unmet dependency fails
        // at load and not in the middle of a later call. RTLD_LOCAL keeps its symbols out of the
        // lookup for libraries loaded afterwards.
        handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr) throw std::runtime_error(std::string("dlopen: ") + dlerror());
        // The constructor throws unless every pointer is bound, which is why the forwarding
        // methods call without a null check. A further export needs a member, a line here and a
        // forwarding method.
        Bind(setRuestungCallback_, "setRuestungCallback");
        Bind(Ruesten_, "Ruesten");
        Bind(putWall_, "putWall");
        Bind(putWallPoint_, "putWallPoint");
        Bind(putWallRect_, "putWallRect");
        Bind(putScaffolds_, "putScaffolds");
        Bind(putRelations_, "putRelations");
        Bind(putLengths_, "putLengths");
        Bind(putExtensions_, "putExtensions");
        Bind(putStaircases_, "putStaircases");
        Bind(putFields_, "putFields");
        Bind(setMain_Path_Scaf_, "setMain_Path_Scaf");
        Bind(GetStripeWallMeasurements_, "GetStripeWallMeasurements");
        Bind(BeginRuesten_, "BeginRuesten");
        Bind(EndRuesten_, "EndRuesten");
    }

    void setRuestungCallback(int32_t kind, void* proc) override {
        setRuestungCallback_(kind, proc);
    }
    void Ruesten(int32_t mode) override { Ruesten_(mode); }
    void putWall(const TWallRec* rec) override { putWall_(rec); }
    void putWallPoint(const TWallPointRec* rec) override { putWallPoint_(rec); }
    void putWallRect(const TWallRectRec* rec) override { putWallRect_(rec); }
    int32_t putScaffolds(int32_t s, int32_t l, int32_t r, int32_t left) override {
        return putScaffolds_(s, l, r, left);
    }
    int32_t putRelations(const TRelationRec* rec) override { return putRelations_(rec); }
    int32_t putLengths(int32_t w, int32_t a) override { return putLengths_(w, a); }
    int32_t putExtensions(char kind, int32_t typ, int32_t no, int32_t service) override {
        return putExtensions_(kind, typ, no, service);
    }
    int32_t putStaircases(int32_t o) override { return putStaircases_(o); }
    int32_t putFields(char art, int32_t length, int32_t pos) override {
        return putFields_(art, length, pos);
    }
    int32_t setMain_Path_Scaf(const char* path, int32_t reserved) override {
        return setMain_Path_Scaf_(path, reserved);
    }
    void GetStripeWallMeasurements(TStripeMeasureRec* rec) override {
        GetStripeWallMeasurements_(rec);
    }
    void BeginRuesten() override { BeginRuesten_(); }
    void EndRuesten() override { EndRuesten_(); }

private:
    // F is deduced from the member, so the cast always fits the pointer it fills. The compiler
    // cannot check the name against that member: a wrong but existing name would bind and then be
    // called with the wrong signature.
    template <class F>
    void Bind(F& f, const char* name) {
        void* symbol = dlsym(handle_, name);
        if (symbol == nullptr) throw std::runtime_error(std::string("missing export ") + name);
        f = reinterpret_cast<F>(symbol);
    }

    void* handle_ = nullptr;
    // The pointer types come from the header's declarations, so a changed signature there shows up
    // when the forwarding calls compile. decltype does not evaluate its operand, hence no link
    // dependency on the exports. The leading :: is needed because this class has methods of the
    // same names.
    decltype(&::setRuestungCallback) setRuestungCallback_ = nullptr;
    decltype(&::Ruesten) Ruesten_ = nullptr;
    decltype(&::putWall) putWall_ = nullptr;
    decltype(&::putWallPoint) putWallPoint_ = nullptr;
    decltype(&::putWallRect) putWallRect_ = nullptr;
    decltype(&::putScaffolds) putScaffolds_ = nullptr;
    decltype(&::putRelations) putRelations_ = nullptr;
    decltype(&::putLengths) putLengths_ = nullptr;
    decltype(&::putExtensions) putExtensions_ = nullptr;
    decltype(&::putStaircases) putStaircases_ = nullptr;
    decltype(&::putFields) putFields_ = nullptr;
    decltype(&::setMain_Path_Scaf) setMain_Path_Scaf_ = nullptr;
    decltype(&::GetStripeWallMeasurements) GetStripeWallMeasurements_ = nullptr;
    decltype(&::BeginRuesten) BeginRuesten_ = nullptr;
    decltype(&::EndRuesten) EndRuesten_ = nullptr;
};

}  // namespace

std::unique_ptr<KernelPort> ObjectPort(bravik::Kernel& kernel) {
    return std::make_unique<ObjectKernelPort>(kernel);
}

std::unique_ptr<KernelPort> LibraryPort(const std::filesystem::path& library) {
    // A failed load or lookup throws from the constructor, so the caller never holds a partly
    // bound port.
    return std::make_unique<LibraryKernelPort>(library);
}

}  // namespace rigtest
