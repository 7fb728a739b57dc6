// A small catalogue database built for each test from the shipped schema,
// and the clean-up that closes every table the test left open (the library
// keeps its open tables process-wide).
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace catalogue_test {

// Runs `sql` on the database file `path` (created when missing).
void Execute(const std::string& path, const std::string& sql);

// Closes whatever table each reader holds.
void CloseAllTables();

class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The folder of this test and its catalogue file.
    std::string dir_;
    std::string db_;
};

}  // namespace catalogue_test
