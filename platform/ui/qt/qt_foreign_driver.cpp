/*
 * Inspects and drives windows through Qt's own widget lists, keeping no state between calls, so
 * each call looks its window up afresh. Modal functions start from
 * QApplication::activeModalWidget(), and titled ones take the first visible top-level widget whose
 * title matches exactly. Edit fields are addressed by their position in one sorted list, which the
 * reading and typing functions share. Window properties are gathered in one place, whichever way
 * the window was found. Some readers handle pending events before they look, while others leave
 * the queue alone so that a test sees the window as it stands.
 */
#include "platform/ui/qt/qt_foreign_driver.h"

#include <QApplication>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QScreen>
#include <QTabBar>
#include <QWidget>

#include <algorithm>

#include "platform/ui/qt/qt_internal.h"
#include "platform/ui/qt/qt_test_driver.h"

namespace platform::qt::testing {
namespace qtforeign_detail {

// Hidden fields are left out, so an index can shift when the dialog shows or hides one. Positions
// are mapped to the modal window because fields may sit in different nested parents. Fields at
// (200,10), (10,40) and (10,10) come out as (10,10), (200,10), (10,40); a one pixel difference in
// y already counts as another row.
std::vector<QLineEdit*> ModalEdits() {
    std::vector<QLineEdit*> edits;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return edits;
    for (QLineEdit* edit : modal->findChildren<QLineEdit*>()) {
        if (edit->isVisible()) edits.push_back(edit);
    }
    std::sort(edits.begin(), edits.end(), [modal](QWidget* a, QWidget* b) {
        const QPoint pa = a->mapTo(modal, QPoint(0, 0));
        const QPoint pb = b->mapTo(modal, QPoint(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return edits;
}

QWidget* TopLevel(std::string_view title) {
    const QString wanted = ToQ(title);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowTitle() == wanted) return widget;
    }
    return nullptr;
}

// A null widget gives the default state with exists false, so callers pass a lookup result
// straight in.
TopLevelState StateOf(QWidget* widget) {
    TopLevelState state;
    if (widget == nullptr) return state;
    state.exists = true;
    state.modal = widget->isModal();
    state.frame = FromQ(widget->geometry());
    // The parent may be a control inside the owner, so window() climbs to the top level that
    // carries the title.
    if (QWidget* owner = widget->parentWidget()) state.ownerTitle = FromQ(owner->window()->windowTitle());
    // Qt falls back to the application's icon here when the window has none of its own.
    const QIcon icon = widget->windowIcon();
    if (!icon.isNull()) state.icon = FromQImage(icon.pixmap(16, 16).toImage());
    const Qt::WindowFlags flags = widget->windowFlags();
    // Window types share bits, so the whole masked type is compared: a splash screen contains all
    // the bits of Qt::Tool and would pass a plain flag test.
    state.toolWindow = (flags & Qt::WindowType_Mask) == Qt::Tool;
    state.staysOnTop = flags.testFlag(Qt::WindowStaysOnTopHint);
    // Without the customize hint the window system's own buttons are there.
    state.closeButton =
        !flags.testFlag(Qt::CustomizeWindowHint) || flags.testFlag(Qt::WindowCloseButtonHint);
    return state;
}

}  // namespace qtforeign_detail

std::vector<std::string> ModalEditTexts() {
    std::vector<std::string> texts;
    for (QLineEdit* edit : qtforeign_detail::ModalEdits()) texts.push_back(FromQ(edit->text()));
    return texts;
}

// The index counts in the order ModalEditTexts returns. Events are handled before returning, so
// queued reactions to the typing have run by then.
bool TypeIntoModalEdit(std::size_t index, std::string_view text) {
    const auto edits = qtforeign_detail::ModalEdits();
    if (index >= edits.size()) return false;
    TypeOver(*edits[index], ToQ(text));
    QCoreApplication::processEvents();
    return true;
}

std::vector<std::string> ModalEditShownTexts() {
    std::vector<std::string> texts;
    for (QLineEdit* edit : qtforeign_detail::ModalEdits()) texts.push_back(FromQ(edit->displayText()));
    return texts;
}

bool ChooseModalListRow(int row) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return false;
    QListWidget* list = modal->findChild<QListWidget*>();
    // Checked first because Qt takes row -1 as "no current row" and would drop the selection.
    if (list == nullptr || row < 0 || row >= list->count()) return false;
    list->setCurrentRow(row);  // as a click does: the row changed signal follows
    QCoreApplication::processEvents();
    return true;
}

bool ChooseModalTab(int index) {
    QWidget* modal = QApplication::activeModalWidget();
    QTabBar* tabs = modal != nullptr ? modal->findChild<QTabBar*>() : nullptr;
    if (tabs == nullptr || index < 0 || index >= tabs->count()) return false;
    tabs->setCurrentIndex(index);  // as a click does: the tab changed signal follows
    QCoreApplication::processEvents();
    return true;
}

// The first label whose text matches exactly decides, with any mnemonic "&" or markup counted as
// part of the text.
std::optional<unsigned> ModalLabelColour(std::string_view text) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return std::nullopt;
    for (QLabel* label : modal->findChildren<QLabel*>()) {
        if (label->text() != ToQ(text)) continue;
        const QColor c = label->palette().color(label->foregroundRole());
        // Red goes in the lowest byte: red 255, green 128, blue 0 gives 0x000080FF.
        return unsigned(c.red()) | unsigned(c.green()) << 8 | unsigned(c.blue()) << 16;
    }
    return std::nullopt;
}

TopLevelState PeekTopLevel(std::string_view title) {
    return qtforeign_detail::StateOf(qtforeign_detail::TopLevel(title));
}

Image ReadScreenArea(const Rect& area) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return {};
    // Window id 0 means the screen itself, so whatever covers the area is captured too, unlike
    // GrabTopLevel, which has the widget render itself.
    return FromQImage(
        screen->grabWindow(0, area.left, area.top, area.Width(), area.Height()).toImage());
}

TopLevelState ReadTopLevel(std::string_view title) {
    // Events run before the lookup, since they may close, retitle or delete the window and a
    // pointer taken earlier could dangle.
    ProcessEvents();
    return qtforeign_detail::StateOf(qtforeign_detail::TopLevel(title));
}

TopLevelState ReadActiveModal() {
    return qtforeign_detail::StateOf(QApplication::activeModalWidget());
}

Image GrabTopLevel(std::string_view title) {
    ProcessEvents();
    QWidget* widget = qtforeign_detail::TopLevel(title);
    return widget != nullptr ? FromQImage(widget->grab().toImage()) : Image{};
}

std::vector<std::string> TopLevelTitles() {
    std::vector<std::string> titles;
    // Untitled windows are listed as empty strings.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible()) titles.push_back(FromQ(widget->windowTitle()));
    return titles;
}

bool SetTopLevelIcon(std::string_view title, const Image& icon) {
    QWidget* widget = qtforeign_detail::TopLevel(title);
    if (widget == nullptr) return false;
    widget->setWindowIcon(QIcon(QPixmap::fromImage(ToQImage(icon))));
    return true;
}

std::string ActiveWindowTitle() {
    QWidget* active = QApplication::activeWindow();
    // An active window without a title gives the same empty string as no active window.
    return active != nullptr ? FromQ(active->windowTitle()) : std::string();
}

}  // namespace platform::qt::testing
