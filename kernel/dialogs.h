// The two base forms of the library's dialogs.  Every form appears over the
// design host's main window: the modal dialog (OK, cancel, an info line) is
// centred on it; the modeless dialog keeps its position, size and maximised
// state per form below the registry path the host set
// (SetResourceRegistryPath), in the key of its section name:
//   IsSave "0"/"1", Top, Left, Width, Height (numbers, or decimal text when
//   stored as text before), InitMax "0"/"1".
// Forms are dialogs of the toolkit-free framework (platform/ui): a control
// table, shown by whatever backend is installed (headless in tests).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/host_window.h"
#include "platform/ui/dialog.h"

namespace oskel {

// The screen rectangle forms are centred over: the host main window's when
// known, else the primary monitor's.
platform::Rect HostWindowRect();
// The monitors of the installed backend, the primary one first (one
// 1920 x 1080 monitor when there is no backend).
std::vector<platform::Rect> MonitorRects();
// A rectangle of that size centred over host (integer division).
platform::Rect CentredOver(const platform::Rect& host, int width, int height);
// The placement after the visibility check: kept when it overlaps one
// monitor by more than 100 x 100 pixels, else centred on the primary one.
platform::Rect VisiblePlacement(const platform::Rect& placement);

// Ids of the base forms' controls.
inline constexpr int kIdInfo = 1000;

class TCustomModalDialog : public platform::Dialog {
public:
    // 417 x 309: bottom panel (41 high) with "&OK" and "&Abbruch", top panel
    // (37 high) with the info line.
    static platform::DialogTemplate BaseTemplate(std::string caption = "CustomModalDialog",
                                                 int width = 417, int height = 309);
    explicit TCustomModalDialog(platform::DialogTemplate dialogTemplate = BaseTemplate());

    std::string Info() const;
    void SetInfo(std::string_view info);
    void SetCaption(std::string_view caption) { caption_ = std::string(caption); }
    // Centres the form over the host main window, shows it modally and
    // returns its modal result.
    int Execute();

    bool OnInitDialog() override;

protected:
    std::optional<platform::Rect> placement_;
    std::string info_;
    std::optional<std::string> caption_;
};

class TCustomModelessDialog : public platform::Dialog {
public:
    // 573 x 523, no controls of its own.
    static platform::DialogTemplate BaseTemplate();
    explicit TCustomModelessDialog(platform::DialogTemplate dialogTemplate = BaseTemplate());
    // Stores the placement under the remembered path, then closes the form.
    ~TCustomModelessDialog() override;

    std::string ResourceRegistryPath;
    bool DoSaveSize = true;
    // The form's name: the registry section of its placement.
    virtual std::string SectionName() const { return "CustomModelessDialog"; }

    // Places the form (before or after it is shown).
    void LoadWindowPosition(common::WindowHandle mainWindow, std::string_view resourceRegistryPath);
    // Stores Top, Left, (Width, Height), InitMax and IsSave.  Nothing is
    // stored without a path (the host never set one).
    void SaveWindowPosition(std::string_view resourceRegistryPath) const;

    void SetCaption(std::string_view caption);
    // The caption: the window's when made, else the one set or the design's.
    std::string Caption() const;
    // Shows the form without waiting; false when it could not be made.
    bool ShowModeless();
    // Shows the form modally (the measurement and material dialogs).
    int ShowModal();

    bool OnInitDialog() override;
    // The form's rectangle: its window's when made, else the placement or
    // the design size.
    platform::Rect CurrentRect() const;
    bool CurrentMaximized() const;

protected:
    std::optional<platform::Rect> placement_;
    bool maximized_ = false;
    std::optional<std::string> caption_;
};

// The registry key of a form's placement: path + section.
std::string PlacementKey(std::string_view resourceRegistryPath, std::string_view section);

// The exports of the bare modeless dialog.
int32_t ModelessDialogShow(std::string_view captionToken);
int32_t ModelessDialogHide();
TCustomModelessDialog* TheModelessDialog();

// Frees the library's open forms (their placements are stored): unload.
void CloseLibraryForms();

}  // namespace oskel
