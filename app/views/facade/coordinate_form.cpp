/*
 * Shows the selected facade point, its neighbour and the roof, opening or stripe values belonging
 * to it, and writes typed values back to the wall or the stripe settings. The document's hints
 * reach OnUpdate, which takes over the selection and lets FillFields choose a mode and refill the
 * controls. Typing goes the other way: a change handler finds the wall again, reads the controls,
 * edits the model, announces the change and saves an undo state. m_writing separates the form's
 * own writes from typing, and m_notifyLock keeps its own selection notice from coming back.
 */
#include "app/views/facade/coordinate_form.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "app/doc/document/document.h"
#include "app/doc/messages.h"
#include "app/doc/number_texts.h"
#include "app/model/circular_wall.h"
#include "app/model/gl_settings.h"
#include "app/model/scaffold/stripe_settings.h"
#include "app/model/stripes/stripe.h"
#include "app/model/wall.h"
#include "app/views/facade/side_frame.h"
#include "app/views/facade/side_view.h"
#include "app/views/typed_number.h"
#include "platform/ui/application.h"

using platform::ControlKind;
using platform::ES_READONLY;
using platform::WS_VISIBLE;

namespace {

// Pi at single precision. SideToPolar and MoveSelectedPoint share it, so converting a point to an
// angle and back uses the same value.
constexpr double kSidePi = 3.1415927410125732;

std::string SideFormat2(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%0.2f", v);
    return text;
}

// Relies on the eight edit fields having consecutive ids from kField1 on, in the order of m_text;
// DoDataExchange and the focus handlers count through them the same way.
int SideFieldIndex(int id) {
    return id - c_SideCoord::kField1;
}

}  // namespace

t_Point SideToPolar(double x, double y) {
    const double r = std::sqrt(x * x + y * y);
    double angle = 0.0;
    if (r > 0.0001) {
        angle = std::acos(std::clamp(x / r, -1.0, 1.0)) * 180.0 / kSidePi;
        if (y < 0) angle = 360.0 - angle;
    }
    return {r, angle, 0.0};
}

// The roof fields and the opening check boxes occupy the same area of the first group, so SetMode
// has to hide one set when it shows the other. Boxes given style 0 start hidden, and the edits
// marked ro stay read-only until a mode releases them.
platform::DialogTemplate c_SideCoord::Template() {
    const unsigned ro = WS_VISIBLE | ES_READONLY;
    return platform::DialogTemplate{
        kDialogId,
        "",
        {0, 0, 250, 41},
        {
            {ControlKind::GroupBox, kGroupRoof, "Dachüberstand", {1, 0, 81, 39}},
            {ControlKind::Static, kLabel1, "T:", {3, 10, 15, 16}},
            {ControlKind::Edit, kField1, "", {16, 9, 40, 16}, ro},
            {ControlKind::Static, kLabel2, "N:", {42, 10, 53, 16}},
            {ControlKind::Edit, kField2, "", {55, 9, 78, 16}, ro},
            {ControlKind::Static, kLabelLeft, "Ul:", {3, 20, 15, 26}},
            {ControlKind::Edit, kLeft, "", {16, 19, 40, 26}, ro},
            {ControlKind::Static, kLabelRight, "Ur:", {42, 20, 53, 26}},
            {ControlKind::Edit, kRight, "", {55, 19, 78, 26}, ro},
            {ControlKind::CheckBox, kConsidered, "berücksichtigen", {3, 19, 78, 26}, 0},
            {ControlKind::CheckBox, kTolerant, "tolerant", {3, 28, 78, 35}, 0},
            {ControlKind::GroupBox, kGroupNeighbour, "Angrenz. Punkt", {83, 0, 158, 39}},
            {ControlKind::Static, kLabelNX, "x:", {86, 10, 97, 16}},
            {ControlKind::Edit, kNeighbourX, "", {98, 9, 156, 16}, ro},
            {ControlKind::Static, kLabelNY, "y:", {86, 20, 97, 26}},
            {ControlKind::Edit, kNeighbourY, "", {98, 19, 156, 26}, ro},
            {ControlKind::CheckBox, kNeighbourRel, "rel.", {86, 29, 112, 36}, 0},
            {ControlKind::CheckBox, kNeighbourPolar, "pol.", {118, 29, 150, 36}},
            {ControlKind::GroupBox, kGroupSelected, "Gewählter Punkt", {161, 0, 248, 39}},
            {ControlKind::Static, kLabelSX, "x:", {163, 10, 175, 16}},
            {ControlKind::Edit, kSelectedX, "", {176, 9, 212, 16}},
            {ControlKind::Static, kLabelSY, "y:", {163, 20, 175, 26}},
            {ControlKind::Edit, kSelectedY, "", {176, 19, 212, 26}},
            {ControlKind::CheckBox, kSelectedRel, "rel.", {163, 29, 187, 36}},
            {ControlKind::CheckBox, kSelectedPolar, "pol.", {188, 29, 212, 36}},
            {ControlKind::CheckBox, kMouse, "Maus", {215, 9, 247, 16}},
            {ControlKind::PushButton,
             kPrev,
             "Vorh. Punkt",
             {215, 18, 247, 26},
             WS_VISIBLE | platform::WS_DISABLED},
            {ControlKind::PushButton,
             kNext,
             "Nachf. Punkt",
             {215, 28, 247, 36},
             WS_VISIBLE | platform::WS_DISABLED},
        }};
}

int c_SideCoord::OnCreate(const platform::CreateStruct& cs) {
    if (FormView::OnCreate(cs) == -1) return -1;
    // Recorded after the base class has created the controls, since the size found here becomes
    // the bar's minimum. The cast leaves the form usable under a parent that is not a sizing bar.
    const platform::Size base = RecordBaseLayout(m_resizer, *this);
    // The bar never becomes smaller than the whole form.
    if (auto* bar = dynamic_cast<platform::SizingControlBar*>(GetParent())) bar->SetMinSize(base);
    return 0;
}

c_SideCoord::c_SideCoord() : FormView(Template()) {
    // These handlers run at every change of the text, not just when the field is left. The wall is
    // looked up again before the edit because the document may have replaced the object since the
    // last hint. What kField1 and kField2 mean depends on the mode.
    for (int id : {kField1, kField2, kLeft, kRight, kSelectedX, kSelectedY}) {
        MapNotify(id, platform::EN_CHANGE, [this, id] {
            if (m_writing) return;
            ResolveWall();
            ReadControls();
            if (id == kSelectedX || id == kSelectedY) {
                MoveSelectedPoint(id);
            } else if (id == kField1) {
                if (m_mode == kModeOpening) OpeningDepth();
                if (m_mode == kModeRoof) RoofValue(id);
                if (m_mode == kModeStripe) EavesDistance();
            } else if (id == kField2) {
                if (m_mode == kModeRoof) RoofValue(id);
                if (m_mode == kModeStripe) LadderOffset();
            } else if (m_mode == kModeRoof) {
                RoofValue(id);
            }
        });
    }
    // Leaving a field refills the form from the model, so a typed 1.5 is shown as 1.50 and text
    // that is no number gives way to the stored value.
    for (int id = kField1; id <= kSelectedY; ++id)
        MapNotify(id, platform::EN_KILLFOCUS, [this] {
            if (!m_writing) FillFields();
        });
    for (int id : {kNeighbourPolar, kSelectedRel, kSelectedPolar})
        MapNotify(id, platform::BN_CLICKED, [this] {
            if (m_writing) return;
            // FillFields reads the check boxes first, so the labels set after it already follow
            // the new choice.
            FillFields();
            SetLabels();
            WriteControls();
        });
    MapNotify(kMouse, platform::BN_CLICKED, [this] { MouseClicked(); });
    MapNotify(kConsidered, platform::BN_CLICKED, [this] { OpeningFlag(kConsidered); });
    MapNotify(kTolerant, platform::BN_CLICKED, [this] { OpeningFlag(kTolerant); });
    MapNotify(kPrev, platform::BN_CLICKED, [this] { PrevPoint(); });
    MapNotify(kNext, platform::BN_CLICKED, [this] { NextPoint(); });
}

c_SideCoord::~c_SideCoord() = default;

// Gives null without a document or with one of another class; the callers test for that.
CVELMDoc* c_SideCoord::Doc() const {
    return dynamic_cast<CVELMDoc*>(GetDocument());
}

c_SideFrm* c_SideCoord::Frame() const {
    return dynamic_cast<c_SideFrm*>(GetParentFrame());
}

// One table serves both directions: UpdateData(true) fills the members from the controls,
// UpdateData(false) does the reverse.
void c_SideCoord::DoDataExchange(platform::DataExchange& dx) {
    for (int i = 0; i < 8; ++i) platform::DDX_Text(dx, kField1 + i, m_text[i]);
    platform::DDX_Check(dx, kSelectedRel, m_selectedRelative);
    platform::DDX_Check(dx, kSelectedPolar, m_selectedPolar);
    platform::DDX_Check(dx, kNeighbourPolar, m_neighbourPolar);
    platform::DDX_Check(dx, kMouse, m_mouseEntry);
    platform::DDX_Check(dx, kConsidered, m_considered);
    platform::DDX_Check(dx, kTolerant, m_tolerant);
}

void c_SideCoord::WriteControls() {
    // Setting an edit's text raises its change notification. Without the flag the handlers would
    // take these writes for typing and move points or save undo states.
    m_writing = true;
    UpdateData(false);
    m_writing = false;
}

void c_SideCoord::ReadControls() {
    // Before the first update the controls do not hold the members' values yet, and reading them
    // would overwrite the members.
    if (m_initialized) UpdateData(true);
}

void c_SideCoord::SetLabels() {
    const auto labels = [](int relative, int polar) -> std::pair<std::string, std::string> {
        if (!relative && !polar)
            return {GetTranslatedString(180, "x:"), GetTranslatedString(182, "z:")};
        if (!relative && polar)
            return {GetTranslatedString(183, "s:"), GetTranslatedString(179, "a:")};
        if (relative && !polar)
            return {GetTranslatedString(174, "dx:"), GetTranslatedString(176, "dz:")};
        return {GetTranslatedString(177, "ds:"), GetTranslatedString(178, "da:")};
    };
    // The neighbour is shown only in absolute terms, hence the fixed 0; the selected point can
    // combine both switches, and relative with polar gives ds and da.
    const auto [nx, ny] = labels(0, m_neighbourPolar);
    const auto [sx, sy] = labels(m_selectedRelative, m_selectedPolar);
    GetForm().SetDlgItemText(kLabelNX, nx);
    GetForm().SetDlgItemText(kLabelNY, ny);
    GetForm().SetDlgItemText(kLabelSX, sx);
    GetForm().SetDlgItemText(kLabelSY, sy);
}

void c_SideCoord::OnInitialUpdate() {
    FormView::OnInitialUpdate();
    // Set before the first write, so that from here on ReadControls takes the controls seriously.
    m_initialized = true;
    SetLabels();
    WriteControls();
}

void c_SideCoord::SetWall(int number) {
    // The same number again keeps the selected points; only a different wall clears them.
    if (number == m_stripeNumber) return;
    m_stripeNumber = number;
    m_firstPoint = m_secondPoint = 0;
    m_wall = nullptr;
    // A chosen staircase belongs to the old stripe, so it falls back to the stripe itself (0),
    // while -1, the point selection, stays.
    if (m_staircase > 0) m_staircase = 0;
    if (CVELMDoc* doc = Doc()) m_wall = doc->GetWall(number);
    FillFields();
}

// Finds the point to edit (a) and its neighbour (b) as indices from 0, while the selection counts
// from 1 and uses 0 for none. First 3 and second 4 give a = 3 and b = 2; first 3 alone gives a = 2
// and its successor in the contour as b. On false the two values must not be used.
bool c_SideCoord::PointsAB(int& a, int& b) const {
    if (!m_wall || m_firstPoint <= 0) return false;
    const int n = static_cast<int>(m_wall->PointCount());
    if (m_secondPoint > 0 && m_secondPoint != m_firstPoint) {
        a = m_secondPoint - 1;
        b = m_firstPoint - 1;
    } else {
        a = m_firstPoint - 1;
        b = a < n ? m_wall->NextPointInContour(a) : -1;
    }
    return a >= 0 && a < n && b >= 0 && b < n;
}

// Rebuilds every field from the model. It takes the check boxes from the controls first, since
// they decide how the points are shown; a member changed in code must therefore be written to the
// controls before this call.
void c_SideCoord::FillFields() {
    ResolveWall();
    if (!m_writing) ReadControls();
    platform::Dialog& form = GetForm();
    const auto readOnly = [&](int id, bool on) {
        if (platform::Control* c = GetDlgItem(id))
            c->ModifyStyle(on ? 0 : ES_READONLY, on ? ES_READONLY : 0);
    };
    CVELMDoc* doc = Doc();
    // A point selection (m_staircase below 0) needs a first point, but a selected stripe or
    // staircase is shown without any.
    if (!m_wall || m_stripeNumber == 0 || (m_staircase < 0 && m_firstPoint == 0) || !doc) {
        for (auto& t : m_text) t.clear();
        for (int id : {kPrev, kNext, kConsidered, kTolerant})
            if (platform::Control* c = GetDlgItem(id)) c->EnableWindow(false);
        readOnly(kSelectedX, true);
        readOnly(kSelectedY, true);
        WriteControls();
        return;
    }
    for (int id : {kPrev, kNext})
        if (platform::Control* c = GetDlgItem(id)) c->EnableWindow(true);
    // Coordinates can be typed only when a second point is selected, as that is the one that
    // moves.
    readOnly(kSelectedX, m_secondPoint == 0);
    readOnly(kSelectedY, m_secondPoint == 0);
    // 0 stands for the stripe itself and higher values for its staircases counted from 1; both use
    // the stripe mode, where points have no meaning.
    if (m_staircase >= 0) {
        SetMode(kModeStripe);
        for (int id : {kNeighbourX, kNeighbourY, kLeft, kRight}) m_text[SideFieldIndex(id)].clear();
    } else {
        int a = -1, b = -1;
        if (PointsAB(a, b)) {
            // Outer contour points come first in the wall's array, so an index from OuterCount()
            // on belongs to an opening. m_opening is assigned after SetMode because a change of
            // mode resets it to -1.
            if (a < m_wall->OuterCount()) {
                SetMode(kModeRoof);
                m_opening = 0;
            } else {
                SetMode(kModeOpening);
                m_opening = m_wall->GetContourOfPoint(a);
            }
            t_Point A = m_wall->m_facadePoints[a];
            t_Point B = m_wall->m_facadePoints[b];
            // The difference has to be taken while B is still Cartesian. A = (3, 5) and B = (1, 2)
            // give (2, 3), which may then be turned into polar form.
            if (m_selectedRelative) A = A - B;
            if (m_neighbourPolar) B = SideToPolar(B.x, B.y);
            if (m_selectedPolar) A = SideToPolar(A.x, A.y);
            m_text[SideFieldIndex(kNeighbourX)] = SideFormat2(B.x);
            m_text[SideFieldIndex(kNeighbourY)] = SideFormat2(B.y);
            m_text[SideFieldIndex(kSelectedX)] = SideFormat2(A.x);
            m_text[SideFieldIndex(kSelectedY)] = SideFormat2(A.y);
        }
    }
    if (m_mode == kModeOpening) {
        for (int id : {kConsidered, kTolerant})
            if (platform::Control* c = GetDlgItem(id)) c->EnableWindow(true);
        // Contour 0 is the outer outline, so only indices from 1 on carry opening values.
        if (m_opening > 0 && m_opening < static_cast<int>(m_wall->ContourCount())) {
            const ContourData& c = m_wall->m_contours[m_opening];
            m_text[0] = SideFormat2(c.depth);
            // The model stores the flags negated: scaffoldOff = 0 ticks the box.
            m_considered = c.scaffoldOff ? 0 : 1;
            m_tolerant = c.tolerantOff ? 0 : 1;
        }
    } else if (m_mode == kModeRoof) {
        const int i = m_firstPoint - 1;
        const int n = static_cast<int>(m_wall->PointCount());
        // The selection counts from 1 and the corner index from 0, so with a bottom right index of
        // 3 the points 1 and 2 can have roof values, while 3 starts the edge into that corner and
        // is locked.
        bool ro = m_firstPoint >= m_wall->m_bottomRightIndex;
        // An edge whose ends share the same x, within 0.001, is upright and takes no roof values
        // either.
        if (i >= 0 && i + 1 < n &&
            std::fabs(m_wall->m_facadePoints[i].x - m_wall->m_facadePoints[i + 1].x) <= 0.001)
            ro = true;
        for (int id : {kField1, kField2, kLeft, kRight}) readOnly(id, ro);
        if (i >= 0 && i < static_cast<int>(m_wall->m_roofOutstanding.Count())) {
            const RoofOutstanding& r = m_wall->m_roofOutstanding[i];
            m_text[0] = SideFormat2(r.db);
            m_text[1] = SideFormat2(r.dh);
            m_text[SideFieldIndex(kLeft)] = SideFormat2(r.l);
            m_text[SideFieldIndex(kRight)] = SideFormat2(r.r);
        }
    } else if (m_mode == kModeStripe) {
        if (const TStripeSettings* s = doc->GetStripeSettings(m_stripeNumber)) {
            // Stripe settings are kept in whole millimetres and shown in metres, so 250 appears as
            // 0.25.
            m_text[0] = SideFormat2(s->Eaves_Distance / 1000.0);
            if (m_staircase == 0) {
                m_text[1].clear();
                readOnly(kField2, true);
            } else if (const TStaircase* st = s->Staircases.GetAt(m_staircase - 1)) {
                m_text[1] = SideFormat2(st->Wall_Offset / 1000.0);
                readOnly(kField2, false);
            } else {
                m_text[1].clear();
            }
        }
    }
    (void)form;
    WriteControls();
}

void c_SideCoord::SetMode(int mode) {
    // Leaving early for the same mode keeps m_opening, which is reset only on a real change.
    if (mode == m_mode) return;
    m_mode = mode;
    m_opening = -1;
    platform::Dialog& form = GetForm();
    // The template's captions are saved once, before another mode overwrites them, so that the
    // roof mode can put them back.
    if (!m_captionsSaved) {
        m_savedCaption1411 = form.GetDlgItemText(kLabel1);
        m_savedCaption1451 = form.GetDlgItemText(kGroupRoof);
        m_captionsSaved = true;
    }
    if (!Doc()) return;
    const auto show = [&](std::initializer_list<int> ids, bool on) {
        for (int id : ids)
            if (platform::Control* c = GetDlgItem(id)) c->ShowWindow(on);
    };
    const auto editable = [&](int id) {
        if (platform::Control* c = GetDlgItem(id)) c->ModifyStyle(ES_READONLY, 0);
    };
    if (mode == kModeOpening) {
        show({kField2, kLeft, kRight, kLabel2, kLabelLeft, kLabelRight}, false);
        editable(kField1);
        form.SetDlgItemText(kLabel1, GetTranslatedString(185, "b:"));
        form.SetDlgItemText(kGroupRoof, GetTranslatedString(191, "Contour kind"));
        show({kConsidered, kTolerant}, true);
    } else if (mode == kModeRoof) {
        show({kConsidered, kTolerant}, false);
        show({kField2, kLeft, kRight, kLabel2, kLabelLeft, kLabelRight}, true);
        form.SetDlgItemText(kLabel1, m_savedCaption1411);
        form.SetDlgItemText(kGroupRoof, m_savedCaption1451);
        form.SetDlgItemText(kLabel2, "N:");
    } else if (mode == kModeStripe) {
        show({kLeft, kRight, kLabelLeft, kLabelRight, kConsidered, kTolerant}, false);
        show({kLabel2, kField2}, true);
        editable(kField1);
        form.SetDlgItemText(kGroupRoof, GetTranslatedString(186, "Stripe"));
        form.SetDlgItemText(kLabel1, GetTranslatedString(187, "y"));
        form.SetDlgItemText(kLabel2, GetTranslatedString(188, "x"));
    }
}

void c_SideCoord::NotifySelection() {
    CVELMDoc* doc = Doc();
    if (!doc) return;
    // UpdateAllViews may call OnUpdate while this function is still running; the raised counter
    // makes the selection hints skip this form during that time.
    ++m_notifyLock;
    // The stripe and both points are stored first because the views read them from the document.
    // The frame goes along as the hint's object, so coordinate forms in other frames ignore the
    // message.
    doc->SetCurrentStripe(m_stripeNumber);
    doc->m_FacadeSelection[0] = m_firstPoint;
    doc->m_FacadeSelection[1] = m_secondPoint;
    doc->UpdateAllViews(this, 12, Frame());
    --m_notifyLock;
}

// Moves the second point one step along its contour and lets the first follow directly behind. On
// a contour of points 1 to 4, the pair 2, 3 becomes 3, 4 and then 4, 1. With only point 2 selected
// the result is 2, 3.
void c_SideCoord::NextPoint() {
    ResolveWall();
    if ((m_stripeNumber == 0 || !m_wall) && m_firstPoint == 0) return;
    if (!m_wall) return;
    if (m_secondPoint == 0) m_secondPoint = m_firstPoint;
    m_secondPoint = m_wall->NextPointInContour(m_secondPoint - 1) + 1;
    if (m_secondPoint != m_firstPoint && m_secondPoint != m_firstPoint + 1)
        m_firstPoint = m_wall->PrevPointInContour(m_secondPoint - 1) + 1;
    NotifySelection();
    FillFields();
}

// Sets both points to the predecessor: from second point 3 both become 2. PointsAB takes equal
// numbers as a single point, so point 2 is then edited with its successor as neighbour.
void c_SideCoord::PrevPoint() {
    ResolveWall();
    if ((m_stripeNumber == 0 || !m_wall) && m_firstPoint == 0) return;
    if (!m_wall) return;
    if (m_secondPoint == 0) m_secondPoint = m_firstPoint;
    m_secondPoint = m_firstPoint = m_wall->PrevPointInContour(m_secondPoint - 1) + 1;
    NotifySelection();
    FillFields();
}

void c_SideCoord::MouseClicked() {
    // Called directly by the F12 key as well, so the box must already show the new state before it
    // is read here.
    ReadControls();
    if (c_SideFrm* frame = Frame(); frame && frame->m_view)
        frame->m_view->m_dragAllowed = m_mouseEntry != 0;
}

// Handles keys before the focused control sees them; true swallows the key. R and P switch between
// relative and polar display, which also keeps these letters out of the number fields. Escape is
// swallowed without any action.
bool c_SideCoord::PreTranslateKey(unsigned key) {
    if (!IsWindowVisible()) return false;
    if (key == 0x7B) {  // F12
        m_mouseEntry = !m_mouseEntry;
        if (platform::Control* c = GetDlgItem(kMouse)) c->SetCheck(m_mouseEntry);
        MouseClicked();
        return false;
    }
    if (key == 'R' || key == 'P') {
        ReadControls();
        const platform::Window* focus = platform::Window::GetFocus();
        const int id = focus ? focus->GetDlgCtrlID() : 0;
        // The focus decides which point the key concerns. The neighbour has no relative display,
        // so R changes nothing there.
        if (id == kNeighbourX || id == kNeighbourY || id == kNeighbourRel ||
            id == kNeighbourPolar) {
            if (key == 'P') m_neighbourPolar = !m_neighbourPolar;
        } else if (key == 'P') {
            m_selectedPolar = !m_selectedPolar;
        } else {
            m_selectedRelative = !m_selectedRelative;
        }
        // The flipped switch has to reach the check boxes first: FillFields reads them back and
        // would otherwise undo the flip.
        WriteControls();
        FillFields();
        SetLabels();
        WriteControls();
        return true;
    }
    if (key == platform::VK_RETURN) {
        const platform::Window* focus = platform::Window::GetFocus();
        const int id = focus ? focus->GetDlgCtrlID() : 0;
        int next = 0;
        // Enter leads through the fields in a fixed order and ends in a loop between the two
        // coordinates of the selected point.
        switch (id) {
            case kField1:
                next = kField2;
                break;
            case kField2:
                next = kLeft;
                break;
            case kLeft:
                next = kRight;
                break;
            case kRight:
                next = kSelectedX;
                break;
            case kNeighbourX:
                next = kNeighbourY;
                break;
            case kNeighbourY:
                next = kSelectedX;
                break;
            case kSelectedX:
                next = kSelectedY;
                break;
            case kSelectedY:
                next = kSelectedX;
                break;
            default:
                break;
        }
        if (next) GetForm().GotoDlgCtrl(GetDlgItem(next));
        // Enter on the second coordinate also steps to the next point, so a whole contour can be
        // typed as x, Enter, y, Enter without the mouse.
        if (id == kSelectedY) NextPoint();
        return true;
    }
    return key == platform::VK_ESCAPE;
}

// Clears only the selection; the controls keep their old text until FillFields runs.
void c_SideCoord::ResetSelection() {
    m_staircase = -1;
    m_stripeNumber = m_firstPoint = m_secondPoint = 0;
    m_wall = nullptr;
}

// In single view mode the form follows the document's current stripe; otherwise it keeps its own
// number and takes over a selection only when that stripe is the current one. Each hint looks the
// wall up again by number, because the stored pointer may refer to an object that has been
// replaced.
void c_SideCoord::OnUpdate(platform::View* /*sender*/, long hint, void* object) {
    CVELMDoc* doc = Doc();
    if (!doc) return;
    const bool single = g_GLSettings.m_common.modeSingleSideView != 0;
    const int current = doc->GetCurrentStripe();
    switch (hint) {
        case 20: {
            if (single && current > 0 && current != m_stripeNumber) {
                if (c_SideFrm* frame = Frame()) {
                    frame->SetWall(current);
                    frame->SetWindowText("");
                }
            }
            if (single || m_stripeNumber == current) m_staircase = doc->m_FacadeSelection[2];
            m_wall = m_stripeNumber >= 1 ? doc->GetWall(m_stripeNumber) : nullptr;
            // With one frame per wall, a frame whose wall has disappeared has nothing left to show
            // and closes.
            if (!m_wall && !single) {
                if (c_SideFrm* frame = Frame()) frame->PostClose();
            }
            break;
        }
        case 12:
        case 13:
        case 14:
            if (m_notifyLock > 0) break;
            // A selection hint that names another frame is not meant for this form; null addresses
            // every form.
            if (object != nullptr && object != static_cast<void*>(Frame())) break;
            if (single) m_stripeNumber = current;
            if (single || m_stripeNumber == current) {
                m_firstPoint = doc->m_FacadeSelection[0];
                m_secondPoint = doc->m_FacadeSelection[1];
                // Selecting points ends a stripe or staircase selection, so FillFields leaves the
                // stripe mode.
                m_staircase = -1;
            }
            m_wall = m_stripeNumber > 0 ? doc->GetWall(m_stripeNumber) : nullptr;
            if (!m_wall) ResetSelection();
            FillFields();
            break;
        case 15:
        case 17:
            if (single) m_stripeNumber = current;
            // Here the stripe or one of its staircases was selected, which is why the points are
            // cleared.
            if (single || m_stripeNumber == current) m_staircase = doc->m_FacadeSelection[2];
            m_firstPoint = m_secondPoint = 0;
            m_wall = m_stripeNumber > 0 ? doc->GetWall(m_stripeNumber) : nullptr;
            if (!m_wall) ResetSelection();
            FillFields();
            break;
        case 0:
        case 16:
        case 18:
            if (m_stripeNumber == 0) {
                ResetSelection();
            } else {
                m_wall = doc->GetWall(m_stripeNumber);
                if (!m_wall) ResetSelection();
            }
            FillFields();
            break;
        default:
            // A wall converted to the other kind in the plan (5) is a new
            // object under the old number; any hint may follow a change that
            // replaced or removed the wall, so the form looks it up again.
            if (ResolveWall()) FillFields();
            break;
    }
    // Comes last because FillFields enables some controls on its own; the lock for an existing
    // scaffold has to win.
    EnableEditing();
}

// Returns true when the wall object has changed. The old pointer is only compared, not followed,
// so the test works even after that object is gone. A wall that no longer exists also clears the
// selection.
bool c_SideCoord::ResolveWall() {
    CVELMDoc* doc = Doc();
    c_Wall* wall = doc && m_stripeNumber > 0 ? doc->GetWall(m_stripeNumber) : nullptr;
    if (wall == m_wall) return false;
    m_wall = wall;
    if (!m_wall) ResetSelection();
    return true;
}

void c_SideCoord::EnableEditing() {
    const CVELMDoc* doc = Doc();
    // An existing scaffold locks the inputs unless m_sideScaffoldOff is set. The buttons for the
    // previous and next point are not in the list, so stepping through the points still works.
    const bool on = !(doc && doc->m_bScaffoldExists) || m_sideScaffoldOff;
    for (int id : {kField1, kField2, kNeighbourX, kNeighbourY, kLeft, kRight, kSelectedX,
                   kSelectedY, kMouse, kConsidered, kTolerant})
        if (platform::Control* c = GetDlgItem(id)) c->EnableWindow(on);
}

// ------------------------------------------------------------------ edits

void c_SideCoord::Changed() {
    // The edits call this before SaveUndoState, so the saved state already contains the new value.
    if (CVELMDoc* doc = Doc()) doc->ModelChanged(nullptr, m_wall, kHintWallsOnly | 0);
}

// Computes the target P of point a from the typed text, has the wall check the move, and only then
// sets the points. If the changed coordinate is one that a and b share, both ends move together
// and the edge stays straight; relative input moves a alone.
void c_SideCoord::MoveSelectedPoint(int field) {
    CVELMDoc* doc = Doc();
    const std::string typed = m_text[SideFieldIndex(field)];
    int a = -1, b = -1;
    bool moved = false;
    if (m_wall && PointsAB(a, b)) {
        t_Point P = m_wall->m_facadePoints[a];
        const t_Point B = m_wall->m_facadePoints[b];
        t_Point delta{0, 0, 0};
        bool together = false;
        bool valid = false;
        if (!m_selectedPolar) {
            if (!typed.empty()) {
                const std::optional<double> number = TypedNumber(typed);
                if (!number) return;
                valid = true;
                const bool isX = field == kSelectedX;
                double v = *number;
                // A relative value counts from the neighbour: 2 typed with B.x = 4 gives x = 6.
                if (m_selectedRelative) v += isX ? B.x : B.y;
                if (isX) {
                    delta.x = v - P.x;
                    P.x = v;
                } else {
                    delta.y = v - P.y;
                    P.y = v;
                }
                const t_Point A0 = m_wall->m_facadePoints[a];
                // With A = (4, 6) and B = (4, 0), typing x = 5 moves both to x = 5, while typing y
                // = 7 lifts only A.
                together = !m_selectedRelative && ((isX && std::fabs(A0.x - B.x) < 0.0001) ||
                                                   (!isX && std::fabs(A0.y - B.y) < 0.0001));
            }
        } else {
            const std::string& lt = m_text[SideFieldIndex(kSelectedX)];
            const std::string& at = m_text[SideFieldIndex(kSelectedY)];
            // Length and angle define the point only together, so both texts are read whichever
            // field was changed. Length 5 at 53.13 degrees gives about (3, 4).
            if (!lt.empty() && !at.empty()) {
                const std::optional<double> length = TypedNumber(lt);
                if (!length) return;
                const std::optional<double> degrees = TypedNumber(at);
                if (!degrees) return;
                valid = true;
                const double L = *length;
                const double ang = *degrees * kSidePi / 180.0;
                const double dx = L * std::cos(ang), dy = L * std::sin(ang);
                if (m_selectedRelative) {
                    P.x = B.x + dx;
                    P.y = B.y + dy;
                } else {
                    delta = {dx - P.x, dy - P.y, 0};
                    P.x = dx;
                    P.y = dy;
                    const t_Point A0 = m_wall->m_facadePoints[a];
                    // On an upright edge the neighbour follows only sideways and keeps its height;
                    // on a level edge it follows only in height.
                    if (std::fabs(A0.x - B.x) < 0.0001) {
                        delta.y = 0;
                        together = true;
                    } else if (std::fabs(A0.y - B.y) < 0.0001) {
                        delta.x = 0;
                        together = true;
                    }
                }
            }
        }
        if (valid && together) {
            t_Point Q = B + delta;
            const t_Point startCorner = m_wall->m_facadePoints[m_wall->m_topLeftIndex];
            const int endIndex = m_wall->m_bottomRightIndex;
            // The old end position is read before SetPoint overwrites it, as the arc correction
            // below compares lengths before and after.
            const double x0 = endIndex < static_cast<int>(m_wall->PointCount())
                                  ? m_wall->m_facadePoints[endIndex].x
                                  : 0.0;
            if (m_wall->ValidateEdgeMove(a, nullptr, &P.x, b, nullptr, &Q.x)) {
                m_wall->SetPoint(P, 0, a);
                m_wall->SetPoint(Q, 0, b);
                moved = true;
                // A round wall keeps its arc angle when its length changes.
                auto* circ = dynamic_cast<c_CircWall*>(m_wall);
                const int start = m_wall->m_topLeftIndex;
                if (circ && (a == start || b == start || a == endIndex || b == endIndex) &&
                    endIndex < static_cast<int>(m_wall->PointCount())) {
                    const double W = std::fabs(m_wall->m_facadePoints[endIndex].x - startCorner.x);
                    if (x0 != W && x0 > 0.0001) {
                        // Radius and length grow by the same factor, which leaves the angle length
                        // / radius unchanged: from length 10 and radius 5 to length 12 gives
                        // radius 6, and the angle stays 2.
                        const double r = W * circ->m_radius / x0;
                        double angle = circ->m_startAngle;
                        t_Point fixed = circ->m_rise >= 0 ? circ->m_planStart : circ->m_planEnd;
                        if (r > 0.0001 && (a == endIndex || b == endIndex)) {
                            angle = circ->m_startAngle - W / r;
                            fixed = circ->m_rise >= 0 ? circ->m_planEnd : circ->m_planStart;
                        }
                        circ->m_radius = r;
                        // Subtracting the radius vector at this angle from the fixed plan point
                        // places the centre so that the point lies on the new circle.
                        circ->m_centreX = fixed.x - r * std::cos(angle);
                        circ->m_centreY = fixed.y - r * std::sin(angle);
                    }
                }
            }
        } else if (valid) {
            // Only the one point moves here; if the wall refuses the position, it stays as it was
            // and Changed is not called.
            if (m_wall->ValidatePointMove(a, nullptr, &P.x)) {
                m_wall->SetPoint(P, 0, a);
                moved = true;
            }
        }
        if (moved && doc) Changed();
    }
    if (doc) {
        const int label = field == kSelectedX ? kLabelSX : kLabelSY;
        doc->SaveUndoState(GetTranslatedString(315, "Selected point %s = %s",
                                               GetForm().GetDlgItemText(label), typed));
    }
}

void c_SideCoord::RoofValue(int field) {
    const std::string text = m_text[SideFieldIndex(field)];
    // Applies only to outer points, for which FillFields has set m_opening to 0. An emptied field
    // leaves the stored value alone instead of counting as 0.
    if (m_mode != kModeRoof || m_opening != 0 || m_firstPoint <= 0 || text.empty() || !m_wall)
        return;
    // The entry belongs to the edge that starts at the first selected point.
    const int i = m_firstPoint - 1;
    if (i >= static_cast<int>(m_wall->m_roofOutstanding.Count())) return;
    const std::optional<double> typed = TypedNumber(text);
    if (!typed) return;
    RoofOutstanding& r = m_wall->m_roofOutstanding[i];
    const double v = *typed;
    int number = 0;
    const char* english = "";
    switch (field) {
        case kField1:
            r.db = v, number = 317, english = "Roof overstand = %s";
            break;
        case kField2:
            r.dh = v, number = 319, english = "Roof down = %s";
            break;
        case kLeft:
            r.l = v, number = 321, english = "Left overstand = %s";
            break;
        case kRight:
            r.r = v, number = 322, english = "Right overstand = %s";
            break;
        default:
            return;
    }
    if (CVELMDoc* doc = Doc()) {
        Changed();
        doc->SaveUndoState(GetTranslatedString(static_cast<uint32_t>(number), english, text));
    }
}

void c_SideCoord::OpeningDepth() {
    const std::string text = m_text[0];
    // Index 0 is the outer contour, which has no depth field in this form.
    if (!m_wall || m_opening <= 0 || text.empty() ||
        m_opening >= static_cast<int>(m_wall->ContourCount()))
        return;
    const std::optional<double> depth = TypedNumber(text);
    if (!depth) return;
    m_wall->m_contours[m_opening].depth = *depth;
    if (CVELMDoc* doc = Doc()) {
        Changed();
        doc->SaveUndoState(GetTranslatedString(316, "Contour, Width = %s", text));
    }
}

void c_SideCoord::OpeningFlag(int field) {
    if (m_writing) return;
    ResolveWall();
    ReadControls();
    if (!m_wall || m_mode != kModeOpening || m_opening <= 0 ||
        m_opening >= static_cast<int>(m_wall->ContourCount()))
        return;
    ContourData& c = m_wall->m_contours[m_opening];
    // The release list leaves out the outer contour, so contour 3 is entry 2. Each flag is kept
    // both in the contour and in this list, and both must be changed together; the contour holds
    // it negated, the list directly.
    const size_t release = static_cast<size_t>(m_opening - 1);
    auto& openings = m_wall->m_release.m_openings;
    bool on;
    if (field == kConsidered) {
        on = m_considered != 0;
        c.scaffoldOff = on ? 0 : 1;
        if (release < openings.size()) openings[release].Consider_for_Scaffold = on ? 1 : 0;
    } else {
        on = m_tolerant != 0;
        c.tolerantOff = on ? 0 : 1;
        if (release < openings.size()) openings[release].RightRect = on ? 1 : 0;
    }
    // A flag of the opening is project data but changes no geometry: the
    // project is modified, nothing is rebuilt.
    if (CVELMDoc* doc = Doc()) {
        doc->SetModifiedFlag(true);
        doc->SaveUndoState(
            GetForm().GetDlgItemText(field) +
            (on ? GetTranslatedString(309, " ON") : GetTranslatedString(310, " OFF")));
    }
}

void c_SideCoord::EavesDistance() {
    CVELMDoc* doc = Doc();
    TStripeSettings* s = doc ? doc->GetStripeSettings(m_stripeNumber) : nullptr;
    const std::string text = m_text[0];
    if (!s || text.empty()) return;
    const std::optional<double> metres = TypedNumber(text);
    if (!metres) return;
    // Rounds to the nearest millimetre: 2.3456 gives floor(2346.1) = 2346.
    const int32_t mm = static_cast<int32_t>(std::floor(*metres * 1000 + 0.5));
    // The height is held in the stripe and twice in its settings, and all three get the same value
    // so that they do not drift apart.
    if (doc->GetStripe(m_stripeNumber)) doc->SetStripeHeight(m_stripeNumber, mm);
    s->Eaves_Distance = mm;
    s->Y_Abs = mm;
    Changed();
    doc->SaveUndoState(GetTranslatedString(318, "Eaves distance = %s", text));
}

void c_SideCoord::LadderOffset() {
    CVELMDoc* doc = Doc();
    TStripeSettings* s = doc ? doc->GetStripeSettings(m_stripeNumber) : nullptr;
    const std::string text = m_text[1];
    // Staircases count from 1 here, so 0, the stripe itself, has no offset to edit.
    if (!s || text.empty() || m_staircase < 1) return;
    TStaircase* st = s->Staircases.GetAt(m_staircase - 1);
    if (!st) return;
    const std::optional<double> metres = TypedNumber(text);
    if (!metres) return;
    // Adding 0.5 before floor also rounds negative offsets to the nearest millimetre: -1.2346
    // gives floor(-1234.1) = -1235, where a plain cast would give -1234.
    st->Wall_Offset = static_cast<int32_t>(std::floor(*metres * 1000 + 0.5));
    Changed();
    doc->SaveUndoState(GetTranslatedString(320, "Ladder access = %s", text));
}
