// The 3-D view in the headless program on offscreen GL: an install tree, the
// program started hidden with the real 3-D view and frame for its third
// template, a project opened, and what the view drew read back as pixels
// (and kept as PNG pictures in test-artifacts).
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/doc/log_file.h"
#include "app/frame/doc_commands.h"
#include "app/frame/frame_services.h"
#include "app/frame/stand_in_views.h"
#include "app/frame/velm_app.h"
#include "app/model/gl_settings.h"
#include "app/shell/program_services.h"
#include "app/views/ogl_view_base.h"
#include "app/views/facade/side_frame.h"
#include "app/views/facade/side_view.h"
#include "app/views/scene/presentation_view.h"
#include "platform/gl/gl_capture.h"
#include "platform/gl/osmesa_context.h"
#include "platform/registry/registry.h"
#include "platform/ui/message_box.h"

namespace scenetest {

namespace fs = std::filesystem;

// The colour at a model point as the last frame drew it (the view's context
// current, the renderer's matrices still loaded).
inline std::array<int, 3> ColourAt(double x, double y, double z) {
    glFinish();
    const auto w = platform::ProjectToWindow(x, y, z);
    auto* drawable = dynamic_cast<platform::OsMesaBuffer*>(platform::CurrentGlDrawable());
    if (!w || drawable == nullptr) return {-1, -1, -1};
    const auto p = drawable->Pixel(int((*w)[0]), int((*w)[1]));
    return {p[0], p[1], p[2]};
}

// Whether a pixel within r of where a model point was drawn is grey at
// `level` (within 12).
inline bool GreyNear(double x, double y, double z, int level, int r = 2) {
    glFinish();
    const auto w = platform::ProjectToWindow(x, y, z);
    auto* drawable = dynamic_cast<platform::OsMesaBuffer*>(platform::CurrentGlDrawable());
    if (!w || drawable == nullptr) return false;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const auto p = drawable->Pixel(int((*w)[0]) + dx, int((*w)[1]) + dy);
            if (std::abs(p[0] - level) <= 12 && std::abs(p[1] - level) <= 12 &&
                std::abs(p[2] - level) <= 12)
                return true;
        }
    return false;
}

// The colour at a window pixel (x from the left, y from the bottom).
inline std::array<int, 3> PixelAt(int x, int y) {
    glFinish();
    auto* drawable = dynamic_cast<platform::OsMesaBuffer*>(platform::CurrentGlDrawable());
    if (drawable == nullptr) return {-1, -1, -1};
    const auto p = drawable->Pixel(x, y);
    return {p[0], p[1], p[2]};
}

// Saves the current drawable as test-artifacts/<name>.
inline fs::path KeepPicture(const std::string& name) {
    auto* drawable = dynamic_cast<platform::OsMesaBuffer*>(platform::CurrentGlDrawable());
    if (drawable == nullptr) return {};
    const int w = drawable->Width(), h = drawable->Height();
    std::vector<uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    glFinish();
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    const fs::path dir = fs::path(CORVANE_BINARY_DIR) / "test-artifacts";
    fs::create_directories(dir);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    // GL's rows run from the bottom: a negative stride writes them upwards.
    const fs::path path = dir / name;
    png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), -w * 4, nullptr);
    return path;
}

// The facade editor, recording the keys it receives.
class KeyedFacade : public c_SideView {
public:
    void OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override {
        keys.push_back(key);
        c_SideView::OnKeyDown(key, repeat, flags);
    }
    std::vector<unsigned> keys;
};

class SceneProgram : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::current_path() / "scene-program";
        fs::remove_all(root_);
        install_ = root_ / "install";
        fs::create_directories(install_);
        for (const char* f : {"CALCULAT.INI", "LIFTS.INI", "LANGUAGE.INI", "standard.tks"})
            fs::copy_file(fs::path(CORVANE_SOURCE_DIR) / "data/install" / f, install_ / f);
        fs::copy_file(CORVANE_CATALOGUE_DB, install_ / "Corvane.sqlite");
        platform::Registry::EnsureStore();
        platform::Registry::DeleteKey(kSettingsKey);
        platform::Registry::WriteString(kSettingsKey, "InstallPath2020", install_.string());
        g_FrameServices = FrameServices{};
        g_GLSettings = GL_Settings{};
        tekrin_shell::InstallProgramServices(install_ / "Corvane.sqlite");
        // The real 3-D view and facade editor; stand-ins for the plan.
        g_FrameServices.makeView = [](ProjectViewKind kind) -> std::unique_ptr<platform::View> {
            if (kind == ProjectViewKind::Scene3D) return std::make_unique<CPresentationView>();
            if (kind == ProjectViewKind::Facade) return std::make_unique<KeyedFacade>();
            return std::make_unique<CStandInView>(kind);
        };
        g_FrameServices.makeFrame = [](ProjectViewKind kind) -> std::unique_ptr<platform::Frame> {
            if (kind == ProjectViewKind::Scene3D) return std::make_unique<CPresentationFrame>();
            if (kind == ProjectViewKind::Facade) return std::make_unique<c_SideFrm>();
            return std::make_unique<CStandInFrame>();
        };
        GetOglEnvironment() = OglEnvironment{};
        GetOglEnvironment().backend = &backend_;
        CPresentationView::s_firstFrameDone = false;
        CPresentationView::s_swingDown = false;
        c_OpenGl::Rate() = c_OpenGl::FrameRate{};
        StartOptions o;
        o.programFile = (install_ / "tekrin").string();
        o.hidden = true;
        app_ = std::make_unique<CVELMApp>(std::move(o));
        ASSERT_TRUE(app_->InitInstance());
        // The profile of an earlier test in this process may hold other
        // settings.
        g_GLSettings = GL_Settings{};
    }
    void TearDown() override {
        platform::ReleaseCurrentGlContext();
        app_.reset();
        g_Log.Close();
        g_FrameServices = FrameServices{};
        g_DocumentServices = DocumentServices{};
        GetOglEnvironment() = OglEnvironment{};
        g_GLSettings = GL_Settings{};
        platform::Registry::DeleteKey(kSettingsKey);
        fs::remove_all(root_);
    }

    CVELMDoc* Open(const std::string& sample) {
        return dynamic_cast<CVELMDoc*>(
            app_->OpenDocumentFile(std::string(CORVANE_SOURCE_DIR) + "/data/samples/" + sample));
    }
    // Opens the 3-D view of the active document through its command.
    CPresentationView* Open3D(CVELMDoc& doc) {
        if (!app_->SendCommand(cmd::k3DView)) return nullptr;
        for (platform::View* v : doc.GetViews())
            if (auto* view = dynamic_cast<CPresentationView*>(v)) return view;
        return nullptr;
    }
    // One paint with the view's context left current for reading.
    static void Paint(CPresentationView& view) {
        ASSERT_TRUE(view.m_hRC && view.m_hRC->MakeCurrent());
        view.OnPaint();
    }

    platform::OsMesaBackend backend_;
    fs::path root_, install_;
    std::unique_ptr<CVELMApp> app_;
};

}  // namespace scenetest
