/*
 * Wraps each route handler so that a request is recorded first and then either answered by the
 * handler or by a fault armed beforehand. The record, the pending fault and the stop flag sit in
 * one shared state under one mutex, and the wrappers hold that state rather than the stub. Routes
 * go straight into the server passed in, which must outlive the registration calls. A strict
 * Base64 decoder for uploaded content stands beside this.
 */
#include "tests/servers/service_stub.h"

#include <chrono>
#include <stdexcept>

namespace testservers {

std::string SeenRequest::Header(const std::string& name) const {
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

bool SeenRequest::HasHeader(const std::string& name) const {
    return headers.find(name) != headers.end();
}

ServiceStub::ServiceStub(LocalServer& server)
    : server_(server), state_(std::make_shared<State>()) {}

ServiceStub::~ServiceStub() {
    const std::lock_guard lock(state_->mutex);
    // The flag is set under the mutex that the waiting handler uses, so the wake-up cannot fall
    // between its test of the flag and its sleep.
    state_->stopping = true;
    state_->released.notify_all();
}

void ServiceStub::FailNext(Fault fault) {
    const std::lock_guard lock(state_->mutex);
    // Only one fault is pending at a time: a second call replaces the first, and Fault::None
    // cancels it.
    state_->fault = fault;
}

std::vector<SeenRequest> ServiceStub::Requests() const {
    const std::lock_guard lock(state_->mutex);
    return state_->seen;
}

std::vector<SeenRequest> ServiceStub::RequestsTo(const std::string& path) const {
    std::vector<SeenRequest> matching;
    // Requests() returns a copy, so moving elements out of it leaves the recorded list intact.
    for (SeenRequest& request : Requests()) {
        if (request.path == path) matching.push_back(std::move(request));
    }
    return matching;
}

int ServiceStub::Count() const {
    const std::lock_guard lock(state_->mutex);
    return static_cast<int>(state_->seen.size());
}

void ServiceStub::Json(httplib::Response& res, const std::string& json, int status) {
    res.status = status;
    res.set_content(json, "application/json");
}

httplib::Server::Handler ServiceStub::Wrap(Handler handler) {
    // The lambda captures this pointer instead of the stub, which may be gone when a late request
    // arrives.
    std::shared_ptr<State> state = state_;
    return [state, handler](const httplib::Request& req, httplib::Response& res) {
        Fault fault = Fault::None;
        {
            const std::lock_guard lock(state->mutex);
            SeenRequest seen{req.method,  req.path,  req.target, req.body,
                             req.headers, req.files, {}};
            // A repeated query name keeps its last value: "a=1&a=2" is stored as a -> "2".
            for (const auto& [name, value] : req.params) seen.params[name] = value;
            state->seen.push_back(std::move(seen));
            fault = state->fault;
            // Reading and clearing the fault in one locked step gives it to exactly one of several
            // simultaneous requests.
            state->fault = Fault::None;
        }
        switch (fault) {
            case Fault::None:
                // The mutex is already released here, so a handler may take its own locks and
                // other requests are not held up.
                handler(req, res);
                return;
            case Fault::ServerError:
                res.status = 500;
                res.set_content("Internal Server Error", "text/plain");
                return;
            case Fault::MalformedJson:
                Json(res, "{\"result\": {\"items\": [");
                return;
            case Fault::HtmlPage:
                res.set_content(
                    "<html><head><title>Maintenance</title></head><body>Back soon"
                    "</body></html>",
                    "text/html");
                return;
            case Fault::Slow: {
                std::unique_lock lock(state->mutex);
                // Waiting gives up the mutex, so other requests are still recorded. The wait ends
                // when the stub is destroyed or after ten seconds, and then an empty object is
                // sent.
                state->released.wait_for(lock, std::chrono::seconds(10),
                                         [&] { return state->stopping; });
                Json(res, "{}");
                return;
            }
        }
    };
}

void ServiceStub::Get(const std::string& pattern, Handler handler) {
    server_.Routes().Get(pattern, Wrap(std::move(handler)));
}

void ServiceStub::Post(const std::string& pattern, Handler handler) {
    server_.Routes().Post(pattern, Wrap(std::move(handler)));
}

void ServiceStub::Delete(const std::string& pattern, Handler handler) {
    server_.Routes().Delete(pattern, Wrap(std::move(handler)));
}

std::string DecodeBase64(const std::string& text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    if (text.size() % 4 != 0) throw std::runtime_error("Base64 text of a wrong length");
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        int quad[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // Padding counts only in the last two places of the last group; elsewhere "=" has no
            // value and is refused. An empty text skips the loop and decodes to an empty string.
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                quad[k] = 0;
                ++padding;
            } else {
                quad[k] = value(c);
                // The padding test refuses a character after "=", as in "TQ=A".
                if (quad[k] < 0 || padding > 0) throw std::runtime_error("not Base64");
            }
        }
        // Four 6-bit values form 24 bits. "TWE=" gives 19, 22, 4 and 0, thus 0x4D6100; with one
        // padding character the last byte is dropped, leaving "Ma".
        const unsigned bits = (quad[0] << 18) | (quad[1] << 12) | (quad[2] << 6) | quad[3];
        out += static_cast<char>((bits >> 16) & 0xFF);
        if (padding < 2) out += static_cast<char>((bits >> 8) & 0xFF);
        if (padding < 1) out += static_cast<char>(bits & 0xFF);
    }
    return out;
}

}  // namespace testservers
