#include "platform/ui/qt/qt_tool_bar.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

#include "platform/ui/qt/qt_internal.h"
#include "platform/ui/qt/qt_peers.h"
#include "platform/ui/sizing_bar.h"
#include "platform/ui/toolbar.h"

namespace platform::qt {

QColor ColourOf(SysColor role, const QPalette& palette) {
    switch (role) {
        case SysColor::ButtonShadow:
            return palette.color(QPalette::Dark);
        case SysColor::ButtonHighlight:
            return palette.color(QPalette::Light);
        case SysColor::ButtonText:
            return palette.color(QPalette::ButtonText);
        // The caption of an active window: the colours of a selection in an
        // active window.
        case SysColor::ActiveCaption:
            return palette.color(QPalette::Active, QPalette::Highlight);
        case SysColor::CaptionText:
            return palette.color(QPalette::Active, QPalette::HighlightedText);
        case SysColor::ButtonFace:
            break;
    }
    return palette.color(QPalette::Button);
}

QFont FontOf(SysFont role) {
    switch (role) {
        case SysFont::SmallCaption:
            break;
    }
    return QFontDatabase::systemFont(QFontDatabase::TitleFont);
}

void RenderPaintList(QPainter& painter, const PaintList& paint, const QPalette& palette) {
    for (const PaintOp& op : paint.Fills()) {
        const QRect r = ToQ(op.rect);
        if (op.kind != PaintOp::Kind::Text) {
            painter.fillRect(r, ColourOf(op.color, palette));
            continue;
        }
        painter.save();
        painter.setClipRect(r, Qt::IntersectClip);
        const QFont font = FontOf(op.font);
        painter.setFont(font);
        painter.setPen(ColourOf(op.color, palette));
        const QString text = QFontMetrics(font).elidedText(ToQ(op.text), Qt::ElideRight, r.width());
        painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter.restore();
    }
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

PaintedCaption::PaintedCaption(QWidget* dock, SizingControlBar& bar, QObject* context)
    : QWidget(dock), bar_(bar), context_(context) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize PaintedCaption::sizeHint() const {
    // A line of the caption font with a little room, and never lower than
    // the hide button needs.
    const int height = std::max(QFontMetrics(FontOf(SysFont::SmallCaption)).height() + 4, 15);
    return {std::max(parentWidget() != nullptr ? parentWidget()->width() : 0, 40), height};
}

QSize PaintedCaption::minimumSizeHint() const {
    return {40, sizeHint().height()};
}

Rect PaintedCaption::Band() const {
    // The band in the bar's window coordinates: the bar's window is the
    // dock widget this caption sits on.
    return FromQ(geometry());
}

void PaintedCaption::paintEvent(QPaintEvent* /*event*/) {
    if (!context_) return;
    PaintList paint;
    Guarded(
        "caption paint", [&] { paint = bar_.DescribeCaption(Band()); }, false);
    QPainter painter(this);
    // The widget paints every pixel of itself; a bar that drew nothing
    // leaves the plain window colour.
    painter.fillRect(rect(), palette().window());
    painter.translate(-geometry().topLeft());
    RenderPaintList(painter, paint, palette());
}

void PaintedCaption::mousePressEvent(QMouseEvent* event) {
    bool onButton = false;
    if (context_ && event->button() == Qt::LeftButton) {
        const QPoint at = event->position().toPoint() + geometry().topLeft();
        Guarded("caption", [&] { onButton = bar_.OnCaptionButtonDown({at.x(), at.y()}); });
    }
    // Elsewhere the dock widget drags or floats the bar.
    event->setAccepted(onButton);
    if (onButton) update();
}

void PaintedCaption::mouseReleaseEvent(QMouseEvent* event) {
    bool onButton = false;
    if (context_ && event->button() == Qt::LeftButton && bar_.IsHideButtonPressed()) {
        const QPoint at = event->position().toPoint() + geometry().topLeft();
        Guarded("caption", [&] { onButton = bar_.OnCaptionButtonUp({at.x(), at.y()}); });
        update();
        event->accept();
        return;
    }
    event->setAccepted(onButton);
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
