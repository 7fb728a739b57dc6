// Weights, times and prices of the field records: the parts of the
// program's export for the design host, looked up in the article table, are
// totalled on the record of their bay; the articles used and the parts
// without an article are listed in Export.

#include <algorithm>
#include <exception>
#include <filesystem>
#include <map>
#include <tuple>

#include "common/debug_output.h"
#include "platform/base/files.h"
#include "platform/base/numbers.h"
#include "rigging/storage/field_store.h"

namespace bravik {

namespace fs = std::filesystem;

namespace {

common::TDebugOutput& Trace() { return common::TheDebugOutput(); }

std::string MessageOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

// Each article is looked up once; the list keeps them in the order of their
// first use and counts the parts.
class ArticleList {
public:
    ArticleList(ArticleSource* source, fs::path database, std::string localTitle)
        : source_(source), database_(std::move(database)), localTitle_(std::move(localTitle)) {}

    Article* FindByPart(int32_t manufactNo, int32_t systemNo, const std::string& part) {
        const auto key = std::make_tuple(manufactNo, systemNo, part);
        if (const auto hit = known_.find(key); hit != known_.end()) {
            return hit->second < 0 ? nullptr : &articles_[static_cast<size_t>(hit->second)];
        }
        if (source_ == nullptr) throw StorageError("no article source is installed");
        std::optional<Article> found =
            source_->FindByPart(database_, localTitle_, manufactNo, systemNo, part);
        if (!found) {
            known_.emplace(key, -1);
            return nullptr;
        }
        found->Count = 0;
        articles_.push_back(std::move(*found));
        known_.emplace(key, static_cast<long>(articles_.size() - 1));
        return &articles_.back();
    }

    std::vector<Article>& Items() { return articles_; }

private:
    ArticleSource* source_;
    fs::path database_;
    std::string localTitle_;
    std::vector<Article> articles_;
    std::map<std::tuple<int32_t, int32_t, std::string>, long> known_;
};

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// A text inside double quotes: a quote in it is doubled, so the line keeps
// its columns.
std::string CsvQuoted(std::string_view text) {
    std::string quoted;
    for (const char c : text) {
        quoted.push_back(c);
        if (c == '"') quoted.push_back('"');
    }
    return quoted;
}

void SortArticles(std::vector<Article>& articles) {
    std::stable_sort(articles.begin(), articles.end(), [](const Article& a, const Article& b) {
        if (a.Group_No1 != b.Group_No1) return a.Group_No1 < b.Group_No1;
        return a.Group_No2 > b.Group_No2;
    });
}

std::string ArticleListText(const std::vector<Article>& articles) {
    if (articles.empty()) return {};
    std::vector<std::string> lines{
        "ID,Indent,ManufactNo,SystemNo,Articel,ArticelNo,ArticelNoUser,Time,TimeUser,Weight,"
        "WeightUser,Price,PriceUser,Count"};
    for (const Article& a : articles) {
        lines.push_back(platform::DelphiFormat(
            "\"%s\",\"%s\",%d,%d,\"%s\",\"%s\",%.2f,%.2f,%.2f,%d",
            {CsvQuoted(a.ID), CsvQuoted(a.Part), a.ManufactNo, a.SystemNo, CsvQuoted(a.Articel),
             CsvQuoted(a.ArticelNo), a.Time, a.Weight, a.Price, a.Count}));
    }
    return JoinLines(lines);
}

std::string MissingArticleLine(const ScaffoldPart& part) {
    return platform::DelphiFormat("%d,%d,=\"%s\"",
                                  {part.ManufactNo, part.SystemNo, CsvQuoted(part.Indent)});
}

}  // namespace

void TFieldRecStorage::UpdateWeightTimePrice(const fs::path& base, std::string localTitle,
                                             std::string_view isSchutz,
                                             const ArticleSources& sources) {
    isSchutz_.SetAsString(isSchutz);
    ArticleList articles(sources.Articles.get(), base / "control" / "CorVaneData_system.sqlite",
                         std::move(localTitle));
    std::vector<std::string> missing;

    systemDatabaseName_ = base / "control" / "CorVaneData_system.sqlite";
    Trace().SendFmtMsg("CorVaneData_system: \"%s\"", {systemDatabaseName_.string()});
    const fs::path importDir = base / "Import";
    const fs::path pollingFile =
        platform::FindCaseInsensitive(importDir, "Polling.xml").value_or(importDir / "Polling.xml");
    Trace().SendFmtMsg("PollingFileName: \"%s\"", {pollingFile.string()});

    std::exception_ptr failure;
    try {
        std::error_code ec;
        if (fs::is_regular_file(pollingFile, ec)) {
            if (!sources.Parts) {
                throw StorageError("no reader for the parts of the host export is installed");
            }
            const std::vector<ScaffoldPart> parts =
                sources.Parts->LoadFromFile(systemDatabaseName_, pollingFile);
            // The parts of each place, in file order.
            std::map<std::tuple<int32_t, int32_t, int32_t>, std::vector<size_t>> byPlace;
            for (size_t i = 0; i < parts.size(); ++i) {
                byPlace[{parts[i].WallNo, parts[i].ColumnNo, parts[i].RowNo}].push_back(i);
            }
            // Every record of every depth collects the parts of its place.
            for (const auto& record : items_) {
                TFieldRecC& r = *record;
                const auto hit = byPlace.find({r.StripeNo, r.ColumnNo, r.LevelNo});
                if (hit == byPlace.end()) continue;
                for (const size_t i : hit->second) {
                    const ScaffoldPart& part = parts[i];
                    if (isSchutz_.IsSchutz(part.ServiceNo)) r.IsSchutz = true;
                    Article* a = articles.FindByPart(part.ManufactNo, part.SystemNo, part.Indent);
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
        SortArticles(articles.Items());
        platform::WriteFileAtomic(base / "Export" / "Artcles.csv",
                                  ArticleListText(articles.Items()));
        platform::WriteFileAtomic(base / "Export" / "MissingArtcles.txt", JoinLines(missing));
    } catch (...) {
        if (!failure) throw;
        throw StorageError(MessageOf(failure) + "; " + MessageOf(std::current_exception()));
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace bravik
