// The windowed program for tests in real windows: an install tree of the
// bundled files, the registry naming it, the program's services and the Qt
// backend, started on the sample house.  Skipped without a display.  A test
// changes the install tree or the start options through the two hooks.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/frame/frame_services.h"
#include "app/frame/velm_app.h"
#include "app/model/gl_settings.h"
#include "app/rigging/link/rigging_link.h"
#include "app/shell/program_services.h"
#include "app/shell/window_services.h"
#include "platform/registry/profile.h"
#include "platform/registry/registry.h"
#include "platform/ui/message_box.h"
#include "platform/ui/qt/qt_test_driver.h"
#include "platform/ui/qt/qt_ui.h"
#include "tests/platform/ui/gui_test_support.h"

class WindowProgramTest : public ::testing::Test {
protected:
    // Before the program starts: more files in install_, another catalogue_.
    virtual void PrepareInstall() {}
    virtual void PrepareStart(StartOptions& /*options*/) {}

    void SetUp() override {
        namespace fs = std::filesystem;
        CORVANE_REQUIRE_DISPLAY();
        install_ = fs::current_path() / "install";
        fs::create_directories(install_);
        for (const char* f : {"CALCULAT.INI", "LIFTS.INI", "LANGUAGE.INI", "standard.tks"})
            fs::copy_file(fs::path(CORVANE_SOURCE_DIR) / "data/install" / f, install_ / f,
                          fs::copy_options::skip_existing);
        catalogue_ = install_ / "Corvane.sqlite";
        PrepareInstall();
        platform::Registry::EnsureStore();
        platform::Registry::WriteString(kSettingsKey, "InstallPath2020", install_.string());
        // Every test starts as a new user: the program saves its view
        // settings, bars and windows in its profile when it ends, and a test
        // that switched one (one facade editor per wall, say) must not hand
        // it to the next test of the same process.
        const platform::Profile profile("Brannholt Software", "TEKRIN");
        platform::Registry::DeleteKey(profile.AppKey());
        profile.WriteProfileInt("", "maximized", 0);
        g_GLSettings = GL_Settings{};
        tekrin_shell::InstallProgramServices(catalogue_);
        tekrin_shell::InstallWindowServices();
        StartOptions options;
        options.args = {std::string(CORVANE_SOURCE_DIR) + "/data/samples/house.tkp"};
        options.programFolder = install_;
        PrepareStart(options);
        app_ = std::make_unique<CVELMApp>(std::move(options));
        platform::qt::InstallQtBackend(*app_);
        platform::MessageBoxService::SetBackend(boxes_);
        ASSERT_TRUE(app_->InitInstance());
        platform::qt::testing::ProcessEvents(300);
    }
    void TearDown() override {
        app_.reset();
        platform::MessageBoxService::SetBackend(nullptr);
        tekrin_shell::RemoveWindowServices();
        g_FrameServices = FrameServices{};
        g_DocumentServices = DocumentServices{};
        g_GLSettings = GL_Settings{};
    }

    CVELMDoc& Doc() const { return *dynamic_cast<CVELMDoc*>(app_->GetDocuments().front()); }
    // The first view of the open project of the given class.
    template <class V>
    V* FindView() const {
        for (platform::View* v : Doc().GetViews())
            if (auto* view = dynamic_cast<V*>(v)) return view;
        return nullptr;
    }
    // For PrepareInstall: the catalogue database in `folder` in place of
    // the install's, and the folders a rigging run writes to.
    void UseCatalogueIn(const std::filesystem::path& folder) {
        for (const char* dir : {"Designer", "Import", "Export"})
            std::filesystem::create_directories(install_ / dir);
        catalogue_ = folder / "catalogue.db";
    }
    // A rigging run of the whole project, with the catalogue in `folder`.
    void RigWith(const std::filesystem::path& folder) {
        CVELMDoc& doc = Doc();
        g_CurrentDoc = &doc;
        SetRiggingCatalogueFolder(folder);
        setMain_Path_Scaf(folder.c_str(), 0);
        ASSERT_TRUE(RunRigging(doc, 0));
        ASSERT_TRUE(doc.m_bScaffoldExists);
    }
    // A rigging run without the kernel: the kernel's start calls answer 0.
    static void WithoutKernel(StartOptions& options) {
        options.kernel.setMainPathScaf = [](const char*, int32_t) { return 0; };
        options.kernel.setRuestungCallback = [](int32_t, void*) {};
    }

    std::filesystem::path install_;
    std::filesystem::path catalogue_;
    std::unique_ptr<CVELMApp> app_;
    std::shared_ptr<platform::HeadlessMessageBoxes> boxes_ =
        std::make_shared<platform::HeadlessMessageBoxes>();
};
