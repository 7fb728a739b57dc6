// The material calculation for the design host: the material list of a
// polling run as JSON or CSV, and the build-up dialog "Auf/Ab-Bau" that
// computes the material of one task from the dynamic database and lets the
// planner try out calculation rates, depot, crew, hoist and truck, showing
// the task's totals at once.  Nothing the dialog computes is stored.
//
// The grids are toolkit-free models (common::TStringGrid) that a window
// backend shows in the custom controls of the same names; selecting a cell
// (SelectCell) and the in-place spin editor (an edit field) drive the
// recalculation, and CellColor / CellAlignment tell how a cell is drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/objects/material.h"
#include "common/objects/rates.h"
#include "common/objects/task.h"
#include "common/property_grid.h"
#include "kernel/canvas.h"
#include "kernel/dialogs.h"

namespace oskel {

enum class TDoHighlight {
    dhNone,
    dhPlaceDistance,
    dhPlaceAverageSpeed,
    dhCar_transport_price_per_t_km,
    dhSpeed_in_m_min,
    dhDeceleration_per_level,
    dhLift_persons,
};

enum class TMaterialGrid { Calculate, Place, Personal, Lift, Cars, Task, Material };

// Control ids of the dialog.
inline constexpr int kIdCalculationList = 401;
inline constexpr int kIdPlaceList = 402;
inline constexpr int kIdPersonalList = 403;
inline constexpr int kIdLifts = 404;
inline constexpr int kIdCarList = 405;
inline constexpr int kIdCalculate = 406;  // "Berechnen"
inline constexpr int kIdMaterialAbort = 407;
inline constexpr int kIdDescription = 408;
inline constexpr int kIdSpinEdit = 409;
inline constexpr int kIdFirstGrid = 411;         // + TMaterialGrid
inline constexpr int kIdFirstGroupButton = 430;  // add, remove, done per group

inline constexpr TColor clLime = Rgb(0, 255, 0);

class TDlgAAMaterial : public TCustomModelessDialog {
public:
    TDlgAAMaterial();

    std::string SectionName() const override { return "DlgAAMaterial"; }

    std::string DataBaseNameDynamic;
    std::string DataBaseNameStatic;
    std::string ScaffoldID;
    std::string TaskID;
    std::string ProjectID;

    // Loads the lists, calculates and fills the grids, then shows the
    // dialog modally; true when it was closed with OK.  What fails while
    // preparing (fewer than two hoists, no material) throws before anything
    // is shown.
    bool Execute();
    // The preparing part of Execute alone.
    void Prepare();
    // "Berechnen": grids back into the objects, calculate, task and
    // material grids anew.
    void Recalculate();
    // A choice box changed: its entry becomes the working object.
    void Choose(TMaterialGrid grid, int index);
    // A cell was selected: the highlight follows, and a value cell of an
    // editable row gets the spin editor.
    void SelectCell(TMaterialGrid grid, int col, int row);
    // The spin editor: a new value (held within 0..1000), and leaving it.
    void SpinChange(int value);
    void SpinExit();
    bool SpinVisible() const { return spinGrid_.has_value(); }

    common::TStringGrid& Grid(TMaterialGrid grid);
    TDoHighlight Highlight() const { return FDoHighlight; }
    // Lime for highlighted cells, nullopt for the window's colour.
    std::optional<TColor> CellColor(TMaterialGrid grid, int col, int row) const;
    common::GridAlignment CellAlignment(TMaterialGrid grid, int col, int row) const;
    // Where a cell lies in its grid control (rows 18 high, the grid's
    // column widths), and the cell at a point; nullopt outside the cells.
    common::GridRect CellRect(TMaterialGrid grid, int col, int row) const;
    std::optional<std::pair<int, int>> CellAt(TMaterialGrid grid, platform::Point p) const;
    // The row whose caption (column 0) is text; -1 when none.
    static int RowOf(const common::TStringGrid& grid, std::string_view caption);

    common::TAAMaterialList& MaterialList() { return *materials_; }
    common::TAATask& Task() { return *task_; }
    common::TAALift& Lift() { return *lift_; }
    common::TAACar& Car() { return *car_; }
    common::TAAPlace& Place() { return *place_; }
    common::TAAPersonal& Personal() { return *personal_; }
    common::TAACalculation& Calculation() { return *calculation_; }

    bool OnInitDialog() override;
    void OnControlNotify(int id, unsigned code) override;
    void OnOK() override;
    // The grids are drawn cell by cell with DrawGridCell: fixed cells (the
    // header row and the caption column) with the gradient, the others in
    // CellColor or the window colour, the text as CellAlignment says.
    void OnDrawControl(platform::Control& control, platform::ControlPaint& paint) override;

private:
    void RepaintGrids();
    static platform::DialogTemplate FormTemplate();
    void Calculate();
    void FillTask();
    void FillMaterialGrid();
    void FillTaskGrid();
    void FillLiftGrid();
    void FillCalculationGrid();
    void FillCarGrid();
    void FillPersonalGrid();
    void FillPlaceGrid();
    void ReadGrids();
    void FillChoices();

    common::TAAWriterObject writer_;
    TDoHighlight FDoHighlight = TDoHighlight::dhNone;
    std::unique_ptr<common::TAAMaterialList> materials_;
    common::TAALiftList lifts_;
    common::TAACalculationList calculations_;
    common::TAACarList cars_;
    common::TAAPlaceList places_;
    common::TAAPersonalList personals_;
    std::unique_ptr<common::TAALift> lift_;
    std::unique_ptr<common::TAACalculation> calculation_;
    std::unique_ptr<common::TAACar> car_;
    std::unique_ptr<common::TAAPlace> place_;
    std::unique_ptr<common::TAAPersonal> personal_;
    common::TAATaskList tasks_;
    common::TAATask* task_ = nullptr;
    common::TStringGrid grids_[7];
    std::optional<TMaterialGrid> spinGrid_;
    int editRow_ = -1;
    int editCol_ = -1;
};

// The exports.
std::string CalcMaterialList(std::string_view staticDb, std::string_view pollingXml,
                             std::string_view pollingFrs, std::string_view fieldsJson);
std::string CalcMaterialListCSV(std::string_view staticDb, std::string_view pollingXml,
                                std::string_view pollingFrs, std::string_view fieldsJson,
                                std::string_view csvFile);
std::string OpenMaterialCalculation(std::string_view dynamicDb, std::string_view staticDb,
                                    std::string_view projectId, std::string_view taskId,
                                    std::string_view scaffoldId);

}  // namespace oskel
