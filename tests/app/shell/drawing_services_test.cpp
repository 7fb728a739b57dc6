// The program's drawing services on the document: a wall edited while no
// view can make a context current still reaches the list hook, so the next
// drawing compiles its lists from the edited wall instead of calling the
// lists of before the edit.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/frame/frame_services.h"
#include "app/frame/velm_app.h"
#include "app/shell/program_services.h"
#include "app/views/plan/plan_hooks.h"
#include "app/views/wall_drawing.h"
#include "platform/registry/registry.h"
#include "tests/platform/gl/gl_test_support.h"

namespace {

namespace fs = std::filesystem;

// The smallest x of what the wall's front list draws, in model units.
double SmallestX(c_Wall& wall) {
    const auto captured =
        platform::CaptureFeedback([&] { walldraw::CallDisplayList(wall, walldraw::kFrontList); });
    double least = 1e9;
    for (const auto& item : captured.items)
        for (const auto& v : item.vertices) least = std::min(least, gltest::ModelOf(v)[0]);
    return least;
}

TEST(ProgramDrawing, AWallEditedWithoutAContextIsDrawnAsEdited) {
    const fs::path install = fs::current_path() / "install";
    fs::create_directories(install);
    for (const char* f : {"CALCULAT.INI", "LIFTS.INI", "LANGUAGE.INI", "standard.tks"})
        fs::copy_file(fs::path(CORVANE_SOURCE_DIR) / "data/install" / f, install / f);
    platform::Registry::EnsureStore();
    platform::Registry::WriteString(kSettingsKey, "InstallPath2020", install.string());
    tekrin_shell::InstallProgramServices(install / "Corvane.sqlite");
    // The plan view draws the scaffold and the wall labels the program gives it.
    EXPECT_TRUE(GetPlanHooks().drawScaffold);
    EXPECT_TRUE(GetPlanHooks().drawWallLabels);
    StartOptions options;
    options.programFolder = install;
    options.hidden = true;
    options.kernel.setMainPathScaf = [](const char*, int32_t) { return 0; };
    options.kernel.setRuestungCallback = [](int32_t, void*) {};
    CVELMApp app(std::move(options));
    ASSERT_TRUE(app.InitInstance());
    auto* doc = dynamic_cast<CVELMDoc*>(
        app.OpenDocumentFile(std::string(CORVANE_SOURCE_DIR) + "/data/samples/house.tkp"));
    ASSERT_NE(doc, nullptr);
    c_Wall* south = doc->GetWall(1);
    ASSERT_NE(south, nullptr);

    // Lists compiled while a context is current.
    platform::OsMesaBackend backend;
    auto context = gltest::MakeContext(backend, 256, 256);
    ASSERT_TRUE(context->MakeCurrent());
    doc->RebuildWalls(true, nullptr);
    gltest::OrthoView(256, 256, -20, 20, -20, 20, -20, 20);
    EXPECT_NEAR(SmallestX(*south), 0.0, 1e-3);
    platform::ReleaseCurrentGlContext();

    // The edit comes while no view can make a context current.
    south->Translate(5.0, 0.0, 0.0);
    doc->ModelChanged(nullptr, south, 0);
    EXPECT_TRUE(south->m_displayListsPending);

    // Drawn later: the edited wall, not the lists of before.
    ASSERT_TRUE(context->MakeCurrent());
    gltest::OrthoView(256, 256, -20, 20, -20, 20, -20, 20);
    EXPECT_NEAR(SmallestX(*south), 5.0, 1e-3);
    EXPECT_FALSE(south->m_displayListsPending);
    platform::ReleaseCurrentGlContext();

    app.DestroyMainWnd();
    g_FrameServices = FrameServices{};
    g_DocumentServices.buildWallDisplayLists = nullptr;
    g_DocumentServices.makeContextCurrent = nullptr;
    g_DocumentServices.releaseContext = nullptr;
    GetPlanHooks() = PlanHooks{};
}

}  // namespace
