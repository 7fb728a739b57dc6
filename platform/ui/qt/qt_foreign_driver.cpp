#include "platform/ui/qt/qt_foreign_driver.h"

#include <QApplication>
#include <QComboBox>
#include <QIcon>
#include <QPixmap>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>

#include "platform/ui/qt/qt_internal.h"
#include "platform/ui/qt/qt_test_driver.h"

namespace platform::qt::testing {
namespace qtforeign_detail {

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

TopLevelState StateOf(QWidget* widget) {
    TopLevelState state;
    if (widget == nullptr) return state;
    state.exists = true;
    state.modal = widget->isModal();
    state.frame = FromQ(widget->geometry());
    if (QWidget* owner = widget->parentWidget()) state.ownerTitle = FromQ(owner->window()->windowTitle());
    const QIcon icon = widget->windowIcon();
    if (!icon.isNull()) state.icon = FromQImage(icon.pixmap(16, 16).toImage());
    return state;
}

}  // namespace qtforeign_detail

std::vector<std::string> ModalEditTexts() {
    std::vector<std::string> texts;
    for (QLineEdit* edit : qtforeign_detail::ModalEdits()) texts.push_back(FromQ(edit->text()));
    return texts;
}

bool TypeIntoModalEdit(std::size_t index, std::string_view text) {
    const auto edits = qtforeign_detail::ModalEdits();
    if (index >= edits.size()) return false;
    TypeOver(*edits[index], ToQ(text));
    QCoreApplication::processEvents();
    return true;
}

TopLevelState ReadTopLevel(std::string_view title) {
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
    return active != nullptr ? FromQ(active->windowTitle()) : std::string();
}

}  // namespace platform::qt::testing
