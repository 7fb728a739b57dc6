/*
 * Answers two POST routes from one shared block holding the expected token and the result text.
 * Each handler parses the body, passes it to a common token check and builds its answer only if
 * that check succeeds. The results can be replaced while the server runs, since a mutex guards
 * them.
 */
#include "tests/servers/measurement_service.h"

#include <nlohmann/json.hpp>

#include <mutex>

namespace testservers {

struct MeasurementService::Data {
    std::mutex mutex;
    std::string expectedToken;
    std::string results = "{\"measurmentresults\":[]}";
};

namespace {

// Route patterns are regular expressions: the method name's quotes are
// plain characters, the path's other characters too.
std::string Literal(const std::string& path) {
    std::string pattern;
    for (const char c : path) {
        // A backslash goes before each regex metacharacter, so "a.b" becomes "a\.b" and matches
        // only that text.
        if (std::string_view(".^$|()[]{}*+?\\").find(c) != std::string_view::npos) pattern += '\\';
        pattern += c;
    }
    return pattern;
}

}  // namespace

MeasurementService::MeasurementService(LocalServer& server, std::string expectedToken)
    : ServiceStub(server), data_(std::make_shared<Data>()) {
    data_->expectedToken = std::move(expectedToken);
    std::shared_ptr<Data> data = data_;
    auto granted = [data](const nlohmann::json& body, httplib::Response& res) {
        // This lock ends when the check returns; the result route can then take the same
        // non-recursive mutex without deadlock.
        const std::lock_guard lock(data->mutex);
        if (!body.is_object() || body.value("access_token", "") != data->expectedToken) {
            Json(res, "{\"error\":\"access denied\"}", 401);
            return false;
        }
        return true;
    };
    Post(Literal(kPutPath), [granted](const httplib::Request& req, httplib::Response& res) {
        // With exceptions off, malformed JSON yields a discarded value, which is not an object and
        // so gets the 401.
        const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
        if (!granted(body, res)) return;
        const auto items = body.find("items");
        const size_t count = items != body.end() && items->is_array() ? items->size() : 0;
        Json(res, nlohmann::json{{"result", {{{"received", count}}}}}.dump());
    });
    Post(Literal(kGetPath), [data, granted](const httplib::Request& req, httplib::Response& res) {
        const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
        if (!granted(body, res)) return;
        const std::lock_guard lock(data->mutex);
        // The text is pasted in unparsed, so it must itself be valid JSON.
        Json(res, "{\"result\":[" + data->results + "]}");
    });
}

void MeasurementService::SetResults(std::string json) {
    const std::lock_guard lock(data_->mutex);
    data_->results = std::move(json);
}

}  // namespace testservers
