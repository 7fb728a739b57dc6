// Message boxes as QMessageBox.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include <utility>
#include <vector>

#include "platform/base/trace_sink.h"
#include "platform/ui/qt/qt_backend.h"
#include "platform/ui/qt/qt_internal.h"

namespace platform::qt {
namespace qtboxes_detail {

// An answer outside the seven cases falls through the switch to Ok.
QMessageBox::StandardButton StandardOf(MessageBoxAnswer answer) {
    switch (answer) {
        case IDOK:
            return QMessageBox::Ok;
        case IDCANCEL:
            return QMessageBox::Cancel;
        case IDABORT:
            return QMessageBox::Abort;
        case IDRETRY:
            return QMessageBox::Retry;
        case IDIGNORE:
            return QMessageBox::Ignore;
        case IDYES:
            return QMessageBox::Yes;
        case IDNO:
            return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon IconOf(unsigned flags) {
    // The icon is one value within the masked bits, so the button and default flags must be
    // cleared before comparing.
    switch (flags & MB_ICONMASK) {
        case MB_ICONERROR:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONWARNING:
            return QMessageBox::Warning;
        case MB_ICONINFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

// The old texts end lines in CR LF.
QString PlainText(const std::string& text) {
    QString q = ToQ(text);
    // Pairs go first: were lone CRs replaced before them, "a\r\nb" would become "a\n\nb" and show
    // an empty line.
    q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    q.replace('\r', '\n');
    return q;
}

}  // namespace qtboxes_detail

MessageBoxAnswer QtMessageBoxes::Show(const MessageBoxRequest& request) {
    // Serves as the answer when no box can be shown, as the default button, and as the result when
    // no listed button was clicked.
    const MessageBoxAnswer fallback = DefaultAnswerOf(request.flags);
    if (qApp == nullptr || QThread::currentThread() != qApp->thread()) {
        TraceWrite("box from another thread, answered " + std::to_string(fallback) + ": " +
                   request.text);
        return fallback;
    }
    QMessageBox box(QtBackend::ParentFor(request.owner));
    box.setIcon(qtboxes_detail::IconOf(request.flags));
    box.setWindowTitle(ToQ(request.caption));
    box.setText(qtboxes_detail::PlainText(request.text));
    // Without this Qt guesses the format, and a text holding tags could be shown as rich text.
    box.setTextFormat(Qt::PlainText);
    std::vector<std::pair<QAbstractButton*, MessageBoxAnswer>> buttons;
    for (const MessageBoxAnswer answer : ButtonsOf(request.flags)) {
        QPushButton* button = box.addButton(qtboxes_detail::StandardOf(answer));
        buttons.emplace_back(button, answer);
        if (answer == fallback) box.setDefaultButton(button);
        // The button is already in the list here, so size 2 means No is the second one. With Yes,
        // No, Cancel in that order, No is set first and Cancel then replaces it.
        if (answer == IDCANCEL || (answer == IDNO && buttons.size() == 2))
            box.setEscapeButton(button);
    }
    {
        // The inner scope ends the nesting as soon as the box closes, before the answer is looked
        // up.
        const NestedLoop nested;
        box.exec();
    }
    for (const auto& [button, answer] : buttons) {
        if (box.clickedButton() == button) return answer;
    }
    return fallback;
}

}  // namespace platform::qt
