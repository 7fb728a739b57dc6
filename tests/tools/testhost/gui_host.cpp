/*
 * Starts host programs with posix_spawn and follows them to their end, either pumping this
 * process's own event loop meanwhile or playing the user who presses keys in their windows.
 * Scripted runs go from SpawnHost through the key answers to WaitForHost, which reaps the child.
 * RunServing stands apart with its own pipe and wait loop, because the display must be served
 * while the child runs. posix_spawn searches no PATH, so a command's first word must be the
 * program's path.
 */
#include "tests/tools/testhost/gui_host.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/ui/qt/qt_test_driver.h"
#include "tests/tools/testhost/x_keys.h"

extern char** environ;

namespace testhost {

// Each sum is twice a midpoint, so the limits allow 30 units sideways and 50 up or down. An inner
// 100..300 in an outer 0..440 gives 400 - 440 = -40: 20 off centre, accepted.
bool CentredOn(const platform::Rect& inner, const platform::Rect& outer) {
    const int dx = (inner.left + inner.right) - (outer.left + outer.right);
    const int dy = (inner.top + inner.bottom) - (outer.top + outer.bottom);
    return std::abs(dx) <= 60 && std::abs(dy) <= 100;
}

std::string RunServing(const std::vector<std::string>& command, int* status) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate on descriptor 1 loses close-on-exec, so the child keeps just that one end of
    // the pipe.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> all = command;
    std::vector<char*> argv;
    for (auto& w : all) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    if (spawned != 0) {
        ::close(out[0]);
        return text;
    }
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    int wstatus = 0;
    for (int i = 0; i < 3000; ++i) {
        platform::qt::testing::ProcessEvents(10);
        char buffer[256];
        // Emptied on every round, since a child facing a full pipe would block and never exit. The
        // non-blocking read ends this loop when nothing is waiting, which lets events be processed
        // again.
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
        if (::waitpid(pid, &wstatus, WNOHANG) == pid) break;
    }
    // Picks up what the child wrote between the last read and its exit.
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    ::close(out[0]);
    *status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return text;
}

pid_t SpawnHost(const std::vector<std::string>& command, const std::string& output) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // The inherited entry is left out so that the extended one below is the only one.
        if (!entry.starts_with("ASAN_OPTIONS=")) env.push_back(entry);
    }
    const char* asan = std::getenv("ASAN_OPTIONS");
    env.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":fast_unwind_on_malloc=0");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = command;
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.empty() ? "/dev/null" : output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : 0;
}

int WaitForHost(pid_t pid) {
    int status = 0;
    // 6000 rounds of 10 ms make the minute.
    for (int i = 0; i < 6000; ++i) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

int RunAnswering(const std::vector<std::string>& command, const std::vector<KeyAnswer>& answers,
                 std::string* trail, const std::string& output) {
    const pid_t pid = SpawnHost(command, output);
    if (pid == 0) return -1;
    XUser user;
    for (const KeyAnswer& answer : answers) {
        const unsigned window = user.WaitForWindow(answer.title, std::chrono::seconds(60));
        if (window == 0) {
            *trail += "[" + answer.title + " never came]";
            // Later answers are dropped, but the host is still waited for below.
            break;
        }
        // The program takes the keys once its window has the focus; a key
        // that came too early is pressed again.
        bool gone = false;
        // Ten presses with 3 seconds each give a window about 30 seconds to close.
        for (int attempt = 0; attempt < 10 && !gone; ++attempt) {
            user.PressKey(window, answer.key);
            gone = user.WaitUntilGone(window, std::chrono::seconds(3));
        }
        *trail += gone ? "[" + answer.title + " answered]" : "[" + answer.title + " stayed]";
    }
    return WaitForHost(pid);
}

}  // namespace testhost
