#include "platform/ui/qt/qt_tool_bar.h"

#include <QPaintEvent>
#include <QPainter>

#include <utility>

#include "platform/ui/qt/qt_internal.h"
#include "platform/ui/qt/qt_peers.h"
#include "platform/ui/toolbar.h"

namespace platform::qt {

QColor ColourOf(SysColor role, const QPalette& palette) {
    switch (role) {
        case SysColor::ButtonShadow:
            return palette.color(QPalette::Dark);
        case SysColor::ButtonHighlight:
            return palette.color(QPalette::Light);
        case SysColor::ButtonFace:
            break;
    }
    return palette.color(QPalette::Button);
}

void RenderPaintList(QPainter& painter, const PaintList& paint, const QPalette& palette) {
    for (const PaintOp& fill : paint.Fills())
        painter.fillRect(ToQ(fill.rect), ColourOf(fill.color, palette));
}

PaintedToolBar::PaintedToolBar(QWidget* parent) : QToolBar(parent) {}

void PaintedToolBar::SetDescribe(QObject* context, Describe describe) {
    context_ = context;
    describe_ = std::move(describe);
}

void PaintedToolBar::paintEvent(QPaintEvent* event) {
    PaintList paint;
    if (context_ && describe_) paint = describe_();
    if (paint.IsEmpty()) {
        QToolBar::paintEvent(event);
        return;
    }
    // The description replaces the style's panel and handle; the handle's
    // place still moves the bar, where the gripper is drawn.
    QPainter painter(this);
    RenderPaintList(painter, paint, palette());
}

PaintList QtToolBarPeer::DescribeBar() {
    PaintList paint;
    Guarded("tool bar paint", [&] {
        // The bar draws at the size Qt gave it, which the model learns first.
        ReportGeometry();
        bar_.OnNcPaint();
        paint = bar_.GetNcPaint();
    });
    return paint;
}

}  // namespace platform::qt
