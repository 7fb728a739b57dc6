// The backend without a display: tests, the hidden program and libraries
// that run without a screen.  Nothing is shown; whatever would wait for a
// user takes a scripted answer, and without one the answer a user who
// closes the window gives (Cancel).  What was asked for is recorded, so
// tests can check which dialogs appeared.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/backend.h"
#include "platform/ui/color_dialog.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/print.h"

namespace platform {

class HeadlessBackend : public UiBackend {
public:
    // What a script does with an open dialog: set controls and press
    // buttons through the Control and Dialog user operations.  A dialog the
    // script leaves open is cancelled.
    using DialogScript = std::function<void(Dialog&)>;
    using SheetScript = std::function<void(PropertySheet&)>;

    // Scripts are taken in order by the next modal dialogs (resp. sheets).
    void QueueDialogScript(DialogScript script);
    void QueueSheetScript(SheetScript script);
    // The next file dialog chooses these paths (or is cancelled).
    void QueueFileAnswer(std::vector<std::string> paths);
    void QueueFileAnswer(std::string path) {
        QueueFileAnswer(std::vector<std::string>{std::move(path)});
    }
    void QueueFileCancel();
    void QueueColorAnswer(ColorRef color);
    void QueueColorCancel();
    std::size_t PendingScripts() const;

    // The next context menu chooses this command (0: none).
    void QueuePopupMenuAnswer(unsigned command);
    void SetMonitors(std::vector<Rect> monitors) { monitors_ = std::move(monitors); }

    void SetKeyDown(unsigned virtualKey, bool down);
    void SetCursorPos(Point p) override { cursor_ = p; }
    // Beeps are counted.
    void Beep() override { ++beeps_; }
    int Beeps() const { return beeps_; }

    // What was shown: dialog and sheet captions (or "#id" for a dialog
    // without caption), file dialog requests, colour dialog requests.
    const std::vector<std::string>& ShownDialogs() const { return shownDialogs_; }
    const std::vector<FileDialogRequest>& ShownFileDialogs() const { return shownFiles_; }
    const std::vector<ColorDialogRequest>& ShownColorDialogs() const { return shownColors_; }

    std::unique_ptr<WindowPeer> CreatePeer(Window& window) override;
    int RunModalDialog(Dialog& dialog) override;
    int RunPropertySheet(PropertySheet& sheet) override;
    std::optional<std::vector<std::string>> RunFileDialog(
        const FileDialogRequest& request) override;
    std::optional<std::uint32_t> RunColorDialog(const ColorDialogRequest& request) override;
    unsigned TrackPopupMenu(const Menu& menu, Point screen, Window& owner) override;
    // Nobody chooses a printer: recorded, then cancelled.
    int RunPrintSetupDialog(unsigned flags) override;
    const std::vector<unsigned>& ShownPrintSetups() const { return shownPrintSetups_; }

    // Printing.  The system's printers (none at first); the next print
    // dialog chooses a printer by name, or a file ("" as printer), or is
    // cancelled (also without an answer).  The chosen printer stays the
    // current one, which printing direct and the preview use; a job for a
    // file printer is written as PDF, a job for a named printer is kept.
    void SetPrinters(std::vector<std::string> names) { printers_ = std::move(names); }
    void QueuePrintAnswer(std::string printer, std::string outputFile = {});
    void QueuePrintCancel();
    void SetCurrentPrinter(std::string printer, std::string outputFile = {});
    // The page every printer here prints on (A4 at 300 dpi unless set).
    void SetPrinterPage(const PageGeometry& page) { printerPage_ = page; }
    int ShownPrintDialogs() const { return shownPrintDialogs_; }
    const std::vector<PrintJob>& PrintedJobs() const { return printedJobs_; }
    const std::vector<PrintJob>& ShownPreviews() const { return shownPreviews_; }
    std::vector<std::string> PrinterNames() const override { return printers_; }
    bool RunPrintDialog(PrintInfo& info) override;
    bool PrintPages(const PrintJob& job, std::string* error) override;
    void RunPrintPreview(const PrintJob& job) override;
    std::vector<Rect> Monitors() const override { return monitors_; }
    void SetClipboardText(std::string_view text) override;
    std::optional<std::string> GetClipboardText() const override;
    // Context menus shown, as copies at the time they were shown.
    const std::vector<Menu>& ShownPopupMenus() const { return shownMenus_; }
    bool IsKeyDown(unsigned virtualKey) const override;
    Point CursorPos() const override { return cursor_; }
    // Pumps, idles and waits for posted work or the next timer until the
    // application quits.
    int RunLoop(Application& app) override;
    void WakeUp() override;

private:
    std::deque<DialogScript> dialogScripts_;
    std::deque<SheetScript> sheetScripts_;
    struct FileAnswer {
        bool chosen;
        std::vector<std::string> paths;
    };
    std::deque<FileAnswer> fileAnswers_;
    std::deque<std::optional<ColorRef>> colorAnswers_;
    std::deque<unsigned> popupAnswers_;
    std::vector<unsigned> shownPrintSetups_;
    struct PrintTarget {
        std::string printer;
        std::string file;
    };
    std::vector<std::string> printers_;
    std::deque<std::optional<PrintTarget>> printAnswers_;
    PrintTarget currentPrinter_;
    PageGeometry printerPage_ = A4Page(300);
    int shownPrintDialogs_ = 0;
    std::vector<PrintJob> printedJobs_;
    std::vector<PrintJob> shownPreviews_;
    std::vector<Menu> shownMenus_;
    std::vector<Rect> monitors_{Rect{0, 0, 1920, 1080}};
    std::optional<std::string> clipboard_;
    mutable std::mutex clipboardMutex_;
    std::map<unsigned, bool> keys_;
    Point cursor_;
    int beeps_ = 0;
    std::vector<std::string> shownDialogs_;
    std::vector<FileDialogRequest> shownFiles_;
    std::vector<ColorDialogRequest> shownColors_;
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    bool woken_ = false;
};

// For tests: the application's backend as the headless one (throws
// std::logic_error when another backend is installed).
HeadlessBackend& Headless();

}  // namespace platform
