#include "app/shell/program.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <system_error>
#include <thread>

#include "app/doc/log_file.h"
#include "app/doc/number_texts.h"
#include "app/frame/velm_app.h"
#include "app/shell/demo.h"
#include "app/shell/main_endpoint.h"
#include "app/shell/program_services.h"
#include "app/shell/window_services.h"
#include "platform/base/files.h"
#include "platform/registry/registry.h"
#include "platform/ui/dialog.h"
#include "platform/ui/qt/qt_ui.h"

namespace tekrin_shell {
namespace program_detail {

namespace fs = std::filesystem;
using platform::Hive;
using platform::Registry;

// SIGINT and SIGTERM end the program through its own loop: the windowed
// program closes its main window (asking to save), the hidden one quits.
// The signals are blocked in every thread and taken by one of our own.
class SignalWatch {
public:
    SignalWatch() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGINT);
        sigaddset(&set_, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &set_, &previous_);
    }
    ~SignalWatch() {
        if (thread_.joinable()) {
            stop_ = true;
            pthread_kill(thread_.native_handle(), SIGTERM);
            thread_.join();
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    void Watch(platform::Application& app, bool windows) {
        thread_ = std::thread([this, &app, windows] {
            for (;;) {
                int signal = 0;
                if (sigwait(&set_, &signal) != 0 || stop_) return;
                if (windows)
                    app.PostCommand(platform::ID_APP_EXIT);
                else
                    app.Post([&app] { app.Quit(0); });
            }
        });
    }

private:
    sigset_t set_{};
    sigset_t previous_{};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The install tree from the bundled template and its path in the settings
// key, when no install path is stored yet; the databases built with the
// program go into it.
void PrepareInstallTree() {
    platform::MakeDirectories(platform::CorvaneHome());
    Registry::EnsureStore();
    if (!Registry::KindOf(Hive::CurrentUser, kSettingsKey, "InstallPath2020")) {
        const fs::path target = platform::CorvaneHome() / "install";
        CopyTemplate(DataDir() / "install", target);
        Registry::WriteString(kSettingsKey, "InstallPath2020", target.string());
    }
    const StartSettings s = ReadStartSettings();
    if (!s.install_path) return;
    const fs::path install(*s.install_path);
    const std::pair<const char*, fs::path> files[] = {
        {"catalogue.db", install / "Corvane.sqlite"},
        {"system.db", install / "control" / "CorVaneData_system.sqlite"},
    };
    for (const auto& [name, target] : files) {
        std::error_code ec;
        const fs::path from = BuiltDataDir() / name;
        if (fs::exists(target, ec) || !fs::exists(from, ec)) continue;
        platform::MakeDirectories(target.parent_path());
        fs::copy_file(from, target, ec);
        if (ec) throw platform::IoError("cannot copy " + from.string() + ": " + ec.message());
    }
}

int Usage(std::ostream& err) {
    err << "usage: tekrin [--hidden] [project.tkp]\n"
           "       tekrin --demo <samples-folder>\n";
    return 2;
}

}  // namespace program_detail

int RunProgram(const std::string& programFile, std::vector<std::string> args, std::ostream& out,
               std::ostream& err) {
    namespace d = program_detail;
    if (!args.empty() && args.front() == "--demo") {
        if (args.size() != 2) return d::Usage(err);
        return RunDemo(args[1], out, err);
    }
    const auto hiddenFlag = std::find(args.begin(), args.end(), "--hidden");
    const bool askedHidden = hiddenFlag != args.end();
    if (askedHidden) args.erase(hiddenFlag);
    const bool windows = !askedHidden && platform::qt::DisplayReachable();
    if (!askedHidden && !windows) err << "tekrin: no display reachable, running hidden\n";

    d::SignalWatch signals;
    try {
        d::PrepareInstallTree();
        StartOptions options;
        options.args = std::move(args);
        options.programFile = programFile;
        options.hidden = !windows;
        const StartSettings s = ReadStartSettings();
        std::error_code ec;
        if (s.install_path && std::filesystem::is_directory(*s.install_path, ec))
            options.programFolder = *s.install_path;
        const std::filesystem::path folder = !options.programFolder.empty()
                                                 ? options.programFolder
                                                 : std::filesystem::path(programFile).parent_path();
        InstallProgramServices(folder / "Corvane.sqlite");
        // The dialogs show and take numbers in the user's notation.
        const UserNumberFormat user = CurrentUserNumberFormat();
        if (user.decimalSeparator.size() == 1)
            platform::GetDataExchangeTexts().decimalSeparator = user.decimalSeparator[0];

        if (windows && !platform::qt::EnsureQtApplication()) {
            err << "tekrin: the display cannot be opened\n";
            return 1;
        }
        if (windows) InstallWindowServices();
        int code = 0;
        {
            // The design host's libraries find and command the program
            // through its main endpoint.
            AttachMainEndpoint(options);
            CVELMApp app(std::move(options));
            if (windows) platform::qt::InstallQtBackend(app);
            signals.Watch(app, windows);
            code = app.RunApplication();
        }
        LogPrintf("Programmende (%d)", code);
        if (windows) {
            RemoveWindowServices();
            platform::qt::ShutdownQtApplication();
        }
        return code;
    } catch (const std::exception& e) {
        err << "tekrin: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace tekrin_shell
