// The program's main endpoint: in this process on the headless backend (the
// test thread is the UI thread and pumps the queue), with windows and
// hidden, and the built program ended through its endpoint.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/doc/log_file.h"
#include "app/frame/main_frame.h"
#include "app/frame/velm_app.h"
#include "app/shell/main_endpoint.h"
#include "platform/base/files.h"
#include "platform/ipc/endpoint.h"
#include "platform/ipc/process.h"
#include "platform/registry/registry.h"
#include "platform/ui/frame.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::Registry;
using tekrin_shell::MainEndpoint;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kSettingsKeyName = "Software\\Fernwald\\corvane\\Settings";
constexpr platform::CommandId kProbeCommand = 40123;

// The application with one more command, to see what arrives with it.
class ProbeApp : public CVELMApp {
public:
    using CVELMApp::CVELMApp;
    void MapProbe(std::function<void(const platform::Command&)> handler) {
        MapCommand(kProbeCommand, std::move(handler));
    }
};

class MainEndpointTest : public ::testing::Test {
protected:
    void SetUp() override {
        install_ = fs::current_path() / "endpoint" /
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(install_);
        fs::create_directories(install_);
        for (const char* f : {"CALCULAT.INI", "LIFTS.INI", "LANGUAGE.INI", "standard.tks"})
            fs::copy_file(fs::path(CORVANE_SOURCE_DIR) / "data/install" / f, install_ / f);
        Registry::EnsureStore();
        Registry::WriteString(kSettingsKeyName, "InstallPath2020", install_.string());
    }
    void TearDown() override {
        if (app_) app_->ExitInstance();
        app_.reset();
        g_Log.Close();
        Registry::DeleteKey(kSettingsKeyName);
    }

    ProbeApp& Start(bool hidden) {
        StartOptions o;
        o.args = {"/D"};
        o.programFile = (install_ / "tekrin").string();
        o.hidden = hidden;
        o.kernel.setMainPathScaf = [](const char*, int32_t) { return 0; };
        o.kernel.setRuestungCallback = [](int32_t, void*) {};
        tekrin_shell::AttachMainEndpoint(o);
        app_ = std::make_unique<ProbeApp>(std::move(o));
        EXPECT_TRUE(app_->InitInstance());
        return *app_;
    }
    // Sends as another process would, from another thread.
    static int64_t Send(std::string name, uint64_t wParam = 0, int64_t lParam = 0) {
        platform::IpcMessage message;
        message.name = std::move(name);
        message.wParam = wParam;
        message.lParam = lParam;
        const auto outcome = platform::SendIpcMessage(0, MainEndpoint::Current()->Handle(), message,
                                                      std::chrono::seconds(5));
        EXPECT_EQ(outcome.status, platform::SendStatus::Answered);
        return outcome.result;
    }
    // The endpoint as other processes read it.
    static platform::EndpointInfo Listed() {
        const auto info = platform::FindEndpoint(MainEndpoint::Current()->Handle());
        EXPECT_TRUE(info);
        return info.value_or(platform::EndpointInfo{});
    }
    std::string Log() const { return platform::ReadFile(install_ / "VelmLog.txt").value_or(""); }

    fs::path install_;
    std::unique_ptr<ProbeApp> app_;
};

TEST_F(MainEndpointTest, CommandsRunOnTheUiThreadThroughTheFrame) {
    ProbeApp& app = Start(false);
    ASSERT_TRUE(MainEndpoint::Current());
    platform::EndpointInfo info = Listed();
    EXPECT_EQ(info.title, "TEKRIN");
    EXPECT_EQ(info.className, "Afx:CMainFrame");
    EXPECT_EQ(info.pid, ::getpid());
    EXPECT_FALSE(info.hidden);

    // A command with its value: answered at once, run later on this thread.
    int64_t seen = 0;
    std::thread::id ranOn;
    app.MapProbe([&](const platform::Command& c) {
        seen = std::any_cast<int64_t>(c.data);
        ranOn = std::this_thread::get_id();
    });
    EXPECT_EQ(Send("WM_COMMAND", kProbeCommand, -42), 1);
    EXPECT_EQ(seen, 0);
    app.RunUntilIdle();
    EXPECT_EQ(seen, -42);
    EXPECT_EQ(ranOn, std::this_thread::get_id());

    // A menu command of the program: a new document, and the title follows.
    EXPECT_EQ(Send("WM_COMMAND", platform::ID_FILE_NEW), 1);
    EXPECT_TRUE(app.GetDocuments().empty());  // nothing touched off the UI thread
    app.RunUntilIdle();
    ASSERT_EQ(app.GetDocuments().size(), 1u);
    const std::string title = app.GetMainWnd()->GetWindowText();
    EXPECT_THAT(title, ::testing::StartsWith("TEKRIN - "));
    EXPECT_EQ(Listed().title, title);

    // The polling command goes to whatever handles it (nobody here), and a
    // command nobody knows is logged; neither harms anything.
    EXPECT_EQ(Send("WM_COMMAND", 32873, 5), 1);
    EXPECT_EQ(Send("WM_COMMAND", 12345, 0), 1);
    app.RunUntilIdle();
    EXPECT_THAT(Log(), HasSubstr("Befehl 32873 (5) vom Hauptfenster-Endpunkt"));
    EXPECT_THAT(Log(), Not(HasSubstr("Befehl 32873 nicht bearbeitet")));
    EXPECT_THAT(Log(), HasSubstr("Befehl 12345 nicht bearbeitet"));
    EXPECT_EQ(app.GetDocuments().size(), 1u);

    // What the endpoint does not take.
    EXPECT_EQ(Send("WM_COMMAND", 0), 0);
    EXPECT_EQ(Send("WM_COMMAND", 0x10000), 0);
    EXPECT_EQ(Send("WM_PAINT", 1), 0);

    // Hiding and showing go through the frame; the flag follows.
    EXPECT_EQ(Send("WM_SHOWWINDOW", 0), 1);
    app.RunUntilIdle();
    EXPECT_FALSE(app.GetMainWnd()->IsWindowVisible());
    EXPECT_TRUE(Listed().hidden);
    EXPECT_EQ(Send("WM_SHOWWINDOW", 1), 1);
    app.RunUntilIdle();
    EXPECT_TRUE(app.GetMainWnd()->IsWindowVisible());
    EXPECT_FALSE(Listed().hidden);

    // While the program ends its queue takes nothing: refused.
    app.Queue().Close();
    EXPECT_EQ(Send("WM_COMMAND", kProbeCommand, 1), 0);
    app.Queue().Reopen();

    // The end request runs the exit command: the main window closes and
    // the program quits; the endpoint closes with it.
    const platform::EndpointHandle handle = MainEndpoint::Current()->Handle();
    EXPECT_EQ(Send("WM_CLOSE"), 1);
    app.RunUntilIdle();
    EXPECT_TRUE(app.QuitRequested());
    app.ExitInstance();
    app_.reset();
    EXPECT_EQ(MainEndpoint::Current(), nullptr);
    EXPECT_FALSE(platform::FindEndpoint(handle));
}

TEST_F(MainEndpointTest, HiddenProgramStaysHiddenAndQuitsOnRequest) {
    CVELMApp& app = Start(true);
    ASSERT_TRUE(MainEndpoint::Current());
    EXPECT_TRUE(Listed().hidden);
    EXPECT_EQ(Listed().title, "TEKRIN");
    EXPECT_EQ(Send("WM_SHOWWINDOW", 1), 1);  // answered, nothing shown
    app.RunUntilIdle();
    EXPECT_FALSE(app.GetMainWnd()->IsWindowVisible());
    EXPECT_TRUE(Listed().hidden);
    EXPECT_EQ(Send("WM_CLOSE"), 1);
    EXPECT_FALSE(app.QuitRequested());
    app.RunUntilIdle();
    EXPECT_TRUE(app.QuitRequested());
}

// The built program ends cleanly on WM_CLOSE and leaves no endpoint behind.
TEST_F(MainEndpointTest, TheHiddenProgramEndsOnItsEndRequest) {
    platform::SpawnOptions options;
    options.program = TEKRIN_EXE;
    options.arguments = {"--hidden", "/D"};
    platform::ProcessHandle program = platform::ProcessHandle::Spawn(options);
    const auto info = platform::WaitForEndpointOfProcess(program.Pid(), 30s);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->title, "TEKRIN");
    EXPECT_TRUE(info->hidden);
    platform::IpcMessage close;
    close.name = "WM_CLOSE";
    EXPECT_EQ(platform::SendIpcMessage(0, info->handle, close, 5s).result, 1);
    EXPECT_EQ(program.Wait(20s), 0);
    EXPECT_FALSE(platform::FindEndpoint(info->handle));
    EXPECT_THAT(Log(), HasSubstr("Ende angefordert"));
    EXPECT_THAT(Log(), HasSubstr("Programmende (0)"));
}

}  // namespace
