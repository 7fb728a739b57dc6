// What the totals of weights, times and prices read from outside the
// kernel: the parts that the program's export for the design host places on
// each bay (read from that export, Import/Polling.xml) and the articles of
// the system database (control/CorVaneData_system.sqlite).  Both come from
// the shared business objects of the libraries; the kernel reaches them
// through these two interfaces, so that tests and other hosts can supply
// their own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bravik {

// One part of the export: where it sits (wall = stripe number, column,
// row = level) and what it is.
struct ScaffoldPart {
    std::string Indent;  // the part's identifier (the article's part name)
    int32_t ManufactNo = 0;
    int32_t SystemNo = 0;
    int32_t ServiceNo = 0;
    int32_t WallNo = 0;
    int32_t ColumnNo = 0;
    int32_t RowNo = 0;
};

// One article with the fields the article list file shows.
struct Article {
    std::string ID;
    std::string Part;
    int32_t ManufactNo = 0;
    int32_t SystemNo = 0;
    std::string Articel;    // the article's text in the chosen language
    std::string ArticelNo;  // the maker's article number
    int32_t Group_No1 = 0;
    int32_t Group_No2 = 0;
    double Weight = 0;  // kg
    double Time = 0;    // handling time, seconds
    double Price = 0;
    int32_t Count = 0;  // parts counted on the rigged project
};

class ScaffoldPartReader {
public:
    virtual ~ScaffoldPartReader() = default;
    // The parts of the export file in file order.  Throws when the file
    // cannot be read or is not an export (the caller reports it).
    virtual std::vector<ScaffoldPart> LoadFromFile(const std::filesystem::path& systemDatabase,
                                                   const std::filesystem::path& exportFile) = 0;
};

class ArticleSource {
public:
    virtual ~ArticleSource() = default;
    // The article of that manufacturer, system and part name with its texts
    // in the language localTitle (which the source may correct); nullopt
    // when the database has none.  Throws when the database cannot be read.
    virtual std::optional<Article> FindByPart(const std::filesystem::path& systemDatabase,
                                              std::string& localTitle, int32_t manufactNo,
                                              int32_t systemNo, const std::string& part) = 0;
};

struct ArticleSources {
    std::shared_ptr<ScaffoldPartReader> Parts;
    std::shared_ptr<ArticleSource> Articles;
};

}  // namespace bravik
