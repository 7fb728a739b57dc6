// The print form: a modeless preview in which the design host shows simple
// line drawings, one display list per wall, scaled into the paint box on
// the screen ("Screen") or on a DIN A4 sheet ("Din A4"), with the form's
// caption as a large light watermark.  The planner steps through the lists
// with the wall field and its spin button; each manual change is queued for
// the host as command 1.  The picture is drawn into an off-screen raster
// (kernel/canvas.h); the pop-up menu copies it as a bitmap or as a vector
// picture.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kernel/canvas.h"
#include "kernel/dialogs.h"
#include "kernel/display_lists.h"
#include "platform/ui/menu.h"

namespace oskel {

// Control and command ids of the print form.
inline constexpr int kIdWallLabel = 100;
inline constexpr int kIdWallNo = 101;
inline constexpr int kIdWallSpin = 102;
inline constexpr int kIdProfile = 103;
inline constexpr int kIdPaintBox = 104;
inline constexpr int kCmdCopyBitmap = 201;
inline constexpr int kCmdCopyMetafile = 202;
// A right click on a control (the paint box opens its pop-up menu).
inline constexpr unsigned kNotifyRightClick = platform::NM_RCLICK;

class TPrintForm : public TCustomModelessDialog {
public:
    TPrintForm();

    std::string SectionName() const override { return "PrintForm"; }

    int32_t WallNo() const;
    void SetWallNo(int32_t value);
    int32_t Profile() const;
    void SetProfile(int32_t value);

    // Sizes the off-screen picture and draws the form's picture into it.
    void PrepareBitmap(int width, int height);
    const TRasterCanvas& Bitmap() const { return *bitmap_; }
    // The form's picture on any canvas of that size (window, bitmap,
    // vector picture).
    void DrawPicture(TCanvas& canvas, int width, int height);
    void DrawWatermark(TCanvas& canvas, int a, int b, int c, int d);

    bool DPLOpen(int32_t count);
    bool DPLAddLine(int32_t i, int32_t lineTypeNo, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    bool DPLAddCircle(int32_t i, int32_t lineTypeNo, int32_t x0, int32_t y0, int32_t r);
    // Shows list wallNo and leaves it selected; false (LastError says why)
    // for a number that names no list or a failing drawing.
    bool DPLShow(int32_t wallNo);
    // The text of the last failing DPL method.
    const std::string& LastError() const { return lastError_; }

    TDisplayLists& DisplayLists() { return displayLists_; }
    bool IsUpdating() const { return isUpdating_; }

    // The pop-up menu's two entries: the bitmap as PNG, the picture at the
    // paint box's size as SVG; the SVG text goes to the clipboard.
    void CopyBitmap();
    void CopyMetafile();
    const std::string& LastCopiedPicture() const { return lastCopied_; }
    platform::Menu& PopupMenu1() { return popup_; }

    bool OnInitDialog() override;
    void OnControlNotify(int id, unsigned code) override;
    void OnScroll(platform::Control& control) override;
    void OnSize(unsigned type, int cx, int cy) override;
    // The paint box shows the off-screen picture (drawn anew when the box
    // has another size than the picture).
    void OnDrawControl(platform::Control& control, platform::ControlPaint& paint) override;

    // The size of the paint box.
    platform::Size PaintBoxSize() const;

private:
    static platform::DialogTemplate FormTemplate();
    void SetupSelector(bool enable, int32_t select = 0);
    void WallNoChanged();
    // Redraws, as the form does on its events: a failure is traced, never
    // thrown into the backend.
    void RedrawQuietly();
    void Redraw();
    void SetWallNoText(const std::string& text);

    std::unique_ptr<TRasterCanvas> bitmap_;
    TDisplayLists displayLists_;
    platform::Menu popup_;
    std::string wallNoText_ = "0";
    int32_t profile_ = 0;
    bool isUpdating_ = false;
    bool loading_ = true;
    bool selectorEnabled_ = true;
    std::string lastCopied_;
    std::string lastError_;
};

// The exports.
int32_t PrintFormShow(std::string_view captionToken);
int32_t PrintFormHide();
// A count outside 0..kMaxDisplayLists is refused: -1, the text for
// GetError, the lists unchanged.
int32_t DPLOpen(int32_t count);
int32_t DPLAddLine(int32_t i, int32_t lineTypeNo, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
int32_t DPLAddCircle(int32_t i, int32_t lineTypeNo, int32_t x, int32_t y, int32_t r);
// -1 with the text for GetError when the list does not exist or its drawing
// fails.
int32_t DPLShow(int32_t i);
TPrintForm* ThePrintForm();
void ClosePrintForm();

}  // namespace oskel
