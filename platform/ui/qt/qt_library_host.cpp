// The Qt side of a library's forms in a host process.
#include "platform/ui/qt/qt_library_host.h"

#include <dlfcn.h>

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>
#include <QMimeData>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include "platform/base/trace_sink.h"
#include "platform/ui/qt/qt_backend.h"
#include "platform/ui/qt/qt_internal.h"
#include "platform/ui/qt/qt_ui.h"

namespace platform::qt {
namespace qtlibhost_detail {

// The host's main window, once adopted (a guarded pointer: the host may
// close it any time).
QPointer<QWidget>& HostWidget() {
    static QPointer<QWidget> widget;
    return widget;
}

// Whether this copy of the backend made the QApplication.
bool g_madeApplication = false;
// The end called when the QApplication's thread finishes (a plain pointer:
// no destructor of its own runs at exit or unload).
QMetaObject::Connection* g_threadEnd = nullptr;

void DropThreadEnd() {
    if (g_threadEnd == nullptr) return;
    QObject::disconnect(*g_threadEnd);
    delete g_threadEnd;
    g_threadEnd = nullptr;
}

bool OnQtThread() {
    return qApp != nullptr && QThread::currentThread() == qApp->thread();
}

// Whether the object's class is one of this shared object's (the library's
// copy of the backend), not the host's.
bool MadeHere(const QObject* object) {
    Dl_info mine{};
    Dl_info theirs{};
    if (::dladdr(reinterpret_cast<const void*>(&MadeHere), &mine) == 0) return false;
    if (::dladdr(static_cast<const void*>(object->metaObject()), &theirs) == 0) return false;
    return mine.dli_fbase == theirs.dli_fbase;
}

QWidget* ViewOf(QWidget* host, std::string_view viewName) {
    if (host == nullptr) return nullptr;
    const QString name = ToQ(viewName);
    if (!name.isEmpty()) {
        if (auto* view = host->findChild<QWidget*>(name)) return view;
    }
    if (auto* main = qobject_cast<QMainWindow*>(host)) return main->centralWidget();
    return nullptr;
}

}  // namespace qtlibhost_detail

// The owner of the forms when the library's copy of the framework has no
// main frame (qt_backend.cpp asks).
QWidget* LibraryHostWidget() {
    return qtlibhost_detail::HostWidget().data();
}

bool InstallLibraryBackend(Application& app) {
    const bool existed = QApplication::instance() != nullptr;
    if (existed && !qtlibhost_detail::OnQtThread()) {
        // Widgets live on the toolkit's thread only.
        TraceWrite("forms: called from another thread than the window toolkit's, not shown");
        return false;
    }
    // The forms draw no GL: a QApplication made without any GL context can
    // be ended on a host's worker thread before the process ends.
    if (!existed && !EnsureQtApplication(false)) return false;
    if (!InstallQtBackend(app)) return false;
    if (!existed) qtlibhost_detail::g_madeApplication = true;
    return true;
}

bool QtApplicationRunning() {
    return qtlibhost_detail::OnQtThread();
}

bool QtApplicationOnOtherThread() {
    return qApp != nullptr && !qtlibhost_detail::OnQtThread();
}

void EndWithQtThread(void (*end)()) {
    qtlibhost_detail::DropThreadEnd();
    if (!qtlibhost_detail::g_madeApplication || !qtlibhost_detail::OnQtThread()) return;
    // Qt tells a thread it did not start (the host's) that it finishes from
    // the thread's own end, while the thread's Qt data still stands: the
    // last moment the QApplication can be ended where it was made.
    qtlibhost_detail::g_threadEnd = new QMetaObject::Connection(
        QObject::connect(qApp->thread(), &QThread::finished, [end] { end(); }));
}

void ShutdownLibraryBackend() {
    if (qApp != nullptr && qtlibhost_detail::OnQtThread()) {
        // Widgets whose deletion is still queued, and any window of this
        // library's classes that still hangs below the host's window, go
        // now: once the library is unloaded their code is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (QWidget* host = LibraryHostWidget()) {
            for (QWidget* child : host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (qtlibhost_detail::MadeHere(child)) delete child;
            }
        }
    }
    ForgetHostWindow();
    qtlibhost_detail::DropThreadEnd();
    if (!qtlibhost_detail::g_madeApplication) return;
    qtlibhost_detail::g_madeApplication = false;
    ShutdownQtApplication();
}

void ProcessLibraryEvents(bool untilMapped) {
    if (!qtlibhost_detail::OnQtThread()) return;
    const QDeadlineTimer deadline(untilMapped ? 500 : 0);
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        bool waiting = false;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (!widget->isVisible() || !qtlibhost_detail::MadeHere(widget)) continue;
            const QWindow* window = widget->windowHandle();
            waiting = waiting || (window != nullptr && !window->isExposed());
        }
        if (!waiting || deadline.hasExpired()) break;
        QThread::msleep(5);
    }
    // What the exposure asked for is painted now.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

bool AdoptHostWindow(std::string_view title) {
    auto& host = qtlibhost_detail::HostWidget();
    if (!qtlibhost_detail::OnQtThread() || title.empty()) return false;
    const QString wanted = ToQ(title);
    if (host && host->isVisible() && host->windowTitle() == wanted) return true;
    host = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || qobject_cast<QDialog*>(widget) != nullptr) continue;
        if (widget->windowTitle() != wanted) continue;
        host = widget;
        return true;
    }
    return false;
}

void ForgetHostWindow() {
    qtlibhost_detail::HostWidget() = nullptr;
}

std::optional<Rect> HostWindowRect() {
    QWidget* host = LibraryHostWidget();
    if (host == nullptr) return std::nullopt;
    return FromQ(host->frameGeometry());
}

std::uint64_t HostViewWindow(std::string_view viewName) {
    QWidget* view = qtlibhost_detail::ViewOf(LibraryHostWidget(), viewName);
    return view != nullptr ? static_cast<std::uint64_t>(view->winId()) : 0;
}

bool ActivateHostWindow(std::string_view viewName) {
    QWidget* host = LibraryHostWidget();
    if (host == nullptr || !qtlibhost_detail::OnQtThread()) return false;
    if (host->isMinimized()) host->showNormal();
    host->raise();
    // On X11 the toolkit asks the window manager (_NET_ACTIVE_WINDOW) or,
    // without one, sets the input focus itself.
    host->activateWindow();
    if (QWidget* view = qtlibhost_detail::ViewOf(host, viewName)) view->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    return true;
}

bool SetClipboardPng(std::string_view pngBytes) {
    if (!qtlibhost_detail::OnQtThread()) return false;
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(pngBytes.data()),
                            static_cast<int>(pngBytes.size()), "PNG"))
        return false;
    QGuiApplication::clipboard()->setImage(image);
    return true;
}

bool SetClipboardTyped(std::string_view mimeType, std::string_view text) {
    if (!qtlibhost_detail::OnQtThread()) return false;
    auto* data = new QMimeData;
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    data->setData(ToQ(mimeType), bytes);
    data->setText(QString::fromUtf8(bytes));
    QGuiApplication::clipboard()->setMimeData(data);
    return true;
}

void PaintWindowNow(const Window& window) {
    if (!qtlibhost_detail::OnQtThread()) return;
    QWidget* widget = QtBackend::WidgetOf(&window);
    if (widget == nullptr) return;
    QWidget* top = widget->window();
    if (!top->isVisible()) return;
    const auto exposed = [top] {
        return top->windowHandle() != nullptr && top->windowHandle()->isExposed();
    };
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // A window shown just now is exposed once the window system answered.
    QElapsedTimer waited;
    waited.start();
    while (!exposed() && waited.elapsed() < 500) {
        QThread::msleep(2);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    top->repaint();
}

}  // namespace platform::qt
