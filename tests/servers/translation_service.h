// A stand-in for the translation service's v2 REST form on a LocalServer:
//   GET /language/translate/v2?key=K&q=TEXT&source=de&target=en
// answers {"data":{"translations":[{"translatedText":"..."}]}} with the
// translation HTML-escaped (the service's default text format), and a
// wrong key with status 400 and {"error":{"code":400,"message":...}}.
// Texts it knows no translation for come back unchanged.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "tests/servers/local_server.h"

namespace testservers {

class TranslationService {
public:
    static constexpr const char* kPath = "/language/translate/v2";

    // Registers the route; add it before the server starts.
    TranslationService(LocalServer& server, std::string apiKey);

    void Add(const std::string& source, const std::string& target, const std::string& text,
             const std::string& translation);

    // What arrived, decoded, and the raw request target (path and query).
    struct Seen {
        std::string rawTarget;
        std::string key;
        std::string q;
        std::string source;
        std::string target;
    };
    std::vector<Seen> Requests() const;

private:
    std::string apiKey_;
    mutable std::mutex mutex_;
    std::map<std::tuple<std::string, std::string, std::string>, std::string> dictionary_;
    std::vector<Seen> seen_;
};

}  // namespace testservers
