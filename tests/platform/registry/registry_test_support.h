// A fresh CORVANE_HOME per test, so each test starts with empty hives.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace testsupport {

class FreshHome : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::current_path() / "home-XXXXXX").string();
        // mkdtemp writes the unique name into the buffer of tmpl itself, so home_ can be taken
        // from it only after this call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        home_ = tmpl;
        const char* old = getenv("CORVANE_HOME");
        old_home_ = old ? old : "";
        setenv("CORVANE_HOME", home_.c_str(), 1);
    }
    void TearDown() override {
        setenv("CORVANE_HOME", old_home_.c_str(), 1);
        std::error_code ec;
        // The error_code overload reports failure without throwing, so a leftover directory does
        // not fail the test.
        std::filesystem::remove_all(home_, ec);
    }
    std::filesystem::path home_;

private:
    std::string old_home_;
};

}  // namespace testsupport
