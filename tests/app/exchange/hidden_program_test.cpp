// End to end: the built program runs hidden ("tekrin --hidden") on an install
// tree of its own and serves the exchange folder as the design host uses
// it; what comes back parses, and the rigging matches a direct rigging of the
// same building opened from its project file.  SIGTERM ends it cleanly.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <set>
#include <thread>

#include "app/exchange/polling_command.h"
#include "app/frame/velm_app.h"
#include "app/shell/program_services.h"
#include "platform/ipc/endpoint.h"
#include "platform/ipc/process.h"
#include "tests/app/exchange/exchange_fixture.h"
#include "tests/app/exchange/install_tree.h"
#include "tests/app/shell/unriggable_house.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s) {
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
        if (std::chrono::steady_clock::now() - start > limit) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// The blocks of one kind of element of the export ("<Stripe " ... "</Stripe>").
std::vector<std::string> Blocks(const std::string& text, const std::string& open,
                                const std::string& close) {
    std::vector<std::string> out;
    for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1))
        out.push_back(text.substr(at, text.find(close, at) - at));
    return out;
}

std::string Between(const std::string& text, const std::string& from, const std::string& to) {
    const std::size_t a = text.find(from);
    if (a == std::string::npos) return "0";
    return text.substr(a + from.size(), text.find(to, a + from.size()) - a - from.size());
}

// A CSV line split at commas outside double quotes.
std::vector<std::string> CsvFields(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

}  // namespace

class HiddenProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program gets a home (registry store) and install tree of its own,
        // new for each test: a log or exchange file an earlier test of the
        // same process left would answer this test's waits.
        home = fs::absolute("program-home");
        fs::remove_all(home);
        fs::remove_all("program");
        fs::create_directories(home);
        const std::string mine = std::getenv("CORVANE_HOME");
        setenv("CORVANE_HOME", home.c_str(), 1);
        install = MakeInstallTree("program");
        setenv("CORVANE_HOME", mine.c_str(), 1);
    }
    void TearDown() override {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    // The program (the built one, or a link to it), hidden with its log and
    // the extra arguments.
    void Start(const std::vector<std::string>& extra = {},
               const fs::path& program = fs::path(TEKRIN_EXE)) {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
            if (std::string_view(*e).substr(0, 13) != "CORVANE_HOME=") env.emplace_back(*e);
        env.push_back("CORVANE_HOME=" + home.string());
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, "program.out", O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&files, 2, "program.err", O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        std::vector<std::string> args = {program.string(), "--hidden", "/D"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&pid, args[0].c_str(), &files, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&files);
        // Ready once it watches the exchange folder.
        ASSERT_TRUE(WaitUntil([&] {
            return Log().find("Starte Polling von") != std::string::npos;
        })) << ReadText("program.err");
    }
    // Stops the program with SIGTERM; its exit code.
    int Stop() {
        ::kill(pid, SIGTERM);
        int status = 0;
        const bool ended = WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 10s);
        pid = -1;
        if (!ended) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    }
    std::string Log() const { return ReadText(install / "VelmLog.txt"); }
    // Waits for the program's word on the request (done or not).
    bool Served(const std::string& name) const {
        return WaitUntil(
            [&] { return Log().find("Polling-Anfrage '" + name + "' ") != std::string::npos; });
    }
    bool Completed(const std::string& name) const {
        return Log().find("Polling-Anfrage '" + name + "' erledigt") != std::string::npos;
    }

    fs::path home;
    fs::path install;
    pid_t pid = -1;
};

TEST_F(HiddenProgramTest, ServesTheExchangeFolderUntilSigterm) {
    Start();
    const fs::path samples = fs::path(CORVANE_SOURCE_DIR) / "data/samples";

    // The host: the project first, then its name, each written whole and
    // renamed in.
    WriteRenamedIn(install / "Export/house.xml", ReadText(samples / "house.xml"));
    WriteRenamedIn(install / "Designer/Polling_export.txt", "house.xml\r\n");
    ASSERT_TRUE(Served("house.xml")) << Log();
    EXPECT_TRUE(Completed("house.xml")) << Log();
    EXPECT_EQ(ReadText(install / "Designer/Polling_import.txt"),
              (install / "Import/house").string() + "\r\n");
    EXPECT_FALSE(platform::XmlDocument::Parse(ReadText(install / "Import/houseCalc.xml"), "c")
                     .Root()
                     .Children("tgItem")
                     .empty());
    // Every result file is there and parses.
    const std::string xml = ReadText(install / "Import/house.xml");
    const auto exported = platform::XmlDocument::Parse(xml, "export");
    EXPECT_EQ(exported.Root().Children("Stripe").size(), 4u);
    const std::string yaml = ReadText(install / "Import/pollingColLev.yaml");
    std::vector<std::string> sections;
    for (const std::string& line : LinesOf(yaml)) {
        ASSERT_FALSE(line.empty());
        if (line[0] != ' ') {
            sections.push_back(line);
        } else {
            EXPECT_TRUE(line.starts_with("  ")) << line;
        }
    }
    EXPECT_EQ(sections,
              (std::vector<std::string>{"col:", "lev:", "wall:", "maxwall: 4", "stripe:"}));
    ASSERT_TRUE(fs::exists(install / "Import/polling.csv"));
    for (const std::string& line : LinesOf(ReadText(install / "Import/polling.csv")))
        EXPECT_EQ(CsvFields(line).size(), 16u) << line;
    const std::string fields = ReadText(install / "Import/house_FRS.csv");
    ASSERT_FALSE(fields.empty());
    for (const std::string& line : LinesOf(fields))
        EXPECT_TRUE(line.starts_with("#,") || line.starts_with("W,") || line.starts_with("F,") ||
                    line.starts_with("C,"))
            << line;
    EXPECT_TRUE(fs::exists(install / "Export/Artcles.csv"));

    // A host that writes the name slowly, in pieces: one request, for the
    // whole name, when the file is closed.
    WriteRenamedIn(install / "Export/l_building.xml", ReadText(samples / "l_building.xml"));
    {
        const int fd =
            ::open((install / "Designer/Polling_export.txt").c_str(), O_WRONLY | O_TRUNC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "l_bui", 5), 5);
        std::this_thread::sleep_for(50ms);
        ASSERT_EQ(::write(fd, "lding.xml\r\n", 11), 11);
        ::close(fd);
    }
    ASSERT_TRUE(Served("l_building.xml")) << Log();
    EXPECT_EQ(Log().find("'l_bui'"), std::string::npos);
    EXPECT_EQ(Log().find("abgelehnt"), std::string::npos) << Log();
    EXPECT_TRUE(fs::exists(install / "Import/l_building_FRS.csv"));
    EXPECT_EQ(platform::XmlDocument::Parse(ReadText(install / "Import/l_building.xml"), "e")
                  .Root()
                  .Children("Wall")
                  .size(),
              6u);

    EXPECT_EQ(Stop(), 0) << ReadText("program.err");
    EXPECT_NE(Log().find("Programmende (0)"), std::string::npos);

    // The same building rigged directly, from its project file, in this
    // process on an install tree of its own: the kernel's field file and the
    // stripes of the export are the same.
    const fs::path direct = MakeInstallTree("direct");
    WriteRenamedIn(direct / "Designer/Polling_export.txt", "house.xml\r\n");
    tekrin_shell::InstallProgramServices(direct / "Corvane.sqlite");
    StartOptions options;
    options.programFolder = direct;
    options.hidden = true;
    CVELMApp app(std::move(options));
    ASSERT_TRUE(app.InitInstance());
    auto* doc = dynamic_cast<CVELMDoc*>(app.OpenDocumentFile((samples / "house.tkp").string()));
    ASSERT_NE(doc, nullptr);
    // The project file carries no system text; the host's is a label only.
    for (int n = 1; n <= 4; ++n)
        doc->GetStripeSettings(n)->System_ui = "Stahl-Rahmengerüst 0,73 / 1,09 m";
    EXPECT_EQ(exchange::RigAndExportForHost(*doc, direct, "house.xml"), "");
    EXPECT_EQ(ReadText(direct / "Import/house_FRS.csv"), fields);
    const std::string directXml = ReadText(direct / "Import/house.xml");
    EXPECT_EQ(Blocks(directXml, "<Vertex ", "/>"), Blocks(xml, "<Vertex ", "/>"));
    // The stripes agree but for their ends: the project file keeps an end
    // the planner left open as a marker (snap to the far or the near point),
    // while the document fixes the ends a host sends at their snap points
    // (at least 10 mm off the meeting point).  Both lie on the same side.
    const auto stripes = Blocks(xml, "<Stripe ", "</Stripe>");
    const auto directStripes = Blocks(directXml, "<Stripe ", "</Stripe>");
    ASSERT_EQ(stripes.size(), directStripes.size());
    const auto withoutOffsets = [](const std::string& block) {
        const std::size_t a = block.find("<Offsets>");
        return block.substr(0, a) + block.substr(block.find("</Offsets>") + 10);
    };
    for (std::size_t i = 0; i < stripes.size(); ++i) {
        EXPECT_EQ(withoutOffsets(stripes[i]), withoutOffsets(directStripes[i]));
        for (const char* end : {"LeftOffset", "RightOffset"}) {
            const std::string tag = std::string("<") + end + ">\"";
            const long polled = std::stol(Between(stripes[i], tag, "\""));
            const long project = std::stol(Between(directStripes[i], tag, "\""));
            EXPECT_EQ(polled > 0, project > 0) << i << end;
        }
    }
}

// A rigging run of the hidden program (the command reaches it through its
// endpoint) on a project with a stripe the kernel cannot rig: the kernel's
// message goes to the log and to standard error, and the log holds the
// model's trace lines of the stripes and their relations.
TEST_F(HiddenProgramTest, ARiggingRunLogsTheKernelsMessageAndTheModelLines) {
    const fs::path project = WriteUnriggableHouse(fs::absolute("unriggable"));
    Start({project.string()});
    const std::string mine = std::getenv("CORVANE_HOME");
    setenv("CORVANE_HOME", home.c_str(), 1);
    const auto window = platform::WaitForEndpointOfProcess(pid, 30s);
    bool sent = false;
    if (window) {
        platform::IpcMessage command;
        command.name = "WM_COMMAND";
        command.wParam = 32807;  // "&Rüstung\tF2"
        sent = platform::PostIpcMessage(0, window->handle, command);
    }
    setenv("CORVANE_HOME", mine.c_str(), 1);
    ASSERT_TRUE(sent);
    const std::string box = "statt MessageBox: Rüstbahn 2: Lagenhöhe 0.";
    ASSERT_TRUE(WaitUntil([&] { return Log().find(box) != std::string::npos; })) << Log();
    const std::string log = Log();
    EXPECT_NE(log.find("Die Rüstbahn wird nicht gerüstet."), std::string::npos);
    // The program writes the log line first and standard error after it.
    EXPECT_TRUE(WaitUntil([&] {
        return ReadText("program.err").find("Rüstbahn 2: Lagenhöhe 0.") != std::string::npos;
    })) << ReadText("program.err");
    for (const char* line : {"TStripe::calcSnapPoints()", "TStripe::calc_Rectangle()",
                             "   CornerAngleReal: ", "   snap1"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_EQ(Stop(), 0);
}

// The host's library posts the polling command without a name (testhost
// calls SendTekrinCommand and waits for the completion file): the program
// serves the project the polling file names, not a fixed one.
TEST_F(HiddenProgramTest, TheHostsPollingCommandServesTheProjectThePollingFileNames) {
    // The host placed the project and its name before the program started:
    // the watcher sees no change, only the command asks for it.
    WriteRenamedIn(install / "Export/Haus12.xml",
                   ReadText(fs::path(CORVANE_SOURCE_DIR) / "data/samples/house.xml"));
    WriteRenamedIn(install / "Designer/Polling_export.txt", "Haus12.xml\r\n");
    // The program as the library finds it: <install>/tekrin.
    fs::create_symlink(TEKRIN_EXE, install / "tekrin");
    Start({}, install / "tekrin");
    const std::string command =
        "CORVANE_HOME=" + home.string() + " " + std::string(TESTHOST_PROGRAM) + " --wait " +
        (install / "Designer/Polling_import.txt").string() + " " + std::string(FW_UTILITY_LIBRARY) +
        " SendTekrinCommand 0 > testhost.out 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadText("testhost.out") << Log();
    EXPECT_EQ(LinesOf(ReadText("testhost.out")), (std::vector<std::string>{"2", "OK"}));
    EXPECT_TRUE(Completed("Haus12.xml")) << Log();
    EXPECT_EQ(ReadText(install / "Designer/Polling_import.txt"),
              (install / "Import/Haus12").string() + "\r\n");
    for (const char* file : {"Haus12.xml", "Haus12Calc.xml", "Haus12_FRS.csv"})
        EXPECT_TRUE(fs::exists(install / "Import" / file)) << file;
    EXPECT_FALSE(fs::exists(install / "Import/polling.xml"));
    EXPECT_NE(Log().find("A System_ui ("), std::string::npos);
}

// Ten requests written within a second while the first is still being
// served: each is served on its own, and each result set is its project's
// (the houses have four stripes, the L-shaped buildings six).
TEST_F(HiddenProgramTest, ABurstOfRequestsGivesEachItsOwnResults) {
    Start();
    const fs::path samples = fs::path(CORVANE_SOURCE_DIR) / "data/samples";
    const auto nameOf = [](int i) { return "Burst" + std::to_string(i) + ".xml"; };
    for (int i = 0; i < 10; ++i)
        WriteRenamedIn(install / "Export" / nameOf(i),
                       ReadText(samples / (i % 2 == 0 ? "house.xml" : "l_building.xml")));
    const auto changes = [&] {
        std::size_t n = 0;
        const std::string log = Log();
        for (std::size_t at = log.find("Änderung an Datei"); at != std::string::npos;
             at = log.find("Änderung an Datei", at + 1))
            ++n;
        return n;
    };
    // Each name is written whole and read by the watcher before the next.
    for (int i = 0; i < 10; ++i) {
        const std::size_t before = changes();
        WriteRenamedIn(install / "Designer/Polling_export.txt", nameOf(i) + "\r\n");
        // (The program may be busy serving the request before this one: a
        // loaded machine runs it slowly, so the wait is as long as any.)
        ASSERT_TRUE(WaitUntil([&] { return changes() > before; }, 60s)) << i;
        std::this_thread::sleep_for(20ms);
    }
    for (int i = 0; i < 10; ++i) {
        const std::string name = nameOf(i);
        ASSERT_TRUE(Served(name)) << Log();
        EXPECT_TRUE(Completed(name)) << name << "\n" << Log();
        const std::string stem = name.substr(0, name.size() - 4);
        const std::string fields = ReadText(install / "Import" / (stem + "_FRS.csv"));
        std::set<std::string> stripes;
        for (const std::string& line : LinesOf(fields))
            if (line.starts_with("W,")) stripes.insert(CsvFields(line)[1]);
        EXPECT_EQ(stripes.size(), i % 2 == 0 ? 4u : 6u) << name;
        EXPECT_TRUE(fs::exists(install / "Import" / (stem + "Calc.xml"))) << name;
    }
    EXPECT_EQ(Stop(), 0);
}
