/*
 * Passes tasks between threads through one deque guarded by mutex_: Post appends and signals,
 * WaitForTask sleeps on that signal, and RunPending swaps the whole deque out and runs it
 * unlocked. Post checks closed_ under the same lock with which Close empties the deque, so no task
 * slips in between Close and Reopen.
 */
#include "platform/ui/ui_queue.h"

#include <utility>

namespace platform {

bool UiQueue::Post(Task task) {
    std::function<void()> wakeUp;
    {
        const std::lock_guard lock(mutex_);
        if (closed_ || !task) return false;
        tasks_.push_back(std::move(task));
        // Copied under the lock but called after its release, so SetWakeUp may replace it
        // meanwhile and the callback may itself use the queue.
        wakeUp = wakeUp_;
    }
    posted_.notify_all();
    if (wakeUp) wakeUp();
    return true;
}

std::size_t UiQueue::RunPending() {
    std::deque<Task> batch;
    {
        const std::lock_guard lock(mutex_);
        batch.swap(tasks_);
    }
    std::size_t run = 0;
    while (!batch.empty()) {
        Task task = std::move(batch.front());
        batch.pop_front();
        try {
            task();
        } catch (...) {
            const std::lock_guard lock(mutex_);
            // Keep the order: the rest of this batch goes before anything
            // posted meanwhile.
            while (!batch.empty()) {
                // Moved from back to front: with B, C left and D posted meanwhile, C then B go in,
                // giving B, C, D.
                tasks_.push_front(std::move(batch.back()));
                batch.pop_back();
            }
            throw;
        }
        ++run;
    }
    return run;
}

bool UiQueue::WaitForTask(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return posted_.wait_for(lock, timeout, [this] { return !tasks_.empty(); });
}

std::size_t UiQueue::Size() const {
    const std::lock_guard lock(mutex_);
    return tasks_.size();
}

void UiQueue::SetWakeUp(std::function<void()> wakeUp) {
    const std::lock_guard lock(mutex_);
    wakeUp_ = std::move(wakeUp);
}

void UiQueue::Close() {
    std::deque<Task> dropped;
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        dropped.swap(tasks_);
    }
    // Destroyed outside the lock: a task's captures may post in their
    // destructors.
}

void UiQueue::Reopen() {
    const std::lock_guard lock(mutex_);
    closed_ = false;
}

bool UiQueue::Closed() const {
    const std::lock_guard lock(mutex_);
    return closed_;
}

}  // namespace platform
