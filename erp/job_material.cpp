// Material lists per job from a job folder, the upload of a job folder as an
// ERP project with two working orders per job, and the grid-to-CSV writer.
#include <nlohmann/json.hpp>

#include "common/debug_output.h"
#include "common/objects/article.h"
#include "common/objects/material.h"
#include "common/objects/object_text.h"
#include "common/objects/scaffold.h"
#include "erp/job_files.h"
#include "erp/nelo_checks.h"
#include "erp/nelo_rest_connect.h"
#include "platform/base/files.h"

namespace nelo {

namespace {

common::TDebugOutput& JobTrace() {
    return common::TheDebugOutput();
}

// One material line of an article, merged into the list by its part text.
void AddMaterialLine(common::TAAMaterialList& list, const common::TAAArticle& article,
                     std::string_view indent, int32_t serviceNo, double height, bool takeUser) {
    // The minimum and maximum height start out equal and the count is 1, so a new line stands for
    // exactly one part when it is handed to Update.
    auto material = std::make_unique<common::TAAMaterial>(&list.AAWriterObject());
    material->MaterialID = article.ID;
    material->Article = article.Articel;
    // takeUser switches number, price, weight and handling time together; mixing the two sets
    // would give a line whose price does not belong to its article number.
    material->ArticelNo = takeUser ? article.ArticelNoUser : article.ArticelNo;
    material->TaskTime = platform::Clock::Now();
    material->Status = 0;
    material->Indent = std::string(indent);
    material->ManufactNo = article.ManufactNo;
    material->SystemNo = article.SystemNo;
    material->ServiceNo = serviceNo;
    material->MinHeight = height;
    material->MaxHeight = height;
    material->Count = 1;
    material->PriceArticle = takeUser ? article.PriceUser : article.Price;
    material->Weight = takeUser ? article.WeightUser : article.Weight;
    material->TimeHandling = takeUser ? article.TimeUser : article.Time;
    material->TimeLift = 0;
    list.Update(material, false);
}

// The folder with a trailing separator.
std::string FolderText(std::string_view path) {
    // Callers append file names as plain text, so the separator has to be there: "jobs/7" becomes
    // "jobs/7/". An empty path stays empty instead of turning into the root.
    std::string folder = platform::NormalizeSeparators(path);
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// Clears the numbered output of an earlier run before new files are written. Number 0 is handled
// outside the loop because it exists only when parts were left over, and its absence is no error.
// From 1 upwards the loop goes on until a number has no file: with files 1 and 2 it deletes both
// and stops at 3.
void RemoveNumberedFiles(const std::string& folder, const std::string& format) {
    std::error_code ec;
    std::filesystem::remove(folder + FormatJobName(format, 0), ec);
    for (int32_t n = 1;; ++n) {
        const std::filesystem::path file = folder + FormatJobName(format, n);
        if (!std::filesystem::exists(file, ec)) break;
        std::filesystem::remove(file, ec);
        if (ec) {
            throw ENeloException(
                ErrorJson("File \"" + file.string() + "\" cannot be deleted: " + ec.message()));
        }
    }
}

// A path inside the folder (both resolved through links).
bool LiesInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
    // weakly_canonical also resolves a path whose last parts do not exist, so a missing image can
    // still be judged by its folder. A path that cannot be resolved counts as outside.
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::weakly_canonical(folder, ec);
    if (ec) return false;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(file, ec);
    if (ec) return false;
    // The comparison goes by path component, not by text: for the base /jobs/7 the file
    // /jobs/7/a/b.png matches up to the end of the base, while /jobs/70/b.png already differs at
    // 70. The folder itself also matches to the end and is ruled out by the second test.
    const auto [end, at] =
        std::mismatch(base.begin(), base.end(), resolved.begin(), resolved.end());
    return end == base.end() && resolved != base;
}

}  // namespace

// ------------------------------------------------------------ job lists

std::unique_ptr<common::TAAMaterialList> TNeloRestConnect::CreateMaterialList(
    const std::filesystem::path& databaseName, const std::filesystem::path& path,
    std::string_view fileName, const TFWWorkingOrderList* filter, int no,
    TFWFWFreeDefPartList* freeParts) {
    // Goes through the scaffold parts of the file first and the free parts second. A part without
    // a matching article adds no line and raises no error. Without a filter every part is taken;
    // with one, no is the job's position in that list, not its JobNo.
    COMMON_TRACE_METHOD("TNeloRestConnect.CreateMaterialList");
    auto list = std::make_unique<common::TAAMaterialList>();
    list->LocalTitle = localTitle_;
    common::TAAScaffoldList scaffold;
    common::TAAArticleList articles;
    scaffold.LoadFromFile(databaseName, path / std::string(fileName));
    for (int i = 0; i < scaffold.Count(); ++i) {
        const common::TAAScaffold& part = scaffold.Items(i);
        if (filter && !filter->FieldFilter(no, part.WallNo, part.ColumnNo, part.RowNo)) continue;
        const common::TAAArticle* article = articles.FindByPart(
            databaseName, localTitle_, part.ManufactNo, part.SystemNo, part.Indent);
        if (article) {
            AddMaterialLine(*list, *article, part.Indent, part.ServiceNo, part.Height, isTakeUser_);
        }
    }
    if (freeParts) {
        for (int i = 0; i < freeParts->Count(); ++i) {
            TFWFreeDefPart& part = freeParts->Items(i);
            if (filter &&
                !filter->FieldFilter(no, part.Cell.WallNo, part.Cell.ColNo, part.Cell.RowNo)) {
                continue;
            }
            // The mark is set before the article is looked up, so a free part that belongs to a
            // job but has no article is not offered again as a leftover. The mark is not read
            // here: a part that passes the filter for two jobs goes into both lists.
            part.IsCounted = true;
            const common::TAAArticle* article = articles.FindByPart(
                databaseName, localTitle_, part.ManufactNo, part.SystemNo, part.ArticleNo);
            if (article) {
                AddMaterialLine(*list, *article, article->Part, 0, part.zbase, isTakeUser_);
            }
        }
    }
    // Sorting waits for both passes, so that free parts are ordered together with the scaffold
    // parts.
    list->SortArticleNoServiceNo();
    return list;
}

// Collects the free parts no job has claimed. It relies on the IsCounted marks set by
// TNeloRestConnect::CreateMaterialList, so it has to run after that method has gone through the
// jobs; called earlier, it would also list parts that belong to one.
std::unique_ptr<common::TAAMaterialList> TFWFWFreeDefPartList::CreateMaterialList(
    const std::filesystem::path& databaseName, const std::filesystem::path& path,
    std::string_view localTitle) {
    COMMON_TRACE_METHOD("TFWFWFreeDefPartList.CreateMaterialList");
    (void)path;
    auto list = std::make_unique<common::TAAMaterialList>();
    list->LocalTitle = std::string(localTitle);
    common::TAAArticleList articles;
    std::string title(localTitle);
    for (const TFWFreeDefPart& part : parts_) {
        if (part.IsCounted) continue;
        const common::TAAArticle* article = articles.FindByPart(
            databaseName, title, part.ManufactNo, part.SystemNo, part.ArticleNo);
        if (article) AddMaterialLine(*list, *article, article->Part, 0, part.zbase, false);
    }
    list->SortArticleNoServiceNo();
    return list;
}

void TNeloRestConnect::CreateMaterialListWithFWWOL(std::string_view path) {
    COMMON_TRACE_METHOD("TNeloRestConnect.CreateMaterialListWithFWWOL");
    JobTrace().SendMsg(path);
    CheckConnection();
    std::string given;
    RequireParam("Path", given, path, test_.PutWorkingOrderPath);
    const std::string folder = FolderText(given);
    const std::filesystem::path jobFile = folder + workingOrderFileName_;
    const std::filesystem::path partsFile = folder + freeDefPartsFileName_;
    JobTrace().SendMsg(jobFile.string());
    JobTrace().SendMsg(partsFile.string());
    TFWWorkingOrderList jobs;
    // Both inputs are read before the old files are deleted, so a read that throws leaves the
    // lists of the last run in place.
    jobs.ReadFromFile(jobFile);
    TFWFWFreeDefPartList parts;
    parts.ReadFromFile(partsFile);

    RemoveNumberedFiles(folder, jobNameFormat_);
    RemoveNumberedFiles(folder, gridNameFormat_);

    for (int i = 0; i < jobs.Count(); ++i) {
        // The job is selected by its position, but its files are named by its JobNo: a first job
        // with JobNo 12 is filtered with 0 and written under number 12.
        const auto list =
            CreateMaterialList(databaseName_, folder, pollingFileName_, &jobs, i, &parts);
        const int32_t jobNo = jobs.Items(i).JobNo;
        list->SaveToCVS(folder + FormatJobName(jobNameFormat_, jobNo));
        list->SaveToGrid(folder + FormatJobName(gridNameFormat_, jobNo));
    }
    // Has to follow the loop, which marks the claimed parts. The files numbered 0 are written only
    // when this list has lines.
    const auto rest = parts.CreateMaterialList(databaseName_, folder, localTitle_);
    if (rest->Count() > 0) {
        rest->SaveToCVS(folder + FormatJobName(jobNameFormat_, 0));
        rest->SaveToGrid(folder + FormatJobName(gridNameFormat_, 0));
    }
}

// ------------------------------------------------------------- upload

std::filesystem::path TNeloRestConnect::JobImage(const std::filesystem::path& folder,
                                                 const std::string& image) const {
    // The job file names its image absolutely or relative to the job folder;
    // a relative name must not climb out of the folder.
    const std::filesystem::path named = platform::NormalizeSeparators(image);
    if (named.is_absolute()) return named;
    const std::filesystem::path file = folder / named;
    if (!LiesInside(file, folder)) {
        throw ENeloException(ErrorJson(
            "The image \"" + image + "\" lies outside the job folder \"" + folder.string() + "\""));
    }
    return file;
}

// Works in two stages: first what can be checked locally, then the calls to the service. Nothing
// is undone once CreateProject has succeeded: if a later call throws, the project and the orders
// made so far stay in the service.
std::string TNeloRestConnect::PutWorkingorderList(std::string_view externalProjectNo,
                                                  std::string_view path) {
    COMMON_TRACE_METHOD("TNeloRestConnect.PutWorkingorderList");
    CheckConnection();
    CheckLogin();
    RequireValue("TaskSelectionAufbau", taskSelectionAufbau_);
    RequireValue("TaskSelectionAbbaut", taskSelectionAbbaut_);
    std::string number, given;
    RequireParam("externalProjectNo", number, externalProjectNo, test_.ExternalProjectNo);
    RequireParam("Path", given, path, test_.PutWorkingOrderPath);
    const std::string folder = FolderText(given);
    const std::filesystem::path jobFile = folder + workingOrderFileName_;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(jobFile, ec)) {
        throw ENeloException(ErrorJson("File \"" + jobFile.string() + "\" not found!"));
    }
    // The job file, its texts and its images are checked before anything is
    // created, so a bad job folder leaves no half project in the service.
    TFWWorkingOrderList jobs;
    jobs.ReadFromFile(jobFile);
    // Runs parallel to jobs, with an empty entry where a job names no image or the file does not
    // exist. Each job must push exactly one entry, because the second loop uses the same index for
    // both.
    std::vector<std::optional<std::filesystem::path>> images;
    for (int i = 0; i < jobs.Count(); ++i) {
        // The texts the working orders of the job will demand.
        std::string demanded;
        // Names and fallbacks are those of CreateWorkingOrder, so a job that passes here cannot
        // fail there for an empty text.
        RequireParam("Description", demanded, jobs.Items(i).jobname, test_.description);
        RequireParam("DetailDescription", demanded, jobs.Items(i).descrip, test_.detailDescription);
        const std::string& image = jobs.Items(i).image;
        std::optional<std::filesystem::path> found;
        if (!image.empty()) {
            const std::filesystem::path file = JobImage(folder, image);
            if (std::filesystem::is_regular_file(file, ec)) found = file;
        }
        images.push_back(found);
    }

    // The external number is passed as project name, external customer id and external project
    // number alike. Today goes in as Julian day text, the form CreateProject takes dates in.
    const std::string created =
        CreateProject("1", number, JulianDayText(platform::Clock::Today()), number, number);
    const common::Json project = common::Json::parse(created, nullptr, false);
    if (!project.is_object()) return created;
    std::string ktr;
    if (const auto member = project.find("ktr"); member != project.end()) {
        // CreateWorkingOrder takes the number as text, so a numeric ktr of 4711 becomes "4711".
        ktr = member->is_string() ? member->get<std::string>() : member->dump();
    }
    for (int i = 0; i < jobs.Count(); ++i) {
        const TFWWorkingOrder& job = jobs.Items(i);
        const std::string orders =
            CreateWorkingOrder(job.jobname, job.descrip, JulianDayText(job.date_start),
                               JulianDayText(job.date_end), personalNo_, ktr, "2");
        // One call creates two working orders, so the answer is read as an array and the job's
        // image is uploaded once for each element.
        if (!images[static_cast<std::size_t>(i)]) continue;
        const common::Json answer = common::Json::parse(orders, nullptr, false);
        if (!answer.is_array()) continue;
        for (const common::Json& order : answer) {
            const auto no = order.is_object() ? order.find("workingOrderNo") : order.end();
            if (!order.is_object() || no == order.end() || !no->is_number_integer()) {
                throw ENeloException(ErrorJson("a working order of the answer has no number"));
            }
            FileUploadWorkingOrder(personalNo_, ktr, std::to_string(no->get<int64_t>()),
                                   images[static_cast<std::size_t>(i)]->string());
        }
    }
    return created;
}

// ------------------------------------------------------------------ grid

void TNeloRestConnect::SaveGridToCsv(std::string_view grid,
                                     const std::filesystem::path& fileName) const {
    COMMON_TRACE_METHOD("TNeloRestConnect.SaveGridToCsv");
    const char delimiter = csvDelimiter_;
    std::string text;
    for (const auto& row : ParseGridText(grid)) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0) text += delimiter;
            const std::string& cell = row[i];
            // With ';' as the delimiter a cell a;b goes through CsvQuoted, while a,b is copied as
            // it is.
            if (cell.find(delimiter) != std::string::npos || cell.find('"') != std::string::npos) {
                text += common::CsvQuoted(cell);
            } else {
                text += cell;
            }
        }
        text += "\r\n";
    }
    platform::WriteFileAtomic(fileName, text);
}

}  // namespace nelo
