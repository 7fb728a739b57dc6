// The editor-settings sheet (command "&Editor-Einstellungen..."): six pages
// over the view-settings record's fields of the plan editor, the facade
// editor, the common modes, the grid, the plan size and the wall defaults.
// The pages work on copies; Apply stores them into the record and updates
// the active document's views; OK stores them (the frame then saves the
// record); Cancel leaves the record to the frame, which restores it.
//
// Storing writes only the values the user changed: a value whose control
// still shows what the sheet loaded keeps the record's exact value (a number
// is not cut to the six digits it is shown with, a colour keeps its alpha).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/model/gl_settings.h"
#include "platform/ui/color_dialog.h"
#include "platform/ui/property_sheet.h"

namespace edsett {

// Packed view-settings colours (0xAABBGGRR) and the dialogs' colours
// (0x00BBGGRR).
inline platform::ColorRef RgbaToColorRef(uint32_t rgba) {
    return rgba & 0x00FFFFFFu;
}
inline uint32_t ColorRefToRgba(platform::ColorRef c) {
    return (c & 0x00FFFFFFu) | 0xFF000000u;
}

// One page's value of a record field and what it was loaded with.
struct CheckValue {
    int id = 0;
    int value = 0;
    int loaded = 0;
};
struct NumberValue {
    int id = 0;
    float value = 0.0f;
    float loaded = 0.0f;
    // Whether the user changed it: the field shows something else than the
    // loaded value's six-digit text.
    bool Changed() const;
};
struct ColourValue {
    int swatch = 0;
    int random = 0;
    int set = 0;
    platform::ColorRef value = 0;
    platform::ColorRef loaded = 0;
};

// A page of the sheet: check boxes, number fields and, on the two editor
// pages, colour rows (swatch, "Zufällig", "Setzen ...").
class EdSettPage : public platform::PropertyPage {
public:
    explicit EdSettPage(platform::DialogTemplate dialogTemplate);

    bool OnInitDialog() override;
    void DoDataExchange(platform::DataExchange& dx) override;

    std::vector<CheckValue> checks;
    std::vector<NumberValue> numbers;
    std::vector<ColourValue> colours;

    CheckValue& Check(int id);
    NumberValue& Number(int id);
    ColourValue& Colour(int swatch);

    // The "Setzen ..." and "Zufällig" buttons of a colour row.
    void ChooseColour(ColourValue& colour);
    void RandomColour(ColourValue& colour);
    // The values become the ones later changes are measured against.
    void Rebase();
    // Shows every swatch in its colour.
    void PaintSwatches();

    // The random colours of the "Zufällig" buttons.
    static std::mt19937& RandomSource();
};

class S_TopViewEditor_Dlg final : public EdSettPage {
public:
    S_TopViewEditor_Dlg();
    static platform::DialogTemplate Template();
};
class S_SideViewEditor_Dlg final : public EdSettPage {
public:
    S_SideViewEditor_Dlg();
    static platform::DialogTemplate Template();
};
class S_Common_Dlg final : public EdSettPage {
public:
    S_Common_Dlg();
    static platform::DialogTemplate Template();
};
class S_Grid_Settingss_Dlg final : public EdSettPage {
public:
    S_Grid_Settingss_Dlg();
    static platform::DialogTemplate Template();
};
class S_PlanSize_Dlg final : public EdSettPage {
public:
    S_PlanSize_Dlg();
    static platform::DialogTemplate Template();
};
class S_WallSettings_Dlg final : public EdSettPage {
public:
    S_WallSettings_Dlg();
    static platform::DialogTemplate Template();
};

}  // namespace edsett

class EdSettPropSheet : public platform::PropertySheet {
public:
    // The sheet's command of its Apply button.
    static constexpr int kApplyCommand = 12321;

    EdSettPropSheet(std::string caption, platform::Window* parent = nullptr, int startPage = 0);

    // The record's fields into the pages.
    void LoadSettings(const GL_Settings& settings);
    // The pages' values back into the record: only those the user changed.
    void StoreSettings(GL_Settings& settings) const;

    // Marks the plan-editor page modified, so Apply is enabled at once.
    bool OnInitDialog() override;
    // Apply: the values into g_GLSettings, then `applied` (the frame updates
    // the active document's views).  OK stores after the sheet closed.
    void OnApplied(bool closing) override;
    std::function<void()> applied;

    // The sheet the command is running; null when none.
    static EdSettPropSheet* Running();

    edsett::S_TopViewEditor_Dlg m_topView;
    edsett::S_SideViewEditor_Dlg m_sideView;
    edsett::S_Common_Dlg m_common;
    edsett::S_Grid_Settingss_Dlg m_grid;
    edsett::S_PlanSize_Dlg m_planSize;
    edsett::S_WallSettings_Dlg m_wall;
};

// The command: the sheet with caption text 147 over g_GLSettings, modal; on
// OK the changed values are stored into g_GLSettings and true returned.
// After an Apply, `updateViews` updates the active document's views.
bool RunEditorSettingsSheet(const std::function<void()>& updateViews = {});
