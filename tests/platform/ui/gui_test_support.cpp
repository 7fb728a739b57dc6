#include "tests/platform/ui/gui_test_support.h"

#include <dlfcn.h>

#include <system_error>

#include "platform/ui/qt/qt_test_driver.h"
#include "platform/ui/qt/qt_ui.h"

// Leaks of the window system's libraries (fonts, GL drivers, X
// connections) that live as long as the process are theirs, not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n"
           "leak:libdbus\n"
           "leak:libglib\n"
           "leak:libxcb\n"
           "leak:libX11\n"
           "leak:libLLVM\n"
           "leak:libgallium\n"
           "leak:swrast_dri\n"
           "leak:libGLX_mesa\n"
           "leak:libEGL_mesa\n"
           "leak:libglapi\n"
           "leak:libQt6Gui\n"
           "leak:libQt6XcbQpa\n"
           "leak:libQt6DBus\n";
}

namespace platform::testing {
namespace guisupport_detail {

class QtEnvironment final : public ::testing::Environment {
public:
    void TearDown() override { platform::qt::ShutdownQtApplication(); }
};

}  // namespace guisupport_detail

bool StartQtOnce() {
    static bool registered = false;
    if (!registered) {
        registered = true;
        // Qt loads the D-Bus library at run time and unloads it at exit;
        // kept loaded, what it keeps for the process is named (and
        // suppressed above) instead of leaking from an unknown module.
        dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_NODELETE);
        // Mesa's software driver goes when the display connection closes;
        // the same for what it keeps.
        for (const char* dir :
             {"/usr/lib/x86_64-linux-gnu/dri", "/usr/lib64/dri", "/usr/lib/dri"}) {
            const std::string driver = std::string(dir) + "/swrast_dri.so";
            if (dlopen(driver.c_str(), RTLD_NOW | RTLD_NODELETE) != nullptr) break;
        }
        ::testing::AddGlobalTestEnvironment(new guisupport_detail::QtEnvironment);
    }
    return platform::qt::EnsureQtApplication();
}

std::filesystem::path ArtifactPath(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(CORVANE_BINARY_DIR) / "test-artifacts";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir / name;
}

std::filesystem::path KeepScreenshot(const Image& image, const std::string& name) {
    const std::filesystem::path path = ArtifactPath(name);
    platform::qt::testing::SaveImage(image, path.string());
    return path;
}

Rgb8 ColourAt(const Image& image, int x, int y) {
    const uint32_t p = image.Pixel(x, y);
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
            static_cast<int>(p & 0xFF)};
}

}  // namespace platform::testing
