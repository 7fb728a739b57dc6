/*
 * Turns a JSON material list into its distinct systems and articles and finds the load class of
 * each in the article database. LookUpLastKlassen fills two maps from the list before it opens the
 * database, so a malformed list fails without a query. It then runs one query per map entry,
 * stores the class in LK and traces the outcome. The helpers before it convert JSON members and
 * column values, and throw common::Exception for a value of the wrong type.
 */
#include "utility/last_klasse.h"

#include <nlohmann/json.hpp>

#include "common/connection_helper.h"
#include "common/debug_output.h"
#include "common/exception.h"
#include "platform/base/numbers.h"

namespace fwutil {

namespace {

// An absent or null member counts as 0. A value written as 3.0 is refused, because nlohmann holds
// it as a float and not as an integer.
std::int32_t ItemInt(const nlohmann::json& item, const char* name) {
    const auto found = item.find(name);
    if (found == item.end() || found->is_null()) return 0;
    if (!found->is_number_integer()) {
        throw common::Exception(std::string("material list: ") + name + " is not an integer");
    }
    return static_cast<std::int32_t>(found->get<std::int64_t>());
}

// Absent and null both give the empty text, which is keyed like any other: manufacturer 1, system
// 2 without an article becomes "1|2|".
std::string ItemText(const nlohmann::json& item, const char* name) {
    const auto found = item.find(name);
    if (found == item.end() || found->is_null()) return {};
    if (!found->is_string()) {
        throw common::Exception(std::string("material list: ") + name + " is not a text");
    }
    return found->get<std::string>();
}

// A load class read as an integer: NULL counts 0, a real is cut, text must
// be a whole number.
std::int32_t LoadClassOf(const platform::Statement& row) {
    const platform::DbValue value = row.Value(0);
    switch (value.kind()) {
        case platform::DbValue::Kind::Integer:
            return static_cast<std::int32_t>(value.AsInteger());
        case platform::DbValue::Kind::Real:
            return static_cast<std::int32_t>(value.AsReal());
        case platform::DbValue::Kind::Null:
            return 0;
        default:
            break;
    }
    // Kinds other than integer, real and NULL are read as text. The range is tested before the
    // cast, so "3000000000" is refused instead of wrapping.
    const std::string text = row.Text(0);
    const auto number = platform::ParseInt(text);
    if (!number || *number < INT32_MIN || *number > INT32_MAX) {
        throw common::Exception("'" + text + "' is not a valid integer value");
    }
    return static_cast<std::int32_t>(*number);
}

}  // namespace

// The static is created on the first call and returned by reference, so all callers share one
// string.
std::string& LastKlasseDatabaseName() {
    static std::string name;
    return name;
}

TLastKlasseResult LookUpLastKlassen(const std::filesystem::path& database,
                                    std::string_view materialListJson) {
    // Stored before the list is parsed, so the name is kept even when this call throws.
    LastKlasseDatabaseName() = database.string();
    // With exceptions switched off, bad JSON gives a discarded value, and the next check reports
    // it like any non-object.
    const nlohmann::json list = nlohmann::json::parse(materialListJson, nullptr, false);
    if (list.is_discarded() || !list.is_object()) {
        throw common::Exception("The input value is not a valid Object");
    }
    TLastKlasseResult result;
    if (const auto items = list.find("items"); items != list.end() && !items->is_null()) {
        if (!items->is_array()) throw common::Exception("material list: items is not a list");
        for (const nlohmann::json& item : *items) {
            if (!item.is_object())
                throw common::Exception("material list: an item is not an object");
            const std::int32_t manufact = ItemInt(item, "manufact_no");
            const std::int32_t system = ItemInt(item, "system_no");
            const std::string article = ItemText(item, "article_no");
            // try_emplace leaves an existing entry alone, so a system shared by ten articles is
            // queried once.
            result.systems.try_emplace(platform::DelphiFormat("%d|%d", {manufact, system}),
                                       TLastKlasseSystem{manufact, system, -1});
            result.articles.try_emplace(
                platform::DelphiFormat("%d|%d|%s", {manufact, system, article}),
                TLastKlasseArticle{manufact, system, article, -1});
        }
    }
    platform::Database db = common::OpenEncrypt(database, platform::OpenMode::ReadOnly);
    for (auto& [key, system] : result.systems) {
        platform::Statement query = db.Prepare(
            "SELECT FWLastKlasseNo FROM Systems WHERE Manufact_No = ? AND System_No = ?");
        query.BindAll({system.Manufact_No, system.System_No});
        ++result.systemQueries;
        // -1 means that no row was found; a row whose class is NULL gives 0, so the two cases stay
        // apart.
        system.LK = query.Step() ? LoadClassOf(query) : -1;
    }
    for (auto& [key, article] : result.articles) {
        platform::Statement query = db.Prepare(
            "SELECT FWLastKlasse FROM Articles WHERE Manufact_No = ? AND System_No = ? AND "
            "Article_No = ?");
        query.BindAll({article.Manufact_No, article.System_No, article.Article_No});
        ++result.articleQueries;
        article.LK = query.Step() ? LoadClassOf(query) : -1;
    }
    // The answer stays empty (hosts expect nothing back); the classes found
    // are traced, so a planner can see what the list was given.
    common::TDebugOutput& trace = common::TheDebugOutput();
    for (const auto& [key, system] : result.systems)
        trace.SendFmtMsg("LastKlasse System %s = %d", {key, system.LK});
    for (const auto& [key, article] : result.articles)
        trace.SendFmtMsg("LastKlasse Article %s = %d", {key, article.LK});
    return result;
}

}  // namespace fwutil
