/*
 * Offers small desktop services: stamping a file's time, opening a file with the user's program,
 * probing whether a file is in use, and passing focus and clipboard requests to the forms library.
 * The file functions log the name and then use POSIX calls; stamping and opening report failure by
 * exception, the probe by its result. Process ids of started openers and the view window handle
 * outlive a call in function-local statics, and each new opening first reaps the openers that have
 * ended.
 */
#include "utility/host_tools.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "common/debug_output.h"
#include "common/exception.h"
#include "common/forms/library_forms.h"
#include "platform/ui/application.h"
#include "utility/ui_host.h"

extern char** environ;

namespace fwutil {

namespace {

std::vector<pid_t>& Openers() {
    static std::vector<pid_t> pids;
    return pids;
}

struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

void SetFileDateTimeNow(const std::filesystem::path& file) {
    common::TheDebugOutput().SendMsg(file.string());
    // Without O_CREAT a missing file is not created but leads to the exception.
    const int fd = ::open(file.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        throw common::Exception("Cannot open file \"" + file.string() +
                                "\": " + std::strerror(errno));
    }
    const FdCloser closer{fd};
    timespec times[2];
    times[0].tv_sec = 0;
    // UTIME_OMIT leaves the access time as it is; only the modification time changes.
    times[0].tv_nsec = UTIME_OMIT;
    const std::time_t now = std::time(nullptr);
    // Rounds down to an even second: 1001 becomes 1000, and 1000 stays.
    times[1].tv_sec = now - (now % 2);
    times[1].tv_nsec = 0;
    if (::futimens(fd, times) != 0) {
        throw common::Exception("Cannot set the time of \"" + file.string() +
                                "\": " + std::strerror(errno));
    }
}

void ReapOpeners() {
    auto& pids = Openers();
    // waitpid gives 0 while the child still runs; its id or an error such as ECHILD means there is
    // nothing left to wait for, so the entry goes.
    std::erase_if(pids, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

void ShellExecuteSimple(const std::filesystem::path& file) {
    common::TheDebugOutput().SendMsg("FileName: " + file.string());
    ReapOpeners();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        throw common::Exception("The file \"" + file.string() + "\" does not exist");
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own: the program outlives the host's terminal.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::string program = "xdg-open";
    std::string argument = file.string();
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // The path is passed as one argument without a shell, so blanks need no quoting. Failure comes
    // back as the result, not in errno.
    const int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) {
        throw common::Exception("No program can open \"" + file.string() +
                                "\": xdg-open: " + std::strerror(rc));
    }
    Openers().push_back(pid);
}

bool FileExistsAndNotInUse(const std::filesystem::path& file) {
    common::TheDebugOutput().SendMsg("FileName: " + file.string());
    struct stat st {};
    // A missing file counts as free and gives true.
    if (::stat(file.c_str(), &st) != 0 && errno == ENOENT) return true;
    // The write lock below needs a writable descriptor, so a file the user may not write gives
    // false.
    const int fd = ::open(file.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    const FdCloser closer{fd};
    // Whoever holds a lock on the file, by either kind of lock, is using it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
    // The zeroed struct matters: F_OFD_SETLK requires l_pid to be 0.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    // Length 0 extends the lock to the end of the file, however far it grows.
    lock.l_len = 0;
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) return false;
    return true;  // closing the descriptor releases both locks
}

std::uint64_t& ViewWindowHandle() {
    static std::uint64_t handle = 0;
    return handle;
}

void SetFocusViewWindow() {
    // The view is known once the toolkit shows the host's window.
    if (common::ShowForms()) {
        // A result of 0 keeps the handle known so far.
        if (const std::uint64_t view = common::FormsHostViewWindow(kViewWindowClass))
            ViewWindowHandle() = view;
    }
    const std::uint64_t window = ViewWindowHandle();
    common::TheDebugOutput().SendFmtMsg("ViewWindowHandle: %d %x", {window, window});
    // The host's window is activated (the window system's input focus) and
    // its view takes the keyboard focus; without a display or a host window
    // this fails.
    common::ActivateFormsHostWindow(kViewWindowClass);
}

std::string GetClipboardText() {
    return common::ClipboardText();
}

void SetClipboardText(std::string_view text) {
    common::SetClipboardText(text);
}

}  // namespace fwutil
