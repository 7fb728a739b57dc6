/*
 * Carries messages between processes of one user over Unix sequenced-packet sockets, one
 * connection per message. The sending side checks the message, connects, writes a single frame
 * and, unless the message is posted, polls the same connection for an answer. On the receiving
 * side one dispatch thread takes connections in turn, validates the frame, runs the handler,
 * answers and then runs the deferred tasks. The Endpoint object and its thread share one State,
 * which lives until both have let go of it; a lock guards the metadata, and atomics hold the stop
 * flag and the counters.
 */
#include "platform/ipc/endpoint.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/ipc/ipc_error.h"
#include "platform/ipc/socket_address.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr char kFrameMagic[4] = {'C', 'V', 'F', '1'};
constexpr char kAnswerMagic[4] = {'C', 'V', 'A', '1'};
constexpr uint32_t kFlagBlock = 1;
constexpr uint32_t kFlagPosted = 2;
// How long a connection may take to bring its frame, and how long a posted
// frame may wait for room in the socket.
constexpr int kFrameWaitMs = 1000;
// Leaves room for more than the one descriptor a valid frame may carry, so that surplus ones are
// received, counted and closed by Serve. Beyond four the kernel sets MSG_CTRUNC, which drops the
// frame too.
constexpr int kMaxReceivedFds = 4;

// Sent as raw memory, which works because both ends are on one machine. The fields fill 40 bytes
// without padding; the name and the data follow directly.
struct FrameHeader {
    char magic[4];
    uint32_t flags;
    uint32_t nameBytes;
    uint32_t dataBytes;
    uint64_t sender;
    uint64_t wParam;
    int64_t lParam;
};

struct AnswerFrame {
    char magic[4];
    uint32_t reserved;
    int64_t result;
};

// The endpoint whose handler runs on this thread (Defer's test).
thread_local const void* tlDispatching = nullptr;

constexpr size_t kMaxFrameBytes =
    sizeof(FrameHeader) + IpcMessage::kMaxNameBytes + IpcMessage::kMaxDataBytes;

// A descriptor closed on every way out.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Passes ownership to the caller; the -1 left behind keeps the destructor from closing the
    // descriptor.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Runs before any connection is made, so a message that breaks the limits fails at its sender with
// an exception and is not silently dropped by the receiver. A message without a block passes.
void CheckMessage(const IpcMessage& message) {
    if (message.name.empty() || message.name.size() > IpcMessage::kMaxNameBytes) {
        throw IpcError("message name of " + std::to_string(message.name.size()) +
                       " bytes outside 1.." + std::to_string(IpcMessage::kMaxNameBytes));
    }
    if (message.data.size() > IpcMessage::kMaxDataBytes) {
        throw IpcError("message data of " + std::to_string(message.data.size()) + " bytes above " +
                       std::to_string(IpcMessage::kMaxDataBytes));
    }
    if (message.block.Valid() && !message.block.Sealed()) {
        throw IpcError("a shared block must be sealed before it is sent");
    }
}

// True only when a requested event arrived. A time-out, a failed poll and an error or hang-up
// reported without a requested event all give false.
bool WaitFor(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int rc = ::poll(&p, 1, timeoutMs);
        if (rc > 0) return (p.revents & events) != 0;
        if (rc == 0) return false;
        if (errno != EINTR) return false;
    }
}

// The kernel records these credentials when the peer connects or listens, so the peer cannot
// choose them through the frame. Credentials that cannot be read count as another user.
bool PeerIsSameUser(int fd, ucred* out = nullptr) {
    ucred cred{};
    socklen_t length = sizeof(cred);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) return false;
    if (out) *out = cred;
    return cred.uid == ::geteuid();
}

// A connection to the endpoint's socket, checked to belong to this user;
// -1 when there is none.  An endpoint whose process is gone is removed.
int Connect(EndpointHandle to) {
    if (to == 0) return -1;
    // Non-blocking, so that a receiver with a full backlog makes connect fail at once, and a full
    // socket shows up in WriteFrame as EAGAIN, where the wait is bounded.
    Fd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0) return -1;
    try {
        const ipc_detail::SocketAddress address(EndpointSocketPath(to));
        if (::connect(fd.get(), address.Get(), address.Length()) != 0) {
            // FindEndpoint removes the entry when its process is gone.
            if (errno == ECONNREFUSED || errno == ENOENT) (void)FindEndpoint(to);
            return -1;
        }
    } catch (const IpcError&) {  // a folder we may not use, a name too long
        return -1;
    }
    // Checked before anything is written, so no message content reaches a listener of another
    // user.
    if (!PeerIsSameUser(fd.get())) return -1;
    return fd.release();
}

// Sends the header, name and data with one sendmsg. The socket type keeps record boundaries, so
// the receiver gets exactly this frame from one recvmsg and needs no reassembly.
bool WriteFrame(int fd, EndpointHandle from, const IpcMessage& message, bool posted) {
    FrameHeader header{};
    std::memcpy(header.magic, kFrameMagic, sizeof(kFrameMagic));
    header.flags = (message.block.Valid() ? kFlagBlock : 0) | (posted ? kFlagPosted : 0);
    header.nameBytes = static_cast<uint32_t>(message.name.size());
    header.dataBytes = static_cast<uint32_t>(message.data.size());
    header.sender = from;
    header.wParam = message.wParam;
    header.lParam = message.lParam;
    std::string frame(reinterpret_cast<const char*>(&header), sizeof(header));
    frame += message.name;
    frame += message.data;

    iovec iov{frame.data(), frame.size()};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    // Aligned as a cmsghdr because CMSG_FIRSTHDR returns a pointer into this buffer that is
    // written through.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (message.block.Valid()) {
        msg.msg_control = control;
        msg.msg_controllen = sizeof(control);
        cmsghdr* cmsg = CMSG_FIRSTHDR(&msg);
        cmsg->cmsg_level = SOL_SOCKET;
        cmsg->cmsg_type = SCM_RIGHTS;
        cmsg->cmsg_len = CMSG_LEN(sizeof(int));
        // The kernel gives the receiver a duplicate of this descriptor; the message keeps its own.
        const int blockFd = message.block.Fd();
        std::memcpy(CMSG_DATA(cmsg), &blockFd, sizeof(int));
    }
    for (;;) {
        // MSG_NOSIGNAL turns a receiver that has already closed into an EPIPE error; otherwise
        // SIGPIPE would by default end the process.
        const ssize_t sent = ::sendmsg(fd, &msg, MSG_NOSIGNAL);
        if (sent == static_cast<ssize_t>(frame.size())) return true;
        if (sent >= 0) return false;
        if (errno == EINTR) continue;
        if (errno == EAGAIN && WaitFor(fd, POLLOUT, kFrameWaitMs)) continue;
        return false;
    }
}

}  // namespace

uint32_t RegisterIpcMessage(std::string_view name) {
    uint32_t hash = 2166136261u;  // FNV-1a
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    // Maps the hash onto 0x4000 values, so two names can share a number. The empty name, whose
    // hash stays 0x811C9DC5, gives 0xC000 + 0x1DC5 = 0xDDC5.
    return 0xC000u + hash % 0x4000u;
}

// The status climbs as far as the exchange gets: NotDelivered until the frame is written, then
// NoAnswer, and Answered only after a complete answer with the right magic. A receiver that drops
// the frame closes the connection, which leaves NoAnswer.
SendOutcome SendIpcMessage(EndpointHandle from, EndpointHandle to, const IpcMessage& message,
                           std::chrono::milliseconds timeout) {
    CheckMessage(message);
    SendOutcome outcome;
    const Fd fd(Connect(to));
    if (fd.get() < 0 || !WriteFrame(fd.get(), from, message, false)) return outcome;
    outcome.status = SendStatus::NoAnswer;
    // A negative time-out would make poll wait without end; clamped to 0, it looks once and
    // returns.
    const int waitMs = static_cast<int>(std::max<int64_t>(0, timeout.count()));
    if (!WaitFor(fd.get(), POLLIN, waitMs)) return outcome;
    AnswerFrame answer{};
    const ssize_t got = ::recv(fd.get(), &answer, sizeof(answer), 0);
    if (got == static_cast<ssize_t>(sizeof(answer)) &&
        std::memcmp(answer.magic, kAnswerMagic, sizeof(kAnswerMagic)) == 0) {
        outcome.status = SendStatus::Answered;
        outcome.result = answer.result;
    }
    return outcome;
}

bool PostIpcMessage(EndpointHandle from, EndpointHandle to, const IpcMessage& message) {
    CheckMessage(message);
    const Fd fd(Connect(to));
    // True means that the frame is in the receiver's socket, not that the handler has run. The
    // connection closes right after, but the queued frame stays readable.
    return fd.get() >= 0 && WriteFrame(fd.get(), from, message, true);
}

int BroadcastIpcMessage(EndpointHandle from, const IpcMessage& message,
                        std::chrono::milliseconds timeout) {
    // Checked here as well, so that a bad message throws even when there is no other endpoint to
    // send to.
    CheckMessage(message);
    int delivered = 0;
    for (const EndpointInfo& info : ListEndpoints()) {
        if (info.handle == from) continue;
        // The waits add up: three endpoints that stay silent for a time-out of 200 ms take about
        // 600 ms, and still count as delivered.
        if (SendIpcMessage(from, info.handle, message, timeout).Delivered()) ++delivered;
    }
    return delivered;
}

// ---------------------------------------------------------------------------

struct Endpoint::State {
    Handler handler;
    // Both descriptors are set before the thread starts and closed only by the destructor, so the
    // thread can poll them without a lock.
    int listenFd = -1;
    int stopFd = -1;
    // Guards info and also orders the metadata writes against Shutdown.
    mutable std::mutex infoLock;
    EndpointInfo info;
    std::atomic<bool> shutDown{false};
    std::atomic<int> refused{0};
    std::atomic<int> dropped{0};
    std::vector<std::function<void()>> deferred;  // dispatch thread only
    std::vector<char> buffer;                     // dispatch thread only

    ~State() {
        if (listenFd >= 0) ::close(listenFd);
        if (stopFd >= 0) ::close(stopFd);
    }

    void Shutdown() {
        {
            // The flag is raised and the files are removed under the same lock that SetTitle and
            // SetHidden hold while they test the flag and write. Without it a late write could
            // bring the metadata file back.
            const std::lock_guard lock(infoLock);
            if (shutDown.exchange(true)) return;
            std::error_code ec;
            fs::remove(EndpointSocketPath(info.handle), ec);
            fs::remove(EndpointInfoPath(info.handle), ec);
        }
        // An eventfd takes eight-byte writes. Nobody reads the counter back, so the event stays
        // set and stops Run even if it was raised before the first poll.
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(stopFd, &one, sizeof(one));
    }

    // Serves one connection at a time, so handler calls of one endpoint never overlap; a slow
    // handler keeps later senders waiting in the backlog.
    void Run() {
        // Any frame longer than this buffer is cut and flagged with MSG_TRUNC. One just a byte
        // over the maximum fits, but fails the length checks in Serve.
        buffer.resize(kMaxFrameBytes + 1);
        pollfd fds[2] = {{listenFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        while (!shutDown.load()) {
            const int rc = ::poll(fds, 2, -1);
            if (rc < 0) {
                if (errno == EINTR) continue;
                break;
            }
            // The stop event is looked at before the listening socket, so connections still
            // waiting at shutdown are not served.
            if (fds[1].revents != 0 || shutDown.load()) break;
            if ((fds[0].revents & POLLIN) == 0) continue;
            const int conn = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (conn < 0) continue;
            const Fd connection(conn);
            Serve(connection.get());
            RunDeferred();
        }
    }

    void RunDeferred() {
        std::vector<std::function<void()>> tasks;
        // The queue is emptied before the tasks run. By then tlDispatching is null again, so a
        // Defer called from inside a task runs its argument at once.
        tasks.swap(deferred);
        for (auto& task : tasks) {
            try {
                task();
            } catch (...) {  // a task that fails does not stop the endpoint
            }
        }
    }

    void Serve(int conn) {
        ucred cred{};
        if (!PeerIsSameUser(conn, &cred)) {
            ++refused;
            return;
        }
        // Bounds how long a silent connection can hold the dispatch thread; it is closed without
        // counting as dropped.
        if (!WaitFor(conn, POLLIN, kFrameWaitMs)) return;
        iovec iov{buffer.data(), buffer.size()};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        // Zeroed so that the loop below finds no descriptors when recvmsg fails and leaves the
        // buffer untouched.
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxReceivedFds)] = {};
        msg.msg_control = control;
        msg.msg_controllen = sizeof(control);
        const ssize_t got = ::recvmsg(conn, &msg, MSG_CMSG_CLOEXEC | MSG_DONTWAIT);
        // Received descriptors are already open in this process, whatever the frame is worth. They
        // are collected before any check so that each way out through drop can close them.
        std::vector<int> fds;
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
            if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
            const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (size_t i = 0; i < count; ++i) {
                int fd;
                std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof(int));
                fds.push_back(fd);
            }
        }
        auto drop = [&] {
            for (const int fd : fds) ::close(fd);
            ++dropped;
        };
        // The cast keeps the comparison signed, so a failed recvmsg (-1) and a closed connection
        // (0) both end here.
        if (got < static_cast<ssize_t>(sizeof(FrameHeader)) ||
            (msg.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) {
            return drop();
        }
        FrameHeader header;
        std::memcpy(&header, buffer.data(), sizeof(header));
        const bool hasBlock = (header.flags & kFlagBlock) != 0;
        // The length must match exactly: a name of 5 bytes with 3 data bytes needs 40 + 5 + 3 =
        // 48. Unknown flag bits are refused, and a descriptor without the block flag is as wrong
        // as the flag without a descriptor.
        if (std::memcmp(header.magic, kFrameMagic, sizeof(kFrameMagic)) != 0 ||
            (header.flags & ~(kFlagBlock | kFlagPosted)) != 0 || header.nameBytes == 0 ||
            header.nameBytes > IpcMessage::kMaxNameBytes ||
            header.dataBytes > IpcMessage::kMaxDataBytes ||
            static_cast<size_t>(got) != sizeof(FrameHeader) + header.nameBytes + header.dataBytes ||
            fds.size() != (hasBlock ? 1u : 0u)) {
            return drop();
        }
        IpcMessage message;
        const char* p = buffer.data() + sizeof(FrameHeader);
        message.name.assign(p, header.nameBytes);
        message.data.assign(p + header.nameBytes, header.dataBytes);
        message.wParam = header.wParam;
        message.lParam = header.lParam;
        if (hasBlock) {
            const int blockFd = fds.front();
            fds.clear();
            try {
                message.block = SharedBlock::Adopt(blockFd);
            } catch (const IpcError&) {  // Adopt closed the descriptor
                ++dropped;
                return;
            }
        }
        const IpcSender sender{header.sender, cred.pid, cred.uid};
        int64_t result = 0;
        tlDispatching = this;
        try {
            result = handler ? handler(message, sender) : 0;
        } catch (...) {  // the sender gets 0, the endpoint goes on
            result = 0;
        }
        tlDispatching = nullptr;
        // The sender of a posted frame does not wait for an answer.
        if ((header.flags & kFlagPosted) != 0) return;
        AnswerFrame answer{};
        std::memcpy(answer.magic, kAnswerMagic, sizeof(kAnswerMagic));
        answer.result = result;
        // MSG_DONTWAIT and MSG_NOSIGNAL keep a sender that has given up from blocking the dispatch
        // thread or raising a signal; the result of the send is ignored.
        [[maybe_unused]] const ssize_t n =
            ::send(conn, &answer, sizeof(answer), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
};

std::unique_ptr<Endpoint> Endpoint::Open(const Options& options, Handler handler) {
    EnsureRuntimeFolder();
    RemoveStaleEndpoints();
    auto state = std::make_shared<State>();
    state->handler = std::move(handler);
    EndpointHandle handle = 0;
    for (int attempt = 0; attempt < 32 && handle == 0; ++attempt) {
        uint32_t random = 0;
        if (::getrandom(&random, sizeof(random), 0) != sizeof(random)) {
            throw IpcError(std::string("no random numbers: ") + std::strerror(errno));
        }
        // Clears the top bit and sets the lowest, so the number is odd and within 1..0x7fffffff.
        // It cannot be 0, which stands for no endpoint: 0x80000000 becomes 1.
        const EndpointHandle candidate = (random & 0x7fffffffu) | 1u;
        Fd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
        if (fd.get() < 0) throw IpcError(std::string("no socket: ") + std::strerror(errno));
        // The socket listens under a name of its own before it appears under
        // the endpoint's name, so nobody ever finds it not listening (and
        // takes it for the stale remains of an ended process).
        const fs::path file = EndpointSocketPath(candidate);
        const fs::path fresh = ipc_detail::FreshSocketPath(candidate);
        const ipc_detail::SocketAddress address(fresh);
        if (::bind(fd.get(), address.Get(), address.Length()) != 0) {
            // The temporary name is taken, by a leftover or by another process trying the same
            // number; another number is drawn.
            if (errno == EADDRINUSE) continue;
            throw IpcError("cannot make the endpoint " + file.string() + ": " +
                           std::strerror(errno));
        }
        // The mode is set before the link below, so the socket is never visible under its final
        // name with wider permissions.
        if (::chmod(fresh.c_str(), 0600) != 0 || ::listen(fd.get(), 64) != 0) {
            const int err = errno;
            ::unlink(fresh.c_str());
            throw IpcError("cannot make the endpoint " + file.string() + ": " + std::strerror(err));
        }
        // link fails with EEXIST when the name is taken, whereas a rename would replace the socket
        // of a live endpoint.
        const int linked = ::link(fresh.c_str(), file.c_str());
        const int err = errno;
        ::unlink(fresh.c_str());
        if (linked != 0) {
            if (err == EEXIST) continue;  // the number is taken
            throw IpcError("cannot make the endpoint " + file.string() + ": " + std::strerror(err));
        }
        state->listenFd = fd.release();
        handle = candidate;
    }
    if (handle == 0) throw IpcError("no free endpoint number");

    state->info.handle = handle;
    state->info.pid = static_cast<int32_t>(::getpid());
    state->info.startTime = ProcessStartTime(state->info.pid);
    state->info.created = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    state->info.title = options.title;
    state->info.className = options.className;
    state->info.hidden = options.hidden;
    state->stopFd = ::eventfd(0, EFD_CLOEXEC);
    // The socket is already visible under its final name, so a failure from here on must remove
    // it.
    try {
        if (state->stopFd < 0) throw IpcError(std::string("no event: ") + std::strerror(errno));
        WriteEndpointInfo(state->info);
    } catch (...) {
        std::error_code ec;
        fs::remove(EndpointSocketPath(handle), ec);
        throw;
    }
    std::unique_ptr<Endpoint> endpoint(new Endpoint());
    endpoint->state_ = state;
    // The lambda's copy of the pointer keeps the state alive after a detach. The thread starts
    // last, when the state is completely filled in.
    endpoint->thread_ = std::thread([state] { state->Run(); });
    return endpoint;
}

Endpoint::~Endpoint() {
    Shutdown();
    if (!thread_.joinable()) return;
    if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();  // the thread keeps its state alive and ends after this handler
    } else {
        thread_.join();
    }
}

EndpointHandle Endpoint::Handle() const {
    const std::lock_guard lock(state_->infoLock);
    return state_->info.handle;
}

EndpointInfo Endpoint::Info() const {
    const std::lock_guard lock(state_->infoLock);
    return state_->info;
}

void Endpoint::SetTitle(std::string_view title) {
    const std::lock_guard lock(state_->infoLock);
    state_->info.title = std::string(title);
    // After shutdown the change stays in memory only.
    if (!state_->shutDown.load()) WriteEndpointInfo(state_->info);
}

void Endpoint::SetHidden(bool hidden) {
    const std::lock_guard lock(state_->infoLock);
    state_->info.hidden = hidden;
    if (!state_->shutDown.load()) WriteEndpointInfo(state_->info);
}

void Endpoint::Shutdown() {
    state_->Shutdown();
}

bool Endpoint::IsShutDown() const {
    return state_->shutDown.load();
}

void Endpoint::Defer(std::function<void()> task) {
    // Matches only on the thread that is running this endpoint's handler. A handler that calls
    // Defer on a different endpoint has its task run at once.
    if (tlDispatching == state_.get()) {
        state_->deferred.push_back(std::move(task));
    } else {
        task();
    }
}

int Endpoint::RefusedFrames() const {
    return state_->refused.load();
}

int Endpoint::DroppedFrames() const {
    return state_->dropped.load();
}

}  // namespace platform
