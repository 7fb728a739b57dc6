// The user at the display, for windows of another process (a host program
// the test started) or of this one: finds a top-level window by its title
// on the X server, sends it key presses as the keyboard would, and reads
// the screen back.  Talks to the server directly (no toolkit), so it works
// whichever program shows the window.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/ui/geometry.h"
#include "platform/ui/image.h"

struct xcb_connection_t;

namespace testhost {

class XUser {
public:
    // Connects to $DISPLAY; Connected() is false without a server.
    XUser();
    ~XUser();
    XUser(const XUser&) = delete;
    XUser& operator=(const XUser&) = delete;

    bool Connected() const { return connection_ != nullptr; }

    // The first mapped top-level window whose title starts with `prefix`,
    // waited for at most `timeout`; 0 when none came.
    unsigned WaitForWindow(std::string_view prefix, std::chrono::milliseconds timeout);
    // The window's area on the screen (empty when it is gone).
    platform::Rect FrameOf(unsigned window);
    // Whether the window is still mapped on the screen.
    bool IsMapped(unsigned window);
    // Waits until the window is no longer mapped (closed or hidden); false
    // after `timeout`.
    bool WaitUntilGone(unsigned window, std::chrono::milliseconds timeout);
    // Presses and releases the key of an X keysym (0xff0d Return, 0xff09
    // Tab, 0xff1b Escape) in the window: key events as the keyboard sends
    // them, to the window's program.
    bool PressKey(unsigned window, unsigned keysym);
    // Moves the mouse pointer to that point of the screen (as the user's
    // hand does); true once the server reports it there.
    bool MovePointer(platform::Point screen);
    // The whole screen as it is now.
    platform::Image GrabScreen();
    // The window's own content as the server holds it, read by its id (as
    // a screen capture tool does for one window), whatever lies over it;
    // empty when the window is gone or not mapped.
    platform::Image GrabWindow(unsigned window);

private:
    ::xcb_connection_t* connection_ = nullptr;
    unsigned root_ = 0;
    std::string Title(unsigned window);
    // The pixels of a window or the root, 32-bit pixels of depth 24.
    platform::Image GrabDrawable(unsigned drawable);
    unsigned KeycodeOf(unsigned keysym);
};

inline constexpr unsigned kKeyReturn = 0xff0d;
inline constexpr unsigned kKeyTab = 0xff09;
inline constexpr unsigned kKeyEscape = 0xff1b;

}  // namespace testhost
