// Helpers of the result-storage tests: reported records, walls, an install
// tree in a fresh per-test home with a small system database, and the
// program's export for the design host.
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
#include "platform/base/numbers.h"
#include "platform/db/database.h"
#include "rigging/bravik.h"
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

// An article of the test's system database (manufacturer 1).
struct TestArticle {
    std::string part;  // the part name of the export
    std::string number;
    std::string text;  // "de-DE"
    int32_t system = 2;
    int32_t group1 = 0;
    int32_t group2 = 0;
    double weight = 0;
    double time = 0;  // seconds
    double price = 0;
};

// A system database with the shipped schema and the given articles.
inline void MakeSystemDb(const fs::path& file, const std::vector<TestArticle>& articles) {
    platform::Database db = platform::Database::Open(file, platform::OpenMode::ReadWriteCreate);
    db.Exec("begin");
    db.ExecScript(ReadText(fs::path(CORVANE_SOURCE_DIR) / "data/system/00_schema.sql"));
    for (const TestArticle& a : articles) {
        db.Exec(
            "insert into Articles (Manufact_No, System_No, Part, Group_No1, Group_No2, "
            "Article_No, Time, Weight, Price) values (1, ?, ?, ?, ?, ?, ?, ?, ?)",
            {a.system, a.part, a.group1, a.group2, a.number, a.time, a.weight, a.price});
        db.Exec(
            "insert or replace into Language (Article_No, Manufact_No, \"de-DE\") "
            "values (?, 1, ?)",
            {a.number, a.text});
    }
    db.Exec("commit");
}

// One part of the program's export: its place and its name.
struct ExportPart {
    int32_t wall, column, row;
    std::string name;
    int32_t serviceNo = 116;
    int32_t system = 2;
};

// The export for the design host, each part in a stripe of its own
// (manufacturer 1).
inline std::string PollingXml(const std::vector<ExportPart>& parts) {
    std::string xml = "<?xml version=\"1.0\"?>\n<Tekrin>\n";
    for (const ExportPart& p : parts) {
        xml += platform::DelphiFormat(
            "<Stripe Stripe_No=\"%d\" Related_Wall=\"%d\" Manufact_No=\"1\" System_No=\"%d\">"
            "<Scaffold><Depth index=\"0\"><Column index=\"%d\"><Level index=\"%d\" Z=\"0.3\">"
            "<Component Service_No=\"%d\"><Article name=\"%s\"/></Component></Level></Column>"
            "</Depth></Scaffold></Stripe>\n",
            {p.wall, p.wall, p.system, p.column, p.row, p.serviceNo, p.name});
    }
    return xml + "</Tekrin>\n";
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
    fs::path SystemDb() const { return base_ / "control" / "CorVaneData_system.sqlite"; }
    fs::path Import(std::string_view name) const { return base_ / "Import" / name; }
    fs::path Export(std::string_view name) const { return base_ / "Export" / name; }
    void PollProject(std::string_view firstLine) {
        WriteText(base_ / "Designer" / "Polling_export.txt", std::string(firstLine) + "\r\n");
    }

    fs::path base_;
};

}  // namespace storagetest
