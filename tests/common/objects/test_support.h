// Shared pieces of the business-object tests: a scratch folder per test, the
// built system database, and the boxes shown while a test runs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/debug_output.h"
#include "platform/base/files.h"
#include "platform/db/database.h"
#include "platform/ui/message_box.h"

namespace objects_test {

// The trace channel stays quiet in these tests (tests that look at trace
// lines switch it on themselves).
inline const bool kQuietTrace = [] {
    common::TheDebugOutput().SetIsSilent(true);
    return true;
}();

namespace fs = std::filesystem;

// The system database built from data/system.
inline fs::path SystemDb() {
    return fs::path(CORVANE_BINARY_DIR) / "data" / "system.db";
}
inline fs::path DynamicDb() {
    return fs::path(CORVANE_BINARY_DIR) / "data" / "dynamic.db";
}
inline fs::path CatalogueDb() {
    return fs::path(CORVANE_BINARY_DIR) / "data" / "catalogue.db";
}

// A fresh folder for the running test (removed when the test passed) and a
// headless message-box backend that records the boxes.
class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        dir_ = fs::current_path() / "scratch" / name;
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir_);
    }

    fs::path Path(const std::string& name) const { return dir_ / name; }

    // A copy of the built system database that the test may change.
    fs::path CopyOfSystemDb() const {
        const fs::path copy = dir_ / "system.sqlite";
        fs::copy_file(SystemDb(), copy, fs::copy_options::overwrite_existing);
        return copy;
    }

    void Write(const fs::path& file, const std::string& text) const {
        platform::WriteFileAtomic(file, text);
    }

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : boxes_->Shown()) texts.push_back(box.text);
        return texts;
    }

    static int64_t RowCount(const fs::path& db, const std::string& table) {
        platform::Database connection = platform::Database::Open(db, platform::OpenMode::ReadOnly);
        return connection.QueryValue("select count(*) from " + platform::QuoteIdentifier(table))
            ->AsInteger();
    }

    fs::path dir_;
    platform::ScopedHeadlessMessageBoxes boxes_;
};

}  // namespace objects_test
