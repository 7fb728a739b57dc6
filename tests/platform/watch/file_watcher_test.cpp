// The file watcher on a real folder: what counts as one request, what is
// passed over, folders that come and go, and stopping while it works.
//
// "Nothing happened" is checked without waiting for time to pass: the test
// then writes a second watched file (the sentinel) and waits for its event;
// inotify reports in order, so an event of the first file would have come
// before it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/watch/file_watcher.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Seen {
    int kind;
    std::string path;
};

class RecordingWatcher : public platform::FileWatcher {
public:
    ~RecordingWatcher() override { StopWatch(); }

    // Waits until `count` changes of `path` were seen (at most `limit`).
    bool WaitFor(const fs::path& path, int count, std::chrono::milliseconds limit = 2s) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return CountLocked(path) >= count; });
    }
    int Count(const fs::path& path) {
        const std::lock_guard lock(mutex_);
        return CountLocked(path);
    }
    std::vector<Seen> All() {
        const std::lock_guard lock(mutex_);
        return seen_;
    }
    // Runs while OnChange is busy (set before starting).
    std::function<void()> onChange;

protected:
    void OnChange(int kind, const std::string& path) override {
        if (onChange) onChange();
        {
            const std::lock_guard lock(mutex_);
            seen_.push_back({kind, path});
        }
        changed_.notify_all();
    }

private:
    int CountLocked(const fs::path& path) const {
        int n = 0;
        for (const Seen& s : seen_) n += s.path == path.string() ? 1 : 0;
        return n;
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Seen> seen_;
};

void WriteWhole(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// Moves a file in that was written beside the target first.
void RenameIn(const fs::path& p, const std::string& text) {
    const fs::path tmp = p.parent_path() / (".tmp-" + p.filename().string());
    WriteWhole(tmp, text);
    fs::rename(tmp, p);
}

void SetWriteTime(const fs::path& p, std::time_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}

class FileWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::absolute("designer");
        fs::create_directories(dir);
        polled = dir / "Polling_export.txt";
        sentinel = dir / "sentinel.txt";
        WriteWhole(polled, "old.xml\n");
        watcher.AddFile(polled);
        watcher.AddFile(sentinel);
        ASSERT_TRUE(watcher.StartWatch());
    }
    // Writes the sentinel and waits for its n-th event.
    void Barrier() {
        WriteWhole(sentinel, "x");
        ASSERT_TRUE(watcher.WaitFor(sentinel, ++barriers));
    }

    fs::path dir, polled, sentinel;
    RecordingWatcher watcher;
    int barriers = 0;
};

TEST_F(FileWatcherTest, EachCompletedWriteIsOneRequest) {
    // Written whole, twice in a row: two requests (each write completed).
    WriteWhole(polled, "a.xml\n");
    ASSERT_TRUE(watcher.WaitFor(polled, 1));
    WriteWhole(polled, "b.xml\n");
    ASSERT_TRUE(watcher.WaitFor(polled, 2));
    // Renamed in: one request.
    RenameIn(polled, "c.xml\n");
    ASSERT_TRUE(watcher.WaitFor(polled, 3));
    Barrier();
    EXPECT_EQ(watcher.Count(polled), 3);
    EXPECT_EQ(watcher.All().front().kind, platform::FileWatcher::kWritten);
    EXPECT_EQ(watcher.All().front().path, polled.string());
}

TEST_F(FileWatcherTest, AWriterTakingItsTimeIsSeenOnceWhenItCloses) {
    const int fd = ::open(polled.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "hou", 3), 3);
    Barrier();
    EXPECT_EQ(watcher.Count(polled), 0) << "a write in between is no request";
    ASSERT_EQ(::write(fd, "se.xml\n", 7), 7);
    Barrier();
    EXPECT_EQ(watcher.Count(polled), 0);
    ::close(fd);
    ASSERT_TRUE(watcher.WaitFor(polled, 1));
    Barrier();
    EXPECT_EQ(watcher.Count(polled), 1);
}

TEST_F(FileWatcherTest, OlderCopiesOtherFilesAndDeletionsAreNoRequest) {
    // An older copy moved in.
    const fs::path copy = dir / "older";
    WriteWhole(copy, "older.xml\n");
    SetWriteTime(copy, 946684800);  // 2000-01-01
    fs::rename(copy, polled);
    // Another file of the folder.
    WriteWhole(dir / "other.txt", "x");
    // The polled file deleted.
    fs::remove(polled);
    Barrier();
    EXPECT_EQ(watcher.Count(polled), 0);
    // Written again later: one request, as a file the watcher knew.
    WriteWhole(polled, "again.xml\n");
    ASSERT_TRUE(watcher.WaitFor(polled, 1));
    EXPECT_EQ(watcher.All().back().kind, platform::FileWatcher::kWritten);
}

TEST_F(FileWatcherTest, AFileMissingWhenAddedAppearsAndAddingTwiceKeepsOneEntry) {
    const fs::path late = dir / "late.txt";
    watcher.AddFile(late);
    watcher.AddFile(late);
    WriteWhole(late, "x");
    ASSERT_TRUE(watcher.WaitFor(late, 1));
    Barrier();
    EXPECT_EQ(watcher.Count(late), 1);
    EXPECT_EQ(watcher.All().front().kind, platform::FileWatcher::kAppeared);

    // A file of another folder added while watching: the worker now waits
    // on that folder too, and still on the first.
    fs::create_directories("second");
    const fs::path other = fs::absolute("second") / "file.txt";
    watcher.AddFile(other);
    WriteWhole(other, "x");
    ASSERT_TRUE(watcher.WaitFor(other, 1));
    WriteWhole(polled, "x.xml\n");
    ASSERT_TRUE(watcher.WaitFor(polled, 1));
}

TEST(FileWatcherFolders, AFolderMissingOrRemovedIsLookedForAgain) {
    RecordingWatcher watcher;
    watcher.SetRetryPeriod(10);
    const fs::path dir = fs::absolute("later");
    const fs::path file = dir / "Polling_export.txt";
    watcher.AddFile(file);
    ASSERT_TRUE(watcher.StartWatch());
    fs::create_directories(dir);
    // The folder is found on a retry; a file written before that is not
    // seen, so keep writing until one write is.
    bool seen = false;
    for (int i = 0; i < 200 && !seen; ++i) {
        WriteWhole(file, "a.xml\n");
        seen = watcher.WaitFor(file, 1, 20ms);
    }
    ASSERT_TRUE(seen);

    // Removed and made again while watched.
    fs::remove_all(dir);
    fs::create_directories(dir);
    seen = false;
    const int before = watcher.Count(file);
    for (int i = 0; i < 200 && !seen; ++i) {
        WriteWhole(file, "b.xml\n");
        seen = watcher.WaitFor(file, before + 1, 20ms);
    }
    EXPECT_TRUE(seen);
}

TEST(FileWatcherStop, StoppingWaitsForAChangeBeingHandled) {
    const fs::path dir = fs::absolute("stop");
    fs::create_directories(dir);
    const fs::path file = dir / "f.txt";
    std::mutex gate;
    std::condition_variable entered;
    bool inside = false;
    bool finished = false;
    {
        RecordingWatcher watcher;
        watcher.onChange = [&] {
            {
                const std::lock_guard lock(gate);
                inside = true;
            }
            entered.notify_all();
            // Long enough that the destructor meets a running OnChange.
            std::this_thread::sleep_for(50ms);
            finished = true;
        };
        watcher.AddFile(file);
        ASSERT_TRUE(watcher.StartWatch());
        WriteWhole(file, "x");
        std::unique_lock lock(gate);
        ASSERT_TRUE(entered.wait_for(lock, 2s, [&] { return inside; }));
    }
    EXPECT_TRUE(finished);
}

}  // namespace
