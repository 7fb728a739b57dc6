// The 3-D view of the program on offscreen GL: the sample house drawn from
// the camera's home (walls, ground, sky where they must be), the camera
// placed for any project, the view's keys, hints, idle turn and first-frame
// texturing test, the frame's commands and the frame-rate caption.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "app/doc/messages.h"
#include "platform/ui/beep_count.h"
#include "platform/ui/headless_backend.h"
#include "tests/app/views/scene/scene_gl_support.h"

namespace {

using scenetest::ColourAt;
using scenetest::KeepPicture;
using scenetest::PixelAt;
using scenetest::SceneProgram;

bool Finite(const c_Matrix4f& m) {
    for (float v : m.m)
        if (!std::isfinite(v)) return false;
    return true;
}

TEST_F(SceneProgram, TheHouseIsDrawnWithWallsGroundAndSky) {
    CVELMDoc* doc = Open("house.tkp");
    ASSERT_NE(doc, nullptr);
    CPresentationView* view = Open3D(*doc);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->frame, nullptr);
    EXPECT_EQ(view->frame->view, view);
    EXPECT_EQ(doc->m_n3DViews, 1);
    const platform::Rect client = view->GetClientRect();
    ASSERT_GT(client.Width(), 100);
    ASSERT_GT(client.Height(), 100);

    // The house is 10 wide and 9 high: ext 10, the eye 16 in front of the
    // south wall at mid-height, looking level at the centre.
    t_Point min, max;
    ASSERT_TRUE(doc->GetWallsExtent(min, max));
    const c_Vector3f eye = view->renderer.camera.EyePosition();
    EXPECT_NEAR(eye.x, (min.x + max.x) / 2 + 0.001, 1e-3);
    EXPECT_NEAR(eye.y, (min.z + max.z) / 2, 1e-3);
    EXPECT_NEAR(-eye.z, min.y - 1.6 * (max.x - min.x), 1e-3);

    Paint(*view);
    KeepPicture("scene-house.png");
    EXPECT_EQ(view->Paints(), 1);
    // The south wall, lit, in its front colour (brownish: red over blue).
    const auto wall = ColourAt(2.0, min.y - 0.01, 4.0);
    EXPECT_GT(wall[0], 120);
    EXPECT_GT(wall[0], wall[2] + 40);
    // In front of the house the ground grid: lines on the white of the
    // horizon band (the hidden program's frame has no ground list).
    EXPECT_TRUE(scenetest::GreyNear(3.0, min.y - 2.5, 0.0, 102));
    EXPECT_FALSE(scenetest::GreyNear(3.5, min.y - 2.5, 0.0, 102, 0));
    // Above it the sky, bluer at the top.
    const auto sky = PixelAt(client.Width() / 2, client.Height() - 2);
    EXPECT_EQ(sky[2], 255);
    EXPECT_LT(sky[0], 200);
    platform::ReleaseCurrentGlContext();

    // Closing the view takes it off the document's count.
    ASSERT_TRUE(app_->SendCommand(cmd::k3DView));
    app_->Pump();
    EXPECT_EQ(doc->m_n3DViews, 0);
}

TEST_F(SceneProgram, TheRiggedHouseShowsItsScaffold) {
    CVELMDoc* doc = Open("house.tkp");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(app_->SendCommand(cmd::kRigging));
    ASSERT_TRUE(doc->m_bScaffoldExists);
    // The view opens after the run: the constructions' and scaffolds' lists
    // are compiled by its first frame.
    CPresentationView* view = Open3D(*doc);
    ASSERT_NE(view, nullptr);
    Paint(*view);
    KeepPicture("scene-rigged-house.png");
    auto* drawable = dynamic_cast<platform::OsMesaBuffer*>(platform::CurrentGlDrawable());
    ASSERT_NE(drawable, nullptr);
    glFinish();
    const std::vector<uint8_t> with(drawable->Data(),
                                    drawable->Data() + drawable->Width() * drawable->Height() * 4);
    // The same frame without the scaffold (command 32811 of the view).
    view->c_OglViewBase::m_showScaffold = false;
    Paint(*view);
    glFinish();
    int changed = 0;
    for (std::size_t i = 0; i < with.size(); i += 4)
        if (std::abs(int(with[i]) - int(drawable->Data()[i])) > 30) ++changed;
    EXPECT_GT(changed, 2000) << "pixels the scaffold covers";
    KeepPicture("scene-rigged-house-without-scaffold.png");
    platform::ReleaseCurrentGlContext();
}

TEST_F(SceneProgram, AProjectWithoutWallsGetsADefinedCameraAndDraws) {
    app_->OnFileNew();
    auto* doc = dynamic_cast<CVELMDoc*>(app_->GetDocuments().front());
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->m_Walls.GetCount(), 0);
    CPresentationView* view = Open3D(*doc);
    ASSERT_NE(view, nullptr);
    ViewCamera& cam = view->renderer.camera;
    EXPECT_TRUE(Finite(cam.m_matrix));
    const c_Vector3f eye = cam.EyePosition();
    EXPECT_GT(std::hypot(eye.x - cam.m_homeTarget.x, eye.z - cam.m_homeTarget.z), 10.0f);
    // The idle turn and the orbit keys stay defined, too.
    view->OrbitAroundSceneCentre(2.0f);
    view->SwingCameraHeight(2.0f);
    Paint(*view);
    EXPECT_TRUE(Finite(cam.ModelView()));
    GLfloat mv[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    for (float v : mv) EXPECT_TRUE(std::isfinite(v));
    KeepPicture("scene-empty.png");
    platform::ReleaseCurrentGlContext();
}

TEST_F(SceneProgram, AViewWithoutSizeIsNotDrawnUntilSized) {
    CVELMDoc* doc = Open("house.tkp");
    ASSERT_NE(doc, nullptr);
    CPresentationView* view = Open3D(*doc);
    ASSERT_NE(view, nullptr);
    view->MoveWindow({0, 0, 0, 0});
    view->OnSize(0, 0, 0);
    view->OnPaint();
    EXPECT_EQ(view->Paints(), 0);
    view->MoveWindow({0, 0, 120, 90});
    view->OnSize(0, 120, 90);
    Paint(*view);
    EXPECT_EQ(view->Paints(), 1);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 120);
    EXPECT_EQ(viewport[3], 90);
    platform::ReleaseCurrentGlContext();
}

TEST_F(SceneProgram, MissingTexturesFallBackToPlainColours) {
    g_GLSettings.m_3dscene.modeTexturing = 1;
    CVELMDoc* doc = Open("house.tkp");
    ASSERT_NE(doc, nullptr);
    CPresentationView* view = Open3D(*doc);
    ASSERT_NE(view, nullptr);
    // No textures loaded (a missing or broken file leaves 0), the ground
    // list of its own.
    ASSERT_TRUE(view->m_hRC->MakeCurrent());
    SceneResources res;
    res.groundList = glGenLists(1);
    glNewList(res.groundList, GL_COMPILE);
    glBegin(GL_QUADS);
    glVertex3f(-100, -100, 0);
    glVertex3f(100, -100, 0);
    glVertex3f(100, 100, 0);
    glVertex3f(-100, 100, 0);
    glEnd();
    glEndList();
    view->renderer.resources = res;
    CPresentationView::s_firstFrameDone = true;
    Paint(*view);
    KeepPicture("scene-no-textures.png");
    t_Point min, max;
    doc->GetWallsExtent(min, max);
    // The ground in its plain colour (0.1, 0.4, 0), the wall in its own.
    const auto ground = ColourAt(1.0, min.y - 1.5, 0.0);
    EXPECT_NEAR(ground[0], 26, 6);
    EXPECT_NEAR(ground[1], 102, 6);
    EXPECT_LT(ground[2], 6);
    const auto wall = ColourAt(2.0, min.y - 0.01, 4.0);
    EXPECT_GT(wall[0], wall[2] + 40);
    platform::ReleaseCurrentGlContext();
}

TEST_F(SceneProgram, TheFirstFrameKeepsTexturingOnlyOnFastGraphics) {
    CVELMDoc* doc = Open("house.tkp");
    ASSERT_NE(doc, nullptr);
    CPresentationView* view = Open3D(*doc);
    ASSERT_NE(view, nullptr);
    uint32_t now = 1000;
    uint32_t step = 25;
    const auto realTicks = CPresentationView::TickCount();
    // Each reading advances the clock by `step`: the measured rendering
    // lies between two readings.
    CPresentationView::TickCount() = [&] { return now += step; };
    const auto firstFrame = [&](uint32_t ms) {
        CPresentationView::s_firstFrameDone = false;
        g_GLSettings.m_3dscene.modeTexturing = 1;
        step = ms;
        Paint(*view);
        platform::ReleaseCurrentGlContext();
        return g_GLSettings.m_3dscene.modeTexturing;
    };
    EXPECT_EQ(firstFrame(25), 0);
    EXPECT_EQ(firstFrame(15), 1);
    // A later paint (or a second view) does not test again.
    g_GLSettings.m_3dscene.modeTexturing = 1;
    step = 100;
    Paint(*view);
    platform::ReleaseCurrentGlContext();
    EXPECT_EQ(g_GLSettings.m_3dscene.modeTexturing, 1);
    CPresentationView::TickCount() = realTicks;
}

TEST_F(SceneProgram, KeysOfTheView) {
    CVELMDoc* doc = Open("house.tkp");
    ASSERT_NE(doc, nullptr);
    CPresentationView* view = Open3D(*doc);
    ASSERT_NE(view, nullptr);
    GL_Settings& s = g_GLSettings;
    s = GL_Settings{};

    // "g" steps the ground overhang 1, 100, 200, 500, 0, 1; 50 goes to 1.
    const uint32_t steps[] = {100, 200, 500, 0, 1};
    for (uint32_t expected : steps) {
        view->OnChar('g', 1, 0);
        EXPECT_EQ(s.m_wall.wallGroundOverstand, expected);
    }
    s.m_wall.wallGroundOverstand = 50;
    view->OnChar('g', 1, 0);
    EXPECT_EQ(s.m_wall.wallGroundOverstand, 1u);

    // "9" only while texturing; every character redraws with erase.
    const int before = view->InvalidateCount();
    view->OnChar('9', 1, 0);
    EXPECT_EQ(s.m_3dwall.modeTexureOnBackWall, 0);
    EXPECT_EQ(view->InvalidateCount(), before + 1);
    EXPECT_TRUE(view->LastInvalidateErased());
    view->OnChar('t', 1, 0);
    view->OnChar('9', 1, 0);
    EXPECT_EQ(s.m_3dscene.modeTexturing, 1);
    EXPECT_EQ(s.m_3dwall.modeTexureOnBackWall, 1);
    view->OnChar('w', 1, 0);
    EXPECT_EQ(s.m_3dscene.modeWireframe, 1);
    view->OnChar('b', 1, 0);
    EXPECT_EQ(s.m_3dwall.modeDrawBackWalls, 0);
    view->OnChar('B', 1, 0);  // upper case does nothing
    EXPECT_EQ(s.m_3dwall.modeDrawBackWalls, 0);

    // "[" turns the eye by +2 degrees about the scene centre (from +z
    // towards +x in GL axes), the keypad's Insert by -2; the Insert of the
    // main block (extended) does nothing.
    const t_Point c = doc->m_SceneCentre;
    const auto angle = [&] {
        const c_Vector3f e = view->renderer.camera.EyePosition();
        return std::atan2(e.x - c.x, e.z + c.y) * 180.0 / 3.14159265358979;
    };
    const double a0 = angle();
    const float height = view->renderer.camera.EyePosition().y;
    view->OnChar('[', 1, 0);
    EXPECT_NEAR(angle() - a0, 2.0, 1e-2);
    EXPECT_FLOAT_EQ(view->renderer.camera.EyePosition().y, height);
    view->OnKeyDown(platform::VK_INSERT, 1, 0);
    EXPECT_NEAR(angle() - a0, 0.0, 1e-2);
    view->OnKeyDown(platform::VK_INSERT, 1, 0x100);
    EXPECT_NEAR(angle() - a0, 0.0, 1e-2);
    view->OnKeyDown(platform::VK_DELETE, 1, 0);
    EXPECT_NEAR(angle() - a0, 2.0, 1e-2);
    // After the orbit the camera looks at the centre.
    const c_Vector3f e = view->renderer.camera.EyePosition();
    const c_Matrix4f& m = view->renderer.camera.m_matrix;
    const float dx = static_cast<float>(c.x) - e.x, dz = static_cast<float>(-c.y) - e.z;
    EXPECT_NEAR(-m.m[2] * dz - (-m.m[10]) * dx, 0.0f, 1e-3f);
}

TEST_F(SceneProgram, ShiftAndALetterGoToTheFirstFacadeEditorInManualMode) {
    CVELMDoc* doc = Open("house.tkp");
    ASSERT_NE(doc, nullptr);
    CPresentationView* view = Open3D(*doc);
    ASSERT_NE(view, nullptr);
    for (int i = 0; i < 2; ++i) {
        platform::Frame* f = app_->m_FacadeTemplate->CreateNewFrame(*doc);
        ASSERT_NE(f, nullptr);
        app_->m_FacadeTemplate->InitialUpdateFrame(*f, doc);
    }
    std::vector<scenetest::KeyedFacade*> facades;
    for (platform::View* v : doc->GetViews())
        if (auto* f = dynamic_cast<scenetest::KeyedFacade*>(v)) facades.push_back(f);
    ASSERT_EQ(facades.size(), 2u);
    platform::Headless().SetKeyDown(platform::VK_SHIFT, true);
    view->OnKeyDown('K', 1, 0);  // none in manual mode: nobody gets it
    EXPECT_TRUE(facades[0]->keys.empty() && facades[1]->keys.empty());
    facades[0]->m_editMode = facades[1]->m_editMode = c_SideView::kManual;
    view->OnKeyDown('K', 1, 0);
    EXPECT_EQ(facades[0]->keys, std::vector<unsigned>{'K'});
    EXPECT_TRUE(facades[1]->keys.empty());
    platform::Headless().SetKeyDown(platform::VK_SHIFT, false);
    view->OnKeyDown('L', 1, 0);  // without Shift: no
    EXPECT_EQ(facades[0]->keys.size(), 1u);
}

TEST_F(SceneProgram, HintsIdleTurnAndHeightSwing) {
    CVELMDoc* doc = Open("house.tkp");
    ASSERT_NE(doc, nullptr);
    CPresentationView* view = Open3D(*doc);
    ASSERT_NE(view, nullptr);

    // Every update redraws the view, active or not: settings (0), a new
    // wall (5), an edit in the facade editor (18), a rigging run (19), an
    // undo or redo (20).
    for (const long hint : {0L, 5L, 11L, 18L, 19L, 20L}) {
        const int before = view->InvalidateCount();
        view->OnUpdate(nullptr, hint, nullptr);
        EXPECT_EQ(view->InvalidateCount(), before + 1) << hint;
    }

    // Without render-on-idle and rotation the idle turn leaves the view be;
    // in orbit mode the first switch raises the first turning angle.
    g_GLSettings.m_3dscene.modeRenderOnIdle = 0;
    EXPECT_FALSE(view->TurnOnIdle());
    view->IProjectView::m_rotateX = true;
    ASSERT_FALSE(view->IsFirstNavigationMode());
    EXPECT_TRUE(view->TurnOnIdle());
    EXPECT_FLOAT_EQ(view->renderer.camera.m_turn1, 0.6f);
    view->IProjectView::m_rotateX = false;

    // Through the program's idle handler: the 3-D branch turns the view.
    view->IProjectView::m_rotateZ = true;
    view->OnChar('1', 1, 0);  // flying mode: the second switch orbits
    ASSERT_TRUE(view->IsFirstNavigationMode());
    view->GetParentFrame()->SetActiveView(view);
    const float z0 = view->renderer.camera.EyePosition().z;
    EXPECT_TRUE(app_->OnIdle(0));
    EXPECT_NE(view->renderer.camera.EyePosition().z, z0);
    view->IProjectView::m_rotateZ = false;

    // The height swing: from 2.0 up by 1.0; above 6 x centre height down
    // by 1.0 per call until at or below 2.0.
    ViewCamera& cam = view->renderer.camera;
    c_Vector3f eye = cam.EyePosition();
    cam.SetPosition({eye.x, 2.0f, eye.z});
    view->SwingCameraHeight(2.0f);
    EXPECT_FLOAT_EQ(cam.EyePosition().y, 3.0f);
    const float top = 6.0f * static_cast<float>(doc->m_SceneCentre.z);
    cam.SetPosition({eye.x, top + 0.5f, eye.z});
    view->SwingCameraHeight(2.0f);
    EXPECT_NEAR(cam.EyePosition().y, top - 0.5f, 1e-4f);
    view->SwingCameraHeight(2.0f);
    EXPECT_NEAR(cam.EyePosition().y, top - 1.5f, 1e-4f);
}

TEST_F(SceneProgram, TheIdleTurnRedrawsOnlyWhileSomethingMoves) {
    CVELMDoc* doc = Open("house.tkp");
    ASSERT_NE(doc, nullptr);
    CPresentationView* view = Open3D(*doc);
    ASSERT_NE(view, nullptr);
    view->GetParentFrame()->SetActiveView(view);
    auto* keys = dynamic_cast<platform::HeadlessBackend*>(&app_->Backend());
    ASSERT_NE(keys, nullptr);
    // The idle passes the program's handler asks for, counted by the
    // view's invalidations (RunIdle stops a continuous run at 1000).
    const auto idleRedraws = [&] {
        const int before = view->InvalidateCount();
        app_->RunUntilIdle();  // pending tasks first, as the loop runs them
        return view->InvalidateCount() - before;
    };
    struct Case {
        int renderOnIdle;
        bool rotate;
        unsigned heldKey;
        bool continuous;
    };
    const Case cases[] = {
        {1, false, 0, false},                   // nothing moves
        {1, false, platform::VK_UP, true},      // flying forward
        {0, false, platform::VK_UP, false},     // switched off: key repeats only
        {0, true, 0, true},                     // the rotation switch turns anyway
        {1, false, platform::VK_SHIFT, false},  // not a movement key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.renderOnIdle << c.rotate << c.heldKey);
        g_GLSettings.m_3dscene.modeRenderOnIdle = c.renderOnIdle;
        view->IProjectView::m_rotateZ = c.rotate;
        if (c.heldKey != 0) keys->SetKeyDown(c.heldKey, true);
        const int redraws = idleRedraws();
        if (c.heldKey != 0) keys->SetKeyDown(c.heldKey, false);
        view->IProjectView::m_rotateZ = false;
        if (c.continuous)
            EXPECT_GE(redraws, 1000);
        else
            EXPECT_LE(redraws, 2);
    }

    // A wheel notch keeps the idle passes going until a frame has spent it.
    g_GLSettings.m_3dscene.modeRenderOnIdle = 1;
    view->OnMouseWheel(0, 120, {10, 10});
    EXPECT_TRUE(view->renderer.camera.IsMoving());
    Paint(*view);
    EXPECT_FALSE(view->renderer.camera.IsMoving());
    EXPECT_LE(idleRedraws(), 2);
    platform::ReleaseCurrentGlContext();
}

TEST_F(SceneProgram, FrameCommandsAndTheFrameRateCaption) {
    CVELMDoc* doc = Open("house.tkp");
    ASSERT_NE(doc, nullptr);
    CPresentationView* view = Open3D(*doc);
    ASSERT_NE(view, nullptr);
    CPresentationFrame* frame = view->frame;
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetWindowRect().Width(), 500);
    EXPECT_EQ(frame->GetWindowRect().Height(), 500);
    platform::MinMaxInfo info;
    frame->OnGetMinMaxInfo(info);
    EXPECT_EQ(info.minTrackSize.x, 200);

    frame->SetActiveView(view);
    ASSERT_TRUE(app_->SendCommand(CPresentationFrame::kCmdTextures));
    EXPECT_EQ(g_GLSettings.m_3dscene.modeTexturing, 1);
    const bool walls = view->ShowsWalls();
    frame->OnWalls();
    EXPECT_NE(view->ShowsWalls(), walls);
    const int beeps = platform::MessageBeepCount();
    frame->OnWallPhotos();
    EXPECT_EQ(platform::MessageBeepCount(), beeps + 2);

    // Frame time: a pause of seconds counts as 0.1; after a second of
    // frames the caption shows the rate.
    uint32_t ms = 5000;
    const auto realClock = c_OpenGl::Clock();
    c_OpenGl::Clock() = [&] { return ms; };
    CPresentationView::s_firstFrameDone = true;
    Paint(*view);
    ms += 7000;
    Paint(*view);
    EXPECT_FLOAT_EQ(view->renderer.frameTime, 0.1f);
    EXPECT_EQ(frame->GetWindowText(), GetTranslatedString(164, "Preview3D  [%.1f fps]", 2.0 / 7.0));
    ms += 40;
    Paint(*view);
    EXPECT_NEAR(view->renderer.frameTime, 0.04f, 1e-6f);
    platform::ReleaseCurrentGlContext();
    c_OpenGl::Clock() = realClock;
}

TEST(SceneColours, PackedColourHelpers) {
    EXPECT_EQ(ColorToRgb(0x80112233u), 0x00112233u);
    EXPECT_EQ(RgbToColor(0x12112233u), 0xFF112233u);
    platform::OsMesaBackend backend;
    platform::GlSurfaceRequest request;
    request.width = request.height = 4;
    auto made = backend.CreateContext(request, nullptr);
    ASSERT_TRUE(made.context && made.context->MakeCurrent());
    SetClearColor(0xFF0000FFu);
    GLfloat c[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, c);
    EXPECT_FLOAT_EQ(c[0], 1.0f);
    EXPECT_FLOAT_EQ(c[1], 0.0f);
    EXPECT_FLOAT_EQ(c[2], 0.0f);
    EXPECT_FLOAT_EQ(c[3], 1.0f);
    platform::ReleaseCurrentGlContext();
}

}  // namespace
