/*
 * Reads the polled project name from the host's file, checks it and passes it on as a request.
 * OnChange runs on a change of the file: ReadPolledName takes the first line, RefusePolledName
 * judges it as a bare file name, and the post callback receives it if both agree.
 * ResolvePolledFile repeats the name check before it looks in the folder, so a name that reached
 * the command by another way meets the same rules.
 */
#include "app/exchange/polling_watcher.h"

#include <sys/stat.h>

#include <ctime>
#include <fstream>

#include "app/doc/log_file.h"
#include "platform/base/files.h"
#include "platform/base/text.h"

namespace exchange {

namespace fs = std::filesystem;

std::optional<std::string> RefusePolledName(std::string_view name) {
    if (name.empty()) return "empty name";
    if (name.size() > kMaxPolledName) return "name longer than 99 characters";
    if (name == "." || name == "..") return "not a file name";
    for (const char c : name) {
        // Without the cast, a platform with signed char would see UTF-8 bytes from 0x80 up as
        // negative, and names with umlauts would be refused as control characters.
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\') return "name with a folder separator";
        if (u < 0x20 || u == 0x7f) return "name with a control character";
    }
    // The length check refuses a bare ".xml"; "a.xml" with five bytes is the shortest form
    // accepted.
    if (name.size() <= 4 || !platform::EndsWithNoCase(name, ".xml"))
        return "not the name of an XML project";
    return std::nullopt;
}

std::optional<fs::path> ResolvePolledFile(const fs::path& folder, std::string_view name,
                                          std::string& reason) {
    if (const auto refused = RefusePolledName(name)) {
        reason = *refused;
        return std::nullopt;
    }
    fs::path file = folder / std::string(name);
    std::error_code ec;
    // symlink_status looks at the entry itself, so a link whose target is missing still counts as
    // found and is dealt with below. When no entry matches in any letter case, the exact path is
    // returned and opening it is left to the caller.
    if (!fs::exists(fs::symlink_status(file, ec))) {
        if (const auto found = platform::FindCaseInsensitive(folder, name)) file = *found;
    }
    if (!fs::is_symlink(fs::symlink_status(file, ec))) return file;
    // A link is followed only when it stays inside the folder.
    const fs::path target = fs::canonical(file, ec);
    if (ec) {
        reason = "link that leads nowhere";
        return std::nullopt;
    }
    const fs::path base = fs::canonical(folder, ec);
    // With the folder /p/Export, a target /p/Export/a.xml gives "a.xml" and passes, while
    // /p/Other/a.xml gives "../Other/a.xml" and is refused.
    const fs::path rel = target.lexically_relative(base);
    if (ec || rel.empty() || rel.is_absolute() || *rel.begin() == "..") {
        reason = "link that leads out of " + folder.string();
        return std::nullopt;
    }
    return file;
}

std::optional<std::string> ReadPolledName(const fs::path& file, std::string& reason) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        reason = "cannot be read";
        return std::nullopt;
    }
    // More than the longest name and its line end is never needed.
    std::string head(kMaxPolledName + 3, '\0');
    in.read(head.data(), std::streamsize(head.size()));
    // A file shorter than the buffer is normal; the resize cuts off the unread zero bytes.
    head.resize(std::size_t(in.gcount()));
    std::string line = head.substr(0, head.find('\n'));
    // The line is whole if a line feed was found or the file ended. The buffer holds 102 bytes, so
    // 99 characters with CR LF (101 bytes) fit; 102 bytes without a line feed or end of file do
    // not count as a line.
    const bool complete = line.size() < head.size() || in.eof();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) {
        reason = "empty";
        return std::nullopt;
    }
    if (!complete || line.size() > kMaxPolledName) {
        reason = "first line longer than 99 characters";
        return std::nullopt;
    }
    return line;
}

void CRampelFileChangedEvent::OnChange(int kind, const std::string& path) {
    if (kind != kWritten && kind != kAppeared) return;
    // The write is complete (the watcher reacts to a closed or moved-in
    // file), so the line is read at once.
    LogPrintf("Änderung an Datei %s", path);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        std::tm local{};
        char text[64] = {};
        if (::localtime_r(&st.st_mtime, &local) != nullptr &&
            std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y", &local) > 0)
            LogPrintf("%s", text);
    }
    std::string reason;
    const std::optional<std::string> name = ReadPolledName(path, reason);
    if (!name) {
        // An unreadable file ends the event with no further log line; the other reasons are
        // logged.
        if (reason == "cannot be read") return;
        if (reason == "empty") {
            LogPrintf("Error reading %s.", path);
        } else {
            LogPrintf("Polling-Anfrage abgelehnt (%s): %s", reason, path);
        }
        return;
    }
    if (const auto refused = RefusePolledName(*name)) {
        LogPrintf("Polling-Anfrage abgelehnt (%s): %s", *refused, *name);
        return;
    }
    if (!post_ || !post_(*name)) LogPrintf("Polling-Anfrage nicht angenommen: %s", *name);
}

}  // namespace exchange
