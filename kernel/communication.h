// The message channel to the peer process: an endpoint of the library's own
// (platform/ipc), a registered message named by the channel id, and UTF-16
// JSON text in a sealed shared block.  The channel announces itself to all
// endpoints of the user when it opens, learns its peer from the peer's
// announcement, sends texts to that peer and hands every message it
// receives to its event (at library level: into the command queue).
//
// Messages (member "MsgNo"): 0 sign-on and 1 sign-on answer, both with
// "WindowHandle"; 2 sign-off with "Reason"; anything else is data.
//
// Sign-ons, answers and sign-offs are taken from any process of the user;
// a sign-on or answer is believed only when the endpoint it names belongs
// to the process that sent it.  Data is taken only from the current peer's
// process.  Received messages are handled on the endpoint's dispatch
// thread; the channel's state is locked.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/ipc/endpoint.h"

namespace oskel {

inline constexpr std::string_view kChannelId = "{302DECE7-F01E-4CC6-B3C6-247E58FAB860}";

class TCom {
public:
    virtual ~TCom() = default;
    int32_t FTimeOut = 0;

    virtual std::string ChannelInfo() const = 0;
    virtual bool Open(std::string_view id) = 0;
    virtual void Close(int32_t reason) = 0;
};

enum TAutomatic : unsigned { aClose = 1, aSendSignOFF = 2 };

class TMsgCom : public TCom {
public:
    using TReceiveMessage = std::function<void(TMsgCom& sender, const std::string& text)>;
    using TSignOffMessage = std::function<void(TMsgCom& sender, int32_t reason)>;

    TMsgCom();
    // Close(1), then waits for the dispatch thread.
    ~TMsgCom() override;
    TMsgCom(const TMsgCom&) = delete;
    TMsgCom& operator=(const TMsgCom&) = delete;

    // "MsgNo/own/peer".
    std::string ChannelInfo() const override;
    // Opens the endpoint and announces it; the result is the announcement's
    // transmission.  Throws platform::IpcError when no endpoint can be made.
    bool Open(std::string_view id) override;
    // Signs off (when a peer is known and aSendSignOFF is set) and closes the
    // endpoint; nothing when it is closed already.
    void Close(int32_t reason) override;
    // False without a peer; else whether the text reached the peer.
    bool SendComMessage(std::string_view text);

    uint32_t MsgNo() const { return msgNo_; }
    platform::EndpointHandle ServerWindowHandle() const;
    platform::EndpointHandle ClientWindowHandle() const;
    bool IsConnected() const;
    bool Indent = false;
    std::string SendTimeStr() const;
    unsigned Automatic = aClose | aSendSignOFF;

    TReceiveMessage OnSendMessage;
    TReceiveMessage OnReceiveMessage;
    TSignOffMessage OnSignOffMessage;

    // The block size for a text of that many bytes: the next multiple of
    // 8192 strictly above it.
    static size_t BlockSize(size_t bytes) { return ((bytes >> 13) + 1) << 13; }

private:
    static constexpr platform::EndpointHandle kBroadcast = ~platform::EndpointHandle(0);

    // Sends text (UTF-8, travelling as UTF-16) to target or to everybody.
    bool Transmit(platform::EndpointHandle target, const std::string& text);
    int64_t Receive(const platform::IpcMessage& message, const platform::IpcSender& sender);
    std::string OwnMessage(int32_t msgNo, std::string_view member, int64_t value) const;

    mutable std::mutex lock_;
    std::string msgId_;
    uint32_t msgNo_ = 0;
    std::unique_ptr<platform::Endpoint> endpoint_;
    platform::EndpointHandle own_ = 0;
    platform::EndpointHandle peer_ = 0;
    int32_t peerPid_ = 0;
    std::string sendTime_;
};

// The library's channel.
class TCommuniction {
public:
    std::unique_ptr<TMsgCom> Com;
    // Made at library load: queues every received text as command 2 and
    // opens the channel with kChannelId.  A channel that cannot be opened is
    // traced and left out (Send answers false).
    void Open();
    bool Send(std::string_view text);
    void Free();
};

TCommuniction& TheCommunication();

// Export DBSend: 0 when the text reached the peer, 1 otherwise.
int32_t DBSend(std::string_view text);

}  // namespace oskel
