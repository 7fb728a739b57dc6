#include "app/shell/main_endpoint.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <filesystem>
#include <system_error>
#include <thread>

#include "app/doc/log_file.h"
#include "app/frame/main_frame.h"
#include "app/shell/demo.h"
#include "app/shell/program_services.h"
#include "platform/registry/registry.h"
#include "platform/ui/application.h"
#include "platform/ui/frame.h"

namespace tekrin_shell {

namespace main_endpoint_detail {

MainEndpoint* g_current = nullptr;  // UI thread only

// UI thread: the command from another process, routed from the main frame
// as a command of the program's own.
void RouteEndpointCommand(CVELMApp& app, platform::CommandId id, int64_t value) {
    LogPrintf("Befehl %u (%lld) vom Hauptfenster-Endpunkt", id, static_cast<long long>(value));
    if (!app.SendCommand(platform::Command{id, value, platform::CommandSource::Posted}))
        LogPrintf("Befehl %u nicht bearbeitet", id);
}

// UI thread: shows or hides the main frame.
void ShowMainFrame(CVELMApp& app, bool show) {
    if (platform::Frame* frame = app.GetMainWnd(); frame && frame->IsCreated()) {
        frame->ShowWindow(show);
        LogPrintf(show ? "Hauptfenster gezeigt" : "Hauptfenster verborgen");
    }
    if (MainEndpoint* endpoint = MainEndpoint::Current()) endpoint->Sync();
}

// UI thread: the end request.  The hidden program has nobody to ask and
// quits; with windows the exit command asks to save first.
void EndProgram(CVELMApp& app, bool hiddenRun) {
    LogPrintf("Ende angefordert");
    if (hiddenRun)
        app.Quit(0);
    else
        app.SendCommand(platform::ID_APP_EXIT);
}

}  // namespace main_endpoint_detail

namespace detail = main_endpoint_detail;

MainEndpoint::MainEndpoint(CVELMApp& app) : app_(app), hiddenRun_(app.IsHiddenRun()) {
    platform::Frame* frame = app.GetMainWnd();
    if (frame) frame_ = frame->Handle();
    title_ = frame && !frame->GetWindowText().empty() ? frame->GetWindowText() : app.GetAppName();
    hidden_ = hiddenRun_ || !frame || !frame->IsWindowVisible();
    endpoint_ =
        platform::Endpoint::Open({title_, kMainEndpointClass, hidden_},
                                 [this](const platform::IpcMessage& message,
                                        const platform::IpcSender&) { return OnMessage(message); });
    if (auto* main = dynamic_cast<CMainFrame*>(frame)) main->m_TitleChanged = [this] { Sync(); };
    detail::g_current = this;
    LogPrintf("Hauptfenster-Endpunkt %llu: %s",
              static_cast<unsigned long long>(endpoint_->Handle()), title_);
}

MainEndpoint::~MainEndpoint() {
    if (detail::g_current == this) detail::g_current = nullptr;
    if (auto* main = dynamic_cast<CMainFrame*>(platform::Window::FromHandle(frame_)))
        main->m_TitleChanged = nullptr;
    endpoint_.reset();  // waits for a handler that is running
}

MainEndpoint* MainEndpoint::Current() {
    return detail::g_current;
}

platform::EndpointHandle MainEndpoint::Handle() const {
    return endpoint_->Handle();
}

platform::EndpointInfo MainEndpoint::Info() const {
    return endpoint_->Info();
}

void MainEndpoint::Sync() {
    platform::Window* frame = platform::Window::FromHandle(frame_);
    const std::string title =
        frame && !frame->GetWindowText().empty() ? frame->GetWindowText() : app_.GetAppName();
    const bool hidden = hiddenRun_ || !frame || !frame->IsWindowVisible();
    if (title != title_) {
        title_ = title;
        endpoint_->SetTitle(title);
    }
    if (hidden != hidden_) {
        hidden_ = hidden;
        endpoint_->SetHidden(hidden);
    }
}

// Dispatch thread: nothing here touches the frame or the model; the work
// is posted to the UI thread with its data.
int64_t MainEndpoint::OnMessage(const platform::IpcMessage& message) {
    CVELMApp* app = &app_;
    if (message.name == "WM_COMMAND") {
        // A command id is a 16-bit number, as in a WM_COMMAND's low word.
        if (message.wParam == 0 || message.wParam > 0xFFFF) return 0;
        const auto id = static_cast<platform::CommandId>(message.wParam);
        const int64_t value = message.lParam;
        return app->Post([app, id, value] { detail::RouteEndpointCommand(*app, id, value); }) ? 1
                                                                                              : 0;
    }
    if (message.name == "WM_SHOWWINDOW") {
        if (hiddenRun_) {
            LogPrintf("Hauptfenster bleibt verborgen (WM_SHOWWINDOW %llu)",
                      static_cast<unsigned long long>(message.wParam));
            return 1;
        }
        const bool show = message.wParam != 0;
        return app->Post([app, show] { detail::ShowMainFrame(*app, show); }) ? 1 : 0;
    }
    if (message.name == "WM_CLOSE") {
        const bool hiddenRun = hiddenRun_;
        return app->Post([app, hiddenRun] { detail::EndProgram(*app, hiddenRun); }) ? 1 : 0;
    }
    return 0;
}

void AttachMainEndpoint(StartOptions& options) {
    auto held = std::make_shared<std::unique_ptr<MainEndpoint>>();
    options.started = [held](CVELMApp& app) {
        try {
            *held = std::make_unique<MainEndpoint>(app);
        } catch (const std::exception& e) {
            LogPrintf("Kein Hauptfenster-Endpunkt: %s", std::string(e.what()));
        }
    };
    options.ending = [held](CVELMApp&) { held->reset(); };
}

}  // namespace tekrin_shell
