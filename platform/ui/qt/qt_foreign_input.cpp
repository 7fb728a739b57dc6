// Mouse and clipboard of the driver for windows of another copy of the
// framework (declared in qt_foreign_driver.h).
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include "platform/ui/qt/qt_foreign_driver.h"
#include "platform/ui/qt/qt_internal.h"
#include "platform/ui/qt/qt_test_driver.h"

namespace platform::qt::testing {
namespace {

QWidget* VisibleTopLevel(std::string_view title) {
    const QString wanted = ToQ(title);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowTitle() == wanted) return widget;
    }
    return nullptr;
}

// Sends press and release straight to the deepest visible child at the point. A point on the
// window's bare background has no child and gives false.
bool ClickIn(QWidget* window, Point at, bool right) {
    if (window == nullptr) return false;
    ProcessEvents();
    QPointer<QWidget> target = window->childAt(at.x, at.y);
    if (target == nullptr) return false;
    // Mouse events carry the position in the receiver's coordinates: a click at (50,60) on a
    // button placed at (40,50) arrives as (10,10).
    const QPointF local = target->mapFrom(window, QPoint(at.x, at.y));
    const QPointF global = window->mapToGlobal(QPoint(at.x, at.y));
    const Qt::MouseButton button = right ? Qt::RightButton : Qt::LeftButton;
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    // Handlers run inside sendEvent, and the press may delete its target. The QPointer is then
    // null, so the release is skipped and the click still counts as delivered.
    if (target == nullptr) return true;
    // The buttons argument is the state after the event, hence the button itself on press and none
    // on release.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    return true;
}

}  // namespace

bool ClickInTopLevel(std::string_view title, Point at, bool right) {
    return ClickIn(VisibleTopLevel(title), at, right);
}

bool ClickInActiveModal(Point at, bool right) {
    return ClickIn(QApplication::activeModalWidget(), at, right);
}

Rect ModalControlAt(Point at) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return {};
    // A control stands in the window, or inside a scroll box of it.
    const auto insideScrollBox = [](const QWidget* parent) {
        const QWidget* viewport = parent != nullptr ? parent->parentWidget() : nullptr;
        const auto* area =
            qobject_cast<const QScrollArea*>(viewport != nullptr ? viewport->parentWidget() : nullptr);
        return area != nullptr && area->widget() == parent;
    };
    QWidget* w = modal->childAt(at.x, at.y);
    // Climbs from the deepest child to the control as the dialog placed it: a hit on the line edit
    // within a spin box yields the spin box. A hit on a scroll box's empty content climbs on to
    // the scroll box itself, or its outer container.
    while (w != nullptr && w->parentWidget() != modal && !insideScrollBox(w->parentWidget()))
        w = w->parentWidget();
    if (w == nullptr) return {};
    return FromQ(QRect(w->mapTo(modal, QPoint(0, 0)), w->size()));
}

std::string ClipboardText() {
    return FromQ(QGuiApplication::clipboard()->text());
}

Image ClipboardImage() {
    return FromQImage(QGuiApplication::clipboard()->image());
}

}  // namespace platform::qt::testing
