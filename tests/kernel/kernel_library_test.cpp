// liboskelkernel.so as the design host drives it: loaded with the test host,
// every export group called by name with UTF-8 texts and 32-bit integers,
// results fetched through the exchange protocol.  The message channel runs
// between this process and oskel_peer (a second process); the control of
// the main program runs against a stand-in "tekrin".
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/base/files.h"
#include "platform/db/database.h"
#include "platform/ipc/endpoint.h"
#include "platform/ipc/process.h"
#include "platform/registry/registry.h"
#include "tools/testhost/host_library.h"

// POSIX leaves the declaration of this variable to the program. PeerProcess hands it to
// posix_spawn, which takes the child's environment as an argument, so the peer starts with the
// variables set in this process at that moment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testhost::HostLibrary;
using ::testing::HasSubstr;

// The folders come from the environment the test entry point fills.
fs::path DataDir() {
    return fs::path(CORVANE_SOURCE_DIR) / "tests" / "kernel" / "data";
}
std::string LibraryFile() {
    return (fs::path(CORVANE_BINARY_DIR) / "lib" / "liboskelkernel.so").string();
}
std::string PeerProgram() {
    return (fs::path(CORVANE_BINARY_DIR) / "bin" / "oskel_peer").string();
}

fs::path SystemDb() {
    return fs::path(CORVANE_BINARY_DIR) / "data" / "system.db";
}

// A file that cannot be read gives a text naming its path instead of failing here, so the
// comparison in the calling test fails and shows which file was absent.
std::string Slurp(const fs::path& file) {
    return platform::ReadFile(file).value_or("<missing " + file.string() + ">");
}

// Waits until check() holds or two seconds passed.
template <class Check>
bool Eventually(Check check) {
    // The bound is taken from the steady clock, so a change of the system time neither shortens
    // nor stretches the wait.
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    // The condition is tested before the clock, so one that already holds returns without
    // sleeping. It may run many times, so a check with a side effect, such as sending a message,
    // repeats that effect.
    while (!check()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Fixture with a fresh folder "host" for each test. The library is not loaded in SetUp: a test
// first puts in place what the library meets while loading (registry values, environment
// variables, a running peer) and then calls Load(). Lib(), Call() and TakeCommand() use library_
// and so need Load() first; resetting library_ is how a test unloads the library in the middle.
class KernelLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::current_path() / "host";
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    HostLibrary& Load() {
        library_ = std::make_unique<HostLibrary>(LibraryFile());
        return *library_;
    }
    HostLibrary& Lib() { return *library_; }
    // For exports that answer with a text: the result is fetched through the exchange protocol and
    // carries its error state. Lib().Call() instead gives the bare 32-bit return value, which is a
    // code or the length of a text still to be fetched.
    testhost::CallResult Call(std::string_view name, const std::vector<testhost::Arg>& args = {}) {
        return library_->CallAndFetch(name, args);
    }
    std::string Text(const std::string& name) const { return (dir_ / name).string(); }
    // Takes the next queued command out of the library. Asking for the length leaves the command
    // in the queue, so tests can poll MsgGetDataLen; copying the data removes it. With an empty
    // queue the length is 0.
    std::string TakeCommand() {
        const int32_t length = Lib().Call("MsgGetDataLen");
        std::string text(static_cast<size_t>(length), '\0');
        EXPECT_EQ(Lib().CopyWith("MsgGetData", text.data(), length), length);
        return text;
    }
    // A copy of the built dynamic database.
    std::string DynamicCopy() const {
        // The tests write to the database, so they work on a copy and the built file stays
        // unchanged for the others. Overwriting lets a test ask for a new copy again.
        const fs::path copy = dir_ / "dynamic.sqlite";
        fs::copy_file(fs::path(CORVANE_BINARY_DIR) / "data" / "dynamic.db", copy,
                      fs::copy_options::overwrite_existing);
        return copy.string();
    }
    // Opens its own read-only connection for each query, so it counts what the library has stored
    // in the file. The statement must yield a row, because the result is dereferenced unchecked;
    // count(*) gives one even for an empty table.
    static int64_t Rows(const std::string& db, const std::string& sql) {
        platform::Database c = platform::Database::Open(db, platform::OpenMode::ReadOnly);
        return c.QueryValue(sql)->AsInteger();
    }

    fs::path dir_;
    std::unique_ptr<HostLibrary> library_;
};

// ---------------------------------------------------------------------------

TEST_F(KernelLibrary, StartProgressBoxesAndResources) {
    // The host's main window, and a trace that is switched on.
    auto host = platform::Endpoint::Open({"Planungsprogramm", "Afx:400000:8", false}, nullptr);
    // Must stand before Load(): the trace lines checked below are written while the library
    // initializes. The same holds for the trace file variable, which is taken away again directly
    // after loading.
    platform::Registry::WriteDword("Software\\Fernwald\\DebugOutput", "IsSilent_OskelKernel", 0);
    const std::string trace = Text("trace.log");
    ::setenv("CORVANE_TRACE_FILE", trace.c_str(), 1);
    Load();
    ::unsetenv("CORVANE_TRACE_FILE");
    const std::string lines = Slurp(trace);
    EXPECT_THAT(lines, HasSubstr("OS ["));
    EXPECT_THAT(lines, HasSubstr("> DLL Initialization"));
    EXPECT_THAT(lines, HasSubstr("liboskelkernel.so"));
    EXPECT_THAT(lines, HasSubstr("PID=" + std::to_string(::getpid())));
    // The endpoint opened above plays the host's main window. It has to exist before the library
    // is loaded, since its handle is expected in the lines written during loading.
    EXPECT_THAT(lines, HasSubstr("MainWindowHandle=" + std::to_string(host->Handle())));
    // Removes the switch again so that it does not stay behind in the registry for later loads.
    platform::Registry::DeleteValue("Software\\Fernwald\\DebugOutput", "IsSilent_OskelKernel");

    EXPECT_EQ(Lib().Call("MyBox", {0, "Text", "Info", 0}), 1);  // nobody there: the default
    // In the Win32 flag values 0x4 asks for Yes and No and 0x100 makes the second button the
    // default, so the unattended box answers No, which is 7.
    EXPECT_EQ(Lib().Call("MyBox", {0, "Frage", "Info", 0x4 | 0x100}), 7);
    const auto environment = nlohmann::json::parse(Call("GetEnvironment").text);
    EXPECT_TRUE(environment.contains("ComputerName"));

    // Advancing or stopping without a started progress is accepted with 0, so a host need not keep
    // track of whether one is running.
    EXPECT_EQ(Lib().Call("CallProgress"), 0);
    EXPECT_EQ(Lib().Call("StopProgress"), 0);
    EXPECT_EQ(Lib().Call("StartProgress"), 0);
    // Just an upper bound: the test accepts 0 as well as 1 once the progress has been started.
    EXPECT_LE(Lib().Call("CallProgress"), 1);
    EXPECT_EQ(Lib().Call("StopProgress"), 0);

    EXPECT_EQ(Lib().Call("SetResourceFilePath", {Text("missing")}), 1);
    EXPECT_EQ(Lib().Call("SetResourceFilePath", {dir_.string()}), 0);
    EXPECT_EQ(Lib().Call("SetResourceRegistryPath", {"Software\\Host"}), 1);
    platform::Registry::WriteDword("Software\\Host\\BAU", "BuildupID", 3);
    EXPECT_EQ(Lib().Call("SetResourceRegistryPath", {"Software\\Host\\"}), 0);

    EXPECT_EQ(Call("SetLanguage", {"de-DE"}).text, "OK");
    // The language is not merely held in memory: it must be found in the per-user registry after
    // the call.
    EXPECT_EQ(platform::Registry::ReadString(platform::Hive::CurrentUser,
                                             "Software\\Fernwald\\corvane\\Settings", "Language"),
              "de-DE");
    // A text argument that is not UTF-8 is an error, never a guess.
    const auto bad = Call("SetLanguage", {std::string("\xff")});
    // The byte 0xFF occurs in no UTF-8 text. The refusal arrives as an error whose text gives the
    // reason, the same way an ordinary text result arrives.
    EXPECT_TRUE(bad.IsError());
    EXPECT_EQ(bad.text, "text argument is not valid UTF-8");
}

TEST_F(KernelLibrary, TransfersIntoTheDynamicDatabase) {
    Load();
    const std::string db = DynamicCopy();
    const std::string fields = Slurp(DataDir() / "fields.json");
    EXPECT_EQ(Call("FieldText2Database", {fields, db, "ignored", "P-1", "T-1"}).text, "OK");
    EXPECT_EQ(
        Call("FieldFile2Database", {(DataDir() / "fields.json").string(), db, "", "P-1", "T-2"})
            .text,
        "OK");
    // The same three fields were transferred twice, once as text and once from the file. Three
    // rows under each task id show that both ways store the same number and that the second
    // transfer left the first task's rows alone.
    EXPECT_EQ(Rows(db, "select count(*) from Actions where TaskID = 'T-1'"), 3);
    EXPECT_EQ(Rows(db, "select count(*) from Actions where TaskID = 'T-2'"), 3);
    EXPECT_EQ(Call("ScaffoldFile2Database",
                   {(DataDir() / "Polling.xml").string(), db, SystemDb().string(), "P-1", "S-1"})
                  .text,
              "OK");
    // The unknown part is stored too; four parts on the stripe.
    EXPECT_EQ(Rows(db, "select count(*) from Scaffold where ScaffoldID = 'S-1'"), 5);
    // Three of the five stored rows are this frame, and they must carry the numbers of the
    // manufacturer and system along with the wall number.
    EXPECT_EQ(Rows(db,
                   "select count(*) from Scaffold where Indent = 'L.RST200073' and "
                   "Manufact_No = 1 and System_No = 2 and WallNo = 3"),
              3);
    EXPECT_EQ(Call("ScaffoldText2Database",
                   {Slurp(DataDir() / "Polling.xml"), db, SystemDb().string(), "P-1", "S-1"})
                  .text,
              "OK");
    // Counted without a filter on purpose: five rows in the whole table show that the second
    // transfer under P-1 and S-1 removed the old rows. Added rows would make it ten.
    EXPECT_EQ(Rows(db, "select count(*) from Scaffold"), 5);  // replaced, not added

    const auto notXml =
        Call("ScaffoldText2Database", {"<Tekrin", db, SystemDb().string(), "P", "S"});
    EXPECT_TRUE(notXml.IsError());
    // This is well-formed JSON, but the field "f" is a number where the transfer needs an object.
    // It must fail like broken text does, and the count below shows that no row was left behind
    // for the project.
    const auto notJson = Call("FieldText2Database", {"{\"f\": 1}", db, "", "P", "T"});
    EXPECT_TRUE(notJson.IsError());
    EXPECT_EQ(Rows(db, "select count(*) from Actions where ProjectID = 'P'"), 0);

    // Project ids from the same database.
    const int32_t length = Lib().Call("GenerateProjectID", {db});
    // The export returns the length of the new id, which is then the buffer size for GetProjectID,
    // so a result of zero or less leaves nothing to fetch.
    ASSERT_GT(length, 0);
    EXPECT_THAT(Lib().FetchWith("GetProjectID", length),
                ::testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{4}"));
}

TEST_F(KernelLibrary, AnchorsAndDinAreas) {
    Load();
    // Returns the length of the JSON result, or -1 on failure. This anchor is found before any
    // anchor path is set, unlike W1 below, which has to be saved first.
    const int32_t builtIn = Lib().Call("AnkerLoad", {R"({"name": "L.B30.S.020.100", "ident": 1})"});
    ASSERT_GT(builtIn, 0);
    // The whole-text copy, checked for not writing past the announced length,
    // and the sized one.
    const std::string whole = Lib().FetchWhole("AnkerGetResult", builtIn);
    // Fetching does not use the result up: the second copy must equal the first.
    EXPECT_EQ(Lib().FetchWith("AnkerGetResultSized", builtIn), whole);
    EXPECT_EQ(nlohmann::json::parse(whole)["pnts"].size(), 2u);

    EXPECT_EQ(Lib().Call("AnkerSetPath", {dir_.string()}), 0);
    EXPECT_EQ(
        Lib().Call("AnkerSave", {R"({"name": "W1", "pnts": [{"z0": 1, "rz": 1, "indent": 3}]})"}),
        0);
    // Members left out of the JSON are written as zero. The input gave z0 = 1, rz = 1 and indent =
    // 3, which appear as the third, sixth and seventh value of the line.
    EXPECT_EQ(Slurp(dir_ / "Anker.ini"), "[W1]\nA1=0.000,0.000,1.000,0.000,0.000,1.000,3,0\n");
    const int32_t length = Lib().Call("AnkerLoad", {R"({"name": "W1"})"});
    ASSERT_GT(length, 0);
    EXPECT_EQ(
        nlohmann::json::parse(Lib().FetchWith("AnkerGetResultSized", length))["pnts"][0]["indent"],
        3);
    // Text that is not JSON and a name that is not in the file both give -1, with no result to
    // fetch.
    EXPECT_EQ(Lib().Call("AnkerSave", {"{"}), -1);
    EXPECT_EQ(Lib().Call("AnkerLoad", {R"({"name": "W2"})"}), -1);

    const int32_t din = Lib().Call("DINCalcWorkingFrame", {R"({"No": 4, "LeftOverlaping": 0.5,
        "RightOverlaping": 0.5, "Areas": [{"Pnts": [{"x": 0, "y": 0}, {"x": 10, "y": 0},
        {"x": 10, "y": 8}, {"x": 0, "y": 5}]}]})"});
    const auto areas = nlohmann::json::parse(Lib().FetchWith("DINGetResult", din));
    EXPECT_EQ(areas["No"], 4);
    // The outline is 10 wide, and 0.5 of overlap on each side makes 11. The height is that of the
    // higher side, 8 and not 5, so the area is 88.
    EXPECT_EQ(areas["Areas"][1]["Size"], 88.0);  // 11 x 8
    // 15 equals the area between the sloping top edge and the level of the higher side: 10 x (8 -
    // 5) / 2.
    EXPECT_EQ(areas["Areas"][0]["Size"], 15.0);
    // Malformed input is not reported by the return value here. The call still gives a result of
    // usable length, in which the list of areas is empty.
    const int32_t malformed = Lib().Call("DINCalcSecurityFrame", {"nonsense"});
    EXPECT_EQ(nlohmann::json::parse(Lib().FetchWith("DINGetResult", malformed))["Areas"].size(),
              0u);
}

TEST_F(KernelLibrary, FormsWithoutAUser) {
    Load();
    // Hiding a dialog that is not shown gives -2. The print form below keeps the same rule, both
    // for DPLShow before PrintFormShow and for a second PrintFormHide.
    EXPECT_EQ(Lib().Call("ModelessDialogHide"), -2);
    EXPECT_EQ(Lib().Call("ModelessDialogShow", {"Fenster"}), 0);
    EXPECT_EQ(Lib().Call("ModelessDialogHide"), 0);

    EXPECT_EQ(Lib().Call("DPLShow", {0}), -2);
    EXPECT_EQ(Lib().Call("PrintFormShow", {"Vorschau"}), 0);
    // Makes two display lists, numbered 0 and 1. The first argument of DPLAddLine and DPLAddCircle
    // is the number of the list they add to.
    EXPECT_EQ(Lib().Call("DPLOpen", {2}), 0);
    EXPECT_EQ(Lib().Call("DPLAddLine", {0, 2, 0, 0, 1750, 2000}), 0);
    EXPECT_EQ(Lib().Call("DPLAddCircle", {1, 11, 500, 500, 150}), 0);
    EXPECT_EQ(Lib().Call("DPLAddLine", {9, 2, 0, 0, 1, 1}), 0);  // out of range: still 0
    EXPECT_EQ(Lib().Call("DPLShow", {1}), 0);
    // Showing a list also queues a command for the host, with the list's number as Value.
    EXPECT_EQ(TakeCommand(), "--- !ruby/object:Hallmoor::TMsg\nMsg: 1\nValue: 1\nParam: \n");
    EXPECT_EQ(Lib().Call("MsgGetDataLen"), 0);
    // A count a host cannot mean and a list that does not exist are refused
    // with a reason; the lists stay as they were.
    auto errorText = [&] {
        std::string text(200, '\0');
        // GetError's return value is capped at the buffer's 200 bytes, so the resize cannot
        // lengthen the text with characters that were not copied.
        text.resize(size_t(std::min<int32_t>(200, Lib().GetError(text.data(), 200))));
        return text;
    };
    // 10001 is the first count above the limit. After each refusal the reason has to be fetched
    // with GetError, because the return value is just -1.
    for (int32_t count : {10001, -1, 1000000}) {
        EXPECT_EQ(Lib().Call("DPLOpen", {count}), -1) << count;
        EXPECT_NE(errorText().find("outside 0..10000"), std::string::npos) << errorText();
    }
    EXPECT_EQ(Lib().Call("DPLShow", {2}), -1);
    // The range 0..1 in the message shows that the two lists made by DPLOpen(2) outlived the three
    // refused calls.
    EXPECT_NE(errorText().find("display list 2 outside 0..1"), std::string::npos) << errorText();
    EXPECT_EQ(Lib().Call("MsgGetDataLen"), 0);  // nothing shown, nothing queued
    // Adding does not check the line type, so 40 is taken with 0. The failure comes later, when
    // list 0 is drawn.
    EXPECT_EQ(Lib().Call("DPLAddLine", {0, 40, 0, 0, 1, 1}), 0);
    EXPECT_EQ(Lib().Call("DPLShow", {0}), -1);  // the unknown line type fails the drawing
    EXPECT_EQ(Lib().Call("PrintFormHide"), 0);
    EXPECT_EQ(Lib().Call("PrintFormHide"), -2);

    // Nobody answers the dialogs: they close as cancelled.
    EXPECT_EQ(Lib().Call("YamlDialogShow", {"T", "I", "--- !ruby/object:Foo\na: 1\n", 0}), 2);
    // A cancelled dialog leaves an empty result, so a host that reads the length finds 0 and not
    // the text it passed in.
    EXPECT_EQ(Lib().Call("YamlDialogGetDataLen"), 0);
    EXPECT_EQ(Lib().Call("SystemDialogShow", {"T", "I", "---\nx\n- 1\n- X\n- 2\n- \n", 0}), 2);

    EXPECT_EQ(Call("AufmassLoadFormText", {"---\n- a\n  :wnum: 1\n  :faceaddr: f\n"}).text,
              "ABORT");
    const auto broken = Call("AufmassLoadFormText", {"---\n- a\n  :rebpara: 1\n"});
    EXPECT_TRUE(broken.IsError());
    // The member :rebpara: expects a nested list, so a plain value is refused while the text is
    // read, before a dialog could open.
    EXPECT_EQ(broken.text, "'-' erwartet");
    EXPECT_TRUE(Call("AufmassLoadFormFile", {Text("none.yaml")}).IsError());
    // The same form read from a file: a missing file is an error, while an existing one gets as
    // far as the dialog, which is then cancelled for want of a user.
    platform::WriteFileAtomic(dir_ / "a.yaml", "---\n- a\n  :wnum: 2\n  :faceaddr: f\n");
    EXPECT_EQ(Call("AufmassLoadFormFile", {Text("a.yaml")}).text, "ABORT");
}

TEST_F(KernelLibrary, MaterialCalculation) {
    Load();
    const std::string xml = (DataDir() / "Polling.xml").string();
    const std::string frs = (DataDir() / "Polling_FRS.csv").string();
    const std::string fields = (DataDir() / "fields.json").string();
    const auto list = Call("CalcMaterialList", {SystemDb().string(), xml, frs, fields});
    ASSERT_FALSE(list.IsError()) << list.text;
    const auto json = nlohmann::json::parse(list.text);
    ASSERT_EQ(json.size(), 6u);  // three service totals, three parts
    // The frames of service 116: two (columns 0 and 2) at 96.50 EUR and
    // 18.6 kg; only column 0 has a bay (3.072 m x 2 m).
    const auto& frames = json[3];
    // The service totals come first, so index 3 is the first part. With two frames the sums are 2
    // x 96.50 = 193.0 and 2 x 18.6 = 37.2, and the single bay gives 3.072 x 2 = 6.144.
    EXPECT_EQ(frames["indent"], "L.RST200073");
    EXPECT_EQ(frames["serviceNo"], 116);
    EXPECT_EQ(frames["count"], 2);
    EXPECT_DOUBLE_EQ(frames["priceArticle"].get<double>(), 193.0);
    EXPECT_DOUBLE_EQ(frames["weight"].get<double>(), 37.2);
    EXPECT_DOUBLE_EQ(frames["ieldLength"].get<double>(), 3.072);
    EXPECT_DOUBLE_EQ(frames["ieldArea"].get<double>(), 6.144);
    EXPECT_EQ(json[5]["articelNo"], "106055");                     // the wall tie
    EXPECT_DOUBLE_EQ(json[1]["ieldLength"].get<double>(), 2.572);  // service 117: column 1

    const auto missing =
        Call("CalcMaterialList", {SystemDb().string(), Text("none.xml"), frs, fields});
    EXPECT_EQ(missing.text, "File " + Text("none.xml") + " does not exists");

    const std::string csv = Text("material.csv");
    platform::WriteFileAtomic(csv, "old");
    EXPECT_EQ(Call("CalcMaterialListCSV", {SystemDb().string(), xml, frs, fields, csv}).text, "OK");
    const std::string text = Slurp(csv);
    // The header is cut at the carriage return, so the lines of the file must end with one. The
    // old content "old" must be gone, or the first line would not match.
    EXPECT_EQ(
        text.substr(0, text.find('\r')),
        "ManufactNo,SystemNo,Indent,ArticelNo,Article,Count,PriceArticle,Weight,TimeHandling");
    // Texts stand in quotes and numbers do not; the price of 193.0 is written without decimals.
    EXPECT_THAT(text, HasSubstr("\"L.RST200073\",\"101001\",\"Stahlrahmen 2,00 x 0,73 m\",2,193"));

    // The build-up dialog: shown (and cancelled: nobody is there) when the
    // task has material, a failure without.
    const std::string db = DynamicCopy();
    // The dialog takes its fields and scaffold parts from the dynamic database, so both transfers
    // must succeed first. The ids here have to be the ones passed to OpenMaterialCalculation.
    ASSERT_EQ(Call("FieldFile2Database", {fields, db, "", "P-1", "T-1"}).text, "OK");
    ASSERT_EQ(Call("ScaffoldFile2Database", {xml, db, SystemDb().string(), "P-1", "S-1"}).text,
              "OK");
    EXPECT_EQ(Call("OpenMaterialCalculation", {db, SystemDb().string(), "P-1", "T-1", "S-1"}).text,
              "OK");
    const auto none =
        Call("OpenMaterialCalculation", {db, SystemDb().string(), "P-9", "T-1", "S-1"});
    EXPECT_TRUE(none.IsError());
    EXPECT_THAT(none.text, HasSubstr("List index out of bounds (0)"));
    // A static database that does not exist is an error and stays missing.
    const auto noStatic =
        Call("OpenMaterialCalculation", {db, Text("static.sqlite"), "P-1", "T-1", "S-1"});
    EXPECT_TRUE(noStatic.IsError());
    EXPECT_FALSE(fs::exists(dir_ / "static.sqlite"));
}

TEST_F(KernelLibrary, GaebConversion) {
    Load();
    const std::string tools = (fs::path(CORVANE_SOURCE_DIR) / "data" / "install" / "GAEB").string();
    const std::string calc = (DataDir() / "houseCalc.xml").string();
    const std::string out = Text("house.x84");
    EXPECT_EQ(Call("ConvertXML2GAEB", {tools, calc, out}).text, "OK");
    // The whole file is compared with the stored expected one, so any difference in the output
    // fails the test, including white space.
    EXPECT_EQ(Slurp(out),
              Slurp(fs::path(CORVANE_SOURCE_DIR) / "tests" / "golden" / "gaeb" / "house.x84"));
    // Intermediate files carry the prefix ".gaeb-" and lie next to the output. None may remain
    // after a success, and the same search at the end of the test covers the failed conversions.
    for (const auto& entry : fs::directory_iterator(dir_)) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".gaeb-")) << "temporary left";
    }

    // Checks in order, each naming what is missing.
    EXPECT_EQ(Call("ConvertXML2GAEB", {Text("tools"), calc, out}).text,
              "Directory \"" + Text("tools") + "/\" does not exists");
    EXPECT_EQ(Call("ConvertXML2GAEB", {tools, Text("c.xml"), out}).text,
              "File \"" + Text("c.xml") + "\" does not exists");
    EXPECT_EQ(Call("ConvertXML2GAEB", {tools, calc, Text("nowhere/x.x84")}).text,
              "Directory \"" + Text("nowhere") + "/\" does not exists");
    // Builds a tools folder with two of the three needed files. The costing and the output folder
    // are in order, so the check has to get as far as the third file and name it.
    fs::create_directories(dir_ / "tools");
    fs::copy_file(fs::path(tools) / "CorvaneVorlage.xml", dir_ / "tools" / "CorvaneVorlage.xml");
    fs::copy_file(fs::path(tools) / "scaff2bap.xsl", dir_ / "tools" / "scaff2bap.xsl");
    EXPECT_EQ(Call("ConvertXML2GAEB", {Text("tools"), calc, out}).text,
              "File \"" + Text("tools") + "/bapscaff2gaeb.xsl\" does not exists");

    // A stylesheet that only warns fails the conversion with its text.
    platform::WriteFileAtomic(dir_ / "tools" / "bapscaff2gaeb.xsl", R"(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/"><xsl:message>Achtung: Einheit fehlt</xsl:message><GAEB/></xsl:template>
</xsl:stylesheet>)");
    const std::string warned = Text("warned.x84");
    EXPECT_EQ(Call("ConvertXML2GAEB", {Text("tools"), calc, warned}).text,
              "Achtung: Einheit fehlt");
    // A costing that is no XML.
    platform::WriteFileAtomic(dir_ / "broken.xml", "<Tekrin><tgItem>a & b</tgItem></Tekrin>");
    // The bare ampersand makes the costing malformed XML. The conversion must give an error that
    // names the input file, so the host can tell which file was at fault.
    const auto broken = Call("ConvertXML2GAEB", {tools, Text("broken.xml"), out});
    EXPECT_TRUE(broken.IsError());
    EXPECT_THAT(broken.text, HasSubstr("broken.xml"));
    for (const auto& entry : fs::directory_iterator(dir_)) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".gaeb-")) << "temporary left";
    }
}

TEST_F(KernelLibrary, TheTestHostProgram) {
    // The design host's stand-in on the command line: an export with a
    // result buffer of its own, fetched through its copy export.
    const std::string program = (fs::path(CORVANE_BINARY_DIR) / "bin" / "testhost").string();
    // The JSON stands in single quotes so that the shell passes its double quotes on unchanged.
    // Standard error is thrown away because the test parses standard output.
    const std::string command = program + " --fetch DINGetResult " + LibraryFile() +
                                " DINCalcWorkingFrame 'str:{\"No\": 2, \"LeftOverlaping\": 0, "
                                "\"RightOverlaping\": 0, \"Areas\": [{\"Pnts\": [{\"x\": 0, "
                                "\"y\": 0}, {\"x\": 4, \"y\": 0}, {\"x\": 4, \"y\": 3}, "
                                "{\"x\": 0, \"y\": 3}]}]}' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), pipe)) out += buffer;
    // pclose gives the exit status of the command, so 0 also shows that the program itself
    // reported success. It has to come after the reading loop, which empties the pipe.
    EXPECT_EQ(::pclose(pipe), 0);
    const size_t newline = out.find('\n');
    ASSERT_NE(newline, std::string::npos);
    const auto json = nlohmann::json::parse(out.substr(newline + 1));
    // The first line holds the export's return value, the length of the JSON; the JSON and a
    // closing newline follow. With "120" in front, newline is 3 and the output has 125 characters:
    // 125 - 3 - 2 = 120.
    EXPECT_EQ(std::stoi(out.substr(0, newline)), static_cast<int>(out.size() - newline - 2));
    EXPECT_EQ(json["No"], 2);
    // Without overlaps the frame is the rectangle itself: 4 x 3 = 12.
    EXPECT_EQ(json["Areas"][1]["Size"], 12.0);
}

// ---------------------------------------------------------------------------
// The message channel between two processes.

// oskel_peer with its standard input and output.
class PeerProcess {
public:
    explicit PeerProcess(const std::string& program = PeerProgram()) {
        ::signal(SIGPIPE, SIG_IGN);  // a peer that was killed closes its input
        // The pipe "in" becomes the peer's standard input and "out" its standard output. O_CLOEXEC
        // keeps the original descriptors out of the child; the copies made on 0 and 1 do not
        // inherit that flag. Without it the child would hold the writing end of its own input and
        // would not see it close.
        int in[2], out[2];
        EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        EXPECT_EQ(::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        toPeer_ = in[1];
        fromPeer_ = out[0];
    }
    // Asks the peer to quit and waits up to two seconds (200 x 10 ms) for its end. The kill after
    // that bounds the time a hanging peer can cost. A peer the test has already killed is
    // collected in the same loop.
    ~PeerProcess() {
        Command("quit");
        ::close(toPeer_);
        ::close(fromPeer_);
        int status = 0;
        for (int i = 0; i < 200 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) {
            std::this_thread::sleep_for(10ms);
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
    }
    void Command(const std::string& line) {
        const std::string text = line + "\n";
        // The result is ignored on purpose. With SIGPIPE ignored, writing to a dead peer just
        // fails, which the destructor relies on after a test has killed the peer. A test notices a
        // lost command by the answer that does not come.
        [[maybe_unused]] const ssize_t n = ::write(toPeer_, text.data(), text.size());
    }
    // The next line, or "" after three seconds.
    std::string Line() {
        // One read can bring several lines or part of one, so the remainder stays in buffered_ for
        // the next call. The timeout applies to each poll and starts anew whenever data arrives.
        // End of input and read errors also give "".
        for (;;) {
            const size_t end = buffered_.find('\n');
            if (end != std::string::npos) {
                std::string line = buffered_.substr(0, end);
                buffered_.erase(0, end + 1);
                return line;
            }
            pollfd p{fromPeer_, POLLIN, 0};
            if (::poll(&p, 1, 3000) <= 0) return {};
            char chunk[4096];
            const ssize_t got = ::read(fromPeer_, chunk, sizeof(chunk));
            if (got <= 0) return {};
            buffered_.append(chunk, static_cast<size_t>(got));
        }
    }
    // The next received message's JSON (other lines skipped, and sign-ons and
    // their answers unless asked for: they come whenever anybody signs on).
    nlohmann::json Received(bool announcements = false) {
        // Lines passed over here are lost, including answers to commands. A test must therefore
        // read things in the order in which the peer prints them. If nothing suitable comes in
        // time, the result is a null JSON value.
        for (std::string line = Line(); !line.empty(); line = Line()) {
            if (!line.starts_with("recv ")) continue;
            nlohmann::json json = nlohmann::json::parse(line.substr(5));
            // A message without a number counts as -1 and is returned, so the filter hides just
            // the sign-on (0) and its answer (1).
            const int msgNo = json.value("MsgNo", -1);
            if (announcements || (msgNo != 0 && msgNo != 1)) return json;
        }
        return nullptr;
    }
    std::string Reply(const std::string& command) {
        Command(command);
        // Skips messages the peer prints before its answer, and they cannot be read afterwards.
        // Messages a test wants to check have to be taken with Received() before the next Reply().
        for (std::string line = Line(); !line.empty(); line = Line()) {
            if (!line.starts_with("recv ")) return line;
        }
        return {};
    }
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = 0;
    int toPeer_ = -1;
    int fromPeer_ = -1;
    std::string buffered_;
};

TEST_F(KernelLibrary, ChannelWithoutPeer) {
    Load();
    // Without a peer both sending exports give 1, and the attempt leaves nothing in the command
    // queue.
    EXPECT_EQ(Lib().Call("DBSend", {"{\"MsgNo\": 7}"}), 1);
    EXPECT_EQ(Lib().Call("DBSendCSV", {(DataDir() / "house.csv").string(), "P-1", "house.xml"}), 1);
    EXPECT_EQ(Lib().Call("MsgGetDataLen"), 0);
}

TEST_F(KernelLibrary, ChannelBothWaysBetweenTwoProcesses) {
    PeerProcess peer;
    // The peer prints this line with its handle once it is ready. Waiting for it before Load()
    // makes sure that the library's sign-on finds somebody to answer.
    const std::string ready = peer.Line();
    ASSERT_TRUE(ready.starts_with("ready ")) << ready;
    const auto peerHandle = std::stoull(ready.substr(6));

    Load();  // the library signs on; the peer answers
    // Sign-ons are filtered out by default, so they are asked for here. The message carries the
    // handle of the library's endpoint, which is needed below for sending to it directly.
    const nlohmann::json signOn = peer.Received(true);
    EXPECT_EQ(signOn["MsgNo"], 0);
    const auto libraryHandle = signOn["WindowHandle"].get<uint64_t>();
    ASSERT_TRUE(Eventually([&] { return Lib().Call("MsgGetDataLen") > 0; }));
    const std::string answer = TakeCommand();
    // The peer's answer has the number 1 and its own handle. It reaches the host as command 2 with
    // the JSON as Param, here in the two-space layout of dump(2).
    const nlohmann::json expected = {{"MsgNo", 1}, {"WindowHandle", peerHandle}};
    EXPECT_EQ(answer, "--- !ruby/object:Hallmoor::TMsg\nMsg: 2\nValue: 0\nParam: " +
                          expected.dump(2) + "\n");

    // Host to peer, as UTF-16 in the block.
    EXPECT_EQ(Lib().Call("DBSend", {R"({"MsgNo": 20, "Text": "Grüße"})"}), 0);
    const nlohmann::json data = peer.Received();
    EXPECT_EQ(data["MsgNo"], 20);
    EXPECT_EQ(data["Text"], "Grüße");
    // A text of 4096 UTF-16 units fills 8192 bytes and travels in 16384.
    const std::string big = R"({"MsgNo": 21, "T": ")" + std::string(4096 - 22, 'x') + "\"}";
    // The fixed text is 22 characters long, 20 in front of the filling and 2 behind it. All of it
    // is ASCII, so 4096 bytes are also 4096 UTF-16 units, exactly the size this case needs.
    ASSERT_EQ(big.size(), 4096u);
    EXPECT_EQ(Lib().Call("DBSend", {big}), 0);
    EXPECT_EQ(peer.Received()["T"].get<std::string>().size(), 4096u - 22);

    // Peer to host: queued as command 2, the JSON unchanged.
    EXPECT_EQ(peer.Reply(R"(send {"MsgNo": 9, "Text": "ä"})"), "sent 0");
    ASSERT_TRUE(Eventually([&] { return Lib().Call("MsgGetDataLen") > 0; }));
    const std::string yaml =
        "--- !ruby/object:Hallmoor::TMsg\nMsg: 2\nValue: 0\nParam: {\"MsgNo\": 9, \"Text\": "
        "\"ä\"}\n";
    // The announced length counts UTF-8 bytes and not characters, so the "ä" counts as two.
    EXPECT_EQ(Lib().Call("MsgGetDataLen"), static_cast<int32_t>(yaml.size()));
    EXPECT_EQ(TakeCommand(), yaml);

    // Data from a process that is not the peer (this one) is refused; the
    // peer's own goes through.
    const std::string foreign = R"({"MsgNo": 30})";
    platform::IpcMessage frame;
    frame.name = "{302DECE7-F01E-4CC6-B3C6-247E58FAB860}";
    // The length is given in UTF-16 units, not bytes: 13 for this text, which fills 26 bytes of
    // the block.
    frame.wParam = foreign.size();
    frame.block = platform::SharedBlock::Create(8192);
    std::string units;
    // Turns each character into a UTF-16 unit with the low byte first by adding a zero byte. This
    // works because the text is pure ASCII.
    for (const char c : foreign) units += std::string{c, '\0'};
    frame.block.Write(0, units);
    frame.block.Seal();
    // Delivery succeeds even though the content is refused, so the refusal shows in the empty
    // queue and not in the result of sending.
    EXPECT_TRUE(platform::SendIpcMessage(0, libraryHandle, frame, 1s).Delivered());
    EXPECT_EQ(Lib().Call("MsgGetDataLen"), 0);
    // The same text to the same endpoint, now sent by the peer, must come through. This shows that
    // the sender decided the refusal and not the content.
    EXPECT_EQ(peer.Reply("sendto " + std::to_string(libraryHandle) + " " + foreign), "sent 0");
    ASSERT_TRUE(Eventually([&] { return Lib().Call("MsgGetDataLen") > 0; }));
    EXPECT_THAT(TakeCommand(), HasSubstr("Param: {\"MsgNo\": 30}"));
    // The refused data must not have disturbed the connection: sending to the real peer still
    // works.
    EXPECT_EQ(Lib().Call("DBSend", {R"({"MsgNo": 22})"}), 0);
    EXPECT_EQ(peer.Received()["MsgNo"], 22);

    // The field transfer: start, elements, end.
    EXPECT_EQ(Lib().Call("SetResourceRegistryPath", {"Software\\ChannelHost"}), 1);
    EXPECT_EQ(Lib().Call("DBSendCSV", {(DataDir() / "house.csv").string(), "P-1", "house.xml"}), 0);
    // The transfer arrives as three messages in a fixed order: 11, the elements, then 12. The
    // calls to Received() must follow that order, since each takes the next one.
    EXPECT_EQ(peer.Received()["MsgNo"], 11);
    const nlohmann::json elements = peer.Received();
    ASSERT_EQ(elements["Elements"].size(), 4u);  // two articles, two fields
    EXPECT_EQ(elements["Elements"][1]["Spiegel"], 1);
    EXPECT_EQ(elements["Elements"][3]["BuildupID"], 1);
    EXPECT_DOUBLE_EQ(elements["Elements"][3]["area"].get<double>(), 6.14);  // 2.0 x 3.07
    EXPECT_EQ(peer.Received()["MsgNo"], 12);

    // Sign-off 0 only forgets the peer; sign-off 1 closes the channel.
    EXPECT_EQ(peer.Reply("signoff 0"), "done");
    // Until the sign-off has been handled, these trial messages can still reach the peer. They use
    // number 1 because Received() skips it, so none of them is later mistaken for message 23.
    ASSERT_TRUE(Eventually([&] { return Lib().Call("DBSend", {"{\"MsgNo\": 1}"}) == 1; }));
    EXPECT_EQ(peer.Reply("signon"), "done");
    ASSERT_TRUE(Eventually([&] { return Lib().Call("MsgGetDataLen") > 0; }));
    // Throws away the command queued by the new sign-on. Left in the queue, it would spoil the
    // check for an empty queue at the end.
    TakeCommand();
    EXPECT_EQ(Lib().Call("DBSend", {R"({"MsgNo": 23})"}), 0);
    EXPECT_EQ(peer.Received()["MsgNo"], 23);
    EXPECT_EQ(peer.Reply("signoff 1"), "done");
    // Closing the channel removes the library's endpoint. Waiting for that makes sure the next
    // sign-on finds a closed channel and not one that is still closing.
    ASSERT_TRUE(Eventually([&] { return !platform::FindEndpoint(libraryHandle).has_value(); }));
    EXPECT_EQ(peer.Reply("signon"), "done");
    // That nothing arrives cannot be waited for with Eventually, so the sign-on gets a fixed time
    // in which it could have been queued.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(Lib().Call("MsgGetDataLen"), 0);
    EXPECT_EQ(Lib().Call("DBSend", {R"({"MsgNo": 24})"}), 1);
}

TEST_F(KernelLibrary, ChannelSignsOffWhenUnloaded) {
    PeerProcess peer;
    ASSERT_TRUE(peer.Line().starts_with("ready "));
    Load();
    EXPECT_EQ(peer.Received(true)["MsgNo"], 0);
    // The answer in the queue shows that the library knows its peer. Unloading earlier could leave
    // it with nobody to sign off from.
    ASSERT_TRUE(Eventually([&] { return Lib().Call("MsgGetDataLen") > 0; }));
    library_.reset();
    // Sign-offs have the number 2 and pass the default filter. Reason 1 is the kind that closes
    // the channel, as with "signoff 1" in the test above.
    const nlohmann::json signOff = peer.Received();
    EXPECT_EQ(signOff["MsgNo"], 2);
    EXPECT_EQ(signOff["Reason"], 1);
}

TEST_F(KernelLibrary, ChannelPeerThatDiedIsCleanedUp) {
    // Kept outside the block because it is needed after the peer is gone. Leaving the block runs
    // the destructor, which collects the killed process, so the peer has really ended when the
    // checks begin.
    platform::EndpointHandle peerHandle = 0;
    {
        PeerProcess peer;
        const std::string ready = peer.Line();
        ASSERT_TRUE(ready.starts_with("ready "));
        peerHandle = std::stoull(ready.substr(6));
        Load();
        ASSERT_TRUE(Eventually([&] { return Lib().Call("MsgGetDataLen") > 0; }));
        ::kill(peer.Pid(), SIGKILL);  // no sign-off: its endpoint stays behind
    }
    EXPECT_TRUE(fs::exists(platform::EndpointInfoPath(peerHandle)));
    // The failed send is what cleans up: before it the dead peer's info file still exists, after
    // it both the info file and the socket are gone.
    EXPECT_EQ(Lib().Call("DBSend", {R"({"MsgNo": 40})"}), 1);
    EXPECT_FALSE(fs::exists(platform::EndpointInfoPath(peerHandle)));
    EXPECT_FALSE(fs::exists(platform::EndpointSocketPath(peerHandle)));
}

// ---------------------------------------------------------------------------
// Control of the main program.

// The stand-ins running from this test's install tree (the machine may run
// other programs of that name).
std::vector<int32_t> OurTekrins(const fs::path& install) {
    std::vector<int32_t> pids;
    for (const auto& p : platform::FindProcessesByProgram("tekrin")) {
        // Compares the start of the program's path with this test's folder, so a program of the
        // same name installed elsewhere is left out of the counts.
        if (p.program.string().starts_with(install.string())) pids.push_back(p.pid);
    }
    return pids;
}

TEST_F(KernelLibrary, StartsFindsAndEndsTheMainProgram) {
    // The install tree: <dir>/Tekrin with the stand-in program.
    const fs::path install = dir_ / "Tekrin";
    fs::create_directories(install);
    // The peer program doubles as the main program. It is copied under the name "tekrin" because
    // processes are looked up by program name.
    fs::copy_file(PeerProgram(), install / "tekrin");
    // Tells the library where the program is installed, so it must be written before the first
    // ExecuteTekrin.
    platform::Registry::WriteString("Software\\Fernwald\\corvane\\Settings", "InstallPath2020",
                                    (dir_ / "Tekrin").string());
    // The started program inherits this variable and logs the messages it receives there. It is
    // removed after the first start, so the later one does not write to the file.
    const std::string log = Text("tekrin.log");
    ::setenv("OSKEL_PEER_LOG", log.c_str(), 1);
    Load();
    EXPECT_EQ(Call("ExecuteTekrin", {"C:/data/x.sqlite", 1}).text, "OK");
    ::unsetenv("OSKEL_PEER_LOG");
    auto running = OurTekrins(install);
    ASSERT_EQ(running.size(), 1u);
    const int32_t pid = running[0];
    using platform::Registry;
    const std::string key = "Software\\Fernwald\\corvane\\Settings";
    // The path is stored with backslashes although it was passed with forward slashes.
    EXPECT_EQ(Registry::ReadString(platform::Hive::CurrentUser, key, "CorVaneSqliteName"),
              "C:\\data\\x.sqlite");
    EXPECT_EQ(Registry::ReadDword(platform::Hive::CurrentUser, key, "CorVaneMode"), 1u);
    // Its window was told to hide.
    ASSERT_TRUE(
        Eventually([&] { return Slurp(log).find("WM_SHOWWINDOW 0") != std::string::npos; }));

    // The same settings again: the running program stays.
    EXPECT_EQ(Call("ExecuteTekrin", {"C:/data/x.sqlite", 1}).text, "OK");
    running = OurTekrins(install);
    ASSERT_EQ(running.size(), 1u);
    // An equal process id shows that the program was kept; a restart would also leave one process
    // running, but with another id.
    EXPECT_EQ(running[0], pid);

    EXPECT_EQ(Call("KillTekrin").text, "OK");
    EXPECT_TRUE(Eventually([&] { return OurTekrins(install).empty(); }));
    // Ending the program when none is running is also a success.
    EXPECT_EQ(Call("KillTekrin").text, "OK");

    // Other settings start it anew; unloading the library ends it.
    EXPECT_EQ(Call("ExecuteTekrin", {"/data/y.sqlite", 2}).text, "OK");
    // Checked without waiting: the program must already be running when ExecuteTekrin returns.
    ASSERT_EQ(OurTekrins(install).size(), 1u);
    library_.reset();
    EXPECT_TRUE(Eventually([&] { return OurTekrins(install).empty(); }));
}

}  // namespace
