// The files the design host writes into a job folder: the job file (which
// scaffold fields belong to which job, with dates, texts and an image) and
// the file of free-defined parts (parts placed by hand in a field); the
// file-name formats of a job's lists; and the grid text of the host.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/datetime.h"

namespace common {
class TAAMaterialList;
}  // namespace common

namespace nelo {

// One field position: wall (stripe), column and level.
struct TCells {
    int32_t WallNo = 0;
    int32_t ColNo = 0;
    int32_t RowNo = 0;
    bool operator==(const TCells&) const = default;
};

// One job.
struct TFWWorkingOrder {
    int32_t JobNo = 0;
    std::string jobname;
    platform::TDateTime date_start = 0;  // the day, at midnight
    platform::TDateTime date_end = 0;
    double weight = 0;  // read, not used
    std::string descrip;
    std::string image;
    std::string type_;  // read, not used
    std::vector<TCells> cells;
};

class TFWWorkingOrderList {
public:
    // One job per member of the job file, in file order.  A missing file
    // fails with the wrapped "File \"<name>\" not found"; anything that
    // cannot be read (not JSON, a member name that is no integer, a date
    // missing or no Julian day number) with the wrapped
    // "Parser Error in \"<name>\"".
    void ReadFromFile(const std::filesystem::path& fileName);
    // The same from the file's text; fileName names it in messages.
    void ReadFromText(std::string_view text, const std::filesystem::path& fileName);

    // True when the job at list index no has the cell.
    bool FieldFilter(int no, int32_t wallNo, int32_t colNo, int32_t rowNo) const;

    int Count() const { return static_cast<int>(jobs_.size()); }
    const TFWWorkingOrder& Items(int i) const { return jobs_.at(static_cast<std::size_t>(i)); }

private:
    std::vector<TFWWorkingOrder> jobs_;
};

struct TFWFreeDefPart {
    int32_t ManufactNo = 0;
    int32_t SystemNo = 0;
    std::string ArticleNo;  // the part text (after the first "~")
    TCells Cell;
    double zbase = 0;
    bool IsCounted = false;
};

class TFWFWFreeDefPartList {
public:
    // Empties the list; a missing file leaves it empty; anything that cannot
    // be read fails with the wrapped "Parser Error in \"<name>\"".
    void ReadFromFile(const std::filesystem::path& fileName);
    void ReadFromText(std::string_view text, const std::filesystem::path& fileName);

    // A material line for every part not yet counted whose article is found
    // (standard values), sorted by article and service number.
    std::unique_ptr<common::TAAMaterialList> CreateMaterialList(
        const std::filesystem::path& databaseName, const std::filesystem::path& path,
        std::string_view localTitle);

    int Count() const { return static_cast<int>(parts_.size()); }
    TFWFreeDefPart& Items(int i) { return parts_.at(static_cast<std::size_t>(i)); }
    const TFWFreeDefPart& Items(int i) const { return parts_.at(static_cast<std::size_t>(i)); }

private:
    std::vector<TFWFreeDefPart> parts_;
};

// A file-name format of the connection INI must hold exactly one "%d" (and
// may write a percent sign as "%%"); throws ENeloException with a wrapped
// message naming the key otherwise.
void CheckNameFormat(std::string_view key, std::string_view format);
// The format with its "%d" replaced by the number (and "%%" by "%").
std::string FormatJobName(std::string_view format, int32_t number);

// The host's grid text: rows separated by '^', cells by '~'; a cell that
// begins with '"' runs to its closing quote, "" inside standing for one.
std::vector<std::vector<std::string>> ParseGridText(std::string_view grid);

}  // namespace nelo
