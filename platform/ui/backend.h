// The interfaces a user-interface backend implements.  The model (windows,
// documents, dialogs, bars) never includes a toolkit header; a backend maps
// it onto real windows, or, headless, onto nothing at all with scripted
// answers for whatever would wait for a user.
//
// Backends: headless_backend.h (tests, the hidden program, libraries
// without a display) and one per window toolkit below platform/ui/<toolkit>/.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/geometry.h"

namespace platform {

class Application;
class Menu;
class Dialog;
class PropertySheet;
class Window;
struct FileDialogRequest;
struct ColorDialogRequest;
struct PrintInfo;
struct PrintJob;

// Mirrors one model window on screen.  The model calls these after its own
// state changed; the peer never changes the model except through the
// model's event hooks.
class WindowPeer {
public:
    virtual ~WindowPeer() = default;
    virtual void StateChanged() = 0;  // title, rectangle, style or visibility
    virtual void Invalidate(bool erase) = 0;
    virtual void UpdateNow() = 0;
    virtual std::optional<Point> ClientToScreen(Point p) const = 0;
    // Moves the keyboard focus to the window.
    virtual void SetFocus() {}
    // True when the toolkit lays out the window's children (bars, views,
    // the area of the child frames) itself: the model then takes the
    // rectangles the peer reports instead of placing the children.
    virtual bool ManagesLayout() const { return false; }
    // The thickness of the scroll bars the peer shows along the right and
    // the bottom edge of the window (0: it shows none).
    virtual int ScrollBarExtent() const { return 0; }
    // The window's scroll bar values changed (the peer applies them at
    // once, so a bar the user is working sees the window's answer).
    virtual void ScrollInfoChanged() { StateChanged(); }
    // The smallest size the toolkit shows the window at (what its bars and
    // forms need), {0, 0} when it sets no limit of its own.
    virtual Point MinimumSize() const { return {0, 0}; }
};

class UiBackend {
public:
    virtual ~UiBackend() = default;

    // Null when the backend shows nothing for this window.
    virtual std::unique_ptr<WindowPeer> CreatePeer(Window& window) = 0;

    // Modal loops; each returns the id of the button that ended it.
    virtual int RunModalDialog(Dialog& dialog) = 0;
    virtual int RunPropertySheet(PropertySheet& sheet) = 0;
    // The chosen paths (several only with multi-select), or nothing when
    // the user cancelled.
    virtual std::optional<std::vector<std::string>> RunFileDialog(
        const FileDialogRequest& request) = 0;
    // The chosen colour as 0x00BBGGRR, or nothing when cancelled.
    virtual std::optional<std::uint32_t> RunColorDialog(const ColorDialogRequest& request) = 0;

    // A context menu at a screen point: the chosen command, 0 for none.
    virtual unsigned TrackPopupMenu(const Menu& menu, Point screen, Window& owner) = 0;

    // Screen areas of the monitors, the primary one first.
    virtual std::vector<Rect> Monitors() const = 0;

    // The clipboard's text (UTF-8); nothing when it holds no text.
    virtual void SetClipboardText(std::string_view text) = 0;
    virtual std::optional<std::string> GetClipboardText() const = 0;

    // The printer set-up dialog (PD_* flags); IDOK or IDCANCEL.
    virtual int RunPrintSetupDialog(unsigned flags) = 0;
    // The printers the system offers, by name (none: only a file printer).
    virtual std::vector<std::string> PrinterNames() const = 0;
    // The print dialog on the backend's current printer: the user picks a
    // printer or a file; the printer's name, the file and its page go into
    // `info`.  False when cancelled.  With info.direct or info.preview no
    // dialog is shown: the current printer's.
    virtual bool RunPrintDialog(PrintInfo& info) = 0;
    // A finished job onto the printer the dialog chose; false with the
    // reason when it cannot be printed.
    virtual bool PrintPages(const PrintJob& job, std::string* error) = 0;
    // Shows a finished job page by page (the user may print it from there).
    virtual void RunPrintPreview(const PrintJob& job) = 0;

    // Whether a key (VK_SHIFT, VK_CONTROL, ...) is held at this moment.
    virtual bool IsKeyDown(unsigned virtualKey) const = 0;
    virtual Point CursorPos() const = 0;
    // Moves the mouse pointer to a screen point.
    virtual void SetCursorPos(Point /*screen*/) {}
    // The wait cursor comes (true) or goes (false) over the whole program.
    virtual void ShowWaitCursor(bool /*shown*/) {}
    // The warning sound (MessageBeep).
    virtual void Beep() {}
    // A rectangle of a dialog's template (dialog units) in pixels.  The
    // default takes the usual base units of a dialog font, 6 by 13 pixels.
    virtual Rect MapDialogRect(const Dialog& dialog, const Rect& units) const;

    // The event loop.  RunLoop returns the exit code once the application
    // quits; WakeUp may be called from any thread after work was posted.
    virtual int RunLoop(Application& app) = 0;
    virtual void WakeUp() = 0;
};

// While the program runs unattended (hidden, without display, serving a
// polling request) nothing modal is shown, whatever the backend: dialogs,
// sheets and file, colour and context menus end as cancelled, and a trace
// line names what was skipped.  True when the caller must skip.
bool SkipModalWhileUnattended(std::string_view what);

}  // namespace platform
