/*
 * Finds the user's processes through /proc, starts programs, and holds a process by its pidfd
 * until it ends. The finders filter the snapshot that ListProcesses takes, by name or by the
 * program file's device and inode. A ProcessHandle gets its pidfd from Spawn or Attach, and only
 * Spawn marks the process as a child. Wait relies on that mark: it collects a child's exit status
 * once and keeps it, while for a found process it just reports the end. Close and Terminate do
 * their reaping through Wait.
 */
#include "platform/ipc/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/base/text.h"
#include "platform/ipc/ipc_error.h"

// Spawn passes it on, so a started program inherits this process's environment.
extern char** environ;

namespace platform {

namespace fs = std::filesystem;

namespace {

int OpenPidfd(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

bool IsOwnProcess(int32_t pid) {
    struct stat st {};
    const std::string dir = "/proc/" + std::to_string(pid);
    return ::stat(dir.c_str(), &st) == 0 && st.st_uid == ::geteuid();
}

}  // namespace

std::vector<ProcessEntry> ListProcesses() {
    std::vector<ProcessEntry> entries;
    std::error_code ec;
    // An error while iterating ends the loop, and the entries found so far are still returned.
    for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        int32_t pid = 0;
        const auto [p, err] = std::from_chars(name.data(), name.data() + name.size(), pid);
        // Only a name that is a positive number throughout is a process: "123" passes, "self" has
        // no digits, and "12ab" leaves p short of the end.
        if (err != std::errc() || p != name.data() + name.size() || pid <= 0) continue;
        if (!IsOwnProcess(pid)) continue;
        // Kept apart from ec, which the loop condition tests; one process that vanishes must not
        // end the whole listing.
        std::error_code linkError;
        fs::path program = fs::read_symlink(it->path() / "exe", linkError);
        if (linkError) continue;  // kernel threads and processes that just ended
        entries.push_back({pid, std::move(program)});
    }
    std::sort(entries.begin(), entries.end(),
              [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; });
    return entries;
}

std::vector<ProcessEntry> FindProcessesByProgram(std::string_view name) {
    std::vector<ProcessEntry> found;
    for (ProcessEntry& entry : ListProcesses()) {
        const std::string file = entry.program.filename().string();
        // Once the program file is removed, Linux adds " (deleted)" to the text of the exe link,
        // so such a process is not matched by its plain name here.
        if (EqualsNoCase(file, name) || EqualsNoCase(entry.program.string(), name)) {
            found.push_back(std::move(entry));
        }
    }
    return found;
}

namespace {

// Device and inode of a file (following links, so /proc/<pid>/exe names the
// program file the process runs, even when that file was removed).
std::optional<std::pair<dev_t, ino_t>> FileIdentity(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    return std::make_pair(st.st_dev, st.st_ino);
}

}  // namespace

std::vector<ProcessEntry> FindProcessesRunning(const fs::path& program) {
    std::vector<ProcessEntry> found;
    const auto wanted = FileIdentity(program);
    // Needed for more than speed: two empty optionals compare equal, so without this return a
    // missing program would match each process whose exe cannot be read.
    if (!wanted) return found;
    for (ProcessEntry& entry : ListProcesses()) {
        if (FileIdentity("/proc/" + std::to_string(entry.pid) + "/exe") == wanted)
            found.push_back(std::move(entry));
    }
    return found;
}

bool ProcessRuns(int32_t pid, const fs::path& program) {
    if (pid <= 0 || !IsOwnProcess(pid)) return false;
    const auto wanted = FileIdentity(program);
    return wanted && FileIdentity("/proc/" + std::to_string(pid) + "/exe") == wanted;
}

ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept
    : pidfd_(std::exchange(other.pidfd_, -1)),
      pid_(std::exchange(other.pid_, 0)),
      child_(std::exchange(other.child_, false)),
      reaped_(std::exchange(other.reaped_, false)),
      exitStatus_(std::exchange(other.exitStatus_, -1)) {}

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept {
    if (this != &other) {
        // The process held until now is let go first, or its descriptor would leak; the
        // self-assignment test keeps this from closing the handle being moved.
        Close();
        pidfd_ = std::exchange(other.pidfd_, -1);
        pid_ = std::exchange(other.pid_, 0);
        child_ = std::exchange(other.child_, false);
        reaped_ = std::exchange(other.reaped_, false);
        exitStatus_ = std::exchange(other.exitStatus_, -1);
    }
    return *this;
}

ProcessHandle::~ProcessHandle() {
    Close();
}

// Lets go of the process without ending it: one that still runs goes on running, and the zero
// time-out keeps this from blocking.
void ProcessHandle::Close() {
    // A started child that has ended is reaped, so no zombie stays behind.
    if (pidfd_ >= 0 && child_ && !reaped_) (void)Wait(std::chrono::milliseconds(0));
    if (pidfd_ >= 0) ::close(pidfd_);
    pidfd_ = -1;
    pid_ = 0;
    child_ = false;
    reaped_ = false;
}

ProcessHandle ProcessHandle::Spawn(const SpawnOptions& options) {
    const std::string program = options.program.string();
    if (::access(program.c_str(), X_OK) != 0) {
        throw IpcError("cannot start " + program + ": " + std::strerror(errno));
    }
    if (!options.workingFolder.empty() && !fs::is_directory(options.workingFolder)) {
        throw IpcError("cannot start " + program + ": the folder " +
                       options.workingFolder.string() + " does not exist");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd <= 2; ++fd) {
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY,
                                         0);
    }
    if (!options.workingFolder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, options.workingFolder.c_str());
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Blocked and ignored signals pass to a new program. Starting with nothing blocked and with
    // default SIGTERM handling lets Terminate's first signal take effect even if this process
    // blocks or ignores it.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> words;
    words.push_back(program);
    words.insert(words.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv;
    // The pointers lead into words, so words is filled completely before this and must not change
    // until posix_spawn returns; growing it could move the strings.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int rc =
        ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns the error number itself, hence rc and not errno.
    if (rc != 0) throw IpcError("cannot start " + program + ": " + std::strerror(rc));
    ProcessHandle handle;
    handle.pid_ = pid;
    handle.child_ = true;
    handle.pidfd_ = OpenPidfd(pid);
    if (handle.pidfd_ < 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        throw IpcError("cannot hold the started " + program + ": " + std::strerror(errno));
    }
    return handle;
}

std::optional<ProcessHandle> ProcessHandle::Attach(int32_t pid) {
    if (pid <= 0 || !IsOwnProcess(pid)) return std::nullopt;
    const int fd = OpenPidfd(pid);
    if (fd < 0) return std::nullopt;
    ProcessHandle handle;
    handle.pidfd_ = fd;
    handle.pid_ = pid;
    return handle;
}

bool ProcessHandle::IsRunning() const {
    if (pidfd_ < 0 || reaped_) return false;
    pollfd p{pidfd_, POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;  // the pidfd becomes readable when the process ends
}

std::optional<int> ProcessHandle::Wait(std::chrono::milliseconds timeout) {
    if (pidfd_ < 0) return -1;
    if (reaped_) return exitStatus_;
    pollfd p{pidfd_, POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The time left is worked out anew in each round, so interruptions by signals do not
        // lengthen the wait. It is held at 0 or above because a negative time-out makes poll wait
        // without limit.
        const int rc = ::poll(&p, 1, static_cast<int>(std::max<int64_t>(0, left.count())));
        if (rc > 0) break;
        if (rc == 0) return std::nullopt;
        if (errno != EINTR) return std::nullopt;
    }
    // Only a parent can collect an exit status, so for a found process -1 just means that it has
    // ended.
    if (!child_) return -1;
    siginfo_t info{};
    if (::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd_), &info, WEXITED) != 0) {
        return -1;
    }
    reaped_ = true;
    // An exit with code 3 gives 3; a child killed by SIGKILL has CLD_KILLED here and gives -1.
    exitStatus_ = info.si_code == CLD_EXITED ? info.si_status : -1;
    return exitStatus_;
}

bool ProcessHandle::Terminate(std::chrono::milliseconds grace) {
    if (pidfd_ < 0) return true;
    if (!IsRunning()) {
        (void)Wait(std::chrono::milliseconds(0));
        return true;
    }
    ::syscall(SYS_pidfd_send_signal, pidfd_, SIGTERM, nullptr, 0);
    // Tests whether there is a result, not its value: an exit status of 0 also counts as ended.
    if (Wait(grace)) return true;
    ::syscall(SYS_pidfd_send_signal, pidfd_, SIGKILL, nullptr, 0);
    return Wait(std::chrono::milliseconds(5000)).has_value();
}

std::optional<EndpointInfo> WaitForEndpointOfProcess(
    int32_t pid, std::chrono::milliseconds timeout,
    const std::function<bool(const EndpointInfo&)>& match) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        for (const EndpointInfo& info : ListEndpoints()) {
            if (info.pid == pid && (!match || match(info))) return info;
        }
        // Checked after the search, so a time-out of 0 still looks once.
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        if (!ProcessAlive(pid, 0)) return std::nullopt;  // ended (a zombie counts as ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace platform
