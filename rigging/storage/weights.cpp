// Weights, times and prices of the field records: the parts of the
// program's export for the design host (Import/Polling.xml), looked up in the
// article table of the system database, are totalled on the record of their
// bay; the articles used and the parts without an article are listed in
// Export.  Parts and articles are read through the libraries' business
// objects.

#include <exception>
#include "rigging/model/kernel_numbers.h"
#include <filesystem>
#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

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
std::string MissingArticleLine(int32_t manufactNo, int32_t systemNo, std::string_view indent) {
    return platform::DelphiFormat("%d,%d,=", {manufactNo, systemNo}) + common::CsvQuoted(indent);
}

// A part of the export as the totals need it: its place, its article's key
// and its service.  A large building's export holds hundreds of thousands of
// parts, and only a few dozen part names.
struct PlacedPart {
    int32_t wallNo = 0;
    int32_t columnNo = 0;
    int32_t rowNo = 0;
    int32_t manufactNo = 0;
    int32_t systemNo = 0;
    int32_t serviceNo = 0;
    uint32_t indent = 0;  // into PartNames
};

bool BeforeInPlace(const PlacedPart& a, const PlacedPart& b) {
    return std::tie(a.wallNo, a.columnNo, a.rowNo) < std::tie(b.wallNo, b.columnNo, b.rowNo);
}

// The part names of the export, each held once.
class PartNames {
public:
    uint32_t Id(const std::string& name) {
        const auto [at, added] = ids_.try_emplace(name, uint32_t(names_.size()));
        if (added) names_.push_back(&at->first);
        return at->second;
    }
    const std::string& Name(uint32_t id) const { return *names_[id]; }
    void Clear() {
        ids_.clear();
        names_.clear();
    }

private:
    std::unordered_map<std::string, uint32_t> ids_;
    std::vector<const std::string*> names_;
};

// The articles of the parts: every article is loaded once, and so is the
// knowledge that a part has none.
class PartArticles {
public:
    PartArticles(common::TAAArticleList& list, fs::path database, std::string localTitle)
        : list_(list), database_(std::move(database)), localTitle_(std::move(localTitle)) {}

    common::TAAArticle* Find(const PlacedPart& part, const PartNames& names) {
        const auto key = std::make_tuple(part.manufactNo, part.systemNo, part.indent);
        const auto known = found_.find(key);
        if (known != found_.end()) return known->second;
        common::TAAArticle* article = list_.FindByPart(database_, localTitle_, part.manufactNo,
                                                       part.systemNo, names.Name(part.indent));
        found_.emplace(key, article);
        return article;
    }

private:
    common::TAAArticleList& list_;
    fs::path database_;
    std::string localTitle_;
    // The article of each part name of a system, or null for none.  The
    // list's items stay where they are while it grows.
    std::map<std::tuple<int32_t, int32_t, uint32_t>, common::TAAArticle*> found_;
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
            // The parts are kept as their numbers only, grouped by place
            // in file order: what Find from -1 onward gives for a record,
            // without a walk over all parts per record.
            std::vector<PlacedPart> placed;
            PartNames names;
            common::TAAScaffoldList::PartVisitor keep;
            keep.reset = [&] {
                placed.clear();
                names.Clear();
            };
            keep.part = [&](common::TAAScaffold& part) {
                placed.push_back({part.WallNo, part.ColumnNo, part.RowNo, part.ManufactNo,
                                  part.SystemNo, part.ServiceNo, names.Id(part.Indent)});
            };
            // The two identifiers only label the parts.
            parts.ForEachPartInFile(systemDatabaseName_, pollingFile, platform::NewGuidText(),
                                    platform::NewGuidText(), keep);
            std::stable_sort(placed.begin(), placed.end(), BeforeInPlace);
            PartArticles lookup(articles, systemDatabaseName_, std::move(localTitle));
            // Every record of every depth collects the parts of its place.
            Settle();
            for (const auto& record : items_) {
                TFieldRecC& r = *record;
                PlacedPart place;
                place.wallNo = r.StripeNo;
                place.columnNo = r.ColumnNo;
                place.rowNo = r.LevelNo;
                const auto [first, last] =
                    std::equal_range(placed.begin(), placed.end(), place, BeforeInPlace);
                for (auto it = first; it != last; ++it) {
                    const PlacedPart& part = *it;
                    if (isSchutz_.IsSchutz(part.serviceNo)) r.IsSchutz = true;
                    common::TAAArticle* a = lookup.Find(part, names);
                    if (a == nullptr) {
                        missing.push_back(MissingArticleLine(part.manufactNo, part.systemNo,
                                                             names.Name(part.indent)));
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
