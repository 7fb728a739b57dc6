// Peers of windows, frames, views and bars.
#include "platform/ui/qt/qt_peers.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QMouseEvent>
#include <QPixmap>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <functional>

#include "platform/ui/application.h"
#include "platform/ui/control_bar.h"
#include "platform/ui/dialog.h"
#include "platform/ui/form_view.h"
#include "platform/ui/frame.h"
#include "platform/ui/menu.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/qt/qt_backend.h"
#include "platform/ui/qt/qt_gl.h"
#include "platform/ui/qt/qt_internal.h"
#include "platform/ui/qt/qt_tool_bar.h"
#include "platform/ui/qt/qt_window_limits.h"
#include "platform/ui/sizing_bar.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/view.h"

namespace platform::qt {
namespace qtpeers_detail {

Qt::ToolBarArea ToolBarAreaOf(DockSide side) {
    switch (side) {
        case DockSide::Bottom:
            return Qt::BottomToolBarArea;
        case DockSide::Left:
            return Qt::LeftToolBarArea;
        case DockSide::Right:
            return Qt::RightToolBarArea;
        default:
            return Qt::TopToolBarArea;
    }
}

Qt::DockWidgetArea DockAreaOf(DockSide side) {
    switch (side) {
        case DockSide::Bottom:
            return Qt::BottomDockWidgetArea;
        case DockSide::Left:
            return Qt::LeftDockWidgetArea;
        case DockSide::Right:
            return Qt::RightDockWidgetArea;
        default:
            return Qt::TopDockWidgetArea;
    }
}

DockSide SideOf(Qt::ToolBarArea area) {
    switch (area) {
        case Qt::BottomToolBarArea:
            return DockSide::Bottom;
        case Qt::LeftToolBarArea:
            return DockSide::Left;
        case Qt::RightToolBarArea:
            return DockSide::Right;
        default:
            return DockSide::Top;
    }
}

DockSide SideOf(Qt::DockWidgetArea area) {
    switch (area) {
        case Qt::BottomDockWidgetArea:
            return DockSide::Bottom;
        case Qt::LeftDockWidgetArea:
            return DockSide::Left;
        case Qt::RightDockWidgetArea:
            return DockSide::Right;
        default:
            return DockSide::Top;
    }
}

// A layout without margins that lets its widgets fill it.
QVBoxLayout* FillLayout(QWidget* widget) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

long long Hash(const std::string& text) {
    return static_cast<long long>(std::hash<std::string>{}(text));
}

bool Grayed(unsigned state) {
    return (state & (MF_GRAYED | MF_DISABLED)) != 0;
}

// Calls back when the watched widget is resized or moved.
class AreaWatch final : public QObject {
public:
    AreaWatch(std::function<void()> changed, QObject* parent)
        : QObject(parent), changed_(std::move(changed)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move) changed_();
        return false;
    }

private:
    std::function<void()> changed_;
};

}  // namespace qtpeers_detail

// ===================================================================== base

class QtPeer::Filter final : public QObject {
public:
    explicit Filter(QtPeer& peer) : peer_(peer) {}
    bool eventFilter(QObject* object, QEvent* event) override {
        return peer_.HandleEvent(object, event);
    }

private:
    QtPeer& peer_;
};

QtPeer::QtPeer(QtBackend& backend, Window& window)
    : backend_(backend), window_(window), context_(std::make_unique<QObject>()) {}

QtPeer::~QtPeer() {
    backend_.Forget(*this);
    // Connections and helpers go first.
    context_.reset();
    if (!widget_) return;
    QWidget* widget = widget_.data();
    if (filter_) widget->removeEventFilter(filter_.get());
    // A widget whose own handler is still running goes when the loop
    // returns; hidden at once either way.
    widget->hide();
    if (ModelCall::Active())
        widget->deleteLater();
    else
        delete widget;
}

void QtPeer::SetWidget(QWidget* widget, bool forwardInput) {
    widget_ = widget;
    forwardInput_ = forwardInput;
    // The widget names its peer (the test driver finds a modal window's
    // model through it).
    widget->setProperty("corvanePeer", QVariant::fromValue(static_cast<void*>(this)));
    filter_ = std::make_unique<Filter>(*this);
    widget->installEventFilter(filter_.get());
    if (forwardInput) {
        widget->setMouseTracking(true);
        widget->setFocusPolicy(Qt::StrongFocus);
    }
    told_ = window_.GetWindowRect();
}

void QtPeer::StateChanged() {
    backend_.MarkDirty(*this);
}

void QtPeer::Invalidate(bool /*erase*/) {
    if (widget_) widget_->update();
}

void QtPeer::UpdateNow() {
    // What the model changed shows first (a frame shown and updated at
    // once is laid out when this returns).
    backend_.Flush();
    if (!widget_) return;
    // The layout is settled now, not on a later pass of the loop (a menu
    // bar filled meanwhile takes its height from the area below it).
    if (QLayout* layout = widget_->layout()) layout->activate();
    widget_->repaint();
}

std::optional<Point> QtPeer::ClientToScreen(Point p) const {
    if (!widget_) return std::nullopt;
    const QPoint g = widget_->mapToGlobal(QPoint(p.x, p.y));
    return Point{g.x(), g.y()};
}

void QtPeer::SetFocus() {
    if (widget_) widget_->setFocus(Qt::OtherFocusReason);
}

void QtPeer::AdoptChild(QWidget* child) {
    child->setParent(ChildHost());
}

Rect QtPeer::QtGeometry() const {
    if (!widget_) return {};
    if (widget_->isWindow()) return FromQ(widget_->geometry());
    QWidget* parent = QtBackend::WidgetOf(window_.GetParent());
    if (parent == nullptr || !parent->isAncestorOf(widget_)) return FromQ(widget_->geometry());
    const QPoint at = widget_->mapTo(parent, QPoint(0, 0));
    return Rect{at.x(), at.y(), at.x() + widget_->width(), at.y() + widget_->height()};
}

void QtPeer::ReportGeometry() {
    if (!widget_ || reporting_ || !window_.IsCreated()) return;
    const Rect r = QtGeometry();
    told_ = r;
    if (r == window_.GetWindowRect()) return;
    reporting_ = true;
    Guarded("resize", [&] { window_.MoveWindow(r, false); });
    reporting_ = false;
}

void QtPeer::Sync() {
    if (!widget_ || !window_.IsCreated()) return;
    if (widget_->isWindow()) {
        const QString title = ToQ(window_.GetWindowText());
        if (widget_->windowTitle() != title) widget_->setWindowTitle(title);
    }
    widget_->setEnabled(window_.IsWindowEnabled());
    if (PushesGeometry() && window_.GetWindowRect() != told_) {
        told_ = window_.GetWindowRect();
        widget_->setGeometry(ToQ(told_));
    }
    if (window_.GetCursor() != shownCursor_) {
        shownCursor_ = window_.GetCursor();
        widget_->setCursor(CursorOf(shownCursor_));
    }
    if (widget_->isHidden() == window_.IsShown()) widget_->setVisible(window_.IsShown());
}

void QtPeer::Paint() {
    Guarded(
        "paint", [&] { window_.OnPaint(); }, false);
}

bool QtPeer::HandleEvent(QObject* object, QEvent* event) {
    if (object != widget_) return false;
    switch (event->type()) {
        case QEvent::Resize:
            ReportGeometry();
            OnQtResized();
            return false;
        case QEvent::Move:
            ReportGeometry();
            return false;
        case QEvent::FocusIn:
            NoteFocusWindow(&window_);
            if (forwardInput_) Guarded("focus", [&] { window_.OnSetFocus(); });
            return false;
        case QEvent::FocusOut:
            if (Window::GetFocus() == &window_) NoteFocusWindow(nullptr);
            if (forwardInput_) Guarded("focus", [&] { window_.OnKillFocus(); });
            return false;
        case QEvent::Paint:
            if (forwardInput_) Paint();
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            return forwardInput_ && ForwardMouse(event);
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return forwardInput_ && ForwardKey(event);
        default:
            return false;
    }
}

bool QtPeer::ForwardMouse(QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint g = wheel->globalPosition().toPoint();
        const unsigned flags = MouseFlagsOf(wheel->buttons(), wheel->modifiers());
        const int delta = wheel->angleDelta().y();
        bool used = false;
        Guarded("mouse wheel", [&] { used = window_.OnMouseWheel(flags, delta, {g.x(), g.y()}); });
        return true;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    // While a window holds the capture it gets every mouse event.
    Window* target = Window::GetCapture();
    if (target == nullptr) target = &window_;
    QPoint local = mouse->position().toPoint();
    if (target != &window_) {
        QWidget* w = QtBackend::WidgetOf(target);
        if (w == nullptr) {
            target = &window_;
        } else {
            local = w->mapFromGlobal(mouse->globalPosition().toPoint());
        }
    }
    const Point p{local.x(), local.y()};
    const unsigned flags = MouseFlagsOf(mouse->buttons(), mouse->modifiers());
    const Qt::MouseButton button = mouse->button();
    Guarded("mouse", [&] {
        switch (event->type()) {
            case QEvent::MouseMove:
                target->OnMouseMove(flags, p);
                break;
            case QEvent::MouseButtonPress:
                if (button == Qt::LeftButton) target->OnLButtonDown(flags, p);
                if (button == Qt::RightButton) target->OnRButtonDown(flags, p);
                if (button == Qt::MiddleButton) target->OnMButtonDown(flags, p);
                break;
            case QEvent::MouseButtonDblClick:
                if (button == Qt::LeftButton) target->OnLButtonDblClk(flags, p);
                if (button == Qt::RightButton) target->OnRButtonDown(flags, p);
                if (button == Qt::MiddleButton) target->OnMButtonDown(flags, p);
                break;
            case QEvent::MouseButtonRelease:
                if (button == Qt::LeftButton) target->OnLButtonUp(flags, p);
                if (button == Qt::RightButton) target->OnRButtonUp(flags, p);
                if (button == Qt::MiddleButton) target->OnMButtonUp(flags, p);
                break;
            default:
                break;
        }
    });
    return true;
}

// The extended-key flag of a key message: set for the keys of the block
// between the letters and the keypad (Insert, Delete, Home, End, page and
// arrow keys) and for the keypad's Enter and '/'.  Views tell the keypad's
// Insert and Delete from the block's by it.
static bool IsExtendedKey(const QKeyEvent& key) {
    const bool keypad = key.modifiers() & Qt::KeypadModifier;
    switch (key.key()) {
        case Qt::Key_Insert:
        case Qt::Key_Delete:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            return !keypad;
        case Qt::Key_Enter:
        case Qt::Key_Slash:
            return keypad;
        default:
            return false;
    }
}

bool QtPeer::ForwardKey(QEvent* event) {
    auto* key = static_cast<QKeyEvent*>(event);
    const unsigned vk = VirtualKeyOf(key->key());
    const unsigned flags = (key->isAutoRepeat() ? 0x4000u : 0u) | (IsExtendedKey(*key) ? 0x100u : 0u);
    struct KeyEventScope {
        QtBackend& backend;
        ~KeyEventScope() { backend.EndKeyEvent(); }
    } scope{backend_};
    backend_.BeginKeyEvent(key->modifiers());
    Guarded("key", [&] {
        if (event->type() == QEvent::KeyRelease) {
            if (vk != 0) window_.OnKeyUp(vk, 1, flags);
            return;
        }
        if (vk != 0) window_.OnKeyDown(vk, 1, flags);
        const QString text = key->text();
        if (!text.isEmpty() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            window_.OnChar(text.at(0).unicode(), 1, flags);
    });
    return true;
}

// =================================================================== frames

void QtFramePeer::BuildCentral(QMainWindow& host) {
    central_ = new QWidget;
    qtpeers_detail::FillLayout(central_);
    host.setCentralWidget(central_);
}

void QtFramePeer::AdoptChild(QWidget* child) {
    if (central_ && central_->layout()) {
        central_->layout()->addWidget(child);
    } else {
        child->setParent(ChildHost());
    }
}

void QtFramePeer::Sync() {
    ArrangeBars();
    QtPeer::Sync();
}

void QtFramePeer::ArrangeBars() {
    QMainWindow* host = BarHost();
    auto* frame = dynamic_cast<Frame*>(&window_);
    if (host == nullptr || frame == nullptr) return;
    std::vector<long long> arrangement;
    std::vector<ControlBar*> bars;
    for (ControlBar* bar : frame->GetControlBars()) {
        if (dynamic_cast<StatusBar*>(bar) != nullptr) continue;
        if (QtBackend::WidgetOf(bar) == nullptr) continue;
        bars.push_back(bar);
        arrangement.push_back(reinterpret_cast<long long>(bar));
        arrangement.push_back(static_cast<long long>(bar->GetDockSide()));
        arrangement.push_back(bar->GetDockRow());
    }
    if (arrangement == arrangement_) return;
    arrangement_ = arrangement;
    // Toolbars follow the frame's bar order; a new row starts a new line.
    for (ControlBar* bar : bars) {
        if (auto* tb = qobject_cast<QToolBar*>(QtBackend::WidgetOf(bar))) host->removeToolBar(tb);
    }
    DockSide lastSide = DockSide::Floating;
    int lastRow = -1;
    for (ControlBar* bar : bars) {
        QWidget* widget = QtBackend::WidgetOf(bar);
        const DockSide side = bar->IsFloating() ? DockSide::Top : bar->GetDockSide();
        if (auto* tb = qobject_cast<QToolBar*>(widget)) {
            const Qt::ToolBarArea area = qtpeers_detail::ToolBarAreaOf(side);
            if (side == lastSide && bar->GetDockRow() != lastRow) host->addToolBarBreak(area);
            host->addToolBar(area, tb);
            tb->setVisible(bar->IsShown());
            lastSide = side;
            lastRow = bar->GetDockRow();
        } else if (auto* dock = qobject_cast<QDockWidget*>(widget)) {
            host->addDockWidget(qtpeers_detail::DockAreaOf(side), dock);
            dock->setFloating(bar->IsFloating());
        }
    }
}

// -------------------------------------------------------------- main frame

class QtMainFramePeer::MainWidget final : public QMainWindow {
public:
    explicit MainWidget(QtMainFramePeer& peer) : peer_(peer), alive_(peer.Context()) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        // The model decides; it destroys the window when it agrees.
        event->ignore();
        if (alive_) Guarded("close", [&] { peer_.Model().OnClose(); });
    }
    void changeEvent(QEvent* event) override {
        QMainWindow::changeEvent(event);
        if (event->type() != QEvent::WindowStateChange || syncing || !alive_) return;
        const Window::ShowState state = isMinimized()   ? Window::ShowState::Minimized
                                        : isMaximized() ? Window::ShowState::Maximized
                                                        : Window::ShowState::Normal;
        if (state == peer_.Model().GetShowState()) return;
        Guarded("window state", [&] { peer_.Model().SetShowState(state); });
    }

public:
    bool syncing = false;

private:
    QtMainFramePeer& peer_;
    QPointer<QObject> alive_;
};

QtMainFramePeer::QtMainFramePeer(QtBackend& backend, MainFrame& frame)
    : QtFramePeer(backend, frame), frame_(frame) {
    auto* main = new MainWidget(*this);
    main_ = main;
    mdi_ = new QMdiArea;
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    main->setCentralWidget(mdi_);
    central_ = mdi_;
    // The menu bar exists before the window is first shown, so the first
    // layout already leaves its room.
    main->menuBar();
    const Rect r = frame.GetWindowRect();
    main->resize(std::max(r.Width(), 200), std::max(r.Height(), 150));
    SetWidget(main, false);
    QObject::connect(mdi_, &QMdiArea::subWindowActivated, Context(),
                     [this](QMdiSubWindow* sub) { ChildActivatedByUser(sub); });
    // The area the child frames share follows the MDI area's size.
    mdi_->installEventFilter(new qtpeers_detail::AreaWatch([this] { OnQtResized(); }, Context()));
}

QtMainFramePeer::~QtMainFramePeer() = default;

QWidget* QtMainFramePeer::ChildHost() const {
    return mdi_;
}

QMenuBar* QtMainFramePeer::MenuBar() const {
    return main_ ? main_->menuBar() : nullptr;
}

void QtMainFramePeer::OnQtResized() {
    if (!mdi_ || !main_) return;
    const QPoint at = mdi_->mapTo(main_, QPoint(0, 0));
    const Rect area{at.x(), at.y(), at.x() + mdi_->width(), at.y() + mdi_->height()};
    if (area != frame_.GetMdiClientRect()) frame_.SetMdiClientRect(area);
}

void QtMainFramePeer::ChildActivatedByUser(QMdiSubWindow* sub) {
    if (sub == nullptr || reporting_) return;
    for (Frame* child : frame_.GetChildren()) {
        auto* peer = dynamic_cast<QtChildFramePeer*>(QtBackend::PeerOf(child));
        if (peer != nullptr && peer->SubWindow() == sub) {
            if (frame_.MDIGetActive() != child)
                Guarded("activate", [&] { frame_.MDIActivate(child); });
            return;
        }
    }
}

void QtMainFramePeer::Sync() {
    if (!main_) return;
    auto* main = static_cast<MainWidget*>(main_.data());
    main->syncing = true;
    SyncMenuBar();
    QtFramePeer::Sync();
    if (window_.IsShown()) {
        switch (frame_.GetShowState()) {
            case Window::ShowState::Maximized:
                if (!main_->isMaximized()) {
                    // Without a window manager nobody maximises: the first
                    // time the window takes the screen's available area
                    // itself.
                    if (!placedOnScreen_) {
                        placedOnScreen_ = true;
                        if (QScreen* screen = main_->screen())
                            main_->setGeometry(screen->availableGeometry());
                    }
                    main_->showMaximized();
                }
                break;
            case Window::ShowState::Minimized:
                if (!main_->isMinimized()) main_->showMinimized();
                break;
            case Window::ShowState::Normal:
                if (main_->isMaximized() || main_->isMinimized()) main_->showNormal();
                break;
        }
    }
    main->syncing = false;
    // The active child and its maximised state, as the model has them.
    bool maximized = false;
    Frame* active = frame_.MDIGetActive(&maximized);
    auto* peer = dynamic_cast<QtChildFramePeer*>(QtBackend::PeerOf(active));
    if (peer != nullptr && peer->SubWindow() != nullptr && mdi_) {
        reporting_ = true;
        if (mdi_->activeSubWindow() != peer->SubWindow())
            mdi_->setActiveSubWindow(peer->SubWindow());
        reporting_ = false;
        if (maximized && !peer->SubWindow()->isMaximized()) peer->SubWindow()->showMaximized();
        if (!maximized && peer->SubWindow()->isMaximized()) peer->LeaveMaximized();
    }
}

bool QtMainFramePeer::MenuStillThere(const Menu* menu) const {
    const std::function<bool(const Menu&)> holds = [&](const Menu& m) {
        if (&m == menu) return true;
        for (int i = 0; i < m.GetMenuItemCount(); ++i) {
            if (const Menu* sub = m.GetSubMenu(i); sub != nullptr && holds(*sub)) return true;
        }
        return false;
    };
    const Menu* root = frame_.GetCurrentMenu();
    return menu != nullptr && root != nullptr && holds(*root);
}

void QtMainFramePeer::SyncMenuBar() {
    QMenuBar* bar = MenuBar();
    if (bar == nullptr) return;
    if (openMenus_ > 0 || QApplication::activePopupWidget() != nullptr) {
        menuRebuildDue_ = true;
        return;
    }
    Menu* menu = frame_.GetCurrentMenu();
    std::vector<long long> shape{reinterpret_cast<long long>(menu)};
    if (menu != nullptr) {
        for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
            const Menu::Item* item = menu->ItemAt(i);
            shape.push_back(reinterpret_cast<long long>(item->popup.get()));
            shape.push_back(qtpeers_detail::Hash(item->text));
            shape.push_back(item->state);
        }
    }
    if (shape == menuShape_) return;
    menuShape_ = shape;
    for (auto& [qmenu, model] : menus_) {
        (void)model;
        if (qmenu->parent() == bar) qmenu->deleteLater();
    }
    menus_.clear();
    bar->clear();
    if (menu == nullptr) return;
    for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
        const Menu::Item* item = menu->ItemAt(i);
        if (item->state & MF_SYSMENU) continue;
        if (item->separator) continue;
        if (item->popup) {
            auto* qmenu = new QMenu(ToQ(item->text), bar);
            menus_[qmenu] = item->popup.get();
            QObject::connect(qmenu, &QMenu::aboutToShow, Context(),
                             [this, qmenu] { MenuAboutToShow(qmenu); });
            QObject::connect(qmenu, &QMenu::aboutToHide, Context(), [this] { MenuHidden(); });
            qmenu->menuAction()->setEnabled(!qtpeers_detail::Grayed(item->state));
            bar->addMenu(qmenu);
        } else {
            QAction* action = bar->addAction(ToQ(item->text));
            const CommandId id = item->id;
            action->setEnabled(!qtpeers_detail::Grayed(item->state));
            QObject::connect(action, &QAction::triggered, Context(),
                             [this, id] { Guarded("menu", [&] { frame_.ChooseMenuItem(id); }); });
        }
    }
}

void QtMainFramePeer::MenuAboutToShow(QMenu* qmenu) {
    ++openMenus_;
    const auto it = menus_.find(qmenu);
    if (it == menus_.end() || !MenuStillThere(it->second)) return;
    Menu* model = it->second;
    QMenuBar* bar = MenuBar();
    const bool topLevel = qmenu->parent() == bar;
    Guarded("menu", [&] {
        if (topLevel && !menuBarActive_) {
            // The menu bar becomes active: the frame builds its dynamic items.
            menuBarActive_ = true;
            frame_.OpenMenuBar();
        }
        if (!MenuStillThere(model)) return;
        Menu* root = frame_.GetCurrentMenu();
        if (topLevel) {
            for (int i = 0; i < root->GetMenuItemCount(); ++i) {
                if (root->GetSubMenu(i) == model) {
                    frame_.OpenPopup(i);
                    break;
                }
            }
        } else {
            frame_.OnInitMenuPopup(*model, 0, false);
        }
    });
    if (!MenuStillThere(model)) return;
    FillMenu(*qmenu, *model);
    // The frame may have renamed or greyed top-level items.
    if (Menu* root = frame_.GetCurrentMenu(); root != nullptr && bar != nullptr) {
        for (QAction* action : bar->actions()) {
            QMenu* top = action->menu();
            const auto found = top != nullptr ? menus_.find(top) : menus_.end();
            if (found == menus_.end()) continue;
            for (int i = 0; i < root->GetMenuItemCount(); ++i) {
                if (root->GetSubMenu(i) != found->second) continue;
                const Menu::Item* item = root->ItemAt(i);
                action->setText(ToQ(item->text));
                action->setEnabled(!qtpeers_detail::Grayed(item->state));
            }
        }
    }
}

void QtMainFramePeer::FillMenu(QMenu& qmenu, Menu& menu) {
    // Submenus made for the last showing go first.
    for (auto it = menus_.begin(); it != menus_.end();) {
        if (it->first->parent() == &qmenu) {
            it->first->deleteLater();
            it = menus_.erase(it);
        } else {
            ++it;
        }
    }
    qmenu.clear();
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        const Menu::Item* item = menu.ItemAt(i);
        if (item->state & MF_SYSMENU) continue;
        if (item->separator) {
            qmenu.addSeparator();
            continue;
        }
        if (item->popup) {
            auto* sub = new QMenu(ToQ(item->text), &qmenu);
            menus_[sub] = item->popup.get();
            QObject::connect(sub, &QMenu::aboutToShow, Context(),
                             [this, sub] { MenuAboutToShow(sub); });
            QObject::connect(sub, &QMenu::aboutToHide, Context(), [this] { MenuHidden(); });
            sub->menuAction()->setEnabled(!qtpeers_detail::Grayed(item->state));
            qmenu.addMenu(sub);
            continue;
        }
        QAction* action = qmenu.addAction(ToQ(item->text));
        const CommandId id = item->id;
        action->setData(id);
        action->setEnabled(!qtpeers_detail::Grayed(item->state));
        if (item->state & MF_CHECKED) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        QObject::connect(action, &QAction::triggered, Context(),
                         [this, id] { Guarded("menu", [&] { frame_.ChooseMenuItem(id); }); });
    }
}

void QtMainFramePeer::MenuHidden() {
    if (openMenus_ > 0) --openMenus_;
    QTimer::singleShot(0, Context(), [this] {
        if (openMenus_ > 0 || QApplication::activePopupWidget() != nullptr) return;
        menuBarActive_ = false;
        if (menuRebuildDue_) {
            menuRebuildDue_ = false;
            SyncMenuBar();
        }
    });
}

// ------------------------------------------------------------- child frame

class QtChildFramePeer::Sub final : public QMdiSubWindow {
public:
    explicit Sub(QtChildFramePeer& peer) : peer_(peer), alive_(peer.Context()) {}
    bool syncing = false;

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        if (alive_) Guarded("close", [&] { peer_.frame_.OnClose(); });
    }
    void changeEvent(QEvent* event) override {
        QMdiSubWindow::changeEvent(event);
        if (event->type() != QEvent::WindowStateChange || syncing || !alive_) return;
        MainFrame* main = peer_.frame_.GetMainFrame();
        Guarded("window state", [&] {
            if (isMaximized()) {
                if (main != nullptr) main->MDIMaximize(&peer_.frame_);
                peer_.frame_.SetShowState(Window::ShowState::Maximized);
            } else {
                if (main != nullptr) main->MDIRestore(&peer_.frame_);
                peer_.frame_.SetShowState(isMinimized() ? Window::ShowState::Minimized
                                                        : Window::ShowState::Normal);
            }
        });
    }

private:
    QtChildFramePeer& peer_;
    QPointer<QObject> alive_;
};

QtChildFramePeer::QtChildFramePeer(QtBackend& backend, Frame& frame)
    : QtFramePeer(backend, frame), frame_(frame) {
    auto* sub = new Sub(*this);
    inner_ = new QMainWindow;
    inner_->setWindowFlags(Qt::Widget);
    BuildCentral(*inner_);
    sub->setWidget(inner_);
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* main = dynamic_cast<QtMainFramePeer*>(QtBackend::PeerOf(frame.GetMainFrame()));
    if (main != nullptr && main->MdiArea() != nullptr) main->MdiArea()->addSubWindow(sub);
    SetWidget(sub, false);
    told_ = {};
}

QtChildFramePeer::~QtChildFramePeer() = default;

QMdiSubWindow* QtChildFramePeer::SubWindow() const {
    return qobject_cast<QMdiSubWindow*>(widget_.data());
}

Point QtChildFramePeer::MinimumSize() const {
    if (!widget_) return {0, 0};
    // Measured anew each time, never from the minimum set last (which is
    // this function's own earlier answer): a need measured too large for a
    // moment must not stay for good.
    QSize needed = widget_->minimumSizeHint();
    // The sub-window asks its content only while it is shown; before that
    // (a frame placed while it is made) the content's own need plus the
    // window's border and title is what it will need.
    if (inner_ != nullptr) {
        // Bars the model has hidden or shown count as such, even where their
        // own peers have not caught up yet.
        for (ControlBar* bar : frame_.GetControlBars()) {
            auto* dock = qobject_cast<QDockWidget*>(QtBackend::WidgetOf(bar));
            if (dock != nullptr && dock->isHidden() == bar->IsShown()) dock->setVisible(bar->IsShown());
        }
        if (QLayout* layout = inner_->layout()) {
            // Unshown, the layout keeps what it measured first (a tool bar
            // before its buttons came).
            if (!widget_->isVisible()) layout->invalidate();
            layout->activate();
        }
        needed = needed.expandedTo(inner_->minimumSizeHint() + Decoration());
    }
    return {needed.width(), needed.height()};
}

QSize QtChildFramePeer::Decoration() const {
    QMdiSubWindow* sub = SubWindow();
    if (sub == nullptr) return {};
    if (sub->isVisible() && inner_ != nullptr && inner_->isVisible())
        return sub->size() - inner_->size();
    QStyleOptionTitleBar option;
    option.initFrom(sub);
    const int border = sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
    const int title = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, sub);
    return {2 * border, border + title};
}

Rect QtChildFramePeer::QtGeometry() const {
    // Child frames are placed in the area they share.
    return widget_ ? FromQ(widget_->geometry()) : Rect{};
}

void QtChildFramePeer::Sync() {
    if (!widget_) return;
    auto* sub = static_cast<Sub*>(widget_.data());
    sub->syncing = true;
    // A place the program gives the frame now (read before the minimum is
    // applied: a window Qt has to widen reports its new size back at once).
    const Rect asked = window_.GetWindowRect();
    if (window_.IsCreated() && asked != told_) asked_ = asked;
    ArrangeBars();
    const QString title = ToQ(window_.GetWindowText());
    if (sub->windowTitle() != title) sub->setWindowTitle(title);
    // A frame the program restored (tiling, cascading) leaves the maximised
    // state also when it is not the active one.
    if (sub->isMaximized() && window_.GetShowState() == Window::ShowState::Normal) {
        const MainFrame* main = frame_.GetMainFrame();
        if (main == nullptr || !main->IsChildMaximized(frame_)) LeaveMaximized();
    }
    const Point content = MinimumSize();
    // A frame that holds its tile keeps it also where the tile is smaller
    // than the frame needs: its bars are cut off at the tile's edge rather
    // than the frame growing over its neighbours.
    const bool tiled = window_.IsCreated() && frame_.HoldsTile();
    if (inner_ != nullptr && tiled != holdsTile_) {
        // Tiled, the bars' host may be smaller than its layout asks for;
        // else its layout sets its minimum again.
        inner_->setMinimumSize(tiled ? QSize(1, 1) : QSize(0, 0));
        if (!tiled && inner_->layout() != nullptr) {
            inner_->layout()->invalidate();
            inner_->layout()->activate();
        }
    }
    holdsTile_ = tiled;
    ApplyMinTrackSize(*sub, window_, QSize(content.x, content.y),
                      tiled ? ToQ(asked).size() : QSize());
    QtPeer::Sync();
    // Qt keeps a window at least as large as its minimum.  Where that made
    // the frame larger than the program placed it (its bars measured before
    // they were laid out, say), the frame gets its place back as soon as
    // its minimum allows: an editor opened in the right half stays inside
    // the area whatever the order its bars were measured in.  The place
    // stays asked for also once the frame stands there: a bar measured too
    // wide a moment later (the extensions panel before its layout) widens
    // the frame once more.
    if (asked_ && (sub->isMaximized() || sub->isMinimized())) asked_.reset();
    if (asked_ && window_.IsCreated()) {
        const QRect want = ToQ(*asked_);
        QRect back(want.topLeft(), want.size().expandedTo(sub->minimumSize()));
        // The frame lies in the area: one that would reach past its right or
        // bottom edge (widened to its minimum, or placed there) moves left
        // or up as far as the area allows.
        if (const MainFrame* main = frame_.GetMainFrame()) {
            const Rect area = main->GetMdiClientRect();
            back.moveLeft(std::max(0, std::min(back.left(), area.Width() - back.width())));
            back.moveTop(std::max(0, std::min(back.top(), area.Height() - back.height())));
        }
        if (sub->geometry() != back) sub->setGeometry(back);
    }
    sub->syncing = false;
}

void QtChildFramePeer::LeaveMaximized() {
    QMdiSubWindow* sub = SubWindow();
    if (sub == nullptr || !sub->isMaximized()) return;
    // A place the program gave the frame meanwhile (a tile) is kept; else
    // the frame is where Qt restores it.
    const bool placed = window_.IsCreated() && window_.GetWindowRect() != told_;
    reporting_ = true;
    sub->showNormal();
    reporting_ = false;
    if (placed)
        StateChanged();
    else
        ReportGeometry();
}

void QtChildFramePeer::OnQtResized() {
    // A size the user or the area gave the frame holds from now on.
    auto* sub = static_cast<Sub*>(widget_.data());
    if (sub != nullptr && !sub->syncing) asked_.reset();
    QtFramePeer::OnQtResized();
}

// ==================================================================== views

QtViewPeer::QtViewPeer(QtBackend& backend, View& view) : QtPeer(backend, view) {
    auto* widget = new QWidget;
    // A form shows its controls on the window's background; other views
    // paint every pixel themselves.
    if (dynamic_cast<FormView*>(&view) != nullptr)
        widget->setAutoFillBackground(true);
    else
        widget->setAttribute(Qt::WA_OpaquePaintEvent);
    qtpeers_detail::FillLayout(widget);
    SetWidget(widget, true);
    if (QtPeer* parent = QtBackend::PeerOf(view.GetParent())) parent->AdoptChild(widget);
    SyncScrollBars();
}

QtViewPeer::~QtViewPeer() = default;

GlWidget* QtViewPeer::EnableGl(const GlSurfaceFormat& format) {
    if (gl_) return gl_;
    if (!widget_) return nullptr;
    auto* gl = new GlWidget(widget_);
    QSurfaceFormat f = QSurfaceFormat::defaultFormat();
    f.setDepthBufferSize(format.depthBits);
    f.setStencilBufferSize(format.stencilBits);
    gl->setFormat(f);
    gl->setAttribute(Qt::WA_TransparentForMouseEvents);
    gl->setFocusPolicy(Qt::NoFocus);
    widget_->layout()->addWidget(gl);
    gl_ = gl;
    return gl;
}

void QtViewPeer::AdoptChild(QWidget* child) {
    if (widget_ && widget_->layout())
        widget_->layout()->addWidget(child);
    else
        QtPeer::AdoptChild(child);
}

GlWidget* QtViewPeer::Gl() const {
    return gl_;
}

void QtViewPeer::Invalidate(bool erase) {
    if (gl_)
        gl_->update();
    else
        QtPeer::Invalidate(erase);
}

void QtViewPeer::UpdateNow() {
    if (gl_)
        gl_->RenderNow();
    else
        QtPeer::UpdateNow();
}

void QtViewPeer::Paint() {
    // A GL view paints from its GL surface.
    if (!gl_) QtPeer::Paint();
}

// ===================================================================== bars

QtToolBarPeer::QtToolBarPeer(QtBackend& backend, ToolBar& bar) : QtPeer(backend, bar), bar_(bar) {
    auto* frame = dynamic_cast<QtFramePeer*>(QtBackend::PeerOf(bar.GetOwnerFrame()));
    QMainWindow* host = frame != nullptr ? frame->BarHost() : nullptr;
    auto* tb = new PaintedToolBar(host);
    tb->SetDescribe(Context(), [this] { return DescribeBar(); });
    tb->setFloatable(true);
    tb->setMovable(true);
    if (host != nullptr) host->addToolBar(Qt::TopToolBarArea, tb);
    SetWidget(tb, false);
    QObject::connect(tb, &QToolBar::topLevelChanged, Context(), [this, host](bool floating) {
        QToolBar* me = Bar();
        if (me == nullptr || host == nullptr) return;
        Guarded("tool bar", [&] {
            if (floating) {
                const QPoint at = me->mapToGlobal(QPoint(0, 0));
                bar_.Float({at.x(), at.y()});
            } else {
                bar_.Dock(qtpeers_detail::SideOf(host->toolBarArea(me)));
            }
        });
    });
}

QtToolBarPeer::~QtToolBarPeer() = default;

QToolBar* QtToolBarPeer::Bar() const {
    return qobject_cast<QToolBar*>(widget_.data());
}

QAction* QtToolBarPeer::ActionAt(int index) const {
    return index >= 0 && index < static_cast<int>(actions_.size()) ? actions_[index] : nullptr;
}

void QtToolBarPeer::Rebuild() {
    QToolBar* tb = Bar();
    tb->clear();
    actions_.clear();
    ids_.clear();
    bool images = false;
    for (int i = 0; i < bar_.GetCount(); ++i) images = images || !bar_.GetButtonImage(i).IsEmpty();
    tb->setToolButtonStyle(images ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextOnly);
    const Size imageSize = bar_.GetButtonSize();
    tb->setIconSize(QSize(std::max(imageSize.cx - 7, 8), std::max(imageSize.cy - 7, 8)));
    for (int i = 0; i < bar_.GetCount(); ++i) {
        const CommandId id = bar_.GetItemID(i);
        ids_.push_back(id);
        if (id == ID_SEPARATOR) {
            tb->addSeparator();
            actions_.push_back(nullptr);
            continue;
        }
        const Image image = bar_.GetButtonImage(i);
        QString text = ToQ(bar_.GetButtonTip(i));
        if (text.isEmpty()) text = QString::number(id);
        QAction* action = image.IsEmpty()
                              ? tb->addAction(text)
                              : tb->addAction(QIcon(QPixmap::fromImage(ToQImage(image))), text);
        action->setData(id);
        QObject::connect(action, &QAction::triggered, Context(),
                         [this, i] { Guarded("tool bar", [&] { bar_.UserClickButton(i); }); });
        actions_.push_back(action);
        // The right button on a button calls the bar's button callback: a
        // press and a release on the same button.  The button keeps both
        // events (the toolkit would open the window's tool-bar menu on the
        // press and the release would never reach the button).
        if (QWidget* button = tb->widgetForAction(action)) {
            class RightClick final : public QObject {
            public:
                RightClick(QtToolBarPeer& peer, int index, QObject* parent)
                    : QObject(parent), peer_(peer), index_(index) {}
                bool eventFilter(QObject* object, QEvent* event) override {
                    const QEvent::Type type = event->type();
                    if (type == QEvent::ContextMenu) return true;
                    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
                        type != QEvent::MouseButtonRelease)
                        return false;
                    auto* mouse = static_cast<QMouseEvent*>(event);
                    if (mouse->button() != Qt::RightButton) return false;
                    if (type != QEvent::MouseButtonRelease) {
                        pressed_ = true;
                        return true;
                    }
                    auto* widget = qobject_cast<QWidget*>(object);
                    const bool onButton = pressed_ && widget != nullptr &&
                                          widget->rect().contains(mouse->position().toPoint());
                    pressed_ = false;
                    if (!onButton) return true;
                    const QPoint g = mouse->globalPosition().toPoint();
                    Guarded("tool bar", [&] {
                        peer_.bar_.UserRightClickButton(index_, {g.x(), g.y()});
                    });
                    return true;
                }

            private:
                QtToolBarPeer& peer_;
                int index_;
                bool pressed_ = false;
            };
            button->setContextMenuPolicy(Qt::PreventContextMenu);
            button->installEventFilter(new RightClick(*this, i, Context()));
        }
    }
}

void QtToolBarPeer::Sync() {
    QToolBar* tb = Bar();
    if (tb == nullptr) return;
    std::vector<unsigned> ids;
    for (int i = 0; i < bar_.GetCount(); ++i) ids.push_back(bar_.GetItemID(i));
    if (ids != ids_) Rebuild();
    const QString title = ToQ(bar_.GetWindowText());
    if (tb->windowTitle() != title) tb->setWindowTitle(title);
    for (int i = 0; i < static_cast<int>(actions_.size()); ++i) {
        QAction* action = actions_[static_cast<std::size_t>(i)];
        if (action == nullptr) continue;
        action->setEnabled(bar_.IsButtonEnabled(i));
        const int check = bar_.GetButtonCheck(i);
        action->setCheckable((bar_.GetButtonStyle(i) & TBBS_CHECKBOX) != 0 || check != 0);
        action->setChecked(check != 0);
        const QString tip = ToQ(bar_.GetButtonTip(i));
        if (!tip.isEmpty() && action->toolTip() != tip) action->setToolTip(tip);
    }
    tb->setEnabled(bar_.IsWindowEnabled());
    if (tb->isHidden() == bar_.IsShown()) tb->setVisible(bar_.IsShown());
}

QtStatusBarPeer::QtStatusBarPeer(QtBackend& backend, StatusBar& bar)
    : QtPeer(backend, bar), bar_(bar) {
    auto* frame = dynamic_cast<QtFramePeer*>(QtBackend::PeerOf(bar.GetOwnerFrame()));
    QMainWindow* host = frame != nullptr ? frame->BarHost() : nullptr;
    auto* sb = new QStatusBar(host);
    if (host != nullptr) host->setStatusBar(sb);
    SetWidget(sb, false);
}

QStatusBar* QtStatusBarPeer::Bar() const {
    return qobject_cast<QStatusBar*>(widget_.data());
}

QLabel* QtStatusBarPeer::Pane(int index) const {
    return index >= 0 && index < static_cast<int>(panes_.size()) ? panes_[index].data() : nullptr;
}

void QtStatusBarPeer::Sync() {
    QStatusBar* sb = Bar();
    if (sb == nullptr) return;
    if (static_cast<int>(panes_.size()) != bar_.GetCount()) {
        for (auto& pane : panes_) delete pane.data();
        panes_.clear();
        for (int i = 0; i < bar_.GetCount(); ++i) {
            auto* label = new QLabel(sb);
            if (i == 0) {
                sb->addWidget(label, 1);
            } else {
                label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                sb->addPermanentWidget(label);
            }
            panes_.emplace_back(label);
        }
    }
    for (int i = 0; i < bar_.GetCount(); ++i) {
        QLabel* label = Pane(i);
        if (label == nullptr) continue;
        const StatusPane pane = bar_.GetPaneInfo(i);
        const QString text = (pane.style & SBPS_DISABLED) ? QString() : ToQ(pane.text);
        if (label->text() != text) label->setText(text);
        if (i > 0) label->setMinimumWidth(std::max(pane.width, 0));
    }
    if (sb->isHidden() == bar_.IsShown()) sb->setVisible(bar_.IsShown());
}

namespace qtpeers_detail {

class DockWidget final : public QDockWidget {
public:
    DockWidget(ControlBar& bar, QObject* alive, QWidget* parent)
        : QDockWidget(parent), bar_(bar), alive_(alive) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        // The hide button hides the bar in the model too.
        event->ignore();
        if (!alive_) return;
        Guarded("bar", [&] {
            if (Frame* frame = bar_.GetOwnerFrame())
                frame->ShowControlBar(bar_, false);
            else
                bar_.ShowWindow(false);
        });
    }

private:
    ControlBar& bar_;
    QPointer<QObject> alive_;
};

}  // namespace qtpeers_detail

QtDockBarPeer::QtDockBarPeer(QtBackend& backend, ControlBar& bar)
    : QtPeer(backend, bar), bar_(bar) {
    auto* frame = dynamic_cast<QtFramePeer*>(QtBackend::PeerOf(bar.GetOwnerFrame()));
    QMainWindow* host = frame != nullptr ? frame->BarHost() : nullptr;
    auto* dock = new qtpeers_detail::DockWidget(bar, Context(), host);
    dock->setWindowTitle(ToQ(bar.GetWindowText()));
    content_ = new QWidget;
    qtpeers_detail::FillLayout(content_);
    dock->setWidget(content_);
    if (host != nullptr) host->addDockWidget(qtpeers_detail::DockAreaOf(bar.GetDockSide()), dock);
    if (auto* sizing = dynamic_cast<SizingControlBar*>(&bar)) {
        const bool horizontal =
            bar.GetDockSide() == DockSide::Top || bar.GetDockSide() == DockSide::Bottom;
        const Size size = horizontal ? sizing->GetHorzSize() : sizing->GetVertSize();
        content_->resize(size.cx, size.cy);
        if (host != nullptr)
            host->resizeDocks({dock}, {horizontal ? size.cy : size.cx},
                              horizontal ? Qt::Vertical : Qt::Horizontal);
    }
    SetWidget(dock, false);
    if (auto* sizing = dynamic_cast<SizingControlBar*>(&bar); sizing && sizing->PaintsCaption()) {
        // The bar paints its docked caption; a floating one gets the
        // toolkit's title again.
        caption_ = new PaintedCaption(dock, *sizing, Context());
        caption_->hide();
        UpdateCaption();
    }
    // A bar the user floats (a double click on its caption) or docks again
    // is floated or docked in the model too.
    QObject::connect(dock, &QDockWidget::topLevelChanged, Context(), [this, host](bool floating) {
        QDockWidget* me = Dock();
        if (me != nullptr && host != nullptr && floating != bar_.IsFloating()) {
            Guarded("bar", [&] {
                if (floating) {
                    const QPoint at = me->mapToGlobal(QPoint(0, 0));
                    bar_.Float({at.x(), at.y()});
                } else {
                    bar_.Dock(qtpeers_detail::SideOf(host->dockWidgetArea(me)));
                }
            });
        }
        UpdateCaption();
    });
}

QDockWidget* QtDockBarPeer::Dock() const {
    return qobject_cast<QDockWidget*>(widget_.data());
}

void QtDockBarPeer::UpdateCaption() {
    QDockWidget* dock = Dock();
    if (dock == nullptr || !caption_) return;
    QWidget* want = dock->isFloating() ? nullptr : caption_.data();
    if (dock->titleBarWidget() != want) dock->setTitleBarWidget(want);
    if (want != nullptr) caption_->update();
}

void QtDockBarPeer::AdoptChild(QWidget* child) {
    if (content_ && content_->layout()) content_->layout()->addWidget(child);
}

void QtDockBarPeer::Sync() {
    QDockWidget* dock = Dock();
    if (dock == nullptr) return;
    const QString title = ToQ(bar_.GetWindowText());
    if (dock->windowTitle() != title) {
        dock->setWindowTitle(title);
        if (caption_) caption_->update();
    }
    dock->setEnabled(bar_.IsWindowEnabled());
    if (dock->isHidden() == bar_.IsShown()) dock->setVisible(bar_.IsShown());
}

// ================================================================== generic

QtGenericPeer::QtGenericPeer(QtBackend& backend, Window& window) : QtPeer(backend, window) {
    QtPeer* parent = QtBackend::PeerOf(window.GetParent());
    auto* widget = new QWidget(parent != nullptr ? parent->ChildHost() : nullptr);
    SetWidget(widget, true);
    told_ = {};
}

}  // namespace platform::qt
