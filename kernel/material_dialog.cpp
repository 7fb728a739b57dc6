/*
 * Computes scaffold material lists and lets a user adjust the figures behind them in a dialog. The
 * two Calc functions check their input files, generate a list and hand it out as JSON text or a
 * CSV file. The dialog keeps its inputs in five objects (calculation, place, personnel, lift,
 * car), shows each in a grid of name and value rows, and treats the grid text as the current
 * state: Recalculate reads the grids back into the objects, computes a new material list, sums it
 * into the task and refills the two result grids. Row numbers and captions therefore tie the fill,
 * read, selection and colouring code together. Prepare must run before the window is shown,
 * because it loads the choice lists and makes the first calculation.
 */
#include "kernel/material_dialog.h"

#include <filesystem>

#include "common/debug_output.h"
#include "common/forms/library_forms.h"
#include "common/globals.h"
#include "common/objects/object_text.h"
#include "kernel/library.h"
#include "platform/base/datetime.h"
#include "platform/base/files.h"
#include "platform/base/numbers.h"
#include "rigging/storage/result_files.h"

namespace oskel {

namespace fs = std::filesystem;

namespace {

// The template and the controls that hang on the right or bottom edge are measured from these two
// values. The five top groups and the left edges of OK and Abbrechen are fixed numbers, so a new
// width needs those checked as well.
constexpr int kMaterialWidth = 1254;
constexpr int kMaterialHeight = 821;

// The enumerator's value serves both as the index into grids_ and as the offset from kIdFirstGrid
// for the control id, so reordering the enumerators moves both together.
int GridIndex(TMaterialGrid grid) {
    return static_cast<int>(grid);
}

// Seconds as a time of day, hours:minutes:seconds.
std::string TimeOfDayText(double seconds) {
    // The formatter takes days, hence the division by 86400: 5400 seconds become 0.0625 of a day
    // and read 01:30:00. In this format nn stands for minutes.
    return platform::FormatDateTime("hh:nn:ss", seconds / 86400.0);
}

// Returns the path with normalized separators, or throws if no regular file is there, which also
// rejects a directory. The error_code overload turns a failed lookup into false, so an unreadable
// path ends in the same exception. The message carries the name as the caller wrote it.
std::string MaterialFileChecked(std::string_view name) {
    const std::string file = platform::NormalizeSeparators(name);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        throw common::Exception("File " + std::string(name) + " does not exists");
    }
    return file;
}

// The four paths are checked before the list is created, so a missing input stops the call before
// any generating starts. The checks run in parameter order, and the first one that fails is the
// one named in the exception.
std::unique_ptr<common::TAAMaterialList> GenerateMaterialList(std::string_view staticDb,
                                                              std::string_view pollingXml,
                                                              std::string_view pollingFrs,
                                                              std::string_view fieldsJson) {
    const std::string database = MaterialFileChecked(staticDb);
    const std::string xml = MaterialFileChecked(pollingXml);
    const std::string frs = MaterialFileChecked(pollingFrs);
    const std::string fields = MaterialFileChecked(fieldsJson);
    auto list = std::make_unique<common::TAAMaterialList>();
    list->Generate(database, xml, frs, fields, bravik::LoadFieldRecordSizes);
    return list;
}

}  // namespace

// Describes the window as data: five input groups on top, the material list at the lower left, the
// task column at the lower right and the closing buttons below. The ids given here are computed
// again in FillChoices, SelectCell, OnDrawControl and OnControlNotify, so the arithmetic has to
// stay the same in those places.
platform::DialogTemplate TDlgAAMaterial::FormTemplate() {
    using platform::ControlKind;
    platform::DialogTemplate t;
    t.caption = "Auf/Ab-Bau";
    t.rect = {0, 0, kMaterialWidth, kMaterialHeight};
    // These three arrays run in parallel: entry g gives the title, drop-down list and grid of one
    // group. FillChoices keeps its counts in the same group order, because the button ids are
    // derived from g.
    const char* groups[5] = {"Stammdaten", "Ort", "Personal", "Lift", "LKW"};
    const int lists[5] = {kIdCalculationList, kIdPlaceList, kIdPersonalList, kIdLifts, kIdCarList};
    const int grids[5] = {GridIndex(TMaterialGrid::Calculate), GridIndex(TMaterialGrid::Place),
                          GridIndex(TMaterialGrid::Personal), GridIndex(TMaterialGrid::Lift),
                          GridIndex(TMaterialGrid::Cars)};
    for (int g = 0; g < 5; ++g) {
        // Groups are 243 wide and start 249 apart, which leaves a gap of 6: they begin at 4, 253,
        // 502, 751 and 1000, and the last ends at 1243, inside the width of 1254.
        const int left = 4 + 249 * g;
        t.controls.push_back(
            {ControlKind::GroupBox, platform::IDC_STATIC, groups[g], {left, 4, left + 243, 305}});
        const char* buttons[3] = {"Hinzufügen", "Entfernen", "Fertig"};
        // Each group takes three consecutive ids, so group 3 (Lift) has offsets 9, 10 and 11, and
        // offset 10 is its Entfernen button. Five groups use 15 ids, the range OnControlNotify
        // tests for.
        for (int b = 0; b < 3; ++b) {
            t.controls.push_back({ControlKind::PushButton,
                                  kIdFirstGroupButton + 3 * g + b,
                                  buttons[b],
                                  {left + 160 + 26 * b, 18, left + 184 + 26 * b, 40}});
        }
        t.controls.push_back(
            {ControlKind::DropDownList, lists[g], "", {left + 8, 18, left + 153, 40}});
        t.controls.push_back(
            {ControlKind::Custom, kIdFirstGrid + grids[g], "", {left + 7, 45, left + 236, 299}});
    }
    // Left border of the task column, 994 at the present width. The material group ends 4 before
    // it and the task group begins 4 after it.
    const int right = kMaterialWidth - 260;
    t.controls.push_back(
        {ControlKind::PushButton, kIdCalculate, "Berechnen", {right + 8, 315, right + 108, 340}});
    t.controls.push_back({ControlKind::GroupBox,
                          platform::IDC_STATIC,
                          "Task",
                          {right + 4, 345, kMaterialWidth - 4, kMaterialHeight - 49}});
    t.controls.push_back({ControlKind::Custom,
                          kIdFirstGrid + GridIndex(TMaterialGrid::Task),
                          "",
                          {right + 10, 362, kMaterialWidth - 10, 640}});
    t.controls.push_back({ControlKind::Static,
                          platform::IDC_STATIC,
                          "Discription:",
                          {right + 10, 645, kMaterialWidth - 10, 660}});
    t.controls.push_back({ControlKind::Edit,
                          kIdDescription,
                          "",
                          {right + 10, 662, kMaterialWidth - 10, kMaterialHeight - 55},
                          platform::WS_VISIBLE | platform::ES_MULTILINE});
    t.controls.push_back({ControlKind::GroupBox,
                          platform::IDC_STATIC,
                          "Materialliste",
                          {4, 311, right - 4, kMaterialHeight - 49}});
    t.controls.push_back({ControlKind::Custom,
                          kIdFirstGrid + GridIndex(TMaterialGrid::Material),
                          "",
                          {10, 328, right - 10, kMaterialHeight - 55}});
    const int panelTop = kMaterialHeight - 45;
    t.controls.push_back({ControlKind::DefPushButton,
                          platform::IDOK,
                          "OK",
                          {1019, panelTop + 10, 1119, panelTop + 35}});
    t.controls.push_back({ControlKind::PushButton,
                          kIdMaterialAbort,
                          "Abbrechen",
                          {1137, panelTop + 10, 1237, panelTop + 35}});
    // The in-place editor of grid cells: hidden until a cell asks for it.
    t.controls.push_back({ControlKind::Edit, kIdSpinEdit, "", {0, 0, 60, 20}, platform::ES_NUMBER});
    return t;
}

// The five input objects get the address of the shared writer_ member, so they must not outlive
// the dialog. Their values are whatever their constructors set until Prepare, Choose or ReadGrids
// changes them.
TDlgAAMaterial::TDlgAAMaterial()
    : TCustomModelessDialog(FormTemplate()),
      materials_(std::make_unique<common::TAAMaterialList>()),
      lift_(std::make_unique<common::TAALift>(&writer_)),
      calculation_(std::make_unique<common::TAACalculation>(&writer_)),
      car_(std::make_unique<common::TAACar>(&writer_)),
      place_(std::make_unique<common::TAAPlace>(&writer_)),
      personal_(std::make_unique<common::TAAPersonal>(&writer_)) {
    // task_ points to the entry just added to tasks_ and is not released separately. The other
    // methods use it without a null check, so it has to stay valid for the dialog's whole life.
    task_ = &tasks_.AddNew();
}

common::TStringGrid& TDlgAAMaterial::Grid(TMaterialGrid grid) {
    return grids_[GridIndex(grid)];
}

// Finds the first row whose caption in column 0 matches exactly, including case and any unit such
// as "[km]", and returns -1 if there is none. The column test keeps a grid that has not been sized
// yet from being read.
int TDlgAAMaterial::RowOf(const common::TStringGrid& grid, std::string_view caption) {
    for (int row = 0; row < grid.RowCount(); ++row) {
        if (grid.ColCount() > 0 && grid.Cell(0, row) == caption) return row;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Filling the grids from the objects and reading them back.

void TDlgAAMaterial::FillCalculationGrid() {
    common::TStringGrid& g = Grid(TMaterialGrid::Calculate);
    const common::TAACalculation& c = *calculation_;
    // Thirteen rows and two columns: row 0 is the header and rows 1 to 12 hold one field each.
    // ReadGrids fetches the fields by these same row numbers, so a row inserted here must be
    // inserted there too.
    common::SetGridSize(g, 13, 2, {110, 115});
    common::SetGridRowString(g, 0, "Name", "Value");
    common::SetGridRowInt(g, 1, "No", c.No);
    common::SetGridRowString(g, 2, "Name", c.Name);
    common::SetGridRowString(g, 3, "Company", c.Company);
    common::SetGridRowString(g, 4, "Company_currency", c.Company_currency);
    common::SetGridRowInt(g, 5, "BasicAvailabilityWeeks", c.BasicAvailabilityWeeks);
    // SelectCell recognises the rows that open the number editor by their caption, so renaming
    // Erection_Factor, Time_decrease, Rent_per_week or Assembly_Wage_per_hour here alone would
    // close that row to editing without any error.
    common::SetGridRowFloat(g, 6, "Erection_Factor", c.Erection_Factor);
    common::SetGridRowFloat(g, 7, "Time_decrease", c.Time_decrease);
    common::SetGridRowFloat(g, 8, "Rent_per_week", c.Rent_per_week);
    common::SetGridRowFloat(g, 9, "Horizontal_time_per_t", c.Horizontal_time_per_t);
    common::SetGridRowFloatDigits(g, 10, "Assembly_Wage_per_hour", c.Assembly_Wage_per_hour, 2);
    common::SetGridRowFloatDigits(g, 11, "Carrier_Wage_per_hour", c.Carrier_Wage_per_hour, 2);
    common::SetGridRowFloat(g, 12, "Daily_working_hours", c.Daily_working_hours);
}

void TDlgAAMaterial::FillPlaceGrid() {
    common::TStringGrid& g = Grid(TMaterialGrid::Place);
    const common::TAAPlace& p = *place_;
    common::SetGridSize(g, 9, 2, {110, 115});
    common::SetGridRowString(g, 0, "Name", "Value");
    common::SetGridRowInt(g, 1, "No", p.No);
    common::SetGridRowString(g, 2, "Name", p.Name);
    common::SetGridRowString(g, 3, "Street", p.Street);
    common::SetGridRowString(g, 4, "Town", p.Town);
    common::SetGridRowString(g, 5, "Zip", p.Zip);
    // The caption with its unit is the key SelectCell compares. This row and the next also decide
    // which transport results light up in the task grid.
    common::SetGridRowFloat(g, 6, "DistanceStreet [km]", p.DistanceStreet);
    common::SetGridRowFloat(g, 7, "AverageSpeed [kmh]", p.AverageSpeed);
    common::SetGridRowFloat(g, 8, "DistanceWalk [m]", p.DistanceWalk);
}

void TDlgAAMaterial::FillPersonalGrid() {
    common::TStringGrid& g = Grid(TMaterialGrid::Personal);
    const common::TAAPersonal& p = *personal_;
    common::SetGridSize(g, 7, 2, {110, 115});
    common::SetGridRowString(g, 0, "Name", "Value");
    common::SetGridRowInt(g, 1, "No", p.No);
    common::SetGridRowString(g, 2, "Name", p.Name);
    common::SetGridRowString(g, 3, "GroupLeader", p.GroupLeader);
    common::SetGridRowInt(g, 4, "AssemblyPersons", p.AssemblyPersons);
    common::SetGridRowInt(g, 5, "CarrierPersons", p.CarrierPersons);
    common::SetGridRowInt(g, 6, "LiftPersons", p.LiftPersons);
}

// Rows 3 to 11, from Rail_erection_time to Max_using [m], form the block that SelectCell opens for
// editing by looking up its first and last caption. A field added between them becomes editable,
// one added outside does not.
void TDlgAAMaterial::FillLiftGrid() {
    common::TStringGrid& g = Grid(TMaterialGrid::Lift);
    const common::TAALift& l = *lift_;
    common::SetGridSize(g, 12, 2, {110, 115});
    common::SetGridRowString(g, 0, "Name", "Value");
    common::SetGridRowInt(g, 1, "No", l.No);
    common::SetGridRowString(g, 2, "Name", l.Name);
    common::SetGridRowFloat(g, 3, "Rail_erection_time", l.Rail_erection_time);
    common::SetGridRowInt(g, 4, "Average_capacity [kg]", l.Average_capacity_in_kg);
    common::SetGridRowFloat(g, 5, "Lift_erection_time", l.Lift_erection_time);
    common::SetGridRowFloat(g, 6, "Carriage_loading_time", l.Carriage_loading_time);
    common::SetGridRowInt(g, 7, "Lift_persons", l.Lift_persons);
    common::SetGridRowFloat(g, 8, "Rail_length", l.Rail_length);
    common::SetGridRowInt(g, 9, "Speed [m/min]", l.Speed_in_m_per_min);
    common::SetGridRowInt(g, 10, "Decel [m/min/level]", l.Deceleration_per_level);
    common::SetGridRowInt(g, 11, "Max_using [m]", l.Max_using_height_in_m);
}

void TDlgAAMaterial::FillCarGrid() {
    common::TStringGrid& g = Grid(TMaterialGrid::Cars);
    const common::TAACar& c = *car_;
    common::SetGridSize(g, 6, 2, {110, 115});
    common::SetGridRowString(g, 0, "Name", "Value");
    common::SetGridRowInt(g, 1, "No", c.No);
    common::SetGridRowString(g, 2, "Name", c.Name);
    common::SetGridRowFloatDigits(g, 3, "transport_price_per_t_km", c.transport_price_per_t_km, 2);
    common::SetGridRowFloat(g, 4, "loading_time_per_t", c.loading_time_per_t);
    common::SetGridRowFloat(g, 5, "average_capacity_in_t", c.average_capacity_in_t);
}

// Shows the computed task. CellColor looks up TimeLift, PriceTransport and TimeTransport by
// caption in this grid, so those texts must match in both places. The description is not a grid
// row but goes to the separate edit field, if that control exists.
void TDlgAAMaterial::FillTaskGrid() {
    common::TStringGrid& g = Grid(TMaterialGrid::Task);
    const common::TAATask& t = *task_;
    common::SetGridSize(g, 13, 2, {110, 125});
    common::SetGridRowString(g, 0, "Name", "Value");
    common::SetGridRowString(g, 1, "Name", t.Name);
    common::SetGridRowString(g, 2, "ShortDescription", t.ShortDescription);
    common::SetGridRowDate(g, 3, "TaskTime", t.TaskTime);
    common::SetGridRowFloat(g, 4, "Weight", t.Weight);
    common::SetGridRowFloatDigits(g, 5, "PriceArticle", t.PriceArticle, 2);
    common::SetGridRowTime(g, 6, "TimeHandling", t.TimeHandling);
    common::SetGridRowTime(g, 7, "TimeLift", t.TimeLift);
    common::SetGridRowFloatDigits(g, 8, "PriceRent", t.PriceRent, 2);
    common::SetGridRowString(g, 9, "LiftName", t.LiftName);
    common::SetGridRowString(g, 10, "LKWName", t.LKWName);
    common::SetGridRowFloatDigits(g, 11, "PriceTransport", t.PriceTransport, 2);
    common::SetGridRowTime(g, 12, "TimeTransport", t.TimeTransport);
    if (platform::Control* memo = GetDlgItem(kIdDescription)) memo->SetWindowText(t.Description);
}

void TDlgAAMaterial::FillMaterialGrid() {
    common::TStringGrid& g = Grid(TMaterialGrid::Material);
    g.SetColCount(12);
    // One row more than there are materials, for the header; an empty list leaves the header
    // alone. Setting the count on each fill also drops the rows of a longer earlier result.
    g.SetRowCount(materials_->Count() + 1);
    for (int c = 0; c < 12; ++c) g.SetColWidth(c, 100);
    const char* header[12] = {"No",      "ManufactNo", "SystemNo",     "ArticelNo",
                              "Articel", "Count",      "MinHeight",    "MaxHeight",
                              "Price",   "Weight",     "TimeHandling", "TimeLift"};
    // Column positions carry meaning elsewhere: CellAlignment sets column 4 to the left as text,
    // and CellColor highlights column 11 as the lift time.
    for (int c = 0; c < 12; ++c) g.SetCell(c, 0, header[c]);
    for (int i = 0; i < materials_->Count(); ++i) {
        const common::TAAMaterial& m = (*materials_)[i];
        const int row = i + 1;
        // The number shown is the position in the list, starting at 1, and not an id of the
        // material.
        g.SetCell(0, row, std::to_string(row));
        g.SetCell(1, row, std::to_string(m.ManufactNo));
        g.SetCell(2, row, std::to_string(m.SystemNo));
        g.SetCell(3, row, m.ArticelNo);
        g.SetCell(4, row, m.Article);
        g.SetCell(5, row, std::to_string(m.Count));
        g.SetCell(6, row, platform::DelphiFormat("%.2f", {m.MinHeight}));
        g.SetCell(7, row, platform::DelphiFormat("%.2f", {m.MaxHeight}));
        g.SetCell(8, row, platform::DelphiFormat("%.2f", {m.PriceArticle}));
        g.SetCell(9, row, platform::DelphiFormat("%.3f", {m.Weight}));
        g.SetCell(10, row, TimeOfDayText(m.TimeHandling));
        g.SetCell(11, row, TimeOfDayText(m.TimeLift));
    }
}

// Takes the cell texts back into the objects, using the row numbers the Fill methods wrote. An
// object changed in memory must therefore be shown in its grid before this runs, or the old text
// overwrites the change. The material grid is not read, since its rows come from the calculation
// alone. The task values read here last only when OnOK calls; in Recalculate, FillTask replaces
// them straight afterwards.
void TDlgAAMaterial::ReadGrids() {
    common::TAATask& t = *task_;
    {
        common::TStringGrid& g = Grid(TMaterialGrid::Task);
        common::GetGridRowString(g, 1, t.Name);
        common::GetGridRowString(g, 2, t.ShortDescription);
        common::GetGridRowDate(g, 3, t.TaskTime);
        common::GetGridRowFloat(g, 4, t.Weight);
        common::GetGridRowFloat(g, 5, t.PriceArticle);
        common::GetGridRowTime(g, 6, t.TimeHandling);
        common::GetGridRowTime(g, 7, t.TimeLift);
        common::GetGridRowFloat(g, 8, t.PriceRent);
        common::GetGridRowString(g, 9, t.LiftName);
        common::GetGridRowString(g, 10, t.LKWName);
        common::GetGridRowFloat(g, 11, t.PriceTransport);
        common::GetGridRowTime(g, 12, t.TimeTransport);
        if (const platform::Control* memo = GetDlgItem(kIdDescription)) {
            t.Description = memo->GetWindowText();
        }
    }
    {
        common::TStringGrid& g = Grid(TMaterialGrid::Lift);
        common::TAALift& l = *lift_;
        common::GetGridRowInt(g, 1, l.No);
        common::GetGridRowString(g, 2, l.Name);
        common::GetGridRowFloat(g, 3, l.Rail_erection_time);
        common::GetGridRowInt(g, 4, l.Average_capacity_in_kg);
        common::GetGridRowFloat(g, 5, l.Lift_erection_time);
        common::GetGridRowFloat(g, 6, l.Carriage_loading_time);
        common::GetGridRowInt(g, 7, l.Lift_persons);
        common::GetGridRowFloat(g, 8, l.Rail_length);
        common::GetGridRowInt(g, 9, l.Speed_in_m_per_min);
        common::GetGridRowInt(g, 10, l.Deceleration_per_level);
        common::GetGridRowInt(g, 11, l.Max_using_height_in_m);
    }
    {
        common::TStringGrid& g = Grid(TMaterialGrid::Calculate);
        common::TAACalculation& c = *calculation_;
        common::GetGridRowInt(g, 1, c.No);
        common::GetGridRowString(g, 2, c.Name);
        common::GetGridRowString(g, 3, c.Company);
        // The text goes through a local copy, because the object keeps just the part
        // FirstCharacter returns. An empty cell leaves the previous currency in place.
        std::string currency = c.Company_currency;
        common::GetGridRowString(g, 4, currency);
        if (!currency.empty()) c.Company_currency = common::FirstCharacter(currency);
        common::GetGridRowInt(g, 5, c.BasicAvailabilityWeeks);
        common::GetGridRowFloat(g, 6, c.Erection_Factor);
        common::GetGridRowFloat(g, 7, c.Time_decrease);
        common::GetGridRowFloat(g, 8, c.Rent_per_week);
        common::GetGridRowFloat(g, 9, c.Horizontal_time_per_t);
        common::GetGridRowFloat(g, 10, c.Assembly_Wage_per_hour);
        common::GetGridRowFloat(g, 11, c.Carrier_Wage_per_hour);
        common::GetGridRowFloat(g, 12, c.Daily_working_hours);
    }
    {
        common::TStringGrid& g = Grid(TMaterialGrid::Cars);
        common::TAACar& c = *car_;
        common::GetGridRowInt(g, 1, c.No);
        common::GetGridRowString(g, 2, c.Name);
        common::GetGridRowFloat(g, 3, c.transport_price_per_t_km);
        common::GetGridRowFloat(g, 4, c.loading_time_per_t);
        common::GetGridRowFloat(g, 5, c.average_capacity_in_t);
    }
    {
        common::TStringGrid& g = Grid(TMaterialGrid::Place);
        common::TAAPlace& p = *place_;
        common::GetGridRowInt(g, 1, p.No);
        common::GetGridRowString(g, 2, p.Name);
        common::GetGridRowString(g, 3, p.Street);
        common::GetGridRowString(g, 4, p.Town);
        common::GetGridRowString(g, 5, p.Zip);
        common::GetGridRowFloat(g, 6, p.DistanceStreet);
        common::GetGridRowFloat(g, 7, p.AverageSpeed);
        common::GetGridRowFloat(g, 8, p.DistanceWalk);
    }
    {
        common::TStringGrid& g = Grid(TMaterialGrid::Personal);
        common::TAAPersonal& p = *personal_;
        common::GetGridRowInt(g, 1, p.No);
        common::GetGridRowString(g, 2, p.Name);
        common::GetGridRowString(g, 3, p.GroupLeader);
        common::GetGridRowInt(g, 4, p.AssemblyPersons);
        common::GetGridRowInt(g, 5, p.CarrierPersons);
        common::GetGridRowInt(g, 6, p.LiftPersons);
    }
}

// ---------------------------------------------------------------------------

void TDlgAAMaterial::Calculate() {
    materials_ = std::make_unique<common::TAAMaterialList>();
    materials_->Calculate(platform::NormalizeSeparators(DataBaseNameStatic),
                          platform::NormalizeSeparators(DataBaseNameDynamic), ProjectID, TaskID,
                          ScaffoldID, *calculation_, *personal_, *lift_);
}

void TDlgAAMaterial::FillTask() {
    // Checked before the task is touched, so a calculation without result leaves the previous task
    // values as they were. The exception also skips the refilling of the result grids in
    // Recalculate.
    if (materials_->Count() < 1) {
        throw std::out_of_range("List index out of bounds (0): the calculation gave no material");
    }
    // The ids and the status come from the first material and stand for the whole task, while
    // price, weight and times below are totals asked from the list.
    const common::TAAMaterial& first = (*materials_)[0];
    common::TAATask& t = *task_;
    t.MaterialID = first.MaterialID;
    t.Status = first.Status;
    t.ManufactNo = first.ManufactNo;
    t.SystemNo = first.SystemNo;
    t.ServiceNo = first.ServiceNo;
    t.ProjectID = ProjectID;
    t.TaskID = TaskID;
    t.TaskTime = platform::Clock::Now();
    // Name and short description start as the status number in text form, so a status of 3 gives
    // "3" for both. Text typed into these rows is replaced again by each recalculation.
    t.Name = std::to_string(first.Status);
    t.ShortDescription = std::to_string(first.Status);
    t.Description.clear();
    t.PriceArticle = materials_->PriceArticle();
    t.Weight = materials_->Weight();
    t.TimeHandling = materials_->TimeHandling();
    t.TimeLift = materials_->TimeLift();
    // Rent_per_week works as a factor on the article price: 2000 with a factor of 0.02 gives 40.
    t.PriceRent = t.PriceArticle * calculation_->Rent_per_week;
    t.LiftName = lift_->Name;
    t.LKWName = car_->Name;
    t.PriceTransport = place_->DistanceStreet * car_->transport_price_per_t_km;
    // Kilometres divided by kilometres per hour give hours, and 3600 turns them into seconds: 30
    // km at 60 km/h are 0.5 hours, or 1800. The test also prevents a division by zero.
    t.TimeTransport = place_->AverageSpeed != 0
                          ? place_->DistanceStreet / place_->AverageSpeed * 3600
                          : 0;  // a depot without speed gives no transport time
}

// Loads the five choice lists and makes the first calculation. The database names and the ids must
// be set before this is called. The order matters: the lift has to be assigned before Calculate
// uses it, and FillTask needs the finished material list before the task grid can show anything.
void TDlgAAMaterial::Prepare() {
    FDoHighlight = TDoHighlight::dhNone;
    const std::string staticDb = platform::NormalizeSeparators(DataBaseNameStatic);
    lifts_.LoadFromDatabase(staticDb);
    calculations_.LoadFromDatabase(staticDb);
    cars_.LoadFromDatabase(staticDb);
    places_.LoadFromDatabase(staticDb);
    personals_.LoadFromDatabase(staticDb);
    // The starting lift is the entry at index 1, the second one, so fewer than two entries cannot
    // work. The check turns this into a readable error before the list is indexed.
    if (lifts_.Count() < 2) {
        throw std::out_of_range("List index out of bounds (1): the hoist list has " +
                                std::to_string(lifts_.Count()) + " entries");
    }
    // Only the lift gets a starting entry from its list. Calculation, car, personnel and place
    // keep their constructed values until the user picks an entry or edits a cell.
    lift_->Assign(lifts_[1]);
    Calculate();
    FillTask();
    FillMaterialGrid();
    FillTaskGrid();
    FillLiftGrid();
    FillCalculationGrid();
    FillCarGrid();
    FillPersonalGrid();
    FillPlaceGrid();
}

// Puts the entry names into the drop-down lists. Choose later uses the selected position directly
// as an index into the same list, so the boxes must keep the order in which ForEach delivers the
// entries; sorting them would pick the wrong object.
void TDlgAAMaterial::FillChoices() {
    auto fill = [&](int id, const auto& list) {
        platform::Control* box = GetDlgItem(id);
        if (!box) return;
        box->ResetContent();
        list.ForEach([&](const auto& item) { box->AddString(item.Name); });
        box->SetCurSel(-1);  // none is preselected
    };
    fill(kIdLifts, lifts_);
    fill(kIdCalculationList, calculations_);
    fill(kIdCarList, cars_);
    fill(kIdPersonalList, personals_);
    fill(kIdPlaceList, places_);
    // Same order as the groups in FormTemplate, not the order of the fill calls above, because g
    // selects both the count and the button.
    const int counts[5] = {calculations_.Count(), places_.Count(), personals_.Count(),
                           lifts_.Count(), cars_.Count()};
    for (int g = 0; g < 5; ++g) {
        // Offset 1 within a group is Entfernen. It is enabled from two entries upwards, so a list
        // with one entry or none has it greyed out.
        if (platform::Control* remove = GetDlgItem(kIdFirstGroupButton + 3 * g + 1)) {
            remove->EnableWindow(counts[g] > 1);
        }
    }
}

// The base class goes first and its result is passed on. Prepare filled the task before the window
// opened, so the description is written to the edit field here, when the dialog is being set up.
// The cell editor stays hidden until SelectCell places it.
bool TDlgAAMaterial::OnInitDialog() {
    const bool result = TCustomModelessDialog::OnInitDialog();
    FillChoices();
    if (platform::Control* memo = GetDlgItem(kIdDescription))
        memo->SetWindowText(task_->Description);
    if (platform::Control* spin = GetDlgItem(kIdSpinEdit)) spin->ShowWindow(false);
    return result;
}

// Returns true only if the dialog was closed with OK. Prepare comes before the display check, so
// bad data is reported even on a machine without a display.
bool TDlgAAMaterial::Execute() {
    Prepare();
    // Nobody could answer without a display: a clear error.
    common::RequireForms("OpenMaterialCalculation");
    return ShowModal() == platform::IDOK;
}

// Reading comes first, so that values typed into the input grids take part in the calculation.
// Only the two result grids are refilled; the input grids already hold the text that was just
// read. If a step throws, the result grids keep showing the previous figures.
void TDlgAAMaterial::Recalculate() {
    ReadGrids();
    Calculate();
    FillTask();
    FillMaterialGrid();
    FillTaskGrid();
}

// Copies the chosen list entry into the working object and recalculates. The grid is refilled
// before Recalculate because that begins with ReadGrids, which would otherwise write the old cell
// texts over the entry just assigned. A negative index means nothing is selected, and the two
// result grids have no choice list.
void TDlgAAMaterial::Choose(TMaterialGrid grid, int index) {
    if (index < 0) return;
    switch (grid) {
        case TMaterialGrid::Lift:
            lift_->Assign(lifts_[index]);
            FillLiftGrid();
            break;
        case TMaterialGrid::Calculate:
            calculation_->Assign(calculations_[index]);
            FillCalculationGrid();
            break;
        case TMaterialGrid::Cars:
            car_->Assign(cars_[index]);
            FillCarGrid();
            break;
        case TMaterialGrid::Personal:
            personal_->Assign(personals_[index]);
            FillPersonalGrid();
            break;
        case TMaterialGrid::Place:
            place_->Assign(places_[index]);
            FillPlaceGrid();
            break;
        default:
            return;
    }
    Recalculate();
}

// Handles a click on an input cell in two independent ways: it sets which result cells CellColor
// marks, and it may open the number editor over the cell. Clicking the name column clears the
// mark, while a click in a result grid returns earlier and keeps it.
void TDlgAAMaterial::SelectCell(TMaterialGrid grid, int col, int row) {
    if (grid == TMaterialGrid::Task || grid == TMaterialGrid::Material) return;
    FDoHighlight = TDoHighlight::dhNone;
    if (col != 1) return;
    const common::TStringGrid& g = Grid(grid);
    if (row < 0 || row >= g.RowCount()) return;
    // The decision rests on the caption and not on the row number. The header row has the caption
    // "Name", which matches none of the editable names, so it opens no editor.
    const std::string caption = g.Cell(0, row);
    bool spin = false;
    switch (grid) {
        case TMaterialGrid::Calculate:
            spin = caption == "Erection_Factor" || caption == "Time_decrease" ||
                   caption == "Rent_per_week" || caption == "Assembly_Wage_per_hour";
            break;
        case TMaterialGrid::Place:
            if (caption == "DistanceStreet [km]") FDoHighlight = TDoHighlight::dhPlaceDistance;
            if (caption == "AverageSpeed [kmh]") FDoHighlight = TDoHighlight::dhPlaceAverageSpeed;
            // In the place grid the marked rows and the editable rows are the same two, so the
            // highlight just set answers both questions.
            spin = FDoHighlight != TDoHighlight::dhNone;
            break;
        case TMaterialGrid::Personal:
            spin = caption == "AssemblyPersons" || caption == "CarrierPersons" ||
                   caption == "LiftPersons";
            break;
        case TMaterialGrid::Lift: {
            const int first = RowOf(g, "Rail_erection_time");
            const int last = RowOf(g, "Max_using [m]");
            // Editable is the block between the two captions, rows 3 to 11 at present. The test on
            // first covers a grid that has not been filled, where RowOf returns -1.
            spin = first >= 0 && row >= first && row <= last;
            if (caption == "Lift_persons") FDoHighlight = TDoHighlight::dhLift_persons;
            if (caption == "Speed [m/min]") FDoHighlight = TDoHighlight::dhSpeed_in_m_min;
            if (caption == "Decel [m/min/level]")
                FDoHighlight = TDoHighlight::dhDeceleration_per_level;
            break;
        }
        case TMaterialGrid::Cars:
            spin = caption == "average_capacity_in_t";
            // This row marks dependent results but opens no editor; in the car grid only
            // average_capacity_in_t does that.
            if (caption == "transport_price_per_t_km") {
                FDoHighlight = TDoHighlight::dhCar_transport_price_per_t_km;
            }
            break;
        default:
            break;
    }
    if (!spin) return;
    // The target cell is recorded before the editor is filled and shown, so that a change or focus
    // notification from the editor already finds the right cell in SpinChange or SpinExit.
    spinGrid_ = grid;
    editCol_ = col;
    editRow_ = row;
    if (platform::Control* editor = GetDlgItem(kIdSpinEdit)) {
        // Over the cell, grown by a pixel on every side.
        if (const platform::Control* box = GetDlgItem(kIdFirstGrid + GridIndex(grid))) {
            // CellRect counts from the grid's own corner, so the control's position is added. For
            // row 3 of the lift grid the cell is 110 to 225 across and 54 to 72 down, which makes
            // the editor span 109 to 226 and 53 to 73 from that corner.
            const common::GridRect cell = CellRect(grid, col, row);
            const platform::Rect at = box->GetWindowRect();
            editor->MoveWindow({at.left + cell.left - 1, at.top + cell.top - 1,
                                at.left + cell.right + 1, at.top + cell.bottom + 1},
                               true);
        }
        editor->SetWindowText(g.Cell(col, row));
        editor->ShowWindow(true);
        GotoDlgCtrl(editor);
    }
}

// Writes the edited number into its cell and recalculates at once, so the results follow the
// typing. Without an open cell it does nothing. Values are held between 0 and 1000: 1200 is stored
// as 1000.
void TDlgAAMaterial::SpinChange(int value) {
    if (!spinGrid_) return;
    value = std::clamp(value, 0, 1000);
    Grid(*spinGrid_).SetCell(editCol_, editRow_, std::to_string(value));
    Recalculate();
}

// Ends the editing: stores the final number, hides the editor and forgets the cell. Text that is
// not a whole number, or a missing editor, counts as 0. No calculation follows here, as SpinChange
// does that while the text changes. Clearing spinGrid_ makes later calls of both methods do
// nothing until SelectCell opens another cell.
void TDlgAAMaterial::SpinExit() {
    if (!spinGrid_) return;
    platform::Control* editor = GetDlgItem(kIdSpinEdit);
    const auto value = editor ? platform::ParseInt(editor->GetWindowText()) : std::nullopt;
    Grid(*spinGrid_)
        .SetCell(editCol_, editRow_,
                 std::to_string(std::clamp<int64_t>(value.value_or(0), 0, 1000)));
    if (editor) editor->ShowWindow(false);
    spinGrid_.reset();
}

// Marks the results that belong to the input selected last, as recorded in FDoHighlight. No value
// means the cell keeps the normal background. A caption that RowOf cannot find gives -1, which no
// drawn row equals, so nothing is marked then.
std::optional<TColor> TDlgAAMaterial::CellColor(TMaterialGrid grid, int col, int row) const {
    const auto is = [&](std::initializer_list<TDoHighlight> set) {
        return std::find(set.begin(), set.end(), FDoHighlight) != set.end();
    };
    const bool liftTime =
        is({TDoHighlight::dhSpeed_in_m_min, TDoHighlight::dhDeceleration_per_level,
            TDoHighlight::dhLift_persons});
    if (grid == TMaterialGrid::Task && col == 1) {
        const common::TStringGrid& g = grids_[GridIndex(TMaterialGrid::Task)];
        if (row == RowOf(g, "TimeLift") && liftTime) return clLime;
        if (row == RowOf(g, "PriceTransport") &&
            is({TDoHighlight::dhPlaceDistance, TDoHighlight::dhCar_transport_price_per_t_km})) {
            return clLime;
        }
        if (row == RowOf(g, "TimeTransport") &&
            is({TDoHighlight::dhPlaceDistance, TDoHighlight::dhPlaceAverageSpeed,
                TDoHighlight::dhCar_transport_price_per_t_km})) {
            return clLime;
        }
    }
    // Column 11 holds the lift time of each material; row 0 is its header and stays unmarked.
    if (grid == TMaterialGrid::Material && col == 11 && row > 0 && liftTime) return clLime;
    return std::nullopt;
}

// In the material grid the headers are centred, the article name in column 4 stands left and the
// other columns stand right like numbers. The name and value grids are left-aligned throughout.
common::GridAlignment TDlgAAMaterial::CellAlignment(TMaterialGrid grid, int col, int row) const {
    if (grid == TMaterialGrid::Material) {
        if (row == 0) return common::GridAlignment::Center;
        return col == 4 ? common::GridAlignment::Left : common::GridAlignment::Right;
    }
    return common::GridAlignment::Left;
}

namespace {

// Drawing, hit testing and the placing of the editor share this height through CellRect and
// CellAt; a different value in one of them would send clicks to the wrong row.
constexpr int kGridRowHeight = 18;
constexpr TColor kWindowColor = clWhite;
constexpr TColor kGridLineColor = Rgb(192, 192, 192);

// Grid cells drawn into a control's paint description.
class ControlGridCanvas final : public common::GridCanvas {
public:
    explicit ControlGridCanvas(platform::ControlPaint& paint) : paint_(paint) {}
    TColor brush = kWindowColor;
    void FillVerticalGradient(common::GridRect r, uint32_t top, uint32_t bottom) override {
        paint_.FillGradient(ToRect(r), top, bottom);
    }
    void FillRect(common::GridRect r) override { paint_.FillRect(ToRect(r), brush); }
    void DrawText(common::GridRect r, std::string_view text, common::GridAlignment alignment,
                  bool wordBreak) override {
        const platform::PaintAlign align =
            alignment == common::GridAlignment::Right    ? platform::PaintAlign::Right
            : alignment == common::GridAlignment::Center ? platform::PaintAlign::Center
                                                         : platform::PaintAlign::Left;
        paint_.Text(ToRect(r), text, clBlack, align, wordBreak);
    }

private:
    static platform::Rect ToRect(common::GridRect r) { return {r.left, r.top, r.right, r.bottom}; }
    platform::ControlPaint& paint_;
};

// Reverses the id formula kIdFirstGrid plus index and returns nothing for other controls. The
// upper bound assumes that Material is the last enumerator; a grid added after it would be ignored
// here.
std::optional<TMaterialGrid> GridOfControl(int id) {
    const int index = id - kIdFirstGrid;
    if (index < 0 || index > GridIndex(TMaterialGrid::Material)) return std::nullopt;
    return static_cast<TMaterialGrid>(index);
}

}  // namespace

// Position of a cell relative to the control, found by adding the widths of the columns before it.
// A column outside the grid gives a rectangle of width 0 at the left or right edge. With widths of
// 110 and 115, column 1 in row 3 gives 110, 54, 225, 72.
common::GridRect TDlgAAMaterial::CellRect(TMaterialGrid grid, int col, int row) const {
    const common::TStringGrid& g = grids_[GridIndex(grid)];
    int left = 0;
    for (int c = 0; c < col && c < g.ColCount(); ++c) left += g.ColWidth(c);
    const int width = col >= 0 && col < g.ColCount() ? g.ColWidth(col) : 0;
    return {left, row * kGridRowHeight, left + width, (row + 1) * kGridRowHeight};
}

std::optional<std::pair<int, int>> TDlgAAMaterial::CellAt(TMaterialGrid grid,
                                                          platform::Point p) const {
    const common::TStringGrid& g = grids_[GridIndex(grid)];
    // Negative values are turned away first, because integer division rounds towards zero and
    // would place a y of -5 in row 0.
    if (p.x < 0 || p.y < 0) return std::nullopt;
    const int row = p.y / kGridRowHeight;
    if (row >= g.RowCount()) return std::nullopt;
    // The step adds the width of the current column before moving to the next; the other way round
    // would skip a width. At x 150 with widths 110 and 115, column 0 ends at 110 and fails, column
    // 1 ends at 225 and is returned.
    for (int col = 0, left = 0; col < g.ColCount(); left += g.ColWidth(col), ++col) {
        if (p.x < left + g.ColWidth(col)) return std::pair{col, row};
    }
    return std::nullopt;
}

// Draws one of the grids completely and ignores controls that are none. The background is filled
// first, so the area beside and below the cells is covered as well.
void TDlgAAMaterial::OnDrawControl(platform::Control& control, platform::ControlPaint& paint) {
    const auto grid = GridOfControl(control.GetDlgCtrlID());
    if (!grid) return;
    const common::TStringGrid& g = grids_[GridIndex(*grid)];
    const platform::Rect client = control.GetClientRect();
    paint.FillRect(client, kWindowColor);
    ControlGridCanvas canvas(paint);
    // From the bottom up: a text's descenders reach into the row below,
    // which is then painted already.
    const int shown = std::min(g.RowCount(), client.bottom / kGridRowHeight + 1);
    for (int row = shown - 1; row >= 0; --row) {
        for (int col = 0; col < g.ColCount(); ++col) {
            const common::GridRect cell = CellRect(*grid, col, row);
            // Columns run from left to right, so once one starts beyond the visible area the rest
            // of the row does too.
            if (cell.left >= client.right) break;
            // One pixel of grid line on the right and at the bottom.
            paint.FillRect({cell.left, cell.top, cell.right, cell.bottom}, kGridLineColor);
            // Set before the cell is drawn, because the canvas fills with whatever brush it holds
            // at that moment, which would be the previous cell's colour. The cell is drawn one
            // pixel smaller, leaving the line colour visible.
            canvas.brush = CellColor(*grid, col, row).value_or(kWindowColor);
            common::DrawGridCell(g, canvas, {cell.left, cell.top, cell.right - 1, cell.bottom - 1},
                                 col, row, CellAlignment(*grid, col, row), false,
                                 row == 0 || col == 0);
        }
    }
}

// Asks for a redraw without erasing first; OnDrawControl paints the whole client area itself, so
// erasing would only add flicker.
void TDlgAAMaterial::RepaintGrids() {
    for (int index = 0; index <= GridIndex(TMaterialGrid::Material); ++index) {
        if (platform::Control* control = GetDlgItem(kIdFirstGrid + index))
            control->Invalidate(false);
    }
}

// Takes over the last cell texts and the description before closing. There is no recalculation
// here, so text typed into the task grid reaches the task object unchanged.
void TDlgAAMaterial::OnOK() {
    ReadGrids();
    EndDialog(platform::IDOK);
}

// Sends each control event to the method that handles it; events not handled here go to the base
// class. An exception from a handler is logged and the dialog stays open, for example when
// FillTask finds no material.
void TDlgAAMaterial::OnControlNotify(int id, unsigned code) {
    try {
        const std::pair<int, TMaterialGrid> choices[] = {
            {kIdLifts, TMaterialGrid::Lift},
            {kIdCalculationList, TMaterialGrid::Calculate},
            {kIdCarList, TMaterialGrid::Cars},
            {kIdPersonalList, TMaterialGrid::Personal},
            {kIdPlaceList, TMaterialGrid::Place}};
        for (const auto& [choiceId, grid] : choices) {
            if (id == choiceId && code == platform::CBN_SELCHANGE) {
                // The event comes from this very control, so GetDlgItem is used without a null
                // check.
                Choose(grid, GetDlgItem(id)->GetCurSel());
                return;
            }
        }
        if (id == kIdCalculate && code == platform::BN_CLICKED) {
            Recalculate();
            return;
        }
        if (id == kIdMaterialAbort && code == platform::BN_CLICKED) {
            // Closes with a result other than IDOK, so Execute returns false, and the grids are
            // not read back.
            EndDialog(platform::IDABORT);
            return;
        }
        if (id == kIdSpinEdit && code == platform::EN_CHANGE) {
            const auto value = platform::ParseInt(GetDlgItem(id)->GetWindowText());
            // The range is applied while the number still has 64 bits: 5000000000 becomes 1000,
            // whereas converting first could turn it into an unrelated int. Text without a valid
            // number counts as 0.
            SpinChange(static_cast<int>(std::clamp<int64_t>(value.value_or(0), 0, 1000)));
            return;
        }
        if (id == kIdSpinEdit && code == platform::EN_KILLFOCUS) {
            SpinExit();
            return;
        }
        if (id >= kIdFirstGroupButton && id < kIdFirstGroupButton + 15) return;  // no action
        if (const auto grid = GridOfControl(id); grid && code == platform::NM_CLICK) {
            // A click beside or below the cells selects nothing. The grids are repainted in either
            // case, because a new mark may colour cells in a grid other than the one clicked.
            if (const auto cell = CellAt(*grid, GetDlgItem(id)->ClickPoint()))
                SelectCell(*grid, cell->first, cell->second);
            RepaintGrids();
            return;
        }
        TCustomModelessDialog::OnControlNotify(id, code);
        RepaintGrids();
    } catch (const std::exception& e) {  // nothing escapes into the window backend
        common::TheDebugOutput().SendError("DlgAAMaterial: %s", {std::string(e.what())});
    }
}

// ---------------------------------------------------------------------------

std::string CalcMaterialList(std::string_view staticDb, std::string_view pollingXml,
                             std::string_view pollingFrs, std::string_view fieldsJson) {
    const auto list = GenerateMaterialList(staticDb, pollingXml, pollingFrs, fieldsJson);
    return list->ToJson().dump(-1, ' ', false, common::Json::error_handler_t::replace);
}

// Writes the list to csvFile and returns the fixed text "OK". A missing input file does not show
// in the return value but leaves as an exception. Unlike the inputs, the target path is not
// checked beforehand.
std::string CalcMaterialListCSV(std::string_view staticDb, std::string_view pollingXml,
                                std::string_view pollingFrs, std::string_view fieldsJson,
                                std::string_view csvFile) {
    const auto list = GenerateMaterialList(staticDb, pollingXml, pollingFrs, fieldsJson);
    list->SaveToCSV(platform::NormalizeSeparators(csvFile));
    return "OK";
}

// Opens the dialog and returns once it is closed. The answer is "OK" whether the user confirmed or
// aborted, since the result of Execute is not passed on; errors from Prepare or the display check
// leave as exceptions.
std::string OpenMaterialCalculation(std::string_view dynamicDb, std::string_view staticDb,
                                    std::string_view projectId, std::string_view taskId,
                                    std::string_view scaffoldId) {
    const common::TraceMethod trace("OpenMaterialCalculation");
    common::ShowForms();  // placed over the host's window when it is on the screen
    auto dialog = std::make_unique<TDlgAAMaterial>();
    dialog->LoadWindowPosition(Library().hostWindow, common::ResourceRegistryPath());
    // These five values must be in place before Execute, because Prepare loads from the static
    // database and calculates with the ids right at its start.
    dialog->DataBaseNameDynamic = std::string(dynamicDb);
    dialog->DataBaseNameStatic = std::string(staticDb);
    dialog->ProjectID = std::string(projectId);
    dialog->TaskID = std::string(taskId);
    dialog->ScaffoldID = std::string(scaffoldId);
    dialog->Execute();
    return "OK";
}

}  // namespace oskel
