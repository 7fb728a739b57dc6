// libfw_utility.so in a host with a window, under a display: the progress
// window and the administration dialog appear over the host's main window
// (screenshots in build/test-artifacts/utility_*.png), the progress bar
// paints while the host handles no event, the password field shows stars, the clipboard exports
// go through the display's clipboard (another program reads what the
// library put there), and SetFocusMainWindow activates the host's window.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "common/debug_output.h"
#include "platform/base/files.h"
#include "platform/registry/registry.h"
#include "platform/ui/qt/qt_foreign_driver.h"
#include "platform/ui/qt/qt_test_driver.h"
#include "platform/ui/qt/qt_ui.h"
#include "tests/platform/ui/gui_test_support.h"
#include "tests/tools/testhost/gui_host.h"
#include "tests/tools/testhost/x_keys.h"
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

// Whether two colours differ more than the shading of one flat surface.
bool Differ(uint32_t a, uint32_t b) {
    const auto channel = [](uint32_t c, int shift) { return int((c >> shift) & 0xFF); };
    int sum = 0;
    for (int shift : {0, 8, 16}) sum += std::abs(channel(a, shift) - channel(b, shift));
    return sum > 40;
}

TEST_F(UtilityWindows, ProgressBarPaintsWhileTheHostIsBusy) {
    // The host calls one export after the other and handles no event of the
    // window toolkit in between, as a host busy in its own loop does.
    ASSERT_EQ(Call("ProgressSimpleStart", {"Rechnen", 100, 1}).text, "OK");
    for (const int position : {30, 60, 75})
        ASSERT_EQ(Call("ProgressSimpleStep", {position}).text, "OK");
    const drv::TopLevelState window = drv::PeekTopLevel("Rechnen");
    ASSERT_TRUE(window.exists);
    // A tool window on top, without border icons.
    EXPECT_TRUE(window.toolWindow);
    EXPECT_TRUE(window.staysOnTop);
    EXPECT_FALSE(window.closeButton);
    // Read back from the screen: the window painted itself, the bar (8..441
    // across, 10..30 down) filled to three quarters.  Along its middle row
    // the columns look like its filled start up to there and like its empty
    // end after it.
    const platform::Image shown = drv::ReadScreenArea(window.frame);
    platform::testing::KeepScreenshot(shown, "utility_progress_busy_host.png");
    ASSERT_EQ(shown.width, 449);
    const int y = 20;
    const uint32_t filled = shown.Pixel(20, y);
    const uint32_t empty = shown.Pixel(430, y);
    ASSERT_TRUE(Differ(filled, empty)) << "the bar shows no progress";
    int filledColumns = 0;
    for (int x = 12; x < 438; ++x) filledColumns += Differ(shown.Pixel(x, y), empty) ? 1 : 0;
    const double share = filledColumns / 426.0;
    EXPECT_NEAR(share, 0.75, 0.06);
    // The window's own background is painted too (not what lay below it).
    EXPECT_FALSE(Differ(shown.Pixel(4, 4), shown.Pixel(444, 36)));
    EXPECT_EQ(Call("ProgressSimpleStop").text, "OK");
    drv::ProcessEvents();
}

TEST_F(UtilityWindows, NetworkPageMasksThePasswordAndShowsTheStateInRed) {
    bool seen = false;
    std::vector<std::string> held, shown;
    std::optional<unsigned> notice, label;
    drv::WhenModal([&] {
        drv::ProcessEvents();
        seen = drv::ChooseModalTab(3);  // the page "Netzwerk"
        // The network combo box's line, Mandant, Anwenderkennung, Passwort.
        if (seen && drv::ModalEditTexts().size() == 4) {
            drv::TypeIntoModalEdit(2, "planer");
            drv::TypeIntoModalEdit(3, "geheim");
        }
        held = drv::ModalEditTexts();
        shown = drv::ModalEditShownTexts();
        notice = drv::ModalLabelColour("Das Netzwerk ist abgemeldet.");
        label = drv::ModalLabelColour("Passwort");
        platform::testing::KeepScreenshot(drv::GrabActiveModal(),
                                          "utility_system_admin_network.png");
        drv::CloseActiveModal();
    });
    const testhost::Pointer put{reinterpret_cast<const void*>(&IgnorePut)};
    const auto result = Call("OpenSystemAdmin", {put, testhost::Pointer{}, std::string("{}")});
    EXPECT_TRUE(seen);
    EXPECT_EQ(result.text, "Abort");
    ASSERT_EQ(held.size(), 4u);
    ASSERT_EQ(shown.size(), 4u);
    // The password field holds what was typed and shows stars; the user id
    // shows as typed.
    EXPECT_EQ(held[3], "geheim");
    EXPECT_EQ(shown[3], "******");
    EXPECT_EQ(shown[2], "planer");
    // The notice in red, the other texts not.
    EXPECT_EQ(notice, std::optional<unsigned>(0x0000FFu));
    ASSERT_TRUE(label.has_value());
    EXPECT_NE(*label, 0x0000FFu);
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

// A server that takes connections and never answers: a download from it
// stands still (its window stays up) until the server goes.
class SilentServer {
public:
    SilentServer() {
        socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(socket_, 4) != 0 ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(socket_); }
    int Port() const { return port_; }

private:
    int socket_ = -1;
    int port_ = 0;
};

TEST(UtilityDownloadWindow, OpensBelowTheMousePointer) {
    // The window's top 30 pixels below the pointer and its middle at the
    // pointer, as the window system shows it: with the pointer at two
    // places, in a host without a window and in one with its main window.
    CORVANE_REQUIRE_DISPLAY();
    testhost::XUser user;
    ASSERT_TRUE(user.Connected());
    const fs::path bin = fs::path(CORVANE_BINARY_DIR) / "bin";
    const fs::path dir = fs::current_path() / "download_window";
    fs::create_directories(dir);
    for (const bool window : {false, true}) {
        for (const platform::Point pointer :
             {platform::Point{1000, 700}, platform::Point{300, 150}}) {
            std::optional<SilentServer> server(std::in_place);
            ASSERT_NE(server->Port(), 0);
            ASSERT_TRUE(user.MovePointer(pointer));
            std::vector<std::string> command = {
                (bin / (window ? "testhost" : "testhost_bare")).string(), "--fetch", "none"};
            if (window) command.insert(command.end(), {"--window", kHostTitle});
            command.insert(
                command.end(),
                {LibraryFile(), "DownloadFiles",
                 "str:http://127.0.0.1:" + std::to_string(server->Port()) + "/dl/", "str:sys1.zip",
                 "str:Daten~Laden~Entpacken", "str:" + (dir / "temp").string(),
                 "str:" + (dir / "target").string(), "0", "1"});
            const pid_t pid = testhost::SpawnHost(command);
            ASSERT_NE(pid, 0);
            const unsigned shown = user.WaitForWindow("Daten", std::chrono::seconds(60));
            EXPECT_NE(shown, 0u);
            // Whether the window painted the file's name (below the steps'
            // bar) while the host waits in the download.
            const auto painted = [&] {
                const platform::Image own = user.GrabWindow(shown);
                int dark = 0;
                for (int y = 55; y < std::min(own.height, 80); ++y) {
                    for (int x = 0; x < own.width; ++x) {
                        const uint32_t p = own.Pixel(x, y);
                        dark +=
                            ((p >> 16) & 0xFF) < 100 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100;
                    }
                }
                return dark > 20;
            };
            // Only for the screenshot: on a busy machine the window system
            // may expose the window after the host gave up waiting for it.
            for (int i = 0; i < 200 && shown != 0 && !painted(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const platform::Rect frame = user.FrameOf(shown);
            const std::string where = std::string(window ? "host window" : "bare host") + " at " +
                                      std::to_string(pointer.x) + "," + std::to_string(pointer.y);
            EXPECT_EQ(frame.top, pointer.y + 30) << where;
            EXPECT_LE(std::abs((frame.left + frame.right) / 2 - pointer.x), 1) << where;
            EXPECT_EQ(frame.GetSize(), (platform::Size{449, 112})) << where;
            if (shown != 0 && pointer.x == 1000) {
                // The window's content at its place on the screen (read by
                // its id: a window of another depth is not in the screen's
                // own image), and a red cross where the pointer is.
                platform::Image screen = user.GrabScreen();
                const platform::Image own = user.GrabWindow(shown);
                for (int y = 0; y < own.height; ++y) {
                    for (int x = 0; x < own.width; ++x) {
                        const int sx = frame.left + x;
                        const int sy = frame.top + y;
                        if (sx >= 0 && sy >= 0 && sx < screen.width && sy < screen.height)
                            screen.argb[static_cast<size_t>(sy * screen.width + sx)] =
                                own.Pixel(x, y);
                    }
                }
                for (int d = -8; d <= 8; ++d) {
                    for (const platform::Point p : {platform::Point{pointer.x + d, pointer.y},
                                                    platform::Point{pointer.x, pointer.y + d}}) {
                        if (p.x >= 0 && p.y >= 0 && p.x < screen.width && p.y < screen.height)
                            screen.argb[static_cast<size_t>(p.y * screen.width + p.x)] =
                                0xFFFF0000u;
                    }
                }
                platform::testing::KeepScreenshot(screen,
                                                  window ? "utility_download_under_pointer_host.png"
                                                         : "utility_download_under_pointer.png");
            }
            // The server goes: the download fails and its window with it.
            server.reset();
            EXPECT_EQ(testhost::WaitForHost(pid), 3) << where;
        }
    }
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
    // for its progress windows, two one after the other, and the clipboard,
    // and ends it again) and one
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
                " ProgressSimpleStart str:Laden 100 1 --and ProgressSimpleStop"
                " --and ProgressSimpleStart str:Laden 100 1 --and SetTextToClipBord str:x"
                " --and ProgressSimpleStep 50 --and SetFocusMainWindow >/dev/null";
            const int status = std::system(command.c_str());
            // Without a host window SetFocusMainWindow fails (status 3).
            EXPECT_EQ(status, window.empty() ? 3 << 8 : 0) << window << " " << mode;
        }
    }
}

}  // namespace
