// Control of the main program through libfw_utility.so as the design host
// drives it, against the real `tekrin --hidden`: finding, starting, hiding,
// commanding and ending it, settings handed over in the registry, failures
// reported through GetError, and programs that are only called "tekrin" (or
// run for another CORVANE_HOME) left alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/debug_output.h"
#include "common/exception.h"
#include "common/process/process_tool.h"
#include "platform/base/files.h"
#include "platform/ipc/endpoint.h"
#include "platform/ipc/process.h"
#include "platform/registry/registry.h"
#include "tools/testhost/host_library.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::Hive;
using platform::Registry;
using testhost::CallResult;
using testhost::HostLibrary;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kSettings = "Software\\Fernwald\\corvane\\Settings";

fs::path BuiltProgram(const char* name) {
    return fs::path(CORVANE_BINARY_DIR) / "bin" / name;
}

std::string Slurp(const fs::path& file) {
    return platform::ReadFile(file).value_or("");
}

// Waits until check() holds; the program under the sanitizers may take a
// few seconds to start or end.
template <class Check>
bool Eventually(Check check, std::chrono::milliseconds limit = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!check()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

std::optional<std::string> Setting(const char* name) {
    return Registry::ReadString(Hive::CurrentUser, kSettings, name);
}

class TekrinControl : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::current_path() / "control" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        install_ = dir_ / "install";
        fs::create_directories(install_);
        // The installed program: <InstallPath2020>/tekrin, the built one.
        fs::create_symlink(BuiltProgram("tekrin"), install_ / "tekrin");
        Registry::EnsureStore();
        Registry::DeleteKey(kSettings);
    }
    void TearDown() override {
        library_.reset();
        for (auto& process : started_) process.Terminate(10s);
        Registry::DeleteKey(kSettings);
    }

    HostLibrary& Library() {
        if (!library_)
            library_ = std::make_unique<HostLibrary>(fs::path(CORVANE_BINARY_DIR) /
                                                     "lib/libfw_utility.so");
        return *library_;
    }
    CallResult Call(std::string_view name, const std::vector<testhost::Arg>& args = {}) {
        return Library().CallAndFetch(name, args);
    }
    std::string Ok(std::string_view name, const std::vector<testhost::Arg>& args = {}) {
        const CallResult r = Call(name, args);
        EXPECT_GT(r.code, 0) << name << ": " << r.text;
        return r.text;
    }
    std::string Error(std::string_view name, const std::vector<testhost::Arg>& args = {}) {
        const CallResult r = Call(name, args);
        EXPECT_LT(r.code, 0) << name << " answered " << r.text;
        return r.text;
    }

    // Starts a program the test owns (ended in TearDown).
    platform::ProcessHandle& Start(const fs::path& program, std::vector<std::string> args) {
        platform::SpawnOptions options;
        options.program = program;
        options.arguments = std::move(args);
        started_.push_back(platform::ProcessHandle::Spawn(options));
        return started_.back();
    }
    static std::optional<platform::EndpointInfo> WindowOf(int32_t pid) {
        return platform::WaitForEndpointOfProcess(pid, 30s, [](const platform::EndpointInfo& i) {
            return i.title.find("TEKRIN") != std::string::npos;
        });
    }
    // The processes running the installed program for this test's
    // CORVANE_HOME (tests running at the same time have homes of their own).
    std::vector<int32_t> Installed() const {
        const std::string home = std::string("CORVANE_HOME=") + std::getenv("CORVANE_HOME");
        std::vector<int32_t> pids;
        for (const auto& p : platform::FindProcessesRunning(install_ / "tekrin")) {
            std::string environment = Slurp(fs::path("/proc") / std::to_string(p.pid) / "environ");
            std::replace(environment.begin(), environment.end(), '\0', '\n');
            if (("\n" + environment).find("\n" + home + "\n") != std::string::npos)
                pids.push_back(p.pid);
        }
        return pids;
    }
    std::string Log() const { return Slurp(install_ / "VelmLog.txt"); }
    bool LogHas(const std::string& text) const {
        return Eventually([&] { return Log().find(text) != std::string::npos; });
    }

    fs::path dir_;
    fs::path install_;
    std::unique_ptr<HostLibrary> library_;
    std::list<platform::ProcessHandle> started_;  // references stay valid
};

TEST_F(TekrinControl, FindsCommandsHidesEndsAndStartsTheMainProgram) {
    const fs::path trace = dir_ / "trace.log";
    ::setenv("CORVANE_TRACE_FILE", trace.c_str(), 1);
    Registry::WriteDword(common::kDebugOutputKey, "IsSilent_fw_utility", 0);
    Library();
    // The settings as the host hands them over.
    EXPECT_EQ(Ok("SetInstallPath", {install_.string() + "/"}), "OK");
    std::string windowsInstall = install_.string();
    std::replace(windowsInstall.begin(), windowsInstall.end(), '/', '\\');
    EXPECT_EQ(Setting("InstallPath2020"), windowsInstall);
    EXPECT_EQ(Ok("SetLanguage", {"de-DE"}), "OK");
    EXPECT_EQ(Setting("Language"), "de-DE");

    // Nothing runs yet.
    EXPECT_EQ(Error("SendTekrinCommand", {1}), "TEKRIN is not running");

    // A hidden program started by the host itself (with its log) is found,
    // not started twice; it stays hidden and answers.
    platform::ProcessHandle& own = Start(install_ / "tekrin", {"--hidden", "/D"});
    const auto window = WindowOf(own.Pid());
    ASSERT_TRUE(window) << Log();
    EXPECT_TRUE(window->hidden);
    EXPECT_EQ(window->title, "TEKRIN");
    EXPECT_EQ(Ok("ExecuteTekrin", {"", 0}), "OK");
    EXPECT_EQ(Installed(), std::vector<int32_t>{own.Pid()});
    EXPECT_FALSE(Setting("CorVaneSqliteName"));  // empty path and mode 0: nothing written
    EXPECT_TRUE(LogHas("Hauptfenster bleibt verborgen (WM_SHOWWINDOW 0)")) << Log();

    // The polling command reaches the program's command routing with its
    // value (the program then serves the project its polling file names, see
    // the exchange tests; here there is none), and nothing breaks.
    EXPECT_EQ(Ok("SendTekrinCommand", {7}), "OK");
    EXPECT_TRUE(LogHas("Befehl 32873 (7) vom Hauptfenster-Endpunkt")) << Log();
    EXPECT_EQ(Ok("SendTekrinCommand", {8}), "OK");
    EXPECT_TRUE(LogHas("Befehl 32873 (8)")) << Log();
    EXPECT_TRUE(own.IsRunning());

    // Ending: SIGTERM, and the program ends cleanly.
    EXPECT_EQ(Ok("KillTekrin"), "OK");
    EXPECT_EQ(own.Wait(10s), 0);
    EXPECT_TRUE(LogHas("Programmende (0)")) << Log();
    EXPECT_TRUE(Installed().empty());
    EXPECT_EQ(Ok("KillTekrin"), "OK");
    // The kept window is gone with its program: the command is refused.
    EXPECT_EQ(Error("SendTekrinCommand", {9}), "TEKRIN is not answer");

    // New settings: written ('/' as '\'), and a program started by the
    // library, hidden.
    EXPECT_EQ(Ok("ExecuteTekrin", {"C:/data/x.sqlite", 2}), "OK");
    EXPECT_EQ(Setting("CorVaneSqliteName"), "C:\\data\\x.sqlite");
    EXPECT_EQ(Registry::ReadDword(Hive::CurrentUser, kSettings, "CorVaneMode"), 2u);
    const auto running = Installed();
    ASSERT_EQ(running.size(), 1u);
    const auto started = WindowOf(running[0]);
    ASSERT_TRUE(started);
    EXPECT_TRUE(started->hidden);
    EXPECT_EQ(Ok("SendTekrinCommand", {3}), "OK");
    // The same settings again: the program stays.
    EXPECT_EQ(Ok("ExecuteTekrin", {"C:/data/x.sqlite", 2}), "OK");
    EXPECT_EQ(Installed(), running);
    // Unloading the library ends the program it started.
    library_.reset();
    EXPECT_TRUE(Eventually([&] { return Installed().empty(); }));

    ::unsetenv("CORVANE_TRACE_FILE");
    Registry::DeleteValue(common::kDebugOutputKey, "IsSilent_fw_utility");
    const std::string lines = Slurp(trace);
    for (const std::string& line : std::vector<std::string>{
             "> SetInstallpath", "Installpath: " + windowsInstall, "> SetLanguage",
             "Language=\"de-DE\"", "> SendTekrinCommand", "Error:TEKRIN is not running",
             "> ExecuteTekrin", "> ProcessTool.ExecuteTekrin", "< ProcessTool.ExecuteTekrin PID: ",
             "CorVaneSqliteName=\"C:\\data\\x.sqlite\"", "> KillTekrin"}) {
        EXPECT_THAT(lines, HasSubstr(line));
    }
}

TEST_F(TekrinControl, ProgramsOnlyCalledTekrinAreNeverTouched) {
    Registry::WriteString(kSettings, "InstallPath2020", install_.string());
    // A program of another name under the name "tekrin", with a window
    // titled like the main program's; it writes down every message.
    fs::create_directories(dir_ / "other");
    fs::copy_file(BuiltProgram("oskel_peer"), dir_ / "other" / "tekrin");
    const fs::path impostorLog = dir_ / "impostor.log";
    ::setenv("OSKEL_PEER_LOG", impostorLog.c_str(), 1);
    platform::ProcessHandle& impostor = Start(dir_ / "other" / "tekrin", {});
    ::unsetenv("OSKEL_PEER_LOG");
    ASSERT_TRUE(WindowOf(impostor.Pid()));
    // The installed program itself, but of another CORVANE_HOME.
    const std::string home = std::getenv("CORVANE_HOME");
    const fs::path otherHome = dir_ / "other-home";
    fs::create_directories(otherHome);
    ::setenv("CORVANE_HOME", otherHome.c_str(), 1);
    platform::ProcessHandle& foreign = Start(install_ / "tekrin", {"--hidden"});
    ::setenv("CORVANE_HOME", home.c_str(), 1);
    ASSERT_TRUE(Eventually([&] {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(otherHome / "run", ec))
            if (entry.path().extension() == ".info") return true;
        return false;
    }));

    EXPECT_EQ(Error("SendTekrinCommand", {1}), "TEKRIN is not running");
    EXPECT_EQ(Ok("ExecuteTekrin", {"", 0}), "OK");
    const auto running = Installed();
    ASSERT_EQ(running.size(), 1u);  // started, neither of the others taken
    EXPECT_NE(running[0], foreign.Pid());
    EXPECT_EQ(Ok("SendTekrinCommand", {1}), "OK");
    EXPECT_EQ(Ok("KillTekrin"), "OK");
    EXPECT_TRUE(Eventually([&] { return Installed().empty(); }));
    EXPECT_TRUE(impostor.IsRunning());
    EXPECT_TRUE(foreign.IsRunning());
    library_.reset();
    EXPECT_TRUE(impostor.IsRunning());
    EXPECT_TRUE(foreign.IsRunning());
    EXPECT_EQ(Slurp(impostorLog), "");  // never hidden, never commanded
}

TEST_F(TekrinControl, FailedStartsAreReported) {
    Registry::WriteString(kSettings, "InstallPath2020", install_.string());
    fs::remove(install_ / "tekrin");
    struct Case {
        const char* script;  // the program file's text
        mode_t mode;
        const char* error;
    };
    const Case cases[] = {
        {"#!/bin/sh\nexit 3\n", 0755, "TEKRIN ended during its start (exit code 3)"},
        {"#!/bin/sh\nexit 0\n", 0644, "TEKRIN cannot be started: "},
    };
    for (const Case& c : cases) {
        fs::remove(install_ / "tekrin");
        std::ofstream(install_ / "tekrin") << c.script;
        ::chmod((install_ / "tekrin").c_str(), c.mode);
        const std::string error = Error("ExecuteTekrin", {"", 0});
        EXPECT_THAT(error, HasSubstr(c.error));
        EXPECT_NE(error, "OK");
    }
    EXPECT_EQ(Error("SendTekrinCommand", {1}), "TEKRIN is not running");
}

// The waits of the tool are bounded: a program that never opens its window
// is ended and reported.
TEST_F(TekrinControl, AProgramThatOpensNoWindowIsEndedAfterTheWait) {
    Registry::WriteString(kSettings, "InstallPath2020", install_.string());
    fs::remove(install_ / "tekrin");
    const fs::path pidFile = dir_ / "pid";
    std::ofstream(install_ / "tekrin")
        << "#!/bin/sh\necho $$ > '" << pidFile.string() << "'\nexec sleep 60\n";
    ::chmod((install_ / "tekrin").c_str(), 0755);
    common::TProcessTool tool;
    tool.StartTimeout = 300ms;
    tool.EndGrace = 2s;
    try {
        tool.ExecuteTekrin(true);
        ADD_FAILURE() << "the start was reported as done";
    } catch (const common::Exception& e) {
        EXPECT_STREQ(e.what(), "TEKRIN did not open its window within 1 s");
    }
    EXPECT_FALSE(tool.HasKeptProcess());
    const std::string pid = Slurp(pidFile);
    ASSERT_FALSE(pid.empty());
    EXPECT_FALSE(fs::exists(fs::path("/proc") / pid.substr(0, pid.find('\n'))));
}

}  // namespace
