// The bar widgets of the Qt backend that the model draws: a QToolBar whose
// borders and gripper are the bar's paint description instead of the
// style's panel and handle, and the caption band of a docked sizing bar
// that paints its own caption.  Internal to this folder.
#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QToolBar>
#include <QWidget>

#include <functional>

#include "platform/ui/paint_list.h"

class QMouseEvent;
class QPainter;

namespace platform {
class SizingControlBar;
}

namespace platform::qt {

// The palette colour that stands for a system colour role.
QColor ColourOf(SysColor role, const QPalette& palette);
// The font that stands for a system font role.
QFont FontOf(SysFont role);
// Renders a paint description with the palette's colours.
void RenderPaintList(QPainter& painter, const PaintList& paint, const QPalette& palette);

class PaintedToolBar final : public QToolBar {
public:
    // Runs the model's painting of the bar and gives what it drew.
    using Describe = std::function<PaintList()>;

    explicit PaintedToolBar(QWidget* parent);
    // `describe` is called only while `context` lives; without a call, or
    // with an empty description, the bar paints as any QToolBar.
    void SetDescribe(QObject* context, Describe describe);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QObject> context_;
    Describe describe_;
};

// The title bar of a docked bar's dock widget for a bar that paints its
// caption: the band shows what the bar's PaintCaption draws, and a click on
// its hide button hides the bar.  Other clicks stay with the dock widget
// (dragging, floating).
class PaintedCaption final : public QWidget {
public:
    // `bar` is used only while `context` lives.
    PaintedCaption(QWidget* dock, SizingControlBar& bar, QObject* context);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Rect Band() const;
    SizingControlBar& bar_;
    QPointer<QObject> context_;
};

}  // namespace platform::qt
