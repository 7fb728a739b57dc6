// The entry of every test program.  Each run gets a scratch folder of its
// own below the folder CTest starts it in, and CORVANE_HOME inside it: CTest
// runs the tests of one program in parallel, one process per test, and files
// a test writes by a fixed name (a database, a registry value, a log) must
// never meet those of another test.  The folder is removed when every test
// of the run passed and kept for a look when one failed.
//
// A windows' test (CORVANE_OWN_DISPLAY set by its label) given a display
// gets an X server of its own: windows of tests running at the same time
// would otherwise lie over each other, in screenshots read back from the
// screen and under the mouse.
#include <gmock/gmock.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

namespace {

// The private X server of this run; 0 when there is none.
pid_t g_xserver = 0;

void StopOwnDisplay() {
    if (g_xserver <= 0) return;
    kill(g_xserver, SIGTERM);
    int status = 0;
    waitpid(g_xserver, &status, 0);
    g_xserver = 0;
}

// Starts Xvfb on a free display number and points DISPLAY at it; leaves
// DISPLAY as it is when no server can be started.
void StartOwnDisplay() {
    const char* wanted = std::getenv("CORVANE_OWN_DISPLAY");
    const char* display = std::getenv("DISPLAY");
    if (wanted == nullptr || *wanted != '1' || display == nullptr || *display == '\0') return;
    const char* xvfb = "/usr/bin/Xvfb";
    if (access(xvfb, X_OK) != 0) return;
    namespace fs = std::filesystem;
    // Numbers above those of the test script's and a person's servers,
    // starting from the process id so that parallel tests rarely meet.
    const int first = 200 + static_cast<int>(getpid() % 700);
    for (int k = 0; k < 700; ++k) {
        const int n = 200 + (first - 200 + k) % 700;
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        std::error_code ec;
        if (fs::exists(lock, ec) || fs::exists(socket, ec)) continue;
        const std::string name = ":" + std::to_string(n);
        // -noreset: the server stays up when its last client leaves.
        char* args[] = {const_cast<char*>(xvfb), const_cast<char*>(name.c_str()),
                        const_cast<char*>("-screen"), const_cast<char*>("0"),
                        const_cast<char*>("1280x1024x24"), const_cast<char*>("-nolisten"),
                        const_cast<char*>("tcp"), const_cast<char*>("-noreset"), nullptr};
        const pid_t pid = fork();
        if (pid < 0) return;
        if (pid == 0) {
            // The server ends with this test even when the test crashes.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) {
                dup2(null, 1);
                dup2(null, 2);
            }
            execv(xvfb, args);
            _exit(127);
        }
        // Up when its socket is there and it still runs a moment later (a
        // server that lost the number to another gives up at once).
        bool up = false;
        for (int i = 0; i < 100 && !up; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) break;
            up = fs::exists(socket, ec);
            if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            int status = 0;
            up = waitpid(pid, &status, WNOHANG) == 0;
        }
        if (!up) {
            kill(pid, SIGTERM);
            int status = 0;
            waitpid(pid, &status, 0);
            continue;
        }
        g_xserver = pid;
        setenv("DISPLAY", name.c_str(), 1);
        std::atexit(StopOwnDisplay);
        return;
    }
}

}  // namespace

// A test program run on its own (ctest without scripts/test.sh) keeps the
// sanitizer setting the test script gives every process: the leak check's
// tracer of g++ 12's runtime otherwise crashes now and then at exit on a
// dynamic TLS block it misreads (see scripts/test.sh).
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    StartOwnDisplay();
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
