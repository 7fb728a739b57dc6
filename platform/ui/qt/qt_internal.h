// Shared pieces of the Qt backend.  Only the files of this folder include
// it: it brings Qt headers.
#pragma once

#include <QCursor>
#include <QImage>
#include <QLocale>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/geometry.h"
#include "platform/ui/image.h"

class QCoreApplication;

namespace platform::qt {

QString ToQ(std::string_view utf8);
std::string FromQ(const QString& text);
QImage ToQImage(const Image& image);
Image FromQImage(const QImage& image);
QRect ToQ(const Rect& r);
Rect FromQ(const QRect& r);
// The locale of the toolkit's language (the program's), for what the
// widgets show: dates.  The process's own locale stays as it is.
QLocale ToolkitLocale();

// The virtual key of a Qt key (VK_...), 0 for a key the program has no
// code for.
unsigned VirtualKeyOf(int qtKey);
// MK_... flags of the buttons and modifiers of a mouse event.
unsigned MouseFlagsOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
// The cursor for an IDC_* value or a registered cursor resource.
QCursor CursorOf(int cursor);

// Gives each X window the program makes a colormap that lets capture
// tools reading through the server see it as painted (the screen's own
// for windows of its visual); called once, right after the application
// is made.
void InstallWindowColormaps(QCoreApplication& app);

// For the test drivers: focuses `widget`, selects what it holds and types
// `text` over it key by key, as a user would.
void TypeOver(QWidget& widget, const QString& text);

// Model code runs inside a ModelCall: the outermost one, when it ends,
// lets the backend show what the model changed (peers synchronised,
// posted work pumped, modal loops whose dialog ended left).
class ModelCall {
public:
    // `restartsIdle` false: the call does not by itself start the idle
    // passes again.  Painting and an empty pump are no reason to idle
    // again: an idle handler that invalidates a view would otherwise keep
    // it drawing for ever.
    explicit ModelCall(bool restartsIdle = true);
    ~ModelCall();
    ModelCall(const ModelCall&) = delete;
    ModelCall& operator=(const ModelCall&) = delete;
    static bool Active();
};

// A nested event loop (a modal dialog, a box, a context menu) runs inside
// model code, but what runs in it is model code of its own: while it
// runs, the calls in it are outermost again.
class NestedLoop {
public:
    NestedLoop();
    ~NestedLoop();
    NestedLoop(const NestedLoop&) = delete;
    NestedLoop& operator=(const NestedLoop&) = delete;

private:
    int saved_;
};

// Shows a failure of model code that reached a Qt handler: a box with the
// text (and a trace line).  Never throws.
void ReportException(std::string_view where, std::string_view what) noexcept;

// Runs model code from a Qt handler.  No exception leaves it: each is shown
// with ReportException.  False when the code failed.  `restartsIdle`: as
// for ModelCall (false for paints).
template <class F>
bool Guarded(std::string_view where, F&& code, bool restartsIdle = true) noexcept {
    try {
        ModelCall call(restartsIdle);
        code();
        return true;
    } catch (const std::exception& e) {
        ReportException(where, e.what());
    } catch (...) {
        ReportException(where, "unknown exception");
    }
    return false;
}

}  // namespace platform::qt
