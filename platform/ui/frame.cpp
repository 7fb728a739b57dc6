/*
 * Builds the application's windows out of views, control bars and menus, and routes commands
 * through them. LoadFrame fills a CreateStruct whose params carry the CreateContext to OnCreate,
 * where the first view is made; InitialUpdateFrame then picks the active view and has the views
 * fill themselves. A main frame owns its child frames and tracks which one is active and which
 * maximised; titles, menus and command routes follow from that state. Commands start at the active
 * view and widen to its frame, the main frame and the application. A destroyed child reports back
 * through release_, and the main frame passes it to DeleteLater.
 */
#include "platform/ui/frame.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/registry/profile.h"
#include "platform/ui/application.h"
#include "platform/ui/document.h"
#include "platform/ui/menu.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/view.h"

namespace platform {
namespace {

// The first view of a frame gets the framework's pane id.
constexpr int kFirstPaneId = 0xE900;

Rect DefaultChildRect(const MainFrame& main) {
    // Cascade: each further child one step right and down, within the
    // area the children share.
    const Rect area = main.GetMdiClientRect();
    // The cascade starts again after eight steps: with 9 children in the list, 9 % 8 is 1 and the
    // offset is 24.
    const int step = 24 * static_cast<int>(main.GetChildren().size() % 8);
    // Three quarters of the area, but at least 100, so a tiny or still empty area gives a usable
    // frame.
    const int w = std::max(area.Width() * 3 / 4, 100);
    const int h = std::max(area.Height() * 3 / 4, 100);
    return Rect{step, step, step + w, step + h};
}

// The plain grid of an area of `width` x `height`, as tiling arranges
// frames that do not fit at their minima: side by side (vertical) about the
// square root of n columns of frames one above the other, the last column
// taking the frames left over; one above the other the same with rows.
std::vector<Rect> PlainGrid(int width, int height, int n, bool vertical) {
    // The root is cut down to a whole number; the loop after it corrects a root that came out too
    // large.
    int perLane = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(n))));
    while (perLane * perLane > n) --perLane;
    // Seven frames give perLane 2 and 7 / 2 = 3 lanes, which hold 2, 2 and 3 frames.
    const int lanes = n / perLane;
    const int along = vertical ? width : height;
    const int cross = vertical ? height : width;
    std::vector<Rect> tiles;
    int placed = 0;
    for (int lane = 0; lane < lanes; ++lane) {
        const int here = lane == lanes - 1 ? n - placed : perLane;
        // Both edges use the same formula, so neighbours share an edge and rounding leaves no gap:
        // 100 in three lanes is cut at 0, 33, 66 and 100.
        const int a0 = along * lane / lanes;
        const int a1 = along * (lane + 1) / lanes;
        for (int k = 0; k < here; ++k) {
            const int c0 = cross * k / here;
            const int c1 = cross * (k + 1) / here;
            tiles.push_back(vertical ? Rect{a0, c0, a1, c1} : Rect{c0, a0, c1, a1});
        }
        placed += here;
    }
    return tiles;
}

// The tiles of frames with the given minimum sizes in an area of `width` x
// `height` (MainFrame::MDITile).
std::vector<Rect> TileRects(int width, int height, const std::vector<Point>& minima,
                            bool vertical) {
    const int n = static_cast<int>(minima.size());
    // The largest minimum width and the largest minimum height, which may come from different
    // frames. A grid cell of this size suits each of them.
    Point need{0, 0};
    int needAlong = 0;  // the minimum lengths of all frames along the chosen direction
    for (const Point& m : minima) {
        need.x = std::max(need.x, m.x);
        need.y = std::max(need.y, m.y);
        needAlong += vertical ? m.x : m.y;
    }
    // Side by side: as many columns as fit, the rest in rows below (one
    // above the other: rows and columns swapped).  The grid with the most
    // lanes along the chosen direction that still fits wins; two frames or
    // more keep at least two lanes, so side by side never turns into one
    // above the other.
    const int fewestLanes = n >= 2 ? 2 : 1;
    for (int lanes = n; lanes >= fewestLanes; --lanes) {
        // Rounded up, so that a partly filled row still counts: five frames in three lanes need (5
        // + 2) / 3 = 2.
        const int others = (n + lanes - 1) / lanes;
        const int across = vertical ? lanes : others;
        const int down = vertical ? others : lanes;
        // The divisions round down and so give the smallest cell of the grid; cells that come out
        // a pixel larger fit as well.
        if (width / across >= need.x && height / down >= need.y) {
            // Frames fill the grid row by row (column by column one above
            // the other); the last row (column) shares its width among
            // fewer frames.
            std::vector<Rect> tiles;
            for (int i = 0; i < n; ++i) {
                const int lane = vertical ? i / across : i / down;
                const int at = vertical ? i % across : i % down;
                // Five frames in three columns leave 5 - 3 = 2 for the second row, and each of
                // them gets half the width.
                const int inLane = vertical ? std::min(across, n - lane * across)
                                            : std::min(down, n - lane * down);
                if (vertical) {
                    tiles.push_back({width * at / inLane, height * lane / down,
                                     width * (at + 1) / inLane, height * (lane + 1) / down});
                } else {
                    tiles.push_back({width * lane / across, height * at / inLane,
                                     width * (lane + 1) / across, height * (at + 1) / inLane});
                }
            }
            return tiles;
        }
        // Tried in the first round, once equal shares of a single lane have failed and before the
        // lane count drops. The other direction must still hold the largest minimum.
        if (lanes == n && n >= 2 && needAlong <= (vertical ? width : height) &&
            (vertical ? need.y <= height : need.x <= width)) {
            // Equal shares would cut a frame below its minimum, its own
            // minimum each does not: one lane, every frame its minimum and an
            // equal part of the rest.
            const int length = vertical ? width : height;
            // Not negative, because the condition above has checked needAlong against the length.
            const int extra = length - needAlong;
            std::vector<Rect> tiles;
            int at = 0;
            for (int i = 0; i < n; ++i) {
                const int own = vertical ? minima[i].x : minima[i].y;
                // The differences of the running shares spread the rounding. Minima 600, 200 and
                // 100 in a length of 1000 leave 100 extra, and the frames end at 633, 866 and
                // 1000.
                const int next = at + own + (extra * (i + 1) / n - extra * i / n);
                // The last frame ends exactly at the edge of the area.
                const int end = i == n - 1 ? length : next;
                tiles.push_back(vertical ? Rect{at, 0, end, height} : Rect{0, at, width, end});
                at = end;
            }
            return tiles;
        }
    }
    // The frames do not fit at their minima in any arrangement of the
    // chosen direction: they take the plain grid and hold their tiles below
    // their minima rather than overlap.
    return PlainGrid(width, height, n, vertical);
}

// The route of a command that starts at a frame.
class FrameRoute : public CommandTarget {
public:
    // Keeps a reference to the frame, so a route must not outlive it; the callers here make one on
    // the stack for a single call.
    explicit FrameRoute(Frame& frame) : frame_(frame) {}
    // RouteCmdMsg and not OnCmdMsg, so that a command from a child frame also reaches the main
    // frame's own handlers.
    bool OnCmdMsg(CmdMsg& msg) override { return frame_.RouteCmdMsg(msg); }

private:
    Frame& frame_;
};

// Finds the first status bar in bar order, or null when the frame has none.
StatusBar* StatusBarOf(const Frame& frame) {
    for (ControlBar* bar : frame.GetControlBars()) {
        if (auto* status = dynamic_cast<StatusBar*>(bar)) return status;
    }
    return nullptr;
}

}  // namespace

Frame::Frame() = default;

Frame::~Frame() = default;

// Sets up what creation relies on before it calls Create. The context travels as a plain pointer
// in params, so it must stay alive until Create returns.
bool Frame::LoadFrame(int resourceId, unsigned style, Frame* parent, CreateContext* context) {
    resourceId_ = resourceId;
    auto* main = dynamic_cast<MainFrame*>(parent);
    // A parent that is not a MainFrame leaves mainFrame_ as it was, so one set by AddChild stays.
    if (main && main != this) mainFrame_ = main;
    CreateStruct cs;
    if (auto* app = Application::Current()) cs.title = app->GetAppName();
    cs.style = style;
    cs.parent = parent;
    cs.params = context;
    // A child frame is placed by the cascade; a top-level frame starts with a fixed size.
    cs.rect = mainFrame_ ? DefaultChildRect(*mainFrame_) : Rect{0, 0, 1024, 768};
    // A menu or accelerator table that the frame already has is kept; the resource fills in what
    // is missing.
    if (!menu_) menu_ = LoadMenuResource(resourceId);
    if (accelerators_.empty()) accelerators_ = LoadAccelerators(resourceId);
    return Create(cs);
}

// Takes params to be a CreateContext or null, so code that calls Create on a frame directly must
// pass nothing else there.
int Frame::OnCreate(const CreateStruct& cs) {
    auto* context = static_cast<CreateContext*>(cs.params);
    if (!OnCreateClient(cs, context)) return -1;
    return 0;
}

bool Frame::OnCreateClient(const CreateStruct& /*cs*/, CreateContext* context) {
    // A frame without a context or a view factory is valid and starts out with no view.
    if (!context || !context->makeView) return true;
    return CreateView(*context, kFirstPaneId) != nullptr;
}

// Makes a view, connects it to the context's document and creates its window as a child of this
// frame. The frame owns the view from before Create; when creation fails, both connections are
// undone and the result is null.
View* Frame::CreateView(CreateContext& context, int id) {
    if (!context.makeView) return nullptr;
    std::unique_ptr<View> view = context.makeView();
    if (!view) return nullptr;
    View* raw = view.get();
    views_.push_back(std::move(view));
    // The view knows its document already in its own OnCreate.
    if (context.document) context.document->AddView(*raw);
    CreateStruct cs;
    cs.rect = GetClientRect();
    cs.style = WS_CHILD | WS_VISIBLE;
    cs.id = id;
    cs.parent = this;
    if (!raw->Create(cs)) {
        // The document holds a plain pointer to the view, so it must let go before the erase below
        // destroys the view.
        if (raw->GetDocument()) raw->GetDocument()->RemoveView(*raw);
        views_.erase(std::find_if(views_.begin(), views_.end(),
                                  [&](const auto& v) { return v.get() == raw; }));
        return nullptr;
    }
    return raw;
}

// Takes ownership and nothing more: the view is neither created nor added to a document here.
View& Frame::AdoptView(std::unique_ptr<View> view) {
    views_.push_back(std::move(view));
    return *views_.back();
}

// Returns a copy, so a loop over it is not upset when a view handler changes views_.
std::vector<View*> Frame::GetViews() const {
    std::vector<View*> views;
    for (const auto& v : views_) views.push_back(v.get());
    return views;
}

// Switches the active view and, unless notify is false, tells the old view before the new one. A
// null view leaves the frame with no active view.
void Frame::SetActiveView(View* view, bool notify) {
    View* old = activeView_;
    if (old == view) return;
    // Set before the notifications, so handlers that ask the frame already find the new view.
    activeView_ = view;
    if (!notify) return;
    if (old) old->OnActivateView(false, view, old);
    if (view) view->OnActivateView(true, view, old);
}

Document* Frame::GetActiveDocument() const {
    return activeView_ ? activeView_->GetDocument() : nullptr;
}

void Frame::ActivateFrame(int /*showCommand*/) {
    ShowWindow(true);
    if (mainFrame_) mainFrame_->MDIActivate(this);
}

// Finishes a frame after creation. The active view is chosen first, then the views get their
// initial update, and after that the frame is shown and the titles are set.
void Frame::InitialUpdateFrame(Document* document, bool makeVisible) {
    if (!activeView_) {
        for (const auto& v : views_) {
            if (v->IsCreated()) {
                // No notification yet, as the views have not had their initial update at this
                // point.
                SetActiveView(v.get(), false);
                break;
            }
        }
    }
    for (const auto& v : GetViews()) {
        if (v->IsCreated()) v->OnInitialUpdate();
    }
    if (makeVisible) ActivateFrame();
    if (document) {
        // Number the frames of a document that has several.
        std::vector<Frame*> frames;
        // Frames are collected in the document's view order, each one once even if it shows
        // several of its views.
        for (View* v : document->GetViews()) {
            Frame* f = v->GetParentFrame();
            if (f && std::find(frames.begin(), frames.end(), f) == frames.end())
                frames.push_back(f);
        }
        for (std::size_t i = 0; i < frames.size(); ++i) {
            // A second frame turns the titles "Plan" into "Plan:1" and "Plan:2"; a document in one
            // frame gets 0, which means no suffix.
            frames[i]->windowNumber_ = frames.size() > 1 ? static_cast<int>(i + 1) : 0;
            frames[i]->OnUpdateFrameTitle(true);
        }
    } else {
        OnUpdateFrameTitle(true);
    }
}

// A child frame shows its document's title and number, a top-level frame the application's name
// and the active document. Without FWS_ADDTOTITLE the text is left alone.
void Frame::OnUpdateFrameTitle(bool addToTitle) {
    if (!addToTitle || !(GetStyle() & FWS_ADDTOTITLE)) return;
    if (IsChildFrame()) {
        Document* doc = GetActiveDocument();
        // A child frame without a document keeps the text it has.
        if (!doc) return;
        std::string title = doc->GetTitle();
        if (windowNumber_ > 0) title += ":" + std::to_string(windowNumber_);
        SetWindowText(title);
        return;
    }
    auto* app = Application::Current();
    std::string title = app ? app->GetAppName() : std::string();
    // For a main frame GetActiveFrame gives the active child, so the title names that child's
    // document, as in "App - Plan".
    if (Document* doc = GetActiveFrame() ? GetActiveFrame()->GetActiveDocument() : nullptr) {
        title += " - " + doc->GetTitle();
    }
    SetWindowText(title);
}

void Frame::AddControlBar(ControlBar& bar) {
    // Bars are not owned here, and adding one twice has no effect. The order in bars_ counts:
    // RecalcLayout places the bars in that order.
    if (std::find(bars_.begin(), bars_.end(), &bar) == bars_.end()) bars_.push_back(&bar);
}

void Frame::RemoveControlBar(ControlBar& bar) {
    // A bar that is not in the list is ignored.
    bars_.erase(std::remove(bars_.begin(), bars_.end(), &bar), bars_.end());
}

// The first bar with the id wins, so bars need distinct ids for LoadBarState to find the right
// one.
ControlBar* Frame::GetControlBar(int id) const {
    for (ControlBar* bar : bars_) {
        if (bar->GetDlgCtrlID() == id) return bar;
    }
    return nullptr;
}

// Cuts a band off the client rectangle for each row of docked bars and gives what remains to the
// views, or in a main frame to the child area. Bars earlier in bars_ take their band first and so
// lie further out.
void Frame::RecalcLayout() {
    if (!IsCreated()) return;
    if (Peer() && Peer()->ManagesLayout()) {
        // The toolkit places bars and views; it reports their rectangles.
        NotifyPeer();
        return;
    }
    Rect rest = GetClientRect();
    const auto docked = [](const ControlBar* bar) {
        return bar->IsCreated() && bar->IsShown() && !bar->IsFloating();
    };
    std::vector<ControlBar*> placed;
    for (ControlBar* first : bars_) {
        // A bar already placed with the row of an earlier one is skipped.
        if (!docked(first) || std::find(placed.begin(), placed.end(), first) != placed.end())
            continue;
        // The bars of this row, in the frame's bar order.
        const DockSide side = first->GetDockSide();
        std::vector<ControlBar*> row;
        for (ControlBar* bar : bars_) {
            if (docked(bar) && bar->GetDockSide() == side &&
                bar->GetDockRow() == first->GetDockRow())
                row.push_back(bar);
        }
        placed.insert(placed.end(), row.begin(), row.end());
        const bool horizontal = side == DockSide::Top || side == DockSide::Bottom;
        std::vector<Size> wants;
        int thickness = 0;
        for (ControlBar* bar : row) {
            wants.push_back(bar->CalcFixedLayout(false, horizontal));
            // The band is as thick as the thickest bar of the row.
            thickness = std::max(thickness, horizontal ? wants.back().cy : wants.back().cx);
        }
        Rect band;
        switch (side) {
            case DockSide::Top:
                // Taking the band also shrinks rest: a top row 30 high moves rest.top from 0 to
                // 30, and the next row starts there.
                band = {rest.left, rest.top, rest.right, rest.top + thickness};
                rest.top = band.bottom;
                break;
            case DockSide::Bottom:
                band = {rest.left, rest.bottom - thickness, rest.right, rest.bottom};
                rest.bottom = band.top;
                break;
            case DockSide::Left:
                band = {rest.left, rest.top, rest.left + thickness, rest.bottom};
                rest.left = band.right;
                break;
            case DockSide::Right:
                band = {rest.right - thickness, rest.top, rest.right, rest.bottom};
                rest.right = band.left;
                break;
            case DockSide::Floating:
                break;
        }
        // Bars follow each other along the band; the last one (a bar alone
        // in its row, too) takes what is left of it.
        int at = horizontal ? band.left : band.top;
        for (std::size_t k = 0; k < row.size(); ++k) {
            const bool last = k + 1 == row.size();
            Rect place = band;
            if (horizontal) {
                place.left = at;
                // In a band 1000 wide, bars wanting 200 and 300 get 0 to 200 and 200 to 1000. The
                // max keeps the last one from a negative width when the earlier bars already
                // overrun the band.
                place.right = last ? std::max(at, band.right) : at + wants[k].cx;
                at = place.right;
            } else {
                place.top = at;
                place.bottom = last ? std::max(at, band.bottom) : at + wants[k].cy;
                at = place.bottom;
            }
            // Bars already in place are not moved, which spares them a needless resize.
            if (place != row[k]->GetWindowRect()) row[k]->MoveWindow(place, false);
        }
    }
    // Bars may want more than the client area has; the remainder then collapses to empty instead
    // of turning inside out.
    if (rest.right < rest.left) rest.right = rest.left;
    if (rest.bottom < rest.top) rest.bottom = rest.top;
    if (auto* main = dynamic_cast<MainFrame*>(this)) {
        // A main frame passes the remainder on as the area for its children and does not size
        // views of its own here.
        main->SetMdiClientRect(rest);
        return;
    }
    for (const auto& v : views_) {
        if (v->IsCreated() && v->GetParent() == this && v->GetWindowRect() != rest)
            v->MoveWindow(rest, false);
    }
}

void Frame::OnSize(unsigned /*type*/, int /*cx*/, int /*cy*/) {
    RecalcLayout();
}

void Frame::ShowControlBar(ControlBar& bar, bool show) {
    bar.ShowWindow(show);
    RecalcLayout();
}

// Docks the bar if both the frame and the bar allow the side, and returns false otherwise.
// Floating needs no permission and keeps the bar's stored float position.
bool Frame::DockControlBar(ControlBar& bar, DockSide side) {
    unsigned align = 0;
    switch (side) {
        case DockSide::Top:
            align = CBRS_ALIGN_TOP;
            break;
        case DockSide::Bottom:
            align = CBRS_ALIGN_BOTTOM;
            break;
        case DockSide::Left:
            align = CBRS_ALIGN_LEFT;
            break;
        case DockSide::Right:
            align = CBRS_ALIGN_RIGHT;
            break;
        case DockSide::Floating:
            bar.Float(bar.GetFloatPosition());
            return true;
    }
    if (!(dockMask_ & align) || !(bar.GetDockingMask() & align)) return false;
    bar.Dock(side);
    return true;
}

// Puts the bar directly behind its neighbour in bars_ and into the same row and side, which makes
// RecalcLayout place the two next to each other. Both bars must belong to this frame and the
// neighbour must be docked.
bool Frame::DockControlBarNextTo(ControlBar& bar, ControlBar& neighbour) {
    if (&bar == &neighbour || neighbour.IsFloating()) return false;
    const auto at = std::find(bars_.begin(), bars_.end(), &bar);
    if (at == bars_.end() || std::find(bars_.begin(), bars_.end(), &neighbour) == bars_.end())
        return false;
    bars_.erase(at);
    // The neighbour is searched again because the erase may have shifted it and made earlier
    // iterators invalid.
    bars_.insert(std::find(bars_.begin(), bars_.end(), &neighbour) + 1, &bar);
    bar.SetDockRow(neighbour.GetDockRow());
    if (!DockControlBar(bar, neighbour.GetDockSide())) {
        // When the side is refused, the bar must not keep the neighbour's row number.
        bar.SetDockRow(NewDockRow());
        return false;
    }
    return true;
}

void Frame::SetMenu(std::shared_ptr<Menu> menu) {
    menu_ = std::move(menu);
    NotifyPeer();
    // The main frame may be showing this child's menu as its own, so its peer has to hear of the
    // change too.
    if (mainFrame_) mainFrame_->NotifyPeer();
}

void Frame::UpdateBarsCommandUI() {
    // The frame's own chain: a child frame's bars see the child's view and
    // document first.
    FrameRoute route(*this);
    // Works on a copy, so an update handler may add or remove bars while the loop runs.
    for (ControlBar* bar : std::vector<ControlBar*>(bars_)) {
        if (bar->IsCreated() && bar->IsShown()) bar->OnUpdateCmdUI(route, true);
    }
}

// Writes the bars under numbered sections within one profile update. For the section "Main" these
// are "Main-Summary" with the count, then "Main-Bar0", "Main-Bar1" and so on. Without an
// application or profile it does nothing.
void Frame::SaveBarState(std::string_view section) const {
    auto* app = Application::Current();
    if (!app || !app->HasProfile()) return;
    const std::string prefix(section);
    app->GetProfile().Update([&](ProfileEditor& profile) {
        profile.WriteProfileInt(prefix + "-Summary", "Bars", static_cast<int>(bars_.size()));
        for (std::size_t i = 0; i < bars_.size(); ++i) {
            const ControlBar& bar = *bars_[i];
            const std::string key = prefix + "-Bar" + std::to_string(i);
            profile.WriteProfileInt(key, "BarID", bar.GetDlgCtrlID());
            profile.WriteProfileInt(key, "Visible", bar.IsShown() ? 1 : 0);
            profile.WriteProfileInt(key, "Docking", static_cast<int>(bar.GetDockSide()));
            profile.WriteProfileInt(key, "XPos", bar.GetFloatPosition().x);
            profile.WriteProfileInt(key, "YPos", bar.GetFloatPosition().y);
            profile.WriteProfileInt(key, "Row", bar.GetDockRow());
        }
    });
}

// Restores what SaveBarState wrote, matching bars by id, so the bars must have been added before.
// Entries whose bar is not found are skipped.
void Frame::LoadBarState(std::string_view section) {
    auto* app = Application::Current();
    if (!app || !app->HasProfile()) return;
    const std::string prefix(section);
    const int count = app->GetProfileInt(prefix + "-Summary", "Bars", 0);
    // The upper bound keeps a damaged count in the profile from causing a very long loop.
    for (int i = 0; i < count && i < 256; ++i) {
        const std::string key = prefix + "-Bar" + std::to_string(i);
        ControlBar* bar = GetControlBar(app->GetProfileInt(key, "BarID", -1));
        if (!bar) continue;
        const int side = app->GetProfileInt(key, "Docking", -1);
        // The row is set before docking, and values outside the range are ignored.
        if (const int row = app->GetProfileInt(key, "Row", 0); row > 0 && row < (1 << 20)) {
            bar->SetDockRow(row);
            // Moves the counter past each restored row: after row 7 it is at least 8.
            nextDockRow_ = std::max(nextDockRow_, row + 1);
        }
        if (side == static_cast<int>(DockSide::Floating)) {
            bar->Float({app->GetProfileInt(key, "XPos", 0), app->GetProfileInt(key, "YPos", 0)});
        } else if (side >= 0 && side < static_cast<int>(DockSide::Floating)) {
            DockControlBar(*bar, static_cast<DockSide>(side));
        }
        bar->ShowWindow(app->GetProfileInt(key, "Visible", 1) != 0);
    }
    // One layout at the end covers all restored bars, including those that were hidden.
    RecalcLayout();
}

// Decides how far closing one frame reaches: the whole application, the document, or this window
// alone. A refusal from the document stops it before anything has been destroyed.
void Frame::OnClose() {
    Document* doc = GetActiveDocument();
    if (doc && !doc->CanCloseFrame(*this)) return;
    auto* app = Application::Current();
    if (app && app->GetMainWnd() == this) {
        // With an active document CanCloseFrame has already asked; without one, the modified
        // documents are asked about here.
        if (!doc && !app->SaveAllModified()) return;
        app->CloseAllDocuments(false);
        DestroyWindow();
        return;
    }
    // A document that does not delete itself stays open, and its frame is simply destroyed below.
    if (doc && doc->AutoDelete()) {
        bool otherFrame = false;
        for (View* v : doc->GetViews()) {
            if (v->GetParentFrame() != this) otherFrame = true;
        }
        if (!otherFrame) {
            // The last frame of the document: closing the document closes it.
            doc->OnCloseDocument();
            return;
        }
    }
    DestroyWindow();
}

// Forgets the active view, destroys views and bars, and reports to the owner last, because
// release_ may give up ownership of this frame.
void Frame::OnDestroy() {
    activeView_ = nullptr;
    // The loops run over copies, since destroying a window can change the frame's lists.
    for (const auto& v : GetViews()) v->DestroyWindow();
    for (ControlBar* bar : std::vector<ControlBar*>(bars_)) bar->DestroyWindow();
    OnFrameDestroyed();
}

void Frame::OnFrameDestroyed() {
    if (release_) {
        // Moved out before the call, so the callback runs once even if it leads back here.
        auto release = std::move(release_);
        release_ = nullptr;
        release(*this);
    }
}

// The chain seen from inside the frame: active view, own handlers, then the application for a
// top-level frame. A child frame stops early and leaves the rest to its caller.
bool Frame::OnCmdMsg(CmdMsg& msg) {
    if (activeView_ && activeView_->OnCmdMsg(msg)) return true;
    if (HandleOwn(msg)) return true;
    if (IsChildFrame()) return false;
    // A top-level frame ends the chain at the application.
    auto* app = Application::Current();
    return app && app->OnCmdMsg(msg);
}

// Extends OnCmdMsg for a command that starts at this frame.
bool Frame::RouteCmdMsg(CmdMsg& msg) {
    if (OnCmdMsg(msg)) return true;
    // Without a main frame there is nothing further to ask.
    if (!mainFrame_) return false;
    // Asks the main frame's own handlers alone; its OnCmdMsg would go through the active child a
    // second time.
    if (mainFrame_->HandleOwn(msg)) return true;
    auto* app = Application::Current();
    return app && app->OnCmdMsg(msg);
}

// Sends the command along this frame's route and returns what ExecuteCommand reports.
bool Frame::SendCommand(const Command& command) {
    FrameRoute route(*this);
    return ExecuteCommand(route, command);
}

void Frame::UpdateCommandUIFromHere(CmdUI& ui, bool disableIfNoHandler) {
    FrameRoute route(*this);
    UpdateCommandUI(route, ui, disableIfNoHandler);
}

// Returns true as soon as the key is in the table, whether or not a handler took the command, so
// the key is not processed further.
bool Frame::TranslateAccelerator(unsigned key, unsigned modifiers) {
    const CommandId id = FindAccelerator(accelerators_, key, modifiers);
    if (id == 0) return false;
    SendCommand(Command{id, {}, CommandSource::Accelerator});
    return true;
}

bool MainFrame::TranslateAccelerator(unsigned key, unsigned modifiers) {
    // The active child's table comes first, so it can give a key a meaning of its own.
    if (active_ && active_->TranslateAccelerator(key, modifiers)) return true;
    return Frame::TranslateAccelerator(key, modifiers);
}

// Writes to the first pane of this frame's status bar; a child frame without one uses the main
// frame's. GetMessageText looks in the same order.
void Frame::SetMessageText(std::string_view text) {
    if (StatusBar* status = StatusBarOf(*this)) {
        status->SetPaneText(0, text);
    } else if (mainFrame_) {
        mainFrame_->SetMessageText(text);
    }
}

std::string Frame::GetMessageText() const {
    if (const StatusBar* status = StatusBarOf(*this)) return status->GetPaneText(0);
    return mainFrame_ ? mainFrame_->GetMessageText() : std::string();
}

// ---------------------------------------------------------------------------

MainFrame::MainFrame() {
    MapCommand(ID_WINDOW_TILE_VERT, [this] { MDITile(true); });
    MapCommand(ID_WINDOW_TILE_HORZ, [this] { MDITile(false); });
    MapCommand(ID_WINDOW_CASCADE, [this] { MDICascade(); });
    MapCommandRange(ID_WINDOW_FIRST_CHILD, ID_WINDOW_LAST_CHILD, [this](const Command& c) {
        // The command id is a position in the list, which is built afresh here. ListChildWindows
        // numbers its items from the same list.
        const std::vector<Frame*> listed = ListedChildren();
        const std::size_t i = c.id - ID_WINDOW_FIRST_CHILD;
        // The range may contain more ids than there are children.
        if (i >= listed.size()) return;
        // A minimised child is restored first, so that activating it brings up a visible frame.
        if (listed[i]->IsIconic()) listed[i]->SetShowState(ShowState::Normal);
        MDIActivate(listed[i]);
    });
    MapUpdateUIRange(ID_WINDOW_FIRST_CHILD, ID_WINDOW_LAST_CHILD, [this](CmdUI& ui) {
        const std::vector<Frame*> listed = ListedChildren();
        const std::size_t i = ui.Id() - ID_WINDOW_FIRST_CHILD;
        ui.Enable(i < listed.size());
        // The check mark sits on the active child; the bounds test comes first to protect the
        // index.
        ui.SetCheck(i < listed.size() && listed[i] == active_ ? 1 : 0);
    });
}

MainFrame::~MainFrame() {
    // Children go before the main frame's own members.
    children_.clear();
}

// Takes ownership and sets the link to the main frame. The callback captures this, so it must not
// be called once the main frame is gone.
Frame& MainFrame::AddChild(std::unique_ptr<Frame> child) {
    child->mainFrame_ = this;
    child->release_ = [this](Frame& gone) { ReleaseChild(gone); };
    children_.push_back(std::move(child));
    return *children_.back();
}

std::vector<Frame*> MainFrame::GetChildren() const {
    std::vector<Frame*> children;
    for (const auto& c : children_) children.push_back(c.get());
    return children;
}

// Takes a destroyed child out of the list, chooses a successor if it was active, and passes the
// object to DeleteLater. An immediate delete would free the child while its own OnDestroy is still
// running.
void MainFrame::ReleaseChild(Frame& child) {
    const auto it = std::find_if(children_.begin(), children_.end(),
                                 [&](const auto& c) { return c.get() == &child; });
    if (it == children_.end()) return;
    std::unique_ptr<Frame> owned = std::move(*it);
    children_.erase(it);
    if (maximized_ == &child) maximized_ = nullptr;
    if (active_ == &child) {
        // Cleared before MDIActivate, so the view of the destroyed frame gets no deactivation
        // call.
        active_ = nullptr;
        // The most recently added remaining child comes to the front.
        for (auto rit = children_.rbegin(); rit != children_.rend(); ++rit) {
            if ((*rit)->IsCreated()) {
                MDIActivate(rit->get());
                break;
            }
        }
    }
    DeleteLater(std::move(owned));
    OnUpdateFrameTitle(true);
}

// Changes the active child, tells the old and new views, and refreshes title and peer. Null is
// allowed and means that no child is active.
void MainFrame::MDIActivate(Frame* child) {
    if (child == active_) return;
    Frame* old = active_;
    // Set before the views are told, so their handlers see the new state.
    active_ = child;
    View* oldView = old ? old->GetActiveView() : nullptr;
    View* newView = child ? child->GetActiveView() : nullptr;
    if (oldView) oldView->OnActivateView(false, newView, oldView);
    if (newView) newView->OnActivateView(true, newView, oldView);
    // The maximised state moves along: if A is maximised and B becomes active, B is maximised from
    // then on.
    if (maximized_ && child && maximized_ != child) maximized_ = child;
    OnUpdateFrameTitle(true);
    NotifyPeer();
}

Frame* MainFrame::MDIGetActive(bool* maximized) const {
    // Null for the out parameter is allowed; the result is true when the active child itself is
    // the maximised one.
    if (maximized) *maximized = active_ && maximized_ == active_;
    return active_;
}

// Records the maximised child and does not activate it. MDIRestore undoes this and ignores a child
// that is not the maximised one.
void MainFrame::MDIMaximize(Frame* child) {
    if (!child || maximized_ == child) return;
    maximized_ = child;
    NotifyPeer();
}

void MainFrame::MDIRestore(Frame* child) {
    if (!child || maximized_ != child) return;
    maximized_ = nullptr;
    NotifyPeer();
}

// Lays out the created, visible children that are not minimised as TileRects computes, with true
// for side by side. A maximised child is restored first, even if no frame is left to tile.
void MainFrame::MDITile(bool vertical) {
    if (maximized_) MDIRestore(maximized_);
    std::vector<Frame*> frames;
    for (const auto& c : children_) {
        if (c->IsCreated() && c->IsShown() && !c->IsIconic()) frames.push_back(c.get());
    }
    if (frames.empty()) return;
    std::vector<Point> minima;
    // Collected in the order of frames, because tiles[i] is later given to frames[i].
    for (Frame* f : frames) minima.push_back(f->GetMinTrackSize());
    const Rect area = GetMdiClientRect();
    const std::vector<Rect> tiles = TileRects(area.Width(), area.Height(), minima, vertical);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // A frame maximised on its own (not through this frame) comes back
        // to its normal state too.
        if (frames[i]->IsZoomed()) frames[i]->SetShowState(ShowState::Normal);
        frames[i]->MoveWindow(tiles[i]);
        // Remembers the tile the frame was given; MDICascade clears it again.
        frames[i]->tile_ = tiles[i];
    }
}

void MainFrame::MDICascade() {
    if (maximized_) MDIRestore(maximized_);
    // Clears the tiles of hidden and minimised children too, which the loop below skips.
    for (const auto& c : children_) c->tile_.reset();
    const Rect area = GetMdiClientRect();
    const int w = std::max(area.Width() * 3 / 4, 100);
    const int h = std::max(area.Height() * 3 / 4, 100);
    int step = 0;
    for (const auto& c : children_) {
        if (!c->IsCreated() || !c->IsShown() || c->IsIconic()) continue;
        // Counts placed frames only, so skipped ones leave no hole. The ninth frame has step 8,
        // and 8 % 8 puts it back at the corner.
        const int at = 24 * (step++ % 8);
        c->MoveWindow(Rect{at, at, at + w, at + h});
    }
}

Rect MainFrame::GetMdiClientRect() const {
    // Until a layout has set the child area, the whole client rectangle stands in for it.
    return mdiClient_.IsEmpty() ? GetClientRect() : mdiClient_;
}

Frame* MainFrame::GetActiveFrame() {
    return active_ ? active_ : this;
}

Menu* MainFrame::GetCurrentMenu() const {
    // An active child without a menu of its own leaves the main frame's menu in use.
    if (active_ && active_->GetMenu()) return active_->GetMenu();
    return GetMenu();
}

// Puts the active child's chain before the main frame's own handlers; the application comes last.
bool MainFrame::OnCmdMsg(CmdMsg& msg) {
    if (active_ && active_->OnCmdMsg(msg)) return true;
    if (HandleOwn(msg)) return true;
    auto* app = Application::Current();
    return app && app->OnCmdMsg(msg);
}

// Keeps a system item at position 0 of the current menu while the active child is maximised, and
// takes it out of the other menus. Present, it moves the remaining positions up by one.
void MainFrame::SyncMdiSystemItem() {
    Menu* current = GetCurrentMenu();
    const bool wanted = active_ && maximized_ == active_;
    std::vector<Menu*> menus{GetMenu()};
    for (const auto& c : children_) menus.push_back(c->GetMenu());
    for (Menu* menu : menus) {
        if (!menu) continue;
        const Menu::Item* first = menu->ItemAt(0);
        // The MF_SYSMENU flag on the first item shows that it is already there, so repeated calls
        // do not insert another.
        const bool has = first && (first->state & MF_SYSMENU);
        const bool want = wanted && menu == current;
        if (has && !want) menu->RemoveMenu(0, MF_BYPOSITION);
        if (want && !has) menu->InsertMenu(0, MF_BYPOSITION | MF_POPUP | MF_SYSMENU, 0, {});
    }
}

Menu* MainFrame::OpenMenuBar() {
    // Comes before OnInitMenu, so handlers see the menu with its final positions.
    SyncMdiSystemItem();
    Menu* menu = GetCurrentMenu();
    if (menu) OnInitMenu(*menu);
    return menu;
}

std::vector<Frame*> MainFrame::ListedChildren() const {
    std::vector<Frame*> listed;
    for (const auto& c : children_) {
        // Stops when each id of the range has a child: testing the size with <= before adding
        // allows LAST - FIRST + 1 entries.
        if (c->IsCreated() && listed.size() <= ID_WINDOW_LAST_CHILD - ID_WINDOW_FIRST_CHILD)
            listed.push_back(c.get());
    }
    return listed;
}

// Rebuilds the list of child windows at the end of a menu, which is recognised by a tile or
// cascade command. Other popups are left alone.
void MainFrame::ListChildWindows(Menu& popup) {
    if (!popup.FindItem(ID_WINDOW_TILE_VERT) && !popup.FindItem(ID_WINDOW_TILE_HORZ) &&
        !popup.FindItem(ID_WINDOW_CASCADE))
        return;
    // The list of the last opening goes, with the separator before it
    // (the list is always the end of the menu).
    bool hadList = false;
    // Runs backwards, because removing an item shifts the positions after it.
    for (int pos = popup.GetMenuItemCount() - 1; pos >= 0; --pos) {
        const CommandId id = popup.GetMenuItemID(pos);
        if (id >= ID_WINDOW_FIRST_CHILD && id <= ID_WINDOW_LAST_CHILD) {
            popup.RemoveMenu(static_cast<unsigned>(pos), MF_BYPOSITION);
            hadList = true;
        }
    }
    const int last = popup.GetMenuItemCount() - 1;
    // The separator goes only if a list was found; otherwise it belongs to the menu itself.
    if (hadList && last >= 0 && popup.ItemAt(last)->separator)
        popup.RemoveMenu(static_cast<unsigned>(last), MF_BYPOSITION);
    const std::vector<Frame*> listed = ListedChildren();
    if (listed.empty()) return;
    popup.AddSeparator();
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const CommandId id = ID_WINDOW_FIRST_CHILD + static_cast<CommandId>(i);
        // The number gives the item its keyboard mnemonic, as in "&1 Plan".
        popup.Add(id, "&" + std::to_string(i + 1) + " " + listed[i]->GetWindowText());
        if (listed[i] == active_) popup.CheckMenuItem(id, MF_BYCOMMAND | MF_CHECKED);
    }
}

// Prepares the popup at a position of the current menu, or returns null if there is none. The
// child list goes in before the update, so its items are enabled and checked as well.
Menu* MainFrame::OpenPopup(int position) {
    Menu* bar = GetCurrentMenu();
    Menu* popup = bar ? bar->GetSubMenu(position) : nullptr;
    if (!popup) return nullptr;
    ListChildWindows(*popup);
    const Menu::Item* item = bar->ItemAt(position);
    OnInitMenuPopup(*popup, position, item && (item->state & MF_SYSMENU));
    return popup;
}

void MainFrame::OnInitMenuPopup(Menu& popup, int /*position*/, bool systemMenu) {
    if (systemMenu) return;
    // The route starts at the active child, so menu items get the state its view and document give
    // them.
    Frame* from = active_ ? active_ : this;
    FrameRoute route(*from);
    popup.UpdateCommandUI(route);
}

void MainFrame::OnDestroy() {
    // Uses a copy, as each child that reports its destruction is removed from children_ by
    // ReleaseChild.
    for (Frame* child : GetChildren()) child->DestroyWindow();
    // Cleared before the base class destroys the main frame's own views and bars, so nothing they
    // call finds a child.
    active_ = nullptr;
    Frame::OnDestroy();
}

}  // namespace platform
