// The rigging command "&Rüstung\tF2" (32807) of the main frame through the
// program's rigging link and the kernel library, headless on a temporary
// install tree with the shipped catalogue: the first press rigs every
// stripe of the open project, the second removes the scaffold.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/doc/document/document_services.h"
#include "app/doc/log_file.h"
#include "app/frame/doc_commands.h"
#include "app/frame/frame_services.h"
#include "app/frame/stand_in_views.h"
#include "app/frame/velm_app.h"
#include "app/model/gl_settings.h"
#include "app/shell/program_services.h"
#include "platform/base/files.h"
#include "platform/registry/registry.h"
#include "platform/ui/application.h"

namespace {

namespace fs = std::filesystem;
using platform::Registry;

// Runs every test against a hidden application that has been started on a freshly built install
// tree. The settings key in the registry points at that tree, so the start reads nothing from a
// real installation. The start options get no kernel hooks here; rigging goes through what
// InstallProgramServices sets up.
class RiggingCommand : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::current_path() / "rigging-command";
        // Leftovers of an aborted run must go first, because copy_file fails on a target that
        // exists.
        fs::remove_all(root_);
        install_ = root_ / "install";
        fs::create_directories(install_ / "Designer");
        for (const char* f : {"CALCULAT.INI", "LIFTS.INI", "LANGUAGE.INI", "standard.tks"})
            fs::copy_file(fs::path(CORVANE_SOURCE_DIR) / "data/install" / f, install_ / f);
        fs::copy_file(CORVANE_CATALOGUE_DB, install_ / "Corvane.sqlite");
        Registry::EnsureStore();
        Registry::DeleteKey(kSettingsKey);
        Registry::WriteString(kSettingsKey, "InstallPath2020", install_.string());
        Registry::WriteDword(kSettingsKey, "CorVaneMode", 7);
        g_FrameServices = FrameServices{};
        // Comes after the reset of g_FrameServices, which would otherwise wipe what this call puts
        // there, and before InitInstance.
        tekrin_shell::InstallProgramServices(install_ / "Corvane.sqlite");
        StartOptions o;
        o.programFile = (install_ / "tekrin").string();
        o.hidden = true;
        app_ = std::make_unique<CVELMApp>(std::move(o));
        // A fatal failure here skips the test body, while TearDown still runs.
        ASSERT_TRUE(app_->InitInstance());
    }
    void TearDown() override {
        // The application goes first, while its services and files still exist. The log is closed
        // before remove_all, since Windows does not delete an open file.
        app_.reset();
        g_Log.Close();
        g_FrameServices = FrameServices{};
        g_DocumentServices = DocumentServices{};
        Registry::DeleteKey(kSettingsKey);
        fs::remove_all(root_);
    }

    // Null when the active view is of another kind; the tests dereference the result directly.
    static CStandInView* Active() { return dynamic_cast<CStandInView*>(ActiveProjectView()); }

    fs::path root_, install_;
    std::unique_ptr<CVELMApp> app_;
};

// Sums the components over every level of every column in every depth. A scaffold with no depths,
// columns or levels gives 0.
int ComponentsOf(const TScaffold& scaffold) {
    int n = 0;
    for (int d = 0; d < scaffold.Depths.GetSize(); ++d) {
        const TDepth& depth = *scaffold.Depths[d];
        for (int c = 0; c < depth.Columns.GetSize(); ++c) {
            const TColumn& column = *depth.Columns[c];
            for (int l = 0; l < column.Levels.GetSize(); ++l)
                n += column.Levels[l]->Components.GetSize();
        }
    }
    return n;
}

TEST_F(RiggingCommand, RigsTheProjectAndTheSecondPressRemovesTheScaffold) {
    CVELMApp& app = *app_;
    // A project without walls cannot be rigged.
    ASSERT_TRUE(app.SendCommand(platform::ID_FILE_NEW));
    EXPECT_FALSE(app.SendCommand(cmd::kRigging));

    auto* doc = dynamic_cast<CVELMCmdDoc*>(
        app.OpenDocumentFile(std::string(CORVANE_SOURCE_DIR) + "/data/samples/house.tkp"));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(ActiveProjectView()->GetDocument(), doc);
    // The command is a toggle: with a scaffold already in the sample, the first press would remove
    // it instead of rigging.
    ASSERT_FALSE(doc->m_bScaffoldExists);

    ASSERT_TRUE(app.SendCommand(cmd::kRigging));
    EXPECT_EQ(g_CurrentDoc, doc);
    EXPECT_EQ(Active()->LastHint(), kHintRiggingDone);
    EXPECT_TRUE(doc->m_bScaffoldExists);
    EXPECT_EQ(doc->m_nRigSelection, 0);
    ASSERT_EQ(doc->m_Stripes.GetCount(), 4);
    for (const TStripe* stripe : doc->m_Stripes.Elements()) {
        // Puts the wall number into each failure message of this pass.
        SCOPED_TRACE(stripe->Wall_No);
        // Fatal, because the lines below dereference the scaffold and its first depth.
        ASSERT_NE(stripe->Scaffold, nullptr);
        ASSERT_EQ(stripe->Scaffold->Depths.GetSize(), 1);
        EXPECT_GE(stripe->Scaffold->Depths[0]->Columns.GetSize(), 3);
        EXPECT_GT(ComponentsOf(*stripe->Scaffold), 0);
        EXPECT_GT(doc->GetStripeSettings(stripe->Wall_No)->WandLaenge, 0);
    }
    EXPECT_GT(doc->m_Constructions.GetSize(), 0);
    platform::CmdUI ticked(cmd::kRigging);
    // Asks the document for the command's state without running it. The tick tells the user that
    // the next press removes the scaffold.
    platform::UpdateCommandUI(*doc, ticked);
    EXPECT_TRUE(ticked.Enabled());
    EXPECT_EQ(ticked.Check(), 1);

    ASSERT_TRUE(app.SendCommand(cmd::kRigging));
    EXPECT_FALSE(doc->m_bScaffoldExists);
    // Removal clears the scaffold pointers but leaves the stripes in the list.
    for (const TStripe* stripe : doc->m_Stripes.Elements()) EXPECT_EQ(stripe->Scaffold, nullptr);
}

}  // namespace
