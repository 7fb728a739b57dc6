// Driving windows that another copy of the framework shows in this process
// (a companion library loaded by a host), through the widgets alone: the
// test has no model window of theirs.  No Qt header.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/image.h"

namespace platform::qt::testing {

// The texts of the active modal window's edit fields (line edits and
// editable combo boxes), top to bottom, then left to right.
std::vector<std::string> ModalEditTexts();
// Types over the text of that edit field key by key; false when there is
// no such field.
bool TypeIntoModalEdit(std::size_t index, std::string_view text);
// What those edit fields show on the screen (a password field its mask).
std::vector<std::string> ModalEditShownTexts();
// Picks a row of the active modal window's first list as the user does;
// false when there is no list or no such row.
bool ChooseModalListRow(int row);
// Picks a tab of the active modal window's first tab bar as the user does;
// false when there is no tab bar or no such tab.
bool ChooseModalTab(int index);
// The text colour (0x00BBGGRR) of the active modal window's label with that
// text; nullopt when there is none.
std::optional<unsigned> ModalLabelColour(std::string_view text);

// A visible top-level window of this process by its title.
struct TopLevelState {
    bool exists = false;
    bool modal = false;
    Rect frame;                // the window's area on the screen (without decorations)
    std::string ownerTitle;    // the title of the window it belongs to ("" when none)
    Image icon;                // its window icon at 16 x 16 (empty: none)
    bool toolWindow = false;   // a tool window
    bool staysOnTop = false;
    bool closeButton = false;  // its title bar offers to close it
};
TopLevelState ReadTopLevel(std::string_view title);
// The same without handling any event first: what a host that is busy in a
// loop of its own leaves it with.
TopLevelState PeekTopLevel(std::string_view title);
// What the screen shows in an area (read back from the display, no event
// handled first): a window that never painted shows as it is.
Image ReadScreenArea(const Rect& area);
// The active modal window's state as above.
TopLevelState ReadActiveModal();
Image GrabTopLevel(std::string_view title);
// The titles of the visible top-level windows.
std::vector<std::string> TopLevelTitles();

// Gives a top-level window an icon (as its program would); false when there
// is no such window.
bool SetTopLevelIcon(std::string_view title, const Image& icon);

// The title of the window that has the keyboard focus ("" when none).
std::string ActiveWindowTitle();

// A click (right: with the right button) at a point of a visible top-level
// window, or of the active modal window, in its client coordinates: press
// and release go to the widget there as the user's.  False when there is
// no such window or nothing at the point.
bool ClickInTopLevel(std::string_view title, Point at, bool right = false);
bool ClickInActiveModal(Point at, bool right = false);
// The rectangle of the active modal window's own control at a point, in
// the window's client coordinates (a control in a scroll box where the box
// shows it now); empty when there is none.
Rect ModalControlAt(Point at);
// What the display's clipboard holds for this process: text and image.
std::string ClipboardText();
Image ClipboardImage();

}  // namespace platform::qt::testing
