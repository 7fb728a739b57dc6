// A local HTTP or HTTPS server for tests: cpp-httplib on 127.0.0.1 with a
// port the system chooses, running on a thread of its own from Start() until
// Stop() (or destruction).  Tests add their routes through Routes() before
// starting it.
//
//   const testservers::TestPki pki = testservers::MakeTestPki(dir / "pki");
//   testservers::LocalServer server(pki.server);
//   server.Routes().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
//       res.set_content("hi", "text/plain");
//   });
//   server.Start();
//   ... client with caFile = pki.caFile, URL server.Url("/hello") ...
#pragma once

#include <httplib.h>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "tests/servers/test_pki.h"

namespace testservers {

class LocalServer {
public:
    // HTTPS with this certificate and key.
    explicit LocalServer(const PemPair& certificate);
    // Plain HTTP.
    LocalServer();
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    httplib::Server& Routes() { return *server_; }

    // Binds 127.0.0.1 on a free port and serves on a thread of its own;
    // returns once the server accepts connections.  Throws std::runtime_error
    // when it cannot bind.
    void Start();
    // Stops serving and joins the thread; idempotent.
    void Stop();

    int Port() const { return port_; }
    // "https://127.0.0.1:<port>" (or http) followed by path.
    std::string Url(std::string_view path = "") const;
    // Requests served so far (every route, every answer).
    int Requests() const { return requests_.load(); }

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    bool tls_ = false;
    std::atomic<int> requests_{0};
};

}  // namespace testservers
