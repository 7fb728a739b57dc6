/*
 * Gives each OpenGL view a context of its own, created against the shared one in the
 * OglEnvironment, and carries it through sizing, drawing, printing and destruction. OnCreate picks
 * the pixel format and then makes the context; MakeCurrent and MakeCurrentDC bind it to the window
 * or to another drawable, and ReleaseGLContext ends a batch. Printing swaps the font to its
 * printing form, lets the derived view draw each page into an off-screen buffer, and hands the
 * pixels to the print device as a picture.
 */
#include "app/views/ogl_view_base.h"

#include <GL/gl.h>

#include <algorithm>

#include "app/doc/messages.h"
#include "platform/gl/gl_image.h"
#include "platform/ui/application.h"
#include "platform/ui/document.h"

namespace {

// The wait cursor for the length of a scope.
class WaitCursor {
public:
    // The application is remembered so that the begin and end calls go to the same one; without an
    // application both are skipped.
    WaitCursor() : app_(platform::Application::Current()) {
        if (app_ != nullptr) app_->BeginWaitCursor();
    }
    ~WaitCursor() {
        if (app_ != nullptr) app_->EndWaitCursor();
    }
    // A copy would end the wait cursor a second time.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    platform::Application* app_;
};

uint32_t Code(platform::GlErrorCode e) {
    return static_cast<uint32_t>(e);
}

}  // namespace

OglEnvironment& GetOglEnvironment() {
    // Made on first use and returned by reference, so that the main frame and the views all read
    // and change the same object.
    static OglEnvironment environment;
    return environment;
}

c_OglViewBase::c_OglViewBase() {
    MapCommand(kCmdToggleScaffold, [this] { OnToggleScaffold(); });
    // The check mark follows the flag that OnToggleScaffold flips.
    MapUpdateUI(kCmdToggleScaffold, [this](platform::CmdUI& ui) { ui.SetCheck(m_showScaffold); });
    MapCommand(platform::ID_FILE_PRINT, [this] { OnFilePrint(); });
    MapCommand(platform::ID_FILE_PRINT_DIRECT, [this] { OnFilePrintDirect(); });
    MapCommand(platform::ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
}

void c_OglViewBase::OnBeginPrinting(platform::PrintDC& /*dc*/, platform::PrintInfo& /*info*/) {
    // The callback is empty while no main frame context is set up, and the font is then left
    // alone.
    if (const auto& make = GetOglEnvironment().makeOutlineFont) make(true);
}

void c_OglViewBase::OnEndPrinting(platform::PrintDC& /*dc*/, platform::PrintInfo& /*info*/) {
    // The print job overwrote the screen glyphs in the same list numbers, so they have to be built
    // again.
    if (const auto& make = GetOglEnvironment().makeOutlineFont) make(false);
}

namespace {

// The page's pixels (RGBA from the bottom row) as a picture from the top;
// opaque, whatever blending left in the alpha.
platform::Image PictureOf(const platform::GlImageBuffer& page) {
    platform::Image image;
    image.width = page.Width();
    image.height = page.Height();
    // Widening both factors before multiplying keeps a large page from overflowing int.
    image.argb.resize(static_cast<std::size_t>(image.width) *
                      static_cast<std::size_t>(image.height));
    const uint8_t* data = page.Data();
    std::size_t i = 0;
    // GL's last row is the top of the picture: for a page of 3 rows, y runs 2, 1, 0 while i counts
    // upwards.
    for (int y = image.height - 1; y >= 0; --y) {
        const uint8_t* p =
            data + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) * 4;
        for (int x = 0; x < image.width; ++x, p += 4)
            image.argb[i++] = 0xFF000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
    return image;
}

}  // namespace

// Failures are reported through info.error, and each one returns before anything is drawn on the
// print device.
void c_OglViewBase::OnPrint(platform::PrintDC& dc, platform::PrintInfo& info) {
    const platform::PageRaster raster = platform::RasterFor(dc.Page());
    if (raster.width < 1 || raster.height < 1) {
        info.error = "the page has no size";
        return;
    }
    // The buffer is a local that the context draws into, so the context must let go of it before
    // this function returns.
    platform::GlImageBuffer page(raster.width, raster.height);
    if (!MakeCurrentDC(&page)) {
        info.error = "the page cannot be drawn off screen";
        return;
    }
    // If 3-D drawing is not allowed, DrawPrintPage is not called and the page counts as not drawn.
    const bool drawn =
        g_b3DDrawingAllowed.load() && DrawPrintPage(raster.width, raster.height, raster.dpi);
    // Waits until GL has carried out all the drawing, so that no command is pending when the
    // context is released.
    glFinish();
    // The page's pixels are complete once the context has let go of it.
    ReleaseGLContext();
    // Tested only after the release, so the context is let go whether or not the view drew
    // anything.
    if (!drawn) {
        info.error = "the view has nothing to print";
        return;
    }
    dc.DrawImage(PictureOf(page), dc.PageRect());
}

c_OglViewBase::~c_OglViewBase() {
    // Whatever context is current is released first, so that m_hRC is not destroyed while in use.
    if (platform::GlContextCurrent()) platform::ReleaseCurrentGlContext();
    m_hRC.reset();
}

bool c_OglViewBase::SetupPixelFormat(uint32_t flags) {
    const OglEnvironment& env = GetOglEnvironment();
    if (env.backend == nullptr) return false;
    platform::GlSurfaceFormat wanted = env.pixelFormat;
    // Only the lowest bit of the flags is read: 0x80000025 has it set and asks for double
    // buffering. The other format values come from the environment.
    wanted.doubleBuffer = (flags & kDoubleBufferFlag) != 0;
    if (!env.backend->ChooseFormat(wanted, &m_pixelFormat)) {
        WarningBox("ChoosePixelFormat()");
        // A refused format is only a warning, so the result is still true; false means there is no
        // backend.
        m_pixelFormat = env.backend->DefaultFormat();
    }
    return true;
}

int c_OglViewBase::OnCreate(const platform::CreateStruct& cs) {
    // As a scoped object it restores the cursor on every return below.
    WaitCursor wait;
    if (View::OnCreate(cs) == -1) return -1;

    OglEnvironment& env = GetOglEnvironment();
    if (!SetupPixelFormat(kPixelFormatFlags)) {
        TranslatedMessageBox(218, "PixelFormat Failed %d\r\n",
                             int(Code(platform::GlErrorCode::kNoContext)));
        return -1;
    }
    platform::GlSurfaceRequest surface;
    // A window may still have no area here; a 0 x 0 client gives a 1 x 1 surface, and OnSize
    // brings the real size later.
    surface.width = std::max(1, GetClientRect().Width());
    surface.height = std::max(1, GetClientRect().Height());
    surface.format = m_pixelFormat;
    surface.window = Handle();
    // A null sharedContext asks for no sharing. If creation fails, m_hRC stays empty and the view
    // is refused with -1.
    platform::GlCreateResult made = env.backend->CreateContext(surface, env.sharedContext);
    if (!made.context) {
        TranslatedMessageBox(220, "wglCreateContext Failed %x\r\n", Code(made.error));
        return -1;
    }
    m_hRC = std::move(made.context);
    // A view made before the main frame's context has lists of its own; a
    // refused sharing is only reported.
    if (env.sharedContext != nullptr && !made.shared) {
        WarningBox("wglShareLists Failed: %x, (davor: %x) für %x, %x", Code(made.error), 0u,
                   env.sharedContext->Id(), m_hRC->Id());
    }
    return 0;
}

bool c_OglViewBase::MakeCurrent() {
    if (!m_hRC) {
        TranslatedMessageBox(222, "wglMakeCurrent Failed %x\r\n",
                             Code(platform::GlErrorCode::kNoContext));
        return false;
    }
    // A failure at this point is returned without a message, so the caller has to check the
    // result.
    return m_hRC->MakeCurrent();
}

bool c_OglViewBase::MakeCurrentDC(platform::GlDrawable* dc) {
    if (dc == nullptr || !m_hRC) {
        // The drawable is tested first, so when both it and the context are missing, the code
        // reported is kBadSurface.
        const auto code =
            dc == nullptr ? platform::GlErrorCode::kBadSurface : platform::GlErrorCode::kNoContext;
        TranslatedMessageBox(222, "wglMakeCurrent Failed %x\r\n", Code(code));
        return false;
    }
    // The drawable must outlive its use by the context: call ReleaseGLContext before destroying
    // it.
    return m_hRC->MakeCurrentOn(*dc);
}

void c_OglViewBase::OnInitialUpdate() {
    const OglEnvironment& env = GetOglEnvironment();
    // Without a document, a reader or an answer from it, the switches keep the values they already
    // had.
    if (platform::Document* doc = GetDocument(); doc != nullptr && env.switchesOf) {
        if (const std::optional<OglViewSwitches> s = env.switchesOf(*doc)) {
            m_showStripes = s->showStripes;
            m_showWallPhotos = s->showWallPhotos;
            m_showScaffold = s->showScaffold;
            m_showWalls3D = s->showWalls3D;
            m_showWallsFacade = s->showWallsFacade;
            m_gridDefault = s->gridDefault;
            m_gridOn = s->gridOn;
            m_gridX = s->gridX;
            m_gridY = s->gridY;
        }
    }
    // Called last, so that the base's first update already finds the document's switches in place.
    View::OnInitialUpdate();
}

void c_OglViewBase::OnDestroy() {
    // Only the binding is undone here; the context itself lives on until the destructor.
    if (platform::GlContextCurrent()) platform::ReleaseCurrentGlContext();
    View::OnDestroy();
}

void c_OglViewBase::OnSize(unsigned type, int cx, int cy) {
    View::OnSize(type, cx, cy);
    // A size without area, as for a minimised window, is skipped and the drawable keeps its last
    // size.
    if (m_hRC && cx >= 1 && cy >= 1) m_hRC->Resize(cx, cy);
}

void c_OglViewBase::OnToggleScaffold() {
    m_showScaffold = !m_showScaffold;
    // The toggle only changes a flag, so a repaint is needed for it to show.
    Invalidate(true);
}

void ReleaseGLContext() {
    platform::ReleaseCurrentGlContext();
}

c_OglViewBase* GetFirstGLView(const platform::Document& doc) {
    for (platform::View* view : doc.GetViews()) {
        // The order of the document's view list decides; views of other kinds fail the cast and
        // are passed over.
        if (auto* gl = dynamic_cast<c_OglViewBase*>(view)) return gl;
    }
    return nullptr;
}
