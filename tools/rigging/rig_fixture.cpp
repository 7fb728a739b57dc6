// rig-fixture: runs the rigging kernel on a fixture file (the format of the
// kernel tests, tests/rigging/driver/fixture.h) through the test host and
// prints what the kernel measured for every stripe and, after a rigging run
// of the linked kernel, each stripe's chosen end variant and bay sequence,
// and after any rigging run what was placed: the bays, levels and
// components each stripe reported.
//
//   rig-fixture FIXTURE [--mode N] [--catalogue PATH] [--library PATH] [--calls]
//               [--extent MARGIN] [--trace]
//
//   --mode N          the Ruesten mode (default -1, the measuring pass)
//   --catalogue PATH  a catalogue folder or database file, or an .sql file to
//                     build one from (default: the tests' catalogue.sql)
//   --library PATH    run libbravik.so at PATH instead of the linked kernel
//   --calls           also print every callback and answer
//   --records         also print every reported field and component record
//   --extent MARGIN   check that every stripe placed lies within the walls'
//                     plan extent widened by MARGIN mm: the stripe record's
//                     reference point and, for a straight wall, the far post
//                     line reached by walking its columns as the program
//                     places the levels, each bay of a length above 0;
//                     exits with 1 when one does not
//   --trace           trace the linked kernel on stderr (the library traces
//                     as its registry value IsSilent_Bravik says)
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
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
    bool records = false;
    bool trace = false;
    std::optional<int32_t> extentMargin;
};

int Usage() {
    std::cerr << "usage: rig-fixture FIXTURE [--mode N] [--catalogue PATH] [--library PATH] "
                 "[--calls] [--records] [--extent MARGIN] [--trace]\n";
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
        } else if (arg == "--records") {
            o.records = true;
        } else if (arg == "--extent" && hasValue) {
            o.extentMargin = std::atoi(argv[++i]);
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

// Every reported record, as the field file lists them.
void PrintRecords(const rigtest::TestHost& host) {
    for (const rigtest::CallbackEvent& e : host.Events()) {
        char line[256];
        if (e.kind == rigtest::CallbackEvent::Kind::PutField) {
            const TFieldRec& f = e.field;
            std::snprintf(
                line, sizeof line,
                "F %d %d %d %d x=%.3f z=%.3f turn=%.2f y=%.3f w=%.3f l=%.3f h=%.3f %c%c%c%c",
                f.StripeNo, f.DepthNo, f.ColumnNo, f.LevelNo, double(f.X_Pos), double(f.Z_Pos),
                double(f.Y_Turn), double(f.Y_Pos), double(f.Width), double(f.Length),
                double(f.Height), f.W_Kind, f.L_Kind, f.H_Kind, f.Level_Kind);
        } else if (e.kind == rigtest::CallbackEvent::Kind::PutComp) {
            const TCompRec& c = e.comp;
            std::snprintf(
                line, sizeof line, "C %d %d %d %d %c service=%d type=%d no=%d width=%d %c%c%c%s",
                c.StripeNo, c.DepthNo, c.ColumnNo, c.LevelNo, c.ExtKind, c.ServiceNo, c.FExtTyp,
                c.ExtNo, c.AI_Width, c.W_Kind, c.FieldKind,
                c.Neighbour_Kind == ' ' ? '_' : c.Neighbour_Kind, c.LRMirror ? " mirrored" : "");
        } else {
            continue;
        }
        std::cout << line << "\n";
    }
}

// What the kernel reported through the callbacks, per stripe: the bays
// (column records of odd number) with their kind and length, the levels of
// the stripe record and the components by kind letter.
void PrintPlacements(const rigtest::TestHost& host) {
    struct Stripe {
        int32_t columns = 0, levels = 0;
        std::map<int32_t, std::string> bays;  // by column number
        std::map<char, int> components;
    };
    std::map<int32_t, Stripe> stripes;
    for (const rigtest::CallbackEvent& e : host.Events()) {
        if (e.kind == rigtest::CallbackEvent::Kind::PutField) {
            const TFieldRec& f = e.field;
            const int32_t no = f.StripeNo;  // packed: copied before it is bound
            Stripe& s = stripes[no];
            if (f.DepthNo == 1) {
                s.columns = f.ColumnNo;
                s.levels = f.LevelNo;
            } else if (f.ColumnNo >= 0 && f.LevelNo < 0 && f.ColumnNo % 2 == 1) {
                char text[32];
                std::snprintf(text, sizeof text, "%c %.3f", f.L_Kind,
                              static_cast<double>(f.Length));
                const int32_t column = f.ColumnNo;
                s.bays[column] = text;
            }
        } else if (e.kind == rigtest::CallbackEvent::Kind::PutComp) {
            const int32_t no = e.comp.StripeNo;
            const char kind = e.comp.ExtKind;
            ++stripes[no].components[kind];
        }
    }
    for (const auto& [no, s] : stripes) {
        std::cout << "stripe " << no << " placed: " << s.bays.size() << " bays (";
        bool first = true;
        for (const auto& [column, bay] : s.bays) {
            std::cout << (first ? "" : ", ") << bay;
            first = false;
        }
        std::cout << "), " << s.columns << " columns, " << s.levels << " levels, components";
        for (const auto& [kind, count] : s.components) std::cout << " " << kind << ":" << count;
        std::cout << "\n";
    }
}

// Whether every stripe placed lies within the plan extent of the fixture's
// walls widened by margin (mm): prints one line per stripe outside it, or
// one line saying all lie within.  A straight wall's far post line is found
// as the program walks the column records when it places the levels: from
// the stripe record's reference point along the wall, each column a width
// back when its offset is negative (an end bay turned into a corner, moved
// by its width and deck shifts) and then its length on.
bool CheckExtent(const rigtest::Fixture& fixture, const rigtest::TestHost& host, int32_t margin) {
    double minX = 1e300, minZ = 1e300, maxX = -1e300, maxZ = -1e300;
    struct Wall {
        bool curved = false;
        double direction = 0;  // radians, begin to end
    };
    std::map<int32_t, Wall> walls;
    for (const rigtest::WallEntry& w : fixture.walls) {
        for (const TRecPoint& p : {w.rec.Wall_Begin, w.rec.Wall_End}) {
            minX = std::min(minX, double(p.X));
            maxX = std::max(maxX, double(p.X));
            minZ = std::min(minZ, double(p.Y));
            maxZ = std::max(maxZ, double(p.Y));
        }
        const TRecPoint b = w.rec.Wall_Begin, e = w.rec.Wall_End, c = w.rec.Wall_Centre;
        walls[w.rec.Wall_No] = {c.X != b.X || c.Y != b.Y,
                                std::atan2(double(e.Y) - b.Y, double(e.X) - b.X)};
    }
    const auto within = [&](double x, double z) {
        return x >= minX - margin && x <= maxX + margin && z >= minZ - margin && z <= maxZ + margin;
    };
    struct Column {
        double offset = 0, width = 0, length = 0;  // mm
    };
    struct Placed {
        bool started = false;
        double x = 0, z = 0;                // reference point (mm)
        std::map<int32_t, Column> columns;  // the first record of each column
    };
    std::map<int32_t, Placed> stripes;
    for (const rigtest::CallbackEvent& e : host.Events()) {
        if (e.kind != rigtest::CallbackEvent::Kind::PutField) continue;
        const TFieldRec f = e.field;
        Placed& s = stripes[f.StripeNo];
        if (f.DepthNo == 1 && !s.started) {
            s.started = true;
            s.x = double(f.X_Pos) * 1000.0;
            s.z = double(f.Z_Pos) * 1000.0;
        } else if (f.DepthNo == 0 && f.ColumnNo >= 0 && f.LevelNo < 0) {
            s.columns.try_emplace(f.ColumnNo,
                                  Column{double(f.X_Pos) * 1000.0, double(f.Width) * 1000.0,
                                         double(f.Length) * 1000.0});
        }
    }
    bool all = true;
    for (const auto& [no, s] : stripes) {
        if (!s.started) continue;
        const Wall& wall = walls[no];
        double along = 0;
        int bays = 0, emptyBays = 0;
        for (const auto& [column, c] : s.columns) {
            if (c.offset < 0) along -= c.width;
            along += c.length;
            if (column % 2 == 1) {
                ++bays;
                if (!(c.length > 0)) ++emptyBays;
            }
        }
        const double endX = s.x + std::cos(wall.direction) * along;
        const double endZ = s.z + std::sin(wall.direction) * along;
        const bool straight = !wall.curved;
        const bool ok = within(s.x, s.z) && (!straight || (within(endX, endZ) && emptyBays == 0));
        if (ok) continue;
        all = false;
        std::printf("extent: stripe %d outside: reference %.0f, %.0f", no, s.x, s.z);
        if (straight)
            std::printf(", far post line %.0f, %.0f, %d of %d bays without length", endX, endZ,
                        emptyBays, bays);
        std::printf("\n");
    }
    if (all)
        std::printf(
            "extent: every stripe within the walls' extent (%.0f..%.0f, %.0f..%.0f) "
            "and %d mm\n",
            minX, maxX, minZ, maxZ, margin);
    std::fflush(stdout);
    return all;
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
    const rigtest::Fixture fixture = rigtest::Fixture::Load(o.fixture);
    rigtest::TestHost host(rigtest::Project(fixture), *port);
    host.RegisterCallbacks();
    host.SetCatalogue(catalogue.Path());
    host.SendWalls();
    host.Rig(o.mode);
    if (o.calls) {
        for (const std::string& line : host.Log()) std::cout << line << "\n";
    }
    PrintMeasurements(host);
    if (o.library.empty()) PrintLayouts(kernel);
    if (o.records) PrintRecords(host);
    if (o.mode >= 0) PrintPlacements(host);
    if (o.extentMargin && !CheckExtent(fixture, host, *o.extentMargin)) return 1;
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
