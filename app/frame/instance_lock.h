// The lock the main frame holds while it exists, so that another instance
// of the program (or a tool) can tell that one is running.  It is an
// advisory lock (flock) on a file in the per-user runtime folder; the lock
// goes with the process, so a crashed program never leaves it behind.
#pragma once

#include <filesystem>
#include <string>

class CInstanceLock {
public:
    // The file of the lock named `name` below the per-user state folder.
    static std::filesystem::path PathFor(const std::string& name);
    // True when some process holds the lock named `name` now.
    static bool IsHeld(const std::string& name);

    CInstanceLock() = default;
    ~CInstanceLock() { Release(); }
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;

    // Takes the lock; false when another holder has it (or the file cannot
    // be opened), and the object holds nothing then.
    bool Acquire(const std::string& name);
    void Release();
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
