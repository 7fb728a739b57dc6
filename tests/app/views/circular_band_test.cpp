// The band of a stripe on a circular wall: its strip along the circle, its
// end handles picked by name, and the stripe's length taken from it.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "app/model/circular_wall.h"
#include "app/model/stripes/stripe.h"
#include "app/model/stripes/stripe_hooks.h"
#include "app/views/scaffold_drawing.h"
#include "platform/gl/gl_capture.h"
#include "tests/app/doc/document/document_fixture.h"
#include "tests/platform/gl/gl_test_support.h"

namespace {

// Gives each test a document and a current GL context of 256 by 256, the same size as the view the
// test sets up, so that window coordinates and picks agree.
class CircularBand : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        context_ = gltest::MakeContext(backend_, 256, 256);
        ASSERT_TRUE(context_ && context_->MakeCurrent());
    }
    void TearDown() override {
        // Released while the context still exists: the members are destroyed only after TearDown,
        // context_ before backend_ because it is declared later.
        platform::ReleaseCurrentGlContext();
        DocumentTest::TearDown();
    }
    platform::OsMesaBackend backend_;
    std::unique_ptr<platform::GlContext> context_;
};

TEST_F(CircularBand, HandlesArePickedByNameAndTheStripeTakesTheBandsLength) {
    BuildLShape();
    auto* wall = dynamic_cast<c_CircWall*>(doc->GetWall(1));
    ASSERT_NE(wall, nullptr);
    TStripe* stripe = doc->GetStripe(1);
    ASSERT_NE(stripe, nullptr);
    const t_StripeBand band = CircularStripeBand(*wall, *stripe);
    ASSERT_GE(band.near.size(), 3u);
    const double w = stripe->Width / 1000.0;
    // With more than two widths of length, the two handle points, each half a width in from its
    // end, lie apart.
    ASSERT_GT(band.length, 2.0 * w);

    gltest::OrthoView(256, 256, -4, 14, -8, 10, -30, 30);
    // Zeroed first, so that the length checked below can only come from the drawing call.
    stripe->Length = 0.0f;
    const platform::GlFeedbackResult fed = platform::CaptureFeedback(
        [&] { scaffolddraw::DrawWallStripe(*wall, scaffolddraw::kRender, 0, 0); });
    EXPECT_FALSE(fed.items.empty());
    EXPECT_NEAR(stripe->Length, band.length, 1e-4);

    // Inside each handle: a width's step from the end along the band.
    GLdouble projection[16];
    // Read before picking, because the pick's first callback multiplies this same projection in
    // again.
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    const auto pickAt = [&](const t_Point& p) {
        const auto at = platform::ProjectToWindow(p.x, p.y, p.z);
        EXPECT_TRUE(at.has_value());
        std::vector<std::vector<uint32_t>> names;
        for (const auto& hit :
             platform::PickAt((*at)[0], (*at)[1], 1, 1, [&] { glMultMatrixd(projection); },
                              [&] {
                                  scaffolddraw::DrawWallStripe(*wall, scaffolddraw::kSelect, 0, 0);
                              })
                 .hits)
            names.push_back(hit.names);
        return names;
    };
    const auto inside = [&](std::size_t end, std::size_t next) {
        const t_Point s = band.near[end];
        const t_Point t = band.far[end];
        t_Point d = band.near[next] - s;
        // d is scaled to w / 2, and the point starts midway between the near and far edges, so it
        // falls inside the end handle.
        d = d / d.Length() * (w / 2.0);
        return (s + t) * 0.5 + d;
    };
    const std::size_t n = band.near.size();
    using Names = std::vector<std::vector<uint32_t>>;
    // Two hits are expected at an end: the band under name 0, and the handle nested in it, 2 at
    // the start and 1 at the far end.
    EXPECT_EQ(pickAt(inside(0, 1)), (Names{{0}, {0, 2}}));
    EXPECT_EQ(pickAt(inside(n - 1, n - 2)), (Names{{0}, {0, 1}}));
    EXPECT_EQ(pickAt((band.near[n / 2] + band.far[n / 2]) * 0.5), (Names{{0}}));
}

}  // namespace
