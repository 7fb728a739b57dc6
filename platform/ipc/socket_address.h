// The address of an endpoint's socket file.  A path longer than a socket
// address can hold is reached through the descriptor of its folder
// ("/proc/self/fd/<n>/<name>"), which stays open as long as the address.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <filesystem>

#include "platform/ipc/endpoint_directory.h"

namespace platform::ipc_detail {

// Where a new endpoint's socket listens before it is linked under its name
// ("<handle>.new"); such files older than a minute are removed as remains.
std::filesystem::path FreshSocketPath(EndpointHandle handle);

class SocketAddress {
public:
    // Throws IpcError when even the short form does not fit.
    explicit SocketAddress(const std::filesystem::path& socketFile);
    ~SocketAddress();
    SocketAddress(const SocketAddress&) = delete;
    SocketAddress& operator=(const SocketAddress&) = delete;

    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&addr_); }
    socklen_t Length() const { return length_; }

private:
    sockaddr_un addr_{};
    socklen_t length_ = 0;
    int dirFd_ = -1;
};

}  // namespace platform::ipc_detail
