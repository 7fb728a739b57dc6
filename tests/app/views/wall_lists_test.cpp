/*
 * Checks the life of a wall's six display lists: building, calling, replacing and deleting them,
 * and what happens when no GL context is there to hold them. BuildDisplayLists stores the list
 * names in the wall, and CallDisplayList draws one of them, first building lists that are still
 * pending. Without a current context the build is put off through m_displayListsPending, while a
 * failure to get names is reported and not put off. Lists are judged by capturing what they draw,
 * as in the tests of the draw functions themselves.
 */
#include <GL/gl.h>
#include <GL/osmesa.h>
#include <gtest/gtest.h>

#include "app/doc/messages.h"
#include "app/views/wall_drawing.h"
#include "tests/app/views/wall_gl_support.h"

namespace {

using viewtest::Area;
using viewtest::Capture;
using viewtest::Extent;
using viewtest::FlatWall;
using viewtest::Rect;
using walldraw::kRender;

// A wall with something to draw in the opening and roof lists: the window has a depth and the top
// edge an overstand. The ground list stays empty until the wall is raised off the ground.
std::unique_ptr<c_FlatWall> ListWindowWall() {
    auto w = FlatWall({Rect(0, 0, 10, 3), Rect(4, 1, 6, 2)});
    w->m_contours[1].depth = 0.2;
    for (auto& o : w->m_roofOutstanding) o = {0.5, 0.1, 0, 0};
    w->CalcCornerPoints();
    return w;
}

class WallLists : public viewtest::WallGlTest {};

// Compares each list with a direct call of the function it was compiled from, vertex by vertex and
// in the same order. An empty list fails, since two empty captures would otherwise agree.
TEST_F(WallLists, EachListDrawsItsBody) {
    g_GLSettings.m_wall.wallGroundOverstand = 1;
    auto w = ListWindowWall();
    // The lists freeze the geometry at the time they are built, so the move and the Prepare after
    // it have to come before BuildDisplayLists.
    w->Translate(0, 0, 1);  // off the ground, so it has a ground band
    viewtest::Prepare(*w);
    ASSERT_TRUE(walldraw::BuildDisplayLists(*w));
    EXPECT_FALSE(w->m_displayListsPending);
    for (uint32_t id : w->m_displayLists) EXPECT_TRUE(glIsList(id)) << id;

    using walldraw::ListIndex;
    const struct {
        ListIndex list;
        void (*body)(const c_Wall&);
    } bodies[] = {
        {walldraw::kFrontList, [](const c_Wall& x) { walldraw::DrawFrontFace(x, kRender); }},
        {walldraw::kBackList, [](const c_Wall& x) { walldraw::DrawBackFace(x, kRender); }},
        {walldraw::kEdgeList, [](const c_Wall& x) { walldraw::DrawEdgeFaces(x, kRender); }},
        {walldraw::kRoofList, [](const c_Wall& x) { walldraw::DrawRoofOverstand(x, kRender, 1); }},
        {walldraw::kGroundList, [](const c_Wall& x) { walldraw::DrawGroundOverstand(x, kRender); }},
        {walldraw::kOpeningList, [](const c_Wall& x) { walldraw::DrawOpeningDepths(x, kRender); }},
    };
    for (const auto& b : bodies) {
        // What the list draws is what its body draws directly.
        const auto listed = Capture([&] { walldraw::CallDisplayList(*w, b.list); });
        const auto direct = Capture([&] { b.body(*w); });
        ASSERT_FALSE(listed.empty()) << b.list;
        ASSERT_EQ(listed.size(), direct.size()) << b.list;
        for (std::size_t k = 0; k < listed.size(); ++k) {
            ASSERT_EQ(listed[k].points.size(), direct[k].points.size());
            for (std::size_t j = 0; j < listed[k].points.size(); ++j) {
                for (int c = 0; c < 3; ++c) {
                    EXPECT_NEAR(listed[k].points[j][c], direct[k].points[j][c], 1e-6);
                }
            }
        }
    }
    // Checks the front list against a fixed figure as well, 30 for the wall less 2 for the window.
    EXPECT_NEAR(Area(Capture([&] { walldraw::CallDisplayList(*w, walldraw::kFrontList); })), 28.0,
                1e-3);
}

// A build without a context returns false, leaves the names at 0 and marks the wall as pending.
// Deleting returns false as well.
TEST_F(WallLists, WithoutAContextTheListsWaitUntilOneIsCurrent) {
    auto w = ListWindowWall();
    platform::ReleaseCurrentGlContext();
    EXPECT_FALSE(walldraw::BuildDisplayLists(*w));
    EXPECT_TRUE(w->m_displayListsPending);
    EXPECT_EQ(w->m_displayLists[0], 0u);
    EXPECT_FALSE(walldraw::DeleteDisplayLists(*w));
    // The model goes on changing meanwhile.
    w->Translate(20, 0, 0);
    viewtest::Prepare(*w);

    ASSERT_TRUE(context_->MakeCurrent());
    // The first call with a context builds the pending lists from the wall as it is now. The
    // smallest x is therefore 20, after the move, and not the 0 it had when the build was asked
    // for.
    const auto drawn = Capture([&] { walldraw::CallDisplayList(*w, walldraw::kFrontList); });
    EXPECT_FALSE(w->m_displayListsPending);
    EXPECT_NE(w->m_displayLists[0], 0u);
    EXPECT_NEAR(Extent(drawn).min[0], 20.0, 1e-3);        // the moved wall
    EXPECT_TRUE(walldraw::BuildPendingDisplayLists(*w));  // nothing left to do
}

TEST_F(WallLists, RebuildReplacesTheLists) {
    auto w = ListWindowWall();
    ASSERT_TRUE(walldraw::BuildDisplayLists(*w));
    w->Translate(0, 5, 0);
    viewtest::Prepare(*w);
    ASSERT_TRUE(walldraw::BuildDisplayLists(*w));
    const auto drawn = Capture([&] { walldraw::CallDisplayList(*w, walldraw::kFrontList); });
    EXPECT_NEAR(Extent(drawn).min[1], 5.0, 1e-3);
    // No more than the six lists of the wall exist.
    int lists = 0;
    // Two builds that both kept their lists would give 12 here. The scan covers names 1 to 63,
    // more than this test creates.
    for (GLuint id = 1; id < 64; ++id) lists += glIsList(id) ? 1 : 0;
    EXPECT_EQ(lists, 6);

    ASSERT_TRUE(walldraw::DeleteDisplayLists(*w));
    // The stored names go back to 0 along with the lists, so the wall keeps no name that GL could
    // hand out again.
    for (uint32_t id : w->m_displayLists) EXPECT_EQ(id, 0u);
    for (GLuint id = 1; id < 64; ++id) EXPECT_FALSE(glIsList(id));
}

TEST_F(WallLists, ListsMadeInOneContextDrawInEverySharingContext) {
    auto w = ListWindowWall();
    ASSERT_TRUE(walldraw::BuildDisplayLists(*w));  // in the root
    const auto inRoot = Capture([&] { walldraw::CallDisplayList(*w, walldraw::kEdgeList); });
    // Passing the root context makes the new one share its lists, so names made in the root are
    // valid here too.
    auto view = gltest::MakeContext(backend_, 64, 64, context_.get());
    ASSERT_TRUE(view->MakeCurrent());
    const auto inView = Capture([&] { walldraw::CallDisplayList(*w, walldraw::kEdgeList); });
    EXPECT_EQ(inView.size(), inRoot.size());
    EXPECT_NEAR(Area(inView), Area(inRoot), 1e-6);
    // Ensures the view context is no longer current when it is destroyed at the end of the test.
    platform::ReleaseCurrentGlContext();
}

TEST_F(WallLists, NoListNamesIsReported) {
    // The context is lost behind the layer's back: names cannot be had.
    platform::ScopedHeadlessMessageBoxes boxes;
    auto w = ListWindowWall();
    // Unbinds the context directly in OSMesa, bypassing ReleaseCurrentGlContext. The build then
    // goes ahead and fails to get names, instead of being put off as it is after a regular
    // release.
    OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
    EXPECT_FALSE(walldraw::BuildDisplayLists(*w));
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].text, GetTranslatedString(226, "Can't create wall display lists"));
    // This failure is final: one message is shown and no later call is left to retry the build.
    EXPECT_FALSE(w->m_displayListsPending);
}

}  // namespace
