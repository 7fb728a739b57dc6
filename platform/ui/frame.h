// Frames: the windows that hold views and bars.  A MainFrame is the one
// top-level window of the program and holds child frames (one per open
// editor window); a child frame holds the views of one document.
//
// Command routing: a child frame passes a command to its active view (and
// so to the view's document), then handles it itself; the main frame passes
// it to its active child, then handles it itself, then gives it to the
// application.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/accelerator.h"
#include "platform/ui/control_bar.h"
#include "platform/ui/doc_template.h"
#include "platform/ui/window.h"

namespace platform {

class Document;
class Menu;
class MainFrame;
class View;

// What a template hands to a new frame: the document and how to make the
// view(s).
struct CreateContext {
    Document* document = nullptr;
    DocTemplate* docTemplate = nullptr;
    DocTemplate::ViewFactory makeView;
    Frame* lastFrame = nullptr;  // the frame a further frame was opened from
};

class Frame : public Window {
public:
    Frame();
    ~Frame() override;

    // Creates the window: `parent` is the main frame for a child frame,
    // null for the main frame itself.  resourceId names the frame's menu,
    // bars and title in the program's resources.
    virtual bool LoadFrame(int resourceId, unsigned style, Frame* parent, CreateContext* context);
    int GetResourceId() const { return resourceId_; }

    // --- views -------------------------------------------------------------
    View* GetActiveView() const { return activeView_; }
    void SetActiveView(View* view, bool notify = true);
    Document* GetActiveDocument() const;
    // A view made from the context and owned by this frame (created as a
    // child window, added to the context's document).
    View* CreateView(CreateContext& context, int id = 0);
    // Takes a view made elsewhere (a form inside a bar).
    View& AdoptView(std::unique_ptr<View> view);
    std::vector<View*> GetViews() const;

    // The active child frame of a main frame; the frame itself otherwise.
    virtual Frame* GetActiveFrame() { return this; }
    // The main frame of a child frame; null for a top-level frame.
    MainFrame* GetMainFrame() const { return mainFrame_; }
    bool IsChildFrame() const { return mainFrame_ != nullptr; }

    virtual void ActivateFrame(int showCommand = -1);
    virtual void InitialUpdateFrame(Document* document, bool makeVisible);
    // Sets the title from the document (FWS_ADDTOTITLE).  A child frame
    // shows "title" or "title:n" when the document has several frames.
    virtual void OnUpdateFrameTitle(bool addToTitle);
    // Whether the frame stands where the last tiling put it: a tiled frame
    // keeps its tile, also one smaller than its minimum tracking size, until
    // it is moved or sized (or the frames are cascaded).
    bool HoldsTile() const { return tile_ && *tile_ == GetWindowRect(); }
    // The number shown after the title when a document has several frames;
    // 0 when it has one.
    int GetWindowNumber() const { return windowNumber_; }
    void SetWindowNumber(int n) { windowNumber_ = n; }

    // --- bars ----------------------------------------------------------------
    // Bars register themselves with their frame; the frame does not own them.
    void AddControlBar(ControlBar& bar);
    void RemoveControlBar(ControlBar& bar);
    const std::vector<ControlBar*>& GetControlBars() const { return bars_; }
    ControlBar* GetControlBar(int id) const;
    void ShowControlBar(ControlBar& bar, bool show);
    // Sends update-UI to the buttons and panes of the visible bars.
    void UpdateBarsCommandUI();
    // Places the visible docked bars along their sides (in the order they
    // were created) and lets the views that sit directly in the frame fill
    // the rest; a main frame's rest is the area its child frames share.
    virtual void RecalcLayout();
    void OnSize(unsigned type, int cx, int cy) override;
    // Sides (CBRS_ALIGN_*) where bars of this frame may dock.
    void EnableDocking(unsigned alignMask) { dockMask_ = alignMask; }
    unsigned GetDockingMask() const { return dockMask_; }
    // Docks a bar on a side the frame and the bar both allow; false otherwise.
    bool DockControlBar(ControlBar& bar, DockSide side);
    // Docks `bar` on the side of `neighbour`, in its row, directly after it
    // (right of it along the top or bottom, below it along a side).
    bool DockControlBarNextTo(ControlBar& bar, ControlBar& neighbour);
    // A row number no bar of this frame uses yet.
    int NewDockRow() { return nextDockRow_++; }
    // The layout of the bars (visible, side, floating position) in the
    // profile sections "<section>-Bar<n>".  Loading skips bars that are gone
    // and entries that make no sense, so a damaged profile only loses the
    // layout.
    void SaveBarState(std::string_view section) const;
    void LoadBarState(std::string_view section);

    // --- menu -------------------------------------------------------------
    // The frame's own menu; a child frame's menu replaces the main frame's
    // while the child is active.
    void SetMenu(std::shared_ptr<Menu> menu);
    Menu* GetMenu() const { return menu_.get(); }

    // --- creation and closing ------------------------------------------------
    // Creates the client area: the default makes one view from the context.
    virtual bool OnCreateClient(const CreateStruct& cs, CreateContext* context);
    int OnCreate(const CreateStruct& cs) override;
    // Closing asks the document (CanCloseFrame); the last frame of a document
    // closes the document.
    void OnClose() override;
    void OnDestroy() override;

    // active view, own table; a top-level frame goes on to the application.
    bool OnCmdMsg(CmdMsg& msg) override;

    // Routes a command that starts at this frame (its tool bar, its menu,
    // its accelerators): this frame's chain, then, for a child frame, the
    // main frame's own table and the application.  False when no handler
    // ran or the command is disabled.
    bool SendCommand(const Command& command);
    bool SendCommand(CommandId id) { return SendCommand(Command{id, {}, CommandSource::Menu}); }
    // Update-UI along the same route.
    void UpdateCommandUIFromHere(CmdUI& ui, bool disableIfNoHandler = true);
    // One message along that route.
    bool RouteCmdMsg(CmdMsg& msg);

    // A key pressed while this frame is active: when it is an accelerator
    // of the frame's table (or, from a main frame, of the active child's
    // table first), its command is sent and true returned.
    virtual bool TranslateAccelerator(unsigned key, unsigned modifiers);
    std::vector<Accelerator>& Accelerators() { return accelerators_; }

    // Text of the status bar's message pane (when the frame has a status
    // bar; a child frame uses its main frame's).
    void SetMessageText(std::string_view text);
    std::string GetMessageText() const;

protected:
    // Called once the window is destroyed; the owner releases the object.
    virtual void OnFrameDestroyed();

private:
    friend class MainFrame;
    friend class DocTemplate;
    friend class Application;
    int resourceId_ = 0;
    MainFrame* mainFrame_ = nullptr;
    View* activeView_ = nullptr;
    std::vector<std::unique_ptr<View>> views_;
    std::vector<ControlBar*> bars_;
    unsigned dockMask_ = 0;
    std::shared_ptr<Menu> menu_;
    std::function<void(Frame&)> release_;
    std::vector<Accelerator> accelerators_;
    int windowNumber_ = 0;
    int nextDockRow_ = 1;
    // The tile the main frame gave the frame last (MDITile).
    std::optional<Rect> tile_;
};

// The top-level window with its child frames.
class MainFrame : public Frame {
public:
    MainFrame();
    ~MainFrame() override;

    // Takes a child frame created with this frame as parent.
    Frame& AddChild(std::unique_ptr<Frame> child);
    std::vector<Frame*> GetChildren() const;
    // Activates a child (deactivating the previous one's view); null
    // activates none.
    void MDIActivate(Frame* child);
    Frame* MDIGetActive(bool* maximized = nullptr) const;
    void MDIMaximize(Frame* child);
    void MDIRestore(Frame* child);
    // Arranges the child frames that are not minimised: side by side in
    // columns (vertical), one above the other (horizontal), or cascaded.
    // The tiles cover the area without overlapping.  Where the frames' minimum
    // tracking sizes allow it no tile is smaller than its frame's minimum:
    // when n columns (rows) do not fit, the frames go into a grid of fewer
    // columns (rows), or share one row (column) by their minima.  When no
    // such arrangement fits, the tiles are the plain grid of the area and
    // the frames hold them below their minimum (see Frame::HoldsTile).
    // Maximised children are restored first.  Commands ID_WINDOW_TILE_VERT,
    // ID_WINDOW_TILE_HORZ and ID_WINDOW_CASCADE.
    void MDITile(bool vertical);
    void MDICascade();
    bool IsChildMaximized(const Frame& child) const { return maximized_ == &child; }
    // The area the child frames share, in the main frame's client
    // coordinates; the client area below tool bars and above the status bar.
    Rect GetMdiClientRect() const;
    void SetMdiClientRect(const Rect& rect) { mdiClient_ = rect; }

    Frame* GetActiveFrame() override;
    // The menu shown now: the active child's when it has one, else our own.
    Menu* GetCurrentMenu() const;
    bool TranslateAccelerator(unsigned key, unsigned modifiers) override;

    // Active child's chain, own table, application.
    bool OnCmdMsg(CmdMsg& msg) override;
    void OnDestroy() override;

    // --- menu bar as a user opens it ----------------------------------------
    // The menu bar becomes active: OnInitMenu with the current menu.  While
    // the active child is maximised the menu bar starts with the child's
    // system menu (an item marked MF_SYSMENU), so the program's own popups
    // sit one position further right, as the program expects.
    Menu* OpenMenuBar();
    // A popup of the menu bar opens: OnInitMenuPopup, whose default runs
    // update-UI for its items.  Null for a position without popup.  The
    // window menu (the popup holding ID_WINDOW_TILE_* or
    // ID_WINDOW_CASCADE) first gets the list of the open child frames
    // ("&1 title", ..., the active one checked; commands
    // ID_WINDOW_FIRST_CHILD + i activate them).
    Menu* OpenPopup(int position);
    // The user chooses a menu item.
    bool ChooseMenuItem(CommandId id) { return SendCommand(Command{id, {}, CommandSource::Menu}); }
    virtual void OnInitMenu(Menu& /*menu*/) {}
    virtual void OnInitMenuPopup(Menu& popup, int position, bool systemMenu);

private:
    friend class Frame;
    void ReleaseChild(Frame& child);
    // Keeps the system-menu placeholder where it belongs.
    void SyncMdiSystemItem();
    // The child frames the window menu lists, in the order they were made.
    std::vector<Frame*> ListedChildren() const;
    void ListChildWindows(Menu& popup);

    std::vector<std::unique_ptr<Frame>> children_;
    Frame* active_ = nullptr;
    Frame* maximized_ = nullptr;
    Rect mdiClient_;
};

}  // namespace platform
