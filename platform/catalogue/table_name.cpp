/*
 * Turns a caller's table name into its canonical upper-case form, or refuses it, and quotes names
 * for SQL. CanonicalTableName checks the length, upper-cases, drops one trailing .DB and then
 * matches the rest against the pattern of the reader's kind. Serv_de.db, for example, becomes
 * SERV_DE for the Service kind.
 */
#include "platform/catalogue/table_name.h"

#include <algorithm>

namespace platform::catalogue {
namespace {

constexpr std::size_t kMaxNameLength = 64;

char Upper(char c) {
    // ASCII only, whatever the locale; other bytes pass unchanged and match no pattern later.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string ToUpper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), Upper);
    return out;
}

bool IsLanguageCode(std::string_view code) {
    return (code.size() == 2 || code.size() == 3) &&
           std::all_of(code.begin(), code.end(), IsAsciiLetter);
}

// `upper` is the upper-cased name; `prefix` is upper case.
bool HasLanguageSuffix(std::string_view upper, std::string_view prefix) {
    // The whole remainder must be the code: SCAFF_DE passes, SCAFF_ and SCAFF_DE1 do not.
    return upper.size() > prefix.size() && upper.substr(0, prefix.size()) == prefix &&
           IsLanguageCode(upper.substr(prefix.size()));
}

}  // namespace

std::optional<std::string> CanonicalTableName(TableKind kind, std::string_view name) {
    if (name.size() > kMaxNameLength) return std::nullopt;
    std::string upper = ToUpper(name);
    // A bare .DB is left as it is and then matches no kind.
    if (upper.size() > 3 && upper.substr(upper.size() - 3) == ".DB") upper.resize(upper.size() - 3);

    bool accepted = false;
    switch (kind) {
        case TableKind::System:
            accepted = HasLanguageSuffix(upper, "SCAFF_");
            break;
        case TableKind::Measure:
            accepted = upper == "MEASUR";
            break;
        case TableKind::Service:
            accepted = HasLanguageSuffix(upper, "SERV_");
            break;
        case TableKind::ExtensionKind:
            accepted = HasLanguageSuffix(upper, "E_KND_");
            break;
        case TableKind::Extension:
            accepted = HasLanguageSuffix(upper, "EXT_");
            break;
        case TableKind::Construction:
            accepted = upper == "CONSTRUC";
            break;
        case TableKind::ArticleRelation:
            accepted = upper == "ART_REL";
            break;
        case TableKind::Article:
            // REL has three letters and would pass as a language code, so the relation table is
            // excluded by name.
            accepted = HasLanguageSuffix(upper, "ART_") && upper != "ART_REL";
            break;
    }
    if (!accepted) return std::nullopt;
    return upper;
}

std::string QuoteIdentifier(std::string_view name) {
    std::string out = "\"";
    for (const char c : name) {
        // An embedded quote is doubled so that it does not end the identifier: a"b becomes "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace platform::catalogue
