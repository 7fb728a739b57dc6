// libnelobridge.so as the design host sees it, without a server: the result
// pair, the connection settings and their checks, articles, grids and the
// material lists of a job folder, all through the test host.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "common/debug_output.h"
#include "platform/db/database.h"
#include "platform/registry/registry.h"
#include "tools/testhost/host_library.h"

namespace {

namespace fs = std::filesystem;
using testhost::CallResult;
using testhost::HostLibrary;
using ::testing::HasSubstr;
using ::testing::Not;

// Reads the file unchanged, line ends included. A file that can't be opened gives an empty string
// and no error, so a check that some text is absent proves something only next to one that finds
// text in the same file.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Creates the missing parent folders and replaces the file. The default mode is for the owner
// alone, because Connect refuses an INI file that holds a password and can be read by others.
void Write(const fs::path& file, const std::string& text,
           fs::perms mode = fs::perms::owner_read | fs::perms::owner_write) {
    fs::create_directories(file.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the content is on its way
    // to the file before the mode is set.
    std::ofstream(file, std::ios::binary) << text;
    fs::permissions(file, mode);
}

// The message goes in as it is, so callers write the JSON escapes themselves: a quote in the
// expected message is \\\" in the source.
std::string Wrapped(const std::string& message) {
    return "{\"error\":{\"message\":\"" + message + "\"}}";
}

// Columns 0 and 1 each hold one frame L.RST200073, column 0 also the deck L.BST307, and column 2
// the L.GEL307. The cells in the material list test pick from these columns, so a change here
// changes the expected lists.
constexpr const char* kPolling = R"(<?xml version="1.0" encoding="UTF-8"?>
<Tekrin>
<Stripe Stripe_No="1" Related_Wall="1" System_ui="Stahl-Rahmengerüst 0,73 / 1,09 m">
<Scaffold><Depth index="0">
<Column index="0"><Level index="0" Z="0.300">
<Component Service_No="116"><Article name="L.RST200073"/><Article name="L.BST307"/></Component>
</Level></Column>
<Column index="1"><Level index="0" Z="0.300">
<Component Service_No="116"><Article name="L.RST200073"/></Component>
</Level></Column>
<Column index="2"><Level index="0" Z="2.300">
<Component Service_No="131"><Article name="L.GEL307"/><Article name="X._unnamed"/></Component>
</Level></Column>
</Depth></Scaffold>
</Stripe>
</Tekrin>
)";

// Each test works in a folder of its own name below the current directory, with its own copy of
// the database. The library is loaded at the first call and not in SetUp, so a test can first set
// the environment the library reads while loading. Call fetches the text for a code; Ok and Error
// also check its sign.
class BridgeLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::current_path() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        database_ = dir_ / "system.db";
        // A copy, because the material list test changes the Articles table.
        fs::copy_file(fs::path(CORVANE_BINARY_DIR) / "data/system.db", database_);
    }

    // Loads the library on first use and keeps it for the rest of the test. Trace settings must be
    // in place before this runs, or the lines written during loading are lost.
    const HostLibrary& Library() {
        if (!lib_) {
            lib_ = std::make_unique<HostLibrary>(fs::path(CORVANE_BINARY_DIR) /
                                                 "lib/libnelobridge.so");
        }
        return *lib_;
    }
    CallResult Call(std::string_view name, const std::vector<testhost::Arg>& args = {}) {
        return Library().CallAndFetch(name, args);
    }
    // A code of 0 counts as success with an empty text. A wrong sign is reported but does not stop
    // the test, and the text is returned either way.
    std::string Ok(std::string_view name, const std::vector<testhost::Arg>& args = {}) {
        const CallResult r = Call(name, args);
        EXPECT_GE(r.code, 0) << name << ": " << r.text;
        return r.text;
    }
    std::string Error(std::string_view name, const std::vector<testhost::Arg>& args = {}) {
        const CallResult r = Call(name, args);
        EXPECT_LT(r.code, 0) << name << " answered " << r.text;
        return r.text;
    }

    // The connection INI of these tests, with extra lines.
    fs::path Ini(const std::string& extra = "", bool withFieldFile = true,
                 const std::string& jobNameFormat = "Job_%d.csv") {
        // Every call writes the same nelo.ini again with the owner-only mode, so settings and
        // permissions from an earlier call do not carry over.
        const fs::path ini = dir_ / "nelo.ini";
        // The extra lines come last and so still belong to the [Nelo] section. Without
        // withFieldFile just the FieldFileName key is left out, which makes the settings
        // incomplete.
        Write(ini,
              "[Nelo]\nBaseURL=https://127.0.0.1:9/api\nAuthorizationUrl=https://127.0.0.1:9/"
              "oauth/login\nAuthorizationHost=127.0.0.1:9\nDataBaseName=" +
                  database_.string() +
                  "\nPollingFileName=Polling.xml\nJobNameFormat=" + jobNameFormat +
                  "\nGridNameFormat=Grid_%d.txt\nWorkingOrderFileName=jobs.json\n"
                  "FreeDefPartsFileName=parts.json\n" +
                  (withFieldFile ? "FieldFileName=fields.json\n" : "") +
                  "TaskSelectionAufbau=Aufbau\nTaskSelectionAbbaut=Abbau\n" + extra);
        return ini;
    }
    void Connect(const std::string& extra = "") {
        EXPECT_EQ(Ok("Connect", {Ini(extra).string(), std::string("Nelo")}), "OK");
    }

    fs::path dir_;
    fs::path database_;
    std::unique_ptr<HostLibrary> lib_;
};

TEST_F(BridgeLibrary, ExportsAndTheResultPair) {
    const fs::path trace = dir_ / "trace.log";
    // The trace file and the registry value are set before Library() loads the library, as the log
    // is expected to hold the initialization lines too.
    setenv("CORVANE_TRACE_FILE", trace.c_str(), 1);
    platform::Registry::WriteDword(common::kDebugOutputKey, "IsSilent_Nelobridge", 0);
    const HostLibrary& lib = Library();
    for (const char* name : {"Connect",
                             "Authentication",
                             "GetCustomers",
                             "GetCustomer",
                             "GetProjects",
                             "GetProject",
                             "CreateProject",
                             "DeleteProject",
                             "GetWorkingOrders",
                             "CreateWorkingOrder",
                             "FileUploadProject",
                             "FileUploadWorkingOrder",
                             "PutWorkingorderList",
                             "CreateMaterialListForJobs",
                             "SetLocal",
                             "GetArticleByPart",
                             "GetArticleByManSysPart",
                             "SaveGridToCsv",
                             "TalvikAuthentication",
                             "TalvikProjectCreate",
                             "TalvikProjectGetAll",
                             "TalvikProjectCall",
                             "GetData",
                             "GetError"}) {
        EXPECT_TRUE(lib.HasExport(name)) << name;
    }
    EXPECT_FALSE(lib.HasExport("GetEnvironment"));
    EXPECT_FALSE(lib.HasExport("GetUsers"));

    // Before Connect every operation asks for it.
    const std::string notRead = Wrapped("NeloConnection.Ini not read! please connect");
    EXPECT_EQ(Error("GetArticleByPart", {1, 2, std::string("L.RST200073")}), notRead);
    EXPECT_EQ(Error("GetCustomers"), notRead);

    // A buffer of 0 bytes learns the length; one of exactly the length
    // receives the text without a terminating zero.
    const int32_t code = lib.Call("GetCustomers");
    ASSERT_LT(code, 0);
    EXPECT_EQ(lib.GetError(nullptr, 0), -code);
    // One byte longer than the text: the last '#' must survive a copy of exactly -code bytes.
    std::string exact(static_cast<size_t>(-code) + 1, '#');
    EXPECT_EQ(lib.GetError(exact.data(), -code), -code);
    EXPECT_EQ(exact.substr(0, static_cast<size_t>(-code)), notRead);
    EXPECT_EQ(exact.back(), '#');

    // A success leaves the error text as it was.
    Connect();
    EXPECT_EQ(Ok("SetLocal", {std::string("en-US")}), "OK");
    // The code is still that of the GetCustomers call before Connect. After several successes it
    // must fetch the same error text.
    EXPECT_EQ(lib.Fetch(code), notRead);
    // After SetLocal with en-US the article has its English name; the tests that don't call
    // SetLocal get the German one.
    const std::string article = Ok("GetArticleByPart", {1, 2, std::string("L.RST200073")});
    EXPECT_THAT(article, HasSubstr("\"Article\": \"Steel frame 2.00 x 0.73 m\""));

    unsetenv("CORVANE_TRACE_FILE");
    const std::string log = ReadBytes(trace);
    for (const char* line :
         {"NB [", "> DLL Initialization", "Instance: ", "libnelobridge.so", "> Connect",
          "< Connect", "> GetData", "> GetError", "ManufactNo = 1", "SystemNo = 2"}) {
        EXPECT_THAT(log, HasSubstr(line));
    }
    // The copies trace the length and the start only.
    EXPECT_THAT(log, HasSubstr(std::to_string(article.size()) + " bytes: " + article.substr(0, 8)));
    // The full article text must stay out of the log, although the call and its arguments are
    // traced.
    EXPECT_THAT(log, Not(HasSubstr("Steel frame 2.00")));
    // Removes the value so that later tests start without it.
    platform::Registry::DeleteValue(common::kDebugOutputKey, "IsSilent_Nelobridge");
}

// Connects again and again with changed settings. Each Connect replaces what the one before read,
// and each Authentication check depends on the Connect just above it.
TEST_F(BridgeLibrary, ConnectionSettings) {
    const fs::path trace = dir_ / "trace.log";
    setenv("CORVANE_TRACE_FILE", trace.c_str(), 1);
    platform::Registry::WriteDword(common::kDebugOutputKey, "IsSilent_Nelobridge", 0);
    EXPECT_EQ(
        Error("Connect", {(dir_ / "none.ini").string(), std::string("Nelo")}),
        Wrapped("NeloConectIni: File \\\"" + (dir_ / "none.ini").string() + "\\\" not found"));
    // A missing key fails the connect, yet the settings count as read.
    EXPECT_EQ(Error("Connect", {Ini("", false).string(), std::string("Nelo")}),
              Wrapped("FieldFileName is missing"));
    // This message, and not the "not read" one, shows that the failed Connect left its settings
    // behind.
    EXPECT_EQ(Error("Authentication", {std::string(""), std::string(""), std::string(""),
                                       std::string(""), std::string(""), std::string("")}),
              Wrapped("Mandant is missing"));
    // %s in place of %d fails the check of the name format. The quotes arrive escaped, as the
    // message is part of a JSON text.
    EXPECT_EQ(Error("Connect", {Ini("", true, "Job_%s.csv").string(), std::string("Nelo")}),
              Wrapped("JobNameFormat must hold exactly one %d: \\\"Job_%s.csv\\\""));

    // Test values stand in only in test mode.
    const std::string test =
        "TestMandant=M1\nTestAuthUsername=u\nTestAuthPassword=pw\nTestUsername=n\n"
        "TestPassword=pw2\nTestCustomerNumber=5\n";
    // All test values are in the file, but TestMode is not, so the empty arguments stay empty.
    Connect(test);
    EXPECT_EQ(Error("Authentication", {std::string(""), std::string(""), std::string(""),
                                       std::string(""), std::string(""), std::string("")}),
              Wrapped("Mandant is missing"));
    // In test mode they do, with a warning (the login then fails at the
    // unreachable service).
    Connect(test + "TestMode=1\n");
    EXPECT_THAT(ReadBytes(trace), HasSubstr("Warning: test mode"));
    // The warning may be traced, but the password from the INI file may not.
    EXPECT_THAT(ReadBytes(trace), Not(HasSubstr("pw2")));
    EXPECT_THAT(Error("Authentication", {std::string(""), std::string(""), std::string(""),
                                         std::string(""), std::string(""), std::string("")}),
                Not(HasSubstr("is missing")));

    // A password in a file others may read is refused.
    const fs::path ini = Ini(test);
    // Adds to the mode that Write set. Without the add option the call would replace the mode and
    // take the owner's own rights away.
    fs::permissions(ini, fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
    EXPECT_THAT(Error("Connect", {ini.string(), std::string("Nelo")}),
                HasSubstr("holds a password and can be read by others"));
    // Without a password the file may be readable.
    const fs::path plain = Ini();
    fs::permissions(plain, fs::perms::others_read, fs::perm_options::add);
    EXPECT_EQ(Ok("Connect", {plain.string(), std::string("Nelo")}), "OK");
    // Connect alone is not enough here: the customer calls need an access token, which
    // Authentication has to get first.
    EXPECT_EQ(Error("GetCustomers"), Wrapped("access_token is empty! please Authentication"));
    unsetenv("CORVANE_TRACE_FILE");
    platform::Registry::DeleteValue(common::kDebugOutputKey, "IsSilent_Nelobridge");
}

// The article lookups need Connect for the database but no login. The combined key has the form
// manufacturer.system~part, so "1.2~L.BST307" names the same article as the separate arguments 1,
// 2 and "L.BST307".
TEST_F(BridgeLibrary, ArticlesWithoutLogin) {
    Connect();
    EXPECT_THAT(Ok("GetArticleByManSysPart", {std::string("1.2~L.BST307")}),
                HasSubstr("\"Part\": \"L.BST307\""));
    // No dot means no system number. An empty part before the dot is a missing manufacturer
    // number, and without the "~" the rest is no integer. These errors come as plain text, not in
    // the JSON wrapper.
    EXPECT_EQ(Error("GetArticleByManSysPart", {std::string("1~ABC")}), "SystemNo not Found");
    EXPECT_EQ(Error("GetArticleByManSysPart", {std::string(".2~ABC")}), "ManufactNo not Found");
    EXPECT_EQ(Error("GetArticleByManSysPart", {std::string("x.5~ABC")}), "ManufactNo not integer");
    EXPECT_EQ(Error("GetArticleByManSysPart", {std::string("1.5ABC")}), "SystemNo not integer");
    EXPECT_EQ(Error("GetArticleByManSysPart", {std::string("1.2~L.NONE")}), "Article not Found");
    EXPECT_THAT(Ok("GetArticleByPart", {1, 2, std::string("L.BST307")}),
                HasSubstr("\"Article\": \"Stahlboden 3,07 x 0,32 m\""));
}

TEST_F(BridgeLibrary, GridToCsv) {
    const fs::path csv = dir_ / "grid.csv";
    // Works before Connect, with ";" as the delimiter. "~" separates cells and "^" rows; the cell
    // "b;c" is quoted because it holds the delimiter, and each row ends with CR LF.
    EXPECT_EQ(Ok("SaveGridToCsv", {std::string("a~b;c^d~e"), csv.string()}), "OK");
    EXPECT_EQ(ReadBytes(csv), "a;\"b;c\"\r\nd;e\r\n");
    Connect("CSVDelimiter=,\n");
    // The second cell is already quoted, with its inner quotes doubled, and comes out unchanged
    // instead of being quoted again. The closing "^" adds no empty row.
    EXPECT_EQ(Ok("SaveGridToCsv", {std::string("x,1~\"say \"\"hi\"\"\"^"), csv.string()}), "OK");
    EXPECT_EQ(ReadBytes(csv), "\"x,1\",\"say \"\"hi\"\"\"\r\n");
}

// Runs the whole job folder once, then changes single input files and runs it again. The files of
// the first run are the starting state of the second.
TEST_F(BridgeLibrary, MaterialListsPerJob) {
    // User article numbers for the user-value list.
    platform::Database::Open(database_, platform::OpenMode::ReadWrite)
        .Exec("UPDATE Articles SET Article_NoUser = 'U-' || Article_No, PriceUser = 2 * Price");
    Connect("IsTakeUSer=1\n");
    const fs::path folder = dir_ / "job folder";
    Write(folder / "Polling.xml", kPolling);
    // The keys are the job numbers and end up in the file names, Job_7.csv and Job_3.csv. Job 7
    // takes column 2 of the polling file, job 3 columns 0 and 1.
    Write(folder / "jobs.json", R"({
        "7": {"jobname": "Geländer", "date_start": 2459786, "date_end": 2459790,
              "cells": [[1, 2, 0]]},
        "3": {"jobname": "Rahmen", "date_start": 2459786, "date_end": 2459790,
              "cells": [[1, 0, 0], [1, 1, 0]]}})");
    // p1 lies in a field of job 3, and of its article number only the part after "~" appears in
    // the list. p2 and p3 lie in column 9, which belongs to no job. p3 names an unknown article,
    // and the call must still answer OK.
    Write(folder / "parts.json", R"({
        "p1": {"manu": 1, "sysno": 2, "articleno": "x~L.GHA095", "fw_cell": [1, 0, 0], "zbase": 1},
        "p2": {"manu": 1, "sysno": 2, "articleno": "L.FSP060", "fw_cell": [1, 9, 0], "zbase": 0},
        "p3": {"manu": 1, "sysno": 2, "articleno": "L.NONE", "fw_cell": [1, 9, 0]}})");
    // Leftovers of an earlier run. Old lists are removed by counting up until a number is missing:
    // 1 and 2 go, 3 does not exist, so Job_4.csv stays.
    for (const char* old : {"Job_0.csv", "Job_1.csv", "Job_2.csv", "Job_4.csv", "Grid_1.txt"}) {
        Write(folder / old, "old");
    }
    std::string path = folder.string();
    // The host may pass Windows separators; the folder name also holds a space.
    std::replace(path.begin(), path.end(), '/', '\\');
    EXPECT_EQ(Ok("CreateMaterialListForJobs", {path}), "OK");

    EXPECT_FALSE(fs::exists(folder / "Job_1.csv"));
    EXPECT_FALSE(fs::exists(folder / "Job_2.csv"));
    EXPECT_FALSE(fs::exists(folder / "Grid_1.txt"));
    EXPECT_EQ(ReadBytes(folder / "Job_4.csv"), "old");  // after the first gap

    // Columns 0 and 1 hold one frame each, hence the quantity 2 in a single line. Here the
    // delimiter is a comma, so the quotes keep "2,00 x 0,73" in one field.
    const std::string job3 = ReadBytes(folder / "Job_3.csv");
    // Two frames in the job's fields merge into one line; the part placed
    // by hand in its field joins it; user numbers and prices.
    EXPECT_THAT(job3, HasSubstr("1,2,\"L.RST200073\",\"U-101001\",\"Stahlrahmen 2,00 x 0,73 m\","
                                "2,386.00,37.20,432.00"));
    EXPECT_THAT(job3, HasSubstr("\"L.GHA095\""));
    EXPECT_THAT(job3, HasSubstr("\"L.BST307\""));
    // This part stands in column 2 and so belongs to job 7 alone.
    EXPECT_THAT(job3, Not(HasSubstr("L.GEL307")));
    const std::string job7 = ReadBytes(folder / "Job_7.csv");
    EXPECT_THAT(job7, HasSubstr("\"L.GEL307\""));
    EXPECT_THAT(job7, Not(HasSubstr("L.GHA095")));
    EXPECT_TRUE(fs::exists(folder / "Grid_3.txt"));
    EXPECT_TRUE(fs::exists(folder / "Grid_7.txt"));
    // The part in no job's field: list 0, standard numbers.
    const std::string rest = ReadBytes(folder / "Job_0.csv");
    EXPECT_THAT(rest, HasSubstr("\"L.FSP060\""));
    EXPECT_THAT(rest, Not(HasSubstr("\"U-")));
    // The part was already taken by job 3 and must not be listed twice.
    EXPECT_THAT(rest, Not(HasSubstr("L.GHA095")));

    // Without parts outside the jobs, list 0 is not written.
    Write(folder / "parts.json", "{}");
    EXPECT_EQ(Ok("CreateMaterialListForJobs", {folder.string()}), "OK");
    // The first run left a Job_0.csv, so the second must delete the old file as well as write no
    // new one.
    EXPECT_FALSE(fs::exists(folder / "Job_0.csv"));

    // JSON that breaks off after the key: the call fails and names the file it could not parse.
    Write(folder / "jobs.json", "{\"3\": ");
    EXPECT_EQ(Error("CreateMaterialListForJobs", {folder.string()}),
              Wrapped("Parser Error in \\\"" + (folder / "jobs.json").string() + "\\\""));
}

}  // namespace
