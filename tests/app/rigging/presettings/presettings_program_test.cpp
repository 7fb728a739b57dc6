// The presettings link inside the program: registered with the real kernel
// at start-up, reached through the document's presettings commands, and
// field lengths changed in the measures dialog reaching the kernel at the
// next rigging run (libbravik.so, the link's AskForData answers).
#include <cmath>
#include <dlfcn.h>

#include <filesystem>
#include <map>

#include "app/frame/doc_commands.h"
#include "app/frame/frame_services.h"
#include "app/frame/main_frame.h"
#include "app/frame/velm_app.h"
#include "app/rigging/link/rigging_link.h"
#include "app/shell/program_services.h"
#include "platform/base/files.h"
#include "platform/registry/registry.h"
#include "tests/app/rigging/presettings/presettings_fixture.h"
#include "tests/rigging/driver/catalogue_db.h"

// ------------------------------------------------ what the kernel is sent
//
// The link answers the kernel's "L" questions by calling putLengths; this
// definition sits in front of the library's and passes every call on, so the
// test sees each length the kernel was given and whether it took it.

namespace {

struct SentLength {
    int32_t stripe;
    char kind;
    int32_t length;
    int32_t index;  // the kernel's answer: -1 refused
};
std::vector<SentLength> g_sentLengths;
int32_t g_askedStripe = 0;
char g_askedKind = 0;

uint8_t ObserveAskForData(int32_t stripe, char kind, char subKind, uint8_t flag) {
    g_askedStripe = stripe;
    g_askedKind = kind == 'L' ? subKind : 0;
    return AskForData(stripe, kind, subKind, flag);
}

}  // namespace

extern "C" int32_t putLengths(int32_t Wert, int32_t Ankerraster) {
    using Put = int32_t (*)(int32_t, int32_t);
    static const Put kernelPut = reinterpret_cast<Put>(dlsym(RTLD_NEXT, "putLengths"));
    const int32_t index = kernelPut(Wert, Ankerraster);
    g_sentLengths.push_back({g_askedStripe, g_askedKind, Wert, index});
    return index;
}

namespace fs = std::filesystem;

class PresettingsProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        install_ = fs::current_path() / "install";
        fs::create_directories(install_);
        for (const char* f : {"CALCULAT.INI", "LIFTS.INI", "LANGUAGE.INI", "standard.tks"})
            fs::copy_file(fs::path(CORVANE_SOURCE_DIR) / "data/install" / f, install_ / f,
                          fs::copy_options::overwrite_existing);
        platform::Registry::EnsureStore();
        platform::Registry::WriteString(kSettingsKey, "InstallPath2020", install_.string());
        catalogue_ = MakeCatalogue();
        g_FrameServices = FrameServices{};
        g_DocumentServices = DocumentServices{};
        tekrin_shell::InstallProgramServices(catalogue_ / "catalogue.db");

        StartOptions o;
        o.programFile = (install_ / "tekrin").string();
        o.hidden = true;
        // The real kernel, given the test catalogue; the calls are noted.
        o.kernel.setMainPathScaf = [this](const char*, int32_t reserved) {
            return setMain_Path_Scaf(catalogue_.string().c_str(), reserved);
        };
        o.kernel.setRuestungCallback = [this](int32_t kind, void* proc) {
            kinds_.push_back(kind);
            procs_[kind] = proc;
            setRuestungCallback(kind, proc);
        };
        app_ = std::make_unique<CVELMApp>(std::move(o));
        ASSERT_TRUE(app_->InitInstance());
        g_sentLengths.clear();
    }

    void TearDown() override {
        for (int dialog = 1; dialog <= 3; ++dialog) Report(dialog, 2);
        app_.reset();
        SetPresettingsKernel(KernelPresettingsExports());
        g_FrameServices = FrameServices{};
        g_DocumentServices = DocumentServices{};
        platform::Registry::DeleteKey(kSettingsKey);
    }

    // The shipped catalogue's definitions of the construction and article
    // tables (empty here): the program reads them after a run places parts.
    static std::string ArticleTableDefinitions() {
        const std::string schema =
            platform::ReadFile(fs::path(CORVANE_SOURCE_DIR) / "data/catalogue/00_schema.sql").value();
        std::string out;
        for (const char* table : {"Construc", "Art_Rel", "Art_DE"}) {
            const size_t at = schema.find(std::string("CREATE TABLE ") + table + " (");
            if (at == std::string::npos) continue;
            const size_t end = schema.find(");", at);
            out += schema.substr(at, end + 2 - at) + "\n";
        }
        return out;
    }

    // The kernel's test catalogue with the bay lengths of every kind.
    static fs::path MakeCatalogue() {
        const fs::path combined = fs::current_path() / "presettings_catalogue.sql";
        platform::WriteFileAtomic(
            combined, platform::ReadFile(rigtest::FixturePath("catalogue.sql")).value() + "\n" +
                          platform::ReadFile(fs::path(CORVANE_SOURCE_DIR) /
                                             "tests/app/rigging/link/catalogue.sql")
                              .value() +
                          "\n" + ArticleTableDefinitions());
        return rigtest::MakeCatalogue(fs::current_path() / "catalogue", combined);
    }

    CVELMCmdDoc* OpenHouse() {
        return dynamic_cast<CVELMCmdDoc*>(
            app_->OpenDocumentFile(std::string(CORVANE_SOURCE_DIR) + "/data/samples/house.tkp"));
    }

    // The kernel's dialog exports, each call counted on its way through.
    PresettingsKernel CountingExports() {
        PresettingsKernel real = KernelPresettingsExports();
        PresettingsKernel k = real;
        k.scaffoldShow = [this, real](int32_t w, ScaffoldDialogRecord* r) {
            ++exportCalls_["scaffoldShow"];
            return real.scaffoldShow(w, r);
        };
        k.extensionShow = [this, real](int32_t w, int32_t m, int32_t s, KindCodeTable* t,
                                       ScaffoldDialogRecord* r) {
            ++exportCalls_["extensionShow"];
            return real.extensionShow(w, m, s, t, r);
        };
        k.measuresShow = [this, real](int32_t w, int32_t m, int32_t s) {
            ++exportCalls_["measuresShow"];
            return real.measuresShow(w, m, s);
        };
        k.transferMeasurements = [this, real](MeasurementTransferRec* r) {
            ++exportCalls_["transfer"];
            return real.transferMeasurements(r);
        };
        const auto refresh = [this](const char* name) {
            return [this, name](int32_t, int32_t) { ++exportCalls_[name]; };
        };
        k.scaffoldRefresh = [this] { ++exportCalls_["refresh"]; };
        k.extensionRefresh = refresh("refresh");
        k.measuresRefresh = refresh("refresh");
        return k;
    }

    fs::path install_;
    fs::path catalogue_;
    std::vector<int32_t> kinds_;
    std::map<int32_t, void*> procs_;
    std::map<std::string, int> exportCalls_;
    std::unique_ptr<CVELMApp> app_;
};

TEST_F(PresettingsProgramTest, StartUpRegistersThePresettingsCallbackLast) {
    EXPECT_EQ(kinds_, (std::vector<int32_t>{1, 2, 3, 4, 6, 7, 99, 5}));
    EXPECT_EQ(procs_[5], reinterpret_cast<void*>(&PresettingsCallback));
    EXPECT_EQ(GetStripeListBlock().FieldWidth, -1);
    EXPECT_EQ(GetStripeListBlock().Text, nullptr);
}

TEST_F(PresettingsProgramTest, WithTheKernelsOwnDialogsNothingOpens) {
    SetPresettingsKernel(CountingExports());
    CVELMCmdDoc* doc = OpenHouse();
    ASSERT_NE(doc, nullptr);
    // The stripe commands wait for a current stripe.
    EXPECT_FALSE(app_->SendCommand(cmd::kStripeSystem));
    doc->SetCurrentStripe(1);
    for (platform::CommandId id :
         {cmd::kStripeSystem, cmd::kStripeLengths, cmd::kStripeExtensions, cmd::kProjectSystem,
          cmd::kProjectLengths, cmd::kProjectExtensions}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(app_->SendCommand(id));
        EXPECT_EQ(OpenPresettingsDialogs(), PresettingsDialogsOpen{});
    }
    EXPECT_EQ(exportCalls_["scaffoldShow"], 2);
    EXPECT_EQ(exportCalls_["extensionShow"], 2);
    EXPECT_EQ(exportCalls_["measuresShow"], 4) << "the first call of each show clears the dialog";
    EXPECT_EQ(exportCalls_["transfer"], 2 * 13) << "a start record and twelve lengths each";
    EXPECT_EQ(PresettingsDialogStripe(), 0);

    // The new-file command offers the extensions of the new project.
    ASSERT_TRUE(app_->SendCommand(platform::ID_FILE_NEW));
    EXPECT_EQ(exportCalls_["extensionShow"], 3);
    EXPECT_EQ(CurrentKindCodeTable(), nullptr);

    // No dialog is open, so closing refreshes none.
    app_->CloseAllDocuments(false);
    EXPECT_EQ(exportCalls_["refresh"], 0);
}

TEST_F(PresettingsProgramTest, ChangedFieldLengthsReachTheKernelAtTheNextRigging) {
    ScriptedKernelDialogs dialogs;
    SetPresettingsKernel(dialogs.Port());
    setRuestungCallback(BRAVIK_CALLBACK_ASK_FOR_DATA, reinterpret_cast<void*>(&ObserveAskForData));
    CVELMCmdDoc* doc = OpenHouse();
    ASSERT_NE(doc, nullptr);
    doc->SetCurrentStripe(1);
    ASSERT_TRUE(app_->SendCommand(cmd::kStripeLengths));
    ASSERT_TRUE(OpenPresettingsDialogs().measures);

    // The planner keeps 2.572 m and adds 1.572 m as the standard lengths of
    // stripe 1; the dialog reports through the callback the kernel holds.
    dialogs.Answer('S', 2572, 2, 0, 1);
    dialogs.Answer('S', 1572, 0, 0, 2);
    dialogs.Answer('E', 3072, 1, 0, 1);
    Report(3, 1, 1, reinterpret_cast<void (*)(int32_t, int32_t, int32_t*, int32_t*)>(procs_[5]));
    EXPECT_FALSE(OpenPresettingsDialogs().measures);
    EXPECT_TRUE(doc->IsModified());

    // Saved and read back, the project keeps them.
    const std::string file = (fs::current_path() / "house-lengths.tkp").string();
    ASSERT_TRUE(doc->OnSaveDocument(file));
    CVELMDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(file));
    const TLengthKind* saved = reopened.GetStripeSettings(1)->FindLengthKind('S');
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->Lengths.GetSize(), 2);
    EXPECT_EQ(saved->Lengths.GetAt(1)->Measurement, 1572);

    // A rigging run: the kernel asks for the standard lengths of each stripe
    // and is given the new ones for stripe 1 only.
    ASSERT_TRUE(RunRigging(*doc, 0));
    EXPECT_TRUE(doc->m_bScaffoldExists);
    std::map<int32_t, std::vector<int32_t>> standard;
    std::map<int32_t, std::vector<int32_t>> staircase;
    for (const SentLength& s : g_sentLengths) {
        EXPECT_GE(s.index, 0) << "the kernel took " << s.length;
        if (s.kind == 'S') standard[s.stripe].push_back(s.length);
        if (s.kind == 'E') staircase[s.stripe].push_back(s.length);
    }
    // The kernel asks at each of its passes; every answer is the same list.
    const auto eachAnswer = [](const std::vector<int32_t>& sent, std::vector<int32_t> answer) {
        if (sent.empty() || sent.size() % answer.size() != 0) return false;
        for (size_t i = 0; i < sent.size(); ++i)
            if (sent[i] != answer[i % answer.size()]) return false;
        return true;
    };
    EXPECT_TRUE(eachAnswer(standard[1], {2572, 1572})) << ::testing::PrintToString(standard[1]);
    EXPECT_TRUE(eachAnswer(staircase[1], {3072})) << ::testing::PrintToString(staircase[1]);
    EXPECT_TRUE(eachAnswer(standard[2], {3072, 2572, 2072}));
    EXPECT_TRUE(eachAnswer(standard[3], {3072, 2572, 2072}));

    // The bays placed on stripe 1 of the standard kind have the new lengths.
    const TStripe* stripe = doc->GetStripe(1);
    ASSERT_NE(stripe, nullptr);
    ASSERT_NE(stripe->Scaffold, nullptr);
    ASSERT_GT(stripe->Scaffold->Depths.GetSize(), 0);
    int standardBays = 0;
    const auto& columns = stripe->Scaffold->Depths[0]->Columns;
    for (int c = 0; c < columns.GetSize(); ++c) {
        const TColumn* column = columns[c];
        if (column == nullptr || column->IsFrame() || column->L_Kind != 'S') continue;
        ++standardBays;
        const int mm = static_cast<int>(std::lround(column->Length * 1000.0f));
        EXPECT_TRUE(mm == 2572 || mm == 1572) << mm;
    }
    EXPECT_GT(standardBays, 0);
}
