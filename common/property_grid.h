// Two-column property grids of the libraries' dialogs (column 0 the caption,
// column 1 the value), kept as a toolkit-free model: the dialogs of the UI
// layer show a TStringGrid and draw its cells through a GridCanvas.  Numbers,
// dates and times in these cells follow the user's format
// (LocalFormatSettings), not the fixed file format.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/datetime.h"
#include "platform/base/format_settings.h"

namespace common {

class TStringGrid {
public:
    int RowCount() const { return rowCount_; }
    int ColCount() const { return colCount_; }
    // Shrinking drops the cells outside; growing adds empty ones.
    void SetRowCount(int rows);
    void SetColCount(int cols);
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);

    // Throws common::Exception for a cell outside the grid.
    const std::string& Cell(int col, int row) const;
    void SetCell(int col, int row, std::string_view text);

    // Colours as 0x00BBGGRR; fixed cells fade from FixedColor to
    // GradientEndColor from top to bottom.
    uint32_t FixedColor = 0x00F0F0F0;
    uint32_t GradientEndColor = 0x00FFFFFF;

private:
    size_t Index(int col, int row) const;

    int rowCount_ = 0;
    int colCount_ = 0;
    std::vector<int> widths_;
    std::vector<std::string> cells_;  // row after row
};

struct GridRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const GridRect&) const = default;
};

enum class GridAlignment { Left = 0, Right = 1, Center = 2 };

// What owner drawing of a cell needs of a toolkit.
class GridCanvas {
public:
    virtual ~GridCanvas() = default;
    virtual void FillVerticalGradient(GridRect rect, uint32_t top, uint32_t bottom) = 0;
    // With the current brush.
    virtual void FillRect(GridRect rect) = 0;
    // Transparent background.
    virtual void DrawText(GridRect rect, std::string_view text, GridAlignment alignment,
                          bool wordBreak) = 0;
};

void SetGridSize(TStringGrid& grid, int rowCount, int colCount, std::initializer_list<int> widths);

// Fixed cells get the gradient, others the brush; then the text goes into the
// rectangle shrunk by 2 on every side.
void DrawGridCell(const TStringGrid& grid, GridCanvas& canvas, GridRect rect, int col, int row,
                  GridAlignment alignment, bool wordBreak, bool fixedCell);

// Column 0 := caption, column 1 := the value as text.
void SetGridRowString(TStringGrid& grid, int row, std::string_view caption, std::string_view value);
void SetGridRowChar(TStringGrid& grid, int row, std::string_view caption, char value);
void SetGridRowInt(TStringGrid& grid, int row, std::string_view caption, int32_t value);
// The shortest form (15 significant digits).
void SetGridRowFloat(TStringGrid& grid, int row, std::string_view caption, double value);
void SetGridRowFloatDigits(TStringGrid& grid, int row, std::string_view caption, double value,
                           int digits);
void SetGridRowDate(TStringGrid& grid, int row, std::string_view caption,
                    platform::TDateTime value);
// value in seconds, shown in the long time form.
void SetGridRowTime(TStringGrid& grid, int row, std::string_view caption, double seconds);

// Read column 1.  The number, date and time readers keep value when the text
// does not parse and write it back in the setter's form, so the cell shows
// what was accepted.  GetGridRowChar keeps value for an empty cell.
void GetGridRowString(TStringGrid& grid, int row, std::string& value);
void GetGridRowChar(TStringGrid& grid, int row, char& value);
void GetGridRowInt(TStringGrid& grid, int row, int32_t& value);
void GetGridRowFloat(TStringGrid& grid, int row, double& value);
void GetGridRowDate(TStringGrid& grid, int row, platform::TDateTime& value);
void GetGridRowTime(TStringGrid& grid, int row, double& seconds);

// Reads a date written in the settings' short date form: day, month and year
// in the pattern's order, separated as in the pattern ('/' there standing for
// the settings' date separator); a two-digit year is taken in 2000..2099.
// And a time of day in the long time form's separator: hours, minutes and
// optional seconds.  nullopt for anything else or a day that does not exist.
std::optional<platform::TDateTime> ParseShortDate(std::string_view text,
                                                  const platform::FormatSettings& settings);
std::optional<platform::TDateTime> ParseTimeOfDay(std::string_view text,
                                                  const platform::FormatSettings& settings);

}  // namespace common
