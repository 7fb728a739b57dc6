/*
 * Reads article rows from the database into a list and turns each article into CSV, grid or JSON
 * text. The list's key fields, set by a constructor or by FindBy, become the conditions of the
 * select. One load runs one or two passes, depending on the filter mode, and each row read is
 * appended as an item. A lookup by part or symbol searches the items already held first and goes
 * to the database on a miss. The language title names the text columns in the SQL, so it is
 * checked before a statement is built with it. The writer's titles choose the grid columns and
 * also which filter column a load uses.
 */
#include "common/objects/article.h"

#include "common/debug_output.h"
#include "common/globals.h"
#include "common/objects/object_text.h"

namespace common {

namespace {

// Counted in bytes: a title of 35 passes, one of 36 is refused.
constexpr size_t kMaxTitleLength = 35;

// Plain ASCII ranges, so the answer does not depend on the locale. Blanks, dots, quotes and the
// bytes of non-ASCII UTF-8 letters are refused.
bool IsTitleCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

// The language column of a table alias: a."de-DE".
std::string LanguageColumn(std::string_view alias, std::string_view title) {
    // The quoting is needed because a bare de-DE would be read as a subtraction.
    return std::string(alias) + "." + platform::QuoteIdentifier(title);
}

std::string TimeColumn(double seconds) {
    return FormatDuration(seconds, LocalFormatSettings().timeSeparator);
}

// Columns 0 to 13 that every article query selects: part, groups, texts,
// time, weight and price with the user's values, symbols.
void ReadArticleColumns(const platform::Statement& rows, TAAArticle& article) {
    // Reads by position, so both selects of this file must start with these 14 columns in this
    // order. A column inserted among them also shifts the indexes 14 to 22 that LoadRows reads
    // itself.
    article.Part = rows.Text(0);
    article.Group_No1 = ColumnIntOrZero(rows, 1);
    article.Group_No2 = ColumnIntOrZero(rows, 2);
    article.Articel = rows.Text(3);
    article.ArticelNo = rows.Text(4);
    article.ArticelNoUser = rows.Text(5);
    article.Time = ColumnDoubleOrZero(rows, 6);
    article.TimeUser = ColumnDoubleOrZero(rows, 7);
    article.Weight = ColumnDoubleOrZero(rows, 8);
    article.WeightUser = ColumnDoubleOrZero(rows, 9);
    article.Price = ColumnDoubleOrZero(rows, 10);
    article.PriceUser = ColumnDoubleOrZero(rows, 11);
    article.Symbol = rows.Text(12);
    article.SymbolUser = rows.Text(13);
}

}  // namespace

// ---------------------------------------------------------------------------
// TAAArticle

std::string TAAArticle::GetCSVHeader() const {
    return "ID,Indent,ManufactNo,SystemNo,Articel,ArticelNo,Time,Weight,Price,Count";
}

// Ten values in the order of the ten header names; Part stands under "Indent". Time is written as
// a plain number with two decimals, not as the duration text of the grid. The loaders of this file
// set neither ID nor Count.
std::string TAAArticle::GetAsCSV() const {
    return CsvQuoted(ID) + "," + CsvQuoted(Part) + "," +
           FormatEnUs("%d,%d,", {ManufactNo, SystemNo}) + CsvQuoted(Articel) + "," +
           CsvQuoted(ArticelNo) + "," +
           FormatEnUs("%.2f,%.2f,%.2f,%d", {Time, Weight, Price, Count});
}

// The eleven names are fixed; the writer object supplies just the separator. Without a writer
// object this throws.
std::string TAAArticle::GetGridHeader() const {
    static constexpr std::string_view kTitles[] = {
        "ArticelNo", "Articel", "System",     "Group_No1", "ArticelNoUser", "Time",
        "TimeUser",  "Weight",  "WeightUser", "Price",     "PriceUser"};
    const char split = Writer().GridSplit();
    std::string header;
    for (size_t i = 0; i < std::size(kTitles); ++i) {
        if (i > 0) header += split;
        header += kTitles[i];
    }
    return header;
}

// A line is the columns in title order, then the numbers of the status columns, then the search
// text. With "~" as separator, titles Article_No and Manu_status, ArticelNo "A1", status 2 and
// status text "new", the result is "A1~new~2~ A1".
std::string TAAArticle::GetAsGrid() const {
    const TAAWriterObject& writer = Writer();
    const char split = writer.GridSplit();
    std::string line;
    std::string statusTail;
    std::string search;
    // Hands the value back unchanged and collects it behind a blank. It runs in the branch of a
    // selected title, so a text whose column is not selected is missing from the search text too.
    const auto searchable = [&](const std::string& value) {
        search += ' ';
        search += value;
        return value;
    };
    for (size_t i = 0; i < writer.Titles.size(); ++i) {
        const std::string& title = writer.Titles[i];
        std::string column;
        if (title == "Manufact_No") {
            column = std::to_string(ManufactNo);
        } else if (title == "System_No") {
            column = std::to_string(SystemNo);
        } else if (title == "Group_No1") {
            column = std::to_string(Group_No1);
        } else if (title == "Group_No2") {
            column = std::to_string(Group_No2);
        } else if (title == "ArticleDescription") {
            column = searchable(Articel);
        } else if (title == "Article_No") {
            column = searchable(ArticelNo);
        } else if (title == "Article_NoUser") {
            column = searchable(ArticelNoUser);
        } else if (title == "Part") {
            column = Part;
        } else if (title == "u_filter") {
            column = std::to_string(u_filter);
        } else if (title == "u_filter0") {
            column = std::to_string(u_filter0);
        } else if (title == "Time") {
            column = TimeColumn(Time);
        } else if (title == "TimeUser") {
            column = TimeColumn(TimeUser);
        } else if (title == "Weight") {
            column = FormatEnUs("%.2f", {Weight});
        } else if (title == "WeightUser") {
            column = FormatEnUs("%.2f", {WeightUser});
        } else if (title == "Price") {
            column = FormatEnUs("%.2f", {Price});
        } else if (title == "PriceUser") {
            column = FormatEnUs("%.2f", {PriceUser});
        } else if (title == "Symbol") {
            column = Symbol;
        } else if (title == "SymbolUser") {
            column = SymbolUser;
        } else if (title == "TimeStamp") {
            column = TimeStamp;
        } else if (title == "Pos") {
            column = std::to_string(Pos);
        } else if (title == "Material_No") {
            column = std::to_string(Material_No);
        } else if (title == "[Material_No]") {
            column = Material_Str;
        } else if (title == "Manu_status") {
            column = Manu_status_Str;
            // The column shows the status text; its number goes behind the last column. With both
            // status titles selected, the numbers follow the order of the titles.
            statusTail += split + std::to_string(Manu_status);
        } else if (title == "User_status") {
            column = User_status_Str;
            statusTail += split + std::to_string(User_status);
        } else {
            // An unknown title still fills its place, "Foo" as "[Foo]", so the columns after it do
            // not shift.
            column = "[" + title + "]";
        }
        if (i > 0) line += split;
        line += column;
    }
    // The separator before the search text is written even when that text is empty, which keeps
    // the field count the same for each line under the same titles.
    return line + statusTail + split + search;
}

// Writes a selection of the fields: Group_No2 and the material, filter and status fields are left
// out. The key names are spelled differently from some fields, such as "Article" for Articel.
std::string TAAArticle::GetAsJson() const {
    Json object = Json::object();
    object["SystemNo"] = SystemNo;
    object["ManufactNo"] = ManufactNo;
    object["Part"] = Part;
    object["Group_No1"] = Group_No1;
    object["Article"] = Articel;
    object["ArticleNo"] = ArticelNo;
    object["ArticleNoUser"] = ArticelNoUser;
    object["Time"] = Time;
    object["TimeUser"] = TimeUser;
    object["Weight"] = Weight;
    object["WeightUser"] = WeightUser;
    object["Price"] = Price;
    object["PriceUser"] = PriceUser;
    object["Symbol"] = Symbol;
    object["SymbolUser"] = SymbolUser;
    object["TimeStamp"] = TimeStamp;
    object["Pos"] = Pos;
    return JsonIndented(object);
}

// ---------------------------------------------------------------------------
// TAAArticleList

TAAArticleList::TAAArticleList(int32_t manufactNo, int32_t systemNo, int32_t groupNo,
                               std::string_view localTitle, int32_t doCFilter)
    : ManufactNo(manufactNo),
      SystemNo(systemNo),
      GroupNo(groupNo),
      LocalTitle(localTitle),
      DoC_Filter(doCFilter) {}

TAAArticleList::TAAArticleList(int32_t manufactNo, int32_t systemNo, std::string_view articleNo,
                               std::string_view localTitle)
    : ManufactNo(manufactNo), SystemNo(systemNo), ArticleNo(articleNo), LocalTitle(localTitle) {}

// A column name cannot be bound as a parameter, so the title becomes part of the SQL text and has
// to pass here first. "de-DE" passes; an empty title or "de DE" throws.
void TAAArticleList::CheckLocalTitle(std::string_view title) {
    bool plain = !title.empty() && title.size() <= kMaxTitleLength;
    for (const char c : title) plain = plain && IsTitleCharacter(c);
    if (!plain) throw Exception("not a language title: \"" + std::string(title) + "\"");
}

// Group_No1 ascending, Group_No2 descending within it: (1,2), (1,5), (0,3) becomes (0,3), (1,5),
// (1,2). Articles equal in both keep their order, as the sort is stable.
void TAAArticleList::SortMe() {
    SortBy([](const TAAArticle& a, const TAAArticle& b) {
        if (a.Group_No1 != b.Group_No1) return a.Group_No1 < b.Group_No1;
        return a.Group_No2 > b.Group_No2;
    });
}

// Appends to the list without emptying it, which lets two passes build one result. filterCondition
// goes into the SQL as text, so pass constants like "> 0", not outside input.
void TAAArticleList::LoadRows(TDatabaseCycle& cycle, std::string_view filterCondition,
                              bool ordered) {
    CheckLocalTitle(LocalTitle);
    // The joins are inner joins: an article without a matching language, material or status row is
    // not loaded. The title must exist as a column in all four joined tables.
    std::string sql =
        "select a.Part, a.Group_No1, a.Group_No2, " + LanguageColumn("l", LocalTitle) +
        " as Article, a.Article_No, a.Article_NoUser, a.Time, a.TimeUser, a.Weight, a.WeightUser, "
        "a.Price, a.PriceUser, a.Symbol, a.SymbolUser, a.TimeStamp, a.Material_No, " +
        LanguageColumn("m", LocalTitle) +
        " as Material_Str, a.u_filter, a.u_filter0, a.Manu_status, a.User_status, " +
        LanguageColumn("sm", LocalTitle) + " as Manu_status_Str, " +
        LanguageColumn("su", LocalTitle) +
        " as User_status_Str"
        " from Articles a"
        " join Language l on l.Article_No = a.Article_No and l.Manufact_No = a.Manufact_No"
        " join MaterialType m on m.Material_No = a.Material_No and m.Manufact_No = a.Manufact_No"
        " join ArticleStatusManu sm on sm.ID = a.Manu_status"
        " join ArticleStatusUser su on su.ID = a.User_status"
        " where a.Manufact_No = ? and a.System_No = ?";
    // The markers are positional, so each value must be appended in the same order as its "?".
    // Group 3 and article "A" give ManufactNo, SystemNo, 3, "A".
    platform::Params params = {ManufactNo, SystemNo};
    // Zero stands for no restriction by group, as the empty text does for the article number
    // below.
    if (GroupNo != 0) {
        sql += " and a.Group_No1 = ?";
        params.emplace_back(GroupNo);
    }
    if (!ArticleNo.empty()) {
        sql += " and a.Article_No = ?";
        params.emplace_back(ArticleNo);
    }
    // The filter column is a fixed name chosen by the writer's titles.
    const std::string filter =
        AAWriterObject().HasTitle("u_filter0") ? "a.u_filter0" : "a.u_filter";
    if (!filterCondition.empty()) sql += " and " + filter + " " + std::string(filterCondition);
    // Ascending by the filter value; without this clause SQL promises no row order.
    if (ordered) sql += " order by " + filter;

    TheDebugOutput().SendMsg(sql);
    platform::Statement rows = cycle.dbMain.Prepare(sql);
    rows.BindAll(params);
    while (rows.Step()) {
        std::unique_ptr<TAAArticle> article = NewItem();
        // The select does not return these two numbers; its where clause guarantees that they
        // equal the list's.
        article->ManufactNo = ManufactNo;
        article->SystemNo = SystemNo;
        ReadArticleColumns(rows, *article);
        article->TimeStamp = rows.Text(14);
        article->Material_No = ColumnIntOrZero(rows, 15);
        article->Material_Str = rows.Text(16);
        article->u_filter = ColumnIntOrZero(rows, 17);
        article->u_filter0 = ColumnIntOrZero(rows, 18);
        article->Manu_status = ColumnIntOrZero(rows, 19);
        article->User_status = ColumnIntOrZero(rows, 20);
        article->Manu_status_Str = rows.Text(21);
        article->User_status_Str = rows.Text(22);
        Add(std::move(article));
    }
}

void TAAArticleList::DoLoadFromDatabase(TDatabaseCycle& cycle) {
    // For filter values 3, 0 and 1, mode 1 gives 1, 3; mode 2 gives 1, 3, 0; mode 3 gives 0. A
    // null or negative filter value meets neither condition, so such rows appear only in the
    // default mode.
    switch (DoC_Filter) {
        case 1:
            LoadRows(cycle, "> 0", true);
            break;
        case 2:
            LoadRows(cycle, "> 0", true);
            LoadRows(cycle, "= 0", false);
            break;
        case 3:
            LoadRows(cycle, "= 0", false);
            break;
        default:
            LoadRows(cycle, {}, false);
            break;
    }
}

// The result is true as soon as one article of this manufacturer and system has a non-null text in
// the language column; an empty text counts as present.
void TAAArticleList::DoCheckLanguage(TDatabaseCycle& cycle) {
    CheckLocalTitle(LocalTitle);
    const std::string sql =
        "select 1 from Articles a"
        " join Language l on l.Article_No = a.Article_No and l.Manufact_No = a.Manufact_No"
        " where a.Manufact_No = ? and a.System_No = ? and " +
        LanguageColumn("l", LocalTitle) + " is not null limit 1";
    SetCheckLanguageResult(cycle.dbMain.QueryValue(sql, {ManufactNo, SystemNo}).has_value());
}

// Compares the items with the list's own ManufactNo and SystemNo, so FindBy must set these first.
// The first match in list order wins.
TAAArticle* TAAArticleList::FindCached(Key key, std::string_view value) const {
    for (int i = 0; i < Count(); ++i) {
        TAAArticle& article = Items(i);
        const std::string& field = key == Key::Part ? article.Part : article.Symbol;
        if (article.ManufactNo == ManufactNo && article.SystemNo == SystemNo && field == value)
            return &article;
    }
    return nullptr;
}

// Returns null when no row matches; a miss is not remembered, so the next call queries again. The
// list keeps owning the article, and the pointer stays valid while the list grows, until the item
// is deleted or the list cleared.
TAAArticle* TAAArticleList::FindBy(Key key, const std::filesystem::path& dataBaseName,
                                   std::string& localTitle, int32_t manufactNo, int32_t systemNo,
                                   std::string_view value) {
    COMMON_TRACE_METHOD("TAAArticleList.FindBy");
    SetDataBaseName(dataBaseName);
    ManufactNo = manufactNo;
    SystemNo = systemNo;
    (key == Key::Part ? Part : Symbol) = value;
    if (TAAArticle* cached = FindCached(key, value)) return cached;

    CheckLocalTitle(localTitle);
    LocalTitle = localTitle;
    ExecuteOnDatabase(
        [&](TDatabaseCycle& cycle) {
            const std::string sql =
                "select a.Part, a.Group_No1, a.Group_No2, " + LanguageColumn("l", LocalTitle) +
                " as Article, a.Article_No, a.Article_NoUser, a.Time, a.TimeUser, a.Weight, "
                "a.WeightUser, a.Price, a.PriceUser, a.Symbol, a.SymbolUser"
                " from Articles a"
                " join Language l on l.Article_No = a.Article_No and l.Manufact_No = a.Manufact_No"
                " where a.Manufact_No = ? and a.System_No = ? and " +
                std::string(key == Key::Part ? "a.Part" : "a.Symbol") + " = ?";
            platform::Statement rows = cycle.dbMain.Prepare(sql);
            rows.BindAll({ManufactNo, SystemNo, std::string(value)});
            // Leaves just the step; the cycle still closes the database and the final lookup then
            // returns null. Of several matching rows, the first is taken.
            if (!rows.Step()) return;
            std::unique_ptr<TAAArticle> article = NewItem();
            article->ManufactNo = ManufactNo;
            article->SystemNo = SystemNo;
            // Fills the 14 shared columns; time stamp, material, filter and status fields are not
            // read on this path.
            ReadArticleColumns(rows, *article);
            Add(std::move(article));
        },
        platform::OpenMode::ReadOnly);
    localTitle = LocalTitle;
    return FindCached(key, value);
}

TAAArticle* TAAArticleList::FindByPart(const std::filesystem::path& dataBaseName,
                                       std::string& localTitle, int32_t manufactNo,
                                       int32_t systemNo, std::string_view part) {
    return FindBy(Key::Part, dataBaseName, localTitle, manufactNo, systemNo, part);
}

// Shares its items with FindByPart: an article loaded by part is found here by its symbol without
// opening the database.
TAAArticle* TAAArticleList::FindBySymbol(const std::filesystem::path& dataBaseName,
                                         std::string& localTitle, int32_t manufactNo,
                                         int32_t systemNo, std::string_view symbol) {
    return FindBy(Key::Symbol, dataBaseName, localTitle, manufactNo, systemNo, symbol);
}

}  // namespace common
