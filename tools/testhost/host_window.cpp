/*
 * Builds the window in dependency order: application, Qt backend, frame, then the endpoint
 * carrying the same title. Teardown runs the other way.
 */
#include "tools/testhost/host_window.h"

#include <memory>

#include "platform/ipc/endpoint.h"
#include "platform/ui/application.h"
#include "platform/ui/frame.h"
#include "platform/ui/qt/qt_test_driver.h"
#include "platform/ui/qt/qt_ui.h"

namespace testhost {

HostWindow::HostWindow(const std::string& title)
    : title_(title), app_(std::make_unique<platform::Application>(title)) {
    platform::qt::InstallQtBackend(*app_);
    auto main = std::make_unique<platform::MainFrame>();
    // The application takes ownership of the frame on the next line, so frame_ only borrows it and
    // is valid as long as app_ lives.
    frame_ = main.get();
    app_->SetMainWnd(std::move(main));
    frame_->LoadFrame(0, platform::WS_OVERLAPPEDWINDOW, nullptr, nullptr);
    frame_->MoveWindow({160, 120, 960, 720});
    frame_->ShowWindow(true);
    platform::qt::testing::ProcessEvents();
    endpoint_ = platform::Endpoint::Open({title, "Afx:400000:8", false}, nullptr);
}

HostWindow::~HostWindow() {
    endpoint_.reset();
    app_.reset();
    // The explicit resets above let this run after both objects are gone, handling events their
    // destruction left queued.
    platform::qt::testing::ProcessEvents();
}

std::unique_ptr<HostWindow> HostWindow::Open(const std::string& title) {
    if (!platform::qt::EnsureQtApplication()) return nullptr;
    return std::make_unique<HostWindow>(title);
}

}  // namespace testhost
