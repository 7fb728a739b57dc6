/*
 * Runs the program without a window, from the settings check to the closing of its documents.
 * RunHidden blocks the stop signals first, then checks the install path, installs the services and
 * starts the app, whose loop holds the calling thread. Meanwhile StopOnSignal waits on a second
 * thread and turns a signal into a posted Quit, so the shutdown itself runs on the loop's thread.
 */
#include "app/shell/hidden.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <thread>

#include "app/frame/velm_app.h"
#include "app/shell/demo.h"
#include "app/shell/program_services.h"
#include "platform/registry/registry.h"

namespace tekrin_shell {

namespace fs = std::filesystem;

namespace {

// Waits for SIGTERM or SIGINT on a thread of its own and asks the UI thread
// to end the program.  The signals are blocked in every thread (the mask is
// set before any other thread starts), so only this one receives them.
class StopOnSignal {
public:
    explicit StopOnSignal(CVELMApp& app) : app_(app) {
        thread_ = std::thread([this] { Run(); });
    }
    // Join returns within about 100 ms, the longest the thread waits before it looks at done_
    // again.
    ~StopOnSignal() {
        done_ = true;
        thread_.join();
    }
    StopOnSignal(const StopOnSignal&) = delete;
    StopOnSignal& operator=(const StopOnSignal&) = delete;

    static void BlockSignals() {
        sigset_t set = Signals();
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
    }

private:
    static sigset_t Signals() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGINT);
        return set;
    }
    void Run() {
        const sigset_t set = Signals();
        const timespec wait{0, 100 * 1000 * 1000};
        while (!done_) {
            // Gives the signal number, or -1 on a timeout, which leads back to the done_ check.
            if (sigtimedwait(&set, nullptr, &wait) > 0) {
                app_.Post([app = &app_] { app->Quit(0); });
                // One signal is enough; a later one stays blocked and pending, so it can't
                // interrupt the shutdown.
                return;
            }
        }
    }

    // Must outlive this object, because the thread uses it until the join.
    CVELMApp& app_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

}  // namespace

int RunHidden(const std::vector<std::string>& args, const std::string& programFile,
              std::ostream& out, std::ostream& err) {
    // New threads inherit the mask, so this has to come before anything that may start one.
    StopOnSignal::BlockSignals();
    platform::Registry::EnsureStore();
    const StartSettings settings = ReadStartSettings();
    if (!settings.install_path) {
        err << "tekrin: no install path in the settings key " << kSettingsKey
            << " (run tekrin --demo once, or set InstallPath2020)\n";
        return 1;
    }
    const fs::path install = *settings.install_path;
    std::error_code ec;
    if (!fs::is_directory(install, ec)) {
        err << "tekrin: the install path " << install.string() << " is no folder\n";
        return 1;
    }
    InstallProgramServices(install / "Corvane.sqlite");
    StartOptions options;
    options.args = args;
    options.programFile = programFile;
    options.programFolder = install;
    options.hidden = true;
    CVELMApp app(std::move(options));
    if (!app.InitInstance()) {
        err << "tekrin: start-up failed\n";
        return 1;
    }
    // Not fatal: the program runs on without serving requests until it is told to end.
    if (!app.m_PollingStarted)
        err << "tekrin: not watching " << (install / "Designer").string()
            << " (missing, or the watcher could not start)\n";
    out << "tekrin: hidden on " << install.string() << ", serving "
        << (install / "Designer" / "Polling_export.txt").string() << '\n'
        << std::flush;
    int rc = 0;
    {
        // The inner block joins the signal thread before the documents are closed, while app still
        // exists.
        const StopOnSignal stop(app);
        app.Backend().RunLoop(app);
        rc = app.ExitInstance();
    }
    app.CloseAllDocuments(true);
    out << "tekrin: ended\n" << std::flush;
    return rc;
}

}  // namespace tekrin_shell
