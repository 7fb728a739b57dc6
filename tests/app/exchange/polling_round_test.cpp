// The polling command in the running (hidden) program with the real kernel
// and catalogue: requests arrive through the watcher or as posted commands;
// what comes back, and what a failed request leaves (no completion).
#include <chrono>

#include "app/exchange/polling_command.h"
#include "app/exchange/polling_costing.h"
#include "app/frame/frame_services.h"
#include "app/frame/velm_app.h"
#include "app/model/scaffold/section.h"
#include "app/shell/program_services.h"
#include "platform/ui/doc_template.h"
#include "tests/app/exchange/exchange_fixture.h"
#include "tests/app/exchange/install_tree.h"

namespace fs = std::filesystem;

class PollingRoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        install = MakeInstallTree("tree");
        tekrin_shell::InstallProgramServices(install / "Corvane.sqlite");
        StartOptions options;
        options.args = {"/D"};
        options.programFolder = install;
        options.hidden = true;
        app = std::make_unique<CVELMApp>(std::move(options));
        ASSERT_TRUE(app->InitInstance());
        ASSERT_TRUE(app->m_PollingStarted);
        g_FrameServices.pollingImport = [this](const std::string& name) {
            results.push_back(exchange::OnFileRampel(*app, name));
        };
    }
    void TearDown() override {
        app.reset();
        g_Log.Close();
    }

    // Runs the program's loop until one more request was served.
    bool WaitForRequest() {
        const std::size_t before = results.size();
        const auto start = std::chrono::steady_clock::now();
        while (results.size() == before &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
            if (!app->Pump()) app->Queue().WaitForTask(std::chrono::milliseconds(10));
        }
        return results.size() > before;
    }
    // Places the project in Export and asks for it through the polling file.
    bool Request(const std::string& name, const std::string& xml) {
        WriteRenamedIn(install / "Export" / name, xml);
        WriteRenamedIn(install / "Designer/Polling_export.txt", name + "\r\n");
        return WaitForRequest();
    }
    std::string Log() const { return ReadText(install / "VelmLog.txt"); }
    std::vector<CVELMDoc*> Documents() const {
        std::vector<CVELMDoc*> docs;
        for (platform::Document* d : app->GetDocuments())
            if (auto* v = dynamic_cast<CVELMDoc*>(d)) docs.push_back(v);
        return docs;
    }

    fs::path install;
    std::unique_ptr<CVELMApp> app;
    std::vector<exchange::PollingResult> results;
};

TEST_F(PollingRoundTest, ARequestThroughTheWatcherWritesTheResults) {
    // A completion left from an earlier request goes when this one starts.
    WriteRenamedIn(install / "Designer/Polling_import.txt", "old\r\n");
    const std::string sample = ReadText(fs::path(CORVANE_SOURCE_DIR) / "data/samples/house.xml");
    ASSERT_TRUE(Request("house.xml", sample));
    const exchange::PollingResult& r = results.back();

    const auto exported = platform::XmlDocument::Parse(ReadText(install / "Import/house.xml"), "e");
    EXPECT_EQ(exported.Root().Children("Wall").size(), 4u);
    EXPECT_EQ(exported.Root().Children("Stripe").size(), 4u);
    EXPECT_FALSE(fs::exists(install / "Import/polling.temp"));
    EXPECT_TRUE(fs::exists(install / "Import/polling.csv"));
    EXPECT_TRUE(ReadText(install / "Import/pollingColLev.yaml").starts_with("col:\r\n"));
    EXPECT_TRUE(fs::exists(install / "Import/house_FRS.csv"));
    EXPECT_TRUE(fs::exists(install / "Export/Artcles.csv"));
    ASSERT_EQ(Documents().size(), 1u);
    EXPECT_EQ(Documents()[0]->m_Project.Name, "house");
    EXPECT_EQ(Documents()[0]->m_Stripes.GetCount(), 4);

    EXPECT_TRUE(r.completed) << r.problem;
    const auto calc = platform::XmlDocument::Parse(ReadText(install / "Import/houseCalc.xml"), "c");
    EXPECT_FALSE(calc.Root().Children("tgItem").empty());
    EXPECT_EQ(calc.Root().Children("Zeitaufwand").size(), 4u);
    EXPECT_EQ(ReadText(install / "Designer/Polling_import.txt"),
              (install / "Import/house").string() + "\r\n");
    EXPECT_FALSE(fs::exists(install / "Designer/Polling_import.tmp"));
    EXPECT_NE(Log().find("Polling-Anfrage 'house.xml' erledigt"), std::string::npos);

    // A failed write is no success: with the costing file's name taken by a
    // folder the request fails, and no completion stands.
    fs::create_directories(install / "Import/houseCalc.xml.d");
    fs::remove(install / "Import/houseCalc.xml");
    fs::rename(install / "Import/houseCalc.xml.d", install / "Import/houseCalc.xml");
    WriteRenamedIn(install / "Designer/Polling_export.txt", "house.xml\r\n");
    ASSERT_TRUE(WaitForRequest());
    EXPECT_FALSE(results.back().completed);
    EXPECT_NE(results.back().problem.find("costing file not written"), std::string::npos);
    EXPECT_FALSE(fs::exists(install / "Designer/Polling_import.txt"));
}

TEST_F(PollingRoundTest, RefusedAndDamagedRequestsLeaveNoCompletion) {
    WriteRenamedIn(install / "Designer/Polling_import.txt", "old\r\n");
    // Posted directly (as the utility library does), the name is checked
    // again by the command.
    ASSERT_TRUE(app->PostCommand(kCmdPollingImport, std::string("../Designer/x.xml")));
    ASSERT_TRUE(WaitForRequest());
    EXPECT_EQ(results.back().problem, "name with a folder separator");

    // A project that does not parse: the box text goes to the log.
    ASSERT_TRUE(Request("broken.xml", ReadText(FixturePath("broken.xml"))));
    EXPECT_EQ(results.back().problem, "the XML project could not be opened");
    const std::string log = Log();
    EXPECT_NE(log.find("statt MessageBox: "), std::string::npos);
    EXPECT_NE(log.find("not well-formed XML (line 5)"), std::string::npos) << log;
    EXPECT_TRUE(Documents().empty()) << "no empty project was opened";
    EXPECT_FALSE(fs::exists(install / "Designer/Polling_import.txt"));

    // A command without a name (as the host's library posts it) serves the
    // project the polling file names; without a readable name it fails.
    ASSERT_TRUE(app->PostCommand(kCmdPollingImport));
    ASSERT_TRUE(WaitForRequest());
    EXPECT_EQ(results.back().problem, "the XML project could not be opened");
    EXPECT_NE(Log().find("Polling-Anfrage 'broken.xml' nicht erledigt"), std::string::npos);
    fs::remove(install / "Designer/Polling_export.txt");
    ASSERT_TRUE(app->PostCommand(kCmdPollingImport));
    ASSERT_TRUE(WaitForRequest());
    EXPECT_TRUE(results.back().problem.ends_with("Polling_export.txt: cannot be read"))
        << results.back().problem;
    EXPECT_FALSE(fs::exists(install / "Designer/Polling_import.txt"));
}

TEST_F(PollingRoundTest, OlderCopiesAreClosedAndACostingOnlyRequestCostsThePreviousProject) {
    const std::string sample = ReadText(fs::path(CORVANE_SOURCE_DIR) / "data/samples/house.xml");
    ASSERT_TRUE(Request("polling.xml", sample));
    ASSERT_TRUE(Request("polling.xml", sample));
    // The unmodified copy went before the new one came.
    ASSERT_EQ(Documents().size(), 1u);
    CVELMDoc* kept = Documents()[0];
    kept->SetModifiedFlag(true);
    ASSERT_TRUE(Request("polling.xml", sample));
    EXPECT_EQ(Documents().size(), 2u) << "a modified copy stays open";

    // Only the costing, with lift 3, of the project opened before.
    ASSERT_TRUE(Request("PollingCalc.xml",
                        "<CORVANE><CALCULATION><LIFT_NO>3</LIFT_NO></CALCULATION></CORVANE>"));
    CVELMDoc* previous = Documents()[1];
    EXPECT_EQ(previous->m_Project.Name, "polling");
    for (const SectionsArray* list : {&previous->m_Erections, &previous->m_Dismantlements})
        for (const auto& s : *list) EXPECT_EQ(s->Lift_No, 3);
    EXPECT_EQ(Documents().size(), 3u) << "the costing request's document stays open";
    EXPECT_TRUE(results.back().completed) << results.back().problem;
    // The completion names the project that was costed.
    EXPECT_EQ(ReadText(install / "Designer/Polling_import.txt"),
              (install / "Import/polling").string() + "\r\n");
    EXPECT_TRUE(fs::exists(install / "Import/pollingCalc.xml"));
}
