/*
 * Builds a SQLite database from a file of SQL statements and resolves fixture names against the
 * directory given at build time as RIGGING_FIXTURES_DIR.
 */
#include "tests/rigging/driver/catalogue_db.h"

#include <sqlite3.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace rigtest {

std::filesystem::path FixturePath(const std::string& name) {
    return std::filesystem::path(RIGGING_FIXTURES_DIR) / name;
}

std::filesystem::path MakeCatalogue(const std::filesystem::path& folder,
                                    const std::filesystem::path& sqlFile) {
    std::ifstream in(sqlFile, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + sqlFile.string());
    std::ostringstream sql;
    sql << in.rdbuf();
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "catalogue.db";
    // Otherwise the SQL would run against the tables of an earlier call.
    std::filesystem::remove(file);
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        // SQLite can return a handle even when opening fails, and that handle has to be closed
        // too.
        sqlite3_close(db);
        throw std::runtime_error("cannot create " + file.string());
    }
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.str().c_str(), nullptr, nullptr, &error);
    // Copied before sqlite3_free releases it; error stays null on success.
    const std::string message = error != nullptr ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error("catalogue SQL: " + message);
    return folder;
}

}  // namespace rigtest
