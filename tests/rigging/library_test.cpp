// libbravik.so as the program loads it: its exports by name, its records, its
// trace channel and a measuring pass through the exports.
#include <dlfcn.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/registry/registry.h"
#include "rigging/bravik.h"
#include "tests/rigging/driver/session.h"

namespace {

using rigtest::Fixture;
using rigtest::KernelSession;
using ::testing::Contains;
using ::testing::HasSubstr;

// Plain, unmangled names, as dlsym needs them. A new export is covered only once its name is added
// here.
const char* const kExports[] = {
    "setRuestungCallback",
    "Ruesten",
    "putWall",
    "putWallPoint",
    "putWallRect",
    "putScaffolds",
    "putRelations",
    "putLengths",
    "putExtensions",
    "putStaircases",
    "putFields",
    "setMain_Path_Scaf",
    "GetStripeWallMeasurements",
    "ScaffoldSettingsDlg_Show",
    "ScaffoldSettingsDlg_Refresh",
    "ExtensionSettingsDlg_Show",
    "ExtensionSettingsDlg_Refresh",
    "Transfer_Measurements",
    "MeasuresSettingsDlg_Show",
    "MeasuresSettingsDlg_Refresh",
    "PictureCoordinatesDlg_Show",
    "setDB_Language",
    "BeginRuesten",
    "EndRuesten",
};

// The process id keeps test processes running side by side apart. The path is rebuilt from the
// current directory at each call, so that directory must stay the same for writer, reader and
// clean-up to agree.
std::filesystem::path TraceFile() {
    return std::filesystem::absolute("bravik-trace-" + std::to_string(::getpid()) + ".txt");
}

// The library is loaded once per process, with its trace channel switched on
// and sent to a file (the library has its own sink, apart from this
// program's).
class Library {
public:
    // The static is built at the first call, whichever test makes it, and destroyed at process
    // exit, which is when the trace file is removed.
    static Library& Get() {
        static Library library;
        return library;
    }
    void* handle = nullptr;
    std::unique_ptr<rigtest::KernelPort> port;

    ~Library() {
        // The error code overload reports a failure without throwing, which matters in a
        // destructor.
        std::error_code ec;
        std::filesystem::remove(TraceFile(), ec);
    }

private:
    Library() {
        // The registry switch and the trace path are set before dlopen, so they are in place for
        // anything the library reads while loading.
        platform::Registry::WriteDword("Software\\Fernwald\\DebugOutput", "IsSilent_Bravik", 0);
        // Clears a leftover from an earlier process with the same id, so that the trace test sees
        // lines of this run only. A missing file is no error here.
        std::filesystem::remove(TraceFile());
        ::setenv("CORVANE_TRACE_FILE", TraceFile().c_str(), 1);
        // RTLD_NOW makes an unresolved symbol fail at this point instead of at a later call;
        // RTLD_LOCAL keeps the library's symbols out of the lookup for libraries loaded
        // afterwards.
        handle = dlopen(BRAVIK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        port = rigtest::LibraryPort(BRAVIK_LIBRARY);
    }
};

// The cast is unchecked: F has to match the export's real signature, and a missing name yields a
// null pointer that must not be called.
template <class F>
F Export(const char* name) {
    return reinterpret_cast<F>(dlsym(Library::Get().handle, name));
}

// A file that cannot be opened gives an empty string, which then fails the trace expectations.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Library, ExportsItsFunctionsByNameAndNothingOfItsInside) {
    // This must stop the test: glibc takes a null handle as RTLD_DEFAULT, and the lookups below
    // would search the whole process instead of the library.
    ASSERT_NE(Library::Get().handle, nullptr) << dlerror();
    for (const char* name : kExports) {
        EXPECT_NE(dlsym(Library::Get().handle, name), nullptr) << name;
    }
    // The mangled names include the parameter types, so they have to follow any change of those
    // signatures.
    for (const char* inside :
         {"_ZN6bravik6Kernel7RuestenEi", "_ZN6common14TheDebugOutputEv",
          "_ZN6bravik11MeasureWallERNS_9TRuestungERKNS_5TWallEii", "GetData"}) {
        EXPECT_EQ(dlsym(Library::Get().handle, inside), nullptr) << inside;
    }
}

TEST(Library, DialogExportsDoNothingAndAnswerZero) {
    EXPECT_EQ(Export<int32_t (*)(int32_t, int32_t)>("ScaffoldSettingsDlg_Show")(1, 2), 0);
    EXPECT_EQ(Export<int32_t (*)(int32_t, int32_t, int32_t, int32_t, int32_t)>(
                  "ExtensionSettingsDlg_Show")(1, 2, 3, 4, 5),
              0);
    EXPECT_EQ(Export<int32_t (*)(int32_t)>("Transfer_Measurements")(1), 0);
    EXPECT_EQ(Export<int32_t (*)(int32_t, int32_t, int32_t)>("MeasuresSettingsDlg_Show")(1, 2, 3),
              0);
    EXPECT_EQ(Export<int32_t (*)(int32_t, int32_t)>("PictureCoordinatesDlg_Show")(1, 2), 0);
    // These exports return nothing to compare; the calls show only that they come back.
    Export<void (*)()>("ScaffoldSettingsDlg_Refresh")();
    Export<void (*)(int32_t, int32_t)>("ExtensionSettingsDlg_Refresh")(1, 2);
    Export<void (*)(int32_t, int32_t)>("MeasuresSettingsDlg_Refresh")(1, 2);
    Export<void (*)(const char*)>("setDB_Language")("EN");
    EXPECT_EQ(Library::Get().port->setMain_Path_Scaf("anything", 7), 0);
}

TEST(Library, RecordsHaveTheirFixedSizes) {
    struct Case {
        const char* record;
        size_t size, expected;
    };
    // Sizes such as 42 and 197 are no multiples of four, so padding to the natural alignment of a
    // four-byte field would change them.
    const Case cases[] = {
        {"TWallRec", sizeof(TWallRec), 42},
        {"TWallPointRec", sizeof(TWallPointRec), 40},
        {"TWallRectRec", sizeof(TWallRectRec), 22},
        {"TRelationRec", sizeof(TRelationRec), 36},
        {"TStripeRec", sizeof(TStripeRec), 197},
        {"TStripeMeasureRec", sizeof(TStripeMeasureRec), 40},
        {"TFieldRec", sizeof(TFieldRec), 48},
        {"TCompRec", sizeof(TCompRec), 40},
    };
    for (const Case& c : cases) EXPECT_EQ(c.size, c.expected) << c.record;
}

TEST(Library, MeasuresTheFixturesThroughItsExports) {
    for (const auto& [name, stripe, length, height] :
         {std::tuple{"four_wall_house.txt", 2, 8000, 7500},
          std::tuple{"l_shaped_building.txt", 1, 12000, 6200}}) {
        // Callbacks, catalogue and walls have to be in place before Rig, and the measurements are
        // read afterwards. The expected pairs equal those of the gable and bent-base walls in the
        // MeasureWall table.
        rigtest::TestHost host(rigtest::Project(KernelSession::FixtureFile(name)),
                               *Library::Get().port);
        host.RegisterCallbacks();
        host.SetCatalogue(rigtest::TestCatalogue().string());
        host.SendWalls();
        host.Rig(-1);
        const TStripeMeasureRec m = host.Measurements(stripe);
        EXPECT_EQ(m.Stripe_No, stripe) << name;
        EXPECT_EQ(m.Main_Service_No, 116) << name;
        EXPECT_EQ(m.WandLaenge, length) << name;
        EXPECT_EQ(m.DurchWandHoehe, height) << name;
        // An unknown stripe number is answered with a record whose Stripe_No is 0.
        EXPECT_EQ(host.Measurements(99).Stripe_No, 0);
    }
}

TEST(Library, TracesAsBravikOnceNotSilenced) {
    rigtest::TestHost host(rigtest::Project(KernelSession::FixtureFile("four_wall_house.txt")),
                           *Library::Get().port);
    host.RegisterCallbacks();
    host.SetCatalogue(rigtest::TestCatalogue().string());
    host.SendWalls();
    // The test makes its own run, so it also finds its lines when it is executed alone.
    host.Rig(-1);
    std::vector<std::string> lines;
    std::istringstream in(ReadAll(TraceFile()));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Other tests in the same process write to the same file, so the checks ask only that a line
    // occurs, not where or how often.
    EXPECT_THAT(lines, Contains(HasSubstr("START")));
    EXPECT_THAT(lines, Contains(HasSubstr("BV [")));
    EXPECT_THAT(lines, Contains(HasSubstr(" > AskForData (S$00$00)")));
    EXPECT_THAT(lines, Contains(HasSubstr(" > GetStripe NO=3")));
}

}  // namespace
