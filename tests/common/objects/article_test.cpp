/*
 * Loads article lists from the system database and compares rows, order and text forms with fixed
 * values. The constructor arguments of TAAArticleList choose system, group or article number,
 * language and user filter; LoadFromDatabase then fills the list, while FindByPart and
 * FindBySymbol fetch single articles. Titles in the writer object steer both the sort column of a
 * load and the columns of the grid text, so they are set before either is asked for. Tests that
 * alter or remove the database work on a copy. The last test compares the system database with the
 * catalogue in plain SQL, without a list.
 */
#include "common/objects/article.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/objects/object_text.h"
#include "test_support.h"

namespace {

using namespace common;
using objects_test::ScratchTest;
using objects_test::SystemDb;
namespace fs = std::filesystem;

// The article of that part name in the list (without a filter the database
// chooses the order).
const TAAArticle& ArticleOf(const TAAArticleList& list, const std::string& part) {
    for (int i = 0; i < list.Count(); ++i) {
        if (list[i].Part == part) return list[i];
    }
    // Throwing keeps the returned reference valid in every case that returns, and lets a test
    // prove a part absent by expecting the exception.
    throw std::runtime_error("no article " + part);
}

// Keeps the list order, so comparing two results checks content and order together.
std::vector<std::string> PartsOf(const TAAArticleList& list) {
    std::vector<std::string> parts;
    list.ForEach([&](const TAAArticle& a) { parts.push_back(a.Part); });
    return parts;
}

TEST(ArticleList, LoadsASystemsArticlesInTheChosenLanguage) {
    // A third argument of 0 leaves the group open, while the 2 further down keeps only articles
    // with Group_No1 2. Given a string instead, that argument is the article number.
    TAAArticleList german(1, 2, 0, "de-DE");
    german.LoadFromDatabase(SystemDb());
    ASSERT_EQ(german.Count(), 60);
    const TAAArticle& frame = ArticleOf(german, "L.RST200073");
    EXPECT_EQ(frame.ManufactNo, 1);
    EXPECT_EQ(frame.SystemNo, 2);
    EXPECT_EQ(frame.Articel, "Stahlrahmen 2,00 x 0,73 m");
    EXPECT_EQ(frame.ArticelNo, "101001");
    // Seconds: the grid test shows the same article's time as 00:03:36, which is 3 * 60 + 36 =
    // 216.
    EXPECT_EQ(frame.Time, 216);
    EXPECT_EQ(frame.Weight, 18.6);
    EXPECT_EQ(frame.Price, 96.5);
    EXPECT_EQ(frame.Material_Str, "Stahl");
    EXPECT_EQ(frame.Manu_status_Str, "lieferbar");
    EXPECT_EQ(frame.User_status_Str, "aktiv");

    TAAArticleList english(1, 4, 0, "en-US");
    english.LoadFromDatabase(SystemDb());
    EXPECT_EQ(english.Count(), 60);
    EXPECT_EQ(ArticleOf(english, "L.RAL200073").Articel, "Aluminium frame 2.00 x 0.73 m");
    EXPECT_EQ(ArticleOf(english, "L.RAL200073").Material_Str, "Aluminium");
    EXPECT_THROW(ArticleOf(english, "L.RST200073"), std::runtime_error);

    TAAArticleList decks(1, 2, 2, "de-DE");
    decks.LoadFromDatabase(SystemDb());
    EXPECT_EQ(decks.Count(), 12);
    decks.ForEach([](const TAAArticle& a) { EXPECT_EQ(a.Group_No1, 2); });

    TAAArticleList one(1, 2, "101001", "de-DE");
    one.LoadFromDatabase(SystemDb());
    ASSERT_EQ(one.Count(), 1);
    EXPECT_EQ(one[0].Part, "L.RST200073");

    // A selection without any article is not an error: the load succeeds and leaves the list
    // empty.
    TAAArticleList none(3, 2, 0, "de-DE");
    none.LoadFromDatabase(SystemDb());
    EXPECT_EQ(none.Count(), 0);
}

TEST(ArticleList, UserFilterSelectsAndOrders) {
    // The fifth argument is the user filter: 0 takes every article, 1 the favourites in rising
    // u_filter order, 3 the articles whose u_filter is 0, and 2 both groups with the favourites
    // first.
    TAAArticleList all(1, 2, 0, "de-DE", 0);
    all.LoadFromDatabase(SystemDb());

    TAAArticleList favourites(1, 2, 0, "de-DE", 1);
    favourites.LoadFromDatabase(SystemDb());
    ASSERT_EQ(favourites.Count(), 12);  // the aluminium frame is not in system 2
    EXPECT_EQ(favourites[0].Part, "L.RST200073");
    // Strictly rising, so two favourites with the same u_filter would fail here as well as a wrong
    // order.
    for (int i = 1; i < favourites.Count(); ++i)
        EXPECT_LT(favourites[i - 1].u_filter, favourites[i].u_filter);

    TAAArticleList rest(1, 2, 0, "de-DE", 3);
    rest.LoadFromDatabase(SystemDb());
    // Filters 1 and 3 split the system without overlap: 60 articles less 12 favourites leaves 48.
    EXPECT_EQ(rest.Count(), all.Count() - favourites.Count());
    rest.ForEach([](const TAAArticle& a) { EXPECT_EQ(a.u_filter, 0); });

    TAAArticleList both(1, 2, 0, "de-DE", 2);
    both.LoadFromDatabase(SystemDb());
    ASSERT_EQ(both.Count(), all.Count());
    // Favourites followed by the rest. The comparison also needs the rest to come in the same
    // order from filter 3 and from filter 2.
    std::vector<std::string> expected = PartsOf(favourites);
    for (const std::string& part : PartsOf(rest)) expected.push_back(part);
    EXPECT_EQ(PartsOf(both), expected);

    // With the title "u_filter0" the other filter column orders the list.
    TAAArticleList second(1, 2, 0, "de-DE", 1);
    // Must be set before the load, because the titles decide the order while the rows are fetched.
    second.AAWriterObject().Titles = {"Part", "u_filter0"};
    second.LoadFromDatabase(SystemDb());
    ASSERT_EQ(second.Count(), 12);
    // The same part comes first by u_filter and last by u_filter0, so a title without effect would
    // be noticed.
    EXPECT_EQ(second[second.Count() - 1].Part, "L.RST200073");
    for (int i = 1; i < second.Count(); ++i)
        EXPECT_LT(second[i - 1].u_filter0, second[i].u_filter0);
}

class ArticleLookup : public ScratchTest {};

TEST_F(ArticleLookup, FindByPartAsksTheDatabaseOncePerPart) {
    const fs::path db = CopyOfSystemDb();
    TAAArticleList articles;
    std::string title = "de-DE";
    // A miss gives null and adds no entry, so it cannot be mistaken for a found article later.
    EXPECT_EQ(articles.FindByPart(db, title, 1, 2, "L.NOTHING"), nullptr);
    EXPECT_EQ(articles.Count(), 0);
    EXPECT_EQ(articles.FindByPart(db, title, 1, 4, "L.RST200073"), nullptr);  // not in system 4

    TAAArticle* frame = articles.FindByPart(db, title, 1, 2, "L.RST200073");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Articel, "Stahlrahmen 2,00 x 0,73 m");
    EXPECT_EQ(frame->Price, 96.5);
    EXPECT_EQ(articles.Count(), 1);
    EXPECT_EQ(articles.Part, "L.RST200073");

    // Without the database the second lookup still answers: from the list.
    fs::remove(db);
    // Comparing pointers proves that the stored entry itself is returned, not a second copy of it.
    EXPECT_EQ(articles.FindByPart(db, title, 1, 2, "L.RST200073"), frame);
    EXPECT_EQ(articles.Count(), 1);
    // This part is not in the list yet, so the lookup needs the removed database and fails. SQLite
    // can create a missing file on opening, hence the check that none has appeared.
    EXPECT_THROW(articles.FindByPart(db, title, 1, 2, "L.BST307"), platform::DbError);
    EXPECT_FALSE(fs::exists(db));
}

TEST_F(ArticleLookup, FindBySymbolAndTheLanguageGivenBack) {
    TAAArticleList articles;
    std::string title = "en-US";
    const TAAArticle* deck = articles.FindBySymbol(SystemDb(), title, 1, 4, "BAL307");
    ASSERT_NE(deck, nullptr);
    // The symbol BAL307 is the part name without its leading "L.".
    EXPECT_EQ(deck->Part, "L.BAL307");
    EXPECT_EQ(deck->Articel, "Aluminium deck 3.07 x 0.32 m");
    EXPECT_EQ(title, "en-US");
    EXPECT_EQ(articles.LocalTitle, "en-US");
}

TEST_F(ArticleLookup, LanguageTitlesAreColumnNamesOnly) {
    TAAArticleList articles;
    // A column name cannot be bound as an SQL parameter, so the title has to be checked before it
    // enters the statement. The cases are empty, with quotes and spaces, with a space, with a
    // bracket, and 36 letters long.
    for (const std::string& bad : std::vector<std::string>{"", "de-DE\" from Articles; --", "de DE",
                                                           "x]", std::string(36, 'a')}) {
        std::string title = bad;
        EXPECT_THROW(articles.FindByPart(SystemDb(), title, 1, 2, "L.RST200073"), Exception) << bad;
        TAAArticleList list(1, 2, 0, bad);
        EXPECT_THROW(list.LoadFromDatabase(SystemDb()), Exception) << bad;
    }
    // A well-formed title without a column is a database error.
    std::string french = "fr-FR";
    EXPECT_THROW(articles.FindByPart(SystemDb(), french, 1, 2, "L.RST200073"), platform::DbError);
    // None of the failed lookups above left an entry behind.
    EXPECT_EQ(articles.Count(), 0);
}

TEST_F(ArticleLookup, CheckLanguageAsksForTextsOfTheSystem) {
    const fs::path db = CopyOfSystemDb();
    // The new column exists but holds no texts, so the fr-FR case below reaches the query and gets
    // false instead of an error.
    platform::Database::Open(db, platform::OpenMode::ReadWrite)
        .Exec("alter table Language add column \"fr-FR\" text");
    const std::vector<std::tuple<int, int, std::string, bool>> cases = {{1, 2, "de-DE", true},
                                                                        {1, 4, "en-US", true},
                                                                        {1, 2, "fr-FR", false},
                                                                        {7, 2, "de-DE", false}};
    for (const auto& [manufact, system, title, expected] : cases) {
        TAAArticleList list(manufact, system, 0, title);
        EXPECT_EQ(list.CheckLanguage(db), expected) << title;
        EXPECT_EQ(list.CheckLanguageResult(), expected);
    }
    // No it-IT column exists at all, which is an exception. Callers can thus tell a language
    // without texts from one the database does not know.
    TAAArticleList missing(1, 2, 0, "it-IT");
    EXPECT_THROW(missing.CheckLanguage(db), platform::DbError);
}

TEST_F(ArticleLookup, NumbersThatAreNoNumbersReadAsZero) {
    const fs::path db = CopyOfSystemDb();
    // SQLite stores text such as 'zwei' even in a column declared as numeric, so a load can meet
    // it.
    platform::Database::Open(db, platform::OpenMode::ReadWrite)
        .Exec("update Articles set Group_No2 = 'zwei', Weight = '' where Part = 'L.RST200073'");
    TAAArticleList articles(1, 2, "101001", "de-DE");
    articles.LoadFromDatabase(db);
    ASSERT_EQ(articles.Count(), 1);
    EXPECT_EQ(articles[0].Group_No2, 0);
    EXPECT_EQ(articles[0].Weight, 0);
    // The untouched price shows that the unreadable fields do not spoil the rest of the row.
    EXPECT_EQ(articles[0].Price, 96.5);
}

TEST(Article, SortByGroupThenSubgroupDescending) {
    TAAArticleList list;
    for (const auto& [g1, g2] : std::vector<std::pair<int, int>>{{1, 5}, {1, 7}, {0, 2}}) {
        TAAArticle& a = list.AddNew();
        a.Group_No1 = g1;
        a.Group_No2 = g2;
    }
    // Group_No1 rises and Group_No2 falls within a group: (1,5), (1,7), (0,2) becomes (0,2),
    // (1,7), (1,5).
    list.SortMe();
    std::vector<std::pair<int, int>> order;
    list.ForEach([&](const TAAArticle& a) { order.emplace_back(a.Group_No1, a.Group_No2); });
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{0, 2}, {1, 7}, {1, 5}}));
}

TEST(Article, GridColumnsFollowTheTitles) {
    TAAArticleList list(1, 2, "101001", "de-DE");
    list.LoadFromDatabase(SystemDb());
    ASSERT_EQ(list.Count(), 1);
    TAAWriterObject& writer = list.AAWriterObject();
    // The titles are separated by "~". "Farbe" matches no column and comes back as "[Farbe]", and
    // "[Material_No]" yields the material's text, "Stahl". Behind the nine columns follow the
    // status tail and the search text, in which number and description each have a blank before
    // them.
    writer.SetTitlesDelimitedText(
        "Article_No~ArticleDescription~Part~Time~Weight~Price~[Material_No]~Manu_status~Farbe");
    EXPECT_EQ(
        list[0].GetAsGrid(),
        "101001~Stahlrahmen 2,00 x 0,73 m~L.RST200073~00:03:36~18.60~96.50~Stahl~lieferbar~[Farbe]"
        "~0~ 101001 Stahlrahmen 2,00 x 0,73 m");
    EXPECT_EQ(list[0].GetGridHeader(),
              "ArticelNo~Articel~System~Group_No1~ArticelNoUser~Time~TimeUser~Weight~WeightUser~"
              "Price~PriceUser");
    writer.SetGridDoHeader(true);
    // The list ends the header and each row with "^", so one article gives two such pieces.
    EXPECT_EQ(list.GetAsGrid(), list[0].GetGridHeader() + "^" + list[0].GetAsGrid() + "^");

    writer.Titles.clear();
    EXPECT_EQ(list[0].GetAsGrid(), "~");  // no columns: the empty status tail and search text
}

TEST(Article, CsvAndJsonForms) {
    // Declared before the article that is given its address, so it is destroyed after it.
    TAAWriterObject writer;
    TAAArticle article(&writer);
    article.Part = "L.GEL307";
    article.ManufactNo = 1;
    article.SystemNo = 2;
    article.Articel = "Geländer \"lang\" 3,07 m";
    article.ArticelNo = "104001";
    article.Time = 72;
    article.Weight = 5.6;
    article.Price = 18.9;
    article.Count = 4;
    // Texts are quoted with inner quotes doubled, Time, Weight and Price get two decimals, and
    // whole numbers stand bare. The unset ID is an empty text, and Part appears under the header
    // name Indent.
    EXPECT_EQ(
        article.GetAsCSV(),
        "\"\",\"L.GEL307\",1,2,\"Geländer \"\"lang\"\" 3,07 m\",\"104001\",72.00,5.60,18.90,4");
    EXPECT_EQ(article.GetCSVHeader(),
              "ID,Indent,ManufactNo,SystemNo,Articel,ArticelNo,Time,Weight,Price,Count");

    const Json json = Json::parse(article.GetAsJson());
    EXPECT_EQ(json["Article"], "Geländer \"lang\" 3,07 m");
    EXPECT_EQ(json["ArticleNo"], "104001");
    EXPECT_EQ(json["Weight"], 5.6);
    // Pins the number of JSON members, so a field added or dropped must be matched here.
    EXPECT_EQ(json.size(), 17u);
    EXPECT_NE(article.GetAsJson().find("Geländer"), std::string::npos);  // not escaped
}

// The articles of the system database are the catalogue's articles.
TEST(ShippedArticles, AgreeWithTheCatalogue) {
    platform::Database db = platform::Database::Open(SystemDb(), platform::OpenMode::ReadOnly);
    // Attaching puts both databases on one connection, so that one query can join their tables.
    db.Exec("attach database ? as cat", {objects_test::CatalogueDb().string()});
    // The left join keeps articles the catalogue lacks, which then count through the null test.
    // Catalogue times are in hours and article times in seconds: 0.06 * 3600 = 216. Floating-point
    // values are compared with a tolerance, not for equality.
    const auto mismatches = db.QueryValue(
        "select count(*) from Articles a join Language l on l.Article_No = a.Article_No "
        "left join cat.Art_DE c on 'L.' || c.Article_ID = a.Part and c.Manufact_No = a.Manufact_No "
        "where c.Article_ID is null or c.Name <> l.\"de-DE\" or abs(c.Weight - a.Weight) > 1e-9 "
        "or abs(c.Price - a.Price) > 1e-9 or abs(c.Time * 3600 - a.Time) > 0.05");
    EXPECT_EQ(mismatches->AsInteger(), 0);
    // Every system the polling paths name exists in the catalogue.
    const auto unknown = db.QueryValue(
        "select count(*) from PollingPath p left join cat.SCAFF_DE s "
        "on s.Manufact_No = p.Manufact_No and s.System_No = p.System_No where s.Name is null");
    EXPECT_EQ(unknown->AsInteger(), 0);
}

}  // namespace
