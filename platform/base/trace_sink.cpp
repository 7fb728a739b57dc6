#include "platform/base/trace_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}

MemoryTraceSink* g_memory = nullptr;  // guarded by SinkMutex()

// One write() per line: with O_APPEND, lines from several processes sharing
// the file do not interleave either.
bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string_view WithoutLineEnd(std::string_view line) {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace

void TraceWrite(std::string_view line) {
    line = WithoutLineEnd(line);
    std::lock_guard<std::mutex> lock(SinkMutex());
    if (g_memory) {
        g_memory->lines_.emplace_back(line);
        return;
    }
    const char* file = std::getenv("CORVANE_TRACE_FILE");
    if (!file || !*file) return;  // nobody asked for a trace
    std::string data(line);
    data += '\n';
    const std::string_view target(file);
    if (target != "stderr" && target != "-") {
        // Opened per line, so a file that was moved or deleted in between is
        // simply created again, and no descriptor stays open.
        const int fd = ::open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0) {
            const bool written = WriteAll(fd, data);
            ::close(fd);
            if (written) return;
        }
    }
    WriteAll(STDERR_FILENO, data);
}

MemoryTraceSink::MemoryTraceSink() {
    std::lock_guard<std::mutex> lock(SinkMutex());
    previous_ = g_memory;
    g_memory = this;
}

MemoryTraceSink::~MemoryTraceSink() {
    std::lock_guard<std::mutex> lock(SinkMutex());
    // Sinks are scoped objects, so the one ending is normally the newest; if
    // not, unlink it from wherever it sits.
    if (g_memory == this) {
        g_memory = previous_;
        return;
    }
    for (MemoryTraceSink* s = g_memory; s; s = s->previous_) {
        if (s->previous_ == this) {
            s->previous_ = previous_;
            return;
        }
    }
}

std::vector<std::string> MemoryTraceSink::Lines() const {
    std::lock_guard<std::mutex> lock(SinkMutex());
    return lines_;
}

void MemoryTraceSink::Clear() {
    std::lock_guard<std::mutex> lock(SinkMutex());
    lines_.clear();
}

}  // namespace platform
