/*
 * Builds the root GL context and fills it with what the views draw from: the outline font's
 * display lists, the textures and the ground list. SetUp makes the context first, because the
 * font, texture and ground steps each make it current and give up if that fails. It then publishes
 * the context in the OglEnvironment, with a callback that rebuilds the font. The glyph tables are
 * registered with scaffolddraw by address, so TearDown withdraws them and the environment's
 * pointers before it drops the context.
 */
#include "app/views/frame_gl.h"

#include <GL/gl.h>

#include <algorithm>
#include <string>

#include "app/doc/document/document_services.h"
#include "app/doc/log_file.h"
#include "app/model/gl_settings.h"
#include "app/views/label_batch.h"
#include "app/views/ogl_view_base.h"
#include "app/views/scaffold_drawing.h"
#include "platform/base/heap.h"
#include "platform/ui/application.h"

namespace {

// The textures in the order of the frame's members: front wall, back wall,
// ground, marker 1, marker 2.
enum TextureSlot { kFrontWall = 0, kBackWall, kGround, kMarker1, kMarker2 };

}  // namespace

void DrawGroundQuadBody() {
    const GL_Vec3& min = g_GLSettings.m_plan.sceneSizeMin;
    const GL_Vec3& max = g_GLSettings.m_plan.sceneSizeMax;
    // The span comes from the x extent and serves both directions: with a zoom of 0.5 and x from 0
    // to 20, t is 10, so the texture coordinates run from 0 to 10 along x and along y alike.
    const float t = g_GLSettings.m_3dtexture.groundTexZoom * (max[0] - min[0]);
    glNormal3f(0.0f, 1.0f, 0.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(min[0], min[1]);
    glTexCoord2f(t, 0.0f);
    glVertex2f(max[0], min[1]);
    glTexCoord2f(t, t);
    glVertex2f(max[0], max[1]);
    glTexCoord2f(0.0f, t);
    glVertex2f(min[0], max[1]);
    glEnd();
}

// The backend is held by reference, so it must still exist when SetUp runs; no GL call is made
// before then.
CFrameGl::CFrameGl(platform::GlBackend& backend, TextureLoader loader)
    : backend_(backend), loader_(std::move(loader)) {}

CFrameGl::~CFrameGl() {
    TearDown();
}

bool CFrameGl::SetUp() {
    // The views' frames keep their memory from one frame to the next (the
    // program settles the heap at its start; a frame set up without it, as
    // in the benchmarks, gets the same).
    platform::SettleHeap();
    OglEnvironment& env = GetOglEnvironment();
    platform::GlSurfaceFormat format;
    if (!backend_.ChooseFormat(env.pixelFormat, &format)) {
        LogPrintf("ChoosePixelFormat");
        return false;
    }
    platform::GlSurfaceRequest surface;
    surface.format = format;
    // Null for the context to share with: this is the root the views' contexts share with later.
    platform::GlCreateResult made = backend_.CreateContext(surface, nullptr);
    if (!made.context) {
        LogPrintf("wglCreateContext");
        return false;
    }
    root_ = std::move(made.context);
    if (!root_->MakeCurrent()) {
        LogPrintf("wglMakeCurrent");
        // Dropping the context again leaves root_ empty, so a later TearDown finds nothing to
        // undo.
        root_.reset();
        return false;
    }
    // The program's GL calls must reach this context's GL (they are bound
    // to Mesa's entry points; another vendor's GL would not see them).
    if (glGetString(GL_VERSION) == nullptr)
        LogPrintf("OpenGL: die GL-Aufrufe erreichen den Kontext nicht (kein Mesa-GL?)");
    env.sharedContext = root_.get();
    // A print job makes the printing glyph table and gives the screen's
    // lists back afterwards.
    env.makeOutlineFont = [this](bool printing) { CreateOutlineFont(printing); };
    // These three steps return nothing, so a missing font or texture does not make SetUp fail.
    CreateOutlineFont(false);
    LoadTextures();
    BuildGroundList();
    root_->DoneCurrent();
    return true;
}

void CFrameGl::TearDown() {
    // A set root_ marks a standing set-up, so a second call, such as the destructor's after an
    // explicit one, does nothing.
    if (!root_) return;
    if (root_->MakeCurrent()) {
        if (groundList_ != 0 && glIsList(groundList_)) glDeleteLists(groundList_, 1);
        for (uint32_t& t : textures_) {
            if (t != 0) glDeleteTextures(1, &t);
            t = 0;
        }
        // One deletion covers lists 10000 to 10255, since screen and printing glyphs use the same
        // numbers.
        if (font_) glDeleteLists(kOutlineFontListBase, 256);
        root_->DoneCurrent();
    }
    groundList_ = 0;
    for (const bool printing : {false, true}) {
        // Comparing addresses withdraws only this object's own tables; tables registered by
        // another owner stay in place.
        if (&scaffolddraw::OutlineGlyphMetrics(printing) == &GlyphMetricsOf(printing))
            scaffolddraw::SetOutlineGlyphMetrics(printing, nullptr);
        if (scaffolddraw::OutlineGlyphShapes(printing) == &(printing ? printShapes_ : screenShapes_))
            scaffolddraw::SetOutlineGlyphShapes(printing, nullptr);
    }
    OglEnvironment& env = GetOglEnvironment();
    // This must come before root_ is reset: the environment holds a plain pointer to the context,
    // and its callback captures this object.
    if (env.sharedContext == root_.get()) {
        env.sharedContext = nullptr;
        env.makeOutlineFont = nullptr;
    }
    root_.reset();
}

// Both kinds of glyph are built into the same list numbers, so each successful call replaces the
// other kind there, while metrics, shapes and heights are kept separately for screen and printing.
void CFrameGl::CreateOutlineFont(bool printing) {
    const platform::GlCurrentScope scope(root_.get());
    if (!scope.Active()) {
        LogPrintf("font create");
        return;
    }
    std::string error;
    // The font is opened once and reused by later calls; after a failed opening, the next call
    // tries again.
    if (!font_) {
        std::string face;
        if (auto* app = platform::Application::Current())
            face = app->GetProfileString("Font", "FaceName");
        if (face.empty()) face = "Arial";
        if (face.size() > 32) face.resize(32);
        font_ = platform::OutlineFont::Open(face, &error);
    }
    std::vector<platform::GlyphMetrics>& metrics = printing ? printMetrics_ : screenMetrics_;
    // An error from opening the font or from building the lists is reported here. The return comes
    // before the registrations, so those stay as they were.
    if (!font_ ||
        !font_->BuildGlyphLists(0, 256, kOutlineFontListBase, printing ? 0.0f : 0.1f, 0.1f,
                                platform::GlyphFormat::kPolygons, &metrics, &error)) {
        LogPrintf("font create");
        if (!error.empty()) LogPrintf("%s", error);
        return;
    }
    // The labels and dimensions measure their texts with these tables.
    scaffolddraw::SetOutlineGlyphMetrics(printing, &metrics);
    // The plan draws many labels at once from the glyphs' shapes.
    std::vector<platform::GlyphShape>& shapes = printing ? printShapes_ : screenShapes_;
    shapes.assign(256, platform::GlyphShape{});
    // The last argument must match the one given to BuildGlyphLists above, or the batched labels
    // would differ from those drawn with the lists.
    for (int code = 0; code < 256; ++code)
        shapes[static_cast<std::size_t>(code)] =
            font_->Shape(static_cast<uint8_t>(code), printing ? 0.0f : 0.1f);
    scaffolddraw::SetOutlineGlyphShapes(printing, &shapes);
    float height = 0.0f;
    // The tallest glyph sets the height: boxes of 0.2, 0.9 and 0.7 give 0.9, and an empty table
    // gives 0.
    for (const platform::GlyphMetrics& m : metrics) height = std::max(height, m.blackBoxY);
    (printing ? printHeight_ : screenHeight_) = height;
}

void CFrameGl::LoadTextures() {
    if (!loader_) return;
    const platform::GlCurrentScope scope(root_.get());
    if (!scope.Active()) return;
    struct Entry {
        TextureSlot slot;
        std::string file;
        TextureLoad how;
    };
    // The order here is free, because each entry names the slot it fills.
    const Entry entries[] = {
        {kMarker1, "piron1.bmp", TextureLoad::kRgbaColourKey},
        {kMarker2, "piron2.bmp", TextureLoad::kRgbaColourKey},
        {kGround, g_GLSettings.m_3dtexture.groundTexFile, TextureLoad::kRgbaColourKeyMipmaps},
        {kFrontWall, g_GLSettings.m_3dtexture.frontWallTexFile, TextureLoad::kRgbMipmaps},
        {kBackWall, g_GLSettings.m_3dtexture.backWallTexFile, TextureLoad::kRgbMipmaps},
    };
    for (const Entry& e : entries) {
        uint32_t& id = textures_[static_cast<std::size_t>(e.slot)];
        // An existing texture name is used again, so a reload keeps the number of a texture that
        // was already loaded.
        if (id == 0) glGenTextures(1, &id);
        // A failed load gives its name back and leaves 0 in the slot; the remaining textures are
        // still tried.
        if (!loader_(id, g_DocumentServices.programFolder / e.file, e.how)) {
            glDeleteTextures(1, &id);
            id = 0;
        }
    }
}

void CFrameGl::BuildGroundList() {
    const platform::GlCurrentScope scope(root_.get());
    if (!scope.Active()) return;
    if (groundList_ != 0 && glIsList(groundList_)) glDeleteLists(groundList_, 1);
    groundList_ = glGenLists(1);
    if (groundList_ == 0) return;
    // The list records the scene size and texture zoom as they are now, so it has to be built
    // again after those settings change.
    glNewList(groundList_, GL_COMPILE);
    DrawGroundQuadBody();
    glEndList();
}

// Draws at once into whatever context is current, with the present settings; unlike the building
// methods, it does not make root_ current itself.
void CFrameGl::DrawGroundQuad() {
    DrawGroundQuadBody();
}

float CFrameGl::GlyphHeight(bool printing) const {
    return printing ? printHeight_ : screenHeight_;
}

uint32_t CFrameGl::Texture(int which) const {
    // A number outside 0 to 4 gives 0, the same answer as for a texture that failed to load.
    return which >= 0 && which < static_cast<int>(textures_.size())
               ? textures_[static_cast<std::size_t>(which)]
               : 0u;
}

const std::vector<platform::GlyphMetrics>& CFrameGl::GlyphMetricsOf(bool printing) const {
    return printing ? printMetrics_ : screenMetrics_;
}
