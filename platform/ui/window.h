// The base of every window of the user-interface model: frames, views,
// bars, dialogs and their controls.
//
// A Window holds its own state (title, rectangle, visibility, enabled, the
// timers it set) and receives events through virtual hooks named as the
// program's classes expect them (OnCreate, OnSize, OnLButtonDown, OnTimer,
// ...).  It draws nothing.  A toolkit backend attaches a peer that mirrors
// the state on screen and feeds the hooks; the headless backend attaches
// none, and tests call the hooks directly.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/command.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "platform/ui/message_box.h"

namespace platform {

class WindowPeer;

// Window styles that the model itself looks at.
inline constexpr unsigned WS_CHILD = 0x40000000u;
inline constexpr unsigned WS_VISIBLE = 0x10000000u;
inline constexpr unsigned WS_CLIPSIBLINGS = 0x04000000u;
inline constexpr unsigned WS_CLIPCHILDREN = 0x02000000u;
inline constexpr unsigned WS_DISABLED = 0x08000000u;
inline constexpr unsigned WS_BORDER = 0x00800000u;
inline constexpr unsigned WS_VSCROLL = 0x00200000u;
inline constexpr unsigned WS_HSCROLL = 0x00100000u;
inline constexpr unsigned WS_OVERLAPPEDWINDOW = 0x00CF0000u;
inline constexpr unsigned FWS_ADDTOTITLE = 0x00008000u;

// Key flags of mouse events.
enum MouseKeyFlags : unsigned {
    MK_LBUTTON = 0x01,
    MK_RBUTTON = 0x02,
    MK_SHIFT = 0x04,
    MK_CONTROL = 0x08,
    MK_MBUTTON = 0x10,
};

// Virtual key codes the program reads.
enum VirtualKey : unsigned {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_F1 = 0x70,
    VK_F2 = 0x71,
    VK_F3 = 0x72,
    VK_F4 = 0x73,
    VK_F5 = 0x74,
    VK_F6 = 0x75,
};

// Cursor shapes of the system; the program's own cursors use their
// resource numbers.
inline constexpr int IDC_ARROW = 32512;
inline constexpr int IDC_IBEAM = 32513;
inline constexpr int IDC_WAIT = 32514;
inline constexpr int IDC_CROSS = 32515;
inline constexpr int IDC_UPARROW = 32516;
inline constexpr int IDC_SIZEALL = 32646;
inline constexpr int IDC_HAND = 32649;

// A cursor of the program's resources: its image with the hot spot, and the
// system cursor it resembles (for a backend that shows no images).
struct CursorResource {
    Image image;
    Point hotspot;
    int look = IDC_ARROW;
};
void RegisterCursorResource(int id, CursorResource cursor);
// Null for an id that names no registered cursor (IDC_* are no resources).
const CursorResource* FindCursorResource(int id);

// The scroll bars of a window (the style bits WS_HSCROLL and WS_VSCROLL
// give them).
enum ScrollBarId : int { SB_HORZ = 0, SB_VERT = 1 };

// What the user did with a scroll bar; the horizontal and the vertical bar
// share the numbers (left is up, right is down).
enum ScrollCode : unsigned {
    SB_LINELEFT = 0,
    SB_LINEUP = 0,
    SB_LINERIGHT = 1,
    SB_LINEDOWN = 1,
    SB_PAGELEFT = 2,
    SB_PAGEUP = 2,
    SB_PAGERIGHT = 3,
    SB_PAGEDOWN = 3,
    SB_THUMBPOSITION = 4,  // the thumb was let go at the position
    SB_THUMBTRACK = 5,     // the thumb is being dragged, now at the position
    SB_TOP = 6,
    SB_LEFT = 6,
    SB_BOTTOM = 7,
    SB_RIGHT = 7,
    SB_ENDSCROLL = 8,  // the user let go of the bar
};

// A scroll bar's range (min to max, both included), its page (the part
// shown at once, the thumb's length) and the thumb's position.
struct ScrollBarInfo {
    int min = 0;
    int max = 0;
    int page = 0;
    int pos = 0;
    bool operator==(const ScrollBarInfo&) const = default;
};

struct CreateStruct {
    std::string title;
    Rect rect;  // in the parent's client coordinates (screen for top-level windows)
    unsigned style = 0;
    int id = 0;  // control or bar id
    class Window* parent = nullptr;
    void* params = nullptr;  // frames: their CreateContext
};

struct MinMaxInfo {
    Point minTrackSize{0, 0};
    Point maxTrackSize{1 << 15, 1 << 15};
};

class Window : public CommandTarget {
public:
    Window();
    ~Window() override;

    // The handle other threads and posted tasks use to find a window that
    // may have gone meanwhile.
    WindowHandle Handle() const { return handle_; }
    static Window* FromHandle(WindowHandle handle);

    // Creation: PreCreateWindow may adjust the values, OnCreate returns 0 to
    // go on or -1 to fail (the window is destroyed again).
    bool Create(CreateStruct cs);
    bool IsCreated() const { return created_; }
    // Calls OnDestroy once, detaches the peer and kills the timers.  The
    // owner releases the object afterwards.
    void DestroyWindow();

    Window* GetParent() const { return parent_; }
    void SetParent(Window* parent);
    // Child windows in creation order; destroying a window destroys them
    // after its own OnDestroy.
    const std::vector<Window*>& GetChildren() const { return children_; }
    int GetDlgCtrlID() const { return id_; }
    unsigned GetStyle() const { return style_; }
    void ModifyStyle(unsigned remove, unsigned add);

    void SetWindowText(std::string_view text);
    const std::string& GetWindowText() const { return title_; }

    // Rectangle in the parent's client coordinates; the client area is the
    // whole window less its scroll bars along the right and the bottom edge
    // (the model keeps no other non-client parts).  OnSize reports the
    // client area.
    const Rect& GetWindowRect() const { return rect_; }
    Rect GetClientRect() const;
    void MoveWindow(const Rect& rect, bool repaint = true);
    Point ClientToScreen(Point p) const;
    Point ScreenToClient(Point p) const;

    // The smallest size the window may be given: its OnGetMinMaxInfo,
    // raised to what its peer needs to show it.
    Point GetMinTrackSize();

    void ShowWindow(bool show);
    enum class ShowState { Normal, Minimized, Maximized };
    void SetShowState(ShowState state);
    ShowState GetShowState() const { return showState_; }
    bool IsIconic() const { return showState_ == ShowState::Minimized; }
    bool IsZoomed() const { return showState_ == ShowState::Maximized; }
    bool IsWindowVisible() const;  // visible itself and all its parents
    bool IsShown() const { return (style_ & WS_VISIBLE) != 0; }
    void EnableWindow(bool enable);
    bool IsWindowEnabled() const { return (style_ & WS_DISABLED) == 0; }

    // Asks for a repaint; the headless backend only counts the requests.
    void Invalidate(bool erase = true);
    void UpdateWindow();
    int InvalidateCount() const { return invalidateCount_; }
    bool LastInvalidateErased() const { return lastErase_; }

    // Help context id (0: none).
    void SetWindowContextHelpId(unsigned id) { helpId_ = id; }
    unsigned GetWindowContextHelpId() const { return helpId_; }
    // The visible child whose rectangle holds the client point, null for
    // none (the last created wins where children overlap).
    Window* ChildWindowFromPoint(Point p) const;

    // The cursor shown over the window (IDC_* or a resource number).
    void SetCursor(int cursor);
    int GetCursor() const { return cursor_; }

    // Keyboard focus: the backend moves it to the window; the window that
    // has it receives the key events.
    void SetFocus();
    static Window* GetFocus();

    // Mouse capture: while a window holds it, the backend sends it every
    // mouse event.  One window at a time.
    void SetCapture();
    static void ReleaseCapture();
    static Window* GetCapture();

    // Timers fire OnTimer on the UI thread, from the application's loop.
    bool SetTimer(unsigned id, unsigned elapseMs);
    void KillTimer(unsigned id);

    // Scroll bars: the window has those its style names.  Range, page and
    // position are set together; the page is kept within the range and the
    // position between min and max - page + 1.  The new position is
    // returned.  The peer takes the values at once and the bar shows them
    // when it next paints (`redraw` is kept for the callers' sake).  Without
    // the bar in the style the values are kept all the same.
    bool HasScrollBar(int bar) const;
    int SetScrollInfo(int bar, const ScrollBarInfo& info, bool redraw = true);
    ScrollBarInfo GetScrollInfo(int bar) const;
    int GetScrollPos(int bar) const { return GetScrollInfo(bar).pos; }

    // Posts a close request to the UI queue; it runs later when the window
    // still exists then.
    void PostClose();

    WindowPeer* Peer() const { return peer_.get(); }

    // Event hooks.
    virtual bool PreCreateWindow(CreateStruct& cs);
    virtual int OnCreate(const CreateStruct& cs);
    virtual void OnDestroy() {}
    virtual void OnClose() { DestroyWindow(); }
    virtual void OnSetText(std::string_view text);
    virtual void OnSize(unsigned /*type*/, int /*cx*/, int /*cy*/) {}
    virtual void OnGetMinMaxInfo(MinMaxInfo& /*info*/) {}
    virtual void OnPaint() {}
    virtual void OnTimer(unsigned /*id*/) {}
    virtual void OnSetFocus() {}
    virtual void OnKillFocus() {}
    virtual void OnMouseMove(unsigned /*flags*/, Point /*p*/) {}
    virtual void OnLButtonDown(unsigned /*flags*/, Point /*p*/) {}
    virtual void OnLButtonUp(unsigned /*flags*/, Point /*p*/) {}
    virtual void OnLButtonDblClk(unsigned /*flags*/, Point /*p*/) {}
    virtual void OnRButtonDown(unsigned /*flags*/, Point /*p*/) {}
    virtual void OnRButtonUp(unsigned /*flags*/, Point /*p*/) {}
    virtual void OnMButtonDown(unsigned /*flags*/, Point /*p*/) {}
    virtual void OnMButtonUp(unsigned /*flags*/, Point /*p*/) {}
    virtual bool OnMouseWheel(unsigned /*flags*/, int /*delta*/, Point /*p*/) { return false; }
    // The user scrolled with a bar of the window (code: ScrollCode; the
    // position is the thumb's for SB_THUMBTRACK and SB_THUMBPOSITION).  The
    // window moves its contents and sets the bar's new position itself.
    virtual void OnHScroll(unsigned /*code*/, int /*position*/) {}
    virtual void OnVScroll(unsigned /*code*/, int /*position*/) {}
    virtual void OnKeyDown(unsigned /*key*/, unsigned /*repeat*/, unsigned /*flags*/) {}
    virtual void OnKeyUp(unsigned /*key*/, unsigned /*repeat*/, unsigned /*flags*/) {}
    virtual void OnChar(unsigned /*ch*/, unsigned /*repeat*/, unsigned /*flags*/) {}

protected:
    // Tells the peer that state it mirrors changed (the peer decides when
    // to show it).
    void NotifyPeer() const;
    // The backend reports the focus moving.
    friend void NoteFocusWindow(Window* window);

private:
    void AttachPeer();

    WindowHandle handle_;
    Window* parent_ = nullptr;
    std::vector<Window*> children_;
    ShowState showState_ = ShowState::Normal;
    std::string title_;
    Rect rect_;
    unsigned style_ = 0;
    int id_ = 0;
    bool created_ = false;
    bool destroying_ = false;
    int invalidateCount_ = 0;
    int cursor_ = IDC_ARROW;
    unsigned helpId_ = 0;
    bool lastErase_ = false;
    ScrollBarInfo scroll_[2];
    std::unique_ptr<WindowPeer> peer_;
};

// A backend reports which window has the keyboard focus (null: none of ours).
void NoteFocusWindow(Window* window);

// Keeps an object alive until the UI loop next returns to its top, so a
// window may close itself from inside one of its own handlers.
void DeleteLater(std::shared_ptr<void> object);
template <class T>
void DeleteLater(std::unique_ptr<T> object) {
    DeleteLater(std::shared_ptr<void>(std::move(object)));
}
// Frees what DeleteLater holds; the application calls it between events.
void FlushDeleted();

}  // namespace platform
