/*
 * Checks the helpers that show object fields in a two-column grid, with the caption in column 0
 * and the value in column 1. Setters turn a value into cell text. Readers parse the cell into a
 * variable passed by reference and then write the accepted value back, so a rejected entry leaves
 * the variable alone and the cell shows the old value again. Drawing is tested without a screen,
 * by a canvas that records its calls.
 */
#include "common/property_grid.h"

#include <gtest/gtest.h>

#include "common/exception.h"
#include "common/globals.h"

namespace {

// The test runs in the C locale, so the user's format is the fixed one.
class PropertyGrid : public ::testing::Test {
protected:
    void SetUp() override { common::SetGridSize(grid_, 3, 2, {80, 120}); }
    common::TStringGrid grid_;
};

TEST_F(PropertyGrid, SizeWidthsAndRange) {
    EXPECT_EQ(grid_.RowCount(), 3);
    EXPECT_EQ(grid_.ColCount(), 2);
    EXPECT_EQ(grid_.ColWidth(0), 80);
    EXPECT_EQ(grid_.ColWidth(1), 120);
    common::SetGridRowString(grid_, 2, "Name", "Gerüst");
    grid_.SetRowCount(4);  // growing keeps the cells
    // Cell takes the column first and then the row, whereas the row setters take the row.
    EXPECT_EQ(grid_.Cell(1, 2), "Gerüst");
    // With four rows the last valid index is 3, and with two columns it is 1. Anything beyond
    // throws.
    EXPECT_THROW(common::SetGridRowString(grid_, 4, "x", "y"), common::Exception);
    EXPECT_THROW(grid_.Cell(2, 0), common::Exception);
}

TEST_F(PropertyGrid, SettersWriteCaptionAndValueText) {
    common::SetGridRowChar(grid_, 0, "Kind", 'H');
    EXPECT_EQ(grid_.Cell(0, 0), "Kind");
    EXPECT_EQ(grid_.Cell(1, 0), "H");
    common::SetGridRowInt(grid_, 0, "Count", -12);
    EXPECT_EQ(grid_.Cell(1, 0), "-12");
    common::SetGridRowFloat(grid_, 0, "Weight", 2.5);
    EXPECT_EQ(grid_.Cell(1, 0), "2.5");
    common::SetGridRowFloatDigits(grid_, 0, "Weight", 2.005, 1);
    EXPECT_EQ(grid_.Cell(1, 0), "2.0");
    // 2.25 is exact in binary, so this is a true half and shows rounding away from zero, to 2.3
    // and not to the even 2.2.
    common::SetGridRowFloatDigits(grid_, 0, "Weight", 2.25, 1);
    EXPECT_EQ(grid_.Cell(1, 0), "2.3");
    common::SetGridRowDate(grid_, 0, "Day", platform::EncodeDate(2022, 7, 25));
    EXPECT_EQ(grid_.Cell(1, 0), "2022-07-25");
    // The time is given in seconds: 3723 = 1 * 3600 + 2 * 60 + 3.
    common::SetGridRowTime(grid_, 0, "Time", 3723);
    EXPECT_EQ(grid_.Cell(1, 0), "01:02:03");
}

TEST_F(PropertyGrid, ReadersKeepTheOldValueAndShowWhatWasAccepted) {
    int32_t count = 5;
    grid_.SetCell(1, 1, "abc");
    common::GetGridRowInt(grid_, 1, count);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(grid_.Cell(1, 1), "5");
    // Surrounding blanks are accepted, and the cell is rewritten without them.
    grid_.SetCell(1, 1, " 17 ");
    common::GetGridRowInt(grid_, 1, count);
    EXPECT_EQ(count, 17);
    EXPECT_EQ(grid_.Cell(1, 1), "17");

    double weight = 1.5;
    // The decimal separator is a point in this locale, so the comma makes the text invalid and 1.5
    // stays.
    grid_.SetCell(1, 1, "1,25");
    common::GetGridRowFloat(grid_, 1, weight);
    EXPECT_EQ(weight, 1.5);
    EXPECT_EQ(grid_.Cell(1, 1), "1.5");
    grid_.SetCell(1, 1, "1.25");
    common::GetGridRowFloat(grid_, 1, weight);
    EXPECT_EQ(weight, 1.25);

    platform::TDateTime day = platform::EncodeDate(2020, 1, 1);
    grid_.SetCell(1, 1, "2021-02-30");  // no such day
    common::GetGridRowDate(grid_, 1, day);
    EXPECT_EQ(grid_.Cell(1, 1), "2020-01-01");
    grid_.SetCell(1, 1, "2021-2-3");
    common::GetGridRowDate(grid_, 1, day);
    EXPECT_EQ(day, platform::EncodeDate(2021, 2, 3));
    EXPECT_EQ(grid_.Cell(1, 1), "2021-02-03");

    double seconds = 60;
    // Hour 25 is out of range, so the old 60 seconds return as 00:01:00. Below, 1:30 means hours
    // and minutes, 5400 seconds.
    grid_.SetCell(1, 1, "25:00");
    common::GetGridRowTime(grid_, 1, seconds);
    EXPECT_EQ(seconds, 60);
    EXPECT_EQ(grid_.Cell(1, 1), "00:01:00");
    grid_.SetCell(1, 1, "1:30");
    common::GetGridRowTime(grid_, 1, seconds);
    EXPECT_DOUBLE_EQ(seconds, 5400);

    char kind = 'X';
    // An empty cell has no character to take, so the old one stays. From a longer text only the
    // first is used.
    grid_.SetCell(1, 1, "");
    common::GetGridRowChar(grid_, 1, kind);
    EXPECT_EQ(kind, 'X');
    grid_.SetCell(1, 1, "Ab");
    common::GetGridRowChar(grid_, 1, kind);
    EXPECT_EQ(kind, 'A');
}

TEST(PropertyGridDates, ShortDatesFollowThePatternOrder) {
    platform::FormatSettings german = common::EnUsFormatSettings();
    // The slash in the pattern stands for the date separator set below, so the texts use points.
    german.shortDateFormat = "dd/mm/yyyy";
    german.dateSeparator = '.';
    EXPECT_EQ(common::ParseShortDate("25.07.2022", german), platform::EncodeDate(2022, 7, 25));
    // A two-digit year is placed in the current century here, 22 becoming 2022. Another field
    // order, a missing year or a non-numeric day gives no date.
    EXPECT_EQ(common::ParseShortDate("25.07.22", german), platform::EncodeDate(2022, 7, 25));
    EXPECT_FALSE(common::ParseShortDate("2022-07-25", german));
    EXPECT_FALSE(common::ParseShortDate("25.07", german));
    EXPECT_FALSE(common::ParseShortDate("x.07.2022", german));
}

// Writes each drawing call as one line of text, so a single vector comparison checks the calls,
// their arguments and their order.
class RecordingCanvas : public common::GridCanvas {
public:
    std::vector<std::string> calls;
    void FillVerticalGradient(common::GridRect, uint32_t top, uint32_t bottom) override {
        calls.push_back("gradient " + std::to_string(top) + " " + std::to_string(bottom));
    }
    void FillRect(common::GridRect) override { calls.push_back("fill"); }
    void DrawText(common::GridRect r, std::string_view text, common::GridAlignment alignment,
                  bool wordBreak) override {
        calls.push_back("text " + std::string(text) + " " + std::to_string(r.left) + "," +
                        std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                        std::to_string(r.bottom) + " " +
                        std::to_string(static_cast<int>(alignment)) + (wordBreak ? " wrap" : ""));
    }
};

TEST_F(PropertyGrid, DrawingFixedAndNormalCells) {
    common::SetGridRowString(grid_, 0, "Caption", "Value");
    grid_.FixedColor = 1;
    grid_.GradientEndColor = 2;
    RecordingCanvas canvas;
    // The last two flags are word break and fixed cell. A fixed cell gets the gradient from
    // FixedColor to GradientEndColor, a normal one a plain fill. The text rectangle is drawn in by
    // 2 on each side: 10,20,90,40 becomes 12,22,88,38.
    common::DrawGridCell(grid_, canvas, {10, 20, 90, 40}, 0, 0, common::GridAlignment::Left, false,
                         true);
    common::DrawGridCell(grid_, canvas, {90, 20, 210, 40}, 1, 0, common::GridAlignment::Right, true,
                         false);
    EXPECT_EQ(canvas.calls, (std::vector<std::string>{"gradient 1 2", "text Caption 12,22,88,38 0",
                                                      "fill", "text Value 92,22,208,38 1 wrap"}));
}

}  // namespace
