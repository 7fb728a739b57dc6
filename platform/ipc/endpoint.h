// Endpoints and the messages between them: the stand-in for windows,
// registered window messages, sending with a time-out and posting.
//
// An Endpoint listens on its socket in the runtime folder and hands every
// message to its handler on a dispatch thread of its own.  A message is one
// frame on a connection of its own: a name (what a registered message's name
// is), two numbers (wParam, lParam), a few inline bytes and, optionally, one
// sealed shared block (platform/ipc/shared_block.h).  Before a frame is read
// the sender's credentials are taken from the connection (SO_PEERCRED): a
// process of another user is refused without a word, and the handler learns
// the sender's process id.  Frames are bounded (name, inline bytes, block
// size); anything that breaks the format is dropped.
//
// Sending waits for the receiver's answer at most the time-out given; a
// receiver that does not answer in time still gets the frame (as a window
// that does not answer in time still gets its message).  Posting does not
// wait.  Broadcasting sends to every endpoint of the user but the sender's.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "platform/ipc/endpoint_directory.h"
#include "platform/ipc/shared_block.h"

namespace platform {

struct IpcMessage {
    static constexpr size_t kMaxNameBytes = 255;
    static constexpr size_t kMaxDataBytes = 64 * 1024;

    std::string name;  // 1 to kMaxNameBytes bytes
    uint64_t wParam = 0;
    int64_t lParam = 0;
    std::string data;   // at most kMaxDataBytes
    SharedBlock block;  // none, or a sealed block
};

// Who sent a frame: the endpoint the frame names as its sender (0 for a
// process without endpoint) and what the connection tells for certain.
struct IpcSender {
    EndpointHandle handle = 0;
    int32_t pid = 0;
    uint32_t uid = 0;
};

enum class SendStatus {
    NotDelivered,  // no such endpoint, refused, or the frame could not be written
    NoAnswer,      // delivered, but no answer within the time-out
    Answered,
};

struct SendOutcome {
    SendStatus status = SendStatus::NotDelivered;
    int64_t result = 0;  // the receiver's answer when Answered
    bool Delivered() const { return status != SendStatus::NotDelivered; }
};

// The number of a registered message name: the same in every process, in
// 0xC000..0xFFFF like the old registered messages.
uint32_t RegisterIpcMessage(std::string_view name);

// Sends message to the endpoint `to`; `from` is the sender's own endpoint
// (0 for none).  Throws IpcError only for a message that breaks the limits.
SendOutcome SendIpcMessage(EndpointHandle from, EndpointHandle to, const IpcMessage& message,
                           std::chrono::milliseconds timeout);
// Hands the frame over without waiting for the answer; true when delivered.
bool PostIpcMessage(EndpointHandle from, EndpointHandle to, const IpcMessage& message);
// Sends to every live endpoint of the user except `from`, one after the
// other, each with the time-out; returns how many received the frame.
int BroadcastIpcMessage(EndpointHandle from, const IpcMessage& message,
                        std::chrono::milliseconds timeout);

class Endpoint {
public:
    // Runs on the dispatch thread; the result is the answer the sender gets.
    // An exception counts as the answer 0.
    using Handler = std::function<int64_t(const IpcMessage&, const IpcSender&)>;

    struct Options {
        std::string title;
        std::string className;
        bool hidden = true;
    };

    // Makes the socket and the metadata file (removing stale endpoints
    // first) and starts the dispatch thread.  Throws IpcError.
    static std::unique_ptr<Endpoint> Open(const Options& options, Handler handler);
    // Shuts the endpoint down and waits for its thread, unless called on
    // that thread (the thread then ends after the running handler).
    ~Endpoint();
    Endpoint(const Endpoint&) = delete;
    Endpoint& operator=(const Endpoint&) = delete;

    EndpointHandle Handle() const;
    EndpointInfo Info() const;
    void SetTitle(std::string_view title);
    void SetHidden(bool hidden);

    // Removes the socket and the metadata at once (nobody can send any more)
    // and stops the dispatch thread after the running handler.  Safe from
    // any thread, also from inside the handler; idempotent.
    void Shutdown();
    bool IsShutDown() const;

    // From inside the handler: task runs on the dispatch thread after the
    // answer went back to the sender (so a handler may send to its sender
    // without both waiting on each other).  From any other thread task runs
    // at once.
    void Defer(std::function<void()> task);

    // Frames refused because their sender was another user, and frames
    // dropped because they broke the format.
    int RefusedFrames() const;
    int DroppedFrames() const;

    struct State;

private:
    Endpoint() = default;
    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace platform
