/*
 * Shows a measurement list in a window, a table on the left and a picture box on the right, and
 * reports how the user closed it. The two AufmassLoadForm functions create the dialog, restore its
 * position and hand over the YAML or the file name. The text is parsed into list_ before the
 * window is shown, because the table is filled from it during initialisation. A click on an item's
 * row redraws bitmap_ and queues a command for the host. Results and errors leave through the two
 * callbacks, whose return value goes back to the caller.
 */
#include "kernel/aufmass_dialog.h"

#include "common/debug_output.h"
#include "common/forms/library_forms.h"
#include "common/globals.h"
#include "common/result_exchange.h"
#include "kernel/command_queue.h"
#include "kernel/library.h"
#include "platform/base/files.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"

namespace oskel {

namespace {

constexpr int kAufmassWidth = 945;
constexpr int kAufmassHeight = 336;
constexpr int kTreeWidth = 530;

// This function and the next one are also the fallback when the constructor of the dialog is given
// null callbacks.
int32_t SetErrorOfLibrary(std::string_view text) {
    return common::SetError(text);
}

int32_t SetDataOfLibrary(std::string_view text) {
    return common::SetData(text);
}

}  // namespace

platform::DialogTemplate TDlgAufmass::FormTemplate() {
    using platform::ControlKind;
    platform::DialogTemplate t;
    t.caption = "Aufmass";
    t.rect = {0, 0, kAufmassWidth, kAufmassHeight};
    // The button strip takes the lowest 41 units: table and picture end at 295, and the buttons
    // run from 303 to 328.
    const int panelTop = kAufmassHeight - 41;
    t.controls.push_back({ControlKind::ListView, kIdAufmassTree, "", {0, 0, kTreeWidth, panelTop}});
    t.controls.push_back(
        {ControlKind::Custom, kIdAufmassPaintBox, "", {kTreeWidth, 0, kAufmassWidth, panelTop}});
    t.controls.push_back(
        {ControlKind::DefPushButton, kIdAufmassOk, "OK", {863, panelTop + 8, 938, panelTop + 33}});
    t.controls.push_back({ControlKind::PushButton,
                          kIdAufmassAbort,
                          "Abbrechen",
                          {782, panelTop + 8, 857, panelTop + 33}});
    return t;
}

// The bitmap starts with size 0 x 0 instead of null, so OnDrawControl can use it before the first
// click.
TDlgAufmass::TDlgAufmass(TSetValue setError, TSetValue setData)
    : TCustomModelessDialog(FormTemplate()),
      setError_(setError ? setError : SetErrorOfLibrary),
      setData_(setData ? setData : SetDataOfLibrary),
      bitmap_(std::make_unique<TRasterCanvas>(0, 0)) {}

std::string TDlgAufmass::CellText(int row, int column) const {
    if (row < 0 || row > list_.Count()) return {};
    const std::string number = std::to_string(row + 1);
    // The row after the last item is the total. With 3 items, row 3 shows "4" and the sum, and row
    // 4 is already outside and gives empty text; an empty list has its total in row 0.
    if (row == list_.Count()) {
        if (column == 0) return number;
        if (column == 6) return platform::DelphiFormat("%.2f", {list_.TotalSumme()});
        return {};
    }
    const TAAAufmass& a = list_[row];
    // Count, norm and formula are filled for detail rows only; a main row leaves these cells blank
    // but shows its wall number, place and area.
    const bool detail = a.sub > 0;
    switch (column) {
        case 0:
            return number;
        case 1:
            return std::to_string(a.wnum);
        case 2:
            return detail ? std::to_string(a.sub) : std::string();
        case 3:
            return detail ? std::to_string(a.norm) : std::string();
        case 4:
            return a.geo;
        case 5:
            return detail ? a.formula : std::string();
        case 6:
            return platform::DelphiFormat("%.2f", {a.area});
        default:
            return {};
    }
}

// The darker shade marks the total, the lighter one the items that count in it. Other rows give no
// value, and FillTree then leaves their colours alone.
std::optional<TColor> TDlgAufmass::RowColor(int row) const {
    if (row == list_.Count()) return Rgb(226, 206, 206);
    if (row >= 0 && row < list_.Count() && list_[row].sub == 0) return Rgb(242, 222, 222);
    return std::nullopt;
}

void TDlgAufmass::FillTree() {
    platform::Control* tree = GetDlgItem(kIdAufmassTree);
    if (!tree) return;
    // Old rows and columns are removed first, so that another call does not double them. Deleting
    // column 0 repeatedly works because the remaining columns move up.
    tree->DeleteAllItems();
    while (tree->GetColumnCount() > 0) tree->DeleteColumn(0);
    const struct {
        const char* heading;
        int width;
        int format;
    } columns[] = {
        {"Nr", 30, platform::LVCFMT_RIGHT},        {"WallNo", 45, platform::LVCFMT_RIGHT},
        {"Count", 45, platform::LVCFMT_RIGHT},     {"Norm", 45, platform::LVCFMT_RIGHT},
        {"Lage", 70, platform::LVCFMT_LEFT},       {"Formular [m]", 150, platform::LVCFMT_LEFT},
        {"Area [m²]", 100, platform::LVCFMT_RIGHT}};
    // The 7 here and in the row loop must match the number of headings and the cases 0 to 6 of
    // CellText.
    for (int c = 0; c < 7; ++c) {
        tree->InsertColumn(c, columns[c].heading, columns[c].format, columns[c].width);
    }
    for (int row = 0; row < RowCount(); ++row) {
        // The row is inserted with its column 0, which is why the loop for the other cells starts
        // at 1.
        tree->InsertItem(row, CellText(row, 0));
        for (int c = 1; c < 7; ++c) tree->SetItemText(row, c, CellText(row, c));
        tree->SetRowData(row, row + 1);  // the 1-based row number
        if (const auto color = RowColor(row)) tree->SetRowColors(row, {std::nullopt, *color});
    }
}

void TDlgAufmass::OnDrawControl(platform::Control& control, platform::ControlPaint& paint) {
    if (control.GetDlgCtrlID() != kIdAufmassPaintBox) return;
    // White goes down first, as the picture may be smaller than the box; before the first click
    // nothing else is visible.
    paint.FillRect(control.GetClientRect(), clWhite);
    paint.Picture({0, 0}, bitmap_->ToImage());
}

bool TDlgAufmass::OnInitDialog() {
    const bool result = TCustomModelessDialog::OnInitDialog();
    FillTree();
    return result;
}

void TDlgAufmass::ClickRow(int row) {
    const platform::Control* box = GetDlgItem(kIdAufmassPaintBox);
    // Without the control the size is worked out from the layout: 945 - 530 = 415 wide and 336 -
    // 41 = 295 high.
    const platform::Size size =
        box ? box->GetWindowRect().GetSize()
            : platform::Size{kAufmassWidth - kTreeWidth, kAufmassHeight - 41};
    // A new canvas for each click removes the number drawn for the previous row.
    bitmap_ = std::make_unique<TRasterCanvas>(size.cx, size.cy);
    if (row < 0 || row >= list_.Count()) {  // the total row: the cleared picture only
        if (box) const_cast<platform::Control*>(box)->Invalidate(true);
        return;
    }
    const TAAAufmass& a = list_[row];
    if (a.wnum > 0) {
        bitmap_->SetFont(8, clBlack);
        bitmap_->TextOut(2, 2, std::to_string(a.wnum));
    }
    if (box) const_cast<platform::Control*>(box)->Invalidate(true);
    // Queued even when wnum is 0 and no number was drawn. A row with wnum 12 and sub 2 sends 12
    // and "2", a main row sends its wnum and "0".
    TheCommandQueue().AddCommand(3, a.wnum, std::to_string(a.sub));
}

void TDlgAufmass::OnControlNotify(int id, unsigned code) {
    try {
        // Only the planner's click on a row reports it: the selection the
        // list makes when it takes the focus, or moves with the arrow keys,
        // queues nothing; a second click on the same row queues it again.
        if (id == kIdAufmassTree && code == platform::NM_CLICK) {
            ClickRow(GetDlgItem(kIdAufmassTree)->GetCurSel());
            return;
        }
        // The code given to EndDialog is what ShowModal returns in ExecuteLoadFromText, where it
        // is turned into "OK" or "ABORT".
        if (id == kIdAufmassOk && code == platform::BN_CLICKED) {
            EndDialog(platform::IDOK);
            return;
        }
        if (id == kIdAufmassAbort && code == platform::BN_CLICKED) {
            EndDialog(platform::IDABORT);
            return;
        }
        TCustomModelessDialog::OnControlNotify(id, code);
    } catch (const std::exception& e) {  // nothing escapes into the window backend
        common::TheDebugOutput().SendError("DlgAufmass: %s", {std::string(e.what())});
    }
}

int32_t TDlgAufmass::ExecuteLoadFromText(std::string_view text) {
    try {
        list_.SetAsYAML(text);
        // Nobody could answer without a display: a clear error, not "ABORT".
        common::RequireForms("AufmassLoadForm");
        const int result = ShowModal();
        // Every result other than IDOK counts as "ABORT", not just the button for it.
        return setData_(result == platform::IDOK ? "OK" : "ABORT");
    } catch (const std::exception& e) {
        return setError_(e.what());
    }
}

int32_t TDlgAufmass::ExecuteLoadFromFile(std::string_view fileName) {
    try {
        const std::string name = platform::NormalizeSeparators(fileName);
        const std::optional<std::string> bytes = platform::ReadFile(name);
        if (!bytes) throw platform::IoError("cannot read " + name);
        // This call catches its own exceptions and has already reported them, so the handler below
        // deals only with failures in reading and decoding the file.
        return ExecuteLoadFromText(platform::DecodeText(*bytes));
    } catch (const std::exception& e) {
        return setError_(e.what());
    }
}

int32_t AufmassLoadFormText(std::string_view yaml) {
    common::ShowForms();  // placed over the host's window when it is on the screen
    auto dialog = std::make_unique<TDlgAufmass>(SetErrorOfLibrary, SetDataOfLibrary);
    dialog->LoadWindowPosition(Library().hostWindow, common::ResourceRegistryPath());
    return dialog->ExecuteLoadFromText(yaml);  // freeing the dialog stores its place
}

int32_t AufmassLoadFormFile(std::string_view fileName) {
    common::ShowForms();  // placed over the host's window when it is on the screen
    auto dialog = std::make_unique<TDlgAufmass>(SetErrorOfLibrary, SetDataOfLibrary);
    dialog->DoSaveSize = false;
    dialog->LoadWindowPosition(Library().hostWindow, common::ResourceRegistryPath());
    return dialog->ExecuteLoadFromFile(fileName);
}

}  // namespace oskel
