// The plan's fast drawing on offscreen GL: the grid image, the texture
// stipples and the batched labels light the pixels GL's own points,
// stipples and glyph lists light, and the wall geometry kept between frames
// follows the model's edits.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/views/frame_gl.h"
#include "app/views/plan/plan_batches.h"
#include "app/views/plan/plan_drawing.h"
#include "app/views/plan/plan_hooks.h"
#include "app/views/view_textures.h"
#include "plan_fixture.h"

namespace plantest {
namespace {

using Pixels = std::vector<unsigned char>;

class PlanDrawingTest : public PlanViewTest {
protected:
    // One frame of the view, read back.
    Pixels Frame() {
        EXPECT_TRUE(view->MakeCurrent());
        view->OnDraw();
        Pixels pixels = Read();
        ReleaseGLContext();
        return pixels;
    }
    static Pixels Read() {
        Pixels pixels(kWidth * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    // Pixels whose colour (without alpha) differs.
    static int ColourDifferences(const Pixels& a, const Pixels& b) {
        int n = 0;
        for (std::size_t i = 0; i < a.size(); i += 4)
            n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
        return n;
    }
    static int AlphaDifferences(const Pixels& a, const Pixels& b) {
        int n = 0;
        for (std::size_t i = 3; i < a.size(); i += 4) n += a[i] != b[i];
        return n;
    }
    static int Darkest(const Pixels& p, Point at) {
        int d = 255;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int r = std::clamp(kHeight - 1 - at.y + dy, 0, kHeight - 1);
                const int c = std::clamp(at.x + dx, 0, kWidth - 1);
                const unsigned char* px = &p[static_cast<std::size_t>((r * kWidth + c) * 4)];
                d = std::min(d, (px[0] + px[1] + px[2]) / 3);
            }
        return d;
    }
    void ShowWindow(double x0, double y0, double w, double h) {
        view->m_x0 = x0;
        view->m_y0 = y0;
        view->m_w = w;
        view->m_h = h;
        view->SetProjection(kWidth, kHeight);
    }
};

// A grid colour without alpha keeps GL's points (alpha chooses the image's
// pixels): both frames must show the same colours, and differ in alpha
// where the points are, which shows the image was drawn.  Whole-number
// windows put points exactly between pixels, where rounding decides.
TEST_F(PlanDrawingTest, TheGridImageLightsThePixelsOfTheGridPoints) {
    BuildHouse();
    OpenView();
    struct Window {
        double x0, y0, w, h;
    };
    for (const Window& w :
         {Window{-1, -1, 20, 20}, Window{-10, -10, 40, 40}, Window{3.1234, -2.71, 17.3, 11.1},
          Window{0, 0, 120, 120}, Window{-0.5, 0.25, 8, 8}}) {
        SCOPED_TRACE(testing::Message() << "window " << w.x0 << " " << w.y0 << " " << w.w);
        ShowWindow(w.x0, w.y0, w.w, w.h);
        g_GLSettings.m_tv.grid_color = 0xFF7F7F7Fu;
        const Pixels image = Frame();
        g_GLSettings.m_tv.grid_color = 0x007F7F7Fu;
        const Pixels points = Frame();
        EXPECT_EQ(ColourDifferences(image, points), 0);
        EXPECT_GT(AlphaDifferences(image, points), 100);
    }
}

// The texture stipple of the rulers against GL's line stipple, for lines
// that start at or before the window's edge as the rulers do (a wrong phase
// would change half a line's pixels); the hatching in one pass against
// GL's polygon stipple pass and its white pass.
TEST_F(PlanDrawingTest, TextureStipplesLightThePixelsOfGlsStipples) {
    OpenView();
    ASSERT_TRUE(view->MakeCurrent());
    ViewTextures textures;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, 0, kHeight, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glLineWidth(1.0f);
    glColor4f(0.2f, 0.3f, 0.4f, 1.0f);
    struct Line {
        double a, b;  // where it starts and ends along its axis (window pixels)
        double across;
        bool vertical;
    };
    const Line lines[] = {{-3.7, 410.2, 50.5, true},
                          {0.0, 399.0, 120.25, false},
                          {-0.5, 300.3, 200.7, true},
                          {-11.2, 405.0, 13.0, false}};
    auto draw = [&](const Line& l, const planbatch::LineStippleTexture* t) {
        glBegin(GL_LINES);
        const double start = std::max(l.a, 0.0);
        for (const double w : {l.a, l.b}) {
            if (t != nullptr) glTexCoord2d(t->Coord(w, start), 0.5);
            if (l.vertical)
                glVertex2d(l.across, w);
            else
                glVertex2d(w, l.across);
        }
        glEnd();
    };
    for (const uint16_t pattern : {uint16_t{0xAAAA}, uint16_t{0x00FF}, uint16_t{0x1C47}})
        for (const int factor : {1, 3}) {
            SCOPED_TRACE(testing::Message() << "pattern " << pattern << " factor " << factor);
            glClearColor(1, 1, 1, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glLineStipple(factor, pattern);
            glEnable(GL_LINE_STIPPLE);
            for (const Line& l : lines) draw(l, nullptr);
            glDisable(GL_LINE_STIPPLE);
            const Pixels own = Read();
            glClear(GL_COLOR_BUFFER_BIT);
            {
                const planbatch::LineStippleTexture stipple(textures, pattern, factor);
                for (const Line& l : lines) draw(l, &stipple);
            }
            const Pixels texture = Read();
            int lit = 0;
            for (std::size_t i = 0; i < own.size(); i += 4) lit += own[i] != 255;
            EXPECT_GT(lit, 400);
            // GL's own stipple, cut into pieces by the rasteriser, now and
            // then loses its phase for a few pixels of a long line.
            EXPECT_LE(ColourDifferences(own, texture), lit / 50);
        }

    // Overlapping quads at three depths, one turned.
    GLubyte hatch[128];
    for (int r = 0; r < 32; ++r)
        for (int b = 0; b < 4; ++b)
            hatch[r * 4 + b] = GLubyte((r % 4 == 0 ? 0x88 : 0x55) >> (b & 1));
    auto quads = [] {
        glBegin(GL_QUADS);
        glVertex3d(20.3, 30.1, 1);
        glVertex3d(250.6, 30.1, 1);
        glVertex3d(250.6, 180.9, 1);
        glVertex3d(20.3, 180.9, 1);
        glVertex3d(100.5, 90.5, 3);
        glVertex3d(330.2, 120.7, 3);
        glVertex3d(300.2, 370.4, 3);
        glVertex3d(70.4, 340.1, 3);
        glVertex3d(0, 0, -2);
        glVertex3d(400, 0, -2);
        glVertex3d(400, 60.5, -2);
        glVertex3d(0, 60.5, -2);
        glEnd();
    };
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glClearColor(0.2f, 0.1f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPolygonStipple(hatch);
    glEnable(GL_POLYGON_STIPPLE);
    glColor3f(0.7f, 0.7f, 0.7f);
    quads();
    glDisable(GL_POLYGON_STIPPLE);
    glColor3f(1.0f, 1.0f, 1.0f);
    quads();
    const Pixels twoPasses = Read();
    int grey = 0;
    for (std::size_t i = 0; i < twoPasses.size(); i += 4)
        grey += twoPasses[i] == 179 || twoPasses[i] == 178;
    EXPECT_GT(grey, 1000);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    {
        const planbatch::PolygonStippleTexture stipple(textures, hatch, 0.7f, 1.0f);
        quads();
    }
    const Pixels onePass = Read();
    EXPECT_EQ(ColourDifferences(twoPasses, onePass), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    textures.Release();
    ReleaseGLContext();
}

// The arrays kept for a wall are made again when the wall changes: a moved
// wall shows where it went, not where it was, also after the undo, and a
// wall made anew (perhaps at the address of a deleted one) shows too.
TEST_F(PlanDrawingTest, KeptWallGeometryFollowsTheModel) {
    BuildHouse();
    c_TopView& v = OpenView();
    v.SetCurrentWall(0, false);
    const Pixels thin = Frame();
    EXPECT_LT(Darkest(thin, Px(7.25, 2)), 200);  // wall 1, the south side
    // A change in place: the same wall, the same neighbours, a new drawing.
    c_Wall* south = doc->GetWall(1);
    ASSERT_NE(south, nullptr);
    const float thickness = south->m_thickness;
    const double inside = 2.0 + 1.5;
    EXPECT_GT(Darkest(thin, Px(7.25, inside)), 200);
    south->m_thickness = 1.5f;
    doc->ModelChanged(nullptr, south, 0);
    EXPECT_LT(Darkest(Frame(), Px(7.25, inside)), 200);
    south->m_thickness = thickness;
    doc->ModelChanged(nullptr, south, 0);
    EXPECT_GT(Darkest(Frame(), Px(7.25, inside)), 200);
    Drag(1, {7, 2, 0}, {7, 0.5, 0});
    ASSERT_EQ(v.m_currentWall, 1);
    v.SetCurrentWall(0, false);
    const Pixels moved = Frame();
    EXPECT_GT(Darkest(moved, Px(7.25, 2)), 200);
    EXPECT_LT(Darkest(moved, Px(7.25, 0.5)), 200);
    Undo();
    v.SetCurrentWall(0, false);
    const Pixels back = Frame();
    EXPECT_LT(Darkest(back, Px(7.25, 2)), 200);
    EXPECT_GT(Darkest(back, Px(7.25, 0.5)), 200);

    EXPECT_LT(Darkest(back, Px(12, 6.25)), 200);  // wall 2, the east side
    v.SetCurrentWall(2, false);
    v.DeleteCurrentWall();
    v.SetCurrentWall(0, false);
    EXPECT_GT(Darkest(Frame(), Px(12, 6.25)), 200);
    ASSERT_NE(AddWall(9, 3, 9, 9), nullptr);
    v.SetCurrentWall(0, false);
    EXPECT_LT(Darkest(Frame(), Px(9, 6.25)), 200);
}

// Labels drawn together against the labels each wall draws with its glyph
// lists (a text colour without alpha keeps those): they may differ only at
// pixel centres lying on an outline, a few in a hundred of the labels'
// pixels at these small sizes.
TEST_F(PlanDrawingTest, LabelsDrawnTogetherLookLikeTheGlyphLists) {
    CFrameGl frameGl(backend, TextureLoader{});
    ASSERT_TRUE(frameGl.SetUp());
    GetOglEnvironment().sharedContext = frameGl.RootContext();
    InstallPlanDrawing();
    BuildHouse();
    for (int n = 0; n < 30; ++n) {
        const double x = 20 + (n % 6) * 2.5;
        const double y = 1 + (n / 6) * 2.0;
        c_Wall* w = AddWall(x, y, x + 2.0, y + 0.2 * (n % 3));
        ASSERT_NE(w, nullptr);
        if (n % 4 == 0) w->m_name = "W" + std::to_string(n);
    }
    OpenView();
    ShowWindow(0, -2, 36, 16);
    g_GLSettings.m_tv.normal_text = 0xFF0000FFu;
    const Pixels together = Frame();
    g_GLSettings.m_tv.normal_text = 0x000000FFu;
    const Pixels lists = Frame();
    GetPlanHooks() = PlanHooks{};
    int labelled = 0;
    for (std::size_t i = 0; i < lists.size(); i += 4)
        labelled += lists[i] == 255 && lists[i + 1] == 0 && lists[i + 2] == 0;
    EXPECT_GT(labelled, 200);
    EXPECT_LE(ColourDifferences(together, lists), labelled / 20);
    view->DestroyWindow();
    view.reset();
    frameGl.TearDown();
}

}  // namespace
}  // namespace plantest
