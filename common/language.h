// Translated captions and texts of the libraries' forms, from the file
// Language.ini in the resource folder: one section per language, keys either
// "ClassName.MemberName" or free text tokens.  Until a language is loaded
// every lookup returns its fallback.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace common {

class TLanguage {
public:
    // Stores the folder (given with its trailing separator; '\' is read as
    // '/') and tells whether Language.ini exists in it.  The name is matched
    // exactly: the install tree also holds the program's own LANGUAGE.INI.
    bool SetResourcePath(std::string_view resourcePath);
    // Loads the section named languageToken; false when the file or the
    // section is missing, and then the texts loaded before stay.
    bool SetLanguage(std::string_view languageToken);

    // The text of "ClassName.MemberName", else memberName.
    std::string GetText(std::string_view className, std::string_view memberName) const;
    // The text of the token, else the token itself.
    std::string GetText(std::string_view textToken) const;
    // The text of the token, else def.
    std::string GetTextDef(std::string_view textToken, std::string_view def) const;

    const std::string& LanguageToken() const { return languageToken_; }
    const std::string& ResourcePath() const { return resourcePath_; }

private:
    // Keys compare without regard to ASCII case; the first match wins.
    const std::string* Find(std::string_view key) const;

    std::vector<std::pair<std::string, std::string>> tokens_;
    std::string languageToken_;
    std::string resourcePath_;
};

}  // namespace common
