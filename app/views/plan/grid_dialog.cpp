/*
 * Lets the user switch the plan between a free and a fixed grid in a modal dialog, then writes the
 * result to the view and, if asked, to the document. EditGridSettings sets the dialog's members
 * before running it and reads them back only after OK. DoDataExchange links controls and members,
 * so handlers that change a text first pull the controls in and then push the members out.
 * Spacings are edited as text and become numbers again in OnOK.
 */
#include "app/views/plan/grid_dialog.h"

#include <cmath>
#include <cstdio>

#include "app/doc/document/document.h"
#include "app/doc/number_texts.h"
#include "app/views/plan/top_view.h"

using platform::ControlKind;
using platform::ControlSpec;

void RegisterGridDialogTemplate() {
    if (platform::FindDialogTemplate(kGridDialogId) != nullptr) return;
    platform::DialogTemplate t;
    t.id = kGridDialogId;
    t.caption = "Raster Einstellungen";
    t.rect = {0, 0, 260, 150};
    const unsigned v = platform::WS_VISIBLE | platform::WS_TABSTOP;
    // The group flags on the first radio button and the first label enclose exactly the two radio
    // buttons, whose order gives m_fixedGrid its values 0 and 1.
    t.controls = {
        {ControlKind::RadioButton,
         c_GridDialog::kFreeGrid,
         "Freies Raster",
         {10, 10, 120, 26},
         v | platform::WS_GROUP},
        {ControlKind::RadioButton,
         c_GridDialog::kFixedGrid,
         "Festes Raster",
         {130, 10, 250, 26},
         v},
        {ControlKind::Static,
         platform::IDC_STATIC,
         "X-Abstand :",
         {10, 36, 100, 52},
         platform::WS_VISIBLE | platform::WS_GROUP},
        {ControlKind::Edit,
         c_GridDialog::kSpacingX,
         "",
         {110, 34, 200, 54},
         v | platform::ES_RIGHT},
        {ControlKind::Static,
         platform::IDC_STATIC,
         "Y/Z-Abstand :",
         {10, 60, 100, 76},
         platform::WS_VISIBLE},
        {ControlKind::Edit,
         c_GridDialog::kSpacingY,
         "",
         {110, 58, 200, 78},
         v | platform::ES_RIGHT},
        {ControlKind::CheckBox,
         c_GridDialog::kProjectDefault,
         "Vorgabe für dieses Projekt",
         {10, 84, 250, 100},
         v},
        {ControlKind::CheckBox,
         c_GridDialog::kSameSpacing,
         "X- gleich Y/Z-Abstand",
         {10, 102, 250, 118},
         v},
        {ControlKind::DefPushButton, platform::IDOK, "OK", {60, 122, 130, 144}, v},
        {ControlKind::PushButton, platform::IDCANCEL, "Abbruch", {140, 122, 210, 144}, v},
    };
    platform::RegisterDialogTemplate(std::move(t));
}

// The comma expression registers the template before the base class receives its id.
c_GridDialog::c_GridDialog(double spacingX, double spacingY, platform::Window* parent)
    : platform::Dialog((RegisterGridDialogTemplate(), kGridDialogId), parent),
      m_spacingX(spacingX),
      m_spacingY(spacingY) {
    // One zero spacing is enough to select the free grid, and both texts then stay empty.
    if (spacingX == 0.0 || spacingY == 0.0) {
        m_fixedGrid = 0;
    } else {
        m_fixedGrid = 1;
        char buf[64];
        // Two decimals are kept: 1.234 is shown as 1.23, and OnOK reads the text, not the number
        // passed in.
        std::snprintf(buf, sizeof buf, "%0.2f", spacingX);
        m_textX = buf;
        std::snprintf(buf, sizeof buf, "%0.2f", spacingY);
        m_textY = buf;
    }
    MapNotify(kFreeGrid, platform::BN_CLICKED, [this] { OnFreeGrid(); });
    MapNotify(kFixedGrid, platform::BN_CLICKED, [this] { OnFixedGrid(); });
    MapNotify(kSameSpacing, platform::BN_CLICKED, [this] { OnSameSpacing(); });
}

void c_GridDialog::DoDataExchange(platform::DataExchange& dx) {
    platform::DDX_Radio(dx, kFreeGrid, m_fixedGrid);
    platform::DDX_Text(dx, kSpacingX, m_textX);
    platform::DDX_Text(dx, kSpacingY, m_textY);
    platform::DDX_Check(dx, kProjectDefault, m_projectDefault);
    platform::DDX_Check(dx, kSameSpacing, m_sameSpacing);
}

void c_GridDialog::Enable(int id, bool on) {
    if (platform::Control* c = GetDlgItem(id)) c->EnableWindow(on);
}

bool c_GridDialog::OnInitDialog() {
    // Cleared ahead of the base call, since no later UpdateData(false) here would show the change.
    if (m_sameSpacing != 0) m_textY.clear();
    platform::Dialog::OnInitDialog();
    // Only m_posX is tested; the move keeps the window's size.
    if (m_posX != -1) {
        const platform::Rect r = GetWindowRect();
        MoveWindow({m_posX, m_posY, m_posX + r.Width(), m_posY + r.Height()}, false);
    }
    if (m_fixedGrid == 0) {
        Enable(kSameSpacing, false);
        Enable(kSpacingX, false);
    }
    Enable(kSpacingY, m_sameSpacing == 0 && m_fixedGrid != 0);
    return true;
}

// The members and texts stay as they are, so choosing the fixed grid again finds the earlier
// entries.
void c_GridDialog::OnFreeGrid() {
    Enable(kSameSpacing, false);
    Enable(kSpacingX, false);
    Enable(kSpacingY, false);
}

void c_GridDialog::OnFixedGrid() {
    Enable(kSameSpacing, true);
    Enable(kSpacingX, true);
    // Pulls in typed text first; otherwise the UpdateData(false) below would overwrite it with old
    // members.
    UpdateData(true);
    if (m_sameSpacing != 0) {
        if (!m_textY.empty()) {
            m_textY.clear();
            UpdateData(false);
        }
        Enable(kSpacingY, false);
    } else {
        Enable(kSpacingY, true);
    }
}

void c_GridDialog::OnSameSpacing() {
    UpdateData(true);
    if (m_sameSpacing != 0) {
        if (!m_textY.empty()) {
            m_textY.clear();
            UpdateData(false);
        }
        Enable(kSpacingY, false);
    } else {
        // Separate spacings start out equal: with "2.50" in X, Y also becomes "2.50" and can then
        // be edited.
        m_textY = m_textX;
        UpdateData(false);
        Enable(kSpacingY, true);
    }
}

void c_GridDialog::OnOK() {
    if (!UpdateData(true)) return;
    const double x = ParseDecimalComma(m_textX);
    // A non-finite result becomes 0, which the fixed grid refuses below but the free grid accepts.
    m_spacingX = std::isfinite(x) ? x : 0.0;
    const double y = m_sameSpacing != 0 ? m_spacingX : ParseDecimalComma(m_textY);
    m_spacingY = std::isfinite(y) ? y : 0.0;
    // A fixed grid needs two spacings above 0; the dialog stays open.
    if (m_fixedGrid == 1 && !(m_spacingX > 0.0 && m_spacingY > 0.0)) return;
    EndDialog(platform::IDOK);
}

void c_TopView::EditGridSettings(platform::Point screen) {
    CVELMDoc* doc = GetDoc();
    if (doc == nullptr) return;
    // A zero spacing is replaced by the current grid step, so the dialog has a value to offer.
    const double sx = m_gridX != 0.0 ? m_gridX : m_gridStep;
    const double sy = m_gridY != 0.0 ? m_gridY : m_gridStep;
    c_GridDialog dlg(sx, sy, this);
    dlg.m_posX = screen.x;
    dlg.m_posY = screen.y;
    // Replaces the constructor's choice, which looked only at the spacings and not at whether the
    // fixed grid is on.
    dlg.m_fixedGrid = m_gridOn ? 1 : 0;
    if (dlg.DoModal() != platform::IDOK) return;
    if (dlg.m_fixedGrid == 1) {
        m_gridX = dlg.m_spacingX;
        m_gridY = dlg.m_spacingY;
        m_gridOn = true;
        if (dlg.m_projectDefault != 0) {
            doc->m_bEditorSwitchC1 = true;
            doc->m_EditorValueC1 = dlg.m_spacingX;
            doc->m_EditorValueC2 = dlg.m_spacingY;
        }
    } else {
        // The view's spacings are kept and offered the next time; likewise the document loses only
        // its switch, not its two values.
        m_gridOn = false;
        if (dlg.m_projectDefault != 0) doc->m_bEditorSwitchC1 = false;
    }
    // The plan shows the new grid at once.
    Invalidate(false);
}
