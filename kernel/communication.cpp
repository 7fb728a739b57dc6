/*
 * Pairs this process with one peer and exchanges JSON texts with it through shared memory blocks.
 * Open broadcasts message 0 with the own handle, a receiver answers with message 1, and each side
 * notes the other as its peer; message 2 ends the pairing, and other numbers are data.
 * TCommuniction holds one such channel and puts received texts into the command queue. Handles are
 * copied out under lock_ and the lock is released before sending or calling back, because those
 * paths take it again.
 */
#include "kernel/communication.h"

#include <nlohmann/json.hpp>

#include "common/debug_output.h"
#include "kernel/command_queue.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"
#include "platform/ipc/ipc_error.h"

namespace oskel {

namespace {

using OrderedJson = nlohmann::ordered_json;

common::TDebugOutput& ChannelTrace() {
    return common::TheDebugOutput();
}

// A received JSON object's integer member; nullopt when missing or not a
// whole number.
std::optional<int64_t> IntegerMember(const OrderedJson& json, const char* name) {
    const auto it = json.find(name);
    if (it == json.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<int64_t>();
}

}  // namespace

TMsgCom::TMsgCom() {
    // In milliseconds; Transmit uses it as the limit for each delivery.
    FTimeOut = 500;
}

TMsgCom::~TMsgCom() {
    try {
        Close(1);
    } catch (...) {  // closing never fails the library's unload
    }
    std::unique_ptr<platform::Endpoint> endpoint;
    {
        // Only the pointer is moved under the lock. Receive takes the same lock, so waiting for
        // the dispatch thread while holding it could block for ever.
        const std::lock_guard guard(lock_);
        endpoint = std::move(endpoint_);
    }
    endpoint.reset();  // waits for the dispatch thread, outside the lock
}

std::string TMsgCom::ChannelInfo() const {
    const std::lock_guard guard(lock_);
    return std::to_string(msgNo_) + "/" + std::to_string(own_) + "/" + std::to_string(peer_);
}

platform::EndpointHandle TMsgCom::ServerWindowHandle() const {
    const std::lock_guard guard(lock_);
    return own_;
}

platform::EndpointHandle TMsgCom::ClientWindowHandle() const {
    const std::lock_guard guard(lock_);
    return peer_;
}

bool TMsgCom::IsConnected() const {
    const std::lock_guard guard(lock_);
    return own_ != 0 && peer_ != 0;
}

std::string TMsgCom::SendTimeStr() const {
    const std::lock_guard guard(lock_);
    return sendTime_;
}

std::string TMsgCom::OwnMessage(int32_t msgNo, std::string_view member, int64_t value) const {
    OrderedJson json;
    json["MsgNo"] = msgNo;
    json[std::string(member)] = value;
    // Without Indent the text is one line, such as {"MsgNo":0,"WindowHandle":12}; the ordered type
    // keeps MsgNo in front. Invalid UTF-8 is replaced rather than making dump throw.
    return json.dump(Indent ? 2 : -1, ' ', false, OrderedJson::error_handler_t::replace);
}

// Must be called without lock_, which it takes itself, once for the sender's data and once for the
// time.
bool TMsgCom::Transmit(platform::EndpointHandle target, const std::string& text) {
    if (OnSendMessage) OnSendMessage(*this, text);
    const auto start = std::chrono::steady_clock::now();
    const std::u16string units = platform::Utf8ToUtf16(text);
    const size_t bytes = units.size() * 2;
    platform::IpcMessage message;
    platform::EndpointHandle own = 0;
    {
        const std::lock_guard guard(lock_);
        message.name = msgId_;
        own = own_;
    }
    try {
        message.block = platform::SharedBlock::Create(BlockSize(bytes), "oskel-channel");
        std::string raw(bytes, '\0');
        for (size_t i = 0; i < units.size(); ++i) {  // UTF-16 little-endian
            // Splitting each unit by hand fixes the byte order whatever the machine's own is;
            // Receive joins the bytes the same way.
            raw[2 * i] = static_cast<char>(units[i] & 0xff);
            raw[2 * i + 1] = static_cast<char>(units[i] >> 8);
        }
        message.block.Write(0, raw);
        message.block.Seal();
    } catch (const platform::IpcError& e) {
        ChannelTrace().SendError("%s", {std::string(e.what())});
        return false;  // no block, nothing sent
    }
    // Counts UTF-16 units, not bytes: "ab" sends 2 for 4 bytes, and Receive doubles it again.
    message.wParam = units.size();
    const auto timeout = std::chrono::milliseconds(FTimeOut);
    bool delivered = false;
    if (target == kBroadcast) {
        // A broadcast counts as delivered when at least one endpoint took it.
        delivered = platform::BroadcastIpcMessage(own, message, timeout) > 0;
    } else {
        delivered = platform::SendIpcMessage(own, target, message, timeout).Delivered();
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const std::lock_guard guard(lock_);
    // The time covers encoding, filling the block and delivery. When no block could be made, the
    // previous text stays.
    sendTime_ = platform::DelphiFormat("Zeit: %.3fms", {ms});
    return delivered;
}

bool TMsgCom::Open(std::string_view id) {
    {
        // The name is set before the endpoint exists, because Receive compares every message with
        // it and may be called as soon as the endpoint is open.
        const std::lock_guard guard(lock_);
        msgId_ = std::string(id);
        msgNo_ = platform::RegisterIpcMessage(id);
    }
    auto endpoint = platform::Endpoint::Open(
        {"", "TPUtilWindow", true}, [this](const platform::IpcMessage& m,
                                           const platform::IpcSender& s) { return Receive(m, s); });
    platform::EndpointHandle own = endpoint->Handle();
    {
        const std::lock_guard guard(lock_);
        endpoint_ = std::move(endpoint);
        // On a first open Receive drops everything until this is set, since own_ is still 0.
        own_ = own;
    }
    const bool sent =
        Transmit(kBroadcast, OwnMessage(0, "WindowHandle", static_cast<int64_t>(own)));
    // Nobody listening is no failure of the announcement: the block was made.
    (void)sent;
    return true;
}

void TMsgCom::Close(int32_t reason) {
    bool signOff = false;
    {
        const std::lock_guard guard(lock_);
        // Makes a second call harmless, which matters because the destructor calls Close whether
        // or not it has run before.
        if (own_ == 0) return;
        signOff = peer_ != 0 && (Automatic & aSendSignOFF) != 0;
    }
    if (signOff) {
        // Goes out while own_ is still set, as Transmit names it as the sender.
        Transmit(kBroadcast, OwnMessage(2, "Reason", reason));
    }
    const std::lock_guard guard(lock_);
    // Only shut down, not destroyed: Close can be reached from Receive, the endpoint's own
    // handler, and destroying the endpoint waits for the thread that runs it.
    if (endpoint_) endpoint_->Shutdown();
    own_ = 0;
}

bool TMsgCom::SendComMessage(std::string_view text) {
    platform::EndpointHandle peer = 0;
    {
        const std::lock_guard guard(lock_);
        if (own_ == 0 || peer_ == 0) return false;
        peer = peer_;
    }
    return Transmit(peer, std::string(text));
}

// Handles one incoming message; the result is 0 on every path, so the sender learns nothing about
// a dropped message from it.
int64_t TMsgCom::Receive(const platform::IpcMessage& message, const platform::IpcSender& sender) {
    platform::EndpointHandle own = 0;
    {
        const std::lock_guard guard(lock_);
        if (message.name != msgId_ || own_ == 0) return 0;  // not this channel's message
        own = own_;
    }
    // Halving the size instead of doubling the count avoids an overflow that could let a huge
    // count pass.
    if (!message.block.Valid() || message.wParam > message.block.Size() / 2) {
        ChannelTrace().SendError("channel: a message without its text block was dropped", {});
        return 0;
    }
    const std::string raw = message.block.Read(0, static_cast<size_t>(message.wParam) * 2);
    std::u16string units(raw.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
        // Without the unsigned casts a byte such as 0xE9 could be extended as a negative number
        // and spoil the upper half of the unit.
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(raw[2 * i]) |
                                         (static_cast<unsigned char>(raw[2 * i + 1]) << 8));
    }
    const std::string text = platform::Utf16ToUtf8(units);
    // Parsing without exceptions yields a discarded value for bad text, which is no object and so
    // ends in the same drop as a missing MsgNo.
    const OrderedJson json = OrderedJson::parse(text, nullptr, false);
    const std::optional<int64_t> msgNo =
        json.is_object() ? IntegerMember(json, "MsgNo") : std::nullopt;
    if (!msgNo) {
        ChannelTrace().SendError("channel: a message that is no JSON object with MsgNo was dropped",
                                 {});
        return 0;
    }
    switch (*msgNo) {
        case 0:
        case 1: {
            const std::optional<int64_t> window = IntegerMember(json, "WindowHandle");
            // The channel's own broadcast may name its own handle, and it must not pair with
            // itself.
            if (!window || static_cast<platform::EndpointHandle>(*window) == own) return 0;
            const auto claimed =
                platform::FindEndpoint(static_cast<platform::EndpointHandle>(*window));
            // The handle in the text is only a claim; it counts when that endpoint exists and
            // belongs to the process that sent the message.
            if (!claimed || claimed->pid != sender.pid) {
                ChannelTrace().SendError(
                    "channel: a sign-on naming another process's endpoint was refused", {});
                return 0;
            }
            {
                const std::lock_guard guard(lock_);
                // A later valid sign-on replaces the earlier peer, so one is held at a time.
                peer_ = claimed->handle;
                peerPid_ = sender.pid;
            }
            if (OnReceiveMessage) OnReceiveMessage(*this, text);
            // Only message 0 is answered; answering 1 too would keep both sides replying without
            // end.
            if (*msgNo == 0) {
                // Answered after this message's own answer went back, so the
                // peer is free to take ours.
                std::lock_guard guard(lock_);
                if (endpoint_) {
                    endpoint_->Defer([this, own] {
                        Transmit(kBroadcast,
                                 OwnMessage(1, "WindowHandle", static_cast<int64_t>(own)));
                    });
                }
            }
            return 0;
        }
        case 2: {
            // A missing reason counts as 0, which does not close this side.
            const int64_t reason = IntegerMember(json, "Reason").value_or(0);
            bool close = false;
            {
                const std::lock_guard guard(lock_);
                // Cleared before Close runs, so that Close finds no peer and sends no sign-off
                // back.
                peer_ = 0;
                peerPid_ = 0;
                close = reason == 1 && (Automatic & aClose) != 0;
            }
            if (close) Close(1);
            if (OnSignOffMessage) OnSignOffMessage(*this, static_cast<int32_t>(reason));
            return 0;
        }
        default: {
            {
                const std::lock_guard guard(lock_);
                // Data is matched by process, so before a sign-on or after a sign-off it is
                // dropped.
                if (peer_ == 0 || sender.pid != peerPid_) {
                    ChannelTrace().SendError(
                        "channel: data from a process that is not the peer was dropped", {});
                    return 0;
                }
            }
            if (OnReceiveMessage) OnReceiveMessage(*this, text);
            return 0;
        }
    }
}

// ---------------------------------------------------------------------------

void TCommuniction::Open() {
    auto com = std::make_unique<TMsgCom>();
    // The callbacks are set before Open, since messages can arrive while it is still running.
    com->OnSendMessage = [](TMsgCom&, const std::string&) {};
    com->OnReceiveMessage = [](TMsgCom&, const std::string& text) {
        TheCommandQueue().AddCommand(2, 0, text);
    };
    com->Indent = true;
    try {
        com->Open(kChannelId);
        // Stored only after a successful open. On failure the error is traced, Com keeps what it
        // had, and without a channel Send returns false.
        Com = std::move(com);
    } catch (const std::exception& e) {
        ChannelTrace().SendError("The message channel cannot be opened: %s",
                                 {std::string(e.what())});
    }
}

bool TCommuniction::Send(std::string_view text) {
    return Com && Com->SendComMessage(text);
}

void TCommuniction::Free() {
    // Destroying the channel closes it with reason 1, which tells the peer if sign-off is switched
    // on.
    Com.reset();
}

TCommuniction& TheCommunication() {
    static TCommuniction communication;
    return communication;
}

int32_t DBSend(std::string_view text) {
    // Turns the result round for the caller: 0 means delivered, 1 means no channel, no peer or a
    // failed delivery.
    return TheCommunication().Send(text) ? 0 : 1;
}

}  // namespace oskel
