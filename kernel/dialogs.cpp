/*
 * Places the library's dialogs over the host window and carries a modeless form's placement from
 * one session to the next through the registry. A placement is worked out before the window
 * exists, held in the form and applied by OnInitDialog; once there is a window, its own state
 * counts instead of the held one. LoadWindowPosition also remembers the registry path, which the
 * destructor needs for saving. The exported show and hide functions share one bare dialog, which
 * is owned here until it is hidden or the library's forms are closed.
 */
#include "kernel/dialogs.h"

#include "common/debug_output.h"
#include "common/forms/library_forms.h"
#include "common/globals.h"
#include "common/language.h"
#include "kernel/library.h"
#include "kernel/print_form.h"
#include "kernel/registry_values.h"
#include "platform/registry/registry.h"
#include "platform/ui/application.h"

namespace oskel {

namespace {

// The sole owner of the bare dialog, empty while there is none. ModelessDialogShow fills it only
// after the form could be shown.
std::unique_ptr<TCustomModelessDialog>& BareModelessDialog() {
    static std::unique_ptr<TCustomModelessDialog> dialog;
    return dialog;
}

// Text is tried first, then a number. Text other than the six spellings below gives the default
// without a look at the number, so "TRUE" counts as unknown.
bool ReadRegistryFlag(const std::string& key, std::string_view name, bool defaultValue) {
    using platform::Registry;
    if (const auto text = Registry::ReadString(platform::Hive::CurrentUser, key, name)) {
        if (*text == "1" || *text == "True" || *text == "true") return true;
        if (*text == "0" || *text == "False" || *text == "false") return false;
        return defaultValue;
    }
    if (const auto number = Registry::ReadDword(platform::Hive::CurrentUser, key, name)) {
        return *number != 0;
    }
    return defaultValue;
}

}  // namespace

platform::Rect HostWindowRect() {
    // The host window's frame as the window toolkit knows it; without one
    // (no display, or a host window that is not on the screen) the primary
    // monitor stands in.
    if (const auto rect = common::FormsHostWindowRect()) return *rect;
    return MonitorRects().front();
}

std::vector<platform::Rect> MonitorRects() {
    std::vector<platform::Rect> monitors;
    if (auto* app = platform::Application::Current()) monitors = app->Backend().Monitors();
    // The list must not be empty: HostWindowRect and VisiblePlacement take its front without a
    // check.
    if (monitors.empty()) monitors.push_back({0, 0, 1920, 1080});
    return monitors;
}

// Adding both edges before halving also works for a host that does not start at 0. A 417 x 309
// form over {0, 0, 1920, 1080} gets left 1503 / 2 = 751 and top 771 / 2 = 385. A form larger than
// the host sticks out on both sides.
platform::Rect CentredOver(const platform::Rect& host, int width, int height) {
    const int left = (host.left + host.right - width) / 2;
    const int top = (host.top + host.bottom - height) / 2;
    return {left, top, left + width, top + height};
}

platform::Rect VisiblePlacement(const platform::Rect& placement) {
    const std::vector<platform::Rect> monitors = MonitorRects();
    for (const platform::Rect& m : monitors) {
        // The width and height of the part shared with this monitor; a value is negative when the
        // two lie apart in that direction. Both must exceed 100, so a strip of exactly 100 pixels
        // is not enough.
        const int w = std::min(placement.right, m.right) - std::max(placement.left, m.left);
        const int h = std::min(placement.bottom, m.bottom) - std::max(placement.top, m.top);
        if (w > 100 && h > 100) return placement;
    }
    // No monitor shows enough of the form. On a single 1920 x 1080 monitor a 573 x 523 form stored
    // at left 1820 overlaps by only 100 and moves to left 673, top 278, keeping its size.
    const platform::Rect& primary = monitors.front();
    const int width = placement.Width();
    const int height = placement.Height();
    const int left = (primary.Width() - width) / 2;
    const int top = (primary.Height() - height) / 2;
    return {left, top, left + width, top + height};
}

// No separator is added, so the path has to end in one if the section is to be a subkey of it.
std::string PlacementKey(std::string_view resourceRegistryPath, std::string_view section) {
    return std::string(resourceRegistryPath) + std::string(section);
}

// ---------------------------------------------------------------------------

platform::DialogTemplate TCustomModalDialog::BaseTemplate(std::string caption, int width,
                                                          int height) {
    platform::DialogTemplate t;
    t.caption = std::move(caption);
    t.rect = {0, 0, width, height};
    // The panel and buttons hang on the bottom and right edges, so they follow a form of another
    // size. At 417 x 309 the panel starts at 268, OK spans 249 to 324 and cancel 330 to 405, both
    // from 276 to 301.
    const int panelTop = height - 41;
    t.controls.push_back({platform::ControlKind::Static, kIdInfo, "", {16, 9, width - 16, 28}});
    t.controls.push_back({platform::ControlKind::DefPushButton,
                          platform::IDOK,
                          "&OK",
                          {width - 168, panelTop + 8, width - 93, panelTop + 33}});
    t.controls.push_back({platform::ControlKind::PushButton,
                          platform::IDCANCEL,
                          "&Abbruch",
                          {width - 87, panelTop + 8, width - 12, panelTop + 33}});
    return t;
}

namespace {

// The library's forms are designed in pixels, the size the host expects
// them at (their placement and stored sizes are pixels too).
platform::DialogTemplate InPixels(platform::DialogTemplate dialogTemplate) {
    dialogTemplate.inPixels = true;
    return dialogTemplate;
}

}  // namespace

TCustomModalDialog::TCustomModalDialog(platform::DialogTemplate dialogTemplate)
    : platform::Dialog(InPixels(std::move(dialogTemplate))) {}

// The control's text wins while it exists; before that the text kept by SetInfo is the answer.
std::string TCustomModalDialog::Info() const {
    if (const platform::Control* c = GetDlgItem(kIdInfo)) return c->GetWindowText();
    return info_;
}

void TCustomModalDialog::SetInfo(std::string_view info) {
    // Kept even when the control exists, since OnInitDialog fills the line from this copy each
    // time the window is made.
    info_ = std::string(info);
    if (platform::Control* c = GetDlgItem(kIdInfo)) c->SetWindowText(info);
}

int TCustomModalDialog::Execute() {
    // Centred anew on each call, as the host may have moved since the last one. The size is the
    // design's, and the result has to be held before DoModal because OnInitDialog reads it.
    const platform::Rect design = GetTemplate().rect;
    placement_ = CentredOver(HostWindowRect(), design.Width(), design.Height());
    return DoModal();
}

bool TCustomModalDialog::OnInitDialog() {
    // Without a caption of its own the form keeps the one from its template.
    if (caption_) SetWindowText(*caption_);
    if (placement_) MoveWindow(*placement_, false);
    if (platform::Control* c = GetDlgItem(kIdInfo)) c->SetWindowText(info_);
    return platform::Dialog::OnInitDialog();
}

// ---------------------------------------------------------------------------

platform::DialogTemplate TCustomModelessDialog::BaseTemplate() {
    platform::DialogTemplate t;
    t.caption = "CustomModelessDialog";
    t.rect = {0, 0, 573, 523};
    return t;
}

TCustomModelessDialog::TCustomModelessDialog(platform::DialogTemplate dialogTemplate)
    : platform::Dialog(InPixels(std::move(dialogTemplate))) {}

// The placement is saved while the window still exists, because CurrentRect and CurrentMaximized
// ask the window. An exception must not leave a destructor, as that would end the process, so a
// failed save is only traced.
TCustomModelessDialog::~TCustomModelessDialog() {
    try {
        SaveWindowPosition(ResourceRegistryPath);
    } catch (const std::exception& e) {  // a store that cannot be written loses only the place
        common::TheDebugOutput().SendError("%s", {std::string(e.what())});
    }
    DestroyWindow();
}

// A form that was loaded but never shown answers with its held placement, so saving it writes that
// place back and not the design's.
platform::Rect TCustomModelessDialog::CurrentRect() const {
    if (IsCreated()) return GetWindowRect();
    if (placement_) return *placement_;
    return GetTemplate().rect;
}

bool TCustomModelessDialog::CurrentMaximized() const {
    return IsCreated() ? IsZoomed() : maximized_;
}

void TCustomModelessDialog::LoadWindowPosition(common::WindowHandle /*mainWindow*/,
                                               std::string_view resourceRegistryPath) {
    // Remembered even when nothing is stored there yet, so that the destructor can make the first
    // entry.
    ResourceRegistryPath = std::string(resourceRegistryPath);
    // The present placement supplies the default for every value missing in the registry.
    const platform::Rect current = CurrentRect();
    platform::Rect rect = current;
    bool maximized = false;
    const std::string key = PlacementKey(ResourceRegistryPath, SectionName());
    // Without IsSave the other values are ignored and the form is centred over the host, not
    // maximised.
    if (!ResourceRegistryPath.empty() && ReadRegistryFlag(key, "IsSave", false)) {
        const int top = ReadRegistryInteger(key, "Top", current.top);
        const int left = ReadRegistryInteger(key, "Left", current.left);
        int width = current.Width();
        int height = current.Height();
        if (DoSaveSize) {
            width = ReadRegistryInteger(key, "Width", width);
            height = ReadRegistryInteger(key, "Height", height);
        }
        // Position and size are stored, but the rectangle needs edges: Left 100, Top 50, Width 573
        // and Height 523 give {100, 50, 673, 573}.
        rect = {left, top, left + width, top + height};
        maximized = ReadRegistryFlag(key, "InitMax", CurrentMaximized());
    } else {
        rect = CentredOver(HostWindowRect(), current.Width(), current.Height());
    }
    // The monitors may have changed since the values were stored, so the place is checked before
    // use.
    placement_ = VisiblePlacement(rect);
    maximized_ = maximized;
    // An existing window is past OnInitDialog and has to be moved here. Normal is set explicitly
    // too, in case the window is maximised at the moment.
    if (IsCreated()) {
        MoveWindow(*placement_, true);
        SetShowState(maximized_ ? ShowState::Maximized : ShowState::Normal);
    }
}

void TCustomModelessDialog::SaveWindowPosition(std::string_view resourceRegistryPath) const {
    if (resourceRegistryPath.empty()) return;
    const std::string key = PlacementKey(resourceRegistryPath, SectionName());
    const platform::Rect rect = CurrentRect();
    WriteRegistryInteger(key, "Top", rect.top);
    WriteRegistryInteger(key, "Left", rect.left);
    // With DoSaveSize off, sizes already in the key stay untouched, and LoadWindowPosition ignores
    // them.
    if (DoSaveSize) {
        WriteRegistryInteger(key, "Width", rect.Width());
        WriteRegistryInteger(key, "Height", rect.Height());
    }
    platform::Registry::WriteString(key, "InitMax", CurrentMaximized() ? "1" : "0");
    // Written last: if an earlier write throws during the very first save, LoadWindowPosition does
    // not take the partial entry for a placement.
    platform::Registry::WriteString(key, "IsSave", "1");
}

void TCustomModelessDialog::SetCaption(std::string_view caption) {
    caption_ = std::string(caption);
    if (IsCreated()) SetWindowText(caption);
}

std::string TCustomModelessDialog::Caption() const {
    if (IsCreated()) return GetWindowText();
    return caption_ ? *caption_ : GetTemplate().caption;
}

bool TCustomModelessDialog::OnInitDialog() {
    if (caption_) SetWindowText(*caption_);
    // The maximised state is applied only together with a placement; LoadWindowPosition sets both.
    if (placement_) {
        MoveWindow(*placement_, false);
        if (maximized_) SetShowState(ShowState::Maximized);
    }
    return platform::Dialog::OnInitDialog();
}

bool TCustomModelessDialog::ShowModeless() {
    // The window is made on the first call only; later calls just show it again.
    if (!IsCreated() && !CreateIndirect(nullptr)) return false;
    ShowWindow(true);
    return true;
}

int TCustomModelessDialog::ShowModal() {
    return DoModal();
}

// ---------------------------------------------------------------------------

int32_t ModelessDialogShow(std::string_view captionToken) {
    const common::TraceMethod trace("ModelessDialogShow");
    auto& dialog = BareModelessDialog();
    try {
        // An existing dialog is only shown again; its caption and place stay, and captionToken is
        // not used.
        if (dialog) {
            dialog->ShowModeless();
            return 0;
        }
        // Held locally until it is shown, so a failed attempt leaves the shared owner empty. The
        // position is loaded before showing, so that the form appears in its place.
        auto made = std::make_unique<TCustomModelessDialog>();
        made->SetCaption(common::TheLanguage().GetText(captionToken));
        made->LoadWindowPosition(Library().hostWindow, common::ResourceRegistryPath());
        if (!made->ShowModeless()) return -1;
        dialog = std::move(made);
        return 0;
    } catch (const std::exception& e) {
        common::TheDebugOutput().SendError("%s", {std::string(e.what())});
        // Drops the dialog after an exception, so the next call starts with a new one.
        dialog.reset();
        return -1;
    }
}

int32_t ModelessDialogHide() {
    auto& dialog = BareModelessDialog();
    // Hiding frees the form, which stores its placement; the next show builds another one from it.
    // -2 tells the host that there was nothing to hide.
    if (!dialog) return -2;
    // Taken out of the shared owner first, so TheModelessDialog already answers null while the
    // form is being destroyed.
    std::unique_ptr<TCustomModelessDialog> freed = std::move(dialog);
    try {
        freed.reset();
        return 0;
    } catch (...) {
        return -1;
    }
}

// Borrowed: null without a dialog, and no longer valid once the dialog is hidden or closed.
TCustomModelessDialog* TheModelessDialog() {
    return BareModelessDialog().get();
}

void CloseLibraryForms() {
    BareModelessDialog().reset();
    ClosePrintForm();
}

}  // namespace oskel
