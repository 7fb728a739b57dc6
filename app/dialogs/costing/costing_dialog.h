// The costing dialog (template 195, "Kalkulation"): a selector of the
// construction sections and their summaries, the priced services of the
// selected section, its weight and totals, and the hours of transport,
// horizontal and vertical transport and assembly with truck loads, working
// days and utilisations.  The computation is TSectionCosting's; the dialog
// adds the selector and the display, and takes typed truck loads, working
// days and included rent weeks.
#pragma once

#include <functional>
#include <string>

#include "app/costing/section_costing.h"
#include "app/rigging/records/string_grid.h"
#include "platform/ui/dialog.h"

class CVELMDoc;
class TSection;

// Control ids of dialog 195.
namespace costing_ids {
inline constexpr int kDialog = 195;
inline constexpr int kSettings = 1435;
inline constexpr int kList = 1452;
inline constexpr int kSelector = 1465;
inline constexpr int kWeight = 1469;
inline constexpr int kTotalHours = 1471;
inline constexpr int kNewPrice = 1470;
inline constexpr int kTotalPrice = 1472;
inline constexpr int kRentWeeks = 1473;
inline constexpr int kTransport = 1474;
inline constexpr int kHorizontal = 1475;
inline constexpr int kVertical = 1476;
inline constexpr int kTransportHours = 1477;
inline constexpr int kLoadingHours = 1410;
inline constexpr int kDrivingHours = 1414;
inline constexpr int kLoads = 1416;
inline constexpr int kTransportUse = 1418;
inline constexpr int kHorizontalHours = 1478;
inline constexpr int kVerticalHours = 1479;
inline constexpr int kLiftHours = 1411;
inline constexpr int kLiftMountHours = 1413;
inline constexpr int kAssemblyHours = 1409;
inline constexpr int kMountingHours = 1412;
inline constexpr int kTravellingHours = 1415;
inline constexpr int kDays = 1417;
inline constexpr int kAssemblyUse = 1419;
inline constexpr int kMeasurement = 1490;
}  // namespace costing_ids

// The settings dialog of a construction section, when the program has one;
// true when the planner confirmed it.
extern std::function<bool(CVELMDoc& doc, TSection& section)> g_SectionSettingsDialog;

class CalculationDlg : public platform::Dialog, public TSectionCosting {
public:
    CalculationDlg(platform::Window* parent, CVELMDoc& doc);
    ~CalculationDlg() override;

    bool OnInitDialog() override;
    void DoDataExchange(platform::DataExchange& dx) override;
    // Shows the current section.
    void UpdateDisplay();

    const TStringGrid<void>& Grid() const { return grid_; }

protected:
    bool HasSelector() const override;
    int SelectorSelection() const override;
    void SelectorReset() override;
    void SelectorAdd(const std::string& name) override;
    void SelectorInsertTop(const std::string& name) override;
    void SelectorSelect(int index) override;

private:
    void OnSelectSection();
    void OnSwitch();
    void OnRentWeeksChanged();
    void OnTypedLoadsOrDays(int id);
    void OnSummaryFocus();
    void OnSectionSettings();
    void OnMeasurement();
    bool ShowingSummary() const;

    CVELMDoc& doc_;
    std::string title_;
    TStringGrid<void> grid_;
    int transportCheck_ = 1;
    int horizontalCheck_ = 1;
    int verticalCheck_ = 1;
};

// Command 32840: the measuring pass, the scaffold lists, the costing
// details of every section, then the costing dialog over the main window.
void OnCalculation(CVELMDoc& doc);
