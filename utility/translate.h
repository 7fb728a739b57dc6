// Translation of single texts through the translation service's v2 REST
// interface, with the API key the caller supplies.
#pragma once

#include <string>
#include <string_view>

namespace fwutil {

class TBabelGoogleRest {
public:
    // serviceUrl: scheme and host of the service (TranslationServiceUrl()).
    explicit TBabelGoogleRest(std::string serviceUrl);

    // Only the first two characters of each language count (de-DE is de).
    void SetFromLang(std::string_view language);
    void SetToLang(std::string_view language);
    const std::string& FromLang() const { return fromLang_; }
    const std::string& ToLang() const { return toLang_; }

    // One GET with key, text and languages as encoded query values; the
    // answer is read as JSON and its translation's HTML references decoded.
    // Throws common::Exception (never naming the key) when the service cannot
    // be reached, refuses or answers without a translation.
    std::string DoTranslate(std::string_view key, std::string_view text) const;

    static std::string Translate(std::string_view key, std::string_view text,
                                 std::string_view fromLang, std::string_view toLang);

private:
    std::string serviceUrl_;
    std::string fromLang_;
    std::string toLang_;
};

// &amp; &lt; &gt; &quot; &apos; and numeric references (&#39; &#x27;) become
// their characters; anything else stays as written.
std::string DecodeHtmlReferences(std::string_view text);

}  // namespace fwutil
