/*
 * Tests the OpenGL view base class against an offscreen backend that can be told to refuse a
 * format, a context or list sharing. The fixture points the global OglEnvironment at that backend,
 * and each test then creates views from it, adding a shared context or a switch reader where it
 * needs one. Failures are checked through message boxes that are recorded instead of shown.
 * Because the environment, the current GL context and the document services are global state, they
 * have to be set before a view is created and put back afterwards.
 */
#include "app/views/ogl_view_base.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/doc/messages.h"
#include "app/model/gl_settings.h"
#include "app/views/drawing_services.h"
#include "platform/gl/osmesa_context.h"
#include "platform/ui/document.h"
#include "tests/platform/gl/gl_test_support.h"

namespace {

// The offscreen backend with failures to order.
class FailingBackend : public platform::GlBackend {
public:
    bool refuseFormat = false;
    bool refuseContext = false;
    bool refuseSharing = false;

    std::string Name() const override { return "failing"; }
    bool ChooseFormat(const platform::GlSurfaceFormat& wanted,
                      platform::GlSurfaceFormat* chosen) const override {
        // When refused, the real backend is not asked, so chosen stays unwritten.
        return !refuseFormat && real_.ChooseFormat(wanted, chosen);
    }
    platform::GlSurfaceFormat DefaultFormat() const override { return real_.DefaultFormat(); }
    platform::GlCreateResult CreateContext(const platform::GlSurfaceRequest& surface,
                                           platform::GlContext* shareWith) override {
        if (refuseContext) return {nullptr, false, platform::GlErrorCode::kNoContext, "refused"};
        // Refused sharing still yields a working context: it is created without shareWith and only
        // the error is set. A request that never asked for sharing reports no such error.
        platform::GlCreateResult r =
            real_.CreateContext(surface, refuseSharing ? nullptr : shareWith);
        if (refuseSharing && shareWith != nullptr) r.error = platform::GlErrorCode::kShareRefused;
        return r;
    }

private:
    platform::OsMesaBackend real_;
};

// Adds nothing, so what the tests see is the base class's own behaviour.
class View : public c_OglViewBase {};

class OglViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = gltest::MakeContext(backend_, 16, 16);
        // The reset leaves sharedContext null; tests that want shared lists set it to root_
        // themselves.
        GetOglEnvironment() = OglEnvironment{};
        GetOglEnvironment().backend = &backend_;
    }
    void TearDown() override {
        // Runs before the fixture's members are destroyed, so the environment never keeps pointers
        // to a dead backend_ or root_.
        platform::ReleaseCurrentGlContext();
        GetOglEnvironment() = OglEnvironment{};
    }

    static bool Create(c_OglViewBase& view, int w = 64, int h = 48) {
        platform::CreateStruct cs;
        cs.rect = {0, 0, w, h};
        cs.style = platform::WS_CHILD | platform::WS_VISIBLE;
        return view.Create(cs);
    }

    FailingBackend backend_;
    // Declared after backend_, so it is destroyed before the backend that made it.
    std::unique_ptr<platform::GlContext> root_;
    platform::ScopedHeadlessMessageBoxes boxes_;
};

TEST_F(OglViewTest, ViewsShareTheMainFramesLists) {
    ASSERT_TRUE(root_->MakeCurrent());
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glEndList();
    platform::ReleaseCurrentGlContext();

    // Before the main frame's context exists a view gets lists of its own,
    // without complaint.
    View early;
    ASSERT_TRUE(Create(early));
    ASSERT_TRUE(early.m_hRC);
    EXPECT_FALSE(early.m_hRC->SharesListsWith(*root_));

    GetOglEnvironment().sharedContext = root_.get();
    View view;
    ASSERT_TRUE(Create(view));
    EXPECT_TRUE(view.m_hRC->SharesListsWith(*root_));
    EXPECT_EQ(view.m_hRC->Drawable().Width(), 64);
    EXPECT_EQ(view.m_hRC->Drawable().Height(), 48);
    // glIsList asks the current context. root_ was released above, so a true answer can only come
    // through sharing.
    ASSERT_TRUE(view.MakeCurrent());
    EXPECT_TRUE(glIsList(list));
    ReleaseGLContext();
    EXPECT_FALSE(platform::GlContextCurrent());
    EXPECT_TRUE(boxes_->Shown().empty());

    // The drawable follows the window's size.
    view.MoveWindow({0, 0, 100, 30});
    EXPECT_EQ(view.m_hRC->Drawable().Width(), 100);
    EXPECT_EQ(view.m_hRC->Drawable().Height(), 30);
}

// A missing backend or a refused context ends creation. A refused format or refused sharing is
// reported too, but the view still gets its context.
TEST_F(OglViewTest, CreationFailuresAreReported) {
    GetOglEnvironment().sharedContext = root_.get();
    const struct {
        const char* name;
        bool noBackend, refuseFormat, refuseContext, refuseSharing;
        bool created;
        std::string box;  // start of the text shown
    } cases[] = {
        {"no backend", true, false, false, false, false,
         GetTranslatedString(218, "PixelFormat Failed %d\r\n", 2)},
        {"no such format", false, true, false, false, true, "ChoosePixelFormat()"},
        {"no context", false, false, true, false, false,
         GetTranslatedString(220, "wglCreateContext Failed %x\r\n", 2u)},
        {"no sharing", false, false, false, true, true, "wglShareLists Failed: 3, (davor: 0)"},
    };
    for (const auto& c : cases) {
        boxes_->Clear();
        // Each pass sets the backend and all three flags, so no case inherits a failure from the
        // one before.
        GetOglEnvironment().backend = c.noBackend ? nullptr : &backend_;
        backend_.refuseFormat = c.refuseFormat;
        backend_.refuseContext = c.refuseContext;
        backend_.refuseSharing = c.refuseSharing;
        View view;
        EXPECT_EQ(Create(view), c.created) << c.name;
        EXPECT_EQ(bool(view.m_hRC), c.created) << c.name;
        // Fatal on a mismatch, because the next check reads Shown()[0].
        ASSERT_EQ(boxes_->Shown().size(), 1u) << c.name;
        // rfind with position 0 can match only at the start, so this tests for a prefix: 0 if the
        // text begins with c.box, npos otherwise.
        EXPECT_EQ(boxes_->Shown()[0].text.rfind(c.box, 0), 0u)
            << c.name << ": " << boxes_->Shown()[0].text;
    }
    // A format the backend could not give is replaced by its default.
    backend_ = FailingBackend{};
    // The environment still points at backend_ from the last case; the assignment cleared its
    // flags but kept its address.
    backend_.refuseFormat = true;
    View view;
    ASSERT_TRUE(Create(view));
    EXPECT_EQ(view.PixelFormat().depthBits, backend_.DefaultFormat().depthBits);
}

TEST_F(OglViewTest, MakeCurrentNeedsAContextAndADrawable) {
    View view;  // never created
    EXPECT_FALSE(view.MakeCurrent());
    ASSERT_EQ(boxes_->Shown().size(), 1u);
    EXPECT_EQ(boxes_->Shown()[0].text,
              GetTranslatedString(222, "wglMakeCurrent Failed %x\r\n", 2u));

    View created;
    ASSERT_TRUE(Create(created));
    EXPECT_FALSE(created.MakeCurrentDC(nullptr));
    // The count includes the box from the uncreated view above, so the null drawable added exactly
    // one.
    EXPECT_EQ(boxes_->Shown().size(), 2u);
    platform::OsMesaBuffer page(200, 100);  // printing into an image
    ASSERT_TRUE(created.MakeCurrentDC(&page));
    EXPECT_EQ(platform::CurrentGlDrawable(), &page);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    // Pixel (199, 99) is the last of the 200 by 100 page and lies outside the view's own 64 by 48,
    // so the clear covered the whole page.
    EXPECT_EQ(page.Pixel(199, 99)[0], 255);
}

TEST_F(OglViewTest, DestroyingAViewReleasesWhateverIsCurrent) {
    View view;
    ASSERT_TRUE(Create(view));
    ASSERT_TRUE(root_->MakeCurrent());  // another context
    view.DestroyWindow();
    EXPECT_FALSE(platform::GlContextCurrent());

    auto doomed = std::make_unique<View>();
    ASSERT_TRUE(Create(*doomed));
    ASSERT_TRUE(doomed->MakeCurrent());
    // Here the destructor alone has to release the context, without a call to DestroyWindow first.
    doomed.reset();
    EXPECT_FALSE(platform::GlContextCurrent());
}

TEST_F(OglViewTest, ToggleScaffoldCommand) {
    View view;
    ASSERT_TRUE(Create(view));
    // Creation may already have invalidated the view, so redraws are counted from here.
    const int before = view.InvalidateCount();
    auto checked = [&] {
        platform::CmdUI ui(c_OglViewBase::kCmdToggleScaffold);
        platform::UpdateCommandUI(view, ui);
        return ui.Check();
    };
    EXPECT_EQ(checked(), 1);
    ASSERT_TRUE(platform::ExecuteCommand(view, c_OglViewBase::kCmdToggleScaffold));
    EXPECT_FALSE(view.m_showScaffold);
    EXPECT_EQ(checked(), 0);
    ASSERT_TRUE(platform::ExecuteCommand(view, c_OglViewBase::kCmdToggleScaffold));
    EXPECT_TRUE(view.m_showScaffold);
    EXPECT_EQ(view.InvalidateCount(), before + 2);  // redrawn both times
    EXPECT_TRUE(view.LastInvalidateErased());
}

TEST_F(OglViewTest, InitialUpdateTakesTheDocumentsSwitches) {
    platform::Document doc;
    // doc is a local, so it must not delete itself when its last view is removed.
    doc.SetAutoDelete(false);
    platform::View plain;
    View first, second;
    doc.AddView(plain);
    // A view that is not an OpenGL view is passed over, which is why first is found below although
    // plain was added before it.
    EXPECT_EQ(GetFirstGLView(doc), nullptr);
    doc.AddView(first);
    doc.AddView(second);
    EXPECT_EQ(GetFirstGLView(doc), &first);

    first.OnInitialUpdate();  // no reader: the defaults stay
    EXPECT_TRUE(first.m_showScaffold);
    EXPECT_FALSE(first.m_gridOn);

    OglViewSwitches s;
    s.showStripes = true;
    s.showWallPhotos = true;
    // Scaffold off and grid on are the opposite of the defaults just checked on first, so a switch
    // that was not copied would show.
    s.showScaffold = false;
    s.showWalls3D = false;
    s.showWallsFacade = true;
    s.gridDefault = 0.25f;
    s.gridOn = true;
    s.gridX = 1.5;
    s.gridY = 2.5;
    // Holds references to the locals s and doc, and answers for this document only. TearDown's
    // reset drops it.
    GetOglEnvironment().switchesOf = [&](const platform::Document& d) {
        return &d == &doc ? std::optional(s) : std::nullopt;
    };
    second.OnInitialUpdate();
    EXPECT_TRUE(second.m_showStripes);
    EXPECT_TRUE(second.m_showWallPhotos);
    EXPECT_FALSE(second.m_showScaffold);
    EXPECT_FALSE(second.m_showWalls3D);
    EXPECT_TRUE(second.m_showWallsFacade);
    // 0.25, 1.5 and 2.5 are exact in binary, so plain equality holds.
    EXPECT_EQ(second.m_gridDefault, 0.25f);
    EXPECT_TRUE(second.m_gridOn);
    EXPECT_EQ(second.m_gridX, 1.5);
    EXPECT_EQ(second.m_gridY, 2.5);
    // The views are destroyed before doc, so they are taken out while they still exist.
    doc.RemoveView(plain);
    doc.RemoveView(first);
    doc.RemoveView(second);
}

// The document compiles wall lists in its first OpenGL view's context.
TEST_F(OglViewTest, DocumentBuildsWallListsThroughItsView) {
    g_GLSettings = GL_Settings{};
    g_DocumentServices = DocumentServices{};
    const std::string install = std::string(CORVANE_SOURCE_DIR) + "/data/install/";
    g_DocumentServices.languageIniPath = install + "LANGUAGE.INI";
    g_DocumentServices.liftsIniPath = install + "LIFTS.INI";
    // Must follow the reset above, which would otherwise wipe the installed hooks, among them
    // buildWallDisplayLists used below.
    InstallDrawingServices(g_DocumentServices);

    auto doc = std::make_unique<CVELMDoc>();
    doc->SetAutoDelete(false);
    // Set before the view is created, so that lists compiled in the view's context also exist in
    // root_.
    GetOglEnvironment().sharedContext = root_.get();
    View view;
    ASSERT_TRUE(Create(view));
    doc->AddView(view);
    ASSERT_TRUE(doc->OnNewDocument());
    doc->m_bNewWallCircular = false;
    // Bottom and top of the start, then of the end: a wall 10 long from (0, 0) to (10, 0) and 6
    // high.
    doc->m_NewWallPoints = {t_Point{0, 0, 0}, t_Point{0, 0, 6}, t_Point{10, 0, 0},
                            t_Point{10, 0, 6}};
    ASSERT_TRUE(doc->NewWall(nullptr));
    c_Wall* wall = doc->GetWall(doc->m_nEditorWall);
    ASSERT_NE(wall, nullptr);
    EXPECT_FALSE(platform::GlContextCurrent());  // released after the work
    // GL never hands out 0 as a list name, so nonzero means a list was made.
    EXPECT_NE(wall->m_displayLists[0], 0u);
    ASSERT_TRUE(root_->MakeCurrent());  // visible in the main frame's context
    EXPECT_TRUE(glIsList(wall->m_displayLists[0]));
    platform::ReleaseCurrentGlContext();

    // Without any context the hook leaves the wall pending.
    g_DocumentServices.buildWallDisplayLists(*wall);
    EXPECT_TRUE(wall->m_displayListsPending);

    doc->RemoveView(view);
    doc.reset();
    // The fixture's TearDown resets only the OpenGL environment, so the services are cleared here,
    // once doc is gone.
    g_DocumentServices = DocumentServices{};
}

}  // namespace
