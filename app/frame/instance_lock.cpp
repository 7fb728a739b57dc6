/*
 * Allows one holder per name through a non-blocking flock on a lock file; the kernel drops the
 * lock when the holding process ends, so a leftover file blocks nobody.
 */
#include "app/frame/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/base/files.h"

namespace fs = std::filesystem;

fs::path CInstanceLock::PathFor(const std::string& name) {
    return platform::CorvaneHome() / "locks" / (name + ".lock");
}

bool CInstanceLock::Acquire(const std::string& name) {
    Release();
    const fs::path path = PathFor(name);
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    // O_CLOEXEC keeps a program started from here from inheriting the descriptor and, with it, the
    // lock.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void CInstanceLock::Release() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

bool CInstanceLock::IsHeld(const std::string& name) {
    const int fd = ::open(PathFor(name).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    // A separate open conflicts even with this process's own lock.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!held) ::flock(fd, LOCK_UN);
    ::close(fd);
    return held;
}
