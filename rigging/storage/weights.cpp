// Weights, times and prices of the field records: the parts of the
// program's export for the design host (Import/Polling.xml), looked up in the
// article table of the system database, are totalled on the record of their
// bay; the articles used and the parts without an article are listed in
// Export.  Parts and articles are read through the libraries' business
// objects.

#include <exception>
#include "rigging/model/kernel_numbers.h"
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include "common/debug_output.h"
#include "common/objects/article.h"
#include "common/objects/object_text.h"
#include "common/objects/scaffold.h"
#include "platform/base/files.h"
#include "platform/base/guid.h"
#include "platform/base/numbers.h"
#include "rigging/storage/field_store.h"

namespace bravik {

namespace fs = std::filesystem;

namespace {

std::string MessageOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

// "1,2,="L.XYZ"": manufacturer, system and the part identifier as a
// formula text, so that spreadsheet programs keep it as text.
std::string MissingArticleLine(const common::TAAScaffold& part) {
    return platform::DelphiFormat("%d,%d,=", {part.ManufactNo, part.SystemNo}) +
           common::CsvQuoted(part.Indent);
}

// The articles of the parts: every article is loaded once, and so is the
// knowledge that a part has none.
class PartArticles {
public:
    PartArticles(common::TAAArticleList& list, fs::path database, std::string localTitle)
        : list_(list), database_(std::move(database)), localTitle_(std::move(localTitle)) {}

    common::TAAArticle* Find(const common::TAAScaffold& part) {
        const auto key = std::make_tuple(part.ManufactNo, part.SystemNo, part.Indent);
        if (missing_.contains(key)) return nullptr;
        common::TAAArticle* article =
            list_.FindByPart(database_, localTitle_, part.ManufactNo, part.SystemNo, part.Indent);
        if (article == nullptr) missing_.insert(key);
        return article;
    }

private:
    common::TAAArticleList& list_;
    fs::path database_;
    std::string localTitle_;
    std::set<std::tuple<int32_t, int32_t, std::string>> missing_;
};

}  // namespace

void TFieldRecStorage::UpdateWeightTimePrice(const fs::path& base, std::string localTitle,
                                             std::string_view isSchutz,
                                             std::string_view hostExport) {
    isSchutz_.SetAsString(isSchutz);
    // Without a language setting the German article texts are used: an
    // empty title names no column, and every article lookup would fail.
    if (localTitle.empty()) {
        Trace().SendFmtMsg("no language set: article texts in \"%s\"",
                                  {std::string(kDefaultLocalTitle)});
        localTitle = kDefaultLocalTitle;
    }
    common::TAAScaffoldList parts;
    common::TAAArticleList articles;
    std::vector<std::string> missing;

    systemDatabaseName_ = base / "control" / "CorVaneData_system.sqlite";
    Trace().SendFmtMsg("CorVaneData_system: \"%s\"", {systemDatabaseName_.string()});
    const fs::path importDir = base / "Import";
    const fs::path pollingFile =
        platform::FindCaseInsensitive(importDir, hostExport).value_or(importDir / hostExport);
    Trace().SendFmtMsg("PollingFileName: \"%s\"", {pollingFile.string()});

    std::exception_ptr failure;
    try {
        std::error_code ec;
        if (fs::is_regular_file(pollingFile, ec)) {
            // The two identifiers only label the parts.
            parts.LoadFromFile(systemDatabaseName_, pollingFile, platform::NewGuidText(),
                               platform::NewGuidText());
            // The parts of each place, in file order (what Find from -1
            // onward gives, without a walk over all parts per record).
            std::map<std::tuple<int32_t, int32_t, int32_t>, std::vector<int>> byPlace;
            for (int i = 0; i < parts.Count(); ++i) {
                const common::TAAScaffold& p = parts.Items(i);
                byPlace[{p.WallNo, p.ColumnNo, p.RowNo}].push_back(i);
            }
            PartArticles lookup(articles, systemDatabaseName_, std::move(localTitle));
            // Every record of every depth collects the parts of its place.
            Settle();
            for (const auto& record : items_) {
                TFieldRecC& r = *record;
                const auto hit = byPlace.find({r.StripeNo, r.ColumnNo, r.LevelNo});
                if (hit == byPlace.end()) continue;
                for (const int i : hit->second) {
                    const common::TAAScaffold& part = parts.Items(i);
                    if (isSchutz_.IsSchutz(part.ServiceNo)) r.IsSchutz = true;
                    common::TAAArticle* a = lookup.Find(part);
                    if (a == nullptr) {
                        missing.push_back(MissingArticleLine(part));
                        continue;
                    }
                    ++a->Count;
                    r.Weight += a->Weight;
                    r.Time += a->Time;
                    r.Price += a->Price;
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }

    // The lists are written whatever happened above: they hold what was found.
    try {
        articles.SortMe();
        articles.SaveToCSV(base / "Export" / "Artcles.csv");
        std::string text;
        for (const std::string& line : missing) text += line + "\n";
        common::SaveCrLfLines(base / "Export" / "MissingArtcles.txt", text);
    } catch (...) {
        if (!failure) throw;
        throw StorageError(MessageOf(failure) + "; " + MessageOf(std::current_exception()));
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace bravik
