// The line sink behind the libraries' trace channel.  By default lines go
// nowhere: a program that loads a library must not print its trace on the
// user's terminal.  The environment variable CORVANE_TRACE_FILE asks for them:
// "stderr" (or "-") sends them to standard error, any other value names a
// file they are appended to.  While a MemoryTraceSink is alive they are kept
// in memory for a test to inspect.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Sends one finished line to the current sink.  A trailing "\n" or "\r\n" on
// the line is dropped; stderr and the file always get exactly one '\n' after
// each line.  Safe to call from any thread: lines never interleave.  When the
// trace file that was asked for cannot be opened the line goes to stderr, so
// a trace asked for is never lost.
void TraceWrite(std::string_view line);

// While alive, every TraceWrite (from any thread) is captured here instead of
// going to stderr or the file.  Sinks nest: the newest one captures.  Lines
// are stored without their line end.
class MemoryTraceSink {
public:
    MemoryTraceSink();
    ~MemoryTraceSink();
    MemoryTraceSink(const MemoryTraceSink&) = delete;
    MemoryTraceSink& operator=(const MemoryTraceSink&) = delete;

    std::vector<std::string> Lines() const;
    void Clear();

private:
    friend void TraceWrite(std::string_view line);
    std::vector<std::string> lines_;  // guarded by the sink's global mutex
    MemoryTraceSink* previous_;
};

}  // namespace platform
