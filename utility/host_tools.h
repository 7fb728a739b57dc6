// Small services for the host's scripts: a file's time stamp, opening a
// file with the desktop's program for it, whether a file is free, the focus
// of the host's view and the clipboard's text.  Each reports a failure as a
// failure.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace fwutil {

// Sets the file's modification time to now, rounded down to an even second
// (the two-second steps of the time stamps the host compares); the access
// time stays.  Throws common::Exception when the file cannot be opened.
void SetFileDateTimeNow(const std::filesystem::path& file);

// Opens the file with the desktop's program for it (xdg-open, found on the
// PATH), without waiting for that program.  Throws common::Exception for a
// file that does not exist or an opener that cannot be started.
void ShellExecuteSimple(const std::filesystem::path& file);

// True for a missing file and for an existing file that can be opened for
// reading and writing and that no other open holds a lock on; false when it
// cannot be opened or is locked.
bool FileExistsAndNotInUse(const std::filesystem::path& file);

// The host's view window (0: none): the child of the host's main window
// whose object name is the view class, else the main window's central
// widget; looked for at load and again when the focus is given.
inline constexpr const char* kViewWindowClass = "AfxFrameOrView140u";
std::uint64_t& ViewWindowHandle();
// Gives the keyboard focus to the view window; throws common::Exception
// when there is none to give it to.
void SetFocusViewWindow();

// The clipboard's text (empty when it holds none) and setting it.
std::string GetClipboardText();
void SetClipboardText(std::string_view text);

// Reaps finished openers started by ShellExecuteSimple (library unload).
void ReapOpeners();

}  // namespace fwutil
