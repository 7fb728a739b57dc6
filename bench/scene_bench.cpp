// One frame of the 3-D view on offscreen GL (the software rasteriser): the
// rigged sample house and a rigged building of 40 walls, seen from the
// camera's home position, walls, ground grid and scaffolds drawn from their
// display lists.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/model/gl_settings.h"
#include "app/rigging/link/rigging_link.h"
#include "app/views/drawing_services.h"
#include "app/views/scene/presentation_view.h"
#include "platform/gl/osmesa_context.h"
#include "tests/rigging/driver/building.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// The constructor does all the setup, so building one stays outside the timed loop and Frame holds
// only the drawing. The renderer keeps pointers into view_, so the object must stay at the address
// where it was built.
class SceneFrame {
public:
    // walls 0: the sample house; otherwise a generated building.
    explicit SceneFrame(int walls) {
        const std::string data = std::string(CORVANE_SOURCE_DIR) + "/data/";
        g_DocumentServices.languageIniPath = data + "install/LANGUAGE.INI";
        g_DocumentServices.liftsIniPath = data + "install/LIFTS.INI";
        InstallDrawingServices(g_DocumentServices);
        platform::GlSurfaceRequest request;
        request.width = kWidth;
        request.height = kHeight;
        context_ = backend_.CreateContext(request, nullptr).context;
        // The context must be current before InitScene and Render, since GL calls act on the
        // current context. Each early return leaves ready_ false, which RunFrames turns into a
        // skipped benchmark.
        if (!context_ || !context_->MakeCurrent()) return;
        doc_ = std::make_unique<CVELMDoc>();
        if (walls == 0) {
            if (!doc_->OnOpenDocument(data + "samples/house.tkp")) return;
        } else {
            doc_->OnNewDocument();
            const auto corners = rigtest::BuildingCorners({walls, 6700, 12000, false});
            for (size_t i = 0; i < corners.size(); ++i) {
                const auto& [ax, ay] = corners[i];
                // The modulo closes the ring: with 40 corners, i = 39 joins corner 39 to corner 0.
                const auto& [bx, by] = corners[(i + 1) % corners.size()];
                doc_->m_bNewWallCircular = false;
                // Corners come in millimetres and the document takes metres, so 6700 becomes 6.7.
                // The 12.0 has to match the 12000 given to BuildingCorners.
                doc_->m_NewWallPoints = {t_Point{ax / 1000.0, ay / 1000.0, 0.0},
                                         t_Point{ax / 1000.0, ay / 1000.0, 12.0},
                                         t_Point{bx / 1000.0, by / 1000.0, 0.0},
                                         t_Point{bx / 1000.0, by / 1000.0, 12.0}};
                doc_->NewWall(nullptr);
            }
        }
        InstallRiggingLink();
        RegisterRiggingCallbacks();
        SetRiggingCatalogueFolder(SHIPPED_CATALOGUE_DIR);
        setMain_Path_Scaf(SHIPPED_CATALOGUE_DIR, 0);
        // Runs after the walls, callbacks and catalogue are in place. A refused run does not stop
        // the setup: the frame is still drawn and the rigged counter shows 0.
        rigged_ = RunRigging(*doc_, 0);
        view_.renderer.settings = &g_GLSettings;
        view_.renderer.sun.settings = &g_GLSettings;
        view_.renderer.owner = &view_;
        view_.renderer.resources = SceneResources{};
        view_.SetProjection(kWidth, kHeight);
        view_.InitScene();
        view_.PlaceCamera(doc_.get());
        ready_ = true;
    }
    // This body runs before the members are destroyed, so the context is no longer current when
    // context_ is freed.
    ~SceneFrame() { platform::ReleaseCurrentGlContext(); }
    bool Ready() const { return ready_; }
    bool Rigged() const { return rigged_; }
    // doc_ is still null when no context could be made.
    int Walls() const { return doc_ ? doc_->m_Walls.GetCount() : 0; }
    void Frame() {
        view_.renderer.Render(doc_.get());
        // Waits until GL has finished the frame; without it an iteration could end with drawing
        // still pending.
        glFinish();
    }

private:
    platform::OsMesaBackend backend_;
    std::unique_ptr<platform::GlContext> context_;
    std::unique_ptr<CVELMDoc> doc_;
    CPresentationView view_;
    bool ready_ = false;
    bool rigged_ = false;
};

void RunFrames(benchmark::State& state, int walls) {
    SceneFrame scene(walls);
    if (!scene.Ready()) {
        state.SkipWithError("no offscreen context or project");
        // SkipWithError does not leave the function, so this return keeps Frame from running on a
        // half-built scene.
        return;
    }
    for (auto _ : state) scene.Frame();
    state.counters["walls"] = scene.Walls();
    state.counters["rigged"] = scene.Rigged() ? 1 : 0;
}

void BM_SceneFrameRiggedHouse(benchmark::State& state) {
    RunFrames(state, 0);
}
BENCHMARK(BM_SceneFrameRiggedHouse)->Unit(benchmark::kMillisecond);

void BM_SceneFrameRiggedBuilding40(benchmark::State& state) {
    RunFrames(state, 40);
}
BENCHMARK(BM_SceneFrameRiggedBuilding40)->Unit(benchmark::kMillisecond);

}  // namespace
