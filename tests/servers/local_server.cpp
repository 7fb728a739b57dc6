/*
 * Runs a cpp-httplib server, plain or TLS, on a loopback port and on its own thread. Start
 * installs the request counter, binds, then serves; whether the thread is joinable tells both
 * Start and Stop if there is anything to do. The destructor goes through Stop, so the thread has
 * ended before the server it uses is destroyed.
 */
#include "tests/servers/local_server.h"

#include <stdexcept>

namespace testservers {

LocalServer::LocalServer(const PemPair& certificate)
    : server_(std::make_unique<httplib::SSLServer>(certificate.certificate.c_str(),
                                                   certificate.key.c_str())),
      tls_(true) {
    if (!server_->is_valid()) {
        throw std::runtime_error("test server: certificate " + certificate.certificate.string() +
                                 " or its key cannot be used");
    }
}

LocalServer::LocalServer() : server_(std::make_unique<httplib::Server>()) {}

LocalServer::~LocalServer() {
    Stop();
}

void LocalServer::Start() {
    if (thread_.joinable()) return;
    server_->set_logger(
        [this](const httplib::Request&, const httplib::Response&) { requests_.fetch_add(1); });
    // Binding here, before the thread exists, fixes the port before Start returns and lets a
    // failure throw to the caller.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("test server: cannot bind 127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Until the loop runs, Stop would not reach it; the socket already
    // queues connections, so this wait is short.
    while (!server_->is_running()) std::this_thread::yield();
}

void LocalServer::Stop() {
    if (!thread_.joinable()) return;
    server_->stop();
    thread_.join();
}

std::string LocalServer::Url(std::string_view path) const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) +
           std::string(path);
}

}  // namespace testservers
