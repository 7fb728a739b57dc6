// The forms of a companion library in the host's process: the library's
// application object of the UI framework, the window toolkit it shows its
// forms with, the host's main window that owns them, and the boxes.
//
// A library's forms appear only on a display.  The toolkit is given by the
// shared library at its start (SetFormsToolkit; the static parts and their
// tests stay toolkit-free); ShowForms installs it on first need, on the
// calling thread.  Without a toolkit or a display nothing is shown: a form
// export fails clearly (RequireForms) and a box answers as cancelled (or
// "no"), tracing that nobody was asked.  The same holds for a call on
// another thread than the one the toolkit runs on.  When the thread that
// installed the toolkit ends, the forms and the toolkit end with it, on it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/host_window.h"
#include "platform/ui/geometry.h"

namespace platform {
class Application;
class Window;
}

namespace common {

// What the shared library's window toolkit does for the forms.
struct FormsToolkit {
    // Installs the window backend on the application; false without a display.
    bool (*install)(platform::Application& app) = nullptr;
    // Whether the process already has the toolkit running (the host's).
    bool (*running)() = nullptr;
    // Whether the process's toolkit runs on another thread than the calling
    // one: its windows cannot be shown or asked from here.
    bool (*onOtherThread)() = nullptr;
    // Has `end` run on the toolkit's thread when that thread ends, when
    // install made the toolkit there (a host thread that finishes with the
    // library still loaded); dropped by shutdown.
    void (*endWithThread)(void (*end)()) = nullptr;
    // Ends what install made (after the forms are gone).
    void (*shutdown)() = nullptr;
    // Runs the pending events of the forms (paint, the user's input); with
    // true, first until the forms just shown are on the screen.
    void (*processEvents)(bool untilMapped) = nullptr;
    // Takes the top-level window titled so as owner of the forms.
    bool (*adoptHostWindow)(std::string_view title) = nullptr;
    std::optional<platform::Rect> (*hostWindowRect)() = nullptr;
    // The native id of the host's view window (object name given), 0: none.
    std::uint64_t (*hostViewWindow)(std::string_view viewName) = nullptr;
    // Activates the host's window and focuses its view; false without one.
    bool (*activateHostWindow)(std::string_view viewName) = nullptr;
    bool (*setClipboardPng)(std::string_view pngBytes) = nullptr;
    bool (*setClipboardTyped)(std::string_view mimeType, std::string_view text) = nullptr;
    // Lets a shown window paint now, while the host is busy in its own loop.
    void (*paintWindowNow)(const platform::Window& window) = nullptr;
};

// Names the library (its application object) and the toolkit; the toolkit
// stays for the life of the library (a static table).
void SetFormsToolkit(std::string_view libraryName, const FormsToolkit* toolkit);

// The library's application object of the framework (made on first need;
// headless until ShowForms installs the toolkit).
platform::Application& FormsApplication();

// Installs the toolkit on first need; true when forms appear on a display
// (false also on another thread than the toolkit's).
bool ShowForms();
// Installs it at once when the host already runs the toolkit (its windows
// are there to be found); true then.
bool ShowFormsWithHostToolkit();
// ShowForms, else throws common::Exception naming `what` and the reason
// (no display, or a call on another thread than the toolkit's).
void RequireForms(std::string_view what);
// Throws common::Exception (NoDisplayText of `what`) when called on another
// thread than the one the toolkit runs on; nothing otherwise.
void RequireFormsThread(std::string_view what);
// The text RequireForms throws (for exports that answer with codes).
std::string NoDisplayText(std::string_view what);

// What closes the library's forms (its modeless forms, the progress
// window); run by EndForms before the toolkit goes.
void SetFormsCloser(std::function<void()> closer);
// Closes the forms, takes the application off the toolkit and ends the
// toolkit (the QApplication only when the library made it).  Runs once:
// from the library's end, at the end of the thread that installed the
// toolkit, or at process exit (whichever comes first).  Called on another
// thread than the toolkit's it leaves everything as it is: windows and the
// toolkit can only be ended on their own thread.
void EndForms();
// EndForms, then frees the application object the library made (its end).
void ReleaseFormsApplication();
// Lets the library's windows paint and take the user's input now (a host
// that runs no loop of the toolkit); with `untilMapped`, first waits a
// little until the windows just shown are on the screen.  Nothing without
// an installed toolkit.
void ProcessFormsEvents(bool untilMapped);
// After the library showed a form or a box: registers the end at the
// process's exit anew.  Exit handlers run newest first, and the toolkit makes
// some of its statics only when they are first needed (by the first box, the
// first window that goes); an end registered before them would run after
// they were destroyed.  Nothing when the toolkit is not installed.
void RenewFormsEndAtExit();

// Lets one of the library's shown windows paint at once (its exposure by the
// window system handled first, no user input taken), for a window that must
// show progress while the host is busy and runs no loop of the toolkit.
// Nothing happens without a toolkit.
void PaintFormNow(const platform::Window& window);

// The host's main window (an endpoint handle found by WindowFromProcessID)
// the forms belong to; 0: none.
void SetFormsHostWindow(WindowHandle window);
WindowHandle FormsHostWindow();
// The host window's frame on the screen, once it is known to the toolkit.
std::optional<platform::Rect> FormsHostWindowRect();
// The host's view window (child of the main window named `viewName`, else
// its central widget); 0 when there is none or no toolkit.
std::uint64_t FormsHostViewWindow(std::string_view viewName);
// Activates the host window and focuses its view; throws common::Exception
// when there is no display or no host window.
void ActivateFormsHostWindow(std::string_view viewName);

// The desktop clipboard.  Each throws common::Exception without a display.
std::string ClipboardText();
void SetClipboardText(std::string_view text);
void SetClipboardPng(std::string_view pngBytes);
void SetClipboardTyped(std::string_view mimeType, std::string_view text);

// A box of the library: shown on a display (over the host's window), else
// answered as cancelled (or "no", or abort; OK when that is the only
// button) and traced.  `owner` is the host window's handle.
int32_t LibraryMessageBox(std::string_view text, std::string_view caption, unsigned flags,
                          WindowHandle owner);

}  // namespace common
