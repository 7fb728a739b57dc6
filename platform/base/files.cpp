/*
 * Finds the per-user folders, replaces files atomically and reads files whole. Both
 * WriteFileAtomic functions run through AtomicFile: its constructor sweeps old temporaries and
 * creates a new one beside the target, Write appends to it, and Commit sets the mode, flushes,
 * closes and renames. If no commit succeeded, the destructor removes the temporary. The writer's
 * process id is part of the temporary's name, which lets a later sweep tell an abandoned file from
 * one still being written.
 */
#include "platform/base/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/base/text.h"

namespace platform {

namespace {

// An unset variable and an empty one both give an empty text, so callers fall through to their
// next choice in either case.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

}  // namespace

fs::path CorvaneHome() {
    if (auto home = Env("CORVANE_HOME"); !home.empty()) return fs::path(home);
    if (auto xdg = Env("XDG_CONFIG_HOME"); !xdg.empty()) return fs::path(xdg) / "corvane";
    auto home = Env("HOME");
    if (home.empty()) home = "/tmp";
    return fs::path(home) / ".config" / "corvane";
}

fs::path RuntimeDir() {
    // Checked before XDG_RUNTIME_DIR, so that moving the home also moves the endpoints.
    if (auto home = Env("CORVANE_HOME"); !home.empty()) return fs::path(home) / "run";
    if (auto xdg = Env("XDG_RUNTIME_DIR"); !xdg.empty()) return fs::path(xdg) / "corvane";
    return CorvaneHome() / "run";
}

void MakeDirectories(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) throw IoError("cannot create folder " + dir.string() + ": " + ec.message());
}

namespace {

constexpr std::string_view kTempMarker = ".tmp-";

// The temporary of an atomic write: ".<name>.tmp-<pid>-XXXXXX", the name cut
// so that the whole stays within the 255 bytes a file name may have.
std::string TempTemplate(const std::string& name) {
    const std::string tail = std::string(kTempMarker) + std::to_string(::getpid()) + "-XXXXXX";
    // One byte is for the leading dot. With pid 12345 the tail takes 17 bytes, leaving 237 for the
    // name.
    const std::size_t room = 255 - 1 - tail.size();
    return "." + name.substr(0, std::min(name.size(), room)) + tail;
}

bool IsTempSuffix(std::string_view six) {
    if (six.size() != 6) return false;
    for (char c : six)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    return true;
}

// The writer's pid of one of our temporaries (".<name>.tmp-<pid>-XXXXXX"),
// 0 for a temporary of the earlier form ".<target>.XXXXXX" of this target,
// nullopt for any other name.
std::optional<long> TempWriterPid(std::string_view entry, std::string_view target) {
    if (entry.size() < 2 || entry.front() != '.') return std::nullopt;
    // Searched from the end because the target's own name may contain the marker. A position above
    // 1 means there is a name between the leading dot and the marker.
    const std::size_t marker = entry.rfind(kTempMarker);
    if (marker != std::string_view::npos && marker > 1) {
        const std::string_view rest = entry.substr(marker + kTempMarker.size());
        const std::size_t dash = rest.find('-');
        // At most ten digits are accepted, which bounds the number built below.
        if (dash == std::string_view::npos || dash == 0 || dash > 10) return std::nullopt;
        long pid = 0;
        for (char c : rest.substr(0, dash)) {
            if (c < '0' || c > '9') return std::nullopt;
            pid = pid * 10 + (c - '0');
        }
        if (!IsTempSuffix(rest.substr(dash + 1))) return std::nullopt;
        return pid;
    }
    // Earlier versions wrote ".<target>.XXXXXX"; only those of the target
    // being written are taken for ours.
    if (entry.size() == target.size() + 8 && entry.substr(1, target.size()) == target &&
        entry[target.size() + 1] == '.' && IsTempSuffix(entry.substr(target.size() + 2)))
        return 0;
    return std::nullopt;
}

bool ProcessAlive(long pid) {
    if (pid <= 0) return false;
    // Signal 0 delivers nothing and only checks that the process exists. EPERM means it does but
    // belongs to another user. Pids of 0 and below are turned away first because kill takes them
    // as process groups.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

void SweepStaleTemporaries(const fs::path& dir, std::string_view target,
                           std::chrono::seconds staleAge) {
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        const std::optional<long> pid = TempWriterPid(entry, target);
        if (!pid) continue;
        std::error_code statError;
        if (!it->is_regular_file(statError) || statError) continue;
        const auto written = fs::last_write_time(it->path(), statError);
        // A time stamp in the future gives a negative age, so such a file stays as well.
        if (statError || now - written < staleAge) continue;
        // A writer that is still running may only be slow: its file stays.
        if (*pid != 0 && (*pid == ::getpid() || ProcessAlive(*pid))) continue;
        fs::remove(it->path(), statError);
    }
}

AtomicFile::AtomicFile(const fs::path& target, fs::perms mode) : target_(target), mode_(mode) {
    fs::path dir = target.parent_path();
    // The temporary must share the target's folder, since a rename replaces a file atomically only
    // within one file system.
    if (dir.empty()) dir = ".";
    // Temporaries left by writers that were killed mid-way go first.
    SweepStaleTemporaries(dir, target.filename().string());
    temp_ = (dir / TempTemplate(target.filename().string())).string();
    // mkstemp replaces the X's in temp_ itself, so temp_ then holds the real name for the rename
    // or unlink. If it fails, the constructor throws and the destructor does not run, but there is
    // no file to remove.
    fd_ = mkstemp(temp_.data());
    if (fd_ < 0) throw IoError("cannot write " + target.string() + ": " + std::strerror(errno));
}

AtomicFile::~AtomicFile() {
    if (fd_ >= 0) close(fd_);
    // Also reached when Commit failed part-way, even with the descriptor already closed.
    if (!committed_) unlink(temp_.c_str());
}

void AtomicFile::Fail(const std::string& what) {
    // Saved first because building the message may change errno.
    const int err = errno;
    throw IoError("cannot write " + target_.string() + ": " + what + ": " + std::strerror(err));
}

void AtomicFile::Write(std::string_view data) {
    if (fd_ < 0) {
        errno = EBADF;
        Fail("write");
    }
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        // write may take only part of the data, so the loop goes on from where it stopped; a
        // signal before anything was written just repeats the call.
        ssize_t n = write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("write");
        }
        p += n;
        left -= size_t(n);
    }
}

void AtomicFile::Commit() {
    if (fd_ < 0) {
        errno = EBADF;
        Fail("close");
    }
    // mkstemp creates the file for its owner alone; the final mode is set before the rename so the
    // target never shows up with the wrong one.
    if (fchmod(fd_, static_cast<mode_t>(mode_)) != 0) Fail("chmod");
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (fsync(fd_) != 0) Fail("fsync");
    const int fd = fd_;
    // Cleared before close so that the destructor does not close the same number again if close
    // reports an error. It also makes a later Write or Commit fail with EBADF.
    fd_ = -1;
    if (close(fd) != 0) Fail("close");
    if (rename(temp_.c_str(), target_.c_str()) != 0) Fail("rename");
    committed_ = true;
}

void WriteFileAtomicFrom(const fs::path& target,
                         const std::function<void(const FileSink&)>& produce, fs::perms mode) {
    // The temporary goes whenever the write does not reach the rename, also
    // when the producer throws.
    AtomicFile file(target, mode);
    const FileSink sink = [&](std::string_view data) { file.Write(data); };
    produce(sink);
    file.Commit();
}

void WriteFileAtomic(const fs::path& target, std::string_view data, fs::perms mode) {
    WriteFileAtomicFrom(target, [&](const FileSink& sink) { sink(data); }, mode);
}

std::string ReadFileOrThrow(const fs::path& file) {
    const auto fail = [&](const std::string& why) {
        throw IoError("cannot read " + file.string() + ": " + why);
    };
    // O_NONBLOCK: opening a pipe must not wait for a writer; the type check
    // below refuses it anyway.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) fail(std::strerror(errno));
    struct Closer {
        // Closes the descriptor on each way out, including the exceptions thrown by fail.
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) fail(std::strerror(errno));
    if (S_ISDIR(st.st_mode)) fail("it is a folder, not a file");
    if (!S_ISREG(st.st_mode)) fail("not a regular file");
    std::string bytes;
    // The size is only a hint for the buffer. The loop reads until the end, so a file that grows
    // or reports size 0 is still read whole.
    if (st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(std::strerror(errno));
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<size_t>(n));
    }
    return bytes;
}

std::optional<std::string> ReadFile(const fs::path& file) {
    try {
        // Only IoError becomes nullopt; other exceptions, such as running out of memory, go on to
        // the caller.
        return ReadFileOrThrow(file);
    } catch (const IoError&) {
        return std::nullopt;
    }
}

std::string NormalizeSeparators(std::string_view path) {
    std::string out(path);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::optional<fs::path> FindCaseInsensitive(const fs::path& dir, std::string_view name) {
    std::error_code ec;
    fs::path exact = dir / fs::path(std::string(name));
    if (fs::exists(exact, ec)) return exact;
    // The result carries the spelling found on disk, not the one asked for. If several entries
    // differ only in case, the first in directory order wins, and that order is not fixed. An
    // unreadable folder ends the loop and gives nullopt.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (EqualsNoCase(it->path().filename().string(), name)) return it->path();
    }
    return std::nullopt;
}

}  // namespace platform
