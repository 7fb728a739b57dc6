// The measurement dialog: the measurement list as a table with a total row,
// shown modally over the host window.  A click on an item row shows its
// wall number in the picture beside the table and queues the command
// (3, wall number, sub number) for the host.  The host gets "OK" or "ABORT".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kernel/aufmass.h"
#include "kernel/canvas.h"
#include "kernel/dialogs.h"

namespace oskel {

inline constexpr int kIdAufmassTree = 301;
inline constexpr int kIdAufmassPaintBox = 302;
inline constexpr int kIdAufmassOk = 303;
inline constexpr int kIdAufmassAbort = 304;

// SetData or SetError of the result exchange.
using TSetValue = int32_t (*)(std::string_view);

class TDlgAufmass : public TCustomModelessDialog {
public:
    TDlgAufmass(TSetValue setError, TSetValue setData);

    std::string SectionName() const override { return "DlgAufmass"; }

    // Reads the list, fills the table, shows the dialog: SetData("OK") for
    // OK, SetData("ABORT") for any other close, SetError(message) when
    // something fails.  Returns what that call returned.
    int32_t ExecuteLoadFromText(std::string_view text);
    int32_t ExecuteLoadFromFile(std::string_view fileName);

    TAAAufmassList& AAAufmassList() { return list_; }
    // The text of a cell (row 0-based, the total row last), as shown.
    std::string CellText(int row, int column) const;
    int RowCount() const { return list_.Count() + 1; }
    // The background of a row: item rows with sub 0 (242, 222, 222), the
    // total row (226, 206, 206), otherwise none (the grid's colour).
    std::optional<TColor> RowColor(int row) const;
    const TRasterCanvas& Bitmap() const { return *bitmap_; }

    bool OnInitDialog() override;
    void OnControlNotify(int id, unsigned code) override;
    // The paint box shows the picture of the clicked row.
    void OnDrawControl(platform::Control& control, platform::ControlPaint& paint) override;
    // The row the planner clicked (the focused row).
    void ClickRow(int row);

private:
    static platform::DialogTemplate FormTemplate();
    void FillTree();

    TSetValue setError_;
    TSetValue setData_;
    TAAAufmassList list_;
    std::unique_ptr<TRasterCanvas> bitmap_;
};

// The exports.
int32_t AufmassLoadFormText(std::string_view yaml);
int32_t AufmassLoadFormFile(std::string_view fileName);

}  // namespace oskel
