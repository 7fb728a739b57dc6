/*
 * Compares an update file in JSON with the article database and records the differences.
 * RunJsonUpdate reads the file into TUpdateData, and a TUpdater then checks the file's items
 * against the database, the items against one another, and the database rows against the file. The
 * checks add to shared lists: structured findings for the JSON answer, and formatted lines for the
 * text files and the script. SaveResult writes these lists, so it has to run last, and the
 * database must be open before the checks that query it.
 */
#include "utility/json_update.h"

#include <nlohmann/json.hpp>

#include <array>
#include <tuple>

#include "common/connection_helper.h"
#include "common/debug_output.h"
#include "common/exception.h"
#include "platform/base/files.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"

namespace fwutil {

namespace {

using Json = nlohmann::json;

// The languages of the database in the order the query selects them, with
// the member of the update's description that holds each.
struct LanguageColumn {
    const char* column;
    std::string TUpdateDescription::*member;
};
// The positions matter: ReadArticle takes entry k from result column 9 + k, and CheckDatabase
// expects de-DE as entry 1. A change of order here has to be followed there.
constexpr std::array<LanguageColumn, 9> kSelectOrder = {{
    {"cs-CZ", &TUpdateDescription::cs_cz},
    {"de-DE", &TUpdateDescription::de_de},
    {"en-US", &TUpdateDescription::en_us},
    {"es-ES", &TUpdateDescription::es_es},
    {"fr-FR", &TUpdateDescription::fr_fr},
    {"nb-NO", &TUpdateDescription::nb_no},
    {"pl-PL", &TUpdateDescription::pl_pl},
    {"sk-SK", &TUpdateDescription::sk_sk},
    {"it-IT", &TUpdateDescription::it_it},
}};
// The order in which differing texts are reported.
constexpr std::array<const char*, 9> kCheckOrder = {"de-DE", "cs-CZ", "en-US", "es-ES", "fr-FR",
                                                    "nb-NO", "pl-PL", "sk-SK", "it-IT"};

// A missing or null member gives an empty text, which CheckItem takes as nothing to compare. A
// value of another type is an error and is not converted.
std::string TextMember(const Json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || found->is_null()) return {};
    if (!found->is_string()) {
        throw common::Exception(std::string("update file: member ") + name + " is not a text");
    }
    return found->get<std::string>();
}

// Missing and null give 0, the value CheckItem skips when it compares weights and prices.
double NumberMember(const Json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || found->is_null()) return 0;
    if (!found->is_number()) {
        throw common::Exception(std::string("update file: member ") + name + " is not a number");
    }
    return found->get<double>();
}

std::int32_t IntMember(const Json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || found->is_null()) return 0;
    // The type is tested before the range, so 2.0 is refused as a floating-point value and
    // 3000000000 as larger than 2147483647, rather than being cut to 32 bits.
    if (!found->is_number_integer() || found->get<std::int64_t>() < INT32_MIN ||
        found->get<std::int64_t>() > INT32_MAX) {
        throw common::Exception(std::string("update file: member ") + name +
                                " is not a 32-bit integer");
    }
    return static_cast<std::int32_t>(found->get<std::int64_t>());
}

// Reads one entry of the items list. Numbers and texts of the wrong type throw, while an obsolete
// member that is no boolean, or a description that is no object, is passed over and leaves the
// item's defaults.
TUpdateItem ItemFromJson(const Json& object) {
    if (!object.is_object()) throw common::Exception("update file: an item is not an object");
    TUpdateItem item;
    item.manufact_no = IntMember(object, "manufact_no");
    item.system_no = IntMember(object, "system_no");
    item.article_no = TextMember(object, "article_no");
    if (const auto obsolete = object.find("obsolete");
        obsolete != object.end() && obsolete->is_boolean()) {
        item.obsolete = obsolete->get<bool>();
    }
    item.group_no = IntMember(object, "group_no");
    item.article_no_user = TextMember(object, "article_no_user");
    item.weight = NumberMember(object, "weight");
    item.weight_user = NumberMember(object, "weight_user");
    item.price = NumberMember(object, "price");
    item.price_user = NumberMember(object, "price_user");
    if (const auto d = object.find("description"); d != object.end() && d->is_object()) {
        TUpdateDescription& t = item.description;
        t.de_de = TextMember(*d, "de_de");
        t.cs_cz = TextMember(*d, "cs_cz");
        t.en_us = TextMember(*d, "en_us");
        t.es_es = TextMember(*d, "es_es");
        t.fr_fr = TextMember(*d, "fr_fr");
        t.nb_no = TextMember(*d, "nb_no");
        t.pl_pl = TextMember(*d, "pl_pl");
        t.sk_sk = TextMember(*d, "sk_sk");
        t.it_it = TextMember(*d, "it_it");
    }
    return item;
}

// Returns a reference into d, so d has to outlive the result. Names from kCheckOrder must also
// stand in kSelectOrder, or the lookup ends in the exception.
const std::string& TextOf(const TUpdateDescription& d, std::string_view column) {
    for (const LanguageColumn& language : kSelectOrder) {
        if (column == language.column) return d.*language.member;
    }
    throw std::logic_error("unknown language column");
}

// A value of a row as a number; text that is no number counts as 0.
double LenientNumber(const platform::Statement& row, int column) {
    const platform::DbValue value = row.Value(column);
    switch (value.kind()) {
        case platform::DbValue::Kind::Integer:
            return static_cast<double>(value.AsInteger());
        case platform::DbValue::Kind::Real:
            return value.AsReal();
        case platform::DbValue::Kind::Text:
            return platform::ParseDouble(value.AsText(), '.').value_or(0.0);
        default:
            return 0.0;
    }
}

std::string Fmt(std::string_view format, std::initializer_list<platform::FormatArg> args) {
    return platform::DelphiFormat(format, args);
}

// The last line gets its line end too, and an empty list gives an empty text.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

}  // namespace

bool TUpdateItem::equel(const TUpdateItem& other) const {
    return manufact_no == other.manufact_no && system_no == other.system_no &&
           article_no == other.article_no_user;
}

bool TUpdateData::IsArticleAvailable(std::int32_t manufact_no, std::int32_t system_no,
                                     std::string_view article_no) const {
    // A linear search with exact, case-sensitive comparison. CheckDatabase calls it for each row
    // it reads, so the cost grows with rows times items.
    for (const TUpdateItem& item : items) {
        if (item.manufact_no == manufact_no && item.system_no == system_no &&
            item.article_no == article_no) {
            return true;
        }
    }
    return false;
}

TUpdateData ParseUpdateData(std::string_view json) {
    // With exceptions turned off, a syntax error comes back as a discarded value. Broken JSON and
    // a root that is no object therefore end in the same message.
    Json root = Json::parse(json, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        throw common::Exception("The input value is not a valid Object");
    }
    TUpdateData data;
    if (const auto header = root.find("header"); header != root.end() && header->is_object()) {
        data.dateISO8601 = TextMember(*header, "dateISO8601");
        data.user = TextMember(*header, "user");
    }
    // A file without items is accepted and gives an empty list; anything but a list is refused.
    // One bad item makes the whole file fail, since ItemFromJson throws.
    if (const auto items = root.find("items"); items != root.end() && !items->is_null()) {
        if (!items->is_array()) throw common::Exception("update file: items is not a list");
        for (const Json& item : *items) data.items.push_back(ItemFromJson(item));
    }
    return data;
}

TUpdateData ReadUpdateFile(const std::filesystem::path& file) {
    const auto bytes = platform::ReadFile(file);
    if (!bytes) throw common::Exception("Cannot open file \"" + file.string() + "\"");
    const std::string& raw = *bytes;
    // A UTF-16 file says so by its byte-order mark.
    if (raw.size() >= 2 && (raw.starts_with("\xFF\xFE") || raw.starts_with("\xFE\xFF"))) {
        const bool little = raw[0] == '\xFF';
        std::u16string wide;
        // Starts behind the two mark bytes and joins byte pairs: after FF FE, the bytes 41 00 give
        // U+0041, and after FE FF the same character is 00 41. A single byte left over at the end
        // is ignored.
        for (std::size_t i = 2; i + 1 < raw.size(); i += 2) {
            const auto lo = static_cast<unsigned char>(raw[i + (little ? 0 : 1)]);
            const auto hi = static_cast<unsigned char>(raw[i + (little ? 1 : 0)]);
            wide += static_cast<char16_t>(lo | (hi << 8));
        }
        return ParseUpdateData(platform::Utf16ToUtf8(wide));
    }
    return ParseUpdateData(platform::DecodeText(raw));
}

// Builds one object with a list for each kind of finding. Empty lists are written as empty arrays,
// so a reader of the answer finds each member present.
std::string TResponceData::ToJson() const {
    Json out = Json::object();
    auto& texts = out["DifferentTextList"] = Json::array();
    for (const auto& i : DifferentTextList) {
        // The braces become a JSON object because each inner entry is a pair that starts with a
        // string.
        texts.push_back({{"manufact_no", i.manufact_no},
                         {"system_no", i.system_no},
                         {"article_no", i.article_no},
                         {"Column", i.Column},
                         {"JsonDescription", i.JsonDescription},
                         {"DataDescription", i.DataDescription}});
    }
    auto& users = out["DifferentArticleNoUserList"] = Json::array();
    for (const auto& i : DifferentArticleNoUserList) {
        users.push_back({{"manufact_no", i.manufact_no},
                         {"system_no", i.system_no},
                         {"article_no", i.article_no},
                         {"JsonArticleNoUser", i.JsonArticleNoUser},
                         {"DataArticleNoUser", i.DataArticleNoUser}});
    }
    auto& values = out["DifferentPriceOrWeightList"] = Json::array();
    for (const auto& i : DifferentPriceOrWeightList) {
        values.push_back({{"manufact_no", i.manufact_no},
                          {"system_no", i.system_no},
                          {"article_no", i.article_no},
                          {"Column", i.Column},
                          {"JsonValue", i.JsonValue},
                          {"DataValue", i.DataValue}});
    }
    auto& doubles = out["DoubleCountList"] = Json::array();
    for (const auto& i : DoubleCountList) {
        doubles.push_back({{"manufact_no", i.manufact_no},
                           {"system_no", i.system_no},
                           {"article_no", i.article_no},
                           {"count", i.count}});
    }
    // Both lists of missing articles have the same element type and share this conversion.
    const auto missing = [](const std::vector<TNotInDatabaseItem>& list) {
        Json array = Json::array();
        for (const auto& i : list) {
            array.push_back({{"manufact_no", i.manufact_no},
                             {"system_no", i.system_no},
                             {"article_no", i.article_no},
                             {"description", i.description}});
        }
        return array;
    };
    out["NotInDatabaseList"] = missing(NotInDatabaseList);
    out["NotInJsonList"] = missing(NotInJsonList);
    // Written compactly, without line breaks. Bytes that are not valid UTF-8 are replaced, where
    // the default setting would throw and lose the whole answer.
    return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Makes text fit for a double-quoted Ruby string in the script lines. Bytes from 0x80 up pass
// unchanged, so UTF-8 letters stay as they are.
std::string ScriptStringContent(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            // In a double-quoted Ruby string # can begin an interpolation, so an article text
            // containing #{...} would be run as code without the backslash.
            case '#':
                out += "\\#";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    // Two digits are always written: 0x1B becomes \x1B and 0x01 becomes \x01. Ruby
                    // reads at most two, so a following letter or digit is not drawn into the
                    // escape.
                    out += "\\x";
                    out += kHex[byte >> 4];
                    out += kHex[byte & 0x0F];
                } else {
                    out += c;
                }
        }
    }
    return out;
}

void TUpdater::OpenDatabase(const std::filesystem::path& database) {
    common::OpenEncrypt(db_, database, platform::OpenMode::ReadOnly);
    // The cached column list belongs to the database opened before; another one may have different
    // language columns.
    languageColumns_.clear();
}

void TUpdater::CloseDatabase() {
    db_.Close();
}

void TUpdater::SetResponceFileName(const std::filesystem::path& file) {
    responceFile_ = file;
    // SaveResult uses only this folder and gives its files fixed names. For a bare file name the
    // folder is empty, and the files go to the current directory.
    responceFolder_ = file.parent_path();
}

// Builds the part of the select list with the language texts. It starts with a comma so that it
// can be appended directly to the fixed columns, and it is kept because ReadArticle needs it for
// each item.
std::string TUpdater::LanguageColumns() {
    if (!languageColumns_.empty()) return languageColumns_;
    std::vector<std::string> present;
    platform::Statement info = db_.Prepare("SELECT name FROM pragma_table_info('Language')");
    while (info.Step()) present.push_back(info.Text(0));
    std::string columns;
    for (const LanguageColumn& language : kSelectOrder) {
        bool has = false;
        for (const std::string& name : present)
            has = has || platform::EqualsNoCase(name, language.column);
        // A language the table lacks is selected as NULL, which keeps the later columns at their
        // positions. The quotes are needed because SQL would read the hyphen in de-DE as a minus
        // sign.
        columns += has ? std::string(", l.\"") + language.column + "\"" : std::string(", NULL");
    }
    languageColumns_ = columns;
    return languageColumns_;
}

// Takes the first matching row only. The inner join means that an article without a row in
// Language is not found and is reported by CheckItem as missing from the database.
std::optional<TUpdateItem> TUpdater::ReadArticle(std::int32_t manufact_no, std::int32_t system_no,
                                                 std::string_view article_no) {
    platform::Statement query = db_.Prepare(
        "SELECT a.Manufact_No, a.System_No, a.Article_No, a.Article_NoUser, a.Weight, "
        "a.WeightUser, a.Price, a.PriceUser, a.Symbol" +
        LanguageColumns() +
        " FROM Articles a JOIN Language l ON l.Article_No = a.Article_No AND "
        "l.Manufact_No = a.Manufact_No "
        "WHERE a.Manufact_No = ? AND a.System_No = ? AND a.Article_No = ?");
    // The values are bound to the question marks in order, so quotes in an article number cannot
    // break the statement.
    query.BindAll({manufact_no, system_no, std::string(article_no)});
    if (!query.Step()) return std::nullopt;
    TUpdateItem item;
    item.manufact_no = query.Int(0);
    item.system_no = query.Int(1);
    item.article_no = query.Text(2);
    item.article_no_user = query.Text(3);
    item.weight = query.Double(4);
    item.weight_user = query.Double(5);
    item.price = query.Double(6);
    item.price_user = query.Double(7);
    item.symbol = query.Text(8);
    for (std::size_t k = 0; k < kSelectOrder.size(); ++k) {
        item.description.*kSelectOrder[k].member = query.Text(static_cast<int>(9 + k));
    }
    return item;
}

// Adds one aligned CheckDB call to the script. The widths pad on the left: group 5 becomes " 5",
// weight 12.5 becomes " 12.5" and price 9.9 becomes "  9.90". Only the three texts need
// ScriptStringContent.
void TUpdater::AddScriptLine(std::int32_t system, std::int32_t group, std::string_view article,
                             std::string_view symbol, std::string_view german, double weight,
                             double price) {
    script_.push_back(Fmt("CheckDB([%d]\t, %2d\t, \"%s\"\t, \"%s\"\t, \"%s\"\t, %5.1f\t, %6.2f)",
                          {system, group, ScriptStringContent(article), ScriptStringContent(symbol),
                           ScriptStringContent(german), weight, price}));
}

// Compares one item of the file with its database row. Each difference is stored twice, as a
// structured finding and as a quoted text line, so a new kind of check has to fill both.
void TUpdater::CheckItem(const TUpdateItem& j) {
    const std::optional<TUpdateItem> a = ReadArticle(j.manufact_no, j.system_no, j.article_no);
    if (!a) {
        // Without a database row there is no symbol to give, and text, weight and price come from
        // the file. The return keeps the comparisons below from using the empty result.
        AddScriptLine(j.system_no, j.group_no, j.article_no, "", j.description.de_de, j.weight,
                      j.price);
        findings_.NotInDatabaseList.push_back(
            {j.manufact_no, j.system_no, j.article_no, j.description.de_de});
        notInDatabase_.push_back(Fmt("%d,%d,\"%s\",\"%s\"", {j.manufact_no, j.system_no,
                                                             j.article_no, j.description.de_de}));
        return;
    }
    for (const char* column : kCheckOrder) {
        const std::string& mine = TextOf(j.description, column);
        const std::string& theirs = TextOf(a->description, column);
        // An empty text in the file means no statement about that language, so a text that exists
        // only in the database is not reported.
        if (mine.empty() || mine == theirs) continue;
        findings_.DifferentTextList.push_back(
            {j.manufact_no, j.system_no, j.article_no, column, mine, theirs});
        differentText_.push_back(
            Fmt("%d,%d,\"%s\",\"%s\",\"%s\",\"%s\"",
                {j.manufact_no, j.system_no, j.article_no, column, mine, theirs}));
    }
    if (!j.article_no_user.empty() && j.article_no_user != a->article_no_user) {
        findings_.DifferentArticleNoUserList.push_back(
            {j.manufact_no, j.system_no, j.article_no, j.article_no_user, a->article_no_user});
        differentArticleNoUser_.push_back(
            Fmt("%d,%d,\"%s\",\"%s\",\"%s\",\"%s\"",
                {j.manufact_no, j.system_no, j.article_no, "Article_NoUser", j.article_no_user,
                 a->article_no_user}));
    }
    const std::array<std::tuple<const char*, double, double>, 4> numbers = {{
        {"weight", j.weight, a->weight},
        {"weight_user", j.weight_user, a->weight_user},
        {"price", j.price, a->price},
        {"price_user", j.price_user, a->price_user},
    }};
    for (const auto& [column, mine, theirs] : numbers) {
        // Zero stands for a value not given, so a price of 0 in the file is never reported as a
        // change. The comparison is exact, without a tolerance.
        if (mine == 0 || mine == theirs) continue;
        findings_.DifferentPriceOrWeightList.push_back(
            {j.manufact_no, j.system_no, j.article_no, column, mine, theirs});
        const bool weight = std::string_view(column).starts_with("weight");
        // Weights are shown with one decimal and prices with two, while the finding keeps the full
        // values. Weights of 1.04 and 1.01 are thus reported as different although the line shows
        // 1.0 for both.
        differentPriceOrWeight_.push_back(
            Fmt(weight ? "%d,%d,\"%s\",\"%s\",%.1f,%.1f" : "%d,%d,\"%s\",\"%s\",%.2f,%.2f",
                {j.manufact_no, j.system_no, j.article_no, column, mine, theirs}));
    }
    // Symbol and German text come from the database here, weight and price from the file.
    AddScriptLine(j.system_no, j.group_no, j.article_no, a->symbol, a->description.de_de, j.weight,
                  j.price);
}

void TUpdater::CheckItems(const std::vector<TUpdateItem>& items) {
    for (const TUpdateItem& item : items) CheckItem(item);
}

// Compares each item with those after it and marks the matches in the caller's list, which is why
// the list is not const. If item 0 matches items 1 and 2, one entry with count 3 is added, and
// items 1 and 2 are skipped as starting points.
void TUpdater::CheckDoubleItems(std::vector<TUpdateItem>& items) {
    for (std::size_t x = 0; x < items.size(); ++x) {
        if (items[x].found) continue;
        std::int32_t count = 0;
        for (std::size_t y = x + 1; y < items.size(); ++y) {
            if (items[x].equel(items[y])) {
                ++count;
                items[y].found = true;
            }
        }
        if (count > 0) {
            const TUpdateItem& i = items[x];
            // The 1 stands for the item at x itself, as count holds only the later matches.
            findings_.DoubleCountList.push_back(
                {i.manufact_no, i.system_no, i.article_no, count + 1});
            doubleCount_.push_back(
                Fmt("%d,%d,\"%s\",%d", {i.manufact_no, i.system_no, i.article_no, count + 1}));
        }
    }
}

// The opposite direction to CheckItem: it goes through the database rows and reports those the
// file does not mention. Its select list has Group_No1 in column 8, so symbol and languages lie
// one column further right than in ReadArticle.
void TUpdater::CheckDatabase(const TUpdateData& data) {
    platform::Statement query = db_.Prepare(
        "SELECT a.Manufact_No, a.System_No, a.Article_No, a.Article_NoUser, a.Weight, "
        "a.WeightUser, a.Price, a.PriceUser, a.Group_No1, a.Symbol" +
        LanguageColumns() +
        " FROM Articles a JOIN Language l ON l.Article_No = a.Article_No AND "
        "l.Manufact_No = a.Manufact_No "
        "WHERE a.Manufact_No = ? AND a.System_No = ?");
    // The checked system is a fixed one.
    query.BindAll({2, 2});
    while (query.Step()) {
        const std::int32_t manufact = query.Int(0);
        const std::int32_t system = query.Int(1);
        const std::string article = query.Text(2);
        if (data.IsArticleAvailable(manufact, system, article)) continue;
        // Columns 0 to 9 are the fixed ones, cs-CZ is column 10 and German column 11.
        const std::string german = query.Text(10 + 1);  // de-DE follows cs-CZ
        findings_.NotInJsonList.push_back({manufact, system, article, german});
        notInJson_.push_back(Fmt("%d,%d,\"%s\",\"%s\"", {manufact, system, article, german}));
        AddScriptLine(system, query.Int(8), article, query.Text(9), german, LenientNumber(query, 4),
                      LenientNumber(query, 6));
    }
}

void TUpdater::SaveResult() {
    // Files are written only for function number 0; for another number the findings stay in memory
    // and go away with the updater.
    if (funcNo_ != 0) return;
    const std::pair<const char*, const std::vector<std::string>*> files[] = {
        {"DifferentText.txt", &differentText_},
        {"DifferentArticleNoUser.txt", &differentArticleNoUser_},
        {"DifferentPriceOrWeight.txt", &differentPriceOrWeight_},
        {"DoubleCount.txt", &doubleCount_},
        {"NotInDatabase.txt", &notInDatabase_},
        {"NotInJson.txt", &notInJson_},
        {"Ruby.rb", &script_},
    };
    for (const auto& [name, lines] : files) {
        // Each file is replaced on its own, so the set as a whole is not one atomic step. An empty
        // list still writes its file, which clears the lines of an earlier run.
        platform::WriteFileAtomic(responceFolder_ / name, Lines(*lines));
    }
    platform::WriteFileAtomic(responceFolder_ / "ResponceData.json", findings_.ToJson());
}

void RunJsonUpdate(const std::filesystem::path& updateFile, const std::filesystem::path& database,
                   const std::filesystem::path& responceFile, std::int32_t funcNo) {
    auto& trace = common::TheDebugOutput();
    trace.SendMsg("FileName: " + updateFile.string());
    trace.SendMsg("Database: " + database.string());
    trace.SendMsg("ResponceFileName: " + responceFile.string());
    // Read before the database is opened, so an unreadable update file ends the run without
    // touching it.
    TUpdateData data = ReadUpdateFile(updateFile);
    TUpdater updater;
    updater.SetResponceFileName(responceFile);
    updater.SetFuncNo(funcNo);
    updater.OpenDatabase(database);  // closed with the updater, on every way out
    // CheckItems comes before CheckDatabase, so the script lists the file's items first, in file
    // order, followed by the articles found only in the database.
    updater.CheckItems(data.items);
    updater.CheckDoubleItems(data.items);
    updater.CheckDatabase(data);
    updater.SaveResult();
}

}  // namespace fwutil
