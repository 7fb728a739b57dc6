#include "platform/base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/base/text.h"

namespace platform {

namespace {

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
    if (auto home = Env("CORVANE_HOME"); !home.empty()) return fs::path(home) / "run";
    if (auto xdg = Env("XDG_RUNTIME_DIR"); !xdg.empty()) return fs::path(xdg) / "corvane";
    return CorvaneHome() / "run";
}

void MakeDirectories(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) throw IoError("cannot create folder " + dir.string() + ": " + ec.message());
}

void WriteFileAtomic(const fs::path& target, std::string_view data, fs::perms mode) {
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    std::string tmpl = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    int fd = mkstemp(tmpl.data());
    if (fd < 0) throw IoError("cannot write " + target.string() + ": " + std::strerror(errno));
    auto fail = [&](const std::string& what) {
        int err = errno;
        close(fd);
        unlink(tmpl.c_str());
        throw IoError("cannot write " + target.string() + ": " + what + ": " + std::strerror(err));
    };
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("write");
        }
        p += n;
        left -= size_t(n);
    }
    if (fchmod(fd, static_cast<mode_t>(mode)) != 0) fail("chmod");
    if (fsync(fd) != 0) fail("fsync");
    if (close(fd) != 0) {
        int err = errno;
        unlink(tmpl.c_str());
        throw IoError("cannot write " + target.string() + ": close: " + std::strerror(err));
    }
    if (rename(tmpl.c_str(), target.c_str()) != 0) {
        int err = errno;
        unlink(tmpl.c_str());
        throw IoError("cannot write " + target.string() + ": rename: " + std::strerror(err));
    }
}

std::optional<std::string> ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(out).str();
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
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (EqualsNoCase(it->path().filename().string(), name)) return it->path();
    }
    return std::nullopt;
}

}  // namespace platform
