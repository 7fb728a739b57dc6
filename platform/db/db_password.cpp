#include "platform/db/db_password.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/base/files.h"
#include "platform/db/database.h"
#include "platform/registry/registry.h"

namespace platform {

namespace {

constexpr const char* kFileName = "db_password";
constexpr std::string_view kSettingsKey = "Software\\Fernwald\\corvane\\Settings";
constexpr size_t kMaxFileSize = 4096;

std::mutex g_mutex;
std::optional<std::string> g_password;
fs::path g_installDir;

[[noreturn]] void Refuse(const fs::path& file, const std::string& why) {
    throw DbError("database password file " + file.string() + ": " + why, "");
}

// The first line of a password file that only its owner can read.  The
// mode is checked on the opened file, so it cannot be swapped in between.
std::string ReadPasswordFile(const fs::path& file) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) Refuse(file, std::strerror(errno));
    struct FdCloser {
        int fd;
        ~FdCloser() { close(fd); }
    } closer{fd};
    struct stat st {};
    if (fstat(fd, &st) != 0) Refuse(file, std::strerror(errno));
    if (!S_ISREG(st.st_mode)) Refuse(file, "not a regular file");
    if (st.st_mode & (S_IRWXG | S_IRWXO)) {
        Refuse(file, "group or others may access it; allow only its owner (chmod 600)");
    }
    std::string text;
    char buf[512];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Refuse(file, std::strerror(errno));
        if (n == 0) break;
        text.append(buf, size_t(n));
        if (text.size() > kMaxFileSize) Refuse(file, "too long for a password file");
    }
    text = text.substr(0, text.find_first_of("\r\n"));
    const auto b = text.find_first_not_of(" \t");
    const auto e = text.find_last_not_of(" \t");
    std::string password = b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
    std::fill(text.begin(), text.end(), '\0');
    std::fill(std::begin(buf), std::end(buf), '\0');
    if (password.empty()) Refuse(file, "it is empty");
    return password;
}

// The install tree: the one SetDatabaseInstallDir named, else the one the
// installation's settings name (InstallPath2020 of the settings key, the
// current user's or else the machine's), '\' read as '/'.  Empty when
// neither is set.
fs::path InstallTree() {
    if (!g_installDir.empty()) return g_installDir;
    try {
        const auto path = Registry::ReadStringAnyHive(kSettingsKey, "InstallPath2020");
        if (path && !path->empty()) return NormalizeSeparators(*path);
    } catch (const std::exception& e) {
        throw DbError(std::string("the install path cannot be read: ") + e.what(), "");
    }
    return {};
}

bool Exists(const fs::path& file) {
    struct stat st {};
    return stat(file.c_str(), &st) == 0;
}

// The stores of the setting, in the order they are asked; nullopt when none
// holds it.  A further store (the registry) joins here.
std::optional<std::string> ReadPasswordSetting(std::vector<fs::path>& looked) {
    if (const char* named = std::getenv("CORVANE_DB_PASSWORD_FILE"); named && *named) {
        return ReadPasswordFile(named);
    }
    std::vector<fs::path> candidates;
    if (const fs::path install = InstallTree(); !install.empty())
        candidates.push_back(install / "control" / kFileName);
    candidates.push_back(CorvaneHome() / kFileName);
    for (const auto& file : candidates) {
        looked.push_back(file);
        if (Exists(file)) return ReadPasswordFile(file);
    }
    return std::nullopt;
}

}  // namespace

std::string DatabasePassword() {
    std::lock_guard lock(g_mutex);
    if (g_password) return *g_password;
    std::vector<fs::path> looked;
    g_password = ReadPasswordSetting(looked);
    if (!g_password) {
        std::string where;
        for (const auto& f : looked) where += (where.empty() ? "" : ", ") + f.string();
        throw DbError(
            "no database password is set (looked in CORVANE_DB_PASSWORD_FILE, " + where + ")", "");
    }
    return *g_password;
}

void SetDatabaseInstallDir(const fs::path& installDir) {
    std::lock_guard lock(g_mutex);
    g_installDir = installDir;
}

void ResetDatabasePasswordForTest() {
    std::lock_guard lock(g_mutex);
    if (g_password) std::fill(g_password->begin(), g_password->end(), '\0');
    g_password.reset();
    g_installDir.clear();
}

}  // namespace platform
