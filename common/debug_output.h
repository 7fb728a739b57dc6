// The trace channel of the libraries.  Every method of a library enters and
// leaves through it; messages and errors go through it too.  Each line names
// the library (its two-letter identifier), the thread and, by a run of full
// stops, that thread's call depth, and is handed to platform::TraceWrite.
//
// A library holds one channel, TheDebugOutput(), and sets it up at load with
// InitLibraryTrace("OS", "OskelKernel"): the identifier first (which writes
// the start line), then the silence flag from the registry.  A library traces
// only when HKCU "Software\Fernwald\DebugOutput" holds its DWORD
// "IsSilent_<name>" with the value 0; a missing key, a missing or unreadable
// value, or any other number silences it.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/numbers.h"

namespace common {

// The call depth of each thread that has traced, in order of first
// appearance; entries are never removed.  Not locked: the channel's lock
// guards it.
class TThreadDepthList {
public:
    struct TThreadDepth {
        uint32_t ThreadID = 0;
        int32_t Depth = 0;
    };

    void Increment(uint32_t threadId);
    // Never goes below 0.
    void Decrement(uint32_t threadId);
    // 3 × depth full stops; empty for a thread without an entry (none added).
    std::string Delimiter(uint32_t threadId) const;
    int32_t GetDepth(uint32_t threadId);
    void SetDepth(uint32_t threadId, int32_t value);
    const TThreadDepth& GetItems(size_t i) const { return items_.at(i); }
    size_t Count() const { return items_.size(); }

private:
    TThreadDepth* Find(uint32_t threadId);
    const TThreadDepth* Find(uint32_t threadId) const;
    TThreadDepth& FindOrAdd(uint32_t threadId, int32_t initialDepth);

    std::vector<TThreadDepth> items_;
};

using FormatArgs = std::initializer_list<platform::FormatArg>;

class TDebugOutput {
public:
    // Reads whether a debugger is attached (the tracer of /proc/self/status).
    TDebugOutput();
    // For tests: fixes the debugger flag, which adds the time and process id
    // to every prefix.
    explicit TDebugOutput(bool underDebugger);
    TDebugOutput(const TDebugOutput&) = delete;
    TDebugOutput& operator=(const TDebugOutput&) = delete;

    // Sets the identifier ("PRG" until then) and writes the start line
    // "START <program file name>" (unless silenced).
    void SetKennung(std::string_view kennung);
    std::string Kennung() const;

    bool IsSilent() const { return silent_.load(std::memory_order_relaxed); }
    void SetIsSilent(bool silent) { silent_.store(silent, std::memory_order_relaxed); }
    bool IsUnderDebugger() const { return underDebugger_; }

    // Silent unless the HKCU key exists and holds the DWORD value name = 0.
    void GetIsSilentFromRegistry(std::string_view keyPath, std::string_view valueName);

    void EnterMethod(std::string_view methodName);
    void EnterMethod(std::string_view methodName, std::string_view fmt, FormatArgs args);
    void ExitMethod(std::string_view methodName);
    void ExitMethod(std::string_view methodName, std::string_view fmt, FormatArgs args);
    void SendMsg(std::string_view s);
    void SendFmtMsg(std::string_view fmt, FormatArgs args);
    void SendError(std::string_view fmt, FormatArgs args);
    void SendMsgEx(int32_t i, std::string_view s);
    void SendBoolean(std::string_view s, bool b);
    // s followed by the zero-terminated text (nothing for a null pointer).
    void SendPChar(std::string_view s, const char* ps);
    // s, then " (<pointer>)=<count>" or " NOT assigned".  The count is the
    // number of owners of the shared object.
    template <class T>
    void SendInterfaceRef(std::string_view s, const std::shared_ptr<T>& ref) {
        SendInterfaceRef(s, ref.get(), ref ? static_cast<long>(ref.use_count()) : 0);
    }
    void SendInterfaceRef(std::string_view s, const void* object, long refCount);
    // Only trace a lock's use; they lock nothing.
    void EnterCriticalSection(int32_t lockSemaphore, std::string_view sectionName);
    void ExitCriticalSection(int32_t lockSemaphore, std::string_view sectionName);
    // The viewer command "DBGVIEWCLEAR", without prefix.
    void ClearWindow();

    // A copy of the depth of the calling thread (0 when it has not traced).
    int32_t CurrentDepth();

private:
    enum class Bar { Normal, Error };
    enum class Step { None, Enter, Exit };

    std::string Prefix() const;
    // Builds and writes one line under the lock: the exit forms lower the
    // depth first, the enter forms raise it after the line is written.
    template <class BuildText>
    void WriteLine(Step step, Bar bar, std::string_view beforeBar, BuildText&& build);

    mutable std::mutex lock_;
    TThreadDepthList depths_;
    bool underDebugger_ = false;
    std::string kennung_ = "PRG";
    int64_t startNanoseconds_ = 0;
    std::atomic<bool> silent_{false};
};

// The channel of this library (one per shared library, as each links its own
// copy of this unit).
TDebugOutput& TheDebugOutput();

// The registry key below HKCU that holds the silence values.
inline constexpr std::string_view kDebugOutputKey = "Software\\Fernwald\\DebugOutput";

// A library's start-up: the identifier ("OS", "FW", "NB", "SQ", "BV"), which
// writes the start line, then the silence flag "IsSilent_" + libraryName.
void InitLibraryTrace(std::string_view kennung, std::string_view libraryName,
                      TDebugOutput& channel = TheDebugOutput());

// Enters a method on construction and leaves it on destruction, also when an
// exception passes, so the thread's depth always comes back.  The name must
// outlive the scope (a literal).
class TraceMethod {
public:
    explicit TraceMethod(std::string_view methodName, TDebugOutput& channel = TheDebugOutput())
        : channel_(channel), name_(methodName) {
        channel_.EnterMethod(name_);
    }
    ~TraceMethod() {
        try {
            channel_.ExitMethod(name_);
        } catch (...) {  // tracing never fails its caller
        }
    }
    TraceMethod(const TraceMethod&) = delete;
    TraceMethod& operator=(const TraceMethod&) = delete;

private:
    TDebugOutput& channel_;
    std::string_view name_;
};

}  // namespace common

#define COMMON_TRACE_CONCAT_INNER(a, b) a##b
#define COMMON_TRACE_CONCAT(a, b) COMMON_TRACE_CONCAT_INNER(a, b)
// Traces the enclosing method: COMMON_TRACE_METHOD("TAAObjectList.LoadFromCSV");
#define COMMON_TRACE_METHOD(name) \
    const ::common::TraceMethod COMMON_TRACE_CONCAT(common_trace_method_, __LINE__)(name)
