/*
 * Holds a grid of text cells and fills, draws and reads back its rows as captioned values. The
 * setters turn a typed value into text for column 1. The getters parse that text again, and the
 * number, date and time ones then rewrite the cell from the value they ended up with. Both
 * directions use the same local format settings, so what a setter writes is in the form its getter
 * expects. A grid starts with no cells and must be sized before a row is set, because cell access
 * outside the current size throws.
 */
#include "common/property_grid.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "common/exception.h"
#include "common/globals.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"

namespace common {

// ---- TStringGrid ------------------------------------------------------------

namespace {

// Builds a new row-major table and moves over the cells that both sizes share. A copy in place
// would not do when the column count changes, since the index of a cell depends on it: going from
// 2 to 3 columns, column 1 of row 2 moves from index 2 * 2 + 1 = 5 to 2 * 3 + 1 = 7.
std::vector<std::string> Resized(std::vector<std::string> cells, int oldCols, int oldRows, int cols,
                                 int rows) {
    // Both factors are widened before the multiplication, so the product is not computed in int.
    std::vector<std::string> resized(static_cast<size_t>(cols) * static_cast<size_t>(rows));
    for (int r = 0; r < std::min(rows, oldRows); ++r) {
        for (int c = 0; c < std::min(cols, oldCols); ++c) {
            resized[static_cast<size_t>(r) * cols + c] =
                std::move(cells[static_cast<size_t>(r) * oldCols + c]);
        }
    }
    return resized;
}

// Runs before a member changes, so a refused size leaves the grid as it was. A negative count
// would otherwise become a huge size_t.
void CheckCount(int count) {
    if (count < 0) throw Exception("grid size below zero");
}

}  // namespace

void TStringGrid::SetRowCount(int rows) {
    CheckCount(rows);
    cells_ = Resized(std::move(cells_), colCount_, rowCount_, colCount_, rows);
    // Stored only after the move, because Resized needs the old count to find the old cells.
    rowCount_ = rows;
}

void TStringGrid::SetColCount(int cols) {
    CheckCount(cols);
    cells_ = Resized(std::move(cells_), colCount_, rowCount_, cols, rowCount_);
    colCount_ = cols;
    // Columns that remain keep their width and new ones get 64. A column that is dropped and added
    // again starts over at 64.
    widths_.resize(static_cast<size_t>(cols), 64);
}

int TStringGrid::ColWidth(int col) const {
    if (col < 0 || col >= colCount_) throw Exception("grid column out of range");
    return widths_[static_cast<size_t>(col)];
}

void TStringGrid::SetColWidth(int col, int width) {
    if (col < 0 || col >= colCount_) throw Exception("grid column out of range");
    widths_[static_cast<size_t>(col)] = width;
}

// Checks column and row separately, because a column that is too large could still give a valid
// index: with 2 columns, column 2 of row 0 would be index 2, the first cell of row 1.
size_t TStringGrid::Index(int col, int row) const {
    if (col < 0 || col >= colCount_ || row < 0 || row >= rowCount_) {
        throw Exception("grid cell out of range");
    }
    return static_cast<size_t>(row) * colCount_ + col;
}

// The reference points into the grid: SetCell on the same cell changes the text behind it, and a
// change of size ends its life.
const std::string& TStringGrid::Cell(int col, int row) const {
    return cells_[Index(col, row)];
}

void TStringGrid::SetCell(int col, int row, std::string_view text) {
    cells_[Index(col, row)] = text;
}

// ---- sizing and drawing -----------------------------------------------------

void SetGridSize(TStringGrid& grid, int rowCount, int colCount, std::initializer_list<int> widths) {
    grid.SetRowCount(rowCount);
    grid.SetColCount(colCount);
    int col = 0;
    for (const int width : widths) {
        // Surplus widths are ignored; with too few, the remaining columns keep the width they
        // have.
        if (col >= colCount) break;
        grid.SetColWidth(col++, width);
    }
}

void DrawGridCell(const TStringGrid& grid, GridCanvas& canvas, GridRect rect, int col, int row,
                  GridAlignment alignment, bool wordBreak, bool fixedCell) {
    if (fixedCell) {
        canvas.FillVerticalGradient(rect, grid.FixedColor, grid.GradientEndColor);
    } else {
        canvas.FillRect(rect);
    }
    // The background is painted first, or it would cover the text. A cell of (0, 0, 64, 20) leaves
    // (2, 2, 62, 18) for the text.
    const GridRect inner{rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2};
    canvas.DrawText(inner, grid.Cell(col, row), alignment, wordBreak);
}

// ---- rows -------------------------------------------------------------------

namespace {

const platform::FormatSettings& Local() {
    return LocalFormatSettings();
}

// Needs a grid of at least two columns, as SetCell throws for column 1 otherwise.
void SetRow(TStringGrid& grid, int row, std::string_view caption, std::string_view value) {
    grid.SetCell(0, row, caption);
    grid.SetCell(1, row, value);
}

std::string FloatText(double value) {
    return platform::FloatToStr(value, Local());
}

std::string DateText(platform::TDateTime value) {
    // "ddddd" selects the short date pattern of the settings, the one ParseShortDate reads.
    return platform::FormatDateTime("ddddd", value, Local());
}

std::string TimeText(double seconds) {
    // A TDateTime counts in days, so seconds become a fraction of a day: 5400 / 86400 = 0.0625,
    // which is half past one. "tt" selects the long time pattern.
    return platform::FormatDateTime("tt", seconds / 86400.0, Local());
}

// Accepts the text only if the digits reach its end, so "12a", "1 2" and an empty field give
// nullopt, as does a number too large for int.
std::optional<int> Number(std::string_view text) {
    int value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

// Keeps empty fields, so "1..2" split at '.' gives "1", "" and "2", and the callers then fail on
// the empty one. The parts are views into text and must not outlive it.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const auto at = text.find(separator, start);
        // Without a further separator, at is npos and the length comes out larger than what is
        // left; substr cuts it to the rest of the text.
        parts.push_back(text.substr(start, at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

// The character that separates the fields of a pattern: the first one after
// its first run of letters; the placeholder stands for the settings' own.
char PatternSeparator(std::string_view pattern, char placeholder, char configured) {
    // Only lower-case letters count, so callers pass a lowered pattern. In "dd.mm.yyyy" the run
    // ends at index 2 and gives '.'; in "dd/mm/yyyy" it gives the placeholder and so the
    // configured separator.
    const auto letters = pattern.find_first_of("abcdefghijklmnopqrstuvwxyz");
    const auto at = pattern.find_first_not_of("abcdefghijklmnopqrstuvwxyz", letters);
    if (letters == std::string_view::npos || at == std::string_view::npos) return configured;
    return pattern[at] == placeholder ? configured : pattern[at];
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

void SetGridRowString(TStringGrid& grid, int row, std::string_view caption,
                      std::string_view value) {
    SetRow(grid, row, caption, value);
}

void SetGridRowChar(TStringGrid& grid, int row, std::string_view caption, char value) {
    // The grid holds UTF-8 while value is a single Windows-1252 byte, so a character above 127
    // takes more than one byte in the cell.
    SetRow(grid, row, caption, platform::Cp1252ToUtf8(std::string_view(&value, 1)));
}

void SetGridRowInt(TStringGrid& grid, int row, std::string_view caption, int32_t value) {
    SetRow(grid, row, caption, std::to_string(value));
}

void SetGridRowFloat(TStringGrid& grid, int row, std::string_view caption, double value) {
    SetRow(grid, row, caption, FloatText(value));
}

void SetGridRowFloatDigits(TStringGrid& grid, int row, std::string_view caption, double value,
                           int digits) {
    // The star in "%.*f" takes its argument first, so digits must precede value: 2 and 3.14159
    // give 3.14 with the local decimal separator.
    const platform::FormatArg args[] = {digits, value};
    SetRow(grid, row, caption, platform::DelphiFormat(Local(), "%.*f", args));
}

void SetGridRowDate(TStringGrid& grid, int row, std::string_view caption,
                    platform::TDateTime value) {
    SetRow(grid, row, caption, DateText(value));
}

void SetGridRowTime(TStringGrid& grid, int row, std::string_view caption, double seconds) {
    SetRow(grid, row, caption, TimeText(seconds));
}

void GetGridRowString(TStringGrid& grid, int row, std::string& value) {
    value = grid.Cell(1, row);
}

void GetGridRowChar(TStringGrid& grid, int row, char& value) {
    const std::string& text = grid.Cell(1, row);
    // Only the first character counts, and the cell keeps its full text. The empty check comes
    // first because front() needs a character.
    if (!text.empty()) value = platform::Utf8ToCp1252(text).front();
}

void GetGridRowInt(TStringGrid& grid, int row, int32_t& value) {
    const auto parsed = platform::ParseInt(grid.Cell(1, row));
    // The range is tested before the cast, so 3000000000 is refused instead of wrapping.
    if (parsed && *parsed >= std::numeric_limits<int32_t>::min() &&
        *parsed <= std::numeric_limits<int32_t>::max()) {
        value = static_cast<int32_t>(*parsed);
    }
    // Runs on success and failure alike: with value 7 and "abc" in the cell, value stays 7 and the
    // cell shows 7 again.
    grid.SetCell(1, row, std::to_string(value));
}

void GetGridRowFloat(TStringGrid& grid, int row, double& value) {
    const auto parsed = platform::ParseDouble(grid.Cell(1, row), Local().decimalSeparator);
    // Infinity and NaN are treated like text that does not parse.
    if (parsed && std::isfinite(*parsed)) value = *parsed;
    grid.SetCell(1, row, FloatText(value));
}

void GetGridRowDate(TStringGrid& grid, int row, platform::TDateTime& value) {
    if (const auto parsed = ParseShortDate(grid.Cell(1, row), Local())) value = *parsed;
    grid.SetCell(1, row, DateText(value));
}

void GetGridRowTime(TStringGrid& grid, int row, double& seconds) {
    if (const auto parsed = ParseTimeOfDay(grid.Cell(1, row), Local())) {
        // Turns the day fraction back into seconds, the reverse of TimeText: 0.0625 * 86400 =
        // 5400.
        seconds = *parsed * 86400.0;
    }
    grid.SetCell(1, row, TimeText(seconds));
}

std::optional<platform::TDateTime> ParseShortDate(std::string_view text,
                                                  const platform::FormatSettings& settings) {
    // The order of day, month and year is the order of their first letters
    // in the pattern.
    const std::string pattern = platform::ToLowerAscii(settings.shortDateFormat);
    // Pairs a pattern letter with its first position; once sorted, slot i tells what the i-th
    // field of the text means.
    struct Slot {
        size_t at;
        char letter;
    };
    std::vector<Slot> slots;
    for (const char letter : {'d', 'm', 'y'}) {
        const auto at = pattern.find(letter);
        // A pattern that lacks one of the three letters cannot tell the order, so no text is
        // accepted.
        if (at == std::string::npos) return std::nullopt;
        slots.push_back({at, letter});
    }
    std::sort(slots.begin(), slots.end(), [](const Slot& a, const Slot& b) { return a.at < b.at; });
    const auto parts = Split(Trim(text), PatternSeparator(pattern, '/', settings.dateSeparator));
    if (parts.size() != 3) return std::nullopt;
    int day = 0, month = 0, year = 0;
    for (size_t i = 0; i < 3; ++i) {
        const auto number = Number(parts[i]);
        // Each field must be a number of at most four characters, so month names are refused even
        // if the pattern asks for them.
        if (!number || parts[i].size() > 4) return std::nullopt;
        int& target = slots[i].letter == 'd' ? day : slots[i].letter == 'm' ? month : year;
        target = *number;
        // With "dd.mm.yyyy", "05.03.24" gives day 5, month 3 and year 24 + 2000 = 2024. A year of
        // three or four characters is taken as written.
        if (slots[i].letter == 'y' && parts[i].size() <= 2) target += 2000;
    }
    return platform::TryEncodeDate(year, month, day);
}

std::optional<platform::TDateTime> ParseTimeOfDay(std::string_view text,
                                                  const platform::FormatSettings& settings) {
    const std::string pattern = platform::ToLowerAscii(settings.longTimeFormat);
    // Only the separator comes from the pattern; the order is fixed as hours, minutes, seconds.
    const auto parts = Split(Trim(text), PatternSeparator(pattern, ':', settings.timeSeparator));
    if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
    // Seconds stay 0 when the text has two fields, so "13:30" becomes 13, 30, 0.
    int values[3] = {0, 0, 0};
    for (size_t i = 0; i < parts.size(); ++i) {
        const auto number = Number(parts[i]);
        if (!number || parts[i].size() > 2) return std::nullopt;
        values[i] = *number;
    }
    return platform::TryEncodeTime(values[0], values[1], values[2]);
}

}  // namespace common
