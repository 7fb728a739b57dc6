#include "tests/tools/testhost/gui_host.h"

#include <cstdlib>

#include "platform/ipc/endpoint.h"
#include "platform/ui/application.h"
#include "platform/ui/frame.h"
#include "platform/ui/qt/qt_test_driver.h"
#include "platform/ui/qt/qt_ui.h"

namespace testhost {

GuiHost::GuiHost(const std::string& title)
    : title_(title), app_(std::make_unique<platform::Application>(title)) {
    platform::qt::InstallQtBackend(*app_);
    auto main = std::make_unique<platform::MainFrame>();
    frame_ = main.get();
    app_->SetMainWnd(std::move(main));
    frame_->LoadFrame(0, platform::WS_OVERLAPPEDWINDOW, nullptr, nullptr);
    frame_->MoveWindow({160, 120, 960, 720});
    frame_->ShowWindow(true);
    platform::qt::testing::ProcessEvents();
    endpoint_ = platform::Endpoint::Open({title, "Afx:400000:8", false}, nullptr);
}

GuiHost::~GuiHost() {
    endpoint_.reset();
    app_.reset();
    platform::qt::testing::ProcessEvents();
}

bool CentredOn(const platform::Rect& inner, const platform::Rect& outer) {
    const int dx = (inner.left + inner.right) - (outer.left + outer.right);
    const int dy = (inner.top + inner.bottom) - (outer.top + outer.bottom);
    return std::abs(dx) <= 60 && std::abs(dy) <= 100;
}

}  // namespace testhost
