// Helpers of the result-storage tests: reported records, an install tree in
// a fresh per-test home, and stand-ins for the parts reader and the article
// table.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/base/files.h"
#include "rigging/bravik.h"
#include "rigging/storage/article_sources.h"
#include "rigging/storage/field_store.h"
#include "tests/platform/registry/registry_test_support.h"

namespace storagetest {

namespace fs = std::filesystem;

// A reported field record with its keys; measures and letters are set by
// the caller where they matter.
inline TFieldRec Field(int32_t stripe, int32_t depth, int32_t column, int32_t level) {
    TFieldRec r{};
    r.StripeNo = stripe;
    r.DepthNo = depth;
    r.ColumnNo = column;
    r.LevelNo = level;
    return r;
}

inline TCompRec Comp(int32_t stripe, int32_t depth, int32_t column, int32_t level,
                     int32_t serviceNo = 0) {
    TCompRec c{};
    c.StripeNo = stripe;
    c.DepthNo = depth;
    c.ColumnNo = column;
    c.LevelNo = level;
    c.ServiceNo = serviceNo;
    return c;
}

inline std::string ReadText(const fs::path& file) {
    const auto bytes = platform::ReadFile(file);
    if (!bytes) throw std::runtime_error("cannot read " + file.string());
    return *bytes;
}

inline void WriteText(const fs::path& file, std::string_view text) {
    platform::WriteFileAtomic(file, text);
}

inline std::string Golden(std::string_view name) {
    return ReadText(fs::path(CORVANE_SOURCE_DIR) / "tests/golden/rigging/storage" / name);
}

// Walls by number for Analyse.
class Walls {
public:
    Walls& Add(int32_t no, TRecPoint begin, TRecPoint end, std::optional<TRecPoint> centre = {}) {
        walls_[no] = bravik::WallLine{begin, end, centre.value_or(begin)};
        return *this;
    }
    bravik::WallLookup Lookup() const {
        return [this](int32_t no) -> std::optional<bravik::WallLine> {
            const auto hit = walls_.find(no);
            if (hit == walls_.end()) return std::nullopt;
            return hit->second;
        };
    }

private:
    std::map<int32_t, bravik::WallLine> walls_;
};

// The parts of the export as the test gives them; throws when told to.
class FakeParts : public bravik::ScaffoldPartReader {
public:
    std::vector<bravik::ScaffoldPart> Parts;
    std::string Failure;  // thrown when not empty
    int Calls = 0;
    fs::path LastDatabase;

    std::vector<bravik::ScaffoldPart> LoadFromFile(const fs::path& database,
                                                   const fs::path&) override {
        ++Calls;
        LastDatabase = database;
        if (!Failure.empty()) throw std::runtime_error(Failure);
        return Parts;
    }
};

// An article table keyed by manufacturer, system and part; a part named in
// FailOn makes the lookup throw (a database that cannot be read).
class FakeArticles : public bravik::ArticleSource {
public:
    std::map<std::tuple<int32_t, int32_t, std::string>, bravik::Article> Table;
    std::string FailOn;
    int Calls = 0;
    std::string LastTitle;

    void Put(const bravik::Article& a) { Table[{a.ManufactNo, a.SystemNo, a.Part}] = a; }

    std::optional<bravik::Article> FindByPart(const fs::path&, std::string& localTitle,
                                              int32_t manufactNo, int32_t systemNo,
                                              const std::string& part) override {
        ++Calls;
        LastTitle = localTitle;
        if (part == FailOn) throw std::runtime_error("article database cannot be read");
        const auto hit = Table.find({manufactNo, systemNo, part});
        if (hit == Table.end()) return std::nullopt;
        return hit->second;
    }
};

inline bravik::ScaffoldPart Part(std::string indent, int32_t wall, int32_t column, int32_t row,
                                 int32_t serviceNo = 116) {
    bravik::ScaffoldPart p;
    p.Indent = std::move(indent);
    p.ManufactNo = 1;
    p.SystemNo = 2;
    p.ServiceNo = serviceNo;
    p.WallNo = wall;
    p.ColumnNo = column;
    p.RowNo = row;
    return p;
}

// A fresh home (registry) and an install tree below it with the folders
// Designer, Import, Export and control.
class InstallTest : public testsupport::FreshHome {
protected:
    void SetUp() override {
        FreshHome::SetUp();
        base_ = home_ / "install";
        for (const char* dir : {"Designer", "Import", "Export", "control"}) {
            fs::create_directories(base_ / dir);
        }
    }
    fs::path Import(std::string_view name) const { return base_ / "Import" / name; }
    fs::path Export(std::string_view name) const { return base_ / "Export" / name; }
    void PollProject(std::string_view firstLine) {
        WriteText(base_ / "Designer" / "Polling_export.txt", std::string(firstLine) + "\r\n");
    }

    fs::path base_;
};

}  // namespace storagetest
