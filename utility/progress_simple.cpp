/*
 * Keeps at most one progress window for the process, reached through a shared pointer holder that
 * the free functions start, step and stop. A start compares threshold and size to decide whether a
 * window exists at all. A step passes its position on only while there is one, so a loop may step
 * and stop without asking first. The dialog turns positions into percent and repaints only when
 * the bar has to move.
 */
#include "utility/progress_simple.h"

#include <algorithm>
#include <cmath>

#include "common/exception.h"
#include "common/forms/library_forms.h"
#include "platform/base/numbers.h"
#include "platform/ui/application.h"
#include "utility/ui_host.h"

namespace fwutil {

namespace {

platform::DialogTemplate ProgressSimpleTemplate() {
    platform::DialogTemplate t;
    t.rect = {0, 0, 449, 40};
    t.inPixels = true;  // designed in pixels
    t.toolWindow = true;
    t.controls = {{platform::ControlKind::Progress,
                   TProgressSimpleDlg::IDC_PROGRESSBAR1,
                   "",
                   {8, 10, 441, 30}}};
    return t;
}

// Accepts an empty pointer. The native window is destroyed while its object still exists;
// afterwards the pointer is null, which later steps take as "nothing to move".
void DestroyProgressWindow(std::unique_ptr<TProgressSimpleDlg>& window) {
    if (window && window->IsCreated()) window->DestroyWindow();
    window.reset();
}

}  // namespace

TProgressSimpleDlg::TProgressSimpleDlg() : platform::Dialog(ProgressSimpleTemplate()) {}

int TProgressSimpleDlg::Bar() const {
    const platform::Control* bar = GetDlgItem(IDC_PROGRESSBAR1);
    return bar ? bar->GetPos() : 0;
}

void TProgressSimpleDlg::SetSize(std::int32_t value) {
    size_ = value;
    pos_ = -1;
    SetPos(0);
}

void TProgressSimpleDlg::SetPos(std::int32_t value) {
    pos_ = value;
    if (size_ == 0) throw common::Exception("Floating point division by zero");
    // With size 8, position 3 gives 37.5 and so 38, position 1 gives 12.5 and so 12.
    const double percent = static_cast<double>(value) / size_ * 100.0;
    const std::int64_t rounded = platform::DelphiRound(percent);
    // Position 2147483647 of size 1 is a percentage beyond 32 bits, hence the clamp before
    // narrowing.
    procent_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(rounded, INT32_MIN, INT32_MAX));
    platform::Control* bar = GetDlgItem(IDC_PROGRESSBAR1);
    if (bar && bar->GetPos() != procent_) {
        bar->SetPos(procent_);
        bar->Invalidate(false);
        bar->UpdateWindow();
        // The host is busy in its own loop: the window paints now.
        common::PaintFormNow(*this);
    }
}

std::unique_ptr<TProgressSimpleDlg>& TheProgressSimple() {
    static std::unique_ptr<TProgressSimpleDlg> window;
    return window;
}

void ProgressSimpleStart(std::string_view caption, std::int32_t size, std::int32_t threshold) {
    auto& window = TheProgressSimple();
    if (!(threshold < size)) {
        DestroyProgressWindow(window);
        return;
    }
    if (!window) {
        platform::Application& app = UiApplication("ProgressSimpleStart");
        window = std::make_unique<TProgressSimpleDlg>();
        window->CreateIndirect(nullptr);
        // Centred on the host's main window, else on the primary screen.
        auto monitors = app.Backend().Monitors();
        // Put in front of the monitors, so that front() below prefers the host's window.
        if (const auto host = common::FormsHostWindowRect()) monitors.insert(monitors.begin(), *host);
        if (!monitors.empty()) {
            const platform::Rect screen = monitors.front();
            // On an area 1920 wide and 1040 high starting at 0, 0 this gives left 735 and top 500.
            // A window kept from an earlier start skips this block and stays where it is.
            const int left = screen.left + (screen.Width() - 449) / 2;
            const int top = screen.top + (screen.Height() - 40) / 2;
            window->MoveWindow({left, top, left + 449, top + 40});
        }
    }
    window->SetWindowText(caption);
    window->ShowWindow(true);
    window->SetSize(size);
    common::PaintFormNow(*window);
}

void ProgressSimpleStep(std::int32_t position) {
    if (auto& window = TheProgressSimple()) window->SetPos(position);
}

void ProgressSimpleStop() {
    DestroyProgressWindow(TheProgressSimple());
}

}  // namespace fwutil
