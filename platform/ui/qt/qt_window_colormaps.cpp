// The colormaps of the program's X windows.
//
// Qt gives every window a colormap made for its visual, the screen's own
// visual included.  Capture tools that read through the server (xwd, a
// screenshot or screen-sharing tool) group the windows by visual and
// colormap and read a whole group through its lowest window; the server
// hands out black for the parts of that window that others cover.  A box
// or a drop-down list lying inside a dialog of the same group was read
// through the dialog, and came out black.
//
// So a window of the screen's visual takes the screen's default colormap:
// it is read with the root window, as the screen shows it.  A window of
// another visual (the GL main window) gets a colormap of its own, so no
// window is ever read through another one.
#include <QtGui/qguiapplication_platform.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QObject>
#include <QPlatformSurfaceEvent>
#include <QWindow>

#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

#include "platform/ui/qt/qt_internal.h"

namespace platform::qt {
namespace qtcolormaps_detail {

template <class T>
struct FreeReply {
    void operator()(T* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply<T>>;

xcb_connection_t* Connection() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

const xcb_screen_t* ScreenOfRoot(xcb_connection_t* c, xcb_window_t root) {
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem > 0; xcb_screen_next(&it))
        if (it.data->root == root) return it.data;
    return nullptr;
}

class WindowColormaps final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::PlatformSurface) return false;
        auto* window = qobject_cast<QWindow*>(object);
        if (window == nullptr) return false;
        switch (static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType()) {
            case QPlatformSurfaceEvent::SurfaceCreated:
                Assign(static_cast<xcb_window_t>(window->winId()));
                break;
            case QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed:
                Release(static_cast<xcb_window_t>(window->winId()));
                break;
        }
        return false;
    }

private:
    // Colormaps made for windows of other visuals, by window.
    QHash<xcb_window_t, xcb_colormap_t> own_;

    void Assign(xcb_window_t window) {
        xcb_connection_t* c = Connection();
        if (c == nullptr || window == 0) return;
        const auto attributesCookie = xcb_get_window_attributes(c, window);
        const auto geometryCookie = xcb_get_geometry(c, window);
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, attributesCookie, nullptr));
        Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(c, geometryCookie, nullptr));
        if (!attributes || !geometry || attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT) return;
        const xcb_screen_t* screen = ScreenOfRoot(c, geometry->root);
        if (screen == nullptr) return;
        xcb_colormap_t colormap = screen->default_colormap;
        if (attributes->visual != screen->root_visual) {
            colormap = xcb_generate_id(c);
            xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, colormap, window, attributes->visual);
            own_.insert(window, colormap);
        }
        xcb_change_window_attributes(c, window, XCB_CW_COLORMAP, &colormap);
        xcb_flush(c);
    }

    void Release(xcb_window_t window) {
        const auto it = own_.find(window);
        if (it == own_.end()) return;
        if (xcb_connection_t* c = Connection()) {
            // The window goes next; it holds no colormap until then.
            xcb_free_colormap(c, it.value());
            xcb_flush(c);
        }
        own_.erase(it);
    }
};

}  // namespace qtcolormaps_detail

void InstallWindowColormaps(QCoreApplication& app) {
    app.installEventFilter(new qtcolormaps_detail::WindowColormaps(&app));
}

}  // namespace platform::qt
