/*
 * Loads one language section of the ini file into a list of pairs and answers lookups from it by
 * linear search. SetResourcePath has to come before SetLanguage, which builds the file name from
 * the stored folder.
 */
#include "common/language.h"

#include <filesystem>

#include "platform/base/files.h"
#include "platform/base/text.h"
#include "platform/ini/ini_file.h"

namespace common {

namespace {

constexpr std::string_view kLanguageFile = "Language.ini";

std::filesystem::path LanguageFile(const std::string& folder) {
    // Plain concatenation: "res/" gives "res/Language.ini", but "res" would give
    // "resLanguage.ini".
    return std::filesystem::path(folder + std::string(kLanguageFile));
}

}  // namespace

bool TLanguage::SetResourcePath(std::string_view resourcePath) {
    resourcePath_ = platform::NormalizeSeparators(resourcePath);
    std::error_code ec;
    return std::filesystem::is_regular_file(LanguageFile(resourcePath_), ec);
}

bool TLanguage::SetLanguage(std::string_view languageToken) {
    // Stored before the checks, so LanguageToken() names the language last asked for even when
    // false is returned.
    languageToken_ = languageToken;
    const auto file = LanguageFile(resourcePath_);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    try {
        const platform::IniFile ini(file);
        if (!ini.SectionExists(languageToken)) return false;
        // Collected apart and moved in at the end, so an IniError halfway leaves the loaded texts
        // whole.
        std::vector<std::pair<std::string, std::string>> tokens;
        for (const auto& key : ini.Keys(languageToken)) {
            tokens.emplace_back(key, ini.Read(languageToken, key).value_or(std::string()));
        }
        tokens_ = std::move(tokens);
        return true;
    } catch (const platform::IniError&) {  // an unreadable file is a missing one
        return false;
    }
}

const std::string* TLanguage::Find(std::string_view key) const {
    for (const auto& [name, value] : tokens_) {
        // The pointer leads into tokens_ and ends with the next successful SetLanguage; the
        // callers copy the text at once.
        if (platform::EqualsNoCase(name, key)) return &value;
    }
    return nullptr;
}

std::string TLanguage::GetText(std::string_view className, std::string_view memberName) const {
    const std::string key = std::string(className) + "." + std::string(memberName);
    if (const auto* value = Find(key)) return *value;
    return std::string(memberName);
}

std::string TLanguage::GetText(std::string_view textToken) const {
    return GetTextDef(textToken, textToken);
}

std::string TLanguage::GetTextDef(std::string_view textToken, std::string_view def) const {
    if (const auto* value = Find(textToken)) return *value;
    return std::string(def);
}

}  // namespace common
