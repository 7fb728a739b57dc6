// rig-fixture: runs the rigging kernel on a fixture file (the format of the
// kernel tests, tests/rigging/driver/fixture.h) through the test host and
// prints what the kernel measured for every stripe and, after a rigging run
// of the linked kernel, each stripe's chosen end variant and bay sequence.
//
//   rig-fixture FIXTURE [--mode N] [--catalogue PATH] [--library PATH] [--calls]
//               [--trace]
//
//   --mode N          the Ruesten mode (default -1, the measuring pass)
//   --catalogue PATH  a catalogue folder or database file, or an .sql file to
//                     build one from (default: the tests' catalogue.sql)
//   --library PATH    run libbravik.so at PATH instead of the linked kernel
//   --calls           also print every callback and answer
//   --trace           trace the linked kernel on stderr (the library traces
//                     as its registry value IsSilent_Bravik says)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "common/debug_output.h"
#include "rigging/kernel.h"
#include "rigging/layout/layout_state.h"
#include "tests/rigging/driver/catalogue_db.h"
#include "tests/rigging/driver/fixture.h"
#include "tests/rigging/driver/kernel_port.h"
#include "tests/rigging/driver/test_host.h"

namespace {

struct Options {
    std::string fixture;
    int32_t mode = -1;
    std::string catalogue;
    std::string library;
    bool calls = false;
    bool trace = false;
};

int Usage() {
    std::cerr << "usage: rig-fixture FIXTURE [--mode N] [--catalogue PATH] [--library PATH] "
                 "[--calls] [--trace]\n";
    return 2;
}

std::optional<Options> Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--mode" && hasValue) {
            o.mode = std::atoi(argv[++i]);
        } else if (arg == "--catalogue" && hasValue) {
            o.catalogue = argv[++i];
        } else if (arg == "--library" && hasValue) {
            o.library = argv[++i];
        } else if (arg == "--calls") {
            o.calls = true;
        } else if (arg == "--trace") {
            o.trace = true;
        } else if (!arg.empty() && arg[0] != '-' && o.fixture.empty()) {
            o.fixture = arg;
        } else {
            return std::nullopt;
        }
    }
    if (o.fixture.empty()) return std::nullopt;
    return o;
}

// A catalogue built from SQL lives in a temporary folder for the run.
class CatalogueFolder {
public:
    explicit CatalogueFolder(const std::string& given) {
        const std::filesystem::path sql =
            given.empty() ? rigtest::FixturePath("catalogue.sql") : std::filesystem::path(given);
        if (sql.extension() != ".sql") {
            path_ = given;
            return;
        }
        temporary_ =
            std::filesystem::temp_directory_path() / ("rig-fixture-" + std::to_string(::getpid()));
        path_ = rigtest::MakeCatalogue(temporary_, sql).string();
    }
    ~CatalogueFolder() {
        std::error_code ec;
        if (!temporary_.empty()) std::filesystem::remove_all(temporary_, ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    std::filesystem::path temporary_;
};

void PrintMeasurements(rigtest::TestHost& host) {
    for (const auto& [no, rec] : host.GetProject().stripes) {
        const TStripeMeasureRec m = host.Measurements(no);
        if (m.Stripe_No == 0) {
            std::cout << "stripe " << no << ": not measured\n";
            continue;
        }
        std::cout << "stripe " << no << ": service " << m.Main_Service_No << ", length "
                  << m.WandLaenge << ", mean height " << m.DurchWandHoehe << ", mean level "
                  << m.DurchWandNiveau << ", max difference " << m.MaxWandDistanz << ", highest "
                  << m.MaxWandHoehe << ", lowest " << m.MinWandNiveau << ", right offset "
                  << m.Right_Offset << ", left offset " << m.Left_Offset << "\n";
    }
}

// "S 2.072@2140": kind, length in metres, far joint in millimetres.
std::string BayText(const bravik::PlannedBay& bay) {
    char text[64];
    std::snprintf(text, sizeof text, "%c %d.%03d@%d", bay.Art == ' ' ? '_' : bay.Art,
                  bay.Length / 1000, std::abs(bay.Length % 1000), bay.Pos);
    return text;
}

void PrintLayouts(bravik::Kernel& kernel) {
    const auto& stripes = kernel.Model().StripeList;
    const auto& records = kernel.Run().Layout.Stripes;
    for (size_t i = 0; i < stripes.size(); ++i) {
        const auto found = records.find(static_cast<int32_t>(i));
        if (found == records.end()) continue;
        const bravik::TRuestung& stripe = *stripes[i];
        const bravik::TArt& chosen = stripe.Art(stripe.Ruestplan);
        std::cout << "stripe " << stripe.Stripe_No << " layout: status "
                  << int(found->second.LayoutStatus) << ", variant " << stripe.Ruestplan
                  << ", value " << chosen.Wert << ", deviation " << chosen.Abweich;
        if (found->second.SearchCut) std::cout << " (search cut short)";
        const std::vector<bravik::PlannedBay> bays = bravik::ChosenBays(stripe, found->second);
        if (bays.empty()) {
            std::cout << ", no bays\n";
            continue;
        }
        std::cout << ", start " << bays.front().Pos << ":";
        for (size_t b = 1; b < bays.size(); ++b) std::cout << " " << BayText(bays[b]);
        std::cout << "\n";
    }
}

int Run(const Options& o) {
    common::TheDebugOutput().SetIsSilent(!o.trace);
    // Traces go nowhere unless asked for; --trace asks for stderr unless
    // CORVANE_TRACE_FILE already names a file.
    if (o.trace) setenv("CORVANE_TRACE_FILE", "stderr", 0);
    const CatalogueFolder catalogue(o.catalogue);
    bravik::Kernel kernel;
    kernel.SetMessageHook([](std::string_view caption, std::string_view text) {
        std::cout << "message \"" << caption << "\": " << text << "\n";
    });
    const std::unique_ptr<rigtest::KernelPort> port =
        o.library.empty() ? rigtest::ObjectPort(kernel) : rigtest::LibraryPort(o.library);
    rigtest::TestHost host(rigtest::Project(rigtest::Fixture::Load(o.fixture)), *port);
    host.RegisterCallbacks();
    host.SetCatalogue(catalogue.Path());
    host.SendWalls();
    host.Rig(o.mode);
    if (o.calls) {
        for (const std::string& line : host.Log()) std::cout << line << "\n";
    }
    PrintMeasurements(host);
    if (o.library.empty()) PrintLayouts(kernel);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = Parse(argc, argv);
    if (!options) return Usage();
    try {
        return Run(*options);
    } catch (const std::exception& e) {
        std::cerr << "rig-fixture: " << e.what() << "\n";
        return 1;
    }
}
