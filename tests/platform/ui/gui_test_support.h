// What the tests of the Qt windows share: the QApplication made once per
// test process (and ended after the last test), skipping without a display,
// and the folder the screenshots are kept in.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/ui/image.h"

namespace platform::testing {

// Makes the QApplication; false without a reachable display (the caller
// skips).
bool StartQtOnce();

// Skips the test when no display is reachable.
#define CORVANE_REQUIRE_DISPLAY()                                                  \
    do {                                                                           \
        if (!::platform::testing::StartQtOnce())                                   \
            GTEST_SKIP() << "no display reachable (DISPLAY unset or no X server)"; \
    } while (false)

// build/test-artifacts/<name>: screenshots the tests keep.
std::filesystem::path ArtifactPath(const std::string& name);
// Saves the image there; the path written.
std::filesystem::path KeepScreenshot(const Image& image, const std::string& name);

// The colour of a pixel as red, green, blue.
struct Rgb8 {
    int r, g, b;
};
Rgb8 ColourAt(const Image& image, int x, int y);

}  // namespace platform::testing
