// Which table names each reader accepts.  Names that carry a language code
// take two or three ASCII letters after their prefix; everything else is
// refused before any SQL is built, so a table name never carries data.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::catalogue {

enum class TableKind {
    System,           // SCAFF_<lang>
    Measure,          // Measur
    Service,          // Serv_<lang>
    ExtensionKind,    // E_KND_<lang>
    Extension,        // EXT_<lang>
    Construction,     // Construc
    ArticleRelation,  // Art_Rel
    Article,          // Art_<lang>
};

// The canonical (upper-case) name of the table `name` names for a reader of
// `kind`, or nothing when the name is not one of its tables.  A trailing
// ".db" is ignored.
std::optional<std::string> CanonicalTableName(TableKind kind, std::string_view name);

// `name` as an SQL identifier in double quotes.
std::string QuoteIdentifier(std::string_view name);

}  // namespace platform::catalogue
