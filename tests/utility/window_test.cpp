// libfw_utility.so in a host with a window, under a display: the progress
// window and the administration dialog appear over the host's main window
// (screenshots in build/test-artifacts/utility_*.png), the clipboard exports
// go through the display's clipboard (another program reads what the
// library put there), and SetFocusMainWindow activates the host's window.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "common/debug_output.h"
#include "platform/base/files.h"
#include "platform/registry/registry.h"
#include "platform/ui/qt/qt_foreign_driver.h"
#include "platform/ui/qt/qt_test_driver.h"
#include "platform/ui/qt/qt_ui.h"
#include "tests/platform/ui/gui_test_support.h"
#include "tests/tools/testhost/gui_host.h"
#include "tools/testhost/host_library.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace drv = platform::qt::testing;
using testhost::HostLibrary;

constexpr const char* kHostTitle = "Planungsprogramm";

std::string LibraryFile() {
    return (fs::path(CORVANE_BINARY_DIR) / "lib" / "libfw_utility.so").string();
}
std::string TesthostProgram() {
    return (fs::path(CORVANE_BINARY_DIR) / "bin" / "testhost").string();
}

// Runs testhost with `words` while this process keeps answering the
// display (the clipboard's owner must serve the other program); its output.
std::string RunServing(const std::vector<std::string>& words, int* status) {
    std::vector<std::string> all{TesthostProgram()};
    all.insert(all.end(), words.begin(), words.end());
    return testhost::RunServing(all, status);
}

int IgnorePut(const char*, const char*) {
    return 0;
}

class UtilityWindows : public ::testing::Test {
protected:
    void SetUp() override {
        CORVANE_REQUIRE_DISPLAY();
        host_ = std::make_unique<testhost::HostWindow>(kHostTitle);
        // The library's start traced.
        trace_ = fs::current_path() / "utility_window_trace.log";
        fs::remove(trace_);
        ::setenv("CORVANE_TRACE_FILE", trace_.c_str(), 1);
        platform::Registry::WriteDword(common::kDebugOutputKey, "IsSilent_fw_utility", 0);
        lib_ = std::make_unique<HostLibrary>(LibraryFile());
        ::unsetenv("CORVANE_TRACE_FILE");
    }
    void TearDown() override {
        lib_.reset();
        host_.reset();
    }
    testhost::CallResult Call(std::string_view name, const std::vector<testhost::Arg>& args = {}) {
        return lib_->CallAndFetch(name, args);
    }

    std::unique_ptr<testhost::HostWindow> host_;
    std::unique_ptr<HostLibrary> lib_;
    fs::path trace_;
};

TEST_F(UtilityWindows, ProgressWindowOverTheHostWindow) {
    EXPECT_EQ(Call("ProgressSimpleStart", {"Rechne", 200, 10}).text, "OK");
    EXPECT_EQ(Call("ProgressSimpleStep", {120}).text, "OK");
    drv::ProcessEvents(100);
    const auto window = drv::ReadTopLevel("Rechne");
    ASSERT_TRUE(window.exists);
    EXPECT_EQ(window.ownerTitle, kHostTitle);
    EXPECT_TRUE(testhost::CentredOn(window.frame, drv::ReadTopLevel(kHostTitle).frame));
    // Designed in pixels: shown at that size.
    EXPECT_EQ(window.frame.GetSize(), (platform::Size{449, 40}));
    platform::testing::KeepScreenshot(drv::GrabTopLevel("Rechne"), "utility_progress.png");
    EXPECT_EQ(Call("ProgressSimpleStop").text, "OK");
    drv::ProcessEvents();
    EXPECT_FALSE(drv::ReadTopLevel("Rechne").exists);
}

TEST_F(UtilityWindows, AdministrationDialogIsShownAndClosedByTheUser) {
    bool seen = false;
    drv::WhenModal([&] {
        drv::ProcessEvents();
        const auto modal = drv::ReadActiveModal();
        seen = modal.exists;
        EXPECT_EQ(modal.ownerTitle, kHostTitle);
        EXPECT_EQ(modal.frame.GetSize(), (platform::Size{251, 551}));
        platform::testing::KeepScreenshot(drv::GrabActiveModal(), "utility_system_admin.png");
        EXPECT_TRUE(drv::CloseActiveModal());
    });
    const testhost::Pointer put{reinterpret_cast<const void*>(&IgnorePut)};
    // The user closed it: that answer is "Abort".
    const auto result = Call("OpenSystemAdmin", {put, testhost::Pointer{},
                                                 std::string(R"({"corvane_systems":["S1"]})")});
    EXPECT_TRUE(seen);
    EXPECT_EQ(result.text, "Abort");
}

TEST_F(UtilityWindows, ClipboardGoesThroughTheDisplay) {
    const std::string text = "Gr\xC3\xBC\xC3\x9F"
                             "e 1";
    EXPECT_EQ(Call("SetTextToClipBord", {text}).text, "OK");
    EXPECT_EQ(Call("GetTextFromClipBord").text, text);
    // Another program on the display reads what the library put there.
    int status = -1;
    const std::string out = RunServing({LibraryFile(), "GetTextFromClipBord"}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, std::to_string(text.size()) + "\n" + text + "\n");
}

TEST_F(UtilityWindows, SetFocusMainWindowActivatesTheHostWindow) {
    // At load the library found the host's main window and its view.
    const std::string lines = platform::ReadFile(trace_).value_or("");
    EXPECT_THAT(lines, ::testing::ContainsRegex("MainWindowHandle=[1-9]"));
    EXPECT_THAT(lines, ::testing::ContainsRegex("ViewWindowHandle=[1-9]"));
    // Another window of the process has the focus first.
    EXPECT_EQ(Call("ProgressSimpleStart", {"Rechne", 200, 10}).text, "OK");
    EXPECT_EQ(Call("SetFocusMainWindow").text, "OK");
    EXPECT_TRUE(drv::WaitUntil([] { return drv::ActiveWindowTitle() == kHostTitle; }, 3000))
        << "active: " << drv::ActiveWindowTitle();
    EXPECT_EQ(Call("ProgressSimpleStop").text, "OK");
}

TEST(UtilityWithoutHostWindow, SetFocusMainWindowSaysThereIsNoWindow) {
    // A display, but the host has no main window: a clear error.
    CORVANE_REQUIRE_DISPLAY();
    const HostLibrary lib(LibraryFile());
    const auto result = lib.CallAndFetch("SetFocusMainWindow");
    EXPECT_TRUE(result.IsError());
    EXPECT_EQ(result.text, "The host's main window is not known; the focus stays where it is");
}

TEST(UtilityHostExit, TheLibraryEndsItsWindowsWithAHostThatExits) {
    // A host without a window toolkit (the library makes the QApplication
    // for its progress window and the clipboard, and ends it again) and one
    // with a main window (found at load, its QApplication used), each
    // unloading the library or exiting with it loaded.
    if (!platform::qt::DisplayReachable()) GTEST_SKIP() << "no display reachable";
    const fs::path bin = fs::path(CORVANE_BINARY_DIR) / "bin";
    for (const std::string window : {"", "--window Planungsprogramm"}) {
        const std::string program = (bin / (window.empty() ? "testhost_bare" : "testhost")).string();
        for (const std::string mode : {"--exit-loaded", ""}) {
            // Leak stacks through the window system's libraries are named
            // (and suppressed as theirs) only when unwound the slow way.
            const std::string command =
                "ASAN_OPTIONS=\"${ASAN_OPTIONS}:fast_unwind_on_malloc=0\" " + program +
                " --fetch none " + window + " " + mode + " " + LibraryFile() +
                " ProgressSimpleStart str:Laden 100 1 --and SetTextToClipBord str:x"
                " --and ProgressSimpleStep 50 --and SetFocusMainWindow >/dev/null";
            const int status = std::system(command.c_str());
            // Without a host window SetFocusMainWindow fails (status 3).
            EXPECT_EQ(status, window.empty() ? 3 << 8 : 0) << window << " " << mode;
        }
    }
}

}  // namespace
