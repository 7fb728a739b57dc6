// Size limits of the model's windows on their widgets.  Internal to this
// folder.
#pragma once

#include <QSize>

class QWidget;

namespace platform {
class Window;
}

namespace platform::qt {

// The window's minimum tracking size (OnGetMinMaxInfo) becomes the widget's
// minimum size, raised to what the widget's own layout needs, so that a
// frame is never made narrower than the bars and forms it holds (a form
// bar's controls keep their template places and would be cut off), and to
// `content`, what the widget will need once it is shown.  A valid `cap`
// bounds the minimum: a tiled frame holds a tile smaller than it needs.
void ApplyMinTrackSize(QWidget& widget, Window& window, QSize content = {}, QSize cap = {});

}  // namespace platform::qt
