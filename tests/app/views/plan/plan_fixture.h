// A plan view on offscreen GL over a document built in code, driven by
// mouse and key events the way a planner would, with helpers that turn
// model coordinates into the view's client pixels.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/frame/doc_commands.h"
#include "app/model/circular_wall.h"
#include "app/model/gl_settings.h"
#include "app/views/drawing_services.h"
#include "app/views/plan/top_view.h"
#include "platform/gl/osmesa_context.h"
#include "platform/ui/message_box.h"
#include "tests/app/doc/document/wall_building.h"
#include "tests/platform/gl/gl_test_support.h"

namespace plantest {

using platform::MK_LBUTTON;
using platform::MK_MBUTTON;
using platform::MK_RBUTTON;
using platform::Point;

// A view of the document that only records the hints it gets.
class HintRecorder : public platform::View {
public:
    void OnUpdate(platform::View*, long hint, void* object) override {
        hints.push_back(hint);
        objects.push_back(object);
    }
    std::vector<long> hints;
    std::vector<void*> objects;
};

class PlanViewTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 400;

    void SetUp() override {
        g_GLSettings = GL_Settings{};
        g_DocumentServices = DocumentServices{};
        const std::string install = std::string(CORVANE_SOURCE_DIR) + "/data/install/";
        g_DocumentServices.languageIniPath = install + "LANGUAGE.INI";
        g_DocumentServices.liftsIniPath = install + "LIFTS.INI";
        InstallDrawingServices(g_DocumentServices);
        root = gltest::MakeContext(backend, 16, 16);
        GetOglEnvironment() = OglEnvironment{};
        GetOglEnvironment().backend = &backend;
        GetOglEnvironment().sharedContext = root.get();
        doc = std::make_unique<CVELMCmdDoc>();
        ASSERT_TRUE(doc->OnNewDocument());
        doc->AddView(recorder);
    }

    void TearDown() override {
        if (view) {
            view->DestroyWindow();
            view.reset();
        }
        doc.reset();
        platform::ReleaseCurrentGlContext();
        GetOglEnvironment() = OglEnvironment{};
        g_DocumentServices = DocumentServices{};
    }

    // The view, created, sized and initially updated.
    c_TopView& OpenView() {
        view = std::make_unique<c_TopView>();
        doc->AddView(*view);
        platform::CreateStruct cs;
        cs.rect = {0, 0, kWidth, kHeight};
        cs.style = platform::WS_CHILD | platform::WS_VISIBLE;
        EXPECT_TRUE(view->Create(cs));
        view->OnSize(0, kWidth, kHeight);
        view->OnInitialUpdate();
        recorder.hints.clear();
        return *view;
    }

    c_Wall* AddWall(double ax, double ay, double bx, double by, double height = 6.0) {
        return wallbuild::AddWall(*doc, ax, ay, bx, by, height);
    }
    // 10 m by 8 m from (2, 2): 1 south, 2 east, 3 north, 4 west.
    void BuildHouse(double height = 6.0) { wallbuild::BuildHouse(*doc, 2, 2, height); }
    // An L-shaped building whose south side (wall 1) is circular.
    void BuildLShape(double height = 6.0) { wallbuild::BuildLShape(*doc, height); }

    Point Px(double x, double y) const { return view->ModelToClient(x, y); }

    void Move(double x, double y, unsigned flags = 0) { view->OnMouseMove(flags, Px(x, y)); }
    void LeftClick(double x, double y, unsigned keys = 0) {
        view->OnMouseMove(keys, Px(x, y));
        view->OnLButtonDown(MK_LBUTTON | keys, Px(x, y));
        view->OnLButtonUp(keys, Px(x, y));
    }
    void RightClick(double x, double y) {
        view->OnMouseMove(0, Px(x, y));
        view->OnRButtonDown(MK_RBUTTON, Px(x, y));
        view->OnRButtonUp(0, Px(x, y));
    }
    // A drag with one button from a to b in a few moves.
    void Drag(int button, t_Point a, t_Point b, unsigned keys = 0) {
        const unsigned held = button == 1 ? MK_LBUTTON : button == 2 ? MK_RBUTTON : MK_MBUTTON;
        if (button == 1) view->OnLButtonDown(held | keys, Px(a.x, a.y));
        if (button == 2) view->OnRButtonDown(held | keys, Px(a.x, a.y));
        if (button == 4) view->OnMButtonDown(held | keys, Px(a.x, a.y));
        for (int i = 1; i <= 4; ++i) {
            const double t = i / 4.0;
            view->OnMouseMove(held | keys, Px(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)));
        }
        if (button == 1) view->OnLButtonUp(keys, Px(b.x, b.y));
        if (button == 2) view->OnRButtonUp(keys, Px(b.x, b.y));
        if (button == 4) view->OnMButtonUp(keys, Px(b.x, b.y));
    }
    // Undo as the main frame does it: the document steps back, then every
    // view resynchronises.
    void Undo() {
        ASSERT_TRUE(doc->Undo());
        doc->UpdateAllViews(nullptr, hint::kAfterUndo, nullptr);
    }

    platform::ScopedHeadlessMessageBoxes boxes;
    platform::OsMesaBackend backend;
    std::unique_ptr<platform::GlContext> root;
    HintRecorder recorder;
    std::unique_ptr<CVELMCmdDoc> doc;
    std::unique_ptr<c_TopView> view;
};

inline void ExpectPoint(const t_Point& p, double x, double y, double tol = 1e-6) {
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

}  // namespace plantest
