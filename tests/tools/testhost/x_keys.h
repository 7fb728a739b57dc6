// The user at the display, for windows of another process (a host program
// the test started) or of this one: finds a top-level window by its title
// on the X server, sends it key presses as the keyboard would, and reads
// the screen back.  Talks to the server directly (no toolkit), so it works
// whichever program shows the window.
#pragma once

#include <chrono>
#include <initializer_list>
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
    // Real input through the server's test extension, as the keyboard and
    // the mouse give it: the keys of the keysyms pressed in order and
    // released in reverse order (Alt+D: {kKeyAltLeft, 'd'}) with the
    // keyboard's focus on `window` first; a click of a mouse button (1
    // left, 3 right) at a point of the screen, the pointer moved there
    // first.  False when the server lacks the extension or a key.
    bool PressKeys(unsigned window, std::initializer_list<unsigned> keysyms);
    bool Click(platform::Point screen, int button = 1);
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
    bool FakeInput(uint8_t type, uint8_t detail, int x = 0, int y = 0);
    // Waits until the server has carried out what was sent.
    void Sync();
};

// The whole screen as a capture tool in a process of its own reads it
// through the server: `xwd -root` (package x11-apps), which reads windows
// of different visuals or colormaps each by itself.  Empty when xwd cannot
// run or its dump cannot be read.
platform::Image GrabScreenWithXwd();

inline constexpr unsigned kKeyReturn = 0xff0d;
inline constexpr unsigned kKeyTab = 0xff09;
inline constexpr unsigned kKeyEscape = 0xff1b;
inline constexpr unsigned kKeyAltLeft = 0xffe9;
inline constexpr unsigned kKeyControlLeft = 0xffe3;
inline constexpr unsigned kKeyF4 = 0xffc1;

}  // namespace testhost
