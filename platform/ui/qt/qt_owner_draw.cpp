#include "platform/ui/qt/qt_owner_draw.h"

#include <QColor>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>

#include <utility>

#include "platform/ui/qt/qt_internal.h"

namespace platform::qt {

namespace {

QColor ColourOfRef(std::uint32_t ref) {
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}

int AlignmentOf(PaintAlign align, bool wordBreak) {
    int flags = align == PaintAlign::Right    ? Qt::AlignRight
                : align == PaintAlign::Center ? Qt::AlignHCenter
                                              : Qt::AlignLeft;
    flags |= wordBreak ? (Qt::AlignTop | Qt::TextWordWrap) : Qt::AlignVCenter;
    return flags;
}

}  // namespace

void RenderControlPaint(QPainter& painter, const ControlPaint& paint) {
    for (const ControlPaintOp& op : paint.Ops()) {
        const QRect r = ToQ(op.rect);
        switch (op.kind) {
            case ControlPaintOp::Kind::Fill:
                painter.fillRect(r, ColourOfRef(op.color));
                break;
            case ControlPaintOp::Kind::Gradient: {
                QLinearGradient gradient(r.topLeft(), r.bottomLeft());
                gradient.setColorAt(0, ColourOfRef(op.color));
                gradient.setColorAt(1, ColourOfRef(op.color2));
                painter.fillRect(r, gradient);
                break;
            }
            case ControlPaintOp::Kind::Text:
                painter.save();
                // Cut at the sides only: a font taller than a low row
                // keeps its descenders.
                painter.setClipRect(QRect(r.left(), 0, r.width(), painter.device()->height()));
                painter.setPen(ColourOfRef(op.color));
                painter.drawText(r, AlignmentOf(op.align, op.wordBreak) | Qt::TextDontClip,
                                 ToQ(op.text));
                painter.restore();
                break;
            case ControlPaintOp::Kind::Picture:
                if (!op.image.IsEmpty()) painter.drawImage(r.topLeft(), ToQImage(op.image));
                break;
        }
    }
}

OwnerDrawnFrame::OwnerDrawnFrame(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
}

void OwnerDrawnFrame::SetDescribe(QObject* context, Describe describe) {
    context_ = context;
    describe_ = std::move(describe);
}

void OwnerDrawnFrame::paintEvent(QPaintEvent* event) {
    if (context_ && describe_) {
        const ControlPaint paint = describe_();
        if (!paint.IsEmpty()) {
            QPainter painter(this);
            RenderControlPaint(painter, paint);
        }
    }
    // The frame stays on top of the picture.
    QFrame::paintEvent(event);
}

}  // namespace platform::qt
