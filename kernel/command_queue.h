// The queue of commands the design host polls: channel messages received
// from the peer (2), the list the planner chose in the print form (1) and the
// row clicked in the measurement dialog (3).  The host cannot be called
// back, so it asks for the length of the oldest command and fetches it as a
// small YAML object.  Filled from the host thread and from the message
// channel's dispatch thread, so it is locked.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace oskel {

struct TCommand {
    int32_t Msg = 0;
    int32_t Value = 0;
    std::string Param;

    // "--- !ruby/object:Hallmoor::TMsg\nMsg: %d\nValue: %d\nParam: %s\n",
    // Param inserted unchanged.
    std::string Yaml() const;
};

class TCommandQueue {
public:
    void AddCommand(int32_t msg, int32_t value, std::string_view param);
    // The byte length of the oldest command's YAML; 0 when empty.
    int32_t PeekLength() const;
    // Takes the oldest command out; nullopt when empty.
    std::optional<TCommand> Take();
    size_t Count() const;
    void Clear();

private:
    mutable std::mutex lock_;
    std::deque<TCommand> commands_;
};

TCommandQueue& TheCommandQueue();

// The exports: MsgGetDataLen and MsgGetData (at most size bytes copied,
// without a terminator; the command leaves the queue; full length back).
int32_t MsgGetDataLen();
int32_t MsgGetData(char* dest, int32_t size);

}  // namespace oskel
