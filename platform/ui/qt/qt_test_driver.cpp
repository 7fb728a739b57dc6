/*
 * Plays the user on the program's Qt windows and reads back what they show, as plain structs,
 * strings and images. A typical call flushes the backend, finds the widget or peer of a model
 * window through QtBackend, sends it synthetic events or reads its properties, and flushes again.
 * A missing widget, peer or dialog shows up as an empty, zero or false result. A modal dialog
 * blocks whoever opens it, so its answer has to be queued with WhenModal beforehand; a timer then
 * runs the answer inside the dialog's own event loop.
 */
#include "platform/ui/qt/qt_test_driver.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <cstdio>
#include <deque>

#include "platform/ui/application.h"
#include "platform/ui/frame.h"
#include "platform/ui/qt/qt_backend.h"
#include "platform/ui/qt/qt_gl.h"
#include "platform/ui/qt/qt_internal.h"
#include "platform/ui/qt/qt_peers.h"
#include "platform/ui/qt/qt_scroll_bar.h"
#include "platform/ui/qt/qt_tool_bar.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/window.h"

namespace platform::qt {

// Replaces the content of an edit widget through key events, so its validators and change signals
// react as they do to typing. The events go straight to the widget and are handled before this
// returns. An empty text just clears the field.
void TypeOver(QWidget& widget, const QString& text) {
    widget.setFocus(Qt::MouseFocusReason);
    // Select everything, then type over it.
    QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(&widget, &selectAll);
    // With everything selected, one Backspace removes the whole content; in an empty field it does
    // nothing.
    QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(&widget, &erase);
    for (const QChar c : text) {
        // The key code stays 0 because edit widgets insert the event's text. Each UTF-16 unit is
        // an event of its own, so a character outside the basic plane arrives as two halves.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&widget, &release);
    }
}

}  // namespace platform::qt

namespace platform::qt::testing {
namespace qtdriver_detail {

// Null when there is no application or when its main window has no main frame peer, so callers
// have to test the result before they touch a menu.
QtMainFramePeer* MainPeer() {
    auto* app = Application::Current();
    return app != nullptr ? dynamic_cast<QtMainFramePeer*>(QtBackend::PeerOf(app->GetMainWnd()))
                          : nullptr;
}

// Reduces a caption to what the user reads, dropping the mnemonic marks and the shortcut after the
// tab: "&Save\tCtrl+S" becomes "Save". Doubled marks vanish as well, so "A&&B" becomes "AB";
// comparisons therefore have to pass both sides through here.
QString Plain(QString text) {
    text.remove('&');
    const qsizetype tab = text.indexOf('\t');
    return tab >= 0 ? text.left(tab) : text;
}

// Delivers one mouse event directly to `w`, with no search for a child under the point. `at` is in
// the widget's own coordinates. `button` is the one that changed and `buttons` those held after
// the event, which is why a release passes NoButton for the latter.
void SendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    QMouseEvent event(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons, mods);
    QApplication::sendEvent(w, &event);
}

// Letters, digits and function keys are mapped by their distance from the first of their range:
// 'C' is 2 past 'A' and becomes Key_A + 2, Key_C. A key without a mapping gives 0, and PressKey
// still sends the event with that code.
int QtKeyOf(unsigned vk) {
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + static_cast<int>(vk - 'A');
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + static_cast<int>(vk - '0');
    // Covers 24 function keys, F1 to F24.
    if (vk >= VK_F1 && vk <= VK_F1 + 23) return Qt::Key_F1 + static_cast<int>(vk - VK_F1);
    switch (vk) {
        case VK_RETURN:
            return Qt::Key_Return;
        case VK_ESCAPE:
            return Qt::Key_Escape;
        case VK_TAB:
            return Qt::Key_Tab;
        case VK_BACK:
            return Qt::Key_Backspace;
        case VK_DELETE:
            return Qt::Key_Delete;
        case VK_INSERT:
            return Qt::Key_Insert;
        case VK_LEFT:
            return Qt::Key_Left;
        case VK_RIGHT:
            return Qt::Key_Right;
        case VK_UP:
            return Qt::Key_Up;
        case VK_DOWN:
            return Qt::Key_Down;
        case VK_SPACE:
            return Qt::Key_Space;
        default:
            return 0;
    }
}

// One answer waiting for its window. The queue is served in order, and an entry stays in it until
// it runs or its time is up.
struct Pending {
    std::function<void()> action;
    // Started when the entry is queued, not when it reaches the front, so time spent behind
    // earlier entries counts against timeoutMs.
    QElapsedTimer since;
    int timeoutMs;
    // The modal window up when the action was queued: the action waits
    // for another one (a dialog opened from a dialog).
    QPointer<QWidget> before;
};

// First in, first out: answers for nested dialogs are queued in the order in which the dialogs
// will open.
std::deque<Pending>& Modals() {
    static std::deque<Pending> pending;
    return pending;
}

// Returns a reference to the pointer so that StartModalTimer can swap the timer. Null means that
// no timer is current.
QTimer*& ModalTimer() {
    static QTimer* timer = nullptr;
    return timer;
}

// The QMenu actions of a menu, after the frame filled it as it does when
// the user opens it.
void OpenAndRead(QtMainFramePeer& peer, QMenu* menu, std::vector<QMenu*>& opened) {
    // The frame may rebuild the menu here, so its actions have to be read after this call. Each
    // call needs its MenuHidden, and `opened` keeps the count for CloseAll.
    peer.MenuAboutToShow(menu);
    opened.push_back(menu);
}

// MenuHidden takes no menu, so the number of calls is what balances the openings. Clearing the
// list keeps a second call from reporting them again.
void CloseAll(QtMainFramePeer& peer, std::vector<QMenu*>& opened) {
    for (std::size_t i = 0; i < opened.size(); ++i) peer.MenuHidden();
    opened.clear();
}

// Searches depth first and returns the first entry with this id, even a disabled one; the caller
// decides what that means. Menus are opened on the way down and left open, including those of
// branches without a match, so the caller has to run CloseAll whatever the result.
QAction* FindAction(QtMainFramePeer& peer, QMenu* menu, unsigned id, std::vector<QMenu*>& opened) {
    OpenAndRead(peer, menu, opened);
    for (QAction* action : menu->actions()) {
        if (action->menu() != nullptr) {
            // A user cannot open a disabled submenu, so its entries count as out of reach.
            if (!action->isEnabled()) continue;
            if (QAction* found = FindAction(peer, action->menu(), id, opened)) return found;
        } else if (!action->isSeparator() && action->data().isValid() &&
                   action->data().toUInt() == id) {
            return action;
        }
    }
    // Null also covers an id that sits only below a disabled submenu.
    return nullptr;
}

}  // namespace qtdriver_detail

// Does nothing while no Qt backend is current, so helpers may call it unconditionally.
void Flush() {
    if (QtBackend* backend = CurrentQtBackend()) backend->Flush();
}

// Without a duration it makes twenty short rounds that do not wait for new events, so it returns
// quickly once the queue is empty. With a duration it keeps going until that time has passed,
// which gives timers and the window system a chance to act.
void ProcessEvents(int ms) {
    Flush();
    if (ms <= 0) {
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } else {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Objects released with deleteLater can outlive plain processEvents calls made from a nested
    // level; sending their delete events here makes them go now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The handlers that just ran may have left new work for the backend.
    Flush();
}

// The condition is tested before the clock, so one that already holds succeeds even with a timeout
// of 0, and one met in the last round still counts. The timeout is checked between rounds, so a
// slow handler can stretch the wait beyond it.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        Flush();
    }
    return true;
}

// Starts from what every widget has and lets the casts below refine it for the kind of control
// found. Without a widget the default state comes back with `exists` unset.
WidgetState ReadWidget(const Window& window) {
    Flush();
    WidgetState s;
    QWidget* w = QtBackend::WidgetOf(&window);
    if (w == nullptr) return s;
    s.exists = true;
    s.visible = w->isVisible();
    s.enabled = w->isEnabled();
    s.focused = w->hasFocus();
    s.geometry = FromQ(w->geometry());
    // The window title is the fallback; the casts that follow overwrite it for controls with a
    // text of their own.
    s.text = FromQ(w->windowTitle());
    if (auto* label = qobject_cast<QLabel*>(w)) s.text = FromQ(label->text());
    if (auto* edit = qobject_cast<QLineEdit*>(w)) s.text = FromQ(edit->text());
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) s.text = FromQ(plain->toPlainText());
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) s.text = FromQ(spin->text());
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        s.text = FromQ(button->text());
        // A three-state box has to be asked for its checkState, since isChecked cannot tell partly
        // checked from checked. The values are 0 for clear, 1 for checked and 2 for partly
        // checked.
        if (auto* check = qobject_cast<QCheckBox*>(w))
            s.check = check->checkState() == Qt::Checked            ? 1
                      : check->checkState() == Qt::PartiallyChecked ? 2
                                                                    : 0;
        else
            s.check = button->isChecked() ? 1 : 0;
    }
    if (auto* group = qobject_cast<QGroupBox*>(w)) s.text = FromQ(group->title());
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        s.text = FromQ(combo->currentText());
        s.current = combo->currentIndex();
        for (int i = 0; i < combo->count(); ++i) s.items.push_back(FromQ(combo->itemText(i)));
    }
    if (auto* list = qobject_cast<QListWidget*>(w)) {
        // -1 when no row is current.
        s.current = list->currentRow();
        for (int i = 0; i < list->count(); ++i) s.items.push_back(FromQ(list->item(i)->text()));
    }
    if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
        // An item below the top level also gives -1, because the index counts top-level items.
        s.current = tree->currentItem() ? tree->indexOfTopLevelItem(tree->currentItem()) : -1;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            std::string row;
            for (int k = 0; k < tree->columnCount(); ++k) {
                // Columns are joined into one string and empty cells keep their place: "a", "" and
                // "b" give "a||b".
                if (k > 0) row += '|';
                row += FromQ(tree->topLevelItem(i)->text(k));
            }
            s.items.push_back(row);
        }
    }
    return s;
}

// Replaces the control's whole text rather than adding to it, since TypeOver clears it first.
void TypeText(const Window& control, std::string_view text) {
    Flush();
    QWidget* w = QtBackend::WidgetOf(&control);
    if (w == nullptr) return;
    // An editable combo box takes its typing in the inner line edit, so the keys have to go there.
    // One that is not editable has no line edit and gets them itself.
    if (auto* combo = qobject_cast<QComboBox*>(w); combo != nullptr && combo->lineEdit() != nullptr)
        w = combo->lineEdit();
    TypeOver(*w, ToQ(text));
    Flush();
}

// Handlers run before this returns. If one opens a modal dialog, the call comes back after that
// dialog closes, so its answer must already be queued with WhenModal.
void Click(const Window& window) {
    Flush();
    QWidget* w = QtBackend::WidgetOf(&window);
    if (w == nullptr) return;
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        // QAbstractButton::click does nothing on a disabled button, just as a user's click would.
        button->click();
    } else {
        // The events go to this widget's own centre even if a child covers that point;
        // ClickOnChild is the variant that looks for the child.
        const QPoint at(w->width() / 2, w->height() / 2);
        qtdriver_detail::SendMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton,
                                   Qt::NoModifier);
        qtdriver_detail::SendMouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton,
                                   Qt::NoModifier);
    }
    Flush();
}

// Without a widget, or with one of another kind, none of the casts succeeds and nothing happens.
void ChooseIndex(const Window& control, int index) {
    Flush();
    QWidget* w = QtBackend::WidgetOf(&control);
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // The user opens the list and picks the entry.
        combo->setCurrentIndex(index);
        // Setting the index from code does not emit `activated`, and picking the current entry
        // again changes no index. The explicit signal lets handlers of a user's choice run in both
        // cases.
        emit combo->activated(index);
    } else if (auto* list = qobject_cast<QListWidget*>(w)) {
        list->setCurrentRow(index);
    } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
        // A negative index clears the current item. So does one past the end, because topLevelItem
        // then returns null.
        tree->setCurrentItem(index >= 0 ? tree->topLevelItem(index) : nullptr);
    }
    Flush();
}

// Takes a virtual key code and sends a press and a release to the window's own widget. Key code
// and text are set separately: edit widgets insert the text, while key handlers look at the code.
void PressKey(const Window& window, unsigned virtualKey, bool shift, bool control, bool keypad) {
    Flush();
    QWidget* w = QtBackend::WidgetOf(&window);
    if (w == nullptr) return;
    w->setFocus(Qt::OtherFocusReason);
    const int key = qtdriver_detail::QtKeyOf(virtualKey);
    Qt::KeyboardModifiers mods;
    if (shift) mods |= Qt::ShiftModifier;
    if (control) mods |= Qt::ControlModifier;
    if (keypad) mods |= Qt::KeypadModifier;
    QString text;
    // Letter codes are the capitals, so without Shift the distance to the small letters is added:
    // 65 becomes 97, 'a'. With Ctrl the text stays empty, so the key reads as a command and not as
    // input.
    if (virtualKey >= 'A' && virtualKey <= 'Z' && !control)
        text = QChar(shift ? virtualKey : virtualKey + ('a' - 'A'));
    // Shift does not alter a digit's text: Shift with '1' still carries "1", not the symbol a
    // keyboard layout puts there.
    if (virtualKey >= '0' && virtualKey <= '9' && !control) text = QChar(virtualKey);
    if (virtualKey == VK_RETURN) text = "\r";
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
    Flush();
}

// `client` is relative to the window's widget. Button 2 is the right one, 4 the middle one and any
// other value the left one; of `keys`, just the Shift and Ctrl bits are used. Each call sends a
// single event, so a full click takes a Press and a Release from the caller.
void Mouse(const Window& window, MouseAction action, Point client, int button, unsigned keys) {
    Flush();
    QWidget* w = QtBackend::WidgetOf(&window);
    if (w == nullptr) return;
    const Qt::MouseButton b = button == 2   ? Qt::RightButton
                              : button == 4 ? Qt::MiddleButton
                                            : Qt::LeftButton;
    Qt::KeyboardModifiers mods;
    if (keys & MK_SHIFT) mods |= Qt::ShiftModifier;
    if (keys & MK_CONTROL) mods |= Qt::ControlModifier;
    const QPoint at(client.x, client.y);
    switch (action) {
        case MouseAction::Press:
            qtdriver_detail::SendMouse(w, QEvent::MouseButtonPress, at, b, b, mods);
            break;
        case MouseAction::Release:
            qtdriver_detail::SendMouse(w, QEvent::MouseButtonRelease, at, b, Qt::NoButton, mods);
            break;
        case MouseAction::DoubleClick:
            // Just the double-click event itself; the press and release that come before it in
            // real use are separate calls.
            qtdriver_detail::SendMouse(w, QEvent::MouseButtonDblClick, at, b, b, mods);
            break;
        case MouseAction::Move:
            // No button is reported as held, so the widget sees a hovering pointer and not a drag.
            qtdriver_detail::SendMouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, mods);
            break;
    }
    Flush();
}

namespace qtdriver_detail {

// Null when the window is not a view or does not have this bar at present; the peer checks both.
// The flush comes first because it may create or hide bars, so fetch the pointer anew instead of
// keeping it across calls.
ViewScrollBar* ScrollBarOf(const Window& view, int bar) {
    Flush();
    auto* peer = dynamic_cast<QtViewPeer*>(QtBackend::PeerOf(&view));
    return peer != nullptr ? peer->ScrollBar(bar) : nullptr;
}

}  // namespace qtdriver_detail

// The values are the slider's, not the window's: a window range of 0..99 with a page of 10 reads
// as minimum 0, maximum 90 and pageStep 10, since the maximum is the thumb's last position.
ScrollBarState ReadScrollBar(const Window& view, int bar) {
    ScrollBarState s;
    ViewScrollBar* b = qtdriver_detail::ScrollBarOf(view, bar);
    if (b == nullptr) return s;
    s.exists = true;
    s.visible = b->isVisible();
    s.enabled = b->isEnabled();
    s.minimum = b->minimum();
    s.maximum = b->maximum();
    s.pageStep = b->pageStep();
    s.value = b->value();
    s.geometry = FromQ(b->geometry());
    return s;
}

// Clicks the place where the current style draws the part, so the scroll codes arrive the way a
// real click sends them. True means the click was sent, not that the view moved.
bool ClickScrollBar(const Window& view, int bar, ScrollBarPart part) {
    ViewScrollBar* b = qtdriver_detail::ScrollBarOf(view, bar);
    if (b == nullptr) return false;
    // Stands for LineBack, the one part that the tests below leave alone.
    QStyle::SubControl control = QStyle::SC_ScrollBarSubLine;
    if (part == ScrollBarPart::LineForward) control = QStyle::SC_ScrollBarAddLine;
    if (part == ScrollBarPart::PageBack) control = QStyle::SC_ScrollBarSubPage;
    if (part == ScrollBarPart::PageForward) control = QStyle::SC_ScrollBarAddPage;
    const QRect r = b->PartRect(control);
    // A part can have no room, such as the page area before a thumb that already stands at the
    // start.
    if (r.isEmpty()) return false;
    const QPoint at = r.center();
    qtdriver_detail::SendMouse(b, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton,
                               Qt::NoModifier);
    // The release follows before timers get a turn, so the bar's auto-repeat adds no further
    // steps. It is also what brings the view its SB_ENDSCROLL.
    qtdriver_detail::SendMouse(b, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton,
                               Qt::NoModifier);
    Flush();
    return true;
}

// Presses on the middle of the thumb, drags it by `pixels` along the bar (negative means back) and
// lets go. The view gets SB_THUMBTRACK as the thumb moves, then SB_THUMBPOSITION and SB_ENDSCROLL
// on release.
bool DragScrollThumb(const Window& view, int bar, int pixels) {
    ViewScrollBar* b = qtdriver_detail::ScrollBarOf(view, bar);
    if (b == nullptr) return false;
    const QRect thumb = b->PartRect(QStyle::SC_ScrollBarSlider);
    if (thumb.isEmpty()) return false;
    const QPoint from = thumb.center();
    const QPoint by = b->orientation() == Qt::Horizontal ? QPoint(pixels, 0) : QPoint(0, pixels);
    qtdriver_detail::SendMouse(b, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton,
                               Qt::NoModifier);
    // Four steps make it a drag with stops in between: 40 pixels give offsets of 10, 20, 30 and
    // 40. Multiplying before dividing makes the last step land exactly on the release point. The
    // left button has to be reported as held, or the bar ignores the moves.
    for (int i = 1; i <= 4; ++i)
        qtdriver_detail::SendMouse(b, QEvent::MouseMove, from + by * i / 4, Qt::NoButton,
                                   Qt::LeftButton, Qt::NoModifier);
    qtdriver_detail::SendMouse(b, QEvent::MouseButtonRelease, from + by, Qt::LeftButton,
                               Qt::NoButton, Qt::NoModifier);
    Flush();
    return true;
}

bool ScrollBarToEnd(const Window& view, int bar, bool last) {
    ViewScrollBar* b = qtdriver_detail::ScrollBarOf(view, bar);
    if (b == nullptr) return false;
    // triggerAction emits actionTriggered like a user's action, so the view gets SB_BOTTOM or
    // SB_TOP. A plain setValue would move the bar without telling the view.
    b->triggerAction(last ? QAbstractSlider::SliderToMaximum : QAbstractSlider::SliderToMinimum);
    Flush();
    return true;
}

// The titles keep their mnemonic marks, and no menu is opened to read them.
std::vector<std::string> MenuBarTitles() {
    Flush();
    std::vector<std::string> titles;
    QtMainFramePeer* peer = qtdriver_detail::MainPeer();
    if (peer == nullptr || peer->MenuBar() == nullptr) return titles;
    for (QAction* action : peer->MenuBar()->actions()) titles.push_back(FromQ(action->text()));
    return titles;
}

// `path` holds positions, not ids: the first picks a menu of the bar, each further one an entry of
// the menu before it, separators included. {0, 3} lists the submenu at the fourth entry of the
// first menu. A position out of range, or one without a submenu, gives an empty list.
std::vector<MenuItemState> OpenMenu(const std::vector<int>& path) {
    Flush();
    std::vector<MenuItemState> items;
    QtMainFramePeer* peer = qtdriver_detail::MainPeer();
    if (peer == nullptr || peer->MenuBar() == nullptr || path.empty()) return items;
    const QList<QAction*> top = peer->MenuBar()->actions();
    if (path[0] < 0 || path[0] >= top.size() || top[path[0]]->menu() == nullptr) return items;
    std::vector<QMenu*> opened;
    QMenu* menu = top[path[0]]->menu();
    qtdriver_detail::OpenAndRead(*peer, menu, opened);
    // Each level has to be opened before its entries are indexed, because the frame fills a menu
    // as it opens.
    for (std::size_t k = 1; k < path.size() && menu != nullptr; ++k) {
        const QList<QAction*> actions = menu->actions();
        menu = path[k] >= 0 && path[k] < actions.size() ? actions[path[k]]->menu() : nullptr;
        if (menu != nullptr) qtdriver_detail::OpenAndRead(*peer, menu, opened);
    }
    if (menu != nullptr) {
        for (QAction* action : menu->actions()) {
            MenuItemState item;
            item.text = FromQ(action->text());
            item.separator = action->isSeparator();
            item.popup = action->menu() != nullptr;
            // Entries without an id, such as separators and submenus that carry no data, report 0.
            item.id = action->data().isValid() ? action->data().toUInt() : 0u;
            item.enabled = action->isEnabled();
            item.checked = action->isChecked();
            items.push_back(item);
        }
    }
    // Runs for a failed path too, so the frame sees as many closings as openings. The items are
    // plain copies by now and do not depend on the menus.
    qtdriver_detail::CloseAll(*peer, opened);
    ProcessEvents();
    return items;
}

// Searches the bar's menus from left to right. False means that the id was not found or that its
// first match is disabled.
bool ChooseMenuItem(unsigned id) {
    Flush();
    QtMainFramePeer* peer = qtdriver_detail::MainPeer();
    if (peer == nullptr || peer->MenuBar() == nullptr) return false;
    for (QAction* topAction : peer->MenuBar()->actions()) {
        if (topAction->menu() == nullptr || !topAction->isEnabled()) continue;
        std::vector<QMenu*> opened;
        QAction* found = qtdriver_detail::FindAction(*peer, topAction->menu(), id, opened);
        // The menus are closed before the command runs, as when a user picks an entry. `found` is
        // used afterwards, so MenuHidden must not destroy the actions.
        qtdriver_detail::CloseAll(*peer, opened);
        if (found == nullptr) continue;
        // A disabled match ends the search; later menus are not tried for the same id.
        if (!found->isEnabled()) return false;
        // Runs the command's handlers before returning, so an answer to a dialog they open has to
        // be queued beforehand.
        found->trigger();
        ProcessEvents();
        return true;
    }
    ProcessEvents();
    return false;
}

// Positions without an action are left out, so an index into the result can differ from the
// position on the bar; identify a button by its id.
std::vector<ToolButtonState> ToolButtons(const ToolBar& bar) {
    Flush();
    std::vector<ToolButtonState> buttons;
    auto* peer = dynamic_cast<QtToolBarPeer*>(QtBackend::PeerOf(&bar));
    if (peer == nullptr) return buttons;
    for (int i = 0; i < bar.GetCount(); ++i) {
        QAction* action = peer->ActionAt(i);
        if (action == nullptr) continue;
        ToolButtonState b;
        b.id = action->data().toUInt();
        b.enabled = action->isEnabled();
        b.checkable = action->isCheckable();
        b.checked = action->isChecked();
        b.hasIcon = !action->icon().isNull();
        b.tip = FromQ(action->toolTip());
        buttons.push_back(b);
    }
    return buttons;
}

// Sends real mouse events to the button's widget instead of triggering the action, which is what
// makes a right click possible. True means that the button was found and the events were sent,
// which holds for a disabled button as well.
bool ClickToolButton(const ToolBar& bar, unsigned id, bool right) {
    Flush();
    auto* peer = dynamic_cast<QtToolBarPeer*>(QtBackend::PeerOf(&bar));
    if (peer == nullptr || peer->Bar() == nullptr) return false;
    for (int i = 0; i < bar.GetCount(); ++i) {
        QAction* action = peer->ActionAt(i);
        if (action == nullptr || action->data().toUInt() != id) continue;
        QWidget* button = peer->Bar()->widgetForAction(action);
        if (button == nullptr) return false;
        const QPoint at(button->width() / 2, button->height() / 2);
        const Qt::MouseButton b = right ? Qt::RightButton : Qt::LeftButton;
        qtdriver_detail::SendMouse(button, QEvent::MouseButtonPress, at, b, b, Qt::NoModifier);
        qtdriver_detail::SendMouse(button, QEvent::MouseButtonRelease, at, b, Qt::NoButton,
                                   Qt::NoModifier);
        ProcessEvents();
        return true;
    }
    return false;
}

// Gives the button's place in screen coordinates, or an empty rectangle when it is missing or not
// visible.
Rect ToolButtonOnScreen(const ToolBar& bar, unsigned id) {
    Flush();
    auto* peer = dynamic_cast<QtToolBarPeer*>(QtBackend::PeerOf(&bar));
    if (peer == nullptr || peer->Bar() == nullptr) return {};
    for (int i = 0; i < bar.GetCount(); ++i) {
        QAction* action = peer->ActionAt(i);
        if (action == nullptr || action->data().toUInt() != id) continue;
        QWidget* button = peer->Bar()->widgetForAction(action);
        if (button == nullptr || !button->isVisible()) return {};
        const QPoint at = button->mapToGlobal(QPoint(0, 0));
        // Right and bottom lie just outside: a button of 24 by 22 at (100, 20) gives {100, 20,
        // 124, 42}.
        return {at.x(), at.y(), at.x() + button->width(), at.y() + button->height()};
    }
    return {};
}

// Resolves the role against this bar's own palette, which may differ from the application's.
// Without a bar the result is 0, the same value as black.
unsigned ToolBarColour(const ToolBar& bar, SysColor role) {
    Flush();
    auto* peer = dynamic_cast<QtToolBarPeer*>(QtBackend::PeerOf(&bar));
    if (peer == nullptr || peer->Bar() == nullptr) return 0;
    const QColor c = ColourOf(role, peer->Bar()->palette());
    // Red goes into the lowest byte: red 255, green 128 and blue 0 give 0x0080FF.
    return static_cast<unsigned>(c.red()) | static_cast<unsigned>(c.green()) << 8 |
           static_cast<unsigned>(c.blue()) << 16;
}

// Groups the titles of the visible tool bars at the frame's top into lines, from top to bottom and
// from left to right.
std::vector<std::vector<std::string>> ToolBarLines(const Frame& frame) {
    Flush();
    std::vector<std::vector<std::string>> lines;
    auto* peer = dynamic_cast<QtFramePeer*>(QtBackend::PeerOf(&frame));
    if (peer == nullptr || peer->BarHost() == nullptr) return lines;
    // Bars of one line share their top edge.
    std::vector<std::pair<QPoint, std::string>> bars;
    for (QToolBar* tb : peer->BarHost()->findChildren<QToolBar*>()) {
        if (!tb->isVisible() || peer->BarHost()->toolBarArea(tb) != Qt::TopToolBarArea) continue;
        bars.emplace_back(tb->pos(), FromQ(tb->windowTitle()));
    }
    // findChildren follows the object tree, not the screen, so the bars are put in reading order
    // first. The grouping below relies on bars of one line being neighbours.
    std::sort(bars.begin(), bars.end(), [](const auto& a, const auto& b) {
        return a.first.y() != b.first.y() ? a.first.y() < b.first.y() : a.first.x() < b.first.x();
    });
    int lastY = -1;
    for (const auto& [pos, title] : bars) {
        // A change of top edge starts a new line: A at (0, 0), B at (120, 0) and C at (0, 30) give
        // {A, B} and {C}. The test for an empty result makes the first bar open a line whatever
        // its position.
        if (lines.empty() || pos.y() != lastY) lines.emplace_back();
        lines.back().push_back(title);
        lastY = pos.y();
    }
    return lines;
}

std::vector<std::string> StatusPaneTexts(const StatusBar& bar) {
    Flush();
    std::vector<std::string> texts;
    auto* peer = dynamic_cast<QtStatusBarPeer*>(QtBackend::PeerOf(&bar));
    if (peer == nullptr) return texts;
    for (int i = 0; i < bar.GetCount(); ++i) {
        QLabel* label = peer->Pane(i);
        // A pane without a label still adds an empty string, so index i in the result stays pane
        // i.
        texts.push_back(label != nullptr ? FromQ(label->text()) : std::string());
    }
    return texts;
}

namespace qtdriver_detail {
// Checks every 20 ms whether the first queued action may run.  The timer
// that runs an action is replaced before the action runs: a timer does not
// fire again while its slot runs, and the action may open a modal window
// that another queued action waits for.
void StartModalTimer() {
    QTimer*& timer = ModalTimer();
    // At most one timer is current; further WhenModal calls share it.
    if (timer != nullptr) return;
    timer = new QTimer(qApp);
    timer->setInterval(20);
    // The lambda needs its own copy, because `timer` refers to the shared pointer, which names the
    // successor once the timer has been replaced.
    QTimer* self = timer;
    QObject::connect(timer, &QTimer::timeout, [self] {
        auto& queue = Modals();
        if (queue.empty()) return;
        // Checked before looking for a window, so an answer that is too old is dropped even if its
        // window is up now. One entry goes per tick, and the next one is looked at 20 ms later.
        if (queue.front().since.elapsed() > queue.front().timeoutMs) {
            std::fprintf(stderr, "WhenModal: no window came within %d ms; its answer is dropped\n",
                         queue.front().timeoutMs);
            queue.pop_front();
            return;
        }
        // Pop-ups come first: a menu or an open combo list above a dialog is what the user would
        // be dealing with.
        QWidget* modal = QApplication::activePopupWidget();
        if (modal == nullptr) modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) return;
        // Still the dialog from which the answer was queued, so the new one has not opened yet.
        // `before` turns null when that dialog is destroyed, so a new window at the same address
        // cannot be mistaken for it.
        if (modal == queue.front().before) return;
        // Taken out before the entry is removed, since removal destroys it and the action may
        // itself queue further answers.
        auto action = std::move(queue.front().action);
        queue.pop_front();
        self->stop();
        // Deleted later because this code is running inside the timer's own signal.
        self->deleteLater();
        ModalTimer() = nullptr;
        StartModalTimer();
        Flush();
        // Comes last, as it may run a nested loop and return much later; the queue and the new
        // timer are already in order by then.
        action();
    });
    timer->start();
}
}  // namespace qtdriver_detail

// Queues the answer to a window that is about to open. Call it before the step that opens the
// window, since that step blocks until the window closes. For a dialog that opens another, queue
// both answers in order or queue the second from within the first. An answer whose time runs out
// is dropped with a message on stderr.
void WhenModal(std::function<void()> action, int timeoutMs) {
    qtdriver_detail::Pending pending{std::move(action), {}, timeoutMs,
                                     QApplication::activeModalWidget()};
    pending.since.start();
    qtdriver_detail::Modals().push_back(std::move(pending));
    qtdriver_detail::StartModalTimer();
}

unsigned long NativeWindowId(const Window& window) {
    Flush();
    QWidget* widget = QtBackend::WidgetOf(&window);
    if (widget == nullptr || !widget->isVisible()) return 0;
    // The id is that of the top-level window around the widget. Asking a child for its winId would
    // turn it into a native window and change what is being tested.
    return static_cast<unsigned long>(widget->window()->winId());
}

// Climbs from the innermost open pop-up to the menu that hangs on the menu bar, so an open submenu
// still reports its top menu. A context menu has no menu bar above it and gives an empty string.
std::string OpenMenuBarMenu() {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (popup == nullptr) return {};
    // A submenu's parent is a menu; the menu bar's menus are the bar's.
    for (QWidget* w = popup; w != nullptr; w = w->parentWidget()) {
        auto* menu = qobject_cast<QMenu*>(w);
        if (menu != nullptr && qobject_cast<QMenuBar*>(menu->parentWidget()) != nullptr)
            return FromQ(menu->title());
    }
    return {};
}

std::string ActiveModalTitle() {
    QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr ? FromQ(modal->windowTitle()) : std::string();
}

// Lists the non-empty labels first and then the buttons, at any depth in the dialog; the order is
// not that on the screen. Buttons without text appear as empty strings.
std::vector<std::string> ActiveModalTexts() {
    std::vector<std::string> texts;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return texts;
    for (QLabel* label : modal->findChildren<QLabel*>())
        if (!label->text().isEmpty()) texts.push_back(FromQ(label->text()));
    for (QAbstractButton* button : modal->findChildren<QAbstractButton*>())
        texts.push_back(FromQ(button->text()));
    return texts;
}

// Mnemonics are ignored on both sides, so "OK" finds "&OK". A disabled button with the same text
// is passed over in favour of a later enabled one.
bool ClickModalButton(std::string_view text) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return false;
    const QString wanted = qtdriver_detail::Plain(ToQ(text));
    for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) {
        if (qtdriver_detail::Plain(button->text()) == wanted && button->isEnabled()) {
            button->click();
            // Leaves at once, because the click may have closed the dialog and its buttons with
            // it.
            return true;
        }
    }
    return false;
}

// Renders the widget itself into the picture, so windows lying over it do not show; ScreenOf reads
// what is really on the screen.
Image Grab(const Window& window) {
    ProcessEvents();
    QWidget* w = QtBackend::WidgetOf(&window);
    if (w == nullptr) return {};
    return FromQImage(w->grab().toImage());
}

// Answers the file dialog that is up; false when the active modal window is something else. True
// means that the answer was given: the dialog may still stay open, for instance when it wants an
// existing file and `path` names none.
bool AnswerFileDialog(const std::string& path) {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return false;
    dialog->selectFile(ToQ(path));
    // selectFile leaves the name line alone while it has the focus (as it
    // has once the dialog is up): the name is typed there as well.
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(ToQ(path));
    // The dialog's own OK (QFileDialog::accept), reached as a QDialog.
    static_cast<QDialog*>(dialog)->accept();
    return true;
}

// Expects red in the lowest byte, the layout ToolBarColour returns: 0x0080FF selects red 255,
// green 128 and blue 0.
bool AnswerColorDialog(unsigned colour) {
    auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return false;
    dialog->setCurrentColor(QColor(static_cast<int>(colour & 0xFF),
                                   static_cast<int>((colour >> 8) & 0xFF),
                                   static_cast<int>((colour >> 16) & 0xFF)));
    static_cast<QDialog*>(dialog)->accept();
    return true;
}

// Looks at the entries of the open menu itself and not into its submenus.
bool ChooseInContextMenu(unsigned id) {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return false;
    for (QAction* action : menu->actions()) {
        // An entry without data would read as id 0, so validity is tested first.
        if (!action->data().isValid() || action->data().toUInt() != id) continue;
        // As the user does: the item becomes the active one, Enter takes it.
        menu->setActiveAction(action);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &enter);
        return true;
    }
    return false;
}

Image GrabGlFrame(const Window& view) {
    ProcessEvents();
    auto* peer = dynamic_cast<QtViewPeer*>(QtBackend::PeerOf(&view));
    GlWidget* gl = peer != nullptr ? peer->Gl() : nullptr;
    if (gl == nullptr || !gl->isValid()) return {};
    // Read back as GL holds it: Qt's own grab drops or folds the alpha.
    gl->makeCurrent();
    QOpenGLFunctions* f = gl->context()->functions();
    // The framebuffer counts device pixels: a widget of 400 by 300 at a ratio of 2 is read as 800
    // by 600.
    const qreal ratio = gl->devicePixelRatioF();
    const int w = static_cast<int>(gl->width() * ratio);
    const int h = static_cast<int>(gl->height() * ratio);
    std::vector<uint8_t> rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    // A QOpenGLWidget draws into a framebuffer of its own, not into number 0.
    f->glBindFramebuffer(GL_FRAMEBUFFER, gl->defaultFramebufferObject());
    // Rows must follow each other without padding, as the index arithmetic below assumes.
    f->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    f->glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    gl->doneCurrent();
    Image image;
    image.width = w;
    image.height = h;
    image.argb.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // GL delivers the bottom row first while Image starts at the top, so with h = 3 the
            // picture's row 0 comes from row 2.
            const uint8_t* p = &rgba[(static_cast<std::size_t>(h - 1 - y) * w + x) * 4];
            // Reorders the bytes R, G, B, A into one ARGB word: 10, 20, 30, 255 becomes
            // 0xFF0A141E.
            image.argb[static_cast<std::size_t>(y) * w + x] =
                (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
        }
    return image;
}

Image GrabActiveModal() {
    QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr ? FromQImage(modal->grab().toImage()) : Image{};
}

namespace {
// Copies the widget's area from the screen, so whatever lies over it is in the picture too. The 50
// ms of events give the window system time to put recent painting on the screen.
Image ScreenArea(QWidget* w) {
    if (w == nullptr || w->screen() == nullptr) return {};
    ProcessEvents(50);
    const QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
    return FromQImage(w->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage());
}
}  // namespace

Window* ActiveModalWindow() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return nullptr;
    // The property holds an untyped pointer, so whoever sets it has to store a QtPeer*; a pointer
    // to another class could be misread. Dialogs without the property, such as Qt's own, give
    // null.
    auto* peer = static_cast<QtPeer*>(modal->property("corvanePeer").value<void*>());
    return peer != nullptr ? &peer->ModelWindow() : nullptr;
}

Image ScreenOf(const Window& window) {
    ProcessEvents();
    return ScreenArea(QtBackend::WidgetOf(&window));
}

Image ScreenOfActiveModal() {
    return ScreenArea(QApplication::activeModalWidget());
}

Rect AvailableScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return {};
    const QRect r = screen->availableGeometry();
    // QRect::right() is the last column inside, so the edge is computed from the width: an area
    // 1920 wide at 0 ends at 1920, not 1919.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Checks first that no enclosing widget clips the control, then that a line edit or button is
// large enough for its font and text. Other kinds pass once they are not clipped.
bool ShowsWholeText(const Window& control) {
    QWidget* w = QtBackend::WidgetOf(&control);
    if (w == nullptr) return false;
    // Nothing of it is cut off by the widgets it stands in, up to its window.
    QRect shown = w->rect();
    for (QWidget* p = w; p->parentWidget() != nullptr && !p->isWindow(); p = p->parentWidget()) {
        // Carries the rectangle into the parent's coordinates, level by level: a child at x = 10
        // and 80 wide ends at 90 and fails in a parent 85 wide.
        shown.translate(p->pos());
        if (!p->parentWidget()->rect().contains(shown)) return false;
    }
    // The text's own size with a frame of two pixels around it.
    const QFontMetrics fm = w->fontMetrics();
    // Just the height matters for a line edit, as its text may scroll sideways.
    if (qobject_cast<QLineEdit*>(w) != nullptr) return w->height() >= fm.height() + 4;
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        // The caption is measured with its mnemonic mark, which makes the check slightly stricter
        // than what is drawn.
        int width = fm.horizontalAdvance(button->text()) + 4;
        // A check box or radio button has its box before the text.
        if (qobject_cast<QPushButton*>(w) == nullptr) width += fm.height() + 4;
        return w->width() >= width && w->height() >= fm.height();
    }
    return true;
}

// Reports the column's width and how many top-level rows have a text too wide for it. A window
// that is not a tree list, or a column out of range, gives the default state.
ListColumnState ReadListColumn(const Window& list, int column) {
    ListColumnState state;
    auto* tree = qobject_cast<QTreeWidget*>(QtBackend::WidgetOf(&list));
    if (tree == nullptr || column < 0 || column >= tree->columnCount()) return state;
    state.width = tree->columnWidth(column);
    // The view's text margins: Qt's item views keep about a character's
    // room, so anything wider than the column less that is cut.
    const QFontMetrics fm = tree->fontMetrics();
    // The margin applies on both sides: with a focus margin of 2, a column of 100 leaves 100 - 2 *
    // 3 = 94, so a text 95 wide counts as cut.
    const int room = state.width - 2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    for (int row = 0; row < tree->topLevelItemCount(); ++row)
        state.cut += fm.horizontalAdvance(tree->topLevelItem(row)->text(column)) > room ? 1 : 0;
    return state;
}

// This is the limit set for the open list, not the number of entries it holds; 0 stands for a
// control that is not a combo box.
int ComboVisibleItems(const Window& control) {
    auto* combo = qobject_cast<QComboBox*>(QtBackend::WidgetOf(&control));
    return combo != nullptr ? combo->maxVisibleItems() : 0;
}

Rect ActivePopupArea() {
    QWidget* popup = QApplication::activePopupWidget();
    if (popup == nullptr || !popup->isVisible()) return {};
    return FromQ(QRect(popup->mapToGlobal(QPoint(0, 0)), popup->size()));
}

Image GrabActivePopup() {
    QWidget* popup = QApplication::activePopupWidget();
    return popup != nullptr ? FromQImage(popup->grab().toImage()) : Image{};
}

// Acts on the innermost pop-up, so with a submenu open it is the submenu that gets the key. True
// means that the key was sent.
bool EscapeActivePopup() {
    QWidget* popup = QApplication::activePopupWidget();
    if (popup == nullptr) return false;
    // Keys go to the pop-up's focus widget (a combo box's list view).
    QWidget* target = popup->focusWidget() != nullptr ? popup->focusWidget() : popup;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
    Flush();
    return true;
}

bool CloseActiveModal() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return false;
    // Rejecting makes the dialog's exec return as cancelled. Another kind of window is asked to
    // close and may refuse, yet the result is true in both cases.
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
    return true;
}

bool SaveImage(const Image& image, const std::string& path) {
    // The format is fixed, so the file is a PNG whatever suffix the path has; false when it cannot
    // be written.
    return ToQImage(image).save(ToQ(path), "PNG");
}

// Clicks whatever child lies at a point of the window, for controls that have no model window of
// their own to pass to Click.
void ClickOnChild(const Window& window, Point client) {
    Flush();
    QWidget* w = QtBackend::WidgetOf(&window);
    if (w == nullptr) return;
    const QPoint at(client.x, client.y);
    QWidget* target = w->childAt(at);
    // Where no child lies at the point, the window's own widget takes the click.
    if (target == nullptr) target = w;
    // The event needs the target's coordinates: for a child at (30, 10) the point (35, 14) becomes
    // (5, 4).
    const QPoint local = target->mapFrom(w, at);
    qtdriver_detail::SendMouse(target, QEvent::MouseButtonPress, local, Qt::LeftButton,
                               Qt::LeftButton, Qt::NoModifier);
    qtdriver_detail::SendMouse(target, QEvent::MouseButtonRelease, local, Qt::LeftButton,
                               Qt::NoButton, Qt::NoModifier);
    Flush();
}

}  // namespace platform::qt::testing
