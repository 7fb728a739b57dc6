/*
 * Builds trace lines and hands them to platform::TraceWrite. The sending methods end in WriteLine,
 * which checks the silence flag, takes the lock, joins prefix, bar, dots and text, and moves the
 * calling thread's depth. ClearWindow bypasses it and writes a bare command. The lock guards both
 * the identifier and the depth list, and it is not recursive, so code that runs under it, the
 * text-building callbacks included, must not call back into a method that locks.
 */
#include "common/debug_output.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/base/trace_sink.h"
#include "platform/registry/registry.h"

namespace common {

namespace {

// Both bars are five characters wide, so normal and error lines stay aligned.
constexpr std::string_view kBar = "   | ";
constexpr std::string_view kErrorBar = " E | ";

// Asked each time rather than cached in a thread-local: the libraries are
// loaded and unloaded by their host, and thread-local storage of an unloaded
// library is a trap for tools that walk it (the leak checker reads stale
// blocks).  Only lines actually written ask.
uint32_t CurrentThreadId() {
    return static_cast<uint32_t>(::syscall(SYS_gettid));
}

// Taken from the steady clock, so a change of the system time does not disturb differences. A
// single value means nothing by itself.
int64_t NowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A debugger shows itself as the tracer of the process.
bool DebuggerAttached() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("TracerPid:", 0) == 0) {
            // "TracerPid:" is 10 characters long and strtol skips the white space after it. A
            // tracer id of 0 means that nobody traces the process.
            return std::strtol(line.c_str() + 10, nullptr, 10) != 0;
        }
    }
    // Also reached when the file cannot be opened, which then counts as no debugger.
    return false;
}

std::string ProgramFileName() {
    // With the error code a failed read gives an empty name instead of an exception.
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.filename().string();
}

}  // namespace

// ---- TThreadDepthList -------------------------------------------------------

TThreadDepthList::TThreadDepth* TThreadDepthList::Find(uint32_t threadId) {
    // The pointer returned is good only until the next entry is added, as the vector may then move
    // its items.
    for (auto& item : items_) {
        if (item.ThreadID == threadId) return &item;
    }
    return nullptr;
}

const TThreadDepthList::TThreadDepth* TThreadDepthList::Find(uint32_t threadId) const {
    for (const auto& item : items_) {
        if (item.ThreadID == threadId) return &item;
    }
    return nullptr;
}

TThreadDepthList::TThreadDepth& TThreadDepthList::FindOrAdd(uint32_t threadId,
                                                            int32_t initialDepth) {
    if (auto* item = Find(threadId)) return *item;
    items_.push_back({threadId, initialDepth});
    return items_.back();
}

void TThreadDepthList::Increment(uint32_t threadId) {
    if (auto* item = Find(threadId)) {
        ++item->Depth;
    } else {
        // A new thread starts at 1, because the level being entered already counts.
        items_.push_back({threadId, 1});
    }
}

void TThreadDepthList::Decrement(uint32_t threadId) {
    auto& item = FindOrAdd(threadId, 0);
    // An exit without a counted enter, for instance one that was silenced, stays at 0.
    if (item.Depth > 0) --item.Depth;
}

std::string TThreadDepthList::Delimiter(uint32_t threadId) const {
    const auto* item = Find(threadId);
    if (item == nullptr || item->Depth <= 0) return {};
    // Zero and negative depths, which SetDepth can store, were turned away above, so the cast
    // cannot yield a huge length. Depth 2 gives six full stops.
    return std::string(3 * static_cast<size_t>(item->Depth), '.');
}

int32_t TThreadDepthList::GetDepth(uint32_t threadId) {
    // Unlike Delimiter, this adds an entry of depth 0 for an unknown thread, so even this read
    // needs the lock.
    return FindOrAdd(threadId, 0).Depth;
}

void TThreadDepthList::SetDepth(uint32_t threadId, int32_t value) {
    FindOrAdd(threadId, value).Depth = value;
}

// ---- TDebugOutput -----------------------------------------------------------

TDebugOutput::TDebugOutput() : TDebugOutput(DebuggerAttached()) {}

TDebugOutput::TDebugOutput(bool underDebugger)
    : underDebugger_(underDebugger), startNanoseconds_(NowNanoseconds()) {}

void TDebugOutput::SetKennung(std::string_view kennung) {
    {
        const std::lock_guard guard(lock_);
        kennung_ = kennung;
    }
    // The lock has been released by now. SendMsg takes it again in WriteLine and would deadlock if
    // it were still held.
    std::string start = "START " + ProgramFileName();
    if (underDebugger_) start += " (under a debugger)";
    SendMsg(start);
}

std::string TDebugOutput::Kennung() const {
    const std::lock_guard guard(lock_);
    return kennung_;
}

void TDebugOutput::GetIsSilentFromRegistry(std::string_view keyPath, std::string_view valueName) {
    bool silent = true;
    try {
        const auto value =
            platform::Registry::ReadDword(platform::Hive::CurrentUser, keyPath, valueName);
        silent = !value.has_value() || *value != 0;
    } catch (...) {  // a registry failure silences the channel
        silent = true;
    }
    // Set in either direction, so a value of 0 also wakes a channel that was silent before.
    SetIsSilent(silent);
}

// Expects the caller to hold the lock and so reads kennung_ directly; Kennung() would lock a
// second time.
std::string TDebugOutput::Prefix() const {
    std::string prefix;
    if (underDebugger_) {
        // Time since the channel was constructed: 1500000000 ns become 1.5 seconds.
        const double seconds = static_cast<double>(NowNanoseconds() - startNanoseconds_) / 1e9;
        prefix = platform::DelphiFormat("%.6f [%d] ", {seconds, static_cast<int>(::getpid())});
    }
    prefix += kennung_;
    prefix += " [";
    prefix += std::to_string(CurrentThreadId());
    prefix += ']';
    return prefix;
}

// Without a debugger, identifier "OS", thread 42 and depth 1 give "OS [42]   | ... > Load" for an
// enter. If build or TraceWrite throws, the guard still frees the lock; an enter has then not
// raised the depth, while an exit has already lowered it.
template <class BuildText>
void TDebugOutput::WriteLine(Step step, Bar bar, std::string_view beforeBar, BuildText&& build) {
    // Comes before the lock and the text, so a silenced call costs little. It does not move the
    // depth either.
    if (IsSilent()) return;
    const uint32_t thread = CurrentThreadId();
    const std::lock_guard guard(lock_);
    // Lowering first puts an exit under its enter: an enter at depth 1 writes three full stops and
    // raises to 2, and the exit returns to 1 and writes three again.
    if (step == Step::Exit) depths_.Decrement(thread);
    std::string line = Prefix();
    line += beforeBar;
    line += bar == Bar::Error ? kErrorBar : kBar;
    line += depths_.Delimiter(thread);
    build(line);
    platform::TraceWrite(line);
    if (step == Step::Enter) depths_.Increment(thread);
}

void TDebugOutput::EnterMethod(std::string_view methodName) {
    WriteLine(Step::Enter, Bar::Normal, {}, [&](std::string& line) {
        line += " > ";
        line += methodName;
    });
}

// Formatting sits inside the callback, so a silenced call skips it. WriteLine runs the callback
// before it returns, so capturing the arguments by reference is enough.
void TDebugOutput::EnterMethod(std::string_view methodName, std::string_view fmt, FormatArgs args) {
    WriteLine(Step::Enter, Bar::Normal, {}, [&](std::string& line) {
        const std::string values = platform::DelphiFormat(fmt, args);
        line += " > ";
        line += methodName;
        line += ' ';
        line += values;
    });
}

void TDebugOutput::ExitMethod(std::string_view methodName) {
    WriteLine(Step::Exit, Bar::Normal, {}, [&](std::string& line) {
        line += " < ";
        line += methodName;
    });
}

void TDebugOutput::ExitMethod(std::string_view methodName, std::string_view fmt, FormatArgs args) {
    WriteLine(Step::Exit, Bar::Normal, {}, [&](std::string& line) {
        const std::string values = platform::DelphiFormat(fmt, args);
        line += " < ";
        line += methodName;
        line += ' ';
        line += values;
    });
}

void TDebugOutput::SendMsg(std::string_view s) {
    WriteLine(Step::None, Bar::Normal, {}, [&](std::string& line) {
        line += ' ';
        line += s;
    });
}

void TDebugOutput::SendFmtMsg(std::string_view fmt, FormatArgs args) {
    WriteLine(Step::None, Bar::Normal, {}, [&](std::string& line) {
        const std::string values = platform::DelphiFormat(fmt, args);
        line += ' ';
        line += values;
    });
}

void TDebugOutput::SendError(std::string_view fmt, FormatArgs args) {
    WriteLine(Step::None, Bar::Error, {}, [&](std::string& line) {
        const std::string values = platform::DelphiFormat(fmt, args);
        line += ' ';
        line += values;
    });
}

void TDebugOutput::SendMsgEx(int32_t i, std::string_view s) {
    WriteLine(Step::None, Bar::Normal, {}, [&](std::string& line) {
        line += ' ';
        line += std::to_string(i);
        line += ' ';
        line += s;
    });
}

void TDebugOutput::SendBoolean(std::string_view s, bool b) {
    // Checked here as well, because the text is put together before WriteLine could turn it away.
    if (IsSilent()) return;
    SendMsg(std::string(s) + (b ? " TRUE" : " FALSE"));
}

void TDebugOutput::SendPChar(std::string_view s, const char* ps) {
    if (IsSilent()) return;
    std::string text(s);
    // Appending a null pointer to a std::string is undefined, hence the test.
    if (ps != nullptr) text += ps;
    SendMsg(text);
}

void TDebugOutput::SendInterfaceRef(std::string_view s, const void* object, long refCount) {
    WriteLine(Step::None, Bar::Normal, {}, [&](std::string& line) {
        // No blank goes before the text here, unlike in the other messages.
        line += s;
        if (object == nullptr) {
            line += " NOT assigned";
            return;
        }
        // A pointer shows as 16 upper-case hexadecimal digits.
        char pointer[32];
        std::snprintf(pointer, sizeof pointer, "%016" PRIX64,
                      static_cast<uint64_t>(reinterpret_cast<uintptr_t>(object)));
        line += " (";
        line += pointer;
        line += ")=";
        line += std::to_string(refCount);
    });
}

void TDebugOutput::EnterCriticalSection(int32_t lockSemaphore, std::string_view sectionName) {
    // Passed as beforeBar, so it lands between the thread number and the bar: "OS [42] [7]   | ".
    const std::string semaphore = " [" + std::to_string(lockSemaphore) + "]";
    WriteLine(Step::Enter, Bar::Normal, semaphore, [&](std::string& line) {
        line += " > ";
        line += sectionName;
    });
}

void TDebugOutput::ExitCriticalSection(int32_t lockSemaphore, std::string_view sectionName) {
    const std::string semaphore = " [" + std::to_string(lockSemaphore) + "]";
    WriteLine(Step::Exit, Bar::Normal, semaphore, [&](std::string& line) {
        line += " < ";
        line += sectionName;
    });
}

void TDebugOutput::ClearWindow() {
    if (IsSilent()) return;
    // Taken here because WriteLine is bypassed; the command thus cannot overlap a line this
    // channel is writing on another thread.
    const std::lock_guard guard(lock_);
    platform::TraceWrite("DBGVIEWCLEAR");
}

int32_t TDebugOutput::CurrentDepth() {
    const std::lock_guard guard(lock_);
    return depths_.GetDepth(CurrentThreadId());
}

TDebugOutput& TheDebugOutput() {
    // Built on the first call, which the language makes safe between threads, so the debugger
    // check runs once for this channel.
    static TDebugOutput channel;
    return channel;
}

void InitLibraryTrace(std::string_view kennung, std::string_view libraryName,
                      TDebugOutput& channel) {
    // A new channel is not silent, so the start line appears even when the registry then silences
    // the library. Swapping the two calls would lose it.
    channel.SetKennung(kennung);
    channel.GetIsSilentFromRegistry(kDebugOutputKey, "IsSilent_" + std::string(libraryName));
}

}  // namespace common
