/*
 * Turns the model's size rules into widget terms: a window's minimum tracking size becomes its
 * widget's minimum, and dialog units are converted by the widget that shows the dialog.
 */
#include "platform/ui/qt/qt_window_limits.h"

#include <QWidget>

#include <algorithm>

#include "platform/ui/dialog.h"
#include "platform/ui/qt/qt_backend.h"
#include "platform/ui/qt/qt_internal.h"
#include "platform/ui/qt/qt_peers.h"
#include "platform/ui/window.h"

namespace platform::qt {

void ApplyMinTrackSize(QWidget& widget, Window& window, QSize content, QSize cap) {
    MinMaxInfo info;
    if (!Guarded("size limits", [&] { window.OnGetMinMaxInfo(info); })) return;
    const QSize needed = widget.minimumSizeHint().expandedTo(content);
    QSize minimum(std::max(info.minTrackSize.x, needed.width()),
                  std::max(info.minTrackSize.y, needed.height()));
    // The cap comes last, so it wins over the window's own minimum and the widget's needs; the
    // default QSize is invalid and caps nothing.
    if (cap.isValid()) minimum = minimum.boundedTo(cap);
    if (widget.minimumSize() != minimum) widget.setMinimumSize(minimum);
}

Rect QtBackend::MapDialogRect(const Dialog& dialog, const Rect& units) const {
    // The dialog's widget converts with its own font, as it places the
    // controls.
    if (auto* peer = dynamic_cast<QtDialogPeer*>(PeerOf(&dialog))) {
        const QRect r = peer->ToPixels(units);
        // QRect::right() is left + width - 1, so the exclusive edge is summed here: left 10 and
        // width 50 give 60, not 59.
        return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
    return UiBackend::MapDialogRect(dialog, units);
}

}  // namespace platform::qt
