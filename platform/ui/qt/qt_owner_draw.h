// The widget of a control drawn by the program: a framed area that shows
// what the dialog describes for it (Dialog::OnDrawControl) each time it is
// painted.  Internal to this folder.
#pragma once

#include <QFrame>
#include <QPointer>

#include <functional>

#include "platform/ui/control_paint.h"

class QPainter;

namespace platform::qt {

// Renders a control's paint description (colours 0x00BBGGRR).
void RenderControlPaint(QPainter& painter, const ControlPaint& paint);

class OwnerDrawnFrame final : public QFrame {
public:
    using Describe = std::function<ControlPaint()>;

    explicit OwnerDrawnFrame(QWidget* parent);
    // `describe` is called only while `context` lives.
    void SetDescribe(QObject* context, Describe describe);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QObject> context_;
    Describe describe_;
};

}  // namespace platform::qt
