// Where the costing finds the scaffolding catalogue, and how the names of
// its language tables are formed.
//
// The catalogue database is the file the program hands the rigging kernel
// (the composition root sets it at start-up).  Language tables ("Art_DE",
// "Serv_DE", ...) are named from project data, the document's country code:
// only two or three ASCII letters are accepted as a language, so no text of
// a project ever reaches the catalogue library as part of a table name.  The
// library itself refuses other names too and quotes the names it accepts
// as identifiers; every value is a bound parameter there.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct CatalogueAccess {
    // The catalogue database file (or a folder holding catalogue.db).
    std::filesystem::path database;
    // Whether article positions carry their catalogue key text (the
    // registry value CorVaneMode is 1); unset means no.
    std::function<bool()> keyTexts;
};

// The settings of the running program.
CatalogueAccess& Catalogue();

// "<prefix><language>" when the language is two or three ASCII letters;
// nothing otherwise.
std::optional<std::string> LanguageTableName(std::string_view prefix, std::string_view language);
