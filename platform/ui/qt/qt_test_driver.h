// Driving the Qt windows from tests the way a user does, and reading the
// widgets back, without including Qt: tests of the backend and of the
// program run against the real widgets under a virtual display.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "platform/ui/paint_list.h"

namespace platform {
class Frame;
class StatusBar;
class ToolBar;
class Window;
}  // namespace platform

namespace platform::qt::testing {

// Runs the Qt loop (with the application's posted work, timers and idle
// passes) for `ms` milliseconds; with 0 until nothing is pending.
void ProcessEvents(int ms = 0);
// Runs the loop until `done` answers true or the time is up; its answer.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000);
// The peers show the model's present state.
void Flush();

// What a window's widget shows.
struct WidgetState {
    bool exists = false;
    bool visible = false;
    bool enabled = false;
    bool focused = false;
    std::string text;                // title, label, edit or button text, current combo text
    int check = 0;                   // check boxes, radio buttons: 0, 1, 2
    int current = -1;                // combo, list, list view: current row
    std::vector<std::string> items;  // combo and list items, list view rows (cells joined by '|')
    Rect geometry;                   // in the widget's parent, pixels
};
WidgetState ReadWidget(const Window& window);

// What a user does through the widgets.
void TypeText(const Window& control, std::string_view text);  // replaces the text key by key
void Click(const Window& window);                             // left click in the middle
void ChooseIndex(const Window& control, int index);           // picks a combo or list item
// keypad: the key of the numeric keypad (Insert and Delete there are not
// extended keys).
void PressKey(const Window& window, unsigned virtualKey, bool shift = false, bool control = false,
              bool keypad = false);
enum class MouseAction { Press, Release, Move, DoubleClick };
// button: 1 left, 2 right, 4 middle; keys: MK_SHIFT, MK_CONTROL.
void Mouse(const Window& window, MouseAction action, Point client, int button = 1,
           unsigned keys = 0);

// A view's scroll bar (SB_HORZ, SB_VERT) as shown: the slider's range (the
// window's minimum to maximum - page + 1), page step and value.
struct ScrollBarState {
    bool exists = false;
    bool visible = false;
    bool enabled = false;
    int minimum = 0;
    int maximum = 0;
    int pageStep = 0;
    int value = 0;
    Rect geometry;  // in the view's widget, pixels
};
ScrollBarState ReadScrollBar(const Window& view, int bar);
// Where the user clicks on a scroll bar: the arrow at its start (left or
// top) or end, the free part of the groove before or after the thumb.
enum class ScrollBarPart { LineBack, LineForward, PageBack, PageForward };
// A left click (press, release) on that part of a view's bar; false when
// the bar or the part is not there.
bool ClickScrollBar(const Window& view, int bar, ScrollBarPart part);
// Drags the bar's thumb by `pixels` along the bar and lets go.
bool DragScrollThumb(const Window& view, int bar, int pixels);
// Sends the bar to its first (false) or last place (true) as the entries
// of the bar's context menu do.
bool ScrollBarToEnd(const Window& view, int bar, bool last);

// The menu bar of the main window.
std::vector<std::string> MenuBarTitles();
struct MenuItemState {
    std::string text;
    unsigned id = 0;
    bool enabled = false;
    bool checked = false;
    bool separator = false;
    bool popup = false;
};
// Opens the popup at `path` (menu bar position, then positions in
// submenus, as shown) the way the user does, returns its items and closes
// it again.
std::vector<MenuItemState> OpenMenu(const std::vector<int>& path);
// Opens the menus down to the item of `id` and chooses it; false when no
// enabled item has that command.
bool ChooseMenuItem(unsigned id);

struct ToolButtonState {
    unsigned id = 0;
    bool enabled = false;
    bool checkable = false;
    bool checked = false;
    bool hasIcon = false;
    std::string tip;
};
std::vector<ToolButtonState> ToolButtons(const ToolBar& bar);
// Clicks the button of `id` (right: the right button); false when there is
// no such button.
bool ClickToolButton(const ToolBar& bar, unsigned id, bool right = false);
// Where the button of `id` is on the screen, for a click the display
// delivers (empty when there is no such button shown).
Rect ToolButtonOnScreen(const ToolBar& bar, unsigned id);
// The colour (0x00BBGGRR) a tool bar's widget paints a system colour role
// in.
unsigned ToolBarColour(const ToolBar& bar, SysColor role);
// The lines of tool bars of a frame's top area, each a list of bar titles.
std::vector<std::vector<std::string>> ToolBarLines(const Frame& frame);
std::vector<std::string> StatusPaneTexts(const StatusBar& bar);

// Runs `action` once a modal window or a context menu is up (from inside
// its loop); queued while a modal window is up, once another one is up
// over it.  An action whose window does not come within `timeoutMs` is
// dropped with a line on stderr; the limit is long, since a dropped answer
// leaves its dialog open and the test waiting, and Qt's file dialog can
// take seconds to come up on a loaded machine.
void WhenModal(std::function<void()> action, int timeoutMs = 60000);
// Answers what is up: the file dialog with a path, the colour dialog with a
// colour (0x00BBGGRR), the context menu with the item of a command.  False
// when that kind of window is not up.
bool AnswerFileDialog(const std::string& path);
bool AnswerColorDialog(unsigned colour);
bool ChooseInContextMenu(unsigned id);
std::string ActiveModalTitle();
// The model window (dialog, sheet) of the active modal window; null when
// none is up or it is one of the toolkit's own.
Window* ActiveModalWindow();
// The texts of the active modal window's labels and buttons.
std::vector<std::string> ActiveModalTexts();
// Clicks a push button of the active modal window by its text ('&' marks
// ignored); false when there is none.
bool ClickModalButton(std::string_view text);

// The window as it is on the screen, GL surfaces included.
Image Grab(const Window& window);
Image GrabActiveModal();
// A view's GL frame as drawn, alpha included (empty without one).
Image GrabGlFrame(const Window& view);
// What the display shows where the window (the active modal window) is:
// read back from the screen, so a window that never painted shows as it
// is, not as it would paint.
Image ScreenOf(const Window& window);
Image ScreenOfActiveModal();
// The display's id of the top-level window that shows `window` (0 when it
// is not shown), for input the display delivers.
unsigned long NativeWindowId(const Window& window);
// The title of the menu bar's menu that is open now ("&Datei"); empty when
// none is.
std::string OpenMenuBarMenu();
// The screen's area less what the desktop keeps for itself, in pixels.
Rect AvailableScreen();
// Whether a control is large enough to show what it holds: edit lines as
// tall as a line of text and its frame, buttons, check boxes and radio
// buttons as wide and tall as their text (and box), and nothing of it cut
// off by the widgets it stands in.
bool ShowsWholeText(const Window& control);
// The number of items the drop-down list of a combo box shows at once.
int ComboVisibleItems(const Window& control);
// The screen area of the open pop-up window (a combo box's dropped-down
// list, a menu) and the pop-up as it paints itself; empty when none is
// open.
Rect ActivePopupArea();
Image GrabActivePopup();
// Presses Escape in the open pop-up window, which closes it; false when
// none is open.
bool EscapeActivePopup();
// A report list's column: its width in pixels and how many of its cells'
// texts do not fit it.
struct ListColumnState {
    int width = 0;
    int cut = 0;
};
ListColumnState ReadListColumn(const Window& list, int column);
// Closes the active modal window as its close button does.
bool CloseActiveModal();
bool SaveImage(const Image& image, const std::string& path);
// A left click at a point of the window that reaches the widget under it
// (a child such as a docked bar's caption band), as the display delivers
// a real click; events it ignores go on to the widgets below it.
void ClickOnChild(const Window& window, Point client);

}  // namespace platform::qt::testing
