// Runs the built program's demonstration run against a temporary home.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "platform/base/files.h"
#include "platform/db/database.h"
#include "platform/registry/registry.h"

namespace {

namespace fs = std::filesystem;
using platform::Hive;
using platform::Registry;

constexpr const char* kSettings = "Software\\Fernwald\\corvane\\Settings";

struct RunResult {
    int exit_code = -1;
    std::string output;  // stdout and stderr together
};

class TekrinDemo : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::current_path() /
                ("demo-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        home_ = root_ / "home";
        fs::create_directories(home_);
        const char* old = getenv("CORVANE_HOME");
        old_home_ = old ? old : "";
        // The test reads the same store the program writes.
        setenv("CORVANE_HOME", home_.c_str(), 1);
    }
    void TearDown() override {
        setenv("CORVANE_HOME", old_home_.c_str(), 1);
        fs::remove_all(root_);
    }

    RunResult Tekrin(const std::string& env_prefix = "",
                     const fs::path& samples = fs::path(CORVANE_SOURCE_DIR) /
                                               "data/samples") const {
        const std::string cmd = env_prefix + " CORVANE_HOME='" + home_.string() + "' '" +
                                TEKRIN_EXE + "' --demo '" + samples.string() + "' 2>&1";
        RunResult run;
        FILE* pipe = popen(cmd.c_str(), "r");
        if (!pipe) return run;
        char buf[4096];
        size_t n = 0;
        while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) run.output.append(buf, n);
        const int status = pclose(pipe);
        run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    static bool Has(const RunResult& run, const std::string& text) {
        return run.output.find(text) != std::string::npos;
    }

    fs::path root_;
    fs::path home_;

private:
    std::string old_home_;
};

// A number in the demo's notation ("1,234.56"): thousands separators dropped.
double DemoNumber(std::string text) {
    std::erase(text, ',');
    return std::stod(text);
}

// Every material list the demo prints adds up (its total weight is the sum
// of the rows' weights, each printed to 0.1 kg), and every costing line's
// sum is erection + dismantlement + rent + transport (each to the cent).
void CheckMaterialAndCosting(const std::string& output) {
    const std::regex row(R"(^    \S+ .* +(-?\d+) +(-?[\d.]+) kg$)");
    const std::regex total(R"(^    total weight ([\d.]+) kg$)");
    const std::regex costing(
        R"(^  costing: erection ([\d,.-]+) \S+, dismantlement ([\d,.-]+) \S+, rent ([\d,.-]+) )"
        R"(\S+, transport ([\d,.-]+) \S+, sum ([\d,.-]+) \S+$)");
    std::istringstream lines(output);
    std::string line;
    double sum = 0.0;
    int rows = 0;
    int lists = 0;
    int costings = 0;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (line.starts_with("  material list")) {
            sum = 0.0;
            rows = 0;
            ++lists;
        } else if (std::regex_match(line, m, total)) {
            EXPECT_NEAR(std::stod(m[1]), sum, 0.05 * (rows + 1)) << line;
        } else if (std::regex_match(line, m, row)) {
            sum += std::stod(m[2]);
            ++rows;
        } else if (std::regex_match(line, m, costing)) {
            ++costings;
            const double parts =
                DemoNumber(m[1]) + DemoNumber(m[2]) + DemoNumber(m[3]) + DemoNumber(m[4]);
            EXPECT_NEAR(parts, DemoNumber(m[5]), 0.025) << line;
        }
    }
    EXPECT_EQ(lists, 2);  // one per sample
    EXPECT_EQ(costings, 2);
}

TEST_F(TekrinDemo, FirstRunCreatesTheInstallTreeAndTheSecondReusesIt) {
    const RunResult first = Tekrin();
    ASSERT_EQ(first.exit_code, 0) << first.output;
    const fs::path install = home_ / "install";
    for (const char* folder : {"Designer", "Import", "Export", "control"})
        EXPECT_TRUE(fs::is_directory(install / folder)) << folder;
    EXPECT_FALSE(fs::exists(install / "Designer" / ".keep"));
    EXPECT_EQ(Registry::ReadString(Hive::CurrentUser, kSettings, "InstallPath2020"),
              install.string());
    EXPECT_TRUE(Has(first, "created " + install.string())) << first.output;
    EXPECT_TRUE(Has(first, "install path      : " + install.string())) << first.output;
    EXPECT_TRUE(Has(first, "database file name: (not set)")) << first.output;
    EXPECT_TRUE(Has(first, "mode              : (not set)")) << first.output;
    EXPECT_TRUE(Has(first, "  Designer/\n")) << first.output;
    // The samples went through the real start-up, the document and a
    // rigging run of the real kernel on the installed catalogue, and were
    // saved as projects that open again with the same walls.
    EXPECT_TRUE(fs::exists(install / "Corvane.sqlite"));
    EXPECT_TRUE(Has(first, "3 document templates")) << first.output;
    EXPECT_TRUE(Has(first, "project house.tkp: 4 walls, 4 stripes read\n")) << first.output;
    // The kernel measured the east gable: 8 m long, 9 m at the ridge.
    EXPECT_TRUE(Has(first, "stripe 2: wall length 8000 mm, mean height 7500 mm, highest 9000 mm"))
        << first.output;
    EXPECT_TRUE(Has(first, "  saved to " + (install / "Import" / "house.tkp").string()))
        << first.output;
    // Each rigged sample ends with its material list and costing totals.
    EXPECT_TRUE(Has(first, "\n  material list (")) << first.output;
    EXPECT_FALSE(Has(first, "material list: empty")) << first.output;
    EXPECT_TRUE(Has(first, "\n    RST200073    Stahlrahmen 2,00 x 0,73 m")) << first.output;
    EXPECT_TRUE(Has(first, "\n  costing: erection ")) << first.output;
    EXPECT_TRUE(Has(first, ", transport ")) << first.output;
    CheckMaterialAndCosting(first.output);
    // Per stripe the bays with their lengths, the levels and the components
    // that reached the scaffold grid; at the end the totals by kind.
    const size_t stripe1 = first.output.find("stripe 1: wall length 10000 mm");
    ASSERT_NE(stripe1, std::string::npos) << first.output;
    const std::string bays = first.output.substr(first.output.find('\n', stripe1) + 1, 16);
    EXPECT_TRUE(bays.starts_with("    ") && bays.find(" bays: S ") != std::string::npos) << bays;
    EXPECT_TRUE(Has(first, " levels, ")) << first.output;
    EXPECT_TRUE(Has(first, " components: B:")) << first.output;
    EXPECT_TRUE(Has(first, "rigging: 2 projects, ")) << first.output;
    const size_t kinds = first.output.find("components by kind: B:");
    ASSERT_NE(kinds, std::string::npos) << first.output;
    const std::string totals = first.output.substr(kinds, first.output.find('\n', kinds) - kinds);
    for (const char* kind : {" G:", " R:", " V:"})
        EXPECT_NE(totals.find(kind), std::string::npos) << totals;
    EXPECT_TRUE(Has(first, "project l_building.tkp: 6 walls")) << first.output;
    const auto saved = platform::ReadFile(install / "Import" / "house.tkp");
    ASSERT_TRUE(saved.has_value());
    EXPECT_FALSE(saved->empty());

    // Work left in the tree survives the second run, which copies nothing.
    std::ofstream(install / "Import" / "mine.tkp") << "kept";
    fs::remove_all(install / "Export");
    const RunResult second = Tekrin();
    ASSERT_EQ(second.exit_code, 0) << second.output;
    EXPECT_TRUE(Has(second, "stored in the registry, reused")) << second.output;
    EXPECT_TRUE(Has(second, "  Import/mine.tkp\n")) << second.output;
    EXPECT_FALSE(fs::exists(install / "Export"));
    EXPECT_EQ(*platform::ReadFile(install / "Import" / "mine.tkp"), "kept");
}

TEST_F(TekrinDemo, StoredSettingsAreReportedAndNoTreeIsMade) {
    const fs::path elsewhere = root_ / "elsewhere";
    fs::create_directories(elsewhere / "Designer");
    Registry::WriteString(kSettings, "InstallPath2020", elsewhere.string());
    Registry::WriteString(kSettings, "CorVaneSqliteName", "/data/corvane.sqlite");
    Registry::WriteDword(kSettings, "CorVaneMode", 2);

    const RunResult run = Tekrin();
    // The stored database does not exist: the kernel abandons the runs, and
    // that fails the demonstration (the settings are reported all the same).
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_TRUE(Has(run, "2 failures: house.tkp (rigging), l_building.tkp (rigging)"))
        << run.output;
    EXPECT_FALSE(fs::exists(home_ / "install"));
    EXPECT_TRUE(Has(run, "install path      : " + elsewhere.string())) << run.output;
    EXPECT_TRUE(Has(run, "database file name: /data/corvane.sqlite")) << run.output;
    EXPECT_TRUE(Has(run, "mode              : 2")) << run.output;
    EXPECT_TRUE(Has(run, "(1 entry)\n  Designer/\n")) << run.output;
}

TEST_F(TekrinDemo, TemplateFromTheDataOverrideIsCopiedWhole) {
    const fs::path data = root_ / "data";
    fs::create_directories(data / "install" / "control");
    std::ofstream(data / "install" / "LIFTS.INI") << "[Lifts]\nCount=0\n";
    std::ofstream(data / "install" / "control" / ".keep");

    const RunResult run = Tekrin("CORVANE_DATA_DIR='" + data.string() + "'");
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(*platform::ReadFile(home_ / "install" / "LIFTS.INI"), "[Lifts]\nCount=0\n");
    EXPECT_TRUE(fs::is_directory(home_ / "install" / "control"));
}

TEST_F(TekrinDemo, MissingTemplateFailsWithoutStoringAnInstallPath) {
    const RunResult run = Tekrin("CORVANE_DATA_DIR='" + (root_ / "nowhere").string() + "'");
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_TRUE(Has(run, "install template")) << run.output;
    EXPECT_EQ(Registry::KindOf(Hive::CurrentUser, kSettings, "InstallPath2020"), std::nullopt);
    // The next run with the template present still sets things up.
    EXPECT_EQ(Tekrin().exit_code, 0);
    EXPECT_TRUE(fs::is_directory(home_ / "install" / "Import"));
}

// Damaged project files fail the run by name and reason; nothing of them
// is saved (a file with read errors opens with what was read before them,
// but an unattended run neither rigs nor saves it), and the sound file
// beside them is processed as before.
TEST_F(TekrinDemo, DamagedProjectsAreNamedAndNeverSaved) {
    const fs::path samples = root_ / "samples";
    fs::create_directories(samples / "folder.tkp");
    const std::string house =
        *platform::ReadFile(fs::path(CORVANE_SOURCE_DIR) / "data/samples/house.tkp");
    platform::WriteFileAtomic(samples / "house.tkp", house);
    platform::WriteFileAtomic(samples / "cut.tkp", house.substr(0, 700));
    std::string nan = house;
    nan.replace(nan.find("Thickness=0.365"), 15, "Thickness=NaN");
    platform::WriteFileAtomic(samples / "nan.tkp", nan);

    const RunResult run = Tekrin("", samples);
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_TRUE(Has(run, "project cut.tkp: FAILED, read with errors, not saved: "
                             "Error reading Tekrin File '" +
                             (samples / "cut.tkp").string() + "': Error 10008 on line 24"))
        << run.output;
    EXPECT_TRUE(Has(run, "project nan.tkp: FAILED, read with errors, not saved: "
                             "Error reading Tekrin File '" +
                             (samples / "nan.tkp").string() +
                             "': Error 10004 on line 16: "
                             "Expecting real constant"))
        << run.output;
    EXPECT_TRUE(Has(run, "project folder.tkp: FAILED, not opened: cannot read " +
                             (samples / "folder.tkp").string() + ": it is a folder"))
        << run.output;
    EXPECT_TRUE(Has(run, "tekrin: 3 failures: cut.tkp, folder.tkp, nan.tkp")) << run.output;
    // The hidden run's boxes reach standard error although the log is off.
    EXPECT_TRUE(Has(run, "Expecting real constant")) << run.output;
    const fs::path import = home_ / "install" / "Import";
    EXPECT_TRUE(fs::exists(import / "house.tkp"));
    for (const char* name : {"cut.tkp", "nan.tkp", "folder.tkp"})
        EXPECT_FALSE(fs::exists(import / name));
}

// Install files a killed copy left empty or broken are replaced; sound
// ones, the user's edits among them, are kept.
TEST_F(TekrinDemo, EmptyOrBrokenInstallFilesAreReplaced) {
    ASSERT_EQ(Tekrin().exit_code, 0);
    const fs::path install = home_ / "install";
    const std::string lifts = *platform::ReadFile(install / "LIFTS.INI");
    std::ofstream(install / "LIFTS.INI", std::ios::trunc).flush();       // empty
    std::ofstream(install / "Corvane.sqlite", std::ios::trunc).flush();  // empty
    std::ofstream(install / "control" / "CorVaneData_system.sqlite") << "half a copy";
    std::ofstream(install / "CALCULAT.INI", std::ios::app) << "; edited\n";  // the user's
    const std::string calculat = *platform::ReadFile(install / "CALCULAT.INI");

    const RunResult run = Tekrin();
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(Has(run, "1 empty file(s) replaced from the template")) << run.output;
    EXPECT_TRUE(Has(run, "Corvane.sqlite: installed from")) << run.output;
    EXPECT_TRUE(Has(run, "(replaced: empty)")) << run.output;
    EXPECT_TRUE(Has(run, "(replaced: unreadable")) << run.output;
    EXPECT_EQ(*platform::ReadFile(install / "LIFTS.INI"), lifts);
    EXPECT_EQ(*platform::ReadFile(install / "CALCULAT.INI"), calculat);
    // The rigging runs had their catalogue again.
    EXPECT_TRUE(Has(run, "stripe 2: wall length 8000 mm")) << run.output;

    // A third run finds everything sound and copies nothing.
    const RunResult third = Tekrin();
    EXPECT_FALSE(Has(third, "installed from")) << third.output;
    EXPECT_FALSE(Has(third, "replaced")) << third.output;
}

// A rigging run the kernel abandons (its message) fails the demonstration.
TEST_F(TekrinDemo, AbandonedRiggingRunFailsTheRun) {
    // Databases with every table but no rows: they install, and the kernel
    // finds no scaffold system in them.
    const fs::path built = root_ / "built";
    fs::create_directories(built);
    for (const char* name : {"catalogue.db", "system.db"}) {
        auto from = platform::Database::Open(fs::path(CORVANE_BUILT_DATA) / name,
                                             platform::OpenMode::ReadOnly);
        auto to = platform::Database::Open(built / name, platform::OpenMode::ReadWriteCreate);
        auto rows = from.Prepare("select sql from sqlite_master where type = 'table'");
        while (rows.Step()) to.Exec(rows.Text(0));
    }
    const RunResult run = Tekrin("CORVANE_BUILT_DATA_DIR='" + built.string() + "'");
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_TRUE(Has(run, "rigging run: FAILED, Fehler bei R\xC3\xBCstung: ")) << run.output;
    EXPECT_TRUE(Has(run, "house.tkp (rigging)")) << run.output;
}

}  // namespace
