// A second process for the endpoint tests.
//
//   ipc_probe echo TITLE
//       opens an endpoint titled TITLE and answers every frame with its
//       wParam + 1; a frame "reply" is answered and then, after the answer,
//       echoed back to its sender as "pong" with the same data and a copy
//       of its block; a frame "quit" ends the program.
//   ipc_probe [--as-nobody] send HANDLE NAME DATA
//       sends one frame and prints "answered N", "no answer" or "not
//       delivered"; with --as-nobody it first becomes the user nobody.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/ipc/endpoint.h"

namespace {

int Echo(const std::string& title) {
    std::atomic<bool> quit{false};
    std::unique_ptr<platform::Endpoint> endpoint;
    endpoint = platform::Endpoint::Open(
        {title, "IpcProbe", true},
        [&](const platform::IpcMessage& m, const platform::IpcSender& sender) -> int64_t {
            if (m.name == "quit") quit = true;
            if (m.name == "reply") {
                auto reply = std::make_shared<platform::IpcMessage>();
                reply->name = "pong";
                reply->data = m.data;
                reply->wParam = static_cast<uint64_t>(sender.pid);
                if (m.block.Valid()) {
                    reply->block = platform::SharedBlock::Create(m.block.Size());
                    reply->block.Write(0, m.block.Read(0, m.block.Size()));
                    reply->block.Seal();
                }
                const platform::EndpointHandle own = endpoint->Handle();
                endpoint->Defer([reply, own, to = sender.handle] {
                    platform::SendIpcMessage(own, to, *reply, std::chrono::milliseconds(500));
                });
            }
            return static_cast<int64_t>(m.wParam + 1);
        });
    std::printf("%llu\n", static_cast<unsigned long long>(endpoint->Handle()));
    std::fflush(stdout);
    while (!quit) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return 0;
}

int Send(const char* handle, const char* name, const char* data) {
    platform::IpcMessage message;
    message.name = name;
    message.data = data;
    message.wParam = 41;
    const auto outcome = platform::SendIpcMessage(0, std::strtoull(handle, nullptr, 10), message,
                                                  std::chrono::milliseconds(1000));
    switch (outcome.status) {
        case platform::SendStatus::Answered:
            std::printf("answered %lld\n", static_cast<long long>(outcome.result));
            break;
        case platform::SendStatus::NoAnswer:
            std::printf("no answer\n");
            break;
        default:
            std::printf("not delivered\n");
            break;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int i = 1;
    if (i < argc && std::strcmp(argv[i], "--as-nobody") == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            std::perror("setuid");
            return 2;
        }
        ++i;
    }
    if (argc - i == 2 && std::strcmp(argv[i], "echo") == 0) return Echo(argv[i + 1]);
    if (argc - i == 4 && std::strcmp(argv[i], "send") == 0) {
        return Send(argv[i + 1], argv[i + 2], argv[i + 3]);
    }
    std::fprintf(stderr, "usage: ipc_probe echo TITLE | [--as-nobody] send HANDLE NAME DATA\n");
    return 1;
}
