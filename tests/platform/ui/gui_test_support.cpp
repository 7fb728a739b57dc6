/*
 * Starts the QApplication when a test first asks for it, prepares the screenshot folder and splits
 * packed pixels into colour parts. StartQtOnce also hands the shutdown to GoogleTest, so Qt ends
 * with the test run and not during static destruction.
 */
#include "tests/platform/ui/gui_test_support.h"

#include <system_error>

#include "platform/ui/qt/qt_test_driver.h"
#include "platform/ui/qt/qt_ui.h"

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
        // Set before the display is tried, so later calls in a process without one add no second
        // environment. GoogleTest owns the object.
        registered = true;
        ::testing::AddGlobalTestEnvironment(new guisupport_detail::QtEnvironment);
    }
    return platform::qt::EnsureQtApplication();
}

std::filesystem::path ArtifactPath(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(CORVANE_BINARY_DIR) / "test-artifacts";
    // With an error code a folder that cannot be made does not throw here; the path is returned
    // either way.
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
    // The pixel is packed as ARGB: 0xFFFF8000 gives {255, 128, 0}.
    const uint32_t p = image.Pixel(x, y);
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
            static_cast<int>(p & 0xFF)};
}

}  // namespace platform::testing
