// The Qt side of a shared library that shows its forms inside a host
// process (the companion libraries).  The library has its own copy of the
// framework, but there is one QApplication per process: the host's when it
// has one, else the one the library makes on first need, on the thread the
// host calls from.  The host's main window, found by its title among the
// process's top-level widgets, owns the library's forms (they stay above it,
// take its icon and centre on it).
//
// This header includes no Qt header: the libraries' start-up code calls it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/geometry.h"
#include "platform/ui/image.h"

namespace platform {
class Application;
class Window;
}

namespace platform::qt {

// Installs the Qt backend (windows and boxes) on the library's application
// object, making the QApplication when the process has none (one without
// GL: the forms draw none).  False (nothing installed) when no display is
// reachable or the process's QApplication runs on another thread.
bool InstallLibraryBackend(Application& app);

// Whether the process has a QApplication (the host's, or one a library made)
// and the caller runs on its thread.
bool QtApplicationRunning();
// Whether the process has a QApplication on another thread than the
// caller's (whose widgets cannot be used from here).
bool QtApplicationOnOtherThread();

// When this copy made the QApplication: has `end` called on its thread when
// that thread ends (a host thread that finishes with the library loaded),
// where the QApplication can still be ended.  Replaces an earlier `end`;
// ShutdownLibraryBackend drops it.
void EndWithQtThread(void (*end)());

// Ends what InstallLibraryBackend made: the host window is forgotten and,
// when this copy made the QApplication, it is deleted.  Call after the
// library's windows are gone and its application left the Qt backend.
void ShutdownLibraryBackend();

// Runs the toolkit's pending events on the calling thread, so the library's
// windows paint and take the user's input also in a host that runs no loop
// of this toolkit.  With `untilMapped`, first waits (half a second at most)
// until the window system shows every visible window of the library, so
// one just shown is drawn before the call returns.
void ProcessLibraryEvents(bool untilMapped);

// Looks for the host's main window: a visible top-level widget of this
// process, not a dialog, whose title is `title`.  When found it becomes the
// owner of the forms; true then.
bool AdoptHostWindow(std::string_view title);
void ForgetHostWindow();
// The adopted window's frame on the screen.
std::optional<Rect> HostWindowRect();
// The native window id of the host's view: a child of the host window whose
// object name is `viewName`, else the central widget of a main window; 0
// when there is none.
std::uint64_t HostViewWindow(std::string_view viewName);
// Activates the host's window (the window system's input focus) and gives
// the keyboard focus to its view (HostViewWindow) when it has one.  False
// when no host window is adopted.
bool ActivateHostWindow(std::string_view viewName);

// The desktop clipboard: a PNG picture (as an image the desktop's programs
// paste) or a text with a MIME type of its own besides plain text.  False
// when there is no QApplication or the call is not on its thread.
bool SetClipboardPng(std::string_view pngBytes);
bool SetClipboardTyped(std::string_view mimeType, std::string_view text);

// Lets a library's window paint while the host is busy in a loop of its
// own: the toolkit's pending events are handled without user input until
// the window system has exposed the window (at most half a second after it
// was shown), then the window paints at once.  Nothing happens off the
// toolkit's thread or for a window that is not shown.
void PaintWindowNow(const Window& window);

}  // namespace platform::qt
