/*
 * Checks how offscreen contexts share lists, become current, fail and resize, with pixels read
 * straight from the software buffer as proof of where GL drew. The current context is state of the
 * thread and outlives a single test, so every test leaves none current, which the tracking test
 * takes for granted at its start. Each test declares its backend before the contexts, so the
 * contexts are destroyed first.
 */
#include "platform/gl/gl_context.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "platform/gl/osmesa_context.h"
#include "tests/platform/gl/gl_test_support.h"

namespace {

using gltest::MakeContext;
using platform::CurrentGlContext;
using platform::GlContextCurrent;

// A red square over the whole unit view, as a list.
GLuint CompileRedSquare() {
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    // The colour is recorded with the square, so the list draws red whatever colour the calling
    // context has set. With the matrices still at identity, -1 to 1 spans the viewport.
    glColor3ub(255, 0, 0);
    glBegin(GL_QUADS);
    glVertex2d(-1, -1);
    glVertex2d(1, -1);
    glVertex2d(1, 1);
    glVertex2d(-1, 1);
    glEnd();
    glEndList();
    return list;
}

// Leaves the 16 x 16 buffer red where the list ran and blue where it did not, since glCallList
// ignores a name without a list. glFinish completes the drawing before the pixels are read from
// memory.
void ClearAndCall(GLuint list) {
    glViewport(0, 0, 16, 16);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glCallList(list);
    glFinish();
}

TEST(GlContext, SharedContextsSeeTheRootsLists) {
    platform::OsMesaBackend backend;
    auto root = MakeContext(backend, 16, 16);
    // MakeContext would hand back the context alone; here the shared flag and the error code are
    // checked too.
    platform::GlSurfaceRequest request{16, 16, {}, 0};
    platform::GlCreateResult view = backend.CreateContext(request, root.get());
    ASSERT_TRUE(view.context);
    EXPECT_TRUE(view.shared);
    EXPECT_EQ(view.error, platform::GlErrorCode::kNone);
    auto alone = MakeContext(backend, 16, 16);
    EXPECT_TRUE(view.context->SharesListsWith(*root));
    EXPECT_FALSE(alone->SharesListsWith(*root));

    ASSERT_TRUE(root->MakeCurrent());
    const GLuint list = CompileRedSquare();

    // The sharing context draws the root's list into its own buffer.
    ASSERT_TRUE(view.context->MakeCurrent());
    EXPECT_TRUE(glIsList(list));
    ClearAndCall(list);
    auto& pixels = dynamic_cast<platform::OsMesaBuffer&>(view.context->Drawable());
    EXPECT_EQ(pixels.Pixel(8, 8), (std::array<uint8_t, 4>{255, 0, 0, 255}));

    // A context of its own knows no such list and draws nothing.
    ASSERT_TRUE(alone->MakeCurrent());
    EXPECT_FALSE(glIsList(list));
    ClearAndCall(list);
    EXPECT_EQ(alone->Drawable().Width(), 16);
    EXPECT_EQ(dynamic_cast<platform::OsMesaBuffer&>(alone->Drawable()).Pixel(8, 8),
              (std::array<uint8_t, 4>{0, 0, 255, 255}));

    // Lists outlive the root as long as a context of the group lives.
    platform::ReleaseCurrentGlContext();
    root.reset();
    // Only view is left in the group now, as alone was created without a share.
    ASSERT_TRUE(view.context->MakeCurrent());
    EXPECT_TRUE(glIsList(list));
    platform::ReleaseCurrentGlContext();
}

TEST(GlContext, CurrentContextIsTrackedPerThread) {
    platform::OsMesaBackend backend;
    auto a = MakeContext(backend, 8, 8);
    auto b = MakeContext(backend, 8, 8);
    EXPECT_FALSE(GlContextCurrent());

    ASSERT_TRUE(a->MakeCurrent());
    EXPECT_EQ(CurrentGlContext(), a.get());
    EXPECT_EQ(platform::CurrentGlDrawable(), &a->Drawable());
    ASSERT_TRUE(b->MakeCurrent());  // replaces a
    EXPECT_TRUE(b->IsCurrent());
    EXPECT_FALSE(a->IsCurrent());
    // A DoneCurrent that released whatever is current would drop b here.
    a->DoneCurrent();  // not current: nothing happens
    EXPECT_EQ(CurrentGlContext(), b.get());

    // Released, GL calls reach no context.
    platform::ReleaseCurrentGlContext();
    EXPECT_FALSE(GlContextCurrent());
    EXPECT_EQ(glGenLists(1), 0u);
    platform::ReleaseCurrentGlContext();  // twice is harmless

    // Destroying the current context leaves none current.
    ASSERT_TRUE(a->MakeCurrent());
    // The tracked pointer has to be cleared along with the object, or CurrentGlContext would
    // return a dangling one.
    a.reset();
    EXPECT_FALSE(GlContextCurrent());
}

TEST(GlContext, FailedMakeCurrentLeavesNoContextCurrent) {
    // A drawable that belongs to no backend.
    struct Foreign : platform::GlDrawable {
        int Width() const override { return 4; }
        int Height() const override { return 4; }
    } foreign;
    platform::OsMesaBackend backend;
    auto a = MakeContext(backend, 8, 8);
    auto b = MakeContext(backend, 8, 8);
    // With a current beforehand, the failed switch shows that the old context is dropped too, so
    // later GL calls cannot draw into the wrong buffer.
    ASSERT_TRUE(a->MakeCurrent());
    EXPECT_FALSE(b->MakeCurrentOn(foreign));
    EXPECT_FALSE(GlContextCurrent());
    EXPECT_EQ(glGenLists(1), 0u);

    // Another buffer of the same backend is a valid target.
    platform::OsMesaBuffer image(4, 4);
    ASSERT_TRUE(b->MakeCurrentOn(image));
    EXPECT_EQ(platform::CurrentGlDrawable(), &image);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    EXPECT_EQ(image.Pixel(3, 3), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_EQ(image.Pixel(4, 0), (std::array<uint8_t, 4>{0, 0, 0, 0}));  // outside
    // image is destroyed before b, being declared later, so b must let go of it first.
    platform::ReleaseCurrentGlContext();
}

TEST(GlContext, ResizeRebindsACurrentContext) {
    platform::OsMesaBackend backend;
    auto a = MakeContext(backend, 8, 8);
    ASSERT_TRUE(a->MakeCurrent());
    EXPECT_FALSE(a->Resize(0, 5));
    ASSERT_TRUE(a->Resize(40, 20));
    EXPECT_TRUE(a->IsCurrent());
    glViewport(0, 0, 40, 20);
    glClearColor(1, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    auto& pixels = dynamic_cast<platform::OsMesaBuffer&>(a->Drawable());
    EXPECT_EQ(pixels.Width(), 40);
    // The last pixel of 40 x 20 lies outside the old 8 x 8 area, so its colour shows that GL
    // writes to the enlarged buffer.
    EXPECT_EQ(pixels.Pixel(39, 19), (std::array<uint8_t, 4>{255, 255, 0, 255}));
    platform::ReleaseCurrentGlContext();
}

TEST(GlContext, CurrentScopeReleasesOnlyWhatItMadeCurrent) {
    platform::OsMesaBackend backend;
    auto a = MakeContext(backend, 8, 8);
    auto b = MakeContext(backend, 8, 8);
    {
        platform::GlCurrentScope scope(a.get());
        EXPECT_TRUE(scope.Active());
        EXPECT_TRUE(a->IsCurrent());
    }
    EXPECT_FALSE(GlContextCurrent());

    ASSERT_TRUE(b->MakeCurrent());
    {
        platform::GlCurrentScope scope(a.get());  // b is current: kept
        // Active says that some context is current, not that it is the one passed in: drawing
        // inside this scope would go to b.
        EXPECT_TRUE(scope.Active());
        EXPECT_TRUE(b->IsCurrent());
    }
    EXPECT_TRUE(b->IsCurrent());
    platform::ReleaseCurrentGlContext();

    platform::GlCurrentScope none(nullptr);
    EXPECT_FALSE(none.Active());
}

TEST(GlContext, BackendRefusals) {
    platform::OsMesaBackend backend;
    platform::GlSurfaceFormat chosen;
    // A request is not matched exactly: 32 depth bits come down to 24 and 1 stencil bit goes up to
    // 8, while 48 depth bits are refused.
    EXPECT_TRUE(backend.ChooseFormat({32, 0, true}, &chosen));
    EXPECT_EQ(chosen.depthBits, 24);
    EXPECT_TRUE(backend.ChooseFormat({16, 1, false}, &chosen));
    EXPECT_EQ(chosen.depthBits, 16);
    EXPECT_EQ(chosen.stencilBits, 8);
    EXPECT_FALSE(backend.ChooseFormat({48, 0, true}, &chosen));

    const platform::GlCreateResult empty = backend.CreateContext({0, 10, {}, 0}, nullptr);
    EXPECT_FALSE(empty.context);
    EXPECT_EQ(empty.error, platform::GlErrorCode::kBadSurface);

    // An impossible format still gets a context, in the default format.
    platform::GlCreateResult odd = backend.CreateContext({4, 4, {99, 99, true}, 0}, nullptr);
    ASSERT_TRUE(odd.context);
    ASSERT_TRUE(odd.context->MakeCurrent());
    GLint depth = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    EXPECT_EQ(depth, 24);
    platform::ReleaseCurrentGlContext();
}

}  // namespace
