// The tool bar widget of the Qt backend: a QToolBar that lets the model
// draw the bar's own borders and gripper (the bar's paint description)
// instead of the style's panel and handle.  Internal to this folder.
#pragma once

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QToolBar>

#include <functional>

#include "platform/ui/paint_list.h"

class QPainter;

namespace platform::qt {

// The palette colour that stands for a system colour role.
QColor ColourOf(SysColor role, const QPalette& palette);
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

}  // namespace platform::qt
