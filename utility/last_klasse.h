// Load classes of the scaffold systems and articles of a material list,
// looked up in the article database.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace fwutil {

struct TLastKlasseSystem {
    std::int32_t Manufact_No = 0;
    std::int32_t System_No = 0;
    std::int32_t LK = -1;
};

struct TLastKlasseArticle {
    std::int32_t Manufact_No = 0;
    std::int32_t System_No = 0;
    std::string Article_No;
    std::int32_t LK = -1;
};

// The distinct systems and articles of a list, by key ("%d|%d" and
// "%d|%d|%s"), with the load class found for each (-1 where the database has
// none).
struct TLastKlasseResult {
    std::map<std::string, TLastKlasseSystem> systems;
    std::map<std::string, TLastKlasseArticle> articles;
    int systemQueries = 0;
    int articleQueries = 0;
};

// materialListJson: {"items":[{"manufact_no":..,"system_no":..,"article_no":..},..]}.
// Opens the database read-only (plain file or enciphered twin) and closes it
// again on every way out.
TLastKlasseResult LookUpLastKlassen(const std::filesystem::path& database,
                                    std::string_view materialListJson);

// The database name the last call was given (kept until unload).
std::string& LastKlasseDatabaseName();

}  // namespace fwutil
