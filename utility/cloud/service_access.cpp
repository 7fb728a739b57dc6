/*
 * Decides which URLs may carry secrets, builds the HTTP options for service calls, converts local
 * times to UTC, shortens texts for traces and starts the desktop browser. The URL check runs in
 * two steps: the scheme is matched first, then the host is cut out and, for plain http, tested for
 * being this computer. Apart from the list of started browser processes, which lives as long as
 * the program, the functions share no state and can be called in any order.
 */
#include "utility/cloud/service_access.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

#include "common/debug_output.h"
#include "common/exception.h"
#include "platform/base/text.h"
#include "platform/registry/registry.h"
#include "utility/settings.h"

// Handed to posix_spawnp so that the browser starter inherits this process's environment,
// including its PATH and desktop session variables.
extern char** environ;

namespace fwutil {

namespace {

// The host part of an URL's authority ("[::1]" without brackets), or
// nothing when the URL has none or carries user information.
std::optional<std::string> UrlHost(std::string_view url, std::string_view scheme) {
    std::string_view rest = url.substr(scheme.size());
    const std::size_t end = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, end);
    if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;
    if (authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        return std::string(authority.substr(1, close - 1));
    }
    const std::string_view host = authority.substr(0, authority.find(':'));
    if (host.empty()) return std::nullopt;
    return platform::ToLowerAscii(host);
}

// Expects the host in lower case, as UrlHost returns it for names. A name such as
// "127.example.com" passes the prefix test but fails on its second part, which is not a number.
bool IsLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "::1") return true;
    // 127.0.0.0/8 written as four decimal numbers.
    if (!host.starts_with("127.")) return false;
    int parts = 0;
    std::size_t start = 0;
    while (start <= host.size()) {
        const std::size_t dot = std::min(host.find('.', start), host.size());
        const std::string_view part(host.data() + start, dot - start);
        // The order of the tests matters: std::stoi runs only on one to three digits, so it can
        // neither throw nor overflow.
        if (part.empty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            std::stoi(std::string(part)) > 255) {
            return false;
        }
        ++parts;
        start = dot + 1;
        if (dot == host.size()) break;
    }
    return parts == 4;
}

// Children started by OpenUrlInBrowser and not yet collected with waitpid. Without this list
// finished ones would stay behind as zombies.
std::vector<pid_t>& BrowserProcesses() {
    static std::vector<pid_t> pids;
    return pids;
}

}  // namespace

bool IsSecretSafeUrl(std::string_view url) {
    if (platform::StartsWithNoCase(url, "https://")) return UrlHost(url, "https://").has_value();
    if (platform::StartsWithNoCase(url, "http://")) {
        const auto host = UrlHost(url, "http://");
        return host && IsLoopbackHost(*host);
    }
    return false;
}

void RequireSecretSafeUrl(std::string_view url, std::string_view what) {
    if (IsSecretSafeUrl(url)) return;
    throw common::Exception(std::string(what) +
                            " must be an https URL (plain http only to this computer): \"" +
                            platform::UrlForTrace(url) + "\"");
}

std::string TrimBaseUrl(std::string_view url) {
    std::string trimmed(url);
    while (!trimmed.empty() && trimmed.back() == '/') trimmed.pop_back();
    return trimmed;
}

platform::HttpOptions ServiceHttpOptions() {
    platform::HttpOptions options;
    std::uint32_t limit = 120000;
    try {
        if (const auto value =
                platform::Registry::ReadDwordAnyHive(kSettingsKey, "ServiceTimeoutMs")) {
            if (*value > 0) limit = *value;
        }
    } catch (const platform::RegistryError&) {  // an unreadable store: the default
    }
    const std::chrono::milliseconds total(limit);
    options.totalTimeout = total;
    // Neither partial limit may exceed the whole call: with a setting of 5000, connecting and
    // stalling are each capped at 5 seconds, while smaller defaults stay.
    options.connectTimeout = std::min(options.connectTimeout, total);
    options.stallTimeout = std::min(options.stallTimeout, total);
    options.maxResponseBytes = std::uint64_t(64) << 20;
    options.trace = [](std::string_view line) { common::TheDebugOutput().SendMsg(line); };
    return options;
}

platform::TDateTime LocalToUtc(platform::TDateTime local) {
    const platform::DateParts date = platform::DecodeDate(local);
    const platform::TimeParts time = platform::DecodeTime(local);
    std::tm parts{};
    parts.tm_year = date.year - 1900;
    parts.tm_mon = date.month - 1;
    parts.tm_mday = date.day;
    parts.tm_hour = time.hour;
    parts.tm_min = time.minute;
    parts.tm_sec = time.second;
    // A negative value makes mktime work out for itself whether daylight saving applies at that
    // local time.
    parts.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&parts);
    // mktime returns -1 for a failure, but also for the second before the start of 1970 UTC; a
    // year of 1969 is taken as the latter. On failure the local time comes back unconverted.
    if (seconds == static_cast<std::time_t>(-1) && parts.tm_year != 69) return local;
    // std::tm holds whole seconds only, so the milliseconds are added back as a fraction of a day:
    // 250 ms is 250 / 86400000.
    return platform::UnixToDateTime(static_cast<int64_t>(seconds)) + time.millisecond / 86400000.0;
}

std::string TracePreview(std::string_view text, std::size_t prefixBytes) {
    return TracePreviewOfStart(text, text.size(), prefixBytes);
}

std::string TracePreviewOfStart(std::string_view start, std::size_t totalBytes,
                                std::size_t prefixBytes) {
    std::size_t cut = std::min(prefixBytes, start.size());
    // Never split a UTF-8 sequence: the one that begins before the cut must
    // end there.
    std::size_t lead = cut;
    while (lead > 0 && (static_cast<unsigned char>(start[lead - 1]) & 0xC0) == 0x80) --lead;
    // The byte before lead begins the last character, and its high bits give the character's
    // length. For "aé" (3 bytes) and a prefix of 2, the lead byte sits at index 1 and needs 2
    // bytes, which ends at 3, past the cut; the cut moves back to 1 and the result is "3 bytes:
    // a...".
    if (lead > 0) {
        const auto c = static_cast<unsigned char>(start[lead - 1]);
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (lead - 1 + length > cut) cut = lead - 1;
    }
    std::string preview = std::to_string(totalBytes) + " bytes";
    if (cut > 0) {
        preview += ": ";
        preview.append(start.substr(0, cut));
        // Compared with the total and not with start.size(), so the dots also appear when the
        // caller passed only the beginning of a longer text.
        if (cut < totalBytes) preview += "...";
    }
    return preview;
}

void OpenUrlInBrowser(const std::string& url) {
    if (!platform::StartsWithNoCase(url, "https://") &&
        !platform::StartsWithNoCase(url, "http://")) {
        throw common::Exception("not a web address: \"" + url + "\"");
    }
    auto& pids = BrowserProcesses();
    // waitpid returns 0 while a child still runs; a collected child or an error such as an unknown
    // pid gives another value, and the entry is dropped.
    std::erase_if(pids, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own: the browser outlives the host's terminal.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::string program = "xdg-open";
    std::string argument = url;
    // argv needs writable characters, hence the two local strings, which must live until
    // posix_spawnp returns. The URL is a single argument and no shell command line is built from
    // it.
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    // posix_spawnp returns the error number itself instead of setting errno. The pid is stored
    // only after success, because a 0 in the list would make waitpid collect any child of the
    // process group.
    if (rc != 0) {
        throw common::Exception("No browser can open \"" + url +
                                "\": xdg-open: " + std::strerror(rc));
    }
    pids.push_back(pid);
}

}  // namespace fwutil
