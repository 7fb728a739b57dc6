/*
 * Sends one text to a translation service over HTTP and turns the JSON answer into plain text. The
 * static Translate takes the service URL from TranslationServiceUrl, has it checked, then runs a
 * fresh object through SetFromLang, SetToLang and DoTranslate. The object holds just the URL and
 * the two language codes; key and text travel as arguments. Failure messages taken from the
 * network layer or the service pass through WithoutKey before they leave, and a good answer passes
 * through DecodeHtmlReferences.
 */
#include "utility/translate.h"

#include <nlohmann/json.hpp>

#include <charconv>

#include "common/debug_output.h"
#include "common/exception.h"
#include "platform/base/text.h"
#include "platform/net/http_client.h"
#include "utility/cloud/service_access.h"
#include "utility/settings.h"

namespace fwutil {

namespace {

constexpr std::string_view kTranslatePath = "/language/translate/v2";

// substr clamps the count, so "fr-CA" gives "fr", a one-byte code stays as it is and an empty one
// stays empty.
std::string FirstTwo(std::string_view language) {
    // Two bytes of a language code; a code is ASCII.
    return std::string(language.substr(0, 2));
}

// The text of the service's answer without the key, should a message ever
// repeat it.
std::string WithoutKey(std::string text, std::string_view key) {
    // find matches an empty key at every position, so without this return the loop would insert
    // asterisks forever.
    if (key.empty()) return text;
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
        text.replace(at, key.size(), "***");
    }
    return text;
}

}  // namespace

// Works in one pass from left to right and does not scan its own output again, so "&amp;lt;"
// becomes "&lt;" and not "<".
std::string DecodeHtmlReferences(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        const std::size_t end = text.find(';', i);
        // With no ';' within 12 bytes the '&' counts as ordinary text, so a lone ampersand is not
        // paired with a distant semicolon.
        if (end == std::string_view::npos || end - i > 12) {
            out += text[i++];
            continue;
        }
        const std::string_view name = text.substr(i + 1, end - i - 1);
        char32_t cp = 0;
        bool known = true;
        if (name == "amp") {
            cp = '&';
        } else if (name == "lt") {
            cp = '<';
        } else if (name == "gt") {
            cp = '>';
        } else if (name == "quot") {
            cp = '"';
        } else if (name == "apos") {
            cp = '\'';
        } else if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            std::uint32_t value = 0;
            const auto [ptr, ec] =
                std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
            // The digits must be used up to the last one and give a valid code point: zero,
            // surrogates and values above 0x10FFFF are refused. "&#x27;" has the digits "27" in
            // base 16, which is 39, an apostrophe; "&#39x;" stops at the 'x' and stays as written.
            known = !digits.empty() && ec == std::errc() && ptr == digits.data() + digits.size() &&
                    value > 0 && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
            cp = value;
        } else {
            known = false;
        }
        if (!known) {
            // Just the '&' is copied, so a reference that starts inside the rejected stretch is
            // still found: in "a & b &lt; c" the first '&' pairs with the ';' and fails, then
            // "&lt;" is decoded.
            out += text[i++];
            continue;
        }
        platform::AppendUtf8(out, cp);
        i = end + 1;
    }
    return out;
}

TBabelGoogleRest::TBabelGoogleRest(std::string serviceUrl) : serviceUrl_(std::move(serviceUrl)) {}

void TBabelGoogleRest::SetFromLang(std::string_view language) {
    fromLang_ = FirstTwo(language);
}

void TBabelGoogleRest::SetToLang(std::string_view language) {
    toLang_ = FirstTwo(language);
}

std::string TBabelGoogleRest::DoTranslate(std::string_view key, std::string_view text) const {
    platform::HttpOptions options;
    options.connectTimeout = std::chrono::milliseconds(15000);
    options.totalTimeout = std::chrono::milliseconds(60000);
    options.maxResponseBytes = std::uint64_t(4) << 20;
    options.trace = [](std::string_view line) { common::TheDebugOutput().SendMsg(line); };
    platform::HttpClient client(options);
    const std::string url = serviceUrl_ + std::string(kTranslatePath) + "?" +
                            platform::BuildQuery({{"key", std::string(key)},
                                                  {"q", std::string(text)},
                                                  {"source", fromLang_},
                                                  {"target", toLang_}});
    platform::HttpResponse answer;
    try {
        answer = client.Send(platform::HttpRequest::Get(url));
    } catch (const platform::NetError& e) {
        // An HTTP error status does not come through here; it arrives as an ordinary answer and is
        // handled below.
        throw common::Exception(WithoutKey(std::string("translation service: ") + e.what(), key));
    }
    // Parsing without exceptions gives a discarded value for text that is not JSON. It runs before
    // the status check so that an error answer can supply its message, while one with another kind
    // of body is still reported by its status.
    const nlohmann::json body = nlohmann::json::parse(answer.body, nullptr, false);
    if (!answer.Ok()) {
        std::string message = "translation service: HTTP " + std::to_string(answer.status);
        if (body.is_object() && body.contains("error") && body["error"].is_object() &&
            body["error"].contains("message") && body["error"]["message"].is_string()) {
            message += ": " + body["error"]["message"].get<std::string>();
        }
        throw common::Exception(WithoutKey(message, key));
    }
    if (body.is_discarded()) {
        throw common::Exception("translation service: the answer is not JSON");
    }
    // Points into body, which must outlive it.
    const nlohmann::json* translated = nullptr;
    if (body.is_object() && body.contains("data") && body["data"].is_object()) {
        const nlohmann::json& data = body["data"];
        if (data.contains("translations") && data["translations"].is_array() &&
            !data["translations"].empty() && data["translations"][0].is_object() &&
            data["translations"][0].contains("translatedText")) {
            translated = &data["translations"][0]["translatedText"];
        }
    }
    if (!translated || !translated->is_string()) {
        throw common::Exception("translation service: the answer holds no translation");
    }
    // The request names no format, and the v2 interface then answers in HTML, so an apostrophe can
    // arrive as "&#39;".
    return DecodeHtmlReferences(translated->get<std::string>());
}

std::string TBabelGoogleRest::Translate(std::string_view key, std::string_view text,
                                        std::string_view fromLang, std::string_view toLang) {
    // The key travels in the query: never over plain http to another
    // computer.
    const std::string url = TranslationServiceUrl();
    RequireSecretSafeUrl(url, "The translation service URL (TranslationServiceUrl)");
    TBabelGoogleRest component(url);
    component.SetFromLang(fromLang);
    component.SetToLang(toLang);
    return component.DoTranslate(key, text);
}

}  // namespace fwutil
