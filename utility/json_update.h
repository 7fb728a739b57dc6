// The article update check: an update file (JSON) compared with the SQLite
// article database.  Differences in texts, user numbers, weights and prices,
// articles listed twice, articles missing from the database and database
// articles of the checked system missing from the update are written as
// report files, a script for the host and the findings as JSON into the
// folder of the response file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/database.h"

namespace fwutil {

// The nine texts of an article, by language.
struct TUpdateDescription {
    std::string de_de, cs_cz, en_us, es_es, fr_fr, nb_no, pl_pl, sk_sk, it_it;
};

struct TUpdateItem {
    std::int32_t manufact_no = 0;
    std::int32_t system_no = 0;
    std::string article_no;
    bool obsolete = false;
    std::int32_t group_no = 0;
    std::string article_no_user;
    double weight = 0, weight_user = 0, price = 0, price_user = 0;
    TUpdateDescription description;
    std::string symbol;  // only for items read from the database
    bool found = false;  // the duplicate check's mark

    // Same manufacturer and system, and this article number is the other's
    // user article number.
    bool equel(const TUpdateItem& other) const;
};

struct TUpdateData {
    std::string dateISO8601;
    std::string user;
    std::vector<TUpdateItem> items;

    bool IsArticleAvailable(std::int32_t manufact_no, std::int32_t system_no,
                            std::string_view article_no) const;
};

// Parses an update file's text; throws common::Exception("The input value is
// not a valid Object") for text that is not a JSON object.
TUpdateData ParseUpdateData(std::string_view json);
// Reads the update file (UTF-8 or UTF-16 by byte-order mark, UTF-8, else
// Windows-1252) and parses it.
TUpdateData ReadUpdateFile(const std::filesystem::path& file);

struct TDifferentTextItem {
    std::int32_t manufact_no, system_no;
    std::string article_no, Column, JsonDescription, DataDescription;
};
struct TDifferentArticleNoUserItem {
    std::int32_t manufact_no, system_no;
    std::string article_no, JsonArticleNoUser, DataArticleNoUser;
};
struct TDifferentPriceOrWeightItem {
    std::int32_t manufact_no, system_no;
    std::string article_no, Column;
    double JsonValue, DataValue;
};
struct TDoubleCountItem {
    std::int32_t manufact_no, system_no;
    std::string article_no;
    std::int32_t count;
};
struct TNotInDatabaseItem {
    std::int32_t manufact_no, system_no;
    std::string article_no, description;
};
using TNotInJsonItem = TNotInDatabaseItem;

struct TResponceData {
    std::vector<TDifferentTextItem> DifferentTextList;
    std::vector<TDifferentArticleNoUserItem> DifferentArticleNoUserList;
    std::vector<TDifferentPriceOrWeightItem> DifferentPriceOrWeightList;
    std::vector<TDoubleCountItem> DoubleCountList;
    std::vector<TNotInDatabaseItem> NotInDatabaseList;
    std::vector<TNotInJsonItem> NotInJsonList;

    // The findings as one compact JSON object.
    std::string ToJson() const;
};

// A text as the content of a double-quoted string literal of the host's
// script language: backslash, double quote, '#' (interpolation) and control
// characters are escaped, so a text can never end the literal or run code.
std::string ScriptStringContent(std::string_view text);

class TUpdater {
public:
    // Opens the article database read-only (the plain file or its enciphered
    // twin); a missing database fails without creating one.
    void OpenDatabase(const std::filesystem::path& database);
    void CloseDatabase();

    void SetResponceFileName(const std::filesystem::path& file);
    void SetFuncNo(std::int32_t funcNo) { funcNo_ = funcNo; }

    std::optional<TUpdateItem> ReadArticle(std::int32_t manufact_no, std::int32_t system_no,
                                           std::string_view article_no);
    void CheckItem(const TUpdateItem& item);
    void CheckItems(const std::vector<TUpdateItem>& items);
    void CheckDoubleItems(std::vector<TUpdateItem>& items);
    void CheckDatabase(const TUpdateData& data);
    // With function number 0 the report files are written into the response
    // folder (each replaced atomically); any other number writes nothing.
    void SaveResult();

    const TResponceData& Findings() const { return findings_; }
    const std::vector<std::string>& ScriptLines() const { return script_; }

private:
    // The language columns of the joined query: the table's own, NULL for
    // the languages the database does not have.
    std::string LanguageColumns();
    void AddScriptLine(std::int32_t system, std::int32_t group, std::string_view article,
                       std::string_view symbol, std::string_view german, double weight,
                       double price);

    platform::Database db_;
    TResponceData findings_;
    std::vector<std::string> differentText_, differentArticleNoUser_, differentPriceOrWeight_,
        doubleCount_, notInDatabase_, notInJson_, script_;
    std::filesystem::path responceFile_;
    std::filesystem::path responceFolder_;
    std::int32_t funcNo_ = 0;
    std::string languageColumns_;
};

// The whole run of the export: read, open, check, save; the database is
// closed on every way out.
void RunJsonUpdate(const std::filesystem::path& updateFile, const std::filesystem::path& database,
                   const std::filesystem::path& responceFile, std::int32_t funcNo);

}  // namespace fwutil
