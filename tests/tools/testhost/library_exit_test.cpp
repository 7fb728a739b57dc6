// The five libraries in a host that ends with exit() while they are still
// loaded (as many hosts do) and in one that unloads them first: after calls
// that made each library's state, the process ends with status 0 under the
// sanitizers, and a main program a library started does not outlive it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/ipc/process.h"
#include "platform/registry/registry.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path Bin(const std::string& name) {
    return fs::path(CORVANE_BINARY_DIR) / "bin" / name;
}
std::string Lib(const std::string& name) {
    return (fs::path(CORVANE_BINARY_DIR) / "lib" / name).string();
}

std::vector<int32_t> TekrinsBelow(const fs::path& install) {
    std::vector<int32_t> pids;
    for (const auto& p : platform::FindProcessesByProgram("tekrin")) {
        if (p.program.string().starts_with(install.string())) pids.push_back(p.pid);
    }
    return pids;
}

bool NoneWithin(const fs::path& install) {
    const auto deadline = std::chrono::steady_clock::now() + 8s;
    while (!TekrinsBelow(install).empty()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

TEST(HostExit, EveryLibraryEndsCleanlyWithOrWithoutUnloading) {
    ::unsetenv("DISPLAY");  // the windows' endings are tested under a display
    const fs::path dir = fs::current_path() / "exit";
    fs::remove_all(dir);
    const fs::path install = dir / "Tekrin";
    fs::create_directories(install);
    // The stand-in of the main program, in the install tree.
    fs::copy_file(Bin("oskel_peer"), install / "tekrin");
    platform::Registry::WriteString("Software\\Fernwald\\corvane\\Settings", "InstallPath2020",
                                    install.string());
    const std::string wallIni = (dir / "wall.ini").string();
    std::ofstream(wallIni) << "[Wall]\nHoehe=2.5\n";
    const std::string neloIni = (dir / "nelo.ini").string();
    std::ofstream(neloIni)
        << "[Nelo]\nBaseURL=https://127.0.0.1:9/api\nAuthorizationUrl=https://127.0.0.1:9/"
           "oauth/login\nAuthorizationHost=127.0.0.1:9\nDataBaseName="
        << (dir / "nelo.sqlite").string()
        << "\nPollingFileName=Polling.xml\nJobNameFormat=Job_%d.csv\nGridNameFormat=Grid_%d.txt\n"
           "WorkingOrderFileName=jobs.json\nFreeDefPartsFileName=parts.json\n"
           "FieldFileName=fields.json\nTaskSelectionAufbau=Aufbau\nTaskSelectionAbbaut=Abbau\n";
    const std::string defs = (dir / "ConnectionDefs.ini").string();
    std::ofstream(defs) << "[Plain]\nDriverID=SQLite\nDatabase=" << (dir / "Data.sqlite").string()
                        << "\n";

    struct Run {
        std::string library;
        std::string calls;
    };
    const Run runs[] = {
        {"liboskelkernel.so",
         "StartProgress --and MsgGetDataLen --and MyBox 0 str:Frage str:Info 4"
         " --and AnkerLoad 'str:{\"name\": \"L.B30.S.020.100\"}'"
         " --and ExecuteTekrin str:/data/x.sqlite 1"},
        {"libfw_utility.so",
         "ProgressSimpleStart str:Laden 10 1 --and ProgressSimpleStep 5 --and PNGcreate 40 40 0"
         " --and GP_AddPath --and WallDataConnect " + wallIni +
             " str:Wall --and ExecuteTekrin str:/data/y.sqlite 1"},
        {"libnelobridge.so", "Connect " + neloIni + " str:Nelo --and SetLocal str:de-DE"},
        {"libquorsql.so",
         "ExecuteScript " + defs + " str:Plain 'str:create table if not exists t(x int);'"
         " --and ExecuteQuery " + defs + " str:Plain 'str:select * from t' --and QuoteString "
         "str:it"},
        {"libbravik.so", "putLengths 3072 0 --and putStaircases 0"},
    };
    for (const Run& run : runs) {
        for (const std::string mode : {"--exit-loaded", ""}) {
            // A host without a window toolkit of its own.
            const std::string command = Bin("testhost_bare").string() + " --fetch none " + mode + " " +
                                        Lib(run.library) + " " + run.calls + " >/dev/null";
            EXPECT_EQ(std::system(command.c_str()), 0) << run.library << " " << mode;
            EXPECT_TRUE(NoneWithin(install)) << run.library << " " << mode << ": tekrin left";
        }
    }
}

}  // namespace
