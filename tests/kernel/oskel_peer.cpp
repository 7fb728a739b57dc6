// The other side of the kernel library's message channel, as an outside peer
// speaks it (written against the endpoint layer directly, not with the
// library's own channel class): an endpoint that receives the channel's
// message with UTF-16 JSON in a sealed block, signs on to everybody,
// answers sign-ons and remembers its peer.
//
//   oskel_peer
//       prints "ready <handle>", then "recv <JSON in one line>" for every
//       message; commands on standard input, one per line:
//         send <json>           to the peer             -> "sent 0" / "sent 1"
//         sendto <handle> <json> to any endpoint        -> "sent 0" / "sent 1"
//         signon | signoff <reason>  to everybody      -> "done"
//         quit
//
// Started under the name "tekrin" it stands in for the main program: an
// endpoint titled "TEKRIN - Geruestplanung" that appends "<name> <wParam>"
// of every message to the file named by OSKEL_PEER_LOG, until it is ended.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "platform/base/text.h"
#include "platform/ipc/endpoint.h"

// How long the peer waits for the library to take a message.  The library
// itself waits half a second, as the channel's senders do; the peer stands
// in for a test's other side and waits longer, so that a busy machine
// (the library under the sanitizers) never makes a delivery look refused.
constexpr std::chrono::milliseconds kPatience{5000};

namespace {

constexpr const char* kChannel = "{302DECE7-F01E-4CC6-B3C6-247E58FAB860}";
std::mutex g_outLock;
std::mutex g_stateLock;
platform::EndpointHandle g_peer = 0;
platform::Endpoint* g_own = nullptr;

void Say(const std::string& line) {
    const std::lock_guard guard(g_outLock);
    std::cout << line << std::endl;
}

platform::IpcMessage ChannelMessage(const std::string& text) {
    const std::u16string units = platform::Utf8ToUtf16(text);
    std::string raw;
    for (const char16_t u : units) {
        raw += static_cast<char>(u & 0xff);
        raw += static_cast<char>(u >> 8);
    }
    platform::IpcMessage m;
    m.name = kChannel;
    m.wParam = units.size();
    m.block = platform::SharedBlock::Create(((raw.size() >> 13) + 1) << 13);
    m.block.Write(0, raw);
    m.block.Seal();
    return m;
}

std::string Announcement(int msgNo, const char* member, int64_t value) {
    return nlohmann::json{{"MsgNo", msgNo}, {member, value}}.dump(2);
}

int64_t Receive(const platform::IpcMessage& m, const platform::IpcSender&) {
    if (m.name != kChannel || !m.block.Valid()) return 0;
    const std::string raw = m.block.Read(0, static_cast<size_t>(m.wParam) * 2);
    std::u16string units;
    for (size_t i = 0; i + 1 < raw.size(); i += 2) {
        units += static_cast<char16_t>(static_cast<unsigned char>(raw[i]) |
                                       (static_cast<unsigned char>(raw[i + 1]) << 8));
    }
    const auto json = nlohmann::json::parse(platform::Utf16ToUtf8(units), nullptr, false);
    if (!json.is_object()) return 0;
    Say("recv " + json.dump());
    const int msgNo = json.value("MsgNo", -1);
    const platform::EndpointHandle own = g_own->Handle();
    if (msgNo == 0 || msgNo == 1) {
        const auto window = json.value("WindowHandle", platform::EndpointHandle(0));
        if (window == own) return 0;
        {
            const std::lock_guard guard(g_stateLock);
            g_peer = window;
        }
        if (msgNo == 0) {
            g_own->Defer([own] {
                platform::BroadcastIpcMessage(
                    own, ChannelMessage(Announcement(1, "WindowHandle", int64_t(own))),
                    kPatience);
            });
        }
    } else if (msgNo == 2) {
        const std::lock_guard guard(g_stateLock);
        g_peer = 0;
    }
    return 0;
}

int Peer() {
    auto endpoint = platform::Endpoint::Open({"", "TPUtilWindow", true}, Receive);
    g_own = endpoint.get();
    const platform::EndpointHandle own = endpoint->Handle();
    platform::BroadcastIpcMessage(own,
                                  ChannelMessage(Announcement(0, "WindowHandle", int64_t(own))),
                                  kPatience);
    Say("ready " + std::to_string(own));
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "quit") break;
        if (line.starts_with("send ")) {
            platform::EndpointHandle peer;
            {
                const std::lock_guard guard(g_stateLock);
                peer = g_peer;
            }
            const bool sent =
                peer != 0 && platform::SendIpcMessage(own, peer, ChannelMessage(line.substr(5)),
                                                      kPatience)
                                 .Delivered();
            Say(sent ? "sent 0" : "sent 1");
        } else if (line.starts_with("sendto ")) {
            const size_t blank = line.find(' ', 7);
            const auto to = std::strtoull(line.substr(7, blank - 7).c_str(), nullptr, 10);
            const bool sent =
                platform::SendIpcMessage(own, to, ChannelMessage(line.substr(blank + 1)),
                                         kPatience)
                    .Delivered();
            Say(sent ? "sent 0" : "sent 1");
        } else if (line == "signon") {
            platform::BroadcastIpcMessage(
                own, ChannelMessage(Announcement(0, "WindowHandle", int64_t(own))),
                kPatience);
            Say("done");
        } else if (line.starts_with("signoff ")) {
            {
                const std::lock_guard guard(g_stateLock);
                g_peer = 0;
            }
            platform::BroadcastIpcMessage(
                own, ChannelMessage(Announcement(2, "Reason", std::atoll(line.c_str() + 8))),
                kPatience);
            Say("done");
        }
    }
    g_own = nullptr;
    return 0;
}

volatile std::sig_atomic_t g_end = 0;

int Tekrin() {
    std::signal(SIGTERM, [](int) { g_end = 1; });
    const char* log = std::getenv("OSKEL_PEER_LOG");
    std::mutex logLock;
    auto endpoint = platform::Endpoint::Open(
        {"TEKRIN - Geruestplanung", "Afx:tekrin", false},
        [&](const platform::IpcMessage& m, const platform::IpcSender&) -> int64_t {
            if (!log) return 0;
            const std::lock_guard guard(logLock);
            if (FILE* f = std::fopen(log, "a")) {
                std::fprintf(f, "%s %llu\n", m.name.c_str(),
                             static_cast<unsigned long long>(m.wParam));
                std::fclose(f);
            }
            return 0;
        });
    while (!g_end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return 0;
}

}  // namespace

int main(int, char** argv) {
    if (std::filesystem::path(argv[0]).filename() == "tekrin") return Tekrin();
    return Peer();
}
