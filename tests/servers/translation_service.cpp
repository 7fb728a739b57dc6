/*
 * Answers translation requests over HTTP from a dictionary that tests fill through Add. The
 * handler copies the request's parameters, logs them and looks the text up under one lock, then
 * checks the key and builds the JSON reply. The same mutex guards Add and Requests, so a test may
 * call both while the server is answering.
 */
#include "tests/servers/translation_service.h"

#include <nlohmann/json.hpp>

namespace testservers {

namespace {

// Goes through the text once, so the '&' of an entity just written is not escaped again: a<b&c
// becomes a&lt;b&amp;c.
std::string HtmlEscape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

TranslationService::TranslationService(LocalServer& server, std::string apiKey)
    : apiKey_(std::move(apiKey)) {
    // The handler keeps this, so the service must live as long as the server may still call the
    // route.
    server.Routes().Get(kPath, [this](const httplib::Request& req, httplib::Response& res) {
        Seen seen{req.target, req.get_param_value("key"), req.get_param_value("q"),
                  req.get_param_value("source"), req.get_param_value("target")};
        std::string translation = seen.q;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // Logged before the key is checked, so Requests also lists the calls refused with 400.
            seen_.push_back(seen);
            const auto found = dictionary_.find({seen.source, seen.target, seen.q});
            if (found != dictionary_.end()) translation = found->second;
        }
        if (seen.key != apiKey_) {
            nlohmann::json error = {
                {"error",
                 {{"code", 400},
                  {"message", "API key not valid. Please pass a valid API key."},
                  {"status", "INVALID_ARGUMENT"}}}};
            res.status = 400;
            res.set_content(error.dump(), "application/json; charset=UTF-8");
            return;
        }
        // The extra braces around translatedText make translations an array holding one object.
        nlohmann::json answer = {
            {"data", {{"translations", {{{"translatedText", HtmlEscape(translation)}}}}}}};
        res.set_content(answer.dump(2), "application/json; charset=UTF-8");
    });
}

void TranslationService::Add(const std::string& source, const std::string& target,
                             const std::string& text, const std::string& translation) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // A second Add for the same languages and text replaces the first.
    dictionary_[{source, target, text}] = translation;
}

std::vector<TranslationService::Seen> TranslationService::Requests() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
}

}  // namespace testservers
