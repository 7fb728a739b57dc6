// The sample house in a facade editor (frame, view and its three panels) on
// the headless backend with offscreen GL, rigged with the shipped catalogue
// when a test asks for it.  The tests drive the editor as a planner would:
// mouse and key events on the view, commands of the frame, clicks and typed
// values in the panels' controls.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/dialogs/length_settings_dlg.h"
#include "app/doc/messages.h"
#include "app/frame/frame_services.h"
#include "app/model/scaffold/scaffold_grid.h"
#include "app/model/stripes/stripe.h"
#include "app/rigging/link/rigging_link.h"
#include "app/views/facade/coordinate_form.h"
#include "app/views/facade/extensions_bar.h"
#include "app/views/facade/facade_scaffold_drawing.h"
#include "app/views/facade/sections_bar.h"
#include "app/views/facade/side_frame.h"
#include "app/views/facade/side_view.h"
#include "app/views/ogl_view_base.h"
#include "platform/base/files.h"
#include "platform/gl/osmesa_context.h"
#include "platform/registry/registry.h"
#include "platform/ui/application.h"
#include "platform/ui/doc_template.h"
#include "platform/ui/headless_backend.h"
#include "tests/app/doc/document/document_fixture.h"

class FacadeEditorTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        namespace fs = std::filesystem;
        const fs::path catalogue = SHIPPED_CATALOGUE_DIR;
        SetRiggingCatalogueFolder(catalogue);
        setMain_Path_Scaf(catalogue.string().c_str(), 0);
        install_ = fs::current_path() / "install";
        for (const char* dir : {"Designer", "Import", "Export"})
            fs::create_directories(install_ / dir);
        platform::WriteFileAtomic(install_ / "Designer" / "Polling_export.txt", "house.xml\r\n");
        platform::Registry::WriteString("Software\\Fernwald\\corvane\\Settings", "InstallPath2020",
                                        install_.string());
        g_FrameServices.putField = reinterpret_cast<void*>(&PutField);
        g_FrameServices.putComp = reinterpret_cast<void*>(&PutComp);
        g_FrameServices.getStripe = reinterpret_cast<void*>(&GetStripe);
        g_FrameServices.askForData = reinterpret_cast<void*>(&AskForData);
        InstallRiggingLink();
        RegisterRiggingCallbacks();

        GetOglEnvironment() = OglEnvironment{};
        GetOglEnvironment().backend = &gl_;
        ASSERT_TRUE(
            doc->OnOpenDocument(std::string(CORVANE_SOURCE_DIR) + "/data/samples/house.tkp"));
        g_CurrentDoc = doc.get();
        boxes->Clear();
        auto& t = app.AddDocTemplate(std::make_unique<platform::DocTemplate>(
            2, "\nFacade\n\n\n.tkp\n\n", [] { return std::unique_ptr<platform::Document>(); },
            [] { return std::make_unique<c_SideFrm>(); },
            [] { return std::make_unique<c_SideView>(); }));
        template_ = &t;
    }

    void TearDown() override {
        if (frame) frame->DestroyWindow();
        platform::FlushDeleted();
        platform::ReleaseCurrentGlContext();
        GetOglEnvironment() = OglEnvironment{};
        SetRiggingCatalogueFolder({});
        g_FrameServices = FrameServices{};
        MeasuringPass = false;
        g_NewFieldDivision = false;
        DocumentTest::TearDown();
    }

    // The editor of wall n, 640 x 480.
    void OpenEditor(int wall) {
        frame = dynamic_cast<c_SideFrm*>(template_->CreateNewFrame(*doc));
        ASSERT_NE(frame, nullptr);
        side = frame->m_view;
        ASSERT_NE(side, nullptr);
        side->SetCurrentWall(wall);
        frame->MoveWindow({0, 0, 800, 640});
        template_->InitialUpdateFrame(*frame, doc.get());
        side->MoveWindow({0, 0, 640, 480});
        side->OnSize(0, 640, 480);
        side->FitToWall();
    }

    void Rig() {
        ASSERT_TRUE(RunRigging(*doc, 0));
        ASSERT_TRUE(doc->m_bScaffoldExists);
        doc->UpdateAllViews(nullptr, 0, nullptr);
    }

    // A click (press and release) at a window point.
    void Click(platform::Point p, unsigned flags = 0) {
        side->OnMouseMove(flags, p);
        side->OnLButtonDown(flags | platform::MK_LBUTTON, p);
        side->OnLButtonUp(flags, p);
    }
    void Drag(platform::Point from, platform::Point to, unsigned flags = 0) {
        side->OnMouseMove(flags, from);
        side->OnLButtonDown(flags | platform::MK_LBUTTON, from);
        const int steps = 4;
        for (int i = 1; i <= steps; ++i)
            side->OnMouseMove(flags | platform::MK_LBUTTON, {from.x + (to.x - from.x) * i / steps,
                                                             from.y + (to.y - from.y) * i / steps});
        side->OnLButtonUp(flags, to);
    }
    // Where a level cell of the shown wall's scaffold lies in the view.
    platform::Point CellAt(int column, int level) const {
        t_Point world;
        EXPECT_TRUE(ScaffoldCellCentre(*side->CurrentScaffold(), column, level, world));
        return side->WorldToWindow(world);
    }
    bool Send(platform::CommandId id) { return frame->SendCommand(id); }
    // Undo as the program's command does it: the views learn of it.
    bool Undo() {
        if (!doc->Undo()) return false;
        doc->UpdateAllViews(nullptr, 20, nullptr);
        return true;
    }
    // The index of the n-th level of a column that the scaffold drawing
    // shows as a field panel (kind other than 'X', a height), -1 for none.
    int UsedLevel(int column, int n = 0) const {
        const TColumn* c = side->CurrentScaffold()->Depths[0]->Columns[column];
        for (int l = 0; l < c->Levels.GetSize(); ++l) {
            const TLevel& level = *c->Levels[l];
            if (level.Level_Kind == 'X' || level.H_Kind == 'X' || !(level.Height > 0)) continue;
            if (n-- == 0) return l;
        }
        return -1;
    }

    platform::Application app{"TEKRIN"};
    platform::OsMesaBackend gl_;
    platform::DocTemplate* template_ = nullptr;
    c_SideFrm* frame = nullptr;
    c_SideView* side = nullptr;
    std::filesystem::path install_;
};
