// Polling round trips of the design host: the name written into the polling
// file, the watcher's notice, the command on the UI thread (import, rigging
// inside the kernel's bracket, export for the host, the kernel's field file
// and article lists, costing) until the command is done.  The program runs
// hidden on an install tree in a temporary folder.  The sample house, and
// generated buildings of 200 and 1000 walls (each about 6.7 m, 20 m high,
// one stripe per wall) for the growth, also with the host's field layout
// of every stripe (each such stripe is rigged once more).  Each request
// ends with the kernel's article step (the weights, times and prices of the
// field records from the parts the export places on them, read back from
// the export); the counters give the export's size and the parts the
// article list counted.
//
// With CORVANE_BENCH_KEEP naming a folder, the files of each benchmark's last
// request (the folders Import and Export of its install tree) are copied
// there below the benchmark's name, so that two builds' outputs can be
// compared byte for byte.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "app/exchange/polling_command.h"
#include "app/frame/frame_services.h"
#include "app/frame/velm_app.h"
#include "app/shell/demo.h"
#include "app/shell/program_services.h"
#include "platform/base/files.h"
#include "platform/base/numbers.h"
#include "platform/registry/registry.h"
#include "tests/rigging/driver/building.h"

namespace fs = std::filesystem;

namespace {

void WriteRenamed(const fs::path& target, const std::string& text) {
    const fs::path temp = target.parent_path() / ("~" + target.filename().string());
    std::ofstream(temp, std::ios::binary | std::ios::trunc) << text;
    fs::rename(temp, target);
}

std::string SampleText(const char* name) {
    return platform::ReadFile(fs::path(CORVANE_SOURCE_DIR) / "data/samples" / name).value_or("");
}

// A generated building as the host hands it over: the walls of
// rigtest::BuildingCorners, each with the sample house's first stripe, and
// with the host's field layout of each stripe when asked.
std::string BuildingXml(int32_t walls, bool layouts = false) {
    const std::string house = SampleText("house.xml");
    const size_t from = house.find("  <STRIPE ");
    const std::string close = "</STRIPE>\n";
    const size_t to = house.find(close, from);
    if (from == std::string::npos || to == std::string::npos) return {};
    const std::string stripe = house.substr(from, to + close.size() - from);
    const std::string keys = "Related_Wall=\"1\" Stripe_No=\"1\"";
    const size_t keysAt = stripe.find(keys);
    if (keysAt == std::string::npos) return {};

    const auto corners = rigtest::BuildingCorners({walls, 6700, 20000, false});
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CORVANE>\n";
    for (size_t i = 0; i < corners.size(); ++i) {
        const double ax = corners[i].first / 1000.0, ay = corners[i].second / 1000.0;
        const auto& b = corners[(i + 1) % corners.size()];
        const double bx = b.first / 1000.0, by = b.second / 1000.0;
        xml += platform::CFormat("  <WALL Name=\"%d\" Layer=\"0\">\n", int(i + 1));
        for (const auto& [x, y, z] : {std::tuple{ax, ay, 20.0}, std::tuple{bx, by, 20.0},
                                      std::tuple{bx, by, 0.0}, std::tuple{ax, ay, 0.0}}) {
            xml += platform::CFormat("    <VERTEX X=\"%.3f\" Y=\"%.3f\" Z=\"%.3f\"/>\n", x, y, z);
        }
        xml += "  </WALL>\n";
    }
    for (size_t i = 0; i < corners.size(); ++i) {
        xml += stripe.substr(0, keysAt);
        xml += platform::CFormat("Related_Wall=\"%d\" Stripe_No=\"%d\"", int(i + 1), int(i + 1));
        std::string rest = stripe.substr(keysAt + keys.size());
        if (layouts) {
            // The host's own bays for the wall (6.71 m), which take the place
            // of the rigged ones: the program rigs each such stripe again.
            rest.insert(rest.rfind("</STRIPE>"),
                        "  <FIELDS><FIELD Kind=\"S\" Length=\"2.57\"/><FIELD Kind=\"S\" "
                        "Length=\"2.07\"/><FIELD Kind=\"S\" Length=\"2.07\"/></FIELDS>\n  ");
        }
        xml += rest;
    }
    xml += "</CORVANE>\n";
    return xml;
}

// The hidden program on an install tree of its own, serving requests.
class HiddenProgram {
public:
    HiddenProgram() {
        // Everything per-user lives in a folder of this run.
        std::string scratch = (fs::temp_directory_path() / "corvane-bench-XXXXXX").string();
        if (mkdtemp(scratch.data()) == nullptr) {
            problem_ = "no temporary folder";
            return;
        }
        scratch_ = scratch;
        setenv("CORVANE_HOME", (scratch_ / "home").c_str(), 1);
        install_ = scratch_ / "install";
        tekrin_shell::CopyTemplate(fs::path(CORVANE_SOURCE_DIR) / "data/install", install_);
        fs::copy_file(fs::path(CORVANE_BUILT_DATA) / "catalogue.db", install_ / "Corvane.sqlite");
        fs::copy_file(fs::path(CORVANE_BUILT_DATA) / "system.db",
                      install_ / "control/CorVaneData_system.sqlite");
        platform::Registry::EnsureStore();
        platform::Registry::WriteString(tekrin_shell::kSettingsKey, "InstallPath2020",
                                        install_.string());
        tekrin_shell::InstallProgramServices(install_ / "Corvane.sqlite");
        StartOptions options;
        options.programFolder = install_;
        options.hidden = true;
        app_ = std::make_unique<CVELMApp>(std::move(options));
        if (!app_->InitInstance() || !app_->m_PollingStarted) {
            problem_ = "the program did not start watching";
            return;
        }
        g_FrameServices.pollingImport = [this](const std::string& name) {
            result_ = exchange::OnFileRampel(*app_, name);
        };
    }
    ~HiddenProgram() {
        app_.reset();
        KeepOutputs();
        std::error_code ec;
        if (!scratch_.empty()) fs::remove_all(scratch_, ec);
    }
    // Empty when the program serves requests.
    const std::string& Problem() const { return problem_; }
    void PlaceProject(const std::string& name, const std::string& xml) {
        WriteRenamed(install_ / "Export" / name, xml);
    }
    // One request; empty when it completed, else why not.
    std::string Request(const std::string& name) {
        result_.reset();
        WriteRenamed(install_ / "Designer/Polling_export.txt", name + "\r\n");
        const auto start = std::chrono::steady_clock::now();
        while (!result_ && std::chrono::steady_clock::now() - start < std::chrono::seconds(300)) {
            if (!app_->Pump()) app_->Queue().WaitForTask(std::chrono::milliseconds(1));
        }
        if (!result_) return "no answer to the request";
        return result_->completed ? std::string() : "not completed: " + result_->problem;
    }

    const fs::path& Install() const { return install_; }
    // The folder the outputs are kept in on leaving (see above).
    void KeepAs(const std::string& name) { keepAs_ = name; }

private:
    void KeepOutputs() const {
        const char* keep = getenv("CORVANE_BENCH_KEEP");
        if (keep == nullptr || *keep == '\0' || keepAs_.empty() || install_.empty()) return;
        const fs::path target = fs::path(keep) / keepAs_;
        std::error_code ec;
        fs::remove_all(target, ec);
        for (const char* folder : {"Import", "Export"}) {
            fs::create_directories(target / folder, ec);
            fs::copy(install_ / folder, target / folder, fs::copy_options::recursive, ec);
        }
    }

    std::string keepAs_;
    fs::path scratch_;
    fs::path install_;
    std::unique_ptr<CVELMApp> app_;
    std::optional<exchange::PollingResult> result_;
    std::string problem_;
};

void RoundTrips(benchmark::State& state, const std::string& name, const std::string& xml,
                const std::string& keepAs) {
    HiddenProgram program;
    if (!program.Problem().empty()) {
        state.SkipWithError(program.Problem().c_str());
        return;
    }
    program.KeepAs(keepAs);
    program.PlaceProject(name, xml);
    for (auto _ : state) {
        const std::string problem = program.Request(name);
        if (!problem.empty()) {
            state.SkipWithError(problem.c_str());
            break;
        }
    }
    // What the article step read and counted in the last request.
    std::error_code ec;
    const auto exportBytes = fs::file_size(program.Install() / "Import" / name, ec);
    state.counters["export_MB"] = ec ? 0.0 : double(exportBytes) / (1 << 20);
    double parts = 0;
    const std::string articles =
        platform::ReadFile(program.Install() / "Export/Artcles.csv").value_or("");
    for (size_t at = articles.find('\n'); at != std::string::npos;) {
        const size_t end = articles.find('\n', at + 1);
        const std::string line = articles.substr(at + 1, end == std::string::npos ? end : end - at - 1);
        const size_t comma = line.rfind(',');
        if (comma != std::string::npos) parts += std::atof(line.c_str() + comma + 1);
        at = end;
    }
    state.counters["parts"] = parts;
}

void BM_PollingRoundTripHouse(benchmark::State& state) {
    RoundTrips(state, "house.xml", SampleText("house.xml"), "house");
}
BENCHMARK(BM_PollingRoundTripHouse)->Unit(benchmark::kMillisecond);

void BM_PollingRoundTripBuilding(benchmark::State& state) {
    const auto walls = static_cast<int32_t>(state.range(0));
    RoundTrips(state, "building.xml", BuildingXml(walls), "building-" + std::to_string(walls));
    state.SetComplexityN(walls);
}
BENCHMARK(BM_PollingRoundTripBuilding)
    ->Arg(200)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_PollingRoundTripBuildingWithLayouts(benchmark::State& state) {
    const auto walls = static_cast<int32_t>(state.range(0));
    RoundTrips(state, "building.xml", BuildingXml(walls, true),
               "building-layouts-" + std::to_string(walls));
    state.SetComplexityN(walls);
}
BENCHMARK(BM_PollingRoundTripBuildingWithLayouts)
    ->Arg(200)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
