/*
 * Keeps one set of catalogue settings, created on first use and shared by all callers, and builds
 * table names only from languages that pass its check.
 */
#include "app/costing/catalogue_access.h"

CatalogueAccess& Catalogue() {
    static CatalogueAccess access;
    return access;
}

std::optional<std::string> LanguageTableName(std::string_view prefix, std::string_view language) {
    if (language.size() < 2 || language.size() > 3) return std::nullopt;
    for (const char c : language) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letter) return std::nullopt;
    }
    std::string name(prefix);
    name += language;
    return name;
}
