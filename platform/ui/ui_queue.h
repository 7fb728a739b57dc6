// The queue through which other threads hand work to the UI thread.
//
// One UI thread owns the model and all windows.  A worker (the exchange
// watcher, IPC dispatch, a progress counter) never touches them: it posts a
// task, and the task carries its data with it (captured by value), so no
// global is shared between the threads.  The UI thread runs the tasks in the
// order they were posted, from its event loop.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace platform {

class UiQueue {
public:
    using Task = std::function<void()>;

    // Any thread.  Returns false (and drops the task) once the queue is
    // closed, that is while the program shuts down.
    bool Post(Task task);

    // UI thread: runs the tasks that were waiting when the call began; tasks
    // they post wait for the next call, so a task that reposts itself cannot
    // starve the loop.  Returns the number of tasks run.  A task that throws
    // is not retried; the exception reaches the caller after the remaining
    // tasks of this batch were put back at the front of the queue.
    std::size_t RunPending();

    // Blocks until a task is waiting or `timeout` has passed; true when a
    // task is waiting.
    bool WaitForTask(std::chrono::milliseconds timeout);

    std::size_t Size() const;

    // Called (on the posting thread, outside the lock) after every Post, so
    // that a toolkit's event loop wakes up.
    void SetWakeUp(std::function<void()> wakeUp);

    // Refuses further posts and drops what is waiting.
    void Close();
    void Reopen();
    bool Closed() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<Task> tasks_;
    std::function<void()> wakeUp_;
    bool closed_ = false;
};

}  // namespace platform
