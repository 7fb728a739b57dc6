// The entry of every test program.  Each run gets a scratch folder of its
// own below the folder CTest starts it in, and CORVANE_HOME inside it: CTest
// runs the tests of one program in parallel, one process per test, and files
// a test writes by a fixed name (a database, a registry value, a log) must
// never meet those of another test.  The folder is removed when every test
// of the run passed and kept for a look when one failed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    // Tests find the sources and the built data through these two.
    setenv("CORVANE_SOURCE_DIR", CORVANE_SOURCE_DIR_PATH, 1);
    setenv("CORVANE_BINARY_DIR", CORVANE_BINARY_DIR_PATH, 1);
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string tmpl = (fs::current_path(ec) / "run-XXXXXX").string();
    if (ec || mkdtemp(tmpl.data()) == nullptr) {
        std::perror("test scratch folder");
        return 2;
    }
    const fs::path scratch = tmpl;
    fs::create_directories(scratch / "home", ec);
    if (ec || chdir(scratch.c_str()) != 0) {
        std::perror("test scratch folder");
        return 2;
    }
    setenv("CORVANE_HOME", (scratch / "home").c_str(), 1);
    const int rc = RUN_ALL_TESTS();
    if (rc == 0) {
        if (chdir(scratch.parent_path().c_str()) == 0) fs::remove_all(scratch, ec);
    }
    return rc;
}
