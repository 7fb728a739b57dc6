// The peers of the Qt backend: one per model window, each holding the
// widget that shows it (internal to this folder).
#pragma once

#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/gl/gl_context.h"
#include "platform/ui/backend.h"
#include "platform/ui/dialog.h"
#include "platform/ui/paint_list.h"
#include "platform/ui/qt/qt_gl.h"
#include "platform/ui/window.h"

class QMdiSubWindow;
class QMenu;
class QMenuBar;
class QAction;
class QToolBar;
class QStatusBar;
class QDockWidget;
class QLayout;

namespace platform {
class Control;
class Dialog;
class Frame;
class MainFrame;
class Menu;
class PropertySheet;
class StatusBar;
class ToolBar;
class ControlBar;
class View;
}  // namespace platform

namespace platform::qt {

class QtBackend;
class ViewScrollBar;

class QtPeer : public WindowPeer {
public:
    QtPeer(QtBackend& backend, Window& window);
    ~QtPeer() override;
    QtPeer(const QtPeer&) = delete;
    QtPeer& operator=(const QtPeer&) = delete;

    void StateChanged() override;
    void Invalidate(bool erase) override;
    void UpdateNow() override;
    std::optional<Point> ClientToScreen(Point p) const override;
    void SetFocus() override;

    Window& ModelWindow() const { return window_; }
    QWidget* Widget() const { return widget_; }
    // Lives exactly as long as the peer: the context of every connection
    // and the parent of every helper object, so nothing calls back into a
    // peer that is gone (its widget may outlive it until deleteLater).
    QObject* Context() const { return context_.get(); }
    // Where the widgets of child windows go.
    virtual QWidget* ChildHost() const { return widget_; }
    // Places the widget of a child window that has no place of its own.
    virtual void AdoptChild(QWidget* child);
    // Model state into the widgets (title, visibility, enabling, cursor,
    // and what the kind of peer shows).
    virtual void Sync();
    // Input events of the widget (when the peer forwards input).
    bool HandleEvent(QObject* object, QEvent* event);

protected:
    // Takes the widget (deleted with the peer) and watches its events.
    void SetWidget(QWidget* widget, bool forwardInput);
    // The widget's rectangle in the model's coordinates of the window
    // (the parent's client area, or the screen for a top-level window).
    virtual Rect QtGeometry() const;
    // Tells the model the rectangle Qt gave the widget.
    void ReportGeometry();
    // The model's rectangle goes to the widget (windows whose place the
    // model decides).
    virtual bool PushesGeometry() const { return false; }
    virtual void OnQtResized() {}
    // Forwarded input for windows whose widget is plain (views, windows of
    // no special kind): mouse, wheel, keys, focus, paint.
    virtual void Paint();

    QtBackend& backend_;
    Window& window_;
    std::unique_ptr<QObject> context_;
    QPointer<QWidget> widget_;
    Rect told_;  // what the model and Qt last agreed on
    bool reporting_ = false;

private:
    bool ForwardMouse(QEvent* event);
    bool ForwardKey(QEvent* event);
    class Filter;
    std::unique_ptr<Filter> filter_;
    bool forwardInput_ = false;
    int shownCursor_ = -1;
};

// ------------------------------------------------------------------ frames

class QtFramePeer : public QtPeer {
public:
    using QtPeer::QtPeer;
    bool ManagesLayout() const override { return true; }
    // The QMainWindow whose bars and dock areas hold the frame's bars.
    virtual QMainWindow* BarHost() const = 0;
    void Sync() override;
    // The frame's views fill this widget.
    QWidget* ChildHost() const override { return central_; }
    void AdoptChild(QWidget* child) override;

protected:
    void BuildCentral(QMainWindow& host);
    // Toolbars and docking bars in the frame's bar order, sides and rows.
    void ArrangeBars();
    QPointer<QWidget> central_;

private:
    std::vector<long long> arrangement_;
};

class QtMainFramePeer final : public QtFramePeer {
public:
    QtMainFramePeer(QtBackend& backend, MainFrame& frame);
    ~QtMainFramePeer() override;
    QMainWindow* BarHost() const override { return main_; }
    QWidget* ChildHost() const override;
    void Sync() override;
    QMdiArea* MdiArea() const { return mdi_; }

    // The menu bar shown now and its popups (for tests and the key filter).
    QMenuBar* MenuBar() const;
    // Rebuilds the menu bar from the model when its shape changed.
    void SyncMenuBar();
    void MenuAboutToShow(QMenu* menu);
    void MenuHidden();
    MainFrame& Model() const { return frame_; }
    void ChildActivatedByUser(QMdiSubWindow* sub);

protected:
    void OnQtResized() override;

private:
    class MainWidget;
    void FillMenu(QMenu& qmenu, Menu& menu);
    bool MenuStillThere(const Menu* menu) const;
    MainFrame& frame_;
    QPointer<QMainWindow> main_;
    QPointer<QMdiArea> mdi_;
    std::vector<long long> menuShape_;
    std::map<QMenu*, Menu*> menus_;
    bool menuBarActive_ = false;
    bool menuRebuildDue_ = false;
    bool placedOnScreen_ = false;
    int openMenus_ = 0;
};

class QtChildFramePeer final : public QtFramePeer {
public:
    QtChildFramePeer(QtBackend& backend, Frame& frame);
    ~QtChildFramePeer() override;
    QMainWindow* BarHost() const override { return inner_; }
    void Sync() override;
    QMdiSubWindow* SubWindow() const;
    // What the sub-window's bars and forms need, with its frame.
    Point MinimumSize() const override;
    // Shows a maximised frame normal again, at the place the program gave
    // it meanwhile if it did.
    void LeaveMaximized();

protected:
    bool PushesGeometry() const override { return true; }
    Rect QtGeometry() const override;
    void OnQtResized() override;

private:
    class Sub;
    Frame& frame_;
    // The place the program last gave the frame, given back whenever Qt
    // had to make the frame larger to meet its minimum and the minimum
    // allows again; empty once the user or the area changed the frame's
    // size, or the frame was maximised or minimised.
    std::optional<Rect> asked_;
    // Whether the frame held its tile at the last synchronisation.
    bool holdsTile_ = false;
    // The sub-window's border and title around its content.
    QSize Decoration() const;
    QPointer<QMainWindow> inner_;
    bool applyingState_ = false;
};

// ------------------------------------------------------------------- views

class QtViewPeer final : public QtPeer {
public:
    QtViewPeer(QtBackend& backend, View& view);
    ~QtViewPeer() override;
    void Invalidate(bool erase) override;
    void UpdateNow() override;
    // A form's controls fill the view.
    void AdoptChild(QWidget* child) override;
    // Gives the view a GL surface (made once).
    GlWidget* EnableGl(const GlSurfaceFormat& format);
    GlWidget* Gl() const;

    // Scroll bars (qt_scroll_bars.cpp): QScrollBars along the right and
    // the bottom edge for WS_VSCROLL and WS_HSCROLL; the client area (the
    // GL surface, a form's controls) is what they leave.
    void Sync() override;
    int ScrollBarExtent() const override;
    void ScrollInfoChanged() override;
    // The bar of SB_HORZ or SB_VERT, null while the window has none.
    ViewScrollBar* ScrollBar(int bar) const;

protected:
    void Paint() override;
    void OnQtResized() override;

private:
    void SyncScrollBars();
    void PlaceScrollBars();
    ViewScrollBar* MakeScrollBar(int bar);
    void DeliverScroll(int bar, unsigned code, int position);
    QPointer<GlWidget> gl_;
    QPointer<ViewScrollBar> bars_[2];
    QPointer<QWidget> corner_;
};

// -------------------------------------------------------------------- bars

class QtToolBarPeer final : public QtPeer {
public:
    QtToolBarPeer(QtBackend& backend, ToolBar& bar);
    ~QtToolBarPeer() override;
    void Sync() override;
    QToolBar* Bar() const;
    // The action of a button index (null for a separator).
    QAction* ActionAt(int index) const;

private:
    void Rebuild();
    // The bar's own drawing at the widget's present size.
    PaintList DescribeBar();
    ToolBar& bar_;
    std::vector<unsigned> ids_;
    std::vector<QAction*> actions_;
};

class QtStatusBarPeer final : public QtPeer {
public:
    QtStatusBarPeer(QtBackend& backend, StatusBar& bar);
    void Sync() override;
    QStatusBar* Bar() const;
    QLabel* Pane(int index) const;

private:
    StatusBar& bar_;
    std::vector<QPointer<QLabel>> panes_;
};

class QtDockBarPeer final : public QtPeer {
public:
    QtDockBarPeer(QtBackend& backend, ControlBar& bar);
    void Sync() override;
    QWidget* ChildHost() const override { return content_; }
    void AdoptChild(QWidget* child) override;
    QDockWidget* Dock() const;

private:
    // The bar's painted caption is the title bar while the bar is docked.
    void UpdateCaption();
    ControlBar& bar_;
    QPointer<QWidget> content_;
    QPointer<QWidget> caption_;
};

// ------------------------------------------------------ dialogs and sheets

class QtDialogPeer final : public QtPeer {
public:
    enum class Mode { TopLevel, Page, Embedded };
    QtDialogPeer(QtBackend& backend, Dialog& dialog);
    ~QtDialogPeer() override;
    void Sync() override;
    Mode GetMode() const { return mode_; }
    Dialog& Model() const { return dialog_; }
    // Dialog units of the template to pixels: the units of the dialog's
    // font, stretched where the template's controls would not show their
    // texts at that size (see TemplateStretch).
    QRect ToPixels(const Rect& units) const;
    void AdoptChild(QWidget* child) override;
    // Where a control of the dialog stands: its parent widget (the inside
    // of the template's scroll box for the controls it names, else the
    // dialog's) and its rectangle there in pixels.
    QWidget* ParentOf(const Control& control) const;
    QRect PlaceOf(const Control& control, const Rect& units) const;
    // Enter and Escape as the old dialogs treat them.
    void PressEnter();
    void PressEscape();

private:
    class Box;
    Dialog& dialog_;
    Mode mode_;
    QLayout* autoLayout_ = nullptr;
    bool sized_ = false;
    double stretchX_ = 1.0;
    double stretchY_ = 1.0;
    QWidget* scrollInside_ = nullptr;  // the scroll box's inside, or none
    QPoint scrollOrigin_;              // the box's place in the dialog
};

// How much a template must be stretched across and down (each at least 1,
// at most 1.6) so that its edit lines, buttons, check boxes and closed
// combo boxes get the size the toolkit needs to show their texts: templates
// made for a smaller system font hold controls a few pixels too small.
struct TemplateStretch {
    double x = 1.0;
    double y = 1.0;
};
TemplateStretch StretchFor(const DialogTemplate& dialogTemplate, const QFont& font);
// Dialog units of a template in `font` to pixels, stretched.
QRect DialogUnitsToPixels(const Rect& units, const QFont& font, TemplateStretch stretch = {});

class QtControlPeer final : public QtPeer {
public:
    QtControlPeer(QtBackend& backend, Control& control);
    ~QtControlPeer() override;
    void Sync() override;
    Control& Model() const { return control_; }

private:
    void Build();
    void Connect();
    void SyncItems();
    Control& control_;
    unsigned shownVersion_ = ~0u;
    // The content and image versions a tree's icons show.
    std::pair<unsigned, unsigned> shownImages_{~0u, ~0u};
    ControlColors shownColors_;
    bool syncing_ = false;
};

class QtSheetPeer final : public QtPeer {
public:
    QtSheetPeer(QtBackend& backend, PropertySheet& sheet);
    ~QtSheetPeer() override;
    void Sync() override;
    QTabWidget* Tabs() const;
    // A page's widget goes into its tab.
    void AdoptPage(Dialog& page, QWidget* widget);
    QPushButton* ApplyButton() const;

private:
    class Box;
    PropertySheet& sheet_;
    QPointer<QTabWidget> tabs_;
    QPointer<QPushButton> ok_;
    QPointer<QPushButton> cancel_;
    QPointer<QPushButton> apply_;
    bool syncing_ = false;
};

// Any other window: a plain widget in its parent, or a top-level one.
class QtGenericPeer final : public QtPeer {
public:
    QtGenericPeer(QtBackend& backend, Window& window);

protected:
    bool PushesGeometry() const override { return true; }
};

}  // namespace platform::qt
