/*
 * Keeps one modeless preview window and draws the chosen wall's display list into an off-screen
 * raster, which the paint box then shows. The host's calls reach the form through a single owned
 * instance: DPLOpen sets the number of lists, the DPLAdd calls fill them and DPLShow picks one.
 * wallNoText_ holds the one-based wall number as text, and WallNo derives the zero-based index
 * from it, whichever way the number changed. loading_ and isUpdating_ keep set-up and selector
 * changes from being queued for the host. Redraw throws while RedrawQuietly only traces, which
 * lets DPLOpen and DPLShow report a failed drawing.
 */
#include "kernel/print_form.h"

#include <cmath>

#include "common/debug_output.h"
#include "common/forms/library_forms.h"
#include "common/globals.h"
#include "common/language.h"
#include "common/result_exchange.h"
#include "kernel/command_queue.h"
#include "kernel/library.h"
#include "platform/base/numbers.h"
#include "platform/ui/application.h"

namespace oskel {

namespace {

constexpr int kPrintFormWidth = 414;
constexpr int kPrintFormHeight = 357;
constexpr int kPrintPanelHeight = 41;
constexpr TColor kSheetGrey = Rgb(208, 208, 208);
constexpr TColor kShadowGrey = Rgb(160, 160, 160);

// The owner of the form, empty while there is none. It is returned by reference because
// PrintFormShow and PrintFormHide move a form into it and out of it.
std::unique_ptr<TPrintForm>& PrintFormInstance() {
    static std::unique_ptr<TPrintForm> form;
    return form;
}

// NaN and infinity give 0, and the clamp to one thousand million keeps the cast within int32_t. In
// the default rounding mode halves go to the even neighbour, so 2.5 becomes 2.
int32_t RoundToInt(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::nearbyint(std::clamp(v, -1e9, 1e9)));
}

}  // namespace

platform::DialogTemplate TPrintForm::FormTemplate() {
    using platform::ControlKind;
    platform::DialogTemplate t;
    t.caption = "PrintForm";
    t.rect = {0, 0, kPrintFormWidth, kPrintFormHeight};
    t.controls.push_back({ControlKind::Static, kIdWallLabel, "Wand:", {8, 12, 48, 28}});
    t.controls.push_back({ControlKind::Edit,
                          kIdWallNo,
                          "0",
                          {52, 9, 97, 33},
                          platform::WS_VISIBLE | platform::ES_RIGHT});
    t.controls.push_back({ControlKind::Spin, kIdWallSpin, "", {97, 9, 114, 33}});
    t.controls.push_back({ControlKind::DropDownList, kIdProfile, "", {140, 9, 285, 33}});
    t.controls.push_back({ControlKind::Custom,
                          kIdPaintBox,
                          "",
                          {0, kPrintPanelHeight, kPrintFormWidth, kPrintFormHeight}});
    return t;
}

// bitmap_ must exist before SetupSelector, since everything that reads the picture dereferences it
// without a check. SetupSelector turns the text "0" into "1" and so draws already; loading_ is
// still true then, so no command is queued.
TPrintForm::TPrintForm() : TCustomModelessDialog(FormTemplate()) {
    bitmap_ = std::make_unique<TRasterCanvas>(0, 0);
    displayLists_.SetDefaultList();
    popup_.Add(kCmdCopyBitmap, "BMP -> Zwischenspeicher");
    popup_.Add(kCmdCopyMetafile, "EMF -> Zwischenspeicher");
    MapCommand(kCmdCopyBitmap, [this] { CopyBitmap(); });
    MapCommand(kCmdCopyMetafile, [this] { CopyMetafile(); });
    SetupSelector(true);
    loading_ = false;
}

bool TPrintForm::OnInitDialog() {
    // Filling the controls below must not look like a choice of the planner, so commands are held
    // back until the controls agree with the fields.
    loading_ = true;
    const bool result = TCustomModelessDialog::OnInitDialog();
    if (platform::Control* profile = GetDlgItem(kIdProfile)) {
        profile->ResetContent();
        profile->AddString("Screen");
        profile->AddString("Din A4");
        profile->SetCurSel(profile_);
    }
    if (platform::Control* edit = GetDlgItem(kIdWallNo)) edit->SetWindowText(wallNoText_);
    SetupSelector(selectorEnabled_);
    const platform::Rect client = GetClientRect();
    if (platform::Control* box = GetDlgItem(kIdPaintBox)) {
        box->MoveWindow({0, kPrintPanelHeight, client.right, client.bottom}, false);
    }
    loading_ = false;
    RedrawQuietly();
    return result;
}

// Without a paint box the size comes from the form's rectangle less the panel of 41, so the lists
// can also be drawn before the window exists. The height is held at 0 or more for a form lower
// than the panel.
platform::Size TPrintForm::PaintBoxSize() const {
    if (const platform::Control* box = GetDlgItem(kIdPaintBox))
        return box->GetWindowRect().GetSize();
    const platform::Rect r = CurrentRect();
    return {r.Width(), std::max(0, r.Height() - kPrintPanelHeight)};
}

// Turns the one-based text into the zero-based list index: "3" gives 2. Text that is no number, or
// lies outside int32_t, counts as 1 and gives 0. "0" gives -1, which DrawPicture treats as naming
// no list.
int32_t TPrintForm::WallNo() const {
    const auto value = platform::ParseInt(wallNoText_);
    const int64_t n = value && *value >= INT32_MIN && *value <= INT32_MAX ? *value : 1;
    return static_cast<int32_t>(n - 1);
}

void TPrintForm::SetWallNoText(const std::string& text) {
    if (text == wallNoText_) return;  // an unchanged text is no change
    wallNoText_ = text;
    if (platform::Control* edit = GetDlgItem(kIdWallNo)) edit->SetWindowText(text);
    WallNoChanged();
}

void TPrintForm::SetWallNo(int32_t value) {
    // The addition is done in 64 bits because INT32_MAX + 1 would overflow an int32_t.
    SetWallNoText(std::to_string(int64_t(value) + 1));
}

int32_t TPrintForm::Profile() const {
    return profile_;
}

void TPrintForm::SetProfile(int32_t value) {
    profile_ = value;
    if (platform::Control* profile = GetDlgItem(kIdProfile)) profile->SetCurSel(value);
    RedrawQuietly();
}

// The picture follows each change, but the host hears of it only when lists exist and neither the
// set-up nor SetupSelector made the change. Command 1 carries the zero-based index, not the number
// in the field.
void TPrintForm::WallNoChanged() {
    RedrawQuietly();
    if (!loading_ && displayLists_.Count() > 0 && !isUpdating_) {
        TheCommandQueue().AddCommand(1, WallNo(), "");
    }
}

// Brings spin button, wall field and wallNoText_ to the zero-based list select. With 3 lists and
// select 2 the range is 1..3, the position 3 and the text "3". isUpdating_ must be set before
// SetWallNo, whose way through WallNoChanged would otherwise queue a command. Without lists the
// controls stay disabled even when enable is true.
void TPrintForm::SetupSelector(bool enable, int32_t select) {
    isUpdating_ = true;
    selectorEnabled_ = enable;
    const bool usable = enable && displayLists_.Count() > 0;
    if (platform::Control* spin = GetDlgItem(kIdWallSpin)) {
        // The upper bound is at least 1, so the range is not reversed when there are no lists.
        spin->SetRange(1, std::max(1, displayLists_.Count()));
        spin->EnableWindow(usable);
        spin->SetPos(select + 1);
    }
    if (platform::Control* edit = GetDlgItem(kIdWallNo)) edit->EnableWindow(usable);
    SetWallNo(select);
    isUpdating_ = false;
}

void TPrintForm::OnControlNotify(int id, unsigned code) {
    try {
        if (id == kIdWallNo && code == platform::EN_CHANGE) {
            const platform::Control* edit = GetDlgItem(kIdWallNo);
            // The field already shows the new text, so it is only taken over here; SetWallNoText
            // would write it back into the control.
            wallNoText_ = edit ? edit->GetWindowText() : wallNoText_;
            WallNoChanged();
            return;
        }
        if (id == kIdProfile && code == platform::CBN_SELCHANGE) {
            // The index in the box is the profile itself: 0 is "Screen", 1 is "Din A4", in the
            // order in which OnInitDialog adds them.
            profile_ = GetDlgItem(kIdProfile)->GetCurSel();
            RedrawQuietly();
            return;
        }
        if (id == kIdPaintBox && code == kNotifyRightClick) {
            // The menu opens where the planner clicked.
            const platform::Control* box = GetDlgItem(kIdPaintBox);
            const platform::Point at =
                box ? box->ClientToScreen(box->ClickPoint()) : platform::Point{0, 0};
            platform::TrackPopupMenu(popup_, at, *this);
            return;
        }
        TCustomModelessDialog::OnControlNotify(id, code);
    } catch (const std::exception& e) {  // nothing escapes into the window backend
        common::TheDebugOutput().SendError("PrintForm: %s", {std::string(e.what())});
    }
}

void TPrintForm::OnScroll(platform::Control& control) {
    // The spin position is one-based like the text, so it is passed on without a shift.
    if (control.GetDlgCtrlID() == kIdWallSpin) SetWallNoText(std::to_string(control.GetPos()));
}

void TPrintForm::OnSize(unsigned type, int cx, int cy) {
    TCustomModelessDialog::OnSize(type, cx, cy);
    if (platform::Control* box = GetDlgItem(kIdPaintBox)) {
        // The lower edge is never above the upper one, even when the form is made lower than the
        // panel.
        box->MoveWindow({0, kPrintPanelHeight, cx, std::max(cy, kPrintPanelHeight)}, false);
    }
    RedrawQuietly();
}

void TPrintForm::OnDrawControl(platform::Control& control, platform::ControlPaint& paint) {
    if (control.GetDlgCtrlID() != kIdPaintBox) return;
    const platform::Size size = control.GetClientRect().GetSize();
    // Drawing happens here only when the sizes differ; otherwise the raster of the last Redraw is
    // shown again. PrepareBitmap installs the new raster before it draws, so after a failure the
    // part drawn so far is shown.
    if (bitmap_->Width() != size.cx || bitmap_->Height() != size.cy) {
        try {
            PrepareBitmap(size.cx, size.cy);
        } catch (const std::exception& e) {  // the picture as far as it was drawn
            common::TheDebugOutput().SendError("PrintForm: %s", {std::string(e.what())});
        }
    }
    paint.Picture({0, 0}, bitmap_->ToImage());
}

// Draws first and invalidates afterwards, so the paint box finds a finished raster. An exception
// of the drawing passes to the caller and skips the invalidation.
void TPrintForm::Redraw() {
    const platform::Size size = PaintBoxSize();
    PrepareBitmap(size.cx, size.cy);
    if (platform::Control* box = GetDlgItem(kIdPaintBox)) box->Invalidate(true);
}

void TPrintForm::RedrawQuietly() {
    try {
        Redraw();
    } catch (const std::exception& e) {
        common::TheDebugOutput().SendError("PrintForm: %s", {std::string(e.what())});
    }
}

void TPrintForm::PrepareBitmap(int width, int height) {
    bitmap_ = std::make_unique<TRasterCanvas>(width, height);
    DrawPicture(*bitmap_, width, height);
}

// Centres the caption in the rectangle with corners (a, b) and (c, d), at about half its width.
// The width is measured at size 8 and scaled from there: a caption 50 wide in an area of 400 gets
// size 8 * 400 / 50 / 2 = 32 and becomes about 200 wide. Nothing is drawn for an empty caption or
// one that already fills the area at size 8.
void TPrintForm::DrawWatermark(TCanvas& canvas, int a, int b, int c, int d) {
    const std::string caption = Caption();
    canvas.SetFont(8, kSheetGrey);
    const int t = canvas.TextWidth(caption);
    if (t <= 0 || t >= c - a) return;
    canvas.SetFont(static_cast<double>(platform::DelphiRound(8.0 * (c - a) / t / 2)), kSheetGrey);
    canvas.SetBrushClear();
    // Measured again with the final font, because the size was rounded and text widths need not
    // grow in exact proportion.
    const int width = canvas.TextWidth(caption);
    const int height = canvas.TextHeight();
    canvas.TextOut(a + (c - a - width) / 2, b + (d - b - height) / 2, caption);
}

// Draws background, watermark and then the list, so the lines lie on top. The same path serves the
// raster and the SVG copy. A wall number that names no list throws, but only after the empty
// background is drawn; no lists at all with index 0 is a valid empty picture.
void TPrintForm::DrawPicture(TCanvas& canvas, int width, int height) {
    TDisplayList* shown = nullptr;
    const int32_t wall = WallNo();
    if (wall >= 0 && wall < displayLists_.Count()) shown = &displayLists_.Items(wall);
    // Each picture starts from the same value, whatever an earlier one left in the painter.
    if (shown) shown->Painter.LastLineTypeNo = -1;
    if (profile_ == 0) {
        canvas.FillRect(0, 0, width, height, clWhite);
        DrawWatermark(canvas, 0, 0, width, height);
        if (shown) shown->Painter.SetWindow(0, 0, width, height);
    } else if (profile_ == 1) {
        // Fits an upright A4 sheet into the area less a margin of 15 on each side. For 414 x 316
        // that leaves 384 x 286; 1.414 is more than 286 / 384, so the height decides: the sheet is
        // 286 high and 202 wide, with its left edge at (414 - 202) / 2 = 106. In a narrow area the
        // width decides instead. Testing w first avoids a division by zero.
        const double ratio = 297.0 / 210.0;
        const int w = width - 30;
        const int h = height - 30;
        platform::Rect sheet;
        if (w > 0 && ratio > double(h) / double(w)) {
            const int sheetWidth = RoundToInt(h / ratio);
            sheet.left = (width - sheetWidth) / 2;
            sheet.top = 15;
            sheet.right = sheet.left + sheetWidth;
            sheet.bottom = sheet.top + h;
        } else {
            const int sheetHeight = RoundToInt(w * ratio);
            sheet.left = 15;
            sheet.top = (height - sheetHeight) / 2;
            sheet.right = sheet.left + w;
            sheet.bottom = sheet.top + sheetHeight;
        }
        canvas.FillRect(0, 0, width, height, kSheetGrey);
        // The shadow goes before the sheet, which covers all of it but a strip of 7 at the right
        // and bottom.
        canvas.FillRect(sheet.left + 7, sheet.top + 7, sheet.right + 7, sheet.bottom + 7,
                        kShadowGrey);
        canvas.FillRect(sheet.left, sheet.top, sheet.right, sheet.bottom, clWhite);
        DrawWatermark(canvas, sheet.left, sheet.top, sheet.right, sheet.bottom);
        if (shown) shown->Painter.SetWindow(sheet.left, sheet.top, sheet.right, sheet.bottom);
    } else {
        // Any other profile, such as -1 for no selection, leaves the canvas untouched and is no
        // error.
        return;
    }
    if (!shown) {
        // The shown number names no list: the range error of the lists.
        if (displayLists_.Count() > 0 || wall != 0) displayLists_.Items(wall);
        return;
    }
    // The painter borrows the canvas for this one Paint. It is taken back on both ways out,
    // because the canvas may be a local of CopyMetafile or a raster that the next PrepareBitmap
    // replaces.
    shown->Painter.Canvas = &canvas;
    try {
        shown->Paint();
    } catch (...) {
        shown->Painter.Canvas = nullptr;
        throw;
    }
    shown->Painter.Canvas = nullptr;
}

// Sets the number of lists, goes back to the first wall and locks the selector until DPLShow
// enables it.
bool TPrintForm::DPLOpen(int32_t count) {
    try {
        displayLists_.SetCount(count);
        SetupSelector(false);
        // Needed besides SetupSelector, which does not redraw when the text was "1" already and
        // which only traces a failure.
        Redraw();
        return true;
    } catch (const std::exception& e) {
        lastError_ = std::string("DPLOpen: ") + e.what();
        common::TheDebugOutput().SendError("%s", {lastError_});
        return false;
    }
}

// Only stores the line; it becomes visible with the next redraw, for instance by DPLShow. The same
// holds for DPLAddCircle.
bool TPrintForm::DPLAddLine(int32_t i, int32_t lineTypeNo, int32_t x0, int32_t y0, int32_t x1,
                            int32_t y1) {
    try {
        displayLists_.AddLine(i, lineTypeNo, x0, y0, x1, y1);
        return true;
    } catch (const std::exception& e) {
        lastError_ = std::string("DPLAddLine: ") + e.what();
        common::TheDebugOutput().SendError("%s", {lastError_});
        return false;
    }
}

bool TPrintForm::DPLAddCircle(int32_t i, int32_t lineTypeNo, int32_t x0, int32_t y0, int32_t r) {
    try {
        displayLists_.AddCircle(i, lineTypeNo, x0, y0, r);
        return true;
    } catch (const std::exception& e) {
        lastError_ = std::string("DPLAddCircle: ") + e.what();
        common::TheDebugOutput().SendError("%s", {lastError_});
        return false;
    }
}

bool TPrintForm::DPLShow(int32_t wallNo) {
    try {
        // A number that names no list fails before anything changes, so the
        // host never believes a list is shown that is not.  With no lists at
        // all, 0 shows the empty picture.
        if (wallNo != 0 || displayLists_.Count() > 0) displayLists_.Items(wallNo);
        const std::string text = std::to_string(int64_t(wallNo) + 1);
        // The text is set here and not through SetWallNoText, which would draw by RedrawQuietly
        // and hide the failure that this call has to report. SetupSelector below then finds the
        // text unchanged, so it neither draws nor queues again.
        if (text != wallNoText_) {
            wallNoText_ = text;
            if (platform::Control* edit = GetDlgItem(kIdWallNo)) edit->SetWindowText(text);
            if (!loading_ && displayLists_.Count() > 0 && !isUpdating_) {
                TheCommandQueue().AddCommand(1, WallNo(), "");
            }
        }
        Redraw();                     // a failure of the drawing fails the call
        SetupSelector(true, wallNo);  // the shown list stays selected
        return true;
    } catch (const std::exception& e) {
        lastError_ = std::string("DPLShow: ") + e.what();
        common::TheDebugOutput().SendError("%s", {lastError_});
        return false;
    }
}

// Copies the raster as last drawn, without drawing anew.
void TPrintForm::CopyBitmap() {
    lastCopied_ = bitmap_->EncodePng();
    // The picture goes to the desktop clipboard as an image.
    common::SetClipboardPng(lastCopied_);
}

// Draws the picture again on a vector canvas, so lines stay lines. lastCopied_ changes only after
// the drawing succeeded.
void TPrintForm::CopyMetafile() {
    const platform::Size size = PaintBoxSize();
    TSvgCanvas picture(size.cx, size.cy);
    DrawPicture(picture, size.cx, size.cy);
    lastCopied_ = picture.Svg();
    // The vector picture goes to the desktop clipboard as SVG (and as text).
    common::SetClipboardTyped("image/svg+xml", lastCopied_);
}

// ---------------------------------------------------------------------------

TPrintForm* ThePrintForm() {
    return PrintFormInstance().get();
}

void ClosePrintForm() {
    PrintFormInstance().reset();
}

// Shows the existing form again, leaving its caption as it is, or makes a new one. Returns 0 on
// success and -1 on failure.
int32_t PrintFormShow(std::string_view captionToken) {
    const common::TraceMethod trace("PrintFormShow");
    auto& form = PrintFormInstance();
    try {
        if (form) {
            form->ShowModeless();
            return 0;
        }
        auto made = std::make_unique<TPrintForm>();
        made->SetCaption(common::TheLanguage().GetText(captionToken));
        made->LoadWindowPosition(Library().hostWindow, common::ResourceRegistryPath());
        if (!made->ShowModeless()) return -1;
        // The form is kept only once it is shown; one that cannot be shown is destroyed on return,
        // and ThePrintForm stays null.
        form = std::move(made);
        return 0;
    } catch (const std::exception& e) {
        common::TheDebugOutput().SendError("PrintFormShow: %s", {std::string(e.what())});
        // This also drops a form that existed before and threw while being shown.
        form.reset();
        return -1;
    }
}

// Destroys the form together with its lists; a later PrintFormShow starts empty. Returns -2 when
// there is no form.
int32_t PrintFormHide() {
    auto& form = PrintFormInstance();
    if (!form) return -2;
    // Moved out first, so ThePrintForm already gives null while the destructor runs.
    std::unique_ptr<TPrintForm> freed = std::move(form);
    try {
        freed.reset();
        return 0;
    } catch (...) {
        return -1;
    }
}

// Without a form the result is -1 as well, but no error text is set.
int32_t DPLOpen(int32_t count) {
    TPrintForm* form = ThePrintForm();
    if (!form) return -1;
    if (!form->DPLOpen(count)) {
        common::SetError(form->LastError());
        return -1;
    }
    return 0;
}

int32_t DPLAddLine(int32_t i, int32_t lineTypeNo, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    TPrintForm* form = ThePrintForm();
    if (!form) return -1;
    // The result is not passed on: 0 says that a form exists, while the reason for a refused line
    // is in the trace and in LastError.
    form->DPLAddLine(i, lineTypeNo, x0, y0, x1, y1);
    return 0;
}

int32_t DPLAddCircle(int32_t i, int32_t lineTypeNo, int32_t x, int32_t y, int32_t r) {
    TPrintForm* form = ThePrintForm();
    if (!form) return -1;
    form->DPLAddCircle(i, lineTypeNo, x, y, r);
    return 0;
}

// Here a missing form gives -2, which keeps it apart from -1 for a failed drawing or an unknown
// list.
int32_t DPLShow(int32_t i) {
    TPrintForm* form = ThePrintForm();
    if (!form) return -2;
    if (!form->DPLShow(i)) {
        common::SetError(form->LastError());
        return -1;
    }
    return 0;
}

}  // namespace oskel
