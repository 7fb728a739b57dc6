/*
 * Keeps the state of each window in the model and passes changes on to its peer, if it has one. A
 * table from handle to window is filled by the constructor and emptied by the destructor, and
 * focus, capture and posted requests go through it instead of keeping pointers. Create and
 * DestroyWindow switch a window on and off within the life of its object, which its owner frees
 * separately. Setters store the new value before they call the peer or a hook, so both see the
 * current state.
 */
#include "platform/ui/window.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/backend.h"

namespace platform {
namespace {

// Handles of the living windows.  UI thread only, like the windows.
std::unordered_map<WindowHandle, Window*>& LiveWindows() {
    static std::unordered_map<WindowHandle, Window*> windows;
    return windows;
}

WindowHandle NextHandle() {
    // Counts up instead of reusing the number of a window that is gone, so an old handle does not
    // find a newer window. The first handle is 0x1004; 0 means none.
    static WindowHandle next = 0x1000;
    return next += 4;
}

WindowHandle g_capture = 0;
WindowHandle g_focus = 0;

std::unordered_map<int, CursorResource>& CursorResources() {
    static std::unordered_map<int, CursorResource> cursors;
    return cursors;
}

// Objects waiting for FlushDeleted. A shared_ptr<void> remembers the deleter of the real type, so
// objects of different types fit in one list.
std::vector<std::shared_ptr<void>>& Graveyard() {
    static std::vector<std::shared_ptr<void>> objects;
    return objects;
}

}  // namespace

Window::Window() : handle_(NextHandle()) {
    LiveWindows()[handle_] = this;
}

// Removes the raw pointers and handles that lead to this window. Children are not deleted, they
// only lose their parent, and OnDestroy is not called: that is up to DestroyWindow.
Window::~Window() {
    if (auto* app = Application::Current()) app->KillTimers(*this);
    for (Window* child : children_) child->parent_ = nullptr;
    if (parent_) std::erase(parent_->children_, this);
    if (g_capture == handle_) g_capture = 0;
    if (g_focus == handle_) g_focus = 0;
    LiveWindows().erase(handle_);
}

void RegisterCursorResource(int id, CursorResource cursor) {
    CursorResources()[id] = std::move(cursor);
}

const CursorResource* FindCursorResource(int id) {
    const auto it = CursorResources().find(id);
    // Registering other cursors leaves this pointer good, since unordered_map does not move its
    // elements; registering the same id again changes what it points to.
    return it == CursorResources().end() ? nullptr : &it->second;
}

void Window::NotifyPeer() const {
    if (peer_) peer_->StateChanged();
}

void Window::SetFocus() {
    g_focus = handle_;
    if (peer_) peer_->SetFocus();
}

Window* Window::GetFocus() {
    return g_focus ? FromHandle(g_focus) : nullptr;
}

void NoteFocusWindow(Window* window) {
    // Only records the focus. Unlike SetFocus it does not call the peer, because the backend is
    // reporting a move, not being asked for one.
    g_focus = window ? window->handle_ : 0;
}

Window* Window::FromHandle(WindowHandle handle) {
    const auto it = LiveWindows().find(handle);
    return it == LiveWindows().end() ? nullptr : it->second;
}

bool Window::PreCreateWindow(CreateStruct& /*cs*/) {
    return true;
}

int Window::OnCreate(const CreateStruct& /*cs*/) {
    return 0;
}

bool Window::Create(CreateStruct cs) {
    if (created_) return false;
    if (!PreCreateWindow(cs)) return false;
    // Reached only once PreCreateWindow has agreed, so a refused window keeps its old parent and
    // state. The fields and created_ are set before the peer and OnCreate, which both look at the
    // window; DestroyWindow would do nothing while created_ is false.
    SetParent(cs.parent);
    title_ = cs.title;
    rect_ = cs.rect;
    style_ = cs.style;
    id_ = cs.id;
    created_ = true;
    destroying_ = false;
    AttachPeer();
    // A failed OnCreate takes the normal way out, so OnDestroy runs too and must cope with a
    // window that is only partly set up.
    if (OnCreate(cs) == -1) {
        DestroyWindow();
        return false;
    }
    if (peer_) peer_->StateChanged();
    return true;
}

void Window::AttachPeer() {
    // Without an application, or with a backend that gives no peer, peer_ stays null; hence the
    // test before each use.
    if (auto* app = Application::Current()) peer_ = app->Backend().CreatePeer(*this);
}

void Window::DestroyWindow() {
    // destroying_ stops a second run when OnDestroy or a child calls DestroyWindow again. It stays
    // set until the next Create.
    if (!created_ || destroying_) return;
    destroying_ = true;
    OnDestroy();
    // Walks a copy, as the handlers of a child may change children_. A destroyed child stays in
    // the list until it is deleted or given another parent.
    for (Window* child : std::vector<Window*>(children_)) child->DestroyWindow();
    if (auto* app = Application::Current()) app->KillTimers(*this);
    if (g_capture == handle_) g_capture = 0;
    peer_.reset();
    created_ = false;
}

Window* Window::ChildWindowFromPoint(Point p) const {
    // Goes backwards so that the last created child is found first. The point and the child
    // rectangles share this window's client coordinates, so nothing is converted.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        Window* child = *it;
        if (child->IsCreated() && child->IsShown() && child->rect_.Contains(p)) return child;
    }
    return nullptr;
}

void Window::SetCursor(int cursor) {
    cursor_ = cursor;
    if (peer_) peer_->StateChanged();
}

void Window::SetCapture() {
    g_capture = handle_;
}

void Window::ReleaseCapture() {
    g_capture = 0;
}

Window* Window::GetCapture() {
    return g_capture ? FromHandle(g_capture) : nullptr;
}

void Window::SetParent(Window* parent) {
    // Returning early keeps the window's place among its siblings; removing and adding it again
    // would move it to the end.
    if (parent == parent_) return;
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
}

void Window::SetShowState(ShowState state) {
    showState_ = state;
    if (peer_) peer_->StateChanged();
}

void Window::ModifyStyle(unsigned remove, unsigned add) {
    const unsigned before = style_;
    // Bits are removed before others are added, so a bit named in both ends up set.
    style_ = (style_ & ~remove) | add;
    if (peer_) peer_->StateChanged();
    // Scroll bars that come or go change the client area.
    constexpr unsigned bars = WS_HSCROLL | WS_VSCROLL;
    // The exclusive or leaves just the bits that changed. Bars with an extent of 0 take no room,
    // so OnSize is not needed for them.
    if (created_ && ((before ^ style_) & bars) != 0 && peer_ && peer_->ScrollBarExtent() > 0) {
        const Rect client = GetClientRect();
        OnSize(0, client.Width(), client.Height());
    }
}

Rect Window::GetClientRect() const {
    int width = rect_.Width();
    int height = rect_.Height();
    const int extent = peer_ ? peer_->ScrollBarExtent() : 0;
    // The vertical bar costs width and the horizontal one height: 200 by 100 with an extent of 16
    // and only WS_VSCROLL leaves 184 by 100. A window smaller than its bars gets 0, not a negative
    // size.
    if ((style_ & WS_VSCROLL) != 0) width -= extent;
    if ((style_ & WS_HSCROLL) != 0) height -= extent;
    return {0, 0, std::max(0, width), std::max(0, height)};
}

bool Window::HasScrollBar(int bar) const {
    if (bar == SB_HORZ) return (style_ & WS_HSCROLL) != 0;
    if (bar == SB_VERT) return (style_ & WS_VSCROLL) != 0;
    return false;
}

int Window::SetScrollInfo(int bar, const ScrollBarInfo& info, bool /*redraw*/) {
    if (bar != SB_HORZ && bar != SB_VERT) return 0;
    ScrollBarInfo kept = info;
    if (kept.max < kept.min) kept.max = kept.min;
    // In 64 bits: a range over the whole int span does not overflow.
    const long long span = static_cast<long long>(kept.max) - kept.min + 1;
    kept.page = static_cast<int>(std::clamp<long long>(kept.page, 0, span));
    // The last position at which the page still ends at max: for 0 to 99 with a page of 10 it is
    // 90, so a position of 95 becomes 90. A page of 0 counts like 1 and allows max itself.
    const long long last = static_cast<long long>(kept.max) - std::max(kept.page - 1, 0);
    kept.pos = static_cast<int>(std::clamp<long long>(kept.pos, kept.min, last));
    if (scroll_[bar] != kept) {
        scroll_[bar] = kept;
        if (peer_) peer_->ScrollInfoChanged();
    }
    return kept.pos;
}

ScrollBarInfo Window::GetScrollInfo(int bar) const {
    // The bar number is the index into scroll_, so other values must not get past here.
    if (bar != SB_HORZ && bar != SB_VERT) return {};
    return scroll_[bar];
}

void Window::SetWindowText(std::string_view text) {
    OnSetText(text);
}

void Window::OnSetText(std::string_view text) {
    title_ = std::string(text);
    if (peer_) peer_->StateChanged();
}

Point Window::GetMinTrackSize() {
    MinMaxInfo info;
    OnGetMinMaxInfo(info);
    Point size = info.minTrackSize;
    if (peer_) {
        const Point needed = peer_->MinimumSize();
        // The larger value wins on each axis: 300 by 100 from the hook and 200 by 150 from the
        // peer give 300 by 150.
        size.x = std::max(size.x, needed.x);
        size.y = std::max(size.y, needed.y);
    }
    return size;
}

void Window::MoveWindow(const Rect& rect, bool repaint) {
    // Compared before rect_ is overwritten; a move that keeps the size does not call OnSize.
    const bool resized = rect.GetSize() != rect_.GetSize();
    rect_ = rect;
    if (peer_) peer_->StateChanged();
    if (resized) {
        const Rect client = GetClientRect();
        OnSize(0, client.Width(), client.Height());
    }
    if (repaint) Invalidate(true);
}

Point Window::ClientToScreen(Point p) const {
    if (peer_) {
        if (const auto screen = peer_->ClientToScreen(p)) return *screen;
    }
    // Used when there is no peer or it gives no answer: adds the offsets up to the top-level
    // window. Point (1, 1) in a child at (10, 20) of a window at (100, 50) becomes (111, 71).
    for (const Window* w = this; w; w = w->parent_) {
        p.x += w->rect_.left;
        p.y += w->rect_.top;
    }
    return p;
}

Point Window::ScreenToClient(Point p) const {
    // Subtracting where the client origin lies on screen undoes ClientToScreen, whichever of its
    // two ways gave the answer.
    const Point origin = ClientToScreen({0, 0});
    return {p.x - origin.x, p.y - origin.y};
}

void Window::ShowWindow(bool show) {
    ModifyStyle(show ? 0u : WS_VISIBLE, show ? WS_VISIBLE : 0u);
}

bool Window::IsWindowVisible() const {
    for (const Window* w = this; w; w = w->parent_) {
        if (!w->IsShown()) return false;
    }
    return true;
}

void Window::EnableWindow(bool enable) {
    ModifyStyle(enable ? WS_DISABLED : 0u, enable ? 0u : WS_DISABLED);
}

void Window::Invalidate(bool erase) {
    ++invalidateCount_;
    lastErase_ = erase;
    if (peer_) peer_->Invalidate(erase);
}

void Window::UpdateWindow() {
    if (peer_) peer_->UpdateNow();
}

bool Window::SetTimer(unsigned id, unsigned elapseMs) {
    auto* app = Application::Current();
    return app && app->SetTimer(*this, id, elapseMs);
}

void Window::KillTimer(unsigned id) {
    if (auto* app = Application::Current()) app->KillTimer(*this, id);
}

void Window::PostClose() {
    auto* app = Application::Current();
    if (!app) return;
    const WindowHandle handle = handle_;
    // Captures the handle, not this, because the window may be deleted before the task runs.
    // IsCreated also skips one that was destroyed but whose object still lives.
    app->Post([handle] {
        if (Window* w = Window::FromHandle(handle); w && w->IsCreated()) w->OnClose();
    });
}

void DeleteLater(std::shared_ptr<void> object) {
    if (object) Graveyard().push_back(std::move(object));
}

void FlushDeleted() {
    // Destructors may hand over further objects; free until none is left.
    while (!Graveyard().empty()) {
        std::vector<std::shared_ptr<void>> batch;
        // Swapped out first, so a destructor that calls DeleteLater adds to the empty list and not
        // to the one being cleared; the loop then picks it up.
        batch.swap(Graveyard());
        batch.clear();
    }
}

}  // namespace platform
