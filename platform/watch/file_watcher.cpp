#include "platform/watch/file_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

namespace {

// What the folders are watched for: a file closed after writing or moved in,
// and the folder itself going away.
constexpr uint32_t kFolderMask =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

std::optional<int64_t> FileWriteTime(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + int64_t(st.st_mtim.tv_nsec);
}

FileWatcher::FileWatcher() = default;

FileWatcher::~FileWatcher() {
    StopWatch();
}

void FileWatcher::OnChange(int, const std::string&) {}

void FileWatcher::AddFile(const fs::path& path) {
    bool restart = false;
    {
        const std::lock_guard lock(mutex_);
        const std::string key = path.string();
        if (files_.contains(key)) return;
        FileInfo info;
        info.path = key;
        std::error_code ec;
        fs::path folder = path.parent_path();
        if (folder.empty()) folder = fs::current_path(ec);
        info.folder = fs::absolute(folder, ec).lexically_normal();
        info.name = path.filename().string();
        info.lastTime = FileWriteTime(path);
        const fs::path folderPath = info.folder;
        files_.emplace(key, std::move(info));
        bool known = false;
        for (const Folder& f : folders_) known = known || f.path == folderPath;
        if (known) return;
        folders_.push_back(Folder{folderPath, -1});
        restart = watching_;
    }
    // The lock is let go before the worker is waited for.
    if (restart) {
        StopWorker();
        StartWatch();
    }
}

bool FileWatcher::StartWatch() {
    if (watching_) return true;
    inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    stopEvent_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (inotify_ < 0 || stopEvent_ < 0) {
        CloseFd(inotify_);
        CloseFd(stopEvent_);
        return false;
    }
    {
        // Armed before the worker runs: a write right after StartWatch is seen.
        const std::lock_guard lock(mutex_);
        ArmFolders();
    }
    try {
        worker_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        CloseFd(inotify_);
        CloseFd(stopEvent_);
        return false;
    }
    watching_ = true;
    return true;
}

void FileWatcher::StopWorker() {
    if (!watching_) return;
    watching_ = false;
    const uint64_t one = 1;
    while (::write(stopEvent_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    if (worker_.joinable()) worker_.join();
    CloseFd(inotify_);
    CloseFd(stopEvent_);
    const std::lock_guard lock(mutex_);
    for (Folder& f : folders_) f.wd = -1;
}

void FileWatcher::StopWatch() {
    StopWorker();
    const std::lock_guard lock(mutex_);
    files_.clear();
    folders_.clear();
}

bool FileWatcher::ArmFolders() {
    bool all = true;
    for (Folder& f : folders_) {
        if (f.wd >= 0) continue;
        f.wd = ::inotify_add_watch(inotify_, f.path.c_str(), kFolderMask);
        if (f.wd < 0) all = false;
    }
    return all;
}

void FileWatcher::FolderGone(int wd) {
    for (Folder& f : folders_) {
        if (f.wd == wd) f.wd = -1;
    }
}

void FileWatcher::FolderChanged(std::size_t folderIndex, const std::string& name, bool anyTime) {
    const fs::path& folder = folders_[folderIndex].path;
    for (auto& [key, info] : files_) {
        if (info.folder != folder) continue;
        if (!name.empty() && info.name != name) continue;
        const std::optional<int64_t> time = FileWriteTime(info.path);
        // A file that cannot be looked at now is passed over and stays watched.
        if (!time) continue;
        if (info.lastTime) {
            // An older copy moved in is no request; after a lost event only a
            // later time is one.
            if (*time < *info.lastTime) continue;
            if (anyTime && *time == *info.lastTime) continue;
        }
        const int kind = info.lastTime ? kWritten : kAppeared;
        info.lastTime = time;
        OnChange(kind, info.path);
    }
}

void FileWatcher::Run() {
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        bool armed = false;
        {
            const std::lock_guard lock(mutex_);
            armed = ArmFolders();
        }
        pollfd fds[2] = {{stopEvent_, POLLIN, 0}, {inotify_, POLLIN, 0}};
        const int ready = ::poll(fds, 2, armed ? -1 : retryMs_);
        if (ready < 0) {
            if (errno == EINTR) continue;
            // Waiting failed: neither end nor spin; wait for the stop event
            // alone for one retry period.
            pollfd stop{stopEvent_, POLLIN, 0};
            if (::poll(&stop, 1, retryMs_) > 0) return;
            continue;
        }
        if (fds[0].revents != 0) return;
        if (ready == 0 || (fds[1].revents & POLLIN) == 0) continue;
        const ssize_t n = ::read(inotify_, buffer, sizeof buffer);
        if (n <= 0) continue;
        const std::lock_guard lock(mutex_);
        for (ssize_t at = 0; at < n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + ev->len);
            if (ev->mask & IN_Q_OVERFLOW) {
                // Events were lost: every watched file with a later time counts.
                for (std::size_t i = 0; i < folders_.size(); ++i) FolderChanged(i, {}, true);
                continue;
            }
            if (ev->mask & IN_IGNORED) {
                FolderGone(ev->wd);
                continue;
            }
            if (ev->mask & IN_MOVE_SELF) {
                // The watch would follow the folder to its new name; the
                // watched path is looked for again instead.
                ::inotify_rm_watch(inotify_, ev->wd);
                FolderGone(ev->wd);
                continue;
            }
            if ((ev->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) == 0 || ev->len == 0) continue;
            const std::string name(ev->name, ::strnlen(ev->name, ev->len));
            for (std::size_t i = 0; i < folders_.size(); ++i) {
                if (folders_[i].wd == ev->wd) FolderChanged(i, name, false);
            }
        }
    }
}

}  // namespace platform
