// The kernel as the program sees it: its exports.  Two ways in: a
// bravik::Kernel object in this process (fresh state per test), or the
// exports of libbravik.so loaded with dlopen.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "rigging/bravik.h"

namespace bravik {
class Kernel;
}

namespace rigtest {

class KernelPort {
public:
    virtual ~KernelPort() = default;
    virtual void setRuestungCallback(int32_t kind, void* proc) = 0;
    virtual void Ruesten(int32_t mode) = 0;
    virtual void putWall(const TWallRec* rec) = 0;
    virtual void putWallPoint(const TWallPointRec* rec) = 0;
    virtual void putWallRect(const TWallRectRec* rec) = 0;
    virtual int32_t putScaffolds(int32_t stripeNo, int32_t layerNo, int32_t right,
                                 int32_t left) = 0;
    virtual int32_t putRelations(const TRelationRec* rec) = 0;
    virtual int32_t putLengths(int32_t wert, int32_t ankerraster) = 0;
    virtual int32_t putExtensions(char kind, int32_t typ, int32_t no, int32_t service) = 0;
    virtual int32_t putStaircases(int32_t wallOffset) = 0;
    virtual int32_t putFields(char art, int32_t length, int32_t pos) = 0;
    virtual int32_t setMain_Path_Scaf(const char* path, int32_t reserved) = 0;
    virtual void GetStripeWallMeasurements(TStripeMeasureRec* rec) = 0;
    virtual void BeginRuesten() = 0;
    virtual void EndRuesten() = 0;
};

// Forwards to a kernel object.
std::unique_ptr<KernelPort> ObjectPort(bravik::Kernel& kernel);

// Loads the library (dlopen, local symbols) and forwards to its exports;
// throws std::runtime_error when it or an export is missing.  The library
// stays loaded for the rest of the process.
std::unique_ptr<KernelPort> LibraryPort(const std::filesystem::path& library);

}  // namespace rigtest
