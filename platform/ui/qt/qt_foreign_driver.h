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

// A visible top-level window of this process by its title.
struct TopLevelState {
    bool exists = false;
    bool modal = false;
    Rect frame;                // the window's area on the screen (without decorations)
    std::string ownerTitle;    // the title of the window it belongs to ("" when none)
    Image icon;                // its window icon at 16 x 16 (empty: none)
};
TopLevelState ReadTopLevel(std::string_view title);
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
