// Whole rigging runs on the shipped catalogue: the four-wall house through
// a kernel object, generated buildings of 40 walls and of 10 to 400 walls
// (the growth), a 200-wall building through the program (its document, the
// rigging link and the kernel library), and the kernel's field store.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/rigging/link/rigging_link.h"
#include "platform/base/files.h"
#include "rigging/storage/field_store.h"
#include "tests/rigging/driver/building.h"
#include "tests/rigging/driver/catalogue_db.h"
#include "tests/rigging/driver/session.h"

namespace {

namespace fs = std::filesystem;

// The runs write no result files: the benchmark's own home has no install
// path (and the user's state is never touched).
struct BenchHome {
    fs::path path;
    BenchHome() {
        std::string tmpl = (fs::temp_directory_path() / "rig-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data()) != nullptr) path = tmpl;
        setenv("CORVANE_HOME", path.c_str(), 1);
    }
    ~BenchHome() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};
const BenchHome g_home;

// A kernel object with the test host in front of it.
class KernelRig {
public:
    explicit KernelRig(rigtest::Fixture fixture) : session_(std::move(fixture)) {
        session_.host.RegisterCallbacks();
        session_.host.SetCatalogue(SHIPPED_CATALOGUE_DIR);
    }
    // One run as the program makes it; returns the records reported.
    size_t Run() {
        session_.host.ClearLog();
        session_.host.SendWalls();
        session_.host.Rig(0);
        return session_.host.Events().size();
    }

private:
    rigtest::KernelSession session_;
};

void BM_RigFourWallHouse(benchmark::State& state) {
    const std::string text =
        platform::ReadFile(rigtest::FixturePath("four_wall_house.txt")).value_or("");
    KernelRig rig(rigtest::Fixture::Parse(rigtest::WithPresettingExtensions(text)));
    size_t records = 0;
    for (auto _ : state) records = rig.Run();
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_RigFourWallHouse)->Unit(benchmark::kMillisecond);

// About 400 m of facade, 20 m high, a window per storey on every wall.
void BM_RigBuilding40(benchmark::State& state) {
    KernelRig rig(rigtest::Building({40, 6700, 20000, true}));
    size_t records = 0;
    for (auto _ : state) records = rig.Run();
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_RigBuilding40)->Unit(benchmark::kMillisecond);

// The growth with the number of walls (each about 6.7 m, 20 m high).
void BM_RigGrowth(benchmark::State& state) {
    KernelRig rig(rigtest::Building({static_cast<int32_t>(state.range(0)), 6700, 20000, true}));
    for (auto _ : state) rig.Run();
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RigGrowth)
    ->Arg(10)
    ->Arg(20)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

// A 200-wall building through the program: the document's walls sent to
// the kernel library, the run, and the records stored in the scaffold grids.
class ProgramRig {
public:
    explicit ProgramRig(int32_t walls) {
        const std::string install = std::string(CORVANE_SOURCE_DIR) + "/data/install/";
        g_DocumentServices.languageIniPath = install + "LANGUAGE.INI";
        g_DocumentServices.liftsIniPath = install + "LIFTS.INI";
        doc_ = std::make_unique<CVELMDoc>();
        doc_->OnNewDocument();
        const auto corners = rigtest::BuildingCorners({walls, 6700, 20000, false});
        for (size_t i = 0; i < corners.size(); ++i) {
            const auto& [ax, ay] = corners[i];
            const auto& [bx, by] = corners[(i + 1) % corners.size()];
            doc_->m_bNewWallCircular = false;
            doc_->m_NewWallPoints = {
                t_Point{ax / 1000.0, ay / 1000.0, 0.0}, t_Point{ax / 1000.0, ay / 1000.0, 20.0},
                t_Point{bx / 1000.0, by / 1000.0, 0.0}, t_Point{bx / 1000.0, by / 1000.0, 20.0}};
            doc_->NewWall(nullptr);
        }
        InstallRiggingLink();
        RegisterRiggingCallbacks();
        SetRiggingCatalogueFolder(SHIPPED_CATALOGUE_DIR);
        setMain_Path_Scaf(SHIPPED_CATALOGUE_DIR, 0);
    }
    int Stripes() const { return doc_->m_Stripes.GetCount(); }
    bool Run() {
        doc_->m_bScaffoldExists = false;  // rig again instead of removing
        return RunRigging(*doc_, 0);
    }

private:
    std::unique_ptr<CVELMDoc> doc_;
};

void BM_RigBuilding200ThroughTheProgram(benchmark::State& state) {
    ProgramRig rig(200);
    for (auto _ : state) {
        if (!rig.Run()) state.SkipWithError("the run was refused");
    }
    state.counters["stripes"] = rig.Stripes();
}
BENCHMARK(BM_RigBuilding200ThroughTheProgram)->Unit(benchmark::kMillisecond);

// The field store filling with n records: stripes of 100 columns of 10
// levels, each with its stripe record first.
void BM_FieldStoreAdd(benchmark::State& state) {
    const int64_t n = state.range(0);
    for (auto _ : state) {
        bravik::TFieldRecStorage store;
        for (int64_t i = 0; i < n; ++i) {
            TFieldRec rec{};
            rec.StripeNo = static_cast<int32_t>(i / 1000 + 1);
            if (i % 1000 == 0) {
                rec.DepthNo = 1;
                rec.ColumnNo = 100;
                rec.LevelNo = 10;
            } else {
                rec.ColumnNo = static_cast<int32_t>((i % 1000) / 10);
                rec.LevelNo = static_cast<int32_t>(i % 10);
            }
            store.Add(rec);
        }
        benchmark::DoNotOptimize(store.Count());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_FieldStoreAdd)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
