/*
 * Draws walls of known size through the walldraw functions and compares the result with areas,
 * extents and counts worked out by hand. The geometry tests build a wall with FlatWall, run a draw
 * function in feedback mode through Capture and measure the primitives in model coordinates. The
 * picking, pixel and texture tests look through FrontView instead and read back hits or pixels.
 * FlatWall has already prepared the wall it returns, so a test that changes the roof overstands
 * afterwards calls CalcCornerPoints before it draws. Settings are written straight into
 * g_GLSettings, which the fixture restores when the test ends.
 */
#include "app/views/wall_drawing.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "platform/gl/gl_capture.h"
#include "tests/app/views/wall_gl_support.h"

namespace {

using platform::GlFeedbackKind;
using viewtest::Area;
using viewtest::Capture;
using viewtest::Count;
using viewtest::Drawn;
using viewtest::Extent;
using viewtest::FlatWall;
using viewtest::Rect;
using viewtest::Touches;
using viewtest::WallGlTest;
using walldraw::kRender;

constexpr double kThickness = 0.365;  // the default of new walls

// A 10 x 3 wall with a 2 x 1 window from x 4 to 6, y 1 to 2.
std::unique_ptr<c_FlatWall> WindowWall(double depth = 0.0) {
    auto w = FlatWall({Rect(0, 0, 10, 3), Rect(4, 1, 6, 2)});
    // Contour 0 is the outline and contour 1 the window. The depth is set after FlatWall has
    // prepared the wall and nothing is recomputed here, so the draw functions have to read it when
    // they run.
    w->m_contours[1].depth = depth;
    return w;
}

// The expected area is 10 x 3 for the outline less 2 x 1 for the window, so 28 for both faces.
TEST_F(WallGlTest, FacesCoverTheWallMinusItsOpenings) {
    auto w = WindowWall();
    const auto front = Capture([&] { walldraw::DrawFrontFace(*w, kRender); });
    const auto back = Capture([&] { walldraw::DrawBackFace(*w, kRender); });
    EXPECT_NEAR(Area(front), 28.0, 1e-3);
    EXPECT_NEAR(Area(back), 28.0, 1e-3);
    // The front lies in the wall plane, the back one thickness behind it.
    const auto f = Extent(front);
    const auto b = Extent(back);
    // The wall faces -y, so "behind" means a larger y: the front has y = 0 throughout and the back
    // y = 0.365.
    EXPECT_NEAR(f.min[1], 0.0, 1e-3);
    EXPECT_NEAR(f.max[1], 0.0, 1e-3);
    EXPECT_NEAR(b.min[1], kThickness, 1e-3);
    EXPECT_NEAR(b.max[1], kThickness, 1e-3);
    // Touches looks at vertices, here within 0.4 of the window's middle on each axis. The window's
    // own corners are 1 away in x and 0.5 in z, so they do not count.
    EXPECT_FALSE(Touches(front, {5, 0, 1.5}, 0.4));  // nothing inside the window
}

// The sides of a window belong to the edge faces while it is flush, and move to the opening list
// once it has a depth. With depth 0 the edges take the outline's perimeter 26 plus the window's 6,
// times the thickness: 32 x 0.365 = 11.68. With 0.2 they keep 26 x 0.365 = 9.49, and the opening
// gets its plane of 2 plus reveals of 6 x 0.2, together 3.2. The sign of the depth does not change
// the areas.
TEST_F(WallGlTest, OpeningSidesGoToTheEdgeOrTheOpeningList) {
    const double th = kThickness;
    const struct {
        double depth;
        double edgeArea;     // across the thickness
        double openingArea;  // recessed plane and reveals
    } cases[] = {
        {0.0, (26 + 6) * th, 0.0},  // outline and window sides across the wall
        {0.2, 26 * th, 2.0 + 6 * 0.2},
        {-0.2, 26 * th, 2.0 + 6 * 0.2},
        {0.0005, (26 + 6) * th, 0.0},  // below the tolerance: no depth
    };
    for (const auto& c : cases) {
        auto w = WindowWall(c.depth);
        const auto edges = Capture([&] { walldraw::DrawEdgeFaces(*w, kRender); });
        const auto opening = Capture([&] { walldraw::DrawOpeningDepths(*w, kRender); });
        EXPECT_NEAR(Area(edges), c.edgeArea, 1e-3) << c.depth;
        EXPECT_NEAR(Area(opening), c.openingArea, 1e-3) << c.depth;
        // A flush window draws no recessed plane, so there are no corners to look for. Otherwise
        // two opposite corners fix the plane: depth 0.2 puts it at y = -0.2, in front of the wall,
        // and -0.2 at y = 0.2, inside the thickness.
        if (c.openingArea > 0) {
            // The recessed plane lies `depth` along the normal (0, -1, 0).
            EXPECT_TRUE(Touches(opening, {4, -c.depth, 1})) << c.depth;
            EXPECT_TRUE(Touches(opening, {6, -c.depth, 2})) << c.depth;
        }
    }
}

// A slab is expected for each top edge with an overstand, and none for vertical edges or an
// overstand of 0. The stepped outline has top edges at heights 3 and 4 joined by a vertical one,
// which makes two slabs and 20 triangles.
TEST_F(WallGlTest, RoofSlabsAlongTheTopEdges) {
    const struct {
        const char* name;
        std::vector<walltest::Contour> outline;
        double db, dh;
        // In millimetres, unlike the other sizes here: 200 raises the roof's upper side from 3.0
        // to 3.2.
        uint32_t slab;
        std::size_t slabs;
    } cases[] = {
        {"flat top", {Rect(0, 0, 10, 3)}, 0.5, 0.1, 200, 1},
        {"thicker slab", {Rect(0, 0, 10, 3)}, 0.5, 0.1, 500, 1},
        {"no overstand", {Rect(0, 0, 10, 3)}, 0.0, 0.1, 200, 0},
        {"step: the vertical edge gets none",
         {{{0, 0, 0}, {0, 3, 0}, {5, 3, 0}, {5, 4, 0}, {10, 4, 0}, {10, 0, 0}}},
         0.5,
         0.1,
         200,
         2},
    };
    for (const auto& c : cases) {
        g_GLSettings.m_wall.wallRoofOverstand = c.slab;
        auto w = FlatWall(c.outline);
        for (auto& o : w->m_roofOutstanding) o = {c.db, c.dh, 0, 0};
        w->CalcCornerPoints();
        const auto roof = Capture([&] { walldraw::DrawRoofOverstand(*w, kRender, 0); });
        // Five quads a slab, two triangles each.
        ASSERT_EQ(roof.size(), 10 * c.slabs) << c.name;
        // The extents below assume one slab on a top edge at height 3. Without a slab, Extent
        // would return its starting values of 1e300, and the stepped wall has two heights.
        if (c.slabs != 1) continue;
        const auto box = Extent(roof);
        EXPECT_NEAR(box.min[1], -c.db, 1e-3) << c.name;  // out in front
        EXPECT_NEAR(box.max[1], 0.0, 1e-3) << c.name;
        EXPECT_NEAR(box.min[2], 3.0 - c.dh, 1e-3) << c.name;  // eaves below the top
        EXPECT_NEAR(box.max[2], 3.0 + c.slab / 1000.0, 1e-3) << c.name;
        EXPECT_NEAR(box.min[0], 0.0, 1e-3);
        EXPECT_NEAR(box.max[0], 10.0, 1e-3);
    }
}

// With the last argument set to 1, DrawRoofOverstand adds a quad that closes the roof against
// sloping neighbours. The test takes the conditions away one at a time: both neighbours gabled,
// one of them flat, and finally neither usable.
TEST_F(WallGlTest, SingleTopEdgeClosesAgainstGabledNeighbours) {
    g_GLSettings.m_wall.wallRoofOverstand = 200;
    const walltest::Contour gable = {{0, 0, 0}, {0, 3, 0}, {5, 5, 0}, {10, 3, 0}, {10, 0, 0}};
    auto main = FlatWall({Rect(0, 0, 10, 3)});
    // West and east walls of a box house, joined at the main wall's ends.
    auto west = std::make_unique<c_FlatWall>(2, nullptr);
    // The west wall starts at (0, 10) and the east wall at (10, 0), each 10 long. Their apexes at
    // facade x 5 therefore both stand at y = 5, and the 200 mm slab lifts the closing piece there
    // from z = 5 to 5.2.
    walltest::Build(*west, {-1, 0, 0}, {0, 10, 0}, {gable});
    viewtest::Prepare(*west);
    auto east = std::make_unique<c_FlatWall>(3, nullptr);
    walltest::Build(*east, {1, 0, 0}, {10, 0, 0}, {gable});
    viewtest::Prepare(*east);
    main->m_prevWall = west.get();
    main->m_nextWall = east.get();
    // The main wall has a single top edge, and its overstand is stored under the index of the
    // top-left corner.
    main->m_roofOutstanding[main->m_topLeftIndex] = {0.5, 0.1, 0, 0};
    main->CalcCornerPoints();

    const auto without = Capture([&] { walldraw::DrawRoofOverstand(*main, kRender, 0); });
    const auto with = Capture([&] { walldraw::DrawRoofOverstand(*main, kRender, 1); });
    ASSERT_EQ(without.size(), 10u);
    ASSERT_EQ(with.size(), 12u);  // one closing quad
    // It reaches both gable apexes, raised by the slab.
    EXPECT_TRUE(Touches(with, {0, 5, 5.2}));
    EXPECT_TRUE(Touches(with, {10, 5, 5.2}));
    EXPECT_FALSE(Touches(without, {0, 5, 5.2}));

    // With a flat neighbour on one side the piece closes towards the other
    // only; with the angle of a wall folded back there is none.
    east->m_facadePoints[1].y = 3.0;  // east gable's first edge now flat
    // Lowering the east apex from 5 to 3 leaves the west gable as the one slope to close against.
    // The count stays at 12, because there is still one closing quad, but it now has to reach the
    // west apex.
    const auto oneSide = Capture([&] { walldraw::DrawRoofOverstand(*main, kRender, 1); });
    ASSERT_EQ(oneSide.size(), 12u);
    EXPECT_TRUE(Touches(oneSide, {0, 5, 5.2}));
    east->m_facadePoints[1].y = 5.0;
    // Both sides are ruled out together, the east one by its turned normal and the west one by its
    // lowered apex. If either still qualified, its closing quad would remain, as in the one-sided
    // case above.
    east->m_normal = {-1, 0, 0};
    west->m_facadePoints[1].y = 3.0;
    EXPECT_EQ(Capture([&] { walldraw::DrawRoofOverstand(*main, kRender, 1); }).size(), 10u);
}

// A setting of 1 takes the band down to the ground at z = 0, where it needs no underside: 4 quads,
// 8 triangles. With 500 it hangs 500 mm below the base, from z = 2 to 1.5, and the underside
// shows: 5 quads, 10 triangles.
TEST_F(WallGlTest, GroundBandReachesTheGroundOrHangsBelow) {
    const struct {
        uint32_t setting;
        double lowest;
        std::size_t triangles;
    } cases[] = {
        {1, 0.0, 2 * (1 + 1 + 2)},  // top, front, two end sides; no underside
        {500, 1.5, 2 * (1 + 1 + 1 + 2)},
    };
    for (const auto& c : cases) {
        g_GLSettings.m_wall.wallGroundOverstand = c.setting;
        auto w = FlatWall({Rect(0, 0, 10, 3)}, {0, 0, 2});  // standing 2 m up
        const auto band = Capture([&] { walldraw::DrawGroundOverstand(*w, kRender); });
        EXPECT_EQ(band.size(), c.triangles) << c.setting;
        const auto box = Extent(band);
        EXPECT_NEAR(box.min[2], c.lowest, 1e-3) << c.setting;
        EXPECT_NEAR(box.max[2], 2.0, 1e-3);
        EXPECT_NEAR(box.min[1], -2.0, 1e-3);  // the front offset
    }
    // A wall on the ground has no band.
    auto low = FlatWall({Rect(0, 0, 10, 3)});
    // The setting is still 500 from the last case, so it is the wall's height and not the setting
    // that suppresses the band.
    EXPECT_TRUE(Capture([&] { walldraw::DrawGroundOverstand(*low, kRender); }).empty());
}

// The open end towards m_prevWall contributes one line and the one towards m_nextWall two, which
// gives 3, 2, 1 and 0 for the four combinations. The neighbour is never given a contour, as its
// presence alone decides.
TEST_F(WallGlTest, EndEdgesOnlyWhereNoWallJoins) {
    auto w = FlatWall({Rect(0, 0, 10, 3)});
    c_FlatWall other(2, nullptr);
    const struct {
        c_Wall* prev;
        c_Wall* next;
        std::size_t lines;
    } cases[] = {
        {nullptr, nullptr, 3}, {&other, nullptr, 2}, {nullptr, &other, 1}, {&other, &other, 0}};
    for (const auto& c : cases) {
        w->m_prevWall = c.prev;
        w->m_nextWall = c.next;
        const auto drawn = Capture([&] { walldraw::DrawEndEdges(*w, kRender); });
        EXPECT_EQ(drawn.size(), c.lines);
        for (const Drawn& d : drawn) {
            ASSERT_EQ(d.points.size(), 2u);
            // Each line has to cross the wall from front to back, so its ends differ in y by the
            // thickness.
            EXPECT_NEAR(std::fabs(d.points[1][1] - d.points[0][1]), kThickness, 1e-3);
        }
    }
}

TEST_F(WallGlTest, OutlinesAndNormal) {
    auto w = WindowWall();
    const auto front = Capture([&] { walldraw::DrawFrontOutline(*w, kRender); });
    const auto back = Capture([&] { walldraw::DrawBackOutline(*w, kRender); });
    EXPECT_EQ(front.size(), 8u);  // four edges a contour
    EXPECT_EQ(back.size(), 8u);
    EXPECT_NEAR(Extent(back).min[1], kThickness, 1e-3);

    // The normal is one line, 1 m long, from the middle of the outline towards -y. That middle
    // lies inside the window, so the starting point does not depend on there being wall material.
    const auto normal = Capture([&] { walldraw::DrawNormal(*w); });
    ASSERT_EQ(normal.size(), 1u);
    EXPECT_TRUE(Touches(normal, {5, 0, 1.5}));  // the outline's middle
    EXPECT_TRUE(Touches(normal, {5, -1, 1.5}));
}

TEST_F(WallGlTest, SelectedEdgeInItsOwnColour) {
    auto w = FlatWall({Rect(0, 0, 10, 3)});
    const uint8_t plain[4] = {0, 0, 255, 255};
    const uint8_t picked[4] = {255, 0, 0, 255};
    // The selected edge is counted from 1, so 2 means the second segment drawn, k == 1. Red tells
    // the colours apart: it is 255 in the picked colour and 0 in the plain one.
    const auto drawn = Capture([&] { walldraw::DrawForPicking(*w, kRender, 2, plain, picked); });
    ASSERT_EQ(drawn.size(), 4u);
    for (std::size_t k = 0; k < drawn.size(); ++k) {
        EXPECT_EQ(drawn[k].colors[0][0], k == 1 ? 1.0f : 0.0f) << k;  // edge 2 starts at point 1
    }
    // Without colours: one loop.
    EXPECT_EQ(Capture([&] { walldraw::DrawForPicking(*w, kRender, 2, plain, nullptr); }).size(),
              4u);
}

// Looks at the wall's front (along +y) with x to the right and z up.
void FrontView(double x0, double x1, double z0, double z1) {
    // The turn by -90 degrees about x sends model z to the screen's y and model y into the depth.
    // The range of 50 either way keeps the wall from being clipped.
    glViewport(0, 0, 256, 256);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(x0, x1, z0, z1, -50, 50);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(-90, 1, 0, 0);
}

TEST_F(WallGlTest, PicksNameEdgesAndCorners) {
    auto w = FlatWall({Rect(0, 0, 10, 3)});
    FrontView(-1, 11, -1, 4);
    // Picks with a 5 x 5 pixel window around a point of the wall's front plane. ProjectToWindow
    // works with the current matrices, so FrontView has to run first, and the glOrtho bounds in
    // the callback must equal those given to FrontView or the window would land elsewhere on the
    // wall.
    auto pick = [&](double x, double z) {
        const auto at = platform::ProjectToWindow(x, 0, z);
        return platform::PickAt(
            (*at)[0], (*at)[1], 5, 5, [] { glOrtho(-1, 11, -1, 4, -50, 50); },
            [&] { walldraw::DrawForPicking(*w, walldraw::kSelect, 0, nullptr, nullptr); });
    };
    // After the contour update point 0 is the top-left corner, and the
    // outline runs clockwise: (0,3), (10,3), (10,0), (0,0).
    const auto edge = pick(5, 3);
    ASSERT_EQ(edge.hits.size(), 1u);
    const walldraw::WallPick top = walldraw::DecodeWallPick(edge.hits[0].names);
    EXPECT_EQ(top.kind, walldraw::WallPick::kEdge);
    EXPECT_EQ(top.index, 0);

    const auto corner = pick(10, 0);  // point 2, where edges 1 and 2 meet
    bool point = false;
    // A corner pick also hits the edges that end there, so the hits are sorted by kind. The point
    // must be among them, and an edge is accepted if it is one of the two meeting at point 2.
    for (const auto& hit : corner.hits) {
        const walldraw::WallPick p = walldraw::DecodeWallPick(hit.names);
        if (p.kind == walldraw::WallPick::kPoint) {
            point = true;
            // Point 2 carries the name 3 twice, one more than its index.
            EXPECT_EQ(hit.names, (std::vector<uint32_t>{3, 3}));
        } else {
            EXPECT_TRUE(p.index == 1 || p.index == 2) << p.index;
        }
    }
    EXPECT_TRUE(point);
    EXPECT_TRUE(pick(5, 1.5).hits.empty());  // the middle of the face is no edge

    // Name lists that fit neither an edge nor a point decode to kNone: an empty one, a single 0
    // and one with three names.
    EXPECT_EQ(walldraw::DecodeWallPick({}).kind, walldraw::WallPick::kNone);
    EXPECT_EQ(walldraw::DecodeWallPick({0}).kind, walldraw::WallPick::kNone);
    EXPECT_EQ(walldraw::DecodeWallPick({1, 2, 3}).kind, walldraw::WallPick::kNone);
}

TEST_F(WallGlTest, FacePixelsAndTheRoofInItsColour) {
    auto w = WindowWall();
    for (auto& o : w->m_roofOutstanding) o = {0.5, 0.0, 0, 0};
    w->CalcCornerPoints();
    FrontView(-1, 11, -1, 4);
    // The wall takes the current colour, green, while the roof slab sets its own. A pixel's green
    // value therefore shows wall and its red value shows roof, against the black background.
    const auto draw = [&](bool roof) {
        g_GLSettings.m_wall.wallShowRoofOverstand = roof;
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3ub(0, 255, 0);
        walldraw::DrawFaces(*w, kRender);
    };
    using gltest::PixelAt;
    draw(true);
    EXPECT_EQ(PixelAt(2, 0, 1.5)[1], 255);       // wall
    EXPECT_EQ(PixelAt(5, 0, 1.5)[1], 0);         // window
    EXPECT_NEAR(PixelAt(5, 0, 3.1)[0], 128, 1);  // roof slab, 0.5 red
    draw(false);
    EXPECT_EQ(PixelAt(5, 0, 3.1)[0], 0);

    // A moved wall is tessellated again where it now stands.
    w->Translate(0, 0, -0.5);
    // Translate alone precedes this drawing, without Prepare. The top edge has moved from z = 3 to
    // 2.5, so 2.8 is now background and 2.3 still wall.
    draw(false);
    EXPECT_EQ(PixelAt(2, 0, 2.8)[1], 0);
    EXPECT_EQ(PixelAt(2, 0, 2.3)[1], 255);
}

TEST_F(WallGlTest, TextureBoxStretchedOverTheFacade) {
    // Four texels: red, green / blue, white (rows from the bottom).
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minification filter needs mipmaps, and with level 0 alone the texture would be
    // incomplete and not applied. Nearest filtering also keeps texel colours unmixed, so the
    // probes can compare them exactly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glEnable(GL_TEXTURE_2D);
    // Replacing instead of modulating keeps the current colour out of the result.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);

    // A list that binds it, the other way of naming a texture.
    const GLuint binder = glGenLists(1);
    glNewList(binder, GL_COMPILE);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEndList();
    // Unbinds the texture, so the first case shows it only if DrawTextured binds it itself.
    glBindTexture(GL_TEXTURE_2D, 0);

    auto w = FlatWall({Rect(0, 0, 10, 4)});
    FrontView(-1, 11, -1, 5);
    using Rgb = std::array<uint8_t, 3>;
    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};
    const struct {
        const char* name;
        // With 0 the texture box is stretched once over the facade, otherwise this is the length
        // of one repeat. At scale 2 the probe (4.5, 2.5) gives 2.25 and 1.25, whose fractions of
        // 0.25 fall in the red texel.
        double scale;
        // The part of the texture to use. With a maximum of 0.5 the probe (7.5, 3) on the 10 x 4
        // wall maps to 0.75 x 0.5 = 0.375 both ways, still inside the red texel.
        t_Point tmin, tmax;
        bool bind;
        std::vector<std::pair<std::array<double, 2>, Rgb>> probes;  // facade x, y
    } cases[] = {
        {"whole box",
         0,
         {0, 0, 0},
         {1, 1, 1},
         true,
         {{{2.5, 1}, red}, {{7.5, 1}, green}, {{2.5, 3}, blue}, {{7.5, 3}, white}}},
        {"through its list", 0, {0, 0, 0}, {1, 1, 1}, false, {{{2.5, 1}, red}, {{7.5, 3}, white}}},
        {"lower left texel only",
         0,
         {0, 0, 0},
         {0.5, 0.5, 1},
         true,
         {{{2.5, 1}, red}, {{7.5, 3}, red}}},
        {"repeated every 2 m",
         2,
         {0, 0, 0},
         {1, 1, 1},
         true,
         {{{0.5, 0.5}, red}, {{1.5, 0.5}, green}, {{0.5, 1.5}, blue}, {{4.5, 2.5}, red}}},
    };
    for (const auto& c : cases) {
        w->m_textureMin = c.tmin;
        w->m_textureMax = c.tmax;
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The same argument carries either a texture name or the name of a display list that binds
        // one, and the flag after it says which.
        walldraw::DrawTextured(*w, c.bind ? texture : binder, c.bind, c.scale);
        for (const auto& [at, colour] : c.probes) {
            const auto px = gltest::PixelAt(at[0], 0, at[1]);
            EXPECT_EQ((Rgb{px[0], px[1], px[2]}), colour)
                << c.name << " at " << at[0] << ", " << at[1];
        }
    }
    glDisable(GL_TEXTURE_2D);
}

}  // namespace
