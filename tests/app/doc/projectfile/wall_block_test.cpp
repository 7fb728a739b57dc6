/*
 * Checks that a wall keeps its content on the way between an object in memory and its text block
 * in a project file. The writer tests build walls by hand, turn them into text with Text and
 * compare that with golden files. The reader tests hand text to ReadWallBlock, mostly through
 * Read, and look at the walls it leaves in a VectorWallStore. Some tests chain both directions and
 * demand identical text, and the last ones feed the reader odd, cut-off or oversized blocks.
 * Stores are local to a test, so slots taken in one test do not affect another.
 */
#include "app/doc/projectfile/wall_block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/model/circular_wall.h"
#include "projectfile_test_support.h"
#include "tests/app/model/wall_test_support.h"

namespace {

using pftest::Golden;
using pftest::Start;
using pftest::VectorWallStore;

// Keeps the three arrays parallel: one index stands for the same corner in world points, facade
// points and overhangs. A corner given without overhangs gets an entry of four zeros rather than
// none, otherwise later overhangs would slide to the wrong corner.
void AddPoint(c_Wall& w, const t_Point& world, const t_Point& facade,
              RoofOutstanding over = {0, 0, 0, 0}) {
    w.m_worldPoints.Append(world);
    w.m_facadePoints.Append(facade);
    w.m_roofOutstanding.Append(over);
}

// The straight wall of the golden file: a 4 m by 3 m facade in the plane
// y = -5 facing -y, with a window.
std::unique_ptr<c_FlatWall> StraightWall() {
    auto w = std::make_unique<c_FlatWall>(3, nullptr);
    w->m_rotate = {270, 0, 0};
    w->m_move = {-2, 0, -5};
    w->m_layer = 2;
    w->m_thickness = 0.365f;
    w->m_scaffold = 0;
    w->m_name = "Nordseite";
    w->m_textureFileName = "photos/north.png";
    w->m_textureVertices = {{0, 0, 0}, {1, 0.5, 0}};
    w->m_normal = {0, -1, 0};
    // Contours own consecutive runs of the point arrays by their count. The first four points
    // added below are the outline, the next four the window, so the order of the AddPoint calls
    // matters.
    w->m_contours.Append(ContourData{4, 0, 0, 0.0});
    w->m_contours.Append(ContourData{4, 1, 1, 0.12});
    // World x is facade x + 2, world z is facade y, and world y stays at -5. The facade corner
    // (4,3) therefore becomes (6,-5,3).
    AddPoint(*w, {2, -5, 3}, {0, 3, 0}, {0.5, 0, 0, 0.25});
    AddPoint(*w, {6, -5, 3}, {4, 3, 0});
    AddPoint(*w, {6, -5, 0}, {4, 0, 0});
    // Uses the two overhang fields that the first corner leaves at 0, one of them negative, so
    // swapped fields or a lost sign would show.
    AddPoint(*w, {2, -5, 0}, {0, 0, 0}, {0, -0.1, 0.3, 0});
    AddPoint(*w, {3, -5, 2}, {1, 2, 0});
    AddPoint(*w, {4, -5, 2}, {2, 2, 0});
    AddPoint(*w, {4, -5, 1}, {2, 1, 0});
    AddPoint(*w, {3, -5, 1}, {1, 1, 0});
    return w;
}

// A circular wall with a single contour, its points given along the unrolled facade.
std::unique_ptr<c_CircWall> CircularWall() {
    auto w = std::make_unique<c_CircWall>(5, nullptr);
    // The placement as the wall derives it from its normal: right angles in
    // single-precision degrees (360 - 89.9999975).
    w->m_rotate = {360.0 - std::acos(0.0) * kRadToDegF, 0, 0};
    w->m_move = {-2, 0, -5};
    w->m_layer = 1;
    w->m_thickness = 0.24f;
    w->m_dormerOffset = 0.5f;
    w->m_name = "Turm";  // circular walls carry no name in the file
    w->m_normal = {0, -1, 0};
    w->m_centreX = 4;
    w->m_centreY = -1;
    w->m_radius = 4;
    // In radians, three quarters of a turn. Reading the golden file back gives 4.712389, so the
    // text carries fewer digits than this.
    w->m_startAngle = 4.71238898038469;
    w->m_contours.Append(ContourData{4, 0, 0, 0.0});
    AddPoint(*w, {2, -5, 3}, {0, 3, 0}, {0.4, 0, 0, 0});
    // 6.283 is the arc length of a quarter turn at radius 4 (4 * 1.5708). World x is 2 + 6.283 =
    // 8.283: the points lie in the flat plane y = -5, not on the arc.
    AddPoint(*w, {8.283, -5, 3}, {6.283, 3, 0});
    AddPoint(*w, {8.283, -5, 0}, {6.283, 0, 0});
    AddPoint(*w, {2, -5, 0}, {0, 0, 0});
    return w;
}

// The string starts out filled, so the comparisons also prove that WriteWallProjectText replaces
// its content instead of appending, even for a wall that produces no text.
std::string Text(const c_Wall& w, int level = 0) {
    std::string text = "left over";
    WriteWallProjectText(w, text, level);
    return text;
}

// Reads the wall blocks of `text` into `store`; the number of errors.
int Read(const std::string& text, VectorWallStore& store, bool presettings = false) {
    // Blocks may follow one another directly. The loop goes on as long as the current token is the
    // word "wall", so each block has to leave the token after its closing part as the current one.
    auto lex = Start(text);
    while (lex->Token() == c_Token::SY_IDENT && lex->TextValue() == "wall") {
        ReadWallBlock(*lex, nullptr, &store, presettings);
    }
    // The loop simply stops at a token it does not know. Without this check, a block that ended
    // too early and left tokens over would go unnoticed.
    EXPECT_EQ(lex->Token(), c_Token::SY_EOF) << text;
    return int(lex->errors.size());
}

// The written block ends without a line break while the golden text has one, hence the appended
// newline.
TEST(WallBlockWriter, StraightWall) {
    EXPECT_EQ(Text(*StraightWall()) + "\n", Golden("wall_straight.txt"));
}

TEST(WallBlockWriter, CircularWall) {
    EXPECT_EQ(Text(*CircularWall()) + "\n", Golden("wall_circle.txt"));
}

TEST(WallBlockWriter, IndentsEveryLineByTheLevel) {
    const std::string flat = Text(*StraightWall());
    const std::string indented = Text(*StraightWall(), 2);
    // Every line gains four blanks, except the texture vertices, which start
    // their lines; the blanks that end the texture lines grow too.
    auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        std::size_t start = 0;
        while (start <= text.size()) {
            // Without a further newline, find returns npos and min turns it into the text size.
            // The last line is still taken, and start then becomes size + 1, which ends the loop.
            const std::size_t end = std::min(text.find('\n', start), text.size());
            std::string line = text.substr(start, end - start);
            while (!line.empty() && line.back() == ' ') line.pop_back();
            out.push_back(line);
            start = end + 1;
        }
        return out;
    };
    const auto a = lines(flat);
    const auto b = lines(indented);
    // Has to stop the test on a mismatch, since the loop below indexes both lists with the same i.
    ASSERT_EQ(a.size(), b.size());
    auto noBlanks = [](std::string s) {
        std::erase(s, ' ');
        return s;
    };
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Lines that begin with "(" hold texture vertices. Their spacing follows its own rule, so
        // only their content is compared.
        if (a[i].rfind("(", 0) == 0) {
            EXPECT_EQ(noBlanks(b[i]), noBlanks(a[i]));
        } else {
            // Two blanks per level, so level 2 shifts the line by four.
            EXPECT_EQ(b[i], "    " + a[i]);
        }
    }
    EXPECT_EQ(Text(*StraightWall(), 500), Text(*StraightWall(), 126)) << "levels stop at 126";
}

TEST(WallBlockWriter, EmptyWallsAndTheDefaultName) {
    c_FlatWall empty(4, nullptr);
    EXPECT_EQ(Text(empty), "");
    empty.m_worldPoints.Append({0, 0, 0});
    EXPECT_EQ(Text(empty), "") << "points without contour records";

    auto w = StraightWall();
    // The default name is "S. #" followed by the wall number. Leaving it out loses nothing,
    // because the reader puts it back: the circular golden wall comes back as "S. #5".
    w->m_name = "S. #3";  // the default name of wall 3 is not written
    // The line break and indent belong to the pattern, since a bare "Name=" would also be found
    // inside "TextureFileName=".
    EXPECT_EQ(Text(*w).find("\n  Name="), std::string::npos);
    w->m_name = "3";  // the number alone is a name of its own
    EXPECT_NE(Text(*w).find("\n  Name=\"3\";\n"), std::string::npos);
}

TEST(WallBlockWriter, ContourCountsThatDoNotMatchThePoints) {
    auto w = StraightWall();
    // The first contour now covers none of the 8 points, so the second starts at point 0. Its
    // count of 99 is cut to the 8 points there are, which gives one contour with all of them.
    w->m_contours[0].count = 0;   // a contour without points is left out
    w->m_contours[1].count = 99;  // a count beyond the points stops at the last
    const std::string text = Text(*w);
    // The first and the last occurrence being the same means there is no second contour.
    EXPECT_EQ(text.find("contour {"), text.rfind("contour {"));
    std::size_t points = 0;
    for (std::size_t p = text.find("    v("); p != std::string::npos;
         p = text.find("    v(", p + 1)) {
        ++points;
    }
    EXPECT_EQ(points, 8u);
}

TEST(WallBlockReader, ReadsTheStraightGolden) {
    VectorWallStore store;
    ASSERT_EQ(Read(Golden("wall_straight.txt"), store), 0);
    const c_Wall* w = store.At(3);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->m_kind, c_Wall::kStraightKind);
    EXPECT_EQ(w->m_name, "Nordseite");
    EXPECT_EQ(w->m_layer, 2);
    EXPECT_FLOAT_EQ(w->m_thickness, 0.365f);
    EXPECT_EQ(w->m_scaffold, 0);
    EXPECT_EQ(w->m_textureFileName, "photos/north.png");
    // Follows from the file name: HeadItemsInAnyOrder reads an empty name and expects 0 here.
    EXPECT_EQ(w->m_hasTexture, 1);
    ASSERT_EQ(w->m_textureVertices.size(), 2u);
    EXPECT_EQ(w->m_textureVertices[1], t_Point(1, 0.5, 0));
    // The bounds are the largest and smallest coordinates of the two vertices (0,0,0) and
    // (1,0.5,0). StraightWall does not set them.
    EXPECT_EQ(w->m_textureMax, t_Point(1, 0.5, 0));
    EXPECT_EQ(w->m_textureMin, t_Point(0, 0, 0));
    ASSERT_EQ(w->ContourCount(), 2u);
    EXPECT_EQ(w->m_contours[0].count, 4);
    EXPECT_EQ(w->m_contours[1].tolerantOff, 1);
    EXPECT_EQ(w->m_contours[1].scaffoldOff, 1);
    EXPECT_DOUBLE_EQ(w->m_contours[1].depth, 0.12);
    ASSERT_EQ(w->PointCount(), 8u);
    EXPECT_EQ(w->m_worldPoints[0], t_Point(2, -5, 3));
    EXPECT_EQ(w->m_facadePoints[0], t_Point(0, 3, 0));
    // Point indices run on across contours: 5 is the second corner of the window.
    EXPECT_EQ(w->m_facadePoints[5], t_Point(2, 2, 0));
    EXPECT_DOUBLE_EQ(w->m_roofOutstanding[0].db, 0.5);
    EXPECT_DOUBLE_EQ(w->m_roofOutstanding[0].r, 0.25);
    EXPECT_DOUBLE_EQ(w->m_roofOutstanding[3].dh, -0.1);
    EXPECT_DOUBLE_EQ(w->m_roofOutstanding[3].l, 0.3);
    // The placement is derived from the normal in single-precision degrees.
    EXPECT_NEAR(w->m_rotate.x, 270.0, 1e-5);
    EXPECT_EQ(w->m_move, t_Point(-2, 0, -5));
}

TEST(WallBlockReader, ReadsTheCircularGoldenThroughItsStartPlacement) {
    VectorWallStore store;
    ASSERT_EQ(Read(Golden("wall_circle.txt"), store), 0);
    // The cast gives null for an empty slot as well as for a wall of another type, so the next
    // line checks both at once.
    const auto* w = dynamic_cast<const c_CircWall*>(store.At(5));
    ASSERT_NE(w, nullptr);
    // The name "Turm" is not in the text, so the wall gets the default name made from its number.
    EXPECT_EQ(w->m_name, "S. #5");
    EXPECT_DOUBLE_EQ(w->m_centreX, 4.0);
    EXPECT_DOUBLE_EQ(w->m_radius, 4.0);
    EXPECT_DOUBLE_EQ(w->m_startAngle, 4.712389);
    EXPECT_FLOAT_EQ(w->m_dormerOffset, 0.5f);
    ASSERT_EQ(w->PointCount(), 4u);
    // "side" points are facade points with z 0, placed by the start clause.
    EXPECT_EQ(w->m_facadePoints[1], t_Point(6.283, 3, 0));
    EXPECT_EQ(w->m_worldPoints[1], t_Point(8.283, -5, 3));
    EXPECT_DOUBLE_EQ(w->m_roofOutstanding[0].db, 0.4);
}

// Starts from the golden text, reads it and writes it again. Comparing text rather than fields
// with tolerances catches a last digit that changes on the way.
TEST(WallBlockReader, WriteReadWriteIsExact) {
    for (const char* golden : {"wall_straight.txt", "wall_circle.txt"}) {
        VectorWallStore store;
        ASSERT_EQ(Read(Golden(golden), store), 0);
        ASSERT_EQ(store.InOrder().size(), 1u);
        EXPECT_EQ(Text(*store.InOrder()[0]) + "\n", Golden(golden)) << golden;
    }
}

// Walls as the document holds them once their placement has been derived
// from their normal again after their points were rounded to millimetres
// (the first derivation rounds the world points, so a diagonal wall's facade
// points move by a fraction of a millimetre once more): a diagonal straight
// wall whose normal has more than three decimals, and a circular wall placed
// at an angle above 180 degrees.
TEST(WallBlockReader, SettledWallsReadBackExactlyCycleAfterCycle) {
    const t_Point diagonal(0.316227766016838, -0.948683298050514, 0);  // 1:3
    auto straight = std::make_unique<c_FlatWall>(1, nullptr);
    walltest::Build(*straight, diagonal, {12.5, -3.25, 0},
                    {walltest::Rect(0, 0, 17.3, 6.5), walltest::Rect(2, 1, 3.2, 2.4)});
    auto circle = std::make_unique<c_CircWall>(2, nullptr);
    walltest::Build(*circle, t_Point(-0.6, -0.8, 0), {40, 25, 0}, {walltest::Rect(0, 0, 9.4, 7)});
    circle->m_centreX = 30.1234567;
    circle->m_centreY = 12.5;
    circle->m_radius = 14.75;
    circle->m_startAngle = 4.3;
    // This is the repeated derivation described above. It must run before the first text is taken,
    // otherwise the small shift of the facade points could show up as a difference in cycle 0.
    straight->CalcPlacementFromNormal();
    circle->CalcPlacementFromNormal();
    for (const c_Wall* wall :
         {static_cast<const c_Wall*>(straight.get()), static_cast<const c_Wall*>(circle.get())}) {
        const std::string first = Text(*wall);
        std::string text = first;
        // Each cycle reads the text the previous one wrote, so a tiny drift per pass would add up
        // instead of staying hidden.
        for (int cycle = 0; cycle < 5; ++cycle) {
            VectorWallStore store;
            ASSERT_EQ(Read(text, store), 0);
            ASSERT_EQ(store.InOrder().size(), 1u);
            text = Text(*store.InOrder()[0]);
            EXPECT_EQ(text, first) << "cycle " << cycle;
        }
    }
    // Three decimals would turn the diagonal wall's plane: its normal is
    // written exactly.
    EXPECT_NE(Text(*straight).find("normal(0.316227766016838,-0.948683298050514,0.000);"),
              std::string::npos)
        << Text(*straight);
}

TEST(WallBlockReader, StartClauseOfFourOrSixNumbers) {
    // Four numbers: move (a, b, c) and rotate (90, 0, d).
    VectorWallStore four;
    VectorWallStore six;
    // The side points have only facade x and y. Their world position comes from the start clause,
    // which is what the two spellings are compared by.
    const std::string points = "{ normal(0.707,0.707,0); side(0,0); side(2,0); side(2,3); };";
    ASSERT_EQ(Read("wall (1) circle start(1, 2, 3, 45)" + points, four), 0);
    ASSERT_EQ(Read("wall (1) circle start(1, 2, 3, 90, 0, 45)" + points, six), 0);
    // Builds the expected placement directly from move and angles, without going through the
    // reader, and transforms the facade points with it.
    c_CircWall reference(1, nullptr);
    reference.m_move = {1, 2, 3};
    reference.m_rotate = {90, 0, 45};
    reference.CalcPlacementFromAngles();
    const t_Point facade[] = {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}};
    for (const VectorWallStore* store : {&four, &six}) {
        const c_Wall* w = store->At(1);
        ASSERT_NE(w, nullptr);
        for (uint32_t i = 0; i < 3; ++i) {
            const t_Point world = facade[i].Transform(reference.m_facadeToWorld);
            // World points are rounded to millimetres, so they may be up to 0.0005 off the exact
            // transform; 0.0006 leaves a little room.
            EXPECT_NEAR(w->m_worldPoints[i].x, world.x, 0.0006) << i;
            EXPECT_NEAR(w->m_worldPoints[i].y, world.y, 0.0006) << i;
            EXPECT_NEAR(w->m_worldPoints[i].z, world.z, 0.0006) << i;
        }
    }
    // Both forms describe the same placement and pass through the same rounding, so here the
    // points must match exactly.
    EXPECT_EQ(four.At(1)->m_worldPoints[2], six.At(1)->m_worldPoints[2]);
}

TEST(WallBlockReader, PointEntries) {
    // The expected values describe the first point of the block. The other two bring each block to
    // the three points checked below.
    struct Case {
        const char* block;
        t_Point world;
        RoofOutstanding over;
    };
    const Case cases[] = {
        // Two numbers: z and every overhang 0.
        {"wall (1) { normal(0,-1,0); v(1,2); v(4,2); v(4,2,3); };", {1, 2, 0}, {0, 0, 0, 0}},
        {"wall (1) { normal(0,-1,0); vertex(1,2,5,db 1,dh 2,l 3,r 4); v(4,2); v(4,2,3); };",
         {1, 2, 5},
         {1, 2, 3, 4}},
        // Overhangs right after y, an unknown pair read and dropped.
        {"wall (1) { normal(0,-1,0); v(1,2,db 0.5,xx 9,r 1); v(4,2); v(4,2,3); };",
         {1, 2, 0},
         {0.5, 0, 0, 1}},
        // "n" sets the normal; other names are read and dropped.
        {"wall (1) { n(0,-1,0); foo(7,7); v(1,2); v(4,2); v(4,2,3); };", {1, 2, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        VectorWallStore store;
        ASSERT_EQ(Read(c.block, store), 0) << c.block;
        const c_Wall* w = store.At(1);
        ASSERT_NE(w, nullptr) << c.block;
        ASSERT_EQ(w->PointCount(), 3u) << c.block;
        EXPECT_EQ(w->m_worldPoints[0], c.world) << c.block;
        EXPECT_EQ(w->m_normal, t_Point(0, -1, 0)) << c.block;
        const RoofOutstanding& o = w->m_roofOutstanding[0];
        EXPECT_EQ(o.db, c.over.db) << c.block;
        EXPECT_EQ(o.dh, c.over.dh) << c.block;
        EXPECT_EQ(o.l, c.over.l) << c.block;
        EXPECT_EQ(o.r, c.over.r) << c.block;
        EXPECT_EQ(w->ContourCount(), 1u) << "entries without a contour go to the first one";
    }
}

TEST(WallBlockReader, ZeroNormalIsTakenFromTheFirstPoints) {
    VectorWallStore store;
    ASSERT_EQ(
        Read("wall (2) { normal(0,0,0); contour { v(0,0,3); v(4,0,3); v(4,0,0); }; };", store), 0);
    const c_Wall* w = store.At(2);
    ASSERT_NE(w, nullptr);
    // (p1 - p0) x (p2 - p0) = (4,0,0) x (4,0,-3) = (0,12,0).
    EXPECT_NEAR(w->m_normal.x, 0.0, 1e-12);
    // The cross product (0,12,0) is brought to length 1, hence 1 rather than 12.
    EXPECT_NEAR(w->m_normal.y, 1.0, 1e-12);
    EXPECT_NEAR(w->m_normal.z, 0.0, 1e-12);
}

TEST(WallBlockReader, NumbersSlotsAndPresettings) {
    VectorWallStore store;
    const std::string block = "{ normal(0,-1,0); v(0,0,3); v(4,0,3); v(4,0,0); };";
    // Number 3 is taken first, so the two blocks without a number get 1 and then 2.
    ASSERT_EQ(Read("wall (3) " + block + " wall " + block + " wall " + block, store), 0);
    // Without a number: the lowest free slot from 1 up.
    EXPECT_NE(store.At(3), nullptr);
    EXPECT_NE(store.At(1), nullptr);
    EXPECT_NE(store.At(2), nullptr);
    EXPECT_EQ(store.At(2)->m_number, 2);

    // A second block numbered 3 is read and discarded; so is 10001.
    ASSERT_EQ(Read("wall (3) { Name=\"second\"; normal(0,-1,0); v(0,0,3); v(4,0,3); v(4,0,0); };"
                   "wall (10001) " +
                       block,
                   store),
              0);
    // The earlier wall stays in its slot; a duplicate number does not replace it.
    EXPECT_NE(store.At(3)->m_name, "second");
    EXPECT_EQ(store.walls.size(), 4u);

    VectorWallStore untouched;
    // With presettings set, the block is still read to its end without an error, as Read checks,
    // but no wall reaches the store.
    ASSERT_EQ(Read("wall (7) " + block, untouched, true), 0);
    EXPECT_TRUE(untouched.walls.empty());
}

TEST(WallBlockReader, HeadItemsInAnyOrder) {
    VectorWallStore store;
    // Layer and Scaffold occur twice and the later one wins: 4 then 5, on then off. A name in
    // single quotes may contain a double quote. Center and Radius are accepted without an error
    // although the block lacks the word circle.
    ASSERT_EQ(Read("wall (1) { Layer=4; normal(0,-1); Scaffold on; Thickness=0.5; Name='x\"y';"
                   " Center(1,2,3); Radius=3; DormerOffset=0.25; Scaffold off; Layer=5;"
                   " TextureFileName=\"\"; contour { Depth=0.2; v(0,0,3); v(4,0,3); v(4,0,0); };"
                   " };",
                   store),
              0);
    const c_Wall* w = store.At(1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->m_layer, 5);
    EXPECT_EQ(w->m_scaffold, 0);
    EXPECT_FLOAT_EQ(w->m_thickness, 0.5f);
    EXPECT_FLOAT_EQ(w->m_dormerOffset, 0.25f);
    EXPECT_EQ(w->m_name, "x\"y");
    EXPECT_EQ(w->m_hasTexture, 0);
    EXPECT_DOUBLE_EQ(w->m_contours[0].depth, 0.2);
}

TEST(WallBlockReader, TextureListStopsAtTheFirstFaultyEntry) {
    VectorWallStore store;
    auto lex = Start(
        "wall (1) { TextureVerteces { (0,0,5), (1,2,7), (3,x,1), (4,4,4) }; normal(0,-1,0); };");
    // Called directly rather than through Read, which would also demand that the text is used up
    // after the faulty entry.
    ReadWallBlock(*lex, nullptr, &store, false);
    ASSERT_FALSE(lex->errors.empty());
    const c_Wall* w = store.At(1);
    ASSERT_NE(w, nullptr) << "a wall with an error is still kept";
    // The entry (3,x,1) ends the list. The two entries before it stay, and (4,4,4) is not taken
    // although it is well formed.
    ASSERT_EQ(w->m_textureVertices.size(), 2u);
    EXPECT_EQ(w->m_textureVertices[0], t_Point(0, 0, 0)) << "the third value is dropped";
    EXPECT_EQ(w->m_textureVertices[1], t_Point(1, 2, 0));
}

TEST(WallBlockReader, DamagedBlocksEndWithoutLooping) {
    const char* texts[] = {
        "wall (1) { contour { v(1,2); 5",
        "wall (1) { contour { v(1,2); }",
        "wall (1) { contour { contour { v(1,2 ",
        "wall (1) { Name=5; }",
        "wall (1) x",
        "wall (",
        "wall (1) circle start(1,2",
    };
    // Coming back at all is half of the test: a reader that waits for a closing brace beyond the
    // end of the text would hang here. Each text must also leave at least one error.
    for (const char* text : texts) {
        VectorWallStore store;
        auto lex = Start(text, 3);
        ReadWallBlock(*lex, nullptr, &store, false);
        EXPECT_FALSE(lex->errors.empty()) << text;
    }
}

TEST(WallBlockReader, MorePointsThanAContourHoldsIsAnError) {
    std::string text = "wall (1) { normal(0,-1,0); contour {";
    // One point more than 32767, the largest value of a signed 16-bit integer.
    for (int i = 0; i < 32768; ++i) text += "v(" + std::to_string(i) + ",0,1);";
    text += "}; };";
    VectorWallStore store;
    auto lex = Start(text);
    ReadWallBlock(*lex, nullptr, &store, false);
    // The surplus point gives a single error. The wall is kept with its count at the limit, and
    // reading goes on to the end of the text.
    ASSERT_EQ(lex->errors.size(), 1u);
    EXPECT_EQ(lex->errors[0].substr(0, 2), "6@");
    ASSERT_NE(store.At(1), nullptr);
    EXPECT_EQ(store.At(1)->m_contours[0].count, 32767);
    EXPECT_EQ(lex->Token(), c_Token::SY_EOF);
}

}  // namespace
