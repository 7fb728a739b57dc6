// The forms of the library (progress windows, the download window, the
// administration dialog) run on the library's application object
// (common/forms/library_forms.h): on a display through the window toolkit,
// in the host's QApplication when there is one, otherwise in one the library
// makes on first need, on the thread the host calls from.  Without a display
// nothing is shown.
#pragma once

#include <string_view>

namespace platform {
class Application;
}

namespace fwutil {

// The library's application object, with the window toolkit installed when a
// display is reachable.  Throws common::Exception naming `what` (the export)
// on another thread than the one the toolkit runs on.
platform::Application& UiApplication(std::string_view what);

// Runs what the application has queued (the "handle pending messages" of a
// form that is updated during a long loop).
void PumpUi();

// Ends the forms and frees the application this library made, if any
// (library unload).
void ReleaseUiApplication();

}  // namespace fwutil
