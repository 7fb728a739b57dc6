// The windowed companion libraries in hosts that drive them as the design
// host may: every call (load and unload too) on one worker thread, the
// library unloaded and loaded again many times, or (wrongly) a call from a
// second thread.  The user answers the windows with keys at the display
// (x_keys.h).  CORVANE_HOST_EXIT_BUILD names another build folder (a
// release build) whose host and libraries to run instead.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/qt/qt_ui.h"
#include "tests/tools/testhost/gui_host.h"
#include "tests/tools/testhost/x_keys.h"

namespace {

namespace fs = std::filesystem;
using testhost::KeyAnswer;
using ::testing::HasSubstr;

fs::path Build() {
    const char* other = std::getenv("CORVANE_HOST_EXIT_BUILD");
    return other != nullptr ? fs::path(other) : fs::path(CORVANE_BINARY_DIR);
}
std::string Host() {
    return (Build() / "bin" / "testhost_bare").string();
}
std::string Kernel() {
    return (Build() / "lib" / "liboskelkernel.so").string();
}
std::string Utility() {
    return (Build() / "lib" / "libfw_utility.so").string();
}

// A call of a host and the window the user answers for it (none: empty
// title).
struct Step {
    std::vector<std::string> call;
    KeyAnswer answer;
};
const Step kDialog{
    {"YamlDialogShow", "str:Geruest", "str:Bitte pruefen", "str:--- !ruby/object:Foo\na: 1\n", "0"},
    {"Geruest", testhost::kKeyReturn}};
const Step kBox{{"MyBox", "0", "str:Weiter?", "str:Frage", "4"}, {"Frage ", testhost::kKeyReturn}};

// The host's command line for `steps` and the answers the user gives.
void AddSteps(const std::vector<Step>& steps, std::vector<std::string>& command,
              std::vector<KeyAnswer>& answers) {
    for (size_t i = 0; i < steps.size(); ++i) {
        if (i > 0) command.push_back("--and");
        command.insert(command.end(), steps[i].call.begin(), steps[i].call.end());
        if (!steps[i].answer.title.empty()) answers.push_back(steps[i].answer);
    }
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Keeps every core of the machine busy while it lives (the window system
// answers late then), at the lowest priority.
class MachineLoad {
public:
    MachineLoad() {
        const unsigned n = std::max(2u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < n; ++i) {
            threads_.emplace_back([this] {
                ::nice(19);
                std::uint64_t spin = 0;
                while (!stop_.load(std::memory_order_relaxed)) spin = spin * 31 + 7;
                sink_ += spin;
            });
        }
    }
    ~MachineLoad() {
        stop_ = true;
        for (auto& t : threads_) t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> sink_{0};
    std::vector<std::thread> threads_;
};

TEST(WorkerThreadHost, EndsCleanlyAfterDialogBoxAndProgressWindow) {
    // Load, calls and (or not) unload on one worker thread; the main thread
    // then ends the process: status 0 under the sanitizers.  The progress
    // window is left open, so the library ends it itself.
    if (!platform::qt::DisplayReachable()) GTEST_SKIP() << "no display reachable";
    const Step progress{{"ProgressSimpleStart", "str:Laden", "10", "1"}, {}};
    const Step step{{"ProgressSimpleStep", "5"}, {}};
    const std::vector<std::pair<std::string, std::vector<Step>>> runs = {
        {Kernel(), {kDialog, kBox, kDialog}},
        {Utility(), {progress, step}},
    };
    for (const auto& [library, steps] : runs) {
        for (const bool exitLoaded : {true, false}) {
            std::vector<std::string> command = {Host(), "--fetch", "none", "--worker"};
            if (exitLoaded) command.push_back("--exit-loaded");
            command.push_back(library);
            std::vector<KeyAnswer> answers;
            AddSteps(steps, command, answers);
            std::string trail;
            EXPECT_EQ(testhost::RunAnswering(command, answers, &trail), 0)
                << fs::path(library).filename() << (exitLoaded ? " left loaded" : " unloaded")
                << ": " << trail;
        }
    }
}

TEST(ReloadingHost, TwentyUnloadLoadShowCyclesWhileTheMachineIsBusy) {
    // A box, then twenty times: unload, load, a dialog the user confirms.
    // The library makes and ends the toolkit each time, on the main thread
    // and on a worker.
    if (!platform::qt::DisplayReachable()) GTEST_SKIP() << "no display reachable";
    const MachineLoad load;
    for (const bool worker : {false, true}) {
        std::vector<std::string> command = {Host(), "--fetch", "none"};
        if (worker) command.push_back("--worker");
        command.push_back(Kernel());
        std::vector<Step> steps = {kBox};
        for (int i = 0; i < 20; ++i) {
            steps.push_back({{"@reload"}, {}});
            steps.push_back(kDialog);
        }
        std::vector<KeyAnswer> answers;
        AddSteps(steps, command, answers);
        std::string trail;
        EXPECT_EQ(testhost::RunAnswering(command, answers, &trail), 0)
            << (worker ? "worker: " : "main thread: ") << trail;
    }
}

// A display of this test's own that resets whenever its last client leaves
// (as an X server started without -noreset does); its name, empty when no
// server could be started.
class ResettingDisplay {
public:
    ResettingDisplay() {
        for (int n = 200; n < 260 && name_.empty(); ++n) {
            if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
                fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
                continue;
            server_ = testhost::SpawnHost({"/usr/bin/Xvfb", ":" + std::to_string(n), "-nolisten",
                                           "tcp", "-screen", "0", "1280x1024x24"});
            if (server_ == 0) return;
            for (int i = 0; i < 400; ++i) {
                if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) {
                    name_ = ":" + std::to_string(n);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
            if (name_.empty()) return;
        }
    }
    ~ResettingDisplay() {
        if (server_ == 0) return;
        ::kill(server_, SIGTERM);
        testhost::WaitForHost(server_);
    }
    const std::string& Name() const { return name_; }

private:
    pid_t server_ = 0;
    std::string name_;
};

TEST(ReloadingHost, ToolkitMadeAgainOnADisplayThatResets) {
    // Each unload ends the library's toolkit, the display's last client:
    // the server resets and refuses connections for a moment.  The next
    // load still finds it (no "could not connect" abort), twenty times.
    if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "no Xvfb";
    const MachineLoad load;
    const ResettingDisplay display;
    ASSERT_FALSE(display.Name().empty());
    std::vector<std::string> command = {
        "/usr/bin/env", "DISPLAY=" + display.Name(), Host(), "--fetch", "none", Kernel()};
    for (int i = 0; i <= 20; ++i) {
        if (i > 0) command.insert(command.end(), {"@reload", "--and"});
        command.insert(command.end(), {"PrintFormShow", "str:Vorschau", "--and", "PrintFormHide"});
        if (i < 20) command.push_back("--and");
    }
    const fs::path out = fs::current_path() / "resetting_display.txt";
    EXPECT_EQ(testhost::WaitForHost(testhost::SpawnHost(command, out.string())), 0) << ReadAll(out);
}

TEST(SecondThreadCall, GetsAClearErrorOrTheSafeAnswer) {
    // The toolkit runs on the main thread (a box answered there); a dialog
    // and a progress window asked from another thread fail with a clear
    // error at once, and a Yes/No box from it answers No unseen.
    if (!platform::qt::DisplayReachable()) GTEST_SKIP() << "no display reachable";
    const fs::path out = fs::current_path() / "second_thread.txt";
    struct Run {
        std::string library;
        std::vector<Step> steps;
        std::vector<std::string> printed;  // what the host prints, in order
    };
    const Step first{{"MyBox", "0", "str:Erst", "str:Frage", "0"},
                     {"Frage ", testhost::kKeyReturn}};
    std::vector<std::string> dialogThere = {"@thread"};
    dialogThere.insert(dialogThere.end(), kDialog.call.begin(), kDialog.call.end());
    std::vector<std::string> boxThere = {"@thread"};
    boxThere.insert(boxThere.end(), kBox.call.begin(), kBox.call.end());
    const std::string refused =
        "called on another thread than the one that shows the library's "
        "windows, nothing is shown";
    const Run runs[] = {
        {Kernel(),
         {first, {dialogThere, {}}, {boxThere, {}}},
         {"1\n", "YamlDialogShow: " + refused, "\n7\n"}},
        {Utility(),
         {{{"ProgressSimpleStart", "str:Laden", "10", "1"}, {}},
          {{"@thread", "ProgressSimpleStep", "5"}, {}},
          {{"ProgressSimpleStop"}, {}}},
         {"ProgressSimpleStep: " + refused, "\n2\n"}},
    };
    for (const Run& run : runs) {
        std::vector<std::string> command = {Host(), "--fetch", "none", run.library};
        std::vector<KeyAnswer> answers;
        AddSteps(run.steps, command, answers);
        std::string trail;
        // One call gave an error text: status 3.
        EXPECT_EQ(testhost::RunAnswering(command, answers, &trail, out.string()), 3) << trail;
        const std::string printed = ReadAll(out);
        size_t at = 0;
        for (const std::string& part : run.printed) {
            const size_t found = printed.find(part, at);
            EXPECT_NE(found, std::string::npos) << part << " in\n" << printed;
            if (found != std::string::npos) at = found + part.size();
        }
    }
}

}  // namespace
