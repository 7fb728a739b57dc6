/*
 * Paints one frame of the 3-D scene with fixed-function OpenGL and times it. Render drives
 * everything: it measures the frame, collects lists and textures through CurrentResources, then
 * draws sky, ground, walls and scaffolds in that order, each step building on the matrix and GL
 * state left by the one before. The elapsed time goes to the camera, and a frame-rate state shared
 * by all renderers feeds the title of the parent window. The private drawing steps dereference
 * settings without a test, so they may run only inside Render, which supplies defaults when none
 * are set.
 */
#include "app/views/scene/scene_renderer.h"

#include <GL/gl.h>

#include <chrono>

#include "app/doc/document/document.h"
#include "app/doc/messages.h"
#include "app/frame/main_frame.h"
#include "app/model/gl_settings.h"
#include "app/model/wall.h"
#include "app/views/frame_gl.h"
#include "app/views/scaffold_drawing.h"
#include "app/views/scene/presentation_view.h"
#include "app/views/wall_drawing.h"

namespace {

using walldraw::ListIndex;

// A wall part: its display list, or its own drawing when lists are off.
void DrawWallPart(c_Wall& wall, ListIndex part, bool useLists) {
    // The list path returns at once, whatever the part. The switch knows six parts and draws
    // nothing for any other value.
    if (useLists) {
        walldraw::CallDisplayList(wall, part);
        return;
    }
    switch (part) {
        case walldraw::kFrontList:
            walldraw::DrawFrontFace(wall, walldraw::kRender);
            break;
        case walldraw::kBackList:
            walldraw::DrawBackFace(wall, walldraw::kRender);
            break;
        case walldraw::kEdgeList:
            walldraw::DrawEdgeFaces(wall, walldraw::kRender);
            break;
        case walldraw::kRoofList:
            walldraw::DrawRoofOverstand(wall, walldraw::kRender, 1);
            break;
        case walldraw::kGroundList:
            walldraw::DrawGroundOverstand(wall, walldraw::kRender);
            break;
        case walldraw::kOpeningList:
            walldraw::DrawOpeningDepths(wall, walldraw::kRender);
            break;
        default:
            break;
    }
}

void Colour(const GL_Rgba& c) {
    glColor4fv(c.data());
}

// The texture of a wall's own photo (0: none loaded).
uint32_t WallPhotoTexture(const c_Wall& wall) {
    // The flag decides, not the number: an id in m_texture is ignored while m_hasTexture is off.
    // The 0 sends DrawWalls on to the shared front texture or the plain colour.
    return wall.m_hasTexture ? wall.m_texture : 0;
}

}  // namespace

c_OpenGl::c_OpenGl() = default;
c_OpenGl::~c_OpenGl() = default;

// One state serves all renderers, so the elapsed time counts from the last frame drawn by any of
// them.
c_OpenGl::FrameRate& c_OpenGl::Rate() {
    static FrameRate rate;
    return rate;
}

std::function<uint32_t()>& c_OpenGl::Clock() {
    // Cutting the count to 32 bits makes it wrap after about 49.7 days, which MeasureFrame
    // tolerates by subtracting unsigned values.
    static std::function<uint32_t()> clock = [] {
        return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count());
    };
    return clock;
}

void c_OpenGl::SetSunTime(int hour) {
    sun.SetTime(hour, 0);
}

void c_OpenGl::HandleInput(unsigned message, platform::Window* window, intptr_t lParam,
                           uintptr_t wParam) {
    camera.HandleInput(message, window, lParam, wParam);
}

// Resources set on the renderer win completely and are not mixed with those of the main frame.
// Without a main frame or its GL object only the quad drawer is filled in, so ground appears only
// with lists off, and textured surfaces fall back to plain colours.
SceneResources c_OpenGl::CurrentResources() const {
    if (resources) return *resources;
    SceneResources r;
    r.drawGroundQuad = [] { DrawGroundQuadBody(); };
    const IFrameGl* gl = g_MainFrame != nullptr ? g_MainFrame->Gl() : nullptr;
    if (gl == nullptr) return r;
    r.groundList = gl->GroundList();
    r.frontWallTexture = gl->Texture(0);
    r.backWallTexture = gl->Texture(1);
    r.groundTexture = gl->Texture(2);
    return r;
}

void c_OpenGl::MeasureFrame() {
    FrameRate& fr = Rate();
    const uint32_t now = Clock()();
    // The first frame takes the present time as its predecessor; otherwise the whole clock value
    // would count as elapsed time.
    if (!fr.started) {
        fr.started = true;
        fr.lastMs = now;
    }
    ++fr.frames;
    // Unsigned difference: a wrapped timer still gives the elapsed time.
    frameTime = static_cast<float>(now - fr.lastMs) / 1000.0f;
    fr.seconds += frameTime;
    // The rate is an average over at least one second, not the speed of a single frame: 50 frames
    // in 1.25 s show as 40.0 fps. The title is therefore set about once a second at most.
    if (fr.seconds >= 1.0f) {
        fr.rate = static_cast<float>(fr.frames) / fr.seconds;
        fr.frames = 0;
        fr.seconds = 0.0f;
        if (owner != nullptr && owner->GetParent() != nullptr)
            owner->GetParent()->SetWindowText(
                GetTranslatedString(164, "Preview3D  [%.1f fps]", static_cast<double>(fr.rate)));
    }
    fr.lastMs = now;
    // Capped only after the sum above has used the true time. A pause of 400 ms adds 0.4 s to the
    // rate measurement, but the camera is given just 0.1 s and makes no large jump.
    if (frameTime > 0.1f) frameTime = 0.1f;
}

// Expects the identity modelview matrix: the quads stand at z = -1 in eye space, so the sky stays
// fixed on the screen however the camera turns.
void c_OpenGl::DrawSky() const {
    glShadeModel(GL_SMOOTH);
    glBegin(GL_QUADS);
    glColor3f(1.0f, 1.0f, 1.0f);
    glVertex3f(-10.0f, -1.0f, -1.0f);
    glVertex3f(10.0f, -1.0f, -1.0f);
    glVertex3f(10.0f, -0.1f, -1.0f);
    glVertex3f(-10.0f, -0.1f, -1.0f);
    // These two vertices repeat the upper edge of the white quad and are still white. The colour
    // changes after them, so smooth shading runs from white at y = -0.1 to blue at y = 1.
    glVertex3f(-10.0f, -0.1f, -1.0f);
    glVertex3f(10.0f, -0.1f, -1.0f);
    glColor3f(0.1f, 0.4f, 1.0f);
    glVertex3f(10.0f, 1.0f, -1.0f);
    glVertex3f(-10.0f, 1.0f, -1.0f);
    glEnd();
}

void c_OpenGl::DrawGround(const SceneResources& res) const {
    const GL_Settings& s = *settings;
    const bool lists = s.m_common.modeUseDrawLists != 0;
    // Draws from one source only: the list when lists are on, the quad function when they are off.
    // If that source is absent, nothing is drawn.
    const auto ground = [&] {
        if (lists && res.groundList != 0)
            glCallList(res.groundList);
        else if (!lists && res.drawGroundQuad)
            res.drawGroundQuad();
    };
    const bool hasGround = res.groundList != 0 || (!lists && res.drawGroundQuad);
    if (s.m_3dscene.modeTexturing != 0) {
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        if (res.groundTexture != 0) {
            Colour(s.m_3dtexture.groundTexColor);
            glBindTexture(GL_TEXTURE_2D, res.groundTexture);
        } else {
            // A missing ground texture leaves the plain ground colour.
            glDisable(GL_TEXTURE_2D);
            Colour(s.m_3dground.groundColor);
        }
        if (hasGround && s.m_3dground.modeShowGround != 0) ground();
    } else if (s.m_3dground.modeShowGroundGrid != 0) {
        // The grid is drawn only with texturing off. The ground plate then lies 0.1 below it,
        // because at equal height the two would fight for the same depth values.
        sun.DrawGroundGrid();
        if (s.m_3dground.modeShowGround != 0) {
            glPushMatrix();
            Colour(s.m_3dground.GroundGridBackColor);
            glTranslatef(0.0f, 0.0f, -0.1f);
            ground();
            glPopMatrix();
        }
    } else if (hasGround && s.m_3dground.modeShowGround != 0) {
        Colour(s.m_3dground.groundColor);
        ground();
    }
}

void c_OpenGl::DrawWalls(CVELMDoc& doc, const SceneResources& res) const {
    const GL_Settings& s = *settings;
    const bool lists = s.m_common.modeUseDrawLists != 0;
    const bool texturing = s.m_3dscene.modeTexturing != 0;
    const std::vector<c_Wall*> walls = doc.m_Walls.Elements();
    // Visits the walls from last to first and skips null entries, so the bodies can take a
    // reference.
    const auto backwards = [&](auto&& body) {
        for (auto it = walls.rbegin(); it != walls.rend(); ++it)
            if (*it != nullptr) body(**it);
    };

    if (s.m_3dwall.modeDrawBackWalls != 0) {
        // Three conditions must hold for a textured back: texturing in general, texturing of back
        // walls, and a loaded texture. The edge faces share the colour and texture chosen here.
        if (texturing && s.m_3dwall.modeTexureOnBackWall != 0 && res.backWallTexture != 0) {
            Colour(s.m_3dtexture.backWallTexColor);
            glBindTexture(GL_TEXTURE_2D, res.backWallTexture);
        } else {
            glDisable(GL_TEXTURE_2D);
            Colour(s.m_3dwall.backWallColor);
        }
        backwards([&](c_Wall& w) {
            DrawWallPart(w, walldraw::kBackList, lists);
            DrawWallPart(w, walldraw::kEdgeList, lists);
        });
    }
    // Overhangs and balconies are untextured. The plain front faces at the end also rely on this,
    // since their branch sets only a colour.
    glDisable(GL_TEXTURE_2D);
    if (s.m_wall.wallShowGroundOverstand != 0) {
        Colour(s.m_wall.wallGroundOverstandColor);
        backwards([&](c_Wall& w) { DrawWallPart(w, walldraw::kGroundList, lists); });
    }
    if (s.m_wall.wallShowRoofOverstand != 0) {
        Colour(s.m_wall.wallRoofOverstandColor);
        backwards([&](c_Wall& w) { DrawWallPart(w, walldraw::kRoofList, lists); });
    }
    if (s.m_wall.wallShowBalcony != 0) {
        Colour(s.m_wall.wallBalconyColor);
        backwards([&](c_Wall& w) { DrawWallPart(w, walldraw::kOpeningList, lists); });
    }

    if (owner != nullptr && owner->ShowsWallPhotos()) {
        // Each wall sets its own texture state here, because the wall before it may have taken
        // another branch. These fronts are drawn directly even when lists are on, and the return
        // keeps the list pass below from drawing them twice.
        for (c_Wall* w : walls) {
            if (w == nullptr) continue;
            if (const uint32_t photo = WallPhotoTexture(*w); photo != 0) {
                glEnable(GL_TEXTURE_2D);
                glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
                walldraw::DrawTextured(*w, photo, true, 0.0);
            } else if (texturing && res.frontWallTexture != 0) {
                glEnable(GL_TEXTURE_2D);
                glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
                Colour(s.m_3dtexture.frontWallTexColor);
                walldraw::DrawTextured(*w, res.frontWallTexture, true,
                                       s.m_3dtexture.frontWallTexZoom);
            } else {
                glDisable(GL_TEXTURE_2D);
                Colour(s.m_3dwall.frontWallColor);
                walldraw::DrawTextured(*w, 0, true, 0.0);
            }
        }
        return;
    }
    if (texturing && res.frontWallTexture != 0) {
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
        Colour(s.m_3dtexture.frontWallTexColor);
        glBindTexture(GL_TEXTURE_2D, res.frontWallTexture);
    } else {
        Colour(s.m_3dwall.frontWallColor);
    }
    backwards([&](c_Wall& w) { DrawWallPart(w, walldraw::kFrontList, lists); });
}

void c_OpenGl::DrawScaffolds(CVELMDoc& doc) const {
    const bool lists = settings->m_common.modeUseDrawLists != 0;
    glDisable(GL_TEXTURE_2D);
    // Constructions loaded while no view had a context (a project rigged
    // before its first view opened) get their lists now, before a scaffold
    // list that calls them is compiled.
    if (lists) {
        for (int i = 0; i < doc.m_Constructions.GetSize(); ++i) {
            const TConstruction* c = doc.m_Constructions.GetAt(i);
            // A construction without article positions does not ask for compilation. The first one
            // that lacks its list starts one call for the full count, and the search ends there.
            if (c != nullptr && c->DisplayList == 0 && !c->ArticlePosition.IsEmpty()) {
                doc.CompileConstructionLists(doc.m_Constructions.GetSize());
                break;
            }
        }
    }
    glPushMatrix();
    // Cancels the -90 degree turn made in Render, so the scaffold components are drawn in axes
    // with y up while ground and walls use z up.
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    for (TStripe* stripe : doc.m_Stripes.Elements()) {
        if (stripe == nullptr || !stripe->Scaffold) continue;
        // The list (compiled now when the scaffold was rigged while no view
        // had a context), or the components drawn directly.
        if (lists)
            scaffolddraw::CallScaffoldList(doc, *stripe);
        else
            scaffolddraw::DrawScaffoldComponents(*stripe->Scaffold, doc.m_Constructions,
                                                 doc.m_Articles);
    }
    glPopMatrix();
}

void c_OpenGl::Render(CVELMDoc* doc) {
    MeasureFrame();
    // The defaults live only as long as this call, so the member must get its old value back at
    // the end.
    GL_Settings fallback;
    GL_Settings* kept = settings;
    if (settings == nullptr) settings = &fallback;
    const GL_Settings& s = *settings;
    const SceneResources res = CurrentResources();

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_COLOR_MATERIAL);
    // With depth test and depth writes off, the sky leaves the depth buffer at its cleared value,
    // and everything drawn later covers it.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    DrawSky();

    // The camera comes after the sky, which must not move with it, and before everything that has
    // a place in the scene.
    camera.Update(frameTime);
    // Turns the model's upward z axis into the upward y axis of OpenGL.
    glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);

    // Depth writes must be on again for the scene, and also for the next frame's glClear, which
    // leaves the depth buffer untouched while the mask is off.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    // Lets glColor set the ambient and diffuse material, so the Colour calls for the walls still
    // work once lighting is on.
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glPolygonMode(GL_FRONT_AND_BACK, s.m_3dscene.modeWireframe != 0 ? GL_LINE : GL_FILL);

    // Drawn before lighting is enabled, so the ground shows its plain colours.
    DrawGround(res);

    // The lights' colours again in every frame: a window's context may not
    // be the one that was current when the sun was set (a window system can
    // replace it), and the colours follow the settings sheet at once.
    sun.SetupLights();
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    // OpenGL transforms a light position by the modelview matrix current at this call. Set before
    // the camera, the sun would travel with the viewer.
    glLightfv(GL_LIGHT0, GL_POSITION, sun.GetPosition());

    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);

    if (doc != nullptr && owner != nullptr && owner->ShowsWalls()) DrawWalls(*doc, res);
    if (doc != nullptr && owner != nullptr && owner->ShowsScaffold()) DrawScaffolds(*doc);
    glDisable(GL_TEXTURE_2D);
    settings = kept;
}

// The lowest byte is red: 0xFF000080 gives red 128 / 255, about 0.5, green and blue 0, and alpha
// 1.
void SetClearColor(uint32_t color) {
    glClearColor(static_cast<float>(color & 0xFF) / 255.0f,
                 static_cast<float>((color >> 8) & 0xFF) / 255.0f,
                 static_cast<float>((color >> 16) & 0xFF) / 255.0f,
                 static_cast<float>((color >> 24) & 0xFF) / 255.0f);
}
