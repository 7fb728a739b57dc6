// The common part of the stand-ins for outside REST services on a
// LocalServer: routes registered through the stub record what arrived and
// can be made to fail once (a 500 answer, malformed JSON, an HTML page, or
// an answer that never comes while the client waits).  State lives in a
// shared block that the route handlers hold, so a handler still running
// when the stub goes away touches nothing freed.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/servers/local_server.h"

namespace testservers {

// One request as it arrived.
struct SeenRequest {
    std::string method;
    std::string path;    // decoded
    std::string target;  // raw path and query
    std::string body;
    httplib::Headers headers;
    httplib::MultipartFormDataMap files;
    std::map<std::string, std::string> params;  // decoded query values

    // The first header of that name (case ignored), empty when missing.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
};

enum class Fault {
    None,
    ServerError,    // 500 with a body that is not JSON
    MalformedJson,  // 200 with a body that breaks off
    HtmlPage,       // 200 with an HTML page
    Slow,           // no answer until the stub is released
};

class ServiceStub {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    explicit ServiceStub(LocalServer& server);
    // Releases answers held back by Fault::Slow.
    ~ServiceStub();
    ServiceStub(const ServiceStub&) = delete;
    ServiceStub& operator=(const ServiceStub&) = delete;

    // The next request of any route gets this fault instead of its answer.
    void FailNext(Fault fault);
    std::vector<SeenRequest> Requests() const;
    // The requests whose decoded path is path.
    std::vector<SeenRequest> RequestsTo(const std::string& path) const;
    int Count() const;

protected:
    void Get(const std::string& pattern, Handler handler);
    void Post(const std::string& pattern, Handler handler);
    void Delete(const std::string& pattern, Handler handler);

    static void Json(httplib::Response& res, const std::string& json, int status = 200);

private:
    struct State {
        mutable std::mutex mutex;
        std::condition_variable released;
        bool stopping = false;
        Fault fault = Fault::None;
        std::vector<SeenRequest> seen;
    };
    httplib::Server::Handler Wrap(Handler handler);

    LocalServer& server_;
    std::shared_ptr<State> state_;
};

// Standard Base64 (RFC 4648) decoding; throws std::runtime_error for text
// that is not Base64.
std::string DecodeBase64(const std::string& text);

}  // namespace testservers
