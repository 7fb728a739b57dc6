// One polling round trip of the design host for the sample house: the name
// written into the polling file, the watcher's notice, the command on the UI
// thread (import, rigging inside the kernel's bracket, export for the host,
// the kernel's field file and article lists, costing) until the command is
// done.  The program runs hidden on an install tree in a temporary folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/exchange/polling_command.h"
#include "app/frame/frame_services.h"
#include "app/frame/velm_app.h"
#include "app/shell/demo.h"
#include "app/shell/program_services.h"
#include "platform/base/files.h"
#include "platform/registry/registry.h"

namespace fs = std::filesystem;

namespace {

void WriteRenamed(const fs::path& target, const std::string& text) {
    const fs::path temp = target.parent_path() / ("~" + target.filename().string());
    std::ofstream(temp, std::ios::binary | std::ios::trunc) << text;
    fs::rename(temp, target);
}

void BM_PollingRoundTripHouse(benchmark::State& state) {
    // Everything per-user lives in a folder of this run.
    std::string scratch = (fs::temp_directory_path() / "corvane-bench-XXXXXX").string();
    if (mkdtemp(scratch.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    setenv("CORVANE_HOME", (fs::path(scratch) / "home").c_str(), 1);
    const fs::path install = fs::path(scratch) / "install";
    tekrin_shell::CopyTemplate(fs::path(CORVANE_SOURCE_DIR) / "data/install", install);
    fs::copy_file(fs::path(CORVANE_BUILT_DATA) / "catalogue.db", install / "Corvane.sqlite");
    fs::copy_file(fs::path(CORVANE_BUILT_DATA) / "system.db",
                  install / "control/CorVaneData_system.sqlite");
    platform::Registry::EnsureStore();
    platform::Registry::WriteString(tekrin_shell::kSettingsKey, "InstallPath2020",
                                    install.string());
    tekrin_shell::InstallProgramServices(install / "Corvane.sqlite");
    {
        StartOptions options;
        options.programFolder = install;
        options.hidden = true;
        CVELMApp app(std::move(options));
        if (!app.InitInstance() || !app.m_PollingStarted) {
            state.SkipWithError("the program did not start watching");
            return;
        }
        std::optional<exchange::PollingResult> result;
        g_FrameServices.pollingImport = [&](const std::string& name) {
            result = exchange::OnFileRampel(app, name);
        };
        WriteRenamed(install / "Export/house.xml",
                     platform::ReadFile(fs::path(CORVANE_SOURCE_DIR) / "data/samples/house.xml")
                         .value_or(""));
        for (auto _ : state) {
            result.reset();
            WriteRenamed(install / "Designer/Polling_export.txt", "house.xml\r\n");
            const auto start = std::chrono::steady_clock::now();
            while (!result && std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
                if (!app.Pump()) app.Queue().WaitForTask(std::chrono::milliseconds(1));
            }
            if (!result) {
                state.SkipWithError("no answer to the request");
                break;
            }
        }
        if (result && !result->completed) state.SetLabel("not completed: " + result->problem);
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
}
BENCHMARK(BM_PollingRoundTripHouse)->Unit(benchmark::kMillisecond);

}  // namespace
