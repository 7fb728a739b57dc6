// liboskelkernel.so in a host with a window, under a display: the library's
// forms appear as real windows over the host's main window (owned by it,
// centred on it), a user fills and confirms them through their widgets, and
// each is kept as a screenshot (build/test-artifacts/kernel_*.png).  The
// host is this test: its QApplication and main frame, and its main window's
// endpoint (class "Afx:...") by which the library finds it.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "platform/base/files.h"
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
using ::testing::HasSubstr;
using testhost::HostLibrary;

constexpr const char* kHostTitle = "Planungsprogramm";

std::string LibraryFile() {
    return (fs::path(CORVANE_BINARY_DIR) / "lib" / "liboskelkernel.so").string();
}
fs::path DataDir() {
    return fs::path(CORVANE_SOURCE_DIR) / "tests" / "kernel" / "data";
}
fs::path SystemDb() {
    return fs::path(CORVANE_BINARY_DIR) / "data" / "system.db";
}

std::string UtilityLibraryFile() {
    return (fs::path(CORVANE_BINARY_DIR) / "lib" / "libfw_utility.so").string();
}
std::string TesthostProgram() {
    return (fs::path(CORVANE_BINARY_DIR) / "bin" / "testhost").string();
}

// Pixels of `image` inside `area` that `match` accepts.
int CountPixels(const platform::Image& image, const platform::Rect& area,
                const std::function<bool(uint32_t)>& match) {
    int count = 0;
    for (int y = std::max(0, area.top); y < std::min(image.height, area.bottom); ++y) {
        for (int x = std::max(0, area.left); x < std::min(image.width, area.right); ++x)
            count += match(image.Pixel(x, y)) ? 1 : 0;
    }
    return count;
}
bool Is(uint32_t argb, int r, int g, int b) {
    return argb == (0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b));
}
bool IsDark(uint32_t argb) {
    return ((argb >> 16) & 0xFF) < 110 && ((argb >> 8) & 0xFF) < 110 && (argb & 0xFF) < 110;
}

class KernelWindows : public ::testing::Test {
protected:
    void SetUp() override {
        CORVANE_REQUIRE_DISPLAY();
        host_ = std::make_unique<testhost::HostWindow>(kHostTitle);
        lib_ = std::make_unique<HostLibrary>(LibraryFile());
        dir_ = fs::current_path() / "windows";
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        lib_.reset();  // unloading closes the library's forms
        host_.reset();
    }
    // What the user sees when the modal window is up: screenshot, owner
    // and place checked; then `answer` acts.
    void WhenUp(const std::string& shot, std::function<void()> answer) {
        drv::WhenModal([this, shot, answer] {
            drv::ProcessEvents();
            const platform::Rect host = drv::ReadTopLevel(kHostTitle).frame;
            // Under load the window system may still report a message box
            // at its first size, 100 x 30, for a moment after it came up (the
            // toolkit sizes its box while showing it): what the user sees is
            // the box once it stands.  A box never placed still fails below.
            drv::WaitUntil([&] {
                const platform::Rect frame = drv::ReadActiveModal().frame;
                return testhost::CentredOn(frame, host) || frame.Width() >= host.Width() ||
                       frame.Height() >= host.Height();
            });
            const auto modal = drv::ReadActiveModal();
            seen_ = modal.exists;
            EXPECT_EQ(modal.ownerTitle, kHostTitle) << shot;
            // A form larger than the host's window is kept on the screen.
            if (modal.frame.Width() < host.Width() && modal.frame.Height() < host.Height()) {
                EXPECT_TRUE(testhost::CentredOn(modal.frame, host))
                    << shot << " at " << modal.frame.left << "," << modal.frame.top << " - "
                    << modal.frame.right << "," << modal.frame.bottom << " over " << host.left
                    << "," << host.top << " - " << host.right << "," << host.bottom;
            }
            platform::testing::KeepScreenshot(drv::GrabActiveModal(), shot);
            answer();
        });
    }
    testhost::CallResult Call(std::string_view name, const std::vector<testhost::Arg>& args) {
        return lib_->CallAndFetch(name, args);
    }

    std::unique_ptr<testhost::HostWindow> host_;
    std::unique_ptr<HostLibrary> lib_;
    fs::path dir_;
    bool seen_ = false;
};

TEST_F(KernelWindows, YamlDialogIsFilledAndConfirmedByTheUser) {
    // The host's window has an icon: the library's forms show it too.
    const platform::Image icon = platform::ImageFromRows(
        {"rrrrgggg", "rrrrgggg", "bbbbyyyy", "bbbbyyyy"},
        {{'r', 0xFFFF0000u}, {'g', 0xFF00FF00u}, {'b', 0xFF0000FFu}, {'y', 0xFFFFFF00u}});
    ASSERT_TRUE(drv::SetTopLevelIcon(kHostTitle, icon));
    const platform::Image hostIcon = drv::ReadTopLevel(kHostTitle).icon;
    std::vector<std::string> shown;
    platform::Image formIcon;
    WhenUp("kernel_yaml_dialog.png", [&] {
        formIcon = drv::ReadActiveModal().icon;
        // Laid out in pixels: OK is 75 x 25 at the bottom right.
        const platform::Rect frame = drv::ReadActiveModal().frame;
        const int w = frame.Width();
        const int h = frame.Height();
        EXPECT_EQ(drv::ModalControlAt({w - 130, h - 20}),
                  (platform::Rect{w - 168, h - 33, w - 93, h - 8}));
        shown = drv::ModalEditTexts();
        EXPECT_TRUE(drv::TypeIntoModalEdit(1, "3.75"));
        EXPECT_TRUE(drv::ClickModalButton("OK"));
    });
    EXPECT_EQ(lib_->Call("YamlDialogShow", {"Geruest", "Bitte pruefen",
                                            "--- !ruby/object:Foo\na: 1\nb: 2.5\n", 0}),
              1);
    EXPECT_TRUE(seen_);
    EXPECT_EQ(shown.size(), 2u);
    ASSERT_FALSE(hostIcon.IsEmpty());
    EXPECT_EQ(formIcon.argb, hostIcon.argb);
    const int32_t length = lib_->Call("YamlDialogGetDataLen");
    EXPECT_EQ(lib_->FetchWith("YamlDialogGetData", length), "--- !ruby/object:Foo\na: 1\nb: 3.75\n");

    // The system dialog, cancelled: the result is empty.
    seen_ = false;
    WhenUp("kernel_system_dialog.png", [] { EXPECT_TRUE(drv::ClickModalButton("Abbruch")); });
    EXPECT_EQ(lib_->Call("SystemDialogShow",
                         {"System", "Info", "---\nHoehe\n- 1\n- 'Höhe'\n- 2.5\n- \n", 0}),
              2);
    EXPECT_TRUE(seen_);
    EXPECT_EQ(lib_->Call("YamlDialogGetDataLen"), 0);
}

TEST_F(KernelWindows, MyBoxAsksTheUser) {
    std::vector<std::string> texts;
    WhenUp("kernel_mybox.png", [&] {
        texts = drv::ActiveModalTexts();
        EXPECT_TRUE(drv::ClickModalButton("No"));
    });
    // MB_YESNO | MB_ICONQUESTION: the user's "no", not the default "yes".
    EXPECT_EQ(lib_->Call("MyBox", {0, "Datei überschreiben?", "Frage", 0x4 | 0x20}), 7);
    EXPECT_TRUE(seen_);
    EXPECT_THAT(texts, ::testing::Contains("Datei überschreiben?"));
}

TEST_F(KernelWindows, MeasurementAndBuildUpDialogs) {
    // The forms are designed in pixels: each shows at its size, on the
    // screen, its controls where the form puts them.
    platform::Image table;
    WhenUp("kernel_measurement_dialog.png", [&] {
        const platform::Rect frame = drv::ReadActiveModal().frame;
        EXPECT_EQ(frame.Width(), 945);
        EXPECT_EQ(frame.Height(), 336);
        EXPECT_GE(frame.left, 0);
        EXPECT_LE(frame.right, 1280);
        EXPECT_EQ(drv::ModalControlAt({5, 100}), (platform::Rect{0, 0, 530, 295}));
        EXPECT_EQ(drv::ModalControlAt({900, 315}), (platform::Rect{863, 303, 938, 328}));
        table = drv::GrabActiveModal();
        EXPECT_TRUE(drv::ClickModalButton("OK"));
    });
    EXPECT_EQ(Call("AufmassLoadFormText", {"---\n- a\n  :wnum: 1\n  :faceaddr: f\n"}).text, "OK");
    EXPECT_TRUE(seen_);
    // The total row of the table has its own background.
    EXPECT_GT(CountPixels(table, {0, 0, 530, 295}, [](uint32_t p) { return Is(p, 226, 206, 206); }),
              100);

    // The build-up dialog over a task with material.
    const fs::path db = dir_ / "dynamic.sqlite";
    fs::copy_file(fs::path(CORVANE_BINARY_DIR) / "data" / "dynamic.db", db);
    const std::string xml = (DataDir() / "Polling.xml").string();
    const std::string fields = (DataDir() / "fields.json").string();
    ASSERT_EQ(Call("FieldFile2Database", {fields, db.string(), "", "P-1", "T-1"}).text, "OK");
    ASSERT_EQ(
        Call("ScaffoldFile2Database", {xml, db.string(), SystemDb().string(), "P-1", "S-1"}).text,
        "OK");
    seen_ = false;
    // The hoist grid (fourth group) and the task grid as the form places them.
    const platform::Rect liftGrid{758, 45, 987, 299};
    const platform::Rect taskGrid{1004, 362, 1244, 640};
    const auto lime = [](uint32_t p) { return Is(p, 0, 255, 0); };
    platform::Image before;
    platform::Image after;
    WhenUp("kernel_buildup_dialog.png", [&] {
        const platform::Rect frame = drv::ReadActiveModal().frame;
        EXPECT_EQ(frame.Width(), 1254);
        EXPECT_EQ(frame.Height(), 821);
        EXPECT_GE(frame.top, 0);
        EXPECT_LE(frame.bottom, 1024);
        EXPECT_EQ(drv::ModalControlAt({800, 100}), liftGrid);
        EXPECT_EQ(drv::ModalControlAt({1100, 500}), taskGrid);
        EXPECT_EQ(drv::ModalControlAt({1050, 800}), (platform::Rect{1019, 786, 1119, 811}));
        before = drv::GrabActiveModal();
        // The planner picks the hoist's speed (row 9, the value column): the
        // task's lift time is highlighted.
        EXPECT_TRUE(drv::ClickInActiveModal({liftGrid.left + 150, liftGrid.top + 9 * 18 + 9}));
        drv::ProcessEvents(100);
        after = drv::GrabActiveModal();
        platform::testing::KeepScreenshot(after, "kernel_buildup_dialog_highlight.png");
        EXPECT_TRUE(drv::CloseActiveModal());
    });
    EXPECT_EQ(
        Call("OpenMaterialCalculation", {db.string(), SystemDb().string(), "P-1", "T-1", "S-1"})
            .text,
        "OK");
    EXPECT_TRUE(seen_);
    // The grids show their cells' texts; the highlight appears only after
    // the click, in the task grid.
    EXPECT_GT(CountPixels(before, liftGrid, IsDark), 200);
    EXPECT_GT(CountPixels(before, taskGrid, IsDark), 200);
    EXPECT_EQ(CountPixels(before, {0, 0, before.width, before.height}, lime), 0);
    EXPECT_GT(CountPixels(after, taskGrid, lime), 300);
}

TEST_F(KernelWindows, DebugYamlDialogShowsTheRawYamlOnItsPage) {
    const std::string yaml = "--- !ruby/object:Foo\na: 1\nb: 2.5\n";
    platform::Rect memoShown;
    platform::Rect memoHidden;
    platform::Rect memo;
    WhenUp("kernel_yaml_debug_values.png", [&] {
        const platform::Rect frame = drv::ReadActiveModal().frame;
        const int w = frame.Width();
        const int h = frame.Height();
        memo = {4, 65, w - 4, h - 45};
        const platform::Point inMemo{w / 2, h - 60};
        memoHidden = drv::ModalControlAt(inMemo);
        // The planner clicks the "RAW" tab, right of "Values".
        for (int x = 60; x < w / 2 && drv::ModalControlAt(inMemo) != memo; x += 8) {
            drv::ClickInActiveModal({x, 50});
            drv::ProcessEvents(30);
        }
        memoShown = drv::ModalControlAt(inMemo);
        platform::testing::KeepScreenshot(drv::GrabActiveModal(), "kernel_yaml_debug_raw.png");
        EXPECT_TRUE(drv::ClickModalButton("Abbruch"));
    });
    EXPECT_EQ(lib_->Call("YamlDialogShow", {"Geruest", "Bitte pruefen", yaml, 1}), 2);
    EXPECT_TRUE(seen_);
    EXPECT_NE(memoHidden, memo);  // the "Values" page shows the fields
    EXPECT_EQ(memoShown, memo);
}

TEST_F(KernelWindows, LongDialogsScrollToTheirLastField) {
    // 45 values: the form is cut at the screen's height; the planner
    // reaches the last field with the Tab key, the box scrolls to it, and
    // the buttons stay below the box.  The system dialog (labels 300 wide,
    // fields 250) and the member dialog (100 and 150; its "Values" page 4
    // in and 4 above the foot when debugging).
    testhost::XUser user;
    ASSERT_TRUE(user.Connected());
    std::string list = "---\n";
    std::string members = "--- !ruby/object:Foo\n";
    for (int i = 0; i < 45; ++i) {
        const std::string n = std::to_string(i);
        list += "M" + n + "\n- " + n + "\n- 'Feld " + n + "'\n- v" + n + "\n- \n";
        members += "m" + n + ": v" + n + "\n";
    }
    struct Case {
        std::string shot;
        std::string show;
        std::string caption;
        std::string yaml;
        int debug;
        platform::Rect last;  // the last edit, right and bottom from the form's
        std::string lastValue;
    };
    const Case cases[] = {
        {"kernel_system_dialog_long",
         "SystemDialogShow",
         "System",
         list,
         0,
         {310, 72, 560, 51},
         "M44\n- 44\n- 'Feld 44'\n- 'v44'\n"},
        {"kernel_yaml_dialog_long",
         "YamlDialogShow",
         "Mitglieder",
         members,
         0,
         {110, 72, 260, 51},
         "m44: v44\n"},
        {"kernel_yaml_debug_dialog_long",
         "YamlDialogShow",
         "Pruefen",
         members,
         1,
         {114, 76, 264, 55},
         "m44: v44\n"},
    };
    for (const Case& c : cases) {
        platform::Rect lastBefore;
        platform::Rect lastAfter;
        platform::Rect ok;
        int w = 0;
        int h = 0;
        seen_ = false;
        WhenUp(c.shot + ".png", [&] {
            const platform::Rect frame = drv::ReadActiveModal().frame;
            w = frame.Width();
            h = frame.Height();
            ok = drv::ModalControlAt({w - 130, h - 20});
            // Where the last field stands once the box shows its end.
            const platform::Point lastRow{c.last.left + 10, h - c.last.top + 12};
            lastBefore = drv::ModalControlAt(lastRow);
            EXPECT_TRUE(drv::TypeIntoModalEdit(0, "v0"));  // the first field has the focus
            const unsigned window = user.WaitForWindow(c.caption, std::chrono::seconds(5));
            for (int i = 0; i < 44; ++i) {
                user.PressKey(window, testhost::kKeyTab);
                drv::ProcessEvents(20);
            }
            drv::ProcessEvents(200);
            lastAfter = drv::ModalControlAt(lastRow);
            platform::testing::KeepScreenshot(drv::GrabActiveModal(), c.shot + "_scrolled.png");
            EXPECT_TRUE(drv::ClickModalButton("OK"));
        });
        EXPECT_EQ(lib_->Call(c.show, {c.caption, "Info", c.yaml, c.debug}), 1) << c.shot;
        EXPECT_TRUE(seen_) << c.shot;
        EXPECT_EQ(ok, (platform::Rect{w - 168, h - 33, w - 93, h - 8})) << c.shot;
        const platform::Rect last{c.last.left, h - c.last.top, c.last.right, h - c.last.bottom};
        EXPECT_NE(lastBefore, last) << c.shot;
        EXPECT_EQ(lastAfter, last) << c.shot;
        // Every value goes back, the last one too.
        const int32_t length = lib_->Call("YamlDialogGetDataLen");
        EXPECT_THAT(lib_->FetchWith("YamlDialogGetData", length), HasSubstr(c.lastValue)) << c.shot;
    }
}

TEST_F(KernelWindows, InvalidAnchorLineIsShownToThePlanner) {
    // The box comes before any other form of the library has set up the
    // window toolkit; the planner sees it over the host's window, and the
    // valid anchors are still given.
    platform::WriteFileAtomic(dir_ / "Anker.ini",
                              "[L1]\nA1=0.000,0.000,1.000,0.000,1.000,0.000,1,0\n"
                              "A2=0.000,0.000,2.000,0.000,1.000,0.000,0,0\n"
                              "A3=0.000,0.000,3.000,0.000,1.000,0.000,1,0\n");
    ASSERT_EQ(lib_->Call("AnkerSetPath", {dir_.string()}), 0);
    std::vector<std::string> texts;
    WhenUp("kernel_anchor_box.png", [&] {
        texts = drv::ActiveModalTexts();
        EXPECT_TRUE(drv::ClickModalButton("OK"));
    });
    const int32_t length =
        lib_->Call("AnkerLoad", {R"({"name": "L1", "x0": 0, "y0": 0, "z0": 0, "ident": 0})"});
    EXPECT_TRUE(seen_);
    EXPECT_THAT(texts, ::testing::Contains(HasSubstr(
                           "Anker not valid in IniFile (0.000,0.000,2.000,0.000,1.000,0.000,0,0)")));
    ASSERT_GT(length, 0);
    const std::string result = lib_->FetchWith("AnkerGetResultSized", length);
    EXPECT_THAT(result, HasSubstr("\"z0\": 1.0"));
    EXPECT_THAT(result, HasSubstr("\"z0\": 3.0"));
    EXPECT_THAT(result, ::testing::Not(HasSubstr("\"z0\": 2.0")));
}

TEST_F(KernelWindows, MeasurementDialogQueuesOnlyTheRowsThePlannerClicks) {
    // Two item rows (walls 4 and 7) and the total.  Opening the dialog
    // (the table takes the focus and selects its first row) and the arrow
    // keys queue nothing; each click on a row queues (3, wall, sub), also
    // a second click on the same row.
    testhost::XUser user;
    ASSERT_TRUE(user.Connected());
    const std::string yaml =
        "---\n- a\n  :wnum: 4\n  :sub: 0\n  :area: 1550\n  :faceaddr: f\n"
        "- b\n  :wnum: 7\n  :sub: 2\n  :area: 1550\n  :faceaddr: g\n";
    for (int32_t length; (length = lib_->Call("MsgGetDataLen")) > 0;)
        lib_->FetchWith("MsgGetData", length);  // nothing from before
    WhenUp("kernel_measurement_clicks.png", [&] {
        drv::ProcessEvents(100);
        const unsigned window = user.WaitForWindow("Aufmass", std::chrono::seconds(5));
        EXPECT_NE(window, 0u);
        EXPECT_TRUE(user.PressKey(window, 0xff54));  // Down
        drv::ProcessEvents(200);
        EXPECT_TRUE(user.PressKey(window, 0xff52));  // Up
        drv::ProcessEvents(200);
        // The first item row, below the header (19 high), twice.
        EXPECT_TRUE(drv::ClickInActiveModal({100, 26}));
        drv::ProcessEvents(100);
        EXPECT_TRUE(drv::ClickInActiveModal({100, 26}));
        drv::ProcessEvents(100);
        platform::testing::KeepScreenshot(drv::GrabActiveModal(), "kernel_measurement_clicked.png");
        EXPECT_TRUE(drv::ClickModalButton("OK"));
    });
    EXPECT_EQ(Call("AufmassLoadFormText", {yaml}).text, "OK");
    EXPECT_TRUE(seen_);
    std::vector<std::string> queued;
    for (int32_t length; (length = lib_->Call("MsgGetDataLen")) > 0;)
        queued.push_back(lib_->FetchWith("MsgGetData", length));
    const std::string clicked = "--- !ruby/object:Hallmoor::TMsg\nMsg: 3\nValue: 4\nParam: 0\n";
    EXPECT_EQ(queued, (std::vector<std::string>{clicked, clicked}));
}

TEST_F(KernelWindows, PrintFormAndModelessDialogBelongToTheHostWindow) {
    ASSERT_EQ(lib_->Call("PrintFormShow", {"Vorschau"}), 0);
    EXPECT_EQ(lib_->Call("DPLOpen", {2}), 0);
    EXPECT_EQ(lib_->Call("DPLAddLine", {0, 2, 0, 0, 1750, 2000}), 0);
    EXPECT_EQ(lib_->Call("DPLAddCircle", {1, 11, 500, 500, 150}), 0);
    EXPECT_EQ(lib_->Call("DPLAddLine", {9, 2, 0, 0, 1, 1}), 0);  // out of range: still 0
    EXPECT_EQ(lib_->Call("DPLShow", {0}), 0);
    drv::ProcessEvents(200);
    const auto form = drv::ReadTopLevel("Vorschau");
    ASSERT_TRUE(form.exists);
    EXPECT_EQ(form.ownerTitle, kHostTitle);
    const platform::Image picture = drv::GrabTopLevel("Vorschau");
    EXPECT_GT(picture.width, 100);
    platform::testing::KeepScreenshot(picture, "kernel_print_form.png");
    // A count a host cannot mean and a list that does not exist are refused
    // with a reason; the lists stay as they were.
    const auto errorText = [&] {
        std::string text(200, '\0');
        text.resize(size_t(std::min<int32_t>(200, lib_->GetError(text.data(), 200))));
        return text;
    };
    for (int32_t count : {10001, -1, 1000000}) {
        EXPECT_EQ(lib_->Call("DPLOpen", {count}), -1) << count;
        EXPECT_NE(errorText().find("outside 0..10000"), std::string::npos) << errorText();
    }
    EXPECT_EQ(lib_->Call("DPLShow", {2}), -1);
    EXPECT_NE(errorText().find("display list 2 outside 0..1"), std::string::npos) << errorText();
    EXPECT_EQ(lib_->Call("DPLShow", {1}), 0);
    EXPECT_EQ(lib_->Call("DPLAddLine", {0, 40, 0, 0, 1, 1}), 0);
    EXPECT_EQ(lib_->Call("DPLShow", {0}), -1);  // the unknown line type fails the drawing
    EXPECT_EQ(lib_->Call("PrintFormHide"), 0);
    EXPECT_EQ(lib_->Call("PrintFormHide"), -2);
    drv::ProcessEvents();
    EXPECT_FALSE(drv::ReadTopLevel("Vorschau").exists);

    ASSERT_EQ(lib_->Call("ModelessDialogShow", {"Fenster"}), 0);
    const auto dialog = drv::ReadTopLevel("Fenster");
    ASSERT_TRUE(dialog.exists);
    EXPECT_EQ(dialog.ownerTitle, kHostTitle);
    const platform::Rect host = drv::ReadTopLevel(kHostTitle).frame;
    // Placed over the host window: centred on it, or at its corner when it
    // is larger.
    EXPECT_TRUE(testhost::CentredOn(dialog.frame, host) ||
                (dialog.frame.Width() >= host.Width() && dialog.frame.left == host.left &&
                 dialog.frame.top == host.top))
        << dialog.frame.left << "," << dialog.frame.top << " - " << dialog.frame.right << ","
        << dialog.frame.bottom << " over " << host.left << "," << host.top << " - " << host.right
        << "," << host.bottom;
    EXPECT_EQ(lib_->Call("ModelessDialogHide"), 0);
}

TEST_F(KernelWindows, PrintFormShowsItsPictureAndItsMenuCopiesIt) {
    ASSERT_EQ(lib_->Call("PrintFormShow", {"Vorschau"}), 0);
    EXPECT_EQ(lib_->Call("DPLOpen", {1}), 0);
    EXPECT_EQ(lib_->Call("DPLAddLine", {0, 2, 0, 0, 1750, 2000}), 0);
    EXPECT_EQ(lib_->Call("DPLAddCircle", {0, 11, 500, 500, 150}), 0);
    EXPECT_EQ(lib_->Call("DPLShow", {0}), 0);
    drv::ProcessEvents(200);
    // Below the panel (41 high) the picture: a white sheet with the lines.
    const platform::Image form = drv::GrabTopLevel("Vorschau");
    const platform::Rect box{2, 43, form.width - 2, form.height - 2};
    platform::testing::KeepScreenshot(form, "kernel_print_form_picture.png");
    const auto white = [](uint32_t p) { return Is(p, 255, 255, 255); };
    EXPECT_GT(CountPixels(form, box, white), box.Width() * box.Height() / 2);
    EXPECT_GT(CountPixels(form, box,
                          [](uint32_t p) {
                              return Is(p, 255, 0, 0) || Is(p, 0, 0, 255) || Is(p, 0, 128, 0);
                          }),
              100);

    // A right click in the picture opens its menu; each entry copies the
    // picture to the display's clipboard.
    constexpr unsigned kCopyBitmap = 201;
    constexpr unsigned kCopyMetafile = 202;
    for (const unsigned entry : {kCopyMetafile, kCopyBitmap}) {
        bool chosen = false;
        drv::WhenModal([&] { chosen = drv::ChooseInContextMenu(entry); });
        ASSERT_TRUE(drv::ClickInTopLevel("Vorschau", {200, 200}, true));
        drv::ProcessEvents(100);
        EXPECT_TRUE(chosen) << entry;
    }
    // The picture as an image of the paint box's size.
    const platform::Image copied = drv::ClipboardImage();
    EXPECT_EQ(copied.width, form.width);
    EXPECT_EQ(copied.height, form.height - 41);
    // The vector picture before it, read by another program on the display.
    drv::WhenModal([] { drv::ChooseInContextMenu(kCopyMetafile); });
    ASSERT_TRUE(drv::ClickInTopLevel("Vorschau", {200, 200}, true));
    drv::ProcessEvents(100);
    EXPECT_THAT(drv::ClipboardText(), HasSubstr("<svg"));
    int status = -1;
    const std::string out = testhost::RunServing(
        {TesthostProgram(), UtilityLibraryFile(), "GetTextFromClipBord"}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_THAT(out, HasSubstr("<svg"));
    EXPECT_THAT(out, HasSubstr("Vorschau"));  // the watermark's text
    EXPECT_EQ(lib_->Call("PrintFormHide"), 0);
}

TEST(KernelHostExit, TheLibraryEndsItsWindowsWithAHostThatExits) {
    // A host without a QApplication (the library makes it for its print form
    // and ends it again) and one with a main window (the library's forms
    // live in the host's QApplication), each unloading the library or
    // exiting with it loaded: status 0 under the sanitizers.
    if (!platform::qt::DisplayReachable()) GTEST_SKIP() << "no display reachable";
    const fs::path bin = fs::path(CORVANE_BINARY_DIR) / "bin";
    for (const std::string window : {"", "--window Planungsprogramm"}) {
        // Without a window: a host that links no window toolkit at all.
        const std::string program = (bin / (window.empty() ? "testhost_bare" : "testhost")).string();
        for (const std::string mode : {"--exit-loaded", ""}) {
            // The window system's libraries keep no frame pointers: what
            // they keep at exit is named (and suppressed as theirs) only
            // when leak stacks are unwound the slow way.
            const std::string command =
                "ASAN_OPTIONS=\"${ASAN_OPTIONS}:fast_unwind_on_malloc=0\" " + program +
                " --fetch none " + window + " " + mode + " " + LibraryFile() +
                " PrintFormShow str:Vorschau --and DPLOpen 1 --and DPLShow 0"
                " --and ModelessDialogShow str:Fenster >/dev/null";
            EXPECT_EQ(std::system(command.c_str()), 0) << window << " " << mode;
        }
    }
}

}  // namespace

namespace {

using testhost::KeyAnswer;
using testhost::RunAnswering;
using testhost::SpawnHost;
using testhost::WaitForHost;

}  // namespace

TEST(KernelHostExit, EndsCleanlyAfterBoxesAndDialogsAnsweredWithKeys) {
    // A host exits (or unloads the library) after the user answered boxes
    // and modal dialogs with the keyboard: the toolkit's statics the first
    // of them made must outlive the library's end.  Both hosts, both
    // endings, each sequence.  CORVANE_HOST_EXIT_BUILD names another build
    // folder (a release build) whose host and library to run instead.
    if (!platform::qt::DisplayReachable()) GTEST_SKIP() << "no display reachable";
    const char* other = std::getenv("CORVANE_HOST_EXIT_BUILD");
    const fs::path build = other != nullptr ? fs::path(other) : fs::path(CORVANE_BINARY_DIR);
    const std::string library = (build / "lib" / "liboskelkernel.so").string();
    struct Step {
        std::vector<std::string> call;
        KeyAnswer answer;
    };
    const Step box{{"MyBox", "0", "str:Weiter?", "str:Frage", "0"}, {"Frage ", testhost::kKeyReturn}};
    const Step dialog{{"YamlDialogShow", "str:Geruest", "str:Bitte pruefen",
                       "str:--- !ruby/object:Foo\na: 1\n", "0"},
                      {"Geruest", testhost::kKeyReturn}};
    const std::vector<std::pair<std::string, std::vector<Step>>> sequences = {
        {"one box", {box}},
        {"two dialogs", {dialog, dialog}},
        {"a box and a dialog", {box, dialog}},
        {"a dialog and a box", {dialog, box}},
    };
    for (const bool window : {false, true}) {
        for (const bool exitLoaded : {true, false}) {
            for (const auto& [name, steps] : sequences) {
                std::vector<std::string> command = {
                    (build / "bin" / (window ? "testhost" : "testhost_bare")).string(), "--fetch",
                    "none"};
                if (window) command.insert(command.end(), {"--window", kHostTitle});
                if (exitLoaded) command.push_back("--exit-loaded");
                command.push_back(library);
                std::vector<KeyAnswer> answers;
                for (size_t i = 0; i < steps.size(); ++i) {
                    if (i > 0) command.push_back("--and");
                    command.insert(command.end(), steps[i].call.begin(), steps[i].call.end());
                    answers.push_back(steps[i].answer);
                }
                std::string trail;
                EXPECT_EQ(RunAnswering(command, answers, &trail), 0)
                    << (window ? "testhost --window" : "testhost_bare") << " "
                    << (exitLoaded ? "exiting with the library loaded" : "unloading it")
                    << " after " << name << ": " << trail;
            }
        }
    }
}

TEST(KernelHostWait, PrintFormIsDrawnWhileTheHostWaitsInItsOwnLoop) {
    // The host shows the print form with a picture and then waits for a
    // file, running no loop of the window toolkit: the form is on the
    // screen, drawn, while it waits.  With and without a window of its own.
    if (!platform::qt::DisplayReachable()) GTEST_SKIP() << "no display reachable";
    testhost::XUser user;
    ASSERT_TRUE(user.Connected());
    const fs::path bin = fs::path(CORVANE_BINARY_DIR) / "bin";
    const fs::path dir = fs::current_path() / "wait";
    fs::create_directories(dir);
    for (const bool window : {true, false}) {
        const fs::path done = dir / (window ? "done-window" : "done-bare");
        fs::remove(done);
        std::vector<std::string> command = {
            (bin / (window ? "testhost" : "testhost_bare")).string(), "--fetch", "none"};
        if (window) command.insert(command.end(), {"--window", kHostTitle});
        command.insert(command.end(),
                       {"--wait", done.string(), "--wait-seconds", "60", LibraryFile(),
                        "PrintFormShow", "str:Vorschau", "--and", "DPLOpen", "1", "--and",
                        "DPLAddLine", "0", "2", "0", "0", "1750", "2000", "--and", "DPLAddCircle",
                        "0", "11", "500", "500", "150", "--and", "DPLShow", "0"});
        platform::Image screen;
        platform::Rect frame;
        // Started, looked at while it waits, then told to end.
        const pid_t pid = SpawnHost(command);
        ASSERT_NE(pid, 0);
        const unsigned form = user.WaitForWindow("Vorschau", std::chrono::seconds(60));
        EXPECT_NE(form, 0u) << window;
        if (form != 0) {
            // The host is in its wait from here on (the calls ended); give
            // the window system a moment, the host nothing.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            frame = user.FrameOf(form);
            screen = user.GrabScreen();
        }
        std::ofstream(done) << "done\n";
        EXPECT_EQ(WaitForHost(pid), 0) << window;
        if (screen.IsEmpty()) continue;
        platform::testing::KeepScreenshot(
            screen, window ? "kernel_print_form_host_waits.png" : "kernel_print_form_bare_waits.png");
        // Below the panel (41 high) the white sheet with the red line and
        // the circle, as the form paints them.
        const platform::Rect box{frame.left + 2, frame.top + 43, frame.right - 2, frame.bottom - 2};
        EXPECT_GT(CountPixels(screen, box, [](uint32_t p) { return Is(p, 255, 255, 255); }),
                  box.Width() * box.Height() / 2)
            << window;
        EXPECT_GT(CountPixels(screen, box,
                              [](uint32_t p) {
                                  return Is(p, 255, 0, 0) || Is(p, 0, 0, 255) || Is(p, 0, 128, 0);
                              }),
                  100)
            << window;
    }
}
