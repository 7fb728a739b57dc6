// What typing into the plan coordinate form does to the model: new-wall
// points in new-wall mode, the current wall (one undo step per change) in
// edit mode, and the buttons New Wall / Connect / Prev Wall / Next Wall.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/doc/document/document.h"
#include "app/doc/messages.h"
#include "app/doc/number_texts.h"
#include "app/model/circular_wall.h"
#include "app/model/gl_settings.h"
#include "app/views/plan/coord_form.h"
#include "app/views/plan/top_view.h"

// Carries typed values into the model. Each handler reads the fields, parses the one that changed
// and stops without touching the model if it is refused. In new-wall mode the result goes into the
// document's new-wall points, and corners of the last drawn wall that sat on the old start point
// move along. In edit mode the form's edge copy and the wall change together, followed by
// ModelChanged and then one SaveUndoState, in that order. The buttons build a wall from the
// new-wall points or step between existing walls.
std::string c_CoordForm::LabelOf(int fieldId) const {
    switch (fieldId) {
        case kStartX:
            return m_labelStartX;
        case kStartY:
            return m_labelStartY;
        case kEndX:
            return m_labelEndX;
        case kEndY:
            return m_labelEndY;
        default:
            return {};
    }
}

// Changes only x and y of the two points, always alike, so the edge stays vertical and keeps its
// heights. On refusal both points are left as they came. The caller must have checked that a
// document exists.
bool c_CoordForm::ReadGroup(bool start, int changedId, t_Point& bottom, t_Point& top) {
    const CVELMDoc* doc = GetDoc();
    const bool rel = start ? false : m_endRel != 0;
    const bool pol = start ? m_startPol != 0 : m_endPol != 0;
    const t_Point base = m_mode == kNewWall ? doc->m_NewWallPoints[0] : m_pts[0];
    const std::string& first = start ? m_startX : m_endX;
    const std::string& second = start ? m_startY : m_endY;
    // Length and angle each affect both coordinates, so both fields must hold numbers. Length 2 at
    // 90 degrees from a base of (1, 1) gives about (1, 3).
    if (pol) {
        const auto s = FieldNumber(first);
        const auto a = FieldNumber(second);
        if (!s || !a) return false;
        double x = *s * std::cos(*a * kPiF / 180.0);
        double y = *s * std::sin(*a * kPiF / 180.0);
        if (rel) {
            x += base.x;
            y += base.y;
        }
        bottom.x = top.x = x;
        bottom.y = top.y = y;
        return true;
    }
    // Only the changed field is parsed. The other may be empty or unfinished, and its coordinate
    // keeps the present value. A relative 3 typed for x with base.x = 2 gives 5.
    const bool isX = changedId == kStartX || changedId == kEndX;
    const auto v = FieldNumber(isX ? first : second);
    if (!v) return false;
    const double value = *v + (rel ? (isX ? base.x : base.y) : 0.0);
    (isX ? bottom.x : bottom.y) = value;
    (isX ? top.x : top.y) = value;
    return true;
}

void c_CoordForm::OnStartPointEdit(int id) {
    ReadFields();
    CVELMDoc* doc = GetDoc();
    if (doc == nullptr) return;
    if (m_mode == kNewWall) {
        auto& rec = doc->m_NewWallPoints;
        // The old positions are kept because MoveWallPoints finds the corners to move by where
        // they were.
        const t_Point oldBottom = rec[0];
        const t_Point oldTop = rec[1];
        t_Point bottom = rec[0];
        t_Point top = rec[1];
        if (!ReadGroup(true, id, bottom, top)) return;
        // Typing while the start is being picked means the user has turned to the keyboard, so
        // mouse entry goes off.
        if (m_startCapture && !doc->m_bNewWallKeyboard) {
            m_mouse = 0;
            doc->m_bNewWallKeyboard = true;
            WriteFields();
        }
        rec[0] = bottom;
        rec[1] = top;
        doc->UpdateAllViews(this, hint::kStartTyped, nullptr);
        // The bottom move defers its notification and the top move sends it, so views are told
        // once, when both corners are in place.
        MoveWallPoints(oldBottom, rec[0], true);
        MoveWallPoints(oldTop, rec[1], false);
        return;
    }
    if (m_mode != kEdit) return;
    const t_Point oldTop = m_pts[1];
    t_Point bottom = m_pts[0];
    t_Point top = m_pts[1];
    if (!ReadGroup(true, id, bottom, top)) return;
    m_pts[0] = bottom;
    m_pts[1] = top;
    // A relative end is displayed as the distance from the start, so its numbers change although
    // the end point stays where it is.
    if (m_endRel != 0) {
        FillPointFields(false, false);
        WriteFields();
    }
    if (!MoveWallEnd(oldTop, m_pts[1], -1, m_currentWall)) {
        // Refused: the form keeps the wall's point, and no undo step.
        m_pts[0].x = m_pts[1].x = oldTop.x;
        m_pts[0].y = m_pts[1].y = oldTop.y;
        return;
    }
    const std::string& text = id == kStartX ? m_startX : m_startY;
    doc->SaveUndoState(
        GetTranslatedString(306, "Wall %d: Start Point %s = %s", m_currentWall, LabelOf(id), text));
}

void c_CoordForm::OnEndPointEdit(int id) {
    ReadFields();
    // Once the end is being typed, the start is no longer being picked.
    m_startCapture = false;
    CVELMDoc* doc = GetDoc();
    if (doc == nullptr) return;
    if (m_mode == kNewWall) {
        auto& rec = doc->m_NewWallPoints;
        t_Point bottom = rec[2];
        t_Point top = rec[3];
        if (!ReadGroup(false, id, bottom, top)) return;
        if (!doc->m_bNewWallKeyboard) {
            m_mouse = 0;
            doc->m_bNewWallKeyboard = true;
            WriteFields();
        }
        rec[2] = bottom;
        rec[3] = top;
        doc->UpdateAllViews(this, hint::kEndTyped, nullptr);
        return;
    }
    if (m_mode != kEdit) return;
    const t_Point oldTop = m_pts[3];
    t_Point bottom = m_pts[2];
    t_Point top = m_pts[3];
    // Relative to the form's start point in edit mode.
    if (m_endRel != 0) {
        // ReadGroup takes m_pts[0] as its base in edit mode. It is lent the start top for this
        // call, the reference that FillPointFields subtracts, and is put back before a refusal can
        // return.
        const t_Point base = m_pts[0];
        m_pts[0] = m_pts[1];
        const bool ok = ReadGroup(false, id, bottom, top);
        m_pts[0] = base;
        if (!ok) return;
    } else if (!ReadGroup(false, id, bottom, top)) {
        return;
    }
    m_pts[2] = bottom;
    m_pts[3] = top;
    if (!MoveWallEnd(oldTop, m_pts[3], 1, m_currentWall)) {
        m_pts[2].x = m_pts[3].x = oldTop.x;
        m_pts[2].y = m_pts[3].y = oldTop.y;
        return;
    }
    const std::string& text = id == kEndX ? m_endX : m_endY;
    doc->SaveUndoState(
        GetTranslatedString(307, "Wall %d: End Point %s = %s", m_currentWall, LabelOf(id), text));
}

void c_CoordForm::OnHeightEdit(bool start) {
    ReadFields();
    CVELMDoc* doc = GetDoc();
    const std::string& text = start ? m_startH : m_endH;
    if (doc == nullptr || text.empty()) return;
    // Refused with the message when no finite number or too large; a
    // height of 0 or below changes nothing.
    const auto typed = FieldNumber(text);
    if (!typed || !(*typed > 0.0)) return;
    const double h = *typed;
    if (m_mode == kNewWall) {
        auto& rec = doc->m_NewWallPoints;
        // Index of the edge's bottom point, 0 for start and 2 for end; the top always follows at b
        // + 1.
        const int b = start ? 0 : 2;
        const t_Point oldTop = rec[b + 1];
        rec[b + 1].z = rec[b].z + h;
        if (start) {
            doc->UpdateAllViews(this, hint::kStartHeightsTyped, nullptr);
            MoveWallPoints(oldTop, rec[1], false);
        } else {
            doc->UpdateAllViews(this, hint::kEndHeightsTyped, nullptr);
        }
        return;
    }
    c_Wall* wall = m_currentWall > 0 ? doc->GetWall(m_currentWall) : nullptr;
    if (m_mode != kEdit || wall == nullptr) return;
    const int b = start ? 0 : 2;
    // The corner is looked up by its present position, so this has to come before m_pts changes.
    const int i = wall->FindPoint(m_pts[b + 1], 1);
    if (i < 0 || i >= static_cast<int>(wall->m_facadePoints.Count())) return;
    const double newTop = m_pts[b].z + h;
    if (newTop == m_pts[b + 1].z) return;  // no change, no undo step
    m_pts[b + 1].z = newTop;
    t_Point f = wall->m_facadePoints[static_cast<uint32_t>(i)];
    // On the facade, y is the height. The 0 passed to SetPoint goes with facade coordinates,
    // whereas MoveWallPoints passes 1 with a world point.
    f.y = newTop;
    wall->SetPoint(f, 0, i);
    doc->ModelChanged(this, wall, hint::kRedraw);
    doc->SaveUndoState(
        start ? GetTranslatedString(302, "Wall %d: Start edge H = %s", m_currentWall, text)
              : GetTranslatedString(303, "Wall %d: End edge H = %s", m_currentWall, text));
}

// Shifts a whole edge up or down and keeps its height: with bottom 0 and top 2.5, typing 1 gives 1
// and 3.5.
void c_CoordForm::OnBaseEdit(bool start) {
    ReadFields();
    CVELMDoc* doc = GetDoc();
    if (doc == nullptr) return;
    const std::string& text = start ? m_startH0 : m_endH0;
    const auto h0 = FieldNumber(text);
    if (!h0) return;
    const int b = start ? 0 : 2;
    if (m_mode == kNewWall) {
        auto& rec = doc->m_NewWallPoints;
        const t_Point oldBottom = rec[b];
        const t_Point oldTop = rec[b + 1];
        const double h = rec[b + 1].z - rec[b].z;
        rec[b].z = *h0;
        rec[b + 1].z = *h0 + h;
        if (start) {
            doc->UpdateAllViews(this, hint::kStartHeightsTyped, nullptr);
            MoveWallPoints(oldBottom, rec[0], true);
            MoveWallPoints(oldTop, rec[1], false);
        } else {
            doc->UpdateAllViews(this, hint::kEndHeightsTyped, nullptr);
        }
        return;
    }
    c_Wall* wall = m_currentWall > 0 ? doc->GetWall(m_currentWall) : nullptr;
    if (m_mode != kEdit || wall == nullptr) return;
    // Both corners are found before either is moved. If one is missing, the edge stays untouched
    // rather than being moved by half.
    const int i1 = wall->FindPoint(m_pts[b], 1);
    const int i2 = wall->FindPoint(m_pts[b + 1], 1);
    const int count = static_cast<int>(wall->m_facadePoints.Count());
    if (i1 < 0 || i2 < 0 || i1 >= count || i2 >= count) return;
    const double h = m_pts[b + 1].z - m_pts[b].z;
    if (m_pts[b].z == *h0) return;  // no change, no undo step
    m_pts[b].z = *h0;
    m_pts[b + 1].z = *h0 + h;
    t_Point f1 = wall->m_facadePoints[static_cast<uint32_t>(i1)];
    t_Point f2 = wall->m_facadePoints[static_cast<uint32_t>(i2)];
    f1.y = *h0;
    f2.y = *h0 + h;
    wall->SetPoint(f1, 0, i1);
    wall->SetPoint(f2, 0, i2);
    doc->ModelChanged(this, wall, hint::kRedraw);
    doc->SaveUndoState(
        start ? GetTranslatedString(304, "Wall %d: Start edge h0 = %s", m_currentWall, text)
              : GetTranslatedString(305, "Wall %d: End edge h0 = %s", m_currentWall, text));
}

void c_CoordForm::OnLayerEdit() {
    ReadFields();
    CVELMDoc* doc = GetDoc();
    c_Wall* wall = doc != nullptr ? doc->GetWall(m_currentWall) : nullptr;
    if (wall == nullptr || m_currentWall < 1) return;
    const char* begin = m_layerText.c_str();
    char* end = nullptr;
    // strtol stops at the first character that is no digit, so "12a" leaves a rest and is refused,
    // and the wall's present layer is put back in the field. Overlong numbers are clamped by
    // strtol and then fail the range test. An empty field has no rest and counts as 0.
    const long value = std::strtol(begin, &end, 10);
    bool rest = false;
    for (const char* c = end; c != nullptr && *c != 0; ++c) rest = true;
    if (rest || value > 1000000 || value < -1000000) {
        m_layerText = std::to_string(wall->m_layer);
        WriteFields();
        return;
    }
    const int layer = static_cast<int>(value);
    if (layer == wall->m_layer) return;
    // Composed before the assignment, because the text names both the old and the new layer.
    const std::string text =
        GetTranslatedString(311, "Wall %d: Layer %d -> %d", m_currentWall, wall->m_layer, layer);
    wall->m_layer = layer;
    doc->ModelChanged(this, wall, hint::kRedraw);
    doc->SaveUndoState(text);
}

// Rewrites a field in the standard number format when it loses the focus. Text that gives no
// finite number is left as typed. WriteFields hides the change from the edit handlers, so the
// model is not affected.
void c_CoordForm::OnNormalise(int id) {
    ReadFields();
    // The order must follow the ids from kStartH to kEndY, since the id's offset is the index.
    std::string* fields[] = {&m_startH, &m_startH0, &m_startX, &m_startY,
                             &m_endH,   &m_endH0,   &m_endX,   &m_endY};
    std::string& text = *fields[id - kStartH];
    if (text.empty()) return;
    const double v = ParseDecimalComma(text);
    if (!std::isfinite(v)) return;
    text = FormatLocaleNumberUngrouped(v);
    WriteFields();
}

void c_CoordForm::SetMouseEntry(bool on) {
    CVELMDoc* doc = GetDoc();
    if (doc == nullptr) return;
    bool& keyboard = m_mode == kNewWall ? doc->m_bNewWallKeyboard : doc->m_bMoveKeyboard;
    if (m_mode != kNewWall && m_mode != kEdit) return;
    // The keyboard flag is the opposite of on, so equal values mean a change is needed: on = true
    // while the flag is true clears the flag and ticks the box. Otherwise the state is already as
    // wanted.
    if (keyboard == on) {
        m_mouse = on ? 1 : 0;
        keyboard = !on;
        WriteFields();
    }
}

void c_CoordForm::OnScaffoldClick() {
    ReadFields();
    CVELMDoc* doc = GetDoc();
    c_Wall* wall = doc != nullptr ? doc->GetWall(m_currentWall) : nullptr;
    if (wall == nullptr) return;
    const uint8_t flag = m_scaffold != 0 ? 1 : 0;
    if (wall->m_scaffold == flag) return;
    wall->m_scaffold = flag;
    // Settings are added only when the scaffold is switched on; switching it off just clears the
    // wall's flag.
    if (flag != 0) doc->AddStripeSettings(*wall);
    doc->ModelChanged(this, wall, hint::kRedraw);
    doc->SaveUndoState(
        GetTranslatedString(308, "Wall %d: Scaffold", m_currentWall) +
        (flag != 0 ? GetTranslatedString(309, " ON") : GetTranslatedString(310, " OFF")));
}

void c_CoordForm::OnPrevButton() {
    if (m_mode == kNewWall)
        NewWallAction();
    else
        StepWall(-1);
}

void c_CoordForm::OnNextButton() {
    if (m_mode == kNewWall)
        ConnectAction();
    else
        StepWall(1);
}

// Steps to the neighbouring existing wall and makes it the document's current one. At either end
// ShowWall returns false and nothing is announced.
void c_CoordForm::StepWall(int direction) {
    CVELMDoc* doc = GetDoc();
    if (doc == nullptr || !ShowWall(direction, true)) return;
    doc->SetCurrentStripe(m_currentWall);
    // While the counter is raised, OnUpdate skips hint 11, which would make the form load a wall
    // again in the middle of its own step.
    ++m_reentry;
    doc->UpdateAllViews(this, hint::kCurrentWall, GetParent());
    --m_reentry;
}

// Creates the wall and prepares the next one, which begins where this one ended. If the document
// refuses, fields and points stay as they are for correction.
void c_CoordForm::NewWallAction() {
    CVELMDoc* doc = GetDoc();
    if (doc == nullptr) return;
    ReadFields();
    if (!doc->NewWall(this)) return;
    // Remembers the typed angle now, because the refills below overwrite m_endY.
    const double a = ParseDecimalComma(m_endY);
    auto& rec = doc->m_NewWallPoints;
    rec[0] = rec[2];
    rec[1] = rec[3];
    doc->UpdateAllViews(nullptr, hint::kStartTyped, nullptr);
    doc->UpdateAllViews(nullptr, hint::kEndTyped, nullptr);
    ReadFields();
    FillPointFields(true, false);
    FillPointFields(false, false);
    if (m_endRel != 0 && m_endPol != 0 && std::isfinite(a)) {
        // Proposes a right-angled continuation: 300 becomes 390 and then 30, while 270 gives 360,
        // which stays. This is only text in the field; it takes effect when a length is typed
        // next, since ReadGroup then reads both polar fields.
        double proposal = a + 90.0;
        for (int k = 0; proposal > 360.0 && k < 1000; ++k) proposal -= 360.0;
        m_endY = FormatLocaleNumberUngrouped(proposal);
    }
    WriteFields();
    if (platform::Control* c = GetDlgItem(kEndX)) GetForm().GotoDlgCtrl(c);
}

// Closes the outline by drawing a wall from the current start point to the start of the first wall
// in the chain, then ends the tool.
void c_CoordForm::ConnectAction() {
    CVELMDoc* doc = GetDoc();
    if (doc == nullptr || doc->m_nEditorWall < 0) return;
    c_Wall* last = doc->GetWall(doc->m_nEditorWall);
    if (last == nullptr) return;
    c_Wall* first = last;
    // Walks back to the chain's beginning. It stops where no previous wall exists or where the
    // chain returns to the last wall; the step limit ends any other loop.
    for (int k = 0;
         first->m_prevWall != nullptr && first->m_prevWall != last && k < doc->m_Walls.GetCount();
         ++k)
        first = first->m_prevWall;
    const t_Point s = first->m_planStart;
    auto& rec = doc->m_NewWallPoints;
    rec[2] = rec[3] = s;
    rec[2].z = s.z - 1.0;
    const int n = std::min<int>(first->OuterCount(), static_cast<int>(first->PointCount()));
    const int corner = first->m_topLeftIndex;
    if (n > 1 && corner < n) {
        // Searches the other outline points for the one nearest to the start corner in plan,
        // normally the one below or above it, and takes its height for the second end point. The
        // -1 marks that none has been found yet. The index wraps: corner 3 of 4 visits 0, 1 and 2.
        double best = -1.0;
        for (int step = 1; step < n; ++step) {
            const t_Point& p = first->m_worldPoints[static_cast<uint32_t>((corner + step) % n)];
            const double d = s.PlanDistance(p);
            if (best < 0.0 || d < best) {
                best = d;
                rec[2].z = p.z;
            }
        }
    }
    if (rec[3].z < rec[2].z) std::swap(rec[2].z, rec[3].z);
    doc->UpdateAllViews(nullptr, hint::kEndTyped, nullptr);
    doc->NewWall(this);
    doc->UpdateAllViews(nullptr, hint::kToolEnded, nullptr);
}

// Moves each outline corner of the last drawn wall that lies within 0.001 of oldPoint, measured in
// space, so top and bottom are told apart. A call with defer set must be followed by one without,
// or the views never hear of the change.
void c_CoordForm::MoveWallPoints(const t_Point& oldPoint, const t_Point& newPoint, bool defer) {
    CVELMDoc* doc = GetDoc();
    c_Wall* wall = doc != nullptr ? doc->GetWall(doc->m_nEditorWall) : nullptr;
    if (wall == nullptr) return;
    const int outer = std::min<int>(wall->OuterCount(), static_cast<int>(wall->PointCount()));
    for (int i = outer - 1; i >= 0; --i) {
        if (wall->m_worldPoints[static_cast<uint32_t>(i)].Distance(oldPoint) < 0.001)
            wall->SetPoint(newPoint, 1, i);
    }
    if (!defer) doc->ModelChanged(this, wall, hint::kRedraw);
}

// Moves one end of a wall from p to q by turning and scaling the whole wall about its other end,
// and takes the adjoining wall along. Returns false, with the wall unchanged, if it does not exist
// or would become too short. The adjoining wall may refuse without affecting the result.
bool c_CoordForm::MoveWallEnd(t_Point p, const t_Point& q, int direction, int wallNumber) {
    CVELMDoc* doc = GetDoc();
    const int number = wallNumber != 0 ? wallNumber : m_currentWall;
    c_Wall* wall = doc != nullptr && number > 0 ? doc->GetWall(number) : nullptr;
    if (wall == nullptr) return false;
    const t_Point s = wall->m_planStart;
    const t_Point e = wall->m_planEnd;
    // The end farther from p in plan stays fixed; at equal distances the start is the one that
    // moves.
    const bool fixedIsEnd = p.PlanDistance(s) <= p.PlanDistance(e);
    const t_Point f = fixedIsEnd ? e : s;
    const double catchDistance = g_GLSettings.m_wall.wallSnapDistance;
    if (q.PlanDistance(f) < catchDistance) return false;
    // Measured from a point this close to the fixed end, the direction would be unreliable, so the
    // wall's own moving end takes its place.
    if (p.PlanDistance(f) < catchDistance) p = fixedIsEnd ? s : e;
    const double d1x = p.x - f.x, d1y = p.y - f.y;
    const double d2x = q.x - f.x, d2y = q.y - f.y;
    const double l1 = std::hypot(d1x, d1y);
    const double l2 = std::hypot(d2x, d2y);
    // A separate lower limit, since the snap distance is a setting and could be smaller. Written
    // as a negation, it also refuses NaN.
    if (!(l1 >= 0.001) || !(l2 >= 0.001)) return false;
    // Cosine and sine of the turn come from the dot and cross products, and k is the ratio of
    // lengths. With the fixed end at (0, 0), p = (2, 0) and q = (0, 3), they are 0, 1 and 1.5, and
    // the matrix takes p to (0, 3).
    const double c = (d1x * d2x + d1y * d2y) / (l1 * l2);
    const double sn = (d1x * d2y - d1y * d2x) / (l1 * l2);
    const double k = l2 / l1;
    Matrix4d m;
    m[0] = k * c;
    m[1] = k * sn;
    m[4] = -k * sn;
    m[5] = k * c;
    // The translation cancels what turning and scaling do to f, so the fixed end keeps its place.
    m[12] = f.x - (k * c * f.x - k * sn * f.y);
    m[13] = f.y - (k * sn * f.x + k * c * f.y);
    c_Wall* neighbour = direction > 0   ? wall->m_nextWall
                        : direction < 0 ? wall->m_prevWall
                                        : nullptr;
    // The neighbour is remembered by number and looked up again after the model has changed,
    // instead of holding its pointer across ModelChanged. A wall linked to itself counts as having
    // none.
    const int neighbourNumber = neighbour != nullptr && neighbour != wall ? neighbour->m_number : 0;
    wall->UpdatePlacement(m);
    if (const auto* circle = dynamic_cast<const c_CircWall*>(wall)) {
        m_rise = circle->m_rise;
        FillWallFields();
    }
    doc->ModelChanged(this, wall, hint::kRedraw);
    // Direction 0 picks no further neighbour, so the move ends after one adjoining wall instead of
    // running along the chain.
    if (neighbourNumber != 0) MoveWallEnd(p, q, 0, neighbourNumber);
    return true;
}
