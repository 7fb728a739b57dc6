// The common base of the program's OpenGL views (plan editor, facade editor,
// 3-D view): each view has a rendering context of its own that shares
// display lists and textures with the main frame's context, takes its
// display switches and grid defaults from the document when first shown,
// and toggles the scaffold display with command 32811.
//
// Between batches of drawing no context is current: whoever draws makes a
// context current (MakeCurrent), works, and calls ReleaseGLContext.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/gl/gl_context.h"
#include "platform/ui/view.h"

namespace platform {
class Document;
}

// The display switches and grid defaults a view takes from its document.
struct OglViewSwitches {
    bool showStripes = false;
    bool showWallPhotos = false;
    bool showScaffold = true;
    bool showWalls3D = true;
    bool showWallsFacade = false;
    float gridDefault = 0.0f;
    bool gridOn = false;
    double gridX = 0.0;
    double gridY = 0.0;
};

// What every OpenGL view takes from the program.  The program fills it at
// start-up (the backend) and when the main frame has made its context.
struct OglEnvironment {
    platform::GlBackend* backend = nullptr;
    // The main frame's context: every view shares lists with it.  Null
    // before the main frame exists; a view made then has lists of its own.
    platform::GlContext* sharedContext = nullptr;
    // The application's pixel format: 32 depth bits, double-buffered.
    platform::GlSurfaceFormat pixelFormat{32, 0, true};
    // Reads the switches of a document; without it (or when it answers
    // nothing) a view keeps its own defaults.
    std::function<std::optional<OglViewSwitches>(const platform::Document&)> switchesOf;
    // Builds the outline font's lists and glyph table for a printing (true)
    // or a screen (false) device; set while the main frame's GL stands.
    std::function<void(bool printing)> makeOutlineFont;
};
OglEnvironment& GetOglEnvironment();

// The creation style the editor views (plan and facade) add: both scroll
// bars, children and siblings clipped.
inline constexpr unsigned kEditorViewStyle = platform::WS_CLIPSIBLINGS | platform::WS_CLIPCHILDREN |
                                             platform::WS_HSCROLL | platform::WS_VSCROLL;

class c_OglViewBase : public platform::View {
public:
    static constexpr platform::CommandId kCmdToggleScaffold = 32811;
    static constexpr std::string_view kToggleScaffoldMenuText = "&Gerüste";
    static constexpr std::string_view kToggleScaffoldStatusText =
        "Blendet die Rüstung ein oder aus. Diese wird gegebenenfalls neu "
        "berechnet.\nRüstung umschalten";
    // Double-buffered window drawing with GL, stereo or not.
    static constexpr uint32_t kPixelFormatFlags = 0x80000025;
    static constexpr uint32_t kDoubleBufferFlag = 0x00000001;

    c_OglViewBase();
    ~c_OglViewBase() override;

    // ------------------------------------------------------------ fields
    std::unique_ptr<platform::GlContext> m_hRC;  // the view's own context
    bool m_showStripes = false;
    bool m_showWallPhotos = false;
    bool m_showScaffold = true;  // command 32811
    bool m_showWalls3D = true;
    bool m_showWallsFacade = false;
    float m_gridDefault = 0.0f;  // grid spacing where a spacing below is 0
    bool m_gridOn = false;
    double m_gridX = 0.0;
    double m_gridY = 0.0;
    // Continuous rotation about x, y, z (the idle processing turns the view).
    bool m_rotateX = false;
    bool m_rotateY = false;
    bool m_rotateZ = false;
    double m_scale = 1.0;  // for the derived views
    int m_viewValue1 = 0;  // for the derived views
    int m_viewValue2 = 0;

    // The format of the application with `flags` in place of its own; a
    // format the backend cannot give is reported ("ChoosePixelFormat()")
    // and replaced by the backend's default.  False without a backend.
    bool SetupPixelFormat(uint32_t flags);
    const platform::GlSurfaceFormat& PixelFormat() const { return m_pixelFormat; }

    // Makes the view's context current on its own drawable; without a
    // context the message "wglMakeCurrent Failed" is shown and false
    // returned.
    bool MakeCurrent();
    // The same on another drawable (painting or printing elsewhere); a null
    // drawable is reported the same way.
    bool MakeCurrentDC(platform::GlDrawable* dc);

    // Takes the document's switches, then the base's initial update.
    void OnInitialUpdate() override;
    // Called on every resize with the client size; empty here.
    virtual void SetProjection(int /*cx*/, int /*cy*/) {}
    virtual void InitScene() {}

    // Creates the context (see the failure messages in the source) and
    // shares the main frame's lists; -1 when the view cannot draw.
    int OnCreate(const platform::CreateStruct& cs) override;
    // Releases any current context before the window goes.
    void OnDestroy() override;
    // Keeps the context's drawable at the client size.
    void OnSize(unsigned type, int cx, int cy) override;

protected:
    void OnToggleScaffold();
    // Printing.  The print commands (57607 print, 57608 print direct,
    // 57609 preview) run the framework's print steps; each page is the
    // view drawn off screen in its printing mode at the page's size, never
    // a copy of the window.  The printing glyph table is made for the job, the screen's is back
    // afterwards.
    void OnBeginPrinting(platform::PrintDC& dc, platform::PrintInfo& info) override;
    void OnPrint(platform::PrintDC& dc, platform::PrintInfo& info) override;
    void OnEndPrinting(platform::PrintDC& dc, platform::PrintInfo& info) override;
    // Draws what the view shows onto a page of `width` x `height` pixels
    // at `dpi`, with the view's context current on the page: white
    // background, the page's resolution in the label sizes, the printing
    // glyph table, no buffer swap; the view's screen state is as before
    // afterwards.  False when the view has nothing it can draw.
    virtual bool DrawPrintPage(int /*width*/, int /*height*/, int /*dpi*/) { return false; }

private:
    platform::GlSurfaceFormat m_pixelFormat;
};

// Makes no context current (after every batch of drawing or list work).
void ReleaseGLContext();

// The first view of the document that is an OpenGL view, or null.
c_OglViewBase* GetFirstGLView(const platform::Document& doc);
