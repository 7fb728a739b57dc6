// The Qt 6 window backend of the application framework: real windows for
// the model of platform/ui (frames, views, bars, menus, dialogs, sheets,
// message boxes, file, colour and printer dialogs) and GL contexts for the
// views in QOpenGLWidgets that share lists with one root context.
//
// This header includes no Qt header, so the program's entry point and
// tests can choose the backend without compiling Qt.  Everything that
// includes Qt lives in this folder.
#pragma once

#include <memory>
#include <string>

namespace platform {
class Application;
class GlBackend;
}  // namespace platform

namespace platform::qt {

// True when a window system display answers: DISPLAY is set and an X
// server accepts a connection (a refused one is tried again for half a
// second: a server resets when its last client leaves).  Cheap enough to
// ask at start-up.
bool DisplayReachable();

// Makes the one QApplication of the process on first need, on the calling
// thread, which becomes the UI thread: GL in a compatibility profile with
// lists shared between all contexts, numbers in the user's locale for the
// widgets and the C conventions for the process's own formatting.  Later
// calls return at once.  False when no display can be reached.  Without
// `withGl` (windows that draw no GL, as a companion library's forms) no GL
// context is made: such a QApplication may be made and ended on a thread
// that ends before the process does (the GL driver's own end at exit breaks
// after a context was made and destroyed on a thread that is gone).
bool EnsureQtApplication(bool withGl = true);

// The language of Qt's own texts (the buttons of message boxes, the file,
// colour and printer dialogs, the context menus of edits): Qt's
// translations for `language` ("de") are loaded into the QApplication now
// or when it is made.  False when Qt has no translation for it (its texts
// then stay English); an empty language unloads them.
bool SetToolkitLanguage(const std::string& language);

// Installs the Qt backends on the application: the window backend and the
// message boxes.  Makes the QApplication when there is none yet; false
// (nothing installed) without a display.
bool InstallQtBackend(Application& app);

// The GL backend of the Qt windows: a context for a view window draws into
// a QOpenGLWidget of that window; a context for no window (the main
// frame's root context) is offscreen.  All of them share lists.
GlBackend& QtGlBackend();

// Ends the QApplication (after the application object is gone): windows
// still waiting for deletion are deleted first.
void ShutdownQtApplication();

}  // namespace platform::qt
