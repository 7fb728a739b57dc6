// The kernel service library's own state and start: the host's main window
// and process id, the resource paths, the progress counter, the message box
// on the host window, the build-up and reduction counters of section "BAU",
// and the transfers of scaffold and field lists into the dynamic database.
//
// The design host drives the library from one thread, one export at a time;
// the only threads of the library's own are the progress counter and the
// message channel's dispatch thread (kernel/communication.h), and what they
// share with the exports is locked or atomic.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "common/host_window.h"

namespace oskel {

// The trace identifier and the name of the library's silence value.
inline constexpr std::string_view kTraceKennung = "OS";
inline constexpr std::string_view kLibraryName = "OskelKernel";

// The progress counter: a thread that counts the seconds since its start.
class TMyThread {
public:
    TMyThread();
    // Asks the thread to stop and waits for it.
    ~TMyThread();
    TMyThread(const TMyThread&) = delete;
    TMyThread& operator=(const TMyThread&) = delete;

    int32_t Prozent() const { return prozent_.load(std::memory_order_relaxed); }
    // Whether the thread still has to be waited for.
    bool Running() const { return thread_.joinable(); }
    // Asks the thread to stop and waits until it has ended.
    void Stop();

private:
    void Execute();

    std::atomic<int32_t> prozent_{0};
    std::mutex lock_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

// The counters of the field transfer, kept in section "BAU" below the
// resource registry path.
struct TBauValues {
    int32_t ReductionDateOffset = 30;
    int32_t ReductionID = 0;
    int32_t BuildupID = 0;
};

struct LibraryState {
    common::WindowHandle hostWindow = 0;
    common::IconHandle hostIcon = 0;
    int32_t processId = 0;
    TBauValues bau;
    std::unique_ptr<TMyThread> progress;
};

LibraryState& Library();

// The library's start and end (run when the shared library is loaded and
// unloaded): the per-unit start (command queue, message channel, anchor
// buffer, number formats), then the trace identifier and silence value,
// "DLL Initialization" with the module and process, the host window, the
// language table and the value checker.  StopLibrary frees in reverse order.
void StartLibrary();
void StopLibrary();
// The host-window part of the start alone (tests that make their own state).
void FindHostWindow();

// SetResourceFilePath: 0 when the folder exists (language table and value
// checker are given it), 1 when not (only the path is stored).
int32_t SetResourceFilePath(std::string_view folder);
// SetResourceRegistryPath: stores the path (with a trailing backslash),
// reads the "BAU" values; 0 when the key exists, 1 when not.
int32_t SetResourceRegistryPath(std::string_view keyPath);

// The registry key of section "BAU" and its reading and writing (nothing is
// read or written before the host set its registry path).
std::string BauKey();
TBauValues ReadBauValues();
void WriteBauValues(const TBauValues& values);

int32_t StartProgress();
int32_t CallProgress();
int32_t StopProgress();

// The message box on the host window: the caption gets a blank, the process
// id, a blank and the host window in decimal appended.  Returns the answer.
int32_t MyBox(std::string_view text, std::string_view caption, int32_t boxType);
std::string MyBoxCaption(std::string_view caption);

// The transfers into the dynamic database; each answers "OK".
std::string ScaffoldFile2Database(std::string_view file, std::string_view dynamicDb,
                                  std::string_view staticDb, std::string_view projectId,
                                  std::string_view scaffoldId);
std::string ScaffoldText2Database(std::string_view text, std::string_view dynamicDb,
                                  std::string_view staticDb, std::string_view projectId,
                                  std::string_view scaffoldId);
std::string FieldFile2Database(std::string_view file, std::string_view dynamicDb,
                               std::string_view projectId, std::string_view taskId);
std::string FieldText2Database(std::string_view text, std::string_view dynamicDb,
                               std::string_view projectId, std::string_view taskId);

}  // namespace oskel
