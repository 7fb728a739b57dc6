// The scroll bar of a view window (internal to this folder).
#pragma once

#include <QScrollBar>
#include <QStyle>

#include <functional>

namespace platform::qt {

// A QScrollBar that keeps no keyboard focus (the view keeps it), leaves
// the wheel to the view, as a window's own bars do, and tells when the
// user lets go of it.
class ViewScrollBar final : public QScrollBar {
public:
    ViewScrollBar(Qt::Orientation orientation, QWidget* parent);
    std::function<void()> onReleased;
    // Where a part of the bar is (arrows, page areas, thumb), in the bar.
    QRect PartRect(QStyle::SubControl part) const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

}  // namespace platform::qt
