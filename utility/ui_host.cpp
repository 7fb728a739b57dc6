#include "utility/ui_host.h"

#include <memory>

#include "platform/ui/application.h"

namespace fwutil {

namespace {

std::unique_ptr<platform::Application>& OwnApplication() {
    static std::unique_ptr<platform::Application> application;
    return application;
}

}  // namespace

platform::Application& UiApplication() {
    if (platform::Application* current = platform::Application::Current()) return *current;
    auto& own = OwnApplication();
    own = std::make_unique<platform::Application>("fw_utility");
    return *own;
}

void PumpUi() {
    if (platform::Application* current = platform::Application::Current()) current->Pump();
}

void ReleaseUiApplication() {
    OwnApplication().reset();
}

}  // namespace fwutil
