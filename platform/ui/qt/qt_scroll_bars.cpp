// The scroll bars of the views.  The window's values are the truth: the
// bars show them, and what the user does with a bar reaches the window as
// a scroll code; the window answers by setting the bar's new position.
#include <QLayout>
#include <QMouseEvent>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include <algorithm>

#include "platform/ui/qt/qt_internal.h"
#include "platform/ui/qt/qt_peers.h"
#include "platform/ui/qt/qt_scroll_bar.h"
#include "platform/ui/view.h"

namespace platform::qt {
namespace qtscroll_detail {

// The scroll code of a slider action; -1 for an action without one.
int ScrollCodeOf(int action) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            return SB_LINELEFT;
        case QAbstractSlider::SliderSingleStepAdd:
            return SB_LINERIGHT;
        case QAbstractSlider::SliderPageStepSub:
            return SB_PAGELEFT;
        case QAbstractSlider::SliderPageStepAdd:
            return SB_PAGERIGHT;
        case QAbstractSlider::SliderMove:
            return SB_THUMBTRACK;
        case QAbstractSlider::SliderToMinimum:
            return SB_TOP;
        case QAbstractSlider::SliderToMaximum:
            return SB_BOTTOM;
        default:
            return -1;
    }
}

}  // namespace qtscroll_detail

ViewScrollBar::ViewScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {
    setFocusPolicy(Qt::NoFocus);
    setSingleStep(1);
}

QRect ViewScrollBar::PartRect(QStyle::SubControl part) const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, part, this);
}

void ViewScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    QScrollBar::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && onReleased) onReleased();
}

void ViewScrollBar::wheelEvent(QWheelEvent* event) {
    // Over a window's bar the wheel is the window's (the view zooms).
    event->ignore();
}

int QtViewPeer::ScrollBarExtent() const {
    const QStyle* style = widget_ ? widget_->style() : nullptr;
    return style != nullptr ? style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, widget_) : 0;
}

ViewScrollBar* QtViewPeer::ScrollBar(int bar) const {
    if (bar != SB_HORZ && bar != SB_VERT) return nullptr;
    ViewScrollBar* made = bars_[bar];
    return made != nullptr && window_.HasScrollBar(bar) ? made : nullptr;
}

ViewScrollBar* QtViewPeer::MakeScrollBar(int bar) {
    auto* qbar = new ViewScrollBar(bar == SB_HORZ ? Qt::Horizontal : Qt::Vertical, widget_);
    QObject::connect(qbar, &QAbstractSlider::actionTriggered, Context(), [this, bar](int action) {
        const int code = qtscroll_detail::ScrollCodeOf(action);
        if (code < 0 || !bars_[bar]) return;
        // The slider stands where the action takes it; the window decides
        // where it stays.  Only the thumb's codes carry a position.
        const int position = code == SB_THUMBTRACK ? bars_[bar]->sliderPosition() : 0;
        DeliverScroll(bar, static_cast<unsigned>(code), position);
    });
    QObject::connect(qbar, &QAbstractSlider::sliderReleased, Context(), [this, bar] {
        if (bars_[bar]) DeliverScroll(bar, SB_THUMBPOSITION, bars_[bar]->sliderPosition());
    });
    QPointer<QObject> alive(Context());
    qbar->onReleased = [this, alive, bar] {
        if (alive) DeliverScroll(bar, SB_ENDSCROLL, 0);
    };
    bars_[bar] = qbar;
    return qbar;
}

void QtViewPeer::DeliverScroll(int bar, unsigned code, int position) {
    QPointer<QObject> alive(Context());
    Guarded("scroll", [&] {
        if (bar == SB_HORZ)
            window_.OnHScroll(code, position);
        else
            window_.OnVScroll(code, position);
    });
    // Inside the slider's own action: what the window set wins over the
    // step the slider made.
    if (alive) SyncScrollBars();
}

void QtViewPeer::Sync() {
    QtPeer::Sync();
    SyncScrollBars();
}

void QtViewPeer::ScrollInfoChanged() {
    SyncScrollBars();
}

void QtViewPeer::OnQtResized() {
    PlaceScrollBars();
}

void QtViewPeer::SyncScrollBars() {
    if (!widget_) return;
    bool shown[2] = {false, false};
    for (const int bar : {SB_HORZ, SB_VERT}) {
        ViewScrollBar* qbar = bars_[bar];
        if (!window_.HasScrollBar(bar)) {
            if (qbar != nullptr) qbar->hide();
            continue;
        }
        if (qbar == nullptr) qbar = MakeScrollBar(bar);
        const ScrollBarInfo info = window_.GetScrollInfo(bar);
        // The window's range min..max with a page is the slider's range
        // min..max - page + 1 (the thumb's first position).
        qbar->setRange(info.min, info.max - std::max(info.page - 1, 0));
        qbar->setPageStep(std::max(info.page, 1));
        qbar->setValue(info.pos);
        // A page that shows the whole range leaves nothing to scroll.
        qbar->setEnabled(static_cast<long long>(info.max) - info.min + 1 > info.page);
        if (qbar->isHidden()) qbar->show();
        shown[bar] = true;
    }
    const int extent = ScrollBarExtent();
    if (QLayout* layout = widget_->layout()) {
        const QMargins margins(0, 0, shown[SB_VERT] ? extent : 0, shown[SB_HORZ] ? extent : 0);
        if (layout->contentsMargins() != margins) layout->setContentsMargins(margins);
    }
    PlaceScrollBars();
}

void QtViewPeer::PlaceScrollBars() {
    if (!widget_) return;
    const int extent = ScrollBarExtent();
    const int width = widget_->width();
    const int height = widget_->height();
    ViewScrollBar* h = ScrollBar(SB_HORZ);
    ViewScrollBar* v = ScrollBar(SB_VERT);
    if (h != nullptr) h->setGeometry(0, height - extent, width - (v ? extent : 0), extent);
    if (v != nullptr) v->setGeometry(width - extent, 0, extent, height - (h ? extent : 0));
    // The square where both bars meet.
    if (h != nullptr && v != nullptr) {
        if (!corner_) {
            corner_ = new QWidget(widget_);
            corner_->setAutoFillBackground(true);
        }
        corner_->setGeometry(width - extent, height - extent, extent, extent);
        corner_->show();
        corner_->raise();
    } else if (corner_) {
        corner_->hide();
    }
    if (h != nullptr) h->raise();
    if (v != nullptr) v->raise();
}

}  // namespace platform::qt
