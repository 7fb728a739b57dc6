// The QApplication of the process, the conversions the peers share and
// the guard around model code.
#include <QApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QPixmap>
#include <QSurfaceFormat>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <map>
#include <memory>
#include <thread>

#include <dlfcn.h>
#include <xcb/xcb.h>

#include "platform/base/trace_sink.h"
#include "platform/ui/application.h"
#include "platform/ui/message_box.h"
#include "platform/ui/qt/qt_backend.h"
#include "platform/ui/qt/qt_gl.h"
#include "platform/ui/qt/qt_internal.h"
#include "platform/ui/qt/qt_ui.h"
#include "platform/ui/window.h"

namespace platform::qt {
namespace qtapp_detail {

// Sanitised builds: libraries that Qt and Mesa load and unload again stay
// loaded, so that what they keep is named in leak reports (and suppressed
// above) instead of showing as an unknown module.
void KeepLibrariesForLeakChecks() {
#if defined(__SANITIZE_ADDRESS__)
    dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_NODELETE);
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu/dri", "/usr/lib64/dri", "/usr/lib/dri"}) {
        const std::string driver = std::string(dir) + "/swrast_dri.so";
        if (dlopen(driver.c_str(), RTLD_NOW | RTLD_NODELETE) != nullptr) break;
    }
#endif
}

// No exception may cross Qt's event delivery: whatever a handler let
// through is shown here instead of ending the program.
class GuardedApplication final : public QApplication {
public:
    GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            ReportException("Qt event", e.what());
        } catch (...) {
            ReportException("Qt event", "unknown exception");
        }
        return false;
    }
};

int g_argc = 1;
char g_programName[] = "tekrin";
char* g_argv[] = {g_programName, nullptr};
// Not a static object: when the display goes away Qt ends the process with
// exit(), and the application must not be destroyed then.
GuardedApplication* g_app = nullptr;
int g_modelCallDepth = 0;
// Whether the outermost model call running starts the idle passes again.
bool g_outerCallRestartsIdle = true;
thread_local bool t_reporting = false;

// The toolkit's language and its loaded translation (owned by the
// QApplication's lifetime: removed and deleted with it).
std::string g_language;
QTranslator* g_translator = nullptr;

bool LoadTranslation() {
    if (g_translator != nullptr) {
        QCoreApplication::removeTranslator(g_translator);
        delete g_translator;
        g_translator = nullptr;
    }
    if (g_language.empty() || QCoreApplication::instance() == nullptr) return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(QString::fromStdString(g_language)), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        TraceWrite("no Qt translation for language " + g_language);
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    g_translator = translator.release();
    return true;
}

QtGlBackendImpl& GlBackendInstance() {
    static QtGlBackendImpl backend;
    return backend;
}

// Cursors made from the program's resources, by id; they go with the
// QApplication.
std::map<int, QCursor>& CursorCache() {
    static std::map<int, QCursor> cursors;
    return cursors;
}

}  // namespace qtapp_detail

namespace qtapp_detail {

// A connection to the display, held while the QApplication connects.  An X
// server that loses its last client resets and refuses connections for a
// moment: a probe closed just before Qt connects can make Qt's connection
// fail, and Qt ends the process when it cannot connect.  Held open, the
// probe keeps the server from resetting.  A refused probe is tried again
// for a short while, as the client before it may just have left.
class DisplayHold {
public:
    DisplayHold() {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') return;
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(25));
            xcb_connection_t* connection = xcb_connect(display, nullptr);
            if (xcb_connection_has_error(connection) == 0) {
                connection_ = connection;
                return;
            }
            xcb_disconnect(connection);
        }
    }
    ~DisplayHold() {
        if (connection_ != nullptr) xcb_disconnect(connection_);
    }
    DisplayHold(const DisplayHold&) = delete;
    DisplayHold& operator=(const DisplayHold&) = delete;
    bool Reachable() const { return connection_ != nullptr; }

private:
    xcb_connection_t* connection_ = nullptr;
};

}  // namespace qtapp_detail

bool DisplayReachable() {
    return qtapp_detail::DisplayHold().Reachable();
}

bool EnsureQtApplication(bool withGl) {
    if (QApplication::instance() != nullptr) return true;
    const qtapp_detail::DisplayHold display;
    if (!display.Reachable()) return false;
    qtapp_detail::KeepLibrariesForLeakChecks();
    if (withGl) {
        // The GL of the views is the fixed-function kind: a compatibility
        // profile, and every context shares lists with the others.
        QSurfaceFormat format;
        format.setRenderableType(QSurfaceFormat::OpenGL);
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setVersion(2, 1);
        format.setDepthBufferSize(24);
        format.setStencilBufferSize(8);
        format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
        QSurfaceFormat::setDefaultFormat(format);
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        QCoreApplication::setAttribute(Qt::AA_DontCheckOpenGLContextThreadAffinity);
    }
    qtapp_detail::g_app =
        new qtapp_detail::GuardedApplication(qtapp_detail::g_argc, qtapp_detail::g_argv);
    InstallWindowColormaps(*qtapp_detail::g_app);
    // Qt sets the process locale from the environment; the program's own
    // number texts (files, SQL, JSON) must keep the C conventions.  The
    // widgets take the user's locale from QLocale, not from this.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    qtapp_detail::LoadTranslation();
    return true;
}

bool SetToolkitLanguage(const std::string& language) {
    qtapp_detail::g_language = language;
    if (QCoreApplication::instance() == nullptr) {
        // Checked now, loaded with the QApplication.
        if (language.empty()) return false;
        QTranslator probe;
        return probe.load(QLocale(QString::fromStdString(language)), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    }
    return qtapp_detail::LoadTranslation();
}

void ShutdownQtApplication() {
    if (!qtapp_detail::g_app) return;
    qtapp_detail::CursorCache().clear();
    if (qtapp_detail::g_translator != nullptr) {
        QCoreApplication::removeTranslator(qtapp_detail::g_translator);
        delete qtapp_detail::g_translator;
        qtapp_detail::g_translator = nullptr;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete qtapp_detail::g_app;
    qtapp_detail::g_app = nullptr;
}

bool InstallQtBackend(Application& app) {
    if (!EnsureQtApplication()) return false;
    // The windows' peers belong to the backend that made them: an
    // installed Qt backend stays.
    if (dynamic_cast<QtBackend*>(&app.Backend()) == nullptr)
        app.SetBackend(std::make_shared<QtBackend>());
    MessageBoxService::SetBackend(std::make_shared<QtMessageBoxes>());
    return true;
}

GlBackend& QtGlBackend() {
    return qtapp_detail::GlBackendInstance();
}

QtBackend* CurrentQtBackend() {
    auto* app = Application::Current();
    return app != nullptr ? dynamic_cast<QtBackend*>(&app->Backend()) : nullptr;
}

// ------------------------------------------------------------- model calls

ModelCall::ModelCall(bool restartsIdle) {
    if (qtapp_detail::g_modelCallDepth++ == 0) qtapp_detail::g_outerCallRestartsIdle = restartsIdle;
}

ModelCall::~ModelCall() {
    if (--qtapp_detail::g_modelCallDepth == 0) {
        if (QtBackend* backend = CurrentQtBackend())
            backend->AfterModelCall(qtapp_detail::g_outerCallRestartsIdle);
    }
}

bool ModelCall::Active() {
    return qtapp_detail::g_modelCallDepth > 0;
}

NestedLoop::NestedLoop() : saved_(qtapp_detail::g_modelCallDepth) {
    // What the outer code changed so far is shown before the loop runs.
    qtapp_detail::g_modelCallDepth = 0;
    if (saved_ > 0) {
        if (QtBackend* backend = CurrentQtBackend()) backend->Flush();
    }
}

NestedLoop::~NestedLoop() {
    qtapp_detail::g_modelCallDepth = saved_;
}

void ReportException(std::string_view where, std::string_view what) noexcept {
    try {
        const std::string text = std::string(what) + "\n\n(" + std::string(where) + ")";
        TraceWrite("exception in a window handler: " + text);
        if (qtapp_detail::t_reporting) return;
        qtapp_detail::t_reporting = true;
        const auto* app = Application::Current();
        MessageBoxService::Show(text, app ? app->GetAppName() : std::string("Error"),
                                MB_OK | MB_ICONERROR);
        qtapp_detail::t_reporting = false;
    } catch (...) {
        qtapp_detail::t_reporting = false;
    }
}

// ------------------------------------------------------------- conversions

QString ToQ(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string FromQ(const QString& text) {
    return text.toStdString();
}

QRect ToQ(const Rect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}

Rect FromQ(const QRect& r) {
    return Rect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

QLocale ToolkitLocale() {
    return qtapp_detail::g_language.empty() ? QLocale()
                                            : QLocale(QString::fromStdString(qtapp_detail::g_language));
}

QImage ToQImage(const Image& image) {
    if (image.IsEmpty()) return {};
    QImage q(image.width, image.height, QImage::Format_ARGB32);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) q.setPixel(x, y, image.Pixel(x, y));
    return q;
}

Image FromQImage(const QImage& source) {
    Image image;
    if (source.isNull()) return image;
    const QImage q = source.convertToFormat(QImage::Format_ARGB32);
    image.width = q.width();
    image.height = q.height();
    image.argb.reserve(static_cast<std::size_t>(q.width()) * static_cast<std::size_t>(q.height()));
    for (int y = 0; y < q.height(); ++y)
        for (int x = 0; x < q.width(); ++x) image.argb.push_back(q.pixel(x, y));
    return image;
}

unsigned VirtualKeyOf(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + static_cast<unsigned>(key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + static_cast<unsigned>(key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + static_cast<unsigned>(key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Backspace:
            return VK_BACK;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return VK_TAB;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Shift:
            return VK_SHIFT;
        case Qt::Key_Control:
            return VK_CONTROL;
        case Qt::Key_Alt:
            return VK_MENU;
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Space:
            return VK_SPACE;
        case Qt::Key_PageUp:
            return VK_PRIOR;
        case Qt::Key_PageDown:
            return VK_NEXT;
        case Qt::Key_End:
            return VK_END;
        case Qt::Key_Home:
            return VK_HOME;
        case Qt::Key_Left:
            return VK_LEFT;
        case Qt::Key_Up:
            return VK_UP;
        case Qt::Key_Right:
            return VK_RIGHT;
        case Qt::Key_Down:
            return VK_DOWN;
        case Qt::Key_Insert:
            return VK_INSERT;
        case Qt::Key_Delete:
            return VK_DELETE;
        default:
            return 0;
    }
}

unsigned MouseFlagsOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    unsigned flags = 0;
    if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier) flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) flags |= MK_CONTROL;
    return flags;
}

namespace qtapp_detail {

Qt::CursorShape ShapeOf(int cursor) {
    switch (cursor) {
        case IDC_IBEAM:
            return Qt::IBeamCursor;
        case IDC_WAIT:
            return Qt::WaitCursor;
        case IDC_CROSS:
            return Qt::CrossCursor;
        case IDC_UPARROW:
            return Qt::UpArrowCursor;
        case IDC_SIZEALL:
            return Qt::SizeAllCursor;
        case IDC_HAND:
            return Qt::PointingHandCursor;
        default:
            return Qt::ArrowCursor;
    }
}

}  // namespace qtapp_detail

QCursor CursorOf(int cursor) {
    auto& made = qtapp_detail::CursorCache();
    if (const auto it = made.find(cursor); it != made.end()) return it->second;
    QCursor result(qtapp_detail::ShapeOf(cursor));
    if (const CursorResource* resource = FindCursorResource(cursor)) {
        if (!resource->image.IsEmpty()) {
            result = QCursor(QPixmap::fromImage(ToQImage(resource->image)), resource->hotspot.x,
                             resource->hotspot.y);
        } else {
            result = QCursor(qtapp_detail::ShapeOf(resource->look));
        }
    }
    made.emplace(cursor, result);
    return result;
}

}  // namespace platform::qt
