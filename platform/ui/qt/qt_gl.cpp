#include "platform/ui/qt/qt_gl.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QPointer>
#include <QSurfaceFormat>

#include <memory>

#include "platform/gl/gl_image.h"
#include "platform/ui/qt/qt_backend.h"
#include "platform/ui/qt/qt_internal.h"
#include "platform/ui/qt/qt_peers.h"
#include "platform/ui/window.h"

namespace platform::qt {

GlWidget::GlWidget(QWidget* parent) : QOpenGLWidget(parent) {}

void GlWidget::paintGL() {
    inPaint_ = true;
    ++paints_;
    if (onPaint) onPaint();
    OpaqueFrame();
    inPaint_ = false;
}

void GlWidget::OpaqueFrame() {
    // A view is an opaque window, but blending leaves the frame buffer's
    // alpha below one wherever something translucent was drawn (a stripe
    // band, a selection).  Qt reads the widget's frame as premultiplied
    // colour when it grabs or composes it, so such pixels came out as
    // streaks of wrong colour; the alpha is set to one after every frame.
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (context == nullptr) return;
    QOpenGLFunctions* f = context->functions();
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLfloat clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    f->glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    f->glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    const GLboolean scissor = f->glIsEnabled(GL_SCISSOR_TEST);
    if (scissor) f->glDisable(GL_SCISSOR_TEST);
    f->glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    f->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    f->glClear(GL_COLOR_BUFFER_BIT);
    f->glColorMask(mask[0], mask[1], mask[2], mask[3]);
    f->glClearColor(clear[0], clear[1], clear[2], clear[3]);
    if (scissor) f->glEnable(GL_SCISSOR_TEST);
}

void GlWidget::RenderNow() {
    if (!isValid() || !isVisible()) {
        update();
        return;
    }
    makeCurrent();
    paintGL();
    if (QOpenGLContext* context = QOpenGLContext::currentContext())
        context->functions()->glFinish();
    update();
}

namespace qtgl_detail {

QSurfaceFormat FormatOf(const GlSurfaceFormat& f) {
    QSurfaceFormat q = QSurfaceFormat::defaultFormat();
    q.setDepthBufferSize(f.depthBits);
    q.setStencilBufferSize(f.stencilBits);
    q.setSwapBehavior(f.doubleBuffer ? QSurfaceFormat::DoubleBuffer : QSurfaceFormat::SingleBuffer);
    return q;
}

// A context of the Qt windows.  A view's context draws into its GL
// widget once Qt has made the widget's own context (when the view is first
// shown); before that, and for the root context, it is an offscreen
// context.  All of them share lists with Qt's global share context, so
// lists and textures made in any of them are seen by all.
class QtGlContext final : public GlContext {
public:
    QtGlContext(std::shared_ptr<GlShareGroup> group, GlWidget* widget, WindowHandle window,
                const GlSurfaceFormat& format, int width, int height)
        : GlContext(std::move(group)),
          widget_(widget),
          window_(window),
          format_(format),
          surface_(*this, width, height) {
        if (widget != nullptr) {
            widget->onPaint = [this] { Paint(); };
        }
    }

    ~QtGlContext() override {
        DoneCurrent();
        image_ = nullptr;
        frame_.reset();
        if (widget_) widget_->onPaint = nullptr;
        if (own_ && QOpenGLContext::currentContext() == own_.get()) own_->doneCurrent();
        own_.reset();
        offscreen_.reset();
    }

    // Makes the offscreen context; false when Qt cannot.
    bool MakeOwn() {
        if (own_) return true;
        auto context = std::make_unique<QOpenGLContext>();
        context->setFormat(FormatOf(format_));
        context->setShareContext(QOpenGLContext::globalShareContext());
        if (!context->create()) return false;
        auto surface = std::make_unique<QOffscreenSurface>();
        surface->setFormat(context->format());
        surface->create();
        if (!surface->isValid()) return false;
        own_ = std::move(context);
        offscreen_ = std::move(surface);
        return true;
    }

    std::shared_ptr<GlShareGroup> SharedGroup() const { return Group(); }

    GlDrawable& Drawable() override { return surface_; }
    bool Resize(int width, int height) override {
        if (width < 1 || height < 1) return false;
        surface_.width = width;
        surface_.height = height;
        return true;
    }

protected:
    bool DoMakeCurrent(GlDrawable& target) override {
        // A page still being drawn is finished before the context turns
        // elsewhere (or starts it again).
        FinishImage();
        if (auto* image = dynamic_cast<GlImageBuffer*>(&target)) return StartImage(*image);
        if (&target != &surface_) return false;
        if (OnWidget()) {
            if (widget_->InPaint()) return true;
            widget_->makeCurrent();
            return QOpenGLContext::currentContext() == widget_->context();
        }
        if (!MakeOwn()) return false;
        return own_->makeCurrent(offscreen_.get());
    }

    void DoRelease() override {
        if (image_ != nullptr) {
            FinishImage();
            if (own_ && QOpenGLContext::currentContext() == own_.get()) own_->doneCurrent();
            return;
        }
        if (OnWidget()) {
            // Qt itself keeps the context current around paintGL.
            if (!widget_->InPaint() && QOpenGLContext::currentContext() == widget_->context())
                widget_->doneCurrent();
            return;
        }
        if (own_ && QOpenGLContext::currentContext() == own_.get()) own_->doneCurrent();
    }

private:
    class Surface final : public GlDrawable {
    public:
        Surface(QtGlContext& owner, int w, int h) : width(w), height(h), owner_(owner) {}
        int Width() const override {
            return owner_.widget_
                       ? std::max(1, static_cast<int>(owner_.widget_->width() *
                                                      owner_.widget_->devicePixelRatioF()))
                       : width;
        }
        int Height() const override {
            return owner_.widget_
                       ? std::max(1, static_cast<int>(owner_.widget_->height() *
                                                      owner_.widget_->devicePixelRatioF()))
                       : height;
        }
        int width;
        int height;

    private:
        QtGlContext& owner_;
    };

    bool OnWidget() const { return widget_ && widget_->isValid(); }

    // An image in memory is drawn by the offscreen context into a frame
    // buffer object of the image's size (the widget's context keeps its
    // own state); its pixels are read back when the context lets go.
    bool StartImage(GlImageBuffer& image) {
        if (!MakeOwn() || !own_->makeCurrent(offscreen_.get())) return false;
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        auto frame =
            std::make_unique<QOpenGLFramebufferObject>(image.Width(), image.Height(), format);
        if (!frame->isValid() || !frame->bind()) {
            own_->doneCurrent();
            return false;
        }
        frame_ = std::move(frame);
        image_ = &image;
        own_->functions()->glViewport(0, 0, image.Width(), image.Height());
        return true;
    }

    void FinishImage() {
        if (image_ == nullptr) return;
        if (own_ && QOpenGLContext::currentContext() == own_.get() && frame_) {
            QOpenGLFunctions* f = own_->functions();
            f->glFinish();
            f->glPixelStorei(GL_PACK_ALIGNMENT, 1);
            f->glReadPixels(0, 0, image_->Width(), image_->Height(), GL_RGBA, GL_UNSIGNED_BYTE,
                            image_->Data());
            frame_->release();
        }
        frame_.reset();
        image_ = nullptr;
    }

    // Qt made the widget's context current for paintGL: the layer's
    // tracking follows, and the view draws.
    void Paint() {
        GlContext* before = CurrentGlContext();
        if (before != nullptr && before != this) ReleaseCurrentGlContext();
        NoteCurrent(this, &surface_);
        Window* window = Window::FromHandle(window_);
        if (window != nullptr)
            Guarded(
                "paint", [&] { window->OnPaint(); }, false);
        if (CurrentGlContext() == this) NoteCurrent(nullptr, nullptr);
    }

    QPointer<GlWidget> widget_;
    WindowHandle window_;
    GlSurfaceFormat format_;
    Surface surface_;
    std::unique_ptr<QOpenGLContext> own_;
    std::unique_ptr<QOffscreenSurface> offscreen_;
    // The image being drawn and its frame buffer, while one is.
    GlImageBuffer* image_ = nullptr;
    std::unique_ptr<QOpenGLFramebufferObject> frame_;
};

std::shared_ptr<GlShareGroup>& QtGroup() {
    static std::shared_ptr<GlShareGroup> group;
    return group;
}

}  // namespace qtgl_detail

bool QtGlBackendImpl::ChooseFormat(const GlSurfaceFormat& wanted, GlSurfaceFormat* chosen) const {
    if (wanted.depthBits < 0 || wanted.depthBits > 32 || wanted.stencilBits < 0 ||
        wanted.stencilBits > 8)
        return false;
    if (chosen != nullptr) {
        // Window systems give 24 depth bits where 32 are asked for.
        chosen->depthBits = wanted.depthBits == 0 ? 0 : wanted.depthBits <= 16 ? 16 : 24;
        chosen->stencilBits = wanted.stencilBits == 0 ? 0 : 8;
        chosen->doubleBuffer = wanted.doubleBuffer;
    }
    return true;
}

GlSurfaceFormat QtGlBackendImpl::DefaultFormat() const {
    return GlSurfaceFormat{24, 8, true};
}

GlCreateResult QtGlBackendImpl::CreateContext(const GlSurfaceRequest& surface,
                                              GlContext* shareWith) {
    GlCreateResult result;
    if (surface.width < 1 || surface.height < 1) {
        result.error = GlErrorCode::kBadSurface;
        result.message = "surface of size " + std::to_string(surface.width) + " x " +
                         std::to_string(surface.height);
        return result;
    }
    GlSurfaceFormat format;
    if (!ChooseFormat(surface.format, &format)) format = DefaultFormat();
    GlWidget* widget = nullptr;
    if (surface.window != 0) {
        auto* view =
            dynamic_cast<QtViewPeer*>(QtBackend::PeerOf(Window::FromHandle(surface.window)));
        if (view == nullptr) {
            result.error = GlErrorCode::kBadSurface;
            result.message = "the window has no view in the Qt windows";
            return result;
        }
        widget = view->EnableGl(format);
    }
    auto* partner = dynamic_cast<qtgl_detail::QtGlContext*>(shareWith);
    auto& group = qtgl_detail::QtGroup();
    auto context = std::make_unique<qtgl_detail::QtGlContext>(group, widget, surface.window, format,
                                                              surface.width, surface.height);
    if (!group) group = context->SharedGroup();
    // The root context must exist at once; a view's falls back to it until
    // its widget is shown.
    if (widget == nullptr && !context->MakeOwn()) {
        result.error = GlErrorCode::kNoContext;
        result.message = "Qt could not create an OpenGL context";
        return result;
    }
    result.shared = partner != nullptr;
    if (shareWith != nullptr && partner == nullptr) {
        result.error = GlErrorCode::kShareRefused;
        result.message = "the share partner is not a context of the Qt windows";
    }
    result.context = std::move(context);
    return result;
}

}  // namespace platform::qt
