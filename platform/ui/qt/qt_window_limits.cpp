#include "platform/ui/qt/qt_window_limits.h"

#include <QWidget>

#include <algorithm>

#include "platform/ui/qt/qt_internal.h"
#include "platform/ui/window.h"

namespace platform::qt {

void ApplyMinTrackSize(QWidget& widget, Window& window) {
    MinMaxInfo info;
    if (!Guarded("size limits", [&] { window.OnGetMinMaxInfo(info); })) return;
    const QSize needed = widget.minimumSizeHint();
    const QSize minimum(std::max(info.minTrackSize.x, needed.width()),
                        std::max(info.minTrackSize.y, needed.height()));
    if (widget.minimumSize() != minimum) widget.setMinimumSize(minimum);
}

}  // namespace platform::qt
