/*
 * Keeps the directory of endpoints as files in the user's runtime folder, a socket and a small
 * metadata text per handle. Nothing is held in memory: the folder is the state that all processes
 * share, so each lookup reads it afresh. An endpoint counts as live when both files exist and the
 * recorded process still runs with the recorded start time. Listing and finding also remove the
 * entries that fail this test, and both first make sure that the folder exists, is private and
 * belongs to this user.
 */
#include "platform/ipc/endpoint_directory.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <string>
#include <system_error>

#include "platform/base/files.h"
#include "platform/ipc/ipc_error.h"
#include "platform/ipc/socket_address.h"

namespace platform {

namespace fs = std::filesystem;

namespace ipc_detail {

SocketAddress::SocketAddress(const fs::path& socketFile) {
    addr_.sun_family = AF_UNIX;
    std::string path = socketFile.string();
    // The comparison is >= because the terminating zero must fit as well.
    if (path.size() >= sizeof(addr_.sun_path)) {
        // A path that is too long is reached through the open folder instead, as in
        // /proc/self/fd/7/123.sock. The name works only while the descriptor is open, so the
        // object holds it and must outlive the bind or connect that uses the address.
        dirFd_ = ::open(socketFile.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (dirFd_ < 0) {
            throw IpcError("cannot open the folder of " + path + ": " + std::strerror(errno));
        }
        path = "/proc/self/fd/" + std::to_string(dirFd_) + "/" + socketFile.filename().string();
        if (path.size() >= sizeof(addr_.sun_path)) {
            throw IpcError("socket name too long: " + socketFile.string());
        }
    }
    std::memcpy(addr_.sun_path, path.c_str(), path.size() + 1);
    // The length includes the terminating zero: a path of 20 characters gives 2 + 20 + 1 = 23.
    length_ = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
}

SocketAddress::~SocketAddress() {
    if (dirFd_ >= 0) ::close(dirFd_);
}

// Lies in the same folder as the final name because a hard link cannot cross file systems.
std::filesystem::path FreshSocketPath(EndpointHandle handle) {
    return RuntimeDir() / (std::to_string(handle) + ".new");
}

}  // namespace ipc_detail

namespace {

constexpr size_t kMaxInfoBytes = 4096;

// Keeps a value on its own line. A title holding a line break followed by "pid=1" would otherwise
// be read back as a second pid entry. Bytes from 0x80 up pass unchanged, so UTF-8 text survives.
std::string ControlFreeLine(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7f) c = ' ';
    }
    return line;
}

// Accepts only text that is a number to its last character: "12x", " 12" and the empty text all
// fail.
template <class T>
bool ParseNumber(std::string_view text, T& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// "17.sock" with the extension ".sock" gives 17; "0.sock" and "x.sock" give nothing, so foreign
// files in the folder are ignored.
std::optional<EndpointHandle> HandleOfFile(const fs::path& file, std::string_view extension) {
    if (file.extension() != extension) return std::nullopt;
    EndpointHandle handle = 0;
    const std::string stem = file.stem().string();
    if (stem.empty() || !ParseNumber(std::string_view(stem), handle) || handle == 0) {
        return std::nullopt;
    }
    return handle;
}

void RemoveEndpointFiles(EndpointHandle handle) {
    std::error_code ec;
    fs::remove(EndpointSocketPath(handle), ec);
    fs::remove(EndpointInfoPath(handle), ec);
}

std::optional<EndpointInfo> ReadEndpointInfo(EndpointHandle handle) {
    const fs::path file = EndpointInfoPath(handle);
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (ec || size > kMaxInfoBytes) return std::nullopt;
    const std::optional<std::string> text = ReadFile(file);
    if (!text) return std::nullopt;
    std::optional<EndpointInfo> info = ParseEndpointInfo(*text);
    // The handle inside must match the file name, so a file copied to another number is not taken
    // for that endpoint.
    if (!info || info->handle != handle) return std::nullopt;
    return info;
}

// Nobody listens on a socket file that refuses a connection.
bool NobodyListens(const fs::path& socketFile) {
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    bool refused = false;
    try {
        const ipc_detail::SocketAddress address(socketFile);
        // Only an outright refusal counts. A full backlog, a missing file or an unusable name
        // gives false, so in doubt the socket file is kept.
        refused = ::connect(fd, address.Get(), address.Length()) != 0 && errno == ECONNREFUSED;
    } catch (const IpcError&) {
    }
    ::close(fd);
    return refused;
}

// Reads the folder; with removeStale the entries whose process is gone and
// lone sockets nobody listens on are removed.
std::vector<EndpointInfo> ScanFolder(bool removeStale, int* removed) {
    std::vector<EndpointInfo> live;
    const fs::path dir = EnsureRuntimeFolder();
    std::vector<EndpointHandle> infos;
    std::vector<EndpointHandle> sockets;
    std::error_code ec;
    std::vector<fs::path> remains;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& file = it->path();
        if (auto handle = HandleOfFile(file, ".info")) infos.push_back(*handle);
        if (auto handle = HandleOfFile(file, ".sock")) sockets.push_back(*handle);
        if (HandleOfFile(file, ".new")) {
            std::error_code timeError;
            const auto written = fs::last_write_time(file, timeError);
            // Open needs a ".new" file only between bind and unlink. The minute of grace keeps
            // this clean-up from removing one that a starting process is still using.
            if (!timeError && now - written > std::chrono::minutes(1)) remains.push_back(file);
        }
    }
    if (removeStale) {
        for (const fs::path& file : remains) fs::remove(file, ec);
    }
    // Sorted for the binary search below.
    std::sort(sockets.begin(), sockets.end());
    for (const EndpointHandle handle : infos) {
        const std::optional<EndpointInfo> info = ReadEndpointInfo(handle);
        const bool hasSocket = std::binary_search(sockets.begin(), sockets.end(), handle);
        if (info && hasSocket && ProcessAlive(info->pid, info->startTime)) {
            live.push_back(*info);
            continue;
        }
        if (!removeStale) continue;
        // Metadata is renamed into place whole, so an unreadable file is
        // damaged; its endpoint counts as stale only when nobody listens.
        if (!info && hasSocket && !NobodyListens(EndpointSocketPath(handle))) continue;
        RemoveEndpointFiles(handle);
        if (removed) ++*removed;
    }
    if (removeStale) {
        std::sort(infos.begin(), infos.end());
        for (const EndpointHandle handle : sockets) {
            if (std::binary_search(infos.begin(), infos.end(), handle)) continue;
            // A socket without metadata may belong to an endpoint that Open has linked but not yet
            // described. It already listens by then, and that is what protects it here.
            if (NobodyListens(EndpointSocketPath(handle))) {
                RemoveEndpointFiles(handle);
                if (removed) ++*removed;
            }
        }
    }
    // Oldest first; the handle settles equal times so that the order does not depend on the
    // folder's.
    std::sort(live.begin(), live.end(), [](const EndpointInfo& a, const EndpointInfo& b) {
        return a.created != b.created ? a.created < b.created : a.handle < b.handle;
    });
    return live;
}

}  // namespace

fs::path EnsureRuntimeFolder() {
    const fs::path dir = RuntimeDir();
    std::error_code ec;
    // An error here is not reported: if the parent is missing, the mkdir below fails and throws.
    fs::create_directories(dir.parent_path(), ec);
    // mkdir creates the folder with its private mode in one step. EEXIST is no error, but what
    // exists must then pass the checks below.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        throw IpcError("cannot create the runtime folder " + dir.string() + ": " +
                       std::strerror(errno));
    }
    struct stat st {};
    // lstat does not follow a symbolic link, so a link in place of the folder fails the S_ISDIR
    // test.
    if (::lstat(dir.c_str(), &st) != 0) {
        throw IpcError("cannot read the runtime folder " + dir.string() + ": " +
                       std::strerror(errno));
    }
    if (!S_ISDIR(st.st_mode)) {
        throw IpcError("the runtime folder " + dir.string() + " is not a folder");
    }
    if (st.st_uid != ::geteuid()) {
        throw IpcError("the runtime folder " + dir.string() + " belongs to another user");
    }
    // Any permission for group or others is taken away: 0755 leaves 0055 after the mask and leads
    // to chmod, while 0700 is left alone.
    if ((st.st_mode & 0077) != 0 && ::chmod(dir.c_str(), 0700) != 0) {
        throw IpcError("cannot make the runtime folder " + dir.string() +
                       " private: " + std::strerror(errno));
    }
    return dir;
}

fs::path EndpointSocketPath(EndpointHandle handle) {
    return RuntimeDir() / (std::to_string(handle) + ".sock");
}

fs::path EndpointInfoPath(EndpointHandle handle) {
    return RuntimeDir() / (std::to_string(handle) + ".info");
}

std::string FormatEndpointInfo(const EndpointInfo& info) {
    std::string text;
    text += "handle=" + std::to_string(info.handle) + "\n";
    text += "pid=" + std::to_string(info.pid) + "\n";
    text += "start=" + std::to_string(info.startTime) + "\n";
    text += "created=" + std::to_string(info.created) + "\n";
    text += "hidden=" + std::string(info.hidden ? "1" : "0") + "\n";
    text += "class=" + ControlFreeLine(info.className) + "\n";
    text += "title=" + ControlFreeLine(info.title) + "\n";
    return text;
}

// Reads "key=value" lines in any order. Unknown keys and lines without '=' are skipped, and a
// repeated key overwrites the earlier one. Handle and pid are required; a missing start or created
// keeps its default, but a malformed one rejects the whole text.
std::optional<EndpointInfo> ParseEndpointInfo(std::string_view text) {
    EndpointInfo info;
    bool hasHandle = false;
    bool hasPid = false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Only the first '=' separates, so a title such as "a=b" comes back whole.
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, eq);
        const std::string_view value = line.substr(eq + 1);
        if (key == "handle") {
            hasHandle = ParseNumber(value, info.handle) && info.handle != 0;
        } else if (key == "pid") {
            hasPid = ParseNumber(value, info.pid) && info.pid > 0;
        } else if (key == "start") {
            if (!ParseNumber(value, info.startTime)) return std::nullopt;
        } else if (key == "created") {
            if (!ParseNumber(value, info.created)) return std::nullopt;
        } else if (key == "hidden") {
            info.hidden = value == "1";
        } else if (key == "class") {
            info.className = std::string(value);
        } else if (key == "title") {
            info.title = std::string(value);
        }
    }
    if (!hasHandle || !hasPid) return std::nullopt;
    return info;
}

void WriteEndpointInfo(const EndpointInfo& info) {
    WriteFileAtomic(EndpointInfoPath(info.handle), FormatEndpointInfo(info),
                    fs::perms::owner_read | fs::perms::owner_write);
}

std::vector<EndpointInfo> ListEndpoints() {
    return ScanFolder(true, nullptr);
}

std::optional<EndpointInfo> FindEndpoint(EndpointHandle handle) {
    if (handle == 0) return std::nullopt;
    EnsureRuntimeFolder();
    std::optional<EndpointInfo> info = ReadEndpointInfo(handle);
    // Unreadable metadata is left in place here; ScanFolder decides about it after testing whether
    // somebody listens.
    if (!info) return std::nullopt;
    std::error_code ec;
    if (!ProcessAlive(info->pid, info->startTime) || !fs::exists(EndpointSocketPath(handle), ec)) {
        RemoveEndpointFiles(handle);
        return std::nullopt;
    }
    return info;
}

int RemoveStaleEndpoints() {
    int removed = 0;
    ScanFolder(true, &removed);
    return removed;
}

// Returns 0 when the process does not exist or its entry cannot be parsed; ProcessAlive takes that
// as not running.
uint64_t ProcessStartTime(int32_t pid) {
    if (pid <= 0) return 0;
    const std::optional<std::string> stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return 0;
    // The command name in parentheses may hold blanks and ')': the fields
    // are counted after the last ')'.  The start time is field 22; field 3
    // (the state) comes first after it.
    const size_t close = stat->rfind(')');
    if (close == std::string::npos) return 0;
    std::string_view rest(*stat);
    rest.remove_prefix(close + 1);
    // The command name is field 2, so the first word after it is counted as 3: in "7 (a b) S 1"
    // that is the S.
    int field = 2;
    while (!rest.empty()) {
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        // The last field has no blank after it; find then gives npos and min cuts it to the
        // remaining length.
        const size_t end = std::min(rest.find(' '), rest.size());
        ++field;
        if (field == 22) {
            uint64_t start = 0;
            return ParseNumber(rest.substr(0, end), start) ? start : 0;
        }
        rest.remove_prefix(end);
    }
    return 0;
}

bool ProcessAlive(int32_t pid, uint64_t startTime) {
    if (pid <= 0) return false;
    const uint64_t now = ProcessStartTime(pid);
    if (now == 0) return false;
    // A zombie still has its entry but will never answer.
    const std::optional<std::string> stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    if (stat) {
        const size_t close = stat->rfind(')');
        // The state letter stands two places after the parenthesis, as in ") Z".
        if (close != std::string::npos && close + 2 < stat->size() && (*stat)[close + 2] == 'Z') {
            return false;
        }
    }
    // Process numbers are reused, so a later process with the same pid is told apart by its start
    // time. A recorded 0 means that the time is unknown, and the pid alone decides.
    return startTime == 0 || now == startTime;
}

}  // namespace platform
