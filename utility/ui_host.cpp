#include "utility/ui_host.h"

#include "common/forms/library_forms.h"
#include "platform/ui/application.h"

namespace fwutil {

platform::Application& UiApplication(std::string_view what) {
    // Windows made on another thread than the toolkit's would hang the host.
    common::RequireFormsThread(what);
    common::ShowForms();
    return common::FormsApplication();
}

void PumpUi() {
    if (platform::Application* current = platform::Application::Current()) current->Pump();
}

void ReleaseUiApplication() {
    common::ReleaseFormsApplication();
}

}  // namespace fwutil
