// GL in the Qt windows (internal to this folder): a view's context draws
// into a QOpenGLWidget; the root context is offscreen.  Every context
// shares lists with Qt's global share context, so lists and textures made
// in any of them are seen by all.
#pragma once

#include <QOpenGLWidget>

#include <functional>

#include "platform/gl/gl_context.h"

namespace platform::qt {

// The GL surface of a view.  It takes no input (the view's widget below it
// does) and paints by calling back into the view.
class GlWidget final : public QOpenGLWidget {
public:
    explicit GlWidget(QWidget* parent);
    // Called inside paintGL with the widget's context current.
    std::function<void()> onPaint;
    bool InPaint() const { return inPaint_; }
    // Draws at once (the view's paint with the widget's context current)
    // and waits until GL has drawn; the screen shows it at the next
    // composition.  A widget not shown yet is only scheduled.
    void RenderNow();
    int Paints() const { return paints_; }

protected:
    void paintGL() override;
    // Sets the frame's alpha to one (see the definition).
    void OpaqueFrame();

private:
    bool inPaint_ = false;
    int paints_ = 0;
};

class QtGlBackendImpl final : public GlBackend {
public:
    std::string Name() const override { return "qt"; }
    bool ChooseFormat(const GlSurfaceFormat& wanted, GlSurfaceFormat* chosen) const override;
    GlSurfaceFormat DefaultFormat() const override;
    // surface.window: a view window with a Qt peer gets its QOpenGLWidget;
    // 0 makes an offscreen context.
    GlCreateResult CreateContext(const GlSurfaceRequest& surface, GlContext* shareWith) override;
};

}  // namespace platform::qt
