// A small watcher of single files: a set of watched files, one worker thread
// that sleeps on inotify for their folders (not their subfolders), and a
// virtual OnChange called on that thread when a watched file was written.
//
// A request is one completed write: the worker reacts to a file closed after
// writing (IN_CLOSE_WRITE) or moved into the folder under its name
// (IN_MOVED_TO), never to the single writes in between, so a writer that
// takes its time is seen once, when it is done.  A file whose write time
// went back (an older copy moved in) is passed over.
//
// Threads: AddFile, StartWatch and StopWatch belong to one thread (the UI
// thread).  The watched-file set is guarded by one lock, which the worker
// holds while it looks at the files of a folder, OnChange included; so
// OnChange must not call AddFile.  StopWatch waits for the worker to end
// before anything is freed.  A derived class calls StopWatch in its own
// destructor, so that the worker never calls into a half-destroyed object.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform {

class FileWatcher {
public:
    // Kinds handed to OnChange.
    static constexpr int kWritten = 0;   // written again after the time we knew
    static constexpr int kAppeared = 2;  // written; it did not exist when it was added

    FileWatcher();
    virtual ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    // Watches `path` from now on, remembering its present write time, so only
    // a later write is reported.  A path added before is left alone.  A file
    // of a folder not watched yet restarts a running worker so that it waits
    // on that folder too.
    void AddFile(const std::filesystem::path& path);
    // Starts the worker once; false when it could not be started (no inotify,
    // no thread).  A folder that does not exist is looked for again every
    // retry period until it does.
    bool StartWatch();
    // Stops the worker (waiting for it) and forgets every watched file.
    void StopWatch();
    bool Watching() const { return watching_; }

    // How often a folder that is missing (or was removed while watched) is
    // looked for again.  Default one second.
    void SetRetryPeriod(int milliseconds) { retryMs_ = milliseconds; }

protected:
    // Worker thread, with the lock held.  path: the watched path as added.
    virtual void OnChange(int kind, const std::string& path);

private:
    struct FileInfo {
        std::string path;
        std::filesystem::path folder;
        std::string name;  // file name inside the folder
        // Last known write time in nanoseconds since the epoch; none when
        // the file did not exist.
        std::optional<int64_t> lastTime;
    };
    struct Folder {
        std::filesystem::path path;
        int wd = -1;  // inotify watch; -1 while the folder is missing
    };

    void StopWorker();
    void Run();
    // Adds the watch of every folder that has none; true when all have one.
    bool ArmFolders();
    // A watched folder reported an event for `name` (empty: look at all).
    void FolderChanged(std::size_t folderIndex, const std::string& name, bool anyTime);
    void FolderGone(int wd);

    std::mutex mutex_;
    std::map<std::string, FileInfo> files_;  // by path as added
    std::vector<Folder> folders_;            // in the order first added
    bool watching_ = false;
    int inotify_ = -1;
    int stopEvent_ = -1;
    int retryMs_ = 1000;
    std::thread worker_;
};

// Write time of a file in nanoseconds since the epoch; none when it cannot be
// looked at.
std::optional<int64_t> FileWriteTime(const std::filesystem::path& path);

}  // namespace platform
