/*
 * Checks the reading of GL selection and feedback buffers, first on arrays written by hand and
 * then on what GL itself records offscreen. The tests built on GlTest run with its 256 x 256
 * context current. They call OrthoView before anything else, because picks, ProjectToWindow and
 * ModelOf all depend on the matrices and viewport in force at the time of the call.
 */
#include "platform/gl/gl_capture.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <limits>

#include "tests/platform/gl/gl_test_support.h"

namespace {

using gltest::GlTest;
using gltest::ModelOf;
using gltest::OrthoView;

void Square(double x0, double y0, double x1, double y1) {
    glBegin(GL_QUADS);
    glVertex2d(x0, y0);
    glVertex2d(x1, y0);
    glVertex2d(x1, y1);
    glVertex2d(x0, y1);
    glEnd();
}

TEST(SelectBuffer, RecordsAreReadOnlyAsFarAsTheBufferReaches) {
    constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();
    // A record is a name count, the least and greatest depth, then the names. The first takes 3 +
    // 2 = 5 words, the second 3 + 1 = 4, so 9 words hold both, and with 8 the name at index 8 is
    // cut off.
    const std::vector<uint32_t> buffer = {2, 0, kMax, 7, 8, 1, kMax / 2, kMax / 2, 9};
    const struct {
        std::size_t size;
        int hits;
        std::size_t parsed;
    } cases[] = {
        {9, 2, 2},  // both records
        {9, 1, 1},  // the count limits
        {8, 2, 1},  // the second record's name lies beyond the end
        {2, 1, 0},  // not even a header
        {9, 5, 2},  // a count beyond the records
    };
    for (const auto& c : cases) {
        const auto hits = platform::ParseSelectBuffer(buffer.data(), c.size, c.hits);
        ASSERT_EQ(hits.size(), c.parsed) << c.size << " " << c.hits;
        if (!hits.empty()) {
            EXPECT_EQ(hits[0].names, (std::vector<uint32_t>{7, 8}));
            EXPECT_FLOAT_EQ(hits[0].maxDepth, 1.0f);
        }
    }
    // A name count larger than the buffer never reads past it.
    const std::vector<uint32_t> lying = {kMax, 0, 0, 1};
    EXPECT_TRUE(platform::ParseSelectBuffer(lying.data(), lying.size(), 1).empty());
}

TEST(FeedbackBuffer, TruncatedRecordsAreDropped) {
    // Tokens and counts are stored as floats. A vertex takes seven: x, y, z and four colour parts.
    // The polygon claims 3 vertices, 21 floats, but only 7 follow its count, so the whole item is
    // dropped, not just its missing vertices.
    const std::vector<float> buffer = {
        float(GL_PASS_THROUGH_TOKEN), 5,                                               //
        float(GL_LINE_TOKEN),         1, 2, 0.5f, 1, 0, 0, 1, 3, 4, 0.5f, 0, 1, 0, 1,  //
        float(GL_POLYGON_TOKEN),      3, 0, 0,    0, 1, 1, 1, 1,                       // cut short
    };
    const auto items = platform::ParseFeedbackBuffer(buffer.data(), buffer.size());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].kind, platform::GlFeedbackKind::kPassThrough);
    EXPECT_EQ(items[0].passThrough, 5.0f);
    ASSERT_EQ(items[1].vertices.size(), 2u);
    EXPECT_EQ(items[1].vertices[1].x, 3.0f);
    EXPECT_EQ(items[1].vertices[0].color[0], 1.0f);
}

TEST(Capture, NothingWithoutAContext) {
    platform::ReleaseCurrentGlContext();
    bool drawn = false;
    EXPECT_TRUE(platform::CaptureFeedback([&] { drawn = true; }).items.empty());
    EXPECT_TRUE(platform::PickAt(0, 0, 1, 1, {}, [&] { drawn = true; }).hits.empty());
    EXPECT_FALSE(drawn);
    EXPECT_FALSE(platform::ProjectToWindow(0, 0, 0).has_value());
}

TEST_F(GlTest, PickFindsTheNamedPrimitiveUnderTheCursor) {
    OrthoView(kSize, kSize, 0, 10, 0, 10, -1, 1);
    auto draw = [] {
        // glLoadName replaces the top name and is an error on an empty stack, so the drawing
        // relies on PickAt having pushed a name. Pushing 20 then gives the second square the path
        // 2, 20.
        glLoadName(1);
        Square(1, 1, 4, 4);
        glLoadName(2);
        glPushName(20);
        Square(6, 6, 9, 9);
        glPopName();
    };
    // Repeats the projection of OrthoView, and multiplies instead of loading, so that a pick
    // matrix already in place stays in effect.
    auto projection = [] { glOrtho(0, 10, 0, 10, -1, 1); };
    const auto at = [&](double x, double y) {
        const auto w = platform::ProjectToWindow(x, y, 0);
        return platform::PickAt((*w)[0], (*w)[1], 3, 3, projection, draw);
    };
    const auto first = at(2, 2);
    ASSERT_EQ(first.hits.size(), 1u);
    EXPECT_EQ(first.hits[0].names, (std::vector<uint32_t>{1}));
    const auto second = at(7, 8);
    ASSERT_EQ(second.hits.size(), 1u);
    EXPECT_EQ(second.hits[0].names, (std::vector<uint32_t>{2, 20}));
    EXPECT_TRUE(at(5, 5).hits.empty());

    // The projection is as before the pick.
    GLdouble m[16];
    // A leftover pick matrix would scale m[0] by 256 / 3, about 85.
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    EXPECT_NEAR(m[0], 2.0 / 10.0, 1e-6);  // GL keeps floats
}

TEST_F(GlTest, PickBufferGrowsForManyHits) {
    OrthoView(kSize, kSize, 0, 10, 0, 10, -1, 1);
    constexpr uint32_t kHits = 3000;  // 4 words each: beyond the first buffer
    const auto result = platform::PickAt(
        kSize / 2.0, kSize / 2.0, 5, 5, [] { glOrtho(0, 10, 0, 10, -1, 1); },
        [] {
            // Changing the name closes the record of the square before, so each square is a hit of
            // its own, 12000 words in all.
            for (uint32_t k = 1; k <= kHits; ++k) {
                glLoadName(k);
                Square(4, 4, 6, 6);
            }
        });
    EXPECT_FALSE(result.overflow);
    ASSERT_EQ(result.hits.size(), kHits);
    EXPECT_EQ(result.hits.back().names, (std::vector<uint32_t>{kHits}));
}

TEST_F(GlTest, FeedbackGivesWindowVerticesThatMapBackToTheModel) {
    OrthoView(kSize, kSize, -5, 5, -5, 5, -10, 10);
    const auto result = platform::CaptureFeedback([] {
        glColor3f(0, 1, 0);
        glBegin(GL_TRIANGLES);
        glVertex3d(-1, -2, 3);
        glVertex3d(2, -2, 3);
        glVertex3d(2, 4, -1);
        glEnd();
        glPassThrough(7);
        glBegin(GL_LINES);
        glVertex3d(-20, 0, 0);  // clipped at the left edge
        glVertex3d(0, 0, 0);
        glEnd();
    });
    ASSERT_EQ(result.items.size(), 3u);
    ASSERT_EQ(result.items[0].kind, platform::GlFeedbackKind::kPolygon);
    ASSERT_EQ(result.items[0].vertices.size(), 3u);
    const auto p = ModelOf(result.items[0].vertices[2]);
    EXPECT_NEAR(p[0], 2, 1e-4);
    EXPECT_NEAR(p[1], 4, 1e-4);
    EXPECT_NEAR(p[2], -1, 1e-4);
    EXPECT_EQ(result.items[0].vertices[0].color[1], 1.0f);
    EXPECT_EQ(result.items[1].passThrough, 7.0f);
    // Clipping comes before feedback, so the vertex arrives at x = -5, not -20.
    const auto left = ModelOf(result.items[2].vertices[0]);
    EXPECT_NEAR(left[0], -5, 1e-4);
}

}  // namespace
