/*
 * Turns the host's JSON job and part files into typed lists, and handles list file names and grid
 * text. Each ReadFromFile looks for the file, decodes it whole and passes the text to
 * ReadFromText, which fills a local list and moves it into the member only when every entry was
 * read. The small Job helpers throw plain exceptions, which ReadFromText replaces with one parser
 * error naming the file. A name format should pass CheckNameFormat before FormatJobName uses it,
 * since the latter does no checking.
 */
#include "erp/job_files.h"

#include <limits>

#include "common/debug_output.h"
#include "common/objects/aa_classes.h"
#include "common/objects/object_text.h"
#include "erp/nelo_checks.h"
#include "platform/base/files.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"

namespace nelo {

namespace {

using common::Json;

// Accepts JSON integers only: 3.0 and "3" are both refused. The value is read as 64 bits first, so
// that 2147483648 is caught by the range check instead of being cut by the cast.
int32_t JobInt(const Json& value) {
    if (!value.is_number_integer()) throw common::Exception("not an integer");
    const int64_t n = value.get<int64_t>();
    if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) {
        throw common::Exception("not a 32-bit integer");
    }
    return static_cast<int32_t>(n);
}

// An absent member and an explicit null both count as an empty text; a value of another type is an
// error, not converted.
std::string JobText(const Json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || found->is_null()) return {};
    if (!found->is_string()) throw common::Exception(std::string(name) + " is not a text");
    return found->get<std::string>();
}

// Absent or null gives 0. Integers are accepted as well as fractions, so 5 is read as 5.0.
double JobNumber(const Json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || found->is_null()) return 0;
    if (!found->is_number()) throw common::Exception(std::string(name) + " is not a number");
    return found->get<double>();
}

// Dates have no default, unlike texts and numbers: an absent one throws here, and a null one in
// JobInt. The value is a whole Julian day number; 2451545, for example, is 1 January 2000.
platform::TDateTime JobDate(const Json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end()) throw common::Exception(std::string(name) + " is missing");
    return platform::JulianDayNumberToDate(JobInt(*found));
}

// The order in the file is wall, column, level: [2, 5, 3] becomes WallNo 2, ColNo 5, RowNo 3.
TCells JobCell(const Json& cell) {
    if (!cell.is_array() || cell.size() != 3) {
        throw common::Exception("a cell is not three integers");
    }
    return {JobInt(cell[0]), JobInt(cell[1]), JobInt(cell[2])};
}

// The object check matters because the callers loop over items(), which also works on an array and
// then yields the indexes as names; a list of jobs would pass as jobs 0, 1, 2.
Json ParseJobJson(std::string_view text) {
    Json value = Json::parse(text);  // throws on a syntax error
    if (!value.is_object()) throw common::Exception("not a JSON object");
    return value;
}

// Never returns, so callers need no branch after it. The cause of the failure is dropped; the
// message holds only the file name.
[[noreturn]] void ParserError(const std::filesystem::path& fileName) {
    throw ENeloException(ErrorJson("Parser Error in \"" + fileName.string() + "\""));
}

std::string ReadJobFile(const std::filesystem::path& fileName) {
    const auto bytes = platform::ReadFile(fileName);
    if (!bytes) ParserError(fileName);
    return platform::DecodeText(*bytes);
}

}  // namespace

// ---------------------------------------------------------------- jobs

void TFWWorkingOrderList::ReadFromFile(const std::filesystem::path& fileName) {
    COMMON_TRACE_METHOD("TFWWorkingOrderList.ReadFromFile");
    common::TheDebugOutput().SendMsg(fileName.string());
    std::error_code ec;
    // The overload with an error code does not throw, so a folder or a path that cannot be
    // examined is reported as not found too.
    if (!std::filesystem::is_regular_file(fileName, ec)) {
        throw ENeloException(ErrorJson("File \"" + fileName.string() + "\" not found"));
    }
    ReadFromText(ReadJobFile(fileName), fileName);
    common::TheDebugOutput().SendFmtMsg("Count=%d", {Count()});
}

// If any job fails, the whole text is rejected and the jobs read earlier stay in the list. An
// empty JSON object is valid and leaves no jobs.
void TFWWorkingOrderList::ReadFromText(std::string_view text,
                                       const std::filesystem::path& fileName) {
    std::vector<TFWWorkingOrder> jobs;
    try {
        const Json file = ParseJobJson(text);
        for (const auto& [member, value] : file.items()) {
            if (!value.is_object()) throw common::Exception("a job is not an object");
            const auto number = platform::ParseInt(member);
            // The member name must be the bare number. The tests for spaces refuse " 12" and "12 "
            // whatever ParseInt makes of them, and the limits keep the cast below from changing
            // the value.
            if (!number || member.empty() || member.front() == ' ' || member.back() == ' ' ||
                *number < std::numeric_limits<int32_t>::min() ||
                *number > std::numeric_limits<int32_t>::max()) {
                throw common::Exception("a job number is not an integer");
            }
            TFWWorkingOrder job;
            job.JobNo = static_cast<int32_t>(*number);
            job.jobname = JobText(value, "jobname");
            job.date_start = JobDate(value, "date_start");
            job.date_end = JobDate(value, "date_end");
            job.weight = JobNumber(value, "weight");
            job.descrip = JobText(value, "descrip");
            job.type_ = JobText(value, "type");
            job.image = JobText(value, "image");
            // Absent or null cells leave the job without any, and FieldFilter then answers false
            // for every field.
            if (const auto cells = value.find("cells"); cells != value.end() && !cells->is_null()) {
                if (!cells->is_array()) throw common::Exception("cells is not an array");
                for (const Json& cell : *cells) job.cells.push_back(JobCell(cell));
            }
            jobs.push_back(std::move(job));
        }
    } catch (const std::exception&) {
        ParserError(fileName);
    }
    jobs_ = std::move(jobs);
}

// An index outside the list answers false; without the first test, Items would throw. A cell
// matches only when wall, column and level all agree.
bool TFWWorkingOrderList::FieldFilter(int no, int32_t wallNo, int32_t colNo, int32_t rowNo) const {
    if (no < 0 || no >= Count()) return false;
    const TCells wanted{wallNo, colNo, rowNo};
    for (const TCells& cell : Items(no).cells) {
        if (cell == wanted) return true;
    }
    return false;
}

// ----------------------------------------------------------- free parts

void TFWFWFreeDefPartList::ReadFromFile(const std::filesystem::path& fileName) {
    COMMON_TRACE_METHOD("TFWFWFreeDefPartList.ReadFromFile");
    common::TheDebugOutput().SendMsg(fileName.string());
    // Must come before the early return, or the parts of a file read earlier would remain when
    // this one is missing.
    parts_.clear();
    std::error_code ec;
    if (!std::filesystem::exists(fileName, ec)) return;
    ReadFromText(ReadJobFile(fileName), fileName);
}

void TFWFWFreeDefPartList::ReadFromText(std::string_view text,
                                        const std::filesystem::path& fileName) {
    // Emptied before parsing, so after a parser error this list is empty, whereas the job list
    // keeps its former content.
    parts_.clear();
    std::vector<TFWFreeDefPart> parts;
    try {
        const Json file = ParseJobJson(text);
        for (const auto& [member, value] : file.items()) {
            if (!value.is_object()) throw common::Exception("a part is not an object");
            TFWFreeDefPart part;
            // at() throws for an absent member, so both numbers, the article and the cell are
            // required; only zbase may be left out and is then 0.
            part.ManufactNo = JobInt(value.at("manu"));
            part.SystemNo = JobInt(value.at("sysno"));
            std::string article = value.at("articleno").get<std::string>();
            // Cuts at the first tilde only: "12.34~AB~C" becomes "AB~C". Without a tilde the text
            // stays whole.
            if (const std::size_t tilde = article.find('~'); tilde != std::string::npos) {
                article.erase(0, tilde + 1);
            }
            part.ArticleNo = std::move(article);
            part.Cell = JobCell(value.at("fw_cell"));
            part.zbase = JobNumber(value, "zbase");
            parts.push_back(std::move(part));
        }
    } catch (const std::exception&) {
        ParserError(fileName);
    }
    parts_ = std::move(parts);
}

// ------------------------------------------------------------ name formats

void CheckNameFormat(std::string_view key, std::string_view format) {
    // Counts the "%d"; -1 marks any other use of a percent sign. "Job%d" gives 1 and passes, "Job"
    // gives 0, "%d_%d" gives 2, and "%5d" or a trailing "%" gives -1.
    int placeholders = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        const char next = i + 1 < format.size() ? format[i + 1] : '\0';
        if (next == '%') {
            // Skips the second percent sign, so that "%%d" is read as a percent sign and the
            // letter d, not as a placeholder.
            ++i;
        } else if (next == 'd') {
            ++placeholders;
            ++i;
        } else {
            placeholders = -1;
            break;
        }
    }
    if (placeholders != 1) {
        throw ENeloException(ErrorJson(std::string(key) + " must hold exactly one %d: \"" +
                                       std::string(format) + "\""));
    }
}

// Replaces by hand, without printf: "L%%_%d" with 7 gives "L%_7". It would replace several "%d"
// and copy an unknown sequence such as "%x" unchanged.
std::string FormatJobName(std::string_view format, int32_t number) {
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == 'd') {
                out += std::to_string(number);
                ++i;
                continue;
            }
            if (format[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

// --------------------------------------------------------------- grid text

std::vector<std::vector<std::string>> ParseGridText(std::string_view grid) {
    std::vector<std::vector<std::string>> rows;
    if (grid.empty()) return rows;
    std::vector<std::string> row;
    std::string cell;
    std::size_t i = 0;
    // True only before the first character of a cell, so a quote further in is ordinary text.
    bool cellStart = true;
    while (i < grid.size()) {
        const char c = grid[i];
        if (cellStart && c == '"') {
            // A quoted cell: up to the closing quote, "" standing for one.
            ++i;
            // Separators lose their meaning in here: a~"b~1"^ gives one row with the cells a and
            // b~1. A quote that is not closed runs to the end of the grid.
            while (i < grid.size()) {
                if (grid[i] == '"') {
                    if (i + 1 < grid.size() && grid[i + 1] == '"') {
                        cell += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                cell += grid[i++];
            }
            // Marks the cell as begun even when it is empty, so a final "" still counts as a cell.
            // Characters between the closing quote and the next separator are appended to it.
            cellStart = false;
            continue;
        }
        cellStart = false;
        if (c == '~' || c == '^') {
            row.push_back(std::move(cell));
            // A moved-from string has an unspecified value, so it is cleared before the next cell
            // is built; the row below likewise.
            cell.clear();
            cellStart = true;
            if (c == '^') {
                rows.push_back(std::move(row));
                row.clear();
            }
        } else {
            cell += c;
        }
        ++i;
    }
    // A grid that ends with '^' (as every grid line does) adds no empty row.
    if (!(cellStart && row.empty() && grid.back() == '^')) {
        // Stores the last cell when no '^' closes it: "a^b" gives two rows, and "a~" one row with
        // a and an empty cell.
        row.push_back(std::move(cell));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace nelo
