/*
 * Plays the user without a screen: answers are queued beforehand, and a modal call records what it
 * was asked to show, then takes the front entry of the queue for its kind. Order therefore matters
 * within a kind but not between kinds, except that dialogs and sheets share one list of shown
 * captions. With no answer queued, a call ends as if the user had cancelled. The message loop
 * sleeps on a condition variable that WakeUp signals; that flag and the clipboard are guarded by
 * mutexes, the queues and records are not.
 */
#include "platform/ui/headless_backend.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <utility>

#include "platform/base/trace_sink.h"
#include "platform/ui/application.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/property_sheet.h"

namespace platform {

// True tells the caller to leave its modal window out; the trace line is then the only sign of it.
bool SkipModalWhileUnattended(std::string_view what) {
    if (!MessageBoxService::Unattended()) return false;
    TraceWrite("not shown while unattended: " + std::string(what));
    return true;
}

void HeadlessBackend::QueueDialogScript(DialogScript script) {
    dialogScripts_.push_back(std::move(script));
}

void HeadlessBackend::QueueSheetScript(SheetScript script) {
    sheetScripts_.push_back(std::move(script));
}

void HeadlessBackend::QueueFileAnswer(std::vector<std::string> paths) {
    fileAnswers_.push_back(FileAnswer{true, std::move(paths)});
}

void HeadlessBackend::QueueFileCancel() {
    fileAnswers_.push_back(FileAnswer{false, {}});
}

void HeadlessBackend::QueueColorAnswer(ColorRef color) {
    colorAnswers_.emplace_back(color);
}

void HeadlessBackend::QueueColorCancel() {
    colorAnswers_.emplace_back(std::nullopt);
}

// Popup and print answers are not counted, so zero says nothing about those two queues.
std::size_t HeadlessBackend::PendingScripts() const {
    return dialogScripts_.size() + sheetScripts_.size() + fileAnswers_.size() +
           colorAnswers_.size();
}

void HeadlessBackend::QueuePopupMenuAnswer(unsigned command) {
    popupAnswers_.push_back(command);
}

// Returns the chosen command, or 0 for none. A refused answer is still used up: if 7 is queued and
// item 7 is greyed, this call gives 0 and the next one takes the answer after 7.
unsigned HeadlessBackend::TrackPopupMenu(const Menu& menu, Point /*screen*/, Window& /*owner*/) {
    shownMenus_.push_back(menu);
    if (popupAnswers_.empty()) return 0;
    const unsigned answer = popupAnswers_.front();
    popupAnswers_.pop_front();
    // Only an item the menu holds, enabled, can be chosen.
    const Menu::Item* item = menu.FindItem(answer);
    if (!item || (item->state & (MF_GRAYED | MF_DISABLED))) return 0;
    return answer;
}

void HeadlessBackend::QueuePrintAnswer(std::string printer, std::string outputFile) {
    printAnswers_.push_back(PrintTarget{std::move(printer), std::move(outputFile)});
}

void HeadlessBackend::QueuePrintCancel() {
    printAnswers_.push_back(std::nullopt);
}

// Sets the target for direct and preview jobs, which skip the dialog; a later dialog answer
// replaces it.
void HeadlessBackend::SetCurrentPrinter(std::string printer, std::string outputFile) {
    currentPrinter_ = {std::move(printer), std::move(outputFile)};
}

// On cancel both info and the current printer stay as they were.
bool HeadlessBackend::RunPrintDialog(PrintInfo& info) {
    if (!info.direct && !info.preview) {
        ++shownPrintDialogs_;
        if (printAnswers_.empty()) return false;
        const std::optional<PrintTarget> answer = std::move(printAnswers_.front());
        printAnswers_.pop_front();
        if (!answer) return false;
        currentPrinter_ = *answer;
    }
    info.printerName = currentPrinter_.printer;
    info.outputFile = currentPrinter_.file;
    info.page = printerPage_;
    return true;
}

// A printer name wins over an output file: such a job is only recorded and no PDF is written.
// Failed jobs are not recorded, and error may be null.
bool HeadlessBackend::PrintPages(const PrintJob& job, std::string* error) {
    if (!job.info.printerName.empty()) {
        const bool known =
            std::find(printers_.begin(), printers_.end(), job.info.printerName) != printers_.end();
        if (!known) {
            if (error != nullptr) *error = "no printer \"" + job.info.printerName + "\"";
            return false;
        }
        printedJobs_.push_back(job);
        return true;
    }
    if (job.info.outputFile.empty()) {
        if (error != nullptr) *error = "no file to print to";
        return false;
    }
    if (!WritePdf(job.info.outputFile, job, error)) return false;
    printedJobs_.push_back(job);
    return true;
}

void HeadlessBackend::RunPrintPreview(const PrintJob& job) {
    shownPreviews_.push_back(job);
}

int HeadlessBackend::RunPrintSetupDialog(unsigned flags) {
    shownPrintSetups_.push_back(flags);
    return IDCANCEL;
}

void HeadlessBackend::SetClipboardText(std::string_view text) {
    const std::lock_guard lock(clipboardMutex_);
    clipboard_ = std::string(text);
}

std::optional<std::string> HeadlessBackend::GetClipboardText() const {
    const std::lock_guard lock(clipboardMutex_);
    return clipboard_;
}

void HeadlessBackend::SetKeyDown(unsigned virtualKey, bool down) {
    keys_[virtualKey] = down;
}

// Looks the key up without inserting it; a key that was never set counts as up.
bool HeadlessBackend::IsKeyDown(unsigned virtualKey) const {
    const auto it = keys_.find(virtualKey);
    return it != keys_.end() && it->second;
}

std::unique_ptr<WindowPeer> HeadlessBackend::CreatePeer(Window& /*window*/) {
    return nullptr;
}

int HeadlessBackend::RunModalDialog(Dialog& dialog) {
    const std::string caption = dialog.GetTemplate().caption;
    // Recorded before creation, so a dialog that fails to open is listed too. Without a caption,
    // template 120 appears as "#120".
    shownDialogs_.push_back(caption.empty() ? "#" + std::to_string(dialog.GetTemplateId())
                                            : caption);
    if (!dialog.CreateIndirect(dialog.GetOwner())) return -1;
    if (!dialogScripts_.empty()) {
        // The script leaves the queue before it runs, so a dialog opened from inside it takes the
        // next script and not this one again.
        DialogScript script = std::move(dialogScripts_.front());
        dialogScripts_.pop_front();
        if (script) script(dialog);
    }
    if (!dialog.IsEnded()) {
        // Nobody answered: the window is closed, which is Cancel.
        dialog.OnCancel();
        // OnCancel may leave the dialog open; ending it here keeps the call from returning without
        // a result.
        if (!dialog.IsEnded()) dialog.EndDialog(IDCANCEL);
    }
    const int result = dialog.GetResult();
    dialog.DestroyWindow();
    return result;
}

int HeadlessBackend::RunPropertySheet(PropertySheet& sheet) {
    shownDialogs_.push_back(sheet.GetCaption());
    // A sheet that cannot be created leaves its script queued for the next sheet.
    if (!sheet.CreateSheet()) return -1;
    if (!sheetScripts_.empty()) {
        SheetScript script = std::move(sheetScripts_.front());
        sheetScripts_.pop_front();
        if (script) script(sheet);
    }
    if (!sheet.IsEnded()) sheet.PressCancel();
    const int result = sheet.GetResult();
    sheet.DestroyWindow();
    return result;
}

std::optional<std::vector<std::string>> HeadlessBackend::RunFileDialog(
    const FileDialogRequest& request) {
    shownFiles_.push_back(request);
    if (fileAnswers_.empty()) return std::nullopt;
    FileAnswer answer = std::move(fileAnswers_.front());
    fileAnswers_.pop_front();
    // A queued cancel uses up its entry, unlike an empty queue.
    if (!answer.chosen) return std::nullopt;
    return std::move(answer.paths);
}

std::optional<std::uint32_t> HeadlessBackend::RunColorDialog(const ColorDialogRequest& request) {
    shownColors_.push_back(request);
    if (colorAnswers_.empty()) return std::nullopt;
    const auto answer = colorAnswers_.front();
    colorAnswers_.pop_front();
    return answer;
}

// Handles pending work first, runs idle work once Pump finds nothing, then sleeps until woken or
// timed out.
int HeadlessBackend::RunLoop(Application& app) {
    while (!app.QuitRequested()) {
        if (app.Pump()) continue;
        app.RunIdle();
        // Idle work may itself request the end; without this test the loop would sleep once more
        // before leaving.
        if (app.QuitRequested()) break;
        auto wait = std::chrono::milliseconds(100);
        // Sleeps 100 ms at most, less when a timer is due: one due in 30 ms gives a wait of 30.
        if (const auto next = app.NextTimerIn()) wait = std::min(wait, *next);
        std::unique_lock lock(wakeMutex_);
        // The flag is tested under the lock, so a WakeUp that came after the last Pump skips the
        // sleep instead of being lost.
        if (!woken_ && app.Queue().Size() == 0)
            wake_.wait_for(lock, wait, [this] { return woken_; });
        woken_ = false;
    }
    return 0;
}

void HeadlessBackend::WakeUp() {
    {
        // Setting the flag under the lock keeps it from slipping in between the loop's test and
        // its sleep, where the notification would go unheard.
        const std::lock_guard lock(wakeMutex_);
        woken_ = true;
    }
    wake_.notify_all();
}

// Throws when there is no current application or it runs on another backend, so callers need no
// null test.
HeadlessBackend& Headless() {
    auto* app = Application::Current();
    auto* headless = app ? dynamic_cast<HeadlessBackend*>(&app->Backend()) : nullptr;
    if (!headless) throw std::logic_error("the headless backend is not installed");
    return *headless;
}

}  // namespace platform
