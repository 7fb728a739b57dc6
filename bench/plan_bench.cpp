// The plan view at 1000 walls on Mesa's offscreen GL: one full frame
// (walls, stripes, grid, rulers), the same with every wall's label as the
// program draws them, frames while the plan is dragged, and one pick of a
// wall under the mouse in selection mode.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <memory>

#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/frame/doc_commands.h"
#include "app/model/gl_settings.h"
#include "app/views/drawing_services.h"
#include "app/views/frame_gl.h"
#include "app/views/plan/plan_drawing.h"
#include "app/views/plan/plan_hooks.h"
#include "app/views/plan/top_view.h"
#include "platform/gl/osmesa_context.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// 1000 straight walls of 1.5 m in rows of 40, each its own little chain.
struct PlanScene {
    platform::OsMesaBackend backend;
    std::unique_ptr<platform::GlContext> root;
    // The program's root context with its outline font, for the labels.
    std::unique_ptr<CFrameGl> frameGl;
    std::unique_ptr<CVELMCmdDoc> doc;
    std::unique_ptr<c_TopView> view;

    PlanScene() {
        g_GLSettings = GL_Settings{};
        const std::string install = std::string(CORVANE_SOURCE_DIR) + "/data/install/";
        g_DocumentServices.languageIniPath = install + "LANGUAGE.INI";
        g_DocumentServices.liftsIniPath = install + "LIFTS.INI";
        InstallDrawingServices(g_DocumentServices);
        GetOglEnvironment().backend = &backend;
        frameGl = std::make_unique<CFrameGl>(backend, TextureLoader{});
        if (!frameGl->SetUp()) std::abort();
        doc = std::make_unique<CVELMCmdDoc>();
        doc->OnNewDocument();
        // The walls as the new-wall operation makes them, the model rebuilt
        // once at the end.
        for (int n = 0; n < 1000; ++n) {
            const double x = (n % 40) * 2.0;
            const double y = (n / 40) * 2.0;
            auto wall = std::make_unique<c_FlatWall>(n + 1, doc.get());
            for (const t_Point& p : {t_Point{x, y, 6}, t_Point{x + 1.5, y, 6},
                                     t_Point{x + 1.5, y, 0}, t_Point{x, y, 0}})
                wall->AppendPoint(p, 1, -1);
            c_Wall* w = wall.get();
            if (!doc->m_Walls.Add(wall)) continue;
            w->m_worldPoints[3].CalcNormal(w->m_normal, w->m_worldPoints[2], w->m_worldPoints[1]);
            w->CalcPlacementFromNormal();
            doc->AddStripeSettings(*w);
        }
        doc->ModelChanged(nullptr, nullptr, 0);
        view = std::make_unique<c_TopView>();
        doc->AddView(*view);
        platform::CreateStruct cs;
        cs.rect = {0, 0, kWidth, kHeight};
        cs.style = platform::WS_CHILD | platform::WS_VISIBLE;
        view->Create(cs);
        view->OnSize(0, kWidth, kHeight);
        view->OnInitialUpdate();
        view->IProjectView::m_showStripes = true;
    }
    ~PlanScene() {
        view->DestroyWindow();
        view.reset();
        doc.reset();
        platform::ReleaseCurrentGlContext();
        GetOglEnvironment() = OglEnvironment{};
        g_DocumentServices = DocumentServices{};
    }
};

PlanScene& Scene() {
    static PlanScene scene;
    return scene;
}

void BM_PlanFrame1000Walls(benchmark::State& state) {
    PlanScene& s = Scene();
    s.view->MakeCurrent();
    s.view->OnDraw();  // lists compiled once
    glFinish();
    for (auto _ : state) {
        s.view->OnDraw();
        glFinish();
    }
    ReleaseGLContext();
    state.counters["walls"] = s.doc->m_Walls.GetCount();
}
BENCHMARK(BM_PlanFrame1000Walls)->Unit(benchmark::kMillisecond);

// The same frame with every wall's label in the outline font, as the
// program draws it.
void BM_PlanFrame1000WallsLabelled(benchmark::State& state) {
    PlanScene& s = Scene();
    InstallPlanDrawing();
    s.view->MakeCurrent();
    s.view->OnDraw();
    glFinish();
    for (auto _ : state) {
        s.view->OnDraw();
        glFinish();
    }
    ReleaseGLContext();
    GetPlanHooks() = PlanHooks{};
}
BENCHMARK(BM_PlanFrame1000WallsLabelled)->Unit(benchmark::kMillisecond);

// Frames while the plan is dragged sideways a pixel at a time: the grid's
// pixels are found again every frame.
void BM_PlanFramePanning1000WallsLabelled(benchmark::State& state) {
    PlanScene& s = Scene();
    InstallPlanDrawing();
    s.view->MakeCurrent();
    const double x0 = s.view->m_x0;
    int step = 0;
    for (auto _ : state) {
        s.view->m_x0 = x0 + (step++ % 50) * s.view->m_uppX;
        s.view->SetProjection(kWidth, kHeight);
        s.view->OnDraw();
        glFinish();
    }
    s.view->m_x0 = x0;
    s.view->SetProjection(kWidth, kHeight);
    ReleaseGLContext();
    GetPlanHooks() = PlanHooks{};
}
BENCHMARK(BM_PlanFramePanning1000WallsLabelled)->Unit(benchmark::kMillisecond);

void BM_PlanPick1000Walls(benchmark::State& state) {
    PlanScene& s = Scene();
    const platform::Point p = s.view->ModelToClient(40.75, 20.0);
    int hits = 0;
    for (auto _ : state) {
        s.view->SetCurrentWall(0, false);
        hits += s.view->PickWall(p.x, p.y) ? 1 : 0;
    }
    state.counters["hit"] = hits > 0 ? 1 : 0;
}
BENCHMARK(BM_PlanPick1000Walls)->Unit(benchmark::kMillisecond);

}  // namespace
