// The per-user folder of endpoints.  An endpoint is what a top-level window
// is to the old interfaces: something another process of the same user can
// find by title or class and send messages to.  Each one is a Unix socket
// "<handle>.sock" in the runtime folder (platform::RuntimeDir(): below
// CORVANE_HOME when set, else $XDG_RUNTIME_DIR) with a small metadata file
// "<handle>.info" beside it: the owner's process id and start time, title,
// class name and whether it is hidden.  The folder is private (mode 0700,
// owned by the user); a folder that is not is refused, never used.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The number that names an endpoint (its "window handle"): positive, below
// 2^31, unique in the runtime folder while the endpoint lives.
using EndpointHandle = uint64_t;

struct EndpointInfo {
    EndpointHandle handle = 0;
    int32_t pid = 0;
    // The process's start time in clock ticks after boot (/proc/<pid>/stat),
    // so a process id that was handed to another process is noticed.
    uint64_t startTime = 0;
    // When the endpoint was made (nanoseconds of the real-time clock); the
    // listing's order.
    int64_t created = 0;
    std::string title;
    std::string className;
    bool hidden = false;
};

// The runtime folder, created with mode 0700 when missing.  A folder of
// another owner, a symbolic link or anything else than a folder throws
// IpcError; the user's own folder with a wider mode is narrowed to 0700.
std::filesystem::path EnsureRuntimeFolder();

std::filesystem::path EndpointSocketPath(EndpointHandle handle);
std::filesystem::path EndpointInfoPath(EndpointHandle handle);

// The metadata file's text and its reading.  Titles and class names lose
// control characters (they become blanks) so that one value is one line.
std::string FormatEndpointInfo(const EndpointInfo& info);
std::optional<EndpointInfo> ParseEndpointInfo(std::string_view text);
// Writes the metadata file of info.handle atomically (mode 0600).
void WriteEndpointInfo(const EndpointInfo& info);

// The live endpoints of this user, oldest first (then by handle).  Stale
// entries (their process has ended or its id now names another process, or
// their socket is gone) are removed on the way.
std::vector<EndpointInfo> ListEndpoints();
std::optional<EndpointInfo> FindEndpoint(EndpointHandle handle);
// Removes every stale entry (also a socket without metadata that nobody
// listens on); returns how many endpoints were removed.
int RemoveStaleEndpoints();

// The start time of a process (0 when it does not exist or cannot be read)
// and whether the process that had this start time still runs.
uint64_t ProcessStartTime(int32_t pid);
bool ProcessAlive(int32_t pid, uint64_t startTime);

}  // namespace platform
