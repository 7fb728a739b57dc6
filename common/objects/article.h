// Catalogue articles (scaffold parts) of one manufacturer's system, read from
// the static database: numbers, texts in the language column chosen by
// LocalTitle, handling times, weights, prices and statuses.  The list only
// reads; it loads a system's articles (optionally narrowed to a group, a
// user filter or one article number), finds single articles by part name or
// symbol and caches what it found.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/objects/aa_classes.h"

namespace common {

class TAAArticle : public TAAObject {
public:
    using TAAObject::TAAObject;

    std::string ID;
    std::string Part;  // the part name scaffold exports use
    int32_t Group_No1 = 0;
    int32_t Group_No2 = 0;
    int32_t ManufactNo = 0;
    int32_t SystemNo = 0;
    std::string Articel;  // the text in the chosen language
    std::string ArticelNo;
    std::string ArticelNoUser;
    double Time = 0;  // handling time, seconds
    double TimeUser = 0;
    double Weight = 0;
    double WeightUser = 0;
    double Price = 0;
    double PriceUser = 0;
    std::string Symbol;
    std::string SymbolUser;
    std::string TimeStamp;
    int32_t Material_No = 0;
    std::string Material_Str;
    int32_t Pos = 0;
    int32_t Count = 0;
    int32_t u_filter = 0;
    int32_t u_filter0 = 0;
    int32_t Manu_status = 0;
    int32_t User_status = 0;
    std::string Manu_status_Str;
    std::string User_status_Str;

    // "ID,Indent,ManufactNo,SystemNo,Articel,ArticelNo,Time,Weight,Price,Count"
    std::string GetCSVHeader() const override;
    // The ten values; texts in double quotes (inner quotes doubled).
    std::string GetAsCSV() const override;
    // The writer object's titles give the columns; see article.cpp.
    std::string GetAsGrid() const override;
    std::string GetGridHeader() const override;
    std::string GetAsJson() const override;
};

class TAAArticleList : public TAAObjectList<TAAArticle> {
public:
    // The last search key.
    std::string Part;
    std::string Symbol;
    int32_t ManufactNo = 0;
    int32_t SystemNo = 0;
    int32_t GroupNo = 0;
    std::string ArticleNo;
    // The language column of texts ("de-DE"); used only as a quoted column
    // name and accepted only when it is made of letters, digits, '-' and
    // '_' (at most 35 of them).
    std::string LocalTitle;
    // 0 no user filter; 1 or 2 only articles with a filter value, ordered by
    // it (2 then the rest); 3 only articles without one.
    int32_t DoC_Filter = 0;

    TAAArticleList() = default;
    TAAArticleList(int32_t manufactNo, int32_t systemNo, int32_t groupNo,
                   std::string_view localTitle, int32_t doCFilter = 0);
    TAAArticleList(int32_t manufactNo, int32_t systemNo, std::string_view articleNo,
                   std::string_view localTitle);

    std::string GetTableName() const override { return "Articles"; }

    // By Group_No1 ascending, then Group_No2 descending.
    void SortMe() override;

    // Finds the article of the system with that part name: from the list
    // when it holds one, else from the database (the first row is appended
    // to the list).  localTitle is the language column; it is handed back
    // as used.  Null when the catalogue has no such article.
    TAAArticle* FindByPart(const std::filesystem::path& dataBaseName, std::string& localTitle,
                           int32_t manufactNo, int32_t systemNo, std::string_view part);
    TAAArticle* FindBySymbol(const std::filesystem::path& dataBaseName, std::string& localTitle,
                             int32_t manufactNo, int32_t systemNo, std::string_view symbol);

    // Throws common::Exception for a language title that is not a plain
    // column name.
    static void CheckLocalTitle(std::string_view title);

protected:
    void DoLoadFromDatabase(TDatabaseCycle& cycle) override;
    void DoCheckLanguage(TDatabaseCycle& cycle) override;

private:
    enum class Key { Part, Symbol };
    TAAArticle* FindCached(Key key, std::string_view value) const;
    TAAArticle* FindBy(Key key, const std::filesystem::path& dataBaseName, std::string& localTitle,
                       int32_t manufactNo, int32_t systemNo, std::string_view value);
    void LoadRows(TDatabaseCycle& cycle, std::string_view filterCondition, bool ordered);
};

}  // namespace common
