// Processes of the user: listing them by program file, starting a program
// (hidden, without inherited descriptors, standard handles on /dev/null),
// holding a process through a pidfd (so a reused process id never hits
// another program), ending it, and waiting until it opened an endpoint (the
// stand-in for "idle for input" and for finding its main window).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ipc/endpoint_directory.h"

namespace platform {

struct ProcessEntry {
    int32_t pid = 0;
    std::filesystem::path program;  // the running program file (/proc/<pid>/exe)
};

// The processes of this user, by ascending process id.
std::vector<ProcessEntry> ListProcesses();
// Those whose program file name (without folder) equals name, ignoring
// ASCII case, or whose whole program path does.
std::vector<ProcessEntry> FindProcessesByProgram(std::string_view name);
// Those that run the file `program` itself: /proc/<pid>/exe is the same
// file (device and inode) as program, whatever it is called or linked as.
// A program file replaced since the process started is another file.
std::vector<ProcessEntry> FindProcessesRunning(const std::filesystem::path& program);
// Whether the process of this user with that id runs the file `program`.
bool ProcessRuns(int32_t pid, const std::filesystem::path& program);

struct SpawnOptions {
    std::filesystem::path program;
    std::vector<std::string> arguments;   // after the program name
    std::filesystem::path workingFolder;  // empty: the caller's
};

// A process held by a pidfd.  Processes this one started are reaped when
// they end; a found process is only watched.
class ProcessHandle {
public:
    ProcessHandle() = default;
    ProcessHandle(ProcessHandle&& other) noexcept;
    ProcessHandle& operator=(ProcessHandle&& other) noexcept;
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;
    ~ProcessHandle();

    // Starts the program.  Throws IpcError when it cannot be started (a
    // missing or non-executable file, a missing working folder).
    static ProcessHandle Spawn(const SpawnOptions& options);
    // Holds a running process of this user; nullopt when there is none
    // with that id.
    static std::optional<ProcessHandle> Attach(int32_t pid);

    bool Valid() const { return pidfd_ >= 0; }
    int32_t Pid() const { return pid_; }
    bool IsRunning() const;
    // Asks the process to end (SIGTERM), waits up to grace for it, then
    // kills it (SIGKILL) and waits for the end.  True when it has ended.
    bool Terminate(std::chrono::milliseconds grace = std::chrono::milliseconds(2000));
    // Waits for the end; the exit status of a started process (-1 for a
    // found one or a signal), nullopt on time-out.
    std::optional<int> Wait(std::chrono::milliseconds timeout);
    void Close();

private:
    int pidfd_ = -1;
    int32_t pid_ = 0;
    bool child_ = false;
    bool reaped_ = false;
    int exitStatus_ = -1;
};

// Polls the endpoints until one of the process matches (any endpoint when
// match is empty) or the time-out passes or the process ends.
std::optional<EndpointInfo> WaitForEndpointOfProcess(
    int32_t pid, std::chrono::milliseconds timeout,
    const std::function<bool(const EndpointInfo&)>& match = {});

}  // namespace platform
