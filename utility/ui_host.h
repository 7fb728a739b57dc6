// The forms of the library (progress windows, the administration dialog)
// run on the application object of the process: the host's, when one is
// there, otherwise one this library makes on first need, on the thread the
// host calls from.  Without a window toolkit installed that application
// shows nothing (the headless backend): modal dialogs end as cancelled and
// progress windows have no screen.
#pragma once

namespace platform {
class Application;
}

namespace fwutil {

platform::Application& UiApplication();

// Runs what the application has queued (the "handle pending messages" of a
// form that is updated during a long loop).
void PumpUi();

// Frees the application this library made, if any (library unload).
void ReleaseUiApplication();

}  // namespace fwutil
