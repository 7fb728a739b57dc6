// The plan coordinate form: display of the new-wall record or of a wall,
// its modes, keys and reactions to the update hints, and the edits typed
// into it.
#include "app/views/plan/coord_form.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/doc/document/document.h"
#include "app/doc/messages.h"
#include "app/doc/number_texts.h"
#include "app/model/circular_wall.h"
#include "app/model/gl_settings.h"
#include "app/views/plan/top_view.h"
#include "app/views/typed_number.h"
#include "platform/ui/frame.h"
#include "platform/ui/sizing_bar.h"

using platform::ControlKind;

namespace {

// Fills the coordinate form and reacts to the document. A hint reaching OnUpdate first picks the
// mode, then refreshes the text members from either the new-wall points or the form's own copy of
// one wall's edges, and WriteFields pushes them into the controls. Members and controls are
// separate copies, so code that changes some members calls ReadFields first and WriteFields last;
// otherwise text typed meanwhile would be lost. Programmatic writes raise writing_, which keeps
// the edit handlers from taking them for typing. Keys and clicks run through the same read, fill,
// write cycle.
constexpr int kCoordFormTemplate = 163;

// The label texts of a point group by (relative, polar).
struct PlanLabelPair {
    // Number of the translated text; the English text beside it is handed to GetTranslatedString
    // together with it.
    uint32_t numberX;
    const char* englishX;
    uint32_t numberY;
    const char* englishY;
};
// The first index is 1 for relative, the second 1 for polar, so [1][0] yields "dx:" and "dy:". The
// start group only uses row 0, because FillPointFields treats it as absolute.
constexpr PlanLabelPair kPlanLabels[2][2] = {
    {{180, "x:", 181, "y:"}, {183, "s:", 179, "a:"}},
    {{174, "dx:", 175, "dy:"}, {177, "ds:", 178, "da:"}},
};

// Tells whether no wall exists before n (first) or after n. Slots of m_Walls can be empty, so
// comparing n with the ends of the array would not do: with walls in slots 1 and 4 only, wall 4 is
// last even if the array has ten slots.
bool PlanIsFirstOrLast(const CVELMDoc& doc, int n, bool first) {
    if (first) {
        for (int k = n - 1; k >= 0; --k)
            if (doc.GetWall(k) != nullptr) return false;
    } else {
        for (int k = n + 1; k < doc.m_Walls.GetSize(); ++k)
            if (doc.GetWall(k) != nullptr) return false;
    }
    return true;
}

}  // namespace

// Builds the dialog in code. The lookup at the top makes repeated calls harmless, which matters
// because each form constructor calls this.
void RegisterCoordFormTemplate() {
    if (platform::FindDialogTemplate(kCoordFormTemplate) != nullptr) return;
    using C = c_CoordForm;
    const unsigned v = platform::WS_VISIBLE | platform::WS_TABSTOP;
    const unsigned e = v | platform::ES_RIGHT | platform::ES_AUTOHSCROLL;
    // The H and h0 fields start read-only; SetMode takes the style away once a mode is entered.
    const unsigned ro = e | platform::ES_READONLY;
    platform::DialogTemplate t;
    t.id = kCoordFormTemplate;
    // Dialog units: two rows of fields in a strip as high as the bar.
    t.rect = {0, 0, 440, 34};
    // Rectangles are left, top, right, bottom. Two check boxes are created without WS_VISIBLE:
    // kMouse, which SetMode shows, and kStartRel, whose state does not affect the start group's
    // display. The label controls that change with the mode need ids of their own, since
    // DoDataExchange writes their texts.
    t.controls = {
        {ControlKind::GroupBox, 1421, "Startkante", {2, 0, 148, 33}, platform::WS_VISIBLE},
        {ControlKind::Static, 1449, " Startpunkt ", {60, 0, 100, 7}, platform::WS_VISIBLE},
        {ControlKind::Static, 1411, "H:", {5, 9, 14, 19}, platform::WS_VISIBLE},
        {ControlKind::Edit, C::kStartH, "", {15, 8, 45, 19}, ro},
        {ControlKind::Static, 1412, "h0:", {5, 21, 14, 31}, platform::WS_VISIBLE},
        {ControlKind::Edit, C::kStartH0, "", {15, 20, 45, 31}, ro},
        {ControlKind::Static, C::kStartLabelX, "x:", {49, 9, 61, 19}, platform::WS_VISIBLE},
        {ControlKind::Edit, C::kStartX, "", {62, 8, 106, 19}, e},
        {ControlKind::Static, C::kStartLabelY, "z:", {49, 21, 61, 31}, platform::WS_VISIBLE},
        {ControlKind::Edit, C::kStartY, "", {62, 20, 106, 31}, e},
        {ControlKind::CheckBox, C::kStartRel, "rel.", {110, 8, 145, 19}, platform::WS_TABSTOP},
        {ControlKind::CheckBox, C::kStartPol, "pol.", {110, 20, 145, 31}, v},
        {ControlKind::GroupBox, 1422, "Endkante", {150, 0, 296, 33}, platform::WS_VISIBLE},
        {ControlKind::Static, 1465, " Endpunkt ", {208, 0, 248, 7}, platform::WS_VISIBLE},
        {ControlKind::Static, 1415, "H:", {153, 9, 162, 19}, platform::WS_VISIBLE},
        {ControlKind::Edit, C::kEndH, "", {163, 8, 193, 19}, ro},
        {ControlKind::Static, 1416, "h0:", {153, 21, 162, 31}, platform::WS_VISIBLE},
        {ControlKind::Edit, C::kEndH0, "", {163, 20, 193, 31}, ro},
        {ControlKind::Static, C::kEndLabelX, "L:", {197, 9, 209, 19}, platform::WS_VISIBLE},
        {ControlKind::Edit, C::kEndX, "", {210, 8, 254, 19}, e},
        {ControlKind::Static, C::kEndLabelY, "B:", {197, 21, 209, 31}, platform::WS_VISIBLE},
        {ControlKind::Edit, C::kEndY, "", {210, 20, 254, 31}, e},
        {ControlKind::CheckBox, C::kEndRel, "rel.", {258, 8, 293, 19}, v},
        {ControlKind::CheckBox, C::kEndPol, "pol.", {258, 20, 293, 31}, v},
        {ControlKind::PushButton,
         C::kPrevButton,
         "Vorh. Wand",
         {300, 6, 350, 19},
         v | platform::WS_DISABLED},
        {ControlKind::PushButton,
         C::kNextButton,
         "Nachf. Wand",
         {300, 20, 350, 33},
         v | platform::WS_DISABLED},
        {ControlKind::CheckBox, C::kMouse, "Maus", {354, 8, 390, 19}, platform::WS_TABSTOP},
        {ControlKind::CheckBox, C::kScaffold, "Gerüst:", {354, 20, 394, 31}, v},
        {ControlKind::Static, 1464, "Ebene:", {396, 9, 418, 19}, platform::WS_VISIBLE},
        {ControlKind::Edit, C::kLayer, "", {396, 20, 426, 31}, e},
        // Hidden fields: created, never shown.
        {ControlKind::Static, 1458, "H:", {428, 2, 438, 10}, 0},
        {ControlKind::Edit, C::kRise, "", {428, 12, 438, 20}, platform::ES_AUTOHSCROLL},
        {ControlKind::Static, 1450, "Wanddicke:", {428, 2, 438, 10}, 0},
        {ControlKind::Edit, C::kThickness, "", {428, 12, 438, 20}, platform::ES_AUTOHSCROLL},
        {ControlKind::Static, 1463, "Gaubenabst.:", {428, 2, 438, 10}, 0},
        {ControlKind::Edit, C::kDormer, "", {428, 12, 438, 20}, platform::ES_AUTOHSCROLL},
    };
    platform::RegisterDialogTemplate(std::move(t));
}

// The comma expression registers the template before the base constructor receives its id; a call
// in the body would come too late. The body then connects the notifications and sets the default
// labels: absolute Cartesian for the start, relative Cartesian for the end, matching the initial
// check box members.
c_CoordForm::c_CoordForm() : platform::FormView((RegisterCoordFormTemplate(), kCoordFormTemplate)) {
    using platform::BN_CLICKED;
    using platform::EN_CHANGE;
    using platform::EN_KILLFOCUS;
    // Wraps a handler so that it does nothing while writing_ is set. The flag is tested when the
    // notification arrives, not when the handler is mapped. Without it, each WriteFields would run
    // the edit handlers and could change the model.
    auto guarded = [this](auto f) {
        return [this, f] {
            if (!writing_) f();
        };
    };
    for (const int id : {kStartX, kStartY})
        MapNotify(id, EN_CHANGE, guarded([this, id] { OnStartPointEdit(id); }));
    for (const int id : {kEndX, kEndY})
        MapNotify(id, EN_CHANGE, guarded([this, id] { OnEndPointEdit(id); }));
    MapNotify(kStartH, EN_CHANGE, guarded([this] { OnHeightEdit(true); }));
    MapNotify(kEndH, EN_CHANGE, guarded([this] { OnHeightEdit(false); }));
    MapNotify(kStartH0, EN_CHANGE, guarded([this] { OnBaseEdit(true); }));
    MapNotify(kEndH0, EN_CHANGE, guarded([this] { OnBaseEdit(false); }));
    MapNotify(kLayer, EN_CHANGE, guarded([this] { OnLayerEdit(); }));
    // Relies on the eight field ids being consecutive, 1401 to 1408. OnNormalise depends on the
    // same order.
    for (int id = kStartH; id <= kEndY; ++id)
        MapNotify(id, EN_KILLFOCUS, guarded([this, id] { OnNormalise(id); }));
    for (const int id : {kStartRel, kStartPol, kEndRel, kEndPol}) {
        // A changed rel. or pol. box only alters how the points are displayed. Both groups are
        // recomputed from the stored points, so no model change and no undo step results.
        MapNotify(id, BN_CLICKED, [this] {
            ReadFields();
            FillPointFields(false, true);
            FillPointFields(true, true);
            WriteFields();
        });
    }
    // The new state is read from the control itself, because m_mouse still holds the old value
    // until the next ReadFields.
    MapNotify(kMouse, BN_CLICKED,
              [this] { SetMouseEntry(GetForm().IsDlgButtonChecked(kMouse) != 0); });
    MapNotify(kScaffold, BN_CLICKED, [this] { OnScaffoldClick(); });
    MapNotify(kPrevButton, BN_CLICKED, [this] { OnPrevButton(); });
    MapNotify(kNextButton, BN_CLICKED, [this] { OnNextButton(); });
    m_labelStartX = GetTranslatedString(180, "x:");
    m_labelStartY = GetTranslatedString(181, "y:");
    m_labelEndX = GetTranslatedString(174, "dx:");
    m_labelEndY = GetTranslatedString(175, "dy:");
}

c_CoordForm::~c_CoordForm() = default;

CVELMDoc* c_CoordForm::GetDoc() const {
    return dynamic_cast<CVELMDoc*>(GetDocument());
}

// Registers the controls with the resizer and gives the surrounding bar a minimum width equal to
// the form's layout. A parent that is no SizingControlBar is simply left as it is.
int c_CoordForm::OnCreate(const platform::CreateStruct& cs) {
    if (platform::FormView::OnCreate(cs) == -1) return -1;
    // Controls without a positive id are left out, as the resizer addresses them by id.
    for (const platform::Control* c : GetForm().GetControls())
        if (c->GetDlgCtrlID() > 0) m_resizer.AddControl(c->GetDlgCtrlID());
    m_resizer.Resize(&GetForm(), 0, 0);
    if (auto* bar = dynamic_cast<platform::SizingControlBar*>(GetParent())) {
        platform::Rect base;
        m_resizer.GetControlRect(0, base);
        // The bar is sized in pixels; the form's layout is in dialog units.
        GetForm().MapDialogRect(base);
        bar->SetMinSize({base.Width(), 10});
    }
    return 0;
}

// Runs in both directions: UpdateData(true) copies controls to members, UpdateData(false) members
// to controls. The number fields are exchanged as plain text, so empty or half-typed input gets
// through here and is judged later by the edit handlers.
void c_CoordForm::DoDataExchange(platform::DataExchange& dx) {
    using platform::DDX_Check;
    using platform::DDX_Text;
    DDX_Text(dx, kStartH, m_startH);
    DDX_Text(dx, kStartH0, m_startH0);
    DDX_Text(dx, kStartX, m_startX);
    DDX_Text(dx, kStartY, m_startY);
    DDX_Text(dx, kEndH, m_endH);
    DDX_Text(dx, kEndH0, m_endH0);
    DDX_Text(dx, kEndX, m_endX);
    DDX_Text(dx, kEndY, m_endY);
    DDX_Text(dx, kRise, m_riseText);
    DDX_Text(dx, kThickness, m_thicknessText);
    DDX_Text(dx, kLayer, m_layerText);
    DDX_Text(dx, kDormer, m_dormerText);
    DDX_Text(dx, kStartLabelX, m_labelStartX);
    DDX_Text(dx, kStartLabelY, m_labelStartY);
    DDX_Text(dx, kEndLabelX, m_labelEndX);
    DDX_Text(dx, kEndLabelY, m_labelEndY);
    DDX_Check(dx, kMouse, m_mouse);
    DDX_Check(dx, kEndRel, m_endRel);
    DDX_Check(dx, kEndPol, m_endPol);
    DDX_Check(dx, kStartRel, m_startRel);
    DDX_Check(dx, kStartPol, m_startPol);
    DDX_Check(dx, kScaffold, m_scaffold);
}

// UpdateData(false) sets the edit controls' text, which raises EN_CHANGE; the flag covers exactly
// that span.
void c_CoordForm::WriteFields() {
    writing_ = true;
    UpdateData(false);
    writing_ = false;
}

void c_CoordForm::OnInitialUpdate() {
    // The base class may fill the controls here too, so its work is shielded in the same way as
    // WriteFields.
    writing_ = true;
    platform::FormView::OnInitialUpdate();
    writing_ = false;
    SetMode(kEdit);
    FillPointFields(false, true);
    FillPointFields(true, true);
}

std::optional<double> c_CoordForm::FieldNumber(const std::string& text) const {
    return TypedNumber(text);
}

// ------------------------------------------------------------- display

void c_CoordForm::FillPointFields(bool start, bool labels) {
    // The start point has nothing to be relative to, so m_startRel is ignored here and in
    // ReadGroup.
    const bool rel = start ? false : m_endRel != 0;
    const bool pol = start ? m_startPol != 0 : m_endPol != 0;
    if (labels) {
        const PlanLabelPair& l = kPlanLabels[rel ? 1 : 0][pol ? 1 : 0];
        (start ? m_labelStartX : m_labelEndX) = GetTranslatedString(l.numberX, l.englishX);
        (start ? m_labelStartY : m_labelEndY) = GetTranslatedString(l.numberY, l.englishY);
    }
    const CVELMDoc* doc = GetDoc();
    if (doc == nullptr) return;
    t_Point p;
    const auto& rec = doc->m_NewWallPoints;
    if (m_mode == kNewWall) {
        if (start) {
            p = rec[1];
        } else {
            p = rec[3];
            if (rel) {
                p.x -= rec[1].x;
                p.y -= rec[1].y;
            }
        }
    } else if (m_mode == kEdit) {
        if (start) {
            p = m_pts[1];
            m_startH = FormatLocaleNumberUngrouped(m_pts[1].z - m_pts[0].z);
            m_startH0 = FormatLocaleNumberUngrouped(m_pts[0].z);
        } else {
            m_endH = FormatLocaleNumberUngrouped(m_pts[3].z - m_pts[2].z);
            m_endH0 = FormatLocaleNumberUngrouped(m_pts[2].z);
            p = m_pts[3];
            // Relative end coordinates count from the start top. OnEndPointEdit uses the same
            // reference when it reads them back.
            if (rel) p = p - m_pts[1];
        }
    }
    double a = p.x;
    double b = p.y;
    // Converts to length and angle in degrees, from 0 up to 360. acos only covers 0 to 180, so
    // points with negative y are mirrored: (0, -2) gives length 2, acos(0) = 90, and then 360 - 90
    // = 270.
    if (pol) {
        const double r = std::sqrt(p.x * p.x + p.y * p.y);
        double angle = 0.0;
        // Below this length the direction means nothing and the division could be by zero, so the
        // angle stays 0.
        if (r > 0.0001) {
            // Rounding can push the quotient slightly past 1, for which acos would return NaN;
            // hence the clamp.
            angle = std::acos(std::clamp(p.x / r, -1.0, 1.0)) * 180.0 / kPiF;
            if (p.y < 0.0) angle = 360.0 - angle;
        }
        a = r;
        b = angle;
    }
    (start ? m_startX : m_endX) = FormatLocaleNumberUngrouped(a);
    (start ? m_startY : m_endY) = FormatLocaleNumberUngrouped(b);
}

// Copies the current wall's other properties into the text members. With no such wall, the members
// keep what they held.
void c_CoordForm::FillWallFields() {
    const CVELMDoc* doc = GetDoc();
    const c_Wall* wall = doc != nullptr ? doc->GetWall(m_currentWall) : nullptr;
    if (wall == nullptr) return;
    m_scaffold = wall->m_scaffold != 0 ? 1 : 0;
    m_thicknessText = FormatLocaleNumberUngrouped(wall->m_thickness);
    m_layerText = std::to_string(wall->m_layer);
    m_dormerText = FormatLocaleNumberUngrouped(wall->m_dormerOffset);
    platform::Control* rise = GetDlgItem(kRise);
    if (const auto* c = dynamic_cast<const c_CircWall*>(wall)) {
        if (rise) rise->EnableWindow(true);
        // The rise is shown with its sign reversed: a stored -0.5 appears as 0.5. Values near zero
        // become a plain "0", which also avoids a negative zero.
        m_riseText = std::fabs(c->m_rise) < 0.0001 ? "0" : FormatLocaleNumberUngrouped(-c->m_rise);
    } else {
        if (rise) rise->EnableWindow(false);
        m_riseText.clear();
    }
}

void c_CoordForm::EnableControls(bool enable) {
    for (const int id : {kStartH, kStartH0, kStartX, kStartY, kEndH, kEndH0, kEndX, kEndY, kRise,
                         kThickness, kLayer, kDormer, kMouse})
        if (platform::Control* c = GetDlgItem(id)) c->EnableWindow(enable);
}

// Switches captions, styles and the mouse box, and returns at once when the mode is unchanged, so
// OnUpdate can call it for every matching hint without wiping the fields. The new mode is stored
// before the document is checked, and is therefore kept even when there is none.
void c_CoordForm::SetMode(Mode mode) {
    if (mode == m_mode) return;
    m_mode = mode;
    CVELMDoc* doc = GetDoc();
    if (doc == nullptr) return;
    auto editable = [this] {
        for (const int id : {kStartH, kStartH0, kEndH, kEndH0})
            if (platform::Control* c = GetDlgItem(id)) c->ModifyStyle(platform::ES_READONLY, 0);
    };
    auto showMouse = [this] {
        if (platform::Control* c = GetDlgItem(kMouse)) c->ShowWindow(true);
    };
    if (mode == kNewWall) {
        GetForm().SetDlgItemText(kPrevButton, GetTranslatedString(160, "New Wall"));
        GetForm().SetDlgItemText(kNextButton, GetTranslatedString(161, "Connect"));
        showMouse();
        editable();
        ReadFields();
        const auto& rec = doc->m_NewWallPoints;
        m_startH = FormatLocaleNumberUngrouped(rec[1].z - rec[0].z);
        m_startH0 = FormatLocaleNumberUngrouped(rec[0].z);
        m_endH = FormatLocaleNumberUngrouped(rec[3].z - rec[2].z);
        m_endH0 = FormatLocaleNumberUngrouped(rec[2].z);
        // Empty coordinates mean that nothing has been entered yet. PreTranslateKey tests the end
        // fields for this when Enter leaves the start point.
        m_startX.clear();
        m_startY.clear();
        m_endX.clear();
        m_endY.clear();
        // The document stores the opposite of the box: keyboard entry on means mouse entry off.
        m_mouse = doc->m_bNewWallKeyboard ? 0 : 1;
        WriteFields();
    } else if (mode == kEdit) {
        ReadFields();
        m_mouse = doc->m_bMoveKeyboard ? 0 : 1;
        WriteFields();
        editable();
        GetForm().SetDlgItemText(kPrevButton, GetTranslatedString(162, "Prev Wall"));
        GetForm().SetDlgItemText(kNextButton, GetTranslatedString(163, "Next Wall"));
        showMouse();
        // The fields may still show the new-wall points, so the current wall is loaded afresh;
        // without a current wall this does nothing.
        ShowWall(0, true);
    }
}

// Makes another wall current and loads its edges. With relative set, n counts existing walls
// forward or backward, and n = 0 reloads the current one; otherwise n is the wall number. False
// means that there is no document, no current wall to start from, or no wall that far in the
// direction asked, and then the current wall is unchanged. A number without a wall empties the
// form and still returns true.
bool c_CoordForm::ShowWall(int n, bool relative) {
    CVELMDoc* doc = GetDoc();
    if (doc == nullptr) return false;
    int target = n;
    if (relative) {
        if (m_currentWall < 1) return false;
        if (n == 0) {
            target = m_currentWall;
            // Clearing the number defeats the "already shown" test below, which would otherwise
            // skip the reload.
            m_currentWall = 0;
        } else if (doc->GetWall(m_currentWall) == nullptr) {
            target = n;
        } else {
            int k = m_currentWall;
            int left = std::abs(n);
            const int dir = n > 0 ? 1 : -1;
            // Only occupied slots count as steps. From wall 2 with slot 3 empty, n = 1 arrives at
            // wall 4.
            while (left > 0) {
                k += dir;
                if (k < 0 || k >= doc->m_Walls.GetSize()) return false;
                if (doc->GetWall(k) != nullptr) --left;
            }
            target = k;
        }
    }
    if (target == m_currentWall) return true;
    auto enableButton = [this](int id, bool on) {
        if (platform::Control* c = GetDlgItem(id)) c->EnableWindow(on);
    };
    const c_Wall* wall = doc->GetWall(target);
    if (wall == nullptr) {
        m_currentWall = 0;
        enableButton(kPrevButton, false);
        enableButton(kNextButton, false);
        for (std::string* s :
             {&m_startX, &m_startY, &m_endX, &m_endY, &m_startH, &m_startH0, &m_endH, &m_endH0,
              &m_riseText, &m_thicknessText, &m_layerText, &m_dormerText})
            s->clear();
        WriteFields();
        return true;
    }
    m_currentWall = target;
    enableButton(kPrevButton, !PlanIsFirstOrLast(*doc, target, true));
    enableButton(kNextButton, !PlanIsFirstOrLast(*doc, target, false));
    // Each edge starts as the plan point with a bottom 1.0 below it. This is the fallback when the
    // outline search below finds no matching corner.
    m_pts[1] = wall->m_planStart;
    m_pts[0] = wall->m_planStart;
    m_pts[0].z -= 1.0;
    m_pts[3] = wall->m_planEnd;
    m_pts[2] = wall->m_planEnd;
    m_pts[2].z -= 1.0;
    const auto* circle = dynamic_cast<const c_CircWall*>(wall);
    m_rise = circle != nullptr ? circle->m_rise : 0.0;
    const int outer = std::min<int>(wall->OuterCount(), static_cast<int>(wall->PointCount()));
    // The loop reads facade and world points under one index, so the range is limited to indices
    // that the outline and the facade list both have.
    const int count = std::min<int>(outer, static_cast<int>(wall->m_facadePoints.Count()));
    const int ia = wall->m_topLeftIndex;
    const int ib = wall->m_bottomRightIndex;
    if (ia < count && ib < count) {
        const t_Point a = wall->m_facadePoints[static_cast<uint32_t>(ia)];
        const t_Point b = wall->m_facadePoints[static_cast<uint32_t>(ib)];
        double bestA = 0.0;
        double bestB = 0.0;
        for (int i = count - 1; i >= 0; --i) {
            const t_Point& f = wall->m_facadePoints[static_cast<uint32_t>(i)];
            const double z = wall->m_worldPoints[static_cast<uint32_t>(i)].z;
            // Looks for the outline point on the same vertical as the corner (facade x within
            // 0.001) and farthest from it in height. The corner itself has distance 0 and never
            // passes the strict comparison. The height is then taken from the world point of the
            // same index.
            if (std::fabs(f.x - a.x) <= 0.001 && std::fabs(f.y - a.y) > bestA) {
                bestA = std::fabs(f.y - a.y);
                m_pts[0].z = z;
            }
            if (std::fabs(f.x - b.x) <= 0.001 && std::fabs(f.y - b.y) > bestB) {
                bestB = std::fabs(f.y - b.y);
                m_pts[2].z = z;
            }
        }
    }
    // Keeps the order bottom, top whichever corner the plan point was. With a plan end at z = 0
    // and an opposite corner at 2.5, the swap makes 0 the bottom and 2.5 the top.
    if (m_pts[1].z < m_pts[0].z) std::swap(m_pts[0].z, m_pts[1].z);
    if (m_pts[3].z < m_pts[2].z) std::swap(m_pts[2].z, m_pts[3].z);
    // Picks up the controls first, so that members not refilled below, such as the check boxes, go
    // back unchanged with WriteFields.
    ReadFields();
    FillWallFields();
    FillPointFields(false, true);
    FillPointFields(true, true);
    WriteFields();
    return true;
}

// --------------------------------------------------------------- hints

void c_CoordForm::FocusField(int id, bool onlyWhenElsewhere, int firstOwn, int lastOwn) {
    platform::Window* focus = platform::Window::GetFocus();
    if (onlyWhenElsewhere) {
        if (focus == nullptr) return;
        const int fid = focus->GetDlgCtrlID();
        // The parent is compared too, because a window outside this form could carry an id in the
        // same range.
        if (&GetForm() == focus->GetParent() && fid >= firstOwn && fid <= lastOwn) return;
    }
    platform::Control* c = GetDlgItem(id);
    if (c != nullptr && c->IsWindowVisible()) GetForm().GotoDlgCtrl(c);
}

// Shows the start edge of the new-wall points. Requires a document, which OnUpdate has checked.
// Labels stay as they are, since only a mode or check box change affects them.
void c_CoordForm::StartRefresh() {
    const auto& rec = GetDoc()->m_NewWallPoints;
    m_startH = FormatLocaleNumberUngrouped(rec[1].z - rec[0].z);
    m_startH0 = FormatLocaleNumberUngrouped(rec[0].z);
    m_rise = 0.0;
    FillWallFields();
    FillPointFields(true, false);
    WriteFields();
    FocusField(kStartX, true, kStartH, kStartY);
}

void c_CoordForm::EndRefresh() {
    const auto& rec = GetDoc()->m_NewWallPoints;
    m_endH = FormatLocaleNumberUngrouped(rec[3].z - rec[2].z);
    m_endH0 = FormatLocaleNumberUngrouped(rec[2].z);
    m_rise = 0.0;
    FillWallFields();
    FillPointFields(false, false);
    WriteFields();
    FocusField(kEndX, true, kEndH, kEndY);
}

// The mode is settled before anything is filled, because FillPointFields picks its source by mode.
// The field text is then read, the hint's own refresh applied over it, and everything written back
// at the end.
void c_CoordForm::OnUpdate(platform::View* /*sender*/, long h, void* hintObject) {
    if (h == hint::kFacadeSelected) return;
    if (h >= 1 && h <= 9) SetMode(kNewWall);
    if (h == hint::kToolEnded || h == hint::kCurrentWall) SetMode(kEdit);
    CVELMDoc* doc = GetDoc();
    if (doc == nullptr) return;
    ReadFields();
    if (m_mode == kEdit) m_mouse = doc->m_bMoveKeyboard ? 0 : 1;
    if (m_mode == kNewWall) {
        if (platform::Control* c = GetDlgItem(kPrevButton)) c->EnableWindow(true);
        if (platform::Control* c = GetDlgItem(kNextButton))
            c->EnableWindow(doc->m_nEditorWall >= 0);
        m_mouse = doc->m_bNewWallKeyboard ? 0 : 1;
    }
    // Hints 1 and 2 arm m_startCapture, and 4 and 7 disarm it. While it is armed, typing a start
    // coordinate switches new-wall entry to the keyboard, see OnStartPointEdit.
    switch (h) {
        case 1:
            m_startCapture = true;
            break;
        case 2:
            m_startCapture = true;
            StartRefresh();
            break;
        case 3:
        case 6:
            StartRefresh();
            break;
        case 4:
        case 7:
            m_startCapture = false;
            EndRefresh();
            break;
        case 5:
            EndRefresh();
            break;
        case 10:
            break;
        case 11:
            // Ignored while StepWall is broadcasting, as the form has already loaded that wall
            // itself. A hint naming some other frame is not meant for this form either.
            if (m_reentry == 0 && (hintObject == nullptr || hintObject == GetParentFrame()))
                ShowWall(doc->GetCurrentStripe(), false);
            break;
        case 20:
            // Undo and redo: the document's current stripe when it names
            // one; a restored state recorded before the planner chose a wall
            // names none, and the form then reloads its own wall, looked up
            // again by number (emptied when the document no longer has it).
            if (doc->GetCurrentStripe() != 0) m_currentWall = doc->GetCurrentStripe();
            if (m_currentWall != 0) {
                ShowWall(0, true);
            } else {
                ShowWall(0, false);
            }
            break;
        default:
            // An unlisted hint may mean that the wall's geometry changed, so edit mode reloads it
            // even though its number is the same.
            if (m_mode == kEdit) ShowWall(0, true);
            break;
    }
    WriteFields();
    // Coordinates and the mouse box are locked as long as the document has a scaffold.
    EnableControls(!doc->m_bScaffoldExists);
}

// Returns true to consume the key. A held modifier or a hidden form passes it on, so the form's
// single-letter keys do not act while it is out of sight.
bool c_CoordForm::PreTranslateKey(unsigned key, unsigned modifiers) {
    const bool visible = IsShown() && (GetParent() == nullptr || GetParent()->IsShown());
    if (modifiers != 0 || !visible) return false;
    CVELMDoc* doc = GetDoc();
    platform::Control* focus = GetForm().GetFocusControl();
    const int fid = focus != nullptr ? focus->GetDlgCtrlID() : 0;
    switch (key) {
        case 'P':
        case 'R': {
            if (focus == nullptr) return true;
            ReadFields();
            // Anything outside the start group, buttons included, counts as the end group.
            const bool start =
                (fid >= kStartH && fid <= kStartY) || fid == kStartRel || fid == kStartPol;
            int& box =
                key == 'P' ? (start ? m_startPol : m_endPol) : (start ? m_startRel : m_endRel);
            // The box is toggled in the member, after which the point is redisplayed in the new
            // notation, just as a click would do.
            box = box != 0 ? 0 : 1;
            FillPointFields(start, true);
            WriteFields();
            return true;
        }
        case 0x7B:  // F12
            ReadFields();
            SetMouseEntry(m_mouse == 0);
            return true;
        case platform::VK_ESCAPE:
            if (doc != nullptr && m_mode == kNewWall) {
                doc->UpdateAllViews(this, hint::kToolEnded, nullptr);
                SetMode(kEdit);
            }
            return true;
        // Enter walks through the fields in typing order: H, h0, first and second coordinate. From
        // the start point it goes straight to the end point, past the end heights. On the last
        // field it creates the new wall, or in edit mode moves on to the next wall.
        case platform::VK_RETURN: {
            if (doc == nullptr || focus == nullptr) return true;
            int next = 0;
            switch (fid) {
                case kStartH:
                    next = kStartH0;
                    break;
                case kStartH0:
                    next = kStartX;
                    break;
                case kStartX:
                    next = kStartY;
                    break;
                case kStartY:
                    next = kEndX;
                    break;
                case kEndH:
                    next = kEndH0;
                    break;
                case kEndH0:
                    next = kEndX;
                    break;
                case kEndX:
                    next = kEndY;
                    break;
                case kEndY:
                    if (m_mode == kNewWall)
                        NewWallAction();
                    else
                        OnNextButton();
                    return true;
                default:
                    return true;
            }
            if (fid == kStartY && m_mode == kNewWall) {
                ReadFields();
                if (m_endX.empty() || m_endY.empty()) {
                    // No end has been entered yet, so it begins as a copy of the start edge. The
                    // end fields then have a definite point to show and later edits have heights
                    // to build on.
                    doc->m_NewWallPoints[2] = doc->m_NewWallPoints[0];
                    doc->m_NewWallPoints[3] = doc->m_NewWallPoints[1];
                    doc->UpdateAllViews(nullptr, hint::kEndTyped, nullptr);
                }
            }
            FocusField(next, false, 0, 0);
            return true;
        }
        default:
            return false;
    }
}
