// Files and per-user folders shared by the program and every library.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

namespace fs = std::filesystem;

// A file operation that failed; what() names the file and the reason.
class IoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The folder of all per-user state (registry store, logs).  CORVANE_HOME
// moves it for tests and demos; otherwise $XDG_CONFIG_HOME/corvane or
// ~/.config/corvane.  The folder is not created here.
fs::path CorvaneHome();

// Folder of the runtime endpoints (sockets, metadata): $CORVANE_HOME/run when
// CORVANE_HOME is set, else $XDG_RUNTIME_DIR/corvane, else <home>/run.
fs::path RuntimeDir();

// Creates a folder and its parents; throws IoError when that fails.
void MakeDirectories(const fs::path& dir);

// Writes data to a temporary file in the same folder and renames it over the
// target, so readers see either the old or the new file, never a half one.
// mode is applied to the new file before the rename.  Throws IoError.
// The temporary is ".<name>.tmp-<pid>-XXXXXX"; a writer killed before the
// rename leaves it behind, so every write first sweeps the folder's stale
// temporaries (SweepStaleTemporaries).
void WriteFileAtomic(const fs::path& target, std::string_view data,
                     fs::perms mode = fs::perms::owner_read | fs::perms::owner_write |
                                      fs::perms::group_read | fs::perms::others_read);

// Takes the bytes of a file being written, in pieces; throws IoError when a
// write fails.
using FileSink = std::function<void(std::string_view)>;

// WriteFileAtomic for a text made or converted while it is written: produce
// hands the file's bytes to the sink in pieces, so that a file of tens of
// megabytes needs no second whole copy in memory.  The temporary is removed
// when the sink or produce throws (the exception goes on to the caller).
void WriteFileAtomicFrom(const fs::path& target,
                         const std::function<void(const FileSink&)>& produce,
                         fs::perms mode = fs::perms::owner_read | fs::perms::owner_write |
                                          fs::perms::group_read | fs::perms::others_read);

// The same atomic write for a caller that writes several files side by side
// (a producer callback can serve only one): the temporary is made by the
// constructor, filled by Write and renamed over the target by Commit; a file
// not committed when it is destroyed leaves no temporary and the old target
// as it was.  Every failure throws IoError naming the target.
class AtomicFile {
public:
    explicit AtomicFile(const fs::path& target,
                        fs::perms mode = fs::perms::owner_read | fs::perms::owner_write |
                                         fs::perms::group_read | fs::perms::others_read);
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    void Write(std::string_view data);
    // Applies the mode, flushes to disk and renames; once only.
    void Commit();

private:
    [[noreturn]] void Fail(const std::string& what);

    fs::path target_;
    fs::perms mode_;
    std::string temp_;
    int fd_ = -1;
    bool committed_ = false;
};

// Removes the temporaries of atomic writes in dir that are stale: untouched
// for staleAge and written by a process that no longer runs (a live writer
// may just be slow).  Temporaries of the earlier form ".<target>.XXXXXX",
// which carry no pid, count for the target name given only.  Other files are
// never touched; errors are ignored (the sweep only tidies up).
void SweepStaleTemporaries(const fs::path& dir, std::string_view target,
                           std::chrono::seconds staleAge = std::chrono::minutes(10));

// Whole file as bytes; nullopt when it does not exist or cannot be read
// (ReadFileOrThrow says why).
std::optional<std::string> ReadFile(const fs::path& file);

// Whole file as bytes.  Only a regular file is read: a folder, a device or a
// pipe is refused (a folder would otherwise read as an empty file, a pipe
// could block).  Throws IoError naming the file and the reason when it
// cannot be opened, is no regular file, or a read fails part-way.
std::string ReadFileOrThrow(const fs::path& file);

// Paths arriving from Windows peers use '\'; inside the program it is '/'.
std::string NormalizeSeparators(std::string_view path);

// Looks up name inside dir, first exactly, then ignoring ASCII case (files
// named on case-insensitive systems).  nullopt when no entry matches.
std::optional<fs::path> FindCaseInsensitive(const fs::path& dir, std::string_view name);

}  // namespace platform
