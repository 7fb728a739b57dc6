#include "tests/tools/testhost/gui_host.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/ui/qt/qt_test_driver.h"

extern char** environ;

namespace testhost {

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
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
        if (::waitpid(pid, &wstatus, WNOHANG) == pid) break;
    }
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    ::close(out[0]);
    *status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return text;
}

}  // namespace testhost
